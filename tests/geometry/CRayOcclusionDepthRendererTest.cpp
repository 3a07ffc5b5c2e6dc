#include "geometry/CRayOcclusionDepthRenderer.h"

#include "framework/SBox.h"
#include "geometry/CAmbientOcclusion.h"
#include "mesh/CTreeBuffer.h"
#include "model/generators/CGenerator.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The default-quality canvas of the sample's 64 views, cast on nThreads threads.
std::vector<float> CastCanvas(CTreeModel& model, int nThreads)
{
    const CAmbientOcclusion::SKindSettings settings = CAmbientOcclusion::GetKindSettings(1);
    SBox box;
    model.GetBoundingBox(box);
    SVector3 vMinimum, vSize;
    if (!CAmbientOcclusion::ExtendBox(box, settings.m_nGrid, vMinimum, vSize))
        return {};
    const int nPerRow = settings.m_nCanvas / settings.m_nTile;
    const std::vector<SOcclusionView> aViews = CAmbientOcclusion::BuildViews(1, nPerRow * nPerRow, vMinimum, vSize);
    std::vector<float> afDepth(std::size_t(settings.m_nCanvas) * std::size_t(settings.m_nCanvas), 1.0f);
    const int nSaved = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    CRayOcclusionDepthRenderer renderer(model);
    const bool bCast =
        renderer.RenderOcclusionDepth(aViews, 0, int(aViews.size()), settings.m_nCanvas, settings.m_nTile, afDepth);
    omp_set_num_threads(nSaved);
    return bCast ? afDepth : std::vector<float>();
}

// The hazel computed headless, its volumes cast by rays; null when it could not be had.
const CAmbientOcclusion* CastHazel(SSampleTree& tree)
{
    if (!tree.Load("Learning/Hazel.avp"))
        return nullptr;
    CRayOcclusionDepthRenderer::AttachTo(tree.Model());
    if (!tree.Model().ComputeHeadless(0))
        return nullptr;
    return dynamic_cast<const CAmbientOcclusion*>(tree.Model().GetAmbientOcclusion());
}

} // namespace

// The same canvas, byte for byte, whatever the number of threads; the tree fills part of it.
TEST(CRayOcclusionDepthRenderer, CanvasIsTheSameOnOneAndEightThreads)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("VFX/Oak.avp"));
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    const std::vector<float> afOne = CastCanvas(tree.Model(), 1);
    const std::vector<float> afEight = CastCanvas(tree.Model(), 8);
    ASSERT_FALSE(afOne.empty()) << "nothing was cast";
    ASSERT_EQ(afOne.size(), afEight.size());
    EXPECT_EQ(std::memcmp(afOne.data(), afEight.data(), afOne.size() * sizeof(float)), 0);
    std::size_t uTree = 0;
    for (float f : afOne)
    {
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        uTree += f < 1.0f ? 1 : 0;
    }
    EXPECT_GT(uTree, afOne.size() / 10);
    EXPECT_LT(uTree, afOne.size());
}

// A headless compute leaves its render rows for a first draw: the cast reads the skins the rows
// would copy and fills no row, and casts the canvas the filled rows cast, byte for byte (batched
// leaves, zones, quads, cut-outs and levels of detail among the samples).
TEST(CRayOcclusionDepthRenderer, HeadlessCastReadsTheSkinsTheRowsWouldCopy)
{
    for (const char* pSample : {"VFX/Oak.avp", "Learning/Ground_zones.avp", "VFX/Coconut_palm.avp", "Games/Linden.avp",
                                "Learning/Stump_shoots.avp"})
    {
        SSampleTree tree;
        // As the command line runs: no window will ever draw the rows.
        tree.m_app.SetHeadless(true);
        ASSERT_TRUE(tree.Load(pSample)) << pSample;
        CTreeModel& model = tree.Model();
        ASSERT_TRUE(model.ComputeHeadless(0)) << pSample;
        const std::vector<float> afSkins = CastCanvas(model, 4);
        ASSERT_FALSE(afSkins.empty()) << pSample << ": nothing was cast";
        std::size_t uDeferred = 0;
        for (CGenerator* pGenerator : model.GetComputeOrder())
        {
            uDeferred += pGenerator->AreRenderRowsDeferred() ? 1 : 0;
            for (const CGenerator::RenderRow& row : pGenerator->GetRenderRows())
                for (const CGenerator::RenderBucket& bucket : row)
                    for (const auto& [key, pBatch] : bucket)
                        EXPECT_FALSE(pBatch && pBatch->HasGeometry()) << pSample << ": a render row was filled";
        }
        EXPECT_GT(uDeferred, 0u) << pSample;

        // What the first draw fills, and what the cast then reads.
        model.RefreshPendingRenderRows();
        std::size_t uFilled = 0;
        for (CGenerator* pGenerator : model.GetComputeOrder())
        {
            EXPECT_FALSE(pGenerator->AreRenderRowsDeferred()) << pSample;
            pGenerator->ForEachDrawnBuffer(0, [&uFilled](CTreeBuffer* pBuffer, bool, std::int32_t, std::int32_t) {
                uFilled += pBuffer != nullptr && pBuffer->HasGeometry() ? 1 : 0;
            });
        }
        EXPECT_GT(uFilled, 0u) << pSample;
        const std::vector<float> afBuffers = CastCanvas(model, 4);
        ASSERT_EQ(afSkins.size(), afBuffers.size()) << pSample;
        EXPECT_EQ(std::memcmp(afSkins.data(), afBuffers.data(), afSkins.size() * sizeof(float)), 0) << pSample;
    }
}

// Without a display the model's occlusion is cast: the volume darkens the crown's inside.
TEST(CRayOcclusionDepthRenderer, HeadlessModelComputesItsVolume)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    CRayOcclusionDepthRenderer::AttachTo(model);
    ASSERT_TRUE(model.ComputeHeadless(0));
    ASSERT_TRUE(model.ComputeAmbientOcclusion(1));
    const auto* pOcclusion = dynamic_cast<const CAmbientOcclusion*>(model.GetAmbientOcclusion());
    ASSERT_NE(pOcclusion, nullptr);
    const SAmbientOcclusionVolume& volume = pOcclusion->GetVolume(1);
    ASSERT_FALSE(volume.IsEmpty());
    SBox box;
    model.GetBoundingBox(box);
    const SVector3 vCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const float fInside = volume.Sample(SVector3(vCentre.x, vCentre.y, box.m_vecMin.z + 0.3f * (box.m_vecMax.z - box.m_vecMin.z)));
    const float fTop = volume.Sample(SVector3(vCentre.x, vCentre.y, box.m_vecMax.z));
    EXPECT_LT(fInside + 0.2f, fTop) << "inside " << fInside << ", top " << fTop;
}

// Views outside the canvas or a canvas of the wrong size draw nothing.
TEST(CRayOcclusionDepthRenderer, RefusesViewsTheCanvasCannotHold)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    CRayOcclusionDepthRenderer renderer(tree.Model());
    const std::vector<SOcclusionView> aViews =
        CAmbientOcclusion::BuildViews(1, 4, SVector3(-1.0f, -1.0f, 0.0f), SVector3(2.0f, 2.0f, 2.0f));
    std::vector<float> afDepth(128 * 128, 1.0f);
    EXPECT_FALSE(renderer.RenderOcclusionDepth(aViews, 4, 1, 128, 64, afDepth));
    EXPECT_FALSE(renderer.RenderOcclusionDepth(aViews, 0, 1, 128, 0, afDepth));
    std::vector<float> afSmall(16, 1.0f);
    EXPECT_FALSE(renderer.RenderOcclusionDepth(aViews, 0, 1, 128, 64, afSmall));
    EXPECT_TRUE(renderer.RenderOcclusionDepth(aViews, 0, 4, 128, 64, afDepth));
}

// A computation in steps, as the tree window runs it on one thread, ends in the volume of one call
// on eight, byte for byte; until its last step the volume computed before stays as it was.
TEST(CRayOcclusionDepthRenderer, VolumeInStepsIsTheVolumeOfOneCall)
{
    SSampleTree tree;
    const CAmbientOcclusion* pOcclusion = CastHazel(tree);
    ASSERT_NE(pOcclusion, nullptr);
    CTreeModel& model = tree.Model();
    const int nSaved = omp_get_max_threads();
    omp_set_num_threads(8);
    ASSERT_TRUE(model.ComputeAmbientOcclusion(2));
    const SAmbientOcclusionVolume whole = pOcclusion->GetVolume(1);
    ASSERT_TRUE(model.ComputeAmbientOcclusion(1));
    ASSERT_EQ(pOcclusion->GetVolume(1).m_nGridSize, 32);

    omp_set_num_threads(1);
    ASSERT_TRUE(model.BeginAmbientOcclusion(2));
    int nBuildSteps = 0;
    float fDone = 0.0f;
    for (int nStep = 0; nStep < 1000 && fDone < 1.0f;)
    {
        const float fBefore = fDone;
        fDone = model.ContinueAmbientOcclusion(4);
        ASSERT_GE(fDone, fBefore) << "step " << nStep;
        // Steps that only found the scene still building drew nothing.
        if (pOcclusion->IsComputeWaiting())
            continue;
        ++nStep;
        // Past the 64 views of 65 shares: the cells.
        if (fDone > 64.0f / 65.0f && fDone < 1.0f)
        {
            ++nBuildSteps;
            EXPECT_EQ(pOcclusion->GetVolume(1).m_nGridSize, 32) << "a volume half built was shown";
        }
    }
    omp_set_num_threads(nSaved);
    ASSERT_EQ(fDone, 1.0f);
    EXPECT_GE(nBuildSteps, 2) << "the cells were not spread over steps";
    const SAmbientOcclusionVolume& stepped = pOcclusion->GetVolume(1);
    ASSERT_EQ(stepped.m_nGridSize, 64);
    ASSERT_EQ(stepped.m_aCells.size(), whole.m_aCells.size());
    EXPECT_EQ(std::memcmp(stepped.m_aCells.data(), whole.m_aCells.data(), whole.m_aCells.size() * sizeof(whole.m_aCells[0])), 0);
}

// The tree window's steps never wait for the ray tracer's index: the first step copies the batches
// and hands the build to a worker, the steps until it is done answer "not ready" at once, and the
// volume is still the one call's, byte for byte, in views and in parts of views.
TEST(CRayOcclusionDepthRenderer, StepsWhileTheSceneBuildsAnswerNotReady)
{
    SSampleTree tree;
    const CAmbientOcclusion* pOcclusion = CastHazel(tree);
    ASSERT_NE(pOcclusion, nullptr);
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeAmbientOcclusion(1));
    const SAmbientOcclusionVolume whole = pOcclusion->GetVolume(1);
    ASSERT_EQ(whole.m_nGridSize, 32);

    for (const int nParts : {1, 4})
    {
        model.ClearAmbientOcclusion();
        ASSERT_TRUE(model.BeginAmbientOcclusion(1));
        int nNotReady = 0;
        int nSteps = 0;
        bool bFirst = true;
        float fDone = 0.0f;
        while (nSteps < 1000 && fDone >= 0.0f && fDone < 1.0f)
        {
            fDone = model.ContinueAmbientOcclusion(8, nParts);
            if (bFirst)
            {
                EXPECT_TRUE(pOcclusion->IsComputeWaiting()) << "the first step waited for the build";
                EXPECT_EQ(fDone, 0.0f);
                bFirst = false;
            }
            if (pOcclusion->IsComputeWaiting())
                ++nNotReady;
            else
                ++nSteps;
        }
        ASSERT_EQ(fDone, 1.0f) << nParts << " parts";
        EXPECT_GE(nNotReady, 1);
        const SAmbientOcclusionVolume& stepped = pOcclusion->GetVolume(1);
        ASSERT_EQ(stepped.m_aCells.size(), whole.m_aCells.size());
        EXPECT_EQ(std::memcmp(stepped.m_aCells.data(), whole.m_aCells.data(),
                              whole.m_aCells.size() * sizeof(whole.m_aCells[0])),
                  0)
            << nParts << " parts";
    }
}

// Escape while the scene builds, a new computation begun at once, and the window closed while
// that one's build still runs: the builds own their copies and end before the model goes.
TEST(CRayOcclusionDepthRenderer, ComputationGivenUpWhileItsSceneBuilds)
{
    auto pTree = std::make_unique<SSampleTree>();
    const CAmbientOcclusion* pOcclusion = CastHazel(*pTree);
    ASSERT_NE(pOcclusion, nullptr);
    CTreeModel& model = pTree->Model();
    ASSERT_TRUE(model.BeginAmbientOcclusion(1));
    EXPECT_EQ(model.ContinueAmbientOcclusion(8), 0.0f);
    EXPECT_TRUE(pOcclusion->IsComputeWaiting());
    // The next one begins at once: the first build goes on beside it.
    ASSERT_TRUE(model.BeginAmbientOcclusion(1));
    EXPECT_EQ(model.ContinueAmbientOcclusion(8), 0.0f);
    EXPECT_TRUE(pOcclusion->IsComputeWaiting());
    // The batches refilled and the tree let go while both builds may still run.
    ASSERT_TRUE(model.ComputeHeadless(0));
    pTree.reset();
}
