#pragma once

#include "model/generators/CGenerationAlgorithm.h"

#include <cstdint>

struct SPlacementContext;

// Generation mode 0, "Classic", the mode a new generator starts in: a number of children, absolute
// or relative to the parent's length, scattered along the parent by a frequency curve read as a
// density, or set in steps (rings of children at step positions).
class CGenAlgClassic : public CGenerationAlgorithm
{
public:
    explicit CGenAlgClassic(CGenerator* pGenerator);

    void CreateProperties() override;
    void ConfigureProperties() override;
    bool HaveSettingsChanged() override;
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;
    bool OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent) override;
    // Every classic setting back to its default, then nCount children, absolute and without steps.
    void SetCount(int nCount) override;
    void ResetOption() override;
    void DecrementCount() override;
    void IncrementCount() override;

private:
    // "Generation:Style" and "Generation:Orientation:Alignment" values.
    static constexpr int knStyleAbsolute = 0;
    static constexpr int knStyleRelative = 1;
    static constexpr int knAlignmentNone = 0;
    static constexpr int knAlignmentCentered = 2;

    // What one call of Generate has worked out before it places children.
    struct SState;

    void PlaceScattered(const SPlacementContext& context, SState& state, PlacementList& aPlacements) const;
    // False, with a message, when the step distribution does not fit the number of steps.
    bool PlaceDistributedSteps(const SPlacementContext& context, SState& state, PlacementList& aPlacements) const;
    void PlacePerStep(const SPlacementContext& context, SState& state, PlacementList& aPlacements) const;
    // Places the n children of step j between step boundaries fStart and fEnd.
    void PlaceStep(const SPlacementContext& context, SState& state, PlacementList& aPlacements, int j, int nSteps,
                   float fStart, float fEnd, int nChildren, bool bDoubled) const;
    // The number of steps for the parent, with the step spread evaluated after it.
    int CountSteps(const SPlacementContext& context, SState& state) const;
    void ChangeCount(bool bIncrement);

    ZelProperty* m_pStepsEnabled = nullptr;
    CSplineProperty* m_pStepsNumber = nullptr;
    CSplineProperty* m_pStepsSpread = nullptr;
    ZelProperty* m_pStyle = nullptr;
    CSplineProperty* m_pFrequency = nullptr;
    ZelProperty* m_pBalanced = nullptr;
    CSplineProperty* m_pOffset = nullptr;
    CSplineProperty* m_pRoll = nullptr;
    CSplineProperty* m_pSweep = nullptr;
    ZelProperty* m_pAlignment = nullptr;
    ZelProperty* m_pPerStepFrequency = nullptr;
    CSplineProperty* m_pStepsRoll = nullptr;
};
