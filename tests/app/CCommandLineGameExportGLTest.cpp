#include "app/CCommandLine.h"

#include "tests/support/ExportProgramRun.h"
#include "tests/support/InstalledSamplePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace
{

// The program exporting in game mode with the display of the test run, so it can draw; on a team
// of nThreads OpenMP threads that never shrinks, where nThreads is given. nFileSizeLimit > 0 makes
// every write past that many bytes of a file fail, as on a full disk.
int RunGameExportWithDisplay(const QStringList& astrArguments, QString& strOutput, int nThreads = 0,
                             long nFileSizeLimit = 0)
{
    QProcess process;
    LimitFileSizeOfProcess(process, nFileSizeLimit);
    if (nThreads > 0)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OMP_NUM_THREADS", QString::number(nThreads));
        environment.insert("OMP_DYNAMIC", "false");
        process.setProcessEnvironment(environment);
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, astrArguments);
    EXPECT_TRUE(process.waitForFinished(300000));
    strOutput = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// An options file of the text in the folder; its path.
QString WriteOptionsFile(const QTemporaryDir& dir, const char* pName, const QByteArray& text)
{
    const QString strPath = dir.filePath(pName);
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size()) << qPrintable(strPath);
    return strPath;
}

QByteArray ReadGameExportFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hazel exported in game mode with the options, on one OpenMP thread and on nThreads, into folders
// threads1 and threads<nThreads> of dir: every file the filters name is written by both, the same
// bytes. Returns the names of those files.
QStringList SameFilesOnOneThreadAndOnMore(const QTemporaryDir& dir, const QByteArray& options, int nThreads,
                                          const QStringList& astrFilters)
{
    const QString strSample = InstalledSamplePath("Learning/Hazel.avp");
    const QString strOptions = WriteOptionsFile(dir, "options.ini", options);
    QStringList aastrFiles[2];
    const int anThreads[2] = {1, nThreads};
    for (int i = 0; i < 2; ++i)
    {
        const QString strFolder = dir.filePath(QString("threads%1").arg(anThreads[i]));
        EXPECT_TRUE(QDir().mkpath(strFolder));
        QString strOutput;
        EXPECT_EQ(RunGameExportWithDisplay({strSample, "-export_game", strFolder + "/hazel.obj", "-export_options",
                                            strOptions}, strOutput, anThreads[i]), 0) << qPrintable(strOutput);
        EXPECT_FALSE(strOutput.contains("<error>")) << qPrintable(strOutput.left(2000));
        aastrFiles[i] = QDir(strFolder).entryList(astrFilters, QDir::Files, QDir::Name);
    }
    EXPECT_FALSE(aastrFiles[0].isEmpty());
    EXPECT_EQ(aastrFiles[0], aastrFiles[1]);
    for (const QString& strFile : aastrFiles[0])
        EXPECT_TRUE(ReadGameExportFile(dir.filePath("threads1/" + strFile)) ==
                    ReadGameExportFile(dir.filePath(QString("threads%1/").arg(nThreads) + strFile)))
            << qPrintable(strFile);
    return aastrFiles[0];
}

// The colour maps Assimp finds in an exported scene's materials, as their files name them.
std::set<std::string> GameExportDiffuseMaps(const QString& strPath)
{
    std::set<std::string> setMaps;
    const aiScene* pScene = aiImportFile(strPath.toUtf8().constData(), 0);
    EXPECT_NE(pScene, nullptr) << aiGetErrorString();
    if (pScene == nullptr)
        return setMaps;
    for (unsigned i = 0; i < pScene->mNumMaterials; ++i)
    {
        aiString strMap;
        if (pScene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &strMap) == AI_SUCCESS)
            setMaps.insert(strMap.C_Str());
    }
    aiReleaseImport(pScene);
    return setMaps;
}

} // namespace

// A sample exported in game mode with billboards: the leaves are baked into an atlas, the textures
// are packed and named by every format, and the billboard level comes after the geometry levels.
TEST(CCommandLineGameExport, PacksTexturesAndAddsBillboards)
{
    const QString strSample = InstalledSamplePath("Learning/Hazel.avp");
    ASSERT_TRUE(QFileInfo::exists(strSample));
    QTemporaryDir dir;
    const QString strOptions =
        WriteOptionsFile(dir, "options.ini",
                         "[Options]\nGroupingLod=LODs + billboard\nBillboardCount=3\nBillboardTopDown=false\n"
                         "TextureBillboardResolution=256\nTextureAtlasResolution=256\n");

    QString strOutput;
    ASSERT_EQ(RunGameExportWithDisplay({strSample, "-export_game", dir.filePath("hazel.obj"), "-export_options",
                                        strOptions}, strOutput), 0) << qPrintable(strOutput);
    EXPECT_FALSE(strOutput.contains("Billboards need OpenGL")) << qPrintable(strOutput);
    const QByteArray library = ReadGameExportFile(dir.filePath("hazel.mtl"));
    EXPECT_TRUE(library.contains("newmtl hazel_Billboard_Mat")) << library.constData();
    EXPECT_TRUE(library.contains("map_Kd ")) << library.constData();
    // The leaves' maps were baked into an atlas, which their material now names.
    EXPECT_TRUE(library.contains("newmtl hazel_Mat\nmap_Kd hazel_Color.png\n")) << library.constData();
    EXPECT_TRUE(ReadGameExportFile(dir.filePath("hazel.obj")).contains("usemtl hazel_Mat"));
    const QImage atlas(dir.filePath("hazel_Color.png"));
    EXPECT_EQ(atlas.size(), QSize(256, 256)) << "the atlas resolution of the options";
    EXPECT_NE(atlas.pixel(128, 128), atlas.pixel(8, 8)) << "a leaf in the middle, streaked edges around it";

    // Assimp finds the packed colour map of every material that has one, and it was written.
    const std::set<std::string> setMaps = GameExportDiffuseMaps(dir.filePath("hazel.obj"));
    EXPECT_FALSE(setMaps.empty());
    for (const std::string& strMap : setMaps)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromStdString(strMap)))) << strMap;
    // The billboard level is the last LOD file and names the billboard material.
    const QStringList astrLods = QDir(dir.path()).entryList({"hazel_LOD*.obj"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(astrLods.isEmpty());
    EXPECT_TRUE(ReadGameExportFile(dir.filePath(astrLods.back())).contains("usemtl hazel_Billboard_Mat"));

    ASSERT_EQ(RunGameExportWithDisplay({strSample, "-export_game", dir.filePath("hazel.cgf"), "-export_options",
                                        strOptions}, strOutput), 0) << qPrintable(strOutput);
    const QByteArray materials = ReadGameExportFile(dir.filePath("hazel.mtl"));
    EXPECT_TRUE(materials.contains("Name=\"hazel_Billboard_Mat\"")) << materials.constData();
    EXPECT_TRUE(materials.contains("<Texture Map=\"Diffuse\" File=\"")) << materials.constData();

    ASSERT_EQ(RunGameExportWithDisplay({strSample, "-export_game", dir.filePath("hazel.xml"), "-export_options",
                                        strOptions}, strOutput), 0) << qPrintable(strOutput);
    const QByteArray raw = ReadGameExportFile(dir.filePath("hazel.xml"));
    EXPECT_TRUE(raw.contains("<Map Index=\"0\" File=\"")) << raw.left(4000).constData();
    EXPECT_TRUE(raw.contains("Name=\"hazel_Billboard_Mat\""));

    // FBX names the packed maps as textures of its materials, USD as file inputs of its shaders;
    // writing the billboard images prints nothing but the export's own lines.
    ASSERT_EQ(RunGameExportWithDisplay({strSample, "-export_game", dir.filePath("game.fbx"), "-export_options",
                                        strOptions}, strOutput), 0) << qPrintable(strOutput);
    EXPECT_FALSE(strOutput.contains("TIFF")) << qPrintable(strOutput.left(2000));
    const std::set<std::string> setFbxMaps = GameExportDiffuseMaps(dir.filePath("game.fbx"));
    EXPECT_TRUE(setFbxMaps.count("game_Billboard_Color.png") != 0 || setFbxMaps.size() > 1) << setFbxMaps.size();
    for (const std::string& strMap : setFbxMaps)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QFileInfo(QString::fromStdString(strMap)).fileName()))) << strMap;
    ASSERT_EQ(RunGameExportWithDisplay({strSample, "-export_game", dir.filePath("game.usd"), "-export_options",
                                        strOptions}, strOutput), 0) << qPrintable(strOutput);
    const QByteArray usd = ReadGameExportFile(dir.filePath("game.usd"));
    int nFiles = 0;
    for (qsizetype i = usd.indexOf("asset inputs:file = @"); i >= 0; i = usd.indexOf("asset inputs:file = @", i + 1))
    {
        const qsizetype nStart = i + qsizetype(std::strlen("asset inputs:file = @"));
        const QString strFile = QString::fromUtf8(usd.mid(nStart, usd.indexOf('@', nStart) - nStart));
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(strFile))) << qPrintable(strFile);
        ++nFiles;
    }
    EXPECT_GT(nFiles, 0);
}

// The pixels the cards leave empty take the colour of their nearest drawn pixel, whichever of
// them the threads reach first: the atlases written on one thread and on four are the same bytes.
TEST(CCommandLineGameExport, BillboardAtlasesDoNotDependOnTheThreadCount)
{
    QTemporaryDir dir;
    const QStringList astrImages =
        SameFilesOnOneThreadAndOnMore(dir, "[Options]\nGroupingLod=LODs + billboard\nBillboardCount=3\n"
                                           "BillboardTopDown=false\nTextureBillboardResolution=256\n"
                                           "TextureAtlasResolution=256\n", 4, {"*.png"});
    EXPECT_TRUE(astrImages.contains("hazel_Billboard_Color.png")) << qPrintable(astrImages.join(' '));
}

// The atlas's channels are baked and written while the next is drawn, and a material's packed maps
// are encoded side by side: every file of the export (levels, library, material file, maps) is the
// same bytes on one thread and on eight, and each map the material file names is its own image.
TEST(CCommandLineGameExport, AtlasMapsWrittenAtOnceDoNotDependOnTheThreadCount)
{
    QTemporaryDir dir;
    const QStringList astrFiles = SameFilesOnOneThreadAndOnMore(dir, "[Options]\nTextureAtlasResolution=512\n", 8, {});
    EXPECT_TRUE(astrFiles.contains("hazel.obj")) << qPrintable(astrFiles.join(' '));

    // The atlas material names its colour, normal and two small maps; the two large ones are the
    // atlas's size and differ from each other.
    const QByteArray materials = ReadGameExportFile(dir.filePath("threads8/hazel.avgmat"));
    ASSERT_TRUE(materials.contains("Name=\"hazel_Mat\"")) << materials.constData();
    for (const char* pMap : {"hazel_Color.png", "hazel_Normal.png", "hazel_SubsurfaceAO.png", "hazel_SpecularHeight.png"})
    {
        EXPECT_TRUE(materials.contains(QByteArray("File=\"") + pMap + "\"")) << pMap;
        EXPECT_FALSE(QImage(dir.filePath(QString("threads8/") + pMap)).isNull()) << pMap;
    }
    const QImage color(dir.filePath("threads8/hazel_Color.png"));
    const QImage normal(dir.filePath("threads8/hazel_Normal.png"));
    EXPECT_EQ(color.size(), QSize(512, 512));
    EXPECT_EQ(normal.size(), QSize(512, 512));
    EXPECT_NE(color.convertToFormat(QImage::Format_ARGB32), normal.convertToFormat(QImage::Format_ARGB32));
    // The baked channels were intermediate: none is left beside the export.
    EXPECT_TRUE(QDir(dir.filePath("threads8")).entryList({"*.tif"}, QDir::Files).isEmpty());
}

// The levels' text is written while the card packs the maps: when it fails midway, the run fails
// and names it, and none of the export's new files (levels, library, material file, maps that
// were whole) takes the place of an earlier one.
TEST(CCommandLineGameExport, LevelsFailingWhileMapsArePackedKeepEveryEarlierFile)
{
    const QString strSample = InstalledSamplePath("Learning/Hazel.avp");
    QTemporaryDir dir;
    const QString strOptions = WriteOptionsFile(dir, "options.ini", "[Options]\nTextureAtlasResolution=256\n");
    const QString strFolder = dir.filePath("export");
    ASSERT_TRUE(QDir().mkpath(strFolder));
    QString strOutput;
    ASSERT_EQ(RunGameExportWithDisplay({strSample, "-export_game", strFolder + "/hazel.obj", "-export_options",
                                        strOptions}, strOutput), 0) << qPrintable(strOutput);
    const QStringList astrFiles = QDir(strFolder).entryList(QDir::Files, QDir::Name);
    ASSERT_TRUE(astrFiles.contains("hazel_Color.png")) << qPrintable(astrFiles.join(' '));
    ASSERT_GT(QFileInfo(strFolder + "/hazel.obj").size(), 512 * 1024);
    for (const QString& strFile : astrFiles)
    {
        QFile file(strFolder + "/" + strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("earlier " + strFile.toUtf8());
    }

    EXPECT_EQ(RunGameExportWithDisplay({strSample, "-export_game", strFolder + "/hazel.obj", "-export_options",
                                        strOptions}, strOutput, 0, 512 * 1024), 1) << qPrintable(strOutput);
    EXPECT_TRUE(strOutput.contains("hazel.obj] could not be written: File too large")) << qPrintable(strOutput);
    // The maps of 256 pixels were whole: only the levels' text was too large.
    EXPECT_EQ(strOutput.count("could not be written"), 1) << qPrintable(strOutput);
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files, QDir::Name), astrFiles);
    for (const QString& strFile : astrFiles)
        EXPECT_EQ(ReadGameExportFile(strFolder + "/" + strFile), "earlier " + strFile.toUtf8()) << qPrintable(strFile);
}

// A plain export with unwrapping on: the charts' maps are baked, written beside the export and
// named by the material library; every named colour map has the sample's content, not one colour.
TEST(CCommandLineGameExport, UnwrappedExportWritesTheBakedMaps)
{
    const QString strSample = InstalledSamplePath("Learning/Hazel.avp");
    QTemporaryDir dir;
    const QString strOptions = WriteOptionsFile(dir, "unwrap.ini", "[Options]\nTextureUnwrapUVs=true\n");
    QString strOutput;
    ASSERT_EQ(RunGameExportWithDisplay({strSample, "-export", dir.filePath("hazel.obj"), "-export_options", strOptions},
                                       strOutput), 0) << qPrintable(strOutput);
    EXPECT_FALSE(strOutput.contains("<warning>")) << qPrintable(strOutput.left(2000));
    const std::set<std::string> setMaps = GameExportDiffuseMaps(dir.filePath("hazel.obj"));
    ASSERT_FALSE(setMaps.empty());
    for (const std::string& strMap : setMaps)
    {
        EXPECT_EQ(strMap.rfind("hazel", 0), 0u) << strMap;
        const QImage image(dir.filePath(QString::fromStdString(strMap)));
        ASSERT_FALSE(image.isNull()) << strMap;
        std::set<QRgb> setColors;
        for (int y = 0; y < image.height() && setColors.size() < 16; y += 7)
            for (int x = 0; x < image.width(); x += 7)
                setColors.insert(image.pixel(x, y));
        EXPECT_GE(setColors.size(), 16u) << strMap;
    }
}

// A plain export from the command line shades its vertices by the tree's ambient occlusion too:
// the occlusion values USD writes vary, darker inside the crown than at its rim.
TEST(CCommandLineGameExport, PlainExportShadesVerticesByOcclusion)
{
    const QString strSample = InstalledSamplePath("Learning/Hazel.avp");
    QTemporaryDir dir;
    QString strOutput;
    ASSERT_EQ(RunGameExportWithDisplay({strSample, "-export", dir.filePath("hazel.usda")}, strOutput), 0)
        << qPrintable(strOutput);
    const QByteArray usd = ReadGameExportFile(dir.filePath("hazel.usd"));
    float fMin = 2.0f;
    float fMax = -1.0f;
    int nValues = 0;
    const QByteArray strKey = "primvars:blend_ao = [";
    for (qsizetype i = usd.indexOf(strKey); i >= 0; i = usd.indexOf(strKey, i + 1))
    {
        const qsizetype nStart = i + strKey.size();
        const QList<QByteArray> aTuples = usd.mid(nStart, usd.indexOf(']', nStart) - nStart).split(')');
        for (const QByteArray& tuple : aTuples)
        {
            const QList<QByteArray> aParts = tuple.mid(tuple.indexOf('(') + 1).split(',');
            if (aParts.size() < 3)
                continue;
            const float fOcclusion = aParts[1].trimmed().toFloat();
            fMin = std::min(fMin, fOcclusion);
            fMax = std::max(fMax, fOcclusion);
            ++nValues;
        }
    }
    ASSERT_GT(nValues, 100) << usd.left(2000).constData();
    EXPECT_LT(fMin, 0.6f);
    EXPECT_GT(fMax, 0.9f);
}
