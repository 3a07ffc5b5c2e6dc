#pragma once

#include <QLineEdit>

class CMyLineEdit;

// Told when its line edit takes the focus.
class CCMyLineEditBuddy
{
public:
    virtual ~CCMyLineEditBuddy() = default;
    virtual void LineEditFocused(CMyLineEdit* pLineEdit) = 0;
};

// A line edit that tells its buddy when it takes the focus.
class CMyLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    void SetBuddy(CCMyLineEditBuddy* pBuddy) { m_pBuddy = pBuddy; }

protected:
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    CCMyLineEditBuddy* m_pBuddy = nullptr;
};
