/*
 * Edits one UV area through two views of the same four corners: the spin boxes and the canvas.
 * Typing runs ComputeFromUI, which copies the boxes to the canvas; dragging runs UpdateUI, which
 * copies the canvas to the boxes. Both end in Save, which writes the canvas corners and the name
 * into the material and starts a one-second timer whose end emits UVAreaChanged. m_bUpdating is
 * set while code fills the boxes, so that their change signals don't start the opposite copy.
 * EditArea must have set the library, material id and area before a write can succeed.
 */
#include "gui/assets/CUVMeshDialog.h"

#include "assets/UvAreaDrag.h"
#include "framework/ZelSysApp.h"
#include "gui/assets/CUVMeshWidget.h"
#include "model/CTreeModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

// The signals are connected last, so that filling the mode list and setting ranges while the form
// is built does not run ComputeFromUI.
CUVMeshDialog::CUVMeshDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("UVEditor"));
    setWindowTitle(QStringLiteral("Edit UV Area"));
    setMinimumSize(0, 300);
    auto* pMain = new QHBoxLayout(this);
    pMain->setSpacing(4);
    pMain->setContentsMargins(4, 4, 4, 4);
    auto* pLeft = new QVBoxLayout;
    auto* pArea = new QGroupBox(QStringLiteral("Area"), this);
    auto* pAreaForm = new QFormLayout(pArea);
    m_pName = new QLineEdit(pArea);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    pAreaForm->addRow(QStringLiteral("Name"), m_pName);
    pLeft->addWidget(pArea);
    const char* aszGroups[] = {"0 Pivot", "1", "2", "3"};
    for (std::size_t i = 0; i < 4; ++i)
    {
        auto* pGroup = new QGroupBox(QLatin1String(aszGroups[i]), this);
        auto* pForm = new QFormLayout(pGroup);
        // Pointers to the member slots let one loop create both boxes of a corner with the same
        // limits.
        for (QDoubleSpinBox** ppBox : {&m_apX[i], &m_apY[i]})
        {
            auto* pBox = new QDoubleSpinBox(pGroup);
            pBox->setDecimals(3);
            pBox->setRange(-100.0, 100.0);
            pBox->setSingleStep(0.001);
            *ppBox = pBox;
        }
        m_apX[i]->setObjectName(QStringLiteral("m_pX%1").arg(i));
        m_apY[i]->setObjectName(QStringLiteral("m_pY%1").arg(i));
        pForm->addRow(QStringLiteral("X"), m_apX[i]);
        pForm->addRow(QStringLiteral("Y"), m_apY[i]);
        pLeft->addWidget(pGroup);
    }
    pLeft->addStretch(1);
    pMain->addLayout(pLeft);

    auto* pRight = new QVBoxLayout;
    auto* pTools = new QFormLayout;
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName(QStringLiteral("m_pMode"));
    m_pMode->addItems({QStringLiteral("Vertical"), QStringLiteral("Box"), QStringLiteral("Free")});
    pTools->addRow(QStringLiteral("Edit mode"), m_pMode);
    m_pClampLabel = new QLabel(QStringLiteral("Clamp 0-1"), this);
    m_pClamp = new QCheckBox(this);
    m_pClamp->setObjectName(QStringLiteral("m_pClamp"));
    m_pClamp->setChecked(true);
    pTools->addRow(m_pClampLabel, m_pClamp);
    pRight->addLayout(pTools);
    m_pShowColor = new QRadioButton(QStringLiteral("Show color"), this);
    m_pShowColor->setChecked(true);
    m_pShowOpacity = new QRadioButton(QStringLiteral("Show opacity"), this);
    m_pShowAll = new QCheckBox(QStringLiteral("Show all areas"), this);
    pRight->addWidget(m_pShowColor);
    pRight->addWidget(m_pShowOpacity);
    pRight->addWidget(m_pShowAll);
    m_pwPreview = new CUVMeshWidget(this);
    m_pwPreview->setObjectName(QStringLiteral("m_pwPreview"));
    pRight->addWidget(m_pwPreview, 1);
    pMain->addLayout(pRight, 1);

    QWidget* pPrevious = m_pName;
    for (std::size_t i = 0; i < 4; ++i)
        for (QWidget* pNext : {static_cast<QWidget*>(m_apX[i]), static_cast<QWidget*>(m_apY[i])})
        {
            setTabOrder(pPrevious, pNext);
            pPrevious = pNext;
        }
    for (QWidget* pNext : {static_cast<QWidget*>(m_pMode), static_cast<QWidget*>(m_pClamp),
                           static_cast<QWidget*>(m_pShowColor), static_cast<QWidget*>(m_pShowOpacity)})
    {
        setTabOrder(pPrevious, pNext);
        pPrevious = pNext;
    }

    // The fields keep their natural height; the canvas takes what the width leaves.
    resize(sizeHint().expandedTo(QSize(620, 0)));

    connect(m_pName, &QLineEdit::editingFinished, this, qOverload<>(&CUVMeshDialog::ComputeFromUI));
    for (std::size_t i = 0; i < 4; ++i)
        for (QDoubleSpinBox* pBox : {m_apX[i], m_apY[i]})
            connect(pBox, &QDoubleSpinBox::valueChanged, this, qOverload<double>(&CUVMeshDialog::ComputeFromUI));
    connect(m_pMode, &QComboBox::currentIndexChanged, this, qOverload<int>(&CUVMeshDialog::ComputeFromUI));
    // clicked, unlike a spin box's valueChanged, fires only for the user, so EditArea can clear
    // the box without starting a recompute.
    connect(m_pClamp, &QCheckBox::clicked, this, qOverload<>(&CUVMeshDialog::ComputeFromUI));
    connect(m_pwPreview, &CUVMeshWidget::AreaTransformed, this, &CUVMeshDialog::UpdateUI);
    for (QAbstractButton* pButton : {static_cast<QAbstractButton*>(m_pShowColor), static_cast<QAbstractButton*>(m_pShowOpacity),
                                     static_cast<QAbstractButton*>(m_pShowAll)})
        connect(pButton, &QAbstractButton::clicked, this, &CUVMeshDialog::ChangeView);
}

bool CUVMeshDialog::LibraryStillShown() const
{
    // Compared, never followed: a closed tree's library may be gone.
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel* pModel = pApp != nullptr ? pApp->GetActiveTreeModel(false) : nullptr;
    return m_pAssets != nullptr && pModel != nullptr && pModel->GetAssets() == m_pAssets;
}

// Looks the material up by its id on each call, since its place in the library can change, and
// checks the area index against the current list. A non-null result therefore means that
// UVAreas[m_nArea] exists.
CAssets::SMaterial* CUVMeshDialog::Material() const
{
    if (!LibraryStillShown())
        return nullptr;
    const int nIndex = m_pAssets->FindMaterialIndex(m_nMaterialId);
    if (nIndex < 0 || nIndex >= int(m_pAssets->GetMaterials().size()))
        return nullptr;
    CAssets::SMaterial& material = m_pAssets->GetMaterials()[std::size_t(nIndex)];
    if (m_nArea < 0 || m_nArea >= int(material.UVAreas.size()))
        return nullptr;
    return &material;
}

// Loads the canvas first and then the fields from it, with m_bUpdating set; otherwise the first
// setValue would run ComputeFromUI and overwrite the remaining corners with the previous area's
// numbers. If the material or area can't be found, the dialog is not shown.
void CUVMeshDialog::EditArea(CAssets* pAssets, int nMaterialId, int nArea)
{
    m_pAssets = pAssets;
    m_nMaterialId = nMaterialId;
    m_nArea = nArea;
    CAssets::SMaterial* pMaterial = Material();
    if (pMaterial == nullptr)
        return;
    const CAssets::SUvArea& area = pMaterial->UVAreas[std::size_t(nArea)];
    m_bUpdating = true;
    m_pwPreview->SetMaterial(pMaterial, m_pShowOpacity->isChecked(), m_pShowAll->isChecked() ? nArea : -1);
    m_pwPreview->m_corners = {UvAreaDrag::SPoint{area.Corner0X, area.Corner0Y}, {area.Corner1X, area.Corner1Y},
                              {area.Corner2X, area.Corner2Y}, {area.Corner3X, area.Corner3Y}};
    m_pName->setText(QString::fromStdString(area.Name));
    // An area that already reaches outside the unit square switches clamping off; one inside
    // leaves the check box as it was.
    if (UvAreaDrag::LeavesUnitSquare(m_pwPreview->m_corners))
        m_pClamp->setChecked(false);
    for (std::size_t i = 0; i < 4; ++i)
    {
        m_apX[i]->setValue(m_pwPreview->m_corners[i].u);
        m_apY[i]->setValue(m_pwPreview->m_corners[i].v);
    }
    m_bUpdating = false;
    // Save only starts the timer here, so the undo flag set after it is still seen by the first
    // notice.
    Save();
    m_bSaveForUndo = true;
    showNormal();
    raise();
    activateWindow();
    setFocus();
    m_pwPreview->m_eMode = CUVMeshWidget::EditMode(m_pMode->currentIndex());
    m_pwPreview->m_bClamp = m_pClamp->isChecked();
    m_pwPreview->update();
    m_pwPreview->ResetView();
}

// Reads every field again, whichever one changed. Box mode greys out the clamp option and counts
// as unclamped, though the check mark stays for when another mode is chosen.
void CUVMeshDialog::ComputeFromUI()
{
    if (m_bUpdating)
        return;
    const bool bBox = m_pMode->currentIndex() == CUVMeshWidget::Box;
    m_pClamp->setEnabled(!bBox);
    m_pClampLabel->setEnabled(!bBox);
    const bool bClamp = m_pClamp->isEnabled() && m_pClamp->isChecked();
    // Narrowing a range can change a box's value and emit valueChanged, which would re-enter here
    // with only some ranges set. With clamping just switched on, an X of 1.3 becomes 1.0 at this
    // point, and the loop below then passes 1.0 to the canvas.
    m_bUpdating = true;
    for (std::size_t i = 0; i < 4; ++i)
        for (QDoubleSpinBox* pBox : {m_apX[i], m_apY[i]})
            pBox->setRange(bClamp ? 0.0 : -100.0, bClamp ? 1.0 : 100.0);
    m_bUpdating = false;
    for (std::size_t i = 0; i < 4; ++i)
        m_pwPreview->m_corners[i] = {float(m_apX[i]->value()), float(m_apY[i]->value())};
    m_pwPreview->m_eMode = CUVMeshWidget::EditMode(m_pMode->currentIndex());
    m_pwPreview->m_bClamp = bClamp;
    m_pwPreview->update();
    Save();
}

// The new value is ignored, as the boxes are read directly.
void CUVMeshDialog::ComputeFromUI(double)
{
    ComputeFromUI();
}

void CUVMeshDialog::ComputeFromUI(int)
{
    ComputeFromUI();
}

// The boxes round to three decimals, but Save takes the corners from the canvas: a corner dragged
// to 0.12345 shows as 0.123 and is stored unrounded. Without m_bUpdating the rounded value would
// come back through ComputeFromUI.
void CUVMeshDialog::UpdateUI()
{
    m_bUpdating = true;
    for (std::size_t i = 0; i < 4; ++i)
    {
        m_apX[i]->setValue(m_pwPreview->m_corners[i].u);
        m_apY[i]->setValue(m_pwPreview->m_corners[i].v);
    }
    m_bUpdating = false;
    Save();
}

// Finds the material anew before writing. When it is gone, closing is put off to the event loop,
// because Save can be running inside a signal of one of the dialog's own widgets.
void CUVMeshDialog::Save()
{
    CAssets::SMaterial* pMaterial = Material();
    if (pMaterial == nullptr)
    {
        // The material or the area went while the editor was open: nothing is left to write to.
        if (isVisible())
            QTimer::singleShot(0, this, &QDialog::close);
        return;
    }
    CAssets::SUvArea& area = pMaterial->UVAreas[std::size_t(m_nArea)];
    area.Name = m_pName->text().toStdString();
    const UvAreaDrag::Corners& c = m_pwPreview->m_corners;
    area.Corner0X = c[0].u, area.Corner0Y = c[0].v;
    area.Corner1X = c[1].u, area.Corner1Y = c[1].v;
    area.Corner2X = c[2].u, area.Corner2Y = c[2].v;
    area.Corner3X = c[3].u, area.Corner3Y = c[3].v;
    if (m_pTimer == nullptr)
    {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(true);
        m_pTimer->setInterval(1000);
        connect(m_pTimer, &QTimer::timeout, this, &CUVMeshDialog::EmitTimer);
    }
    // A running timer is not restarted, so a long drag still gives regular notices. Edits at 0,
    // 0.3 and 0.9 seconds share the notice at 1.0; one at 1.2 leads to the next at 2.2.
    if (!m_pTimer->isActive())
        m_pTimer->start();
}

// Clears the flag before emitting, so only one notice per EditArea asks for an undo step, even if
// a receiver causes another save.
void CUVMeshDialog::EmitTimer()
{
    const bool bSaveForUndo = m_bSaveForUndo;
    m_bSaveForUndo = false;
    emit UVAreaChanged(bSaveForUndo);
    m_pwPreview->update();
}

// Material() may be null here; the canvas then draws the area without a map.
void CUVMeshDialog::ChangeView()
{
    m_pwPreview->SetMaterial(Material(), m_pShowOpacity->isChecked(), m_pShowAll->isChecked() ? m_nArea : -1);
}

bool CUVMeshDialog::event(QEvent* pEvent)
{
    // Sends a waiting notice now, before the base class handles the loss of focus. The timer is
    // null until the first Save.
    if (GetCloseOnDeactivate() && pEvent->type() == QEvent::WindowDeactivate && m_pTimer != nullptr
        && m_pTimer->isActive())
    {
        m_pTimer->stop();
        EmitTimer();
    }
    return CClickAwayDialog::event(pEvent);
}
