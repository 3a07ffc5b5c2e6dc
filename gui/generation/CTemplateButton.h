#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// A template of the picker: its icon button with the name below, tall enough for the wrapped name.
class CTemplateButton : public QWidget
{
public:
    explicit CTemplateButton(QWidget* pParent);

    QToolButton* GetToolButton() const { return m_pButton; }
    QLabel* GetLabel() const { return m_pLabel; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QToolButton* m_pButton = nullptr;
    QLabel* m_pLabel = nullptr;
};
