/*
 * Gives the asset panes their common top row and the work behind it: choosing, adding, removing,
 * copying, duplicating, dragging and dropping records. This class handles rows, undo steps and
 * notifications, and reaches the actual record type through methods such as AddRecord,
 * CopySettings and ShowRecord. SetModel supplies the model and its library; UpdateGUI then refills
 * the name combo and sets m_nCurrent, the row the other methods work on. While it does so
 * m_bUpdating is up, which makes the slots ignore the signals of the widgets being filled. Changes
 * to the library take their undo step first and tell the model afterwards.
 */
#include "gui/assets/CAssetPane.h"

#include "assets/CAssets.h"
#include "framework/ZelSysApp.h"
#include "gui/assets/CAssetAddRemoveDialog.h"
#include "gui/kit/CMenuToolButton.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"

#include <QAction>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <set>

namespace
{

void AppendLittleEndian(QByteArray& bytes, int nValue)
{
    // Shifting an unsigned value makes the byte order independent of the machine: 258 is written
    // as 2, 1, 0, 0, and -1 as four bytes of 255.
    const auto uValue = static_cast<std::uint32_t>(nValue);
    for (int nShift = 0; nShift < 32; nShift += 8)
        bytes.append(char((uValue >> nShift) & 0xffu));
}

QPushButton* MakeIconButton(QWidget* pParent, const char* pszName, const char* pszIcon, const char* pszTip)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(QString::fromLatin1(pszName));
    pButton->setIcon(CSVGIconEngine::Icon(QString::fromLatin1(pszIcon)));
    pButton->setToolTip(QString::fromUtf8(pszTip));
    return pButton;
}

} // namespace

CAssetPane::CAssetPane(const SAssetPaneKind& kind, QWidget* pParent) : QWidget(pParent), m_kind(kind)
{
    setObjectName(QString::fromLatin1(kind.m_pszPlural));
    setMinimumSize(kind.m_minimumSize);
    // Panes without a file filter refuse every drop in dragEnterEvent.
    setAcceptDrops(true);

    m_pwDrag = MakeIconButton(this, "m_pwDrag", "hand-thin", kind.m_pszDragTip);
    m_pwDrag->setCursor(Qt::OpenHandCursor);
    m_pwNameCombo = new CNoWheelComboBox(this);
    m_pwNameCombo->setObjectName(QStringLiteral("m_pwNameCombo"));
    m_pwNameCombo->setToolTip(QString::fromUtf8(kind.m_pszComboTip));
    m_pwNameCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pwAddRemove = MakeIconButton(this, "m_pwAddRemove", "plus-minus", kind.m_pszAddRemoveTip);
    m_pwAddSpecial = MakeIconButton(this, "m_pwAddSpecial", "add-special", kind.m_pszAddSpecialTip);
    m_pwCopyPaste = new CMenuToolButton(this);
    m_pwCopyPaste->setObjectName(QStringLiteral("m_pwCopyPaste"));
    m_pwCopyPaste->setPopupMode(QToolButton::InstantPopup);
    m_pwCopyPaste->setIcon(CSVGIconEngine::Icon(QStringLiteral("clipboard")));
    m_pwCopyPaste->setToolTip(tr("Copy/Paste menu."));

    m_pTopRow = new QHBoxLayout;
    m_pTopRow->setSpacing(4);
    m_pTopRow->addWidget(m_pwDrag);
    m_pTopRow->addWidget(m_pwNameCombo, 1);
    m_pTopRow->addWidget(m_pwAddRemove);
    m_pTopRow->addWidget(m_pwAddSpecial);
    m_pTopRow->addWidget(m_pwCopyPaste);

    auto* pMenu = new QMenu(m_pwCopyPaste);
    // The position in this array goes into the action's data, and slotCopyPaste switches on it.
    // Both arrays, the loop's count and the switch must therefore stay in step.
    const char* apszActions[] = {"Copy", "Paste", "Paste new", "Duplicate"};
    QAction** appActions[] = {&m_pCopy, &m_pPaste, &m_pPasteNew, &m_pDuplicate};
    for (int i = 0; i < 4; ++i)
    {
        QAction* pAction = pMenu->addAction(tr(apszActions[i]));
        pAction->setData(i);
        connect(pAction, &QAction::triggered, this, &CAssetPane::slotCopyPaste);
        *appActions[i] = pAction;
    }
    m_pwCopyPaste->setMenu(pMenu);

    // A drag has to start while the mouse button is held, hence pressed and not clicked.
    connect(m_pwDrag, &QPushButton::pressed, this, &CAssetPane::Drag);
    connect(m_pwNameCombo, &QComboBox::currentIndexChanged, this, &CAssetPane::NameComboChange);
    connect(m_pwAddRemove, &QPushButton::clicked, this, &CAssetPane::AddRemove);
    connect(m_pwAddSpecial, &QPushButton::clicked, this, &CAssetPane::AddSpecial);
}

CAssetPane::~CAssetPane() = default;

void CAssetPane::SetModel(CTreeModel* pModel)
{
    m_pModel = pModel;
    // Without a model the library pointer is null too, and UpdateGUI disables the whole pane.
    m_pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    UpdateGUI();
}

void CAssetPane::UpdateGUI()
{
    // Clearing and filling the combo emits currentIndexChanged. With the flag up NameComboChange
    // ignores it, and CanEditCurrent refuses edits.
    m_bUpdating = true;
    setEnabled(m_pAssets != nullptr);
    const int nCount = m_pAssets != nullptr ? RecordCount() : 0;
    if (m_pAssets != nullptr)
    {
        // The search goes through all nested children, the popup menu included, so the controls
        // that can make a first record are enabled again below. Anything ShowRecord wants disabled
        // must be disabled there, since it runs after this loop.
        for (QWidget* pChild : findChildren<QWidget*>())
            pChild->setEnabled(nCount > 0);
        m_pwAddRemove->setEnabled(true);
        m_pwAddSpecial->setEnabled(true);
        m_pwCopyPaste->setEnabled(true);
        m_pwCopyPaste->menu()->setEnabled(true);
    }
    m_pCopy->setEnabled(nCount > 0);
    // Paste overwrites the current record and so needs one; Paste new needs only a library to add
    // to.
    m_pPaste->setEnabled(m_bClipboardFull && nCount > 0);
    m_pPasteNew->setEnabled(m_bClipboardFull && m_pAssets != nullptr);
    m_pDuplicate->setEnabled(nCount > 0);
    if (nCount > 0)
    {
        // Read before clear() loses it. The row is kept by number: if the last of five records
        // goes, row 4 is no longer below the count of 4 and row 0 becomes current.
        int nRow = m_pwNameCombo->currentIndex();
        m_pwNameCombo->clear();
        for (int i = 0; i < nCount; ++i)
            m_pwNameCombo->addItem(QString::fromStdString(RecordName(i)));
        if (nRow < 0 || nRow >= nCount)
            nRow = 0;
        m_pwNameCombo->setCurrentIndex(nRow);
        m_nCurrent = nRow;
        ShowRecord(nRow);
    }
    else
    {
        m_pwNameCombo->clear();
        m_pwNameCombo->addItem(tr(m_kind.m_pszEmptyRow));
        m_pwNameCombo->setCurrentIndex(0);
        // The combo stands on row 0, its placeholder text, but -1 is what tells the other methods
        // that there is no record.
        m_nCurrent = -1;
        ShowNoRecord();
    }
    m_bUpdating = false;
}

void CAssetPane::SelectRecord(int nIndex)
{
    if (m_pAssets == nullptr || nIndex < 0 || nIndex >= RecordCount())
        return;
    // The change of row runs NameComboChange, which normally sets m_nCurrent and refills the pane.
    // The test below does that work when the signal was ignored or the combo already stood on the
    // row.
    if (m_pwNameCombo->currentIndex() != nIndex)
        m_pwNameCombo->setCurrentIndex(nIndex);
    if (m_nCurrent != nIndex)
    {
        m_nCurrent = nIndex;
        UpdateGUI();
    }
}

void CAssetPane::NameComboChange(int nRow)
{
    if (m_bUpdating || nRow == m_nCurrent)
        return;
    m_nCurrent = nRow;
    UpdateGUI();
}

bool CAssetPane::CanEditCurrent()
{
    if (m_bUpdating)
        return false;
    if (m_pAssets != nullptr && m_nCurrent >= 0 && m_nCurrent < RecordCount())
        return true;
    // The pane is out of step with the library, for instance because the record was removed
    // elsewhere. The refill puts m_nCurrent right, and this edit is dropped.
    UpdateGUI();
    return false;
}

QLabel* CAssetPane::MakeFormLabel(const QString& strText, QWidget* pParent, const QString& strTip,
                                  Qt::Alignment eAlignment)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setAlignment(eAlignment);
    pLabel->setToolTip(strTip);
    return pLabel;
}

void CAssetPane::RecordUndo(const QString& strLabel)
{
    // Callers take the step before they write, since it must hold the state that undo returns to.
    // Without an application or a library no step is taken.
    if (ZelSysApp* pApp = ZelSysApp::Get(); pApp != nullptr && m_pAssets != nullptr)
    {
        pApp->AddUndo(m_pAssets, strLabel, false);
        // The step closes at the next idle step; edits that tell the model nothing would
        // otherwise join it with whatever the user does next.
        pApp->RequestIdle(1.0f);
    }
}

void CAssetPane::RequestRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CAssetPane::AttachPanes()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AttachPanesToActiveModel();
}

void CAssetPane::FinishAddition(int nIndex)
{
    // Ids must lead to the right rows before the pane and the model look records up again.
    m_pAssets->RebuildIndexMaps();
    // The new record becomes current by its row; no events are processed inside the slot.
    UpdateGUI();
    // The combo has a row for the new record only after the refill above, so this can't come
    // earlier.
    SelectRecord(nIndex);
    NotifyModel();
    AttachPanes();
}

void CAssetPane::slotCopyPaste(bool /*bChecked*/)
{
    // The slot learns which entry was chosen from its sender; called directly, it has none and
    // does nothing.
    auto* pAction = qobject_cast<QAction*>(sender());
    if (m_bUpdating || pAction == nullptr || m_pAssets == nullptr)
        return;
    const int nCount = RecordCount();
    const bool bCurrent = m_nCurrent >= 0 && m_nCurrent < nCount;
    switch (pAction->data().toInt())
    {
    case 0:
        if (!bCurrent)
            break;
        CopyToClipboard(m_nCurrent);
        // The refill that follows reads this flag and enables Paste and Paste new.
        m_bClipboardFull = true;
        UpdateGUI();
        break;
    case 1:
        if (!bCurrent || !m_bClipboardFull)
            break;
        RecordUndo(tr(m_kind.m_pszPasteUndo));
        PasteClipboard(m_nCurrent);
        NotifyModel();
        AttachPanes();
        break;
    case 2:
        if (!m_bClipboardFull)
            break;
        RecordUndo(tr(m_kind.m_pszPasteUndo));
        FinishAddition(AddFromClipboard());
        break;
    case 3:
    {
        if (!bCurrent)
            break;
        RecordUndo(tr(m_kind.m_pszDuplicateUndo));
        const int nSource = m_nCurrent;
        // Duplicating copies from record to record and leaves the clipboard alone, so what was
        // copied before can still be pasted.
        const int nNew = AddRecord(RecordName(nSource));
        CopySettings(nSource, nNew);
        FinishAddition(nNew);
        break;
    }
    default:
        break;
    }
}

void CAssetPane::AddRemove()
{
    m_pwAddRemove->setDown(false);
    if (m_bUpdating || m_pAssets == nullptr)
        return;
    // The main window, also while the pane's dock floats.
    QWidget* pOwner = window();
    // The loop does not stop at the first match, so the outermost main window wins. window() alone
    // would give the floating dock.
    for (QWidget* pAncestor = parentWidget(); pAncestor != nullptr; pAncestor = pAncestor->parentWidget())
        if (qobject_cast<QMainWindow*>(pAncestor) != nullptr)
            pOwner = pAncestor;
    CAssetAddRemoveDialog dialog(pOwner);
    dialog.m_ptRequested = m_pwAddRemove->mapToGlobal(m_pwAddRemove->rect().bottomLeft()) + QPoint(0, 50);
    dialog.SetAssetKind(m_kind.m_nKind, tr(m_kind.m_pszSingular), tr(m_kind.m_pszPlural));
    // The dialog works on this list; the library stays untouched until the dialog is accepted.
    for (int i = 0; i < RecordCount(); ++i)
        dialog.m_vEntries.push_back({RecordName(i), RecordId(i), -1});
    // Remembered by id, because the dialog can change which row the record has.
    const int nPreviousId = m_nCurrent >= 0 && m_nCurrent < RecordCount() ? RecordId(m_nCurrent) : -1;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The library may have gone with its tree while the dialog was open.
    if (m_pAssets == nullptr)
        return;
    ApplyEntries(dialog.m_vEntries, nPreviousId);
}

// Makes the library match the list in stages: add, remove, reorder and rename, then refill. With
// records A (id 1) and B (id 2) and the entries B and a new C, C is added and gets, say, id 3, A
// is removed, and the rows end as B, C.
void CAssetPane::ApplyEntries(std::vector<SAssetEntry>& vEntries, int nPreviousId)
{
    const QString strLabel = tr(m_kind.m_pszDialogUndo);
    RecordUndo(strLabel);
    std::set<int> setKept;
    for (const SAssetEntry& entry : vEntries)
        setKept.insert(entry.ID);
    // A record that goes is cleared from whatever chose it, which the same step must bring back.
    for (int i = 0; i < RecordCount(); ++i)
    {
        if (!setKept.contains(RecordId(i)))
        {
            if (m_pModel != nullptr)
                m_pModel->AddAssetChoicesUndo(strLabel);
            break;
        }
    }
    // New records first, filled from their sources before any source can be removed.
    int nFirstNewId = -1;
    for (SAssetEntry& entry : vEntries)
    {
        if (entry.ID == -1)
        {
            const int nNew = AddRecord(entry.Name);
            // The id goes back into the entry, so that the removal below spares the new record and
            // the ordering finds it.
            entry.ID = RecordId(nNew);
            if (nFirstNewId == -1)
                nFirstNewId = entry.ID;
            if (entry.SourceID >= 0)
                if (const int nSource = FindRecord(entry.SourceID); nSource >= 0)
                    CopySettings(nSource, nNew);
        }
        setKept.insert(entry.ID);
    }
    // After a removal the next record has moved into row i, so i advances only past a record that
    // is kept.
    for (int i = 0; i < RecordCount();)
    {
        if (setKept.contains(RecordId(i)))
            ++i;
        else
            RemoveRecord(i);
    }
    // Rows before i are already final, so the search starts after i. To turn ids 5, 7, 9 into 9,
    // 5, 7, row 0 swaps with row 2 (9, 7, 5), then row 1 with row 2 (9, 5, 7).
    for (int i = 0; i < int(vEntries.size()) && i < RecordCount(); ++i)
    {
        const SAssetEntry& entry = vEntries[std::size_t(i)];
        if (RecordId(i) != entry.ID)
            for (int j = i + 1; j < RecordCount(); ++j)
                if (RecordId(j) == entry.ID)
                {
                    SwapRecords(i, j);
                    break;
                }
        // Done for each row, swapped or not, which is how a new name for an existing record takes
        // effect.
        SetRecordName(i, entry.Name);
    }
    m_pAssets->RebuildIndexMaps();
    UpdateGUI();
    // The first new record becomes current, or else the one that was current before. If that one
    // was removed, the row UpdateGUI settled on stays.
    int nCurrent = FindRecord(nFirstNewId);
    if (nCurrent < 0)
        nCurrent = FindRecord(nPreviousId);
    if (nCurrent >= 0)
        SelectRecord(nCurrent);
    AttachPanes();
    NotifyModel();
}

void CAssetPane::EndScroll()
{
    // Ends the drag that a start-scroll slot opened; after this a change takes its own undo step
    // again.
    m_bSpinning = false;
}

// Twelve bytes, four for each value; whoever reads the drop must take them in this order.
QByteArray CAssetPane::DragPayload(int nKind, int nIndex, int nId)
{
    QByteArray bytes;
    AppendLittleEndian(bytes, nKind);
    AppendLittleEndian(bytes, nIndex);
    AppendLittleEndian(bytes, nId);
    return bytes;
}

QMimeData* CAssetPane::MakeDragData() const
{
    auto* pData = new QMimeData;
    const int nId = m_pAssets != nullptr && m_nCurrent >= 0 && m_nCurrent < RecordCount() ? RecordId(m_nCurrent) : -1;
    pData->setData(QString::fromLatin1(m_kind.m_pszDragFormat), DragPayload(m_kind.m_nKind, DragIndex(), nId));
    return pData;
}

void CAssetPane::Drag()
{
    if (m_bUpdating)
        return;
    // The drag takes over the mouse, so the button may never see its release and would stay drawn
    // as pressed.
    m_pwDrag->setDown(false);
    if (m_pAssets == nullptr || m_nCurrent < 0 || m_nCurrent >= RecordCount())
        return;
    auto* pDrag = new QDrag(this);
    ZelSysApp* pApp = ZelSysApp::Get();
    const QPixmap cursor(pApp != nullptr ? pApp->GetAppDirectory() + QStringLiteral("/../app_data/Cursors/dragdrop_true.png")
                                         : QString());
    if (!cursor.isNull())
        pDrag->setDragCursor(cursor, Qt::CopyAction);
    // The drag object takes ownership of the data.
    pDrag->setMimeData(MakeDragData());
    pDrag->exec(Qt::MoveAction);
}

bool CAssetPane::IsFileAccepted(const QString& strPath, const QString& strFilter)
{
    // lastIndexOf gives -1 for a separator that is absent, so a bare file name starts at 0.
    // Cutting the folder off first keeps its dots out: "a.b/tree" leaves "tree", which has no
    // extension and is refused.
    const QString strFile = strPath.mid(int(std::max(strPath.lastIndexOf('/'), strPath.lastIndexOf('\\'))) + 1);
    const int nDot = strFile.lastIndexOf('.');
    if (nDot < 0 || nDot + 1 >= strFile.size())
        return false;
    const QString strExtension = strFile.mid(nDot + 1).toLower();
    // Picks the extensions out of the dialog filter: "(*.avm *.obj)" yields avm and obj. "*.*"
    // doesn't match, so an "All files" entry does not let every drop in. Both sides are compared
    // in lower case, so "OAK.OBJ" passes.
    static const QRegularExpression kPattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    for (auto it = kPattern.globalMatch(strFilter); it.hasNext();)
        if (it.next().captured(1).toLower() == strExtension)
            return true;
    return false;
}

std::string CAssetPane::RecordNameFromPath(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of("/\\");
    std::string strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
    // Only the last extension goes: "meshes/oak.leaf.obj" becomes "oak.leaf". A name without a dot
    // stays whole.
    const std::size_t nDot = strName.rfind('.');
    if (nDot != std::string::npos)
        strName.resize(nDot);
    return strName;
}

QString CAssetPane::FolderOfPath(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of("/\\");
    // The separator is kept, so "C:/oak.obj" gives "C:/". A bare file name has no folder and gives
    // an empty string.
    return nSlash == std::string::npos ? QString() : QString::fromStdString(strPath.substr(0, nSlash + 1));
}

bool CAssetPane::AddFiles(const QStringList& astrPaths)
{
    if (m_pAssets == nullptr)
        return false;
    // Also marks whether anything was added yet: the undo step is taken just before the first
    // usable path, so one step covers all the files and a list without any takes none.
    int nLast = -1;
    for (const QString& strPath : astrPaths)
    {
        if (strPath.isEmpty())
            continue;
        if (nLast < 0)
            RecordUndo(tr(m_kind.m_pszAddUndo));
        nLast = AddFromFile(strPath.toStdString());
    }
    if (nLast < 0)
        return false;
    // Runs once, after the last file, so the maps, the pane and the model are brought up to date a
    // single time and the last record becomes current.
    FinishAddition(nLast);
    return true;
}

void CAssetPane::AddSpecial()
{
    m_pwAddSpecial->setDown(false);
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost == nullptr || m_pAssets == nullptr)
        return;
    AddFiles(pHost->GetOpenFileNames(this, tr(m_kind.m_pszOpenCaption), FileFilter(), QString()));
}

void CAssetPane::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    const QString strFilter = FileFilter();
    // Returning without accepting refuses the drag, and Qt then delivers no drop here.
    if (m_pAssets == nullptr || strFilter.isEmpty() || pData == nullptr || !pData->hasUrls())
        return;
    // One file of another type refuses the whole drag.
    for (const QUrl& url : pData->urls())
        if (!IsFileAccepted(url.toLocalFile(), strFilter))
            return;
    pEvent->acceptProposedAction();
}

void CAssetPane::dropEvent(QDropEvent* pEvent)
{
    QStringList astrPaths;
    const QString strFilter = FileFilter();
    // Each path is checked against the filter again, so that only supported files become records.
    // If none is left, AddFiles changes nothing.
    if (const QMimeData* pData = pEvent->mimeData(); pData != nullptr && !strFilter.isEmpty())
        for (const QUrl& url : pData->urls())
            if (IsFileAccepted(url.toLocalFile(), strFilter))
                astrPaths.append(url.toLocalFile());
    AddFiles(astrPaths);
    pEvent->acceptProposedAction();
    RequestRedraw();
}
