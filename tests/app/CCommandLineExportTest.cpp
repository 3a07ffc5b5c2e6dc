#include "app/CCommandLine.h"

#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/ExportProgramRun.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/RuntimeSdkFileCheck.h"
#include "tests/support/UsdaChecker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace
{
// The sample models installed beside the program.
QStringList InstalledSamples()
{
    QStringList astrSamples;
    QDirIterator it(QFileInfo(AV_APP_PATH).absolutePath() + "/../samples", {"*.avp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        astrSamples.push_back(it.next());
    astrSamples.sort();
    return astrSamples;
}

void WriteCommandLineFile(const QString& strPath, const QByteArray& text)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}
// A tree of one trunk: the smallest tree that has geometry to export.
void WriteOneTrunkTree(const QString& strPath)
{
    CGeneratorRowsTestApp app;
    CTreeDocument document;
    app.SetActiveDocument(&document);
    CTreeModel& model = document.GetModel();
    CGenerator* pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), model.GetTreeGenerator(), 3, 20));
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pTrunk, u"Generation:Absolute:Number", 1.0f));
    ASSERT_TRUE(document.SaveModel(strPath, nullptr)) << app.TakeText();
    app.SetActiveDocument(nullptr);
}
// The largest distance any point of any mesh moves from its first frame over the animation.
double LargestPointMotion(const UsdaCheck::SResult& result)
{
    double dLargest = 0.0;
    for (const auto& [strPath, prim] : result.m_mapPrims)
    {
        const auto it = prim.m_mapAttributes.find("points");
        if (it == prim.m_mapAttributes.end() || it->second.m_mapSamples.size() < 2)
            continue;
        const std::vector<double>& adFirst = it->second.m_mapSamples.begin()->second.m_adNumbers;
        for (const auto& [dTime, value] : it->second.m_mapSamples)
            for (std::size_t i = 0; i < std::min(adFirst.size(), value.m_adNumbers.size()); ++i)
                dLargest = std::max(dLargest, std::fabs(value.m_adNumbers[i] - adFirst[i]));
    }
    return dLargest;
}
} // namespace

// Without an options file a command-line export takes its target's first preset, as the export
// dialog's change of target does: the installed "Default" of each target, the program's own values.
TEST(CCommandLineExport, WithoutAnOptionsFileTheTargetsFirstPresetStands)
{
    for (const bool bGame : {false, true})
    {
        const QString strPreset = CCommandLine::FirstExportPreset(bGame);
        EXPECT_TRUE(strPreset.endsWith(bGame ? QStringLiteral("/Games/Default.ini") : QStringLiteral("/VFX/Default.ini")))
            << qPrintable(strPreset);
        EXPECT_TRUE(QFileInfo(strPreset).isFile()) << qPrintable(strPreset);
    }
}

// A tree of one trunk exports to every format; a new document computes to an empty tree, which
// exports nothing.
TEST(CCommandLineExport, ExportsEndToEndWithExitCodes)
{
    QTemporaryDir dir;
    const QString strTree = dir.path() + "/tree.avp";
    const QString strEmpty = dir.path() + "/empty.avp";
    {
        CCaptureConsoleApp app;
        CTreeDocument document;
        ASSERT_TRUE(document.SaveModel(strEmpty, nullptr)) << app.TakeText();
    }
    ASSERT_NO_FATAL_FAILURE(WriteOneTrunkTree(strTree));
    WriteCommandLineFile(dir.path() + "/damaged.avp", "not a tree");
    WriteCommandLineFile(dir.path() + "/options.ini", "[Options]\nIncludeBones=true\nGroupingLod=Highest only\n");

    struct SCase
    {
        QStringList m_astrArguments;
        int m_nExitCode;
        const char* m_pOutput;   // expected in the output
        const char* m_pFile;     // expected to exist afterwards
    };
    const QString d = dir.path();
    const SCase aCases[] = {
        {{strTree, "-export", d + "/out.obj"}, 0, "", "/out.mtl"},
        {{strTree, "-export_game", d + "/out.cgf"}, 0, "", "/out.cgf"},
        // The raw exporter has no LOD choice: the run names the key it left out.
        {{strTree, "-export", d + "/out.xml", "-export_options", d + "/options.ini"}, 0, "does not take [GroupingLod]", "/out.xml"},
        {{strTree, "-export", d + "/out.abc"}, 0, "", "/out.abc"},
        {{strTree, "-export", d + "/missing/out.abc"}, 1, "<arborvane error> Something went wrong when exporting", nullptr},
        {{strTree, "-export", d + "/out.zzz"}, 1, "<arborvane error> No exporter found for file [", nullptr},
        {{strTree, "-export", d + "/out.fbx"}, 0, "", "/out.avmat"},
        {{strTree, "-export_game", d + "/game.fbx"}, 0, "", "/game.avgmat"},
        {{strTree, "-export", d + "/out.usd"}, 0, "Exported [", "/out.usd"},
        // A text name becomes the ".usd" the exporter writes, and the run says which.
        {{strTree, "-export", d + "/my out-2.usda"}, 0, "my_out_2.usd]", "/my_out_2.usd"},
        {{strTree, "-export_game", d + "/game.usd"}, 0, "", "/game.usd"},
        {{strTree, "-export_game", d + "/tree.av"}, 0, "", "/tree.av"},
        {{strTree, "-export_game", d + "/tree.av9"}, 0, "", "/tree.av9"},
        {{strTree, "-export_game", d + "/missing/tree.av9"}, 1, "<arborvane error> Something went wrong when exporting", nullptr},
        {{strTree, "-export", d + "/missing/out.usd"}, 1, "<arborvane error> Something went wrong when exporting", nullptr},
        {{strTree, "-export", d + "/missing/out.obj"}, 1, "<arborvane error> Something went wrong when exporting", nullptr},
        {{d + "/damaged.avp", "-export", d + "/damaged.obj"}, 1, "could not be loaded", nullptr},
        {{strEmpty, "-export", d + "/empty.obj"}, 1, "has no geometry: nothing was exported", nullptr},
        {{strEmpty, "-export_game", d + "/empty.fbx"}, 1, "has no geometry: nothing was exported", nullptr},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(qPrintable(sCase.m_astrArguments.join(' ')));
        const SExportRun sRun = RunExportProgram(sCase.m_astrArguments);
        EXPECT_EQ(sRun.m_nExitCode, sCase.m_nExitCode) << qPrintable(sRun.m_strOutput);
        EXPECT_TRUE(sRun.m_strOutput.contains(sCase.m_pOutput)) << qPrintable(sRun.m_strOutput);
        if (sCase.m_pFile != nullptr)
        {
            EXPECT_TRUE(QFileInfo::exists(d + sCase.m_pFile));
        }
    }
    QFile xml(d + "/out.xml");
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // The options file's bones reached the plain raw exporter: the trunk has its bones.
    const QByteArray raw = xml.readAll();
    EXPECT_TRUE(raw.contains("<Bones Count=\"") && !raw.contains("<Bones Count=\"0\"")) << raw.left(2000).toStdString();
    EXPECT_FALSE(QFileInfo::exists(d + "/damaged.obj"));
    EXPECT_FALSE(QFileInfo::exists(d + "/empty.obj"));
    EXPECT_FALSE(QFileInfo::exists(d + "/empty.fbx"));
}

// Each command-line export that built its tree leaves one usage record in the user's log, as an
// export from the window does, with that tree's counts: the one written and the one that failed
// on a full disk alike. The process ends without freeing the export; the records are there.
TEST(CCommandLineExport, EveryExportLeavesItsUsageRecord)
{
    QTemporaryDir dir;
    const QString strTree = dir.path() + "/tree.avp";
    ASSERT_NO_FATAL_FAILURE(WriteOneTrunkTree(strTree));
    const std::map<QString, QString> mapUser = {{"XDG_DATA_HOME", dir.path() + "/user"}};
    const SExportRun sWritten = RunExportProgram({strTree, "-export", dir.path() + "/tree.obj"}, 0, mapUser);
    ASSERT_EQ(sWritten.m_nExitCode, 0) << qPrintable(sWritten.m_strOutput);
    const SExportRun sFailed = RunExportProgram({strTree, "-export", dir.path() + "/full.obj"}, 4 * 1024, mapUser);
    ASSERT_EQ(sFailed.m_nExitCode, 1) << qPrintable(sFailed.m_strOutput);

    QDirIterator it(dir.path() + "/user", {"usage.log"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const QStringList astrLines = QString::fromUtf8(ReadBytes(it.next())).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(astrLines.size(), 2) << qPrintable(astrLines.join('\n'));
    for (const QString& strLine : astrLines)
    {
        SCOPED_TRACE(qPrintable(strLine));
        EXPECT_TRUE(strLine.contains("\tExport\t"));
        EXPECT_TRUE(strLine.contains("\tPolyCountBranches=") && !strLine.contains("\tPolyCountBranches=0\t"));
    }
}

// Options files store choices by name or number; only the options the export shows are taken, and
// options their companions switch off keep their defaults.
TEST(CCommandLineExport, OptionsFileReadsTheShownOptionsByNameOrNumber)
{
    QTemporaryDir dir;
    const QString strPath = dir.path() + "/options.ini";
    struct SCase
    {
        const char* m_pText;
        std::set<int> m_setShown;
        bool m_bGame;
        std::function<void(const SExportOptions&)> m_check;
        const char* m_pNotTaken;
    };
    const SExportOptions sDefault;
    const SCase aCases[] = {
        {"Grouping=Material\nGroupingLod=Everything\nTransformScale=2.5\nTransformConvertUnit=2\nIncludeBones=true\n",
         {4, 5, 15, 16}, false,
         [&](const SExportOptions& s) {
             EXPECT_EQ(s.m_eGrouping, 1);
             EXPECT_EQ(s.m_eGroupingLod, 0); // unknown text reads as 0, not as the default
             EXPECT_EQ(s.m_eConvertToUnit, 2);
             EXPECT_FLOAT_EQ(s.m_fScale, 2.5f);
             EXPECT_FALSE(s.m_bIncludeBones);
         },
         "IncludeBones"},
        // Choices with values: names and numbers, and numbers outside the list.
        {"TextureMaxResolution=Original\nTextureAtlasResolution=1024\nBillboardCount=20\nGroupingLod=7\n",
         {5, 24, 25, 36}, true,
         [&](const SExportOptions& s) {
             EXPECT_EQ(s.m_nTextureMaxResolution, 99999999);
             EXPECT_EQ(s.m_nAtlasResolution, 1024);
             EXPECT_EQ(s.m_nBillboardCount, 3);
             EXPECT_EQ(s.m_eGroupingLod, 3);
             EXPECT_TRUE(s.m_bGameExport && s.m_bAtlasMaterials);
             EXPECT_FALSE(s.m_bIncludeVariations);
         },
         ""},
        // The hierarchy level goes only with hierarchy grouping.
        {"Grouping=Generator\nGroupingHierarchyLevel=2 - Major branches\n", {4, 6}, false,
         [&](const SExportOptions& s) {
             EXPECT_EQ(s.m_eGrouping, 3);
             EXPECT_EQ(s.m_nGroupingHierarchyLevel, 0);
         },
         "GroupingHierarchyLevel"},
        // The animation keys; the strength only when it is custom.
        {"AnimationWind=true\nAnimationFPS=24\nAnimationLength=2.5\nAnimationWindLoop=true\n"
         "AnimationWindStrengthFrom=Custom\nAnimationWindStrength=3\nCacheExtraAttributes=true\n"
         "CacheVelocities=true\nCacheAlembicLeafRefs=Particles\nFBXAxis=DirectX\nFBXCacheFormat=PC2\n"
         "FBXRootObject=None\nFBXBonesSmooth=false\nMeshPacking=Games\nType=VFX\nFiletype=x\nVertexColorRed=12\n",
         {39, 40, 41, 42, 43, 44, 45, 46, 48, 49, 50, 51, 52, 55, 56, 59}, false,
         [&](const SExportOptions& s) {
             EXPECT_TRUE(s.m_bAnimationWind && s.m_bAnimationWindLoop);
             EXPECT_FLOAT_EQ(s.m_fAnimationFps, 24.0f);
             EXPECT_FLOAT_EQ(s.m_fAnimationLength, 2.5f);
             EXPECT_FLOAT_EQ(s.m_fAnimationWindStrength, 1.0f);
             EXPECT_TRUE(s.m_bCacheExtraAttributes && s.m_bCacheVelocities);
             EXPECT_EQ(s.m_eCacheAlembicLeafRefs, 1);
             EXPECT_EQ(s.m_eFbxAxis, 6);
             EXPECT_EQ(s.m_eFbxCacheFormat, 2);
             EXPECT_EQ(s.m_eFbxRootObject, 0);
             EXPECT_EQ(s.m_bFbxBonesSmooth, sDefault.m_bFbxBonesSmooth); // smoothing goes with bones
             EXPECT_EQ(s.m_strMeshPacking, "Games");
             EXPECT_EQ(s.m_eVertexColorRed, 9);
         },
         "FBXBonesSmooth"},
        // Keys of another version or another exporter are named, never dropped in silence.
        {"AnimationFrameRate=12\nTextureSaveFormat=XYZ\n", {23, 45}, false,
         [&](const SExportOptions& s) {
             EXPECT_FLOAT_EQ(s.m_fAnimationFps, sDefault.m_fAnimationFps);
             EXPECT_EQ(s.m_strTextureFormat, "PNG");
         },
         "AnimationFrameRate, TextureSaveFormat"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pText);
        WriteCommandLineFile(strPath, QByteArray("[Options]\n") + c.m_pText);
        SExportOptions sOptions;
        QStringList astrNotTaken;
        QString strError;
        ASSERT_TRUE(CCommandLine::ReadExportOptionsFile(strPath, c.m_setShown, c.m_bGame, sOptions, astrNotTaken, strError));
        c.m_check(sOptions);
        EXPECT_EQ(astrNotTaken.join(", "), c.m_pNotTaken);
    }
    SExportOptions sOptions;
    QStringList astrNotTaken;
    QString strError;
    EXPECT_FALSE(CCommandLine::ReadExportOptionsFile(dir.path() + "/none.ini", {}, false, sOptions, astrNotTaken, strError));
    EXPECT_TRUE(strError.contains("cannot be found"));
}

// Without an options file the installed packers serve, and every sample gives a sound file.
TEST(CCommandLineExport, EverySampleExportsWithTheInstalledPackers)
{
    const QStringList astrSamples = InstalledSamples();
    ASSERT_FALSE(astrSamples.isEmpty());
    QTemporaryDir dir;
    for (const QString& strSample : astrSamples)
    {
        SCOPED_TRACE(qPrintable(strSample));
        const QString strOut = dir.filePath(QFileInfo(strSample).completeBaseName() + ".avsdk");
        const SExportRun sRun = RunExportProgram({strSample, "-export_game", strOut});
        ASSERT_EQ(sRun.m_nExitCode, 0) << qPrintable(sRun.m_strOutput);
        RuntimeSdkFileCheck::SSummary sSummary;
        EXPECT_EQ(RuntimeSdkFileCheck::Check(ReadFileBytes(strOut), &sSummary), "");
        EXPECT_GT(sSummary.m_uTriangles, 0u);
    }
}

TEST(CCommandLineExport, MissingPackerFailsWithoutAFile)
{
    const QStringList astrSamples = InstalledSamples();
    ASSERT_FALSE(astrSamples.isEmpty());
    QTemporaryDir dir;
    struct SCase
    {
        const char* m_szOptions;
        const char* m_szMessage;
    };
    const SCase aCases[] = {
        {"[Options]\nSDKVertexPacking=Missing\n", "<error>Could not load vertex packer \"Missing\""},
        {"[Options]\nTexturePacking=Missing\n", "<error>Could not load texture packer Missing"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szOptions);
        QFile options(dir.filePath("options.ini"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write(c.m_szOptions);
        options.close();
        const QString strOut = dir.filePath("x.avsdk");
        const SExportRun sRun =
            RunExportProgram({astrSamples.front(), "-export_game", strOut, "-export_options", options.fileName()});
        EXPECT_NE(sRun.m_nExitCode, 0);
        EXPECT_TRUE(sRun.m_strOutput.contains(c.m_szMessage)) << qPrintable(sRun.m_strOutput);
        EXPECT_FALSE(QFile::exists(strOut));
    }
}

// A headless export that fails says so on standard error, with the path it could not write, and
// ends with exit code 1; nothing of it is left where it was to go.
TEST(CCommandLineExport, FailureIsOneLineOnStandardError)
{
    QTemporaryDir dir;
    const QString strTree = dir.path() + "/tree.avp";
    ASSERT_NO_FATAL_FAILURE(WriteOneTrunkTree(strTree));
    const QString strTarget = QFileInfo(dir.path()).absoluteFilePath() + "/missing/out.obj";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(AV_APP_PATH, {strTree, "-export", strTarget});
    ASSERT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString strErrors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(strErrors.contains("<arborvane error> Something went wrong when exporting '" + strTarget + "'\n"))
        << qPrintable(strErrors);
    EXPECT_FALSE(QString::fromUtf8(process.readAllStandardOutput()).contains("Something went wrong"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"tree.avp"}));
}

// A wind animation with "Wind strength from: Current" blows at the tree's own strength from the
// first run: the same file as with that strength given, and the tree sways, however short a time
// the program has run.
TEST(CCommandLineExport, CurrentWindStrengthIsTheTreesOwnStrength)
{
    QTemporaryDir dir;
    const QString strTree = dir.filePath("Hazel.avp");
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Learning/Hazel.avp"), strTree));
    const QByteArray animation("[Options]\nType=VFX\nAnimationWind=true\nAnimationWindGusting=false\n"
                               "AnimationFPS=24\nAnimationLength=0.5\n");
    WriteCommandLineFile(dir.filePath("current.ini"), animation);
    // Hazel's wind has "Settings:Strength" 0.25.
    WriteCommandLineFile(dir.filePath("custom.ini"),
                         animation + "AnimationWindStrengthFrom=Custom\nAnimationWindStrength=0.25\n");
    ASSERT_TRUE(QDir(dir.path()).mkpath("current") && QDir(dir.path()).mkpath("custom"));
    for (const char* szName : {"current", "custom"})
    {
        const SExportRun run = RunExportProgram({strTree, "-export", dir.filePath(QString(szName) + "/Hazel.usd"),
                                                 "-export_options", dir.filePath(QString(szName) + ".ini")});
        ASSERT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
    }
    const QByteArray current = ReadBytes(dir.filePath("current/Hazel.usd"));
    ASSERT_FALSE(current.isEmpty());
    EXPECT_TRUE(current == ReadBytes(dir.filePath("custom/Hazel.usd")));
    const UsdaCheck::SResult result = UsdaCheck::Check(current.toStdString());
    ASSERT_TRUE(result.IsValid()) << result.Errors();
    EXPECT_GT(LargestPointMotion(result), 0.05);
}

// A USD file name with dots in its stem gives a file that holds the tree, under a prim whose name
// has "_" for each dot.
TEST(CCommandLineExport, UsdFileNameWithDotsHoldsTheTree)
{
    QTemporaryDir dir;
    const QString strTree = dir.filePath("tree.avp");
    ASSERT_NO_FATAL_FAILURE(WriteOneTrunkTree(strTree));
    const SExportRun run = RunExportProgram({strTree, "-export", dir.filePath("b_25_1.5.usd")});
    ASSERT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
    const UsdaCheck::SResult result = UsdaCheck::Check(ReadBytes(dir.filePath("b_25_1.5.usd")).toStdString());
    ASSERT_TRUE(result.IsValid()) << result.Errors();
    EXPECT_EQ(result.m_mapLayerMetadata.at("defaultPrim"), "b_25_1_5");
    bool bMesh = false;
    for (const auto& [strPath, prim] : result.m_mapPrims)
        bMesh = bMesh || (prim.m_strType == "Mesh" && (strPath + "/").rfind("/b_25_1_5/", 0) == 0);
    EXPECT_TRUE(bMesh);
}

namespace
{
class CMetreSceneApp : public CGeneratorRowsTestApp
{
public:
    float GetSceneUnitsScale() override { return 1.8288f; }
};

// The largest coordinate of the OBJ file's vertices.
double LargestObjCoordinate(const QString& strPath)
{
    double dLargest = 0.0;
    for (const QByteArray& line : ReadBytes(strPath).split('\n'))
    {
        if (!line.startsWith("v "))
            continue;
        for (const QByteArray& value : line.mid(2).simplified().split(' '))
            dLargest = std::max(dLargest, std::fabs(value.toDouble()));
    }
    return dLargest;
}
} // namespace

// A tree saved with the scene unit Meter exports without a display in metres: the USD file says
// so, and converting to metres leaves the sizes as they are.
TEST(CCommandLineExport, ATreeSavedInMetresExportsInItsOwnUnit)
{
    QTemporaryDir dir;
    const QString strTree = dir.filePath("Hazel_m.avp");
    {
        CMetreSceneApp app;
        CTreeDocument document;
        app.SetActiveDocument(&document);
        ASSERT_TRUE(document.LoadModel(InstalledSamplePath("Learning/Hazel.avp"), true)) << app.TakeText();
        ASSERT_TRUE(document.SaveModel(strTree, nullptr)) << app.TakeText();
        app.SetActiveDocument(nullptr);
    }
    SExportRun run = RunExportProgram({strTree, "-export", dir.filePath("Hazel.usd")});
    ASSERT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
    const UsdaCheck::SResult result = UsdaCheck::Check(ReadBytes(dir.filePath("Hazel.usd")).toStdString());
    ASSERT_TRUE(result.IsValid()) << result.Errors();
    EXPECT_EQ(result.m_mapLayerMetadata.at("metersPerUnit"), "1");

    ASSERT_TRUE(QDir(dir.path()).mkpath("kept") && QDir(dir.path()).mkpath("metres"));
    WriteCommandLineFile(dir.filePath("metres.ini"), "[Options]\nTransformConvertUnit=Meter\n");
    run = RunExportProgram({strTree, "-export", dir.filePath("kept/Hazel.obj")});
    ASSERT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
    run = RunExportProgram({strTree, "-export", dir.filePath("metres/Hazel.obj"), "-export_options", dir.filePath("metres.ini")});
    ASSERT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
    const double dKept = LargestObjCoordinate(dir.filePath("kept/Hazel.obj"));
    EXPECT_GT(dKept, 1.0);
    EXPECT_NEAR(LargestObjCoordinate(dir.filePath("metres/Hazel.obj")), dKept, dKept * 1e-4);
}
