#pragma once

#include "gui/kit/CAviProperty.h"

// A check box row for a boolean property.
class CAviCheckbox : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void BuildWidgets(int nDepth, bool bRefresh) override;
    QWidget* GetFocusWidget() override { return m_pPrimaryWidget; }

public slots:
    void Checked(int nState);
};
