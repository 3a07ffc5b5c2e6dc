/*
 * Asks through one set of radio buttons what to do with a mesh and leaves acting on the answer to
 * the caller. The constructor builds the form, then fills the material list from the given library
 * or, without one, from the active document's. Four large pictures stand in for their radio
 * buttons: a click on one checks its partner and moves the focus to OK, the only button here that
 * accepts the dialog. The caller reads the radio buttons and ChosenMaterialIndex afterwards.
 */
#include "gui/assets/CMeshWizardDialog.h"

#include "assets/CAssets.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// Each link may be missing: the result is null without an application object, without an active
// document, or when the model has no library.
const CAssets* ActiveAssets()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    return pDocument != nullptr ? pDocument->GetModel().GetAssets() : nullptr;
}

} // namespace

CMeshWizardDialog::CMeshWizardDialog(QWidget* pParent, const CAssets* pAssets)
    : QDialog(pParent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("MeshWizardDialog"));
    setWindowTitle(tr("Mesh Wizard"));
    resize(440, 625);
    setMinimumSize(440, 625);
    auto* pLayout = new QVBoxLayout(this);

    auto* pQuestion = new QLabel(tr("What do you want to do with this mesh?"), this);
    pQuestion->setAlignment(Qt::AlignCenter);
    pQuestion->setMinimumHeight(40);
    pLayout->addWidget(pQuestion);

    // Every radio button gets the dialog itself as parent. Qt makes radio buttons with the same
    // parent exclude one another, so the choice stays single although the buttons sit in different
    // layouts.
    auto Radio = [this](const char* pName, const QString& strText)
    {
        auto* pRadio = new QRadioButton(strText, this);
        pRadio->setObjectName(QString::fromLatin1(pName));
        return pRadio;
    };
    m_pNothing = Radio("m_pNothing", tr("Do nothing additional right now"));
    m_pNothing->setChecked(true);
    pLayout->addWidget(m_pNothing);
    pLayout->addSpacing(12);

    auto* pMaterialRow = new QHBoxLayout;
    m_pAssignToMaterial = Radio("m_pAssignToMaterial", tr("Assign to material"));
    m_pMaterial = new QComboBox(this);
    m_pMaterial->setObjectName(QStringLiteral("m_pMaterial"));
    pMaterialRow->addWidget(m_pAssignToMaterial);
    pMaterialRow->addWidget(m_pMaterial, 1);
    pLayout->addLayout(pMaterialRow);
    pLayout->addSpacing(12);

    // The pictures are looked up relative to the program's own folder, not the working directory.
    const QString strPictures = QCoreApplication::applicationDirPath() + QStringLiteral("/../app_data/MeshWizard/");
    auto Picture = [this, &strPictures](const char* pName, const char* pFile)
    {
        auto* pButton = new QPushButton(this);
        pButton->setObjectName(QString::fromLatin1(pName));
        pButton->setFlat(true);
        pButton->setMinimumSize(210, 210);
        pButton->setIcon(QIcon(strPictures + QString::fromLatin1(pFile)));
        pButton->setIconSize(QSize(200, 200));
        // Push buttons in a dialog are auto-default, so without this a focused picture would take
        // the Enter key away from OK.
        pButton->setAutoDefault(false);
        connect(pButton, &QPushButton::clicked, this, &CMeshWizardDialog::ButtonPressed);
        return pButton;
    };
    auto* pGrid = new QGridLayout;
    m_pOff = Radio("m_pOff", tr("Grow things off of it"));
    m_pAround = Radio("m_pAround", tr("Grow things around it"));
    m_pScene = Radio("m_pScene", tr("Add it to the scene"));
    m_pProxy = Radio("m_pProxy", tr("Populate a world"));
    m_pOffPic = Picture("m_pOffPic", "GrowOffOf.png");
    m_pAroundPic = Picture("m_pAroundPic", "GrowAround.png");
    m_pScenePic = Picture("m_pScenePic", "AddToScene.png");
    m_pProxyPic = Picture("m_pProxyPic", "PopulateTerrain.png");
    pGrid->addWidget(m_pOff, 0, 0);
    pGrid->addWidget(m_pAround, 0, 1);
    pGrid->addWidget(m_pOffPic, 1, 0);
    pGrid->addWidget(m_pAroundPic, 1, 1);
    pGrid->setRowMinimumHeight(2, 12);
    pGrid->addWidget(m_pScene, 3, 0);
    pGrid->addWidget(m_pProxy, 3, 1);
    pGrid->addWidget(m_pScenePic, 4, 0);
    pGrid->addWidget(m_pProxyPic, 4, 1);
    pLayout->addLayout(pGrid);
    pLayout->addStretch(1);

    auto* pButtons = new QHBoxLayout;
    m_pHelp = new QPushButton(tr("Help"), this);
    m_pHelp->setObjectName(QStringLiteral("m_pHelp"));
    m_pHelp->setAutoDefault(false);
    m_pOK = new QPushButton(tr("OK"), this);
    m_pOK->setObjectName(QStringLiteral("m_pOK"));
    pButtons->addWidget(m_pHelp);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pOK);
    pLayout->addLayout(pButtons);

    // The list follows its radio button. Choosing another option, by picture or directly, unchecks
    // this one and so greys the list out again.
    connect(m_pAssignToMaterial, &QRadioButton::toggled, m_pMaterial, &QWidget::setEnabled);
    connect(m_pHelp, &QPushButton::clicked, this, &CMeshWizardDialog::Help);
    connect(m_pOK, &QPushButton::clicked, this, &QDialog::accept);
    m_pOK->setDefault(true);
    m_pOK->setFocus();

    if (pAssets == nullptr)
        pAssets = ActiveAssets();
    if (pAssets != nullptr)
    {
        const std::vector<CAssets::SMaterial>& aMaterials = pAssets->GetMaterials();
        for (size_t i = 0; i < aMaterials.size(); ++i)
        {
            // Groups are left out, so a row number is not a library index; the index travels as
            // the item's data. With materials A, group G and B, B sits in row 1 but carries 2.
            if (!aMaterials[i].IsGroup)
                m_pMaterial->addItem(QString::fromStdString(aMaterials[i].Name), int(i));
        }
        m_pMaterial->setCurrentIndex(0);
    }
    // The dialog starts on "Do nothing", and the toggled signal has not fired yet, so the list is
    // disabled by hand to match.
    m_pMaterial->setEnabled(false);
    // With nothing to assign to, the choice itself is closed as well.
    if (m_pMaterial->count() == 0)
        m_pAssignToMaterial->setEnabled(false);
    resize(minimumSize());
}

// Returns the index stored with the item, not the row. A selected list row alone is not enough:
// the first row is selected from the start, so the radio button must be checked too.
int CMeshWizardDialog::ChosenMaterialIndex() const
{
    if (!m_pAssignToMaterial->isChecked() || m_pMaterial->currentIndex() < 0)
        return -1;
    return m_pMaterial->currentData().toInt();
}

// Both widgets must be disabled. A live picture would still reach ButtonPressed, and setChecked
// works on a disabled radio button too.
void CMeshWizardDialog::MarkNotAvailable(QRadioButton* pChoice, QPushButton* pPicture)
{
    const QString strWhy = tr("Not built yet: the program cannot do this with a mesh so far.");
    for (QWidget* pWidget : std::initializer_list<QWidget*>{pChoice, pPicture})
    {
        pWidget->setEnabled(false);
        pWidget->setToolTip(strWhy);
    }
}

// Relies on sender(), so it has to run through a picture's clicked signal; called directly, it
// checks nothing and only moves the focus. With the focus on OK, Enter then confirms the choice.
void CMeshWizardDialog::ButtonPressed()
{
    QObject* pSender = sender();
    if (pSender == m_pOffPic)
        m_pOff->setChecked(true);
    else if (pSender == m_pAroundPic)
        m_pAround->setChecked(true);
    else if (pSender == m_pScenePic)
        m_pScene->setChecked(true);
    else if (pSender == m_pProxyPic)
        m_pProxy->setChecked(true);
    m_pOK->setFocus();
}
