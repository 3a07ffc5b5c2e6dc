#pragma once

#include "gui/assets/SAssetEntry.h"
#include "gui/kit/CClickAwayDialog.h"

#include <QPoint>
#include <QString>

#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// The pop-up in which the list of one asset kind is edited as a whole: rows added, duplicated,
// renamed, moved and removed. It works on its own entries only; the pane that ran it turns the
// accepted entries into library changes.
class CAssetAddRemoveDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CAssetAddRemoveDialog(QWidget* pParent = nullptr);
    ~CAssetAddRemoveDialog() override;

    // The kind code of the asset panes, the name of new rows and the window title.
    void SetAssetKind(int nKind, const QString& strNewName, const QString& strTitle);
    // The name made unique among the entries: "Mask" becomes "Mask 2", "Mask 2" becomes "Mask 3".
    std::string MakeUniqueName(const std::string& strName) const;

    // Filled by the pane before the run, read back after it was accepted.
    std::vector<SAssetEntry> m_vEntries;
    // Where the pop-up shows, in global coordinates; (0, 0) places it nowhere in particular.
    QPoint m_ptRequested;

public slots:
    void MoveUp();
    void MoveDown();
    void Add();
    void Rename();
    void Duplicate();
    void Remove();
    void ItemChanged(QListWidgetItem* pItem);
    void SelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    void RefillList();
    // Up by one row for -1, down for 1; the first row never moves up and the last never down.
    void MoveSelected(int nStep);
    // Selects, shows and opens the editor of one row.
    void EditRow(int nRow);
    void UpdateButtons();

    QListWidget* m_pwList = nullptr;
    QPushButton* m_pwAdd = nullptr;
    QPushButton* m_pwDuplicate = nullptr;
    QPushButton* m_pwRename = nullptr;
    QToolButton* m_pwMoveUp = nullptr;
    QToolButton* m_pwMoveDown = nullptr;
    QPushButton* m_pwRemove = nullptr;
    QPushButton* m_pOkButton = nullptr;
    std::string m_strNewName;
    bool m_bUpdating = false;
    int m_nAssetKind = 0;
};
