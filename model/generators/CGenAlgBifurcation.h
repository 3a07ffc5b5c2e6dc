#pragma once

#include "model/generators/CGenerationAlgorithm.h"

#include <cstdint>

// Generation mode 7, "Bifurcation": one child at each place where the parent's spine forks off
// sideways, with the roll of the fork, optionally thinned out and optionally turned towards an
// alternating left/right alignment. Only branch parents report forks.
class CGenAlgBifurcation : public CGenerationAlgorithm
{
public:
    // "Generation:Bifurcation:Act" values.
    enum EAct
    {
        ACT_BEFORE_BEND_EDITS = 0,
        ACT_AFTER_BEND_EDITS = 1,
    };

    // The second argument of the fork query, always this.
    static constexpr float kfForkQueryArgument = 0.25f;

    explicit CGenAlgBifurcation(CGenerator* pGenerator);

    void CreateProperties() override;
    void ConfigureProperties() override;
    bool HaveSettingsChanged() override;
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;
    bool OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent) override;
    // Reads the nodes of its parent generator.
    bool FlagsParentGenerator() const override;
    void ResetOption() override;
    // The count commands move the threshold: a higher one finds fewer forks.
    void DecrementCount() override;
    void IncrementCount() override;

private:
    CSplineProperty* m_pThreshold = nullptr;
    CSplineProperty* m_pSpacing = nullptr;
    CSplineProperty* m_pBalance = nullptr;
    CSplineProperty* m_pLocality = nullptr;
    CSplineProperty* m_pAlign = nullptr; // an amount between 0 and 1
    ZelProperty* m_pAct = nullptr;
};
