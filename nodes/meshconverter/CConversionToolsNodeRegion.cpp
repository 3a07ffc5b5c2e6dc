/*
 * Traces a spine of cross-section samples through a limb of the parent branch mesh, from a bottom
 * point to a top point, as the basis for unwrapping the surface around it. RunRegionPass drives
 * the work: it places the points in world space, lets CaptureRegion build the spine, hands that
 * spine to the mesh and blend captures, and normalises the heights last. The steps communicate
 * through the node's members, so their order matters. The two handle queries at the end work
 * outside a pass and use the same ray casts to bring a point to the middle of a limb.
 */
#include "nodes/meshconverter/CConversionToolsNode.h"

#include "framework/FrameAlignment.h"
#include "framework/RandomTable.h"
#include "mesh/SRayHit.h"
#include "model/generators/CGenerator.h"
#include "framework/ZelSysApp.h"
#include "nodes/MeshLimbCapture.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr int knConverterNoCurve = 1;
constexpr int knConverterNoAspectCurve = 11;
constexpr int knConverterOneNode = 12;
constexpr int knConverterNotMesh = 106;

// The nearest hit of random rays from the point, over nPasses passes of eight rays.
void FindNearestLimbHit(const CNode& mesh, SVector3& vecBest, float& fBest, const SVector3& vecPoint,
                        std::uint32_t& uiCursor, int nPasses, bool bOppositeSide, const SVector3& vecReference)
{
    // vecBest and fBest are input as well as output. Only a hit nearer than fBest replaces them,
    // so when nothing is hit the caller keeps the values it passed in; it starts fBest at FLT_MAX
    // to accept the first hit.
    const float fQuarter = std::numbers::pi_v<float> * 0.5f;
    for (int nPass = 0; nPass < nPasses; ++nPass)
    {
        for (int j = 0; j < 4; ++j)
        {
            for (int k = 0; k < 2; ++k)
            {
                const float t1 = DrawRandom(uiCursor);
                const float t2 = DrawRandom(uiCursor);
                // Each ray has its own cell of the direction grid and the draws only move it
                // within that cell, which keeps the rays of a pass spread out. With both draws at
                // 0.5, j = 1 gives a phi of 135 degrees and k = 0 a theta of -45 degrees.
                const float fPhi = (float(j) + t1) * fQuarter;
                const float fTheta = (float(k) - 1.0f + t2) * fQuarter;
                const SVector3 vecDirection(std::cos(fPhi) * std::sin(fTheta), std::sin(fPhi) * std::sin(fTheta),
                                            std::cos(fTheta));
                SRayHit hit;
                if (!mesh.CastRay(vecPoint, vecDirection, hit))
                    continue;
                const float fDistance = (hit.m_vPoint - vecPoint).Length();
                if (fDistance >= fBest)
                    continue;
                // A dot product of zero or more means the hit lies within 90 degrees of
                // vecReference, on the side already found, so it must not win even if it is
                // nearer.
                if (bOppositeSide && (hit.m_vPoint - vecPoint).Normalized().Dot(vecReference) >= 0.0f)
                    continue;
                fBest = fDistance;
                vecBest = hit.m_vPoint;
            }
        }
    }
}
} // namespace

// Null stands both for no parent and for a parent of another kind, so callers need a single test.
CNode* CConversionToolsNode::GetMeshSource() const
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr && pParent->IsBranchMeshNode() ? pParent : nullptr;
}

void CConversionToolsNode::ComputeSpine()
{
    RunRegionPass();
}

// The return value tells whether the pass ran, not whether it captured anything: a region without
// a usable spine still returns true with m_bComputed set. The outcome is in m_bRegionValid and
// m_bRegionFailed.
bool CConversionToolsNode::RunRegionPass()
{
    m_bRegionValid = false;
    SetState(NS_GEOMETRY_DIRTY, false);
    m_eBlendSource = ParamInt(R_BLEND_SOURCE);
    // Old spines go before the first early return, so a pass that stops below leaves none behind.
    // SnapRegionEnd takes an empty region spine to mean that there is no axis yet.
    m_aRegionSpine.clear();
    for (SRegionBlend& blend : m_aBlends)
        blend.m_aSpine.clear();
    m_bRegionFailed = false;
    m_bHeightInMaterial = ParamInt(R_ACTION_VERTEX_HEIGHT_MAP) == 0;

    std::array<std::uint8_t, 256> auDetails{};
    if (!ComputeStartFrame(auDetails.data(), nullptr, 0.0f))
        return false;
    CNode* pParent = GetParentNode();
    if (pParent == nullptr || !pParent->IsBranchMeshNode())
    {
        ReportMessage(knConverterNotMesh);
        return false;
    }
    CNode& mesh = *pParent;
    const CGenerator* pMeshGenerator = mesh.GetGenerator();
    if (pMeshGenerator == nullptr || pMeshGenerator->GetNodeCount() != 1)
    {
        ReportMessage(knConverterOneNode);
        return false;
    }
    // Brings the ray cast mesh up to date before the first CastRay of the pass; the two handle
    // queries do the same before theirs.
    mesh.UpdateRayCastMesh();
    m_bRegionValid = true;

    for (int i = 0; i < POINT_COUNT; ++i)
    {
        // The local point is a set of offsets along the rows of the start frame, so the points
        // follow when that frame moves or turns.
        const SVector3& p = m_avecRegionLocal[std::size_t(i)];
        m_avecRegionWorld[std::size_t(i)] = m_vecStartPosition + m_matStartFrame.GetRow(0) * p.x +
                                            m_matStartFrame.GetRow(1) * p.y + m_matStartFrame.GetRow(2) * p.z;
    }
    CreateRegionHandles();
    // Handles kept from an earlier pass follow the points when the mesh moved.
    PlaceRegionHandles();

    m_cRegionSkin.ResetCounts();
    m_cBlendSkin.ResetCounts();
    m_boxCapture.Reset();
    m_afDetailProfile.clear();
    // Each range starts inverted, so the first height sets both ends. A maximum still below the
    // minimum later means that no height was recorded.
    m_fRawMinimum = FLT_MAX;
    m_fRawMaximum = -FLT_MAX;
    m_fHeightMinimum = FLT_MAX;
    m_fHeightMaximum = -FLT_MAX;
    CaptureRegion(mesh);

    if (m_bRegionValid && !m_bRegionFailed)
    {
        // The region mesh comes first because it records the height range that blends without a
        // range of their own are normalised by. Both blends are then collected in the same arrays
        // and become one skin.
        CaptureRegionMesh(mesh);
        CaptureBlendSpines(mesh);
        if (m_bRegionValid)
        {
            m_fBlendHeightMinimum = FLT_MAX;
            m_fBlendHeightMaximum = -FLT_MAX;
            std::vector<SMeshVertex> aVertices;
            std::vector<SMeshVertexExtra> aExtras;
            std::vector<std::uint32_t> aIndices;
            AppendBlendMesh(mesh, m_aBlends[0], aVertices, aExtras, aIndices);
            AppendBlendMesh(mesh, m_aBlends[1], aVertices, aExtras, aIndices);
            m_cBlendSkin.SetFromArrays(aVertices, aIndices, &aExtras, nullptr);
        }
    }
    // This comes after all captures, since the height ranges are complete only then.
    NormalizeRegionHeights();
    SetBoundingBox(m_boxCapture);
    m_bComputed = true;
    return true;
}

// ---- Region spine ----

void CConversionToolsNode::CaptureRegion(CNode& mesh)
{
    const SVector3& vecTop = m_avecRegionWorld[POINT_TOP];
    const SVector3& vecBottom = m_avecRegionWorld[POINT_BOTTOM];
    const SVector3 vecDirection = (vecTop - vecBottom).Normalized();
    m_aRegionSpine.clear();
    const int nLimit = ParamInt(R_CURVE_MAX_ITERATIONS);

    // TraceRegionSpine returns true on failure. The straight line from bottom to top is tried
    // first; if it fails, the limb axis is estimated from the surface around the bottom point.
    m_bRegionFailed = TraceRegionSpine(mesh, vecBottom, vecDirection, vecTop, nLimit, m_aRegionSpine, m_fMeanRadius);
    if (m_bRegionFailed)
    {
        const SVector3 vecAxis = EstimateAxisAtPoint(mesh, vecBottom);
        m_bRegionFailed = TraceRegionSpine(mesh, vecBottom, vecAxis, vecTop, nLimit, m_aRegionSpine, m_fMeanRadius);
        // The estimated axis comes from a cross product, so its sign is arbitrary and may point
        // away from the top. The reverse direction is the last attempt.
        if (m_bRegionFailed)
            m_bRegionFailed =
                TraceRegionSpine(mesh, vecBottom, -vecAxis, vecTop, nLimit, m_aRegionSpine, m_fMeanRadius);
    }
    if (m_bRegionFailed)
    {
        ReportMessage(knConverterNoCurve);
        return;
    }
    // Each call splits the step that is longest at that moment, so several extra points spread
    // over the wide gaps instead of crowding into one.
    for (int i = 0; i < ParamInt(R_CURVE_EXTRA_POINTS); ++i)
        InsertSpinePoint(mesh, m_aRegionSpine);
    m_vecBottomCopy = vecBottom;

    const float fAspect = ParamFloat(R_REGION_ASPECT_RATIO);
    if (ParamInt(R_REGION_MODE) == 1 && fAspect > 0.0f)
    {
        // The twist and the first step length are copied out here because the spine they come from
        // is cleared before the recapture.
        const SVector3 vecTwist = m_aRegionSpine.front().m_matFrame.GetRow(0);
        const float fHint = m_aRegionSpine.size() >= 2
                                ? (m_aRegionSpine[1].m_vecCentre - m_aRegionSpine[0].m_vecCentre).Length()
                                : 1.0f;
        // The length is the circumference divided by the aspect ratio: a mean radius of 1 and an
        // aspect of 2 give about 3.14. The mean radius already includes R_REGION_V_SCALE from the
        // trace.
        const float fLength = 2.0f * std::numbers::pi_v<float> * m_fMeanRadius / fAspect;
        // The recapture starts from nothing: the traced samples are not part of it.
        m_aRegionSpine.clear();
        if (CaptureFixedLengthSpine(mesh, vecBottom, vecDirection, vecTwist, fLength, fHint, nLimit, m_aRegionSpine,
                                    ParamFloat(R_REGION_V_SCALE), m_fMeanRadius))
        {
            m_bRegionFailed = true;
            ReportMessage(knConverterNoAspectCurve);
        }
    }
    // Pruning follows relaxing, and the frames are updated last because both steps change which
    // centres are neighbours or where they lie.
    RelaxSpine(m_aRegionSpine, ParamInt(R_CURVE_RELAX), 0);
    PruneSpinePoints(m_aRegionSpine);
    UpdateSpineFrames(m_aRegionSpine, 0);
    if (m_aRegionSpine.empty())
        m_bRegionValid = false;
}

// Walks from the bottom towards the top, centring each new sample in its cross-section, and
// returns true on failure. aSpine is emptied first, so a retry never adds to a failed attempt, but
// after a failure it holds the samples reached so far.
bool CConversionToolsNode::TraceRegionSpine(const CNode& mesh, const SVector3& vecBottom, const SVector3& vecDirection,
                                            const SVector3& vecTop, int nIterationLimit,
                                            std::vector<SRegionSpinePoint>& aSpine, float& fMeanRadius) const
{
    aSpine.clear();
    fMeanRadius = 0.0f;
    SRegionSpinePoint first;
    first.m_vecCentre = vecBottom;
    first.m_vecTangent = vecDirection;
    first.m_plane = SPlane::FromNormalAndPoint(vecDirection, vecBottom);
    AlignFrameToDirection(vecDirection, SVector3(0.0f, 0.0f, 1.0f), first.m_matFrame);
    bool bCentringFailed = false;
    CenterInCrossSection(vecBottom, vecBottom - vecDirection, mesh, bCentringFailed, first.m_fRadius, nullptr,
                         &first.m_fMinimum, &first.m_fMaximum);
    aSpine.push_back(first);

    bool bFailed = false;
    bCentringFailed = false;
    float fRadiusSum = 0.0f;
    int nSteps = 0;
    for (int i = 0;; ++i)
    {
        // A step whose centring failed is noticed here, at the start of the next one. The limit
        // also makes the trace end when the samples stop getting nearer to the top.
        if (i >= nIterationLimit || bCentringFailed)
        {
            bFailed = true;
            break;
        }
        const SRegionSpinePoint last = aSpine.back();
        SVector3 vecToTop = vecTop - last.m_vecCentre;
        const float fTopDistance = vecToTop.Normalize();
        SRayHit hit;
        const bool bHit = mesh.CastRay(last.m_vecCentre, vecToTop, hit);
        // The top is in plain view when the ray towards it hits nothing or hits only beyond it.
        // Otherwise a wall stands between, as in a bent limb, and the trace has to follow the limb
        // a step further.
        const bool bLast = !bHit || fTopDistance < (hit.m_vPoint - last.m_vecCentre).Length();
        SVector3 vecNext;
        float fRadius = 0.0f;
        float fMinimum = 0.0f;
        float fMaximum = 0.0f;
        if (bLast)
        {
            // The last sample stays exactly on the top point. Centring is called only for the
            // radius, the height range and the failure flag, and its returned position is dropped.
            vecNext = vecTop;
            CenterInCrossSection(vecTop, last.m_vecCentre, mesh, bCentringFailed, fRadius, nullptr, &fMinimum,
                                 &fMaximum);
        }
        else
        {
            SRayHit ahead;
            if (!mesh.CastRay(last.m_vecCentre, last.m_vecTangent, ahead))
            {
                bFailed = true;
                break;
            }
            // Stopping at 90 percent of the free distance keeps the candidate inside the limb:
            // with a wall 10 units ahead it lies 9 units on, and is then centred.
            const SVector3 vecCandidate = last.m_vecCentre + (ahead.m_vPoint - last.m_vecCentre) * 0.9f;
            vecNext = CenterInCrossSection(vecCandidate, last.m_vecCentre, mesh, bCentringFailed, fRadius, nullptr,
                                           &fMinimum, &fMaximum);
        }
        SRegionSpinePoint sample;
        sample.m_vecCentre = vecNext;
        sample.m_vecTangent = (vecNext - last.m_vecCentre).Normalized();
        // The closing plane lies one percent of the radius past the top, so a radius of 50 moves
        // it by 0.5; the planes of the other samples go through their centres.
        sample.m_plane = SPlane::FromNormalAndPoint(sample.m_vecTangent,
                                                    bLast ? vecTop + sample.m_vecTangent * (fRadius * 0.01f) : vecNext);
        sample.m_fLength = last.m_fLength + (vecNext - last.m_vecCentre).Length();
        // Passing on the previous X axis carries the twist from sample to sample, so the zero
        // angle of the unwrap does not jump between them.
        sample.m_matFrame = FrameAlongTangent(sample.m_vecTangent, last.m_matFrame.GetRow(0));
        sample.m_fRadius = fRadius;
        sample.m_fMinimum = fMinimum;
        sample.m_fMaximum = fMaximum;
        // The start was built on the guessed direction. Now that the first step is known, it takes
        // over that step's tangent and frame. The reference is used up before push_back, which may
        // move the samples.
        if (aSpine.size() == 1)
        {
            SRegionSpinePoint& start = aSpine.front();
            start.m_vecTangent = sample.m_vecTangent;
            start.m_plane = SPlane::FromNormalAndPoint(sample.m_vecTangent, start.m_vecCentre);
            start.m_matFrame = sample.m_matFrame;
            start.m_fMinimum = fMinimum;
            start.m_fMaximum = fMaximum;
        }
        aSpine.push_back(sample);
        fRadiusSum += fRadius;
        ++nSteps;
        if (bLast)
        {
            // Reaching the top on the last permitted step still counts as failure: with a limit of
            // 10, the top must be reached by the ninth step.
            bFailed = i + 1 >= nIterationLimit || bCentringFailed;
            break;
        }
    }

    SRegionSpinePoint& start = aSpine.front();
    bool bUnused = false;
    // The start is measured again because its tangent has changed since the first measurement. A
    // failure here does not affect the result.
    CenterInCrossSection(start.m_vecCentre, start.m_vecCentre - start.m_vecTangent, mesh, bUnused, start.m_fRadius,
                         nullptr, &start.m_fMinimum, &start.m_fMaximum);
    const float fTotal = aSpine.back().m_fLength;
    // V is the share of the total length: a sample at 5 of 20 gets 0.25. A spine without length
    // gets 0 throughout, which avoids dividing by zero.
    for (SRegionSpinePoint& sample : aSpine)
        sample.m_fV = fTotal > 0.0f ? sample.m_fLength / fTotal : 0.0f;
    fMeanRadius = nSteps > 0 ? fRadiusSum / float(nSteps) * ParamFloat(R_REGION_V_SCALE) : 0.0f;
    return bFailed;
}

// Finds the nearest wall, then the nearest wall on the opposite side, and takes the direction
// perpendicular to both as the limb axis. The fixed seed makes the result repeatable for the same
// mesh and point.
SVector3 CConversionToolsNode::EstimateAxisAtPoint(const CNode& mesh, const SVector3& vecPoint) const
{
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, 444u);
    SVector3 vecFirst(1.0f, 0.0f, 0.0f);
    float fBest = FLT_MAX;
    FindNearestLimbHit(mesh, vecFirst, fBest, vecPoint, uiCursor, 10, false, SVector3());
    const SVector3 c = (vecFirst - vecPoint).Normalized();
    SVector3 vecSecond(0.0f, 1.0f, 0.0f);
    fBest = FLT_MAX;
    FindNearestLimbHit(mesh, vecSecond, fBest, vecPoint, uiCursor, 20, true, c);
    return c.Cross((vecSecond - vecPoint).Normalized()).Normalized();
}

void CConversionToolsNode::InsertSpinePoint(const CNode& mesh, std::vector<SRegionSpinePoint>& aSpine) const
{
    std::size_t uLongest = 0;
    float fLongest = 0.0f;
    for (std::size_t i = 0; i + 1 < aSpine.size(); ++i)
    {
        const float fStep = aSpine[i + 1].m_fLength - aSpine[i].m_fLength;
        if (fStep > fLongest)
        {
            fLongest = fStep;
            uLongest = i;
        }
    }
    // With fewer than two samples, or with no step of positive length, there is nothing to split.
    if (fLongest <= 0.0f)
        return;
    SRegionSpinePoint& start = aSpine[uLongest];
    const SRegionSpinePoint& end = aSpine[uLongest + 1];
    bool bFailed = false;
    SRegionSpinePoint inserted;
    // The candidate lies just short of halfway: on a step of 8 units it starts 3.92 units from the
    // first sample, before centring.
    inserted.m_vecCentre =
        CenterInCrossSection(start.m_vecCentre + (end.m_vecCentre - start.m_vecCentre) * 0.49f, start.m_vecCentre, mesh,
                             bFailed, inserted.m_fRadius, nullptr, &inserted.m_fMinimum, &inserted.m_fMaximum);
    start.m_vecTangent = (inserted.m_vecCentre - start.m_vecCentre).Normalized();
    start.m_plane = SPlane::FromNormalAndPoint(start.m_vecTangent, start.m_vecCentre);
    start.m_matFrame = FrameAlongTangent(start.m_vecTangent, start.m_matFrame.GetRow(0));
    inserted.m_vecTangent = (end.m_vecCentre - inserted.m_vecCentre).Normalized();
    inserted.m_plane = SPlane::FromNormalAndPoint(inserted.m_vecTangent, inserted.m_vecCentre);
    inserted.m_matFrame = FrameAlongTangent(inserted.m_vecTangent, start.m_matFrame.GetRow(0));
    // The insertion invalidates start and end, so everything read from them comes before it. The
    // lengths are then renewed, as the next call picks its step by them.
    aSpine.insert(aSpine.begin() + std::ptrdiff_t(uLongest + 1), inserted);
    UpdateSpineLengths(aSpine);
}

void CConversionToolsNode::PruneSpinePoints(std::vector<SRegionSpinePoint>& aSpine) const
{
    if (m_pGenerator == nullptr)
        return;
    // The loop leaves out the first and last samples, so the region keeps its ends whatever the
    // curve says. After an erase the index stays, because the next sample has moved into that
    // place.
    std::size_t i = 1;
    while (i + 1 < aSpine.size())
    {
        const float fKeep = std::clamp(EvaluateParameterCurve(aSpine[i].m_fV, R_CURVE_EXTRA_POINTS), 0.0f, 1.0f);
        if (fKeep < 0.5f)
            aSpine.erase(aSpine.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

// ---- Handle queries ----

bool CConversionToolsNode::SnapRegionEnd(int nIndex, SVector3& vecSnapped)
{
    if (nIndex < 0 || nIndex >= POINT_COUNT)
        return false;
    CNode* pMesh = GetMeshSource();
    if (pMesh == nullptr)
        return false;
    pMesh->UpdateRayCastMesh();
    const SVector3 vecStart = m_avecRegionWorld[std::size_t(nIndex)];
    SVector3 vecAxis(0.0f, 0.0f, 1.0f);
    if (nIndex != POINT_CUSTOM)
    {
        // A failed first capture leaves no axis to centre along.
        if (m_aRegionSpine.empty())
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>The mesh converter has no region axis yet: move the points onto the mesh "
                                    "first.\n");
            return false;
        }
        // The third row of the end sample's frame is the spine direction there, which makes the
        // cross-section square to the limb. The custom point has no spine and uses the Z axis.
        vecAxis = (nIndex == POINT_TOP ? m_aRegionSpine.back() : m_aRegionSpine.front()).m_matFrame.GetRow(2);
    }
    bool bFailed = false;
    float fRadius = 0.0f;
    const SVector3 vecCentred = CenterInCrossSection(vecStart, vecStart - vecAxis, *pMesh, bFailed, fRadius);
    // vecSnapped is written only on success, so a caller can pass its current position and keep it
    // on failure.
    if (!bFailed)
        vecSnapped = vecCentred;
    return !bFailed;
}

bool CConversionToolsNode::ProjectOntoParentMesh(const SVector3& vecStart, const SVector3& vecDirection,
                                                 SVector3& vecHit)
{
    CNode* pMesh = GetMeshSource();
    if (pMesh == nullptr)
        return false;
    pMesh->UpdateRayCastMesh();
    SRayHit first;
    if (!pMesh->CastRay(vecStart, vecDirection, first))
        return false;
    // The second ray starts a little past the entry point so that it does not hit the same wall
    // again. The offset is one percent of the distance between the region ends, or 0.01 when they
    // coincide; it is a true distance only if vecDirection has unit length.
    float fEpsilon = 0.01f * (m_avecRegionWorld[POINT_TOP] - m_avecRegionWorld[POINT_BOTTOM]).Length();
    if (fEpsilon == 0.0f)
        fEpsilon = 0.01f;
    SRayHit second;
    if (!pMesh->CastRay(first.m_vPoint + vecDirection * fEpsilon, vecDirection, second))
        return false;
    // Halfway between entry and exit lies inside the limb: walls at 10 and 14 along the ray give
    // 12. That is a good enough start for estimating the axis and centring across it.
    const SVector3 vecMiddle = (first.m_vPoint + second.m_vPoint) * 0.5f;
    const SVector3 vecAxis = EstimateAxisAtPoint(*pMesh, vecMiddle);
    bool bFailed = false;
    float fRadius = 0.0f;
    const SVector3 vecCentred = CenterInCrossSection(vecMiddle, vecMiddle - vecAxis, *pMesh, bFailed, fRadius);
    if (bFailed)
        return false;
    vecHit = vecCentred;
    return true;
}
