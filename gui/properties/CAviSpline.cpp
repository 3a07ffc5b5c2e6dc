/*
 * Shows a curve property as one row: a number, its variance, up to two curve buttons and, where
 * the property has one, an enable switch with a force's name. The property's options decide which
 * of these exist, so each step has to cope with widgets that are null. A build creates them once,
 * places them each time and fills them from the first property on a refresh. The slots go the
 * other way and write to the selected spline properties, recording undo for most edits before the
 * value changes. m_bWidgetsNotLive keeps values set by code from being handled as edits.
 */
#include "gui/properties/CAviSpline.h"

#include "framework/CArborvaneBaseObject.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/kit/CSplineButton.h"
#include "gui/properties/CVarianceSettingsDialog.h"
#include "gui/properties/NumberRowEdits.h"
#include "gui/kit/SplineCurveViews.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cfloat>
#include <cmath>

namespace
{

// Seeds are known to the owning object, not to the property; without a CArborvaneBaseObject as
// container the answer is false.
bool SplineIsSeed(CSplineProperty* pProperty)
{
    auto* pObject = dynamic_cast<CArborvaneBaseObject*>(pProperty->GetContainer());
    return pObject != nullptr && pObject->IsRandomSeedProperty(pProperty);
}

// The force name is the last part of the property's editor name.
QString SplineForceName(CSplineProperty* pProperty)
{
    return pProperty->GetEditorName().section(u':', -1);
}

// The width the style leaves for the text once the frame and padding are taken off. It follows the
// button's present size, so the geometry has to be set first.
int ButtonTextRoom(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

// The variance's number in its narrow square column: in a large desktop font ".05" showed as "05".
// A pooled button may keep the smaller font of another row, so it starts from the inherited one.
void FitButtonText(QPushButton& button)
{
    // An empty QFont drops the button's own font, so that button.font() below gives the inherited
    // one. This comes before the test for empty text, so that a button without a number is reset
    // as well.
    button.setFont(QFont());
    const QString strText = button.text();
    if (strText.isEmpty())
        return;
    QFont font = button.font();
    const int nRoom = ButtonTextRoom(button);
    // Qt reports a point size of -1 for a font that was set in pixels, so the size has to be read
    // and reduced in the unit the font really uses.
    const bool bPoints = font.pointSizeF() > 0.0;
    for (;;)
    {
        const double dSize = bPoints ? font.pointSizeF() : double(font.pixelSize());
        // The font shrinks by half a point or one pixel a round until the text fits. The second
        // test ends the loop at a size of 5 even if it still does not fit: from 6.0 points the
        // rounds go to 5.5 and 5.0 and stop.
        if (QFontMetrics(font).horizontalAdvance(strText) <= nRoom || dSize <= 5.0)
            break;
        if (bPoints)
            font.setPointSizeF(dSize - 0.5);
        else
            font.setPixelSize(int(dSize) - 1);
    }
    button.setFont(font);
}

} // namespace

CAviSpline::CAviSpline()
{
    // The one variance dialog of the program lives from the first curve row on.
    CVarianceSettingsDialog::Instance();
}

// Null when the row has no property or its first one is no spline property. The type is asked
// first because the static_cast itself checks nothing.
CSplineProperty* CAviSpline::First() const
{
    ZelProperty* pProperty = m_apProperties.empty() ? nullptr : m_apProperties.front();
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// The widgets that BuildWidgets shows and hides together. Entries are null for parts the property
// does not have, so callers test each one. A new widget member belongs in this list and, if it is
// the row's own, in Release too; otherwise it would stay on screen when the header is scrolled
// away.
std::vector<QWidget*> CAviSpline::Widgets() const
{
    return {m_pPrimaryWidget,  m_pVarianceButton, m_pParentButton, m_pProfileButton, m_pEnabledCheck,
            m_pForceName,      m_pSlider,         m_pThumbWheel,   m_pEnabledCombo,  m_pRandomize};
}

void CAviSpline::Release()
{
    m_pVarianceButton = nullptr;
    m_pParentButton = nullptr;
    m_pProfileButton = nullptr;
    m_pEnabledCheck = nullptr;
    m_pForceName = nullptr;
    m_pEnabledCombo = nullptr;
    m_pRandomize = nullptr;
    // Without this the next build would skip CreateWidgets and go on with the null pointers above.
    m_bCreated = false;
    CAviValueRow::Release();
}

// The variance in as few characters as its narrow button needs, without its sign. 0.05 gives
// ".05", 2.5 gives "2.5" and 12.6 gives "13". Zero and sizes from 1000 up give an empty text, for
// which FillWidgets shows an icon instead.
QString CAviSpline::VarianceText(float fVariance)
{
    const float fSize = std::fabs(fVariance);
    if (fSize == 0.0f || fSize >= 1000.0f)
        return QString();
    if (fSize < 1.0f)
    {
        // The half makes the cast round to the nearest hundredth: 0.996 becomes 100.1 and so 100,
        // which two digits cannot show.
        const int nHundredths = int(fSize * 100.0f + 0.5f);
        // 0.995 and above round up to a whole one.
        if (nHundredths >= 100)
            return QStringLiteral("1");
        return QString::asprintf(".%02d", nHundredths);
    }
    if (fSize < 10.0f)
        return QString::asprintf("%.1f", double(fSize));
    return QString::asprintf("%d", int(fSize + 0.5f));
}

// The input holds red in its lowest byte and alpha in its highest, while Qt reads a colour of
// eight digits as alpha, red, green, blue. Red and blue therefore change places: 0x80102030
// becomes #80302010.
QString CAviSpline::ForceColorStyle(std::int32_t nColor)
{
    // Unsigned, so that shifting a colour with a high alpha brings in no sign bits.
    const auto uColor = std::uint32_t(nColor);
    const std::uint32_t uRed = uColor & 0xffu;
    const std::uint32_t uGreen = (uColor >> 8) & 0xffu;
    const std::uint32_t uBlue = (uColor >> 16) & 0xffu;
    const std::uint32_t uAlpha = (uColor >> 24) & 0xffu;
    // All eight digits: without its leading zeros the colour would read as another one.
    return QString::asprintf("QPushButton { border-left:1px solid #%08x; }",
                             (uAlpha << 24) | (uRed << 16) | (uGreen << 8) | uBlue);
}

// Builds the row in its visible or hidden state. A row with children, or one at a depth below 1,
// leaves the work to CAviProperty and gets no value widgets here.
void CAviSpline::BuildWidgets(int nDepth, bool bRefresh)
{
    CSplineProperty* pFirst = First();
    if (pFirst == nullptr)
        return;
    if (!IsHeaderVisible())
    {
        for (QWidget* pWidget : Widgets())
        {
            if (pWidget != nullptr)
                pWidget->hide();
        }
        // A hidden row is not filled, so the request is remembered; the next visible build adds it
        // to its own bRefresh and clears it.
        m_bRefreshPending = m_bRefreshPending || bRefresh;
        return;
    }
    // Everything is shown first and PlaceWidgets then hides what has no place, such as the curve
    // buttons beside a dice button. The order matters, since showing them afterwards would undo
    // that.
    for (QWidget* pWidget : Widgets())
    {
        if (pWidget != nullptr)
            pWidget->show();
    }
    bRefresh = bRefresh || m_bRefreshPending;
    m_bRefreshPending = false;
    // Set before any widget is created or filled, because both raise signals. Each way out from
    // here goes through EndBuild.
    m_bWidgetsNotLive = true;
    if (nDepth < 1 || !m_apChildren.isEmpty())
    {
        CAviProperty::BuildWidgets(nDepth, bRefresh);
        EndBuild();
        return;
    }
    // A flag of its own is needed: a row with curves alone has no spin box, so a null
    // m_pPrimaryWidget would not tell whether the widgets were created.
    if (!m_bCreated)
    {
        CreateWidgets();
        bRefresh = true;
    }
    PlaceWidgets();
    if (bRefresh)
        FillWidgets();
    EndBuild();
}

void CAviSpline::CreateWidgets()
{
    CSplineProperty* pFirst = First();
    // The number box serves the value or, in a property that has variance but no value, the
    // variance itself.
    if (pFirst->HasOption(CSplineProperty::kHasValue) || pFirst->HasOption(CSplineProperty::kVarianceInUse))
    {
        TakeSliderOrWheel(HasFiniteRange(pFirst));
        TakeSpinBox(pFirst->HasOption(CSplineProperty::kWholeNumber));
        if (SplineIsSeed(pFirst))
        {
            m_pRandomize = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("RandomizeButton"));
            m_pRandomize->setIcon(CSVGIconEngine::Icon(QStringLiteral("dice-five")));
            m_pRandomize->show();
            connect(m_pRandomize, &QPushButton::clicked, this, &CAviSpline::Randomize);
        }
    }
    // The variance needs a button only when the value already occupies the box.
    if (pFirst->HasOption(CSplineProperty::kHasValue) && pFirst->HasOption(CSplineProperty::kVarianceInUse))
    {
        m_pVarianceButton = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("VarianceButton"));
        m_pVarianceButton->show();
        connect(m_pVarianceButton, &QPushButton::clicked, this, &CAviSpline::ValueVariance);
    }
    if (pFirst->HasOption(CSplineProperty::kParentCurvesInUse))
    {
        m_pParentButton = m_pToolbox->GetWidget<CSplineButton>(QStringLiteral("CurveButton"));
        m_pParentButton->show();
        // The first flag tells the button which curve it draws, false for the parent curve and
        // true for the profile. The second reports a mismatch within the selection, which is not
        // known until FillWidgets compares the curves.
        m_pParentButton->SetSplineProperties(m_apProperties, false, false);
        connect(m_pParentButton, &QPushButton::clicked, this, &CAviSpline::ParentCurve);
    }
    if (pFirst->HasOption(CSplineProperty::kProfileCurveInUse))
    {
        m_pProfileButton = m_pToolbox->GetWidget<CSplineButton>(QStringLiteral("CurveButton"));
        m_pProfileButton->show();
        m_pProfileButton->SetSplineProperties(m_apProperties, true, false);
        connect(m_pProfileButton, &QPushButton::clicked, this, &CAviSpline::ProfileCurve);
    }
    if (pFirst->HasOption(CSplineProperty::kHasEnableSwitch))
    {
        if (pFirst->HasOption(CSplineProperty::kHasEnabledCombo))
        {
            m_pEnabledCombo = m_pToolbox->GetWidget<QComboBox>(QString());
            m_pEnabledCombo->show();
            // A combo box from the toolbox may already carry the three entries of an earlier row,
            // and adding them again would double the list. Their order matters, since the index
            // itself is what gets stored.
            if (m_pEnabledCombo->count() == 0)
                m_pEnabledCombo->addItems({QStringLiteral("Gen"), QStringLiteral("True"), QStringLiteral("False")});
            connect(m_pEnabledCombo, &QComboBox::currentIndexChanged, this, &CAviSpline::SlotEnabledComboChanged);
        }
        else
        {
            m_pEnabledCheck = m_pToolbox->GetWidget<QCheckBox>(QString());
            m_pEnabledCheck->show();
            m_pEnabledCheck->setChecked(pFirst->HasOption(CSplineProperty::kEnableState));
            connect(m_pEnabledCheck, &QCheckBox::toggled, this, &CAviSpline::Enable);
        }
        // The name button exists only together with an enable switch, whose left edge PlaceWidgets
        // uses as its right border.
        if (pFirst->HasOption(CSplineProperty::kForceProperty))
        {
            m_pForceName = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("ForceNameButton"));
            m_pForceName->setText(QString());
            m_pForceName->show();
            m_pForceName->setCursor(Qt::PointingHandCursor);
            m_pForceName->setFlat(true);
            m_pForceName->setToolTip(m_strName);
            // A property with no generator behind it keeps the button but gets no colour stripe.
            if (CGenerator* pGenerator = SplineOwnerGenerator(pFirst))
                m_pForceName->setStyleSheet(ForceColorStyle(pGenerator->GetForceColorByName(SplineForceName(pFirst))));
            connect(m_pForceName, &QPushButton::clicked, this, &CAviSpline::NameClick);
        }
    }
    m_bCreated = true;
}

// Lays out the row from left to right: the switch, the number with its slider or wheel, the
// variance and, in the right margin, the curves or the dice. Each part in the value column takes
// its share from area before the next is placed.
void CAviSpline::PlaceWidgets()
{
    CSplineProperty* pFirst = First();
    const bool bUnchecked = m_pEnabledCheck != nullptr && !m_pEnabledCheck->isChecked();
    const bool bEnabled = pFirst->IsEnabled();
    // Clearing the check box disables the other controls but not the box itself, which follows
    // bEnabled; otherwise the user could not switch the property on again.
    const bool bLive = bEnabled && !bUnchecked;
    const int nLabel = m_pToolbox->GetLabelColumn();
    const int nRightMargin = m_pToolbox->GetRightMargin();
    QRect area = ValueArea(5);
    if (m_pEnabledCheck != nullptr)
    {
        QRect check = m_header.adjusted(nLabel + 4, 1, -(nRightMargin + g_nValueMargin), -1);
        check.setRight(check.left() + CScrollableToolbox::Scaled(23));
        area.setLeft(check.right());
        m_pEnabledCheck->setGeometry(check);
        m_pEnabledCheck->setEnabled(bEnabled);
        m_pEnabledCheck->lower();
        // The name button covers the label from the row's left edge to three pixels before the
        // switch, so that a click on the force's name reaches NameClick.
        if (m_pForceName != nullptr)
            m_pForceName->setGeometry(QRect(m_header.topLeft(), QPoint(check.left() - 3, m_header.bottom())));
    }
    else if (m_pEnabledCombo != nullptr)
    {
        QRect combo = area;
        combo.setRight(area.left() + CScrollableToolbox::Scaled(50) - 2);
        area.setLeft(area.left() + CScrollableToolbox::Scaled(50));
        m_pEnabledCombo->setGeometry(combo);
        m_pEnabledCombo->setEnabled(bEnabled);
        m_pEnabledCombo->lower();
        if (m_pForceName != nullptr)
            m_pForceName->setGeometry(QRect(m_header.topLeft(), QPoint(combo.left() - 3, m_header.bottom())));
    }
    const SNumberRowLayout layout = PlaceValueWidgets(area, bLive);
    if (m_pVarianceButton != nullptr)
    {
        QRect variance = area;
        // The variance fills the tail that PlaceValueWidgets left free behind the number.
        variance.setLeft(area.right() - layout.m_nTail);
        m_pVarianceButton->setGeometry(variance);
        // The text has to be fitted after setGeometry, as the room for it depends on the new
        // width.
        FitButtonText(*m_pVarianceButton);
        m_pVarianceButton->setEnabled(bLive);
        m_pVarianceButton->lower();
    }
    QRect curves = m_header;
    // Beside a number box the curves stand in the right margin; a row without one puts them at the
    // start of the value column.
    curves.setLeft(m_pPrimaryWidget != nullptr ? m_header.right() + 3 - nRightMargin - g_nValueMargin
                                               : m_header.left() + nLabel + 5);
    curves.setRight(curves.left() + g_nValueMargin / 2 - 4);
    if (m_pRandomize != nullptr)
    {
        // The dice takes the first curve's place, which is why both curve buttons are hidden below
        // when it exists.
        m_pRandomize->setGeometry(curves);
        m_pRandomize->setEnabled(bLive);
    }
    curves.setTop(curves.top() + CScrollableToolbox::Scaled(2));
    curves.setBottom(curves.bottom() + CScrollableToolbox::Scaled(4));
    if (m_pParentButton != nullptr)
    {
        m_pParentButton->setGeometry(curves);
        m_pParentButton->setEnabled(bLive);
        m_pParentButton->setVisible(m_pRandomize == nullptr);
        m_pParentButton->lower();
    }
    // The step to the second button leaves two pixels between them. Were g_nValueMargin 40, the
    // first would cover offsets 0 to 16 and the second would begin at 19.
    curves.translate(g_nValueMargin / 2 - 1, 0);
    if (m_pProfileButton != nullptr)
    {
        m_pProfileButton->setGeometry(curves);
        m_pProfileButton->setEnabled(bLive);
        m_pProfileButton->setVisible(m_pRandomize == nullptr);
        m_pProfileButton->lower();
    }
}

// Reads the properties into the widgets. Numbers, variance and switches come from the first
// property; the others count only in the comparison of curves.
void CAviSpline::FillWidgets()
{
    CSplineProperty* pFirst = First();
    // Missing curves compare as the curve they stand for; showing them makes none.
    bool bParentMismatch = false;
    bool bProfileMismatch = false;
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (!pProperty->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        // Each curve is compared with the first property's, so a single differing object is enough
        // to mark the button. The first is compared with itself too, which changes nothing.
        if (pFirst->HasOption(CSplineProperty::kParentCurvesInUse) &&
            !(ShownParentCurve(pSpline, 0) == ShownParentCurve(pFirst, 0)))
            bParentMismatch = true;
        if (pFirst->HasOption(CSplineProperty::kProfileCurveInUse) &&
            !(ShownProfileCurve(pSpline) == ShownProfileCurve(pFirst)))
            bProfileMismatch = true;
    }
    if (auto* pSpin = GetSpinBox())
    {
        if (m_pSlider != nullptr)
            ValueToSlider(pFirst, m_pSlider);
        const bool bWhole = pFirst->HasOption(CSplineProperty::kWholeNumber);
        const bool bNode = dynamic_cast<CNode*>(pFirst->GetContainer()) != nullptr;
        if (pFirst->HasOption(CSplineProperty::kHasValue))
        {
            const float fValue = pFirst->GetBaseValue();
            // Whole-number properties are stored as floats as well, so the fraction is cut off for
            // display: 2.9 shows as 2.
            pSpin->setValue(bWhole ? std::trunc(double(fValue)) : double(fValue));
            pSpin->setStyleSheet(RowHighlightStyle(bNode && fValue != 0.0f, 124, 117, 88, QStringLiteral("CDoubleSpinBox")));
        }
        else
        {
            // A row of variance alone edits the variance, so it shows it.
            pSpin->setValue(double(pFirst->GetVariance()));
        }
        if (m_pVarianceButton != nullptr)
        {
            const float fVariance = pFirst->GetVariance();
            const QString strText = VarianceText(fVariance);
            // Icon and text replace each other: the icon stands for a variance that VarianceText
            // leaves empty.
            m_pVarianceButton->setIcon(strText.isEmpty() ? CSVGIconEngine::Icon(QStringLiteral("plus-minus")) : QIcon());
            m_pVarianceButton->setText(strText);
            m_pVarianceButton->setStyleSheet(
                RowHighlightStyle(fVariance != 0.0f, 84, 114, 153, QStringLiteral("#VarianceButton")));
            // The tool tip gives what the short text drops, the sign and further digits: a
            // variance of -2.5 reads "2.5" on the button and "-2.5" here.
            m_pVarianceButton->setToolTip(QString::number(double(fVariance), 'g', 6));
            // A new text may be wider than the one fitted in PlaceWidgets, so the font is fitted
            // again.
            FitButtonText(*m_pVarianceButton);
        }
    }
    if (m_pParentButton != nullptr)
        m_pParentButton->SetSplineProperties(m_apProperties, false, bParentMismatch);
    if (m_pProfileButton != nullptr)
        m_pProfileButton->SetSplineProperties(m_apProperties, true, bProfileMismatch);
    if (m_pEnabledCheck != nullptr)
        m_pEnabledCheck->setChecked(pFirst->HasOption(CSplineProperty::kEnableState));
    // A negative state would clear the selection, so it is shown as the first entry, "Gen".
    if (m_pEnabledCombo != nullptr)
        m_pEnabledCombo->setCurrentIndex(std::max(0, pFirst->GetEnabledCombo()));
}

// Stores the typed number in the first property, reads back what it kept and gives that result to
// the others. The box edits the value unless the property has variance alone; the two lambdas hold
// this choice, so the steps below serve both cases.
void CAviSpline::EditingFinished()
{
    CSplineProperty* pFirst = First();
    CDoubleSpinBox* pSpin = GetSpinBox();
    if (m_bWidgetsNotLive || pFirst == nullptr || pSpin == nullptr)
        return;
    // Narrowed to float before any comparison, because the properties hold floats: a typed 0.1 as
    // a double would differ from a stored 0.1f and make a needless undo step.
    const float fTyped = float(pSpin->value());
    const bool bValue =
        pFirst->HasOption(CSplineProperty::kHasValue) || !pFirst->HasOption(CSplineProperty::kVarianceInUse);
    auto stored = [bValue](CSplineProperty* pProperty) {
        return bValue ? pProperty->GetBaseValue() : pProperty->GetVariance();
    };
    auto store = [bValue](CSplineProperty* pProperty, float fValue) {
        if (bValue)
            pProperty->SetValue(fValue);
        else
            pProperty->SetVariance(fValue);
    };
    CancelActiveCompute();
    bool bChanged = false;
    m_bWidgetsNotLive = true;
    if (stored(pFirst) != fTyped)
    {
        // A step has to be recorded before the store, while the old value is still there. While
        // m_bSpinning is set, neither this place nor the loop below records one.
        if (!m_bSpinning)
            RecordRowUndo({pFirst}, QStringLiteral("property change"));
        store(pFirst, fTyped);
        bChanged = true;
    }
    // Shows what the property kept, which may differ from the typed number; the flag stops the
    // slots from handling this as a new edit.
    pSpin->setValue(double(stored(pFirst)));
    pFirst->GetReal();
    if (m_pSlider != nullptr)
        ValueToSlider(pFirst, m_pSlider);
    m_bWidgetsNotLive = false;
    // The others get the stored result and not the typed number. If the first property limited a
    // typed 1.5 to 1, an object already at 1 counts as unchanged and the rest are given 1.
    const float fResult = stored(pFirst);
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (pProperty == pFirst || !pProperty->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        if (stored(pSpline) == fResult)
            continue;
        if (!m_bSpinning)
            RecordRowUndo({pSpline}, QStringLiteral("property change"));
        store(pSpline, fResult);
        pSpline->GetReal();
        bChanged = true;
    }
    if (bChanged)
        RequestRowRedraw();
}

void CAviSpline::ValueVariance()
{
    if (m_bWidgetsNotLive)
        return;
    // The dialog is a single shared instance, so it is handed this row's properties each time it
    // opens.
    CVarianceSettingsDialog::Instance()->Open(m_apProperties, QCursor::pos());
}

// Opens the host's curve editor at the button's top right corner, in screen coordinates.
// ParentCurve passes mode 1 and ProfileCurve mode 2. The editor gets only the spline properties of
// the selection, since the list is cast to that type.
void CAviSpline::OpenCurveEditor(int nMode, QWidget* pButton)
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (m_bWidgetsNotLive || pHost == nullptr || pButton == nullptr)
        return;
    std::vector<CSplineProperty*> apProperties;
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (pProperty->IsSplineProperty())
            apProperties.push_back(static_cast<CSplineProperty*>(pProperty));
    }
    pHost->EditSpline(apProperties, nMode, pButton->mapToGlobal(pButton->rect().topRight()), 0.0f, 1.0f, -1);
}

void CAviSpline::ParentCurve()
{
    OpenCurveEditor(1, m_pParentButton);
}

void CAviSpline::ProfileCurve()
{
    OpenCurveEditor(2, m_pProfileButton);
}

// Brings the switch of each selected property to the new state. Those already in it are skipped
// and so get no undo step.
void CAviSpline::Enable(bool bEnabled)
{
    if (m_bWidgetsNotLive)
        return;
    bool bForce = false;
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (!pProperty->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        if (pSpline->HasOption(CSplineProperty::kEnableState) == bEnabled)
            continue;
        RecordRowUndo({pSpline}, QStringLiteral("property change"));
        pSpline->SetOption(CSplineProperty::kEnableState, bEnabled);
        // SetOption changes only an option of the property, so the change is announced here by
        // hand; the edits through SetValue in this class make no such call.
        pSpline->ValueChanged();
        pSpline->GetReal();
        // Collected from the properties that really changed: a force whose switch already stood
        // right does not cause the rows to be made again.
        bForce = bForce || pSpline->HasOption(CSplineProperty::kForceProperty);
    }
    // A force's rows carry its behaviour's name while the switch is on, so they are made again.
    RequestRowRefresh(bForce, false);
}

// Gives the chosen behaviour to each selected property that has another one, with an undo step for
// each, and then asks for the rows to be made again.
void CAviSpline::ChooseBehavior(int nId)
{
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (!pProperty->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        if (pSpline->GetForceBehaviorId() == nId)
            continue;
        RecordRowUndo({pSpline}, QStringLiteral("property change"));
        pSpline->SetForceBehaviorId(nId);
        pSpline->ValueChanged();
        pSpline->GetReal();
    }
    RequestRowRefresh(true, false);
}

// Selects the force behind the name or, when there is a choice of behaviours, offers a menu with
// both. The choice needs a geometry force with at least two behaviours and a property that sits
// directly on the generator.
void CAviSpline::NameClick()
{
    CSplineProperty* pFirst = First();
    if (m_bWidgetsNotLive || pFirst == nullptr)
        return;
    CGenerator* pGenerator = SplineOwnerGenerator(pFirst);
    if (pGenerator == nullptr)
        return;
    const QString strForce = SplineForceName(pFirst);
    CForceObject* pForce = pGenerator->FindForceByName(strForce);
    std::vector<SBehaviorAction> aBehaviors;
    const bool bGeneratorProperty = pFirst->GetContainer() == pGenerator;
    if (pForce != nullptr && bGeneratorProperty && pForce->IsGeometry())
        aBehaviors = pForce->GetBehaviors();
    // The list is also empty when no force was found, so past this test pForce is not null.
    if (aBehaviors.size() < 2)
    {
        pGenerator->SelectForceByName(strForce);
        return;
    }
    QMenu menu(m_pForceName);
    QAction* pSelect = menu.addAction(tr("Select force"));
    pSelect->setData(-1);
    menu.addSeparator();
    // A disabled entry serves as the heading and cannot be chosen.
    menu.addAction(tr("Behavior"))->setEnabled(false);
    for (const SBehaviorAction& behavior : aBehaviors)
    {
        QAction* pAction = menu.addAction(behavior.m_strName);
        pAction->setData(behavior.m_nId);
        pAction->setCheckable(true);
        // The check mark follows the first property, while a choice is applied to the whole
        // selection.
        pAction->setChecked(behavior.m_nId == pFirst->GetForceBehaviorId());
    }
    QAction* pChosen = menu.exec(QCursor::pos());
    if (pChosen == nullptr)
        return;
    // The entry is recognised by its pointer, so its -1 never reaches ChooseBehavior as an id.
    if (pChosen == pSelect)
    {
        pGenerator->SelectForceByName(strForce);
        return;
    }
    ChooseBehavior(pChosen->data().toInt());
    // The update is queued after ChooseBehavior, when the properties already hold the new id.
    if (pGenerator->GetModel() != nullptr)
        pGenerator->GetModel()->QueueObjectUpdate(pForce);
}

void CAviSpline::Randomize()
{
    if (m_bWidgetsNotLive)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // One seed between 0 and 29999 for the whole selection. A float holds integers of this size
    // exactly, so the comparison in the loop is reliable.
    const float fSeed = float((pApp != nullptr ? pApp->NextRandomValue() : ZelNextRandomValue()) % 30000u);
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (!pProperty->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        if (pSpline->GetBaseValue() == fSeed)
            continue;
        // Each property gets its own undo step, and one that happens to hold the seed already gets
        // none.
        RecordRowUndo({pSpline}, QStringLiteral("randomize"));
        pSpline->SetValue(fSeed);
        pSpline->GetReal();
    }
    RequestRowRefresh(false, false);
    RequestRowRedraw();
}

// Moves each property from its own value by the turn of the wheel, so that differences within the
// selection remain, and then shows the first one's value.
void CAviSpline::SlotThumbWheelMoved(int nPixels)
{
    CSplineProperty* pFirst = First();
    CDoubleSpinBox* pSpin = GetSpinBox();
    if (m_bWidgetsNotLive || pSpin == nullptr || m_pThumbWheel == nullptr)
        return;
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (!pProperty->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        const float fValue = pSpline->GetBaseValue();
        // Whole numbers move by the wheel's steps and are rounded, so a stray fraction disappears:
        // 3.4 and one step give 4.4 and so 4. Other values move by a hundredth per pixel, so 25
        // pixels add 0.25.
        const float fNew = pSpline->HasOption(CSplineProperty::kWholeNumber)
                               ? std::round(fValue + float(m_pThumbWheel->m_nSteps))
                               : fValue + float(nPixels) / 100.0f;
        if (fNew != fValue)
            pSpline->SetValue(fNew);
        pSpline->GetReal();
    }
    CancelActiveCompute();
    const float fShown = pFirst->GetBaseValue();
    // The box is being set by code, so its signals must not be taken for typed input.
    m_bWidgetsNotLive = true;
    pSpin->setValue(pFirst->HasOption(CSplineProperty::kWholeNumber) ? std::round(double(fShown)) : double(fShown));
    m_bWidgetsNotLive = false;
    RequestRowRedraw();
}

// Stores the entry's index as the state: 0 for "Gen", 1 for "True", 2 for "False". A negative
// index means that nothing is selected and is ignored.
void CAviSpline::SlotEnabledComboChanged(int nIndex)
{
    if (m_bWidgetsNotLive || nIndex < 0)
        return;
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (!pProperty->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        // Other objects of the selection may lack this kind of switch; they are left alone, as are
        // those already in the chosen state.
        if (!pSpline->HasOption(CSplineProperty::kHasEnabledCombo) || pSpline->GetEnabledCombo() == nIndex)
            continue;
        RecordRowUndo({pSpline}, QStringLiteral("property change"));
        pSpline->SetEnabledCombo(nIndex);
        pSpline->GetReal();
    }
}
