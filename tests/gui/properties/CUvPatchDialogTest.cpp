/*
 * Drives the UV patch row of the trunk's property bar and the dialog it opens, through real button
 * clicks and combo box changes, then reads the results back from the patch property. Both tests
 * first build the same state: a material in the assets, a row added to the trunk's branch material
 * list, and that row set to the material's id. Opening the dialog comes after the material's areas
 * and the stored index are in place, because its list and selection are checked against both. The
 * row is looked up again after selections, list changes and undo instead of being kept.
 */
#include "gui/kit/CUvPatchDialog.h"

#include "assets/CAssets.h"
#include "framework/CUvPatchProperty.h"
#include "gui/kit/CAviMultiGroup.h"
#include "gui/kit/CAviUvPatchButton.h"
#include "tests/support/PropertyBarTree.h"
#include "tests/support/TestPicturePath.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

namespace
{

// Trunk's UV patch row with its button built, or null.
CAviUvPatchButton* UvPatchDialogTrunkRow(SPropertyBarTree& tree)
{
    // The row belongs to the property bar of the current selection, so the trunk is selected
    // before the search. The predicate accepts any button of this type.
    tree.Select({tree.m_pTrunk});
    return tree.FindRow<CAviUvPatchButton>([](CAviUvPatchButton*) { return true; });
}

QStringList UvPatchDialogEntries(const QComboBox* pCombo)
{
    QStringList astrEntries;
    for (int i = 0; i < pCombo->count(); ++i)
        astrEntries.append(pCombo->itemText(i));
    return astrEntries;
}

} // namespace

TEST(CUvPatchDialog, RowOpensTheDialogWhoseChoicesEditThePatchWithUndo)
{
    SPropertyBarTree tree;
    CTreeModel& model = tree.m_pDocument->GetModel();
    // Two numbers identify the material: the returned index addresses GetMaterials(), while 70 is
    // the id that the property stores.
    const unsigned uAtlas = model.GetAssets()->AddMaterial("Atlas", 70);
    model.GetAssets()->GetMaterials()[uAtlas].UVAreas.resize(3);
    for (int i = 0; i < 3; ++i)
        model.GetAssets()->GetMaterials()[uAtlas].UVAreas[size_t(i)].Name = std::string(1, char('A' + i)) + "tip";
    model.OnMaterialListChanged(true, false, false);

    // A row of the material list, through its plus button; its patch takes that row's material.
    tree.Select({tree.m_pTrunk});
    auto* pMaterials = tree.FindRow<CAviMultiGroup>([](CAviMultiGroup* pGroup) {
        return pGroup->GetProperty()->GetEditorName() == QStringLiteral("Materials:Branch");
    });
    ASSERT_NE(pMaterials, nullptr);
    qobject_cast<QPushButton*>(pMaterials->GetPrimaryWidget())->click();
    CAviUvPatchButton* pRow = UvPatchDialogTrunkRow(tree);
    ASSERT_NE(pRow, nullptr);
    // The material property is the first child of the patch row's parent, so the material is set
    // through the patch's sibling.
    ZelProperty* pMaterial = pRow->GetParent()->GetChildren().front()->GetProperty();
    pMaterial->SetInt(70);
    model.OnMaterialListChanged(true, false, false);
    pRow = UvPatchDialogTrunkRow(tree);
    auto* pPatch = dynamic_cast<CUvPatchProperty*>(pRow->GetProperty());
    ASSERT_NE(pPatch, nullptr);
    ASSERT_EQ(pPatch->GetMaterialId(), 70);

    auto* pButton = qobject_cast<QPushButton*>(pRow->GetPrimaryWidget());
    ASSERT_NE(pButton, nullptr);
    pButton->click();
    CUvPatchDialog* pDialog = pRow->GetDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Patch Options"));
    EXPECT_EQ(UvPatchDialogEntries(pDialog->GetAreaCombo()),
              QStringList({"Whole map", "Any", "Atip", "Btip", "Ctip"}));
    EXPECT_EQ(UvPatchDialogEntries(pDialog->GetVSettingsCombo()), QStringList({"Anywhere", "First"}));
    EXPECT_EQ(pDialog->GetAreaCombo()->currentIndex(), 0);
    pDialog->grab().save(TestPicturePath(QStringLiteral("uv_patch_dialog.png")));

    // Every choice is written at once, with an undo snapshot, and flips the value once.
    tree.NewUndoSteps();
    const double dValue = pPatch->GetReal();
    // Entries 0 and 1 are Whole map and Any, so entry 4 is the third area and stores index 2.
    pDialog->GetAreaCombo()->setCurrentIndex(4);
    EXPECT_EQ(pPatch->GetAreaIndex(), 2);
    EXPECT_NE(pPatch->GetReal(), dValue);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    EXPECT_EQ(tree.LastUndoLabel(), QStringLiteral("property change"));
    pDialog->GetAreaCombo()->setCurrentIndex(1);
    EXPECT_EQ(pPatch->GetAreaIndex(), CUvPatchProperty::kSpecialArea);
    pDialog->GetVSettingsCombo()->setCurrentIndex(1);
    EXPECT_EQ(pPatch->GetVSetting(), CUvPatchProperty::kVFirst);
    EXPECT_NE(pPatch->GetReal(), dValue) << "three choices flip the value three times";
    // The area choice and the V choice since the last count add one step together, which is why
    // the single undo below restores both Ctip and Anywhere.
    EXPECT_EQ(tree.NewUndoSteps(), 1u);

    // The row's title shows the choice.
    pDialog->close();
    // With Any stored, the title ends with the V setting alone; with a particular area, as after
    // the undo, it names both.
    pRow = UvPatchDialogTrunkRow(tree);
    EXPECT_TRUE(pRow->GetName().endsWith(QStringLiteral("[First] ..."))) << pRow->GetName().toStdString();

    tree.Undo();
    pRow = UvPatchDialogTrunkRow(tree);
    pPatch = dynamic_cast<CUvPatchProperty*>(pRow->GetProperty());
    ASSERT_NE(pPatch, nullptr);
    EXPECT_EQ(pPatch->GetAreaIndex(), 2);
    EXPECT_EQ(pPatch->GetVSetting(), CUvPatchProperty::kVAnywhere);
    EXPECT_EQ(pRow->GetName(), QStringLiteral("[Ctip, Anywhere] ..."));

    // The material lost its areas: the next opening falls back to the whole map.
    model.GetAssets()->GetMaterials()[uAtlas].UVAreas.resize(1);
    qobject_cast<QPushButton*>(pRow->GetPrimaryWidget())->click();
    ASSERT_NE(pRow->GetDialog(), nullptr);
    EXPECT_EQ(UvPatchDialogEntries(pRow->GetDialog()->GetAreaCombo()), QStringList({"Whole map", "Atip"}));
    EXPECT_EQ(pPatch->GetAreaIndex(), CUvPatchProperty::kWholeMap);
    pRow->GetDialog()->close();
}

// The dialog's list and selection by the material's areas and the stored index, and what each
// choice stores.
TEST(CUvPatchDialog, EntriesAndStoredIndicesByCase)
{
    SPropertyBarTree tree;
    CTreeModel& model = tree.m_pDocument->GetModel();
    const unsigned uAtlas = model.GetAssets()->AddMaterial("Atlas", 71);
    model.OnMaterialListChanged(true, false, false);
    tree.Select({tree.m_pTrunk});
    auto* pMaterials = tree.FindRow<CAviMultiGroup>([](CAviMultiGroup* pGroup) {
        return pGroup->GetProperty()->GetEditorName() == QStringLiteral("Materials:Branch");
    });
    ASSERT_NE(pMaterials, nullptr);
    qobject_cast<QPushButton*>(pMaterials->GetPrimaryWidget())->click();
    CAviUvPatchButton* pRow = UvPatchDialogTrunkRow(tree);
    ASSERT_NE(pRow, nullptr);
    pRow->GetParent()->GetChildren().front()->GetProperty()->SetInt(71);
    model.OnMaterialListChanged(true, false, false);

    struct SCase
    {
        const char* m_szName;
        int m_nAreas;
        // Index put into the patch before opening: -10 is the whole map, -9 is Any, and 0 upwards
        // is an area.
        int m_nStored;
        QStringList m_astrEntries;
        int m_nSelected;
        // Differs from m_nStored only where the stored index is past the areas.
        int m_nStoredAfterOpening;
        // A choice and what it stores; -1 for none.
        int m_nChoice;
        // Checked even when no choice is made, so it then repeats the value after opening.
        int m_nStoredAfterChoice;
    };
    // Areas start at entry 2 when Any is listed and at entry 1 when it is not: entry 4 of three
    // areas stores 2, but entry 1 of one area stores 0. Any stored with a single area shows entry
    // 0, yet -9 stays stored.
    const SCase aCases[] = {
        {"one area", 1, -10, {"Whole map", "A0"}, 0, -10, 1, 0},
        {"three areas, any", 3, -10, {"Whole map", "Any", "A0", "A1", "A2"}, 0, -10, 1, -9},
        {"three areas, third", 3, -9, {"Whole map", "Any", "A0", "A1", "A2"}, 1, -9, 4, 2},
        {"index past the areas", 2, 5, {"Whole map", "Any", "A0", "A1"}, 0, -10, -1, -10},
        {"any with one area", 1, -9, {"Whole map", "A0"}, 0, -9, -1, -9},
        {"second of two", 2, 1, {"Whole map", "Any", "A0", "A1"}, 3, 1, 0, -10},
    };
    // The cases share one material and one patch, so each sets its own areas and stored index; the
    // V setting carries over from the case before.
    for (const SCase& c : aCases)
    {
        auto& vAreas = model.GetAssets()->GetMaterials()[uAtlas].UVAreas;
        vAreas.resize(std::size_t(c.m_nAreas));
        for (int i = 0; i < c.m_nAreas; ++i)
            vAreas[std::size_t(i)].Name = "A" + std::to_string(i);
        pRow = UvPatchDialogTrunkRow(tree);
        auto* pPatch = dynamic_cast<CUvPatchProperty*>(pRow->GetProperty());
        ASSERT_NE(pPatch, nullptr);
        pPatch->SetAreaIndex(c.m_nStored);
        qobject_cast<QPushButton*>(pRow->GetPrimaryWidget())->click();
        CUvPatchDialog* pDialog = pRow->GetDialog();
        ASSERT_NE(pDialog, nullptr) << c.m_szName;
        EXPECT_EQ(UvPatchDialogEntries(pDialog->GetAreaCombo()), c.m_astrEntries) << c.m_szName;
        EXPECT_EQ(pDialog->GetAreaCombo()->currentIndex(), c.m_nSelected) << c.m_szName;
        EXPECT_EQ(pPatch->GetAreaIndex(), c.m_nStoredAfterOpening) << c.m_szName;
        if (c.m_nChoice >= 0)
        {
            const double dValue = pPatch->GetReal();
            // Each choice in the table differs from the entry selected on opening, since a combo
            // box reports no change when set to its current index.
            pDialog->GetAreaCombo()->setCurrentIndex(c.m_nChoice);
            EXPECT_NE(pPatch->GetReal(), dValue) << c.m_szName;
        }
        EXPECT_EQ(pPatch->GetAreaIndex(), c.m_nStoredAfterChoice) << c.m_szName;
        const double dValue = pPatch->GetReal();
        const int nVSetting = pPatch->GetVSetting();
        // The V settings are 0 and 1 and match their entries, so 1 - nVSetting picks the other one
        // whatever the previous case left.
        pDialog->GetVSettingsCombo()->setCurrentIndex(1 - nVSetting);
        EXPECT_EQ(pPatch->GetVSetting(), 1 - nVSetting) << c.m_szName;
        EXPECT_NE(pPatch->GetReal(), dValue) << c.m_szName;
        pDialog->close();
    }
}
