#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QString>

class QGroupBox;
class QLabel;
class QPlainTextEdit;

// Shows a shader compiler's message with the shader's source, the line the message names
// selected; Retry accepts, Abort rejects.
class CShaderErrorDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    CShaderErrorDialog(const QString& strMessage, const QString& strSource, QWidget* pParent = nullptr);

    // The line a compiler message names: its second number, or its only number when nothing else
    // follows; -1 when it names none.
    static int FindLineNumber(const QString& strMessage);

    QLabel* GetErrorLabel() const { return m_pError; }
    QGroupBox* GetSourceBox() const { return m_pDetailsBox; }
    QPlainTextEdit* GetSourceView() const { return m_pDetails; }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    QLabel* m_pError = nullptr;
    QGroupBox* m_pDetailsBox = nullptr;
    QPlainTextEdit* m_pDetails = nullptr;
};
