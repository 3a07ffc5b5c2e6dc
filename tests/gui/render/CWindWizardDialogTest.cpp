#include "gui/render/CWindWizardDialog.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "scene/wind/CFan.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// The wind object's "Wind wizard..." in the running main window asks about every leaf
// generator, suggesting a kind from its name, and runs the wizard with the answers.
TEST(CWindWizardDialog, WindObjectsButtonAsksAndRunsTheWizardWithTheAnswers)
{
    ClearTestSettings();
    MainWindow window;
    QTemporaryDir folder;
    {
        CTreeDocument empty;
        ASSERT_TRUE(empty.SaveModel(folder.filePath("Empty.avp"), nullptr));
    }
    ASSERT_TRUE(window.OpenTree(folder.filePath("Empty.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    ASSERT_NE(AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Leaf Mesh"), nullptr, 3, 20).Named("Apples")),
              nullptr);
    ASSERT_NE(AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Card"), nullptr, 3, 30).Named("Foliage")), nullptr);
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    ZelProperty* pEnabled = pFan->FindProperty(QStringLiteral("Settings:Enabled"));
    ZelProperty* pButton = pFan->FindProperty(QStringLiteral("Settings:Actions:Wind wizard..."));
    ASSERT_NE(pEnabled, nullptr);
    ASSERT_NE(pButton, nullptr);

    for (const bool bAccept : {false, true})
    {
        SCOPED_TRACE(bAccept);
        pEnabled->SetBool(false);
        bool bAsked = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QPointer<QWidget> pModal = QApplication::activeModalWidget();
            auto* pDialog = qobject_cast<CWindWizardDialog*>(pModal.data());
            ASSERT_NE(pDialog, nullptr);
            bAsked = true;
            const QList<QLabel*> apNames = pDialog->findChildren<QLabel*>(QStringLiteral("GeneratorName"));
            ASSERT_EQ(apNames.size(), 2);
            EXPECT_EQ(apNames[0]->text(), QStringLiteral("Apples"));
            ASSERT_EQ(pDialog->GetGeneratorCombos().size(), 2u);
            EXPECT_EQ(pDialog->GetGeneratorCombos()[0]->currentText(), QStringLiteral("Fruit"));
            EXPECT_EQ(pDialog->GetGeneratorCombos()[1]->currentText(), QStringLiteral("Leaves/Needles"));
            pDialog->GetModelCombo()->setCurrentIndex(SWindWizardChoices::ModelBush);
            pDialog->GetGeneratorCombos()[1]->setCurrentIndex(SWindWizardChoices::KindFlowers);
            const SWindWizardChoices choices = pDialog->GetChoices();
            EXPECT_EQ(choices.m_nModel, SWindWizardChoices::ModelBush);
            // Nothing stored yet: every list starts at its first item.
            EXPECT_EQ(choices.m_nConditions, 0);
            EXPECT_EQ(choices.FindKind(int(model.GetGenerators().size()) - 1), SWindWizardChoices::KindFlowers);
            if (bAccept)
                pDialog->accept();
            else
                pDialog->reject();
        });
        timer.start(0);
        pFan->OnPropertyAction(pButton);
        EXPECT_TRUE(bAsked);
        // Only an accepted wizard switches the wind on.
        EXPECT_EQ(pEnabled->GetBool(), bAccept);
    }
}
