#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <vector>

class CDoubleSpinBox;
class QLineEdit;
class QPoint;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// Edits the active tree's season labels, one row of name and position each; the edits reach the
// model when a row goes, on reset and when the dialog hides.
class CSeasonLabelDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CSeasonLabelDialog(QWidget* pParent);
    ~CSeasonLabelDialog() override;

    void AddRow(const QString& strName, float fPosition, bool bFocus);
    void ApplyLabels();
    void ShowLabels(const QPoint& point);
    int GetRowCount() const { return int(m_aRows.size()); }
    QLineEdit* GetNameField(int nRow) const { return m_aRows[std::size_t(nRow)].m_pName; }
    CDoubleSpinBox* GetPositionField(int nRow) const { return m_aRows[std::size_t(nRow)].m_pPosition; }
    QToolButton* GetDeleteButton(int nRow) const { return m_aRows[std::size_t(nRow)].m_pDelete; }
    // Replaces the rows by the four standard labels and applies them.
    void ResetToDefaults();

signals:
    void Closed();

public slots:
    void Add();
    void Reset();
    void DeleteLabel();

protected:
    void hideEvent(QHideEvent* pEvent) override;

private:
    struct SRow
    {
        QToolButton* m_pDelete = nullptr;
        QLineEdit* m_pName = nullptr;
        CDoubleSpinBox* m_pPosition = nullptr;
    };
    void ClearRows();

    QScrollArea* m_pScroll = nullptr;
    QVBoxLayout* m_pRows = nullptr;
    std::vector<SRow> m_aRows;
};
