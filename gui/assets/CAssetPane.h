#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class CAssets;
class CMenuToolButton;
class CNoWheelComboBox;
class CTreeModel;
class QAction;
class QHBoxLayout;
class QLabel;
class QMimeData;
class QPushButton;
struct SAssetEntry;

// What tells one asset pane from another: its kind code, drag format, texts and undo labels.
struct SAssetPaneKind
{
    int m_nKind = 0;
    const char* m_pszDragFormat = "";
    // The dock title and the pane's object name until the main window renames it.
    const char* m_pszPlural = "";
    QSize m_minimumSize;
    const char* m_pszEmptyRow = "";
    // Default name of new rows in the add/remove dialog.
    const char* m_pszSingular = "";
    const char* m_pszPasteUndo = "";
    const char* m_pszDuplicateUndo = "";
    const char* m_pszDialogUndo = "";
    const char* m_pszAddUndo = "";
    const char* m_pszOpenCaption = "";
    const char* m_pszDragTip = "";
    const char* m_pszComboTip = "";
    const char* m_pszAddRemoveTip = "";
    const char* m_pszAddSpecialTip = "";
};

// The pattern every asset pane follows: a top row (drag handle, name combo, add/remove, add from
// file, copy/paste menu) over the settings of one current record of the active tree's library.
// The pane keeps only the index of the current record and reaches it through the library on each
// use; every change records an undo snapshot of the library first and tells the model after.
class CAssetPane : public QWidget
{
    Q_OBJECT

public:
    CAssetPane(const SAssetPaneKind& kind, QWidget* pParent);
    ~CAssetPane() override;

    // The model's library, or none; then the pane refills.
    void SetModel(CTreeModel* pModel);
    void UpdateGUI();
    CAssets* GetAssets() const { return m_pAssets; }
    int GetCurrent() const { return m_nCurrent; }
    int GetKind() const { return m_kind.m_nKind; }
    // Makes the record at the index current, as choosing its row does.
    void SelectRecord(int nIndex);
    // The library index of the record with the id; -1 when none.
    virtual int FindRecord(int nId) const = 0;

    // The 12 bytes of an asset drag: kind code, list index and id, each 32-bit little-endian.
    static QByteArray DragPayload(int nKind, int nIndex, int nId);
    // The drag the handle starts with: the kind's format holding the payload of the current record.
    QMimeData* MakeDragData() const;
    // A file counts when its lower-cased extension is one of the filter's "*.ext" patterns.
    static bool IsFileAccepted(const QString& strPath, const QString& strFilter);
    // The file name without its folder and without the text from its last '.' on.
    static std::string RecordNameFromPath(const std::string& strPath);
    // The folder part of a path up to and including its last '/' or '\'; empty without either.
    static QString FolderOfPath(const std::string& strPath);
    // A form label, right-aligned and vertically centred.
    static QLabel* MakeFormLabel(const QString& strText, QWidget* pParent, const QString& strTip = QString(),
                                 Qt::Alignment eAlignment = Qt::AlignRight | Qt::AlignVCenter);
    // Adds one record per non-empty path, as one undo step; false when none was added.
    bool AddFiles(const QStringList& astrPaths);

public slots:
    void NameComboChange(int nRow);
    virtual void AddSpecial();
    void AddRemove();
    void slotCopyPaste(bool bChecked);
    void EndScroll();
    void Drag();

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

    // The records of the pane's kind in the library.
    virtual int RecordCount() const = 0;
    virtual std::string RecordName(int nIndex) const = 0;
    virtual int RecordId(int nIndex) const = 0;
    virtual void SetRecordName(int nIndex, const std::string& strName) = 0;
    // A new record with the name made unique; its index.
    virtual int AddRecord(const std::string& strName) = 0;
    virtual void RemoveRecord(int nIndex) = 0;
    virtual void SwapRecords(int nFirst, int nSecond) = 0;
    // The target takes every setting of the source but its id and name, and loads its own image.
    virtual void CopySettings(int nSource, int nTarget) = 0;
    virtual void CopyToClipboard(int nIndex) = 0;
    // The target takes the clipboard's settings, keeping its id and name.
    virtual void PasteClipboard(int nTarget) = 0;
    // A new record from the clipboard, named after it; its index.
    virtual int AddFromClipboard() = 0;
    // A new record for an image file; its index.
    virtual int AddFromFile(const std::string& strPath) = 0;
    // The model's change hook of the kind.
    virtual void NotifyModel() = 0;
    // The settings widgets from the record, or their empty state.
    virtual void ShowRecord(int nIndex) = 0;
    virtual void ShowNoRecord() = 0;
    // The filter of file dialogs and drops; empty where the pane takes no files.
    virtual QString FileFilter() const = 0;
    // The current record's index in the library's list of its kind, as drags carry it; the rows of
    // panes that list part of a list differ from it.
    virtual int DragIndex() const { return m_nCurrent; }

    // Records the undo snapshot of the library before a change.
    void RecordUndo(const QString& strLabel);
    // True when a slot may change the current record: not refilling and the index names a record of
    // the list. A stale index (after an undo, a purge) refills the pane instead.
    bool CanEditCurrent();
    // After records were added: the last one current, the pane refilled, the model and the other
    // panes told.
    void FinishAddition(int nIndex);
    void RequestRedraw();
    void AttachPanes();
    // Applies an accepted add/remove dialog: new and duplicated records made first, then the
    // missing ones removed, then the rest put in the rows' order with the rows' names.
    void ApplyEntries(std::vector<SAssetEntry>& vEntries, int nPreviousId);

    SAssetPaneKind m_kind;
    CTreeModel* m_pModel = nullptr;
    CAssets* m_pAssets = nullptr;
    int m_nCurrent = -1;
    bool m_bUpdating = false;
    bool m_bClipboardFull = false;
    bool m_bSpinning = false;
    QHBoxLayout* m_pTopRow = nullptr;
    QPushButton* m_pwDrag = nullptr;
    CNoWheelComboBox* m_pwNameCombo = nullptr;
    QPushButton* m_pwAddRemove = nullptr;
    QPushButton* m_pwAddSpecial = nullptr;
    CMenuToolButton* m_pwCopyPaste = nullptr;
    QAction* m_pCopy = nullptr;
    QAction* m_pPaste = nullptr;
    QAction* m_pPasteNew = nullptr;
    QAction* m_pDuplicate = nullptr;
};
