/*
 * Checks what happens when a library asset is dropped on a node, a generator, a force or empty
 * space, and which templates the growth wizard visits. The fixture builds a small tree from test
 * node types; a test then sets the selection and the last pick, calls DropAsset with a drop from
 * MakeDrop, and reads the undo snapshots, counters and property rows. The selection widens a drop
 * to further targets, while the last pick tells which record and row a generator drop replaces.
 * Wizard calls land in a global list, which SetUp empties before every test.
 */
#include "model/CTreeModel.h"

#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/SAssetDrop.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "model/generators/CLink.h"
#include "model/generators/GeneratorRowProperty.h"
#include "tests/model/GeneratorTestNode.h"
#include "tests/model/ModelTestScene.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{

// One call of the growth wizard. Both pointers serve only as identities to compare with a template
// or a property list; nothing here owns or reads what they point to.
struct SWizardCall
{
    const CNode* m_pTemplate = nullptr;
    const void* m_pProperties = nullptr;
    bool m_bOption = false;
    int m_nLevel = 0;
};

// Every growth-wizard call of every template, in call order.
std::vector<SWizardCall> g_aWizardCalls;

// A node type whose drop answers the test chooses; it records the growth wizard's calls.
inline constexpr char g_szDropKey[] = "DropTarget";
// The clone takes over the two settings but not the list of received ids, so a node made from the
// template starts with no drops recorded.
class CDropTestNode : public TModelTestNode<g_szDropKey>
{
public:
    CNode* Clone() const override
    {
        auto* pClone = new CDropTestNode;
        pClone->m_bAcceptsMaterial = m_bAcceptsMaterial;
        pClone->m_nMeshRecord = m_nMeshRecord;
        return pClone;
    }
    bool AcceptsMaterialDrop() const override { return m_bAcceptsMaterial; }
    void DropMaterial(std::int32_t nMaterialId) override { m_anDroppedMaterials.push_back(nMaterialId); }
    int GetMeshParameterIndex() const override { return m_nMeshRecord; }
    void ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bOption, int nLevel) override
    {
        // The address of the property list is kept because generators can share a template; the
        // list is then what tells their calls apart.
        g_aWizardCalls.push_back({this, &aGeneratorProperties, bOption, nLevel});
    }

    bool m_bAcceptsMaterial = false;
    // -1 stands for a type without a mesh parameter, the case in which a mesh drop on a generator
    // raises an alert.
    int m_nMeshRecord = -1;
    std::vector<std::int32_t> m_anDroppedMaterials;
};

// Records every snapshot, answers the pop-up question and the modifier keys as the test says.
class CDropApp : public CRecordingApp
{
public:
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool /*bCreated*/) override
    {
        // Keeps the object along with the label, in call order, so tests can check which objects
        // were snapshotted and in what sequence.
        m_aUndo.emplace_back(pObject, strLabel);
    }
    bool IsBatchMode() override { return m_bBatch; }
    bool IsAltDown() override { return m_bAlt; }
    int ShowQuestion(const QString& strText, int /*nButtons*/, int /*nDefaultButton*/) override
    {
        // The text is stored before the answer is given, so a declined question still counts as
        // asked.
        m_astrQuestions.push_back(strText);
        return m_nAnswer;
    }
    CTreeDocument* GetActiveDocument() override { return m_pDocument; }
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }

    std::vector<std::pair<ZelBase*, QString>> m_aUndo;
    std::vector<QString> m_astrQuestions;
    bool m_bBatch = false;
    bool m_bAlt = false;
    // Cancel unless a test says otherwise.
    int m_nAnswer = 4096;
    // Null means that no document is active. A test that sets it to a local document has to clear
    // it again before that document is destroyed.
    CTreeDocument* m_pDocument = nullptr;
};

// A geometry force with the mesh and material settings a drop writes.
class CDropForce : public CTestTypedForce
{
public:
    CDropForce(CTreeModel* pModel, std::int32_t nType) : CTestTypedForce(pModel, nType)
    {
        // Looked up once here so that tests can read the settings directly. The pointers refer to
        // the force's own properties and are of use only while the force lives.
        m_pMesh = FindProperty(u"Mesh:Mesh");
        m_pMaterial = FindProperty(u"Mesh:Material:Material");
        m_pInclude = FindProperty(u"Mesh:Include in model");
    }
    ZelProperty* m_pMesh = nullptr;
    ZelProperty* m_pMaterial = nullptr;
    ZelProperty* m_pInclude = nullptr;
};

// A node type with a material list and a mesh list, batched or not as the test says.
enum EAssetRecord
{
    // The enumerators are record indices and must keep the order in which SetUpAssetClass adds the
    // records: tests index both GetRecordProperties and m_aParameters with them.
    AR_MATERIAL, // Material, Weight, UV patch
    AR_MESH,     // Geometry, Material, Weight
    AR_DISPLACEMENT,
};

// Adds the records in the order of EAssetRecord. It returns a value only so that the fixture can
// run it as a member initializer.
bool SetUpAssetClass(STestNodeClass& nodeClass)
{
    using Record = SPropertyTemplate;
    Record& material = nodeClass.AddRecord(QStringLiteral("Leaves:Material"), PT_INTEGER);
    material.m_uFlagsB = Record::kB0MaterialList | Record::kB1Multi;
    material.m_uFlagsE = Record::kE4UvPatchColumn;
    Record& mesh = nodeClass.AddRecord(QStringLiteral("Leaves:Mesh"), PT_INTEGER);
    // The geometry flag puts a geometry column in front, so column 0 of this record is the mesh
    // and column 1 the material, while column 0 of the material record is the material itself.
    mesh.m_uFlagsB = Record::kB0MaterialList | Record::kB1Multi | Record::kB2GeometryColumn;
    Record& displacement = nodeClass.AddRecord(QStringLiteral("Bark:Displacement"), PT_INTEGER);
    displacement.m_uFlagsB = Record::kB5DisplacementList;
    // The displacement record names its own index here, so a redirect from it ends at the same
    // record.
    displacement.m_nRedirectIndex = AR_DISPLACEMENT;
    return true;
}

// A node whose records come from the shared test class. The clone is built on the same class and
// copies both settings, so setting them on the template before nodes are made is enough.
class CAssetTestNode : public CGeneratorTestNode
{
public:
    using CGeneratorTestNode::CGeneratorTestNode;
    CNode* Clone() const override
    {
        auto* pClone = new CAssetTestNode(m_pClass);
        pClone->m_bBatched = m_bBatched;
        pClone->m_nMeshRecord = m_nMeshRecord;
        return pClone;
    }
    bool IsBatchedLeaf() const override { return m_bBatched; }
    int GetMeshParameterIndex() const override { return m_nMeshRecord; }
    bool m_bBatched = false;
    int m_nMeshRecord = -1;
};

// The list index is the same for every drop; the values tests expect in the properties are asset
// ids, such as 7 or 40.
SAssetDrop MakeDrop(SAssetDrop::EKind eKind, std::uint32_t uAssetId)
{
    SAssetDrop drop;
    drop.m_uKind = eKind;
    drop.m_uListIndex = 2;
    drop.m_uAssetId = uAssetId;
    return drop;
}

// The tree generator with its start node, two generators of the drop type below it (three nodes and
// one node) and one of another type; nothing selected.
class CTreeModelDropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_aWizardCalls.clear();
        // A new model already holds the tree generator as its first, so it is fetched and not
        // created.
        m_pTree = m_model.GetGenerators().front();
        m_pDrops = AddTestGenerator(m_model, &m_dropTemplate, m_pTree);
        m_pMoreDrops = AddTestGenerator(m_model, &m_dropTemplate, m_pTree);
        m_pCages = AddTestGenerator(m_model, &m_cageTemplate, m_pTree);
        // The growth wizard test expects this level in every recorded call.
        for (CGenerator* pGenerator : {m_pDrops, m_pMoreDrops, m_pCages})
            pGenerator->SetLevel(1);
        // Nodes 0 to 2 belong to m_pDrops and node 3, added after the loop, to m_pMoreDrops. Tests
        // rely on these positions to choose targets in the same or in another generator.
        for (int i = 0; i < 3; ++i)
            m_apNodes.push_back(AddTestNode(m_pDrops, m_model.GetStartNode()));
        m_apNodes.push_back(AddTestNode(m_pMoreDrops, m_model.GetStartNode()));
        std::uint32_t uSeed = 11;
        // Gives the nodes the distinct seed ids 11 to 14.
        for (CNode* pNode : m_apNodes)
            pNode->SetSeedId(uSeed++);
        // Done last: the selection, snapshots and counters are reset so that nothing from building
        // the scene shows up in a test's results.
        m_model.SetAllSelected(false, true);
        m_app.m_aUndo.clear();
        m_app.ClearCounts();
    }

    // A generator of the asset type below the tree, with these rows in the record's first column.
    CGenerator* AddAssetGenerator(int nRecord, std::initializer_list<qint32> anRows)
    {
        CGenerator* pGenerator = AddTestGenerator(m_model, &m_assetTemplate, m_pTree);
        pGenerator->SetLevel(1);
        // The record properties must exist before they are indexed and cast in the next step.
        EnsureGeneratorProperties(*pGenerator);
        auto* pRows = static_cast<ZelMultiProperty*>(pGenerator->GetRecordProperties()[size_t(nRecord)]);
        for (const qint32 nValue : anRows)
        {
            pRows->AddRow();
            // The row just added is the last one, so {11, 12} ends up as 11 in row 0 and 12 in row
            // 1. Other columns keep what AddRow gave them.
            pRows->GetChild(pRows->GetRowCount() - 1, 0)->SetInt(nValue);
        }
        return pGenerator;
    }
    // Reads the first column back in row order, the counterpart of what AddAssetGenerator writes.
    static std::vector<qint32> Column(CGenerator* pGenerator, int nRecord)
    {
        auto* pRows = static_cast<ZelMultiProperty*>(pGenerator->GetRecordProperties()[size_t(nRecord)]);
        std::vector<qint32> anValues;
        for (int nRow = 0; nRow < pRows->GetRowCount(); ++nRow)
            anValues.push_back(pRows->GetChild(nRow, 0)->GetValue().GetInt());
        return anValues;
    }

    // The objects snapshotted with the label, in order.
    std::vector<ZelBase*> Snapshots(const QString& strLabel) const
    {
        std::vector<ZelBase*> apObjects;
        for (const auto& [pObject, strText] : m_app.m_aUndo)
        {
            if (strText == strLabel)
                apObjects.push_back(pObject);
        }
        return apObjects;
    }

    // Member order matters. The application comes first, the node types and templates next and the
    // model after them; since destruction runs in reverse, the model goes while everything it was
    // built on still exists.
    CDropApp m_app;
    CScopedNodeType m_startType{"CStartNode", &MakeTestNode<CTestStartNode>};
    CScopedNodeType m_branchType{"CBranchNode", &MakeTestNode<CTestBranchNode>};
    CDropTestNode m_dropTemplate;
    CTestCageNode m_cageTemplate;
    STestNodeClass m_assetClass;
    // Fills the class between its own construction and that of the asset template, which takes its
    // address on the next line.
    bool m_bAssetClassReady = SetUpAssetClass(m_assetClass);
    CAssetTestNode m_assetTemplate{&m_assetClass};
    CTreeModel m_model;
    CGenerator* m_pTree = nullptr;
    CGenerator* m_pDrops = nullptr;
    CGenerator* m_pMoreDrops = nullptr;
    CGenerator* m_pCages = nullptr;
    std::vector<CNode*> m_apNodes;
};

} // namespace

TEST_F(CTreeModelDropsTest, MaterialOnNodeReachesUnselectedNodeAloneOrTheWholeSelection)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bSelectTarget;
        std::vector<int> m_anExpected;
    };
    // Nodes 1 and 3 are selected in every case; the target is node 0.
    const SCase aCases[] = {
        {"unselected target", false, {0}},
        {"selected target", true, {0, 1, 3}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        m_model.SetAllSelected(false, true);
        m_apNodes[1]->SetSelected(true);
        m_apNodes[3]->SetSelected(true);
        // The target's own selection decides the reach: unselected, it takes the drop alone
        // although two others are selected; selected, it brings in the whole selection, including
        // node 3 of the other generator.
        m_apNodes[0]->SetSelected(sCase.m_bSelectTarget);
        m_app.m_aUndo.clear();
        m_model.SetLastPick(m_apNodes[0], 0, -1);

        m_model.DropAsset(MakeDrop(SAssetDrop::AD_MATERIAL, 7), m_apNodes[0]);

        std::vector<ZelBase*> apExpected;
        for (int nIndex : sCase.m_anExpected)
            apExpected.push_back(m_apNodes[size_t(nIndex)]);
        // The order is compared too: 0, 1, 3, as the nodes stand in the tree.
        EXPECT_EQ(Snapshots(QStringLiteral("dropped material")), apExpected);
    }
}

TEST_F(CTreeModelDropsTest, NodeThatTakesMaterialItselfGetsTheId)
{
    auto* pNode = static_cast<CDropTestNode*>(m_apNodes[2]);
    // Set on this one node and not on the template, so node 0, which is selected as well, does not
    // accept the material itself.
    pNode->m_bAcceptsMaterial = true;
    m_apNodes[0]->SetSelected(true);
    pNode->SetSelected(true);
    m_app.m_aUndo.clear();

    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MATERIAL, 9), pNode);

    EXPECT_EQ(pNode->m_anDroppedMaterials, std::vector<std::int32_t>{9});
    // Node 0 gets no snapshot despite being selected: a node that handles the material itself does
    // not pass the drop on to the selection.
    EXPECT_EQ(Snapshots(QStringLiteral("dropped material")), std::vector<ZelBase*>{pNode});
    EXPECT_EQ(m_app.m_nRedraws, 1);
    EXPECT_EQ(m_app.m_nPropertyBarRefreshes, 1);
}

TEST_F(CTreeModelDropsTest, MeshOnGeneratorWithoutMeshParameterAlertsAndChangesNothing)
{
    m_model.SetLastPick(m_apNodes[0], 0, 3);
    // Discards whatever was printed so far, so that the comparison below sees only the alert.
    m_app.TakeText();

    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 5), m_pDrops);

    EXPECT_EQ(m_app.TakeText(), "<alert> Meshes cannot be dropped on 'DropTarget' generators. Try dropping a "
                                "material with a mesh assigned to it instead.\n");
    EXPECT_TRUE(Snapshots(QStringLiteral("dropped mesh")).empty());
    // The marks still follow.
    EXPECT_EQ(m_app.m_nRedraws, 1);
    EXPECT_EQ(m_app.m_nPropertyBarRefreshes, 1);
}

TEST_F(CTreeModelDropsTest, MeshOnGeneratorWithoutPickChangesNothingAndSaysNothing)
{
    // The generator has no mesh parameter here either, yet without a picked record the drop ends
    // before the alert.
    m_model.SetLastPick(nullptr, 0, -1);
    m_app.TakeText();
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 5), m_pDrops);
    EXPECT_EQ(m_app.TakeText(), "");
    EXPECT_TRUE(m_app.m_aUndo.empty());
}

TEST_F(CTreeModelDropsTest, MeshOnNodeSnapshotsTheDropNodes)
{
    // Node 3 is unselected, so it is the only drop node and the only snapshot.
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 5), m_apNodes[3]);
    EXPECT_EQ(Snapshots(QStringLiteral("dropped mesh")), std::vector<ZelBase*>{m_apNodes[3]});
    EXPECT_EQ(m_app.m_nRedraws, 1);
}

TEST_F(CTreeModelDropsTest, DisplacementWithoutPickedRecordChangesNothing)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bOnGenerator;
    };
    for (const SCase& sCase : {SCase{"node", false}, SCase{"generator", true}})
    {
        SCOPED_TRACE(sCase.m_pName);
        // A record of -1 means that nothing was picked, so there is no displacement to replace.
        m_model.SetLastPick(m_apNodes[0], 0, -1);
        m_app.ClearCounts();
        m_model.DropAsset(MakeDrop(SAssetDrop::AD_DISPLACEMENT, 4),
                          sCase.m_bOnGenerator ? static_cast<ZelDisplayObject*>(m_pDrops) : m_apNodes[0]);
        EXPECT_TRUE(m_app.m_aUndo.empty());
        // Unlike the refused mesh, which still redraws once, this drop stops before any refresh.
        EXPECT_EQ(m_app.m_nRedraws, 0);
        EXPECT_EQ(m_app.m_nPropertyBarRefreshes, 0);
    }
}

TEST_F(CTreeModelDropsTest, MaskOnNodeGoesToItsGeneratorOrTheSelectedGenerators)
{
    // Unselected owner: its own generator only.
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MASK, 3), m_apNodes[0]);
    EXPECT_EQ(Snapshots(QStringLiteral("dropped mask")), std::vector<ZelBase*>{m_pDrops});
    EXPECT_EQ(m_app.m_nRedraws, 1);
    EXPECT_EQ(m_app.m_nPropertyBarRefreshes, 1);

    // Selected owner: every selected generator, whatever its type.
    m_app.m_aUndo.clear();
    m_pDrops->SetSelected(true);
    // The cage generator has another node type. It receives the mask all the same, whereas a
    // material drop on a generator keeps to one type.
    m_pCages->SetSelected(true);
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MASK, 3), m_apNodes[0]);
    EXPECT_EQ(Snapshots(QStringLiteral("dropped mask")), (std::vector<ZelBase*>{m_pDrops, m_pCages}));
}

// A mask dropped directly on a generator ignores the selection: m_pDrops is selected too but gets
// no snapshot. Dropping on a node of a selected generator would have reached both.
TEST_F(CTreeModelDropsTest, MaskOnGeneratorGoesToThatGeneratorWithoutMarks)
{
    m_pDrops->SetSelected(true);
    m_pMoreDrops->SetSelected(true);
    m_app.ClearCounts();
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MASK, 3), m_pMoreDrops);
    EXPECT_EQ(Snapshots(QStringLiteral("dropped mask")), std::vector<ZelBase*>{m_pMoreDrops});
    EXPECT_EQ(m_app.m_nPropertyBarRefreshes, 0);
}

TEST_F(CTreeModelDropsTest, MaterialOnSelectedGeneratorGoesToSelectedGeneratorsOfItsType)
{
    m_pDrops->SetSelected(true);
    m_pMoreDrops->SetSelected(true);
    m_pCages->SetSelected(true);
    m_model.SetLastPick(m_apNodes[0], 0, 0);
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MATERIAL, 7), m_pMoreDrops);
    // The cage generator is selected but of another type, so it is left out. The order is that of
    // the generators in the model, not target first.
    EXPECT_EQ(Snapshots(QStringLiteral("dropped material")), (std::vector<ZelBase*>{m_pDrops, m_pMoreDrops}));
}

TEST_F(CTreeModelDropsTest, DropsOnForcesReachOnlyGeometryForces)
{
    auto* pGeometry = new CDropForce(&m_model, CForceObject::knTypeGeometry);
    auto* pSelectedGeometry = new CDropForce(&m_model, CForceObject::knTypeGeometry);
    auto* pOther = new CDropForce(&m_model, 0);
    m_model.AddForce(pGeometry, QStringLiteral("Force"));
    m_model.AddForce(pSelectedGeometry, QStringLiteral("Force"));
    m_model.AddForce(pOther, QStringLiteral("Force"));
    // The library's choices as the model's asset handlers would set them.
    for (CDropForce* pForce : {pGeometry, pSelectedGeometry, pOther})
    {
        // Each force is offered material 6 and mesh 8, the very ids dropped below.
        pForce->RebuildMaterialChoices({{QStringLiteral("Six"), 6}});
        pForce->RebuildCollectionProperties({{QStringLiteral("Eight"), 8}});
    }
    pGeometry->SetSelected(true);
    pSelectedGeometry->SetSelected(true);
    pOther->SetSelected(true);
    m_app.ClearCounts();

    // The two drops hit different forces, yet each must reach both, because the target is selected
    // and so is the other geometry force.
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MATERIAL, 6), pGeometry);
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 8), pSelectedGeometry);

    for (CDropForce* pForce : {pGeometry, pSelectedGeometry})
    {
        EXPECT_EQ(pForce->m_pMaterial->GetInt(), 6);
        EXPECT_TRUE(pForce->m_pInclude->GetBool());
        EXPECT_EQ(pForce->m_pMesh->GetInt(), 8);
    }
    // This force is selected as well, but its type is not geometry, so its settings stay at 0 and
    // it gets no snapshot.
    EXPECT_EQ(pOther->m_pMaterial->GetInt(), 0);
    EXPECT_EQ(pOther->m_pMesh->GetInt(), 0);
    EXPECT_EQ(Snapshots(QStringLiteral("dropped material")),
              (std::vector<ZelBase*>{pGeometry, pSelectedGeometry}));
    EXPECT_EQ(Snapshots(QStringLiteral("dropped mesh")), (std::vector<ZelBase*>{pGeometry, pSelectedGeometry}));
}

TEST_F(CTreeModelDropsTest, OnlyMeshesMeanSomethingOverEmptySpace)
{
    CTreeDocument document;
    m_app.m_pDocument = &document;
    m_app.ClearCounts();
    // With a document open these three kinds still raise no question, so it is the kind of asset
    // that rules them out.
    for (SAssetDrop::EKind eKind : {SAssetDrop::AD_MATERIAL, SAssetDrop::AD_DISPLACEMENT, SAssetDrop::AD_MASK})
        m_model.DropAsset(MakeDrop(eKind, 1), nullptr);
    EXPECT_TRUE(m_app.m_astrQuestions.empty());

    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 1), nullptr);
    EXPECT_EQ(m_app.m_astrQuestions, std::vector<QString>{QStringLiteral("Add geometry force to the scene")});
    // Declined: nothing was added and the tree is not redrawn.
    EXPECT_TRUE(m_model.GetForces().empty());
    EXPECT_EQ(m_app.m_nRedraws, 0);

    // With Alt held nobody is asked.
    m_app.m_bAlt = true;
    m_app.m_astrQuestions.clear();
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 1), nullptr);
    EXPECT_TRUE(m_app.m_astrQuestions.empty());
    // The document is local to this test and the application outlives it, so the pointer is
    // cleared first.
    m_app.m_pDocument = nullptr;
}

TEST_F(CTreeModelDropsTest, MeshOverEmptySpaceWithoutDocumentAsksNothing)
{
    // The application has no active document here, so the drop ends before the question about a
    // force.
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 1), nullptr);
    EXPECT_TRUE(m_app.m_astrQuestions.empty());
}

TEST_F(CTreeModelDropsTest, AnyDropRecomputesCageGenerators)
{
    // The mask goes to another generator and nothing is selected, yet the cage generator is marked
    // for a new compute.
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MASK, 3), m_pDrops);
    EXPECT_TRUE(m_pCages->IsDirty());
}

TEST_F(CTreeModelDropsTest, PickedNodeIsForgottenWhenDestroyed)
{
    m_model.SetLastPick(m_apNodes[1], 2, 4);
    m_apNodes[1]->DeleteNode(true, false, false);
    // Only the node pointer is dropped, since it would dangle. Part 2 and record 4 are plain
    // numbers and stay, so a caller cannot take them as proof that a picked node exists.
    EXPECT_EQ(m_model.GetPickedNode(), nullptr);
    EXPECT_EQ(m_model.GetPickedPart(), 2);
    EXPECT_EQ(m_model.GetPickedRecord(), 4);
}

TEST_F(CTreeModelDropsTest, GrowthWizardVisitsTemplatesInComputeOrder)
{
    m_model.RunGrowthWizard(true);
    const std::vector<CGenerator*>& apOrder = m_model.GetComputeOrder();
    // The tree generator and the three generators of the fixture. Only two of them have templates
    // that record calls.
    ASSERT_EQ(apOrder.size(), 4u);
    std::vector<const CNode*> apTemplates;
    for (const SWizardCall& call : g_aWizardCalls)
    {
        apTemplates.push_back(call.m_pTemplate);
        EXPECT_TRUE(call.m_bOption);
        EXPECT_EQ(call.m_nLevel, 1);
    }
    // Only the drop type records: both its generators share one template node.
    EXPECT_EQ(apTemplates, (std::vector<const CNode*>{&m_dropTemplate, &m_dropTemplate}));
    ASSERT_EQ(g_aWizardCalls.size(), 2u);
    // The template is the same in both calls, so the property lists show that m_pDrops came before
    // m_pMoreDrops.
    EXPECT_EQ(g_aWizardCalls[0].m_pProperties, &m_pDrops->GetRecordProperties());
    EXPECT_EQ(g_aWizardCalls[1].m_pProperties, &m_pMoreDrops->GetRecordProperties());
    EXPECT_TRUE(m_app.m_aUndo.empty());
    EXPECT_EQ(m_app.m_nRedraws, 0);
}

TEST_F(CTreeModelDropsTest, GrowthWizardDoesNothingInBatchMode)
{
    m_app.m_bBatch = true;
    m_model.RunGrowthWizard(false);
    EXPECT_TRUE(g_aWizardCalls.empty());
}

TEST_F(CTreeModelDropsTest, MaterialOnGeneratorReplacesThePickedRowValue)
{
    CGenerator* pGenerator = AddAssetGenerator(AR_MATERIAL, {11, 12});
    // No picked node: the picked part is the value to replace.
    m_model.SetLastPick(nullptr, 12, AR_MATERIAL);
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MATERIAL, 40), pGenerator);
    // The picked part 12 matches row 1, which becomes 40; row 0 with 11 is left alone.
    EXPECT_EQ(Column(pGenerator, AR_MATERIAL), (std::vector<qint32>{11, 40}));
    EXPECT_EQ(Snapshots(QStringLiteral("dropped material")), std::vector<ZelBase*>{pGenerator});
}

TEST_F(CTreeModelDropsTest, BatchedMeshDropReachesOnlyAShownLinkedGenerator)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bHidden;
        bool m_bLinked;
        std::vector<qint32> m_anAfter;
    };
    const SCase aCases[] = {
        {"shown and linked", false, true, {8, 8}},
        {"hidden", true, true, {5, 6}},
        {"without incoming link", false, false, {5, 6}},
    };
    // Set on the template before the generators are added. For such a type the drop fills every
    // row, so {5, 6} becomes {8, 8} without any pick.
    m_assetTemplate.m_bBatched = true;
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        // Every case adds a generator of its own, so the rows start at {5, 6} again.
        CGenerator* pGenerator = AddAssetGenerator(AR_MESH, {5, 6});
        if (!sCase.m_bLinked)
        {
            // The links are collected first and deleted afterwards, because deleting one changes
            // the list being walked.
            std::vector<ZelBase*> apLinks;
            for (CLink* pLink : m_model.GetLinks())
            {
                if (pLink->GetTarget() == pGenerator)
                    apLinks.push_back(pLink);
            }
            m_model.DeleteObjects(apLinks, false);
        }
        pGenerator->SetHidden(sCase.m_bHidden);
        m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 8), pGenerator);
        EXPECT_EQ(Column(pGenerator, AR_MESH), sCase.m_anAfter);
    }
}

TEST_F(CTreeModelDropsTest, MaterialOnGeneratorTakesTheRowFromAnOverridingPickedNode)
{
    CGenerator* pGenerator = AddAssetGenerator(AR_MATERIAL, {11, 12});
    CScopedNodeCleanup cleanup(*pGenerator);
    CGeneratorTestNode* pPicked = AddTestNodes(*pGenerator, 1).front();
    // The node holds the generator's 12 and a value of its own on top.
    pPicked->m_aParameters[AR_MATERIAL].m_base.SetInt(12);
    // Index 0 marks the parameter as edited, so the node's shown value hides the 12 beneath it.
    // The drop must look up the row by that 12, not by the picked part, which is 0 here.
    pPicked->m_aParameters[AR_MATERIAL].m_nEditIndex = 0;
    m_model.SetLastPick(pPicked, 0, AR_MATERIAL);

    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MATERIAL, 40), pGenerator);

    EXPECT_EQ(Column(pGenerator, AR_MATERIAL), (std::vector<qint32>{11, 40}));
    // The node's own value is removed as well; otherwise it would go on covering the new 40.
    EXPECT_TRUE(pPicked->m_aParameters[AR_MATERIAL].IsUnedited());
    // The node is snapshotted before the generator, as both are changed by this one drop.
    EXPECT_EQ(Snapshots(QStringLiteral("dropped material")), (std::vector<ZelBase*>{pPicked, pGenerator}));
}

TEST_F(CTreeModelDropsTest, MeshOnGeneratorReplacesTheMeshOfThePickedMaterialRow)
{
    m_assetTemplate.m_nMeshRecord = AR_MESH;
    CGenerator* pGenerator = AddAssetGenerator(AR_MESH, {5, 5});
    CScopedNodeCleanup cleanup(*pGenerator);
    auto* pRows = static_cast<ZelMultiProperty*>(pGenerator->GetRecordProperties()[AR_MESH]);
    // Both rows hold mesh 5, so the mesh cannot tell them apart. Their materials 3 and 4 can: the
    // picked part 4 selects row 1, and {5, 5} becomes {5, 8}.
    pRows->GetChild(0, 1)->SetInt(3);
    pRows->GetChild(1, 1)->SetInt(4);
    CGeneratorTestNode* pPicked = AddTestNodes(*pGenerator, 1).front();
    pPicked->m_aParameters[AR_MESH].m_base.SetInt(5);
    // The picked part is the second row's material.
    m_model.SetLastPick(pPicked, 4, AR_MESH);
    m_app.TakeText();

    m_model.DropAsset(MakeDrop(SAssetDrop::AD_MESH, 8), pGenerator);

    EXPECT_EQ(Column(pGenerator, AR_MESH), (std::vector<qint32>{5, 8}));
    EXPECT_EQ(Snapshots(QStringLiteral("dropped mesh")), std::vector<ZelBase*>{pGenerator});
    // With a mesh record set on the template, the alert about generators without a mesh parameter
    // must not appear.
    EXPECT_EQ(m_app.TakeText(), "");
}

TEST_F(CTreeModelDropsTest, DisplacementOnGeneratorSetsThePickedProperty)
{
    // The material rows stay empty because this drop concerns the displacement record alone.
    CGenerator* pGenerator = AddAssetGenerator(AR_MATERIAL, {});
    CScopedNodeCleanup cleanup(*pGenerator);
    CGeneratorTestNode* pPicked = AddTestNodes(*pGenerator, 1).front();
    m_model.SetLastPick(pPicked, 0, AR_DISPLACEMENT);

    m_model.DropAsset(MakeDrop(SAssetDrop::AD_DISPLACEMENT, 6), pGenerator);

    // The displacement is a single value and not a list, so the id is read from the property
    // directly, without a row lookup.
    EXPECT_EQ(pGenerator->GetRecordProperties()[AR_DISPLACEMENT]->GetValue().GetInt(), 6);
    EXPECT_EQ(Snapshots(QStringLiteral("dropped displacement")), std::vector<ZelBase*>{pGenerator});
}

TEST_F(CTreeModelDropsTest, DisplacementOnNodeSnapshotsTheDropNodes)
{
    CGenerator* pGenerator = AddAssetGenerator(AR_MATERIAL, {});
    CScopedNodeCleanup cleanup(*pGenerator);
    std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(*pGenerator, 2);
    m_model.SetLastPick(apNodes[0], 0, AR_DISPLACEMENT);

    // The picked node and the target differ on purpose: the pick supplies the record, while the
    // snapshot is taken of the node the asset was dropped on.
    m_model.DropAsset(MakeDrop(SAssetDrop::AD_DISPLACEMENT, 6), apNodes[1]);

    EXPECT_EQ(Snapshots(QStringLiteral("dropped displacement")), std::vector<ZelBase*>{apNodes[1]});
}
