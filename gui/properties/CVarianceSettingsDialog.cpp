/*
 * Edits the variance and cohesion values of several spline properties at once. Open fills the
 * controls from the first property; after that a control's signal leads to Apply with a bit for
 * the field it stands for, and Apply writes that field to all the open properties. The thumb
 * wheels go through MoveByWheel, which changes the matching box first. m_bUpdating keeps values
 * set by code from being applied, and m_bUndoPending limits undo recording to the first change
 * after an opening. Hiding the dialog empties the property list.
 */
#include "gui/properties/CVarianceSettingsDialog.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "gui/properties/NumberRowEdits.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>

namespace
{

// QPointer turns null when the dialog is deleted, for instance together with its parent window, so
// Instance can tell that it has to make a new one.
QPointer<CVarianceSettingsDialog>& VarianceDialogInstance()
{
    static QPointer<CVarianceSettingsDialog> s_pDialog;
    return s_pDialog;
}

// The limits are those of float because the values are stored as float; a wider box would accept
// numbers that overflow in the conversion.
CDoubleSpinBox* MakeVarianceBox(QWidget* pParent, const char* pszName)
{
    auto* pBox = new CDoubleSpinBox(pParent);
    pBox->setObjectName(QString::fromLatin1(pszName));
    pBox->setDecimals(3);
    pBox->setSingleStep(0.001);
    pBox->setRange(-double(FLT_MAX), double(FLT_MAX));
    return pBox;
}

QFormLayout* MakeVarianceForm(QGroupBox* pBox)
{
    auto* pForm = new QFormLayout(pBox);
    pForm->setSpacing(4);
    pForm->setContentsMargins(4, 4, 4, 4);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pForm;
}

// Adding the two to this layout makes them children of the row widget, whatever parent they were
// created with. The wheel takes the stretch and the box keeps its fixed width.
QWidget* WheelAndBox(QWidget* pParent, CThumbWheel* pWheel, CDoubleSpinBox* pBox)
{
    auto* pRow = new QWidget(pParent);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(4);
    // The box's range of +-FLT_MAX would size it for 39 digits and squeeze the wheel to nothing.
    pBox->setFixedWidth(pBox->fontMetrics().horizontalAdvance(QStringLiteral("-00000.000")) + 32);
    pLayout->addWidget(pWheel, 1);
    pLayout->addWidget(pBox);
    return pRow;
}

} // namespace

// Builds the two groups with their controls and connects the signals last, so setting ranges and
// items here reaches no slot.
CVarianceSettingsDialog::CVarianceSettingsDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("CVarianceSettingsDialog"));
    resize(280, 225);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    auto* pMain = new QGroupBox(this);
    pMain->setObjectName(QStringLiteral("m_pMain"));
    QFormLayout* pMainForm = MakeVarianceForm(pMain);
    m_pwVariance = MakeVarianceBox(pMain, "m_pwVariance");
    m_pwVarianceWheel = new CThumbWheel(pMain);
    m_pwVarianceWheel->setObjectName(QStringLiteral("m_pwVarianceWheel"));
    pMainForm->addRow(tr("Variance"), WheelAndBox(pMain, m_pwVarianceWheel, m_pwVariance));
    m_pwDistribution = new QComboBox(pMain);
    m_pwDistribution->setObjectName(QStringLiteral("m_pwDistribution"));
    // The item index is the stored distribution number, passed unchanged to SetDistribution and
    // read back in Open, so the order must not change.
    m_pwDistribution->addItems({tr("Uniform (random)"), tr("Gaussian (bell curve)")});
    pMainForm->addRow(tr("Distribution"), m_pwDistribution);
    m_pwFavorOutliers = new CClickSlider(Qt::Horizontal, pMain);
    m_pwFavorOutliers->setObjectName(QStringLiteral("m_pwFavorOutliers"));
    // The slider's whole numbers stand for 0 to 1 in steps of 1/999.
    m_pwFavorOutliers->setRange(0, 999);
    pMainForm->addRow(tr("Favor outliers"), m_pwFavorOutliers);
    pMainForm->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pLayout->addWidget(pMain, 1);

    auto* pCohesionBox = new QGroupBox(tr("Cohesion"), this);
    pCohesionBox->setObjectName(QStringLiteral("groupBox"));
    QFormLayout* pCohesionForm = MakeVarianceForm(pCohesionBox);
    auto* pCohesionRow = new QWidget(pCohesionBox);
    auto* pCohesionLayout = new QHBoxLayout(pCohesionRow);
    pCohesionLayout->setContentsMargins(0, 0, 0, 0);
    m_pwCohesion = new CClickSlider(Qt::Horizontal, pCohesionRow);
    m_pwCohesion->setObjectName(QStringLiteral("m_pwCohesion"));
    m_pwCohesion->setRange(0, 999);
    pCohesionLayout->addWidget(m_pwCohesion, 1);
    // The slider runs against the stored value: its left end, position 0, is a cohesion of 1, and
    // the end labelled "Random" is a cohesion of 0.
    pCohesionLayout->addWidget(new QLabel(tr("Random"), pCohesionRow));
    pCohesionForm->addRow(tr("Cohesive"), pCohesionRow);
    m_pwCohesionScale = MakeVarianceBox(pCohesionBox, "m_pwCohesionScale");
    m_pwScaleThumbwheel = new CThumbWheel(pCohesionBox);
    m_pwScaleThumbwheel->setObjectName(QStringLiteral("m_pwScaleThumbwheel"));
    pCohesionForm->addRow(tr("Scale"), WheelAndBox(pCohesionBox, m_pwScaleThumbwheel, m_pwCohesionScale));
    m_pwCohesionOffset = MakeVarianceBox(pCohesionBox, "m_pwCohesionOffset");
    m_pwOffsetThumbwheel = new CThumbWheel(pCohesionBox);
    m_pwOffsetThumbwheel->setObjectName(QStringLiteral("m_pwOffsetThumbwheel"));
    pCohesionForm->addRow(tr("Offset"), WheelAndBox(pCohesionBox, m_pwOffsetThumbwheel, m_pwCohesionOffset));
    pCohesionForm->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pLayout->addWidget(pCohesionBox, 1);

    // Both sliders share one slot, as the three boxes share theirs; FieldOf tells them apart by
    // the sender.
    connect(m_pwCohesion, &QSlider::valueChanged, this, &CVarianceSettingsDialog::SliderMoved);
    connect(m_pwFavorOutliers, &QSlider::valueChanged, this, &CVarianceSettingsDialog::SliderMoved);
    connect(m_pwScaleThumbwheel, &CThumbWheel::SignalValueChanged, this, &CVarianceSettingsDialog::SlotThumbWheelMoved);
    connect(m_pwOffsetThumbwheel, &CThumbWheel::SignalValueChanged, this,
            &CVarianceSettingsDialog::SlotOffsetThumbWheelMoved);
    connect(m_pwVarianceWheel, &CThumbWheel::SignalValueChanged, this,
            &CVarianceSettingsDialog::SlotVarianceThumbWheelMoved);
    // Both signals lead to Apply. When the edit finishes after valueChanged has stored the number,
    // Apply compares the values and returns without another change.
    for (CDoubleSpinBox* pBox : {m_pwCohesionScale, m_pwCohesionOffset, m_pwVariance})
    {
        connect(pBox, &CDoubleSpinBox::valueChanged, this, &CVarianceSettingsDialog::SlotTextChanged);
        connect(pBox, &CDoubleSpinBox::editingFinished, this, &CVarianceSettingsDialog::SlotTextEdited);
    }
    connect(m_pwDistribution, &QComboBox::currentIndexChanged, this, &CVarianceSettingsDialog::SlotDistributionChanged);
    hide();
}

// Creates the dialog on first use. If the kit's host isn't a widget, the cast gives null and the
// dialog has no parent.
CVarianceSettingsDialog* CVarianceSettingsDialog::Instance()
{
    QPointer<CVarianceSettingsDialog>& pDialog = VarianceDialogInstance();
    if (pDialog == nullptr)
        pDialog = new CVarianceSettingsDialog(dynamic_cast<QWidget*>(CWidgetKitHost::Get()));
    return pDialog;
}

// Reads the pointer directly instead of calling Instance, so forgetting never creates a dialog.
void CVarianceSettingsDialog::ForgetOpenProperties()
{
    if (CVarianceSettingsDialog* pDialog = VarianceDialogInstance())
        pDialog->m_apProperties.clear();
}

void CVarianceSettingsDialog::Open(const std::vector<ZelProperty*>& apProperties, const QPoint& position)
{
    setWindowTitle(tr("Variance Settings"));
    move(position + QPoint(10, 0));
    m_apProperties.clear();
    for (ZelProperty* pProperty : apProperties)
    {
        // The type test is what makes the static_cast valid; other properties and nulls are left
        // out. The caller's order is kept, so the first spline property supplies the values shown.
        if (pProperty != nullptr && pProperty->IsSplineProperty())
            m_apProperties.push_back(static_cast<CSplineProperty*>(pProperty));
    }
    // While the flag is up, filling the controls writes nothing to the properties. Otherwise the
    // first property's values would be applied to all the others just by opening the dialog.
    m_bUpdating = true;
    // Raised once per opening: the first change records undo and the later ones, until the next
    // Open, add no further steps.
    m_bUndoPending = true;
    if (!m_apProperties.empty())
    {
        const CSplineProperty* pFirst = m_apProperties.front();
        m_pwVariance->setValue(double(pFirst->GetVariance()));
        // The reverse of the formula in Apply, cut to a whole position: a cohesion of 0.25 gives
        // 0.75 * 999 = 749.25, so 749. Reading 749 back would give about 0.2503, but that is
        // written only if the user moves the slider.
        m_pwCohesion->setValue(int((1.0f - pFirst->GetCohesion()) * 999.0f));
        m_pwCohesionScale->setValue(double(pFirst->GetCohesionScale()));
        m_pwCohesionOffset->setValue(double(pFirst->GetCohesionOffset()));
        m_pwDistribution->setCurrentIndex(pFirst->GetDistribution());
        // Adding 0.5 rounds to the nearest position: 0.3 gives 299.7 and lands on 300.
        m_pwFavorOutliers->setValue(int(pFirst->GetOutliers() * 999.0f + 0.5f));
    }
    m_bUpdating = false;
    KeepWidgetOnScreen(this);
    showNormal();
    raise();
    activateWindow();
    // With the text selected and focused, typing replaces the variance at once.
    m_pwVariance->selectAll();
    m_pwVariance->setFocus();
}

// uFields holds the bits of the fields to write; 0, as FieldOf returns for an unknown control,
// writes nothing. The steps are to compare, record undo, write, notify, and then show the variance
// that was stored.
void CVarianceSettingsDialog::Apply(std::uint32_t uFields)
{
    if (m_bUpdating || m_apProperties.empty() || uFields == 0)
        return;
    // Converted to float before comparing: a box value of 0.1 as a double never equals a stored
    // 0.1f, and an untouched field would look changed.
    const float fVariance = float(m_pwVariance->value());
    const float fCohesion = 1.0f - float(m_pwCohesion->value()) / 999.0f;
    const float fScale = float(m_pwCohesionScale->value());
    const float fOffset = float(m_pwCohesionOffset->value());
    const float fOutliers = float(m_pwFavorOutliers->value()) / 999.0f;
    const int nDistribution = m_pwDistribution->currentIndex();
    // Leaving a box without a change finishes its editing too: that must not mark the tree changed.
    const auto changes = [&](const CSplineProperty* pProperty) {
        return ((uFields & kVariance) != 0 && pProperty->GetVariance() != fVariance) ||
               ((uFields & kCohesion) != 0 && pProperty->GetCohesion() != fCohesion) ||
               ((uFields & kCohesionScale) != 0 && pProperty->GetCohesionScale() != fScale) ||
               ((uFields & kCohesionOffset) != 0 && pProperty->GetCohesionOffset() != fOffset) ||
               ((uFields & kDistribution) != 0 && pProperty->GetDistribution() != nDistribution) ||
               ((uFields & kOutliers) != 0 && pProperty->GetOutliers() != fOutliers);
    };
    // One differing property is enough to continue, and then the loop handles all of them,
    // including those that already have the value.
    if (std::none_of(m_apProperties.begin(), m_apProperties.end(), changes))
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (CSplineProperty* pProperty : m_apProperties)
    {
        // Must precede the setters, so the step is taken before this property changes.
        if (m_bUndoPending && pApp != nullptr)
            pApp->AddUndo(pProperty->GetContainer(), QStringLiteral("Variance edit"), false);
        // Only the field the user changed is written: the others keep each object's own value.
        if ((uFields & kVariance) != 0 && pProperty->GetVariance() != fVariance)
            pProperty->SetVariance(fVariance);
        if ((uFields & kCohesion) != 0)
            pProperty->SetCohesion(fCohesion);
        if ((uFields & kCohesionScale) != 0)
            pProperty->SetCohesionScale(fScale);
        if ((uFields & kCohesionOffset) != 0)
            pProperty->SetCohesionOffset(fOffset);
        if ((uFields & kDistribution) != 0)
            pProperty->SetDistribution(nDistribution);
        if ((uFields & kOutliers) != 0)
            pProperty->SetOutliers(fOutliers);
        // A change of variance alone doesn't call ValueChanged here; a change to one of the other
        // fields does.
        if ((uFields & ~kVariance) != 0)
            pProperty->ValueChanged();
        if (ZelPropertyContainer* pContainer = pProperty->GetContainer())
            pContainer->Refresh();
    }
    // Lowered after the loop, not inside it, so that all the properties get their undo entry on
    // the first change.
    m_bUndoPending = false;
    // The property's range may have clamped the variance: the box shows what was stored.
    if ((uFields & kVariance) != 0 && double(m_apProperties.front()->GetVariance()) != m_pwVariance->value())
    {
        // The flag stops setValue from starting Apply again. This also runs without clamping,
        // since double(0.1f) differs from 0.1; the box then rounds back to 0.100.
        m_bUpdating = true;
        m_pwVariance->setValue(double(m_apProperties.front()->GetVariance()));
        m_bUpdating = false;
    }
    RequestRowRefresh(false, false);
    RequestRowRedraw();
}

// The wheels aren't listed because their slots name the field themselves. It relies on sender(),
// which is valid only inside a slot that a signal has called.
std::uint32_t CVarianceSettingsDialog::FieldOf(QObject* pControl) const
{
    if (pControl == m_pwVariance)
        return kVariance;
    if (pControl == m_pwCohesion)
        return kCohesion;
    if (pControl == m_pwFavorOutliers)
        return kOutliers;
    if (pControl == m_pwCohesionScale)
        return kCohesionScale;
    if (pControl == m_pwCohesionOffset)
        return kCohesionOffset;
    if (pControl == m_pwDistribution)
        return kDistribution;
    return 0;
}

void CVarianceSettingsDialog::SliderMoved(int /*nPos*/)
{
    Apply(FieldOf(sender()));
}

void CVarianceSettingsDialog::SlotTextEdited()
{
    Apply(FieldOf(sender()));
}

void CVarianceSettingsDialog::SlotTextChanged(double /*dValue*/)
{
    Apply(FieldOf(sender()));
}

// Names its field directly, as this slot serves a single control.
void CVarianceSettingsDialog::SlotDistributionChanged(int /*nIndex*/)
{
    Apply(kDistribution);
}

// nValue is a movement in thousandths, added to what the box holds: 1.5 with a movement of 20
// becomes 1.52. The flag silences the box's own valueChanged, so the change is applied once, by
// the call at the end.
void CVarianceSettingsDialog::MoveByWheel(CDoubleSpinBox* pBox, int nValue, std::uint32_t uField)
{
    if (m_bUpdating)
        return;
    m_bUpdating = true;
    pBox->setValue(double(float(pBox->value()) + float(nValue) * 0.001f));
    m_bUpdating = false;
    Apply(uField);
}

// Serves the cohesion scale, despite its general name; offset and variance have slots of their
// own.
void CVarianceSettingsDialog::SlotThumbWheelMoved(int nValue)
{
    MoveByWheel(m_pwCohesionScale, nValue, kCohesionScale);
}

void CVarianceSettingsDialog::SlotOffsetThumbWheelMoved(int nValue)
{
    MoveByWheel(m_pwCohesionOffset, nValue, kCohesionOffset);
}

void CVarianceSettingsDialog::SlotVarianceThumbWheelMoved(int nValue)
{
    MoveByWheel(m_pwVariance, nValue, kVariance);
}

// The list is emptied before the base class runs, so a box that finishes its editing later finds
// no property and Apply returns.
void CVarianceSettingsDialog::hideEvent(QHideEvent* pEvent)
{
    // Closed, the dialog holds nothing that a later rebuild could take away.
    m_apProperties.clear();
    CClickAwayDialog::hideEvent(pEvent);
}
