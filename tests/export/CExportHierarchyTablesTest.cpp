/*
 * Tests that the export hierarchy tables give each owner of geometry a stable index, path, level,
 * anchor matrix and spine text. A small fixture hangs test nodes under a model's root and gathers
 * their batches into a tree geometry; a test then builds the tables from that geometry and looks
 * entries up by key. Expected indices follow the order of gathering, so the order in which nodes
 * are added is part of each expectation. Nodes, spines and named objects are held by raw pointer
 * and must outlive the gathered geometry.
 */
#include "export/CExportHierarchyTables.h"

#include "framework/SMatrix4x4.h"
#include "framework/SSpinePoint.h"
#include "geometry/CTreeGeometry.h"
#include "scene/forces/CForceObject.h"
#include "tests/geometry/ExportTestTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Nodes of named generators hung below the model's root node, each with one branch batch.
struct SHierarchyTree
{
    SHierarchyTree() : m_pMesh(MakeExportGridMesh(1, 1)) {}
    ~SHierarchyTree()
    {
        // Children first: a node unlinks itself from its parent.
        for (std::size_t i = m_apNodes.size(); i-- > 0;)
            m_apParents[i]->RemoveChild(m_apNodes[i].get(), true);
    }

    // Parent and node go into two parallel vectors, which the destructor walks by the same index.
    // The returned reference survives later calls, because the vector holds pointers and its
    // growth does not move the nodes.
    CExportTestNode& Add(CNode& parent, const char* szGenerator, int nPartIndex = 0)
    {
        CGenerator* pGenerator = m_model.CreateGenerator(&m_template);
        pGenerator->SetName(QString::fromLatin1(szGenerator));
        m_apParents.push_back(&parent);
        CExportTestNode& node = *m_apNodes.emplace_back(std::make_unique<CExportTestNode>());
        node.SetGenerator(pGenerator);
        parent.AddChild(&node, true);
        SGeometryBatch batch;
        batch.m_pNode = &node;
        batch.m_pGenerator = pGenerator;
        batch.m_eGeometryType = SGeometryBatch::Branches;
        batch.m_nMaterialId = 1;
        batch.m_nPartIndex = nPartIndex;
        batch.m_pMesh = m_pMesh.get();
        node.m_aBatches.push_back(batch);
        return node;
    }
    CNode& Root() { return *m_model.GetStartNode(); }

    // Nodes contribute in the order they were added, parents and children alike, and the extra
    // batches come last. It can be called again on the same tree and returns a separate geometry
    // each time.
    std::unique_ptr<CTreeGeometry> Gather(SExportOptions sOptions = {})
    {
        sOptions.m_nGroupingHierarchyLevel = 10;
        auto pGeometry = std::make_unique<CTreeGeometry>(m_model, sOptions);
        pGeometry->SetCurrentLod(0);
        for (const auto& pNode : m_apNodes)
            pNode->AddGeometryBatches(*pGeometry);
        for (SGeometryBatch& batch : m_aExtraBatches)
            pGeometry->AddBatch(batch);
        pGeometry->BuildLods();
        pGeometry->FinishHierarchy(pGeometry->m_sRoot, SVector3());
        // The transform starts as identity, so a test that needs a scale must set it on the
        // returned geometry before building the tables.
        pGeometry->m_matTransform = SMatrix3x3();
        return pGeometry;
    }

    CTreeModel m_model;
    CExportTestNode m_template;
    std::unique_ptr<SSkinMesh> m_pMesh;
    std::vector<CNode*> m_apParents;
    std::vector<std::unique_ptr<CExportTestNode>> m_apNodes;
    std::vector<SGeometryBatch> m_aExtraBatches;
};

// The part number is added to the node's key, so part 1 of a node lies one above part 0. A missing
// entry is a non-fatal failure, as ASSERT macros cannot be used in a function that returns a
// value; the static fallback keeps the returned reference valid.
const SExportHierarchyEntry& EntryOf(const CExportHierarchyTables& tables, const CNode& node, int nPart = 0)
{
    const SExportHierarchyEntry* pEntry =
        tables.Find(CExportHierarchyTables::MakeNodeKey(&node) + std::uint64_t(std::int64_t(nPart)));
    EXPECT_NE(pEntry, nullptr);
    static const SExportHierarchyEntry kMissing;
    return pEntry != nullptr ? *pEntry : kMissing;
}
} // namespace

TEST(CExportHierarchyTables, PathsLevelsAndUniqueNames)
{
    SHierarchyTree tree;
    CExportTestNode& big = tree.Add(tree.Root(), "Big Leaves");
    CExportTestNode& leaves1 = tree.Add(big, "Leaves");
    CExportTestNode& leaves2 = tree.Add(tree.Root(), "Leaves");
    CExportTestNode& real = tree.Add(tree.Root(), "Leaves_2");
    // A second part of a node (a cap, say) is an object of its own.
    SGeometryBatch cap = real.m_aBatches[0];
    cap.m_nPartIndex = 1;
    real.m_aBatches.push_back(cap);
    // Added after the top-level nodes although its parent is an earlier one, so it gets index 5:
    // numbering does not go depth first. Its suffix is _3 because repeats of a name are counted
    // across the whole tree, not per parent.
    CExportTestNode& leaves3 = tree.Add(leaves2, "Leaves");
    auto pGeometry = tree.Gather();
    CExportHierarchyTables tables;
    tables.Build(*pGeometry);

    struct SCase
    {
        const CNode* m_pNode;
        const char* m_szPath;
        int m_nLevel;
        int m_nIndex;
        int m_nPart = 0;
    };
    const SCase aCases[] = {
        {&big, "Big_Leaves", 1, 0},
        {&leaves1, "Big_Leaves/Leaves", 2, 1},
        {&leaves2, "Leaves_2", 1, 2},
        // A generated name is not taken: the generator really named so keeps its name too.
        {&real, "Leaves_2", 1, 3},
        {&real, "Leaves_2_2", 1, 4, 1},
        {&leaves3, "Leaves_2/Leaves_3", 2, 5},
    };
    // Fatal checks, because the loop below uses the expected indices to subscript the name list.
    ASSERT_EQ(tables.GetEntryCount(), std::size(aCases));
    ASSERT_EQ(tables.GetNames().size(), std::size(aCases));
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szPath);
        const SExportHierarchyEntry& entry = EntryOf(tables, *c.m_pNode, c.m_nPart);
        EXPECT_EQ(entry.m_strPath, c.m_szPath);
        EXPECT_EQ(entry.m_nLevel, c.m_nLevel);
        EXPECT_EQ(entry.m_nIndex, c.m_nIndex);
        EXPECT_EQ(tables.GetNames()[std::size_t(c.m_nIndex)], c.m_szPath);
    }

    // The same tree gathered again numbers and names everything the same way.
    auto pAgain = tree.Gather();
    CExportHierarchyTables again;
    again.Build(*pAgain);
    EXPECT_EQ(again.GetNames(), tables.GetNames());
    EXPECT_EQ(again.GetAnchorMatrices(), tables.GetAnchorMatrices());
}

TEST(CExportHierarchyTables, PartsSpinesNamedObjectsAndMissingOwners)
{
    SHierarchyTree tree;
    // The pivot shared by both batches. The spine points at x 6 and 7 become 1 and 2 relative to
    // it, and the x scale of 2 set below turns them into 2 and 4.
    tree.m_pMesh->m_vAnchor = SVector3(5.0f, 0.0f, 0.0f);
    CExportTestNode& branch = tree.Add(tree.Root(), "Branch");
    std::vector<SSpinePoint> aSpine(2);
    aSpine[0].m_vecPosition = SVector3(6.0f, 0.0f, 0.0f);
    // A length of 2 on purpose: the expected anchor has this axis as (0, 1, 0), so a missing
    // normalization would show.
    aSpine[0].m_mFrame.SetRow(0, SVector3(0.0f, 2.0f, 0.0f));
    aSpine[0].m_mFrame.SetRow(1, SVector3(-1.0f, 0.0f, 0.0f));
    aSpine[1].m_vecPosition = SVector3(7.0f, 0.0f, 0.0f);
    branch.m_aBatches[0].m_pSpineData = &aSpine;

    CForceObject force(nullptr);
    force.SetName(QStringLiteral("Rock force"));
    SMatrix4x4 matForce;
    matForce.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    force.SetWorldMatrix(matForce);
    // No node or generator is set, so the named object alone identifies the owner.
    SGeometryBatch emitted;
    emitted.m_pNamedObject = &force;
    emitted.m_eGeometryType = SGeometryBatch::Meshes;
    emitted.m_pMesh = tree.m_pMesh.get();
    tree.m_aExtraBatches.push_back(emitted);

    auto pGeometry = tree.Gather();
    pGeometry->m_matTransform(0, 0) = 2.0f;
    CExportHierarchyTables tables;
    tables.Build(*pGeometry);
    ASSERT_EQ(tables.GetEntryCount(), 2u);

    const SExportHierarchyEntry& main = EntryOf(tables, branch);
    EXPECT_EQ(main.m_strPath, "Branch");
    EXPECT_EQ(main.m_strSpineText, "{2, 0, 0}, {4, 0, 0}");
    // Axes through the export transform and made orthonormal; the position relative to the pivot.
    const std::array<float, 16> afMain = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    EXPECT_EQ(main.m_afAnchor, afMain);

    const SExportHierarchyEntry* pForce = tables.Find(CExportHierarchyTables::MakeBatchKey(emitted));
    ASSERT_NE(pForce, nullptr);
    EXPECT_EQ(pForce->m_strPath, "Rock_force");
    EXPECT_EQ(pForce->m_nLevel, 1);
    // Unlike the node's anchor, this one keeps the scale in its axes and ignores the pivot: the
    // position (1, 2, 3) becomes (2, 2, 3), where subtracting the pivot first would give x = -8.
    const std::array<float, 16> afForce = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 2, 3, 1};
    EXPECT_EQ(pForce->m_afAnchor, afForce);
    EXPECT_EQ(tables.GetAnchorMatrices()[std::size_t(pForce->m_nIndex)], afForce);
    EXPECT_EQ(tables.GetSpineTexts()[std::size_t(main.m_nIndex)], main.m_strSpineText);

    // An owner the build never met still gets a valid index, and the tables grow with it.
    CExportTestNode stray;
    const SExportHierarchyEntry& added = tables.FindOrAdd(CExportHierarchyTables::MakeNodeKey(&stray));
    EXPECT_EQ(added.m_nIndex, 2);
    // Level -1 tells such an entry from those with a known place, which start at 1 here.
    EXPECT_EQ(added.m_nLevel, -1);
    EXPECT_EQ(tables.GetNames().size(), 3u);
    // Asking again with the same key must return the existing entry, not append a fourth.
    EXPECT_EQ(tables.FindOrAdd(CExportHierarchyTables::MakeNodeKey(&stray)).m_nIndex, 2);
}

TEST(CExportHierarchyTables, GeometryTypeNamesFollowTheTypeCodes)
{
    // The array is subscripted by the enum value itself, so reordering the enum or the names
    // without the other breaks these checks.
    const auto& aNames = CExportHierarchyTables::GetGeometryTypeNames();
    EXPECT_STREQ(aNames[SGeometryBatch::Branches], "Branch");
    EXPECT_STREQ(aNames[SGeometryBatch::SubDivBranches], "SubDBranch");
    EXPECT_STREQ(aNames[SGeometryBatch::Caps], "Cap");
    EXPECT_STREQ(aNames[SGeometryBatch::Fronds], "Frond");
    EXPECT_STREQ(aNames[SGeometryBatch::Leaves], "Leaf");
    EXPECT_STREQ(aNames[SGeometryBatch::CameraFacingLeaves], "FacingLeaf");
    EXPECT_STREQ(aNames[SGeometryBatch::Meshes], "Mesh");
}
