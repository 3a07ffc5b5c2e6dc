#include "app/CCommandLine.h"
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelImage.h"
#include "export/ExportOptionKeys.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GenerationHelpers.h"
#include "nodes/CNode.h"
#include "nodes/SExportOptions.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/BranchModelSetup.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Damaged files the mutation runs found, kept so that what they broke stays mended.

TEST(MendedReaderFaults, MeshesWithPointsBeyondFloatRangeAreRefused)
{
    for (const char* szName : {"huge_point.xml", "huge_point.obj"})
    {
        SCOPED_TRACE(szName);
        CCaptureConsoleApp app;
        CAssets::SMesh mesh;
        mesh.m_vLods[0].Filename = std::string(AV_TEST_DATA_DIR "/robustness/") + szName;
        EXPECT_FALSE(CAssets::LoadMesh(mesh, 0));
        EXPECT_FALSE(mesh.m_vLods[0].m_bLoaded);
        EXPECT_TRUE(mesh.m_vLods[0].Vertices.empty());
        EXPECT_NE(app.TakeText().find("failed to load"), std::string::npos);
    }
}

TEST(MendedReaderFaults, ExportOptionsAnExportCannotUseAreNotTaken)
{
    CTreeGeometryExporter* pExporter = FindGeometryExporter("tree.fbx");
    ASSERT_NE(pExporter, nullptr);
    const SExportOptions defaults = ExportOptionKeys::DefaultOptions(false);
    SExportOptions options = defaults;
    QStringList astrNotTaken;
    QString strError;
    ASSERT_TRUE(CCommandLine::ReadExportOptionsFile(QStringLiteral(AV_TEST_DATA_DIR "/robustness/unusable_numbers.ini"),
                                                    ExportOptionKeys::ShownOptions(*pExporter, false), false, options,
                                                    astrNotTaken, strError));
    EXPECT_EQ(options.m_fScale, defaults.m_fScale);
    EXPECT_EQ(options.m_fAnimationFps, defaults.m_fAnimationFps);
    EXPECT_EQ(options.m_fAnimationLength, defaults.m_fAnimationLength);
    EXPECT_TRUE(options.m_bAnimationWind);
    for (const char* szKey : {"TransformScale", "AnimationFPS", "AnimationLength"})
        EXPECT_TRUE(astrNotTaken.contains(QLatin1String(szKey))) << szKey << " " << astrNotTaken.join(", ").toStdString();
}

TEST(MendedReaderFaults, PicturesOfAKindNoDecoderReadsAreRefusedBeforeTheyAllocate)
{
    // Its header declares 51210 x 32060 pixels of an unknown kind: the decoder used to zero
    // gigabytes before refusing it.
    ZelImage image;
    EXPECT_FALSE(image.Load(AV_TEST_DATA_DIR "/robustness/unknown_kind.tga"));
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(MendedReaderFaults, IconsWhosePictureLiesBeyondTheFileAreRefused)
{
    // A bitmap cut at its start now reads as an icon whose first picture starts past the end of
    // the file: the decoder read a header from nowhere and allocated 1.4 GB.
    ZelImage image;
    EXPECT_FALSE(image.Load(AV_TEST_DATA_DIR "/robustness/icon_directory_beyond_file.bmp"));
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(MendedReaderFaults, RunLengthTargasWhosePacketsRunPastThePictureAreRefused)
{
    // Its last packets cover more pixels than the picture holds: the decoder wrote past its bitmap.
    ZelImage image;
    EXPECT_FALSE(image.Load(AV_TEST_DATA_DIR "/robustness/run_past_the_picture.tga"));
    EXPECT_EQ(image.GetPixels(), nullptr);
}

namespace
{
// Damaged copies of the robustness runs' tree (a trunk, branches and leaf meshes) read by the
// document and computed, as the runs do.
class MendedTreeFileFaults : public CTrunkAndBranchesTest
{
protected:
    CGenerator* LoadAndCompute(const char* szName, std::string* pText = nullptr)
    {
        const QString strPath = QStringLiteral(AV_TEST_DATA_DIR "/robustness/") + QLatin1String(szName);
        EXPECT_TRUE(m_document.LoadModel(strPath, false));
        EXPECT_TRUE(m_document.GetModel().ComputeHeadless(0));
        const std::string strText = m_app.TakeText();
        if (pText != nullptr)
            *pText = strText;
        // The file's generators: the tree, the trunks, the branches on them and the leaves.
        const std::vector<CGenerator*>& apGenerators = m_document.GetModel().GetGenerators();
        for (CGenerator* pGenerator : apGenerators)
            EXPECT_TRUE(pGenerator->IsComputed());
        return apGenerators.size() == 4 ? apGenerators[2] : nullptr;
    }
};
} // namespace

TEST_F(MendedTreeFileFaults, NonFiniteSpineTurbulenceGivesFiniteSpines)
{
    // The branches' "Spine:Noise:Early:Turbulence" reads -inf: the spine noise indexed its table
    // with the integer of NaN and crashed.
    CGenerator* pBranches = LoadAndCompute("infinite_turbulence.avp");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_FALSE(pBranches->GetNodes().empty());
    for (const CNode* pNode : pBranches->GetNodes())
    {
        std::vector<SVector3> aPoints;
        pNode->GetSpinePolyline(aPoints);
        ASSERT_FALSE(aPoints.empty());
        for (const SVector3& point : aPoints)
            ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
    }
}

TEST_F(MendedTreeFileFaults, AGeneratorOfAFarLaterPassStillComputes)
{
    // The branches ask for pass 2147483647 (the property keeps 2^30): the compute counted every
    // pass up to it, a billion rounds over the waiting generators, a minute under the sanitizers.
    CGenerator* pBranches = LoadAndCompute("last_possible_pass.avp");
    ASSERT_NE(pBranches, nullptr);
    EXPECT_GT(pBranches->GetPassLimit(), 1000000000);
    EXPECT_FALSE(pBranches->GetNodes().empty());
}

TEST_F(MendedTreeFileFaults, AHugeNumberOfChildrenIsBounded)
{
    // The leaves' "Generation:Absolute:Number" has a variance of 1e20: one trunk asked for two
    // billion leaves, placed one by one until memory ran out.
    LoadAndCompute("unbounded_children.avp");
    const std::vector<CGenerator*>& apGenerators = m_document.GetModel().GetGenerators();
    ASSERT_EQ(apGenerators.size(), 4u);
    ASSERT_EQ(apGenerators[1]->GetNodes().size(), 1u);
    EXPECT_LE(apGenerators[3]->GetNodes().size(), std::size_t(knMaxChildrenPerParent));
}

TEST_F(MendedTreeFileFaults, BranchSkinsStayWithinTheTreesBudget)
{
    // Each count keeps within its own limit, but together they asked for more memory than a
    // machine has: the branches' "Generation:Absolute:Number" reads 18446744073709551615 (100,000
    // skinned branches, 19 GB), a point of "Segments:Radial:Absolute" reads 3.4e38 (a render
    // batch of 1.8 GB), "Shape:Radius" reads 4294967295 (one skin of 17.5 GB).
    for (const char* szName : {"many_skinned_branches.avp", "huge_radial_segments.avp", "huge_radius.avp"})
    {
        SCOPED_TRACE(szName);
        std::string strText;
        CGenerator* pBranches = LoadAndCompute(szName, &strText);
        ASSERT_NE(pBranches, nullptr);
        constexpr std::uint64_t kuVertexBytes = sizeof(SMeshVertex) + sizeof(SMeshVertexExtra);
        std::uint64_t uiBytes = 0;
        std::size_t nBare = 0;
        std::vector<SSkinMesh*> apParts;
        for (CNode* pNode : pBranches->GetNodes())
        {
            apParts.clear();
            pNode->CollectRenderParts(apParts);
            std::uint64_t uiNodeBytes = 0;
            for (const SSkinMesh* pPart : apParts)
                if (pPart != nullptr)
                    uiNodeBytes += std::uint64_t(pPart->m_uiNumVertices) * kuVertexBytes;
            uiBytes += uiNodeBytes;
            nBare += uiNodeBytes == 0 ? 1 : 0;
        }
        EXPECT_LE(uiBytes, CTreeModel::knMaxSkinBytes);
        EXPECT_GT(nBare, 0u);
        EXPECT_NE(strText.find("the branches beyond that have no skin"), std::string::npos) << strText;
    }
}

TEST_F(MendedTreeFileFaults, ATreeHoldsABoundedNumberOfNodes)
{
    // The trunks' "Generation:Absolute:Number" has a variance of 4294967295: each parent's limit
    // gave 100,000 trunks, and each trunk its branches and leaves, 10.5 GB in all.
    std::string strText;
    LoadAndCompute("many_trunks.avp", &strText);
    const CTreeModel& model = m_document.GetModel();
    EXPECT_LE(model.CountNodes(), CTreeModel::knMaxNodes);
    ASSERT_EQ(model.GetGenerators().size(), 4u);
    EXPECT_GT(model.GetGenerators()[1]->GetNodes().size(), 1000u);
    EXPECT_NE(strText.find("no more were placed"), std::string::npos) << strText;
}
