/*
 * Exports skinned branches into a recording sink and checks what AddGeometryBatches hands over. A
 * branch yields its bones and, if its skin is to be exported, one batch with pointers to the
 * node's own mesh and spine plus the material IDs. Because the batch points into the node, the
 * node has to outlive the checks and keep its geometry unchanged.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SNodeParameter.h"
#include "tests/support/RecordingExportSink.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
using CBranchExportSink = CRecordingExportSink;

// A straight skinned branch up Z, 4 units long, 5 rings of 7 vertices.
class CExportBranch : public CBranchNode
{
public:
    // Writes the spine by hand: point 2 gets fraction 0.5 and stands at z 2. Spine, radius and
    // segment count must be set before BuildSkinGeometry, which makes the rings from them.
    CExportBranch()
    {
        std::vector<SSpinePoint>& aSpine = GetLevelZero().m_vSpinePoints;
        aSpine.resize(5);
        for (int i = 0; i < 5; ++i)
        {
            const float f = float(i) / 4.0f;
            aSpine[std::size_t(i)].m_vecPosition = SVector3(0, 0, 4.0f * f);
            aSpine[std::size_t(i)].m_fLength = 4.0f * f;
            aSpine[std::size_t(i)].m_fPositionFraction = f;
            aSpine[std::size_t(i)].m_fRadius = 0.5f;
        }
        SetRadius(0.5f);
        GetParameters()[R_SEGMENTS_RADIAL_ABSOLUTE].m_base.SetInt(6);
        SetState(NS_VALID_POSITION, true);
        BuildSkinGeometry(GetLevelZero(), 0.0f, 0);
    }
};
} // namespace

TEST(CBranchNodeExport, SkinBatchCarriesMaterialSpineAndBoneIds)
{
    CExportBranch branch;
    branch.SetMaterialId(7);
    SBranchLodGeometry& record = branch.GetLevelZero();
    // The bones are added after the constructor has built the skin, so the bone IDs in the
    // vertices can only be right if they are written during export.
    for (std::uint32_t uiId : {4u, 5u})
    {
        SBoneRecord& bone = record.m_vBones.emplace_back();
        bone.m_uiID = uiId;
        bone.m_fPosition = uiId == 4 ? 0.0f : 0.5f;
    }

    CBranchExportSink sink;
    branch.AddGeometryBatches(sink);

    ASSERT_EQ(sink.m_aBatches.size(), 1u);
    const SGeometryBatch& batch = sink.m_aBatches[0];
    EXPECT_EQ(batch.m_pNode, &branch);
    EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::Branches);
    EXPECT_EQ(batch.m_nMaterialId, 7);
    EXPECT_EQ(batch.m_pMesh, &record.m_sMainSkin);
    EXPECT_EQ(batch.m_pBlendMesh, nullptr);
    EXPECT_EQ(batch.m_pSpineData, &record.m_vSpinePoints);
    EXPECT_EQ(sink.m_aBones, (std::vector<std::uint32_t>{4, 5}));

    // Rings up to half way move with the first bone, the rest with the second; the first ring
    // (fraction 0) takes the parent's bone, the root here.
    std::set<std::pair<float, std::int32_t>> setRings;
    const SSkinMesh& skin = record.m_sMainSkin;
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        setRings.emplace(skin.m_pVertices[i].m_vecPosition.z, skin.m_pVertexExtras[i].m_nBoneId);
    // The set folds a ring's 7 vertices into one entry, so a single vertex with another bone would
    // add a sixth. The ring at z 2 has fraction 0.5, exactly where bone 5 starts, and already
    // belongs to it.
    const std::set<std::pair<float, std::int32_t>> setExpected = {{0.0f, 0}, {1.0f, 4}, {2.0f, 5}, {3.0f, 5}, {4.0f, 5}};
    EXPECT_EQ(setRings, setExpected);
}

// A skin that is hidden or filtered out drops the batch but not the bone, so the bone count stays
// 1 in every case.
TEST(CBranchNodeExport, NothingButBonesForHiddenSkinsAndOtherSelections)
{
    struct SCase
    {
        const char* m_szName;
        int m_nSkinType;
        bool m_bOnlySelected;
        bool m_bSelected;
        bool m_bNoSkinFlag;
        std::size_t m_nBatches;
    };
    const SCase aCases[] = {
        {"plain", 0, false, false, false, 1},
        {"spine only", 3, false, false, false, 0},
        {"no-skin flag", 0, false, false, true, 0},
        {"only selected, not selected", 0, true, false, false, 0},
        {"only selected, selected", 0, true, true, false, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CExportBranch branch;
        branch.GetParameters()[CBranchNode::R_SKIN_TYPE].m_base.SetInt(c.m_nSkinType);
        // Outside node editing a node passes selection to its generator, which it has none of here.
        branch.ZelSandboxIcon::SetSelected(c.m_bSelected);
        if (c.m_bNoSkinFlag)
            branch.GetLevelZero().m_uiFlags |= SBranchLodGeometry::kuNoSkin;
        branch.GetLevelZero().m_vBones.emplace_back().m_uiID = 3;
        CBranchExportSink sink;
        sink.m_options.m_bGroupingOnlySelected = c.m_bOnlySelected;
        branch.AddGeometryBatches(sink);
        EXPECT_EQ(sink.m_aBatches.size(), c.m_nBatches);
        EXPECT_EQ(sink.m_aBones.size(), 1u);
    }

    CExportBranch removed;
    // Without a valid position the branch sends nothing at all, in contrast to the cases above,
    // where the bone still goes out.
    removed.SetState(CNode::NS_VALID_POSITION, false);
    CBranchExportSink sink;
    removed.AddGeometryBatches(sink);
    EXPECT_TRUE(sink.m_aBatches.empty());
    EXPECT_TRUE(sink.m_aBones.empty());
}

TEST(CBranchNodeExport, AChildWeldBandWearsItsParentsMaterial)
{
    CExportBranch parent;
    parent.SetMaterialId(3);
    CExportBranch child;
    child.SetMaterialId(9);
    parent.AddChild(&child, true);
    // A weld band of one ring is enough to be handed on.
    SSkinMesh& weld = child.GetLevelZero().m_sWeldSkin;
    // Seven vertices are one ring, and no indices are added.
    weld.ResizeVertices(7);

    CBranchExportSink sink;
    child.AddGeometryBatches(sink);
    // The child is declared after the parent and so destroyed first; detaching it here ends the
    // link while both still exist. The weld mesh lives in the child, so the recorded pointer stays
    // valid for the checks below.
    parent.RemoveChild(&child, true);

    ASSERT_EQ(sink.m_aBatches.size(), 1u);
    EXPECT_EQ(sink.m_aBatches[0].m_nMaterialId, 9);
    EXPECT_EQ(sink.m_aBatches[0].m_pBlendMesh, &weld);
    EXPECT_EQ(sink.m_aBatches[0].m_nBlendMaterialId, 3);
}
