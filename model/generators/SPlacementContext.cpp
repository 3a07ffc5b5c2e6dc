/*
 * Looks up a generator's shared placement settings once and evaluates them for one parent on
 * request. The context does not change after construction: random state lives in cursors that the
 * caller owns, seeded by MakeCursor and passed by reference to each evaluation. The order of
 * evaluations on one cursor is therefore part of the result. A placement needs its curve
 * coordinate and roll before EvaluateSizeAndSink reads them.
 */
#include "model/generators/SPlacementContext.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

namespace
{
// A key held by another kind of property gives null just like a missing key, so the callers need
// only one fallback.
CSplineProperty* FindSpline(CGenerator* pGenerator, QAnyStringView key)
{
    ZelProperty* pProperty = pGenerator->FindProperty(key);
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}
} // namespace

SPlacementContext::SPlacementContext(CGenerator* pGenerator, CNode* pParent, std::uint32_t uiSeed)
    : m_pGenerator(pGenerator), m_pParent(pParent), m_uiSeed(uiSeed)
{
    // The four property pointers stay null, and the evaluations then give their defaults or leave
    // the record as it is.
    if (pGenerator == nullptr)
        return;
    m_pFirst = FindSpline(pGenerator, u"Generation:First");
    m_pLast = FindSpline(pGenerator, u"Generation:Last");
    m_pSizeScalar = FindSpline(pGenerator, u"Generation:Size scalar");
    m_pSink = FindSpline(pGenerator, u"Generation:Sink");
}

std::uint32_t SPlacementContext::MakeCursor(int nFactor, int nSeedOffset) const
{
    std::uint32_t uiCursor = 0;
    // Both values are cast before the product, because unsigned arithmetic wraps where signed
    // overflow would be undefined. With seed 10, factor -1 and offset 3 the sum wraps to 7.
    SeedRandomIndex(uiCursor, m_uiSeed + std::uint32_t(nFactor) * std::uint32_t(nSeedOffset));
    return uiCursor;
}

float SPlacementContext::ScaleParentLength(float fParentLength) const
{
    const CNode* pTemplate = m_pGenerator != nullptr ? m_pGenerator->GetTemplateNode() : nullptr;
    return pTemplate != nullptr ? fParentLength * pTemplate->GetGenerationLengthFactor(m_pGenerator->GetRecordProperties())
                                : fParentLength;
}

float SPlacementContext::EvaluateForParent(CSplineProperty* pProperty, std::uint32_t* pCursor, float fDefault) const
{
    if (pProperty == nullptr || m_pGenerator == nullptr)
        return fDefault;
    // The last argument is the cohesion offset, not a fallback; fDefault serves only when the
    // property or the generator is missing.
    return m_pGenerator->EvaluateForParent(m_pParent, pProperty, pCursor, 0.0f);
}

void SPlacementContext::EvaluateRange(std::uint32_t& uiCursor, float& fFirst, float& fLast) const
{
    // Both values come from one cursor, so swapping these lines could change existing placements.
    // Without the properties the range is 0 to 1, the whole parent. The two are neither sorted nor
    // clamped here.
    fFirst = EvaluateForParent(m_pFirst, &uiCursor, 0.0f);
    fLast = EvaluateForParent(m_pLast, &uiCursor, 1.0f);
}

void SPlacementContext::EvaluateSizeAndSink(SChildPlacement& placement, std::uint32_t& uiSizeCursor,
                                            std::uint32_t& uiSinkCursor) const
{
    if (m_pGenerator == nullptr)
        return;
    // Size and sink have separate cursors, so a missing size property does not shift the sink's
    // random values. A missing property also leaves the record's own value, by default 1 for size
    // and 0 for sink.
    if (m_pSizeScalar != nullptr)
        placement.m_fSizeScalar =
            m_pGenerator->EvaluateHierarchyProperty(m_pParent, m_pSizeScalar, &uiSizeCursor,
                                                    placement.m_fCurveCoordinate, placement.m_fRoll,
                                                    kfSizeScalarOffset);
    if (m_pSink != nullptr)
        placement.m_fSink = m_pGenerator->EvaluateHierarchyProperty(m_pParent, m_pSink, &uiSinkCursor,
                                                                    placement.m_fCurveCoordinate,
                                                                    placement.m_fRoll, kfSinkOffset);
}

SChildPlacement SPlacementContext::MakePlacement() const
{
    SChildPlacement placement;
    placement.m_pGenerator = m_pGenerator;
    return placement;
}

int SPlacementContext::GetNumberOfChildrenEdit() const
{
    if (m_pParent == nullptr)
        return 0;
    const int nIndex = m_pParent->GetCommonEditIndex(CNode::CE_NUMBER_OF_CHILDREN);
    const std::vector<SNodeEdit>& aEdits = m_pParent->GetEdits();
    // The index is checked at both ends before use. A result of 0 can mean no edit or an edit
    // whose value is 0.
    if (nIndex < 0 || nIndex >= int(aEdits.size()))
        return 0;
    return aEdits[size_t(nIndex)].m_value.GetInt();
}
