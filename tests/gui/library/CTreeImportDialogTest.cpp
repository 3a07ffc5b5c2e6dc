/*
 * Drives two option dialogs through their child widgets, looked up by object name, and reads back
 * what the clicks did. The import dialog writes its state into an SImportOptions through
 * GetChoices, while the load dialog is judged by its radio buttons and its QDialog result.
 * WidgetTestApp comes first in each test because Qt widgets need an application object.
 */
#include "gui/library/CTreeImportDialog.h"

#include "assets/SImportOptions.h"
#include "gui/library/CLoadDialog.h"
#include "tests/support/WidgetTestApp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace
{

TEST(CTreeImportDialogTest, EachBoxSetsItsFlagAndNodeEditsNeedTheGenerators)
{
    WidgetTestApp();
    struct SCase
    {
        const char* m_pszBox;
        bool SImportOptions::*m_pFlag;
    };
    const SCase aCases[] = {{"m_pForces", &SImportOptions::m_bImportForces},
                            {"m_pMaterials", &SImportOptions::m_bImportMaterials},
                            {"m_pMeshes", &SImportOptions::m_bImportMeshes},
                            {"m_pDisplacements", &SImportOptions::m_bImportDisplacements},
                            {"m_pMasks", &SImportOptions::m_bImportMasks},
                            {"m_pCollision", &SImportOptions::m_bImportCollisionObjects},
                            {"m_pCameras", &SImportOptions::m_bImportCaptureCameras},
                            {"m_pNodes", &SImportOptions::m_bImportNodeEdits}};
    for (const SCase& sCase : aCases)
    {
        // A new dialog for each case keeps the box unticked in one case from affecting the next.
        CTreeImportDialog dialog;
        SImportOptions choices;
        // With these two cleared, the forces and materials cases pass the first check only if
        // GetChoices writes true over them.
        choices.m_bImportForces = choices.m_bImportMaterials = false;
        dialog.GetChoices(choices);
        EXPECT_TRUE(choices.*sCase.m_pFlag) << "every run starts with everything chosen";
        dialog.findChild<QCheckBox*>(sCase.m_pszBox)->click();
        dialog.GetChoices(choices);
        EXPECT_FALSE(choices.*sCase.m_pFlag) << sCase.m_pszBox;
        EXPECT_TRUE(choices.m_bImportGenerators) << sCase.m_pszBox;
    }

    CTreeImportDialog dialog;
    auto* pGenerators = dialog.findChild<QCheckBox*>("m_pGenerators");
    auto* pNodes = dialog.findChild<QCheckBox*>("m_pNodes");
    pGenerators->click();
    EXPECT_FALSE(pNodes->isEnabled());
    EXPECT_TRUE(pNodes->isChecked()) << "the mark stays";
    SImportOptions choices;
    dialog.GetChoices(choices);
    EXPECT_FALSE(choices.m_bImportGenerators);
    // The node box is still ticked here, so its mark alone doesn't decide the flag: the
    // generators' box must be on too.
    EXPECT_FALSE(choices.m_bImportNodeEdits);
    pGenerators->click();
    EXPECT_TRUE(pNodes->isEnabled());
    dialog.GetChoices(choices);
    EXPECT_TRUE(choices.m_bImportNodeEdits);
}

TEST(CLoadDialogTest, OneResolutionAtATimeAndTheButtonsDecide)
{
    WidgetTestApp();
    CLoadDialog dialog;
    const QList<QRadioButton*> apButtons = dialog.findChildren<QRadioButton*>();
    ASSERT_EQ(apButtons.size(), 5);
    for (QRadioButton* pButton : apButtons)
    {
        EXPECT_FALSE(pButton->isChecked());
        EXPECT_EQ(pButton->layoutDirection(), Qt::RightToLeft);
    }
    dialog.findChild<QRadioButton*>("m_pwLow")->click();
    dialog.findChild<QRadioButton*>("m_pwDraft")->click();
    int nChecked = 0;
    for (QRadioButton* pButton : apButtons)
        nChecked += pButton->isChecked() ? 1 : 0;
    // Low was clicked before Draft, so a count of 1 shows that the second click released the
    // first.
    EXPECT_EQ(nChecked, 1);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("m_pwDraft")->isChecked());
    // Rejected is also the result of an untouched QDialog, so this shows that neither click
    // accepted it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "a choice closes nothing";
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
