/*
 * Tests the wind wizard dialog at three levels: run through the wind object's button in a main
 * window, driven directly through its combo boxes and slots, and judged by the pixels of its model
 * pictures. The button test has to answer a modal dialog from a timer, while the direct tests call
 * the accept and reject slots themselves. Answers travel from one dialog to the next through
 * QSettings under the WindWizard keys, so every test clears the settings before it builds a
 * dialog.
 */
#include "gui/render/CWindWizardDialog.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "scene/wind/CFan.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/NewTreeFile.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The wind object's "Wind wizard..." in the running main window asks about every leaf
// generator, suggesting a kind from its name, and runs the wizard with the answers.
TEST(CWindWizardDialog, WindObjectsButtonAsksAndRunsTheWizardWithTheAnswers)
{
    ClearTestSettings();
    MainWindow window;
    QTemporaryDir folder;
    ASSERT_TRUE(window.OpenTree(WriteNewTree(folder, QStringLiteral("Empty.avp"))));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    // The order of adding matters: the dialog is expected to list "Apples" first, and "Foliage"
    // has to be the model's last generator for the FindKind check below.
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
        // Both passes start with the wind off, so the value read at the end comes from this pass's
        // answer alone.
        pEnabled->SetBool(false);
        bool bAsked = false;
        QTimer timer;
        timer.setSingleShot(true);
        // The dialog is modal and holds up OnPropertyAction until it is closed, so it is answered
        // from this timer, which fires inside the dialog's own event loop. A failed ASSERT in here
        // leaves the lambda and not the test; bAsked tells the outer code whether the dialog was
        // found.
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
            // FindKind is given an index into the model's generators, not a row of the dialog:
            // combo 1 belongs to "Foliage", which was added last and so sits at size - 1.
            EXPECT_EQ(choices.FindKind(int(model.GetGenerators().size()) - 1), SWindWizardChoices::KindFlowers);
            if (bAccept)
                pDialog->accept();
            else
                pDialog->reject();
        });
        // Has to be started before the action. With a zero interval it is due as soon as an event
        // loop runs; if the button opened no dialog, bAsked would still be false at the check.
        timer.start(0);
        pFan->OnPropertyAction(pButton);
        EXPECT_TRUE(bAsked);
        // Only an accepted wizard switches the wind on.
        EXPECT_EQ(pEnabled->GetBool(), bAccept);
    }
}

// Each model suggests its kind of leaves; an index outside the list changes nothing.
TEST(CWindWizardDialog, ModelChoiceSelectsItsLeafDescription)
{
    ClearTestSettings();
    CWindWizardDialog dialog(true, nullptr);
    const struct
    {
        const char* szModel;
        const char* szLeaves;
    } kaCases[] = {
        {"Tall pine tree", "Pine needles"},
        {"Stately shade tree", "Small, rustly leaves (e.g., oak leaves)"},
        {"Fern", "Wide, flat fronds (e.g., banana tree)"},
        {"Bush", "Small, rustly leaves (e.g., oak leaves)"},
        {"Palm tree", "Wide, flat fronds (e.g., banana tree)"},
        {"Grass", "Small, rustly leaves (e.g., oak leaves)"},
        {"Ornamental, cultivated tree", "Small, rustly leaves (e.g., oak leaves)"},
    };
    for (const auto& test : kaCases)
    {
        SCOPED_TRACE(test.szModel);
        const int nIndex = dialog.GetModelCombo()->findText(QLatin1String(test.szModel));
        ASSERT_GE(nIndex, 0);
        // QComboBox reports a change made from code only when the index really differs. That holds
        // for each case: the dialog starts at index 0, "Tall pine tree" is index 1, and no two
        // neighbouring cases name the same model.
        dialog.GetModelCombo()->setCurrentIndex(nIndex);
        EXPECT_EQ(dialog.GetLeafDescriptionCombo()->currentText(), QLatin1String(test.szLeaves));
    }
    dialog.GetLeafDescriptionCombo()->setCurrentIndex(SWindWizardChoices::LeavesLargeFloppy);
    // -1 is the index QComboBox reports when it has no current item.
    dialog.SlotModelChanged(-1);
    EXPECT_EQ(dialog.GetLeafDescriptionCombo()->currentIndex(), SWindWizardChoices::LeavesLargeFloppy);
}

// The answers come back in the next run once accepted; a cancelled run stores nothing; the
// speed-quality slider is never shown but keeps its value.
TEST(CWindWizardDialog, AcceptedAnswersComeBackInTheNextRun)
{
    ClearTestSettings();
    {
        CWindWizardDialog first(true, nullptr);
        EXPECT_EQ(first.GetModelCombo()->currentIndex(), 0);
        EXPECT_EQ(first.GetWeightsCombo()->currentIndex(), 0);
        EXPECT_EQ(first.GetConditionsCombo()->currentText(), QStringLiteral("Breezy"));
        EXPECT_EQ(first.GetLeafDescriptionCombo()->currentIndex(), 0);
        EXPECT_FALSE(first.GetIndividualLeavesBox()->isChecked());
        EXPECT_TRUE(first.GetFavorSlider()->isHidden());
        EXPECT_EQ(first.GetFavorSlider()->value(), 3);
        // Moved off the default so that this run has an answer that could be stored by mistake.
        first.GetConditionsCombo()->setCurrentIndex(4);
        first.SlotRejected();
        EXPECT_EQ(first.result(), QDialog::Rejected);
    }
    // QSettings objects for the same location share their data within a process, so a write by the
    // dialog would be visible here at once.
    EXPECT_TRUE(QSettings().allKeys().isEmpty()) << "a cancelled run stores nothing";

    QSettings().setValue(QStringLiteral("WindWizard/m_pModelCombo"), 1);
    // Index 4 deliberately disagrees with the model: "Tall pine tree" on its own would suggest
    // "Pine needles". The stored description has to win, so restoring the model must not leave its
    // suggestion in place.
    QSettings().setValue(QStringLiteral("WindWizard/m_pwLeafDescriptionCombo"), 4);
    {
        CWindWizardDialog second(true, nullptr);
        EXPECT_EQ(second.GetModelCombo()->currentText(), QStringLiteral("Tall pine tree"));
        EXPECT_EQ(second.GetLeafDescriptionCombo()->currentText(),
                  QStringLiteral("Long, narrow leaves (e.g., coconut palm)"));
        second.GetConditionsCombo()->setCurrentIndex(3);
        second.GetIndividualLeavesBox()->setChecked(true);
        second.SlotAccepted();
        EXPECT_EQ(second.result(), QDialog::Accepted);
    }
    const QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("WindWizard/m_pModelCombo")).toInt(), 1);
    EXPECT_EQ(settings.value(QStringLiteral("WindWizard/m_pwWeightsAndLevels")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("WindWizard/m_pwConditions")).toInt(), 3);
    EXPECT_EQ(settings.value(QStringLiteral("WindWizard/m_pwLeafDescriptionCombo")).toInt(), 4);
    // The box is stored as its check state, where Qt::Checked is 2, and not as a bool, which would
    // read back as 1.
    EXPECT_EQ(settings.value(QStringLiteral("WindWizard/m_pwIndividualLeaves")).toInt(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("WindWizard/m_pwFavorSlider")).toInt(), 3);
    CWindWizardDialog third(true, nullptr);
    EXPECT_EQ(third.GetConditionsCombo()->currentText(), QStringLiteral("Calm"));
    EXPECT_TRUE(third.GetIndividualLeavesBox()->isChecked());
}

// In the program each model shows its installed 64-pixel picture.
TEST(CWindWizardDialog, ModelsShowTheirInstalledPictures)
{
    ClearTestSettings();
    MainWindow window;
    CWindWizardDialog dialog(false, nullptr);
    ASSERT_EQ(dialog.GetModelCombo()->count(), 7);
    EXPECT_EQ(dialog.GetModelCombo()->iconSize(), QSize(64, 64));
    for (int i = 0; i < dialog.GetModelCombo()->count(); ++i)
    {
        SCOPED_TRACE(qPrintable(dialog.GetModelCombo()->itemText(i)));
        const QIcon icon = dialog.GetModelCombo()->itemIcon(i);
        // A non-null icon proves little, since QIcon also counts as non-null when its file cannot
        // be read. The pixel count below shows that a picture was really loaded.
        ASSERT_FALSE(icon.isNull());
        // QIcon may return a pixmap smaller than the size asked for, so the loops go by the
        // image's own width and height.
        const QImage picture = icon.pixmap(64, 64).toImage();
        int nPainted = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                nPainted += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(nPainted, 64) << "the picture shows a plant";
    }
}

namespace
{
// Of the painted part of a picture, how wide its widest row in the lower half is against the
// widest row of all: a stem under a crown is narrow there, fronds from the ground are not.
double LowerHalfSpread(const QImage& picture)
{
    // Start values outside the image: the first painted row replaces both, and nBottom stays -1 if
    // no row is painted.
    int nTop = picture.height();
    int nBottom = -1;
    std::vector<int> anWidths(std::size_t(picture.height()), 0);
    for (int y = 0; y < picture.height(); ++y)
    {
        int nLeft = picture.width();
        int nRight = -1;
        for (int x = 0; x < picture.width(); ++x)
        {
            if (qAlpha(picture.pixel(x, y)) > 0)
            {
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
            }
        }
        // Blank rows keep width 0 and do not move nTop or nBottom, so an empty margin has no
        // influence on where the middle lies.
        if (nRight < 0)
            continue;
        // The span from the leftmost to the rightmost painted pixel, gaps included: pixels at 10
        // and 20 alone give 11.
        anWidths[std::size_t(y)] = nRight - nLeft + 1;
        nTop = std::min(nTop, y);
        nBottom = std::max(nBottom, y);
    }
    // Covers an empty or fully transparent image and keeps the division below from dividing by
    // zero.
    if (nBottom < 0)
        return 0.0;
    // The middle is that of the painted rows. Rows 10 to 59 give (10 + 59 + 1) / 2 = 35, so rows
    // 35 to 59 are the lower half; with an odd number of rows the middle one counts as lower. The
    // range is never empty, as the middle cannot lie below nBottom.
    const auto itMiddle = anWidths.begin() + (nTop + nBottom + 1) / 2;
    const int nWidest = *std::max_element(anWidths.begin(), anWidths.end());
    const int nWidestBelow = *std::max_element(itMiddle, anWidths.begin() + nBottom + 1);
    return double(nWidestBelow) / double(nWidest);
}
} // namespace

// A user choosing by picture tells the fern from the palm: the palm's crown stands on a stem, the
// fern's fronds spread from the ground.
TEST(CWindWizardDialog, FernPictureShowsFrondsFromTheGroundNotAPalmsStem)
{
    ClearTestSettings();
    MainWindow window;
    CWindWizardDialog dialog(false, nullptr);
    const auto picture = [&dialog](int nModel) {
        return dialog.GetModelCombo()->itemIcon(nModel).pixmap(64, 64).toImage();
    };
    const QImage palm = picture(SWindWizardChoices::ModelPalmTree);
    const QImage fern = picture(SWindWizardChoices::ModelFern);
    // A null image would give a spread of 0.0 and so pass the palm's check without any picture.
    ASSERT_FALSE(palm.isNull());
    ASSERT_FALSE(fern.isNull());
    // A stem 10 pixels wide under a crown of 60 gives about 0.17, while fronds still 40 wide in
    // the lower half give about 0.67.
    EXPECT_LT(LowerHalfSpread(palm), 0.25);
    EXPECT_GT(LowerHalfSpread(fern), 0.4);
}
