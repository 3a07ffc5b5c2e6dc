#pragma once

#include "model/generators/CGenerationAlgorithm.h"

#include <QString>

#include <cstdint>

// The design the "Proportional" and "Absolute" modes share: a Number of children spread along the
// parent by Number's profile curve read as a density (optionally favouring the parent's splits)
// and fanned around it by Jumble, Sweep and Roll, centred and optionally aligned. Only how the
// Number becomes a count differs.
class CGenAlgNumberBase : public CGenerationAlgorithm
{
public:
    bool HaveSettingsChanged() override;
    bool OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent) override;
    void ResetOption() override;
    void DecrementCount() override;
    void IncrementCount() override;

protected:
    explicit CGenAlgNumberBase(CGenerator* pGenerator);

    // The seven properties under "Generation:<strMode>:".
    void CreateNumberProperties(const QString& strMode);
    void ConfigureNumberProperties(float fNumber);
    bool GenerateByNumber(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                          CNode* pParent, float* pFirst, float* pLast);
    // The count for the parent from the evaluated Number (which carries +0.5 as a rounded value)
    // and the parent's "Number of children" edit; never below 0.
    virtual int CountChildren(float fNumber, int nEdit, CNode* pParent) const = 0;

private:
    // "Align style" values.
    static constexpr int knAlignGroup = 1;

    CSplineProperty* m_pNumber = nullptr;
    CSplineProperty* m_pJumble = nullptr;
    CSplineProperty* m_pRoll = nullptr;
    CSplineProperty* m_pSweep = nullptr;
    CSplineProperty* m_pFavorSplits = nullptr;
    ZelProperty* m_pAlign = nullptr;
    ZelProperty* m_pAlignStyle = nullptr;
};
