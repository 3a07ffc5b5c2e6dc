#pragma once

#include "model/generators/CGenerationAlgorithm.h"

#include <cstdint>

// Generation mode 5, "Phyllotaxy": walks down the parent from Last towards First in steps of an
// internode length and places the children of each node in a botanical arrangement: opposite
// pairs, single alternating children or whorls.
class CGenAlgPhyllotaxy : public CGenerationAlgorithm
{
public:
    // "Generation:Phyllotaxy:Arrangement:Style" values.
    enum EArrangement
    {
        ARRANGEMENT_OPPOSITE_DISTICHOUS = 0,
        ARRANGEMENT_OPPOSITE_DECUSSATE = 1,
        ARRANGEMENT_OPPOSITE = 2,
        ARRANGEMENT_ALTERNATING_DISTICHOUS = 3,
        ARRANGEMENT_ALTERNATING = 4,
        ARRANGEMENT_WHORLED = 5,
    };

    explicit CGenAlgPhyllotaxy(CGenerator* pGenerator);

    void CreateProperties() override;
    void ConfigureProperties() override;
    bool HaveSettingsChanged() override;
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;
    bool OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent) override;
    // The count commands scale the internode length: longer internodes, fewer children.
    void DecrementCount() override;
    void IncrementCount() override;
    CSplineProperty* GetSpreadProperty() const override;

private:
    // "Align style" values.
    static constexpr int knAlignGroup = 1;

    ZelProperty* m_pArrangementStyle = nullptr;
    CSplineProperty* m_pChildrenPerNode = nullptr;
    ZelProperty* m_pAlign = nullptr;
    ZelProperty* m_pAlignStyle = nullptr;
    CSplineProperty* m_pInternodeLength = nullptr;
    CSplineProperty* m_pSpread = nullptr;
    CSplineProperty* m_pSpiral = nullptr;
    CSplineProperty* m_pLimit = nullptr;
};
