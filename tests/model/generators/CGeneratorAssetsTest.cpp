/*
 * Changes a generator's asset-valued properties in two ways: by sending a new list of materials,
 * meshes, masks, displacements or collections, and by dropping an asset on a property. A scene
 * fixture builds a node class, a template node and one generator, and tests reach a property by
 * its record number. A typical test fills rows, makes one call on the generator, then reads
 * choices and cells back. A value missing from a new list falls back to a special entry, while a
 * drop picks its rows by old value, selection, Alt key and flags.
 */
#include "model/generators/CGenerator.h"

#include "assets/CAssets.h"
#include "framework/CUvPatchProperty.h"
#include "framework/ZelMultiProperty.h"
#include "model/CTreeModel.h"
#include "tests/model/GeneratorTestNode.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The values are indices into the generator's record properties, so their order must match the
// AddRecord calls in SetUpAssetRowsClass. Other checks lean on the numbers too: BARK_MATERIAL is
// the 3 in an expected error text, and 6 is used as the first index past the end.
enum ERecord
{
    LEAF_MATERIAL, // Material, Weight, UV patch
    LEAF_MESH,     // Geometry, Material, Weight; "Cards", "Inherited" and "Simple leaf" entries
    MANY_MESH,     // Material, Mesh, Weight
    BARK_MATERIAL, // a plain material choice
    DISPLACEMENT,  // a plain displacement choice
    PLAIN_MESH,    // a plain mesh choice with an "Inherited" entry
};

// Adds one record for each ERecord value, in the same order. The three with kB1Multi become row
// tables that tests reach through Rows; the other three hold a single value and are reached
// through Property.
void SetUpAssetRowsClass(STestNodeClass& nodeClass)
{
    using Record = SPropertyTemplate;
    Record& leafMaterial = nodeClass.AddRecord(QStringLiteral("Leaves:Material"), PT_INTEGER);
    leafMaterial.m_uFlagsB = Record::kB0MaterialList | Record::kB1Multi;
    leafMaterial.m_uFlagsE = Record::kE4UvPatchColumn;
    Record& leafMesh = nodeClass.AddRecord(QStringLiteral("Leaves:Mesh"), PT_INTEGER);
    leafMesh.m_uFlagsB = Record::kB0MaterialList | Record::kB1Multi | Record::kB2GeometryColumn |
                         Record::kB3CardsFirst | Record::kB4SimpleLeaf;
    leafMesh.m_uFlagsD = Record::kD0Saved | Record::kD4Inherit;
    Record& manyMesh = nodeClass.AddRecord(QStringLiteral("Leaves:Many"), PT_INTEGER);
    manyMesh.m_uFlagsB = Record::kB0MaterialList | Record::kB1Multi;
    manyMesh.m_uFlagsE = Record::kE2MeshColumn;
    nodeClass.AddRecord(QStringLiteral("Bark:Material"), PT_INTEGER).m_uFlagsB = Record::kB0MaterialList;
    nodeClass.AddRecord(QStringLiteral("Bark:Displacement"), PT_INTEGER).m_uFlagsB = Record::kB5DisplacementList;
    Record& plainMesh = nodeClass.AddRecord(QStringLiteral("Leaves:Plain mesh"), PT_INTEGER);
    plainMesh.m_uFlagsD = Record::kD0Saved | Record::kD4Inherit;
}

// An application that answers the Alt key the test holds and records undo steps.
class CAssetsTestApp : public CGeneratorTestApp
{
public:
    bool IsAltDown() override { return m_bAlt; }
    void AddUndo(ZelBase* /*pObject*/, const QString& strLabel, bool /*bCreated*/) override
    {
        m_astrUndo.append(strLabel);
    }

    bool m_bAlt = false;
    QStringList m_astrUndo;
};

// A node type that counts the asset drops it is told about.
class CAssetDropTestNode : public CGeneratorTestNode
{
public:
    using CGeneratorTestNode::CGeneratorTestNode;
    void OnMaterialDropped(CGenerator* /*pGenerator*/, int nPropertyIndex) override
    {
        m_anMaterialDrops.push_back(nPropertyIndex);
    }
    void OnMeshDropped(CGenerator* /*pGenerator*/, int nPropertyIndex) override
    {
        m_anMeshDrops.push_back(nPropertyIndex);
    }
    bool InheritsMaterial() const override { return m_bInherits; }

    std::vector<int> m_anMaterialDrops;
    std::vector<int> m_anMeshDrops;
    bool m_bInherits = false;
};

// Owns everything one test needs. The members are declared in the order they depend on each other:
// assets refers into model, and templateNode and generator are built from plain pointers to
// members above them. Another order would use something not yet built or already destroyed.
struct SAssetScene
{
    SAssetScene()
    {
        SetUpAssetRowsClass(nodeClass);
        templateNode = std::make_unique<CAssetDropTestNode>(&nodeClass);
        generator = std::make_unique<CGenerator>(&model, templateNode.get());
        EnsureGeneratorProperties(*generator);
    }
    ~SAssetScene()
    {
        // The nodes go first, then the generator; templateNode and nodeClass follow when the
        // members are destroyed. The generator was given templateNode as a plain pointer, so it
        // must not outlive it.
        if (generator)
            generator->DeleteAllNodes();
        generator.reset();
    }

    ZelProperty* Property(int nRecord) { return generator->GetRecordProperties()[size_t(nRecord)]; }
    // The cast is unchecked. It fits LEAF_MATERIAL, LEAF_MESH and MANY_MESH; one of the plain
    // records would be treated as a table it is not.
    ZelMultiProperty* Rows(int nRecord) { return static_cast<ZelMultiProperty*>(Property(nRecord)); }
    // Appends a row and sets its first columns; the rest keep their defaults.
    void AddRow(int nRecord, std::initializer_list<qint32> anValues)
    {
        ZelMultiProperty* pRows = Rows(nRecord);
        pRows->AddRow();
        int nColumn = 0;
        for (const qint32 nValue : anValues)
            pRows->GetChild(pRows->GetRowCount() - 1, nColumn++)->SetInt(nValue);
    }
    qint32 Cell(int nRecord, int nRow, int nColumn)
    {
        return Rows(nRecord)->GetChild(nRow, nColumn)->GetValue().GetInt();
    }

    CAssetsTestApp app;
    CTreeModel model;
    CAssets& assets = *model.GetAssets();
    STestNodeClass nodeClass;
    std::unique_ptr<CAssetDropTestNode> templateNode;
    std::unique_ptr<CGenerator> generator;
};

// Compares the labels and values a property offers, order included. It returns void because
// ASSERT_TRUE needs that, and a failed ASSERT leaves just this helper: the calling test goes on.
void ExpectChoices(const ZelProperty* pProperty, const QStringList& astrNames, const QList<qint32>& anValues)
{
    QStringList astrActual;
    QList<qint32> anActual;
    ASSERT_TRUE(pProperty->GetEnumeration(astrActual, anActual));
    EXPECT_EQ(astrActual, astrNames);
    EXPECT_EQ(anActual, anValues);
}
} // namespace

TEST(CGenerator, MaterialListStartsWithNoneAndDropsMaterialsThatAreGone)
{
    SAssetScene scene;
    // 12 is in the list sent below and 99 is not, so one row must keep its value while the other,
    // like the bark property, falls to 0.
    scene.AddRow(LEAF_MATERIAL, {12});
    scene.AddRow(LEAF_MATERIAL, {99});
    scene.Property(BARK_MATERIAL)->SetInt(99);

    scene.generator->OnMaterialListChanged({{QStringLiteral("Bark"), 11}, {QStringLiteral("Moss"), 12}});

    const QStringList astrNames = {QStringLiteral("None"), QStringLiteral("Bark"), QStringLiteral("Moss")};
    const QList<qint32> anValues = {0, 11, 12};
    ExpectChoices(scene.Property(BARK_MATERIAL), astrNames, anValues);
    EXPECT_EQ(scene.Property(BARK_MATERIAL)->GetValue().GetInt(), 0);
    ExpectChoices(scene.Rows(LEAF_MATERIAL)->GetChild(0, 0), astrNames, anValues);
    EXPECT_EQ(scene.Cell(LEAF_MATERIAL, 0, 0), 12);
    EXPECT_EQ(scene.Cell(LEAF_MATERIAL, 1, 0), 0);
    // Each row's UV patch learns its material, to offer that material's areas.
    EXPECT_EQ(static_cast<CUvPatchProperty*>(scene.Rows(LEAF_MATERIAL)->GetChild(0, 2))->GetMaterialId(), 12);
}

TEST(CGenerator, MaterialListOfAnInheritingNodeTypeStartsWithInherited)
{
    SAssetScene scene;
    // Entry 0 changes its label but keeps its value: here it reads Inherited, in the test above
    // None. The mesh records differ, with Inherited as an entry of its own and the value -2.
    scene.templateNode->m_bInherits = true;
    scene.generator->OnMaterialListChanged({{QStringLiteral("Bark"), 11}});
    ExpectChoices(scene.Property(BARK_MATERIAL), {QStringLiteral("Inherited"), QStringLiteral("Bark")}, {0, 11});
}

TEST(CGenerator, MeshListKeepsSpecialEntriesAndDropsDeletedMeshes)
{
    SAssetScene scene;
    // 5 is in the new list, 7 is not, and -2 and -3 are special entries that the mesh list does
    // not contain. Just the 7 changes, to 0, which means Cards in this record.
    scene.AddRow(LEAF_MESH, {5});
    scene.AddRow(LEAF_MESH, {7});
    scene.AddRow(LEAF_MESH, {-2});
    scene.AddRow(LEAF_MESH, {-3});

    const CGenerator::AssetList aMeshes = {{QStringLiteral("Leaf A"), 5}};
    scene.generator->UpdateMeshAssetProperty(scene.Property(LEAF_MESH),
                                             scene.generator->GetPropertyTemplates()[LEAF_MESH], aMeshes);

    ExpectChoices(scene.Rows(LEAF_MESH)->GetChild(0, 0),
                  {QStringLiteral("Cards"), QStringLiteral("Inherited"), QStringLiteral("Simple leaf"),
                   QStringLiteral("Leaf A")},
                  {0, -2, -3, 5});
    EXPECT_EQ(scene.Cell(LEAF_MESH, 0, 0), 5);
    EXPECT_EQ(scene.Cell(LEAF_MESH, 1, 0), 0);
    EXPECT_EQ(scene.Cell(LEAF_MESH, 2, 0), -2);
    EXPECT_EQ(scene.Cell(LEAF_MESH, 3, 0), -3);
}

TEST(CGenerator, PlainMeshChoiceKeepsInheritedAndDropsADeletedMesh)
{
    struct SCase
    {
        qint32 m_nBefore;
        qint32 m_nAfter;
    };
    // -2 is a special entry and stays, 8 is not in the list and becomes 0, 5 is in the list and
    // stays, and 0 is None before and after.
    const SCase aCases[] = {{-2, -2}, {8, 0}, {5, 5}, {0, 0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nBefore);
        SAssetScene scene;
        ZelProperty* pMesh = scene.Property(PLAIN_MESH);
        pMesh->SetInt(c.m_nBefore);
        scene.generator->UpdateMeshAssetProperty(pMesh, scene.generator->GetPropertyTemplates()[PLAIN_MESH],
                                                 {{QStringLiteral("Leaf A"), 5}});
        ExpectChoices(pMesh, {QStringLiteral("None"), QStringLiteral("Inherited"), QStringLiteral("Leaf A")},
                      {0, -2, 5});
        EXPECT_EQ(pMesh->GetValue().GetInt(), c.m_nAfter);
    }
}

TEST(CGenerator, MultiMeshRowsOfADeletedMeshBecomeAny)
{
    struct SCase
    {
        bool m_bKeepMaterials;
        qint32 m_nMaterialAfter;
    };
    // Mesh 9 is gone in both runs and its row falls to -10, Any. With the flag false that row's
    // material is reset to 0 as well; with true it keeps 11. Row 0, whose mesh still exists, keeps
    // material 11 either way.
    for (const SCase& c : {SCase{false, 0}, SCase{true, 11}})
    {
        SCOPED_TRACE(c.m_bKeepMaterials);
        SAssetScene scene;
        scene.assets.AddMesh("Leaf A", 5);
        const unsigned uMaterial = scene.assets.AddMaterial("Leaf", 11);
        // AddMaterial returns an index into GetMaterials(), which is not the ID 11 passed to it.
        scene.assets.GetMaterials()[uMaterial].CutoutMeshID = 5;
        scene.AddRow(MANY_MESH, {11, 5});
        scene.AddRow(MANY_MESH, {11, 9});
        scene.AddRow(MANY_MESH, {11, -9});
        scene.AddRow(MANY_MESH, {11, -8});

        scene.generator->UpdateManyMeshAssetProperty(scene.Property(MANY_MESH), c.m_bKeepMaterials);

        ExpectChoices(scene.Rows(MANY_MESH)->GetChild(0, 1),
                      {QStringLiteral("Any"), QStringLiteral("Primary"), QStringLiteral("Not the primary"),
                       QStringLiteral("Leaf A")},
                      {-10, -9, -8, 5});
        EXPECT_EQ(scene.Cell(MANY_MESH, 0, 1), 5);
        EXPECT_EQ(scene.Cell(MANY_MESH, 1, 1), -10);
        EXPECT_EQ(scene.Cell(MANY_MESH, 1, 0), c.m_nMaterialAfter);
        EXPECT_EQ(scene.Cell(MANY_MESH, 2, 1), -9);
        EXPECT_EQ(scene.Cell(MANY_MESH, 3, 1), -8);
        EXPECT_EQ(scene.Cell(MANY_MESH, 0, 0), 11);
    }
}

TEST(CGenerator, MultiMeshRefreshRefusesAPlainProperty)
{
    SAssetScene scene;
    // Throws away text logged during set-up, so that the comparison below sees just what the
    // refresh wrote.
    scene.app.TakeText();
    scene.generator->UpdateManyMeshAssetProperty(scene.Property(BARK_MATERIAL), false);
    EXPECT_EQ(scene.app.TakeText(), "<error> INTERNAL ERROR: multi mesh associated with standard property\n");
}

TEST(CGenerator, MaskAndDisplacementListsStartWithTheirSpecialEntries)
{
    SAssetScene scene;
    ZelProperty* pDisplacement = scene.Property(DISPLACEMENT);
    pDisplacement->SetInt(40);
    scene.generator->OnDisplacementAssetsChanged({{QStringLiteral("Bumps"), 30}});
    ExpectChoices(pDisplacement, {QStringLiteral("Noise"), QStringLiteral("Material"), QStringLiteral("Bumps")},
                  {-2, -3, 30});
    EXPECT_EQ(pDisplacement->GetValue().GetInt(), -2);

    // Two drops give two rows, 3 and then 2. The list that follows knows 2 alone, so row 0 turns
    // into -1 but stays in place, and GetMaskIds reports the -1 instead of leaving that row out.
    scene.generator->DropMask(3);
    scene.generator->DropMask(2);
    scene.generator->OnMaskAssetsChanged({{QStringLiteral("Terrain"), 2}});
    ZelMultiProperty* pMasks = static_cast<ZelMultiProperty*>(scene.generator->FindProperty(u"Generation:Masks"));
    ExpectChoices(pMasks->GetChild(0, 0), {QStringLiteral("None"), QStringLiteral("Terrain")}, {-1, 2});
    std::vector<std::int32_t> anMasks;
    scene.generator->GetMaskIds(anMasks);
    EXPECT_EQ(anMasks, (std::vector<std::int32_t>{-1, 2}));
}

TEST(CGenerator, DroppingAMaskAppendsARowWithAnUndoStep)
{
    SAssetScene scene;
    scene.generator->DropMask(7);
    std::vector<std::int32_t> anMasks;
    scene.generator->GetMaskIds(anMasks);
    EXPECT_EQ(anMasks, (std::vector<std::int32_t>{7}));
    EXPECT_EQ(scene.app.m_astrUndo, QStringList{QStringLiteral("dropped mask")});
}

TEST(CGenerator, CollectionsBecomeHiddenSwitchesThatSurviveARefresh)
{
    SAssetScene scene;
    // The collections are the third argument. Each name becomes the last part of a property path
    // under Generation:Collections, and its number is what GetCollectionIds reports while the
    // switch is on.
    scene.generator->OnMaterialAssetsChanged({}, {}, {{QStringLiteral("Trunk"), 4}, {QStringLiteral("Crown"), 6}});
    ZelProperty* pTrunk = scene.generator->FindProperty(u"Generation:Collections:Trunk");
    ZelProperty* pCrown = scene.generator->FindProperty(u"Generation:Collections:Crown");
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pCrown, nullptr);
    EXPECT_FALSE(scene.generator->FilterProperty(pTrunk));
    EXPECT_FALSE(scene.generator->IsInActiveCollection());

    // 6 is Crown's ID and does not act as a bit mask: Trunk's 4 shares a bit with 6, yet 6 alone
    // comes back.
    scene.generator->SetCollectionFlags(6);
    std::vector<std::int32_t> anIds;
    scene.generator->GetCollectionIds(anIds);
    EXPECT_EQ(anIds, (std::vector<std::int32_t>{6}));
    EXPECT_TRUE(scene.generator->IsInActiveCollection());

    scene.generator->OnMaterialAssetsChanged({}, {}, {{QStringLiteral("Crown"), 6}});
    EXPECT_EQ(scene.generator->FindProperty(u"Generation:Collections:Trunk"), nullptr);
    // Emptied first, so the expectation is met only if the second call delivers the 6 itself.
    anIds.clear();
    scene.generator->GetCollectionIds(anIds);
    EXPECT_EQ(anIds, (std::vector<std::int32_t>{6}));
}

TEST(CGenerator, DroppedMaterialGoesWhereTheGeneratorAndKeysSay)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bSelected;
        bool m_bAlt;
        std::int32_t m_nOld;
        std::vector<qint32> m_anBefore;
        std::vector<qint32> m_anAfter;
    };
    // How a drop of 40 picks its rows. A row with the old material is replaced, so old value 12
    // turns {11, 12} into {11, 40}. Without a match, a selected generator replaces every row; an
    // unselected one fills a row holding 0, or adds a row if there is none. Alt overrides all
    // this: the last case is selected and has a match, yet a row is added.
    const SCase aCases[] = {
        {"matching rows", false, false, 12, {11, 12}, {11, 40}},
        {"selected, no match", true, false, 99, {11, 12}, {40, 40}},
        {"unselected, no match", false, false, 99, {11, 0}, {11, 40}},
        {"unselected, nothing free", false, false, 99, {11, 12}, {11, 12, 40}},
        {"alt held", true, true, 12, {11, 12}, {11, 12, 40}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SAssetScene scene;
        for (const qint32 nMaterial : c.m_anBefore)
            scene.AddRow(LEAF_MATERIAL, {nMaterial});
        scene.generator->SetSelected(c.m_bSelected);
        scene.app.m_bAlt = c.m_bAlt;
        std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(*scene.generator, 2);
        // Cleared so that a dirty flag found after the drop must come from the drop itself.
        for (CGeneratorTestNode* pNode : apNodes)
            pNode->SetState(CNode::NS_STRUCTURE_DIRTY, false);

        scene.generator->SetMultiPropertyValue(c.m_nOld, 40, LEAF_MATERIAL, false, false);

        std::vector<qint32> anAfter;
        for (int nRow = 0; nRow < scene.Rows(LEAF_MATERIAL)->GetRowCount(); ++nRow)
            anAfter.push_back(scene.Cell(LEAF_MATERIAL, nRow, 0));
        EXPECT_EQ(anAfter, c.m_anAfter);
        // The braces make a vector with one element, the index 0, and not an empty one: the node
        // type is told once, with the record's index.
        EXPECT_EQ(scene.templateNode->m_anMaterialDrops, std::vector<int>{LEAF_MATERIAL});
        for (CGeneratorTestNode* pNode : apNodes)
            EXPECT_TRUE(pNode->TestState(CNode::NS_STRUCTURE_DIRTY));
        EXPECT_TRUE(scene.generator->AreRenderBuffersDirty());
    }
}

TEST(CGenerator, DroppedMaterialWithReplaceAllOrAppendFlags)
{
    SAssetScene scene;
    scene.AddRow(LEAF_MATERIAL, {11});
    scene.AddRow(LEAF_MATERIAL, {12});
    // Old value 99 matches no row, no row holds 0 and the generator has not been selected, so
    // without the flag a row would be added. The replace-all flag overwrites both rows instead.
    scene.generator->SetMultiPropertyValue(99, 40, LEAF_MATERIAL, true, false);
    EXPECT_EQ(scene.Cell(LEAF_MATERIAL, 0, 0), 40);
    EXPECT_EQ(scene.Cell(LEAF_MATERIAL, 1, 0), 40);
    // Both rows now match old value 40, yet the append flag wins over the match and adds 41 as a
    // third row.
    scene.generator->SetMultiPropertyValue(40, 41, LEAF_MATERIAL, false, true);
    ASSERT_EQ(scene.Rows(LEAF_MATERIAL)->GetRowCount(), 3);
    EXPECT_EQ(scene.Cell(LEAF_MATERIAL, 0, 0), 40);
    EXPECT_EQ(scene.Cell(LEAF_MATERIAL, 2, 0), 41);
}

TEST(CGenerator, DroppedMeshReplacesTheMatchingGeometry)
{
    struct SCase
    {
        const char* m_szName;
        std::int32_t m_nOldMesh;
        bool m_bReplaceAll;
        bool m_bAppend;
        std::vector<qint32> m_anAfter;
    };
    // The drop names old material 11 and new mesh 8 on the rows (5, 11), (6, 11) and (5, 12). With
    // old mesh 5 both columns must match, so just the first row changes. An old mesh of -1 sets
    // the material aside too: the row with material 12 is replaced as well.
    const SCase aCases[] = {
        {"matching mesh and material", 5, false, false, {8, 6, 5}},
        {"any old mesh", -1, false, false, {8, 8, 8}},
        {"replace all", 5, true, false, {8, 8, 8}},
        {"append", 5, false, true, {5, 6, 5, 8}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SAssetScene scene;
        scene.AddRow(LEAF_MESH, {5, 11});
        scene.AddRow(LEAF_MESH, {6, 11});
        scene.AddRow(LEAF_MESH, {5, 12});
        scene.generator->SetMultiPropertyValues(11, c.m_nOldMesh, 8, LEAF_MESH, c.m_bReplaceAll, c.m_bAppend);
        std::vector<qint32> anAfter;
        for (int nRow = 0; nRow < scene.Rows(LEAF_MESH)->GetRowCount(); ++nRow)
            anAfter.push_back(scene.Cell(LEAF_MESH, nRow, 0));
        EXPECT_EQ(anAfter, c.m_anAfter);
        EXPECT_EQ(scene.templateNode->m_anMeshDrops, std::vector<int>{LEAF_MESH});
    }
}

TEST(CGenerator, DroppingOnAPlainPropertyAsAMultiPropertyIsAnInternalError)
{
    SAssetScene scene;
    scene.app.TakeText();
    scene.generator->SetMultiPropertyValue(0, 40, BARK_MATERIAL, false, false);
    EXPECT_NE(scene.app.TakeText().find("] property index 3 should be a multiproperty but isn't.\n"),
              std::string::npos);
    EXPECT_TRUE(scene.templateNode->m_anMaterialDrops.empty());
    // Indices outside the records are ignored without a word.
    scene.generator->SetMultiPropertyValue(0, 40, -1, false, false);
    scene.generator->SetMultiPropertyValue(0, 40, 6, false, false);
    EXPECT_EQ(scene.app.TakeText(), "");
}

TEST(CGenerator, SetPropertyValueSetsOnlyValidIndices)
{
    SAssetScene scene;
    scene.generator->SetPropertyValue(11, BARK_MATERIAL);
    EXPECT_EQ(scene.Property(BARK_MATERIAL)->GetValue().GetInt(), 11);
    // Indices 17 and -1 lie on either side of the six records; these two calls just have to
    // return.
    scene.generator->SetPropertyValue(11, 17);
    scene.generator->SetPropertyValue(11, -1);
}
