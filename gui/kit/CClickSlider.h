#pragma once

#include <QSlider>

// A slider whose left press and drag put the handle under the pointer at once.
class CClickSlider : public QSlider
{
public:
    explicit CClickSlider(QWidget* pParent = nullptr) : QSlider(pParent) {}
    explicit CClickSlider(Qt::Orientation eOrientation, QWidget* pParent = nullptr) : QSlider(eOrientation, pParent) {}

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
};
