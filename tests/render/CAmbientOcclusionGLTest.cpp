#include "render/COcclusionDepthRenderer.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "geometry/CAmbientOcclusion.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SExportVertex.h"
#include "geometry/SGeometryNode.h"
#include "mesh/CTreeBuffer.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/CubeMeshAsset.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{

std::vector<CTreeBuffer*> OcclusionTestBuffers(const CTreeModel& model)
{
    std::vector<CTreeBuffer*> apBuffers;
    std::vector<std::int32_t> anMaterials;
    std::vector<bool> abLeaves;
    for (const CGenerator* pGenerator : model.GetGenerators())
        pGenerator->GatherGeometry(apBuffers, anMaterials, abLeaves);
    return apBuffers;
}

} // namespace

// The sample's crown: darker inside than at its top, in the volume, in the render vertices and in
// the nodes' exposure that levels of detail rank by; clearing gives every vertex 1 again.
TEST(CAmbientOcclusion, CrownIsDarkerInsideThanAtItsRim)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SSampleTree tree;
    tree.m_app.SetOpenGLAllowed(true);
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));
    // As in a tree window: the model's own renderer, its programs built once.
    CModelRenderer renderer(model);
    model.LoadShaders();
    SBox box;
    model.GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    const SVector3 vCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const SVector3 vTop(vCentre.x, vCentre.y, box.m_vecMax.z);
    // Under the crown, above the stems' base.
    const SVector3 vUnder(vCentre.x, vCentre.y, box.m_vecMin.z + 0.3f * (box.m_vecMax.z - box.m_vecMin.z));

    // Without volumes: open everywhere, and exposure 0 to rank by.
    EXPECT_EQ(model.SampleAmbientOcclusion(vCentre), 1.0f);
    COcclusionDepthRenderer::AttachTo(model);
    EXPECT_EQ(model.SampleAmbientOcclusion(vCentre), 1.0f) << "an empty volume answers 1";

    // A small cube under the crown that darkens the tree as an occluder; its own mesh is shaded too.
    CAssets* pAssets = model.GetAssets();
    ASSERT_NE(pAssets, nullptr);
    AddCubeMeshAsset(*pAssets, "Occluder cube", 901, 0.03f * (box.m_vecMax.z - box.m_vecMin.z));
    model.OnMeshAssetsChanged(false, false);
    CForceObject* pOccluder = model.CreateForce(CForceObject::knTypeGeometry);
    ASSERT_NE(pOccluder, nullptr);
    pOccluder->FindProperty(u"Mesh:Mesh")->SetInt(901);
    pOccluder->FindProperty(u"Mesh:Ambient occluder")->SetBool(true);
    pOccluder->SetTranslation(vUnder);

    ASSERT_TRUE(model.ComputeAmbientOcclusion(1));
    model.ApplyAmbientOcclusion();
    EXPECT_EQ(model.SampleAmbientOcclusion(vCentre), 1.0f) << "point samples read the whole-sphere volume only";
    ASSERT_FALSE(pOccluder->GetMeshLods().empty());
    const SSkinMesh& occluderMesh = *pOccluder->GetMeshLods()[0]->m_pSkin;
    ASSERT_EQ(occluderMesh.m_uiNumVertices, 8u);
    int nShadedCorners = 0;
    for (std::uint32_t v = 0; v < occluderMesh.m_uiNumVertices; ++v)
    {
        EXPECT_GE(occluderMesh.m_pVertices[v].m_fPositionW, 0.0f);
        nShadedCorners += occluderMesh.m_pVertices[v].m_fPositionW < 0.9f ? 1 : 0;
    }
    EXPECT_GT(nShadedCorners, 0) << "the occluder's corners under the crown are shaded";
    const auto* pOcclusion = dynamic_cast<const CAmbientOcclusion*>(model.GetAmbientOcclusion());
    ASSERT_NE(pOcclusion, nullptr);
    const SAmbientOcclusionVolume& volume = pOcclusion->GetVolume(1);
    const float fInside = volume.Sample(vUnder);
    const float fTop = volume.Sample(vTop);
    EXPECT_GT(fInside, 0.0f);
    EXPECT_LT(fInside + 0.2f, fTop) << "inside " << fInside << ", top " << fTop;
    EXPECT_LE(fTop, 1.0f);

    // In steps, as the tree window draws it: the same volume, its share of views growing.
    const std::vector<std::array<float, 4>> aOneShot = volume.m_aCells;
    ASSERT_TRUE(model.BeginAmbientOcclusion(1));
    float fShare = 0.0f;
    int nSteps = 0;
    while (fShare < 1.0f && nSteps < 64)
    {
        const float fNext = model.ContinueAmbientOcclusion(5);
        ASSERT_GT(fNext, fShare);
        fShare = fNext;
        ++nSteps;
    }
    // 64 views five at a time, then the volume's build.
    EXPECT_EQ(nSteps, 14);
    EXPECT_TRUE(volume.m_aCells == aOneShot);
    EXPECT_LT(model.ContinueAmbientOcclusion(5), 0.0f) << "nothing left to draw";

    // Each view a share of its batches per step, as the window draws a big tree: the same volume
    // to the bit, also when the count of parts changes between views and a whole view comes between.
    ASSERT_TRUE(model.BeginAmbientOcclusion(1));
    fShare = 0.0f;
    nSteps = 0;
    for (const int nParts : {3, 3, 3, 2, 1, 1, 7, 7})
    {
        const float fNext = model.ContinueAmbientOcclusion(1, nParts);
        ASSERT_GT(fNext, fShare) << nParts;
        ASSERT_LT(fNext, 1.0f);
        fShare = fNext;
    }
    EXPECT_NEAR(fShare, (3.0f + 2.0f / 7.0f) / 65.0f, 1e-5f)
        << "a view in 3 parts, one begun in 2 that ends in 2, a whole one and 2 parts of 7";
    while (fShare < 1.0f && nSteps < 2000)
    {
        const float fNext = model.ContinueAmbientOcclusion(1, 5);
        ASSERT_GT(fNext, fShare);
        fShare = fNext;
        ++nSteps;
    }
    EXPECT_TRUE(volume.m_aCells == aOneShot);

    // An export shades its vertices from the same volume.
    {
        CTreeGeometry geometry(model, SExportOptions());
        model.PrepareForExport(geometry);
        ASSERT_TRUE(geometry.BuildMaterials(nullptr));
        geometry.BuildLods();
        int nExported = 0;
        int nDark = 0;
        std::vector<const SGeometryNode*> apNodes = {&geometry.m_sRoot};
        while (!apNodes.empty())
        {
            const SGeometryNode* pNode = apNodes.back();
            apNodes.pop_back();
            apNodes.insert(apNodes.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
            for (const SExportVertex& v : pNode->m_aVertices)
            {
                ++nExported;
                nDark += v.m_fAmbientOcclusion < 0.8f ? 1 : 0;
            }
        }
        EXPECT_GT(nDark, nExported / 20) << nDark << " of " << nExported;
    }

    const std::vector<CTreeBuffer*> apBuffers = OcclusionTestBuffers(model);
    ASSERT_FALSE(apBuffers.empty());
    std::vector<std::pair<float, float>> aByHeight;
    double dSum = 0.0;
    for (const CTreeBuffer* pBuffer : apBuffers)
        for (const SMeshVertex& v : pBuffer->GetVertices())
        {
            // Openness at the vertex, times how much the vertex faces the directions it is seen from.
            const SVector3 vOffset(v.m_vecNormal.x * volume.m_vSize.x, v.m_vecNormal.y * volume.m_vSize.y,
                                   v.m_vecNormal.z * volume.m_vSize.z);
            const float fOpen = volume.Sample(v.m_vecPosition + vOffset / 128.0f);
            ASSERT_GE(v.m_fPositionW, 0.0f);
            ASSERT_LE(v.m_fPositionW, fOpen + 1e-4f);
            aByHeight.emplace_back(-v.m_vecPosition.z, v.m_fPositionW);
            dSum += v.m_fPositionW;
        }
    std::sort(aByHeight.begin(), aByHeight.end());
    const std::size_t uTop = aByHeight.size() / 20;
    double dTop = 0.0;
    for (std::size_t i = 0; i < uTop; ++i)
        dTop += aByHeight[i].second;
    EXPECT_GT(dTop / double(uTop), dSum / double(aByHeight.size()) + 0.02) << "the crown's top is not the brightest";
    EXPECT_LT(aByHeight.back().second, 1.0f);

    // Building levels of detail renders the default-quality volume they rank nodes by: the most
    // exposed node lies higher than the least exposed.
    model.SetLodSettings(true, 2, model.GetLodCurves(), model.GetLodGrowScale(), model.GetLodLeafSeed(),
                         model.GetLodLeafJumble());
    model.BuildLodGeometry(true);
    ASSERT_FALSE(pOcclusion->GetVolume(0).IsEmpty());
    float fLeastMean = 2.0f;
    float fMostMean = -1.0f;
    float fLeastZ = 0.0f;
    float fMostZ = 0.0f;
    for (const CGenerator* pGenerator : model.GetGenerators())
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode->LodKind() < 0 || pNode->LodKind() > 3)
                continue;
            std::vector<SSkinMesh*> apParts;
            pNode->CollectLodParts(0, apParts);
            SAmbientOcclusionStats stats;
            model.ComputeAmbientOcclusionStats(stats, apParts);
            if (stats.m_fMean < 0.0f)
                continue;
            EXPECT_LE(stats.m_fMinimum, stats.m_fMean);
            EXPECT_GE(stats.m_fMaximum, stats.m_fMean);
            if (stats.m_fMean < fLeastMean)
            {
                fLeastMean = stats.m_fMean;
                fLeastZ = stats.m_vecCentre.z;
            }
            if (stats.m_fMean > fMostMean)
            {
                fMostMean = stats.m_fMean;
                fMostZ = stats.m_vecCentre.z;
            }
        }
    ASSERT_GT(fMostMean, 0.0f) << "no node measured";
    EXPECT_GT(fMostMean - fLeastMean, 0.2f);
    EXPECT_GT(fMostZ, fLeastZ);

    model.ClearAmbientOcclusion();
    for (const CTreeBuffer* pBuffer : OcclusionTestBuffers(model))
        for (const SMeshVertex& v : pBuffer->GetVertices())
            ASSERT_EQ(v.m_fPositionW, 1.0f);
    for (std::uint32_t v = 0; v < occluderMesh.m_uiNumVertices; ++v)
        ASSERT_EQ(occluderMesh.m_pVertices[v].m_fPositionW, 1.0f);
}
