/*
 * Mirrors a settings object that the dialog holds by reference, so that object must outlive it.
 * ShowSettings() carries values from the settings to the widgets, and the signal handlers carry
 * user changes back at once. The right-hand box of rows depends on the control mode, so it is
 * thrown away and built anew instead of being updated.
 */
#include "gui/export/CUnwrappedMeshDialog.h"

#include "geometry/textures/CUnwrapSettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

CUnwrappedMeshDialog::CUnwrappedMeshDialog(QWidget* pParent, CUnwrapSettings& settings)
    : CClickAwayDialog(pParent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Export Unwrapped Mesh"));
    resize(633, 315);
    auto* pOuter = new QVBoxLayout(this);
    m_pMainLayout = new QHBoxLayout;
    pOuter->addLayout(m_pMainLayout, 1);

    auto* pOptions = new QGroupBox(QStringLiteral("Options"), this);
    auto* pForm = new QFormLayout(pOptions);
    auto* pLayout = new QVBoxLayout;
    m_pTypeAtlas = new QRadioButton(QStringLiteral("Atlas"), pOptions);
    m_pTypeUDIM = new QRadioButton(QStringLiteral("UDIM"), pOptions);
    pLayout->addWidget(m_pTypeAtlas);
    pLayout->addWidget(m_pTypeUDIM);
    // The layout and the control mode are two choices in one group box.
    auto* pLayoutButtons = new QButtonGroup(this);
    // Radio buttons with one parent otherwise exclude each other, all five of them: picking
    // "Material" would clear "Atlas". Each button group limits this to its own members.
    pLayoutButtons->addButton(m_pTypeAtlas);
    pLayoutButtons->addButton(m_pTypeUDIM);
    pForm->addRow(QStringLiteral("Layout"), pLayout);
    m_pSizeLabel = new QLabel(QStringLiteral("Size"), pOptions);
    // Wide enough for "Tile Size" too.
    m_pSizeLabel->setMinimumWidth(m_pSizeLabel->fontMetrics().horizontalAdvance(QStringLiteral("Tile Size")) + 2);
    m_pSize = new QSpinBox(pOptions);
    m_pSize->setObjectName(QStringLiteral("m_pSize"));
    pForm->addRow(m_pSizeLabel, m_pSize);
    auto* pFavor = new QHBoxLayout;
    pFavor->addWidget(new QLabel(QStringLiteral("surface"), pOptions));
    m_pAtlasFavorSlider = new QSlider(Qt::Horizontal, pOptions);
    m_pAtlasFavorSlider->setRange(0, 100);
    m_pAtlasFavorSlider->setMinimumWidth(80);
    pFavor->addWidget(m_pAtlasFavorSlider, 1);
    pFavor->addWidget(new QLabel(QStringLiteral("texture"), pOptions));
    pForm->addRow(QStringLiteral("Area to favor"), pFavor);
    auto* pControlBy = new QVBoxLayout;
    m_pControlGeometryType = new QRadioButton(QStringLiteral("Geometry type"), pOptions);
    m_pControlMaterial = new QRadioButton(QStringLiteral("Material"), pOptions);
    m_pControlGenerator = new QRadioButton(QStringLiteral("Generator"), pOptions);
    pControlBy->addWidget(m_pControlGeometryType);
    pControlBy->addWidget(m_pControlMaterial);
    pControlBy->addWidget(m_pControlGenerator);
    auto* pControlButtons = new QButtonGroup(this);
    for (QRadioButton* pButton : {m_pControlGeometryType, m_pControlMaterial, m_pControlGenerator})
        pControlButtons->addButton(pButton);
    pForm->addRow(QStringLiteral("Control by"), pControlBy);
    m_pMainLayout->addWidget(pOptions, 1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pOuter->addWidget(pButtons);

    // The widgets are filled before the connections below exist, so opening the dialog writes
    // nothing back to the settings.
    ShowSettings();
    // The clicked signal comes from the user's action and not from setChecked(), so ShowSettings()
    // can set the radio buttons without running these slots again.
    connect(m_pTypeAtlas, &QRadioButton::clicked, this, &CUnwrappedMeshDialog::UpdateType);
    connect(m_pTypeUDIM, &QRadioButton::clicked, this, &CUnwrappedMeshDialog::UpdateType);
    for (QRadioButton* pButton : {m_pControlGeometryType, m_pControlMaterial, m_pControlGenerator})
        connect(pButton, &QRadioButton::clicked, this, &CUnwrappedMeshDialog::RefillControls);
    connect(m_pSize, &QSpinBox::valueChanged, this, [this](int nSize) {
        // ShowSettings() changes the range before the value. If the box shows 8192 and the new
        // maximum is 4096, the range alone forces it to 4096 and emits valueChanged; without this
        // test that number would overwrite the setting before it is read.
        if (!m_bUpdating)
            m_settings.SetSize(nSize);
    });
    // Not covered by the flag: ShowSettings() puts in the value it has just read, so for 0 to 100
    // the same number is written back.
    connect(m_pAtlasFavorSlider, &QSlider::valueChanged, this, [this](int nFavor) { m_settings.SetFavorArea(nFavor); });
}

void CUnwrappedMeshDialog::ShowSettings()
{
    m_bUpdating = true;
    m_pTypeAtlas->setChecked(m_settings.IsAtlasLayout());
    m_pTypeUDIM->setChecked(!m_settings.IsAtlasLayout());
    m_pSizeLabel->setText(m_settings.SizeLabel());
    m_pSize->setRange(CUnwrapSettings::kMinSize, m_settings.GetMaxSize());
    m_pSize->setValue(m_settings.GetSize());
    m_pAtlasFavorSlider->setValue(m_settings.GetFavorArea());
    const int nMode = m_settings.GetControlMode();
    // An exclusive group ignores the unchecking of its checked button and clears it when another
    // one is checked, so the order of these three calls does not matter.
    m_pControlGeometryType->setChecked(nMode == CUnwrapSettings::CONTROL_GEOMETRY_TYPE);
    m_pControlMaterial->setChecked(nMode == CUnwrapSettings::CONTROL_MATERIAL);
    m_pControlGenerator->setChecked(nMode == CUnwrapSettings::CONTROL_GENERATOR);
    // Cleared before the rows are built, as BuildRows() connects its widgets only after setting
    // them and does not need the flag.
    m_bUpdating = false;
    BuildRows();
}

void CUnwrappedMeshDialog::RefillControls()
{
    const int nMode = m_pControlGenerator->isChecked() ? CUnwrapSettings::CONTROL_GENERATOR
                      : m_pControlGeometryType->isChecked() ? CUnwrapSettings::CONTROL_GEOMETRY_TYPE
                                                            : CUnwrapSettings::CONTROL_MATERIAL;
    // The mode must be stored first, because BuildRows() takes its rows from the settings.
    m_settings.SetControlMode(nMode);
    BuildRows();
}

void CUnwrappedMeshDialog::UpdateType()
{
    m_settings.UpdateType(m_pTypeAtlas->isChecked());
    // The label, maximum and size are all asked of the settings again after the layout changes,
    // rather than worked out here.
    ShowSettings();
}

void CUnwrappedMeshDialog::BuildRows()
{
    // Null on the first call, which delete allows. Later it destroys the old rows with their
    // connections and takes the box out of the layout. This must not be reached from a signal of a
    // row's own widget, which would be destroyed while still emitting.
    delete m_pControls;
    m_pControls = new QGroupBox(QStringLiteral("Control"), this);
    m_pControls->setObjectName(QStringLiteral("m_pControls"));
    auto* pForm = new QFormLayout(m_pControls);
    pForm->setLabelAlignment(Qt::AlignRight);
    pForm->setContentsMargins(5, 5, 5, 5);
    pForm->setSpacing(5);
    auto* pHeader = new QHBoxLayout;
    pHeader->addWidget(new QLabel(QStringLiteral("Action"), m_pControls), 1, Qt::AlignCenter);
    pHeader->addWidget(new QLabel(QStringLiteral("Scale"), m_pControls), 1, Qt::AlignCenter);
    pForm->addRow(QString(), pHeader);
    auto* pLine = new QFrame(m_pControls);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pForm->addRow(pLine);
    const auto& aRows = m_settings.Rows();
    for (int i = 0; i < int(aRows.size()); ++i)
    {
        auto* pRow = new QHBoxLayout;
        auto* pAction = new QComboBox(m_pControls);
        pAction->setObjectName(QStringLiteral("Action%1").arg(i));
        pAction->addItems({QStringLiteral("Stacked"), QStringLiteral("Unwrapped")});
        // Index 0 is "Stacked" and 1 is "Unwrapped"; the handler below relies on the same order.
        pAction->setCurrentIndex(aRows[std::size_t(i)].m_bUnwrapped ? 1 : 0);
        auto* pScale = new QSlider(Qt::Horizontal, m_pControls);
        pScale->setObjectName(QStringLiteral("Scale%1").arg(i));
        pScale->setRange(0, 1000);
        pScale->setValue(aRows[std::size_t(i)].m_nScale);
        pRow->addWidget(pAction, 1);
        pRow->addWidget(pScale, 1);
        pForm->addRow(aRows[std::size_t(i)].m_strLabel, pRow);
        // Connected after the values are set, so building a row does not write to the settings.
        // The captured i is a position in the current mode's rows, which is why a change of mode
        // has to rebuild them.
        connect(pAction, &QComboBox::currentIndexChanged, this,
                [this, i](int nIndex) { m_settings.SetRowEnabled(i, nIndex == 1); });
        connect(pScale, &QSlider::valueChanged, this, [this, i](int nScale) { m_settings.SetRowScale(i, nScale); });
    }
    m_pMainLayout->addWidget(m_pControls, 3);
    // A child created while its parent is already on screen starts hidden. The box made by the
    // constructor appears together with the dialog.
    if (isVisible())
        m_pControls->show();
}
