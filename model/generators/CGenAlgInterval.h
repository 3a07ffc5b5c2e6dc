#pragma once

#include "model/generators/CGenerationAlgorithm.h"

#include <cstdint>

// Generation mode 6, "Interval": walks down the parent from Last towards First in steps of a
// fixed length of parent set by the frequency, and places a whorl of children at every stop,
// optionally turned by a spiral and by alternating half-spacings.
class CGenAlgInterval : public CGenerationAlgorithm
{
public:
    explicit CGenAlgInterval(CGenerator* pGenerator);

    void CreateProperties() override;
    void ConfigureProperties() override;
    bool HaveSettingsChanged() override;
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;
    bool OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent) override;
    // The count commands scale the frequency.
    void DecrementCount() override;
    void IncrementCount() override;
    CSplineProperty* GetSpreadProperty() const override;

private:
    // "Align style" values.
    static constexpr int knAlignGroup = 1;

    CSplineProperty* m_pFrequency = nullptr;
    CSplineProperty* m_pCount = nullptr;
    CSplineProperty* m_pSpread = nullptr;
    CSplineProperty* m_pLimit = nullptr;
    ZelProperty* m_pAlign = nullptr;
    ZelProperty* m_pAlignStyle = nullptr;
    ZelProperty* m_pBalance = nullptr;
    CSplineProperty* m_pSpiral = nullptr;
    CSplineProperty* m_pSweep = nullptr;
};
