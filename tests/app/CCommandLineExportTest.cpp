#include "app/CCommandLine.h"

#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RuntimeSdkFileCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace
{
struct SExportRun
{
    int m_nExitCode = -1;
    QString m_strOutput;
};

SExportRun RunExportProgram(const QStringList& astrArguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, astrArguments);
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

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
} // namespace

// A new document computes to an empty tree: the exports succeed with files that hold no geometry.
TEST(CCommandLineExport, ExportsEndToEndWithExitCodes)
{
    QTemporaryDir dir;
    const QString strTree = dir.path() + "/tree.avp";
    {
        CCaptureConsoleApp app;
        CTreeDocument document;
        ASSERT_TRUE(document.SaveModel(strTree, nullptr)) << app.TakeText();
    }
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
        {{strTree, "-export", d + "/out.xml", "-export_options", d + "/options.ini"}, 0, "", "/out.xml"},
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
    // The options file's bones reached the plain raw exporter.
    EXPECT_TRUE(xml.readAll().contains("<Bones Count=\"0\""));
    EXPECT_FALSE(QFileInfo::exists(d + "/damaged.obj"));
}

TEST(CCommandLineExport, OptionsFileReachesOnlyDeclaredOptions)
{
    QTemporaryDir dir;
    const QString strPath = dir.path() + "/options.ini";
    WriteCommandLineFile(strPath, "[Options]\nGroupingLod=Billboard only\nGrouping=2\nTransformScale=2.5\n"
                                  "TransformConvertUnit=Meter\nIncludeBones=true\n");
    SExportOptions sOptions;
    QString strError;
    ASSERT_TRUE(CCommandLine::ReadExportOptionsFile(strPath, {4, 15, 16}, sOptions, strError));
    EXPECT_EQ(sOptions.m_eGrouping, 2);
    EXPECT_EQ(sOptions.m_eConvertToUnit, 2);
    EXPECT_FLOAT_EQ(sOptions.m_fScale, 2.5f);
    EXPECT_EQ(sOptions.m_eGroupingLod, SExportOptions().m_eGroupingLod);
    EXPECT_FALSE(sOptions.m_bIncludeBones);
    // The keys of the FBX options.
    WriteCommandLineFile(strPath, "[Options]\nAnimationWind=true\nAnimationFrameRate=24\nFbxAxis=DirectX\nFbxCacheFormat=PC2\n"
                                  "FbxCompatible=true\nFbxFilePerFrame=true\nFbxSmoothBones=false\nFbxRootObject=None\n");
    ASSERT_TRUE(CCommandLine::ReadExportOptionsFile(strPath, {40, 45, 51, 52, 53, 54, 55, 56}, sOptions, strError));
    EXPECT_TRUE(sOptions.m_bAnimationWind);
    EXPECT_FLOAT_EQ(sOptions.m_fAnimationFps, 24.0f);
    EXPECT_EQ(sOptions.m_eFbxAxis, 6);
    EXPECT_EQ(sOptions.m_eFbxCacheFormat, 2);
    EXPECT_TRUE(sOptions.m_bFbxCacheCompatible && sOptions.m_bFbxCacheFilePerFrame);
    EXPECT_FALSE(sOptions.m_bFbxBonesSmooth);
    EXPECT_EQ(sOptions.m_eFbxRootObject, 0);
    WriteCommandLineFile(strPath, "[Options]\nAnimationWind=true\nAnimationFrameRate=12\nAnimationLength=2\n"
                                  "ExtraAttributes=true\nComputeVelocity=true\nMeshPacking=Games\n");
    SExportOptions sUsd;
    ASSERT_TRUE(CCommandLine::ReadExportOptionsFile(strPath, {40, 45, 46, 48, 49, 59}, sUsd, strError));
    EXPECT_TRUE(sUsd.m_bAnimationWind);
    EXPECT_FLOAT_EQ(sUsd.m_fAnimationFps, 12.0f);
    EXPECT_FLOAT_EQ(sUsd.m_fAnimationLength, 2.0f);
    EXPECT_TRUE(sUsd.m_bCacheExtraAttributes);
    EXPECT_TRUE(sUsd.m_bCacheVelocities);
    EXPECT_EQ(sUsd.m_strMeshPacking, "Games");
    EXPECT_FALSE(CCommandLine::ReadExportOptionsFile(dir.path() + "/none.ini", {}, sOptions, strError));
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

TEST(CCommandLineExport, OptionsFileReadsTheAnimationAndCacheKeys)
{
    QTemporaryDir dir;
    const QString strPath = dir.path() + "/options.ini";
    WriteCommandLineFile(strPath, "[Options]\nAnimationWind=true\nAnimationGrowth=true\nAnimationFrameRate=24\n"
                                  "AnimationLength=2.5\nExtraAttributes=true\nComputeVelocity=true\n"
                                  "LeafReferences=Particles\n");
    std::set<int> setDeclared;
    for (int nId = 39; nId <= 50; ++nId)
        setDeclared.insert(nId);
    SExportOptions sOptions;
    QString strError;
    ASSERT_TRUE(CCommandLine::ReadExportOptionsFile(strPath, setDeclared, sOptions, strError));
    EXPECT_TRUE(sOptions.m_bAnimationWind);
    EXPECT_TRUE(sOptions.m_bAnimationGrowth);
    EXPECT_FLOAT_EQ(sOptions.m_fAnimationFps, 24.0f);
    EXPECT_FLOAT_EQ(sOptions.m_fAnimationLength, 2.5f);
    EXPECT_TRUE(sOptions.m_bCacheExtraAttributes);
    EXPECT_TRUE(sOptions.m_bCacheVelocities);
    EXPECT_EQ(sOptions.m_eCacheAlembicLeafRefs, 1);
}
