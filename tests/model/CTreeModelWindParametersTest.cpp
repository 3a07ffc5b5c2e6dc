/*
 * Checks how the tree model gathers wind data from its nodes and hands it to the wind animation
 * state. The fixture swaps in a stub start node, so the tests set the trunk positions and lengths
 * that the model reads. Most tests choose a kind in the model's wind state, run an update, then
 * read back the state's blocks or the published rows. The kind is a plain field, so an update or a
 * selection call follows each change.
 */
#include "model/CTreeModel.h"

#include "model/document/CTreeDocument.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/TestNodeTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{

// A tree node that hands the wind gathering fixed trunk positions and level lengths, and has a
// length of its own for the subtree walk.
class CWindDataNode : public CTestStartNode
{
public:
    // Adds to the caller's running sum and count and only ever raises the maxima, so several nodes
    // can share one set of accumulators.
    void GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxima) override
    {
        for (const SVector3& vecTrunk : m_aTrunks)
        {
            vecSum = vecSum + vecTrunk;
            ++nCount;
        }
        for (size_t i = 0; i < 4; ++i)
            afMaxima[i] = std::max(afMaxima[i], m_afLengths[i]);
        CNode::GatherWindStatistics(vecSum, nCount, afMaxima);
    }
    // Ignores the ancestor flag, so a node below a hidden parent still reports itself drawable.
    bool IsDrawable(bool /*bWithAncestors*/) const override { return m_bDrawable; }
    float GetLength() const override { return m_fLength; }

    std::vector<SVector3> m_aTrunks;
    std::array<float, 4> m_afLengths = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fLength = 0.0f;
    bool m_bDrawable = true;
};

class CTreeModelWindParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        m_pOriginalStart = Model().GetStartNode();
        Model().SetStartNode(&m_root);
    }
    void TearDown() override
    {
        // Gives the model back its own start node before the document is destroyed, so that does
        // not happen with m_root in its place.
        Model().SetStartNode(m_pOriginalStart);
        m_app.SetActiveDocument(nullptr);
    }
    CTreeModel& Model() { return m_document.GetModel(); }

    // Declared first and so destroyed last, after the document whose model pointed to it.
    CWindDataNode m_root;
    CDocumentTestApp m_app;
    CTreeDocument m_document;
    CNode* m_pOriginalStart = nullptr;
};

} // namespace

TEST_F(CTreeModelWindParametersTest, TrunkCentreAndLevelLengthsReachTheActiveBlock)
{
    // The positions sum to (6, 2, 0) over two trunks, so the centre is their mean (3, 1, 0).
    m_root.m_aTrunks = {SVector3(2, 0, 0), SVector3(4, 2, 0)};
    m_root.m_afLengths = {5.0f, 0.0f, 3.0f, 0.0f};
    SWindAnimationState& state = Model().GetWindState();

    state.m_nKind = WIND_KIND_LEGACY_BEST;
    Model().UpdateWindParameters();
    EXPECT_FLOAT_EQ(state.m_sLegacy.m_vAnchorCentre[0], 3.0f);
    EXPECT_FLOAT_EQ(state.m_sLegacy.m_vAnchorCentre[1], 1.0f);
    EXPECT_FLOAT_EQ(state.m_sLegacy.m_fAnchorScale, 5.0f);
    EXPECT_EQ(state.m_pActiveParams, &state.m_sLegacy.m_sCommon);

    state.m_nKind = WIND_KIND_VFX;
    Model().UpdateWindParameters();
    // A level without length counts as 1.
    const float afExpected[4] = {5.0f, 1.0f, 3.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(state.m_sVfx.m_afModelScalars[i], afExpected[i]) << i;
    EXPECT_EQ(state.m_pActiveParams, &state.m_sVfx.m_sCommon);

    // Kinds 8 and 9 keep the block chosen before.
    state.m_nKind = WIND_KIND_NONE;
    Model().UpdateWindParameters();
    EXPECT_EQ(state.m_pActiveParams, &state.m_sVfx.m_sCommon);
}

TEST_F(CTreeModelWindParametersTest, ATreeWithoutTrunksKeepsTheOriginAndUnitLengths)
{
    SWindAnimationState& state = Model().GetWindState();
    state.m_nKind = WIND_KIND_LEGACY_FAST;
    // A stale value, which shows that the update writes a zero centre even when no trunk was
    // counted.
    state.m_sLegacy.m_vAnchorCentre[0] = 9.0f;
    Model().UpdateWindParameters();
    EXPECT_FLOAT_EQ(state.m_sLegacy.m_vAnchorCentre[0], 0.0f);
    EXPECT_FLOAT_EQ(state.m_sLegacy.m_fAnchorScale, 1.0f);
    EXPECT_EQ(Model().GetWindLevelMaxima(), (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(CTreeModelWindParametersTest, SubtreeLengthFollowsTheLongestDrawablePath)
{
    CWindDataNode trunk;
    CWindDataNode shortBranch;
    CWindDataNode longBranch;
    trunk.m_fLength = 2.0f;
    shortBranch.m_fLength = 3.0f;
    longBranch.m_fLength = 5.0f;
    m_root.AddChild(&trunk, true);
    trunk.AddChild(&shortBranch, true);
    trunk.AddChild(&longBranch, true);

    // Start value 1, root 0, trunk 2 and the longer branch 5 make 8; the sibling's 3 is not added.
    EXPECT_FLOAT_EQ(Model().GetMaxSubtreeLength(&m_root, 1.0f), 8.0f);
    longBranch.m_bDrawable = false;
    EXPECT_FLOAT_EQ(Model().GetMaxSubtreeLength(&m_root, 0.0f), 5.0f);
    trunk.m_bDrawable = false;
    // The hidden trunk cuts off the whole path, although shortBranch is still drawable, so only
    // the start value is left.
    EXPECT_FLOAT_EQ(Model().GetMaxSubtreeLength(&m_root, 0.5f), 0.5f);

    // The nodes are locals while m_root belongs to the fixture and outlives them, so the links are
    // undone before they go out of scope.
    trunk.RemoveChild(&longBranch, true);
    trunk.RemoveChild(&shortBranch, true);
    m_root.RemoveChild(&trunk, true);
}

TEST_F(CTreeModelWindParametersTest, SequenceClockAdvancesFromTheWarmedUpState)
{
    Model().ResetWindState();
    const float fStart = Model().GetWindSequenceClock();
    EXPECT_EQ(fStart, Model().GetWindState().m_fTime);
    Model().AdvanceWindTime(0.04f);
    Model().AdvanceWindTime(0.04f);
    // The tolerance absorbs float rounding in the two steps of 0.04.
    EXPECT_NEAR(Model().GetWindSequenceClock() - fStart, 0.08f, 1e-5f);
    Model().ClearWindReset();
}

TEST_F(CTreeModelWindParametersTest, WindDataPublishesTheRowsOfTheStatesKind)
{
    SWindAnimationState& state = Model().GetWindState();
    state.m_nKind = WIND_KIND_GAMES;
    state.SelectActiveParams();
    Model().UpdateWindData(false);
    const float* pfRows = state.GetParameters();
    ASSERT_NE(pfRows, nullptr);
    const auto& aafConstants = Model().GetWindConstants();
    // Compares 12 rows of four floats byte for byte; the rows after them must be zero.
    EXPECT_EQ(std::memcmp(aafConstants.data(), pfRows, 12 * 4 * sizeof(float)), 0);
    for (size_t i = 12; i < aafConstants.size(); ++i)
        EXPECT_EQ(aafConstants[i], (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f})) << i;

    // With no kind selected, the rows published above must be cleared and not left over.
    state.m_nKind = WIND_KIND_NONE;
    state.SelectActiveParams();
    Model().UpdateWindData(false);
    for (const auto& afRow : Model().GetWindConstants())
        EXPECT_EQ(afRow, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
}
