#pragma once

#include "model/generators/SChildPlacement.h"

#include <cstdint>

class CGenerator;
class CNode;
class CSplineProperty;

// What a generation algorithm reads of its generator and of one parent while it places that
// parent's children: the placement seed it was handed and the shared boundary, size and sink
// settings, looked up once per parent, and the parent's own count edit. Reads only, so parents may
// be placed in parallel.
struct SPlacementContext
{
    // Cohesion-noise offsets of the child's size scalar and sink.
    static constexpr float kfSizeScalarOffset = 22.0f;
    static constexpr float kfSinkOffset = 25.0f;

    // uiSeed is the generator's "Random Seeds:Generation", read once by the caller for the whole
    // placement so that every cursor starts from the same value.
    SPlacementContext(CGenerator* pGenerator, CNode* pParent, std::uint32_t uiSeed);

    // A cursor seeded with (seed + nFactor x nSeedOffset) in wrapping unsigned arithmetic: the
    // algorithms' cursors use the factors 1, -1 and 2.
    std::uint32_t MakeCursor(int nFactor, int nSeedOffset) const;
    // The parent length handed to an algorithm, scaled by the template's generation length factor.
    float ScaleParentLength(float fParentLength) const;
    // The property evaluated for the parent (cohesion offset 0); fDefault without the property.
    float EvaluateForParent(CSplineProperty* pProperty, std::uint32_t* pCursor, float fDefault) const;
    // "Generation:First" and "Generation:Last" for the parent, in that order, from one cursor.
    void EvaluateRange(std::uint32_t& uiCursor, float& fFirst, float& fLast) const;
    // Size scalar from uiSizeCursor and sink from uiSinkCursor at the record's curve coordinate and
    // roll, the last step before a record is appended.
    void EvaluateSizeAndSink(SChildPlacement& placement, std::uint32_t& uiSizeCursor,
                             std::uint32_t& uiSinkCursor) const;
    // A record with the defaults every producer starts from, made by this generator.
    SChildPlacement MakePlacement() const;
    // The parent's "Common:Number of children" edit; 0 when it has none.
    int GetNumberOfChildrenEdit() const;

    CGenerator* m_pGenerator = nullptr;          // not owned
    CNode* m_pParent = nullptr;                  // not owned
    std::uint32_t m_uiSeed = 0;                  // "Random Seeds:Generation"
    CSplineProperty* m_pFirst = nullptr;         // "Generation:First"
    CSplineProperty* m_pLast = nullptr;          // "Generation:Last"
    CSplineProperty* m_pSizeScalar = nullptr;    // "Generation:Size scalar"
    CSplineProperty* m_pSink = nullptr;          // "Generation:Sink"
};
