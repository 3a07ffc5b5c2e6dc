#include "gui/assets/CAssetAddRemoveDialog.h"

#include "assets/UniqueAssetName.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/kit/KeepWidgetOnScreen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

QPushButton* MakeButton(QWidget* pParent, const char* pszName, const QString& strText, const QString& strTip,
                        const QString& strIcon)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setObjectName(QString::fromLatin1(pszName));
    pButton->setToolTip(strTip);
    if (!strIcon.isEmpty())
        pButton->setIcon(CSVGIconEngine::Icon(strIcon));
    return pButton;
}

QToolButton* MakeToolButton(QWidget* pParent, const char* pszName, const QString& strTip, const QString& strIcon)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(QString::fromLatin1(pszName));
    pButton->setToolTip(strTip);
    pButton->setIcon(CSVGIconEngine::Icon(strIcon));
    return pButton;
}

} // namespace

CAssetAddRemoveDialog::CAssetAddRemoveDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("AssetAddRemove"));
    setWindowTitle(tr("Add/Remove Assets"));
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    resize(490, 336);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setSizeGripEnabled(true);
    SetCloseOnDeactivate(false);

    auto* pOuter = new QVBoxLayout(this);
    pOuter->setSpacing(4);
    pOuter->setContentsMargins(4, 4, 4, 4);
    auto* pGroup = new QGroupBox(this);
    pOuter->addWidget(pGroup);
    auto* pGroupLayout = new QHBoxLayout(pGroup);
    pGroupLayout->setSpacing(4);
    pGroupLayout->setContentsMargins(0, 4, 4, 4);
    auto* pColumn = new QVBoxLayout;
    pColumn->setSpacing(5);
    m_pwAdd = MakeButton(pGroup, "m_pwAdd", tr("Add new"), tr("Add new asset"), QStringLiteral("plus-square"));
    m_pwDuplicate = MakeButton(pGroup, "m_pwDuplicate", tr("Duplicate"), tr("Duplicate selected"), QStringLiteral("copy"));
    m_pwRename = MakeButton(pGroup, "m_pwRename", tr("Rename"), tr("Rename selected"), QStringLiteral("pencil"));
    m_pwMoveUp = MakeToolButton(pGroup, "m_pwMoveUp", tr("Move up"), QStringLiteral("arrow-up"));
    m_pwMoveDown = MakeToolButton(pGroup, "m_pwMoveDown", tr("Move down"), QStringLiteral("arrow-down"));
    m_pwRemove = MakeButton(pGroup, "m_pwRemove", tr("Remove"), tr("Remove selected assets"), QStringLiteral("x"));
    pColumn->addWidget(m_pwAdd);
    pColumn->addWidget(m_pwDuplicate);
    pColumn->addWidget(m_pwRename);
    auto* pMoves = new QHBoxLayout;
    pMoves->setSpacing(4);
    pMoves->addWidget(m_pwMoveUp);
    pMoves->addWidget(m_pwMoveDown);
    pColumn->addLayout(pMoves);
    pColumn->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pColumn->addWidget(m_pwRemove);
    pGroupLayout->addLayout(pColumn);
    m_pwList = new QListWidget(pGroup);
    m_pwList->setObjectName(QStringLiteral("m_pwList"));
    m_pwList->setFocusPolicy(Qt::StrongFocus);
    m_pwList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pGroupLayout->addWidget(m_pwList, 1);

    auto* pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("buttons"));
    pButtons->setSpacing(4);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pOkButton = MakeButton(this, "okButton", tr("OK"), QString(), QString());
    m_pOkButton->setDefault(true);
    auto* pCancel = MakeButton(this, "cancelButton", tr("Cancel"), QString(), QString());
    pButtons->addWidget(m_pOkButton);
    pButtons->addWidget(pCancel);
    pOuter->addLayout(pButtons);

    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pwAdd, &QPushButton::clicked, this, &CAssetAddRemoveDialog::Add);
    connect(m_pwRename, &QPushButton::clicked, this, &CAssetAddRemoveDialog::Rename);
    connect(m_pwRemove, &QPushButton::clicked, this, &CAssetAddRemoveDialog::Remove);
    connect(m_pwDuplicate, &QPushButton::clicked, this, &CAssetAddRemoveDialog::Duplicate);
    connect(m_pwMoveUp, &QToolButton::clicked, this, &CAssetAddRemoveDialog::MoveUp);
    connect(m_pwMoveDown, &QToolButton::clicked, this, &CAssetAddRemoveDialog::MoveDown);
    connect(m_pwList, &QListWidget::itemChanged, this, &CAssetAddRemoveDialog::ItemChanged);
    connect(m_pwList, &QListWidget::itemSelectionChanged, this, &CAssetAddRemoveDialog::SelectionChanged);
}

CAssetAddRemoveDialog::~CAssetAddRemoveDialog() = default;

void CAssetAddRemoveDialog::SetAssetKind(int nKind, const QString& strNewName, const QString& strTitle)
{
    m_nAssetKind = nKind;
    m_strNewName = strNewName.toStdString();
    setWindowTitle(strTitle);
}

std::string CAssetAddRemoveDialog::MakeUniqueName(const std::string& strName) const
{
    return UniqueAssetName::Make(strName, m_vEntries);
}

void CAssetAddRemoveDialog::RefillList()
{
    int nSelected = -1;
    for (int i = 0; i < m_pwList->count() && nSelected < 0; ++i)
        if (m_pwList->item(i)->isSelected())
            nSelected = i;
    m_bUpdating = true;
    m_pwList->clear();
    for (int j = 0; j < int(m_vEntries.size()); ++j)
    {
        auto* pItem = new QListWidgetItem(QString::fromStdString(m_vEntries[std::size_t(j)].Name), m_pwList);
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
        pItem->setData(Qt::UserRole, j);
        if (j == nSelected)
        {
            pItem->setSelected(true);
            m_pwList->setCurrentItem(pItem);
        }
    }
    m_bUpdating = false;
}

void CAssetAddRemoveDialog::EditRow(int nRow)
{
    m_pwList->setFocus();
    QListWidgetItem* pItem = m_pwList->item(nRow);
    if (pItem == nullptr)
        return;
    m_pwList->clearSelection();
    m_pwList->setCurrentItem(pItem);
    pItem->setSelected(true);
    m_pwList->scrollToItem(pItem);
    m_pwList->editItem(pItem);
}

void CAssetAddRemoveDialog::Add()
{
    if (m_bUpdating)
        return;
    m_vEntries.push_back({MakeUniqueName(m_strNewName), -1, -1});
    RefillList();
    EditRow(int(m_vEntries.size()) - 1);
}

void CAssetAddRemoveDialog::Duplicate()
{
    if (m_bUpdating)
        return;
    const QList<QListWidgetItem*> apSelected = m_pwList->selectedItems();
    if (apSelected.isEmpty())
        return;
    const int a = apSelected.front()->data(Qt::UserRole).toInt();
    if (a < 0 || a >= int(m_vEntries.size()))
        return;
    const SAssetEntry& source = m_vEntries[std::size_t(a)];
    // A duplicate of a new duplicate copies the same library record.
    SAssetEntry copy{MakeUniqueName(source.Name + " Copy"), -1, source.ID >= 0 ? source.ID : source.SourceID};
    m_vEntries.insert(m_vEntries.begin() + a + 1, copy);
    RefillList();
    EditRow(a + 1);
}

void CAssetAddRemoveDialog::Rename()
{
    if (m_bUpdating)
        return;
    const QList<QListWidgetItem*> apSelected = m_pwList->selectedItems();
    if (!apSelected.isEmpty())
        m_pwList->editItem(apSelected.front());
}

void CAssetAddRemoveDialog::ItemChanged(QListWidgetItem* pItem)
{
    if (m_bUpdating || pItem == nullptr)
        return;
    const int j = pItem->data(Qt::UserRole).toInt();
    if (j < 0 || j >= int(m_vEntries.size()))
        return;
    // Empty and repeated names are the user's to choose.
    m_vEntries[std::size_t(j)].Name = pItem->text().toStdString();
    RefillList();
    m_pwList->setFocus();
}

void CAssetAddRemoveDialog::Remove()
{
    if (m_bUpdating)
        return;
    for (int i = m_pwList->count() - 1; i >= 0; --i)
        if (m_pwList->item(i)->isSelected() && i < int(m_vEntries.size()))
            m_vEntries.erase(m_vEntries.begin() + i);
    RefillList();
    m_pOkButton->setFocus();
}

void CAssetAddRemoveDialog::MoveUp()
{
    MoveSelected(-1);
}

void CAssetAddRemoveDialog::MoveDown()
{
    MoveSelected(1);
}

void CAssetAddRemoveDialog::MoveSelected(int nStep)
{
    if (m_bUpdating)
        return;
    // The rows' selection as it stood before the move; a selected block moves by one row.
    const int nRows = std::min(m_pwList->count(), int(m_vEntries.size()));
    std::vector<bool> vSelected(static_cast<std::size_t>(nRows), false);
    for (int i = 0; i < nRows; ++i)
        vSelected[std::size_t(i)] = m_pwList->item(i)->isSelected();
    std::vector<int> vMoved;
    const int nFirst = nStep < 0 ? 1 : nRows - 2;
    for (int i = nFirst; i >= 0 && i < nRows; i -= nStep)
    {
        if (!vSelected[std::size_t(i)])
            continue;
        std::swap(m_vEntries[std::size_t(i)], m_vEntries[std::size_t(i + nStep)]);
        vMoved.push_back(i + nStep);
    }
    RefillList();
    m_pwList->clearSelection();
    for (int nRow : vMoved)
        m_pwList->item(nRow)->setSelected(true);
    m_pOkButton->setFocus();
}

void CAssetAddRemoveDialog::UpdateButtons()
{
    const bool bAny = !m_pwList->selectedItems().isEmpty();
    m_pwRemove->setEnabled(bAny);
    m_pwRename->setEnabled(bAny);
    m_pwMoveUp->setEnabled(bAny);
    m_pwMoveDown->setEnabled(bAny);
}

void CAssetAddRemoveDialog::SelectionChanged()
{
    if (m_bUpdating)
        return;
    UpdateButtons();
    if (m_pwList->selectedItems().isEmpty())
    {
        m_pwList->setCurrentItem(nullptr);
        return;
    }
    const int nRow = m_pwList->currentRow();
    if (nRow < 0 || nRow >= int(m_vEntries.size()))
        return;
    const SAssetEntry& entry = m_vEntries[std::size_t(nRow)];
    // The pane shows the record live while the dialog stays open; a new row has none to show.
    const int nValue = entry.ID != -1 ? entry.ID : entry.SourceID;
    if (nValue >= 0)
        if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
            pHost->ShowAssetInPane(m_nAssetKind, nValue);
}

void CAssetAddRemoveDialog::showEvent(QShowEvent* pEvent)
{
    if (!m_ptRequested.isNull())
    {
        move(m_ptRequested);
        KeepWidgetOnScreen(this);
    }
    RefillList();
    m_pwList->setCurrentItem(nullptr);
    if (!m_bUpdating)
        UpdateButtons();
    CClickAwayDialog::showEvent(pEvent);
}

void CAssetAddRemoveDialog::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape)
    {
        reject();
        return;
    }
    CClickAwayDialog::keyPressEvent(pEvent);
}
