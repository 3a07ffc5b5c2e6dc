#pragma once

#include "model/generators/CGenerationAlgorithm.h"

#include <QString>

#include <cstdint>

// The design the "Proportional steps" and "Absolute steps" modes share: rings of children at
// step positions spread along the parent by the Steps profile curve read as a density, each ring
// fanned around the parent by Jumble and Sweep, centred on its step roll and optionally aligned.
// Only the property keys and how the Steps value becomes a number of steps differ.
class CGenAlgStepsBase : public CGenerationAlgorithm
{
public:
    void ConfigureProperties() override;
    bool HaveSettingsChanged() override;
    bool OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent) override;
    void ResetOption() override;
    void DecrementCount() override;
    void IncrementCount() override;

protected:
    explicit CGenAlgStepsBase(CGenerator* pGenerator);

    // The nine properties under "Generation:<strMode>:"; strSpread names the per-step spread.
    void CreateStepProperties(const QString& strMode, const QString& strSpread);
    bool GenerateSteps(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                       CNode* pParent, float* pFirst, float* pLast);
    // The number of steps on the parent from the evaluated Steps value (which carries +0.5 as a
    // rounded value).
    virtual int CountSteps(float fSteps, CNode* pParent) const = 0;

    CSplineProperty* GetJumble() const { return m_pJumble; }
    CSplineProperty* GetPerStepSpread() const { return m_pPerStepSpread; }

private:
    // "Align style" values.
    static constexpr int knAlignGroup = 1;

    CSplineProperty* m_pPerStepNumber = nullptr;
    CSplineProperty* m_pSteps = nullptr;
    CSplineProperty* m_pJumble = nullptr;
    CSplineProperty* m_pRoll = nullptr;
    CSplineProperty* m_pSweep = nullptr;
    CSplineProperty* m_pPerStepSpread = nullptr; // "Offset" in the proportional mode
    CSplineProperty* m_pPerStepRoll = nullptr;
    ZelProperty* m_pAlign = nullptr;
    ZelProperty* m_pAlignStyle = nullptr;
};
