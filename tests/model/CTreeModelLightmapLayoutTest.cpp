#include "model/CTreeModel.h"

#include "framework/ZelProperty.h"
#include "geometry/CLightmapLayout.h"
#include "model/generators/CGenerator.h"
#include "tests/model/BranchModelSetup.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Update steps until the tree has computed and nothing more is asked; bounded for a sliced compute.
void LightmapLayoutUpdateSteps(CTreeModel& model)
{
    for (int i = 0; i < 20 && (i == 0 || model.IsComputePending()); ++i)
        model.ContinueCompute(nullptr);
}
} // namespace

TEST_F(CTrunkAndBranchesTest, ImageRenderKeepsTheLightmapLayoutOfTheComputedTree)
{
    CTreeModel& model = m_document.GetModel();
    CGenerator* pTree = model.GetTreeGenerator();
    // 64 pixels asked, shown two times larger.
    pTree->FindProperty(u"Lightmap:Target resolution")->SetInt(2);
    pTree->FindProperty(u"Lightmap:Display multiplier")->SetInt(1);
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 6.0f));
    model.SetLightmapLayout(std::make_unique<CLightmapLayout>());

    // Outside image renders the update step leaves the export geometry alone.
    LightmapLayoutUpdateSteps(model);
    EXPECT_TRUE(model.IsGeometryChanged());
    EXPECT_EQ(model.GetLightmapLayoutResolution(), 0);
    EXPECT_TRUE(model.GetLightmapCornerUVs().empty());

    model.SetImageRender(true);
    model.ContinueCompute(nullptr);
    EXPECT_FALSE(model.IsGeometryChanged());
    EXPECT_EQ(model.GetLightmapResolution(), 64);
    EXPECT_EQ(model.GetRequestedLightmapResolution(), 64);
    EXPECT_GE(model.GetLightmapLayoutResolution(), 64);
    EXPECT_EQ(model.GetLightmapDisplayResolution(), 2 * model.GetLightmapLayoutResolution());
    const std::size_t nCorners = model.GetLightmapCornerUVs().size();
    EXPECT_GT(nCorners, 0u);
    EXPECT_EQ(nCorners % 3, 0u);
    for (const auto& afUV : model.GetLightmapCornerUVs())
    {
        EXPECT_GE(afUV[0], 0.0f);
        EXPECT_LE(afUV[0], 1.0f);
        EXPECT_GE(afUV[1], 0.0f);
        EXPECT_LE(afUV[1], 1.0f);
    }

    // A recompute while images render lays the changed tree out again.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 2.0f));
    model.RequestFullRecompute();
    LightmapLayoutUpdateSteps(model);
    EXPECT_FALSE(model.IsGeometryChanged());
    EXPECT_GT(model.GetLightmapCornerUVs().size(), 0u);
    EXPECT_LT(model.GetLightmapCornerUVs().size(), nCorners) << "fewer branches lay out fewer triangles";
    model.SetImageRender(false);
}
