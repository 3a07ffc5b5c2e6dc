#pragma once

#include <QDialog>

class QRadioButton;

// Choices for loading a tree (a resolution; the season is not offered yet). Nothing opens it and its
// choices do nothing yet.
class CLoadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CLoadDialog(QWidget* pParent = nullptr);

private slots:
    void on_m_pwHigh_clicked() {}
    void on_m_pwMedium_clicked() {}
    void on_m_pwLow_clicked() {}
    void on_m_pwDraft_clicked() {}
    void on_m_pwAsSaved_clicked() {}
};
