/*
 * Moves a vertex and its normal frame for the visual effects wind, choosing the path by geometry
 * type. Fronds first ripple about their anchor, then follow the same chain as ordinary vertices:
 * branch levels bend one after another and the whole tree sways last. Leaves send their anchor
 * through that chain instead and turn each corner about it. A matrix gathers the turns along the
 * way for the normal, binormal and tangent. The memo carries unpacked levels and leaf motion
 * between vertices, and VfxPrepareFrame can store the sway values that depend on the frame alone.
 */
#include "geometry/wind/WindVertexModels.h"

#include "geometry/wind/WindMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kfVfxPi = 3.14159265358979f;

float VfxFrac(float x)
{
    return x - std::floor(x);
}

// Directions are unit vectors, but their dot product can round just past ±1, where acos has no value.
float VfxAcos(float c)
{
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

// Both fields centre on 0.5, so callers use 2 * noise - 1 to get a signed swing.
float VfxNoise(const SVfxWindVertex& v, const SVector3& p)
{
    return v.m_bValueNoise != 0 ? WindValueNoise3(p) : WindSimplexNoise3(p);
}

// Shifts the noise lookups by the tree's place, so trees apart from each other sway differently; a
// weight of 0 makes them sway alike.
SVector3 VfxPlacement(const SVfxWindVertex& v)
{
    return SVector3(v.m_afSceneFrame[0], v.m_afSceneFrame[1], v.m_afSceneFrame[2]) * v.m_fPlacementWeight;
}

// A zero vector has no direction to scale and comes back unchanged, which also avoids dividing by
// zero.
SVector3 VfxRescale(const SVector3& v, float fLength)
{
    const float fOld = v.Length();
    return fOld > 0.0f ? v * (fLength / fOld) : v;
}

// Turns segment s, which starts at a, by the wind and returns it. M gains the same turn, so later
// segments and the normals follow.
SVector3 VfxBendSegment(const SVfxWindVertex& v, const SWindVfxBranchFrame& g, const SVector3& s, const SVector3& a,
                        const SVector3& d, float fLength, float t, float fPhase, SWindMatrix& M)
{
    const SVector3& W = v.m_sFrame.m_vecDirection;
    const float c = std::clamp(d.Dot(W), -1.0f, 1.0f);
    const float fAlpha = std::acos(c);
    // Falls to 0 where the branch runs along or straight against the wind, where the cross product
    // below gives no axis to turn about.
    const float r = std::sqrt(1.0f - std::fabs(c));
    const float q = ((c + 1.0f) * 0.5f) * ((c + 1.0f) * 0.5f);

    const SVector3 n = (VfxPlacement(v) + a + d * fLength) * g.m_fIndependence + g.m_vecFlow +
                       SVector3(100.0f, -100.0f, 55.0f) + W * (g.m_fFlexibility * t * q);
    const float fNoise = VfxNoise(v, n);

    const float fSpread = (1.0f - g.m_fBend) * (1.0f - g.m_fBend);
    // Scatters the bending axis around the branch by its phase, less as the bend grows: at a bend
    // of 0 the factor is 1, at 0.5 it is 1/16, and at 1 the axis is not scattered.
    const SWindMatrix R1 = RotationFromAxisAngle(d, fSpread * fSpread * kfVfxPi * (2.0f * fPhase * g.m_fChaos - 1.0f));
    const SVector3 u = R1.TransformRow(W.Cross(d));
    // Noise of 0.5 adds nothing; the second term is negative because a negative turn about W x d
    // brings the branch towards the wind.
    const float fTheta = t * g.m_fTurbulence * (2.0f * fNoise - 1.0f) - t * g.m_fBend * fAlpha * r;
    const SWindMatrix R2 = RotationFromAxisAngle(u, fTheta);

    SVector3 sOut = R2 * s;
    // The axis is as long as the sine between wind and branch, so R2 can shrink s; the length is
    // set afresh here. It shortens with the angle: 0.5 radians gives 95 percent, and 1 or more
    // gives 90.
    const float fTarget = s.Length() * (1.0f - 0.1f * std::min(1.0f, std::fabs(fTheta)));
    if (fTarget > 0.0f)
        sOut = VfxRescale(sOut, fTarget);
    // Multiplied from the left, so this turn acts after those of the earlier levels. R2 enters M
    // twice, while the segment itself takes it once.
    M = R2 * (R2 * M);
    return sOut;
}

void VfxSharedNoise(const SVfxWindVertex& v, float& fNoise1, float& fNoise2)
{
    if (v.m_bSharedNoise != 0)
    {
        fNoise1 = v.m_afSharedNoise[0];
        fNoise2 = v.m_afSharedNoise[1];
        return;
    }
    // The second lookup runs at half the scale and far from the first, so tilt and twist vary
    // separately.
    const SVector3 p1 = VfxPlacement(v) + v.m_sFrame.m_asBranch[0].m_vecFlow;
    fNoise1 = VfxNoise(v, p1);
    fNoise2 = VfxNoise(v, p1 * 0.5f + SVector3(150.0f, 100.0f, -300.0f));
}

void VfxSharedTilt(const SVfxWindVertex& v, float& fAngle, float& fRoot)
{
    if (v.m_bSharedNoise != 0)
    {
        fAngle = v.m_afSharedTilt[0];
        fRoot = v.m_afSharedTilt[1];
        return;
    }
    const float c = std::clamp(v.m_sFrame.m_vecDirection.z, -1.0f, 1.0f);
    fAngle = std::acos(c);
    fRoot = std::sqrt(1.0f - std::fabs(c));
}

// Twists the tree about the vertical and tilts it towards the wind, both in proportion to h, and
// keeps the distance of P from the origin. At the origin P and M stay as they are.
SVector3 VfxSharedMotion(const SVfxWindVertex& v, const SVector3& P, float h, SWindMatrix& M)
{
    const SWindVfxBranchFrame& g = v.m_sFrame.m_asBranch[0];
    const SVector3& W = v.m_sFrame.m_vecDirection;
    float fNoise1 = 0.0f;
    float fNoise2 = 0.0f;
    VfxSharedNoise(v, fNoise1, fNoise2);
    const float fLength = P.Length();
    if (!(fLength > 0.0f))
        return P;
    const SWindMatrix R1 = RotationFromAxisAngle({0.0f, 0.0f, 1.0f}, g.m_fFlexibility * (2.0f * fNoise2 - 1.0f) * h);
    float fTilt = 0.0f;
    float fTiltRoot = 0.0f;
    VfxSharedTilt(v, fTilt, fTiltRoot);
    // The axis is the wind crossed with the vertical, so it is level and the negative bend angle
    // leans the tree downwind.
    const SWindMatrix R2 = RotationFromAxisAngle(
        {W.y, -W.x, 0.0f}, -g.m_fBend * h * fTilt * fTiltRoot + g.m_fTurbulence * h * (2.0f * fNoise1 - 1.0f));
    M = R2 * (R2 * M);
    return VfxRescale(R1 * (R2 * P), fLength);
}

void VfxUnpackLevels(const SVfxWindVertex& v, SVfxWindMemo& memo)
{
    // Compares the raw bits of slots 0 to 7. The flag is needed because a fresh memo holds zeros,
    // which would match eight zero slots before anything was unpacked.
    if (memo.m_bLevelsValid && std::memcmp(memo.m_afPackedLevels, v.m_afWind, 8 * sizeof(float)) == 0)
        return;
    for (int k = 0; k < 4; ++k)
    {
        const SVector3 a = UnpackWindVector(v.m_afWind[k]);
        memo.m_avecLevelOrigin[k] = a;
        memo.m_avecLevelDirection[k] = VfxUnpackDirection(v.m_afWind[4 + k]);
        // Derives a phase from the level's origin, so the vertices of one branch agree on it
        // without storing it.
        memo.m_afLevelPhase[k] = VfxFrac(float(double(a.x) * 1346.3 * double(a.y) + double(a.z)));
    }
    std::copy_n(v.m_afWind, 8, memo.m_afPackedLevels);
    memo.m_bLevelsValid = true;
}

// Bends the chain of branch levels the point hangs on, then sways the tree; M collects the turn.
SVector3 VfxBranchMotion(const SVfxWindVertex& v, SVector3 P, SWindMatrix& M, SVfxWindMemo& memo)
{
    const SWindVfxFrame& f = v.m_sFrame;
    VfxUnpackLevels(v, memo);
    const SVector3* a = memo.m_avecLevelOrigin;
    const SVector3* d = memo.m_avecLevelDirection;
    const float* fPhase = memo.m_afLevelPhase;
    float t[4];
    // A weight of 0 gives t = 0, which marks a level as unused below; the level lengths must not
    // be 0.
    for (int k = 0; k < 4; ++k)
        t[k] = v.m_afWind[8 + k] / f.m_afLevelLength[k];

    M = SWindMatrix();
    SVector3 cur = a[0];
    SVector3 D = d[0];
    int nLevel = 0;
    for (int j = 1; j <= 3; ++j)
    {
        if (t[j] == 0.0f || a[j] == a[j - 1])
            continue;
        // M holds the turns of the levels before, so the segment starts out already carried along
        // by its parents.
        const SVector3 s = M * (a[j] - a[j - 1]);
        // Branch entry 0 drives the sway of the whole tree, so level k bends with entry k + 1; a
        // point on level 3 therefore reads entry 4 below.
        cur += VfxBendSegment(v, f.m_asBranch[j], s, cur, D, f.m_afLevelLength[j - 1], t[j - 1], fPhase[j - 1], M);
        nLevel = j;
        D = j == 1 ? d[1] : M * d[j];
    }
    // False only for a point on no level at all, which then takes just the sway of the tree.
    if (t[nLevel] != 0.0f)
    {
        const SVector3 s = M * (P - a[nLevel]);
        P = cur + VfxBendSegment(v, f.m_asBranch[nLevel + 1], s, cur, D, f.m_afLevelLength[nLevel], t[nLevel],
                                 fPhase[nLevel], M);
    }

    const float H = 1.0f / f.m_fInverseHeight;
    // The share of the height above the point where the sway starts. With H = 10 and a start of
    // 0.2, z = 6 gives (6 - 2) / 10 = 0.4, and anything below z = 2 gives 0.
    const float h = std::max(0.0f, P.z - f.m_asBranch[0].m_fIndependence * H) / H;
    return VfxSharedMotion(v, P, h, M);
}

// Nothing is normalised here, so a matrix built from a short axis also shortens these vectors.
void VfxTurnFrame(SVfxWindVertex& v, const SWindMatrix& R)
{
    v.m_vecNormal = R * v.m_vecNormal;
    v.m_vecBinormal = R * v.m_vecBinormal;
    v.m_vecTangent = R * v.m_vecTangent;
}

void VfxFrondRipple(SVfxWindVertex& v)
{
    const SWindVfxFrondFrame& g = v.m_sFrame.m_sFrond;
    const SVector3& W = v.m_sFrame.m_vecDirection;
    const SVector3& anchor = v.m_vecAnchor;
    const SVector3 vecOffset = v.m_vecPosition - anchor;
    const float e = vecOffset.Length();
    // This close to the anchor there is no usable direction, and the divisions by e below would
    // blow up.
    if (double(e) <= 0.001)
        return;
    const SVector3 D = VfxUnpackDirection(v.m_afWind[12]);
    const float w = v.m_afWind[13];
    const SVector3 vHat = vecOffset / e;

    SWindMatrix Rb;
    const SVector3 vecSide = W.Cross(vHat);
    // Rb stays the identity when the offset runs within about 6 degrees of the wind's line, where
    // the axis is poorly defined.
    if (!(vecSide.Length() < 0.1f))
        Rb = RotationFromAxisAngle(vecSide / e, -VfxAcos(W.Dot(vHat)) * g.m_fBend * std::fabs(w));

    const SVector3 u = UnpackWindVector(v.m_afWind[0]);
    // The ripple value blends two places: at 1 each vertex reads noise at its own offset, at 0 the
    // vertices of one branch level share a single value.
    const float fNoise0 = VfxNoise(v, vecOffset * g.m_fRipple + u * (1.0f - g.m_fRipple) + g.m_vecFlow);
    const SWindMatrix Rt = RotationFromAxisAngle(D, g.m_fTurbulence * (2.0f * fNoise0 - 1.0f) * w);

    v.m_vecPosition = anchor + VfxRescale(Rb * (Rt * vecOffset), e);

    // Reads the noise a tenth of e to either side of the anchor; the difference between the two
    // twists the frond about its own offset, and equal values leave it untwisted.
    const float fNoise1 = VfxNoise(v, (anchor - D * (e * 0.1f)) * g.m_fIndependence + g.m_vecFlow);
    const float fNoise2 = VfxNoise(v, (anchor + D * (e * 0.1f)) * g.m_fIndependence + g.m_vecFlow);
    const SWindMatrix Rr = RotationFromAxisAngle(
        vHat, -(g.m_fTurbulence * (2.0f * fNoise2 - 1.0f) * w - g.m_fTurbulence * (2.0f * fNoise1 - 1.0f) * w));
    VfxTurnFrame(v, Rb * (Rr * (Rb * Rt)));
}

// The leaf's three noises read only its anchor, group and phase.
void VfxLeafNoise(const SVfxWindVertex& v, float afNoise[3])
{
    const SWindVfxLeafFrame& g = v.m_sFrame.m_asLeaf[v.m_afWind[14] > 0.5f ? 1 : 0];
    const float fPhase = v.m_afWind[15];
    const SVector3& a = v.m_vecAnchor;
    // The phase shifts each lookup along a different direction; at a phase of 0 the two flutter
    // lookups coincide.
    afNoise[0] = VfxNoise(v, a * g.m_fIndependence + g.m_vecFlow - SVector3(0.0f, 0.0f, fPhase));
    afNoise[1] = VfxNoise(v, a + g.m_vecFlutterFlow + SVector3(0.0f, 0.0f, fPhase));
    afNoise[2] = VfxNoise(v, a + g.m_vecFlutterFlow + SVector3(0.0f, fPhase, 0.0f));
}

void VfxLeafMotion(SVfxWindVertex& v, const SVector3& vecMovedAnchor, const float afNoise[3])
{
    const SWindVfxFrame& f = v.m_sFrame;
    const SWindVfxLeafFrame& g = f.m_asLeaf[v.m_afWind[14] > 0.5f ? 1 : 0];
    const SVector3& W = f.m_vecDirection;
    const float s = f.m_fStrength;
    // Runs from 1.75 in still air to 1 at full strength. For x = 0.75, y is 0.5, which stays 0.5
    // at strength 1 and drops to about 0.3 at strength 0, so weak wind flattens small swings.
    const float fContrast = (1.0f - s) * 1.75f + s;
    const auto rho = [fContrast](float x)
    {
        const float y = (x - 0.5f) * 2.0f;
        const float fMagnitude = std::pow(std::fabs(y), fContrast);
        return y < 0.0f ? -fMagnitude : (y > 0.0f ? fMagnitude : 0.0f);
    };

    const SVector3 L = VfxUnpackDirection(v.m_afWind[13]);
    const float m = v.m_afWind[12];
    const float fPhase = v.m_afWind[15];
    const SVector3& a = v.m_vecAnchor;
    const SVector3 vecOffset = v.m_vecPosition - a;
    const float fLength = vecOffset.Length();
    // The lower bound of 0 treats a leaf pointing into the wind as one lying across it, so the
    // angle stays within a quarter turn.
    const float fAlpha = std::acos(std::clamp(L.Dot(W), 0.0f, 1.0f));

    const float fNoise1 = afNoise[0];
    const SWindMatrix R1 = RotationFromAxisAngle(
        W.Cross(L), 2.0f * g.m_fTurbulence * (2.0f * fNoise1 - 1.0f) * m * fNoise1 - fAlpha * m * g.m_fBend);
    const float fNoise2 = afNoise[1];
    const SWindMatrix R2 =
        RotationFromAxisAngle(L, 2.0f * g.m_fFlutter * (2.0f * rho(fNoise2) - 1.0f) * m * (fPhase + 0.5f));
    const float fNoise3 = afNoise[2];
    const SWindMatrix R3 = RotationFromAxisAngle(
        {-L.y, L.x, 0.0f}, 2.0f * g.m_fFlutter * (2.0f * rho(fNoise3) - 1.0f) * m * (fPhase + 0.5f));

    const SWindMatrix R = R3 * (R2 * R1);
    const SVector3 u = R * vecOffset;
    const float fTurned = u.Length();
    // The rotations can change the length, so the corner is put back at its original distance; one
    // that ends up with no length sits on the moved anchor.
    v.m_vecPosition = fTurned > 0.0f ? vecMovedAnchor + u * (fLength / fTurned) : vecMovedAnchor;
    VfxTurnFrame(v, R);
}
} // namespace

void VfxPrepareFrame(SVfxWindVertex& v)
{
    // Cleared first, because both helpers hand back the stored values while the flag is set, and a
    // second call would keep those of the old frame. Call this again whenever the frame, placement
    // or noise kind changes.
    v.m_bSharedNoise = 0;
    VfxSharedNoise(v, v.m_afSharedNoise[0], v.m_afSharedNoise[1]);
    VfxSharedTilt(v, v.m_afSharedTilt[0], v.m_afSharedTilt[1]);
    v.m_bSharedNoise = 1;
}

void VfxEvaluateVertex(SVfxWindVertex& v)
{
    // A fresh memo has nothing to reuse, so everything is computed for this vertex.
    SVfxWindMemo memo;
    VfxEvaluateVertex(v, memo);
}

// The memo's keys cover just the anchor and wind slots, not the frame, so a memo filled under
// another frame would return stale motion. Type 6 is left untouched.
void VfxEvaluateVertex(SVfxWindVertex& v, SVfxWindMemo& memo)
{
    const int nType = int(v.m_fGeometryType);
    if (nType == 6)
        return;
    SWindMatrix M;
    if (nType == 4 || nType == 5)
    {
        // The same anchor and wind data give the same bits: the leaf's motion is reused as it is.
        // Its corners may differ in flutter weight and direction (slots 12 and 13), which only the
        // turn of each corner reads.
        const bool bSameLeaf = memo.m_bValid && std::memcmp(&memo.m_vecAnchor, &v.m_vecAnchor, sizeof(SVector3)) == 0 &&
                               std::memcmp(memo.m_afWind, v.m_afWind, 12 * sizeof(float)) == 0 &&
                               std::memcmp(memo.m_afWind + 14, v.m_afWind + 14, 2 * sizeof(float)) == 0;
        if (!bSameLeaf)
        {
            // VfxBranchMotion resets the matrix it is given, so no turn of the previous leaf
            // remains in it.
            memo.m_vecMovedAnchor = VfxBranchMotion(v, v.m_vecAnchor, memo.m_matTurn, memo);
            VfxLeafNoise(v, memo.m_afNoise);
            memo.m_vecAnchor = v.m_vecAnchor;
            std::copy_n(v.m_afWind, 16, memo.m_afWind);
            memo.m_bValid = true;
        }
        VfxTurnFrame(v, memo.m_matTurn);
        VfxLeafMotion(v, memo.m_vecMovedAnchor, memo.m_afNoise);
        return;
    }
    // The ripple works on the rest pose about the anchor, so it has to come before the branches
    // carry the frond away.
    if (nType == 3)
        VfxFrondRipple(v);
    v.m_vecPosition = VfxBranchMotion(v, v.m_vecPosition, M, memo);
    VfxTurnFrame(v, M);
}
