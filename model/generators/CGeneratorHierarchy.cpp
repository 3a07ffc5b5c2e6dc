/*
 * Computes property values that depend on where a node sits in the tree, and answers small queries
 * about mesh alignment, compute flags and surface hits. The two main evaluators share a scheme:
 * multiply the parent curves into one factor while climbing from node to parent, add a cohesion
 * offset built from seed and hierarchy key, then hand both to the property's Evaluate together
 * with the noise. They differ in the coordinates they read and in whose key they use. Lookups by
 * index answer with a neutral value, 1 or null, when the index is out of range.
 */
#include "model/generators/CGenerator.h"

#include "framework/CNoiseGenerator.h"
#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelBezierSpline.h"
#include "model/SSurfaceHit.h"
#include "nodes/CNode.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double kdTwoPi = 6.283185307179586;

// Values of "Generation:Shared:Mesh alignment".
constexpr std::int32_t knAlignNormal = 1;
constexpr std::int32_t knAlignTangent = 2;
constexpr std::int32_t knAlignBinormal = 3;
// Values 4 to 6 and 7 to 9 must stay consecutive, because GetMeshAlignmentAxis subtracts the first
// of each run to get a row or component index.
constexpr std::int32_t knAlignParentX = 4;
constexpr std::int32_t knAlignParentZ = 6;
constexpr std::int32_t knAlignWorldX = 7;
constexpr std::int32_t knAlignWorldZ = 9;

// Cohesion noise of generators that were given none of their own.
const CNoiseGenerator& GetDefaultCohesionNoise()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // being const it can then be shared by them.
    static const CNoiseGenerator noise;
    return noise;
}

// The stored word: these evaluations run on compute threads, where a read that refreshes the
// container could run the generator's update.
float GenerationSeedOffset(const ZelProperty* pSeed)
{
    return pSeed != nullptr ? float(pSeed->GetValue().GetInt()) / 1000.0f : 0.0f;
}

float HierarchyKeyOffset(const CNode* pNode)
{
    return pNode != nullptr ? float(pNode->GetHierarchyKey()) / 1000.0f : 0.0f;
}

// The first parent curve is read at fX, each further one at the relative start of the next node up.
float HierarchyCurveFactor(const CNode* pNode, const CSplineProperty& property, float fX)
{
    // The climb starts only after the second curve: curve 0 is read at fX, curve 1 at pNode's own
    // start, curve 2 at its parent's. Readings of 0.5, 0.8 and 0.5 give 0.2. A null node skips the
    // loop and gives 1.
    float fFactor = 1.0f;
    const std::vector<ZelBezierSpline>& aCurves = property.GetParentCurves();
    const CNode* pCurrent = pNode;
    for (size_t i = 0; i < aCurves.size() && pCurrent != nullptr; ++i)
    {
        if (i == 0)
        {
            fFactor *= aCurves[0].Evaluate(fX);
            continue;
        }
        fFactor *= aCurves[i].Evaluate(pCurrent->GetRelativeStartPercent());
        pCurrent = pCurrent->GetParentNode();
    }
    return fFactor;
}

float EvaluateFirstParentCurve(const CSplineProperty* pProperty, float fX)
{
    if (pProperty == nullptr || pProperty->GetParentCurves().empty())
        return 1.0f;
    return pProperty->GetParentCurves().front().Evaluate(fX);
}
} // namespace

float CGenerator::EvaluateHierarchyProperty(const CNode* pNode, CSplineProperty* pProperty, std::uint32_t* pCursor,
                                            float fX, float fY, float fOffset)
{
    if (pProperty == nullptr)
        return 0.0f;
    if (pProperty->GetParentCurves().empty())
        return pProperty->GetBaseValue();
    const float fFactor = HierarchyCurveFactor(pNode, *pProperty, fX);
    // Seed 2000 and key 500 add 2.5 to the offset, so nodes with different keys read the noise at
    // different places. Without cohesion the offset stays as the caller passed it.
    if (pProperty->GetCohesion() != 0.0f)
        fOffset += GenerationSeedOffset(m_pGenerationSeedProperty) + HierarchyKeyOffset(pNode);
    const CNoiseGenerator& noise = m_pNoise != nullptr ? *m_pNoise : GetDefaultCohesionNoise();
    return pProperty->Evaluate(fFactor, fX, fY, fOffset, pCursor, noise);
}

const CNoiseGenerator& CGenerator::GetCohesionNoise() const
{
    return m_pNoise != nullptr ? *m_pNoise : GetDefaultCohesionNoise();
}

// Unlike EvaluateHierarchyProperty, the coordinates come from the node itself, and the climb moves
// up after each curve, the first included.
float CGenerator::EvaluateForParent(const CNode* pNode, CSplineProperty* pProperty, std::uint32_t* pCursor,
                                    float fOffset)
{
    if (pProperty == nullptr)
        return 0.0f;
    if (pProperty->GetParentCurves().empty())
        return pProperty->GetBaseValue();

    float fFactor = 1.0f;
    const bool bRelative = pProperty->HasOption(CSplineProperty::kRelative);
    const std::vector<ZelBezierSpline>& aCurves = pProperty->GetParentCurves();
    const CNode* pCurrent = pNode;
    for (size_t i = 0; i < aCurves.size() && pCurrent != nullptr; ++i)
    {
        // The walk ends at the root generator's nodes: the tree has no parent curve above them.
        const CGenerator* pOwner = pCurrent->GetGenerator();
        if (pOwner == nullptr || pOwner->GetLevel() == 0)
            break;
        const float fCoordinate =
            bRelative ? pCurrent->GetRelativeStartPercentForParentCurve() : pCurrent->GetAbsoluteStartPercent();
        // Nodes that were never placed along a parent carry -100 or less.
        if (fCoordinate > -100.0f)
            fFactor *= aCurves[i].Evaluate(fCoordinate);
        // An unplaced node still uses up its curve, so curve i stays paired with the i-th node up.
        pCurrent = pCurrent->GetParentNode();
    }

    if (pProperty->GetCohesion() != 0.0f)
    {
        // The key is the parent's, not the node's, so siblings share one cohesion offset.
        const CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
        fOffset += GenerationSeedOffset(m_pGenerationSeedProperty) + HierarchyKeyOffset(pParent);
    }

    float fX = pNode != nullptr ? pNode->GetRelativeStartPercent() : 0.0f;
    float fY = pNode != nullptr ? pNode->GetAngleStartPercent() : 0.0f;
    // Start and angle are polar here: radius 0.5 at angle 0.25 becomes about (0, 0.5). Angles 0.01
    // and 0.99 therefore read neighbouring noise instead of opposite ends of a range.
    if (GetLevel() == 1)
    {
        // Generators standing on the disc of the tree root read their noise around that disc.
        const double dRadius = fX;
        const double dAngle = kdTwoPi * double(fY);
        fX = float(dRadius * std::cos(dAngle));
        fY = float(dRadius * std::sin(dAngle));
    }
    const CNoiseGenerator& noise = m_pNoise != nullptr ? *m_pNoise : GetDefaultCohesionNoise();
    return pProperty->Evaluate(fFactor, fX, fY, fOffset, pCursor, noise);
}

float EvaluateHierarchyCurve(CGenerator* /*pGenerator*/, const CNode* pNode, CSplineProperty* pProperty, float fX)
{
    if (pProperty == nullptr)
        return 1.0f;
    // Without curves the base value itself is returned, not the neutral 1 that the two lookups by
    // index below give in that case.
    if (pProperty->GetParentCurves().empty())
        return pProperty->GetBaseValue();
    return HierarchyCurveFactor(pNode, *pProperty, fX);
}

float CGenerator::EvaluateCurveEntry(int nIndex, float fX) const
{
    if (nIndex < 0 || nIndex >= int(m_aForceEntries.size()))
        return 1.0f;
    return EvaluateFirstParentCurve(m_aForceEntries[size_t(nIndex)].m_pProperty, fX);
}

float CGenerator::EvaluatePropertyCurve(int nIndex, float fX) const
{
    // Callers pass record indices; a property that is not a spline has no curve to scale by.
    if (nIndex < 0 || nIndex >= int(m_apRecordProperties.size()))
        return 1.0f;
    const ZelProperty* pProperty = m_apRecordProperties[size_t(nIndex)];
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return 1.0f;
    // The cast relies on the IsSplineProperty test above.
    return EvaluateFirstParentCurve(static_cast<const CSplineProperty*>(pProperty), fX);
}

// Returns false and leaves vecOut untouched when there is no property or the value lies outside 1
// to 9. Value 5 copies row 1 of the parent frame, value 8 selects component 1 of a world axis.
bool CGenerator::GetMeshAlignmentAxis(SVector3& vecOut, const SVector3& vecNormal, const SVector3& vecBinormal,
                                      const SVector3& vecTangent, const SMatrix3x3& matParentFrame)
{
    if (m_pMeshAlignmentProperty == nullptr)
        return false;
    const std::int32_t nAlignment = m_pMeshAlignmentProperty->GetValue().GetInt();
    if (nAlignment == knAlignNormal)
        vecOut = vecNormal;
    else if (nAlignment == knAlignTangent)
        vecOut = vecTangent;
    else if (nAlignment == knAlignBinormal)
        vecOut = vecBinormal;
    else if (nAlignment >= knAlignParentX && nAlignment <= knAlignParentZ)
        vecOut = matParentFrame.GetRow(nAlignment - knAlignParentX);
    else if (nAlignment >= knAlignWorldX && nAlignment <= knAlignWorldZ)
    {
        SVector3 vecAxis;
        vecAxis[nAlignment - knAlignWorldX] = 1.0f;
        vecOut = vecAxis;
    }
    else
        return false;
    return true;
}

bool CGenerator::HasMeshAlignment()
{
    return m_pMeshAlignmentProperty != nullptr && m_pMeshAlignmentProperty->GetValue().GetInt() != 0;
}

void CGenerator::ResetComputeFlags()
{
    m_bBatchRefresh = false;
    // The pending flag is only read here, so each call made while it is set marks the batches and
    // the generator again.
    if (m_bRenderRowResetPending)
    {
        m_bRefreshBatches = true;
        m_bDirty = true;
    }
}

// The pointer is borrowed: GeneratePlacements deletes these hits and fills the list anew when it
// places on a base, so it must not be kept across that call.
const SSurfaceHit* CGenerator::GetSurfaceHit(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_apSurfaceHits.size()))
        return nullptr;
    return m_apSurfaceHits[size_t(nIndex)];
}
