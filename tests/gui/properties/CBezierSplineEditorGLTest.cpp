#include "gui/properties/CBezierSplineEditor.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "gui/properties/CAviSpline.h"
#include "gui/kit/CSplineButton.h"
#include "gui/properties/CSplineEditorDialog.h"
#include "tests/support/PropertyBarTree.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/TestPicturePath.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// The number of pixels of the editor's drawing near the colour, in a column of the picture.
int CurveEditorColumnHits(const QImage& image, int nX, const QColor& colour)
{
    int nHits = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        const QColor pixel = image.pixelColor(nX, y);
        if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
            std::abs(pixel.blue() - colour.blue()) < 40)
            ++nHits;
    }
    return nHits;
}

// The topmost row of a column drawn in the curve's colour; -1 when there is none.
int CurveEditorTopmostHit(const QImage& image, int nX, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
    {
        const QColor pixel = image.pixelColor(nX, y);
        if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
            std::abs(pixel.blue() - colour.blue()) < 40)
            return y;
    }
    return -1;
}

} // namespace

TEST(CBezierSplineEditor, DraggingAPointChangesTheTreeAndTheDrawnCurveAndUndoesAsOneStep)
{
    GLWidgetTestApp();
    SPropertyBarTree tree;
    tree.Select({tree.m_pLimbs});
    CAviSpline* pRow = tree.FindRow<CAviSpline>([](CAviSpline* pCandidate) {
        return SplineHasParts(static_cast<CSplineProperty*>(pCandidate->GetProperty()),
                              CSplineProperty::kParentCurvesInUse);
    });
    ASSERT_NE(pRow, nullptr);
    auto* pProperty = static_cast<CSplineProperty*>(pRow->GetProperty());
    pProperty->EnsureParentCurve();
    pProperty->GetParentCurves().front().SetPreset(4);
    pProperty->ValueChanged();
    tree.NewUndoSteps();

    // The row's parent-curve button opens the editor beside it.
    pRow->GetParentButton()->click();
    CSplineEditorDialog* pDialog = tree.m_pWindow->GetSplineEditor();
    ASSERT_TRUE(pDialog->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog));
    CBezierSplineEditor* pEditor = pDialog->GetEditor();
    pEditor->FitView(0);
    const QColor green(157, 192, 113);

    // Linear growth: the middle column's curve pixel sits half-way up.
    QImage before = pEditor->grabFramebuffer();
    ASSERT_FALSE(before.isNull());
    const int nMiddle = before.width() / 2;
    const int nTopBefore = CurveEditorTopmostHit(before, nMiddle, green);
    ASSERT_GE(nTopBefore, 0);
    EXPECT_NEAR(nTopBefore, int(pEditor->ToPixels(0.5f, 0.5f).y()), 3);

    // Drag the end point at (1, 1) down to 0.2 in three moves.
    const QPoint start = pEditor->ToPixels(1.0f, 1.0f).toPoint();
    const QPoint end = pEditor->ToPixels(1.0f, 0.2f).toPoint();
    auto send = [pEditor](QEvent::Type eType, const QPoint& point, Qt::MouseButton eButton, Qt::MouseButtons eButtons) {
        QMouseEvent event(eType, QPointF(point), pEditor->mapToGlobal(QPointF(point)), eButton, eButtons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(pEditor, &event);
    };
    // A click that only selects the point changes nothing and records no step.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(tree.NewUndoSteps(), 0u) << "a click without a move";

    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i)
    {
        send(QEvent::MouseMove, start + (end - start) * i / 3, Qt::NoButton, Qt::LeftButton);
        // The tree follows the drag: the property is committed at every step.
        EXPECT_LT(pProperty->GetParentCurves().front().GetControlPoints().back().m_fY, 1.0f);
    }
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(pProperty->GetParentCurves().front().GetControlPoints().back().m_fY, 0.2f, 0.02f);
    EXPECT_EQ(tree.NewUndoSteps(), 1u) << "the whole drag is one step";

    // The drawn curve came down: the middle column's pixel now sits near 0.1.
    QImage after = pEditor->grabFramebuffer();
    const int nTopAfter = CurveEditorTopmostHit(after, nMiddle, green);
    ASSERT_GE(nTopAfter, 0);
    EXPECT_NEAR(nTopAfter, int(pEditor->ToPixels(0.5f, 0.1f).y()), 4);
    EXPECT_GT(CurveEditorColumnHits(after, nMiddle, green), 0);

    // For the developer to look at: the editor over the property bar.
    QImage shot = tree.m_pWindow->grab().toImage();
    {
        QPainter painter(&shot);
        painter.drawImage(tree.m_pWindow->mapFromGlobal(pDialog->mapToGlobal(QPoint(0, 0))),
                          pDialog->grab().toImage());
        painter.drawImage(tree.m_pWindow->mapFromGlobal(pEditor->mapToGlobal(QPoint(0, 0))), after);
    }
    shot.save(TestPicturePath(QStringLiteral("curve_editor.png")));

    // Edit > Undo takes back the whole drag, and the open editor shows it.
    tree.m_pWindow->UpdateUndoMenu();
    for (QAction* pAction : tree.m_pWindow->findChildren<QAction*>())
    {
        if (pAction->shortcut() == QKeySequence(QKeySequence::Undo))
            pAction->trigger();
    }
    ASSERT_FALSE(pDialog->GetProperties().empty());
    const CSplineProperty* pRestored = *pDialog->GetProperties().begin();
    EXPECT_FLOAT_EQ(pRestored->GetParentCurves().front().GetControlPoints().back().m_fY, 1.0f);
    QImage undone = pEditor->grabFramebuffer();
    EXPECT_NEAR(CurveEditorTopmostHit(undone, nMiddle, green), nTopBefore, 2);
}
