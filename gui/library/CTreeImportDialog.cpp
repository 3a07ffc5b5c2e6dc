/*
 * Shows a dialog of check boxes in three groups and copies their states into an SImportOptions
 * when the caller asks for them. The constructor creates the boxes through one local helper that
 * also fills the member pointers, so Update and GetChoices can use them unchecked. The node edits
 * box depends on the generators box: Update shows this by enabling or greying it, and GetChoices
 * applies the same dependency to the result.
 */
#include "gui/library/CTreeImportDialog.h"

#include "assets/SImportOptions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>

CTreeImportDialog::CTreeImportDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("TreeImportDialog"));
    setWindowTitle(tr("Tree Import Options"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(5);
    // Boxes and texts are two lists matched by position, so the third text labels the third box.
    // Give at least as many texts as boxes, because the text iterator advances without a check for
    // its end.
    const auto makeGroup = [this, pRow](const QString& strTitle, std::initializer_list<std::pair<QCheckBox**, const char*>> aBoxes,
                                        std::initializer_list<QString> astrTexts) {
        auto* pGroup = new QGroupBox(strTitle, this);
        auto* pGroupLayout = new QVBoxLayout(pGroup);
        pGroupLayout->setSpacing(5);
        pGroupLayout->setContentsMargins(5, 5, 5, 5);
        auto itText = astrTexts.begin();
        for (const auto& [ppBox, pszName] : aBoxes)
        {
            *ppBox = new QCheckBox(*itText++, pGroup);
            (*ppBox)->setObjectName(QLatin1String(pszName));
            (*ppBox)->setChecked(true);
            pGroupLayout->addWidget(*ppBox);
        }
        pGroupLayout->addStretch(1);
        pRow->addWidget(pGroup, 1);
    };
    makeGroup(tr("Geometry"), {{&m_pGenerators, "m_pGenerators"}, {&m_pNodes, "m_pNodes"}, {&m_pForces, "m_pForces"}},
              {tr("Generators"), tr("Node edits"), tr("Forces")});
    makeGroup(tr("Assets"),
              {{&m_pMaterials, "m_pMaterials"}, {&m_pMeshes, "m_pMeshes"}, {&m_pDisplacements, "m_pDisplacements"},
               {&m_pMasks, "m_pMasks"}},
              {tr("Materials"), tr("Meshes"), tr("Displacements"), tr("Masks")});
    makeGroup(tr("Other"), {{&m_pCollision, "m_pCollision"}, {&m_pCameras, "m_pCameras"}},
              {tr("Collision objects"), tr("Capture cameras")});
    pLayout->addLayout(pRow, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);

    // QCheckBox::clicked follows user action, not setChecked, so code that changes the box itself
    // must call Update afterwards.
    connect(m_pGenerators, &QCheckBox::clicked, this, &CTreeImportDialog::Update);
    Update();
    resize(0, 0);
}

void CTreeImportDialog::Update()
{
    // Only the enabled state changes. The tick stays, so switching the generators back on brings
    // the earlier choice back.
    m_pNodes->setEnabled(m_pGenerators->isChecked());
}

void CTreeImportDialog::GetChoices(SImportOptions& choices) const
{
    choices.m_bImportGenerators = m_pGenerators->isChecked();
    // A greyed box can still be ticked, so its own state is not enough: generators off with node
    // edits ticked gives false.
    choices.m_bImportNodeEdits = m_pGenerators->isChecked() && m_pNodes->isChecked();
    choices.m_bImportForces = m_pForces->isChecked();
    choices.m_bImportMaterials = m_pMaterials->isChecked();
    choices.m_bImportMeshes = m_pMeshes->isChecked();
    choices.m_bImportDisplacements = m_pDisplacements->isChecked();
    choices.m_bImportMasks = m_pMasks->isChecked();
    choices.m_bImportCollisionObjects = m_pCollision->isChecked();
    choices.m_bImportCaptureCameras = m_pCameras->isChecked();
}
