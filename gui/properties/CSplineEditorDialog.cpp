/*
 * Runs the curve pop-up: SetCurves takes a set of properties, sets up the controls and the
 * embedded editor from the first of them, then shows the window. User input arrives through the
 * slots, which record undo, change the curves and ask the property rows to refresh; the editor
 * itself calls back through RecordUndo, CommitCurveEdit and ShowSelectedPoint. m_bUpdating
 * separates the dialog's own writes to its controls from the user's, and m_setProperties holds raw
 * pointers that are dropped when the window loses activation. Before a parent curve is indexed by
 * level, PadParentCurves must have made that level exist.
 */
#include "gui/properties/CSplineEditorDialog.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "gui/properties/CBezierSplineEditor.h"
#include "gui/properties/NumberRowEdits.h"
#include "gui/kit/SplineCurveViews.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

// Three decimals match the step of 0.001 and the box rounds to them, so an x of 1/3 shows as
// 0.333. The range is wide because X shows positions in the caller's range, not 0 to 1;
// MoveSelectedPoint does the limiting.
CDoubleSpinBox* MakeCurveCoordinateBox(QWidget* pParent, const char* pszName)
{
    auto* pBox = new CDoubleSpinBox(pParent);
    pBox->setObjectName(QString::fromLatin1(pszName));
    pBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pBox->setDecimals(3);
    pBox->setRange(-9999999.0, 9999999.0);
    pBox->setSingleStep(0.001);
    // A typed value applies when it is finished, as one edit.
    pBox->setKeyboardTracking(false);
    return pBox;
}

} // namespace

// Signals are connected after the controls are filled, and m_bUpdating starts out true, so
// building the dialog triggers no edit. The last line opens the slots for work.
CSplineEditorDialog::CSplineEditorDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("SplineEditorDialog"));
    resize(597, 356);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    auto* pGroup = new QGroupBox(this);
    pGroup->setObjectName(QStringLiteral("groupBox"));
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->setSpacing(4);
    pGroupLayout->setContentsMargins(4, 4, 4, 4);
    auto* pRow = new QHBoxLayout();
    pRow->setSpacing(4);

    m_pParentLabel = new QPushButton(pGroup);
    m_pParentLabel->setObjectName(QStringLiteral("parenticon"));
    m_pParentLabel->setIcon(CSVGIconEngine::Icon(QStringLiteral("parent-list")));
    pRow->addWidget(m_pParentLabel);
    m_pwParent = new CNoWheelComboBox(pGroup);
    m_pwParent->setObjectName(QStringLiteral("m_pwParent"));
    m_pwParent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pwParent->setToolTip(tr("Parent level"));
    pRow->addWidget(m_pwParent, 1);
    pRow->addStretch(1);
    m_pPreset = new QPushButton(CSVGIconEngine::Icon(QStringLiteral("chart-line")), tr("Preset"), pGroup);
    m_pPreset->setObjectName(QStringLiteral("m_pPreset"));
    pRow->addWidget(m_pPreset);
    m_pDraw = new QPushButton(CSVGIconEngine::Icon(QStringLiteral("pencil")), tr("Draw"), pGroup);
    m_pDraw->setObjectName(QStringLiteral("m_pDraw"));
    m_pDraw->setCheckable(true);
    // Push buttons in a dialog are auto-default in Qt, so without this Enter could press Draw and
    // switch the curve's mode.
    m_pDraw->setAutoDefault(false);
    pRow->addWidget(m_pDraw);
    pRow->addSpacing(8);
    m_pwStyle = new QComboBox(pGroup);
    m_pwStyle->setObjectName(QStringLiteral("m_pwStyle"));
    // The order is a contract: Style and SetCurves both take index 0 as relative and index 1 as
    // absolute.
    m_pwStyle->addItems({tr("Relative"), tr("Absolute")});
    pRow->addWidget(m_pwStyle);
    pRow->addStretch(1);
    auto* pXLabel = new QLabel(QStringLiteral(" X"), pGroup);
    pXLabel->setObjectName(QStringLiteral("label_3"));
    pRow->addWidget(pXLabel);
    m_pwX = MakeCurveCoordinateBox(pGroup, "m_pwX");
    pRow->addWidget(m_pwX);
    auto* pYLabel = new QLabel(QStringLiteral(" Y"), pGroup);
    pYLabel->setObjectName(QStringLiteral("label_4"));
    pRow->addWidget(pYLabel);
    m_pwY = MakeCurveCoordinateBox(pGroup, "m_pwY");
    pRow->addWidget(m_pwY);
    pGroupLayout->addLayout(pRow);

    m_pwEditor = new CBezierSplineEditor(pGroup);
    m_pwEditor->setObjectName(QStringLiteral("m_pwEditor"));
    m_pwEditor->setMinimumSize(100, 100);
    pGroupLayout->addWidget(m_pwEditor, 1);
    pLayout->addWidget(pGroup);

    connect(m_pwParent, &QComboBox::currentIndexChanged, this, &CSplineEditorDialog::Parent);
    connect(m_pPreset, &QPushButton::clicked, this, &CSplineEditorDialog::Preset);
    // A spin sends StartSpin, then value changes, then EndSpin, which lets the slots group it into
    // one undo step. Typed values come without StartSpin and rely on m_bTypedUndoPending instead.
    for (CDoubleSpinBox* pBox : {m_pwX, m_pwY})
    {
        connect(pBox, &CDoubleSpinBox::editingFinished, this, &CSplineEditorDialog::XYEditingFinished);
        connect(pBox, &CDoubleSpinBox::StartSpin, this, &CSplineEditorDialog::XYStartScroll);
        connect(pBox, &CDoubleSpinBox::valueChanged, this, &CSplineEditorDialog::XYValueChanged);
        connect(pBox, &CDoubleSpinBox::EndSpin, this, &CSplineEditorDialog::EndScroll);
    }
    // toggled also fires when code calls setChecked, so the places that merely show the draw state
    // block the button's signals first.
    connect(m_pDraw, &QPushButton::toggled, this, &CSplineEditorDialog::ToggledDraw);
    connect(m_pwStyle, &QComboBox::currentIndexChanged, this, &CSplineEditorDialog::Style);
    hide();
    setFocusPolicy(Qt::StrongFocus);
    m_pwEditor->SetDialog(this);
    m_bUpdating = false;
}

CSplineEditorDialog::~CSplineEditorDialog() = default;

// The timer doesn't exist until a wind curve is first opened, hence the null test.
bool CSplineEditorDialog::IsWindTimerRunning() const
{
    return m_pWindTimer != nullptr && m_pWindTimer->isActive();
}

// Works in a fixed order: collect the properties, count the levels, choose profile or parent mode,
// load the editor, then fill title and level list with m_bUpdating set. The flag is lowered once
// for the level the caller asked for, and again before the window is shown.
void CSplineEditorDialog::SetCurves(const std::vector<CSplineProperty*>& apProperties, int nMode,
                                    const QPoint& position, float fRangeStart, float fRangeEnd, int nLevel)
{
    if (m_bUpdating)
        return;
    // A timer left from an earlier wind curve stops here; the end of this method starts it again
    // if the new first property needs it.
    if (m_pWindTimer != nullptr)
        m_pWindTimer->stop();
    m_bWindTimerNeeded = false;
    m_bUpdating = true;
    m_fRangeStart = fRangeStart;
    m_fRangeEnd = fRangeEnd;

    std::set<CSplineProperty*> setProperties;
    for (CSplineProperty* pProperty : apProperties)
    {
        if (pProperty != nullptr)
            setProperties.insert(pProperty);
    }
    // The set removes nulls and duplicates but sorts by address, so the first property is the one
    // with the lowest pointer, not necessarily the first in apProperties. CommitCurveEdit picks
    // its source by the same begin(), so the two agree.
    CSplineProperty* pFirst = setProperties.empty() ? nullptr : *setProperties.begin();

    // Levels: the ancestors' names for one generator property; only their count for several.
    QStringList astrNames;
    std::vector<bool> abMarked;
    int nLevels = 1;
    // The size test must stay in front: it guarantees that pFirst isn't null before its container
    // is read.
    if (setProperties.size() == 1 && dynamic_cast<CGenerator*>(pFirst->GetContainer()) != nullptr)
    {
        std::vector<CGenerator*> apAncestors = SplineAncestorGenerators(pFirst);
        // Along the parent, the first ancestor is left out, so with ancestors A, B and C the list
        // names B and C as levels 1 and 2.
        if (pFirst->HasOption(CSplineProperty::kAlongParent) && !apAncestors.empty())
            apAncestors.erase(apAncestors.begin());
        for (std::size_t i = 0; i < apAncestors.size(); ++i)
        {
            astrNames.append(apAncestors[i]->GetName());
            abMarked.push_back(!ShownParentCurve(pFirst, int(i)).IsConstantOne());
        }
        // A generator without ancestors still gets one level, which is then listed by number
        // alone.
        nLevels = std::max(1, int(apAncestors.size()));
    }
    else
    {
        // The longest chain decides: with properties of two and four ancestors the list offers
        // four levels. Properties outside a generator leave the count at 1.
        for (CSplineProperty* pProperty : setProperties)
        {
            if (dynamic_cast<CGenerator*>(pProperty->GetContainer()) != nullptr)
                nLevels = std::max(nLevels, int(SplineAncestorGenerators(pProperty).size()));
        }
    }
    const CTreeModel* pModel = SplineOwnerModel(pFirst);
    m_pwEditor->SetResolutionPosition(pModel != nullptr ? pModel->GetResolution() : 0.0f);

    if (nMode == 1)
        m_bProfileMode = false;
    else if (nMode == 2)
        m_bProfileMode = true;
    int nLevelIndex = 0;
    // Read before SetProperty replaces them: the view is refitted further down if the property or
    // the mode differs, so opening the same curve again doesn't call FitView.
    const CSplineProperty* pShownBefore = m_pwEditor->GetProperty();
    const bool bProfileBefore = m_pwEditor->IsProfileMode();
    for (QWidget* pControl : std::initializer_list<QWidget*>{m_pwParent, m_pParentLabel, m_pPreset, m_pDraw,
                                                             m_pwStyle, m_pwX, m_pwY, m_pwEditor})
        pControl->setEnabled(pFirst != nullptr);
    // With no property, or one that uses neither kind of curve, the editor is emptied rather than
    // left showing the previous curve.
    if (pFirst == nullptr || (!pFirst->HasOption(CSplineProperty::kParentCurvesInUse) &&
                              !pFirst->HasOption(CSplineProperty::kProfileCurveInUse)))
    {
        m_pwEditor->SetProperty(nullptr, m_bProfileMode, false);
        m_pwEditor->Reload();
        m_pwEditor->FitView(0);
    }
    else
    {
        // The requested mode gives way to what the property has: mode 2 on a property with parent
        // curves alone falls back to parent mode. The branch above ensures that at least one kind
        // is in use, so one switch is enough.
        if (m_bProfileMode && !pFirst->HasOption(CSplineProperty::kProfileCurveInUse))
            m_bProfileMode = false;
        else if (!m_bProfileMode && !pFirst->HasOption(CSplineProperty::kParentCurvesInUse))
            m_bProfileMode = true;
        if (pFirst->HasOption(CSplineProperty::kParentCurvesInUse))
        {
            const int nCount = dynamic_cast<CGenerator*>(pFirst->GetContainer()) != nullptr
                                   ? int(SplineAncestorGenerators(pFirst).size())
                                   : 1;
            nLevelIndex = FindShownParentLevel(pFirst, nCount);
        }
        m_pwEditor->SetProperty(pFirst, m_bProfileMode, pFirst->HasOption(CSplineProperty::kAlongParent));
        m_pwEditor->SetLevel(nLevelIndex);
        m_pwEditor->Reload();
        if (m_bProfileMode != bProfileBefore || pFirst != pShownBefore)
            m_pwEditor->FitView(0);
    }
    m_setProperties = setProperties;
    m_pwEditor->update();

    // One property gives, for example, "Curve - Trunk.Radius.Profile"; three give "Curve - (3
    // selected).Parent".
    QString strTitle = tr("Curve");
    if (m_setProperties.size() > 1)
        strTitle += QString::asprintf(" - (%d selected)", int(m_setProperties.size()));
    if (pFirst != nullptr)
    {
        if (m_setProperties.size() == 1)
        {
            ZelPropertyContainer* pContainer = pFirst->GetContainer();
            strTitle += QStringLiteral(" - ") + (pContainer != nullptr ? pContainer->GetName() : QString()) +
                        u'.' + pFirst->GetName();
        }
        if (m_bProfileMode)
            strTitle += pFirst->HasOption(CSplineProperty::kDistributionCurve) ? QStringLiteral(".Distribution")
                                                                               : QStringLiteral(".Profile");
        else
            strTitle += QStringLiteral(".Parent");
        m_bWindTimerNeeded = pFirst->HasOption(CSplineProperty::kWindCurve);
        // Showing the state changes no curve: each keeps its own draw mode until the user picks one.
        const QSignalBlocker blockDraw(m_pDraw);
        m_pDraw->setChecked(m_pwEditor->ShownCurve().IsDrawMode());
    }
    setWindowTitle(strTitle);

    // Clearing and refilling the list changes its index, and m_bUpdating keeps Parent from
    // reacting to that. Where levels don't apply the list stays empty, so MarkCurrentLevel and the
    // level choice below find no item to act on.
    m_pwParent->clear();
    const bool bLevels = !m_bProfileMode && pFirst != nullptr && pFirst->HasOption(CSplineProperty::kParentLevels);
    m_pwParent->setEnabled(bLevels);
    m_pParentLabel->setEnabled(bLevels);
    m_pwStyle->setEnabled(bLevels);
    if (bLevels)
    {
        for (int j = 1; j <= nLevels; ++j)
        {
            // A named item ends in a place for the mark: level 2 under "Branch" reads "2 -
            // Branch*" when its curve isn't constant one, and has a space instead of the star when
            // it is. MarkCurrentLevel rewrites that last character.
            if (j - 1 < astrNames.size())
                m_pwParent->addItem(QString::asprintf("%d - %s%s", j, qPrintable(astrNames[j - 1]),
                                                      abMarked[size_t(j - 1)] ? "*" : " "));
            else
                m_pwParent->addItem(QString::asprintf("  %d", j));
        }
        if (nLevelIndex < nLevels)
            m_pwParent->setCurrentIndex(nLevelIndex);
        m_pwStyle->setCurrentIndex(pFirst->HasOption(CSplineProperty::kRelative) ? 0 : 1);
    }

    // The flag must be down before setCurrentIndex below, because it is the Parent slot that moves
    // the editor to the requested level. With the flag up the list would show one level and the
    // editor another.
    m_bUpdating = false;
    move(position);
    KeepWidgetOnScreen(this);
    if (nMode == 1 && nLevel >= 0 && nLevel < m_pwParent->count())
        m_pwParent->setCurrentIndex(nLevel);

    // No point is shown yet, so both boxes are disabled and X rests at the start of the range. The
    // flag goes up again so that these values aren't taken for a point the user moved.
    m_bUpdating = true;
    m_pwX->setEnabled(false);
    m_pwY->setEnabled(false);
    m_pwX->setValue(double(m_fRangeStart));
    m_pwY->setValue(0.0);
    m_bUpdating = false;

    showNormal();
    raise();
    activateWindow();
    setFocus();
    if (m_bWindTimerNeeded)
    {
        // Made once and reused for later wind curves; as a child of the dialog it is deleted with
        // it. It fires every 30 ms.
        if (m_pWindTimer == nullptr)
        {
            m_pWindTimer = new QTimer(this);
            connect(m_pWindTimer, &QTimer::timeout, this, &CSplineEditorDialog::UpdateWindStrength);
        }
        m_pWindTimer->start(30);
    }
}

void CSplineEditorDialog::Reload()
{
    m_pwEditor->Reload();
    m_pwEditor->update();
}

// AddUndo is called once per property, even where two share a container. It does nothing while
// m_bUpdating is set, so a caller that sets the flag itself must record first.
void CSplineEditorDialog::RecordUndo()
{
    if (m_bUpdating)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    for (CSplineProperty* pProperty : m_setProperties)
        pApp->AddUndo(pProperty->GetContainer(), QStringLiteral("curve edit"), false);
}

// Callers pass the level plus one: editing level index 2 needs three curves before
// GetParentCurves()[2] may be used.
void CSplineEditorDialog::PadParentCurves(int nCount)
{
    for (CSplineProperty* pProperty : m_setProperties)
        pProperty->SetParentCurveCount(nCount);
}

// Spreads an edit the editor has made in the first property's curve to the rest, then announces
// it. It doesn't test m_bUpdating, so it also works while MoveSelectedPoint holds that flag.
void CSplineEditorDialog::CommitCurveEdit(bool bMark)
{
    CancelActiveCompute();
    if (m_setProperties.empty())
        return;
    CSplineProperty* pFirst = *m_setProperties.begin();
    const int nLevel = m_pwEditor->GetLevel();
    if (m_setProperties.size() > 1)
    {
        // Copied by value before PadParentCurves can grow a curve list, so the source stays valid
        // and the same for all targets.
        const ZelBezierSpline shown = m_pwEditor->ShownCurve();
        if (!m_bProfileMode)
            PadParentCurves(nLevel + 1);
        for (CSplineProperty* pProperty : m_setProperties)
        {
            if (pProperty == pFirst)
                continue;
            if (m_bProfileMode)
            {
                pProperty->EnsureProfileCurve();
                *pProperty->GetProfileCurve() = shown;
            }
            else
            {
                pProperty->GetParentCurves()[size_t(nLevel)] = shown;
            }
        }
    }
    // Two separate passes: all properties are told of the change before GetReal is called on the
    // first of them. Its result isn't used here.
    for (CSplineProperty* pProperty : m_setProperties)
        pProperty->ValueChanged();
    for (CSplineProperty* pProperty : m_setProperties)
        pProperty->GetReal();
    MarkCurrentLevel(bMark);
    {
        // Without the blocker setChecked could enter ToggledDraw, which would record another undo
        // step and write the draw mode to all the properties.
        const QSignalBlocker blockDraw(m_pDraw);
        m_pDraw->setChecked(m_pwEditor->ShownCurve().IsDrawMode());
    }
    RequestRowRedraw();
    RequestRowRefresh(false, false);
}

// Turns a curve position into the caller's range: with a range of 2 to 10, an x of 0.25 shows as
// 4. MoveSelectedPoint does the reverse. The flag stops the boxes from writing their rounded
// values back to the point, and the early return leaves a box alone while its own value is being
// applied.
void CSplineEditorDialog::ShowSelectedPoint(bool bXEnabled, float fX, bool bYEnabled, float fY)
{
    if (m_bUpdating)
        return;
    m_bUpdating = true;
    m_pwX->setEnabled(bXEnabled);
    m_pwY->setEnabled(bYEnabled);
    m_pwX->setValue(double(m_fRangeStart + (m_fRangeEnd - m_fRangeStart) * fX));
    m_pwY->setValue(double(fY));
    m_bUpdating = false;
    // A new point: its first typed change records a step again.
    m_bTypedUndoPending = true;
}

// Profile curves have no level item. The replaced character is the mark at the end of the text,
// and the length test keeps a one-character text from being lost to it.
void CSplineEditorDialog::MarkCurrentLevel(bool bMark)
{
    if (m_bProfileMode)
        return;
    const int nItem = m_pwEditor->GetLevel();
    if (nItem < 0 || nItem >= m_pwParent->count())
        return;
    QString strText = m_pwParent->itemText(nItem);
    if (strText.size() <= 1)
        return;
    strText[strText.size() - 1] = bMark ? u'*' : u' ';
    m_pwParent->setItemText(nItem, strText);
}

// Maps the boxes back to the curve: with a range of 2 to 10, X = 4 gives (4 - 2) / 8 = 0.25, and X
// = 12 gives 1.25, which the limit brings to 1. A range of zero length gives 0 instead of a
// division by zero.
void CSplineEditorDialog::MoveSelectedPoint(bool bLimit)
{
    if (m_bUpdating || m_pwEditor->GetSelection().empty())
        return;
    const float fSpan = m_fRangeEnd - m_fRangeStart;
    float fX = fSpan != 0.0f ? (float(m_pwX->value()) - m_fRangeStart) / fSpan : 0.0f;
    // Must come before the clamp, since std::clamp passes NaN through unchanged.
    if (std::isnan(fX))
        fX = 0.0f;
    // A curve lives on [0, 1]: typed x values stay inside it.
    if (bLimit)
        fX = std::clamp(fX, 0.0f, 1.0f);
    const float fY = float(m_pwY->value());
    // Recorded before the flag goes up, because RecordUndo returns at once while it is set. Later
    // changes to the same point join this step until the pending flag is raised again.
    if (m_bTypedUndoPending)
    {
        RecordUndo();
        m_bTypedUndoPending = false;
    }
    // While the editor moves the point, a call back to ShowSelectedPoint returns early and can't
    // overwrite what the user is typing.
    m_bUpdating = true;
    m_pwEditor->SetSelectedPoint(fX, fY);
    m_pwEditor->update();
    m_bUpdating = false;
}

void CSplineEditorDialog::XYEditingFinished()
{
    MoveSelectedPoint(true);
}

// Records the state before the spin and lowers the pending flag, so the value changes that follow
// add no steps of their own. EndScroll raises it again for the next edit.
void CSplineEditorDialog::XYStartScroll()
{
    if (m_bUpdating)
        return;
    RecordUndo();
    m_bTypedUndoPending = false;
}

void CSplineEditorDialog::XYValueChanged(double /*dValue*/)
{
    MoveSelectedPoint(true);
}

void CSplineEditorDialog::EndScroll()
{
    m_bTypedUndoPending = true;
}

// The preset number travels in the action's data, so the separators before entries 15 and 21 don't
// disturb it. Closing the menu without a choice returns null and changes nothing.
void CSplineEditorDialog::Preset()
{
    if (m_bUpdating)
        return;
    QMenu menu(this);
    for (int n = 0; n < ZelBezierSpline::c_nPresetCount; ++n)
    {
        if (n == 15 || n == 21)
            menu.addSeparator();
        menu.addAction(QString::fromStdString(GetCurvePresetName(n)))->setData(n);
    }
    QAction* pChosen = menu.exec(m_pPreset->mapToGlobal(m_pPreset->rect().bottomLeft()));
    if (pChosen != nullptr)
        ApplyPreset(pChosen->data().toInt());
}

// Undo is recorded first, ahead of padding or creating curves, so the step is taken from the
// untouched state. The preset then goes into the same curve of all open properties.
void CSplineEditorDialog::ApplyPreset(int nPreset)
{
    if (m_bUpdating || m_setProperties.empty())
        return;
    RecordUndo();
    m_pwEditor->ClearSelection();
    const int nLevel = m_pwEditor->GetLevel();
    if (!m_bProfileMode)
        PadParentCurves(nLevel + 1);
    for (CSplineProperty* pProperty : m_setProperties)
    {
        ZelBezierSpline* pCurve = nullptr;
        if (m_bProfileMode)
        {
            pProperty->EnsureProfileCurve();
            pCurve = pProperty->GetProfileCurve();
        }
        else
        {
            // This pointer into the list stays good because all padding was done before the loop.
            pCurve = &pProperty->GetParentCurves()[size_t(nLevel)];
        }
        // A preset takes the curve out of draw mode; the button is set to match below, with its
        // signals blocked.
        pCurve->SetDrawMode(false);
        pCurve->SetPreset(nPreset);
        pProperty->ValueChanged();
        pProperty->GetReal();
    }
    {
        const QSignalBlocker blockDraw(m_pDraw);
        m_pDraw->setChecked(false);
    }
    m_pwEditor->Reload();
    m_pwEditor->FitView(0);
    m_pwEditor->update();
    // Preset 1 is the one that leaves the level unmarked, in line with the constant-one test
    // SetCurves uses for the star.
    MarkCurrentLevel(nPreset != 1);
    RequestRowRefresh(false, false);
    RequestRowRedraw();
}

// The list reports -1 when it is emptied, which is no level.
void CSplineEditorDialog::Parent(int iItem)
{
    if (m_bUpdating || iItem < 0)
        return;
    // Looking at a level makes no curve: the first edit of the level makes it.
    m_pwEditor->SetLevel(iItem);
    m_pwEditor->update();
    RequestRowRefresh(false, false);
    RequestRowRedraw();
}

// A tick repaints the editor and doesn't load the curve again.
void CSplineEditorDialog::UpdateWindStrength()
{
    m_pwEditor->update();
}

// Reached by a user's click, since the dialog's own setChecked calls are made with signals
// blocked. Undo comes before padding here too, and the mode is written to the current curve of all
// open properties, not just the one shown.
void CSplineEditorDialog::ToggledDraw(bool bDraw)
{
    RecordUndo();
    const int nLevel = m_pwEditor->GetLevel();
    if (!m_bProfileMode)
        PadParentCurves(nLevel + 1);
    for (CSplineProperty* pProperty : m_setProperties)
    {
        if (m_bProfileMode)
        {
            pProperty->EnsureProfileCurve();
            pProperty->GetProfileCurve()->SetDrawMode(bDraw);
        }
        else
        {
            pProperty->GetParentCurves()[size_t(nLevel)].SetDrawMode(bDraw);
        }
    }
    m_pwEditor->Reload();
    m_pwEditor->FitView(0);
    m_pwEditor->update();
}

// Properties already in the chosen style are skipped: if one of three is relative, choosing
// Relative calls AddUndo twice and leaves that one without a change notice.
void CSplineEditorDialog::Style(int nItem)
{
    if (m_bUpdating || nItem < 0)
        return;
    const bool bRelative = nItem == 0;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (CSplineProperty* pProperty : m_setProperties)
    {
        if (pProperty->HasOption(CSplineProperty::kRelative) == bRelative)
            continue;
        if (pApp != nullptr)
            pApp->AddUndo(pProperty->GetContainer(), QStringLiteral("curve edit"), false);
        pProperty->SetOption(CSplineProperty::kRelative, bRelative);
        pProperty->ValueChanged();
        pProperty->GetReal();
    }
    m_pwEditor->update();
    RequestRowRefresh(false, false);
    RequestRowRedraw();
}

// Drops the raw pointers here and in the editor, so neither keeps a property that may be deleted
// later. With the set empty, the loops over it do nothing until SetCurves is called again.
void CSplineEditorDialog::ForgetProperties()
{
    if (m_pWindTimer != nullptr)
        m_pWindTimer->stop();
    m_setProperties.clear();
    m_bProfileMode = false;
    m_pwEditor->SetProperty(nullptr, false, false);
}

// Activating another window closes the pop-up, unless it is running modally. The disconnect
// removes connections made to this dialog's own signals; those from its child controls to its
// slots have other senders and remain, so the same instance can be opened again.
bool CSplineEditorDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WindowDeactivate && !IsRunningModally())
    {
        ForgetProperties();
        disconnect(this, nullptr, nullptr, nullptr);
        hide();
    }
    return CClickAwayDialog::event(pEvent);
}
