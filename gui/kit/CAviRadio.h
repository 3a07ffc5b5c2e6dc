#pragma once

#include "gui/kit/CAviProperty.h"

// One choice of an enumerated integer property as a radio button.
class CAviRadio : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void BuildWidgets(int nDepth, bool bRefresh) override;
    QWidget* GetFocusWidget() override { return m_pPrimaryWidget; }

    // The enumeration value this row stands for.
    void SetValue(int nValue) { m_nValue = nValue; }
    int GetValue() const { return m_nValue; }

public slots:
    void OnClick();

private:
    int m_nValue = 0;
};
