/*
 * Holds the defaults a placement algorithm inherits when it does not override an operation, and
 * the geometry and random routines the algorithms share. A change check first lowers the three
 * flags with ClearFlags and then raises those that apply; the getters report them until the next
 * check. The shared routines take the parent node and return a number or edit the caller's
 * placement list in place. Most of them have a neutral answer for a missing parent or property, so
 * callers need no separate test.
 */
#include "model/generators/CGenerationAlgorithm.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double kdDegreesPerRadian = 57.29577951308232;

// Angle in degrees between two directions: 0 when either has no length, 180 at or past opposite.
float AngleBetween(const SVector3& vecA, const SVector3& vecB)
{
    const float fLengths = vecA.Length() * vecB.Length();
    // Without this test a zero vector would lead to a division by zero and a meaningless angle.
    if (fLengths == 0.0f)
        return 0.0f;
    const float fCosine = vecA.Dot(vecB) / fLengths;
    // Rounding can push the cosine slightly past 1 or -1, where acos returns NaN, so both ends are
    // answered before the call.
    if (fCosine <= -1.0f)
        return 180.0f;
    if (fCosine >= 1.0f)
        return 0.0f;
    return float(std::acos(double(fCosine)) * kdDegreesPerRadian);
}
} // namespace

CGenerationAlgorithm::CGenerationAlgorithm(CGenerator* pGenerator) : m_pGenerator(pGenerator)
{
}

CGenerationAlgorithm::~CGenerationAlgorithm() = default;

// The default ignores the count, so an algorithm that has one to set must override this.
void CGenerationAlgorithm::SetCount(int /*nCount*/)
{
}

bool CGenerationAlgorithm::IsReseedRequested() const
{
    return m_bReseedRequested;
}

bool CGenerationAlgorithm::HasChanged() const
{
    return m_bChanged;
}

bool CGenerationAlgorithm::NeedsEditorRefresh() const
{
    return m_bEditorRefresh;
}

bool CGenerationAlgorithm::FlagsParentGenerator() const
{
    return false;
}

void CGenerationAlgorithm::ResetOption()
{
}

void CGenerationAlgorithm::DecrementCount()
{
}

void CGenerationAlgorithm::IncrementCount()
{
}

int CGenerationAlgorithm::GetReservedValue() const
{
    return 0;
}

// Null tells the caller that the algorithm has no such property, so the result must be tested
// before use.
CSplineProperty* CGenerationAlgorithm::GetJumbleProperty() const
{
    return nullptr;
}

CSplineProperty* CGenerationAlgorithm::GetSpreadProperty() const
{
    return nullptr;
}

void CGenerationAlgorithm::ClearFlags()
{
    m_bReseedRequested = false;
    m_bChanged = false;
    m_bEditorRefresh = false;
}

// Measures the angle from row 1 of the parent's frame to an upward target, finds which sense of
// rotation brings that row nearer to world up, and encodes the signed angle as turns around 1.5.
// An angle of 0 to 180 degrees therefore gives 1 to 2, which keeps a real result distinct from the
// 0 that means no alignment.
float CGenerationAlgorithm::ComputeAlignRoll(float fPosition, CNode* pParent) const
{
    if (pParent == nullptr)
        return 0.0f;
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fAttachValue = 0.0f;
    float fAttachRadius = 0.0f;
    // The simplest node types read the detail record as zeroes.
    std::array<std::uint32_t, 64> auDetails{};
    if (!pParent->GetAttachmentFrame(fPosition, 0.0f, CGenerator::GetNodeAnchorIndex(pParent), vecPosition, matFrame,
                                     matParentFrame, fAttachValue, fAttachRadius, auDetails.data(),
                                     pParent->GetSeedId(), m_pGenerator, false))
        return 0.0f;

    const SVector3 vecUp(0.0f, 0.0f, 1.0f);
    const SVector3 vecSide = matFrame.GetRow(1);
    const float fLengths = vecSide.Length() * vecUp.Length();
    if (fLengths == 0.0f)
        return 0.0f;
    const float fCosine = vecSide.Dot(vecUp) / fLengths;
    if (fCosine >= 1.0f)
        return 0.0f;
    // Angles up to 0.001 degrees count as already upright. The test against -1 keeps acos within
    // its domain; an exactly opposite direction is 180 degrees off and goes on to be aligned.
    if (fCosine > -1.0f && std::acos(double(fCosine)) * kdDegreesPerRadian <= 0.001)
        return 0.0f;

    const SVector3 vecAlong = matFrame.GetRow(2);
    const SVector3 vecNormal = vecAlong.Cross(vecUp).Normalized();
    // The double cross product leaves the part of up that is at right angles to row 2.
    const SVector3 vecTarget = vecNormal.Cross(vecAlong).Normalized();
    const float fAngle = AngleBetween(vecSide, vecTarget);

    // Try both senses about the frame's own first axis; the one that ends nearer up wins.
    SMatrix3x3 matPlus = matFrame;
    matPlus.RotateX(fAngle);
    SMatrix3x3 matMinus = matFrame;
    matMinus.RotateX(-fAngle);
    const float fPlus = AngleBetween(matPlus.GetRow(1), vecUp);
    const float fMinus = AngleBetween(matMinus.GetRow(1), vecUp);
    // The sign is the reverse of the winning sense because the return value subtracts it. With an
    // angle of 90, a nearer minus rotation gives 1.5 - 0.25 = 1.25, and a nearer plus rotation
    // gives 1.75. A tie counts as plus.
    const float fSigned = fPlus > fMinus ? fAngle : -fAngle;
    return 1.0f - fSigned / 360.0f + 0.5f;
}

// Divides the parent's own size scalar out before comparing, so scaling a parent alone does not
// change its factor. A length of 6 with a scalar of 2 and a nominal length of 1.5 gives 3 / 1.5 =
// 2.
float CGenerationAlgorithm::GetProportionalFactor(CNode* pParent) const
{
    if (pParent == nullptr)
        return 1.0f;
    const float fSizeScalar = pParent->GetSizeScalar();
    if (fSizeScalar == 0.0f)
        return 0.0f;
    CGenerator* pParentGenerator = pParent->GetGenerator();
    // A template is found only through a parent generator, so a non-null template below also
    // proves that the generator pointer can be used.
    const CNode* pTemplate = pParentGenerator != nullptr ? pParentGenerator->GetTemplateNode() : nullptr;
    // Zones measure by their size, not by a length.
    const float fTypical =
        pTemplate != nullptr ? pTemplate->GetTypicalSize(pParentGenerator, pParentGenerator->GetRecordProperties())
                             : -1.0f;
    // A negative typical size means the node type is measured by length instead. Zero still
    // selects the size measure, but divides by 1.
    if (fTypical >= 0.0f)
        return pParent->GetSizeMeasure() / fSizeScalar / (fTypical > 0.0f ? fTypical : 1.0f);
    const float fLength = pParent->GetLength() / fSizeScalar;
    const float fNominal =
        pTemplate != nullptr ? pTemplate->GetParentLengthFactor(pParentGenerator, pParentGenerator->GetRecordProperties())
                             : 1.0f;
    return fNominal > 0.0f ? fLength / fNominal : 1.0f;
}

void CGenerationAlgorithm::BuildFavorDistribution(std::vector<float>& afOut, float fFavor, CNode* pParent,
                                                  CSplineProperty* pDensity, int nCount) const
{
    // The node interface does not report split weights yet: every parent answers an empty list,
    // which leaves the output as the caller set it.
    (void)pParent;
    BuildFavorDistributionFromSplits(afOut, fFavor, {}, pDensity, nCount);
}

// Takes the list by value because the weights are rewritten here. Density scales each weight, the
// largest then becomes 1, and the curve through the results is sampled into afOut.
void CGenerationAlgorithm::BuildFavorDistributionFromSplits(std::vector<float>& afOut, float fFavor,
                                                            std::vector<std::pair<float, float>> aSplits,
                                                            CSplineProperty* pDensity, int nCount)
{
    if (aSplits.empty())
        return;
    float fLargest = 0.0f;
    for (std::pair<float, float>& split : aSplits)
    {
        if (pDensity != nullptr)
            split.second *= pDensity->EvaluateProfile(split.first);
        // Weak splits pull the curve below zero so that no child favours them.
        if (split.second < 0.1f)
            split.second = -0.1f;
        // Weights of 0.05, 2 and 4 without a density become -0.1, 2 and 4, and after division by 4
        // they are -0.025, 0.5 and 1. If every split is weak the largest stays 0, and the function
        // returns before dividing.
        fLargest = std::max(fLargest, split.second);
    }
    if (!(fLargest > 0.0f))
        return;
    ZelBezierSpline curve;
    for (const std::pair<float, float>& split : aSplits)
        curve.AddControlPoint({split.first, split.second / fLargest}, {1.0f, 0.0f}, 0.0f);
    // A negative count is raised to 0 first, since the cast to unsigned would turn it into a huge
    // one.
    curve.BuildDistribution(unsigned(std::max(nCount, 0)), afOut, 10.0f * fFavor);
}

// Only flags records and never erases them, so indices into the list stay valid. The cursor is
// advanced by reference, and the caller's later draws continue from where this stops.
void CGenerationAlgorithm::ApplyPruning(PlacementList& aPlacements, unsigned int uFrom, unsigned int uTo,
                                        std::uint32_t& uCursor, CNode* pParent) const
{
    if (uFrom >= uTo || m_pGenerator == nullptr)
        return;
    // The cast is unchecked: whatever is registered under this key must be a spline property.
    auto* pPruning = static_cast<CSplineProperty*>(m_pGenerator->FindProperty(u"Generation:Pruning"));
    uTo = std::min(uTo, unsigned(aPlacements.size()));
    for (unsigned int i = uFrom; i < uTo; ++i)
    {
        SChildPlacement& placement = aPlacements[i];
        const float fKeep =
            pPruning != nullptr ? EvaluateHierarchyCurve(m_pGenerator, pParent, pPruning, placement.m_fCurveCoordinate)
                                : 1.0f;
        // One draw per record whatever the value, so later records keep their numbers.
        if (DrawRandom(uCursor) > fKeep)
            placement.SetRemoved(true);
    }
}
