#pragma once

#include "gui/kit/CClickSlider.h"

// A click slider drawn as one wedge per level-of-detail range with the value as a bar.
class CLodSlider : public CClickSlider
{
public:
    explicit CLodSlider(QWidget* pParent = nullptr) : CClickSlider(Qt::Horizontal, pParent) {}

    // The owner sets it and repaints.
    int m_nNumLods = 3;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
