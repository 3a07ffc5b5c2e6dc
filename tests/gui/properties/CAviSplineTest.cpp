/*
 * Tests the curve row of the property bar, the two dialogs it opens and the buttons that copy and
 * paste curves. Most tests select one or two generators of a test tree, find a row by the parts
 * its property has, act on the row's widgets and then read each generator's own property, so an
 * edit that reached only one object shows up. The undo step count is read between actions, and a
 * read also serves to discard what the setup recorded. Rebuilding the bar or changing the
 * selection calls for a new row lookup, so the tests find the row again instead of keeping the old
 * pointer. The last test uses two objects of its own and a recording application in place of a
 * tree.
 */
#include "gui/properties/CAviSpline.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/properties/CBezierSplineEditor.h"
#include "gui/kit/CSplineButton.h"
#include "gui/properties/CSplineEditorDialog.h"
#include "gui/properties/CVarianceSettingsDialog.h"
#include "tests/support/PropertyBarTree.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

constexpr quint32 kuCurveRowValueParts =
    CSplineProperty::kHasValue | CSplineProperty::kVarianceInUse | CSplineProperty::kParentCurvesInUse;

// The first curve row with value, variance and parent curves; with bProfile also a profile curve.
CAviSpline* CurveRowWithParts(SPropertyBarTree& tree, quint32 uParts)
{
    // Rows whose property name starts with "Random" are passed over, with case respected. The cast
    // is unchecked: it relies on a CAviSpline row carrying a CSplineProperty. Callers check the
    // result for null before using it.
    return tree.FindRow<CAviSpline>([uParts](CAviSpline* pRow) {
        return SplineHasParts(static_cast<CSplineProperty*>(pRow->GetProperty()), uParts) &&
               !pRow->GetProperty()->GetName().startsWith(QStringLiteral("Random"));
    });
}

// Looks the property up by the row's name on one generator, so a test reads that object's own
// value and not what the row displays. The row must not be null; the result may be, when the
// generator has no property of that name.
CSplineProperty* CurveRowPropertyOf(CGenerator* pGenerator, CAviSpline* pRow)
{
    return static_cast<CSplineProperty*>(pGenerator->FindProperty(pRow->GetProperty()->GetName()));
}

} // namespace

TEST(CAviSpline, VarianceButtonTexts)
{
    struct SCase
    {
        float m_fVariance;
        const char* m_pszText;
    };
    // The sign and the zero before the point are dropped, and the digits shrink as the number
    // grows: 0.994 gives ".99", 0.999 rounds up to "1", 12.4 gives "12". Zero gives no text, and
    // neither does 1500, which is too large for the button.
    const SCase aCases[] = {{0.0f, ""},  {0.25f, ".25"}, {-0.25f, ".25"}, {0.999f, "1"}, {0.994f, ".99"},
                            {2.5f, "2.5"}, {12.4f, "12"},  {999.4f, "999"},  {1500.0f, ""}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_fVariance);
        EXPECT_EQ(CAviSpline::VarianceText(test.m_fVariance), QString::fromLatin1(test.m_pszText));
    }
    // Red in the low byte, alpha in the high one; every digit written, leading zeros too.
    EXPECT_EQ(CAviSpline::ForceColorStyle(std::int32_t(0xff0a0b0cu)),
              QStringLiteral("QPushButton { border-left:1px solid #ff0c0b0a; }"));
    // Only the low byte is set, so red is ff while alpha, green and blue are each written as 00.
    EXPECT_EQ(CAviSpline::ForceColorStyle(std::int32_t(0x000000ffu)),
              QStringLiteral("QPushButton { border-left:1px solid #00ff0000; }"));
}

// Follows one row through a typed value, the variance dialog, rebuilds and a larger font. The
// parts run in sequence on the same tree, so each relies on the values and the undo count the part
// before it left.
TEST(CAviSpline, CurveRowsEditValuesAndCurvesOfEverySelectedGenerator)
{
    SPropertyBarTree tree;
    tree.Select({tree.m_pTrunk, tree.m_pLimbs});
    CAviSpline* pRow = CurveRowWithParts(tree, kuCurveRowValueParts);
    ASSERT_NE(pRow, nullptr);
    CSplineProperty* pTrunk = CurveRowPropertyOf(tree.m_pTrunk, pRow);
    CSplineProperty* pLimbs = CurveRowPropertyOf(tree.m_pLimbs, pRow);
    // Both lookups go by the row's name, so this also shows that the two selected generators share
    // the property.
    ASSERT_TRUE(pTrunk != nullptr && pLimbs != nullptr);
    // A row offers a slider or a thumb wheel beside its box; which of the two depends on the
    // property, so either is accepted.
    EXPECT_TRUE(pRow->GetSlider() != nullptr || pRow->GetThumbWheel() != nullptr);
    ASSERT_NE(pRow->GetVarianceButton(), nullptr);
    ASSERT_NE(pRow->GetParentButton(), nullptr);

    // Showing the rows made no curve and padded nothing.
    const std::size_t nTrunkCurves = pTrunk->GetParentCurves().size();
    const ZelBezierSpline* pProfileBefore = pTrunk->GetProfileCurve();
    // Grabbing renders the widgets into a picture, which runs their paint code without waiting for
    // the screen. Painting must only read the property: a curve made here would alter the tree
    // without an edit.
    tree.Toolbox()->grab();
    pRow->GetParentButton()->grab();
    EXPECT_EQ(pTrunk->GetParentCurves().size(), nTrunkCurves);
    EXPECT_EQ(pTrunk->GetProfileCurve(), pProfileBefore);

    // A typed value reaches both, one step; the same value again records none.
    CDoubleSpinBox* pSpin = pRow->GetSpinBox();
    ASSERT_NE(pSpin, nullptr);
    // One more than the trunk's value, so the new value surely differs from what the trunk holds
    // and the edit counts as a change.
    const float fValue = pTrunk->GetBaseValue() + 1.0f;
    pSpin->setValue(double(fValue));
    // Qt sends this signal on Enter or when the box loses focus; the test sends it by hand, as no
    // key is pressed.
    emit pSpin->editingFinished();
    EXPECT_FLOAT_EQ(pTrunk->GetBaseValue(), fValue);
    EXPECT_FLOAT_EQ(pLimbs->GetBaseValue(), fValue);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    // The box still holds the value both properties have by now, so finishing the edit again must
    // not add an undo step.
    emit pSpin->editingFinished();
    EXPECT_EQ(tree.NewUndoSteps(), 0u);

    // The variance dialog: one step for the whole opening, only the changed field is written, and
    // closing it lets the properties go.
    pLimbs->SetCohesion(0.25f);
    // The two cohesions differ on purpose, 0.25 and 0.75, so that a dialog writing all its fields
    // back would be caught overwriting one of them.
    pTrunk->SetCohesion(0.75f);
    pTrunk->SetOutliers(0.5f);
    pRow->GetVarianceButton()->click();
    CVarianceSettingsDialog* pVariance = CVarianceSettingsDialog::Instance();
    ASSERT_TRUE(pVariance->isVisible());
    ASSERT_EQ(pVariance->GetProperties().size(), 2u);
    // The slider runs against the cohesion: 0.75 shows as 249, about a quarter of the way, and
    // position 0 further down writes 1.0. It also shows that the dialog displays the trunk's
    // values, since 0.25 would sit at about three quarters.
    EXPECT_EQ(pVariance->GetCohesionSlider()->value(), 249);
    EXPECT_EQ(pVariance->GetOutliersSlider()->value(), 500);
    EXPECT_GE(pVariance->GetVarianceWheel()->width(), 60) << "the wheel stretches beside its box";
    // Leaving the boxes untouched records nothing.
    for (QDoubleSpinBox* pBox : pVariance->findChildren<QDoubleSpinBox*>())
        emit pBox->editingFinished();
    // Reading the count here also starts it afresh, so the single step expected further down
    // covers the drag, the distribution and the cohesion together.
    EXPECT_EQ(tree.NewUndoSteps(), 0u);
    // The drag goes 20 pixels to the right and is expected to leave a variance of 0.02 in both
    // properties.
    DragWidget(pVariance->GetVarianceWheel(), {QPoint(5, 5), QPoint(25, 5)});
    EXPECT_NEAR(pTrunk->GetVariance(), 0.02f, 1e-5f);
    EXPECT_NEAR(pLimbs->GetVariance(), 0.02f, 1e-5f);
    // Cohesion was 0.25 here and 0.75 on the trunk; only the variance was dragged, so the
    // difference must survive.
    EXPECT_FLOAT_EQ(pLimbs->GetCohesion(), 0.25f) << "a field the user left alone keeps each object's value";
    pVariance->GetDistributionBox()->setCurrentIndex(1);
    EXPECT_EQ(pTrunk->GetDistribution(), 1);
    EXPECT_EQ(pLimbs->GetDistribution(), 1);
    // The low end of the reversed slider stands for full cohesion, so the limbs go from 0.25 to
    // 1.0.
    pVariance->GetCohesionSlider()->setValue(0);
    EXPECT_FLOAT_EQ(pLimbs->GetCohesion(), 1.0f);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    EXPECT_EQ(tree.LastUndoLabel(), QStringLiteral("Variance edit"));
    // A variance outside its range is shown as the property keeps it.
    pTrunk->SetVarianceRange(0.0f, 0.5f);
    // The typed 4.0 lies above the range of 0 to 0.5 just given to the trunk. The property limits
    // it to 0.5, and the box must then take that number back instead of keeping the 4.0.
    pVariance->GetVarianceBox()->setValue(4.0);
    EXPECT_FLOAT_EQ(pTrunk->GetVariance(), 0.5f);
    EXPECT_DOUBLE_EQ(pVariance->GetVarianceBox()->value(), 0.5);
    // A rebuild of the rows lets the properties go, and so does closing.
    tree.m_pWindow->RebuildPropertyBar();
    EXPECT_TRUE(pVariance->GetProperties().empty());
    // The row is looked up again because the rebuild replaces the rows; the pointer from before it
    // is not used any more.
    pRow = CurveRowWithParts(tree, kuCurveRowValueParts);
    pRow->GetVarianceButton()->click();
    EXPECT_EQ(pVariance->GetProperties().size(), 2u);
    pVariance->hide();
    EXPECT_TRUE(pVariance->GetProperties().empty());
    // The result is dropped: the call only discards the steps recorded so far.
    tree.NewUndoSteps();

    // The rows show the new variance.
    tree.m_pWindow->RebuildPropertyBar();
    pRow = CurveRowWithParts(tree, kuCurveRowValueParts);
    ASSERT_NE(pRow, nullptr);
    // Read from the row's own property, since the button's text is made from that one and the two
    // generators may differ after the range was set on the trunk alone.
    const float fShownVariance = static_cast<CSplineProperty*>(pRow->GetProperty())->GetVariance();
    EXPECT_FALSE(CAviSpline::VarianceText(fShownVariance).isEmpty());
    EXPECT_EQ(pRow->GetVarianceButton()->text(), CAviSpline::VarianceText(fShownVariance));

    // In a desktop's larger font (12 points) the number fits within the button's frame and
    // padding, its point too: ".02" showed as "02".
    const QFont testFont = QApplication::font();
    QFont largeFont = testFont;
    largeFont.setPointSize(12);
    // The font has to change before the rebuild, so that the new row's button is laid out and
    // sized with it.
    QApplication::setFont(largeFont);
    tree.m_pWindow->RebuildPropertyBar();
    pRow = CurveRowWithParts(tree, kuCurveRowValueParts);
    ASSERT_NE(pRow, nullptr);
    const QPushButton* pButton = pRow->GetVarianceButton();
    QStyleOptionButton option;
    option.initFrom(pButton);
    option.text = pButton->text();
    // The style answers with the rectangle left for the text once frame and padding are taken off.
    // Comparing with the button's full width would miss a text whose first character is cut off by
    // the padding.
    const QRect contents = pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, pButton);
    EXPECT_FALSE(pButton->text().isEmpty());
    EXPECT_LE(QFontMetrics(pButton->font()).horizontalAdvance(pButton->text()), contents.width())
        << pButton->width();
    // The application font is shared by the whole process, so without this the tests that run
    // later would lay out their widgets at 12 points.
    QApplication::setFont(testFont);
}

// Copies parent curves from a row of one generator to another row of two, then carries a single
// curve from the editor to a profile button. The clipboard belongs to the button class and not to
// a button, which is why it outlives the change of selection.
TEST(CAviSpline, CurveButtonsCopyAndPasteCurvesBetweenRows)
{
    SPropertyBarTree tree;
    tree.Select({tree.m_pTrunk});
    CAviSpline* pSource = CurveRowWithParts(tree, CSplineProperty::kParentCurvesInUse);
    ASSERT_NE(pSource, nullptr);
    CSplineButton* pSourceButton = pSource->GetParentButton();
    CSplineProperty* pSourceProperty = CurveRowPropertyOf(tree.m_pTrunk, pSource);
    // A property may have no parent curve until its first edit, and front() on an empty list is
    // undefined, so one is made before its preset is set.
    pSourceProperty->EnsureParentCurve();
    pSourceProperty->GetParentCurves().front().SetPreset(11);
    pSourceButton->CopyCurve();
    EXPECT_TRUE(CSplineButton::CanPaste(false));

    // Another row of both generators takes the copied parent curves, one step each object.
    tree.Select({tree.m_pTrunk, tree.m_pLimbs});
    // A row with another name is needed: pasting onto the source's own row would compare the
    // trunk's curve with itself and pass even if nothing was pasted.
    CAviSpline* pTarget = tree.FindRow<CAviSpline>([&](CAviSpline* pRow) {
        return pRow->GetProperty()->GetName() != pSourceProperty->GetName() &&
               SplineHasParts(static_cast<CSplineProperty*>(pRow->GetProperty()), CSplineProperty::kParentCurvesInUse);
    });
    ASSERT_NE(pTarget, nullptr);
    pTarget->GetParentButton()->PasteCurve();
    for (CGenerator* pGenerator : {tree.m_pTrunk, tree.m_pLimbs})
    {
        CSplineProperty* pPasted = CurveRowPropertyOf(pGenerator, pTarget);
        ASSERT_FALSE(pPasted->GetParentCurves().empty());
        EXPECT_TRUE(pPasted->GetParentCurves().front() == pSourceProperty->GetParentCurves().front());
    }
    // The curve made and shaped at the start was written straight to the property, so the paste is
    // the only step counted, though it changed two generators.
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    EXPECT_EQ(tree.LastUndoLabel(), QStringLiteral("curve edit"));

    // The editor's Copy fills the single-curve clipboard, which profile buttons paste.
    CAviSpline* pProfile = tree.FindRow<CAviSpline>([](CAviSpline* pRow) {
        return SplineHasParts(static_cast<CSplineProperty*>(pRow->GetProperty()), CSplineProperty::kProfileCurveInUse);
    });
    ASSERT_NE(pProfile, nullptr);
    CSplineEditorDialog* pEditor = tree.m_pWindow->GetSplineEditor();
    // The selection changed since the source row was first found, so it is looked up again before
    // its button is used.
    pSource = CurveRowWithParts(tree, CSplineProperty::kParentCurvesInUse);
    pSource->GetParentButton()->click();
    ASSERT_TRUE(pEditor->isVisible());
    pEditor->GetEditor()->Copy();
    pEditor->hide();
    pProfile->GetProfileButton()->PasteCurve();
    // The limbs' curve is compared with the clipboard itself, so the check holds whatever shape
    // the editor had loaded.
    EXPECT_TRUE(*CurveRowPropertyOf(tree.m_pLimbs, pProfile)->GetProfileCurve() == CSplineButton::CopiedCurve());
}

// Keeps the curve dialog open through a preset, an undo and a typed point, and ends by taking the
// focus away from it.
TEST(CAviSpline, CurveEditorEditsEveryPropertyWithOneUndoStepAndReloadsAfterUndo)
{
    SPropertyBarTree tree;
    tree.Select({tree.m_pTrunk, tree.m_pLimbs});
    CAviSpline* pRow = CurveRowWithParts(tree, CSplineProperty::kParentCurvesInUse);
    ASSERT_NE(pRow, nullptr);
    CSplineProperty* pTrunk = CurveRowPropertyOf(tree.m_pTrunk, pRow);
    CSplineProperty* pLimbs = CurveRowPropertyOf(tree.m_pLimbs, pRow);
    pTrunk->EnsureParentCurve();
    pTrunk->GetParentCurves().front().SetDrawMode(true);
    // An empty list counts as not drawn, as there is no first curve to ask. The same expression is
    // used after opening, so a curve made by opening the dialog would count as a difference only
    // if it came in draw mode.
    const bool bLimbsDrawn = pLimbs->GetParentCurves().empty() ? false : pLimbs->GetParentCurves().front().IsDrawMode();

    pRow->GetParentButton()->click();
    CSplineEditorDialog* pDialog = tree.m_pWindow->GetSplineEditor();
    ASSERT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->GetProperties().size(), 2u);
    EXPECT_TRUE(pDialog->windowTitle().startsWith(QStringLiteral("Curve - (2 selected)")));
    EXPECT_TRUE(pDialog->windowTitle().endsWith(QStringLiteral(".Parent")));
    // Opening leaves each curve's draw mode as it was.
    const bool bLimbsDrawnNow = pLimbs->GetParentCurves().empty() ? false : pLimbs->GetParentCurves().front().IsDrawMode();
    EXPECT_EQ(bLimbsDrawnNow, bLimbsDrawn);

    // A preset reaches both properties in one step; undo restores it and the editor reloads.
    pTrunk->GetParentCurves().front().SetDrawMode(false);
    pTrunk->GetParentCurves().front().SetPreset(1);
    // The curve was changed behind the property's back, so the property is told before the dialog
    // edits it. The steps so far are then discarded.
    pTrunk->ValueChanged();
    tree.NewUndoSteps();
    pDialog->ApplyPreset(5);
    ZelBezierSpline decay;
    // A reference curve of the same preset, made apart from the dialog, so that the two properties
    // are checked against a known shape and not just against each other.
    decay.SetPreset(5);
    EXPECT_TRUE(pTrunk->GetParentCurves().front() == decay);
    EXPECT_TRUE(pLimbs->GetParentCurves().front() == decay);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    EXPECT_EQ(tree.LastUndoLabel(), QStringLiteral("curve edit"));
    tree.Undo();
    ASSERT_EQ(pDialog->GetProperties().size(), 2u);
    // Undo may replace the tree's objects, so the trunk's property is taken from the dialog again
    // and the old pointer is not followed. The dialog holds two properties: when the first is the
    // limbs' one, the last is taken, otherwise the first.
    pTrunk = *pDialog->GetProperties().begin() == pLimbs ? *pDialog->GetProperties().rbegin()
                                                          : *pDialog->GetProperties().begin();
    EXPECT_TRUE(pDialog->GetEditor()->ShownCurve() == pTrunk->GetParentCurves().front())
        << "the open editor shows the restored curve";
    // Preset 1, set before the edit, is the constant curve at one, so this shows that undo went
    // back to the state just before the dialog's preset.
    EXPECT_TRUE(pTrunk->GetParentCurves().front().IsConstantOne());

    // A typed point: x kept inside the curve, one step, none when nothing changes.
    pDialog->ApplyPreset(4);
    tree.NewUndoSteps();
    CBezierSplineEditor* pEditor = pDialog->GetEditor();
    const int nPoints = int(pEditor->ShownCurve().GetControlPoints().size());
    ASSERT_GE(nPoints, 2);
    // The last point is chosen because it is an end point, whose x may not move: the x box is
    // disabled and x must still be 1.0 after the edit.
    pEditor->SelectPoint(nPoints - 1, false);
    EXPECT_FALSE(pDialog->GetXBox()->isEnabled()) << "an end point keeps its x";
    // The y box works in the property's units, the curve in fractions of its value. With a value
    // of 2 the test types 0.5, and the curve must store 0.25. Without a value, or with a value of
    // zero, the factor is 1 and 0.25 is typed as it is.
    pDialog->GetYBox()->setValue(0.25 * double(pTrunk->HasOption(CSplineProperty::kHasValue) && pTrunk->GetBaseValue() != 0.0f
                                                   ? pTrunk->GetBaseValue()
                                                   : 1.0f));
    emit pDialog->GetYBox()->editingFinished();
    EXPECT_NEAR(pTrunk->GetParentCurves().front().GetControlPoints().back().m_fY, 0.25f, 1e-4f);
    EXPECT_NEAR(pLimbs->GetParentCurves().front().GetControlPoints().back().m_fY, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(pTrunk->GetParentCurves().front().GetControlPoints().back().m_fX, 1.0f);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    emit pDialog->GetYBox()->editingFinished();
    EXPECT_EQ(tree.NewUndoSteps(), 0u);

    // Losing activation lets the properties go.
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers the event before it returns and does not take it over, so an event on the
    // stack will do and the effect can be checked at once.
    QCoreApplication::sendEvent(pDialog, &deactivate);
    EXPECT_TRUE(pDialog->GetProperties().empty());
    EXPECT_FALSE(pDialog->isVisible());
}

namespace
{

// A curve property of the test's own with a three-way enabled switch.
class CSwitchedCurveObject : public CPropertySheetObject
{
public:
    CSwitchedCurveObject()
    {
        m_pCurve = new CSplineProperty(QStringLiteral("Bend:Amount"), this);
        AddProperty(m_pCurve);
        // Without a value the row has no spin box, which the test below checks by expecting null.
        m_pCurve->SetOption(CSplineProperty::kHasValue, false);
        m_pCurve->SetOption(CSplineProperty::kHasEnableSwitch, true);
        m_pCurve->SetOption(CSplineProperty::kHasEnabledCombo, true);
        // The profile curve is declared as in use but none is made here, so GetProfileCurve stays
        // null until the first edit.
        m_pCurve->SetOption(CSplineProperty::kProfileCurveInUse, true);
        m_pCurve->ValueChanged();
    }
    CSplineProperty* m_pCurve;
};

} // namespace

TEST(CAviSpline, EnabledListRecordsOneStepPerChangeAndButtonsDrawWithoutMakingCurves)
{
    WidgetTestApp();
    CPropertySheetTestApp app;
    CSwitchedCurveObject first;
    CSwitchedCurveObject second;
    // Declared after the two objects, so the bar is destroyed before the properties it shows.
    CPropertyBar bar;
    bar.resize(500, 400);
    bar.show();
    bar.SetObjects({&first, &second});
    bar.Rebuild();
    bar.GetToolbox()->grab();
    // Looks at the direct children of each group; a child of another type casts to null and is
    // skipped.
    CAviSpline* pRow = nullptr;
    for (CScrollableToolboxItem* pGroup : bar.GetToolbox()->GetItems())
        for (CScrollableToolboxItem* pChild : pGroup->GetChildren())
            if (auto* pSpline = qobject_cast<CAviSpline*>(pChild))
                pRow = pSpline;
    ASSERT_NE(pRow, nullptr);
    ASSERT_NE(pRow->GetEnabledCombo(), nullptr);
    EXPECT_EQ(pRow->GetEnabledCombo()->count(), 3);
    EXPECT_EQ(pRow->GetSpinBox(), nullptr);

    pRow->GetEnabledCombo()->setCurrentIndex(2);
    EXPECT_EQ(first.m_pCurve->GetEnabledCombo(), 2);
    EXPECT_EQ(second.m_pCurve->GetEnabledCombo(), 2);
    // One record for each of the two objects; the second half of a record is its label.
    ASSERT_EQ(app.m_aUndo.size(), 2u);
    EXPECT_EQ(app.m_aUndo.front().second, QStringLiteral("property change"));
    // The slot is called directly because a combo box sends no change signal when the index it
    // already has is set again.
    pRow->SlotEnabledComboChanged(2);
    EXPECT_EQ(app.m_aUndo.size(), 2u) << "choosing the same entry again records nothing";

    // Drawing the profile button, even one pixel wide, makes no curve.
    ASSERT_NE(pRow->GetProfileButton(), nullptr);
    EXPECT_EQ(first.m_pCurve->GetProfileCurve(), nullptr);
    // One pixel is the narrowest button that can still be painted, an edge case for code that
    // spreads a curve over the width.
    pRow->GetProfileButton()->resize(1, 20);
    pRow->GetProfileButton()->grab();
    pRow->GetProfileButton()->resize(30, 20);
    const QImage image = pRow->GetProfileButton()->grab().toImage();
    EXPECT_EQ(first.m_pCurve->GetProfileCurve(), nullptr);
    // The missing curve reads as "Max": a line along the top in the profile colour.
    const QColor top = image.pixelColor(15, 0);
    EXPECT_GT(top.blue(), top.red());

    // A paste is the first edit: it makes the curves, one "curve edit" step each, and asks for a refresh.
    ZelBezierSpline bell;
    bell.SetPreset(11);
    // CopiedCurve gives a reference to the shared clipboard, so assigning to it fills the
    // clipboard without a copy action.
    CSplineButton::CopiedCurve() = bell;
    // Both lists are emptied, so that what they hold afterwards comes from the paste alone.
    app.m_aUndo.clear();
    app.m_aRefreshes.clear();
    pRow->GetProfileButton()->PasteCurve();
    ASSERT_NE(second.m_pCurve->GetProfileCurve(), nullptr);
    EXPECT_TRUE(*second.m_pCurve->GetProfileCurve() == bell);
    ASSERT_EQ(app.m_aUndo.size(), 2u);
    EXPECT_EQ(app.m_aUndo.back().second, QStringLiteral("curve edit"));
    ASSERT_EQ(app.m_aRefreshes.size(), 1u);
    EXPECT_FALSE(app.m_aRefreshes.front().first);
}
