/*
 * Exercises the fin node without ever computing a tree. The first test makes the node through the
 * type registry and builds its template before reading records, since the record table, the
 * property order and the parameters are all indexed by the same enumerators. The second uses a
 * bare CFinNode with no generator and asks which mesh level a level value selects, for meshes made
 * by MakeLeafLevelMesh with chosen levels left empty.
 */
#include "nodes/fin/CFinNode.h"

#include "nodes/NodeTypeRegistry.h"
#include "nodes/SManipulatorHandleList.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/LeafLevelMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

TEST(CFinNode, TemplateHoldsTheFortySixRecordsAndTheirReactions)
{
    std::unique_ptr<CNode> pNode(CreateNodeOfType(QStringLiteral("CFinNode")));
    auto* pFin = dynamic_cast<CFinNode*>(pNode.get());
    ASSERT_NE(pFin, nullptr);
    EXPECT_EQ(pFin->GetTypeKey().toStdString(), "Fin");
    EXPECT_EQ(pFin->GetDisplayName().toStdString(), "Fin");
    pFin->BuildPropertyTemplate();
    const std::vector<SPropertyTemplate>& aRecords = pFin->GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), 46u);
    const std::vector<int>& anOrder = pFin->GetPropertyOrder();
    // The set drops duplicates and the vector's own size is tested next, so 46 from both means
    // that no record is listed twice in the order.
    EXPECT_EQ(std::set<int>(anOrder.begin(), anOrder.end()).size(), 46u);
    EXPECT_EQ(anOrder.size(), 46u);
    ASSERT_EQ(pFin->GetSeedNames().size(), 3u);
    EXPECT_EQ(pFin->GetSeedNames()[2].toStdString(), "Random Seeds:Vertex colors");

    struct SFinRecordCase
    {
        int m_nRecord;
        const char* m_szKey;
        bool m_bNode;
        bool m_bGeometry;
    };
    const SFinRecordCase aCases[] = {
        {CFinNode::R_FINS_SIZE, "Fins:Size", true, false},
        {CFinNode::R_FINS_FLIP, "Fins:Flip", false, true},
        {CFinNode::R_SEASON_CURL, "Season:Curl", false, true},
        {CFinNode::R_COLLISION_WEIGHT, "Collision:Weight", false, false},
        {CFinNode::R_LIGHTING_MATCH_SURFACE, "Lighting:Match surface", true, false},
        {CFinNode::R_VERTEX_COLOR_MESH_CONTRIBUTION, "Vertex Color:Mesh contribution", true, false},
    };
    for (const SFinRecordCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        // The enumerator is used directly as the table position, so inserting a record in the
        // wrong place shows up here as a key mismatch.
        const SPropertyTemplate& record = aRecords[std::size_t(c.m_nRecord)];
        EXPECT_EQ(record.m_strKey.toStdString(), c.m_szKey);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA6InvalidateNode), c.m_bNode);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA7InvalidateGeometry), c.m_bGeometry);
    }
    EXPECT_EQ(pFin->GetGeometryPartName(1).toStdString(), "Error");
    // A part index the fin does not have yields a name and a null buffer, not a failure.
    EXPECT_EQ(pFin->GetGeometryPartBuffer(1, 0), nullptr);

    // The mesh override: -1 means none of the generated selector, -2 stays, others replace it.
    const std::pair<int, int> aOverrides[] = {{0, 0}, {-1, 0}, {-2, -2}, {12, 12}};
    for (const auto& [nOverride, nExpected] : aOverrides)
    {
        pFin->SetMeshOverride(nOverride);
        EXPECT_EQ(pFin->GetGeometryId(), nExpected) << nOverride;
    }

    // A node that never created its handles has none to place: the list stays as it was.
    SManipulatorHandleList handles;
    handles.m_aHandles.resize(7);
    pFin->PlaceManipulators(handles);
    for (const SManipulatorHandle& handle : handles.m_aHandles)
        EXPECT_EQ(handle.m_pNode, nullptr);

    // Only fins that collisions can knock out ask to be computed again after the collision pass.
    const bool abAffected[] = {true, true, false, false};
    for (int nStyle = 0; nStyle < 4; ++nStyle)
    {
        // The base value is written straight into the node's parameter, so the answer follows
        // without a compute.
        pFin->GetParameters()[CFinNode::R_COLLISION_STYLE].m_base.SetInt(nStyle);
        EXPECT_EQ(pFin->IsAffectedByCollisions(), abAffected[nStyle]) << nStyle;
    }
}

TEST(CFinNode, MeshLevelFollowsTheLevelValueAndStepsPastEmptyLevels)
{
    CFinNode fin;
    const SMeshInfo three = MakeLeafLevelMesh(3);
    const SMeshInfo threeLastEmpty = MakeLeafLevelMesh(3, {2});
    const SMeshInfo five = MakeLeafLevelMesh(5);
    const SMeshInfo fiveLastEmpty = MakeLeafLevelMesh(5, {4});
    struct SFinLodCase
    {
        const SMeshInfo* m_pMesh;
        float m_fValue;
        int m_nExpected;
    };
    // Without a generator the resolution curves read 1: three levels go by 2 - trunc(2e + 0.75),
    // others by trunc((n - 1)(1 - e) + 0.5).
    const SFinLodCase aCases[] = {
        {&three, 1.0f, 0},  {&three, 0.5f, 1},          {&three, 0.0f, 2},
        {&threeLastEmpty, 0.0f, 1}, {&five, 1.0f, 0},   {&five, 0.5f, 2},
        {&five, 0.0f, 4},   {&fiveLastEmpty, 0.0f, 3},  {nullptr, 0.0f, 2},
    };
    // Three levels at 0.5 give 2 - trunc(1.75) = 1, and five give trunc(4 x 0.5 + 0.5) = 2. At 0
    // the five-level mesh gives 4, or 3 when level 4 is empty, because the search steps back to a
    // filled level. A null mesh is answered like a three-level one, here with 2.
    for (const SFinLodCase& c : aCases)
        EXPECT_EQ(fin.GetMeshLodIndex(c.m_pMesh, c.m_fValue), c.m_nExpected)
            << (c.m_pMesh != nullptr ? c.m_pMesh->m_vLods.size() : 0u) << " levels at " << c.m_fValue;
}
