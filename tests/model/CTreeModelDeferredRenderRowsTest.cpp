#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "tests/model/BranchModelSetup.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Triangles in every generator's first render row.
std::uint64_t DeferredRowsTriangles(const CTreeModel& model)
{
    std::uint64_t uTriangles = 0;
    for (const CGenerator* pGenerator : model.GetComputeOrder())
    {
        CGenerator::SRenderStatistics all;
        CGenerator::SRenderStatistics selection;
        uTriangles += pGenerator->GatherRenderStatistics(0, all, selection);
    }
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
