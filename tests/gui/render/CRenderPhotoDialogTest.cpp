/*
 * Drives the photo render dialog through its form against a fake render window, and checks
 * separately how the preview widget turns clicks into image coordinates. The fixture prepares a
 * fresh dialog for a 1000 by 500 viewport, so the size expectations start from an aspect of 2 to
 * 1. Changes made to the form's widgets are read back from the form or from the dialog's flags for
 * pending work. The timer handler is called by hand, so no test has to wait for the timer to run
 * out.
 */
#include "gui/render/CRenderPhotoDialog.h"

#include "gui/render/CPhotoPreview.h"
#include "gui/render/Ui_RenderPhotoDialog.h"
#include "tests/support/FakeImageRenderWindow.h"
#include "tests/support/WidgetTestApp.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class RenderPhotoDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the dialog is built, so that settings left by an earlier test cannot reach
        // its start values.
        ClearTestSettings();
        m_window.m_nWidth = 1000;
        m_window.m_nHeight = 500;
        m_window.m_strDocumentPath = QStringLiteral("/trees/oak.tree.avp");
        m_pDialog = std::make_unique<CRenderPhotoDialog>();
        m_pDialog->PrepareFor(&m_window, nullptr);
    }

    Ui_CRenderPhotoDialog& Form() { return *m_pDialog->GetForm(); }

    // Declared before the dialog, which is handed its address in SetUp; members are destroyed in
    // reverse order, so the window outlives the dialog.
    CFakeImageRenderWindow m_window;
    std::unique_ptr<CRenderPhotoDialog> m_pDialog;
};
} // namespace

TEST_F(RenderPhotoDialogTest, PrepareTakesTheViewportSizeWithTheAspectKept)
{
    EXPECT_EQ(Form().m_pWidth->value(), 1000.0);
    EXPECT_EQ(Form().m_pHeight->value(), 500.0);
    EXPECT_EQ(m_pDialog->GetCurrentWidth(), 1000);
    EXPECT_TRUE(Form().m_pAspectRatio->isChecked());
    EXPECT_FALSE(Form().m_pCameraMessage->isVisibleTo(m_pDialog.get()));
    EXPECT_TRUE(Form().m_pDouble->isVisibleTo(m_pDialog.get()));
    EXPECT_EQ(Form().m_pWidth->minimum(), 16.0);
    // The limit is asked of the dialog instead of written as a number, so the check holds for
    // whatever limit it reports.
    EXPECT_LE(Form().m_pWidth->maximum(), double(m_pDialog->GetRenderbufferLimit()));
    // Nothing to save before the first preview; the first run must render.
    EXPECT_FALSE(Form().buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(Form().m_pToClipboard->isEnabled());
    EXPECT_TRUE(m_pDialog->IsRenderNeeded());
    EXPECT_TRUE(m_pDialog->IsTimerPending());
    EXPECT_EQ(m_pDialog->GetDepthImage(), nullptr);
    EXPECT_EQ(m_pDialog->Process(true), nullptr);
}

TEST_F(RenderPhotoDialogTest, AspectRulesDeriveTheOtherSideWithinTheLimit)
{
    // Either side may lead. At 2 to 1 a width of 2000 gives a height of 1000, and a height of 300
    // then gives a width of 600.
    Form().m_pWidth->setValue(2000);
    EXPECT_EQ(Form().m_pHeight->value(), 1000.0);
    Form().m_pHeight->setValue(300);
    EXPECT_EQ(Form().m_pWidth->value(), 600.0);

    // A tall viewport: a width at the box's maximum would want a height past the limit.
    m_window.m_nWidth = 250;
    m_window.m_nHeight = 1000;
    const int L = m_pDialog->GetRenderbufferLimit();
    const int nMaximum = int(Form().m_pWidth->maximum());
    // At 1 to 4 this width would need a height four times as large, so the width has to give way
    // as well as the height.
    Form().m_pWidth->setValue(nMaximum);
    EXPECT_LE(Form().m_pHeight->value(), double(L));
    // The slack of 4 is one pixel of width, which is worth four of height. With a limit of 16384,
    // a width of 4096 fits exactly and 4097 is the most this check accepts.
    EXPECT_LE(Form().m_pWidth->value() * 4.0, double(L) + 4.0);
}

TEST_F(RenderPhotoDialogTest, SizeButtonsDoubleHalveAndRestore)
{
    Form().m_pAspectRatio->setChecked(false);
    Form().m_pWidth->setValue(101);
    Form().m_pHeight->setValue(77);
    // Odd sizes are halved downwards, 101 to 50 and 77 to 38. Doubling then gives 100 and 76, so
    // the lost pixel does not come back.
    Form().m_pHalf->click();
    EXPECT_EQ(Form().m_pWidth->value(), 50.0);
    EXPECT_EQ(Form().m_pHeight->value(), 38.0);
    Form().m_pDouble->click();
    EXPECT_EQ(Form().m_pWidth->value(), 100.0);
    EXPECT_EQ(Form().m_pHeight->value(), 76.0);
    // Keeping the aspect again fits the height to the view; then only the width is doubled and the
    // height follows.
    Form().m_pAspectRatio->setChecked(true);
    EXPECT_EQ(Form().m_pHeight->value(), 50.0);
    // Were the height doubled too after following the width, the lock would drive the size on to
    // 400 by 200.
    Form().m_pDouble->click();
    EXPECT_EQ(Form().m_pWidth->value(), 200.0);
    EXPECT_EQ(Form().m_pHeight->value(), 100.0);
    Form().m_pAspectRatio->setChecked(false);
    // The lock is off here, so the button has to restore both sides itself.
    Form().m_pCurrent->click();
    EXPECT_EQ(Form().m_pWidth->value(), 1000.0);
    EXPECT_EQ(Form().m_pHeight->value(), 500.0);
}

// Requests within a second are one timer run; a render request joins a pending processing run.
TEST_F(RenderPhotoDialogTest, RequestsWhileTheTimerWaitsAreMerged)
{
    // One pass through the event loop must not be enough to fire the timer that PrepareFor
    // started.
    QTest::qWait(0);
    ASSERT_TRUE(m_pDialog->IsTimerPending());
    m_pDialog->OnTimer();
    EXPECT_FALSE(m_pDialog->IsRenderNeeded());
    EXPECT_FALSE(m_pDialog->IsTimerPending());
    // Sepia alone needs no new render; the blur below does. The render flag must then survive the
    // exposure and aperture changes that follow, or the blur would be lost from the merged run.
    Form().m_pSepia->SetValue(0.5f, false);
    EXPECT_TRUE(m_pDialog->IsTimerPending());
    EXPECT_FALSE(m_pDialog->IsRenderNeeded());
    Form().m_pFocusMaxBlur->SetValue(0.5f, false);
    EXPECT_TRUE(m_pDialog->IsRenderNeeded());
    Form().m_pExposure->SetValue(2.0f, false);
    EXPECT_TRUE(m_pDialog->IsRenderNeeded());
    Form().m_pApertureShape->setCurrentIndex(3);
    EXPECT_TRUE(m_pDialog->IsRenderNeeded());
}

TEST_F(RenderPhotoDialogTest, FormHoldsTheDefaults)
{
    struct SCase
    {
        CThumbWheelNumber* m_pWheel;
        float m_fDefault;
    };
    const SCase aCases[] = {{Form().m_pFocusRange, 0.1f},   {Form().m_pFocusMaxBlur, 0.25f},
                            {Form().m_pShadowSharpness, 0.85f}, {Form().m_pBloomAmount, 0.5f},
                            {Form().m_pBloomCutoff, 0.75f}, {Form().m_pBloomBlur, 0.1f},
                            {Form().m_pExposure, 1.0f},     {Form().m_pBrightness, 0.0f},
                            {Form().m_pContrast, 0.0f},     {Form().m_pSaturation, 0.0f},
                            {Form().m_pVignette, 0.1f},     {Form().m_pSepia, 0.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pWheel->objectName().toStdString());
        EXPECT_FLOAT_EQ(c.m_pWheel->GetValue(), c.m_fDefault);
    }
    EXPECT_EQ(Form().m_pFocusDistance->value(), 100.0);
    EXPECT_EQ(Form().m_pApertureShape->count(), 7);
    EXPECT_EQ(Form().m_pApertureShape->itemText(1), QStringLiteral("Octogon"));
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("Render Photo"));
    // The tolerance allows for the 16 bits QColor keeps per channel, where 0.75 becomes
    // 49151/65535. A colour built from 8 bits would give 191/255, about 0.749, and fail.
    EXPECT_NEAR(Form().m_pSepiaColor->GetColor().redF(), 0.75, 1e-4);
}

TEST_F(RenderPhotoDialogTest, ProposedFileNameDropsTheFolderAndTheLastExtension)
{
    // Three ways to cut wrongly: at the first dot of a name with two, at forward slashes only, and
    // at a dot that belongs to the folder.
    EXPECT_EQ(CRenderPhotoDialog::ProposedFileName(QStringLiteral("/trees/oak.tree.avp")),
              QStringLiteral("oak.tree.png"));
    EXPECT_EQ(CRenderPhotoDialog::ProposedFileName(QStringLiteral("C:\\trees\\Linden.avp")),
              QStringLiteral("Linden.png"));
    EXPECT_EQ(CRenderPhotoDialog::ProposedFileName(QStringLiteral("/trees.v2/Elm")), QStringLiteral("Elm.png"));
}

TEST_F(RenderPhotoDialogTest, OkWithTheSaveQuestionCancelledKeepsTheDialogOpen)
{
    int nAsked = 0;
    QString strSuggested;
    // Takes the place of the file chooser, which would block the test. The null name it returns is
    // the answer of a user who cancels.
    m_pDialog->SetFileQuestion([&](const QString& strName) {
        ++nAsked;
        strSuggested = strName;
        return QString();
    });
    m_pDialog->show();
    m_pDialog->Accepted();
    EXPECT_EQ(nAsked, 1);
    // The suggestion is derived from the document path given to the fake window in SetUp.
    EXPECT_EQ(strSuggested, QStringLiteral("oak.tree.png"));
    EXPECT_TRUE(m_pDialog->isVisible());
    m_pDialog->reject();
    // Rejecting must also drop the waiting timer, or it would fire for a dialog that is already
    // closed.
    EXPECT_FALSE(m_pDialog->IsTimerPending());
}

TEST(PhotoPreview, ClicksMapToTheImageFromItsBottomRowAndClampInTheMargin)
{
    // Has to come first, because Qt cannot build a widget without an application object.
    WidgetTestApp();
    CPhotoPreview preview;
    preview.resize(200, 200);
    QSignalSpy spy(&preview, &CPhotoPreview::Clicked);
    // Without an image there is nothing to map to, so the click must stay silent.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 0);
    QImage image(100, 50, QImage::Format_RGB888);
    image.fill(Qt::red);
    preview.SetImage(image);
    // The image is centred unscaled, and y is measured upwards from its bottom edge. The click at
    // (75, 80) gives x = (75 - 50) / 100 = 0.25 and y = (125 - 80) / 50 = 0.9. Clicks in the
    // margin are clamped, so (199, 2) becomes 1 and 1.
    struct SCase
    {
        QPoint m_point;
        float m_fX;
        float m_fY;
    };
    // The image sits at (50, 75) to (150, 125).
    const SCase aCases[] = {{{100, 100}, 0.5f, 0.5f}, {{50, 125}, 0.0f, 0.0f}, {{75, 80}, 0.25f, 0.9f},
                            {{5, 190}, 0.0f, 0.0f},   {{199, 2}, 1.0f, 1.0f}};
    for (const SCase& c : aCases)
    {
        QTest::mouseClick(&preview, Qt::LeftButton, {}, c.m_point);
        // Taking the last entry of an empty list is undefined, so a missing signal has to end the
        // test here.
        ASSERT_FALSE(spy.isEmpty());
        const QList<QVariant> args = spy.takeLast();
        EXPECT_FLOAT_EQ(args[0].toFloat(), c.m_fX);
        EXPECT_FLOAT_EQ(args[1].toFloat(), c.m_fY);
    }
}
