#pragma once

#include "gui/kit/CAviProperty.h"

class QPushButton;

// The head row of a repeatable group: its title, and plus and minus buttons that add a row to,
// or remove the last row from, the group of every selected object.
class CAviMultiGroup : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void PaintBackground(QPainter* pPainter, int nDepth) override;
    void BuildWidgets(int nDepth, bool bRefresh) override;

    QPushButton* GetPlusButton() const;
    QPushButton* GetMinusButton() const { return m_pMinus; }

public slots:
    void PressedPlus();
    void PressedMinus();

private:
    void MarkElements();

    QPushButton* m_pMinus = nullptr;
};
