#pragma once

#include "gui/properties/CAviValueRow.h"

class QPushButton;

// The row of an Integer or Real property: an enumeration list, or a spin box with a slider (a
// bounded real), a thumb wheel (anything else) or, for a random seed, a dice button. Every edit
// goes to every selected object; the row shows the first one's value.
class CAviNumber : public CAviValueRow
{
    Q_OBJECT

public:
    void Release() override;
    void BuildWidgets(int nDepth, bool bRefresh) override;
    // The enumeration entry after the current one, wrapping; chosen as the user would.
    void CycleEnumValue();

    QPushButton* GetRandomizeButton() const { return m_pRandomize; }
    QPushButton* GetMaskLabel() const { return m_pMaskLabel; }

public slots:
    void EditingFinished() override;
    void ComboChange(int nIndex);
    void Randomize();
    void NameClick();
    void SlotThumbWheelMoved(int nPixels) override;

private:
    void CreateWidgets();
    void PlaceWidgets();
    void FillWidgets();
    void FillEnumeration();
    // The id of the first asset an import flow added, or 0 when it added none.
    int ImportAsset(bool bMaterial);

    QPushButton* m_pRandomize = nullptr;
    QPushButton* m_pMaskLabel = nullptr;
};
