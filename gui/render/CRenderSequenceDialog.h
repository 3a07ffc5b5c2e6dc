#pragma once

#include <QDialog>

class Ui_RenderSequenceDialog;

// The timing of an image sequence: wind, frame rate, length and frames.
class CRenderSequenceDialog : public QDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CRenderSequenceDialog(QWidget* pParent = nullptr);
    ~CRenderSequenceDialog() override;

    Ui_RenderSequenceDialog* GetForm() const { return m_pUi; }

private:
    Ui_RenderSequenceDialog* m_pUi = nullptr;
};
