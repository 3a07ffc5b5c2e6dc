/*
 * Checks the rules that tie the screenshot dialog's fields together, and that both option dialogs
 * can be created from their type names at run time. Showing the dialog is the central step: it
 * takes the reference size for the aspect lock, reads the stored preferences, decides which rows
 * are visible and clears the clipboard flag. Tests therefore write settings, mode and sizes first
 * and show afterwards, and hide the dialog before changing something that only the next show looks
 * at.
 */
#include "gui/render/CRenderSequenceDialog.h"
#include "gui/render/CScreenshotDialog.h"
#include "gui/render/Ui_RenderSequenceDialog.h"
#include "tests/support/WidgetTestApp.h"

#include <QMetaType>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ScreenshotDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearTestSettings();
        m_pDialog = std::make_unique<CScreenshotDialog>();
    }

    // The dialog shown at a size, as a caller shows it.
    void ShowAt(int nWidth, int nHeight)
    {
        // The size goes in before the show, which takes it as the reference for the aspect lock.
        // In material mode the show replaces it with the stored size.
        m_pDialog->m_pwWidth->setValue(nWidth);
        m_pDialog->m_pwHeight->setValue(nHeight);
        m_pDialog->show();
    }

    std::unique_ptr<CScreenshotDialog> m_pDialog;
};
} // namespace

TEST_F(ScreenshotDialogTest, KeepAspectDerivesTheOtherSideFromTheShownSize)
{
    // Before it is shown the rules are asleep.
    m_pDialog->m_pwAspect->setChecked(true);
    // With the lock already on, 800 by 600 must still stand as entered, since no reference size
    // exists yet to derive a side from.
    m_pDialog->m_pwWidth->setValue(800);
    m_pDialog->m_pwHeight->setValue(600);
    EXPECT_EQ(m_pDialog->m_pwHeight->value(), 600.0);
    EXPECT_FALSE(m_pDialog->GetReferenceSize().isValid());
    m_pDialog->show();
    EXPECT_EQ(m_pDialog->GetReferenceSize(), QSize(800, 600));
    // The reference is 4 to 3 from here on, so 400 gives 300 and a height of 900 gives 1200.
    m_pDialog->m_pwWidth->setValue(400);
    EXPECT_EQ(m_pDialog->m_pwHeight->value(), 300.0);
    m_pDialog->m_pwHeight->setValue(900);
    EXPECT_EQ(m_pDialog->m_pwWidth->value(), 1200.0);
    // Switching the lock on again lets the larger side lead.
    m_pDialog->m_pwAspect->setChecked(false);
    m_pDialog->m_pwWidth->setValue(1000);
    EXPECT_EQ(m_pDialog->m_pwHeight->value(), 900.0);
    m_pDialog->m_pwAspect->setChecked(true);
    // The width of 1000 is larger than 900 and leads, giving 1000 * 3 / 4 = 750. Had the height
    // led, the width would now be 1200. The ratio is still that of the 800 by 600 taken at the
    // show, not that of the sizes entered while the lock was off.
    EXPECT_EQ(m_pDialog->m_pwHeight->value(), 750.0);
}

TEST_F(ScreenshotDialogTest, TimingFollowsFramesWithoutDividingByZero)
{
    ShowAt(640, 480);
    // 90 frames at 45 per second last 2 seconds. Setting the length to 4.5 seconds works the other
    // way and gives 90 / 4.5 = 20 frames per second.
    m_pDialog->m_pwFrames->setValue(90);
    m_pDialog->m_pwFrameRate->setValue(45);
    EXPECT_DOUBLE_EQ(m_pDialog->m_pwLength->value(), 2.0);
    m_pDialog->m_pwLength->setValue(4.5);
    EXPECT_DOUBLE_EQ(m_pDialog->m_pwFrameRate->value(), 20.0);
    // Zero on one side gives zero on the other, where a plain division would give infinity.
    m_pDialog->m_pwFrameRate->setValue(0.0);
    EXPECT_EQ(m_pDialog->m_pwLength->value(), 0.0);
    // Brings the length back to 3 seconds, so that the zero in the next step is a real change. A
    // Qt spin box sends no signal when it is set to the value it already holds.
    m_pDialog->m_pwFrameRate->setValue(30);
    m_pDialog->m_pwLength->setValue(0.0);
    EXPECT_EQ(m_pDialog->m_pwFrameRate->value(), 0.0);
    // The frames box changes nothing.
    m_pDialog->m_pwLength->setValue(2.0);
    // With 90 frames in 2 seconds this is 45. Ten frames would call for another rate or length,
    // yet both must stay.
    const double dRate = m_pDialog->m_pwFrameRate->value();
    m_pDialog->m_pwFrames->setValue(10);
    EXPECT_EQ(m_pDialog->m_pwFrameRate->value(), dRate);
    EXPECT_EQ(m_pDialog->m_pwLength->value(), 2.0);
}

TEST_F(ScreenshotDialogTest, AlphaOrStreakColoursDisableAndClearTheGround)
{
    ShowAt(640, 480);
    // Checked before the first case, which has to clear it. Otherwise the check for a cleared box
    // would prove nothing.
    m_pDialog->m_pwShadow->setChecked(true);
    struct SCase
    {
        bool m_bAlpha;
        bool m_bStreak;
        bool m_bGroundEnabled;
    };
    // The boxes keep their state between rows, so the order matters: the ground comes back after
    // alpha alone, and in the last row after both were on together.
    const SCase aCases[] = {{true, false, false}, {false, false, true}, {false, true, false}, {true, true, false},
                            {false, false, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_bAlpha << c.m_bStreak);
        m_pDialog->m_pwAlpha->setChecked(c.m_bAlpha);
        m_pDialog->m_pwStreak->setChecked(c.m_bStreak);
        EXPECT_EQ(m_pDialog->m_pwShadow->isEnabled(), c.m_bGroundEnabled);
        EXPECT_EQ(m_pDialog->m_pwGroundShadowLabel->isEnabled(), c.m_bGroundEnabled);
        // Once cleared it stays off.
        EXPECT_FALSE(m_pDialog->m_pwShadow->isChecked());
    }
}

TEST_F(ScreenshotDialogTest, ShowReadsTheSequencePreferencesAndSetsTheRows)
{
    // SetUp has already built the dialog, so these values can only arrive through the show.
    QSettings().setValue(QStringLiteral("preferences/export_sequence_frame_rate"), 24.0f);
    QSettings().setValue(QStringLiteral("preferences/export_sequence_wind"), true);
    ShowAt(640, 480);
    EXPECT_EQ(m_pDialog->m_pwFrameRate->value(), 24.0);
    EXPECT_TRUE(m_pDialog->m_pwWind->isChecked());
    EXPECT_TRUE(m_pDialog->m_pwFrameRate->isEnabled());
    EXPECT_TRUE(m_pDialog->m_pwClipboard->isVisible());
    EXPECT_TRUE(m_pDialog->m_pwAlpha->isVisible());
    EXPECT_FALSE(m_pDialog->m_pwTransmissionMaskScalar->isVisible());
    EXPECT_FALSE(m_pDialog->m_pwClipboardNote2->isVisible());
    // Without wind the frame rate and the length have no use and go grey, while the number of
    // frames can still be set.
    m_pDialog->m_pwWind->setChecked(false);
    EXPECT_FALSE(m_pDialog->m_pwFrameRate->isEnabled());
    EXPECT_FALSE(m_pDialog->m_pwLengthLabel->isEnabled());
    EXPECT_TRUE(m_pDialog->m_pwFrames->isEnabled());

    // With frames the clipboard exit goes; "To clipboard" otherwise accepts with its flag.
    m_pDialog->hide();
    // Changed while hidden, because the clipboard row is decided by the show and showing a visible
    // dialog again does nothing.
    m_pDialog->m_pwFrames->setValue(5);
    m_pDialog->show();
    EXPECT_FALSE(m_pDialog->m_pwClipboard->isVisible());
    m_pDialog->hide();
    m_pDialog->m_pwFrames->setValue(0);
    m_pDialog->show();
    ASSERT_TRUE(m_pDialog->m_pwClipboard->isVisible());
    m_pDialog->m_pwClipboard->click();
    EXPECT_TRUE(m_pDialog->IsToClipboard());
    EXPECT_EQ(m_pDialog->result(), int(QDialog::Accepted));
    // A new show must forget the clipboard choice, or the next ordinary OK would be taken for a
    // copy.
    m_pDialog->show();
    EXPECT_FALSE(m_pDialog->IsToClipboard());
}

TEST_F(ScreenshotDialogTest, MaterialModeReadsItsSizeAndShowsTheTransmissionRow)
{
    QSettings().setValue(QStringLiteral("preferences/export_material_width"), 512);
    QSettings().setValue(QStringLiteral("preferences/export_material_aspect_ratio"), false);
    QSettings().setValue(QStringLiteral("preferences/export_material_transmission_scalar"), 0.25);
    // Chosen before the show, which reads the material preferences and picks the rows for this
    // mode.
    m_pDialog->SetMaterialMode(true);
    ShowAt(640, 480);
    EXPECT_EQ(m_pDialog->m_pwWidth->value(), 512.0);
    // No height was stored, so the fallback of 1024 appears, not the 480 passed to ShowAt.
    EXPECT_EQ(m_pDialog->m_pwHeight->value(), 1024.0);
    EXPECT_EQ(m_pDialog->m_pwTransmissionMaskScalar->value(), 0.25);
    EXPECT_FALSE(m_pDialog->m_pwAspect->isChecked());
    EXPECT_FALSE(m_pDialog->m_pwClipboard->isVisible());
    EXPECT_FALSE(m_pDialog->m_pwAlpha->isVisible());
    EXPECT_FALSE(m_pDialog->m_pwShadow->isVisible());
    EXPECT_TRUE(m_pDialog->m_pwTransmissionMaskScalar->isVisible());
    EXPECT_TRUE(m_pDialog->m_pwClipboardNote2->isVisible());
}

TEST_F(ScreenshotDialogTest, FormHoldsItsFields)
{
    EXPECT_EQ(m_pDialog->objectName(), QStringLiteral("ScreenshotDialog"));
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("Screenshot"));
    EXPECT_EQ(m_pDialog->m_pwWidth->minimum(), 16.0);
    EXPECT_EQ(m_pDialog->m_pwWidth->maximum(), 4096.0);
    EXPECT_EQ(m_pDialog->m_pwFrameRate->value(), 30.0);
    // Three decimals leave room for broadcast rates such as 23.976.
    EXPECT_EQ(m_pDialog->m_pwFrameRate->decimals(), 3);
    EXPECT_EQ(m_pDialog->m_pwTransmissionMaskScalar->value(), 1.0);
    EXPECT_EQ(m_pDialog->m_pwBackground->GetColor(), QColor(Qt::gray));
    EXPECT_TRUE(m_pDialog->m_pwAlpha->text().isEmpty());
    EXPECT_EQ(m_pDialog->m_pwAspectLabel->text(), QStringLiteral("Keep aspect ratio"));
}

// Both option dialogs are made by class name through the meta-object system.
TEST(OptionDialogs, AreMadeByClassName)
{
    WidgetTestApp();
    // The star belongs to the name: the registered types are pointers to the dialogs, and from a
    // pointer type Qt can reach the class's meta-object.
    for (const char* pszName : {"CScreenshotDialog*", "CRenderSequenceDialog*"})
    {
        SCOPED_TRACE(pszName);
        const QMetaType type = QMetaType::fromName(pszName);
        ASSERT_TRUE(type.isValid());
        ASSERT_NE(type.metaObject(), nullptr);
        // newInstance works only with a constructor marked as invokable and returns null
        // otherwise, which the cast below then reports. The object has no parent, so the pointer
        // owns it.
        std::unique_ptr<QObject> pDialog(type.metaObject()->newInstance());
        ASSERT_NE(qobject_cast<QDialog*>(pDialog.get()), nullptr);
    }
    CRenderSequenceDialog sequence;
    EXPECT_EQ(sequence.windowTitle(), QStringLiteral("Render Sequence"));
    EXPECT_EQ(sequence.GetForm()->m_pwButtonBox->standardButtons(), QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(sequence.GetForm()->m_pwFramesLabel->text(), QStringLiteral("Frames"));
}
