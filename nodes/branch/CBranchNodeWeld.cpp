/*
 * Fits the foot of a branch to the surface it grows from by casting three rings of points at that
 * surface and keeping them in an SWeldBand. WeldToParent picks the route: WeldToGround under a
 * start node, WeldByRayCasts for mesh owners or when forced, otherwise its own rings in the
 * owner's along and around coordinates. WeldHandDrawnSpine does the same for drawn spines and
 * hands mesh owners to WeldHandDrawnToMesh. The owner's skin must exist before a child welds to
 * it. A failed weld clears kuWelded and, where the start position was moved, puts it back.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CNoiseGenerator.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SRayHit.h"
#include "nodes/MatrixProduct.h"
#include "nodes/branch/SHandDrawnPath.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "nodes/branch/SWeldBand.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
constexpr float kfWeldPi = std::numbers::pi_v<float>;

// The flare noise of every weld: only its seed may change.
CNoiseGenerator MakeWeldFlareNoise()
{
    CNoiseGenerator noise;
    noise.m_nSeed = 1337;
    noise.m_fFrequency = 1.4f;
    noise.m_eNoiseType = CNoiseGenerator::eValueCubic;
    noise.m_eRotationType3D = CNoiseGenerator::eRotationNone;
    noise.m_eTransformType3D = CNoiseGenerator::eTransformNone;
    noise.m_eFractalType = CNoiseGenerator::eFractalNone;
    noise.m_nOctaves = 3;
    noise.m_fLacunarity = 2.0f;
    noise.m_fGain = 0.5f;
    noise.m_fWeightedStrength = 0.0f;
    noise.m_fPingPongStrength = 2.0f;
    noise.m_fFractalBounding = 0.5714286f;
    noise.m_eCellularDistanceFunction = CNoiseGenerator::eDistanceEuclideanSq;
    noise.m_eCellularReturnType = CNoiseGenerator::eReturnDistance;
    noise.m_fCellularJitter = 1.0f;
    noise.m_nDomainWarpType = 0;
    noise.m_eWarpTransformType3D = CNoiseGenerator::eTransformDefaultOpenSimplex2;
    noise.m_fDomainWarpAmplitude = 1.0f;
    noise.m_fAmplitude = 0.9f;
    return noise;
}

// Degrees from ref to the part of v across the axis, signed by the right-hand turn about the axis.
float SignedAngleAboutAxis(const SVector3& v, const SVector3& ref, const SVector3& axis)
{
    // Removes from v its part along the axis, which is taken as a unit vector. If v runs along the
    // axis nothing is left, and the length test below returns 0.
    SVector3 p = axis.Cross(v.Cross(axis));
    p.Normalize();
    const float fLengths = p.Length() * ref.Length();
    if (fLengths == 0.0f)
        return 0.0f;
    const float c = p.Dot(ref) / fLengths;
    // Rounding can push c slightly past 1 or -1, where acos would give NaN, so both ends return
    // directly.
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    const float b = std::acos(c) * 180.0f / kfWeldPi;
    if (b <= 0.001f)
        return 0.0f;
    // Rodrigues turns of ref by +b and -b about the unit axis.
    const SVector3 k = axis.Normalized();
    auto turn = [&](float fDegrees) {
        const float a = fDegrees * kfWeldPi / 180.0f;
        return ref * std::cos(a) + k.Cross(ref) * std::sin(a) + k * (k.Dot(ref) * (1.0f - std::cos(a)));
    };
    const SVector3 pn = p * ref.Length();
    // acos gives no sign, so ref is turned both ways and the turn that lands nearer p wins. With
    // ref along x, the axis along z and v along -y, b is 90 and the result is -90.
    return (turn(b) - pn).LengthSquared() <= (turn(-b) - pn).LengthSquared() ? b : -b;
}

// The smallest count at least n and 3 m with count - 1 a multiple of m; n when m is not positive.
int FitWeldCountToTiles(int n, int m)
{
    if (m <= 0)
        return n;
    // The last ring point repeats the first, so a count of i makes i - 1 steps, and each tile
    // needs an equal share. For n = 8 and m = 4 the search starts at 12 and stops at 13, which is
    // 12 steps or three per tile.
    int i = std::max(n, 3 * m);
    while ((i - 1) % m != 0)
        ++i;
    return i;
}

// The U seam of ring 0 made continuous; ring 2 follows into the same U range.
void RepairWeldSeam(SWeldBand& band)
{
    if (band.m_aRing0.empty())
        return;
    // The first ring point's extras hold the two ends of the parent's U range; their difference is
    // the shift for one trip around.
    const float fRange = band.m_aRing0Extras[0].m_afValues7[1] - band.m_aRing0Extras[0].m_afValues7[0];
    float fMin = band.m_aRing0[0].m_afTexCoords[0];
    float fMax = fMin;
    for (std::size_t k = 1; k < band.m_aRing0.size(); ++k)
    {
        const float fPrevious = band.m_aRing0[k - 1].m_afTexCoords[0];
        float& u = band.m_aRing0[k].m_afTexCoords[0];
        // A jump of more than half the range means the ring crossed the seam. With range 1, a step
        // from 0.95 to 0.05 turns the latter into 1.05. The change is made in place, so the next
        // point is compared with the shifted value.
        if (std::fabs(u - fPrevious) > fRange / 2.0f)
            u += fPrevious > u ? fRange : -fRange;
        fMin = std::min(fMin, u);
        fMax = std::max(fMax, u);
    }
    for (SMeshVertex& vertex : band.m_aRing2)
    {
        // If ring 0 now spans 0.9 to 1.1, a point at 0.05 moves to 1.05 and lies next to its
        // neighbors in texture space.
        if (vertex.m_afTexCoords[0] < fMin)
            vertex.m_afTexCoords[0] += fRange;
        else if (vertex.m_afTexCoords[0] > fMax)
            vertex.m_afTexCoords[0] -= fRange;
    }
}
} // namespace

// ---- Skins children weld to ----

CNode* CBranchNode::GetSkinOwner()
{
    // A node with only a spine has no skin to weld to, so the search climbs; it ends in null when
    // no ancestor has one.
    if (IsSpineOnly())
    {
        CNode* pParent = GetParentNode();
        return pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    }
    return this;
}

// The key, the distance limit and the hint are ignored here. A caller that needs a limit must
// measure the hit itself, as WeldHandDrawnSpine does with its segment length.
bool CBranchNode::IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                                   SMeshVertex& vertex, SMeshVertexExtra& extra, std::uint32_t /*uiKey*/,
                                   float /*fMaxDistance*/, const void* /*pHint*/, std::int32_t& nTriangle)
{
    // The whole skin is searched: slower than a walk near the hint, but it never misses the
    // surface a hint would have pointed past.
    return CastRayAtSkin(*GetSkinSearchedByRays(), vecOrigin, vecDirection, fMinDistance, -1.0f, vertex, extra,
                         nTriangle);
}

const SSkinMesh* CBranchNode::GetSkinSearchedByRays()
{
    // Both the flag and the subdivision data are required; with either missing, rays go to the
    // main skin.
    return (m_uiBranchFlags & kuSubdivisionParticipant) != 0 && m_pSubdivision ? &m_pSubdivision->m_sSkin
                                                                               : &m_sLod0.m_sMainSkin;
}

// ---- Weld band ----

SWeldBand& CBranchNode::EnsureWeldBand()
{
    // The band outlives a single weld and keeps its old values, so a weld method must set the
    // fields it relies on.
    if (!m_pWeld)
        m_pWeld = std::make_unique<SWeldBand>();
    return *m_pWeld;
}

float CBranchNode::GetAngleStartEditOffset() const
{
    return GetCommonEditValue(CE_ROTATION);
}

bool CBranchNode::KeepAfterFailedWeld() const
{
    const CNode* pParent = GetParentNode();
    // One of the three is enough: the node has edits, its parent keeps children that fail, or the
    // setting asks for it.
    return HasEdits() || (pParent != nullptr && pParent->KeepsChildrenOnFailure()) ||
           GetBoolSetting(R_SKIN_WELDING_KEEP_FAILED);
}

// Gives the extra stretch of a weld ring at fAngle, in radians, for a branch leaving at
// fStartAngle, in degrees. WeldToParent adds 1 to the result. Zero scales for both halves leave
// only the start angle adjustment, which is how ring 1 uses it.
float CBranchNode::ComputeWeldSpreadScale(float fAngle, float fStartAngle, float fSpread, float fLower, float fUpper,
                                          float fAdjust) const
{
    const float s = std::sin(fAngle);
    // The curve is read by the lean away from 90 degrees, scaled to 0 to 1 in either direction. A
    // negative adjustment counts as 0.
    const float g =
        std::max(SkinCurveAt(R_SKIN_WELDING_SPREAD_START_ANGLE_ADJUST, std::fabs(fStartAngle - 90.0f) / 90.0f) *
                     fAdjust,
                 0.0f);
    if (s < 0.0f)
    {
        // Only a branch starting below 90 degrees stretches this half further. With a start angle
        // of 45, spread 1, sine -1 and lower scale 0.5, k is 0.5 and the result is 0.5 * (1 + 1) =
        // 1, plus g.
        const float k = fStartAngle < 90.0f ? 1.0f - fStartAngle / 90.0f : 0.0f;
        return fLower * (1.0f - 2.0f * fSpread * s * k) + g;
    }
    // The mirrored case: k grows from 0 at 90 degrees to 1 at 180, so at exactly 90 neither half
    // gets this extra.
    const float k = fStartAngle > 90.0f ? (fStartAngle - 90.0f) / 90.0f : 0.0f;
    return fUpper * (1.0f + 2.0f * fSpread * s * k) + g;
}

// ---- The parametric weld ----

void CBranchNode::WeldToParent(bool bUseParentRayCaster)
{
    // Not welded: the node is skinned on its own. Removed: it drops out until a later compute.
    auto notWelded = [this]() {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        // An edited node keeps its buffers, so only nodes without edits are emptied.
        if (!HasEdits())
            FreeSkinBuffers();
    };
    auto removed = [this](bool bExempt) {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        // An exempt node loses the welded flag but keeps its valid position and its buffers.
        if (bExempt)
            return;
        SetState(NS_VALID_POSITION, false);
        FreeSkinBuffers();
    };

    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    // An unset parent radius (-1) is no surface either.
    const float pr = m_fAttachRadius;
    // Written as a negated comparison so that a NaN radius is refused as well.
    if (pOwner == nullptr || !(pr > 0.0f) || TestState(NS_EXTENSION))
    {
        notWelded();
        return;
    }
    if (pOwner->IsStartNode())
    {
        WeldToGround();
        return;
    }
    CNode* pOwnerOwner = pOwner->GetSkinOwner();
    // The parametric rings below need positions along and around the owner. Owners that are
    // meshes, or a forced setting, take the route that uses rays alone.
    if ((pOwnerOwner != nullptr && pOwnerOwner->IsBranchMeshNode()) || GetBoolSetting(R_SKIN_WELDING_FORCE_RAY_CASTS))
    {
        WeldByRayCasts();
        return;
    }

    SMatrix3x3 matOrientation;
    float fRollDegrees = 0.0f;
    const float L = ComputeSpineLength(matOrientation, fRollDegrees);

    // Staying below 1 keeps the squash factors further down above zero, so a ring cannot collapse
    // into a line.
    const float s = std::clamp(SkinCurveAt(R_SKIN_SQUASH_AMOUNT, 0.0f) * GetFloatSetting(R_SKIN_SQUASH_AMOUNT), 0.0f,
                               0.99999f);
    const float c = std::cos(kfWeldPi * SkinCurveAt(R_SKIN_SQUASH_ROTATE, 0.0f) * GetFloatSetting(R_SKIN_SQUASH_ROTATE) +
                             fRollDegrees * kfWeldPi / 180.0f);
    // The mean of the cosine's size and its square: 1 without a turn, 0 at a quarter turn and
    // 0.375 at 60 degrees. It shares the squash between the two ring axes.
    const float q = (std::fabs(c) + c * c) / 2.0f;

    if (!(L > 0.0f))
    {
        removed(HasEdits());
        return;
    }

    SWeldBand& band = EnsureWeldBand();
    // The band counts as invalid until the three rings are complete, so the early returns below
    // need no reset.
    band.m_bValid = false;
    const float t0 = std::clamp(GetStartPercent(), 0.0f, 1.0f);
    const float fAround0 = m_fAngleStartPercent + GetAngleStartEditOffset();
    band.m_bParentHasRadius = pr > 0.0f;

    const float r = GetRadius() * EvaluateRadiusProfile(0.0f);
    const float a = std::clamp(GetStartAngle(), 0.0f, 180.0f);
    // Squaring makes leaning either way equal: 45 and 135 degrees both give 0.25, and 90 gives 0.
    band.m_fTilt = ((a - 90.0f) / 90.0f) * ((a - 90.0f) / 90.0f);

    const float fSpread = GetFloatSetting(R_SKIN_WELDING_SPREAD_AMOUNT);
    const float r0 = std::min(r * (1.0f + fSpread), pr);
    // Ring 1 widens with the lean only: at 90 degrees it keeps the branch radius. Neither ring may
    // grow beyond the parent's radius.
    const float r1 = std::min(r * (1.0f + fSpread * band.m_fTilt), pr);
    // Turns a radius into a fraction of a full turn around the parent. Even the widest ring, with
    // r0 equal to pr, reaches 1 / 1.18 / 6.283 = 0.135 of a turn to each side.
    const float w0 = r0 / pr / 1.18f / (2.0f * kfWeldPi);
    const float w1 = r1 / pr / 1.18f / (2.0f * kfWeldPi);

    const SVector3 S = m_vecStartPosition;
    const SVector3 Y = m_matStartFrame.GetRow(1);
    const SVector3 Z = m_matStartFrame.GetRow(2);
    // The ray starts five parent radii out along the start frame's Y and is cast back inward.
    const SVector3 O = S + Y * (5.0f * pr);
    band.m_vecSavedStart = S;

    // Must come before the first cast, since castAtOwner reads this ray caster when the flag is
    // set.
    if (bUseParentRayCaster)
        pOwner->UpdateRayCastMesh();
    const std::uint32_t uiKey = GetHierarchyKey();
    const void* pHint = m_pWeldStart.get();
    auto castAtOwner = [&](const SVector3& vecOrigin, const SVector3& vecDirection, SMeshVertex& vertex,
                           SMeshVertexExtra& extra) {
        if (bUseParentRayCaster)
        {
            SRayHit hit;
            return pOwner->GetRayCaster().IntersectInterpolated(vecOrigin, vecDirection, hit, vertex, &extra, FLT_MAX);
        }
        std::int32_t nTriangle = 0;
        return pOwner->IntersectSkinRay(vecOrigin, vecDirection, 0.0f, vertex, extra, uiKey, 1.5f * pr, pHint,
                                        nTriangle);
    };

    SMeshVertex centre;
    SMeshVertexExtra centreExtra;
    if (!castAtOwner(O, -Y, centre, centreExtra))
    {
        // The failed ray is kept in the band along with the message, whose number depends on
        // whether the branch sits in the first tenth of the parent, the last tenth or between.
        band.m_vecFailedOrigin = O;
        band.m_vecFailedDirection = -Y;
        ReportMessage(t0 < 0.1f ? 28 : (t0 > 0.9f ? 29 : 30));
        removed(HasEdits());
        return;
    }
    const SVector3 H = centre.m_vecPosition;
    band.m_vecCentre = H;
    const float o = std::max(GetFloatSetting(R_SKIN_WELDING_OFFSET), 0.0001f);
    // The start is lifted off the surface by r * o and slid along Z according to the angle: by 2 *
    // o * r at 0 degrees, by nothing at 90, and by the same amount backward at 180. The floor on o
    // keeps it off the surface even with a zero setting.
    m_vecStartPosition = H + Y * (r * o) + Z * (2.0f * o * r * (1.0f - a / 90.0f));

    // The skin roll counts in half turns and the start roll in quarter turns; both are added to
    // the roll of the spine.
    const float fRoll = (GetFloatSetting(R_SKIN_ROLL) * 180.0f + fRollDegrees) * kfWeldPi / 180.0f +
                        GetFloatSetting(R_SPINE_ORIENTATION_START_ROLL) * 90.0f * kfWeldPi / 180.0f;

    int n = ComputeRadialSegments(0.0f, 0);
    SUvMappingSettings settings;
    GetUvMappingSettings(settings);
    // m_nSplitParts is read only after this call, so the two must stay in this order.
    DecideSplits(settings);
    if (m_nSplitParts == 2)
        n = FitWeldCountToTiles(n, int(std::lround(settings.m_fUTileCount)));
    // At least two points are needed because the ring loop divides by n - 1.
    n = std::max(SnapSegmentCount(n, settings), 2);
    band.Resize(n);

    const float fOwnerLength = pOwner->GetLength();
    // Converts a fraction around the parent into one along it. The factors in w0 cancel, leaving
    // r0 divided by the owner's length: radius 0.5 on a length of 10 reaches 0.05. An owner of
    // zero length gives no reach along it.
    const float fLambda = fOwnerLength > 0.0f ? 2.0f * kfWeldPi * 1.18f * pr / fOwnerLength : 0.0f;

    CNoiseGenerator noise = MakeWeldFlareNoise();
    float fFlareRadius = GetFloatSetting(R_DISPLACEMENT_FLARES_RADIUS);
    const float fFlareAngle = GetFloatSetting(R_DISPLACEMENT_FLARES_ANGLE);
    const float fNoiseScale = fFlareRadius != 0.0f ? GetFloatSetting(R_DISPLACEMENT_FLARES_NOISE_SCALE) : 0.0f;
    if (fFlareRadius != 0.0f)
    {
        // Flares without height are switched off entirely, so they do not bend the ring either.
        if (GetFloatSetting(R_DISPLACEMENT_FLARES_HEIGHT) == 0.0f)
            fFlareRadius = 0.0f;
        else
            noise.m_nSeed = GetIntSetting(R_DISPLACEMENT_FLARES_SEED);
    }
    const float fAdjust = GetFloatSetting(R_SKIN_WELDING_SPREAD_START_ANGLE_ADJUST);
    const float fLower = GetFloatSetting(R_SKIN_WELDING_SPREAD_LOWER_SCALE);
    const float fUpper = GetFloatSetting(R_SKIN_WELDING_SPREAD_UPPER_SCALE);
    const float fTextureScale = GetFloatSetting(R_SKIN_WELDING_BLEND_TEXTURE_SCALE);
    const bool bFlipped = (m_uiBranchFlags & kuStartFlipped) != 0;
    const SMatrix3x3 matRotation = m_matForceRotation;

    // Iterations only ever raise the flag; it is read after the loops.
    std::atomic<bool> bFailed{false};
    for (int nRing = 0; nRing < 3; ++nRing)
    {
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
        // Iterations share nothing but the flag and write to separate ring elements. No new thread
        // team is started when the weld already runs inside a parallel region.
        for (int k = 0; k < n; ++k)
        {
            const float f = float(k) / float(n - 1);
            const float fAlpha = 2.0f * kfWeldPi * f + (bFlipped ? kfWeldPi : 0.0f) + fRoll;
            // Ring 0 lies outermost, ring 1 nearer the branch, and ring 2 takes a quarter of ring
            // 1's width.
            float D = nRing == 0 ? w0 : (nRing == 1 ? w1 : w1 / 4.0f);
            float fStretch = 1.0f;
            if (nRing == 0)
            {
                if (fFlareRadius > 0.0f)
                {
                    // The noise is read along a circle, so f = 0 and f = 1 give the same value and
                    // the ring closes without a step.
                    const float b = 2.0f * kfWeldPi * (f + fFlareAngle);
                    D *= 1.0f + noise.GetNoise2D(std::cos(b) * fNoiseScale, std::sin(b) * fNoiseScale) * 0.9f *
                                    fFlareRadius;
                }
                fStretch = 1.0f + ComputeWeldSpreadScale(fAlpha, a, 1.0f + fSpread, fLower, fUpper, fAdjust);
            }
            else if (nRing == 1)
                fStretch = 1.0f + ComputeWeldSpreadScale(fAlpha, a, 0.0f, 0.0f, 0.0f, fAdjust);
            float F = D * fLambda;
            if (s > 0.0f)
            {
                // With q = 1 the squash acts only along the parent, with q = 0 only around it, and
                // in between it is shared.
                F *= 1.0f - s * q;
                D *= 1.0f - s * (1.0f - q);
            }
            const float fAlong = t0 + std::sin(fAlpha) * F * fStretch;
            const float fAround = fAround0 + std::cos(fAlpha) * D;
            // A point past either end of the owner fails the whole weld. An OpenMP loop cannot be
            // left with break, so the remaining iterations run on and the flag is read afterwards.
            if (fAlong < 0.0f || fAlong > 1.0f)
            {
                bFailed.store(true, std::memory_order_relaxed);
                continue;
            }
            SVector3 P;
            SMatrix3x3 M;
            SMatrix3x3 matParentFrame;
            float fValue = 0.0f;
            float fRadius = 0.0f;
            // The owner turns the two fractions into a point and a frame, from which the actual
            // surface is found by a second ray.
            if (!pOwner->GetAttachmentFrame(fAlong, fAround, -1, P, M, matParentFrame, fValue, fRadius, nullptr,
                                            m_uiSeedId, m_pGenerator, false))
            {
                bFailed.store(true, std::memory_order_relaxed);
                continue;
            }
            const SMatrix3x3 R = Multiply(matRotation, M);
            const SVector3 YR = R.GetRow(1);
            SMeshVertex vertex;
            SMeshVertexExtra extra;
            if (!castAtOwner(P + YR * (5.0f * pr), -YR, vertex, extra))
            {
                bFailed.store(true, std::memory_order_relaxed);
                continue;
            }
            if (nRing == 0)
            {
                band.m_aRing0[std::size_t(k)] = vertex;
                // Only ring 0 keeps its extras, because RepairWeldSeam reads the U range from
                // them.
                band.m_aRing0Extras[std::size_t(k)] = extra;
            }
            else if (nRing == 1)
                band.m_aRing1[std::size_t(k)] = vertex;
            else
            {
                // Scales the texture distance from the center hit: a factor of 2 doubles it, and 1
                // changes nothing.
                if (fTextureScale != 1.0f)
                    for (int nAxis = 0; nAxis < 2; ++nAxis)
                        vertex.m_afTexCoords[nAxis] =
                            centre.m_afTexCoords[nAxis] +
                            (vertex.m_afTexCoords[nAxis] - centre.m_afTexCoords[nAxis]) * fTextureScale;
                band.m_aRing2[std::size_t(k)] = vertex;
            }
        }
    }

    if (bFailed.load())
    {
        // The start was already lifted off the surface, so a node that is kept must get its old
        // position back.
        m_vecStartPosition = band.m_vecSavedStart;
        band.ClearRings();
        removed(HasEdits() || GetBoolSetting(R_SKIN_WELDING_KEEP_FAILED));
        return;
    }
    // Needs the finished ring 0, since each U value is compared with the one before it.
    RepairWeldSeam(band);
    band.m_bValid = true;
}

// The ground has no skin to hit, so the rings are plain circles in the plane z = 0 and no rays are
// cast. On this route both m_bParentHasRadius and m_bValid stay false.
void CBranchNode::WeldToGround()
{
    SMatrix3x3 matOrientation;
    float fRollDegrees = 0.0f;
    const float L = ComputeSpineLength(matOrientation, fRollDegrees);
    if (!(L > 0.0f))
    {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        SetState(NS_VALID_POSITION, false);
        FreeSkinBuffers();
        return;
    }
    SWeldBand& band = EnsureWeldBand();
    band.m_bParentHasRadius = false;
    band.m_bValid = false;
    const float r = GetRadius();
    const float a = std::clamp(GetStartAngle(), 0.0f, 180.0f);
    // Unlike the other routes, the lean is not squared here: 45 degrees gives 0.5.
    band.m_fTilt = std::fabs(a - 90.0f) / 90.0f;

    const float fSpread = GetFloatSetting(R_SKIN_WELDING_SPREAD_AMOUNT);
    SVector3 S = m_vecStartPosition;
    band.m_vecCentre = S;
    band.m_vecSavedStart = S;
    const float o = std::max(GetFloatSetting(R_SKIN_WELDING_OFFSET), 0.0001f);
    S.z += o * r;
    // The slide along Z grows as the branch leans and vanishes at 90 degrees.
    S += m_matStartFrame.GetRow(2) * (o * r * std::fabs(1.0f - a / 90.0f));
    m_vecStartPosition = S;
    // Uses the height after the lift above, so the two steps cannot be swapped. Radius 1, spread
    // 0.5 and height 0.2 give 1.1.
    const float R = r + fSpread * S.z;

    // The heading of the spine around the vertical axis is added to the roll, so the ring's first
    // point turns with the branch.
    const float fPhi = SignedAngleAboutAxis(matOrientation.GetRow(0), SVector3(1, 0, 0), SVector3(0, 0, 1));
    const float fRoll = (GetFloatSetting(R_SKIN_ROLL) * 180.0f + fPhi) * kfWeldPi / 180.0f;

    int n = ComputeRadialSegments(0.0f, 0);
    SUvMappingSettings settings;
    GetUvMappingSettings(settings);
    n = std::max(SnapSegmentCount(n, settings), 2);
    band.Resize(n);

    CNoiseGenerator noise = MakeWeldFlareNoise();
    float fFlareRadius = GetFloatSetting(R_DISPLACEMENT_FLARES_RADIUS);
    const float fFlareAngle = GetFloatSetting(R_DISPLACEMENT_FLARES_ANGLE);
    float fNoiseScale = 0.0f;
    float fPinchValue = 0.0f;
    if (fFlareRadius != 0.0f)
    {
        fNoiseScale = GetFloatSetting(R_DISPLACEMENT_FLARES_NOISE_SCALE);
        fPinchValue = GetFloatSetting(R_DISPLACEMENT_FLARES_PINCH);
        if (GetFloatSetting(R_DISPLACEMENT_FLARES_HEIGHT) == 0.0f)
            fFlareRadius = 0.0f;
        else
            noise.m_nSeed = GetIntSetting(R_DISPLACEMENT_FLARES_SEED);
    }
    // p runs from 0.5 without pinch down to 0 when curve and setting are both 1.
    const float p = 0.5f - SkinCurveAt(R_DISPLACEMENT_FLARES_PINCH, 0.0f) * fPinchValue * 0.5f;

    for (int k = 0; k < n; ++k)
    {
        const float f = float(k) / float(n - 1);
        const float fAlpha = 2.0f * kfWeldPi * f + fRoll;
        float fFlare = 1.0f;
        float fHalfFlare = 1.0f;
        if (fFlareRadius > 0.0f)
        {
            const float b = 2.0f * kfWeldPi * (f + fFlareAngle);
            const float N = noise.GetNoise2D(std::cos(b) * fNoiseScale, std::sin(b) * fNoiseScale);
            // p is the middle the noise swings around. At p = 0.5, noise of 1 and -1 gives 0.725
            // and 0.275; at p = 0 it gives 0.45 and -0.45, so the foot bends inward as well as
            // outward.
            const float fShape = (N * 0.9f * 0.5f) * (1.0f - p) + p;
            fFlare = fShape * fFlareRadius + 1.0f;
            fHalfFlare = fShape * fFlareRadius * 0.5f + 1.0f;
        }
        // Ring 1 takes half the flare and the bare branch radius, while rings 0 and 2 start from
        // the height-dependent R. Ring 2 gets no flare.
        const float afRadii[3] = {fFlare * (1.0f + fSpread) * R, fHalfFlare * (1.0f + fSpread) * r, R};
        SMeshVertex* apRings[3] = {&band.m_aRing0[std::size_t(k)], &band.m_aRing1[std::size_t(k)],
                                   &band.m_aRing2[std::size_t(k)]};
        for (int nRing = 0; nRing < 3; ++nRing)
        {
            SMeshVertex vertex;
            vertex.m_vecPosition = SVector3(S.x + std::cos(fAlpha) * afRadii[nRing],
                                            S.y + std::sin(fAlpha) * afRadii[nRing], 0.0f);
            *apRings[nRing] = vertex;
        }
        // Clears what an earlier weld left here, as there is no parent surface to describe.
        band.m_aRing0Extras[std::size_t(k)] = SMeshVertexExtra();
    }
}

// ---- The ray-cast weld ----

bool CBranchNode::HandleWeldFailure()
{
    // The result tells whether the node survives; a dropped node loses its valid position and its
    // skin buffers.
    if (KeepAfterFailedWeld())
        return true;
    SetState(NS_VALID_POSITION, false);
    FreeSkinBuffers();
    return false;
}

// Lays the rings on a flat disc over the center hit and casts them in one shared direction. That
// needs nothing from the owner but IntersectSkinRay, so it works where positions along and around
// the owner mean nothing.
void CBranchNode::WeldByRayCasts()
{
    SMatrix3x3 matFrame;
    float fRollDegrees = 0.0f;
    const float fLength = ComputeSpineLength(matFrame, fRollDegrees);
    if (!(fLength > 0.0f))
    {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        HandleWeldFailure();
        return;
    }
    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    if (pOwner == nullptr)
    {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        HandleWeldFailure();
        return;
    }

    float r = GetRadius();
    // A kept extension uses the full radius, without the profile value at its start.
    if ((m_uiBranchFlags & kuKeptExtension) == 0)
        r *= EvaluateRadiusProfile(0.0f);
    // The cap for the rings is ten branch radii: with radius 1 and a spread setting of 20, ring 0
    // stops at 10 instead of 21.
    const float L = 10.0f * r;
    SWeldBand& band = EnsureWeldBand();
    band.m_bParentHasRadius = L > 0.0f;
    const float fSpread = GetFloatSetting(R_SKIN_WELDING_SPREAD_AMOUNT) * r;
    const float R0 = std::min(L, fSpread + r);
    const float R1 = std::min(L, fSpread / 2.0f + r);
    // Here the texture scale changes the size of ring 2 itself, after the cap, whereas
    // WeldToParent scales the texture coordinates.
    const float R2 = GetFloatSetting(R_SKIN_WELDING_BLEND_TEXTURE_SCALE) * std::min(L, fSpread / 4.0f + r);

    const float a = std::clamp(GetStartAngle(), 0.0f, 180.0f);
    band.m_fTilt = (std::fabs(a - 90.0f) / 90.0f) * (std::fabs(a - 90.0f) / 90.0f);
    band.m_bValid = true;

    SMatrix3x3 F = m_matStartFrame;
    F.RotateX(-90.0f);
    // d points into the owner: the cast starts behind the branch's start and the lifted start lies
    // on the opposite side of the hit.
    const SVector3 d = F.GetRow(1);

    band.m_vecSavedStart = m_vecStartPosition;
    const std::uint32_t uiKey = GetHierarchyKey();
    const void* pHint = m_pWeldStart.get();
    SMeshVertex centre;
    SMeshVertexExtra centreExtra;
    std::int32_t nTriangle = 0;
    const SVector3 vecAxisOrigin = m_vecStartPosition - d * (50.0f * r);
    if (!pOwner->IntersectSkinRay(vecAxisOrigin, d, 0.0f, centre, centreExtra, uiKey, -1.0f, pHint, nTriangle))
    {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        band.m_vecFailedOrigin = vecAxisOrigin;
        band.m_vecFailedDirection = d;
        ReportMessage(34);
        HandleWeldFailure();
        return;
    }
    const SVector3 C = centre.m_vecPosition;
    band.m_vecCentre = C;
    const float G = std::max(2.0f * GetFloatSetting(R_SKIN_WELDING_OFFSET), 0.0001f) * r;
    // Moves the start a distance G back out of the surface. The floor inside G keeps the gap above
    // zero for any positive radius.
    m_vecStartPosition = C - d * G;
    const float fRoll = GetFloatSetting(R_SKIN_ROLL) * kfWeldPi;

    int n = ComputeRadialSegments(0.0f, 0);
    SUvMappingSettings settings;
    GetUvMappingSettings(settings);
    DecideSplits(settings);
    // Extensions keep the plain segment count and are neither fitted to tiles nor snapped.
    if (!TestState(NS_EXTENSION))
    {
        const int T = int(std::trunc(settings.m_fUTileCount + 0.5f));
        if (m_nSplitParts == 2)
            n = FitWeldCountToTiles(n, T);
        n = SnapSegmentCount(n, settings);
    }
    n = std::max(n, 2);
    band.Resize(n);

    CNoiseGenerator noise = MakeWeldFlareNoise();
    float J = GetFloatSetting(R_DISPLACEMENT_FLARES_RADIUS);
    const float A = GetFloatSetting(R_DISPLACEMENT_FLARES_ANGLE);
    const float fNoiseScale = J != 0.0f ? GetFloatSetting(R_DISPLACEMENT_FLARES_NOISE_SCALE) : 0.0f;
    if (J != 0.0f && GetFloatSetting(R_DISPLACEMENT_FLARES_HEIGHT) != 0.0f)
        noise.m_nSeed = GetIntSetting(R_DISPLACEMENT_FLARES_SEED);
    else
        J = 0.0f;

    const float K = std::clamp(SkinCurveAt(R_SKIN_SQUASH_AMOUNT, 0.0f) * GetFloatSetting(R_SKIN_SQUASH_AMOUNT), 0.0f,
                               0.99999f);
    const float Q = SkinCurveAt(R_SKIN_SQUASH_ROTATE, 0.0f) * GetFloatSetting(R_SKIN_SQUASH_ROTATE) * 180.0f;
    SVector3 vecSquashLine;
    if (K > 0.0f)
    {
        SMatrix3x3 Fs = F;
        Fs.RotateY(-Q);
        // The squash axis is the same for the whole ring, so it is worked out once before the
        // loops.
        vecSquashLine = Fs.GetRow(0);
    }
    const float fLower = GetFloatSetting(R_SKIN_WELDING_SPREAD_LOWER_SCALE);
    const float fUpper = GetFloatSetting(R_SKIN_WELDING_SPREAD_UPPER_SCALE);

    bool bFailed = false;
    SVector3 vecLastOrigin;
    for (int nRing = 0; nRing < 3 && !bFailed; ++nRing)
    {
        for (int j = 0; j < n && !bFailed; ++j)
        {
            const float t = float(j) / float(n - 1);
            float c = 1.0f;
            if (J > 0.0f)
                c = 1.0f + 0.9f * J *
                               noise.GetNoise2D(std::cos(2.0f * kfWeldPi * (t + A)) * fNoiseScale,
                                                std::sin(2.0f * kfWeldPi * (t + A)) * fNoiseScale);
            SMatrix3x3 Fj = F;
            Fj.RotateY(90.0f - 360.0f * t);
            float fRadius = 0.0f;
            if (nRing == 0)
            {
                // The cube gathers the stretch around two opposite directions. A sine of 0.5
                // leaves only 0.125 of the scale, so an upper scale of 0.8 widens that point by
                // 10%.
                const float sigma = std::sin(2.0f * kfWeldPi * t + fRoll + kfWeldPi / 2.0f);
                fRadius = c * R0 * (1.0f + std::fabs(sigma * sigma * sigma) * (sigma < 0.0f ? fLower : fUpper));
            }
            else
                fRadius = c * (nRing == 1 ? R1 : R2);
            SVector3 p = C + Fj.GetRow(2) * fRadius;
            if (K > 0.0f)
            {
                // Pulls the point toward the line through the center along the squash axis; K =
                // 0.5 halves its distance from that line.
                const SVector3 vecProjection = C + vecSquashLine * (p - C).Dot(vecSquashLine);
                p = p + (vecProjection - p) * K;
            }
            // The rays start at the height of the lifted start point, not at the far origin used
            // for the center.
            vecLastOrigin = p - d * G;
            SMeshVertex vertex;
            SMeshVertexExtra extra;
            const bool bHit =
                pOwner->IntersectSkinRay(vecLastOrigin, d, 0.0f, vertex, extra, uiKey, 1.5f * L, pHint, nTriangle);
            // A hit too far from the center counts as a miss, because the ray slipped past the
            // near surface and struck something else. With G = 0.2 and R0 = 1.5 the limit is 1.7.
            if (!bHit || (vertex.m_vecPosition - C).Length() > G + R0)
            {
                if (!bHit)
                {
                    band.m_vecFailedOrigin = vecLastOrigin;
                    band.m_vecFailedDirection = d;
                }
                ReportMessage(34);
                bFailed = true;
                break;
            }
            band.SetRingPoint(nRing, j, vertex, extra);
        }
    }
    if (!bFailed)
        return;
    // On failure the start goes back before HandleWeldFailure decides, so a kept node stands where
    // it was.
    m_vecStartPosition = band.m_vecSavedStart;
    band.MarkFailed(vecLastOrigin, d);
    m_uiBranchFlags &= std::uint8_t(~kuWelded);
    HandleWeldFailure();
}

// ---- Hand-drawn spines ----

void CBranchNode::WeldHandDrawnSpine()
{
    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    const float pr = m_fAttachRadius;
    // Unlike in WeldToParent, a start node as owner means no weld at all for a drawn spine.
    if (pOwner == nullptr || !(pr > 0.0f) || TestState(NS_EXTENSION) || pOwner->IsStartNode())
    {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        return;
    }
    CNode* pOwnerOwner = pOwner->GetSkinOwner();
    if (pOwnerOwner != nullptr && pOwnerOwner->IsBranchMeshNode())
    {
        // From here on the mesh version owns the result, including the flag and the start
        // position.
        WeldHandDrawnToMesh();
        return;
    }
    SWeldBand& band = EnsureWeldBand();
    band.m_vecCentre = SVector3();
    const std::uint32_t uiKey = GetHierarchyKey();
    const void* pHint = m_pWeldStart.get();
    const float t0 = GetStartPercent();
    auto fail = [&]() {
        ReportMessage(t0 > 0.9f ? 29 : (t0 < 0.1f ? 28 : 30));
        if (m_pHandDrawnSpine)
            m_pHandDrawnSpine->m_nWeldStart = 0;
        // Destroys the band, so the local reference to it is dead after this call and the caller
        // has to return at once.
        m_pWeld.reset();
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
    };

    const int n = int(m_vSpine.size());
    int h = -1;
    // Looks for the first spine segment that crosses the owner's skin. The ray runs on beyond the
    // segment, so a hit counts only within its length; zero-length segments are skipped. A spine
    // with fewer than two points finds nothing.
    for (int i = 1; i < n && h < 0; ++i)
    {
        const SVector3 vecFrom = m_vSpine[std::size_t(i - 1)].m_vecPosition;
        SVector3 vecDirection = m_vSpine[std::size_t(i)].m_vecPosition - vecFrom;
        const float fSegment = vecDirection.Normalize();
        SMeshVertex hit;
        SMeshVertexExtra hitExtra;
        std::int32_t nTriangle = 0;
        if (fSegment > 0.0f &&
            pOwner->IntersectSkinRay(vecFrom, vecDirection, 0.0f, hit, hitExtra, uiKey, -1.0f, pHint, nTriangle) &&
            (hit.m_vecPosition - vecFrom).Length() <= fSegment)
        {
            band.m_vecCentre = hit.m_vecPosition;
            h = i;
        }
    }
    if (h < 0)
    {
        // Only the entry decides this message: no ray of a failed entry says more about the spot.
        ReportMessage(30);
        if (m_pHandDrawnSpine)
            m_pHandDrawnSpine->m_nWeldStart = 0;
        m_pWeld.reset();
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        return;
    }

    const float r = GetRadius();
    const float o = std::max(GetFloatSetting(R_SKIN_WELDING_OFFSET), 0.0001f);
    int k = h;
    // Walks on from the crossing until a point is at least 2 * o * r away from it, or the spine
    // ends.
    while (k + 1 < n && (m_vSpine[std::size_t(k)].m_vecPosition - band.m_vecCentre).Length() < 2.0f * o * r)
        ++k;
    const bool bClose = (m_vSpine[std::size_t(k)].m_vecPosition - band.m_vecCentre).Length() < 2.0f * o * r;
    // Takes the last point still within that distance, but never one before the crossing. If h is
    // 3, points 3 and 4 are close and 5 is clear, the weld starts at 4. If 3 is already clear it
    // stays 3, and if none is clear it is the last point.
    const int nWeldStart = bClose ? k : (k == h ? k : k - 1);
    if (m_pHandDrawnSpine)
        m_pHandDrawnSpine->m_nWeldStart = nWeldStart;

    band.m_fTilt = 1.0f;
    SVector3 P0;
    SMatrix3x3 M;
    SMatrix3x3 matParentFrame;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    pOwner->GetAttachmentFrame(t0, 0.0f, -1, P0, M, matParentFrame, fValue, fRadius, nullptr, m_uiSeedId, m_pGenerator,
                               false);
    // Row 2 of the turned attachment frame separates the upper and lower sides of ring 0 below.
    const SVector3 D = Multiply(m_matForceRotation, M).GetRow(2);
    const float fSpread = GetFloatSetting(R_SKIN_WELDING_SPREAD_AMOUNT);
    const float r0 = std::min(r * (1.0f + fSpread), pr);
    const float r1 = std::min(pr / 1.18f, r);
    const float r2 = r1 * 0.25f;
    const float fUpper = GetFloatSetting(R_SKIN_WELDING_SPREAD_UPPER_SCALE);
    const float fLower = GetFloatSetting(R_SKIN_WELDING_SPREAD_LOWER_SCALE);

    const int m = std::max(ComputeRadialSegments(0.0f, 0), 2);
    band.Resize(m);
    const SSpinePoint& start = m_vSpine[std::size_t(nWeldStart)];
    const SVector3 P = start.m_vecPosition;
    // Ring points are laid out around the weld start, then moved back by this vector so that their
    // rays begin level with the crossing and run toward the weld start.
    const SVector3 vecBack = P - band.m_vecCentre;
    const SVector3 e = vecBack.Normalized();
    const float fBaseRoll = GetFloatSetting(R_SKIN_ROLL) * 180.0f;
    for (int nRing = 0; nRing < 3; ++nRing)
        for (int j = 0; j < m; ++j)
        {
            SMatrix3x3 F = start.m_mFrame;
            F.RotateZ(float(j) / float(m - 1) * 360.0f + fBaseRoll);
            const SVector3 X = F.GetRow(0);
            SVector3 vecPoint;
            if (nRing == 0)
            {
                // Squaring fades the stretch out toward the sides. A direction straight along D
                // with r0 = 1 and an upper scale of 0.5 moves the point from 1 to 1.5, while one
                // across D is left alone.
                const float c1 = std::clamp(X.Dot(-D), 0.0f, 1.0f);
                const float c2 = std::clamp(X.Dot(D), 0.0f, 1.0f);
                vecPoint = P + X * r0 - D * (fLower * r0 * c1 * c1) + D * (fUpper * r0 * c2 * c2);
            }
            else
                vecPoint = P + X * (nRing == 1 ? r1 : r2);
            SMeshVertex vertex;
            SMeshVertexExtra extra;
            std::int32_t nTriangle = 0;
            // One miss in one ring gives up the whole weld, since a band with gaps cannot be
            // joined to the skin.
            if (!pOwner->IntersectSkinRay(vecPoint - vecBack, e, 0.0f, vertex, extra, uiKey, -1.0f, pHint, nTriangle))
            {
                fail();
                return;
            }
            band.SetRingPoint(nRing, j, vertex, extra);
        }

    // Ring 0 runs on across the parent's U seam; rings 1 and 2 follow it into the same range.
    const float fRange = band.m_aRing0Extras[0].m_afValues7[1] - band.m_aRing0Extras[0].m_afValues7[0];
    float fMin = band.m_aRing0[0].m_afTexCoords[0];
    float fMax = fMin;
    for (std::size_t j = 1; j < band.m_aRing0.size(); ++j)
    {
        const float fPrevious = band.m_aRing0[j - 1].m_afTexCoords[0];
        float& u = band.m_aRing0[j].m_afTexCoords[0];
        // Shifts are applied in place, so they build up along the ring: after 0.95 becomes the
        // neighbor of 0.05 in a range of 1, the latter is stored as 1.05 and the next 0.1 becomes
        // 1.1.
        if (std::fabs(u - fPrevious) > fRange / 2.0f)
            u += u < fPrevious ? fRange : -fRange;
        fMin = std::min(fMin, u);
        fMax = std::max(fMax, u);
    }
    for (std::vector<SMeshVertex>* pRing : {&band.m_aRing1, &band.m_aRing2})
        for (SMeshVertex& vertex : *pRing)
        {
            if (vertex.m_afTexCoords[0] < fMin)
                vertex.m_afTexCoords[0] += fRange;
            else if (vertex.m_afTexCoords[0] > fMax)
                vertex.m_afTexCoords[0] -= fRange;
        }
    // Reached only with complete rings and matched U ranges.
    band.m_bValid = true;
}

// Works from the first spine point's frame: rays run along its Z against the mesh, first for the
// center and then for the rings. The start position is moved on the way and restored if a ring
// point fails.
void CBranchNode::WeldHandDrawnToMesh()
{
    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    if (pOwner == nullptr || m_vSpine.empty())
    {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        return;
    }
    SWeldBand& band = EnsureWeldBand();
    band.m_bValid = false;
    band.m_bParentHasRadius = 10.0f * m_fRadius > 0.0f;
    const float a = std::clamp(GetStartAngle(), 0.0f, 180.0f);
    band.m_fTilt = ((a - 90.0f) / 90.0f) * ((a - 90.0f) / 90.0f);
    band.m_bValid = true;

    const float h = m_fRadius;
    const float l = 10.0f * h;
    const float A = GetFloatSetting(R_SKIN_WELDING_SPREAD_AMOUNT) * h;
    // The rings take the full, half and a tenth of the spread: radius 1 with spread 0.6 gives 1.6,
    // 1.3 and 1.06, each capped at ten radii.
    const float afRadii[3] = {std::min(l, A + h), std::min(l, 0.5f * A + h), std::min(l, 0.1f * A + h)};
    const SVector3 Z = m_vSpine.front().m_mFrame.GetRow(2);
    // Five times the cap, so the center ray starts 50 branch radii out along Z.
    const SVector3 vecOrigin = m_vecStartPosition + Z * (5.0f * l);
    band.m_vecSavedStart = m_vecStartPosition;
    const std::uint32_t uiKey = GetHierarchyKey();
    const void* pHint = m_pWeldStart.get();
    SMeshVertex centre;
    SMeshVertexExtra centreExtra;
    std::int32_t nTriangle = 0;
    if (!pOwner->IntersectSkinRay(vecOrigin, -Z, 0.0f, centre, centreExtra, uiKey, 1.5f * l, pHint, nTriangle))
    {
        m_uiBranchFlags &= std::uint8_t(~kuWelded);
        band.m_vecFailedOrigin = vecOrigin;
        band.m_vecFailedDirection = -Z;
        // The flag was set ahead of the cast, so this exit has to take it back. The start position
        // has not been moved yet and needs no restoring.
        band.m_bValid = false;
        ReportMessage(34);
        return;
    }
    band.m_vecCentre = centre.m_vecPosition;
    const float I = std::max(2.0f * GetFloatSetting(R_SKIN_WELDING_OFFSET), 0.0001f) * h;
    m_vecStartPosition = centre.m_vecPosition + Z * I;

    const float fRoll = GetFloatSetting(R_SKIN_ROLL) * 180.0f;
    int m = ComputeRadialSegments(0.0f, 0);
    SUvMappingSettings settings;
    GetUvMappingSettings(settings);
    DecideSplits(settings);
    // Tiles shape the count only for a branch split into two parts that is not an extension.
    if (m_nSplitParts == 2 && !TestState(NS_EXTENSION))
        m = FitWeldCountToTiles(m, int(std::trunc(settings.m_fUTileCount + 0.5f)));
    m = std::max(m, 2);
    band.Resize(m);

    CNoiseGenerator noise = MakeWeldFlareNoise();
    float K = GetFloatSetting(R_DISPLACEMENT_FLARES_RADIUS);
    float fNoiseScale = 0.0f;
    if (K != 0.0f)
    {
        fNoiseScale = GetFloatSetting(R_DISPLACEMENT_FLARES_NOISE_SCALE);
        if (GetFloatSetting(R_DISPLACEMENT_FLARES_HEIGHT) != 0.0f)
            noise.m_nSeed = GetIntSetting(R_DISPLACEMENT_FLARES_SEED);
    }
    else
        K = 0.0f;
    const float fFlareAngle = GetFloatSetting(R_DISPLACEMENT_FLARES_ANGLE);
    const float fSquashRotate = GetFloatSetting(R_SKIN_SQUASH_ROTATE) * 180.0f;
    const float fLower = GetFloatSetting(R_SKIN_WELDING_SPREAD_LOWER_SCALE);
    const float fUpper = GetFloatSetting(R_SKIN_WELDING_SPREAD_UPPER_SCALE);
    const SMatrix3x3 matStart = m_vSpine.front().m_mFrame;

    SVector3 vecLastOrigin = vecOrigin;
    bool bFailed = false;
    for (int nRing = 0; nRing < 3 && !bFailed; ++nRing)
        for (int j = 0; j < m && !bFailed; ++j)
        {
            const float f = float(j) / float(m - 1);
            float c = 1.0f;
            if (K > 0.0f)
            {
                const float t = (f + fFlareAngle) * 2.0f * kfWeldPi;
                c = noise.GetNoise2D(std::cos(t) * fNoiseScale, std::sin(t) * fNoiseScale) * 0.9f * K + 1.0f;
            }
            float fRadius = c * afRadii[nRing];
            if (nRing == 0)
            {
                // The added quarter turn puts the peaks at f = 0 and f = 0.5 when there is no
                // roll: the upper scale acts at the first and the lower at the second.
                const float q = std::sin(f * 2.0f * kfWeldPi + fRoll * kfWeldPi / 180.0f + kfWeldPi / 2.0f);
                fRadius *= std::fabs(q * q * q) * (q < 0.0f ? fLower : fUpper) + 1.0f;
            }
            SMatrix3x3 F = matStart;
            F.RotateZ(f * 360.0f + fSquashRotate);
            vecLastOrigin = band.m_vecCentre + Z * I + F.GetRow(0) * fRadius;
            SMeshVertex vertex;
            SMeshVertexExtra extra;
            // The hit must lie within the lift plus the unstretched radius of ring 0 from the
            // center; anything further counts as a miss, as in WeldByRayCasts.
            if (!pOwner->IntersectSkinRay(vecLastOrigin, -Z, 0.0f, vertex, extra, uiKey, 1.5f * l, pHint, nTriangle) ||
                (vertex.m_vecPosition - band.m_vecCentre).Length() > I + afRadii[0])
            {
                ReportMessage(34);
                bFailed = true;
                break;
            }
            band.SetRingPoint(nRing, j, vertex, extra);
        }
    if (!bFailed)
        return;
    // Only the start position and the flag are reset here. HandleWeldFailure is not called, so the
    // node keeps its valid position and its buffers.
    m_vecStartPosition = band.m_vecSavedStart;
    band.MarkFailed(vecLastOrigin, -Z);
    m_uiBranchFlags &= std::uint8_t(~kuWelded);
}
