/*
 * Builds the scene light's properties from one table and answers questions about them from the
 * same table. The row number serves as the property's index: creation stores the pointers by it,
 * and later calls find the row again by comparing pointers. The row's flags decide whether a
 * property is shown and whether it is a button. Getters turn property values into ready figures,
 * and button presses go on to the application, the light's owner or the clipboard. Application and
 * owner may be null and are tested before use; the getters use the property pointers untested.
 */
#include "scene/helpers/ZelLight.h"

#include "framework/PropertyKeyDescriptions.h"
#include "framework/SBox.h"
#include "framework/ZelImage.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyClipboard.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"
#include "scene/helpers/CLightOwner.h"

#include <cfloat>
#include <cstring>

namespace
{

// Upper limit for real values that have no natural maximum.
constexpr float kfLightMax = FLT_MAX;

// Bits that can be combined, as the copy and paste rows do. A hidden property still exists and
// keeps its value; IsPropertyShown just turns it down. An action property is a button, which
// PasteSettings leaves alone.
enum ELightPropertyFlag : std::uint8_t
{
    kLightHidden = 0x1,
    kLightAction = 0x2,
};

// One row per property. The row number is used as the ELightProperty value, so a new row and its
// enumerator must go in at the same place. Too few rows would still compile and leave the last
// ones with a null key.
struct SLightPropertyRecord
{
    const char* m_pKey;
    int m_nType;
    // Held as double for all number types: integers are cast to qint32, and a boolean is true for
    // anything but 0. The two limits count for integers and reals only; colours and file names use
    // none of the three.
    double m_dDefault;
    double m_dMinimum;
    double m_dMaximum;
    std::uint8_t m_uFlags;
    // Colours: red, green, blue bytes.
    std::uint8_t m_auColor[3];
};

// In creation order; the enumeration names follow in LightEnumNames.
constexpr SLightPropertyRecord kaLightProperties[ZelLight::LP_COUNT] = {
    {"Light:Type", PT_INTEGER, 1, 0, 2, kLightHidden, {}},
    {"Icon:Scale", PT_REAL, 1, 0, kfLightMax, kLightHidden, {}},
    {"Icon:Show influence", PT_INTEGER, 1, 0, 2, kLightHidden, {}},
    {"Icon:Attenuation segments", PT_INTEGER, 5, 3, 1073741823, kLightHidden, {}},
    {"Environment:Preset...", PT_BOOLEAN, 0, 0, 0, kLightAction, {}},
    {"Environment:Directional:Color", PT_COLOR, 0, 0, 0, 0, {255, 255, 255}},
    {"Environment:Directional:Intensity", PT_REAL, 2, 0, kfLightMax, 0, {}},
    {"Environment:Ambient:Type", PT_INTEGER, 0, 0, 1, 0, {}},
    {"Environment:Ambient:Sky", PT_COLOR, 0, 0, 0, 0, {211, 145, 83}},
    {"Environment:Ambient:Horizon", PT_COLOR, 0, 0, 0, 0, {255, 227, 178}},
    {"Color:Ambient", PT_COLOR, 0, 0, 0, kLightHidden, {206, 206, 206}},
    {"Environment:Ambient:Ground", PT_COLOR, 0, 0, 0, 0, {112, 133, 138}},
    {"Environment:Ambient:HDRI", PT_FILENAME, 0, 0, 0, 0, {}},
    {"Environment:Ambient:Intensity", PT_REAL, 0.4, 0, kfLightMax, 0, {}},
    {"Environment:Ambient:Directional tint", PT_REAL, 0.25, 0, 1, 0, {}},
    {"Environment:Ambient:Specular scale", PT_REAL, 0.5, 0, kfLightMax, 0, {}},
    {"Environment:Ambient:Subsurface scale", PT_REAL, 0.25, 0, kfLightMax, 0, {}},
    {"Color:Specular", PT_COLOR, 0, 0, 0, kLightHidden, {255, 255, 255}},
    {"Rendering:Window background...", PT_BOOLEAN, 0, 0, 0, kLightAction, {}},
    {"Rendering:Tonemapper", PT_INTEGER, 1, 0, 6, 0, {}},
    {"Rendering:Flip backside normals", PT_BOOLEAN, 1, 0, 0, 0, {}},
    {"Attenuation:Constant", PT_REAL, 1, 1, kfLightMax, kLightHidden, {}},
    {"Attenuation:Linear", PT_REAL, 0, 0, kfLightMax, kLightHidden, {}},
    {"Attenuation:Quadratic", PT_REAL, 0, 0, kfLightMax, kLightHidden, {}},
    {"Spotlight:Angle", PT_REAL, 45, 0, 90, kLightHidden, {}},
    {"Spotlight:Focus", PT_REAL, 0.25, 0, 1, kLightHidden, {}},
    {"Ambient Occlusion:Brightness", PT_REAL, 0, -1, 1, 0, {}},
    {"Ambient Occlusion:Contrast", PT_REAL, 0, -1, 1, 0, {}},
    {"Ambient Occlusion:Min", PT_REAL, 0.25, 0, 1, 0, {}},
    {"Ambient Occlusion:Max", PT_REAL, 1, 0, 1, 0, {}},
    {"Ambient Occlusion:Quality", PT_INTEGER, 2, 1, 4, 0, {}},
    {"Ambient Occlusion:Ground Effect:Value", PT_REAL, 0.85, 0, 1, 0, {}},
    {"Ambient Occlusion:Ground Effect:Distance", PT_REAL, 0.15, 0, 1, 0, {}},
    {"Ambient Occlusion:Ground Effect:Blur", PT_REAL, 0.1, 0, 1, 0, {}},
    {"Ambient Occlusion:Computation:Render", PT_BOOLEAN, 0, 0, 0, kLightAction, {}},
    {"Ambient Occlusion:Computation:Clear", PT_BOOLEAN, 0, 0, 0, kLightAction, {}},
    {"Shadows:Quality", PT_INTEGER, 2, 0, 5, 0, {}},
    {"Shadows:Bias", PT_REAL, 0.5, 0, 1, kLightHidden, {}},
    {"Shadows:Ground weight", PT_REAL, 0.3, 0, 1, 0, {}},
    {"Commands:Copy", PT_BOOLEAN, 0, 0, 0, kLightAction | kLightHidden, {}},
    {"Commands:Paste", PT_BOOLEAN, 0, 0, 0, kLightAction | kLightHidden, {}},
    {"Global:Puffs:Tiny", PT_REAL, 0, 0, 1, 0, {}},
    {"Global:Puffs:Small", PT_REAL, 0, 0, 1, 0, {}},
    {"Global:Puffs:Medium", PT_REAL, 0, 0, 1, 0, {}},
    {"Global:Puffs:Large", PT_REAL, 0, 0, 1, 0, {}},
    {"Global:Puffs:Huge", PT_REAL, 0, 0, 1, 0, {}},
    {"Global:World:Up", PT_REAL, 0, -1, 1, 0, {}},
    {"Global:World:Projectors", PT_REAL, 0, 0, 1, 0, {}},
    {"Global:Visualization:Show", PT_INTEGER, 0, 0, 2, 0, {}},
    {"Global:Visualization:Style", PT_INTEGER, 0, 0, 1, 0, {}},
    {"Global:Visualization:Scale", PT_REAL, 1, 0, kfLightMax, 0, {}},
    {"Global:Commands:Set all leaves to global", PT_BOOLEAN, 0, 0, 0, kLightAction, {}},
    {"Global:Commands:Set all fronds to global", PT_BOOLEAN, 0, 0, 0, kLightAction, {}},
};

// Names for the values of an integer property, in ascending order. anValues is filled only for the
// occlusion quality, whose range starts at 1, so that Low is 1 and Ultra is 4. The other lists go
// with ranges that start at 0 and have one name per value, such as seven tonemappers for 0 to 6.
// An empty list means the property stays a plain number.
QStringList LightEnumNames(int nProperty, QList<qint32>& anValues)
{
    anValues.clear();
    switch (nProperty)
    {
    case ZelLight::LP_TYPE:
        return {"Point light", "Directional light", "Spot light"};
    case ZelLight::LP_ICON_SHOW_INFLUENCE:
        return {"Never", "When selected", "Always"};
    case ZelLight::LP_AMBIENT_TYPE:
        return {"3 Color", "HDRI"};
    case ZelLight::LP_TONEMAPPER:
        return {"ACES", "ACES (luminance)", "Unreal", "Uncharted", "Reinhard", "Reinhard (Luminance)", "None"};
    case ZelLight::LP_AO_QUALITY:
        anValues = {1, 2, 3, 4};
        return {"Low", "Medium", "High", "Ultra"};
    case ZelLight::LP_SHADOWS_QUALITY:
        return {"Disabled", "Low quality", "Medium quality", "High quality", "Very high quality", "Ultra quality"};
    case ZelLight::LP_VISUALIZATION_SHOW:
        return {"Never", "When Light is selected", "Always"};
    case ZelLight::LP_VISUALIZATION_STYLE:
        return {"Some normals", "All normals"};
    default:
        return {};
    }
}

} // namespace

ZelLight::ZelLight(CLightOwner* pOwner) : m_pLightOwner(pOwner)
{
    SetName(QStringLiteral("Light"));
    // Fills m_apProperties, which the getters dereference without a test, so this has to run
    // before any of them is called.
    CreateLightProperties();
    CreateTransformProperties(false, true, false);
    SetRotation(SVector3(1.0f, 0.0f, 0.0f), 45.0f);
    // Inverted on purpose: its bounding radius is 0.
    SetBoundingBox(SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f)));
}

ZelLight::~ZelLight()
{
    ReleaseEnvironmentTexture();
}

// Walks the table once and gives a property the limits, names and default that its type calls for.
// The file name row takes none of them from the table and keeps the value it was created with.
void ZelLight::CreateLightProperties()
{
    for (int i = 0; i < LP_COUNT; ++i)
    {
        // The presets come between the shadow settings and the copy command.
        if (i == LP_COPY)
            LoadPresets();
        const SLightPropertyRecord& record = kaLightProperties[i];
        ZelProperty* pProperty = CreateProperty(QString::fromLatin1(record.m_pKey), record.m_nType, 1);
        // Stored even when null, so that the rows after it keep their index.
        m_apProperties[size_t(i)] = pProperty;
        if (pProperty == nullptr)
            continue;
        switch (record.m_nType)
        {
        case PT_INTEGER:
        {
            // The range and the names are in place before the default is set. The shadow quality,
            // for example, gets 0 to 5, six names and then 2, which is "Medium quality".
            pProperty->SetClamp(qint32(record.m_dMinimum), qint32(record.m_dMaximum));
            QList<qint32> anValues;
            const QStringList astrNames = LightEnumNames(i, anValues);
            if (!astrNames.isEmpty())
                pProperty->SetEnumeration(astrNames, anValues);
            pProperty->SetInt(qint32(record.m_dDefault));
            break;
        }
        case PT_REAL:
            pProperty->SetClamp(record.m_dMinimum, record.m_dMaximum);
            pProperty->SetReal(record.m_dDefault);
            break;
        case PT_BOOLEAN:
            // Only the flip of backside normals starts as true. The other boolean rows are
            // buttons, and their 0 is no setting.
            pProperty->SetBool(record.m_dDefault != 0.0);
            break;
        case PT_COLOR:
            // Bytes become 0..1 with full alpha: the sky colour 211, 145, 83 turns into about
            // 0.827, 0.569, 0.325.
            pProperty->SetColor(record.m_auColor[0] / 255.0f, record.m_auColor[1] / 255.0f,
                                record.m_auColor[2] / 255.0f, 1.0f);
            break;
        default:
            break;
        }
    }
}

// The id is copied byte for byte, so it does not depend on how SGUID divides its fields. The copy
// takes its length from the target, so SGUID must not be larger than the 16 bytes given here.
SGUID ZelLight::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0x0a, 0x1d, 0xc4, 0xb8, 0x21, 0x49, 0x97, 0x43,
                                               0xbf, 0x9d, 0x19, 0x46, 0x2e, 0xe2, 0x24, 0xb0};
    SGUID guid;
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString ZelLight::GetTypeKey() const
{
    return QStringLiteral("Light");
}

// The flag is written as true for any light, so once an older light has been saved again,
// ReadExtraXml no longer schedules a preset for it.
void ZelLight::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    xml.SetChildString("UpdatedTo9", "true");
    xml.SetChildString("PresetHDRI", m_strPresetHdri.toStdString());
}

void ZelLight::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    m_strPresetHdri = QString::fromStdString(xml.GetChildString("PresetHDRI", ""));
    // Lights of older files take the first preset on their next two updates.
    if (!xml.GetChildBool("UpdatedTo9", false))
        m_nPendingPresets = 2;
}

// Looks in three places in turn: a table by property index, a table by key, and the base class.
// Null matches neither table and also ends at the base class.
QString ZelLight::GetPropertyDescription(ZelProperty* pProperty)
{
    static const struct
    {
        ELightProperty m_eProperty;
        const char* m_pText;
    } s_aDescriptions[] = {
        {LP_TYPE, "Type of light: point, directional, or spot"},
        {LP_ICON_SHOW_INFLUENCE, "Show the extents of the influence of this light when attenuated"},
        {LP_COLOR_AMBIENT, "Ambient color of the light; unaffected by light direction"},
        {LP_DIRECTIONAL_COLOR, "Diffuse color of the light; affected by light direction"},
        {LP_COLOR_SPECULAR, "Specular color of the light; shiny component"},
        {LP_ATTENUATION_LINEAR, "Attenuation (dimming) due to distance; dims linearly"},
        {LP_ATTENUATION_QUADRATIC, "Attenuation (dimming) due to distance squared; dims exponentially"},
        {LP_SPOT_ANGLE, "Angle of the spot light, higher yields wider lighting"},
        {LP_SPOT_FOCUS, "Softens the edges of the spotlight; higher is softer"},
        {LP_ATTENUATION_CONSTANT, "Overall dimming effect; to higher the number, the dimmer the light becomes"},
    };
    for (const auto& entry : s_aDescriptions)
    {
        if (pProperty != nullptr && pProperty == GetLightProperty(entry.m_eProperty))
            return QString::fromLatin1(entry.m_pText);
    }
    // The environment, occlusion and global lighting rows, by key.
    static const SPropertyKeyText s_aKeyDescriptions[] = {
        {"Ambient Occlusion:Brightness", "Brightness of the ambient occlusion"},
        {"Ambient Occlusion:Computation:Clear", "Clears the computed ambient occlusion"},
        {"Ambient Occlusion:Computation:Render", "Computes the ambient occlusion"},
        {"Ambient Occlusion:Contrast", "Contrast of the ambient occlusion"},
        {"Ambient Occlusion:Ground Effect:Blur", "Blurs the ground's occlusion"},
        {"Ambient Occlusion:Ground Effect:Distance", "Distance over which the ground occludes"},
        {"Ambient Occlusion:Ground Effect:Value", "Strength of the ground's occlusion"},
        {"Ambient Occlusion:Max", "Largest occlusion value"},
        {"Ambient Occlusion:Min", "Smallest occlusion value"},
        {"Ambient Occlusion:Quality", "Quality of the ambient occlusion"},
        {"Environment:Ambient:Directional tint", "Tints the ambient light with the directional light"},
        {"Environment:Ambient:Ground", "Ambient colour from the ground"},
        {"Environment:Ambient:HDRI", "Image the ambient light comes from"},
        {"Environment:Ambient:Horizon", "Ambient colour from the horizon"},
        {"Environment:Ambient:Intensity", "Strength of the ambient light"},
        {"Environment:Ambient:Sky", "Ambient colour from the sky"},
        {"Environment:Ambient:Specular scale", "Scales the ambient light's specular part"},
        {"Environment:Ambient:Subsurface scale", "Scales the ambient light's subsurface part"},
        {"Environment:Ambient:Type", "Where the ambient light comes from"},
        {"Environment:Directional:Intensity", "Strength of the directional light"},
        {"Environment:Preset...", "Sets the environment from a preset"},
        {"Global:Commands:Set all fronds to global", "Sets every frond generator's lighting to the global settings"},
        {"Global:Commands:Set all leaves to global", "Sets every leaf generator's lighting to the global settings"},
        {"Global:Puffs:Huge", "Puffiness of huge leaf clusters"},
        {"Global:Puffs:Large", "Puffiness of large leaf clusters"},
        {"Global:Puffs:Medium", "Puffiness of medium leaf clusters"},
        {"Global:Puffs:Small", "Puffiness of small leaf clusters"},
        {"Global:Puffs:Tiny", "Puffiness of tiny leaf clusters"},
        {"Global:Visualization:Scale", "Size of the lighting normals shown"},
        {"Global:Visualization:Show", "Shows the lighting normals"},
        {"Global:Visualization:Style", "How the lighting normals are shown"},
        {"Global:World:Projectors", "Objects the lighting normals are projected from"},
        {"Global:World:Up", "Direction that counts as up for lighting"},
        {"Rendering:Flip backside normals", "Flips the normals on the back of two-sided faces"},
        {"Rendering:Tonemapper", "How rendered colours are mapped to the screen"},
        {"Rendering:Window background...", "Sets the window's background"},
        {"Shadows:Ground weight", "How dark the shadows on the ground are"},
        {"Shadows:Quality", "Quality of the shadows"},
    };
    // The keys are matched as text, so a key renamed in kaLightProperties has to be renamed here
    // too; otherwise its description silently falls back to the base class. Empty text stands for
    // no entry.
    const QString strText =
        pProperty != nullptr ? FindPropertyKeyText(s_aKeyDescriptions, pProperty->GetName()) : QString();
    if (!strText.isEmpty())
        return strText;
    return ZelDisplayObject::GetPropertyDescription(pProperty);
}

// Only the HDRI row gets a filter, that of the image files; the answer for any other property,
// null included, is empty.
QString ZelLight::GetFileFilter(ZelProperty* pProperty)
{
    if (pProperty != nullptr && pProperty == GetLightProperty(LP_AMBIENT_HDRI))
        return QString::fromStdString(GetImageFileFilter());
    return QString();
}

// The place where the pointer is found gives the table row and with it the flag. Properties from
// outside the table, and null, are left to the base class.
bool ZelLight::IsActionProperty(ZelProperty* pProperty)
{
    for (int i = 0; i < LP_COUNT; ++i)
    {
        if (pProperty != nullptr && pProperty == m_apProperties[size_t(i)])
            return (kaLightProperties[i].m_uFlags & kLightAction) != 0;
    }
    return ZelDisplayObject::IsActionProperty(pProperty);
}

// Asking has a side effect: the paste and projector rows are enabled or disabled on the way, from
// the state of the clipboard and the owner at that moment. Code that stops calling this for them
// would leave their state out of date.
bool ZelLight::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr || pProperty == GetLightProperty(LP_ICON_ATTENUATION_SEGMENTS))
        return false;
    if (pProperty == GetLightProperty(LP_PASTE))
    {
        // The label tells which kind of object the values came from, and a light's label with no
        // values behind it still leaves nothing to paste.
        const SPropertyClipboard& clipboard = ZelPropertyClipboard();
        pProperty->SetEnabled(clipboard.m_strLabel == QLatin1String(kpClipboardLabel) && !clipboard.m_aValues.empty());
    }
    // Disabled, not hidden, when there is no owner or it counts no projecting forces: the table
    // row has no hidden flag, so the loop below still returns true.
    if (pProperty == GetLightProperty(LP_WORLD_PROJECTORS))
        pProperty->SetEnabled(m_pLightOwner != nullptr && m_pLightOwner->CountLightProjectingForces() > 0);
    for (int i = 0; i < LP_COUNT; ++i)
    {
        if (pProperty == m_apProperties[size_t(i)])
            return (kaLightProperties[i].m_uFlags & kLightHidden) == 0;
    }
    // Reached only by properties from outside the table. Transform rows are held back here, so the
    // light's rotation is not listed although the property exists.
    return !pProperty->GetName().contains(QLatin1String("Transform:"));
}

// A group picks its rows by the start of their keys, with '|' between alternatives. The five
// prefixes named here cover all table rows without the hidden flag; a visible row under a new
// prefix would need a group of its own.
void ZelLight::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                  const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    aGroups.push_back({QStringLiteral("Environment"), QStringLiteral("Environment:|Rendering:"), {}, {}});
    aGroups.push_back({QStringLiteral("Global"), QStringLiteral("Global:"), {}, {}});
    aGroups.push_back({QStringLiteral("AO"), QStringLiteral("Ambient Occlusion:"), {}, {}});
    aGroups.push_back({QStringLiteral("Shadows"), QStringLiteral("Shadows:"), {}, {}});
}

// Reading a property can run a pending update, which PasteSettings relies on, so this and the
// other getters may do more than return a number.
float ZelLight::GetIntensity()
{
    return GetLightProperty(LP_DIRECTIONAL_INTENSITY)->GetFloat();
}

std::int32_t ZelLight::GetAmbientOcclusionQuality()
{
    return GetLightProperty(LP_AO_QUALITY)->GetInt();
}

ZelLight::SAmbientOcclusionSettings ZelLight::GetAmbientOcclusionSettings()
{
    SAmbientOcclusionSettings settings;
    settings.m_fBrightness = GetLightProperty(LP_AO_BRIGHTNESS)->GetFloat();
    const float c = GetLightProperty(LP_AO_CONTRAST)->GetFloat();
    // Maps the slider's -1..1 to a factor with 1 in the middle: -1 gives 0, -0.5 gives 0.5, 0
    // gives 1, 0.5 gives 3 and 1 gives 5. The two slopes meet at 0, so there is no jump, and the
    // upper half acts four times as strongly.
    settings.m_fContrast = c < 0.0f ? c + 1.0f : 4.0f * c + 1.0f;
    settings.m_fMinimum = GetLightProperty(LP_AO_MIN)->GetFloat();
    settings.m_fMaximum = GetLightProperty(LP_AO_MAX)->GetFloat();
    return settings;
}

ZelLight::SGroundEffect ZelLight::GetGroundEffect()
{
    // These starting values remain when there is no owner or its box is not valid. The height is
    // then FLT_MAX and the fade figures are worked out from -FLT_MAX, so the result holds extreme
    // numbers and not zeros.
    float fLowest = FLT_MAX;
    float fTop = -FLT_MAX;
    if (m_pLightOwner != nullptr)
    {
        SBox box;
        m_pLightOwner->GetLightingBounds(box);
        if (box.IsValid())
        {
            fLowest = box.m_vecMin.z;
            fTop = box.m_vecMax.z;
        }
    }
    // Half the z of the box's top is the unit for distance and blur, which are fractions from 0 to
    // 1.
    const float h = fTop * 0.5f;
    const float fDistance = GetLightProperty(LP_AO_GROUND_DISTANCE)->GetFloat();
    const float fBlur = GetLightProperty(LP_AO_GROUND_BLUR)->GetFloat();
    SGroundEffect effect;
    effect.m_fStrength = GetLightProperty(LP_AO_GROUND_VALUE)->GetFloat();
    effect.m_fHeight = fLowest;
    // The fade is centred on h times the distance and reaches h times the blur to either side.
    // With a top at 10, h is 5, and the defaults 0.15 and 0.1 give a start of 0.25 and a width of
    // 1, so the fade ends at 1.25.
    effect.m_fFadeStart = h * (fDistance - fBlur);
    effect.m_fFadeWidth = 2.0f * h * fBlur;
    return effect;
}

// The quality level is the index into the sizes: the default 2 gives 2048. Level 0, named
// Disabled, and any number out of range give 32, so the size is never 0 and does not by itself
// tell that shadows are off.
std::int32_t ZelLight::GetShadowMapSize()
{
    static constexpr std::int32_t s_anSizes[6] = {32, 1024, 2048, 4096, 8192, 16384};
    const std::int32_t nQuality = GetLightProperty(LP_SHADOWS_QUALITY)->GetInt();
    return nQuality >= 0 && nQuality < 6 ? s_anSizes[nQuality] : 32;
}

std::int32_t ZelLight::GetTonemapper()
{
    return GetLightProperty(LP_TONEMAPPER)->GetInt();
}

// The names stand in the same order as the tonemapper names in LightEnumNames, and both lists must
// change together. The default, 1, is "ACES (luminance)" there and TONEMAP_ACES_LUMINANCE here. A
// number out of range gives an empty string.
QString ZelLight::GetTonemapperName()
{
    static const char* const s_apNames[7] = {"TONEMAP_ACES",     "TONEMAP_ACES_LUMINANCE",     "TONEMAP_UNREAL",
                                             "TONEMAP_UNCHARTED", "TONEMAP_REINHARD", "TONEMAP_REINHARD_LUMINANCE",
                                             "TONEMAP_NONE"};
    const std::int32_t nIndex = GetTonemapper();
    return nIndex >= 0 && nIndex < 7 ? QString::fromLatin1(s_apNames[nIndex]) : QString();
}

// No range check here; the property was given its limits of 0 to 5 when it was created.
void ZelLight::SetShadowQuality(std::int32_t nQuality)
{
    GetLightProperty(LP_SHADOWS_QUALITY)->SetInt(nQuality);
}

// Borrows the names of the shadow quality, so 0 is "Disabled" and 5 is "Ultra quality"; these are
// not the four names of the occlusion quality. An index out of range gives an empty string.
QString QualityLevelName(int nIndex)
{
    QList<qint32> anValues;
    const QStringList astrNames = LightEnumNames(ZelLight::LP_SHADOWS_QUALITY, anValues);
    return nIndex >= 0 && nIndex < astrNames.size() ? astrNames[nIndex] : QString();
}

// Tells the buttons apart by pointer and passes anything it does not know to the base class.
// Without an application, the buttons that need one do nothing.
void ZelLight::OnPropertyAction(ZelProperty* pProperty)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pProperty == GetLightProperty(LP_COPY))
    {
        CopySettings();
    }
    else if (pProperty == GetLightProperty(LP_PASTE))
    {
        PasteSettings();
    }
    else if (pProperty == GetLightProperty(LP_AO_RENDER))
    {
        if (pApp != nullptr)
            pApp->ComputeAmbientOcclusion();
    }
    else if (pProperty == GetLightProperty(LP_AO_CLEAR))
    {
        if (pApp != nullptr)
            pApp->ClearAmbientOcclusion();
    }
    else if (pProperty == GetLightProperty(LP_SET_LEAVES_GLOBAL) || pProperty == GetLightProperty(LP_SET_FRONDS_GLOBAL))
    {
        // Either button leads here, and just the argument of the one pressed is true: the first
        // stands for leaves, the second for fronds.
        if (m_pLightOwner != nullptr)
            m_pLightOwner->SetLightingStyle(pProperty == GetLightProperty(LP_SET_LEAVES_GLOBAL),
                                                  pProperty == GetLightProperty(LP_SET_FRONDS_GLOBAL));
    }
    else if (pProperty == GetLightProperty(LP_PRESET_MENU))
    {
        // The menu lists the presets in their stored order, so the number chosen is also the index
        // of the preset.
        QStringList astrNames;
        for (const SLightPreset& preset : m_aPresets)
            astrNames.append(preset.m_strName);
        const int nChoice = pApp != nullptr ? pApp->ShowPopupMenu(astrNames) : -1;
        // A missing application gives -1 as well, so pApp is not null past this test. The undo
        // step has to be recorded before the preset changes the values.
        if (nChoice >= 0)
        {
            pApp->AddUndo(this, QStringLiteral("lighting preset"), false);
            SelectPreset(nChoice);
        }
    }
    else if (pProperty == GetLightProperty(LP_WINDOW_BACKGROUND))
    {
        // The second argument is true only while there is an environment texture, which the file
        // name alone would not show.
        if (pApp != nullptr)
            pApp->ShowBackgroundMenu(GetLightProperty(LP_AMBIENT_HDRI)->GetString(), m_uEnvironmentTexture != 0);
    }
    else
    {
        ZelDisplayObject::OnPropertyAction(pProperty);
    }
}

// Takes over all properties the light reports, hidden ones and buttons included, and leaves it to
// PasteSettings to pass over the buttons. Values copied earlier from any object are lost.
void ZelLight::CopySettings()
{
    SPropertyClipboard& clipboard = ZelPropertyClipboard();
    clipboard.Clear();
    // Marks the values as a light's; PasteSettings refuses any other label.
    clipboard.m_strLabel = QLatin1String(kpClipboardLabel);
    for (int i = 0; i < GetPropertyCount(); ++i)
        CapturePropertyValue(GetProperty(i), clipboard.m_aValues);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void ZelLight::PasteSettings()
{
    const SPropertyClipboard& clipboard = ZelPropertyClipboard();
    // Values from another kind of object are refused before the undo step, so a paste that does
    // nothing leaves no step behind.
    if (clipboard.m_strLabel != QLatin1String(kpClipboardLabel))
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("light object paste"), false);
    // Stays set from the first value until after the read below the loop, so that the update
    // caused by the paste finds it set. A return added in between would leave it set for good.
    m_bApplying = true;
    std::vector<ZelProperty*> apProperties;
    GetProperties(apProperties, false);
    for (const SCopiedProperty& value : clipboard.m_aValues)
    {
        // Buttons are commands, not settings: pasting them would run them.
        ZelProperty* pTarget = FindProperty(value.m_strName);
        // Names that this light does not have are passed over, and the remaining values are still
        // applied.
        if (pTarget == nullptr || IsActionProperty(pTarget))
            continue;
        // ApplyTo takes a list; with the one target in it, the value cannot reach another
        // property.
        std::vector<ZelProperty*> apOne = {pTarget};
        value.ApplyTo(apOne);
    }
    // The read runs the pending update while the flag still holds.
    GetLightProperty(LP_DIRECTIONAL_INTENSITY)->GetFloat();
    m_bApplying = false;
    // Comes last, so the property bar is refreshed after the values and the update they caused are
    // in place.
    if (pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}
