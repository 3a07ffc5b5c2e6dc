/*
 * Exercises a light through its properties, presets, environment images, extra XML and clipboard,
 * and checks both its own getters and what reaches its owner. The usual path is to set a property,
 * call Refresh so that the light works out the consequences, and then read the result; some
 * actions, such as ApplyPreset and the button rows, take effect without Refresh. The fixture
 * supplies a temporary folder for images and preset files, a console that captures messages, and a
 * recording owner. The property clipboard is shared between objects, so the paste test clears it
 * first.
 */
#include "scene/helpers/ZelLight.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyClipboard.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/helpers/SceneTestOwners.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

// A small latitude-longitude image of one colour, written with the image library.
bool WriteLightTestImage(const QString& strPath, FREE_IMAGE_FORMAT eFormat, float fValue)
{
    // HDR and EXR files get floating-point pixels, other formats 24-bit ones, so the same helper
    // makes both high and low range images.
    const bool bFloat = eFormat == FIF_HDR || eFormat == FIF_EXR;
    FIBITMAP* pBitmap = bFloat ? FreeImage_AllocateT(FIT_RGBF, 8, 4) : FreeImage_Allocate(8, 4, 24);
    if (pBitmap == nullptr)
        return false;
    for (unsigned y = 0; y < 4; ++y)
    {
        BYTE* pRow = FreeImage_GetScanLine(pBitmap, int(y));
        for (unsigned x = 0; x < 8; ++x)
        {
            if (bFloat)
            {
                auto* pPixel = reinterpret_cast<FIRGBF*>(pRow) + x;
                pPixel->red = pPixel->green = pPixel->blue = fValue;
            }
            else
            {
                // The conversion truncates: 0.5 * 255 = 127.5 is stored as 127, which is why the
                // PNG test expects the decoded value of 127 / 255.
                pRow[x * 3] = pRow[x * 3 + 1] = pRow[x * 3 + 2] = BYTE(fValue * 255.0f);
            }
        }
    }
    // The result is kept until the bitmap is freed, so a failed save does not leak it.
    const bool bSaved = FreeImage_Save(eFormat, pBitmap, strPath.toUtf8().constData(), 0) != 0;
    FreeImage_Unload(pBitmap);
    return bSaved;
}

class ZelLightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A small map keeps filtering quick and fixes the size that the tests expect.
        m_light.SetEnvironmentSize(8);
        // This first update settles the initial state, so later ones react to what a test changes.
        // It also accounts for one of the shader reloads counted below.
        m_light.Refresh();
        // Drops any messages from the setup, so a test that expects silence or a warning sees only
        // its own output.
        m_app.TakeText();
    }

    ZelProperty* Property(ZelLight::ELightProperty e) { return m_light.GetLightProperty(e); }
    QString Path(const char* pName) const { return m_dir.filePath(QString::fromLatin1(pName)); }

    void WritePresets(const char* pText)
    {
        // The file is closed when this local object goes out of scope, so its text is on disk
        // before a test loads it.
        QFile file(Path("presets.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pText);
    }

    CCaptureConsoleApp m_app;
    QTemporaryDir m_dir;
    // Must stay declared before the light, which receives its address: members are built in this
    // order and destroyed in reverse, so the owner outlives the light.
    CTestLightOwner m_owner;
    ZelLight m_light{&m_owner};
};

TEST_F(ZelLightTest, IdentityAndDefaults)
{
    EXPECT_EQ(m_light.GetTypeKey(), QStringLiteral("Light"));
    EXPECT_EQ(m_light.GetName(), QStringLiteral("Light"));
    const SGUID guid = m_light.GetClassId();
    // The identifier is compared by its first and last bytes in memory, so a change of byte order
    // in its fields would show.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&guid)[0], 0x0a);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&guid)[15], 0xb0);
    EXPECT_FLOAT_EQ(m_light.GetIntensity(), 2.0f);
    EXPECT_EQ(m_light.GetAmbientOcclusionQuality(), 2);
    EXPECT_EQ(m_light.GetShadowMapSize(), 2048);
    EXPECT_EQ(m_light.GetTonemapperName(), QStringLiteral("TONEMAP_ACES_LUMINANCE"));
    // Sky colour 211, 145, 83 packs red in the low byte.
    EXPECT_EQ(quint32(Property(ZelLight::LP_AMBIENT_SKY)->GetRawValue()), 0xff5391d3u);
    EXPECT_EQ(m_light.GetAmbientColor()[0], 206.0f / 255.0f);
}

TEST_F(ZelLightTest, AmbientOcclusionMinimumAndMaximumFollowTheOneJustSet)
{
    Property(ZelLight::LP_AO_MAX)->SetReal(0.5);
    m_light.Refresh();
    // The minimum now passes the maximum of 0.5, and as the value just set it wins: the maximum
    // rises to 0.9. The Refresh between the two edits lets the light tell which one changed last.
    Property(ZelLight::LP_AO_MIN)->SetReal(0.9);
    m_light.Refresh();
    EXPECT_FLOAT_EQ(Property(ZelLight::LP_AO_MAX)->GetFloat(), 0.9f);

    // Both limits change before one update, but 0.25 and 1.0 are in order, so this only prepares
    // the opposite case, where a maximum of 0.1 pulls the minimum down.
    Property(ZelLight::LP_AO_MIN)->SetReal(0.25);
    Property(ZelLight::LP_AO_MAX)->SetReal(1.0);
    m_light.Refresh();
    Property(ZelLight::LP_AO_MAX)->SetReal(0.1);
    m_light.Refresh();
    EXPECT_FLOAT_EQ(Property(ZelLight::LP_AO_MIN)->GetFloat(), 0.1f);
}

TEST_F(ZelLightTest, ContrastShadowSizesAndToneMappers)
{
    const struct
    {
        double m_dContrast;
        float m_fFactor;
    } aContrasts[] = {{-1.0, 0.0f}, {0.0, 1.0f}, {1.0, 5.0f}};
    // Three points are needed because the mapping is not one straight line: going from -1 to 0
    // adds 1 to the factor, going from 0 to 1 adds 4. The settings are computed on request, so no
    // Refresh is needed.
    for (const auto& c : aContrasts)
    {
        Property(ZelLight::LP_AO_CONTRAST)->SetReal(c.m_dContrast);
        EXPECT_FLOAT_EQ(m_light.GetAmbientOcclusionSettings().m_fContrast, c.m_fFactor) << c.m_dContrast;
    }
    // Quality 0 still gives a map size of 32 rather than 0.
    const int anSizes[6] = {32, 1024, 2048, 4096, 8192, 16384};
    for (int i = 0; i < 6; ++i)
    {
        m_light.SetShadowQuality(i);
        EXPECT_EQ(m_light.GetShadowMapSize(), anSizes[i]);
    }
    EXPECT_EQ(QualityLevelName(0), QStringLiteral("Disabled"));
    EXPECT_EQ(QualityLevelName(5), QStringLiteral("Ultra quality"));
    // One past the last level gives an empty name.
    EXPECT_TRUE(QualityLevelName(6).isEmpty());

    Property(ZelLight::LP_TONEMAPPER)->SetInt(6);
    m_light.Refresh();
    EXPECT_EQ(m_light.GetTonemapperName(), QStringLiteral("TONEMAP_NONE"));
    EXPECT_EQ(m_owner.m_nShaderReloads, 2); // the first update and the change
}

TEST_F(ZelLightTest, GroundEffectUsesTheOwnersBounds)
{
    // The owner's box is still as default constructed, and the height is then FLT_MAX instead of a
    // real ground level.
    ZelLight::SGroundEffect effect = m_light.GetGroundEffect();
    EXPECT_EQ(effect.m_fHeight, FLT_MAX);

    m_owner.m_box = SBox(SVector3(-1.0f, -1.0f, -2.0f), SVector3(1.0f, 1.0f, 10.0f));
    effect = m_light.GetGroundEffect();
    EXPECT_FLOAT_EQ(effect.m_fStrength, 0.85f);
    // The ground height is the lowest z of the box, here -2.
    EXPECT_FLOAT_EQ(effect.m_fHeight, -2.0f);
    // With these numbers the fade starts at 0.25 and is 1.0 wide.
    EXPECT_FLOAT_EQ(effect.m_fFadeStart, 5.0f * (0.15f - 0.1f));
    EXPECT_FLOAT_EQ(effect.m_fFadeWidth, 2.0f * 5.0f * 0.1f);
}

TEST_F(ZelLightTest, GlobalLightingReachesTheOwnerWithProjectorsOnlyWhenAForceProjects)
{
    // Puts a recognisable value into a field that the light does not set. It survives only if the
    // light starts from the owner's current structure instead of a fresh one.
    m_owner.m_lighting.m_afFirst[0] = 7.0f;
    Property(ZelLight::LP_PUFFS_HUGE)->SetReal(0.5);
    Property(ZelLight::LP_WORLD_PROJECTORS)->SetReal(0.75);
    Property(ZelLight::LP_WORLD_UP)->SetReal(-0.5);
    m_light.Refresh();
    EXPECT_FLOAT_EQ(m_owner.m_lighting.m_afSecond[1], 0.5f);
    // The property is 0.75, but the owner counts no projecting force, so zero is sent.
    EXPECT_FLOAT_EQ(m_owner.m_lighting.m_afSecond[2], 0.0f);
    EXPECT_FLOAT_EQ(m_owner.m_lighting.m_afSecond[3], -0.5f);
    EXPECT_FLOAT_EQ(m_owner.m_lighting.m_afThird[1], 1.0f);
    // Fields the light does not own pass through.
    EXPECT_FLOAT_EQ(m_owner.m_lighting.m_afFirst[0], 7.0f);

    m_owner.m_uProjectingForces = 1;
    // The force count lives in the owner and changes no property of the light, so the test pushes
    // directly instead of relying on Refresh.
    m_light.PushGlobalLighting();
    EXPECT_FLOAT_EQ(m_owner.m_lighting.m_afSecond[2], 0.75f);

    Property(ZelLight::LP_VISUALIZATION_STYLE)->SetInt(1);
    Property(ZelLight::LP_VISUALIZATION_SHOW)->SetInt(2);
    m_light.Refresh();
    // These two arrive through SetNormalVisualisation, which the test owner stores in the same
    // lighting structure.
    EXPECT_EQ(m_owner.m_lighting.m_nFirst, 1);
    EXPECT_EQ(m_owner.m_lighting.m_nSecond, 2);
}

TEST_F(ZelLightTest, PresetsReadWithDefaultsInFileOrder)
{
    // Covers a lower-case element name, an element to be skipped, colours given as hex and as a
    // name, missing attributes and an unreadable colour.
    WritePresets("<Presets>"
                 "<preset Name=\"Dawn\" DirectionalColor=\"#ff0000\" AmbientSky=\"red\" AmbientIntensity=\"0.7\"/>"
                 "<Other Name=\"Skipped\"/>"
                 "<Preset AmbientGround=\"not a colour\" AmbientHDRI=\"sky.hdr\"/>"
                 "</Presets>");
    m_light.LoadPresets(Path("presets.xml"));
    ASSERT_EQ(m_light.GetPresets().size(), 2u);
    const SLightPreset& first = m_light.GetPresets()[0];
    EXPECT_EQ(first.m_strName, QStringLiteral("Dawn"));
    EXPECT_EQ(first.m_afDirectionalColor, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(first.m_afSky, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(first.m_fAmbientIntensity, 0.7f);
    // Attributes absent from the file take their defaults: an intensity of 1 and an altitude of
    // 0.5.
    EXPECT_FLOAT_EQ(first.m_fDirectionalIntensity, 1.0f);
    EXPECT_FLOAT_EQ(first.m_fDirectionalAltitude, 0.5f);
    const SLightPreset& second = m_light.GetPresets()[1];
    EXPECT_EQ(second.m_strName, QStringLiteral("Unknown"));
    EXPECT_EQ(second.m_afGround, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(second.m_strHdri, QStringLiteral("sky.hdr"));

    // A failed load must empty the list, not keep the two presets read before.
    m_light.LoadPresets(Path("missing.xml"));
    EXPECT_TRUE(m_light.GetPresets().empty());
}

// Preset colours are parsed without Qt's GUI library: they must read as its colour class reads them.
TEST(PresetColorText, ReadsAsTheColourClassReadsIt)
{
    QStringList astrTexts = QColor::colorNames();
    for (const QString& strName : QColor::colorNames())
    {
        astrTexts.append(strName.toUpper());
        // A space after the third letter checks that both parsers treat blanks inside and at the
        // end of a name alike.
        astrTexts.append(strName.left(3) + QStringLiteral(" ") + strName.mid(3));
    }
    // The hex forms mix accepted and rejected lengths. Eight digits start with alpha, so #80ff8000
    // has the same red, green and blue as #ff8000.
    astrTexts.append({"#fff", "#0a5", "#ff8000", "#A0b1C2", "#80ff8000", "#fff000fff", "#123456789", "#0123ffff8000",
                      "#1234567890ab", "#ff80", "#ff800", "#ff80000", "#ff8000zz", "#", "", "ff8000", "#12345678901",
                      "nocolour", "re d", "#ff 000", "\u00e9t\u00e9"});
    for (const QString& strText : astrTexts)
    {
        const QColor colour = QColor::fromString(strText);
        const std::array<float, 3> afExpected =
            colour.isValid() ? std::array<float, 3>{colour.redF(), colour.greenF(), colour.blueF()}
                             : std::array<float, 3>{0.0f, 0.0f, 0.0f};
        // The arrays are compared exactly, so the parser has to match the colour class in rounding
        // as well as in what it accepts. Invalid text must give black.
        EXPECT_EQ(ParsePresetColor(strText), afExpected) << strText.toStdString();
    }
}

TEST_F(ZelLightTest, PresetWithImageSetsTheTypeButNotTheFileProperty)
{
    ASSERT_TRUE(WriteLightTestImage(Path("sky.hdr"), FIF_HDR, 2.0f));
    const std::string strPresets = "<P><Preset Name=\"Sky\" AmbientHDRI=\"" + Path("sky.hdr").toStdString() +
                                   "\" AmbientIntensity=\"0.6\"/><Preset Name=\"Flat\"/></P>";
    WritePresets(strPresets.c_str());
    m_light.LoadPresets(Path("presets.xml"));

    m_light.ApplyPreset(0);
    EXPECT_EQ(Property(ZelLight::LP_AMBIENT_TYPE)->GetInt(), 1);
    // The preset's image is kept apart from the user's file property, which stays empty;
    // GetPresetHdri returns it instead.
    EXPECT_TRUE(Property(ZelLight::LP_AMBIENT_HDRI)->GetString().isEmpty());
    EXPECT_FLOAT_EQ(Property(ZelLight::LP_AMBIENT_INTENSITY)->GetFloat(), 0.6f);
    EXPECT_EQ(m_light.GetPresetHdri(), Path("sky.hdr"));
    // Eight levels of 8 by 8 texels are stacked into 64 rows of 8, with three floats each.
    // ApplyPreset has built the map by itself, without a Refresh.
    EXPECT_EQ(m_light.GetEnvironmentMap().size(), size_t(8 * 64 * 3));
    // The applying state must end with the call.
    EXPECT_FALSE(m_light.IsApplying());

    // A preset without an image has to undo the previous one: type, path and map all go back.
    m_light.ApplyPreset(1);
    EXPECT_EQ(Property(ZelLight::LP_AMBIENT_TYPE)->GetInt(), 0);
    EXPECT_TRUE(m_light.GetPresetHdri().isEmpty());
    EXPECT_TRUE(m_light.GetEnvironmentMap().empty());

    // Outside the list: nothing.
    Property(ZelLight::LP_AMBIENT_INTENSITY)->SetReal(0.3);
    // With two presets, 2 is the first index past the end and -1 lies before the start. The
    // intensity of 0.3 set beforehand must survive both.
    m_light.ApplyPreset(2);
    m_light.ApplyPreset(-1);
    EXPECT_FLOAT_EQ(Property(ZelLight::LP_AMBIENT_INTENSITY)->GetFloat(), 0.3f);
}

TEST_F(ZelLightTest, ChoosingAnImageSwitchesTheAmbientTypeAndLinearisesOnlyLowRangeFiles)
{
    // The upper-case extension checks that the choice between high and low range ignores case;
    // otherwise 0.5 would be decoded as sRGB.
    ASSERT_TRUE(WriteLightTestImage(Path("sky.EXR"), FIF_EXR, 0.5f));
    ASSERT_TRUE(WriteLightTestImage(Path("sky.png"), FIF_PNG, 0.5f));

    Property(ZelLight::LP_AMBIENT_HDRI)->SetString(Path("sky.EXR"));
    m_light.Refresh();
    EXPECT_EQ(Property(ZelLight::LP_AMBIENT_TYPE)->GetInt(), 1);
    // Choosing an image also sets the tint to 0 and the intensity to 1.
    EXPECT_FLOAT_EQ(Property(ZelLight::LP_AMBIENT_DIRECTIONAL_TINT)->GetFloat(), 0.0f);
    EXPECT_FLOAT_EQ(Property(ZelLight::LP_AMBIENT_INTENSITY)->GetFloat(), 1.0f);
    ASSERT_FALSE(m_light.GetEnvironmentMap().empty());
    EXPECT_NEAR(m_light.GetEnvironmentMap()[0], 0.5f, 1e-3f);

    Property(ZelLight::LP_AMBIENT_HDRI)->SetString(Path("sky.png"));
    m_light.Refresh();
    ASSERT_FALSE(m_light.GetEnvironmentMap().empty());
    // 127 / 255 decoded from sRGB.
    EXPECT_NEAR(m_light.GetEnvironmentMap()[0], 0.2122f, 2e-3f);
    EXPECT_TRUE(m_app.TakeText().empty());
}

TEST_F(ZelLightTest, MissingImageWarnsWithItsNameAndLeavesNoMap)
{
    Property(ZelLight::LP_AMBIENT_HDRI)->SetString(Path("gone.hdr"));
    m_light.Refresh();
    const std::string strText = m_app.TakeText();
    EXPECT_NE(strText.find("<warning>"), std::string::npos);
    EXPECT_NE(strText.find("gone.hdr"), std::string::npos);
    EXPECT_TRUE(m_light.GetEnvironmentMap().empty());
    // Zero means that there is no texture.
    EXPECT_EQ(m_light.GetEnvironmentTexture(), 0u);
}

TEST_F(ZelLightTest, OlderDocumentsTakeTheFirstPresetOnTheirNextTwoUpdates)
{
    WritePresets("<P><Preset Name=\"A\" DirectionalIntensity=\"3\"/></P>");
    m_light.LoadPresets(Path("presets.xml"));

    ZelMasterXMLInterface xml;
    // The document has no UpdatedTo9 entry, which marks it as older and leaves the first preset
    // pending.
    xml.NewDocument("Extra", "");
    m_light.ReadExtraXml(xml);
    // The value is set to 1 before each update, so reading 3 proves that the preset was applied
    // again. Only the third update leaves the 1 alone.
    Property(ZelLight::LP_DIRECTIONAL_INTENSITY)->SetReal(1.0);
    m_light.Refresh();
    EXPECT_FLOAT_EQ(m_light.GetIntensity(), 3.0f);
    Property(ZelLight::LP_DIRECTIONAL_INTENSITY)->SetReal(1.0);
    m_light.Refresh();
    EXPECT_FLOAT_EQ(m_light.GetIntensity(), 3.0f);
    Property(ZelLight::LP_DIRECTIONAL_INTENSITY)->SetReal(1.0);
    m_light.Refresh();
    EXPECT_FLOAT_EQ(m_light.GetIntensity(), 1.0f);

    // What this light writes reads back without a pending preset.
    ZelMasterXMLInterface written;
    written.NewDocument("Extra", "");
    m_light.WriteExtraXml(written);
    EXPECT_TRUE(written.GetChildBool("UpdatedTo9", false));
    ZelLight other(nullptr);
    other.LoadPresets(Path("presets.xml"));
    other.ReadExtraXml(written);
    // The same preset list is loaded here, so 1.5 would turn into 3 if the written document still
    // left a preset pending.
    other.GetLightProperty(ZelLight::LP_DIRECTIONAL_INTENSITY)->SetReal(1.5);
    other.Refresh();
    EXPECT_FLOAT_EQ(other.GetIntensity(), 1.5f);
}

TEST_F(ZelLightTest, PasteIsOfferedOnlyAfterALightWasCopiedAndCopiesSettings)
{
    ZelPropertyClipboard().Clear();
    ZelProperty* pPaste = Property(ZelLight::LP_PASTE);
    EXPECT_FALSE(m_light.IsPropertyShown(pPaste));
    EXPECT_FALSE(pPaste->IsEnabled());

    Property(ZelLight::LP_DIRECTIONAL_INTENSITY)->SetReal(4.0);
    Property(ZelLight::LP_COPY)->SetBool(true);
    // Called for its side effect: asking whether the row is shown also brings its enabled state up
    // to date with the clipboard.
    m_light.IsPropertyShown(pPaste);
    EXPECT_TRUE(pPaste->IsEnabled());

    ZelLight other(nullptr);
    // Setting the button row performs the paste at once, even on a light without an owner.
    other.GetLightProperty(ZelLight::LP_PASTE)->SetBool(true);
    EXPECT_FLOAT_EQ(other.GetIntensity(), 4.0f);

    ZelPropertyClipboard().Clear();
    ZelPropertyClipboard().m_strLabel = QStringLiteral("Fan object");
    m_light.IsPropertyShown(pPaste);
    EXPECT_FALSE(pPaste->IsEnabled());
}

TEST_F(ZelLightTest, HiddenAndEnabledRows)
{
    EXPECT_FALSE(m_light.IsPropertyShown(Property(ZelLight::LP_TYPE)));
    EXPECT_FALSE(m_light.IsPropertyShown(Property(ZelLight::LP_ICON_ATTENUATION_SEGMENTS)));
    EXPECT_TRUE(m_light.IsPropertyShown(Property(ZelLight::LP_AMBIENT_SKY)));
    EXPECT_TRUE(m_light.IsActionProperty(Property(ZelLight::LP_AO_RENDER)));
    EXPECT_FALSE(m_light.IsActionProperty(Property(ZelLight::LP_AO_MIN)));
    // Directional light: no attenuation; three colours: no image settings.
    EXPECT_FALSE(Property(ZelLight::LP_ATTENUATION_LINEAR)->IsEnabled());
    EXPECT_FALSE(Property(ZelLight::LP_AMBIENT_HDRI)->IsEnabled());
    EXPECT_TRUE(Property(ZelLight::LP_AMBIENT_SKY)->IsEnabled());

    // The switch reaches the owner immediately, and only the frond flag changes.
    Property(ZelLight::LP_SET_FRONDS_GLOBAL)->SetBool(true);
    EXPECT_TRUE(m_owner.m_bFrondsGlobal);
    EXPECT_FALSE(m_owner.m_bLeavesGlobal);
}

} // namespace
