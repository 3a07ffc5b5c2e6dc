#include "geometry/CRayOcclusionDepthRenderer.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "geometry/CAmbientOcclusion.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "render/COcclusionDepthRenderer.h"
#include "render/COffscreenGLContext.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/CubeMeshAsset.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// Every render vertex's and force mesh vertex's occlusion value, in gathering order.
std::vector<float> ShadedValues(const CTreeModel& model)
{
    std::vector<float> afValues;
    std::vector<CTreeBuffer*> apBuffers;
    std::vector<std::int32_t> anMaterials;
    std::vector<bool> abLeaves;
    for (const CGenerator* pGenerator : model.GetGenerators())
        pGenerator->GatherGeometry(apBuffers, anMaterials, abLeaves);
    for (const CTreeBuffer* pBuffer : apBuffers)
        for (const SMeshVertex& v : pBuffer->GetVertices())
            afValues.push_back(v.m_fPositionW);
    for (CForceObject* pForce : model.GetForces())
    {
        SMatrix4x4 matWorld;
        if (const SSkinMesh* pMesh = pForce->GetModelMesh(matWorld))
            for (std::uint32_t v = 0; v < pMesh->m_uiNumVertices; ++v)
                afValues.push_back(pMesh->m_pVertices[v].m_fPositionW);
    }
    return afValues;
}

struct SDepthCase
{
    const char* m_szSample;
    // No installed sample has a geometry force: a cube under the crown stands in as an occluder.
    bool m_bOccluder = false;
};

class CRayOcclusionDepthAgainstGL : public ::testing::TestWithParam<SDepthCase>
{
};

} // namespace

// The cast depth views of a real sample against the ones the graphics card draws, pixel by pixel,
// and the shaded vertices of the whole default-quality computation from each.
TEST_P(CRayOcclusionDepthAgainstGL, MatchesTheDrawnDepthAndShading)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SSampleTree tree;
    tree.m_app.SetOpenGLAllowed(true);
    ASSERT_TRUE(tree.Load(GetParam().m_szSample));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));
    SBox box;
    model.GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    if (GetParam().m_bOccluder)
    {
        CAssets* pAssets = model.GetAssets();
        ASSERT_NE(pAssets, nullptr);
        const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
        AddCubeMeshAsset(*pAssets, "Occluder cube", 901, 0.08f * fHeight);
        model.OnMeshAssetsChanged(false, false);
        CForceObject* pOccluder = model.CreateForce(CForceObject::knTypeGeometry);
        ASSERT_NE(pOccluder, nullptr);
        pOccluder->FindProperty(u"Mesh:Mesh")->SetInt(901);
        pOccluder->FindProperty(u"Mesh:Ambient occluder")->SetBool(true);
        const SVector3 vCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
        pOccluder->SetTranslation(SVector3(vCentre.x, vCentre.y, box.m_vecMin.z + 0.3f * fHeight));
        SMatrix4x4 matWorld;
        ASSERT_NE(pOccluder->GetModelMesh(matWorld), nullptr);
    }

    const CAmbientOcclusion::SKindSettings settings = CAmbientOcclusion::GetKindSettings(1);
    SVector3 vMinimum, vSize;
    ASSERT_TRUE(CAmbientOcclusion::ExtendBox(box, settings.m_nGrid, vMinimum, vSize));
    const int nPerRow = settings.m_nCanvas / settings.m_nTile;
    const std::vector<SOcclusionView> aViews = CAmbientOcclusion::BuildViews(1, nPerRow * nPerRow, vMinimum, vSize);
    const std::size_t uPixels = std::size_t(settings.m_nCanvas) * std::size_t(settings.m_nCanvas);

    std::vector<float> afDrawn(uPixels, 1.0f);
    std::vector<float> afCast(uPixels, 1.0f);
    COcclusionDepthRenderer drawn(model);
    ASSERT_TRUE(drawn.RenderOcclusionDepth(aViews, 0, int(aViews.size()), settings.m_nCanvas, settings.m_nTile, afDrawn));
    CRayOcclusionDepthRenderer cast(model);
    // In steps, as the tree window asks: the scene is kept between them.
    for (int v = 0; v < int(aViews.size()); v += 5)
        ASSERT_TRUE(cast.RenderOcclusionDepth(aViews, v, 5, settings.m_nCanvas, settings.m_nTile, afCast));

    std::size_t uGeometry = 0;
    std::size_t uAgreeing = 0;
    double dLargest = 0.0;
    for (std::size_t p = 0; p < uPixels; ++p)
    {
        const double d = std::fabs(double(afDrawn[p]) - double(afCast[p]));
        uGeometry += afDrawn[p] < 1.0f || afCast[p] < 1.0f ? 1 : 0;
        uAgreeing += d <= 1e-3 ? 1 : 0;
        dLargest = std::max(dLargest, d);
    }
    ASSERT_GT(uGeometry, uPixels / 10) << "the views show little of the tree";
    const double dShare = double(uAgreeing) / double(uPixels);
    // Of the pixels where either shows the tree.
    const double dTreeShare = 1.0 - double(uPixels - uAgreeing) / double(uGeometry);
    std::printf("%s: %.4f of all pixels and %.4f of the tree's within 1e-3, largest difference %.4f\n",
                GetParam().m_szSample, dShare, dTreeShare, dLargest);
    // Measured 0.9993 to 0.9998 and 0.9974 to 0.9989: what differs are single pixels where an edge
    // passes through the pixel's centre, or a cut-out's alpha lies within rounding of one half.
    EXPECT_GE(dShare, 0.998);
    EXPECT_GE(dTreeShare, 0.99);

    // The whole computation and the bake into the vertices, from each.
    COcclusionDepthRenderer::AttachTo(model);
    ASSERT_TRUE(model.ComputeAmbientOcclusion(1));
    model.ApplyAmbientOcclusion();
    const std::vector<float> afFromDrawn = ShadedValues(model);
    CRayOcclusionDepthRenderer::AttachTo(model);
    ASSERT_TRUE(model.ComputeAmbientOcclusion(1));
    model.ApplyAmbientOcclusion();
    const std::vector<float> afFromCast = ShadedValues(model);
    ASSERT_EQ(afFromDrawn.size(), afFromCast.size());
    ASSERT_FALSE(afFromDrawn.empty());
    double dSum = 0.0;
    double dWorst = 0.0;
    for (std::size_t i = 0; i < afFromDrawn.size(); ++i)
    {
        const double d = std::fabs(double(afFromDrawn[i]) - double(afFromCast[i]));
        dSum += d;
        dWorst = std::max(dWorst, d);
    }
    const double dMean = dSum / double(afFromDrawn.size());
    std::printf("%s: shaded vertices differ by %.5f on average, %.4f at most\n", GetParam().m_szSample, dMean, dWorst);
    // Measured at most 0.0006 on average and 0.011 at worst: those pixels move a few cells' share
    // of visible views by one in 64.
    EXPECT_LT(dMean, 0.002);
    EXPECT_LT(dWorst, 0.03);
}

INSTANTIATE_TEST_SUITE_P(InstalledSamples, CRayOcclusionDepthAgainstGL,
                         ::testing::Values(SDepthCase{"VFX/Oak.avp"}, SDepthCase{"Games/Linden.avp"},
                                           SDepthCase{"Learning/Hazel.avp", true}));
