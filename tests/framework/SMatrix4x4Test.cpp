/*
 * Tests a 4x4 matrix for row vectors, with the translation in the last row and the fourth column
 * normally 0, 0, 0, 1. It covers building transforms by rotation, translation, view and
 * orthographic projection, combining them with Multiply, and reading them back as quaternion or
 * axis and angle. Multiply applies its argument first and the object it is called on second. Exact
 * comparisons mark results that must not pick up rounding; the others allow a small tolerance.
 */
#include "framework/SMatrix4x4.h"

#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Fills the matrix in storage order, row by row. Pass 16 values: fewer leave the identity's
// elements at the end, and more would run past the array.
SMatrix4x4 MakeMatrix(std::initializer_list<float> values)
{
    SMatrix4x4 m;
    int i = 0;
    for (float f : values)
        m.m_afData[i++] = f;
    return m;
}

} // namespace

// A point counts as having a fourth component of 1 and picks up the last row; a direction counts
// as 0 and does not.
TEST(SMatrix4x4, TranslationSitsInLastRow)
{
    SMatrix4x4 m;
    m.SetTranslation({1, 2, 3});
    EXPECT_EQ(m.m_afData[12], 1.0f);
    EXPECT_EQ(m.m_afData[13], 2.0f);
    EXPECT_EQ(m.m_afData[14], 3.0f);
    EXPECT_EQ(m.m_afData[15], 1.0f);
    EXPECT_EQ(m.TransformPoint({1, 1, 1}), SVector3(2, 3, 4));
    EXPECT_EQ(m.TransformDirection({1, 1, 1}), SVector3(1, 1, 1));
}

TEST(SMatrix4x4, MultiplyByIdentityReturnsExactCopy)
{
    const SMatrix4x4 a = MakeMatrix({0.3f, -1.7f, 2.2f, 0, 4.1f, 0.9f, -0.4f, 0, 1e-3f, 7.5f, 3.3f, 0, 10, -20, 30, 1});
    const SMatrix4x4 identity;
    SMatrix4x4 out;
    // Multiply returns its output, which is compared here before the next call writes to out
    // again.
    EXPECT_EQ(a.Multiply(out, identity), a);
    EXPECT_EQ(identity.Multiply(out, a), a);
}

// The order is visible at the origin: moved to (1, 0, 0) and then turned, it ends at (0, 1, 0).
// Rotating first would leave it at (1, 0, 0).
TEST(SMatrix4x4, MultiplyAppliesArgumentFirst)
{
    SMatrix4x4 rotation;
    rotation.RotateAxis({0, 0, 1}, 90.0f);
    SMatrix4x4 translation;
    translation.SetTranslation({1, 0, 0});

    // out = T·R: move by T, then rotate by R.
    SMatrix4x4 out;
    SMatrix4x4& result = rotation.Multiply(out, translation);
    EXPECT_EQ(&result, &out);
    ExpectVectorNear(out.TransformPoint({0, 0, 0}), {0, 1, 0}, 1e-6f);
}

// The output may be the object itself or the argument. Each result element needs values from both
// operands, so storing elements while they are still being read would corrupt the later ones; both
// aliased calls must equal the separate result exactly.
TEST(SMatrix4x4, MultiplyMayWriteIntoAnOperand)
{
    SMatrix4x4 a;
    a.RotateAxis({1, 0, 0}, 30.0f);
    a.SetTranslation({1, 2, 3});
    SMatrix4x4 b;
    b.RotateAxis({0, 1, 0}, 50.0f);
    SMatrix4x4 expected;
    a.Multiply(expected, b);

    SMatrix4x4 aliasA = a;
    aliasA.Multiply(aliasA, b);
    EXPECT_EQ(aliasA, expected);
    SMatrix4x4 aliasB = b;
    a.Multiply(aliasB, aliasB);
    EXPECT_EQ(aliasB, expected);
}

// Compares exactly, because a turn about Y must leave row 1 and column 1 as they are in the
// identity. Tiny leftovers there would build up over repeated rotations.
TEST(SMatrix4x4, RotateAboutExactAxesKeepsZerosExact)
{
    SMatrix4x4 m;
    m.RotateAxis({0, 1, 0}, 33.0f);
    EXPECT_EQ(m(1, 0), 0.0f);
    EXPECT_EQ(m(1, 2), 0.0f);
    EXPECT_EQ(m(0, 1), 0.0f);
    EXPECT_EQ(m(2, 1), 0.0f);
    EXPECT_EQ(m(1, 1), 1.0f);
    EXPECT_EQ(m(3, 3), 1.0f);
}

// The first three axes lie on a coordinate axis; the last has three equal components that are not
// exact in float. Turning 120 degrees about it sends X to Y.
TEST(SMatrix4x4, RotateAxisAgreesWithPlainRotations)
{
    struct SCase
    {
        SVector3 vecAxis;
        float fDegrees;
        SVector3 vecFrom;
        SVector3 vecTo;
    };
    const SCase aCases[] = {
        {{1, 0, 0}, 90.0f, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, 90.0f, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, 90.0f, {1, 0, 0}, {0, 1, 0}},
        // The general form for a unit axis that is not exact: a third of a turn cycles the axes.
        {SVector3(1, 1, 1).Normalized(), 120.0f, {1, 0, 0}, {0, 1, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.vecAxis.x << " " << c.vecAxis.y << " " << c.vecAxis.z);
        SMatrix4x4 m;
        m.RotateAxisAngle(SAxisAngle(c.vecAxis, c.fDegrees));
        ExpectVectorNear(m.TransformPoint(c.vecFrom), c.vecTo, 1e-6f);
    }
}

// Rotation is applied in front of the existing matrix, so it turns the local axes and leaves the
// last row exactly as it was. Applied after it, the rotation would swing (5, 6, 7) around the
// origin. The zero angle is checked as well.
TEST(SMatrix4x4, RotationKeepsTranslation)
{
    SMatrix4x4 m;
    m.SetTranslation({5, 6, 7});
    m.RotateAxis({0.6f, 0.8f, 0.0f}, 40.0f);
    EXPECT_EQ(m.GetTranslation(), SVector3(5, 6, 7));
    m.RotateAxis({0.6f, 0.8f, 0.0f}, 0.0f);
    EXPECT_EQ(m.GetTranslation(), SVector3(5, 6, 7));
}

// The target lies 10 units from the eye along -Z, so it lands at (0, 0, -10). The last two points
// are one unit to the right of and above the eye and show that X and Y are not mirrored.
TEST(SMatrix4x4, LookAtMapsEyeToOriginAndTargetDownNegativeZ)
{
    SMatrix4x4 m;
    const SVector3 vecEye(1, 2, 3);
    m.LookAt(vecEye, {1, 2, -7}, {0, 1, 0});
    ExpectVectorNear(m.TransformPoint(vecEye), {0, 0, 0}, 1e-6f);
    ExpectVectorNear(m.TransformPoint({1, 2, -7}), {0, 0, -10}, 1e-5f);
    ExpectVectorNear(m.TransformPoint({2, 2, 3}), {1, 0, 0}, 1e-6f);
    ExpectVectorNear(m.TransformPoint({1, 3, 3}), {0, 1, 0}, 1e-6f);
}

TEST(SMatrix4x4, LookAtSideIsNotRenormalised)
{
    // Up at 45 degrees to the view: the side vector keeps length sin 45.
    SMatrix4x4 m;
    m.LookAt({0, 0, 0}, {0, 0, -1}, {0, 1, -1});
    // X has a part along the side vector alone here, so its transformed length is the length of
    // that vector: sqrt(0.5), not 1.
    EXPECT_NEAR(m.TransformDirection({1, 0, 0}).Length(), std::sqrt(0.5f), 1e-6f);
}

// The view looks down -Z, so the near distance 1 is z = -1 and maps to -1, and the far distance 11
// is z = -11 and maps to 1. The x scale is 2 / 8 = 0.25 with offset -(6 - 2) / 8 = -0.5; the z
// offset is -(11 + 1) / 10 = -1.2.
TEST(SMatrix4x4, OrthoMapsBoxToUnitCube)
{
    SMatrix4x4 m;
    m.Ortho(-2, 6, -1, 3, 1, 11);
    ExpectVectorNear(m.TransformPoint({-2, -1, -1}), {-1, -1, -1}, 1e-6f);
    ExpectVectorNear(m.TransformPoint({6, 3, -11}), {1, 1, 1}, 1e-6f);
    // Tolerance 0 works because 0.25 and -0.5 are exact in binary; -1.2 is not and gets a small
    // one.
    EXPECT_NEAR(m(0, 0), 0.25f, 0.0f);
    EXPECT_NEAR(m(3, 0), -0.5f, 0.0f);
    EXPECT_NEAR(m(3, 2), -1.2f, 1e-7f);
}

// Just the upper 3x3 part may change. Column 3 gets unusual non-zero values so that a loop over
// four columns would be noticed.
TEST(SMatrix4x4, OrthonormalizeLeavesTranslationAndColumn3)
{
    SMatrix4x4 m = MakeMatrix({2, 0, 0, 0.5f, 1, 3, 0, 0.25f, 0, 0, 4, 0.125f, 7, 8, 9, 1});
    m.Orthonormalize();
    const SMatrix4x4 expected = MakeMatrix({1, 0, 0, 0.5f, 0, 1, 0, 0.25f, 0, 0, 1, 0.125f, 7, 8, 9, 1});
    ExpectMatrixNear(m, expected, 1e-7f);
}

// A quaternion holds the half angle: sin 30 = 0.5 in z and cos 30 = sqrt(0.75) in w. The
// translation is there to show that it does not affect either result.
TEST(SMatrix4x4, QuaternionAndAxisAngleOfRotation)
{
    SMatrix4x4 m;
    m.RotateAxis({0, 0, 1}, 60.0f);
    m.SetTranslation({3, 3, 3});
    SQuaternion q;
    m.GetQuaternion(q);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.5f, 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.75f), 1e-6f);

    // Starts with values unlike the result, so a component that is checked but never written would
    // fail.
    SAxisAngle s(9, 9, 9, 9);
    m.GetAxisAngle(s);
    EXPECT_NEAR(s.m_vecAxis.z, 1.0f, 1e-5f);
    EXPECT_NEAR(s.m_fAngle, 60.0f, 1e-3f);
}

TEST(SMatrix4x4, AxisAngleRoundTripsThroughRotateAxisAngle)
{
    // The angle stays below 180 degrees, where axis and angle are unambiguous; 237 degrees about
    // the opposite axis is the same rotation.
    const SAxisAngle sIn(SVector3(-2, 1, 0.5f).Normalized(), 123.0f);
    SMatrix4x4 m;
    m.RotateAxisAngle(sIn);
    SAxisAngle sOut;
    m.GetAxisAngle(sOut);
    ExpectVectorNear(sOut.m_vecAxis, sIn.m_vecAxis, 1e-5f);
    EXPECT_NEAR(sOut.m_fAngle, sIn.m_fAngle, 1e-3f);
}

TEST(SMatrix4x4, InvertGivesInverse)
{
    SMatrix4x4 m;
    m.RotateAxis(SVector3(1, 2, 2).Normalized(), 75.0f);
    m.SetTranslation({4, -5, 6});
    // Scaling one element means the 3x3 part is no longer a pure rotation, so transposing it would
    // not give the inverse.
    m(0, 0) *= 2.0f;
    SMatrix4x4 inverse = m;
    ASSERT_TRUE(inverse.Invert());
    SMatrix4x4 product;
    m.Multiply(product, inverse);
    ExpectMatrixNear(product, SMatrix4x4(), 1e-5f);
}

TEST(SMatrix4x4, InvertOfZeroRowFailsAndKeepsMatrix)
{
    SMatrix4x4 m = MakeMatrix({1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 7, 8, 9, 1});
    const SMatrix4x4 before = m;
    EXPECT_FALSE(m.Invert());
    EXPECT_EQ(m, before);
}

// Invert refuses a row of zeros, but dependent rows like these still return true, with at least
// one element above 1e10. A true result is therefore no proof that the matrix was regular.
TEST(SMatrix4x4, InvertOfSingularMatrixWithoutZeroRowSucceedsWithHugeValues)
{
    // Row 1 is twice row 0: singular, but no row is all zero.
    SMatrix4x4 m = MakeMatrix({1, 2, 3, 0, 2, 4, 6, 0, 0, 1, 5, 0, 0, 0, 0, 1});
    EXPECT_TRUE(m.Invert());
    float fLargest = 0.0f;
    for (float f : m.m_afData)
        fLargest = std::fmax(fLargest, std::fabs(f));
    EXPECT_GT(fLargest, 1e10f);
}
