#pragma once

#include <QComboBox>

// A combo box that leaves the mouse wheel to the scrolling sheet it sits in.
class CNoWheelComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CNoWheelComboBox(QWidget* pParent = nullptr) : QComboBox(pParent) {}

protected:
    void wheelEvent(QWheelEvent* pEvent) override;
};
