#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/model/RecordingApp.h"
#include "tests/support/SampleTree.h"

#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

// A bare owner of properties, as a force or a generator would be for the scan.
class CPropertyHolder : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("Holder"); }
};

// An asset choice: the names a choice list would show, with the chosen id among the values.
ZelProperty* AddAssetChoice(ZelPropertyContainer& owner, const QString& strName, std::int32_t nValue)
{
    ZelProperty* pProperty = owner.CreateProperty(strName, PT_INTEGER, 1);
    EXPECT_NE(pProperty, nullptr);
    if (pProperty == nullptr)
        return nullptr;
    EXPECT_TRUE(pProperty->SetEnumeration({QStringLiteral("None"), QStringLiteral("Chosen")}, {0, nValue}));
    pProperty->SetInt(nValue);
    return pProperty;
}

std::vector<int> Ids(const std::set<int>& setIds)
{
    return std::vector<int>(setIds.begin(), setIds.end());
}

} // namespace

TEST(CTreeModelAssets, ReferenceRulesSortIdsByKind)
{
    struct SCase
    {
        const char* m_pName;
        std::int32_t m_nValue;
        bool m_bChoice;
        std::vector<int> m_anMaterials;
        std::vector<int> m_anMeshes;
        std::vector<int> m_anDisplacements;
        std::vector<int> m_anMasks;
    };
    const SCase aCases[] = {
        {"Leaves:Type:2:Geometry", 3, true, {}, {3}, {}, {}},
        {"Leaves:Type:2:Geometry", 0, true, {}, {}, {}, {}},
        {"Leaves:Type:2:Material", 4, true, {4}, {}, {}, {}},
        // "Mesh:" is found but no ":Mesh" after it: only the material rule applies.
        {"Mesh:Material:Material", 7, true, {7}, {}, {}, {}},
        // The suffix may start at the prefix's last character.
        {"Mesh:Mesh", 8, true, {}, {8}, {}, {}},
        {"Displacement:Branch:Source", 9, true, {}, {}, {9}, {}},
        {"Generation:Masks:1:Mask", 5, true, {}, {}, {}, {5}},
        {"Materials:Branch:1:Material", 6, true, {6}, {}, {}, {}},
        {"Meshes:Meshes:0:Geometry", 11, true, {}, {11}, {}, {}},
        {"Materials:Branch:1:Material", 6, false, {}, {}, {}, {}},
        {"Materials:Branch:1:Colour", 6, true, {}, {}, {}, {}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::string(sCase.m_pName) + " = " + std::to_string(sCase.m_nValue));
        CPropertyHolder holder;
        const QString strName = QString::fromUtf8(sCase.m_pName);
        if (sCase.m_bChoice)
        {
            AddAssetChoice(holder, strName, sCase.m_nValue);
        }
        else
        {
            ZelProperty* pPlain = holder.CreateProperty(strName, PT_INTEGER, 1);
            ASSERT_NE(pPlain, nullptr);
            pPlain->SetInt(sCase.m_nValue);
        }
        std::set<int> setMaterials;
        std::set<int> setMeshes;
        std::set<int> setDisplacements;
        std::set<int> setMasks;
        CollectAssetReferences(&holder, setMaterials, setMeshes, setDisplacements, setMasks);
        EXPECT_EQ(Ids(setMaterials), sCase.m_anMaterials);
        EXPECT_EQ(Ids(setMeshes), sCase.m_anMeshes);
        EXPECT_EQ(Ids(setDisplacements), sCase.m_anDisplacements);
        EXPECT_EQ(Ids(setMasks), sCase.m_anMasks);
    }
}

TEST(CTreeModelAssets, RemoveUnusedAssetsKeepsWhatIsReachable)
{
    CRecordingApp app;
    CTreeModel model;
    CAssets& assets = *model.GetAssets();
    auto addMaterial = [&assets](const char* pName, int nId) -> CAssets::SMaterial& {
        return assets.GetMaterials()[assets.AddMaterial(pName, nId)];
    };
    addMaterial("Bark", 1).BackMaterialID = 2;
    addMaterial("Bark back", 2);
    addMaterial("Orphan back", 3);
    addMaterial("Unused", 4).BackMaterialID = 3;
    CAssets::SMaterial& group = addMaterial("Leaf set", 10);
    group.IsGroup = true;
    group.Members = {{11, 1.0f}, {12, 1.0f}};
    addMaterial("Leaf A", 11).CutoutMeshID = 20;
    CAssets::SMaterial& inner = addMaterial("Inner set", 12);
    inner.IsGroup = true;
    inner.Members = {{13, 1.0f}};
    addMaterial("Inner member", 13);
    assets.GetMaterials()[size_t(assets.FindMaterialIndex(1))].SupplementalCutoutMeshIDs = {22, -1};
    assets.AddMesh("Cutout", 20);
    assets.AddMesh("Stray mesh", 21);
    assets.AddMesh("Supplement", 22);
    assets.AddRoughness("Ridges", 30);
    assets.AddRoughness("Unused ridges", 31);
    assets.AddMask("Patch", 40);
    assets.AddMask("Unused patch", 41);

    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    AddAssetChoice(*pTree, QStringLiteral("Test:Materials:Branch:1:Material"), 1);
    AddAssetChoice(*pTree, QStringLiteral("Test:Leaves:Type:1:Material"), 10);
    AddAssetChoice(*pTree, QStringLiteral("Test:Displacement:Branch:Source"), 30);
    AddAssetChoice(*pTree, QStringLiteral("Test:Generation:Masks:1:Mask"), 40);
    app.ClearCounts();

    model.RemoveUnusedAssets();
    std::vector<int> anMaterials;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
        anMaterials.push_back(material.ID);
    // The back material of a used material stays, that of an unused one goes; one level of sets.
    EXPECT_EQ(anMaterials, (std::vector<int>{1, 2, 10, 11, 12}));
    EXPECT_GE(assets.FindMeshIndex(20), 0);
    EXPECT_GE(assets.FindMeshIndex(22), 0);
    EXPECT_EQ(assets.FindMeshIndex(21), -1);
    EXPECT_GE(assets.FindRoughnessIndex(30), 0);
    EXPECT_EQ(assets.FindRoughnessIndex(31), -1);
    EXPECT_GE(assets.FindMaskIndex(40), 0);
    EXPECT_EQ(assets.FindMaskIndex(41), -1);
    // The library's change notifications ask for a refresh as well; the requests add up to one.
    EXPECT_GE(app.m_nRedraws, 1);
    EXPECT_GE(app.m_nPropertyBarRefreshes, 1);
}

TEST(CTreeModelAssets, SampleAssetMapOfAnUnknownIdIsNeutral)
{
    CRecordingApp app;
    CTreeModel model;
    // An id the library does not hold samples nothing.
    EXPECT_EQ(model.SampleAssetMap(5, 1, 0.25f, 0.75f), 0.5f);
    const CAssets& assets = *model.GetAssets();
    EXPECT_EQ(model.SampleAssetMap(CAssets::c_nDisplacementNoise, 1, 0.3f, 0.6f),
              assets.SampleDisplacement(CAssets::c_nDisplacementNoise, 1, 0.3f, 0.6f));
}

TEST(CTreeModelAssets, NotificationsMarkRenderBuffersAndRefresh)
{
    CRecordingApp app;
    CTreeModel model;
    model.GetAssets()->AddMaterial("Bark", 1);

    struct SCase
    {
        const char* m_pName;
        void (*m_pNotify)(CTreeModel&);
        bool m_bRebuild;
    };
    const SCase aCases[] = {
        {"masks", [](CTreeModel& m) { m.OnMaskAssetsChanged(true); }, true},
        {"materials", [](CTreeModel& m) { m.OnMaterialListChanged(true, true); }, false},
        {"meshes", [](CTreeModel& m) { m.OnMeshAssetsChanged(true, true); }, true},
        {"displacements", [](CTreeModel& m) { m.OnDisplacementAssetsChanged(true, true); }, true},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        // An update step consumes the marks left by the previous case.
        model.ContinueCompute(nullptr);
        ASSERT_FALSE(model.IsRebuildAllRequested());
        app.ClearCounts();
        sCase.m_pNotify(model);
        EXPECT_EQ(model.IsRebuildAllRequested(), sCase.m_bRebuild);
        EXPECT_EQ(app.m_nRedraws, 1);
        EXPECT_EQ(app.m_nPropertyBarRefreshes, 1);
    }
}

// A material added to the library is offered by the material row of every node that edits one,
// however deep in the computed tree it grows, as the property bar then shows it.
TEST(CTreeModelAssets, AMaterialAddedIsOfferedByTheMaterialRowOfEveryNodeThatEditsOne)
{
    SSampleTree tree;
    tree.m_app.SetHeadless(true);
    ASSERT_TRUE(tree.Load("VFX/Oak.avp"));
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    // The first node of every generator edits its own values, as a node picked in the tree does.
    for (CGenerator* pGenerator : tree.Model().GetGenerators())
        if (!pGenerator->GetNodes().empty() && pGenerator->GetNodes().front() != nullptr)
            pGenerator->GetNodes().front()->CreateCommonEditProperties(
                pGenerator->GetNodes().front()->GetPropertyTemplates());
    std::vector<ZelProperty*> apCells;
    std::set<int> setLevels;
    for (CGenerator* pGenerator : tree.Model().GetGenerators())
        for (CNode* pNode : pGenerator->GetNodes())
        {
            const std::vector<SPropertyTemplate>& aTemplates = pNode->GetPropertyTemplates();
            for (int i = 0; i < int(aTemplates.size()); ++i)
            {
                ZelProperty* pProperty = aTemplates[size_t(i)].HasB(SPropertyTemplate::kB1Multi)
                                             ? pNode->GetOwnEditProperty(i)
                                             : nullptr;
                if (pProperty == nullptr)
                    continue;
                auto* pMulti = dynamic_cast<ZelMultiProperty*>(pProperty);
                const int nColumn = aTemplates[size_t(i)].HasB(SPropertyTemplate::kB2GeometryColumn) ? 1 : 0;
                apCells.push_back(pMulti != nullptr ? pMulti->GetChild(0, nColumn) : pProperty);
                setLevels.insert(pGenerator->GetLevel());
            }
        }
    ASSERT_FALSE(apCells.empty());
    // Nodes of the trunk and of generators well below it.
    EXPECT_GE(*setLevels.rbegin(), 3);

    constexpr int knNewMaterial = 977;
    tree.Model().GetAssets()->AddMaterial("Lichen crust", knNewMaterial);
    tree.Model().OnMaterialListChanged(true, true);
    for (ZelProperty* pCell : apCells)
    {
        ASSERT_NE(pCell, nullptr);
        QStringList astrNames;
        QList<qint32> anValues;
        pCell->GetEnumeration(astrNames, anValues);
        EXPECT_TRUE(anValues.contains(knNewMaterial)) << pCell->GetName().toStdString();
    }
}

namespace
{

// Every generator's asset choices as the property bar would offer them: each record property and
// each cell of a multi-property, with its value and its listed names and values.
std::vector<std::string> GeneratorChoices(CTreeModel& model)
{
    std::vector<std::string> astrChoices;
    const auto add = [&astrChoices](const QString& strOwner, const ZelProperty& property) {
        QStringList astrNames;
        QList<qint32> anValues;
        property.GetEnumeration(astrNames, anValues);
        QString strLine = strOwner + QLatin1Char('/') + property.GetName() + QLatin1Char('=') +
                          QString::number(property.GetValue().GetInt()) + QLatin1Char(':') +
                          astrNames.join(QLatin1Char('|'));
        for (const qint32 nValue : anValues)
            strLine += QLatin1Char(',') + QString::number(nValue);
        astrChoices.push_back(strLine.toStdString());
    };
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (ZelProperty* pProperty : pGenerator->GetRecordProperties())
        {
            if (pProperty == nullptr)
                continue;
            add(pGenerator->GetName(), *pProperty);
            if (const auto* pMulti = dynamic_cast<const ZelMultiProperty*>(pProperty))
                for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
                    for (int nColumn = 0; nColumn < pMulti->GetColumnCount(); ++nColumn)
                        if (const ZelProperty* pCell = pMulti->GetChild(nRow, nColumn))
                            add(pGenerator->GetName(), *pCell);
        }
    }
    return astrChoices;
}

} // namespace

// A document's load offers in every generator the choices of the library it read, each mesh cell
// those of its row's material as the file gives it: the same as notifying every asset change
// once more afterwards.
TEST(CTreeModelAssets, ALoadLeavesEveryGeneratorTheChoicesOfTheLibraryItRead)
{
    for (const char* pSample : {"VFX/Oak.avp", "VFX/Fern.avp", "VFX/Coconut_palm.avp", "Games/Linden.avp",
                                "Games/Meadow_grass.avp", "Games/Spruce.avp", "Learning/Hazel.avp",
                                "Learning/Stump_shoots.avp"})
    {
        SCOPED_TRACE(pSample);
        SSampleTree tree;
        tree.m_app.SetHeadless(true);
        ASSERT_TRUE(tree.Load(pSample));
        const std::vector<std::string> astrLoaded = GeneratorChoices(tree.Model());
        ASSERT_GT(astrLoaded.size(), tree.Model().GetGenerators().size());
        tree.Model().OnMaterialListChanged(true, true);
        tree.Model().OnDisplacementAssetsChanged(true, true);
        tree.Model().OnMeshAssetsChanged(true, true);
        EXPECT_EQ(astrLoaded, GeneratorChoices(tree.Model()));
    }
}
