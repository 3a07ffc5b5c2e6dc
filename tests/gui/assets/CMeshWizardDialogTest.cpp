#include "gui/assets/CMeshWizardDialog.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/NextModal.h"
#include "tests/support/WidgetTestApp.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(CMeshWizardDialog, WithoutPlainMaterialsTheMaterialChoiceIsOff)
{
    WidgetTestApp();
    CAssets onlySets(nullptr);
    onlySets.GetMaterials().clear();
    CAssets::SMaterial set;
    set.Name = "Leaves Set";
    set.IsGroup = true;
    onlySets.GetMaterials().push_back(set);
    // No library at all (no open tree) and a library of sets alone.
    for (const CAssets* pAssets : {static_cast<const CAssets*>(nullptr), static_cast<const CAssets*>(&onlySets)})
    {
        CMeshWizardDialog dialog(nullptr, pAssets);
        EXPECT_EQ(dialog.m_pMaterial->count(), 0);
        EXPECT_FALSE(dialog.m_pAssignToMaterial->isEnabled());
        EXPECT_TRUE(dialog.m_pNothing->isChecked());
        EXPECT_EQ(dialog.ChosenMaterialIndex(), -1);
    }
}

TEST(CMeshWizardDialog, ThePicturesPickTheirChoiceAndEnterAccepts)
{
    WidgetTestApp();
    CAssets assets(nullptr);
    assets.GetMaterials().clear();
    for (const char* pName : {"Bark", "Leaves Set", "Leaf"})
    {
        CAssets::SMaterial material;
        material.Name = pName;
        material.IsGroup = std::string(pName).ends_with("Set");
        assets.GetMaterials().push_back(material);
    }
    CMeshWizardDialog dialog(nullptr, &assets);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mesh Wizard"));
    ASSERT_EQ(dialog.m_pMaterial->count(), 2);
    EXPECT_EQ(dialog.m_pMaterial->itemText(1), QStringLiteral("Leaf"));
    EXPECT_FALSE(dialog.m_pMaterial->isEnabled());

    dialog.m_pAssignToMaterial->setChecked(true);
    EXPECT_TRUE(dialog.m_pMaterial->isEnabled());
    dialog.m_pMaterial->setCurrentIndex(1);
    EXPECT_EQ(dialog.ChosenMaterialIndex(), 2); // the library's index, past the set

    struct SCase
    {
        QPushButton* m_pPicture;
        QRadioButton* m_pChoice;
    };
    for (const SCase& c : {SCase{dialog.m_pScenePic, dialog.m_pScene}, SCase{dialog.m_pOffPic, dialog.m_pOff},
                           SCase{dialog.m_pAroundPic, dialog.m_pAround}, SCase{dialog.m_pProxyPic, dialog.m_pProxy}})
    {
        SCOPED_TRACE(c.m_pChoice->text().toStdString());
        c.m_pPicture->click();
        EXPECT_TRUE(c.m_pChoice->isChecked());
        EXPECT_FALSE(dialog.m_pAssignToMaterial->isChecked());
        EXPECT_FALSE(dialog.m_pMaterial->isEnabled());
        EXPECT_EQ(dialog.focusWidget(), dialog.m_pOK);
    }
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.m_pProxy->isChecked());
}

TEST(CMeshWizardDialog, AssigningAnImportedMeshToAMaterialIsOneUndoStep)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Wizard.avp"));
    CAssets& assets = app.Assets();
    assets.AddMaterial("Leaf", -1);
    const int nMaterialId = assets.GetMaterials()[0].ID;
    const int nBefore = assets.GetMaterials()[0].CutoutMeshID;
    const int nMeshId = assets.GetMeshes()[assets.AddMesh("Leaf outline", -1)].ID;
    app.EndAction();
    const int nSteps = app.UndoCount();

    // The scene choices are offered but nothing carries them out yet: disabled, saying so.
    bool bSeen = false;
    ActOnNextModal<CMeshWizardDialog>([&](CMeshWizardDialog* pDialog) {
        bSeen = true;
        EXPECT_FALSE(pDialog->m_pScene->isEnabled());
        EXPECT_FALSE(pDialog->m_pScene->toolTip().isEmpty());
        pDialog->m_pAssignToMaterial->setChecked(true);
        pDialog->m_pMaterial->setCurrentIndex(0);
        pDialog->m_pOK->click();
    });
    app.m_window.OfferMeshWizard(nMeshId);
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(assets.GetMaterials()[0].CutoutMeshID, nMeshId);
    EXPECT_EQ(assets.GetMaterials()[0].ID, nMaterialId);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo assign cutout mesh"));
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    app.Undo();
    EXPECT_EQ(app.Assets().GetMaterials()[0].CutoutMeshID, nBefore);
}
