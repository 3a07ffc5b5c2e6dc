/*
 * Tests a 3x3 matrix whose rows are the local axes and which transforms points as row vectors.
 * Rotations take degrees and are multiplied in front of the matrix already there, so the newest
 * one acts first on a point. The tests start from the identity or from explicit rows, change the
 * matrix in place and check either its rows or where it sends a point. Zero angles, dependent rows
 * and a row of zeros get cases of their own.
 */
#include "framework/SMatrix3x3.h"

#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// A tolerance of 0 asks for an exact match, as the test with a degenerate row does for the rows
// that need no rounding.
void ExpectRowNear(const SMatrix3x3& m, int nRow, const SVector3& vecExpected, float fTolerance = 1e-6f)
{
    SCOPED_TRACE(nRow);
    ExpectVectorNear(m.GetRow(nRow), vecExpected, fTolerance);
}

// Sets all three rows, so nothing of the default identity remains.
SMatrix3x3 MakeRows(const SVector3& r0, const SVector3& r1, const SVector3& r2)
{
    SMatrix3x3 m;
    m.SetRow(0, r0);
    m.SetRow(1, r1);
    m.SetRow(2, r2);
    return m;
}

} // namespace

// The other tests build on this: a rotation applied to a fresh matrix gives the pure rotation.
TEST(SMatrix3x3, ConstructsIdentity)
{
    const SMatrix3x3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m(r, c), r == c ? 1.0f : 0.0f);
}

TEST(SMatrix3x3, RotateZBy90TurnsXTowardY)
{
    SMatrix3x3 m;
    m.RotateZ(90.0f);
    ExpectRowNear(m, 0, {0, 1, 0});
    ExpectRowNear(m, 1, {-1, 0, 0});
    ExpectRowNear(m, 2, {0, 0, 1});
    // Rows are the axes and points are row vectors: X goes to Y.
    const SVector3 p = m.Transform({1, 0, 0});
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST(SMatrix3x3, RotationsAreRightHanded)
{
    struct SCase
    {
        const char* pName;
        // A pointer to the member function lets one loop run all three rotations.
        void (SMatrix3x3::*pRotate)(float);
        SVector3 vecFrom;
        SVector3 vecTo;
    };
    const SCase aCases[] = {
        {"X turns Y toward Z", &SMatrix3x3::RotateX, {0, 1, 0}, {0, 0, 1}},
        {"Y turns Z toward X", &SMatrix3x3::RotateY, {0, 0, 1}, {1, 0, 0}},
        {"Z turns X toward Y", &SMatrix3x3::RotateZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        SMatrix3x3 m;
        (m.*c.pRotate)(90.0f);
        const SVector3 p = m.Transform(c.vecFrom);
        EXPECT_NEAR(p.x, c.vecTo.x, 1e-6f);
        EXPECT_NEAR(p.y, c.vecTo.y, 1e-6f);
        EXPECT_NEAR(p.z, c.vecTo.z, 1e-6f);
    }
}

// A zero angle has to leave the matrix alone and not multiply by an identity. A product would
// compute 0 * NaN and spread the NaN to other rows, and could turn -0.0f into 0.0f. memcmp sees
// both changes, while == treats the two zeros as equal.
TEST(SMatrix3x3, ZeroAngleKeepsEveryBit)
{
    // A NaN element would not compare equal to itself; the bit pattern must survive too.
    SMatrix3x3 m = MakeRows({0.1f, 0.2f, 0.3f}, {-0.0f, 5.0f, std::nanf("")}, {1e-30f, 2.0f, 3.0f});
    SMatrix3x3 mBefore = m;
    m.RotateX(0.0f);
    m.RotateY(0.0f);
    m.RotateZ(0.0f);
    m.RotateAxis(SAxisAngle(0.6f, 0.8f, 0.0f, 0.0f));
    EXPECT_EQ(std::memcmp(m.m_afData, mBefore.m_afData, sizeof(m.m_afData)), 0);
}

// 37 degrees has a sine and cosine that differ and are neither 0 nor 1, so a swapped term or a
// wrong sign shows up.
TEST(SMatrix3x3, RotateAxisMatchesPlainRotations)
{
    SMatrix3x3 mPlain;
    mPlain.RotateY(37.0f);
    SMatrix3x3 mAxis;
    mAxis.RotateAxis(SAxisAngle(0, 1, 0, 37.0f));
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(mAxis.m_afData[i], mPlain.m_afData[i], 1e-6f) << i;
}

// The order matters here: RotateX moves the old row 2, (0, 0, 1), into row 1, so Y ends at Z.
// Multiplied the other way round, Y would end at (-1, 0, 0).
TEST(SMatrix3x3, RotationActsBeforeExistingTransform)
{
    // M <- R·M: with M a rotation about Z, the X rotation happens in M's local frame first.
    SMatrix3x3 m;
    m.RotateZ(90.0f);
    m.RotateX(90.0f);
    // Local Y goes to local Z by the X rotation; Z is unchanged by the Z rotation.
    const SVector3 p = m.Transform({0, 1, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
}

// Row 1 is parallel to row 0, so nothing is left of it once that part is removed. It must become
// zero and not be divided by its zero length, which would give NaN. Row 2 is still normalised: (0,
// 1, 1) has length sqrt(2).
TEST(SMatrix3x3, OrthonormalizeZeroesDegenerateRow)
{
    SMatrix3x3 m = MakeRows({1, 0, 0}, {2, 0, 0}, {0, 1, 1});
    m.Orthonormalize();
    ExpectRowNear(m, 0, {1, 0, 0}, 0.0f);
    ExpectRowNear(m, 1, {0, 0, 0}, 0.0f);
    ExpectRowNear(m, 2, {0, std::sqrt(0.5f), std::sqrt(0.5f)});
}

// Rows are handled in order, each losing its parts along the earlier ones before it is normalised.
// (1, 3, 0) loses (1, 0, 0) and becomes Y; (1, 1, 0.5) loses X and Y, and the remaining (0, 0,
// 0.5) becomes Z. Row 0 keeps its direction.
TEST(SMatrix3x3, OrthonormalizeRepairsSkewedFrame)
{
    SMatrix3x3 m = MakeRows({2, 0, 0}, {1, 3, 0}, {1, 1, 0.5f});
    m.Orthonormalize();
    ExpectRowNear(m, 0, {1, 0, 0});
    ExpectRowNear(m, 1, {0, 1, 0});
    ExpectRowNear(m, 2, {0, 0, 1});
}

// Reads axis and angle back from matrices built with known ones. At 180 degrees the matrix is
// symmetric, so the differences of mirrored elements that normally give the axis are all zero and
// another way is needed. For the identity the axis comes back as zero, so callers cannot rely on a
// unit axis.
TEST(SMatrix3x3, AxisAngleOfKnownRotations)
{
    struct SCase
    {
        const char* pName;
        SMatrix3x3 m;
        SAxisAngle sExpected;
    };
    SMatrix3x3 mX30;
    mX30.RotateX(30.0f);
    SMatrix3x3 mY180;
    mY180.RotateY(180.0f);
    SMatrix3x3 mAxis;
    // Normalised because the result is compared with this same vector, and a rotation matrix does
    // not hold an axis length.
    const SVector3 vecAxis = SVector3(1, 2, 3).Normalized();
    mAxis.RotateAxis(SAxisAngle(vecAxis, 71.0f));
    const SCase aCases[] = {
        {"identity: angle 0 and the raw zero axis", SMatrix3x3(), SAxisAngle(0, 0, 0, 0)},
        {"30 degrees about X", mX30, SAxisAngle(1, 0, 0, 30.0f)},
        {"180 degrees about Y takes the second branch", mY180, SAxisAngle(0, 1, 0, 180.0f)},
        {"general axis", mAxis, SAxisAngle(vecAxis, 71.0f)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        SAxisAngle s;
        c.m.GetAxisAngle(s);
        EXPECT_NEAR(s.m_vecAxis.x, c.sExpected.m_vecAxis.x, 1e-4f);
        EXPECT_NEAR(s.m_vecAxis.y, c.sExpected.m_vecAxis.y, 1e-4f);
        EXPECT_NEAR(s.m_vecAxis.z, c.sExpected.m_vecAxis.z, 1e-4f);
        EXPECT_NEAR(s.m_fAngle, c.sExpected.m_fAngle, 2e-3f);
    }
}

TEST(SMatrix3x3, InvertGivesInverse)
{
    SMatrix3x3 m = MakeRows({2, 0.5f, 0}, {0, 3, 1}, {1, 0, 4});
    // Invert works in place, so the copy keeps m available for the check.
    SMatrix3x3 mInverse = m;
    ASSERT_TRUE(mInverse.Invert());
    // Rows of the inverse mapped through m give the identity.
    for (int r = 0; r < 3; ++r)
    {
        const SVector3 v = m.Transform(mInverse.GetRow(r));
        EXPECT_NEAR(v.x, r == 0 ? 1.0f : 0.0f, 1e-6f);
        EXPECT_NEAR(v.y, r == 1 ? 1.0f : 0.0f, 1e-6f);
        EXPECT_NEAR(v.z, r == 2 ? 1.0f : 0.0f, 1e-6f);
    }
}

// On failure the matrix must keep its old values, so a caller can go on using it after a false
// return.
TEST(SMatrix3x3, InvertRefusesZeroRowAndKeepsMatrix)
{
    SMatrix3x3 m = MakeRows({1, 2, 3}, {0, 0, 0}, {4, 5, 6});
    const SMatrix3x3 mBefore = m;
    EXPECT_FALSE(m.Invert());
    EXPECT_EQ(m, mBefore);
}
