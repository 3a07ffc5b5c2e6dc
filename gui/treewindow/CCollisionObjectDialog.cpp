/*
 * Shows the settings for generating collision objects as a form and moves them between the widgets
 * and a settings struct. The constructor sets no values: Load has to be called to fill the form
 * and Store to read it back. OK and Cancel just end the dialog with accept or reject, so settings
 * stay as they were until Store is called. Load and Store mirror each other field by field, and a
 * new setting needs a widget and a line in both.
 */
#include "gui/treewindow/CCollisionObjectDialog.h"

#include "gui/kit/CDoubleSpinBox.h"
#include "model/SGenerateCollisionSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
// Serves counts and shares alike: counts have 0 decimals and run to 10000 in steps of 1,
// percentages have 2 decimals and run to 1 in steps of 0.05. A percentage is thus a fraction, with
// 0.5 for half.
CDoubleSpinBox* CollisionDialogSpinBox(QWidget* pParent, int nDecimals, double dMaximum, double dStep)
{
    auto* pBox = new CDoubleSpinBox(pParent);
    pBox->setDecimals(nDecimals);
    pBox->setRange(0.0, dMaximum);
    pBox->setSingleStep(dStep);
    return pBox;
}

QFormLayout* CollisionDialogForm(QGroupBox* pGroup)
{
    auto* pForm = new QFormLayout(pGroup);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pForm;
}
} // namespace

CCollisionObjectDialog::CCollisionObjectDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("CollisionObjectDialog"));
    setWindowTitle(tr("Generate Collision Objects"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pClearRow = new QHBoxLayout;
    m_pwClear = new QCheckBox(tr("Clear existing objects"), this);
    // Expanding spacers on both sides keep the check box centred.
    pClearRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pClearRow->addWidget(m_pwClear);
    pClearRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pLayout->addLayout(pClearRow);

    m_pwCapsules = new QGroupBox(tr("Branch capsules"), this);
    // Unchecking a checkable group disables the widgets in it but leaves their values, which Store
    // still reads.
    m_pwCapsules->setCheckable(true);
    QFormLayout* pCapsuleForm = CollisionDialogForm(m_pwCapsules);
    m_pwNumCapsules = CollisionDialogSpinBox(m_pwCapsules, 0, 10000.0, 1.0);
    m_pwCapsulePercentage = CollisionDialogSpinBox(m_pwCapsules, 2, 1.0, 0.05);
    pCapsuleForm->addRow(tr("Number"), m_pwNumCapsules);
    pCapsuleForm->addRow(tr("Encompass percentage"), m_pwCapsulePercentage);
    pLayout->addWidget(m_pwCapsules);

    m_pwSpheres = new QGroupBox(tr("Spheres"), this);
    m_pwSpheres->setCheckable(true);
    QFormLayout* pSphereForm = CollisionDialogForm(m_pwSpheres);
    m_pwLeaves = new QCheckBox(m_pwSpheres);
    m_pwForces = new QCheckBox(m_pwSpheres);
    m_pwZones = new QCheckBox(m_pwSpheres);
    m_pwNumSpheres = CollisionDialogSpinBox(m_pwSpheres, 0, 10000.0, 1.0);
    m_pwSpherePercentage = CollisionDialogSpinBox(m_pwSpheres, 2, 1.0, 0.05);
    pSphereForm->addRow(tr("Leaves"), m_pwLeaves);
    pSphereForm->addRow(tr("Mesh forces"), m_pwForces);
    pSphereForm->addRow(tr("Zones"), m_pwZones);
    pSphereForm->addRow(tr("Number"), m_pwNumSpheres);
    pSphereForm->addRow(tr("Encompass percentage"), m_pwSpherePercentage);
    pLayout->addWidget(m_pwSpheres);
    // Takes up spare height, so the groups stay together at the top and the buttons at the bottom.
    pLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

CCollisionObjectDialog::~CCollisionObjectDialog() = default;

void CCollisionObjectDialog::Load(const SGenerateCollisionSettings& settings)
{
    m_pwClear->setChecked(settings.m_bClearExisting);
    m_pwCapsules->setChecked(settings.m_bCapsules);
    m_pwNumCapsules->setValue(settings.m_nBranchCapsules);
    m_pwCapsulePercentage->setValue(double(settings.m_fEncompassPercentage));
    m_pwSpheres->setChecked(settings.m_bSpheres);
    m_pwLeaves->setChecked(settings.m_bSphereLeaves);
    m_pwForces->setChecked(settings.m_bSphereForces);
    m_pwZones->setChecked(settings.m_bSphereZones);
    // Despite their leaf names, m_nLeafSpheres and m_fLeafEncompassPercentage hold the number and
    // percentage of the whole sphere group, next to its switches for leaves, forces and zones.
    m_pwNumSpheres->setValue(settings.m_nLeafSpheres);
    m_pwSpherePercentage->setValue(double(settings.m_fLeafEncompassPercentage));
}

void CCollisionObjectDialog::Store(SGenerateCollisionSettings& settings) const
{
    settings.m_bClearExisting = m_pwClear->isChecked();
    settings.m_bCapsules = m_pwCapsules->isChecked();
    // The cast would drop a fraction, but the box is set to 0 decimals, so 12.0 becomes 12 with
    // nothing lost.
    settings.m_nBranchCapsules = int(m_pwNumCapsules->value());
    settings.m_fEncompassPercentage = float(m_pwCapsulePercentage->value());
    settings.m_bSpheres = m_pwSpheres->isChecked();
    settings.m_bSphereLeaves = m_pwLeaves->isChecked();
    settings.m_bSphereForces = m_pwForces->isChecked();
    settings.m_bSphereZones = m_pwZones->isChecked();
    settings.m_nLeafSpheres = int(m_pwNumSpheres->value());
    settings.m_fLeafEncompassPercentage = float(m_pwSpherePercentage->value());
}
