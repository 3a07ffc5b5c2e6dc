#pragma once

#include <QComboBox>

// A combo box whose size ignores its items, so long mesh names never widen a row; its list opens
// wide enough for them, and the wheel scrolls the page unless the box has the keyboard focus.
class CNoAdjustComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent* pEvent) override;
};
