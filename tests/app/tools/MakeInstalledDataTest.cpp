#include "app/CCommandLine.h"
#include "app/CHeadlessApp.h"

#include "assets/CAssets.h"
#include "assets/MeshFileReaders.h"
#include "assets/SMeshLod.h"
#include "framework/ImageFileLoading.h"
#include "framework/SGenerationMessageInfo.h"
#include "framework/SMeshVertex.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelTextureText.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/STimelineData.h"
#include "model/document/TemplateCatalogue.h"
#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "nodes/branchmesh/CBranchMeshNode.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/stitch/CStitchNode.h"
#include "nodes/batchedleaf/SBatchedLeafRecords.h"
#include "nodes/SCageFace.h"
#include "nodes/SGeometryBatch.h"
#include "mesh/SSkinMesh.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/support/CageRefinedQuads.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/WidgetTestApp.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QProcess>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The build writes the installed data above the program's folder; these tests read what it wrote.

namespace
{

QString AppFolder()
{
    return QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath();
}

QString DataFolder(const char* szName)
{
    return QDir::cleanPath(AppFolder() + "/../" + QString::fromLatin1(szName));
}

// A document of its own with the application its loaders report to, as the program has them.
struct SOpenDocument
{
    SOpenDocument() { m_app.SetDocument(&m_document); }
    bool Load(const QString& strPath) { return m_document.LoadModel(strPath, false); }
    // A sample by its path below the samples folder.
    bool LoadSample(const char* szPath) { return Load(DataFolder("samples") + "/" + QString::fromLatin1(szPath)); }

    CTreeDocument m_document;
    CHeadlessApp m_app;
};

// The generators a template file adds to a fresh document, by type key and hand-drawn flag.
struct SLoadedTemplate
{
    bool m_bLoaded = false;
    std::vector<QString> m_astrTypes;
    std::vector<bool> m_abHandDrawn;
    std::vector<int> m_anLevels;
};

SLoadedTemplate LoadTemplateFile(const QString& strPath)
{
    SLoadedTemplate sResult;
    CTreeDocument document;
    CHeadlessApp app;
    app.SetDocument(&document);
    std::vector<CGenerator*> apLoaded;
    sResult.m_bLoaded = document.LoadTemplate(strPath, true, true, &apLoaded);
    for (CGenerator* pGenerator : apLoaded)
    {
        sResult.m_astrTypes.push_back(pGenerator->GetTemplateNode()->GetTypeKey());
        sResult.m_abHandDrawn.push_back(pGenerator->IsHandDrawn());
        sResult.m_anLevels.push_back(pGenerator->GetLevel());
    }
    return sResult;
}

int CoveredPixels(const QImage& image)
{
    int nCovered = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
            nCovered += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    }
    return nCovered;
}

// Of a picture's pixels that are not green, the share with green close by on both sides in their
// row: the gaps inside foliage, against its green.
double GapsInsideGreen(const QImage& image)
{
    const auto green = [&](int x, int y) {
        const QColor pixel = image.pixelColor(std::clamp(x, 0, image.width() - 1), y);
        return pixel.green() > pixel.red() + 15;
    };
    int nGreen = 0;
    int nGaps = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            if (green(x, y))
            {
                ++nGreen;
                continue;
            }
            bool bLeft = false;
            bool bRight = false;
            for (int d = 1; d <= 3; ++d)
            {
                bLeft = bLeft || (x - d >= 0 && green(x - d, y));
                bRight = bRight || (x + d < image.width() && green(x + d, y));
            }
            nGaps += bLeft && bRight ? 1 : 0;
        }
    }
    return nGreen == 0 ? 0.0 : double(nGaps) / double(nGreen);
}

// Triangles of an OBJ file by the material their faces use.
std::map<QString, int> CountObjTriangles(const QString& strPath)
{
    std::map<QString, int> mapTriangles;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return mapTriangles;
    QString strMaterial;
    while (!file.atEnd())
    {
        const QByteArray line = file.readLine();
        if (line.startsWith("usemtl "))
            strMaterial = QString::fromUtf8(line.mid(7).trimmed());
        // A face of n corners is n - 2 triangles.
        else if (line.startsWith("f "))
            mapTriangles[strMaterial] += int(line.simplified().count(' ')) - 2;
    }
    return mapTriangles;
}

// Qt tells the program's folder, and so where the data is, only while an application object exists:
// the test program's one application, which the window tests share (a second one would end theirs).
struct SQtApplication
{
    SQtApplication() { WidgetTestApp(); }
};

QProcess* StartExport(const QStringList& astrArguments, int nThreads = 1)
{
    auto* pProcess = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("OMP_NUM_THREADS", QString::number(nThreads));
    pProcess->setProcessEnvironment(environment);
    pProcess->setProcessChannelMode(QProcess::MergedChannels);
    pProcess->start(QStringLiteral(AV_APP_PATH), astrArguments);
    return pProcess;
}

} // namespace

// Every template the program loads by name is there, and gives the generators its callers expect:
// the hand-drawing tool fills a hand-drawn generator, the mesh converter sets branch settings.
TEST(MakeInstalledData, InternalTemplatesGiveWhatTheirCallersExpect)
{
    struct SCase
    {
        const char* m_szPath;
        std::vector<QString> m_astrTypes;
        std::vector<bool> m_abHandDrawn;
    };
    const SCase aCases[] = {
        {"internal_templates/hand_drawn_trunk.avt", {"Branch"}, {true}},
        {"internal_templates/hand_drawn_branch.avt", {"Branch"}, {true}},
        {"internal_templates/hand_drawn_subd_branch.avt", {"Branch"}, {true}},
        {"internal_templates/hand_drawn_target.avt", {"Target", "Branch"}, {true, true}},
        {"internal_templates/click_place.avt", {"Branch"}, {false}},
        {"internal_templates/convert_to_branch.avt", {"Branch"}, {false}},
        {"internal_templates/convert_to_trunk.avt", {"Branch"}, {false}},
        {"app_data/sketch/trunk.avt", {"Branch"}, {false}},
        {"app_data/sketch/branch.avt", {"Branch"}, {false}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szPath);
        const SLoadedTemplate sLoaded = LoadTemplateFile(DataFolder(sCase.m_szPath));
        ASSERT_TRUE(sLoaded.m_bLoaded);
        EXPECT_EQ(sLoaded.m_astrTypes, sCase.m_astrTypes);
        EXPECT_EQ(sLoaded.m_abHandDrawn, sCase.m_abHandDrawn);
        // The shallowest generator comes first, at level 1, so the loaders find it as the root.
        ASSERT_FALSE(sLoaded.m_anLevels.empty());
        EXPECT_EQ(sLoaded.m_anLevels.front(), 1);
    }
}

TEST(MakeInstalledData, SubdivisionAndClickPlaceTemplatesCarryTheirSettings)
{
    SQtApplication qtApp;
    CTreeDocument document;
    CHeadlessApp app;
    app.SetDocument(&document);
    CTreeModel& model = document.GetModel();
    // Through the model, as the hand-drawing tool and the converter load them.
    CGenerator* pSubdivided = model.LoadInternalTemplate(QStringLiteral("hand_drawn_subd_branch.avt"), false);
    ASSERT_NE(pSubdivided, nullptr);
    EXPECT_NE(pSubdivided->FindProperty(u"Skin:Type")->GetInt(), 0);
    CGenerator* pClicked = model.LoadInternalTemplate(QStringLiteral("click_place.avt"), true);
    ASSERT_NE(pClicked, nullptr);
    EXPECT_EQ(pClicked->GetLevel(), 1);
    // Only clicks place its nodes.
    model.ComputeHeadless(0);
    EXPECT_TRUE(pClicked->GetNodes().empty());
}

// The add-geometry picker lists every generator template with its own description and icon.
TEST(MakeInstalledData, GeneratorTemplatesHaveDescriptionsAndIcons)
{
    const std::vector<STemplateCategory> aCategories = ScanTemplateFolders(AppFolder());
    ASSERT_FALSE(aCategories.empty());
    std::map<QString, STemplateEntry> mapEntries;
    for (const STemplateEntry& entry : aCategories.front().m_aEntries)
        mapEntries[entry.m_strName] = entry;
    for (const char* szName : {"Broadleaf tree", "Conifer", "Palm", "Shrub", "Grass"})
    {
        SCOPED_TRACE(szName);
        ASSERT_EQ(mapEntries.count(QString::fromLatin1(szName)), 1u);
        const STemplateEntry& entry = mapEntries[QString::fromLatin1(szName)];
        EXPECT_FALSE(entry.m_strDescription.isEmpty());
        EXPECT_TRUE(entry.m_strIconPath.endsWith(QFileInfo(entry.m_strPath).completeBaseName() + ".png"));
        const QImage icon(entry.m_strIconPath);
        ASSERT_FALSE(icon.isNull());
        // The plant is drawn: some pixels are covered, the corners are not.
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
        EXPECT_GT(CoveredPixels(icon), icon.width() * icon.height() / 50);
        const SLoadedTemplate sLoaded = LoadTemplateFile(entry.m_strPath);
        EXPECT_TRUE(sLoaded.m_bLoaded);
        EXPECT_FALSE(sLoaded.m_astrTypes.empty());
    }
}

// File > New offers the same plants for games and for offline rendering, each with its picture
// and description for the launch screen.
TEST(MakeInstalledData, TreeTemplatesOpenWithPicturesAndDescriptions)
{
    for (const char* szKind : {"Games", "VFX"})
    {
        for (const char* szName : {"Broadleaf", "Conifer", "Palm", "Shrub", "Grass"})
        {
            const QString strFolder = DataFolder("tree_templates") + "/" + QString::fromLatin1(szKind);
            const QString strPath = strFolder + "/" + QString::fromLatin1(szName) + ".avp";
            SCOPED_TRACE(qPrintable(strPath));
            const QImage picture(strFolder + "/Thumb_" + QString::fromLatin1(szName) + ".jpg");
            EXPECT_FALSE(picture.isNull());
            // The palm's fronds are a few large cards: the picture shows their leaflets, with the
            // background between them, not the cards' outlines.
            if (QLatin1String(szName) == QLatin1String("Palm"))
            {
                EXPECT_GT(GapsInsideGreen(picture), 0.008);
            }
            SOpenDocument open;
            ASSERT_TRUE(open.Load(strPath));
            EXPECT_GT(open.m_document.GetModel().GetGenerators().size(), 1u);
            auto* pStart = dynamic_cast<CStartNode*>(open.m_document.GetModel().GetStartNode());
            ASSERT_NE(pStart, nullptr);
            EXPECT_FALSE(pStart->GetTreeInformation()[QStringLiteral("Description")].isEmpty());
        }
    }
}

namespace
{

// A sample, the range its exported triangle count was made for, and a material whose faces show
// that the part it was made to show is exported.
struct SSampleExport
{
    const char* m_szName;
    int m_nMinimum;
    int m_nMaximum;
    const char* m_szShownMaterial;
};

// Every material of the library names a colour map, and every map the library names is a file
// beside it.
void ExpectMapsBesideTheExport(const QString& strLibrary)
{
    QFile file(strLibrary);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(strLibrary);
    int nMaterials = 0;
    int nColorMaps = 0;
    while (!file.atEnd())
    {
        const QList<QByteArray> aWords = file.readLine().simplified().split(' ');
        if (aWords.front() == "newmtl")
            ++nMaterials;
        if (aWords.front() == "map_Kd")
            ++nColorMaps;
        if (aWords.size() >= 2 && aWords.front().startsWith("map_"))
        {
            const QString strMap = QString::fromUtf8(aWords[1]);
            EXPECT_FALSE(strMap.contains(QLatin1Char('/')) || strMap.contains(QLatin1Char('\\'))) << qPrintable(strMap);
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(strLibrary).dir().filePath(strMap))) << qPrintable(strMap);
        }
    }
    EXPECT_GT(nMaterials, 0);
    EXPECT_EQ(nColorMaps, nMaterials);
}

// Exports each sample from its name alone, the runs side by side with one thread each, and checks
// its triangle count and shown material.
void ExpectSampleExports(const std::vector<SSampleExport>& aSamples)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> apRuns;
    for (const SSampleExport& sample : aSamples)
        apRuns.emplace_back(StartExport({QString::fromLatin1(sample.m_szName), "-export",
                                         dir.filePath(QString::fromLatin1(sample.m_szName) + ".obj")}));
    for (std::size_t i = 0; i < apRuns.size(); ++i)
    {
        const SSampleExport& sample = aSamples[i];
        SCOPED_TRACE(sample.m_szName);
        QProcess& run = *apRuns[i];
        ASSERT_TRUE(run.waitForFinished(120000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAll().constData();
        const std::map<QString, int> mapTriangles =
            CountObjTriangles(dir.filePath(QString::fromLatin1(sample.m_szName) + ".obj"));
        int nTriangles = 0;
        for (const auto& [strMaterial, nCount] : mapTriangles)
            nTriangles += nCount;
        EXPECT_GE(nTriangles, sample.m_nMinimum);
        EXPECT_LE(nTriangles, sample.m_nMaximum);
        const auto it = mapTriangles.find(QString::fromLatin1(sample.m_szShownMaterial));
        EXPECT_TRUE(it != mapTriangles.end() && it->second > 0) << sample.m_szShownMaterial;
        ExpectMapsBesideTheExport(dir.filePath(QString::fromLatin1(sample.m_szName) + ".mtl"));
    }
}

// The big sample runs on its own, so that the small ones do not wait for it.
const char* const kszBigSample = "Oak";

} // namespace

// From hundreds of triangles for games to tens of thousands for learning; every installed
// sample but the big one has a row here.
TEST(MakeInstalledData, EverySampleExportsByNameWithItsTriangleCount)
{
    const std::vector<SSampleExport> aSamples = {
        {"Linden", 18000, 27000, "Linden_leaves_Mat"}, // leaf cards
        {"Spruce", 24000, 34000, "Needles_Mat"},
        {"Meadow_grass", 700, 1400, "Grass_blade_Mat"},
        {"Coconut_palm", 13000, 21000, "Palm_leaflet_Mat"}, // pinnate fronds, a leaflet on every anchor
        {"Fern", 2800, 4500, "Fern_pinna_Mat"},               // pinnae on the fronds' anchors
        {"Placement_points", 400, 800, "Gnarled_stump_bark_Mat"},
        {"Hazel", 6000, 10000, "Leaf_Mat"},           // leaf meshes
        {"Pollard_willow", 14000, 22000, "Cut_wood_Mat"}, // caps on the cut ends
        {"Smooth_willow", 38000, 56000, "Cut_wood_Mat"},  // the trunk, knuckles and caps refined twice
        {"Bare_tree", 2800, 5200, "Bark_Mat"},
        {"Stump_shoots", 2000, 3400, "Stump_band_Mat"}, // a modelled trunk, limbs welded and stitched on
        {"Ground_zones", 3500, 6000, "Mound_soil_Mat"}, // a zone's mesh in the model
        {"Stump_converter", 200, 700, "Stump_bark_Mat"}, // a mesh converter adds nothing to exports
    };
    QStringList astrInstalled;
    QDirIterator it(DataFolder("samples"), {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        astrInstalled.append(QFileInfo(it.next()).completeBaseName());
    astrInstalled.sort();
    QStringList astrExpected{QString::fromLatin1(kszBigSample)};
    for (const SSampleExport& sample : aSamples)
        astrExpected.append(QString::fromLatin1(sample.m_szName));
    astrExpected.sort();
    EXPECT_EQ(astrInstalled, astrExpected);
    ExpectSampleExports(aSamples);
}

// Every installed sample and File > New template, computed as it opens, shows no error or warning
// badge on any generator.
TEST(MakeInstalledData, EverySampleAndTemplateComputesWithoutAWarning)
{
    QStringList astrFiles;
    for (const char* szFolder : {"samples", "tree_templates"})
    {
        QDirIterator it(DataFolder(szFolder), {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            astrFiles.append(it.next());
    }
    ASSERT_GT(astrFiles.size(), 10);
    // The window computes in the vertex layout of its tree's own wind.
    struct SWindowLayoutApp : CHeadlessApp
    {
        CTreeModel* m_pModel = nullptr;
        int GetVertexAttributeLayout() override
        {
            CFan* pFan = m_pModel != nullptr ? m_pModel->GetFan() : nullptr;
            return pFan != nullptr ? pFan->GetWindKind() : int(WIND_KIND_NONE);
        }
    };
    for (const QString& strPath : astrFiles)
    {
        SCOPED_TRACE(qPrintable(strPath));
        CTreeDocument document;
        SWindowLayoutApp app;
        app.SetDocument(&document);
        ASSERT_TRUE(document.LoadModel(strPath, false));
        CTreeModel& model = document.GetModel();
        app.m_pModel = &model;
        ASSERT_TRUE(model.ComputeHeadless(0));
        for (CGenerator* pGenerator : model.GetGenerators())
        {
            for (const SGenerationMessageEntry& entry : pGenerator->GetMessageQueue()->m_merged.m_aEntries)
            {
                const SGenerationMessageInfo* pInfo = GetGenerationMessage(entry.m_nMessage);
                EXPECT_TRUE(pInfo != nullptr && pInfo->m_nLevel > 2)
                    << qPrintable(pGenerator->GetName()) << ": message " << entry.m_nMessage << " "
                    << (pInfo != nullptr ? pInfo->m_szTitle : "");
            }
        }
    }
}

// About half a million triangles for offline rendering, most of them batched leaves; the strips
// of peeling bark on the trunk and limbs come out under their own material.
TEST(MakeInstalledData, BigSampleExportsNearHalfAMillionTriangles)
{
    ExpectSampleExports({{kszBigSample, 440000, 540000, "Oak_peeling_bark_Mat"}});
}

namespace
{
CGenerator* FindGeneratorOfType(CTreeModel& model, const QString& strTypeKey)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetTemplateNode() != nullptr && pGenerator->GetTemplateNode()->GetTypeKey() == strTypeKey)
            return pGenerator;
    }
    return nullptr;
}
} // namespace

// Which node types each installed model (sample or new-tree model) uses; every type the generation
// editor offers is used by at least one, so that each can be seen from File > Open, and so are
// branches skinned as subdivision surfaces and as spines only. The older kinds before the branch
// say "No longer supported" whenever they compute, so no model uses them.
TEST(MakeInstalledData, EveryNodeTypeIsUsedByAnInstalledModel)
{
    std::map<QString, QStringList> mapUsers;
    std::set<int> setSkins;
    int nModels = 0;
    for (const char* szFolder : {"samples", "tree_templates"})
    {
        QDirIterator it(DataFolder(szFolder), {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            const QString strPath = it.next();
            SCOPED_TRACE(qPrintable(strPath));
            SOpenDocument open;
            ASSERT_TRUE(open.Load(strPath));
            ++nModels;
            const QString strModel = QDir(DataFolder(szFolder)).relativeFilePath(strPath);
            std::set<QString> setTypes;
            for (CGenerator* pGenerator : open.m_document.GetModel().GetGenerators())
            {
                const CNode* pTemplate = pGenerator->GetTemplateNode();
                if (pTemplate == nullptr)
                    continue;
                setTypes.insert(pTemplate->GetTypeKey());
                if (pTemplate->GetNodeTypeIndex() == NODE_TYPE_BRANCH)
                    setSkins.insert(pGenerator->FindProperty(u"Skin:Type")->GetInt());
            }
            QStringList astrTypes;
            for (const QString& strType : setTypes)
            {
                mapUsers[strType].append(strModel);
                astrTypes.append(strType);
            }
            // The table of which types each model uses, in the test's output.
            std::printf("%s: %s\n", qPrintable(strModel), qPrintable(astrTypes.join(QStringLiteral(", "))));
        }
    }
    EXPECT_GE(nModels, 24);
    SOpenDocument fresh;
    const CTreeModel& model = fresh.m_document.GetModel();
    for (std::uint32_t i = 0; i < model.GetNodeTemplateCount(); ++i)
    {
        const CNode* pTemplate = model.GetNodeTemplate(i);
        ASSERT_NE(pTemplate, nullptr) << i;
        const bool bOffered = i == NODE_TYPE_START || i >= NODE_TYPE_BRANCH;
        EXPECT_EQ(mapUsers[pTemplate->GetTypeKey()].isEmpty(), !bOffered)
            << qPrintable(pTemplate->GetTypeKey()) << " in " << qPrintable(mapUsers[pTemplate->GetTypeKey()].join(' '));
    }
    // "SubD surface (rectangular attachments)" or "(arbitrary attachments)", and "Spine only".
    EXPECT_TRUE(setSkins.count(1) + setSkins.count(2) > 0);
    EXPECT_EQ(setSkins.count(3), 1u);
}

// The willow's caps are placed on the ends they close, so they count as drawn, the polygon count
// takes their triangles and the export their discs.
TEST(MakeInstalledData, WillowCapsArePlacedAndExported)
{
    SOpenDocument open;
    ASSERT_TRUE(open.LoadSample("Learning/Pollard_willow.avp"));
    CTreeModel& model = open.m_document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    std::size_t uCaps = 0;
    std::uint64_t uCountedTriangles = 0;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetTemplateNode() == nullptr || pGenerator->GetTemplateNode()->GetTypeKey() != "Cap")
            continue;
        uCountedTriangles += pGenerator->CountPolygons();
        for (const CNode* pCap : pGenerator->GetNodes())
        {
            EXPECT_TRUE(pCap->IsActiveInHierarchy(false));
            ++uCaps;
        }
    }
    EXPECT_GT(uCaps, 1u);
    CRecordingExportSink sink;
    model.PrepareForExport(sink);
    std::size_t uDiscs = 0;
    std::uint64_t uExportedTriangles = 0;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        if (batch.m_pNode == nullptr || batch.m_pNode->GetTypeKey() != "Cap" || batch.m_pMesh == nullptr)
            continue;
        uDiscs += batch.m_eGeometryType == SGeometryBatch::Caps ? 1 : 0;
        uExportedTriangles += batch.m_pMesh->GetTriangleCount();
    }
    EXPECT_EQ(uDiscs, uCaps);
    EXPECT_GT(uCountedTriangles, 0u);
    EXPECT_EQ(uCountedTriangles, uExportedTriangles);
}

namespace
{
// The pieces of an exported surface, its faces joined by position: each connected piece with its
// triangles, its open loops (edges only one face uses), whether it has faces of a given material and
// how low it reaches.
struct SExportedPiece
{
    std::size_t m_uTriangles = 0;
    int m_nOpenLoops = 0;
    bool m_bHasMaterial = false;
    float m_fLowest = 1e30f;
};

struct SExportedSurface
{
    std::vector<SExportedPiece> m_aPieces;
    // Edges that more than two faces share.
    int m_nOverusedEdges = 0;
    int m_nVerticesWithoutTexCoords = 0;
    int m_nBadNormals = 0;
};

// The bark and cut wood of an OBJ file as another program reads it; the leaves are left out.
SExportedSurface ReadExportedSurface(const QString& strObj, const std::set<std::string>& setMaterials,
                                     const std::string& strMarked)
{
    SExportedSurface surface;
    const aiScene* pScene = aiImportFile(strObj.toUtf8().constData(), 0);
    if (pScene == nullptr)
        return surface;
    std::map<std::array<float, 3>, std::uint32_t> mapJoined;
    std::vector<float> afHeights;
    std::vector<std::array<std::uint32_t, 3>> aTriangles;
    std::vector<bool> abMarked;
    for (unsigned m = 0; m < pScene->mNumMeshes; ++m)
    {
        const aiMesh* pMesh = pScene->mMeshes[m];
        const std::string strMaterial = pScene->mMaterials[pMesh->mMaterialIndex]->GetName().C_Str();
        if (setMaterials.count(strMaterial) == 0)
            continue;
        std::vector<std::uint32_t> auJoined(pMesh->mNumVertices);
        for (unsigned v = 0; v < pMesh->mNumVertices; ++v)
        {
            const aiVector3D& p = pMesh->mVertices[v];
            const auto [it, bNew] = mapJoined.emplace(std::array<float, 3>{p.x, p.y, p.z}, std::uint32_t(mapJoined.size()));
            if (bNew)
                afHeights.push_back(p.z);
            auJoined[v] = it->second;
            surface.m_nVerticesWithoutTexCoords += pMesh->HasTextureCoords(0) ? 0 : 1;
            surface.m_nBadNormals +=
                pMesh->HasNormals() && std::fabs(pMesh->mNormals[v].Length() - 1.0f) < 1e-3f ? 0 : 1;
        }
        for (unsigned f = 0; f < pMesh->mNumFaces; ++f)
        {
            const aiFace& face = pMesh->mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            aTriangles.push_back({auJoined[face.mIndices[0]], auJoined[face.mIndices[1]], auJoined[face.mIndices[2]]});
            abMarked.push_back(strMaterial == strMarked);
        }
    }
    aiReleaseImport(pScene);

    std::vector<std::uint32_t> auRoot(mapJoined.size());
    std::iota(auRoot.begin(), auRoot.end(), 0u);
    const auto Root = [&](std::uint32_t v) {
        while (auRoot[v] != v)
            v = auRoot[v] = auRoot[auRoot[v]];
        return v;
    };
    const auto Join = [&](std::uint32_t a, std::uint32_t b) { auRoot[Root(a)] = Root(b); };
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> mapEdgeUses;
    for (const auto& triangle : aTriangles)
        for (int c = 0; c < 3; ++c)
        {
            ++mapEdgeUses[std::minmax(triangle[c], triangle[(c + 1) % 3])];
            Join(triangle[c], triangle[(c + 1) % 3]);
        }
    std::map<std::uint32_t, SExportedPiece> mapPieces;
    for (std::size_t t = 0; t < aTriangles.size(); ++t)
    {
        SExportedPiece& piece = mapPieces[Root(aTriangles[t][0])];
        ++piece.m_uTriangles;
        piece.m_bHasMaterial = piece.m_bHasMaterial || abMarked[t];
        for (const std::uint32_t v : aTriangles[t])
            piece.m_fLowest = std::min(piece.m_fLowest, afHeights[v]);
    }
    // Open edges joined among themselves make the loops; each loop belongs to the piece of its vertices.
    std::vector<std::uint32_t> auLoopRoot(mapJoined.size());
    std::iota(auLoopRoot.begin(), auLoopRoot.end(), 0u);
    const auto LoopRoot = [&](std::uint32_t v) {
        while (auLoopRoot[v] != v)
            v = auLoopRoot[v] = auLoopRoot[auLoopRoot[v]];
        return v;
    };
    std::set<std::uint32_t> setOnLoops;
    for (const auto& [edge, nUses] : mapEdgeUses)
    {
        surface.m_nOverusedEdges += nUses > 2 ? 1 : 0;
        if (nUses != 1)
            continue;
        auLoopRoot[LoopRoot(edge.first)] = LoopRoot(edge.second);
        setOnLoops.insert(edge.first);
        setOnLoops.insert(edge.second);
    }
    std::set<std::uint32_t> setLoops;
    for (const std::uint32_t v : setOnLoops)
    {
        if (setLoops.insert(LoopRoot(v)).second)
            ++mapPieces[Root(v)].m_nOpenLoops;
    }
    for (const auto& [uRoot, piece] : mapPieces)
        surface.m_aPieces.push_back(piece);
    return surface;
}

QByteArray FileContents(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The smooth willow's trunk, knuckles and caps are one surface of the tree's cage, its suckers are
// smoothed by a cage generator at a level of its own. Exported from the command line and read back
// by another program, every piece of bark is closed but for the base it grows from, the caps close
// the trunk's and the knuckles' cut ends, each cage's surface is refined at its own level, and all
// of it has texture coordinates and unit normals; one thread and eight write the same file.
TEST(MakeInstalledData, SmoothWillowExportsClosedSmoothSkinsRefinedAtEachCagesLevel)
{
    SOpenDocument open;
    ASSERT_TRUE(open.LoadSample("Learning/Smooth_willow.avp"));
    CTreeModel& model = open.m_document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    // The quads each cage's refinement makes of its participants' faces, by level.
    std::map<int, std::size_t> mapRefinedQuads;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (const CNode* pNode : pGenerator->GetNodes())
        {
            const std::vector<SCageFace>* pFaces = pNode->GetCageRecords();
            const CNode* pCage = pNode->FindOwningCage();
            if (pFaces != nullptr && pCage != nullptr && pNode->IsSubdivisionParticipant())
                mapRefinedQuads[pCage->GetSubdivisionLevel()] +=
                    SubdivisionRefinedQuads(*pFaces, pCage->GetSubdivisionLevel());
        }
    }
    ASSERT_EQ(mapRefinedQuads.size(), 2u);
    ASSERT_GT(mapRefinedQuads[1], 0u) << "the suckers' cage";
    ASSERT_GT(mapRefinedQuads[2], 0u) << "the tree's cage";

    QTemporaryDir dir;
    const QString astrObj[2] = {dir.filePath(QStringLiteral("one/Smooth_willow.obj")),
                                dir.filePath(QStringLiteral("eight/Smooth_willow.obj"))};
    const int anThreads[2] = {1, 8};
    std::unique_ptr<QProcess> apRuns[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(astrObj[i]).absolutePath()));
        apRuns[i].reset(StartExport({QStringLiteral("Smooth_willow"), QStringLiteral("-export"), astrObj[i]}, anThreads[i]));
    }
    for (std::unique_ptr<QProcess>& pRun : apRuns)
    {
        ASSERT_TRUE(pRun->waitForFinished(120000));
        ASSERT_EQ(pRun->exitCode(), 0) << pRun->readAll().constData();
    }
    const QByteArray obj = FileContents(astrObj[0]);
    ASSERT_FALSE(obj.isEmpty());
    EXPECT_TRUE(obj == FileContents(astrObj[1])) << "the thread count shows in the export";

    const SExportedSurface surface = ReadExportedSurface(astrObj[0], {"Willow_bark_Mat", "Cut_wood_Mat"}, "Cut_wood_Mat");
    ASSERT_FALSE(surface.m_aPieces.empty());
    EXPECT_EQ(surface.m_nOverusedEdges, 0);
    EXPECT_EQ(surface.m_nVerticesWithoutTexCoords, 0);
    EXPECT_EQ(surface.m_nBadNormals, 0);
    int nCapped = 0;
    int nSuckers = 0;
    std::size_t uSuckerTriangles = 0;
    for (const SExportedPiece& piece : surface.m_aPieces)
    {
        // Trunk, suckers and shoots each stay open only at their base.
        EXPECT_EQ(piece.m_nOpenLoops, 1);
        if (piece.m_bHasMaterial)
        {
            // The caps are part of the trunk's piece, which is all quads refined twice.
            ++nCapped;
            EXPECT_EQ(piece.m_uTriangles, 2 * mapRefinedQuads[2]);
        }
        else if (piece.m_fLowest < 0.5f)
        {
            // The suckers stand on the ground, the shoots high on the knuckles.
            ++nSuckers;
            uSuckerTriangles += piece.m_uTriangles;
        }
    }
    EXPECT_EQ(nCapped, 1);
    EXPECT_EQ(nSuckers, 3);
    EXPECT_EQ(uSuckerTriangles, 2 * mapRefinedQuads[1]);
}

// The oak's leaves draw between a summer and an autumn material by the season: green in summer,
// turned in late autumn.
// A card takes no orientation from its twig, so the Linden's cards once all lay in parallel
// planes, edge-on from one side. Its exported cards face every way round the trunk.
TEST(MakeInstalledData, LindenCardsFaceEveryWay)
{
    QTemporaryDir dir;
    const QString strObj = dir.filePath(QStringLiteral("Linden.obj"));
    const std::unique_ptr<QProcess> pRun(StartExport({QStringLiteral("Linden"), QStringLiteral("-export"), strObj}));
    ASSERT_TRUE(pRun->waitForFinished(120000));
    ASSERT_EQ(pRun->exitCode(), 0) << pRun->readAll().constData();
    QFile file(strObj);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::array<double, 3>> aPoints;
    bool bCards = false;
    // Face normals by the compass sector (of eight) their horizontal part points to.
    std::array<int, 8> anSectors{};
    int nCards = 0;
    while (!file.atEnd())
    {
        const QList<QByteArray> aWords = file.readLine().simplified().split(' ');
        if (aWords.front() == "v" && aWords.size() >= 4)
            aPoints.push_back({aWords[1].toDouble(), aWords[2].toDouble(), aWords[3].toDouble()});
        else if (aWords.front() == "usemtl" && aWords.size() >= 2)
            bCards = aWords[1] == "Linden_leaves_Mat";
        else if (bCards && aWords.front() == "f" && aWords.size() >= 4)
        {
            std::array<std::array<double, 3>, 3> aCorner{};
            for (int i = 0; i < 3; ++i)
                aCorner[std::size_t(i)] = aPoints[std::size_t(aWords[i + 1].split('/').front().toLongLong() - 1)];
            std::array<double, 3> u{}, v{};
            for (std::size_t k = 0; k < 3; ++k)
            {
                u[k] = aCorner[1][k] - aCorner[0][k];
                v[k] = aCorner[2][k] - aCorner[0][k];
            }
            // The file is Y-up: the horizontal plane is x and z.
            const double dX = u[1] * v[2] - u[2] * v[1];
            const double dZ = u[0] * v[1] - u[1] * v[0];
            if (std::hypot(dX, dZ) < 1e-12)
                continue;
            // A card and its back are one way: fold the compass onto half a turn.
            double dAngle = std::atan2(dZ, dX);
            if (dAngle < 0.0)
                dAngle += M_PI;
            ++anSectors[std::size_t(std::min(7, int(dAngle / M_PI * 8.0)))];
            ++nCards;
        }
    }
    ASSERT_GT(nCards, 10000);
    for (int nSector = 0; nSector < 8; ++nSector)
        EXPECT_GT(anSectors[std::size_t(nSector)], nCards / 40) << "sector " << nSector;
}

TEST(MakeInstalledData, OakLeavesTurnWithTheSeasons)
{
    SOpenDocument open;
    ASSERT_TRUE(open.LoadSample("VFX/Oak.avp"));
    CTreeModel& model = open.m_document.GetModel();
    CGenerator* pLeaves = FindGeneratorOfType(model, QStringLiteral("BatchedLeaf"));
    ASSERT_NE(pLeaves, nullptr);
    auto* pRows = dynamic_cast<ZelMultiProperty*>(pLeaves->FindProperty(u"Leaves:Type"));
    ASSERT_NE(pRows, nullptr);
    ASSERT_EQ(pRows->GetRowCount(), 2);
    const int nSummer = pRows->GetChild(0, 0)->GetInt();
    const int nAutumn = pRows->GetChild(1, 0)->GetInt();
    // Summer and late autumn on the season scale.
    for (const float fSeason : {0.333f, 0.9f})
    {
        SCOPED_TRACE(fSeason);
        STimelineData timeline = model.GetTimelineData();
        timeline.m_fSeason = fSeason;
        model.SetTimelineData(timeline);
        ASSERT_TRUE(model.ComputeHeadless(0));
        pLeaves->UpdateBatch();
        auto* pBatch = dynamic_cast<CBatchedLeafNode*>(pLeaves->GetBatchNode());
        ASSERT_NE(pBatch, nullptr);
        std::map<int, std::uint64_t> mapTriangles;
        for (const SLeafBucket& bucket : pBatch->GetBuckets())
        {
            // Type batches follow the leaf types' order.
            const std::vector<SLeafType>& aTypes = pBatch->GetLeafTypes();
            for (std::size_t i = 0; i < bucket.m_aTypeBatches.size() && i < aTypes.size(); ++i)
                mapTriangles[aTypes[i].m_nMaterial] += bucket.m_aTypeBatches[i].m_main.m_mesh.GetTriangleCount();
        }
        const bool bSummer = fSeason < 0.5f;
        EXPECT_GT(mapTriangles[bSummer ? nSummer : nAutumn], 0u);
        EXPECT_EQ(mapTriangles[bSummer ? nAutumn : nSummer], 0u);
    }
}

// Real-time samples come with games wind, offline ones with visual-effects wind, both gusting;
// each opens with the wind off, as every tree does, and no sample's file says otherwise.
TEST(MakeInstalledData, SamplesCarryTheWindOfTheirKind)
{
    const std::pair<const char*, int> aCases[] = {{"Games/Linden.avp", 1}, {"VFX/Coconut_palm.avp", 0},
                                                  {"Learning/Hazel.avp", 0}, {"Learning/Bare_tree.avp", 0}};
    for (const auto& [szPath, nMode] : aCases)
    {
        SCOPED_TRACE(szPath);
        SOpenDocument open;
        ASSERT_TRUE(open.LoadSample(szPath));
        CFan* pFan = open.m_document.GetModel().GetFan();
        ASSERT_NE(pFan, nullptr);
        EXPECT_EQ(pFan->FindProperty(u"Settings:Mode")->GetInt(), nMode);
        EXPECT_TRUE(pFan->FindProperty(u"Gusting:Enabled")->GetBool());
        EXPECT_FALSE(pFan->IsEnabled());

        ZelMasterXMLInterface xml;
        ASSERT_TRUE(xml.Load((DataFolder("samples") + "/" + QString::fromLatin1(szPath)).toStdString()));
        const std::string strText = xml.SaveToString();
        const std::size_t nFan = strText.find("<Fan>");
        ASSERT_NE(nFan, std::string::npos);
        const std::string strFan = strText.substr(nFan, strText.find("</Fan>", nFan) - nFan);
        EXPECT_NE(strFan.find("<Name>Settings:Mode</Name>"), std::string::npos);
        EXPECT_EQ(strFan.find("<Name>Settings:Enabled</Name>"), std::string::npos);
    }
}

TEST(MakeInstalledData, SamplesAreFoundByNameFolderOrFileName)
{
    SQtApplication qtApp;
    const QString strSpruce = DataFolder("samples") + "/Games/Spruce.avp";
    for (const char* szName : {"Spruce", "spruce.avp", "Games/Spruce", "games/spruce.AVP"})
        EXPECT_EQ(QDir::cleanPath(CCommandLine::ResolveTreeFile(QString::fromLatin1(szName))), strSpruce) << szName;
    EXPECT_TRUE(CCommandLine::ResolveTreeFile(QStringLiteral("No such plant")).isEmpty());
    EXPECT_TRUE(CCommandLine::ResolveTreeFile(QStringLiteral("VFX/Spruce")).isEmpty());
}

namespace
{

// A texture of a sample as the program reads it: size and, for one channel, its grey values.
struct SReadTexture
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::uint8_t> m_auGrey;
};

SReadTexture ReadTexture(const std::string& strPath)
{
    SReadTexture texture;
    FIBITMAP* pBitmap = LoadImageBitmap(strPath);
    if (pBitmap == nullptr)
        return texture;
    texture.m_nWidth = int(FreeImage_GetWidth(pBitmap));
    texture.m_nHeight = int(FreeImage_GetHeight(pBitmap));
    if (FIBITMAP* pGrey = FreeImage_ConvertToGreyscale(pBitmap))
    {
        for (int y = 0; y < texture.m_nHeight; ++y)
        {
            const BYTE* pLine = FreeImage_GetScanLine(pGrey, y);
            texture.m_auGrey.insert(texture.m_auGrey.end(), pLine, pLine + texture.m_nWidth);
        }
        FreeImage_Unload(pGrey);
    }
    FreeImage_Unload(pBitmap);
    return texture;
}

} // namespace

// Every material of every sample draws with painted maps that the program reads; leaves are cut
// out of their opacity map, which is clear round the leaf, and have the leaf's outline as their
// cutout mesh, whose corners stay on the texture.
TEST(MakeInstalledData, SampleMaterialsNameTexturesThatLoad)
{
    QDirIterator it(DataFolder("samples"), {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
    int nSamples = 0;
    int nLeaves = 0;
    while (it.hasNext())
    {
        const QString strPath = it.next();
        SCOPED_TRACE(qPrintable(strPath));
        SOpenDocument open;
        ASSERT_TRUE(open.Load(strPath));
        ++nSamples;
        const CAssets* pAssets = open.m_document.GetModel().GetAssets();
        ASSERT_NE(pAssets, nullptr);
        for (const CAssets::SMaterial& material : pAssets->GetMaterials())
        {
            SCOPED_TRACE(material.Name);
            for (int nSlot : {int(CAssets::SLOT_COLOR), int(CAssets::SLOT_OPACITY), int(CAssets::SLOT_NORMAL)})
            {
                const CAssets::STextureSlot& slot = material.Maps[std::size_t(nSlot)];
                if (slot.TexFilename.empty())
                {
                    EXPECT_NE(nSlot, int(CAssets::SLOT_COLOR));
                    continue;
                }
                const SReadTexture texture = ReadTexture(slot.TexFilename);
                EXPECT_GE(texture.m_nWidth, 512) << slot.TexFilename;
                EXPECT_LE(texture.m_nWidth, 1024) << slot.TexFilename;
                EXPECT_GE(texture.m_nHeight, 512) << slot.TexFilename;
            }
            const std::string& strOpacity = material.Maps[CAssets::SLOT_OPACITY].TexFilename;
            if (strOpacity.empty())
                continue;
            ++nLeaves;
            const SReadTexture opacity = ReadTexture(strOpacity);
            ASSERT_FALSE(opacity.m_auGrey.empty()) << strOpacity;
            // Clear in the corners, solid inside.
            EXPECT_EQ(opacity.m_auGrey.front(), 0);
            EXPECT_EQ(opacity.m_auGrey.back(), 0);
            EXPECT_EQ(*std::max_element(opacity.m_auGrey.begin(), opacity.m_auGrey.end()), 255);
            const int nMesh = pAssets->FindMeshIndex(material.CutoutMeshID);
            ASSERT_GE(nMesh, 0);
            const CAssets::SMesh& mesh = pAssets->GetMeshes()[std::size_t(nMesh)];
            EXPECT_TRUE(mesh.Embedded);
            for (const CAssets::SMeshLod& lod : mesh.m_vLods)
            {
                EXPECT_GE(lod.Indices.size(), 6u);
                for (const SMeshLodVertex& vertex : lod.Vertices)
                {
                    EXPECT_GE(vertex.TexCoord[0], 0.0f);
                    EXPECT_LE(vertex.TexCoord[0], 1.0f);
                    EXPECT_GE(vertex.TexCoord[1], 0.0f);
                    EXPECT_LE(vertex.TexCoord[1], 1.0f);
                }
            }
        }
    }
    EXPECT_EQ(nSamples, 14);
    EXPECT_GE(nLeaves, 7);
}

// A game developer's first export: each real-time sample gives one OBJ per level, each lighter
// than the one before, and the trees' trunk capsules reach the game flavour that carries them.
TEST(MakeInstalledData, RealTimeSamplesExportLevelsAndCollisionProxies)
{
    struct SCase
    {
        const char* m_szName;
        int m_nLevels;
        int m_nProxies;
    };
    const SCase aCases[] = {{"Linden", 3, 1}, {"Spruce", 3, 1}, {"Meadow_grass", 2, 0}};
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> apRuns;
    for (const SCase& sCase : aCases)
    {
        const QString strName = QString::fromLatin1(sCase.m_szName);
        apRuns.emplace_back(StartExport({strName, "-export_game", dir.filePath(strName + ".obj")}));
        apRuns.emplace_back(StartExport({strName, "-export_game", dir.filePath(strName + ".xml")}));
    }
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        const SCase& sCase = aCases[i];
        const QString strName = QString::fromLatin1(sCase.m_szName);
        SCOPED_TRACE(sCase.m_szName);
        for (std::size_t j = 0; j < 2; ++j)
        {
            QProcess& run = *apRuns[2 * i + j];
            ASSERT_TRUE(run.waitForFinished(120000));
            EXPECT_EQ(run.exitCode(), 0) << run.readAll().constData();
        }
        std::vector<int> anTriangles;
        for (int nLevel = 0; nLevel < sCase.m_nLevels + 1; ++nLevel)
        {
            const QString strFile = nLevel == 0 ? strName + ".obj" : QStringLiteral("%1_LOD%2.obj").arg(strName).arg(nLevel);
            if (!QFileInfo::exists(dir.filePath(strFile)))
                break;
            int nTriangles = 0;
            for (const auto& [strMaterial, nCount] : CountObjTriangles(dir.filePath(strFile)))
                nTriangles += nCount;
            anTriangles.push_back(nTriangles);
        }
        ASSERT_EQ(int(anTriangles.size()), sCase.m_nLevels);
        for (std::size_t l = 1; l < anTriangles.size(); ++l)
            EXPECT_LT(anTriangles[l], anTriangles[l - 1]) << "level " << l;
        EXPECT_GT(anTriangles.back(), 0);

        QFile raw(dir.filePath(strName + ".xml"));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray xml = raw.readAll();
        EXPECT_TRUE(xml.contains(QStringLiteral("<CollisionObjects Count=\"%1\"").arg(sCase.m_nProxies).toUtf8()));
        EXPECT_EQ(int(xml.count("Type=\"Capsule\"")), sCase.m_nProxies);
        // The proxies are hidden in the window until the user shows them, and named in its lists.
        SOpenDocument open;
        ASSERT_TRUE(open.Load(DataFolder("samples") + "/Games/" + strName + ".avp"));
        const std::vector<ZelDisplayObject*>& apProxies = open.m_document.GetModel().GetCollisionObjects();
        EXPECT_EQ(int(apProxies.size()), sCase.m_nProxies);
        for (const ZelDisplayObject* pProxy : apProxies)
        {
            EXPECT_TRUE(pProxy->IsHidden());
            EXPECT_TRUE(pProxy->GetName().startsWith(QStringLiteral("Trunk capsule"))) << pProxy->GetName().toStdString();
        }
        // Quality alone chooses the collision tests: the cluster planes stay off.
        EXPECT_EQ(open.m_document.GetModel().GetClusterPlaneScale(), 0.0f);
    }
}

// Another program reading an exported sample finds each material's maps by file name, beside the
// export.
TEST(MakeInstalledData, ExportedSampleReadsBackWithItsTextures)
{
    QTemporaryDir dir;
    const QString strObj = dir.filePath(QStringLiteral("Hazel.obj"));
    std::unique_ptr<QProcess> pRun(StartExport({QStringLiteral("Hazel"), QStringLiteral("-export"), strObj}));
    ASSERT_TRUE(pRun->waitForFinished(120000));
    ASSERT_EQ(pRun->exitCode(), 0) << pRun->readAll().constData();
    const aiScene* pScene = aiImportFile(strObj.toUtf8().constData(), 0);
    ASSERT_NE(pScene, nullptr) << aiGetErrorString();
    std::map<std::string, std::map<aiTextureType, std::string>> mapTextures;
    for (unsigned i = 0; i < pScene->mNumMaterials; ++i)
    {
        const aiMaterial* pMaterial = pScene->mMaterials[i];
        for (aiTextureType eType : {aiTextureType_DIFFUSE, aiTextureType_OPACITY, aiTextureType_HEIGHT})
        {
            aiString path;
            if (pMaterial->GetTexture(eType, 0, &path) == aiReturn_SUCCESS)
                mapTextures[pMaterial->GetName().C_Str()][eType] = path.C_Str();
        }
    }
    aiReleaseImport(pScene);
    const std::map<aiTextureType, std::string> mapLeaf = {
        {aiTextureType_DIFFUSE, "Leaf.png"}, {aiTextureType_OPACITY, "Leaf_1.png"}, {aiTextureType_HEIGHT, "Leaf_2.png"}};
    EXPECT_EQ(mapTextures["Leaf_Mat"], mapLeaf);
    EXPECT_EQ(mapTextures["Hazel_bark_Mat"][aiTextureType_DIFFUSE], "Hazel_bark.png");
    for (const auto& [strMaterial, mapMaps] : mapTextures)
    {
        for (const auto& [eType, strFile] : mapMaps)
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromStdString(strFile)))) << strFile;
    }
}

// The stump sample's trunk is a modelled mesh placed whole: another program reading the export
// finds its triangles under its own material (without those the leader's stitch cut from its top),
// standing at the size the generator scales it to, with the limbs' and the shoots'
// bark beside it and the band that joins the leader on.
TEST(MakeInstalledData, StumpSampleExportsTheBranchMeshThroughTheCommandLine)
{
    SOpenDocument open;
    ASSERT_TRUE(open.LoadSample("Learning/Stump_shoots.avp"));
    CAssets* pAssets = open.m_document.GetModel().GetAssets();
    ASSERT_NE(pAssets, nullptr);
    const int nMaterial = pAssets->FindMaterialIndex(20);
    ASSERT_GE(nMaterial, 0);
    const SMeshInfo* pStump = pAssets->GetMesh(pAssets->GetMaterials()[std::size_t(nMaterial)].CutoutMeshID);
    ASSERT_NE(pStump, nullptr);
    ASSERT_FALSE(pStump->m_vLods.empty());
    const std::size_t uStumpTriangles = pStump->m_vLods[0].Indices.size() / 3;
    ASSERT_GT(uStumpTriangles, 100u);

    QTemporaryDir dir;
    const QString strObj = dir.filePath(QStringLiteral("Stump_shoots.obj"));
    std::unique_ptr<QProcess> pRun(StartExport({QStringLiteral("Stump_shoots"), QStringLiteral("-export"), strObj}));
    ASSERT_TRUE(pRun->waitForFinished(120000));
    ASSERT_EQ(pRun->exitCode(), 0) << pRun->readAll().constData();
    const aiScene* pScene = aiImportFile(strObj.toUtf8().constData(), 0);
    ASSERT_NE(pScene, nullptr) << aiGetErrorString();
    std::map<std::string, std::size_t> mapTriangles;
    float fLow = 1e9f;
    float fHigh = -1e9f;
    for (unsigned m = 0; m < pScene->mNumMeshes; ++m)
    {
        const aiMesh* pMesh = pScene->mMeshes[m];
        const std::string strMaterial = pScene->mMaterials[pMesh->mMaterialIndex]->GetName().C_Str();
        mapTriangles[strMaterial] += pMesh->mNumFaces;
        if (strMaterial != "Gnarled_stump_bark_Mat")
            continue;
        for (unsigned v = 0; v < pMesh->mNumVertices; ++v)
        {
            fLow = std::min(fLow, pMesh->mVertices[v].z);
            fHigh = std::max(fHigh, pMesh->mVertices[v].z);
        }
    }
    aiReleaseImport(pScene);
    EXPECT_GT(mapTriangles["Gnarled_stump_bark_Mat"], uStumpTriangles * 3 / 4);
    EXPECT_GT(mapTriangles["Limb_bark_Mat"], 0u);
    EXPECT_GT(mapTriangles["Hazel_bark_Mat"], 0u);
    EXPECT_GT(mapTriangles["Leaf_Mat"], 0u);
    EXPECT_GT(mapTriangles["Stump_band_Mat"], 0u);
    // One unit of mesh scaled to 1.6, cut below its domed top by the stitch (an eighth of the way
    // down, between its last two rings).
    EXPECT_GT(fHigh - fLow, 1.6f * 0.85f);
    EXPECT_LT(fHigh - fLow, 1.6f * 0.95f);
}

namespace
{
CGenerator* StumpSampleGenerator(CTreeModel& model, const char* szName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == QLatin1String(szName))
            return pGenerator;
    }
    return nullptr;
}

// How far the start of each placed node of a generator lies from the surface of the branch mesh it
// grows on.
std::vector<float> StumpSampleDistancesFromParent(CGenerator* pGenerator)
{
    std::vector<float> afDistances;
    for (CNode* pNode : pGenerator != nullptr ? pGenerator->GetNodes() : std::vector<CNode*>())
    {
        if (!pNode->IsValid())
            continue;
        auto* pParent = dynamic_cast<CBranchMeshNode*>(pNode->GetParentNode());
        SVector3 vecClosest;
        float fDistance = 1e9f;
        int nTriangle = -1;
        if (pParent == nullptr ||
            !pParent->GetClosestSurfacePoint(pNode->GetStartPosition(), vecClosest, fDistance, nTriangle))
            fDistance = 1e9f;
        afDistances.push_back(fDistance);
    }
    return afDistances;
}
} // namespace

// The stump's mesh carries anchors in groups: shoots take the group below the cut, limbs the one
// half way up, and the limbs are welded onto the stump; shoots grow anywhere on the limbs' surface.
TEST(MakeInstalledData, StumpSampleGrowsOnItsAnchorsAndWeldsItsLimbs)
{
    SOpenDocument open;
    ASSERT_TRUE(open.LoadSample("Learning/Stump_shoots.avp"));
    CTreeModel& model = open.m_document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    CGenerator* pStump = StumpSampleGenerator(model, "Stump");
    ASSERT_TRUE(pStump != nullptr && pStump->GetNodes().size() == 1u);
    EXPECT_TRUE(pStump->GetNodes().front()->ProvidesChildPlacements());
    const std::pair<const char*, std::size_t> aAnchored[] = {{"Shoots", 5}, {"Limbs", 2}, {"Wind spines", 3}};
    for (const auto& [szName, uCount] : aAnchored)
    {
        SCOPED_TRACE(szName);
        const std::vector<float> afDistances = StumpSampleDistancesFromParent(StumpSampleGenerator(model, szName));
        EXPECT_EQ(afDistances.size(), uCount);
        for (const float fDistance : afDistances)
            EXPECT_LT(fDistance, 1e-3f);
    }
    CGenerator* pLimbs = StumpSampleGenerator(model, "Limbs");
    ASSERT_NE(pLimbs, nullptr);
    for (CNode* pNode : pLimbs->GetNodes())
    {
        const auto* pLimb = dynamic_cast<const CBranchMeshNode*>(pNode);
        ASSERT_NE(pLimb, nullptr);
        EXPECT_EQ(pLimb->GetDrawState() & (CBranchMeshNode::DS_WELD_COMPUTED | CBranchMeshNode::DS_WELD_FAILED),
                  CBranchMeshNode::DS_WELD_COMPUTED);
        EXPECT_GT(pLimb->GetRemovedTriangleCount(), 0);
        EXPECT_GT(pLimb->GetLodRecord(0)->m_weld.m_uiNumIndices, 0u);
    }
    for (const SGenerationMessageEntry& entry : pLimbs->GetMessageQueue()->m_merged.m_aEntries)
        ADD_FAILURE() << "message " << entry.m_nMessage;
    CGenerator* pLimbShoots = StumpSampleGenerator(model, "Limb shoots");
    const std::vector<float> afOnLimbs = StumpSampleDistancesFromParent(pLimbShoots);
    EXPECT_GE(afOnLimbs.size(), 3u);
    for (const float fDistance : afOnLimbs)
        EXPECT_LT(fDistance, 1e-3f);
    // Their texture coordinate mask keeps them off the limb's welded foot (v below 0.5, the limb's
    // first eighth, within about 0.15 of where it stands).
    for (CNode* pShoot : pLimbShoots->GetNodes())
    {
        if (pShoot->IsValid())
        {
            EXPECT_GT((pShoot->GetStartPosition() - pShoot->GetParentNode()->GetStartPosition()).Length(), 0.15f);
        }
    }
}

// Two procedural limbs are joined onto the stump by stitches the file placed: each stitch found
// its place inside the stump, the Band stitch builds its band between the stump's cut and the
// limb's, the Wrap stitch the stump's bark round the limb's foot, and the limbs start at them.
TEST(MakeInstalledData, StumpSampleJoinsLimbsWithBandAndWrapStitches)
{
    SOpenDocument open;
    ASSERT_TRUE(open.LoadSample("Learning/Stump_shoots.avp"));
    CTreeModel& model = open.m_document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    // Each welded limb ends in a Wrap stitch, the stump's top in a Band stitch.
    const std::tuple<const char*, const char*, std::int32_t, std::size_t> aStitches[] = {
        {"Wrap stitches", "Limb ends", CStitchNode::STYLE_WRAP, 2},
        {"Band stitch", "Leader", CStitchNode::STYLE_BAND, 1},
    };
    for (const auto& [szStitch, szLimb, eStyle, uCount] : aStitches)
    {
        SCOPED_TRACE(szStitch);
        CGenerator* pStitches = StumpSampleGenerator(model, szStitch);
        CGenerator* pLimbs = StumpSampleGenerator(model, szLimb);
        ASSERT_TRUE(pStitches != nullptr && pLimbs != nullptr);
        ASSERT_EQ(pStitches->GetNodes().size(), uCount);
        std::vector<int> anMessages;
        for (const SGenerationMessageEntry& entry : pStitches->GetMessageQueue()->m_merged.m_aEntries)
            anMessages.push_back(entry.m_nMessage);
        EXPECT_EQ(anMessages, std::vector<int>());
        for (CNode* pNode : pStitches->GetNodes())
        {
            auto* pStitch = dynamic_cast<CStitchNode*>(pNode);
            ASSERT_NE(pStitch, nullptr);
            EXPECT_EQ(pStitch->GetStyle(), eStyle);
            EXPECT_TRUE(pStitch->IsPlacementValid());
            const SStitchLodGeometry* pRecord = pStitch->GetLodRecord(0);
            ASSERT_NE(pRecord, nullptr);
            EXPECT_GT(pRecord->m_sParentMesh.m_uiNumIndices, 0u);
            // The band's rings between the stump's cut and the leader's.
            if (eStyle == CStitchNode::STYLE_BAND)
            {
                EXPECT_GT(pRecord->m_sBlendMesh.m_uiNumIndices, 0u);
            }
            ASSERT_EQ(pStitch->GetChildList().size() > 0, true);
        }
        ASSERT_EQ(pLimbs->GetNodes().size(), uCount);
        for (CNode* pLimb : pLimbs->GetNodes())
        {
            const auto* pStitch = dynamic_cast<const CStitchNode*>(pLimb->GetParentNode());
            ASSERT_NE(pStitch, nullptr);
            EXPECT_TRUE(pLimb->IsValid());
            EXPECT_LT((pLimb->GetStartPosition() - pStitch->GetStitchPoint()).Length(), 0.5f);
        }
    }
}

namespace
{
// The wind values of the stump's vertices, computed with its spine choice set to nStyle.
std::vector<SVertexAttributes> StumpSampleWind(CTreeModel& model, int nStyle)
{
    CGenerator* pStump = FindGeneratorOfType(model, QStringLiteral("BranchMesh"));
    std::vector<SVertexAttributes> aWind;
    if (pStump == nullptr || pStump->GetNodes().empty())
        return aWind;
    pStump->FindProperty(u"Wind:Compute weights from spines")->SetInt(nStyle);
    if (!model.ComputeHeadless(0))
        return aWind;
    const auto* pNode = dynamic_cast<const CBranchMeshNode*>(pStump->GetNodes().front());
    if (pNode == nullptr)
        return aWind;
    const SSkinMesh& main = pNode->GetLodRecord(0)->m_main;
    for (std::uint32_t i = 0; i < main.m_uiNumVertices; ++i)
        aWind.push_back(main.m_pVertices[i].m_sAttributes);
    return aWind;
}
} // namespace

// The stump's hidden spines draw nothing but lend it their wind, where the vertices carry wind
// values (a real-time layout).
TEST(MakeInstalledData, StumpSampleTakesItsWindFromHiddenSpines)
{
    struct SStumpWindApp : CHeadlessApp
    {
        int GetVertexAttributeLayout() override { return 7; }
    };
    CTreeDocument document;
    SStumpWindApp app;
    app.SetDocument(&document);
    ASSERT_TRUE(document.LoadModel(DataFolder("samples") + "/Learning/Stump_shoots.avp", false));
    CTreeModel& model = document.GetModel();
    const std::vector<SVertexAttributes> aFromSpines = StumpSampleWind(model, 1);
    const std::vector<SVertexAttributes> aPlain = StumpSampleWind(model, 0);
    ASSERT_FALSE(aFromSpines.empty());
    ASSERT_EQ(aFromSpines.size(), aPlain.size());
    EXPECT_NE(aFromSpines, aPlain);
}

TEST(MakeInstalledData, ViewportFontHoldsThePrintableGlyphs)
{
    QFile file(DataFolder("app_data/verdana_large.fnt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray aBlock = file.readAll();
    ZelTextureText::SFont font;
    ASSERT_TRUE(ZelTextureText::ParseFont(reinterpret_cast<const std::uint8_t*>(aBlock.constData()),
                                          std::size_t(aBlock.size()), font));
    EXPECT_GE(font.m_uiLineHeight, 24u);
    for (int c = 0; c < 256; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(font.m_aGlyphs[c].m_bPresent, c >= 32 && c <= 126);
    }
    const ZelTextureText::SGlyph& wide = font.m_aGlyphs[int('W')];
    const ZelTextureText::SGlyph& narrow = font.m_aGlyphs[int('i')];
    EXPECT_GT(wide.m_fAdvance, 2.0f * narrow.m_fAdvance);

    // A glyph's quad is its advance wide and a line high, and its rectangle holds ink; a space none.
    const auto Ink = [&](const ZelTextureText::SGlyph& glyph) {
        int nInk = 0;
        for (auto y = std::uint32_t(glyph.m_fTop * float(font.m_uiHeight) + 0.5f);
             y < std::uint32_t(glyph.m_fBottom * float(font.m_uiHeight) + 0.5f); ++y)
        {
            for (auto x = std::uint32_t(glyph.m_fLeft * float(font.m_uiWidth) + 0.5f);
                 x < std::uint32_t(glyph.m_fRight * float(font.m_uiWidth) + 0.5f); ++x)
                nInk += font.m_pCoverage[std::size_t(y) * font.m_uiWidth + x] > 128 ? 1 : 0;
        }
        return nInk;
    };
    EXPECT_FLOAT_EQ((wide.m_fRight - wide.m_fLeft) * float(font.m_uiWidth), wide.m_fAdvance);
    EXPECT_FLOAT_EQ((wide.m_fBottom - wide.m_fTop) * float(font.m_uiHeight), float(font.m_uiLineHeight));
    EXPECT_GT(Ink(wide), 40);
    EXPECT_GT(Ink(font.m_aGlyphs[int('A')]), Ink(font.m_aGlyphs[int('.')]));
    EXPECT_EQ(Ink(font.m_aGlyphs[int(' ')]), 0);
}

TEST(MakeInstalledData, ControlPointIconsAreWhiteMarksOnTransparency)
{
    for (const char* szName : {"app_data/ControlPoint.png", "app_data/ControlPointHandDraw.png"})
    {
        SCOPED_TRACE(szName);
        const QImage image(DataFolder(szName));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_TRUE(image.hasAlphaChannel());
        // Clear at the corners, white ink in the middle, which the viewport tints.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0);
        EXPECT_EQ(image.pixel(16, 16), qRgba(255, 255, 255, 255));
    }
}

TEST(MakeInstalledData, SceneObjectModelsAndTexturesAreInstalled)
{
    const char* const apModels[] = {
        "Force Models/DirectionForce.avm", "Force Models/DirectionForceIndicator.avm", "Force Models/MagnetForce.avm",
        "Force Models/MagnetForceIndicator.avm", "Force Models/GnarlForce.avm", "Force Models/GnarlForceIndicator.avm",
        "Force Models/TwistForce.avm", "Force Models/TwistForceIndicator.avm", "Force Models/CurlForce.avm",
        "Force Models/CurlForceIndicator.avm", "Force Models/PlanarForce.avm", "Force Models/PlanarForceIndicator.avm",
        "Force Models/ReturnForce.avm", "Force Models/SeasonLightForce.avm", "Force Models/knockout_force.avm",
        "Scene Objects/Fan.avm", "Scene Objects/FanBlades.avm", "Scene Objects/Light.avm",
        "Scene Objects/LightDiffuse.avm", "Scene Objects/LightAmbient.avm", "Scene Objects/LightSpecular.avm",
        "Scene Objects/Orthographic.obj", "Scene Objects/Perspective.obj", "Scene Objects/FbxCamera.obj",
        "Scene Objects/Projector.obj"};
    for (const char* szName : apModels)
    {
        SCOPED_TRACE(szName);
        CAssets::SMeshLod lod;
        ReadMeshFile(DataFolder((QStringLiteral("app_data/") + QLatin1String(szName)).toUtf8().constData()).toStdString(),
                     lod);
        EXPECT_GE(lod.Indices.size(), 36u);
        // Force models reach about 18 units from their origin, the others about one.
        float fReach = 0.0f;
        for (const SMeshLodVertex& v : lod.Vertices)
            fReach = std::max(fReach, v.Position.Length());
        const bool bForce = QLatin1String(szName).startsWith(QLatin1String("Force"));
        EXPECT_GT(fReach, bForce ? 5.0f : 0.1f);
        EXPECT_LT(fReach, bForce ? 25.0f : 1.5f);
    }
    for (const char* szName : {"Scene Objects/FanMap.dds", "Scene Objects/LightMap.dds"})
    {
        QFile file(DataFolder((QStringLiteral("app_data/") + QLatin1String(szName)).toUtf8().constData()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << szName;
        EXPECT_EQ(file.read(4), QByteArray("DDS "));
    }
    for (const char* szName : {"Scene Objects/Projector_AO.png", "Scene Objects/Orthographic_AO.png",
                               "Scene Objects/Perspective_AO.png", "HelperStart.png", "HelperEnd.png",
                               "HelperTop.png", "HelperBottom.png"})
        EXPECT_FALSE(QImage(DataFolder((QStringLiteral("app_data/") + QLatin1String(szName)).toUtf8().constData()))
                         .isNull())
            << szName;
    EXPECT_TRUE(QFileInfo::exists(DataFolder("app_data/ambient3color.exr")));
}
