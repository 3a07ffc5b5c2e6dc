/*
 * Fills one vertex record, evaluates it in place and compares the moved position with a reference,
 * for the Vfx, Legacy, Games and Lumberyard wind models. References are built with the
 * double-precision helpers at the top and narrowed to float for the comparison, so a tolerance
 * covers the rounding. A second kind of test sends equal vertices through a plain call and through
 * one that reuses work (a memo, a prepared frame or a sway taken once) and demands exactly equal
 * results. Tests share no records and set just the fields they need; the rest stay at the record's
 * defaults, which several expected values rely on.
 */
#include "geometry/wind/WindVertexModels.h"

#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// Expected positions here are worked out from the wind formulas with plain vector algebra in
// double precision (Rodrigues' rotation about unit axes), not with the code under test.
namespace
{
// Double, so that reference angles do not pick up the rounding of a float π.
constexpr double kdPi = std::numbers::pi;

// An aggregate: a braced list such as {0.0, 1.0, 0.0} can go straight into the helpers below,
// which the tests use for axes and offsets.
struct SRefVector
{
    double x = 0.0, y = 0.0, z = 0.0;
};

SRefVector Ref(const SVector3& v)
{
    return {v.x, v.y, v.z};
}
// Narrowing happens here, once the double arithmetic is finished; the result is either compared or
// stored as vertex input.
SVector3 ToFloat(const SRefVector& v)
{
    return SVector3(float(v.x), float(v.y), float(v.z));
}
SRefVector Add(const SRefVector& a, const SRefVector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
SRefVector Sub(const SRefVector& a, const SRefVector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
SRefVector Scale(const SRefVector& a, double f)
{
    return {a.x * f, a.y * f, a.z * f};
}
double Dot(const SRefVector& a, const SRefVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the arguments sets the sign: x × y gives +z. Swapping them would reverse every turn
// whose axis is built here.
SRefVector Cross(const SRefVector& a, const SRefVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const SRefVector& a)
{
    return std::sqrt(Dot(a, a));
}
// Needs a vector of non-zero length; a zero vector would give NaN components. Callers that cross
// two vectors must therefore not pass parallel ones.
SRefVector Unit(const SRefVector& a)
{
    return Scale(a, 1.0 / Length(a));
}
// Right-handed turn of v about the unit axis u.
SRefVector Turn(const SRefVector& v, const SRefVector& u, double fAngle)
{
    // The axis must have length one, or both the sine and the axis term are scaled wrongly.
    // Example: turning +x about +z by π/2 leaves only the middle term, z × x = +y.
    return Add(Add(Scale(v, std::cos(fAngle)), Scale(Cross(u, v), std::sin(fAngle))),
               Scale(u, Dot(u, v) * (1.0 - std::cos(fAngle))));
}

// The three two-digit fields of a packed direction, normalised.
SRefVector DecodeDirection(float fPacked)
{
    // The packed value arrives as a float, so the reference starts from the same rounded number as
    // the vertex does. The third field multiplies that rounding error by 100, which the tolerances
    // have to allow for.
    const double x = fPacked;
    const auto frac = [](double f) { return f - std::floor(f); };
    // Each fraction maps from 0..1 to -1..1. For 50.5099 the fields 0.505099, 0.5099 and 0.99
    // become 0.010198, 0.0198 and 0.98, a direction close to +z.
    return Unit({(frac(x / 100.0) - 0.5) * 2.0, (frac(x) - 0.5) * 2.0, (frac(x * 100.0) - 0.5) * 2.0});
}

// The smoothed triangle wave: 0 at quarter periods, -1 at whole, +1 at half periods.
double Wave(double x)
{
    // b is a plain triangle of period 1 between 0 and 1: x = 0.25 gives |2·0.75 - 1| = 0.5. Using
    // floor keeps it periodic for negative x too.
    const double b = std::fabs(2.0 * (x + 0.5 - std::floor(x + 0.5)) - 1.0);
    // The cubic flattens the triangle at its ends, then the range 0..1 is stretched to -1..1: b =
    // 0.5 gives 2·(2·0.25 - 0.5) = 0.
    return 2.0 * ((3.0 - 2.0 * b) * b * b - 0.5);
}

// The frame is right-handed, binormal × tangent = normal, and lies on the coordinate axes, so a
// turned normal can be read directly as the turn of +z. Wind tables and slots stay at their
// defaults.
SVfxWindVertex MakeVfxVertex(int nType)
{
    SVfxWindVertex v;
    v.m_fGeometryType = float(nType);
    v.m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
    v.m_vecBinormal = SVector3(1.0f, 0.0f, 0.0f);
    v.m_vecTangent = SVector3(0.0f, 1.0f, 0.0f);
    return v;
}
} // namespace

TEST(VfxWindModel, MeshVertexKeepsPositionAndFrame)
{
    SVfxWindVertex v = MakeVfxVertex(6);
    v.m_vecPosition = SVector3(1.0f, 2.0f, 3.0f);
    // A distance and two bends are set so that the outcome rests on the geometry type; type 6 has
    // to ignore them. The checks use exact equality because the vertex must come back untouched.
    v.m_afWind[8] = 5.0f;
    v.m_sFrame.m_asBranch[1].m_fBend = 1.0f;
    v.m_sFrame.m_asBranch[0].m_fBend = 1.0f;
    const SVfxWindVertex before = v;
    VfxEvaluateVertex(v);
    EXPECT_EQ(v.m_vecPosition, before.m_vecPosition);
    EXPECT_EQ(v.m_vecNormal, before.m_vecNormal);
    EXPECT_EQ(v.m_vecTangent, before.m_vecTangent);
}

// The vertex carries packed directions, distances and weights, but its frame record keeps its
// default values, so no type has any motion to apply. The tolerance lets an evaluator rebuild the
// same point with rounding.
TEST(VfxWindModel, ZeroTablesLeaveEveryTypeInPlace)
{
    for (int nType : {0, 3, 4})
    {
        SCOPED_TRACE(nType);
        SVfxWindVertex v = MakeVfxVertex(nType);
        v.m_vecAnchor = SVector3(0.5f, 0.0f, 2.0f);
        v.m_vecPosition = SVector3(0.7f, 0.3f, 2.5f);
        v.m_afWind[4] = 50.5099f;
        v.m_afWind[8] = 2.0f;
        v.m_afWind[12] = 0.8f;
        v.m_afWind[13] = 20.5099f;
        VfxEvaluateVertex(v);
        ExpectVectorNear(v.m_vecPosition, SVector3(0.7f, 0.3f, 2.5f), 1e-5f);
        ExpectVectorNear(v.m_vecNormal, SVector3(0.0f, 0.0f, 1.0f), 1e-5f);
    }
}

// A level-0 vertex of a branch across the wind: the segment turns by -t·B·π/2 about W × d and shrinks by
// 1 - 0.1·min(1, |θ|); the spread turn of (1 - B)^4·π only turns that axis about the branch.
TEST(VfxWindModel, LevelZeroBendMatchesTheSegmentFormula)
{
    struct SCase
    {
        float fDistance;
        float fBend;
    };
    // With the level length 2, t runs from 0.25 to 1. The third case alone has |θ| above 1 (π/2),
    // where the shrink stops at 0.9. Bend 1 gives no spread, 0.5 gives 0.5^4·π, about 0.196, and
    // 0.25 gives 0.75^4·π, about 0.994.
    const SCase aCases[] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {1.0f, 0.5f}, {1.5f, 0.25f}};
    const float fPacked = 50.5099f;
    const SRefVector d = DecodeDirection(fPacked);
    // Crossing with +y gives a wind at right angles to the branch. Since d lies close to +z, the
    // product is far from zero and Unit is well defined.
    const SRefVector W = Unit(Cross(d, {0.0, 1.0, 0.0}));
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fDistance);
        SCOPED_TRACE(c.fBend);
        SVfxWindVertex v = MakeVfxVertex(0);
        // The point lies on the branch itself, 3 units from the origin. The bend axis is at right
        // angles to d, so the turn swings the whole point and its length changes only by the
        // shrink.
        v.m_vecPosition = ToFloat(Scale(d, 3.0));
        v.m_afWind[4] = fPacked;
        v.m_afWind[8] = c.fDistance;
        v.m_sFrame.m_vecDirection = ToFloat(W);
        v.m_sFrame.m_afLevelLength[0] = 2.0f;
        // Entry 1 drives level 0. Entry 0 belongs to the motion shared by the whole tree and keeps
        // its defaults here, so the segment formula stands alone.
        v.m_sFrame.m_asBranch[1].m_fBend = c.fBend;
        // The expected formula has no chaos term: with turbulence 0, a chaos of 0.7 must make no
        // difference.
        v.m_sFrame.m_asBranch[1].m_fChaos = 0.7f;
        v.m_sFrame.m_asBranch[1].m_fTurbulence = 0.0f;
        VfxEvaluateVertex(v);

        const double t = c.fDistance / 2.0;
        const SRefVector u = Turn(Cross(W, d), d, std::pow(1.0 - c.fBend, 4.0) * kdPi);
        const double fTheta = -t * c.fBend * kdPi / 2.0;
        const SRefVector s = Scale(Turn(Scale(d, 3.0), Unit(u), fTheta), 1.0 - 0.1 * std::min(1.0, std::fabs(fTheta)));
        ExpectVectorNear(v.m_vecPosition, ToFloat(s), 2e-4f);
        // The frame turns by the segment's rotation twice.
        ExpectVectorNear(v.m_vecNormal, ToFloat(Turn({0.0, 0.0, 1.0}, Unit(u), 2.0 * fTheta)), 2e-4f);
    }
}

// Two levels: level 1 does not bend by itself (bend and turbulence 0), so its part of the point
// only follows the frame, which level 0 turned twice.
TEST(VfxWindModel, SecondLevelFollowsTheFrameTurnedTwice)
{
    const float fDirection = 50.5099f;
    const SRefVector d = DecodeDirection(fDirection);
    const SRefVector W = Unit(Cross(d, {0.0, 1.0, 0.0}));
    // Origin of level 1: length 1.2, azimuth fraction 0.25, elevation fraction 0.75 (straight up).
    const float fOrigin = 12.2575f;
    // The whole part 12 holds the length, 12 / 10 = 1.2. The fraction 0.2575 gives A of about
    // -1.524 and, through frac(25.75) = 0.75, B = π/2. cos B is then almost 0, so A hardly affects
    // the direction.
    const double fFraction = double(fOrigin) - 12.0;
    const double A = fFraction * 2.0 * kdPi - kdPi;
    const double B = (fFraction * 100.0 - std::floor(fFraction * 100.0)) * 2.0 * kdPi - kdPi;
    const SRefVector a1 = Scale(Unit({std::cos(A) * std::cos(B), std::sin(A) * std::cos(B), std::sin(B)}), 1.2);

    SVfxWindVertex v = MakeVfxVertex(0);
    const SRefVector P = {0.3, 0.1, 2.0};
    v.m_vecPosition = ToFloat(P);
    v.m_afWind[1] = fOrigin;
    v.m_afWind[4] = fDirection;
    v.m_afWind[5] = fDirection;
    v.m_afWind[8] = 1.0f;
    v.m_afWind[9] = 0.5f;
    v.m_sFrame.m_vecDirection = ToFloat(W);
    v.m_sFrame.m_afLevelLength[0] = 2.0f;
    v.m_sFrame.m_afLevelLength[1] = 1.0f;
    v.m_sFrame.m_asBranch[1].m_fBend = 1.0f;
    VfxEvaluateVertex(v);

    // t = 1.0 / 2.0 and the bend is 1, so θ = -π/4. Full bend also means no spread, which is why
    // the axis below is simply W × d.
    const double fTheta = -0.5 * kdPi / 2.0;
    const SRefVector u = Unit(Cross(W, d));
    // |θ| is about 0.785, below the limit of 1, so the start of level 1 shrinks by the factor
    // 0.921.
    const SRefVector s = Scale(Turn(a1, u, fTheta), 1.0 - 0.1 * std::fabs(fTheta));
    // The part beyond the start of level 1 is turned by 2θ = -π/2 and is not shrunk; only the
    // segment up to that start is.
    const SRefVector expected = Add(s, Turn(Sub(P, a1), u, 2.0 * fTheta));
    ExpectVectorNear(v.m_vecPosition, ToFloat(expected), 3e-4f);
}

// Only the shared motion: with the wind horizontal it turns the point about (W.y, -W.x, 0) by
// B·h·π/2, h the height above the start as a fraction of the tree height.
TEST(VfxWindModel, SharedSwayGrowsAboveTheStartHeight)
{
    struct SCase
    {
        float fZ;
        float fExpectedH;
    };
    // h = z·0.25 - 0.25, with nothing below 0: z = 0.5 would give -0.125 and counts as 0, z = 2
    // gives 0.25 and z = 5 gives 1.
    const SCase aCases[] = {{0.5f, 0.0f}, {2.0f, 0.25f}, {5.0f, 1.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fZ);
        SVfxWindVertex v = MakeVfxVertex(0);
        v.m_vecPosition = SVector3(0.0f, 0.0f, c.fZ);
        v.m_sFrame.m_vecDirection = SVector3(1.0f, 0.0f, 0.0f);
        v.m_sFrame.m_fInverseHeight = 0.25f;
        // In entry 0 this field acts as the start height, as a fraction of the tree height, which
        // the sway subtracts from z times the inverse height.
        v.m_sFrame.m_asBranch[0].m_fIndependence = 0.25f;
        v.m_sFrame.m_asBranch[0].m_fBend = 0.4f;
        VfxEvaluateVertex(v);
        const double fAngle = 0.4 * c.fExpectedH * kdPi / 2.0;
        // The point leans downwind towards +x and x² + z² stays z², so the sway bends the tree
        // without stretching it.
        ExpectVectorNear(v.m_vecPosition, SVector3(float(c.fZ * std::sin(fAngle)), 0.0f, float(c.fZ * std::cos(fAngle))),
                         1e-4f);
    }
}

// Two degenerate inputs: the origin has no distance to turn, and for a vertical wind the axis
// (W.y, -W.x, 0) has no length. Either would show up as NaN if it were normalised blindly, and the
// comparisons would fail.
TEST(VfxWindModel, SharedMotionLeavesTheOriginAndAVerticalWindAlone)
{
    SVfxWindVertex v = MakeVfxVertex(0);
    v.m_sFrame.m_asBranch[0].m_fBend = 1.0f;
    VfxEvaluateVertex(v);
    EXPECT_EQ(v.m_vecPosition, SVector3());

    // The same record is evaluated again; the bend set above still applies, and the new position
    // and wind replace the first case.
    v.m_vecPosition = SVector3(1.0f, 0.0f, 3.0f);
    v.m_sFrame.m_vecDirection = SVector3(0.0f, 0.0f, 1.0f);
    VfxEvaluateVertex(v);
    ExpectVectorNear(v.m_vecPosition, SVector3(1.0f, 0.0f, 3.0f), 1e-5f);
}

// A leaf across the wind bends about W × L by -π/2·m·bend and keeps its distance from the anchor.
TEST(VfxWindModel, LeafBendsAboutItsAnchor)
{
    const float afWeights[] = {0.0f, 0.5f, 1.0f};
    const SRefVector L = DecodeDirection(20.5099f);
    // The wind is at right angles to the leaf direction, so W × L has full length and the bend
    // angle is just the weight times the bend times π/2.
    const SRefVector W = Unit(Cross(L, {0.0, 1.0, 0.0}));
    for (float fWeight : afWeights)
    {
        SCOPED_TRACE(fWeight);
        SVfxWindVertex v = MakeVfxVertex(4);
        v.m_vecAnchor = SVector3(1.0f, 0.0f, 2.0f);
        const SRefVector offset = {0.1, 0.2, 0.3};
        v.m_vecPosition = ToFloat(Add(Ref(v.m_vecAnchor), offset));
        v.m_afWind[12] = fWeight;
        v.m_afWind[13] = 20.5099f;
        v.m_sFrame.m_vecDirection = ToFloat(W);
        v.m_sFrame.m_asLeaf[0].m_fBend = 0.6f;
        // The expected angle uses the 0.6 of group 0 alone, so a type 4 vertex must not read this
        // much larger bend.
        v.m_sFrame.m_asLeaf[1].m_fBend = 5.0f;
        VfxEvaluateVertex(v);
        // Only the offset from the anchor is turned and the anchor is added back, so the distance
        // to it stays the same. A weight of 0.5 gives -π/2·0.5·0.6, about -0.471; a weight of 0
        // leaves the leaf in place.
        const SRefVector turned = Turn(offset, Unit(Cross(W, L)), -kdPi / 2.0 * fWeight * 0.6);
        ExpectVectorNear(v.m_vecPosition, ToFloat(Add(Ref(v.m_vecAnchor), turned)), 2e-4f);
    }
}

TEST(VfxWindModel, LeafAtItsAnchorMovesWithTheAnchor)
{
    SVfxWindVertex v = MakeVfxVertex(5);
    v.m_vecAnchor = SVector3(0.0f, 0.0f, 2.0f);
    // With no offset from the anchor the leaf's own bend has nothing to turn, so just the sway of
    // the anchor is left.
    v.m_vecPosition = v.m_vecAnchor;
    v.m_afWind[12] = 1.0f;
    v.m_afWind[13] = 20.5099f;
    v.m_sFrame.m_vecDirection = SVector3(1.0f, 0.0f, 0.0f);
    v.m_sFrame.m_fInverseHeight = 0.5f;
    v.m_sFrame.m_asBranch[0].m_fBend = 0.5f;
    v.m_sFrame.m_asLeaf[0].m_fBend = 1.0f;
    VfxEvaluateVertex(v);
    // The shared sway turns the anchor by 0.5·(2/2)·π/2 about +y.
    ExpectVectorNear(v.m_vecPosition, SVector3(float(2.0 * std::sin(kdPi / 4.0)), 0.0f, float(2.0 * std::cos(kdPi / 4.0))),
                     1e-5f);
}

TEST(VfxWindModel, FrondVertexAtItsAnchorKeepsItsFrame)
{
    SVfxWindVertex v = MakeVfxVertex(3);
    v.m_vecAnchor = SVector3(0.0f, 0.0f, 0.0f);
    // Close to the anchor but not on it: an offset this short must count as none, even with full
    // bend and turbulence. The checks are exact, so not even rounding may touch the vertex.
    v.m_vecPosition = SVector3(0.0005f, 0.0f, 0.0f);
    // Slots 12 and 13 are read by type. A frond has its packed direction in 12 and its weight in
    // 13, while the leaf tests put the weight in 12 and the direction in 13.
    v.m_afWind[12] = 50.5099f;
    v.m_afWind[13] = 1.0f;
    v.m_sFrame.m_sFrond.m_fBend = 1.0f;
    v.m_sFrame.m_sFrond.m_fTurbulence = 1.0f;
    VfxEvaluateVertex(v);
    EXPECT_EQ(v.m_vecPosition, SVector3(0.0005f, 0.0f, 0.0f));
    EXPECT_EQ(v.m_vecNormal, SVector3(0.0f, 0.0f, 1.0f));
}

// The sway noise a prepared record carries and a leaf's remembered motion are what each vertex would
// compute: the same bits.
TEST(VfxWindModel, PreparedFrameAndLeafMemoMoveEveryTypeAsPlainEvaluation)
{
    for (int nType : {0, 3, 4, 5})
        for (std::uint8_t bValueNoise : {std::uint8_t(0), std::uint8_t(1)})
        {
            // The trace number names the case: 41 is type 4 with value noise on, 30 is type 3 with
            // it off.
            SCOPED_TRACE(nType * 10 + bValueNoise);
            SVfxWindVertex v = MakeVfxVertex(nType);
            v.m_bValueNoise = bValueNoise;
            v.m_fPlacementWeight = 0.7f;
            std::fill_n(v.m_afSceneFrame, 12, 0.3f);
            v.m_vecAnchor = SVector3(0.5f, 0.2f, 2.0f);
            v.m_vecPosition = SVector3(0.7f, 0.3f, 2.5f);
            const float afWind[16] = {12.2575f, 21.5575f, 0.0f, 0.0f, 50.5099f, 20.5099f, 0.0f, 0.0f,
                                      2.0f,     0.4f,     0.0f, 0.0f, 0.7f,     20.5099f, 0.3f, 0.2f};
            std::copy_n(afWind, 16, v.m_afWind);
            for (SWindVfxBranchFrame& g : v.m_sFrame.m_asBranch)
            {
                g.m_vecFlow = SVector3(0.4f, 1.3f, -0.2f);
                g.m_fBend = 0.3f;
                g.m_fTurbulence = 0.6f;
                g.m_fFlexibility = 0.5f;
                g.m_fChaos = 0.2f;
            }
            v.m_sFrame.m_asBranch[0].m_fIndependence = 0.1f;
            v.m_sFrame.m_fInverseHeight = 0.2f;
            SVfxWindVertex prepared = v;
            // The copy is prepared before the position, anchor and slot 12 change in the loop
            // below, so what preparation stores may depend only on values that stay the same for
            // all these vertices.
            VfxPrepareFrame(prepared);
            // Two corners of one leaf, then a leaf on another anchor, through one memo.
            SVfxWindMemo memo;
            for (const SVector3& vecMove : {SVector3(), SVector3(0.1f, -0.2f, 0.05f), SVector3(0.3f, 0.0f, 0.0f)})
            {
                SVfxWindVertex plain = v;
                SVfxWindVertex fast = prepared;
                for (SVfxWindVertex* p : {&plain, &fast})
                {
                    p->m_vecPosition += vecMove;
                    // The second vertex keeps the anchor but lowers slot 12 from 0.7 to 0.5. For a
                    // leaf this is the weight, so two corners of one leaf differ in it and the
                    // memo must not carry the first corner's weight over.
                    p->m_afWind[12] += vecMove.y;
                    if (vecMove.x > 0.2f)
                        p->m_vecAnchor += vecMove;
                }
                VfxEvaluateVertex(plain);
                VfxEvaluateVertex(fast, memo);
                // Exact equality: the reused path has to perform the same float operations in the
                // same order. Reordering a sum in one path alone can break this even if the result
                // is as accurate.
                EXPECT_EQ(fast.m_vecPosition, plain.m_vecPosition);
                EXPECT_EQ(fast.m_vecNormal, plain.m_vecNormal);
                EXPECT_EQ(fast.m_vecTangent, plain.m_vecTangent);
            }
        }
}

// ---- Legacy ----

TEST(LegacyWindModel, NoOptionMovesNothing)
{
    SLegacyWindVertex v;
    v.m_vecPosition = SVector3(1.0f, 2.0f, 3.0f);
    v.m_fGeometryType = 4.0f;
    v.m_fLeafWeight = 1.0f;
    // Weights and distances are set while the options stay at their defaults, so the test shows
    // that the option switches, not zero amounts, hold the vertex still.
    v.m_asLevel[0].m_fWeight = 1.0f;
    v.m_sFrame.m_fGlobalDistance = 1.0f;
    v.m_sFrame.m_asBranch[0].m_fDistance = 1.0f;
    LegacyEvaluateVertex(v);
    EXPECT_EQ(v.m_vecPosition, SVector3(1.0f, 2.0f, 3.0f));
}

TEST(LegacyWindModel, GlobalSwayFollowsHeight)
{
    struct SCase
    {
        float fZ;
        double fHeightFactor;
    };
    // Tree height 10, exponent 2: nothing below 2.5, ((z - 2.5) / 10)² above, 1 from 12.5 up.
    const SCase aCases[] = {{1.0f, 0.0}, {7.5f, 0.25}, {10.0f, 0.5625}, {20.0f, 1.0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fZ);
        SLegacyWindVertex v;
        v.m_anOptions[LEGACY_GLOBAL_WIND] = 1;
        v.m_vecPosition = SVector3(1.0f, 2.0f, c.fZ);
        v.m_sFrame.m_vecDirection = SVector3(0.6f, 0.8f, 0.0f);
        // Phase 0.25 makes w0 = 0, and Wave(0.2) is -0.296. The bracket is then 0.0876·2 + 10·0.1,
        // about 1.175, so at z = 7.5 the push k is about 0.294 along the wind; z itself does not
        // change.
        v.m_sFrame.m_fGlobalPhase = 0.25f;
        v.m_sFrame.m_fGlobalDistance = 2.0f;
        v.m_sFrame.m_fGlobalHeight = 10.0f;
        v.m_sFrame.m_fGlobalHeightExponent = 2.0f;
        v.m_sFrame.m_fGlobalDirectionAdherence = 0.1f;
        LegacyEvaluateVertex(v);
        const double w0 = Wave(0.25), w1 = Wave(0.2);
        const double k = c.fHeightFactor * ((w1 * w1 + w0) * 2.0 + 10.0 * 0.1);
        ExpectVectorNear(v.m_vecPosition, SVector3(float(1.0 + 0.6 * k), float(2.0 + 0.8 * k), c.fZ), 1e-4f);
    }
}

TEST(LegacyWindModel, PreservedShapeKeepsTheDistanceFromTheOrigin)
{
    SLegacyWindVertex v;
    v.m_anOptions[LEGACY_GLOBAL_WIND] = 1;
    v.m_anOptions[LEGACY_GLOBAL_PRESERVE_SHAPE] = 1;
    v.m_vecPosition = SVector3(0.5f, 0.0f, 8.0f);
    v.m_sFrame.m_fGlobalDistance = 3.0f;
    v.m_sFrame.m_fGlobalHeight = 10.0f;
    v.m_sFrame.m_fGlobalHeightExponent = 1.0f;
    v.m_sFrame.m_fGlobalDirectionAdherence = 0.2f;
    LegacyEvaluateVertex(v);
    // The length alone would also hold for a vertex that never moved, so the second check asks for
    // a real push along +x. The wind direction is left at its default, which that check depends
    // on.
    EXPECT_NEAR(v.m_vecPosition.Length(), SVector3(0.5f, 0.0f, 8.0f).Length(), 1e-5f);
    EXPECT_GT(v.m_vecPosition.x, 0.5f);
}

// Simple level sway with the basic oscillation: direction·m·(w0·w1 + w0)·distance, w the waves
// of the phase b and 0.689·b.
TEST(LegacyWindModel, SimpleBranchSwayUsesTheBasicOscillation)
{
    // Adding the offset 0.2 gives b = 0.3, 0.57 and 2.0. The last is past the first period:
    // Wave(2.0) = -1 and Wave(1.378) is about 0.701, so the value is -1.701 and the offset about
    // -0.255.
    const float afPhases[] = {0.1f, 0.37f, 1.8f};
    for (float fPhase : afPhases)
    {
        SCOPED_TRACE(fPhase);
        SLegacyWindVertex v;
        v.m_anOptions[LEGACY_BRANCH_SIMPLE] = 1;
        v.m_vecPosition = SVector3(0.0f, 0.0f, 1.0f);
        v.m_asLevel[0].m_fWeight = 0.5f;
        v.m_asLevel[0].m_fPhaseOffset = 0.2f;
        // Given with length 2, while the expected offset has no factor 2: the length of a level's
        // direction must not scale the sway.
        v.m_asLevel[0].m_vecDirection = SVector3(0.0f, 2.0f, 0.0f);
        v.m_sFrame.m_asBranch[0].m_fPhase = fPhase;
        v.m_sFrame.m_asBranch[0].m_fDistance = 0.3f;
        LegacyEvaluateVertex(v);
        // The sum is taken in float and widened afterwards, so the reference phase includes the
        // rounding of a float addition.
        const double b = double(0.2f + fPhase);
        const double fValue = Wave(b) * Wave(b * 0.689) + Wave(b);
        ExpectVectorNear(v.m_vecPosition, SVector3(0.0f, float(0.5 * fValue * 0.3), 1.0f), 1e-5f);
    }
}

// Directional level: adherence·W·m plus the swing along the level's direction; the second level
// is added on top.
TEST(LegacyWindModel, DirectionalLevelsAddUp)
{
    SLegacyWindVertex v;
    v.m_anOptions[LEGACY_BRANCH_DIRECTIONAL] = 1;
    // Options of the second level sit six places after those of the first, so the same name plus 6
    // selects the same option one level up.
    v.m_anOptions[LEGACY_BRANCH_DIRECTIONAL + 6] = 1;
    v.m_vecPosition = SVector3(0.0f, 0.0f, 1.0f);
    v.m_sFrame.m_vecDirection = SVector3(1.0f, 0.0f, 0.0f);
    v.m_asLevel[0].m_fWeight = 0.5f;
    v.m_asLevel[1].m_fWeight = 1.0f;
    v.m_asLevel[1].m_vecDirection = SVector3(0.0f, 0.0f, 1.0f);
    v.m_sFrame.m_asBranch[0].m_fDirectionAdherence = 0.4f;
    v.m_sFrame.m_asBranch[1].m_fDirectionAdherence = 0.1f;
    v.m_sFrame.m_asBranch[1].m_fDistance = 0.2f;
    v.m_sFrame.m_asBranch[1].m_fPhase = 0.5f;
    LegacyEvaluateVertex(v);
    // Wave(0.5) is 1 and Wave(0.3445) about 0.54, so the value is 1.54 and z rises to about 1.308.
    // In x the two levels add 0.4·0.5 and 0.1·1, together 0.3.
    const double fValue = Wave(0.5) * Wave(0.5 * 0.689) + Wave(0.5);
    ExpectVectorNear(v.m_vecPosition, SVector3(float(0.4 * 0.5 + 0.1), 0.0f, float(1.0 + 0.2 * fValue)), 1e-5f);
}

TEST(LegacyWindModel, LeafRippleAlongTheNormalAndNoTumbleAtTheAnchor)
{
    SLegacyWindVertex v;
    v.m_fGeometryType = 6.0f;
    v.m_anOptions[LEGACY_LEAF_RIPPLE_VERTEX_NORMAL] = 1;
    v.m_anOptions[LEGACY_LEAF_TUMBLE] = 1;
    v.m_vecAnchor = SVector3(0.01f, 0.0f, 0.0f);
    v.m_vecPosition = v.m_vecAnchor;
    v.m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
    v.m_vecLeafAxis = SVector3(0.0f, 1.0f, 0.0f);
    v.m_fLeafWeight = 0.5f;
    v.m_sFrame.m_asLeaf[0].m_fRipplePhase = 0.05f;
    v.m_sFrame.m_asLeaf[0].m_fRippleDistance = 0.2f;
    // Both tumble amounts are set, but the vertex sits on its anchor, so the expected point has no
    // share from them.
    v.m_sFrame.m_asLeaf[0].m_fTumbleTwist = 1.0f;
    v.m_sFrame.m_asLeaf[0].m_fTumbleFlip = 1.0f;
    LegacyEvaluateVertex(v);
    // Ripple input: 10·(anchor sum) + 10·(position sum) + phase = 0.1 + 0.1 + 0.05.
    const double fRipple = 0.2 * Wave(double(0.1f + 0.1f + 0.05f)) * 0.5;
    ExpectVectorNear(v.m_vecPosition, SVector3(0.01f, 0.0f, float(fRipple)), 1e-5f);
}

TEST(LegacyWindModel, FrondRippleTouchesFrondsOnly)
{
    for (int nType : {0, 3})
    {
        SCOPED_TRACE(nType);
        SLegacyWindVertex v;
        v.m_fGeometryType = float(nType);
        v.m_anOptions[LEGACY_FROND_RIPPLE_TWO_SIDED] = 1;
        v.m_vecFrondDirection = SVector3(0.0f, 1.0f, 0.0f);
        v.m_fFrondWeight = 0.5f;
        v.m_fFrondCoordinate = 0.3f;
        v.m_sFrame.m_fFrondRipplePhase = 0.5f;
        v.m_sFrame.m_fFrondRippleTile = 2.0f;
        v.m_sFrame.m_fFrondRippleDistance = 0.4f;
        LegacyEvaluateVertex(v);
        // The phase multiplies the coordinate and the tile instead of being added: 0.3·0.5·2 =
        // 0.3, Wave(0.3) = 0.296, and the frond moves 0.5·0.296·0.4 = 0.0592 along its direction.
        // Type 0 gets the same inputs and must stay put.
        const double fOffset = nType == 3 ? 0.5 * Wave(double(0.3f * 0.5f * 2.0f)) * 0.4 : 0.0;
        ExpectVectorNear(v.m_vecPosition, SVector3(0.0f, float(fOffset), 0.0f), 1e-5f);
    }
}

// A run of vertices through one memo: two corners of one leaf on one branch, then a vertex of
// another branch and leaf, for each geometry type and both branch styles.
TEST(LegacyWindModel, MemoMovesEveryVertexAsPlainEvaluation)
{
    for (int nType : {0, 3, 4, 5})
        for (bool bDirectional : {false, true})
        {
            SCOPED_TRACE(nType * 10 + int(bDirectional));
            SLegacyWindVertex v;
            // Every option is switched on, so as many parts of the evaluation as possible run
            // through the memo together.
            for (int& nOption : v.m_anOptions)
                nOption = 1;
            // Clearing the simple style on both levels leaves the directional one to act.
            if (bDirectional)
                v.m_anOptions[LEGACY_BRANCH_SIMPLE] = v.m_anOptions[LEGACY_BRANCH_SIMPLE + 6] = 0;
            v.m_fGeometryType = float(nType);
            v.m_vecNormal = SVector3(0.0f, 0.6f, 0.8f);
            v.m_vecTexCoord[1] = 0.4f;
            v.m_vecAnchor = SVector3(0.5f, 0.2f, 2.0f);
            v.m_vecPosition = SVector3(0.7f, 0.3f, 2.5f);
            v.m_fLeafWeight = 0.8f;
            v.m_fFrondWeight = 0.6f;
            v.m_fFrondCoordinate = 0.3f;
            v.m_vecFrondDirection = SVector3(0.0f, 1.0f, 0.0f);
            v.m_vecLeafAxis = SVector3(0.0f, 0.0f, 1.0f);
            v.m_vecLeafRippleDirection = SVector3(1.0f, 0.0f, 0.0f);
            for (int n = 0; n < 2; ++n)
            {
                v.m_asLevel[n] = {0.4f + 0.2f * float(n), SVector3(0.6f, 0.0f, 0.8f), 21.5f, 0.3f + 0.1f * float(n)};
                SWindLegacyBranchFrame& b = v.m_sFrame.m_asBranch[n];
                b = {0.7f, 0.3f, 0.4f, 1.3f, 0.2f, 0.5f, 0.6f};
                SWindLegacyLeafFrame& g = v.m_sFrame.m_asLeaf[n];
                g = {0.2f, 0.1f, 0.5f, 0.3f, 0.4f, 0.6f, 0.2f, 0.3f, 2.0f, 0.7f};
            }
            std::fill_n(v.m_afSceneFrame, 12, 0.3f);
            v.m_sFrame.m_vecDirection = SVector3(0.8f, 0.6f, 0.0f);
            v.m_sFrame.m_fStrength = 0.5f;
            v.m_sFrame.m_fGlobalPhase = 0.4f;
            v.m_sFrame.m_fGlobalDistance = 0.3f;
            v.m_sFrame.m_fGlobalHeight = 4.0f;
            v.m_sFrame.m_fGlobalHeightExponent = 1.5f;
            v.m_sFrame.m_fFrondRipplePhase = 0.6f;
            v.m_sFrame.m_fFrondRippleDistance = 0.2f;
            v.m_sFrame.m_fFrondRippleTile = 3.0f;
            SLegacyWindMemo memo;
            for (const SVector3& vecMove : {SVector3(), SVector3(0.1f, -0.2f, 0.05f), SVector3(0.3f, 0.0f, 0.0f)})
            {
                SLegacyWindVertex plain = v;
                plain.m_vecPosition += vecMove;
                if (vecMove.x > 0.2f)
                {
                    plain.m_vecAnchor += vecMove;
                    // Each level changes in a different field, phase offset here and weight below,
                    // so a memo that checks only one of them would return a stale sway for this
                    // third vertex.
                    plain.m_asLevel[0].m_fPhaseOffset += 0.25f;
                    plain.m_asLevel[1].m_fWeight += 0.125f;
                }
                SLegacyWindVertex fast = plain;
                LegacyEvaluateVertex(plain);
                LegacyEvaluateVertex(fast, memo);
                EXPECT_EQ(fast.m_vecPosition, plain.m_vecPosition);
                // Guards against a hollow pass: if neither path moved the vertex, the equality
                // above would hold as well.
                EXPECT_NE(plain.m_vecPosition, v.m_vecPosition + vecMove);
            }
        }
}

// ---- Games ----

TEST(GamesWindModel, LevelBendKeepsTheSegmentLength)
{
    // With no oscillation the noise drops out: the point turns towards D·L + bend·V·weight.
    const float afBends[] = {0.0f, 0.5f, 2.0f};
    for (float fBend : afBends)
    {
        SCOPED_TRACE(fBend);
        SGamesWindVertex v;
        // Shared sway and ripple are switched off, so the level bend is the only motion that can
        // reach the position.
        v.m_bShared = 0;
        v.m_bRipple = 0;
        v.m_vecPosition = SVector3(0.0f, 0.0f, 3.0f);
        v.m_vecDirection1 = SVector3(0.0f, 0.0f, 1.0f);
        v.m_fWeight1 = 0.8f;
        v.m_sFrame.m_vecDirection = SVector3(1.0f, 0.0f, 0.0f);
        v.m_sFrame.m_fStretchLimit1 = 1.5f;
        v.m_sFrame.m_asGroup[1].m_fBend = fBend;
        GamesEvaluateVertex(v);
        // The bending segment is weight times stretch limit, 0.8·1.5 = 1.2 long. It ends at the
        // vertex, so its base lies at z = 3 - 1.2 = 1.8 and stays fixed.
        const double L = 0.8 * 1.5;
        const SRefVector base = {0.0, 0.0, 3.0 - L};
        // The segment is tilted and then scaled back to L. Bend 0.5 aims at (0.4, 0, 1.2), which
        // becomes about (0.379, 0, 1.138), so the vertex ends near z = 2.938. Bend 0 returns the
        // input point.
        const SRefVector bent = Scale(Unit({fBend * 0.8, 0.0, L}), L);
        ExpectVectorNear(v.m_vecPosition, ToFloat(Add(base, bent)), 1e-5f);
    }
}

TEST(GamesWindModel, NegativeStretchLimitSwitchesALevelOff)
{
    SGamesWindVertex v;
    v.m_vecPosition = SVector3(0.0f, 0.0f, 3.0f);
    v.m_vecDirection2 = SVector3(0.0f, 0.0f, 1.0f);
    v.m_fWeight2 = 1.0f;
    // Direction, weight and bend of level 2 are all set, so the negative limit alone has to
    // suppress the bend.
    v.m_sFrame.m_fStretchLimit2 = -1.0f;
    v.m_sFrame.m_asGroup[2].m_fBend = 1.0f;
    v.m_sFrame.m_vecBoxMax = SVector3(1.0f, 1.0f, 10.0f);
    // The shared sway is not switched off in this test, but it starts at 0.5·10 = 5, above the
    // vertex at z = 3, so it adds nothing.
    v.m_sFrame.m_fHeightStart = 0.5f;
    GamesEvaluateVertex(v);
    EXPECT_EQ(v.m_vecPosition, SVector3(0.0f, 0.0f, 3.0f));
}

TEST(GamesWindModel, SharedSwayKeepsTheDistanceFromTheOrigin)
{
    struct SCase
    {
        float fZ;
        double fH;
    };
    // Top 10, start 20 %: h = ((z - 2) / 10)².
    const SCase aCases[] = {{1.0f, 0.0}, {7.0f, 0.25}, {12.0f, 1.0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fZ);
        SGamesWindVertex v;
        v.m_bRipple = 0;
        v.m_vecPosition = SVector3(0.0f, 0.0f, c.fZ);
        v.m_sFrame.m_vecDirection = SVector3(0.0f, 1.0f, 0.0f);
        v.m_sFrame.m_vecBoxMax = SVector3(1.0f, 1.0f, 10.0f);
        v.m_sFrame.m_fHeightStart = 0.2f;
        v.m_sFrame.m_asGroup[0].m_fBend = 3.0f;
        GamesEvaluateVertex(v);
        // At z = 7 the push is 3·0.25 = 0.75. (0, 0.75, 7) scaled back to length 7 gives about (0,
        // 0.746, 6.960): the vertex leans over and drops slightly instead of stretching.
        const SRefVector expected = Scale(Unit({0.0, 3.0 * c.fH, c.fZ}), c.fZ);
        ExpectVectorNear(v.m_vecPosition, ToFloat(expected), 1e-5f);
    }
}

TEST(GamesWindModel, RippleAtTheNoiseOriginPushesAgainstTheWind)
{
    // The 2D value noise is 0 at lattice point (0, 0): N = (-0.5, 0, 0).
    SGamesWindVertex v;
    v.m_bShared = 0;
    v.m_vecPosition = SVector3(0.3f, 0.2f, 1.0f);
    v.m_fRippleWeight = 0.5f;
    v.m_sFrame.m_vecDirection = SVector3(1.0f, 0.0f, 0.0f);
    // Independence 0 takes the vertex position out of the noise point, which then stays at the
    // lattice origin although the vertex is elsewhere.
    v.m_sFrame.m_sRipple.m_fIndependence = 0.0f;
    v.m_sFrame.m_sRipple.m_fDirectional = 2.0f;
    v.m_sFrame.m_sRipple.m_fPlanar = 1.0f;
    GamesEvaluateVertex(v);
    // N.x is negative and the wind blows along +x, so the vertex moves back by 0.25 to x = 0.05. N
    // has no y or z part, and those coordinates stay.
    ExpectVectorNear(v.m_vecPosition, SVector3(float(0.3 - 0.25 * 2.0 * 0.5), 0.2f, 1.0f), 1e-6f);
}

// One memo across vertices that read cells near and far, and on both sides of zero, some on one
// segment and some on another.
TEST(GamesWindModel, MemoMovesEveryVertexAsPlainEvaluation)
{
    SGamesWindVertex v;
    v.m_vecDirection1 = SVector3(0.0f, 0.6f, 0.8f);
    v.m_vecDirection2 = SVector3(0.0f, 0.0f, 1.0f);
    v.m_fWeight1 = 0.8f;
    v.m_fWeight2 = 0.5f;
    v.m_fRippleWeight = 0.3f;
    v.m_vecNoisePoint1 = SVector3(0.2f, 1.2f, 2.1f);
    v.m_vecNoisePoint2 = SVector3(0.0f, 0.5f, 0.4f);
    v.m_sFrame.m_vecDirection = SVector3(0.8f, 0.6f, 0.0f);
    v.m_sFrame.m_vecBoxMax = SVector3(1.0f, 1.0f, 10.0f);
    v.m_sFrame.m_fStretchLimit1 = 1.5f;
    v.m_sFrame.m_fStretchLimit2 = 0.5f;
    for (SWindGamesGroupFrame& g : v.m_sFrame.m_asGroup)
        g = {SVector3(0.3f, -0.2f, 0.1f), 0.7f, 0.2f, 0.5f, 0.4f, 0.3f};
    v.m_sFrame.m_sRipple = {SVector3(0.1f, 0.2f, 0.0f), 0.9f, 0.3f, 0.4f, 0.2f, 0.1f};
    SGamesWindMemo memo;
    // The second point lies next to the first, the fifth far away, and the last repeats the first
    // after other cells have been read, so stale entries would show. -0.0f equals 0.0f in a
    // comparison although its bits differ, and a cell lookup has to cope with both.
    for (const SVector3& vecPosition : {SVector3(0.5f, 0.2f, 3.0f), SVector3(0.51f, 0.2f, 3.0f),
                                        SVector3(-0.3f, -0.4f, 6.0f), SVector3(0.0f, -0.0f, 1.0f),
                                        SVector3(40.0f, -25.0f, 9.0f), SVector3(0.5f, 0.2f, 3.0f)})
    {
        SCOPED_TRACE(vecPosition.x);
        SGamesWindVertex plain = v;
        plain.m_vecPosition = vecPosition;
        // Only the third point is affected. It changes one input of each level, and the next
        // vertex starts from v again, so the memo has to notice the change and then the change
        // back.
        if (vecPosition.x < 0.0f)
        {
            plain.m_vecNoisePoint2.y += 0.5f;
            plain.m_fWeight1 = 0.6f;
        }
        SGamesWindVertex fast = plain;
        GamesEvaluateVertex(plain);
        GamesEvaluateVertex(fast, memo);
        EXPECT_EQ(fast.m_vecPosition, plain.m_vecPosition);
        EXPECT_NE(plain.m_vecPosition, vecPosition);
    }
}

// ---- Lumberyard ----

TEST(LumberyardWindModel, NoStrengthLeavesTheVertexInPlace)
{
    SLumberyardWindVertex v;
    v.m_vecPosition = SVector3(1.0f, -2.0f, 5.0f);
    v.m_vecNormal = SVector3(0.0f, 1.0f, 0.0f);
    v.m_vecColor = SVector3(1.0f, 0.5f, 0.0f);
    v.m_sFrame.m_fTime = 3.7f;
    v.m_sFrame.m_fBend = 5.0f;
    v.m_sFrame.m_fBranchAmplitude = -0.1f;
    v.m_sFrame.m_fLeafAmplitude = 0.1f;
    v.m_sFrame.m_fDetailFrequency = 5.0f;
    v.m_sFrame.m_fInverseHeight = 0.02f;
    LumberyardEvaluateVertex(v);
    // Near rather than equal: the reference in the next test works on the point times 0.3 and
    // divides by 0.3 at the end, a round trip that can cost a last digit.
    ExpectVectorNear(v.m_vecPosition, SVector3(1.0f, -2.0f, 5.0f), 1e-5f);
}

// Main bending only (blue 1, red 0: no detail motion), worked through step by step.
TEST(LumberyardWindModel, MainBendingFollowsTheSquaredHeight)
{
    struct SCase
    {
        float fStrength;
        float fTime;
        float fZ;
    };
    // At time 0 both sines vanish and only the steady lean is left. At z = 0 the height factor is
    // 0, so the vertex must come back unchanged whatever the wind does.
    const SCase aCases[] = {{0.5f, 0.0f, 4.0f}, {1.0f, 1.3f, 10.0f}, {0.8f, 2.0f, 0.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fZ);
        SLumberyardWindVertex v;
        v.m_vecPosition = SVector3(0.5f, 0.0f, c.fZ);
        v.m_vecColor = SVector3(0.0f, 0.0f, 1.0f);
        v.m_sFrame.m_vecDirection = SVector3(1.0f, 0.0f, 0.0f);
        v.m_sFrame.m_fStrength = c.fStrength;
        v.m_sFrame.m_fTime = c.fTime;
        v.m_sFrame.m_fBend = 5.0f;
        v.m_sFrame.m_fDetailFrequency = 5.0f;
        v.m_sFrame.m_fInverseHeight = 0.1f;
        LumberyardEvaluateVertex(v);

        double x = 0.25 * c.fStrength;
        // Softens strong wind: full strength gives 0.25·2/2.25, about 0.222, and larger values
        // grow ever more slowly towards 2.
        x *= 2.0 / (x + 2.0);
        const double f = 0.4 / (3.0 + 1.0) + 0.2;
        const double m = std::sin(c.fTime * f * 2.0 * kdPi) * (x * 0.008);
        const double o = std::sin(f * 1.125 * c.fTime * 2.0 * kdPi) * (-x * 0.002);
        const double r = 0.5;
        // The position times 0.3; the division by 0.3 in the final check undoes this scale.
        const double Q[3] = {0.15, 0.0, 0.3 * c.fZ};
        // Squaring makes the bend grow slowly near the ground. For strength 1 at z = 10,
        // 2·0.222·0.5·3 is about 0.667 and N about 0.444.
        const double N = std::pow(2.0 * x * r * Q[2], 2.0);
        const SRefVector bent = {Q[0] + (50.0 * m + x) * r * N, Q[1] + 50.0 * o * r * N, Q[2]};
        const double R = std::sqrt(Q[0] * Q[0] + Q[2] * Q[2]);
        // The bent point is scaled back to its former distance R from the origin, so bending does
        // not lengthen the trunk. R leaves out y because Q[1] is 0.
        ExpectVectorNear(v.m_vecPosition, ToFloat(Scale(Unit(bent), R / 0.3)), 1e-4f);
    }
}

TEST(LumberyardWindModel, EdgesMoveAlongTheNormalWithRed)
{
    SLumberyardWindVertex v;
    v.m_vecPosition = SVector3(0.0f, 0.0f, 0.0f);
    v.m_vecNormal = SVector3(0.0f, 1.0f, 0.0f);
    v.m_vecColor = SVector3(1.0f, 0.0f, 1.0f);
    v.m_sFrame.m_vecDirection = SVector3(1.0f, 0.0f, 0.0f);
    v.m_sFrame.m_fStrength = 1.0f;
    v.m_sFrame.m_fTime = 0.25f;
    v.m_sFrame.m_fLeafAmplitude = 0.1f;
    v.m_sFrame.m_fDetailFrequency = 1.0f;
    v.m_sFrame.m_fInverseHeight = 0.1f;
    v.m_vecPosition = SVector3(0.0f, 0.0f, 0.0f);
    LumberyardEvaluateVertex(v);

    // Q = 0: f = τ, c = 0; the edge waves are tri(s) with s = (2·frac(k·τ) - 1)·DF·k' + 0.5.
    double x = 0.25;
    x *= 2.0 / (x + 2.0);
    const double fFreq = 0.4 / 4.0 + 0.2;
    const double m = std::sin(0.25 * fFreq * 2.0 * kdPi) * (x * 0.008);
    const double o = std::sin(fFreq * 1.125 * 0.25 * 2.0 * kdPi) * (-x * 0.002);
    const double k = 0.6 * std::sqrt((x + m) * (x + m) + o * o);
    // Not the smoothed Wave above: this one has straight sides, stays in 0..1, and is 1 at whole
    // numbers and 0 at halves.
    const auto tri = [](double s) { return std::fabs(2.0 * (s - std::floor(s)) - 1.0); };
    // k is about 0.134. Rate 0.793 gives 0.419 and a tri of about 0.162; rate 1.975 gives 0.498
    // and about 0.003. The vertex therefore moves roughly 0.1·0.165 / 0.3 = 0.055 in y.
    const auto wave = [&](double fRate) { return (2.0 * (fRate * 0.25 - std::floor(fRate * 0.25)) - 1.0) * k + 0.5; };
    const double fEdge = tri(wave(0.793)) + tri(wave(1.975));
    const double fY = 0.1 * fEdge;
    // The edge offset lies in y; the height is 0, so there is no main bending.
    ExpectVectorNear(v.m_vecPosition, SVector3(0.0f, float(fY / 0.3), 0.0f), 1e-5f);
}

// The sway of a frame, taken once, moves each vertex of it as its own evaluation does.
TEST(LumberyardWindModel, SharedFrameSwayMovesEveryVertexAsPlainEvaluation)
{
    SLumberyardWindVertex v;
    std::fill_n(v.m_afSceneFrame, 12, 0.3f);
    v.m_sFrame.m_vecDirection = SVector3(0.8f, 0.6f, 0.0f);
    v.m_sFrame.m_fStrength = 0.7f;
    v.m_sFrame.m_fTime = 2.3f;
    v.m_sFrame.m_fBend = 3.0f;
    v.m_sFrame.m_fBranchAmplitude = 0.1f;
    v.m_sFrame.m_fLeafAmplitude = 0.2f;
    v.m_sFrame.m_fDetailFrequency = 2.0f;
    v.m_sFrame.m_fInverseHeight = 0.1f;
    // Taken while v has only its frame values set. Position, normal and colour are filled in per
    // vertex afterwards, so the sway must not depend on them.
    const SLumberyardWindSway sway = LumberyardFrameSway(v);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        SLumberyardWindVertex plain = v;
        plain.m_vecPosition = SVector3(0.5f * float(i), 0.2f, 3.0f * float(i));
        plain.m_vecNormal = SVector3(0.0f, 1.0f, 0.0f);
        plain.m_vecColor = SVector3(0.25f * float(i), 0.5f, 0.3f);
        SLumberyardWindVertex fast = plain;
        LumberyardEvaluateVertex(plain);
        LumberyardEvaluateVertex(fast, sway);
        EXPECT_EQ(fast.m_vecPosition, plain.m_vecPosition);
    }
}
