/*
 * Checks the option model behind the export dialog: which options a file type shows, which are
 * enabled, and how values travel to export records, options files, presets and the usage record.
 * Options are addressed by number, and the tests follow one pattern: Make builds the model for the
 * games or the VFX target, SetFileType picks an exporter, values are set, and Refresh settles what
 * depends on them. What is shown and enabled then decides what gets gathered or stored. A
 * temporary data folder per test supplies presets and packing files, so lists hold only what the
 * test wrote there.
 */
#include "export/CCombinedExportOptions.h"

#include "export/ExportOptionKeys.h"
#include "framework/ZelProperty.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/STimelineData.h"
#include "scene/wind/CFan.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{
const QString kObj = QStringLiteral("Wavefront OBJ (*.obj)");

// Sample trees loaded through the document, with the installed and user folders in a temporary
// folder of their own.
class CCombinedExportOptionsTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running. The data folder is redirected before
    // a test builds its options, since these read their lists from it.
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.Load("Learning/Bare_tree.avp"));
        m_tree.m_app.SetDataFolder(m_data.path());
    }

    // An empty list stands for the fixture's own tree. The options work with pointers to the
    // models, so a second tree must be declared before the options and outlive them. The target is
    // set first because it determines the file types and defaults that Refresh then works with.
    std::unique_ptr<CCombinedExportOptions> Make(bool bGame, const std::vector<CTreeModel*>& apTrees = {})
    {
        auto pOptions = std::make_unique<CCombinedExportOptions>(apTrees.empty() ? std::vector<CTreeModel*>{&m_tree.Model()}
                                                                                 : apTrees);
        pOptions->SetTarget(bGame);
        pOptions->ResumeConnections();
        pOptions->Refresh();
        return pOptions;
    }

    // Missing parent folders are created first, since QFile does not make them. The file closes
    // when the helper returns, so its text is on disk before the options read it. A failed ASSERT
    // leaves only this helper, not the calling test.
    void WriteFile(const QString& strRelative, const QByteArray& text)
    {
        const QString strPath = m_data.filePath(strRelative);
        QDir().mkpath(QFileInfo(strPath).absolutePath());
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    SSampleTree m_tree;
    QTemporaryDir m_data;
};

// Both ends are included: Range(14, 21) gives eight numbers. A first number above the last gives
// an empty set.
std::set<int> Range(int nFirst, int nLast)
{
    std::set<int> setNumbers;
    for (int n = nFirst; n <= nLast; ++n)
        setNumbers.insert(n);
    return setNumbers;
}

// Numbers that occur in more than one set appear once in the result.
std::set<int> Join(std::initializer_list<std::set<int>> aSets)
{
    std::set<int> setAll;
    for (const std::set<int>& set : aSets)
        setAll.insert(set.begin(), set.end());
    return setAll;
}
} // namespace

// The option vocabulary: names, keys and the defaults a fresh dialog shows.
TEST_F(CCombinedExportOptionsTest, OptionsCarryTheirNamesKeysAndDefaults)
{
    struct SCase
    {
        int m_nNumber;
        const char* m_pName;
        const char* m_pKey;
        const char* m_pDefault;
    };
    // An empty key marks an option that is not stored under a key of its own. Mesh packing has no
    // default text here because its choices are files of the data folder and this test writes
    // none.
    const SCase aCases[] = {
        {0, "Combine:Combine all open trees", "CombinedExport", "false"},
        {2, "Combine:Tree filenames", "CombinedTreeFilenames", "Sequential"},
        {5, "Grouping:LOD", "GroupingLod", "All LODs"},
        {13, "Include:Vertex color", "", "RGB,1"},
        {14, "Transform:Scene unit", "", "Foot"},
        {16, "Transform:+Scale", "TransformScale", "1"},
        {23, "Textures:Format", "TextureSaveFormat", "PNG"},
        {24, "Textures:Max resolution", "TextureMaxResolution", "Original"},
        {31, "Atlas:Include", "AtlasInclude", "Non-wrapping"},
        {36, "Billboard:Faces", "BillboardCount", "8"},
        {38, "Billboard:Top down height %", "BillboardTopDownHeight", "0.5"},
        {47, "Animation:Total frames", "", "0"},
        {56, "Format-specific:Root object", "FBXRootObject", "LOD group"},
        {59, "Format-specific:Mesh packing", "MeshPacking", ""},
        {61, "Extra:Skip texture save", "TextureSkipWriting", "false"},
    };
    auto pOptions = Make(false);
    // The options are numbered 0 to 61, and these numbers are used throughout the tests, so
    // inserting one in the middle would shift those after it.
    ASSERT_EQ(pOptions->GetPropertyCount(), 62);
    for (const SCase& c : aCases)
    {
        const ExportOptionKeys::SOption option = ExportOptionKeys::Option(c.m_nNumber, false);
        EXPECT_EQ(pOptions->GetOption(c.m_nNumber)->GetName(), QString::fromUtf8(c.m_pName)) << c.m_nNumber;
        EXPECT_EQ(option.m_strKey, QString::fromLatin1(c.m_pKey)) << c.m_nNumber;
        ZelProperty* pProperty = pOptions->GetOption(c.m_nNumber);
        QString strValue = pOptions->GetOptionText(c.m_nNumber);
        // Booleans and reals are turned into text here so that one column of expected strings
        // serves all kinds of option; %g writes 1.0 as "1".
        if (pProperty->GetType() == PT_BOOLEAN)
            strValue = pProperty->GetBool() ? "true" : "false";
        else if (pProperty->GetType() == PT_REAL)
            strValue = QString::asprintf("%g", pProperty->GetReal());
        EXPECT_EQ(strValue, QString::fromUtf8(c.m_pDefault)) << c.m_nNumber;
    }
    // Ranges: the unit fractions and the command line's limits for frame rate and length.
    pOptions->SetOptionText(43, QStringLiteral("Custom"));
    // Strength is limited to at most 1 and the frame rate to at most 1000, while the length may
    // not fall below 0. The scale accepts a negative value unchanged.
    pOptions->GetOption(44)->SetReal(1.5);
    EXPECT_FLOAT_EQ(pOptions->GetOption(44)->GetFloat(), 1.0f);
    pOptions->GetOption(45)->SetReal(5000.0);
    EXPECT_FLOAT_EQ(pOptions->GetOption(45)->GetFloat(), 1000.0f);
    pOptions->GetOption(46)->SetReal(-2.0);
    EXPECT_FLOAT_EQ(pOptions->GetOption(46)->GetFloat(), 0.0f);
    pOptions->GetOption(16)->SetReal(-3.0);
    EXPECT_FLOAT_EQ(pOptions->GetOption(16)->GetFloat(), -3.0f);
    // "GNF" is never offered.
    QStringList astrFormats;
    QList<qint32> anValues;
    pOptions->GetOption(23)->GetEnumeration(astrFormats, anValues);
    EXPECT_EQ(astrFormats, QStringList({"BMP", "DDS", "EXR", "JPEG", "PNG", "TGA", "TIFF"}));
}

// Each file type shows what its exporter declares, the two extras and its target's grouping.
TEST_F(CCombinedExportOptionsTest, FileTypesShowTheirOptions)
{
    SSampleTree second;
    ASSERT_TRUE(second.Load("Learning/Bare_tree.avp"));
    struct SCase
    {
        bool m_bGame;
        const char* m_pFileType;
        int m_nTrees;
        std::set<int> m_setShown;
    };
    // The game types build on this common set. It holds option 5, grouping by LOD, where the OBJ
    // type of the VFX target shows 4 and 6 instead.
    const std::set<int> setGameAtlas = Join({{5}, Range(11, 26), {28}, Range(31, 38), {60, 61}});
    const SCase aCases[] = {
        {false, "Arborvane Pipeline SDK (*.ave)", 1, {23, 24, 29, 30, 60, 61}},
        {false, "Wavefront OBJ (*.obj)", 1, Join({{4, 6}, Range(14, 21), {23, 24}, Range(27, 30), {60, 61}})},
        {true, "Quorvel / UnrealEngine (*.av9)", 1, setGameAtlas},
        {true, "Quorvel / UnrealEngine (*.av9)", 2, Join({setGameAtlas, {0, 1, 2}})},
        {true, "Arborvane Runtime SDK (*.avsdk)", 1, Join({setGameAtlas, {57, 58}})},
    };
    for (const SCase& c : aCases)
    {
        std::vector<CTreeModel*> apTrees = {&m_tree.Model()};
        // The combine options 0 to 2 appear only once there are two trees to combine, which the
        // two .av9 cases tell apart.
        if (c.m_nTrees == 2)
            apTrees.push_back(&second.Model());
        auto pOptions = Make(c.m_bGame, apTrees);
        ASSERT_TRUE(pOptions->SetFileType(QString::fromLatin1(c.m_pFileType))) << c.m_pFileType;
        EXPECT_EQ(pOptions->GetShownOptions(), c.m_setShown) << c.m_pFileType;
    }
    // A name that is no file type of the target changes nothing.
    auto pOptions = Make(false);
    const QString strBefore = pOptions->GetFileType();
    // The .av9 type belongs to the games target, so the VFX options refuse it and keep their
    // present type.
    EXPECT_FALSE(pOptions->SetFileType(QStringLiteral("Quorvel / UnrealEngine (*.av9)")));
    EXPECT_EQ(pOptions->GetFileType(), strBefore);
}

// The options switch each other on and off as their values ask.
TEST_F(CCombinedExportOptionsTest, UpdateKeepsOptionsConsistent)
{
    auto pOptions = Make(false);
    ASSERT_TRUE(pOptions->SetFileType(QStringLiteral("Autodesk FBX (*.fbx)")));
    pOptions->Refresh();
    // The state is looked up anew on each call, so the same helper serves before and after every
    // Refresh.
    auto enabled = [&](int n) { return pOptions->GetOption(n)->IsEnabled(); };
    EXPECT_TRUE(enabled(6));
    EXPECT_FALSE(enabled(41));
    EXPECT_FALSE(enabled(55));

    // Grouping by material has no hierarchy level, so option 6 goes off. Wind (40) brings its
    // dependent options with it, and "Custom" makes the strength (44) editable.
    pOptions->SetOptionText(4, QStringLiteral("Material"));
    pOptions->SetOptionBool(40, true);
    pOptions->SetOptionText(43, QStringLiteral("Custom"));
    pOptions->GetOption(45)->SetReal(30.0);
    pOptions->GetOption(46)->SetReal(5.01);
    pOptions->SetOptionBool(8, true);
    pOptions->Refresh();
    EXPECT_FALSE(enabled(6));
    EXPECT_TRUE(enabled(41) && enabled(42) && enabled(43) && enabled(44) && enabled(46) && enabled(55));
    // 30 frames per second times 5.01 seconds is 150.3, and the started frame counts in full: 151.
    EXPECT_EQ(pOptions->GetOptionText(47), QStringLiteral("151"));

    // Strength from the tree's current wind is shown, not edited.
    pOptions->SetOptionText(43, QStringLiteral("Current"));
    pOptions->Refresh();
    EXPECT_FALSE(enabled(44));
    bool bAnimated = false;
    // The disabled field still has to show the tree's actual strength, so the value is compared as
    // well as the state. The flag is only there to satisfy the call.
    EXPECT_FLOAT_EQ(pOptions->GetOption(44)->GetFloat(), m_tree.Model().GetSettledWindStrength(bAnimated));

    // Leaf references switch off both animations and all that follows them.
    pOptions->SetOptionBool(9, true);
    // Wind was switched on above and is not switched off by the test, so it is the leaf references
    // alone that disable it, together with growth (39) and the frame rate and length.
    pOptions->Refresh();
    EXPECT_FALSE(enabled(40) || enabled(39) || enabled(41) || enabled(45) || enabled(46));
    EXPECT_TRUE(enabled(27));
}

// Gathering fills the record from what is shown and enabled; applying puts a record back.
TEST_F(CCombinedExportOptionsTest, GatherAndApplyRoundTrip)
{
    {
        // Shown options give their values, hidden ones the target's defaults.
        SExportOptions sGame;
        // The options object lives only for this statement; the record holds the result.
        Make(true)->GatherOptions(sGame);
        EXPECT_EQ(sGame.m_nTextureMaxResolution, 99999999);
        EXPECT_TRUE(sGame.m_bGameExport && sGame.m_bAtlasMaterials);
        auto pVfx = Make(false);
        ASSERT_TRUE(pVfx->SetFileType(QStringLiteral("Arborvane Pipeline SDK (*.ave)")));
        SExportOptions sVfx;
        pVfx->GatherOptions(sVfx);
        EXPECT_TRUE(sVfx.m_bIncludeVariations);
        // This file type shows no atlas options, so these values come from the VFX target's
        // defaults. A hidden option must not leak a value of the other target into the record.
        EXPECT_FALSE(sVfx.m_bGameExport || sVfx.m_bAtlasMaterials || sVfx.m_bAtlasAllowVWrapping);
        // The packing list is empty in this data folder, yet the record still names "Default", as
        // the option is hidden for this type.
        EXPECT_EQ(sVfx.m_strMeshPacking, "Default");
    }
    // Growth takes its length from the first tree's timeline.
    STimelineData sTimeline = m_tree.Model().GetTimelineData();
    // The timeline is changed before the options are built, so they see the new end frame from the
    // start.
    sTimeline.m_uiEndFrame = 300;
    m_tree.Model().SetTimelineData(sTimeline);
    auto pOptions = Make(false);
    ASSERT_TRUE(pOptions->SetFileType(QStringLiteral("Alembic IO (*.abc)")));
    pOptions->SetOptionBool(39, true);
    pOptions->GetOption(45)->SetReal(24.0);
    pOptions->Refresh();
    SExportOptions sGrowth;
    pOptions->GatherOptions(sGrowth);
    // 300 frames at 24 per second last 12.5 seconds. The length option is not what counts for
    // growth.
    EXPECT_FLOAT_EQ(sGrowth.m_fAnimationLength, 12.5f);

    // A record with every shown option moved comes back whole.
    ASSERT_TRUE(pOptions->SetFileType(kObj));
    SExportOptions sSet = ExportOptionKeys::DefaultOptions(false);
    // Grouping 0 keeps the hierarchy level enabled. With Material, which is 1, the level would be
    // disabled and gathering would not return the 3.
    sSet.m_eGrouping = 0;
    sSet.m_nGroupingHierarchyLevel = 3;
    sSet.m_eConvertToUnit = 3;
    sSet.m_fScale = 2.5f;
    sSet.m_bSwapYZ = true;
    sSet.m_bFlipV = true;
    sSet.m_strTextureFormat = "TGA";
    sSet.m_nTextureMaxResolution = 512;
    sSet.m_bFlipNormalG = true;
    sSet.m_bShowSummary = true;
    pOptions->ApplyOptions(sSet);
    // Refresh has to come between applying and gathering, because the applied grouping decides
    // whether the hierarchy level is enabled.
    pOptions->Refresh();
    SExportOptions sBack;
    pOptions->GatherOptions(sBack);
    EXPECT_EQ(sBack.m_nGroupingHierarchyLevel, 3);
    EXPECT_EQ(sBack.m_eConvertToUnit, 3);
    EXPECT_FLOAT_EQ(sBack.m_fScale, 2.5f);
    EXPECT_TRUE(sBack.m_bSwapYZ && sBack.m_bFlipV && sBack.m_bFlipNormalG && sBack.m_bShowSummary);
    EXPECT_EQ(sBack.m_strTextureFormat, "TGA");
    EXPECT_EQ(sBack.m_nTextureMaxResolution, 512);
    // Out-of-list values are kept inside their choices when read.
    sSet.m_nBillboardCount = 40;
    pOptions->ApplyOptions(sSet);
    // 40 is not among the choices and ends at 3. The option is set although the OBJ type does not
    // show it.
    EXPECT_EQ(pOptions->GetOption(36)->GetInt(), 3);
}

// Stored values are read by choice name or number, with the defaults for what is missing.
TEST_F(CCombinedExportOptionsTest, StoredFormsReadBack)
{
    struct SCase
    {
        const char* m_pKey;
        const char* m_pStored;
        int m_nOption;
        const char* m_pExpected;
    };
    // A choice may be stored by name or by number: "Material" and "1" give the same grouping. A
    // number beyond the list, like 7, and an unknown name, like "Everything", fall back to the
    // default. "GNF" counts as unknown because it is not offered.
    const SCase aCases[] = {
        {"Grouping", "Material", 4, "Material"},   {"Grouping", "1", 4, "Material"},
        {"Grouping", "7", 4, "Hierarchy"},         {"FBXAxis", "Everything", 51, "Maya Y-up"},
        {"FBXAxis", "3", 51, "Lightwave"},
        {"BillboardCount", "8", 36, "8"},          {"TextureMaxResolution", "Original", 24, "Original"},
        {"TextureSaveFormat", "GNF", 23, "PNG"},   {"TextureMaxResolution", "256", 24, "256"},
    };
    for (const SCase& c : aCases)
    {
        const QString strFile = m_data.filePath("stored.ini");
        // The file of the previous case is deleted so that its key cannot linger and affect this
        // one.
        QFile::remove(strFile);
        {
            QSettings settings(strFile, QSettings::IniFormat);
            settings.beginGroup("Options");
            // The stored file type makes the FBX axis cases meaningful, as the axis is a
            // format-specific option.
            settings.setValue("Filetype", QStringLiteral("Autodesk FBX (*.fbx)"));
            settings.setValue(c.m_pKey, QString::fromLatin1(c.m_pStored));
        }
        auto pOptions = Make(false);
        QString strError;
        QString strWarning;
        ASSERT_TRUE(pOptions->LoadOptionsFile(strFile, strError, strWarning)) << qPrintable(strError);
        // Options the file does not hold return to their defaults.
        EXPECT_EQ(pOptions->GetOptionText(c.m_nOption), QString::fromLatin1(c.m_pExpected)) << c.m_pKey << "=" << c.m_pStored;
    }
}

// Saving options writes the keys of the shown, enabled options, and loading them back restores them.
TEST_F(CCombinedExportOptionsTest, OptionsFilesAndSettingsWriteWhatIsShown)
{
    auto pOptions = Make(false);
    ASSERT_TRUE(pOptions->SetFileType(kObj));
    pOptions->SetOptionText(4, QStringLiteral("Material"));
    pOptions->GetOption(16)->SetReal(0.5);
    // Refresh disables the hierarchy level for the Material grouping, which is why its key is
    // missing from the expected list.
    pOptions->Refresh();
    const QString strFile = m_data.filePath("Options.ini");
    QString strError;
    ASSERT_TRUE(pOptions->SaveOptionsFile(strFile, strError)) << qPrintable(strError);
    QSettings written(strFile, QSettings::IniFormat);
    // An options file keeps its keys in one group, "Options"; a preset, tested further down, has
    // them at the top level.
    EXPECT_EQ(written.childGroups(), QStringList({"Options"}));
    written.beginGroup("Options");
    QStringList astrKeys = written.childKeys();
    astrKeys.sort();
    // The OBJ type shows 18 options. The disabled hierarchy level and the scene unit, which has no
    // key, drop out; Type and Filetype are added, which makes 18 keys again.
    QStringList astrExpected = {"Type", "Filetype", "Grouping", "TransformConvertUnit", "TransformScale",
                                "TransformSwapYZ", "TransformFlipX", "TransformFlipY", "TransformFlipZ",
                                "TransformFlipV", "TextureSaveFormat", "TextureMaxResolution", "TextureUnwrapUVs",
                                "TextureVariations", "TextureFlipOpacity", "TextureFlipNormalG", "ShowSummary",
                                "TextureSkipWriting"};
    astrExpected.sort();
    EXPECT_EQ(astrKeys, astrExpected);
    EXPECT_EQ(written.value("Grouping").toString(), QStringLiteral("Material"));
    EXPECT_EQ(written.value("Filetype").toString(), kObj);

    // A fresh object starts from the defaults, so the Material grouping and the 0.5 can only come
    // from the file.
    auto pLoaded = Make(false);
    QString strWarning;
    ASSERT_TRUE(pLoaded->LoadOptionsFile(strFile, strError, strWarning));
    EXPECT_TRUE(strWarning.isEmpty()) << qPrintable(strWarning);
    EXPECT_EQ(pLoaded->GetFileType(), kObj);
    EXPECT_EQ(pLoaded->GetOptionText(4), QStringLiteral("Material"));
    EXPECT_FLOAT_EQ(pLoaded->GetOption(16)->GetFloat(), 0.5f);

    // Games write the channels; a file without them reads the defaults.
    auto pGame = Make(true);
    pGame->SetChannels({0, 6, 5, 9});
    // SetChannels alone is followed by this call so that option 13 shows the new channels as text:
    // 0, 6, 5 and 9 read as 0, AO, Blend and B*AO.
    pGame->VertexColorChanged();
    EXPECT_EQ(pGame->GetOptionText(13), QStringLiteral("0,AO,Blend,B*AO"));
    const QString strGame = m_data.filePath("Game.ini");
    ASSERT_TRUE(pGame->SaveOptionsFile(strGame, strError));
    auto pGameLoaded = Make(true);
    ASSERT_TRUE(pGameLoaded->LoadOptionsFile(strGame, strError, strWarning));
    EXPECT_TRUE(strWarning.isEmpty()) << qPrintable(strWarning);
    EXPECT_EQ(pGameLoaded->GetChannels(), (std::array<int, 4>{0, 6, 5, 9}));
    ASSERT_TRUE(pGameLoaded->LoadOptionsFile(strFile, strError, strWarning));
    // The object held {0, 6, 5, 9} from the load before, so the defaults show that a load resets
    // what the file lacks instead of keeping the old values.
    EXPECT_EQ(pGameLoaded->GetChannels(), (std::array<int, 4>{2, 3, 4, 1}));

    // A file that cannot be written says so and leaves the old one.
    EXPECT_FALSE(pOptions->SaveOptionsFile(m_data.filePath("missing/folder/Options.ini"), strError));
    EXPECT_FALSE(strError.isEmpty());
}

// Presets: listed sorted per folder, named by their files, saved whole into the user's folder.
TEST_F(CCombinedExportOptionsTest, PresetsListSaveAndEdit)
{
    // The names cover the listing rules: underscores become spaces and a leading one vanishes, so
    // _a is "a" and A_c is "A c"; sorting ignores case; the text file and the symbolic link z.ini
    // are not listed.
    WriteFile("export_presets/VFX/b.ini", "Description=Bee\n");
    WriteFile("export_presets/VFX/_a.ini", "");
    WriteFile("export_presets/VFX/A_c.ini", "");
    WriteFile("export_presets/VFX/notes.txt", "");
    ASSERT_TRUE(QFile::link(m_data.filePath("export_presets/VFX/b.ini"), m_data.filePath("export_presets/VFX/z.ini")));
    auto pOptions = Make(false);
    // The list is read from disk again on each call, so presets saved later in the test appear in
    // it.
    auto texts = [&] {
        QStringList astrTexts;
        for (const CCombinedExportOptions::SPresetRow& row : pOptions->ListPresets())
            astrTexts.append(row.m_strText);
        return astrTexts;
    };
    EXPECT_EQ(texts(), QStringList({"Custom", "-", "a", "A c", "b"}));
    // Index 4 is "b", after "Custom", the separator, "a" and "A c".
    EXPECT_EQ(pOptions->ListPresets()[4].m_strDescription, QStringLiteral("Bee"));

    struct SName
    {
        const char* m_pName;
        bool m_bUsable;
    };
    // A preset name becomes a file name, so separators, "..", control characters, an empty name
    // and a leading space are refused.
    for (const SName& c : {SName{"My preset", true}, SName{"../evil", false}, SName{"a/b", false}, SName{"a\\b", false},
                           SName{"tab\there", false}, SName{"", false}, SName{" padded", false}, SName{"x..y", false}})
        EXPECT_EQ(CCombinedExportOptions::IsPresetNameUsable(QString::fromLatin1(c.m_pName)), c.m_bUsable) << c.m_pName;

    ASSERT_TRUE(pOptions->SetFileType(kObj));
    pOptions->SetOptionText(4, QStringLiteral("Material"));
    pOptions->Refresh();
    QString strError;
    // The two empty strings are the path and name of the preset being edited; empty means a new
    // one.
    const QString strSaved = pOptions->SavePreset("My_Preset", "Mine", QString(), QString(), strError);
    ASSERT_FALSE(strSaved.isEmpty()) << qPrintable(strError);
    EXPECT_EQ(texts(), QStringList({"Custom", "-", "a", "A c", "b", "-", "My Preset"}));
    const CCombinedExportOptions::SPresetRow mine = pOptions->ListPresets().back();
    // The leading & marks a preset from the user's folder. The path follows it, which is why
    // mid(1) is used below.
    EXPECT_TRUE(mine.m_strData.startsWith(u'&'));
    QSettings saved(strSaved, QSettings::IniFormat);
    EXPECT_EQ(saved.value("Description").toString(), QStringLiteral("Mine"));
    EXPECT_EQ(saved.value("Type").toString(), QStringLiteral("VFX"));
    EXPECT_EQ(saved.value("Grouping").toString(), QStringLiteral("Material"));
    // Material grouping disables the hierarchy level, and the OBJ type does not show vertex color,
    // so neither is stored.
    EXPECT_FALSE(saved.contains("GroupingHierarchyLevel"));
    EXPECT_FALSE(saved.contains("VertexColorRed"));

    // Edited without a new name it keeps its file, underscore and all; a new name replaces it.
    const QString strKept = pOptions->SavePreset("My Preset", "Changed", mine.m_strData.mid(1), mine.m_strText, strError);
    EXPECT_EQ(QFileInfo(strKept).fileName(), QStringLiteral("My_Preset.ini"));
    const QString strRenamed = pOptions->SavePreset("Other", "Changed", strKept, "My Preset", strError);
    EXPECT_EQ(QFileInfo(strRenamed).fileName(), QStringLiteral("Other.ini"));
    // Renaming must remove the old file, or the preset would be listed under both names.
    EXPECT_FALSE(QFileInfo::exists(strKept));
    // A refused name writes nothing and keeps the preset.
    EXPECT_TRUE(pOptions->SavePreset("../Other", "x", strRenamed, "Other", strError).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(strRenamed));

    // Choosing it reads its options and file type.
    auto pOther = Make(false);
    ASSERT_TRUE(pOther->ApplyPresetFile(strRenamed));
    EXPECT_EQ(pOther->GetFileType(), kObj);
    EXPECT_EQ(pOther->GetOptionText(4), QStringLiteral("Material"));
    // A preset saved for VFX is not listed for games.
    auto pGame = Make(true);
    // Two rows are left, as many as the "Custom" entry and separator that head the VFX list.
    EXPECT_EQ(pGame->ListPresets().size(), 2u);
}

// The usage record names the target, the file type and every shown, enabled option by its key.
TEST_F(CCombinedExportOptionsTest, UsageRecordHoldsShownEnabledOptions)
{
    auto pOptions = Make(false);
    ASSERT_TRUE(pOptions->SetFileType(QStringLiteral("Autodesk FBX (*.fbx)")));
    // Leaf references disable wind, so although wind is set to true on the next line, its key must
    // be missing from the record.
    pOptions->SetOptionBool(9, true);
    pOptions->SetOptionBool(40, true);
    pOptions->Refresh();
    CCombinedExportOptions::UsageRecord mapRecord;
    pOptions->FillUsageRecord(mapRecord);
    EXPECT_EQ(mapRecord["Type"], "VFX");
    EXPECT_EQ(mapRecord["Filetype"], "Autodesk FBX (*.fbx)");
    // Absent keys are tested with count, because operator[] would insert an empty entry. Combining
    // is hidden with a single tree, and vertex color has no key.
    EXPECT_EQ(mapRecord.count("CombinedExport"), 0u);
    EXPECT_EQ(mapRecord.count("AnimationWind"), 0u);
    EXPECT_EQ(mapRecord.count("VertexColor"), 0u);
    // Values are recorded as text: reals in short form, choices by name and booleans as "true".
    EXPECT_EQ(mapRecord["TransformScale"], "1");
    EXPECT_EQ(mapRecord["Grouping"], "Hierarchy");
    EXPECT_EQ(mapRecord["IncludeLeafReferences"], "true");
    EXPECT_EQ(mapRecord["FBXAxis"], "Maya Y-up");
    EXPECT_EQ(mapRecord.count("FBXRootObject"), 0u);
}

// Wind and growth warnings follow the file type's wind algorithm and the trees' set-up.
TEST_F(CCombinedExportOptionsTest, WarningsNameTheWindAlgorithm)
{
    SSampleTree second;
    ASSERT_TRUE(second.Load("Learning/Bare_tree.avp"));
    // The mode is set through the fan's property, and Refresh on the fan makes it take effect. A
    // failed ASSERT leaves only the lambda.
    auto setMode = [](CTreeModel& model, int nMode) {
        ASSERT_NE(model.GetFan(), nullptr);
        model.GetFan()->FindProperty(QStringLiteral("Settings:Mode"))->SetInt(nMode);
        model.GetFan()->Refresh();
    };
    setMode(m_tree.Model(), CFan::knModeLegacy);
    setMode(second.Model(), CFan::knModeGames);
    auto pOptions = Make(true, {&m_tree.Model(), &second.Model()});
    ASSERT_TRUE(pOptions->SetFileType(QStringLiteral("Quorvel / UnrealEngine (*.av)")));
    // The .av type expects the Legacy mode. With combining off only the first tree counts, and
    // that one is set to Legacy, so there is nothing to warn about.
    EXPECT_EQ(pOptions->BuildWarnings(), QString());
    // Combining brings in the second tree, whose Games mode does not match, so the warning speaks
    // of one or more trees.
    pOptions->SetOptionBool(0, true);
    EXPECT_EQ(pOptions->BuildWarnings(),
              QStringLiteral("One or more trees are not set to the 'Legacy UE4/Quorvel' wind algorithm expected by the "
                             "'Quorvel / UnrealEngine' file type. Wind effects may not work correctly."));
    ASSERT_TRUE(pOptions->SetFileType(QStringLiteral("Quorvel / UnrealEngine (*.av9)")));
    // The .av9 type expects Games instead, which the first tree, in Legacy mode, does not meet.
    EXPECT_TRUE(pOptions->BuildWarnings().startsWith(QStringLiteral("This tree is not set to the 'Games'")));
    ASSERT_TRUE(pOptions->SetFileType(QStringLiteral("Autodesk FBX (*.fbx)")));
    // The first tree would not match here either, but wind is not being exported to FBX, so no
    // warning is due.
    EXPECT_EQ(pOptions->BuildWarnings(), QString());

    // VFX: wind on a tree in another mode, and growth on trees without it, give two warnings.
    STimelineData sTimeline = m_tree.Model().GetTimelineData();
    // Growth is switched off in the timeline so that exporting it is worth a warning.
    sTimeline.m_bGrowth = false;
    m_tree.Model().SetTimelineData(sTimeline);
    auto pVfx = Make(false);
    ASSERT_TRUE(pVfx->SetFileType(QStringLiteral("Alembic IO (*.abc)")));
    pVfx->SetOptionBool(40, true);
    pVfx->SetOptionBool(39, true);
    pVfx->Refresh();
    // Warnings are separated by a blank line, the wind warning before the one about growth.
    const QStringList astrWarnings = pVfx->BuildWarnings().split(QStringLiteral("\n\n"));
    ASSERT_EQ(astrWarnings.size(), 2);
    EXPECT_TRUE(astrWarnings[0].startsWith(QStringLiteral("This tree is not set to the 'Visual Effects'")));
    EXPECT_EQ(astrWarnings[1], QStringLiteral("Growth is being exported, but one or more trees is not set up for growth."));
}

// The file offered is named after the tree with the file type's extension, and a name typed without
// one gets it.
TEST_F(CCombinedExportOptionsTest, OutputNamesTakeTheFileTypesExtension)
{
    auto pOptions = Make(false);
    ASSERT_TRUE(pOptions->SetFileType(kObj));
    // Only the last extension is replaced, so the inner dot of "Oak.final" stays. Folders are cut
    // at either kind of slash, and an unsaved tree, with an empty path, takes the window's name.
    EXPECT_EQ(pOptions->DefaultFileName("C:/trees/Oak.final.avp", "Window"), QStringLiteral("Oak.final.obj"));
    EXPECT_EQ(pOptions->DefaultFileName("C:\\trees\\Oak.avp", "Window"), QStringLiteral("Oak.obj"));
    EXPECT_EQ(pOptions->DefaultFileName("", "Window"), QStringLiteral("Window.obj"));
    EXPECT_EQ(pOptions->CompleteOutputPath("/out/Hazel"), QStringLiteral("/out/Hazel.obj"));
    // An extension that was typed is kept even where it differs from the chosen file type's.
    EXPECT_EQ(pOptions->CompleteOutputPath("/out/Hazel.usda"), QStringLiteral("/out/Hazel.usda"));
    ASSERT_TRUE(pOptions->SetFileType(QStringLiteral("Universal Scene Description (*.usd)")));
    EXPECT_NE(pOptions->FindPathExporter(QStringLiteral("/out/Hazel.usd")), nullptr);
}

namespace
{
// The dialog's answers to the two packing actions, recorded.
class CPackingChoices : public CCombinedExportOptions
{
public:
    using CCombinedExportOptions::CCombinedExportOptions;
    // An empty name stands for a dialog closed without making a packing. The test sets a name when
    // a packing is to be chosen.
    QString m_strNewName;
    QString m_strOpened;

protected:
    QString CreateTexturePacking() override { return m_strNewName; }
    void OpenUserFolder(const QString& strUrl) override { m_strOpened = strUrl; }
};
} // namespace

// "+ New texture packing..." keeps the previous choice unless a packing was made, which it selects;
// "   Manage custom packing..." opens the user's folder and keeps the choice. Lists take plain files
// only, never a symbolic link.
TEST_F(CCombinedExportOptionsTest, PackingActionsKeepOrSelectAChoice)
{
    WriteFile("texture_packing/Installed.xml", "<x/>");
    WriteFile("texture_packing/Second.xml", "<x/>");
    WriteFile("mesh_packing/Default.lua", "");
    // The links point to usable files of the right type, so only their being links can keep them
    // out of the lists.
    ASSERT_TRUE(QFile::link(m_data.filePath("mesh_packing/Default.lua"), m_data.filePath("mesh_packing/Linked.lua")));
    ASSERT_TRUE(QFile::link(m_data.filePath("texture_packing/Second.xml"), m_data.filePath("texture_packing/Link.xml")));
    CPackingChoices options({&m_tree.Model()});
    options.SetTarget(true);
    options.ResumeConnections();
    options.Refresh();
    QStringList astrNames;
    QList<qint32> anValues;
    options.GetOption(22)->GetEnumeration(astrNames, anValues);
    // Sorting puts the actions first, as a space, a plus and a minus come before letters. It
    // checks the contents of the list, not its displayed order.
    astrNames.sort();
    EXPECT_EQ(astrNames, QStringList({"   Manage custom packing...", "+ New texture packing...", "-", "Installed", "Second"}));
    options.GetOption(59)->GetEnumeration(astrNames, anValues);
    EXPECT_EQ(astrNames, QStringList({"Default"}));

    // The second packing is chosen so that falling back to the first one would be noticed.
    options.SetOptionText(22, QStringLiteral("Second"));
    options.Refresh();
    const QString strBefore = options.GetOptionText(22);
    // The action is an entry of the same list, so choosing it first replaces the value. Refresh
    // carries the action out and must put the earlier packing back, or the action itself would
    // remain as the choice.
    options.SetOptionInt(22, CCombinedExportOptions::kPackingNew);
    options.Refresh();
    EXPECT_EQ(options.GetOptionText(22), strBefore);
    options.SetOptionInt(22, CCombinedExportOptions::kPackingManage);
    options.Refresh();
    EXPECT_EQ(options.GetOptionText(22), strBefore);
    // The folder is passed on as a file URL rather than a plain path, with a slash at its end.
    EXPECT_TRUE(options.m_strOpened.startsWith(QStringLiteral("file:///"))) << qPrintable(options.m_strOpened);
    EXPECT_TRUE(options.m_strOpened.endsWith(QStringLiteral("/texture_packing/"))) << qPrintable(options.m_strOpened);

    // A packing the user made is listed after the installed ones and chosen.
    WriteFile("app_data/texture_packing/Mine.xml", "<x/>");
    options.m_strNewName = QStringLiteral("Mine");
    options.SetOptionInt(22, CCombinedExportOptions::kPackingNew);
    options.Refresh();
    EXPECT_EQ(options.GetOptionText(22), QStringLiteral("Mine"));
}

// Without a stored choice the SDK's packers are those a command-line export takes, whichever the
// folder lists first.
TEST_F(CCombinedExportOptionsTest, VertexPackingStartsAtTheExportersOwnPackers)
{
    // "Another" sorts before both expected packers and "Default Billboard" is written first, so
    // neither the first name nor the first file gives the right pair; the defaults must be found
    // by name.
    for (const char* szName : {"Default Billboard", "Another", "Default", "Zebra"})
        WriteFile(QStringLiteral("vertex_packing/%1.xml").arg(QLatin1String(szName)), "<ArborvaneVertexPacker/>");
    const std::unique_ptr<CCombinedExportOptions> pOptions = Make(true);
    ASSERT_TRUE(pOptions->SetFileType(QStringLiteral("Arborvane Runtime SDK (*.avsdk)")));
    pOptions->Refresh();
    EXPECT_EQ(pOptions->GetOptionText(57), QStringLiteral("Default"));
    EXPECT_EQ(pOptions->GetOptionText(58), QStringLiteral("Default Billboard"));
    SExportOptions sGathered;
    // The gathered record must agree with the texts shown, since the export works from the record.
    pOptions->GatherOptions(sGathered);
    EXPECT_EQ(sGathered.m_strSdkVertexPacking, "Default");
    EXPECT_EQ(sGathered.m_strSdkBillboardVertexPacking, "Default Billboard");
}

// A file type entry whose extension finds no exporter (one registered in capitals, which the lookup
// by lower-cased extension never finds) shows only the two extras and names no exporter, so that
// accepting can say so.
TEST_F(CCombinedExportOptionsTest, AFileTypeWithoutExporterShowsOnlyTheExtras)
{
    class COddExporter : public CTreeGeometryExporter
    {
    public:
        // The exporter registers itself when built and unregisters when destroyed, so the registry
        // keeps no pointer to this local object after the test. It is declared before the options,
        // and so outlives them.
        COddExporter() { RegisterGeometryExporter("ODDX", this); }
        ~COddExporter() override { UnregisterGeometryExporter("ODDX", this); }
        // A non-game exporter is listed under the VFX target, which is the one the test builds.
        bool IsGameExporter() const override { return false; }
        std::string GetExtension() const override { return "ODDX"; }
        std::string GetMenuName() const override { return "Odd"; }
        // Options 16 and 17 are declared so that their absence from the shown set proves that the
        // exporter was not found.
        void DeclareOptions(std::set<int>& setOptions) const override { setOptions.insert({16, 17}); }
        bool Export(CTreeGeometry&, const std::string&) override { return false; }
    } odd;
    auto pOptions = Make(false);
    const QString strEntry = QStringLiteral("Odd (*.ODDX)");
    // The entry is made of the menu name and the extension as registered, so it is offered
    // although no exporter can be found for it.
    ASSERT_TRUE(pOptions->GetFileTypes().contains(strEntry)) << qPrintable(pOptions->GetFileTypes().join('|'));
    ASSERT_TRUE(pOptions->SetFileType(strEntry));
    EXPECT_EQ(pOptions->FindFileTypeExporter(), nullptr);
    EXPECT_EQ(pOptions->GetShownOptions(), (std::set<int>{60, 61}));
}
