/*
 * Tests small input widgets and the SVG icon engine on their own, without a toolbox around them.
 * Mouse events go straight to the widgets and signal spies count what comes back, while drawing is
 * checked by rendering to an image and reading its pixels. The thumb wheel is tested alone first,
 * then inside the number field that turns its pixels into values. The icon folder and the
 * application palette are shared by the whole process, so the icon test sets both again before it
 * ends.
 */
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CLodSlider.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CSmartSlider.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/kit/CThumbWheelNumber.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cfloat>

namespace
{

// Drags the wheel by the given moves from x 100, the left button held.
void DragWheel(CThumbWheel& wheel, std::initializer_list<int> anMoves)
{
    // The moves are relative and add up: {15, 10} sends the pointer to x 115 and then 125. The
    // button stays down on return, so a caller that needs the end of the spin must send the
    // release itself.
    int nX = 100;
    QTest::mousePress(&wheel, Qt::LeftButton, Qt::NoModifier, QPoint(nX, 5));
    for (int nMove : anMoves)
    {
        nX += nMove;
        // A move is not caused by a button, so the first button argument is empty and the second
        // one tells the wheel that the left button is held. The event is delivered at once, so
        // signals are already counted when the call returns.
        QMouseEvent move(QEvent::MouseMove, QPointF(nX, 5), QPointF(nX, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&wheel, &move);
    }
}

} // namespace

TEST(KitWidgets, ThumbWheelReportsPixelsAndCountsWholeSteps)
{
    WidgetTestApp();
    CPropertySheetTestApp app;
    CThumbWheel wheel;
    wheel.resize(200, 20);
    QSignalSpy starts(&wheel, &CThumbWheel::SignalStartSpin);
    QSignalSpy values(&wheel, &CThumbWheel::SignalValueChanged);
    QSignalSpy ends(&wheel, &CThumbWheel::SignalEndSpin);

    struct SCase
    {
        std::initializer_list<int> m_anMoves;
        bool m_bShift;
        int m_nLastValue;
        int m_nSteps;
        int m_nRemainder;
    };
    // A whole step counts only once the total goes past 20 pixels, so exactly 20 is still 0 steps
    // with remainder 20, and 45 is 2 steps with 5 left. Shift multiplies by ten: 7 pixels become
    // 70, which is 3 steps and 10. The signal carries the last move alone, while steps and
    // remainder use the sum: {15, 10} reports 10 but counts 25 as 1 step and 5.
    const SCase aCases[] = {
        {{7}, false, 7, 0, 7},        {{7}, true, 70, 3, 10},      {{15, 10}, false, 10, 1, 5},
        {{20}, false, 20, 0, 20},     {{45}, false, 45, 2, 5},     {{0}, false, 0, 0, 0},
        {{-45}, false, -45, -2, -5},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nLastValue);
        // Steps and remainder would otherwise carry over from the case before.
        wheel.ResetState();
        app.m_bShift = c.m_bShift;
        values.clear();
        DragWheel(wheel, c.m_anMoves);
        // Each move gives one signal, even the move by 0 pixels.
        ASSERT_EQ(values.size(), qsizetype(c.m_anMoves.size()));
        EXPECT_EQ(values.back().at(0).toInt(), c.m_nLastValue);
        EXPECT_EQ(wheel.m_nSteps, c.m_nSteps);
        EXPECT_EQ(wheel.GetStepRemainder(), c.m_nRemainder);
        QTest::mouseRelease(&wheel, Qt::LeftButton);
    }
    // One start and one end for each of the seven cases, however many moves a drag had.
    EXPECT_EQ(starts.size(), 7);
    EXPECT_EQ(ends.size(), 7);

    // Without a left press nothing is reported; a right press starts no spin.
    values.clear();
    QTest::mousePress(&wheel, Qt::RightButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 5), QPointF(150, 5), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&wheel, &move);
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(starts.size(), 7);
}

TEST(KitWidgets, ThumbWheelNumberStepsByHundredthsInsideItsRangeAndResets)
{
    WidgetTestApp();
    CPropertySheetTestApp app;
    CThumbWheelNumber number;
    number.resize(300, 24);
    number.SetDoubleSpinRange(0.0f, 1.0f);
    number.SetValue(0.5f, false);
    QSignalSpy changes(&number, &CThumbWheelNumber::ValueChanged);
    // Each pixel is worth 0.01, so 7 pixels take 0.5 to 0.57.
    DragWheel(*number.GetWheel(), {7});
    EXPECT_FLOAT_EQ(number.GetValue(), 0.57f);
    // 400 pixels would add 4.0; the value stops at the upper limit of 1.0 and still counts as the
    // second change.
    DragWheel(*number.GetWheel(), {400});
    EXPECT_FLOAT_EQ(number.GetValue(), 1.0f);
    EXPECT_EQ(changes.size(), 2);

    // Passing true also makes the value the one that Reset returns to and shows the reset button.
    // The 0.75 set below with false leaves that default alone, so Reset gives 0.25.
    number.SetValue(0.25f, true);
    EXPECT_FALSE(number.GetResetButton()->isHidden());
    number.SetValue(0.75f, false);
    number.Reset();
    EXPECT_FLOAT_EQ(number.GetValue(), 0.25f);
    // FLT_MAX as the default stands for having none, so the reset button disappears.
    number.SetValue(FLT_MAX, true);
    EXPECT_TRUE(number.GetResetButton()->isHidden());
}

TEST(KitWidgets, SlidersJumpToThePointerAndMapTheirRange)
{
    WidgetTestApp();
    CClickSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(201, 20);
    QSignalSpy pressed(&slider, &QSlider::sliderPressed);
    QSignalSpy moved(&slider, &QSlider::sliderMoved);
    // 151 of 201 pixels is about three quarters of the width, so the press alone takes the value
    // to 75, and both pressed and moved are signalled.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(151, 10));
    EXPECT_EQ(slider.value(), 75);
    EXPECT_EQ(pressed.size(), 1);
    ASSERT_GE(moved.size(), 1);
    EXPECT_EQ(moved.back().at(0).toInt(), 75);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(151, 10));

    CSmartSlider smart(nullptr, 0.0f, 2.0f);
    QSignalSpy changed(&smart, &CSmartSlider::SliderChanged);
    smart.SetValue(2.0f);
    // The inner slider has 100000 positions over the range 0 to 2, so 2.0 lands on 100000 and 0.5
    // on 25000.
    EXPECT_EQ(smart.GetSlider()->value(), 100000);
    smart.SetValue(0.5f);
    EXPECT_EQ(smart.GetSlider()->value(), 25000);
    smart.Reset();
    EXPECT_EQ(smart.GetSlider()->value(), 0);
    // The value changed three times, by two SetValue calls and one Reset, yet only one signal is
    // sent.
    EXPECT_EQ(changed.size(), 1);

    // Fewer than two levels draw nothing at all, not even a handle.
    auto IsPlain = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return false;
        return true;
    };
    CLodSlider lods;
    lods.resize(100, 20);
    lods.m_nNumLods = 1;
    EXPECT_TRUE(IsPlain(lods.grab().toImage()));
    lods.m_nNumLods = 4;
    EXPECT_FALSE(IsPlain(lods.grab().toImage()));
}

TEST(KitWidgets, ColourButtonsAndSpinBoxesKeepTheirValues)
{
    WidgetTestApp();
    CColorButton button;
    EXPECT_EQ(button.GetColor(), QColor(Qt::gray));
    // The bytes run alpha, blue, green, red from the top: 0x80332211 is red 0x11, green 0x22, blue
    // 0x33 with alpha 0x80.
    button.SetColorABGR(0x80332211u);
    EXPECT_EQ(button.GetColor(), QColor(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(button.GetColorABGR(), 0x80332211u);

    // The spin box keeps its logical range and lets typed values past it.
    CDoubleSpinBox spin;
    spin.setRange(0.0, 10.0);
    spin.setValue(4.0);
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    spin.GetRange(fMinimum, fMaximum);
    EXPECT_EQ(fMinimum, 0.0f);
    EXPECT_EQ(fMaximum, 10.0f);
    // Qt itself would clamp to its own maximum, so that is held at FLT_MAX and the 10 is kept
    // apart for GetRange. This is why 25.0 survives below.
    EXPECT_EQ(spin.maximum(), double(FLT_MAX));
    EXPECT_EQ(spin.value(), 4.0);
    spin.setValue(25.0);
    EXPECT_EQ(spin.value(), 25.0);
}

TEST(KitWidgets, SvgIconsDrawInTheirTintAndDarkWhenDisabled)
{
    WidgetTestApp();
    QTemporaryDir folder;
    QFile file(folder.filePath("square.svg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>");
    // Closing writes out the buffered text, so it is on disk before an engine reads the file.
    file.close();
    CSVGIconEngine::SetIconFolder(folder.path() + u'/');

    struct SCase
    {
        QColor m_tint;
        QIcon::Mode m_eMode;
        QColor m_expected;
    };
    const SCase aCases[] = {
        {QColor(255, 0, 0), QIcon::Normal, QColor(255, 0, 0)},
        {QColor(255, 0, 0), QIcon::Active, QColor(255, 0, 0)},
        {QColor(255, 0, 0), QIcon::Disabled, QColor(0x7b, 0x7b, 0x7b)},
    };
    const int nRenderersBefore = CSVGIconEngine::CachedRendererCount();
    for (const SCase& c : aCases)
    {
        CSVGIconEngine engine(QStringLiteral("square"), c.m_tint);
        const QPixmap pixmap = engine.pixmap(QSize(16, 8), c.m_eMode, QIcon::Off);
        EXPECT_EQ(pixmap.size(), QSize(16, 8));
        // The square image is stretched to the whole 16 by 8 area. Kept in proportion and centred
        // it would cover only x 4 to 11, and the pixel at 12 would be empty.
        EXPECT_EQ(pixmap.toImage().pixelColor(12, 4), c.m_expected);
        std::unique_ptr<QIconEngine> pClone(engine.clone());
        EXPECT_EQ(pClone->pixmap(QSize(4, 4), c.m_eMode, QIcon::Off).toImage().pixelColor(2, 2), c.m_expected);
    }
    // Three engines and their clones drew the same name, yet the cache grew by a single renderer.
    EXPECT_EQ(CSVGIconEngine::CachedRendererCount(), nRenderersBefore + 1) << "one parse per name";

    // The standard tint stays light on a dark palette and takes the text colour of a light one, so it
    // is seen on either; it follows a palette set after the icon was made.
    const QPalette paletteBefore = QGuiApplication::palette();
    // A transparent tint selects the standard one. The engine is made once, before the palettes
    // change, so a colour fixed at construction would fail the loop below.
    const CSVGIconEngine standard(QStringLiteral("square"), Qt::transparent);
    struct SPaletteCase
    {
        QColor m_button;
        QColor m_buttonText;
        QColor m_expected;
    };
    const SPaletteCase aPaletteCases[] = {
        {QColor(0x35, 0x35, 0x35), QColor(0xff, 0xff, 0xff), QColor(0xf2, 0xf2, 0xf2)},
        {QColor(0xef, 0xef, 0xef), QColor(0x10, 0x20, 0x30), QColor(0x10, 0x20, 0x30)},
    };
    for (const SPaletteCase& c : aPaletteCases)
    {
        QPalette palette = paletteBefore;
        palette.setColor(QPalette::Button, c.m_button);
        palette.setColor(QPalette::ButtonText, c.m_buttonText);
        QGuiApplication::setPalette(palette);
        std::unique_ptr<QIconEngine> pCopy(standard.clone());
        EXPECT_EQ(pCopy->pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off).toImage().pixelColor(4, 4), c.m_expected);
        EXPECT_EQ(pCopy->pixmap(QSize(8, 8), QIcon::Disabled, QIcon::Off).toImage().pixelColor(4, 4),
                  QColor(0x7b, 0x7b, 0x7b));
    }
    // The palette belongs to the application and would otherwise carry over into later tests.
    QGuiApplication::setPalette(paletteBefore);

    // An unknown name draws nothing and leaves the pixmap transparent.
    const QPixmap missing = CSVGIconEngine(QStringLiteral("no-such-icon"), Qt::red).pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(missing.toImage().pixelColor(4, 4).alpha(), 0);

    // Painted straight onto an opaque surface, as a widget paints it, the icon covers only its own
    // shape, and the painter draws on as before.
    QFile half(folder.filePath("half.svg"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"5\" height=\"10\"/></svg>");
    half.close();
    // This format has no transparency, so every pixel already counts as covered. Tinting with a
    // source-in fill directly on it would colour the whole rectangle, not just the icon's shape.
    QImage surface(20, 20, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    CSVGIconEngine::Icon(QStringLiteral("half"), Qt::red).paint(&painter, QRect(0, 0, 20, 20));
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    painter.end();
    // The shape fills 5 of 10 units, which is x 0 to 9 of the 20 pixels: 4 lies inside it, and 15
    // must keep the white background.
    EXPECT_EQ(surface.pixelColor(4, 10), QColor(Qt::red));
    EXPECT_EQ(surface.pixelColor(15, 10), QColor(Qt::white));
    // The folder setting is static and would otherwise still point into the temporary directory,
    // which is removed when this test ends.
    CSVGIconEngine::SetIconFolder(QString());
}
