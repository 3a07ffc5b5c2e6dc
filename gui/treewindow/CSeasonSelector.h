#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QList>

class CClickSlider;
class CSeasonLabelDialog;
class CTreeWindow;
class QCheckBox;
class QGroupBox;
class QPoint;
class QPushButton;

// The pop-up that moves the active tree through the seasons: a slider with a button per season
// label above it, jumps to the previous and next label, and the label editor.
class CSeasonSelector : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CSeasonSelector(QWidget* pParent);
    ~CSeasonSelector() override;

    void ShowAt(const QPoint& point, const QString& strText);
    void UpdateLabelButtons();
    CClickSlider* GetSeasonSlider() const { return m_pwSeasonSlider; }
    const QList<QPushButton*>& GetLabelButtons() const { return m_apLabelButtons; }
    CSeasonLabelDialog* GetLabelDialog() const { return m_pLabelDialog; }
    // The tree window whose model the season belongs to; null without one.
    static CTreeWindow* ActiveTreeWindow();

public slots:
    void SlotSliderMoved(int nValue);
    void SlotShowDroppedLeaves(bool bShow);
    void LabelClick();
    void EditLabels();
    void Previous();
    void Next();
    void EditClosed();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void JumpTo(float fPosition);

    CSeasonLabelDialog* m_pLabelDialog = nullptr; // a child
    QGroupBox* m_pGroup = nullptr;
    CClickSlider* m_pwSeasonSlider = nullptr;
    QCheckBox* m_pwShowDroppedLeaves = nullptr;
    QPushButton* m_pPrevious = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pEdit = nullptr;
    QList<QPushButton*> m_apLabelButtons;
    bool m_bLoading = false;
};
