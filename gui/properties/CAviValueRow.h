#pragma once

#include "gui/kit/CAviProperty.h"

struct SNumberRowLayout;
class CClickSlider;
class CDoubleSpinBox;
class CThumbWheel;

// What the number row and the curve row share: the value's spin box with the slider or thumb
// wheel beside it, and the drag that records its undo step once, when it starts.
class CAviValueRow : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    QWidget* GetFocusWidget() override;

    CDoubleSpinBox* GetSpinBox() const;
    CClickSlider* GetSlider() const { return m_pSlider; }
    CThumbWheel* GetThumbWheel() const { return m_pThumbWheel; }

public slots:
    // While a drag runs, every value the spin box passes is committed.
    void ValueChanged(double dValue);
    virtual void EditingFinished() = 0;
    void StartSpin();
    void EndSpin();
    void SlotSliderMoved(int nPosition);
    virtual void SlotThumbWheelMoved(int nPixels) = 0;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // The spin box becomes the row's main widget: whole numbers, or three decimals.
    CDoubleSpinBox* TakeSpinBox(bool bWhole);
    // A slider of 1000 steps, or a thumb wheel.
    void TakeSliderOrWheel(bool bSlider);
    // The spin box, and the slider or wheel left of it where it fits, in the value area.
    SNumberRowLayout PlaceValueWidgets(const QRect& area, bool bEnabled);

    CThumbWheel* m_pThumbWheel = nullptr;
    CClickSlider* m_pSlider = nullptr;
    // A drag is under way and its undo step is recorded.
    bool m_bSpinning = false;
};
