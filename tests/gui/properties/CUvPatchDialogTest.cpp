#include "gui/kit/CUvPatchDialog.h"

#include "assets/CAssets.h"
#include "framework/CUvPatchProperty.h"
#include "gui/kit/CAviMultiGroup.h"
#include "gui/kit/CAviUvPatchButton.h"
#include "tests/support/PropertyBarTree.h"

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
    pDialog->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/uv_patch_dialog.png"));

    // Every choice is written at once, with an undo snapshot, and flips the value once.
    tree.NewUndoSteps();
    const double dValue = pPatch->GetReal();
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
    EXPECT_EQ(tree.NewUndoSteps(), 1u);

    // The row's title shows the choice.
    pDialog->close();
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
