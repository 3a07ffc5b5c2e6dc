#pragma once

#include "gui/kit/CClickAwayDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Preset": the name and description of a preset to save; the owner connects its buttons.
class CNewPresetDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CNewPresetDialog(QWidget* pParent = nullptr);

    QLineEdit* GetName() const { return m_pName; }
    QPlainTextEdit* GetDescription() const { return m_pDescription; }
    QPushButton* GetCancel() const { return m_pCancel; }
    QPushButton* GetOk() const { return m_pOk; }

private:
    QLineEdit* m_pName = nullptr;
    QPlainTextEdit* m_pDescription = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pOk = nullptr;
};
