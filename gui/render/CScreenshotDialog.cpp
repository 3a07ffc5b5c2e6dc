/*
 * Runs the option dialog for screenshots, material captures and image sequences, keeping its
 * linked number boxes consistent while the user edits. Each show resets the state, loads stored
 * preferences and picks the visible rows, so the material mode and frame count must be set
 * beforehand. After that the widgets' signals drive everything. Width and height follow each other
 * through a reference size, frame rate and length through the frame count, and one shared guard
 * flag stops a slot's own write from triggering its partner.
 */
#include "gui/render/CScreenshotDialog.h"

#include "gui/kit/CMiniColorDialog.h"

#include <QMetaType>
#include <QSettings>
#include <QStyle>

namespace
{
// Both option dialogs can be made by class name.
const int knScreenshotDialogType = qRegisterMetaType<CScreenshotDialog*>();
} // namespace

// The connections follow setupUi because it creates the widgets they name. The guard is still up
// here, so values set before the first show don't rewrite each other. The colour picker is a child
// of the dialog, so Qt deletes it and the destructor has nothing to do.
CScreenshotDialog::CScreenshotDialog(QWidget* pParent) : QDialog(pParent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    m_pColorPicker = new CMiniColorDialog(this);
    connect(m_pwBackground, &QPushButton::clicked, this, &CScreenshotDialog::BackgroundPressed);
    connect(m_pwWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &CScreenshotDialog::WidthChanged);
    connect(m_pwHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &CScreenshotDialog::HeightChanged);
    connect(m_pwAspect, &QCheckBox::stateChanged, this, &CScreenshotDialog::AspectChanged);
    connect(m_pwClipboard, &QPushButton::clicked, this, &CScreenshotDialog::Clipboard);
    connect(m_pwAlpha, &QCheckBox::toggled, this, &CScreenshotDialog::UpdateShadow);
    connect(m_pwStreak, &QCheckBox::toggled, this, &CScreenshotDialog::UpdateShadow);
    connect(m_pwFrameRate, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CScreenshotDialog::SlotFrameRateChanged);
    connect(m_pwLength, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &CScreenshotDialog::SlotLengthChanged);
    connect(m_pwWind, &QCheckBox::toggled, this, &CScreenshotDialog::SlotWind);
}

CScreenshotDialog::~CScreenshotDialog() = default;

void CScreenshotDialog::showEvent(QShowEvent* pEvent)
{
    // The same dialog can be shown again, so an earlier clipboard choice must not carry over.
    m_bToClipboard = false;
    m_bGuard = false;
    // The aspect lock takes its ratio from the sizes in the boxes at this point, cut to whole
    // pixels, before any stored material size is written.
    m_referenceSize = QSize(int(m_pwWidth->value()), int(m_pwHeight->value()));
    QSettings settings;
    if (m_bMaterialMode)
    {
        const int nWidth = settings.value(QStringLiteral("preferences/export_material_width"), 1024).toInt();
        const int nHeight = settings.value(QStringLiteral("preferences/export_material_height"), 1024).toInt();
        const QString strAspect = QStringLiteral("preferences/export_material_aspect_ratio");
        if (settings.contains(strAspect))
            m_pwAspect->setChecked(settings.value(strAspect).toBool());
        const QString strScalar = QStringLiteral("preferences/export_material_transmission_scalar");
        if (settings.contains(strScalar))
            m_pwTransmissionMaskScalar->setValue(settings.value(strScalar).toDouble());
        m_pwWidth->setValue(nWidth);
        m_pwHeight->setValue(nHeight);
    }
    // The guard is already down, so a stored rate that changes the box also runs
    // SlotFrameRateChanged, which works out the length from the frame count.
    const QString strFrameRate = QStringLiteral("preferences/export_sequence_frame_rate");
    if (settings.contains(strFrameRate))
        m_pwFrameRate->setValue(double(settings.value(strFrameRate).toFloat()));
    const QString strWind = QStringLiteral("preferences/export_sequence_wind");
    if (settings.contains(strWind))
        m_pwWind->setChecked(settings.value(strWind).toBool());

    // The clipboard button is offered only for a single image: a frame count of 0 outside material
    // mode.
    m_pwClipboard->setVisible(m_pwFrames->value() == 0.0 && !m_bMaterialMode);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pwAlphaLabel, m_pwAlpha, m_pwStreakLabel, m_pwStreak,
                                                            m_pwGroundShadowLabel, m_pwShadow})
        pWidget->setVisible(!m_bMaterialMode);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pwTransmissionMaskScalarLabel,
                                                            m_pwTransmissionMaskScalar, m_pwClipboardNote2})
        pWidget->setVisible(m_bMaterialMode);
    // The wind box signals only when its state changes, so the dependent rows are set here for the
    // case where it stayed the same.
    UpdateWindControls();
    // The smallest size leaves a wrapped note its first lines only: it gets the height it needs at
    // the narrowest width the dialog takes.
    if (m_bMaterialMode)
    {
        const QMargins outer = layout()->contentsMargins();
        const int nWidth = minimumWidth() - outer.left() - outer.right() - 2 * 6 - 2 * groupBox->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        m_pwClipboardNote2->setMinimumHeight(m_pwClipboardNote2->heightForWidth(nWidth));
    }
    // Qt holds a resize to the minimum size, so this shrinks the dialog to the least its visible
    // rows need.
    resize(10, 10);
    QDialog::showEvent(pEvent);
    UpdateShadow();
}

bool CScreenshotDialog::FollowsAspect() const
{
    // Both reference sides must be positive because the callers divide by them.
    return !m_bGuard && isVisible() && m_pwAspect->isChecked() && m_referenceSize.width() > 0 &&
           m_referenceSize.height() > 0;
}

void CScreenshotDialog::WidthChanged(double dValue)
{
    if (!FollowsAspect())
        return;
    m_bGuard = true;
    // With a reference of 800 by 600, a width of 400 gives 400 / 800 * 600 = 300. The guard keeps
    // HeightChanged from answering this write.
    m_pwHeight->setValue(dValue / m_referenceSize.width() * m_referenceSize.height());
    m_bGuard = false;
}

void CScreenshotDialog::HeightChanged(double dValue)
{
    if (!FollowsAspect())
        return;
    m_bGuard = true;
    m_pwWidth->setValue(dValue / m_referenceSize.height() * m_referenceSize.width());
    m_bGuard = false;
}

void CScreenshotDialog::AspectChanged(int iValue)
{
    // Switching the lock off leaves both sizes alone, and so does any switch in material mode.
    if (m_bMaterialMode || iValue == Qt::Unchecked || !FollowsAspect())
        return;
    m_bGuard = true;
    const double dWidth = m_pwWidth->value();
    const double dHeight = m_pwHeight->value();
    // The larger side is kept and the other is fitted to it. With a reference of 800 by 600, a box
    // pair of 1000 by 500 becomes 1000 by 750; equal sides keep the height.
    if (dWidth > dHeight)
        m_pwHeight->setValue(dWidth / m_referenceSize.width() * m_referenceSize.height());
    else
        m_pwWidth->setValue(dHeight / m_referenceSize.height() * m_referenceSize.width());
    m_bGuard = false;
}

void CScreenshotDialog::SlotFrameRateChanged(double dValue)
{
    if (m_bGuard)
        return;
    m_bGuard = true;
    const float fRate = float(dValue);
    // The frame count stays fixed: 120 frames at a rate of 30 give a length of 4. A rate of 0
    // gives length 0 instead of a division by zero.
    m_pwLength->setValue(fRate > 0.0f ? double(float(m_pwFrames->value()) / fRate) : 0.0);
    m_bGuard = false;
}

void CScreenshotDialog::SlotLengthChanged(double dValue)
{
    if (m_bGuard)
        return;
    m_bGuard = true;
    const float fLength = float(dValue);
    // The reverse of SlotFrameRateChanged: 120 frames over a length of 6 give a rate of 20.
    m_pwFrameRate->setValue(fLength > 0.0f ? double(float(m_pwFrames->value()) / fLength) : 0.0);
    m_bGuard = false;
}

void CScreenshotDialog::UpdateShadow(bool /*bOn*/)
{
    const bool bGroundPossible = !m_pwAlpha->isChecked() && !m_pwStreak->isChecked();
    m_pwShadow->setEnabled(bGroundPossible);
    m_pwGroundShadowLabel->setEnabled(bGroundPossible);
    // The tick is removed as well as disabled, so a reader of the box never finds a ground shadow
    // together with alpha or streak. It doesn't come back when those are cleared.
    if (!bGroundPossible)
        m_pwShadow->setChecked(false);
}

void CScreenshotDialog::SlotWind(bool /*bState*/)
{
    UpdateWindControls();
}

void CScreenshotDialog::UpdateWindControls()
{
    const bool bWind = m_pwWind->isChecked();
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pwFrameRateLabel, m_pwFrameRate, m_pwLengthLabel, m_pwLength})
        pWidget->setEnabled(bWind);
}

void CScreenshotDialog::BackgroundPressed()
{
    // SLOT names its target as text that Qt looks up at run time, so renaming ColorChanged would
    // still compile but lose the chosen colour.
    m_pColorPicker->Open(tr("Background"), m_pwBackground->GetColor(), this, SLOT(ColorChanged(QColor)),
                         m_pwBackground->mapToGlobal(m_pwBackground->rect().bottomLeft()));
}

void CScreenshotDialog::ColorChanged(QColor cColor)
{
    m_pwBackground->SetColor(cColor);
}

void CScreenshotDialog::Clipboard()
{
    // The flag is set before accept() because the dialog closes with the ordinary accepted result,
    // and only IsToClipboard tells the two apart.
    m_bToClipboard = true;
    accept();
}
