#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/RenderRowTriangles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Triangles in every generator's first render row.
std::uint64_t DeferredRowsTriangles(const CTreeModel& model)
{
    std::uint64_t uTriangles = 0;
    for (const CGenerator* pGenerator : model.GetComputeOrder())
        uTriangles += RenderRowTriangles(*pGenerator, 0);
    return uTriangles;
}
} // namespace

// A headless run copies nothing into render buffers until something draws; the first draw's
// refresh rebuilds them in full, as a windowed compute would have made them.
TEST_F(CTrunkAndBranchesTest, HeadlessComputeFillsRenderRowsOnlyWhenADrawAsks)
{
    ASSERT_NE(AddLeaves(QStringLiteral("Leaf Mesh"), 4.0f, 40), nullptr);
    CTreeModel& model = m_document.GetModel();
    ASSERT_TRUE(RecomputeAll());
    const std::uint64_t uBefore = DeferredRowsTriangles(model);
    ASSERT_GT(uBefore, 0u);

    m_app.SetHeadless(true);
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 6.0f));
    ASSERT_TRUE(RecomputeAll());
    EXPECT_EQ(DeferredRowsTriangles(model), uBefore) << "the computed tree was copied for drawing";
    model.RefreshPendingRenderRows();
    const std::uint64_t uAfter = DeferredRowsTriangles(model);
    EXPECT_GT(uAfter, uBefore);

    m_app.SetHeadless(false);
    ASSERT_TRUE(RecomputeAll());
    EXPECT_EQ(DeferredRowsTriangles(model), uAfter);
}

// A branch deleted in node editing goes from the drawn tree with the twigs that grow on it: the
// deletion asks for the compute that regrows the branches, and the twigs' rows are filled again
// without the nodes their deleted parent now hides.
TEST_F(CTrunkAndBranchesTest, ADeletedNodeAndWhatGrowsOnItAreNoLongerDrawn)
{
    CTreeModel& model = m_document.GetModel();
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 5.0f));
    CGenerator* pTwigs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), m_pBranches, 3, 50));
    ASSERT_NE(pTwigs, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pTwigs, u"Generation:Absolute:Number", 3.0f));
    ASSERT_NO_FATAL_FAILURE(SetBarkRow(pTwigs));
    ASSERT_TRUE(RecomputeAll());
    model.RefreshPendingRenderRows();
    const std::uint64_t uBranches = RenderRowTriangles(*m_pBranches, 0);
    const std::uint64_t uTwigs = RenderRowTriangles(*pTwigs, 0);
    ASSERT_GT(uTwigs, 0u);

    m_app.m_nEditingMode = 1;
    CNode* pBranch = m_pBranches->GetNodes().front();
    std::uint64_t uOnBranch = 0;
    std::vector<SSkinMesh*> apParts;
    for (CNode* pTwig : pTwigs->GetNodes())
        if (pTwig != nullptr && pTwig->GetParentNode() == pBranch)
        {
            apParts.clear();
            pTwig->CollectRenderParts(apParts);
            for (const SSkinMesh* pPart : apParts)
                uOnBranch += pPart != nullptr ? pPart->GetTriangleCount() : 0;
        }
    ASSERT_GT(uOnBranch, 0u);
    pBranch->SetSelected(true);
    model.DeleteSelectedObjects();
    EXPECT_TRUE(model.NeedsCompute());
    // The update steps of the draws that follow.
    for (int i = 0; i < 50 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        model.ContinueCompute(nullptr);
    model.RefreshPendingRenderRows();
    EXPECT_LT(RenderRowTriangles(*m_pBranches, 0), uBranches);
    EXPECT_EQ(RenderRowTriangles(*pTwigs, 0), uTwigs - uOnBranch);
    EXPECT_EQ(pTwigs->CountPolygons(true), uTwigs - uOnBranch);
}
