#pragma once

#include "gui/kit/CAviProperty.h"

class CClickSlider;
class CThumbWheel;
class QPushButton;

// The row of an Integer or Real property: an enumeration list, or a spin box with a slider (a
// bounded real), a thumb wheel (anything else) or, for a random seed, a dice button. Every edit
// goes to every selected object; the row shows the first one's value.
class CAviNumber : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void BuildWidgets(int nDepth, bool bRefresh) override;
    QWidget* GetFocusWidget() override;
    // The enumeration entry after the current one, wrapping; chosen as the user would.
    void CycleEnumValue();

    CClickSlider* GetSlider() const { return m_pSlider; }
    CThumbWheel* GetThumbWheel() const { return m_pThumbWheel; }
    QPushButton* GetRandomizeButton() const { return m_pRandomize; }
    QPushButton* GetMaskLabel() const { return m_pMaskLabel; }

public slots:
    void ValueChanged(double dValue);
    void EditingFinished();
    void StartSpin();
    void EndSpin();
    void ComboChange(int nIndex);
    void Randomize();
    void NameClick();
    void SlotSliderMoved(int nPosition);
    void SlotThumbWheelMoved(int nPixels);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateWidgets();
    void PlaceWidgets();
    void FillWidgets();
    void FillEnumeration();
    // The id of the first asset an import flow added, or 0 when it added none.
    int ImportAsset(bool bMaterial);

    QPushButton* m_pRandomize = nullptr;
    QPushButton* m_pMaskLabel = nullptr;
    CThumbWheel* m_pThumbWheel = nullptr;
    CClickSlider* m_pSlider = nullptr;
    // A drag is under way and its undo step is recorded.
    bool m_bSpinning = false;
};
