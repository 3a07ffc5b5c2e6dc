/*
 * Checks the functions that turn a leaf's frame in place, where row 0 runs across the leaf, row 1
 * toward its tip and row 2 along its face normal. Each test starts from a known frame, applies one
 * influence at a time and compares the rows or an angle with the expected turn. Amounts are
 * fractions of a turn whose full size depends on the influence. Cases without a unique turning
 * axis are covered too, as the frame must stay orthonormal there.
 */
#include "nodes/LeafOrientation.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A leaf lying flat along world +X, face normal down.
SMatrix3x3 HorizontalLeafFrame()
{
    SMatrix3x3 mat;
    mat.SetRow(0, SVector3(0.0f, 1.0f, 0.0f));
    mat.SetRow(1, SVector3(1.0f, 0.0f, 0.0f));
    mat.SetRow(2, SVector3(0.0f, 0.0f, -1.0f));
    return mat;
}

// A leaf standing up, face normal along world +Y.
SMatrix3x3 UprightLeafFrame()
{
    SMatrix3x3 mat;
    mat.SetRow(0, SVector3(1.0f, 0.0f, 0.0f));
    mat.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
    mat.SetRow(2, SVector3(0.0f, -1.0f, 0.0f));
    return mat;
}

// Pure turns keep the rows at unit length and at right angles; the tolerance leaves room for float
// rounding only.
void ExpectOrthonormal(const SMatrix3x3& mat)
{
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(mat.GetRow(r).Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(mat.GetRow(0).Dot(mat.GetRow(1)), 0.0f, 1e-5f);
    EXPECT_NEAR(mat.GetRow(1).Dot(mat.GetRow(2)), 0.0f, 1e-5f);
}
} // namespace

TEST(LeafOrientation, ZeroAmountsLeaveTheFrameUntouched)
{
    SMatrix3x3 mat = UprightLeafFrame();
    // The odd angle fills the matrix with uneven values, so rebuilding or normalizing it without
    // need would likely show up in the exact comparison below.
    mat.RotateZ(17.0f);
    const SMatrix3x3 matBefore = mat;
    ApplyLocalOrientation(mat, 0.0f, 0.0f, 0.0f, 0.0f, false, SVector3(1, 0, 0));
    ApplySensitivity(mat, 0.0f, 0.0f, SVector3(1, 2, 3), SVector3());
    BuildLeafOrientation(mat, 0.0f, 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(mat, matBefore);
}

TEST(LeafOrientation, FinalAdjustmentsAndAlignTurnByFractionsOfTurns)
{
    struct SCase
    {
        const char* m_szName;
        float m_fUp;
        float m_fAlign;
        bool m_bTurned;
        SVector3 m_vecY;
        SVector3 m_vecZ;
    };
    // From the upright frame: X = (1,0,0), Y = (0,0,1), Z = (0,-1,0).
    const SCase aCases[] = {
        {"up 1 is a half turn about X", 1.0f, 0.0f, false, {0, 0, -1}, {0, 1, 0}},
        {"up 0.5 is a quarter turn about X", 0.5f, 0.0f, false, {0, -1, 0}, {0, 0, -1}},
        {"align 1 turns X toward Y", 0.0f, 1.0f, false, {-1, 0, 0}, {0, -1, 0}},
        {"align 1 turned goes the other way", 0.0f, 1.0f, true, {1, 0, 0}, {0, -1, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SMatrix3x3 mat = UprightLeafFrame();
        // Each row sets just one of the two amounts, and a nonzero align selects the function that
        // takes it.
        if (c.m_fAlign != 0.0f)
            ApplyLocalOrientation(mat, 0.0f, 0.0f, c.m_fAlign, 0.0f, c.m_bTurned, SVector3(1, 0, 0));
        else
            BuildLeafOrientation(mat, c.m_fUp, 0.0f, 0.0f, 0.0f, c.m_bTurned);
        ExpectVectorNear(mat.GetRow(1), c.m_vecY);
        ExpectVectorNear(mat.GetRow(2), c.m_vecZ);
    }
}

TEST(LeafOrientation, SkyInfluenceTurnsTheFaceTowardTheSky)
{
    struct SCase
    {
        float m_fAmount;
        float m_fExpectedAngle;
    };
    // The face starts level, 90 degrees from straight up, and amount a closes that share of the
    // gap: 90 × (1 - 0.25) leaves 67.5.
    const SCase aCases[] = {{1.0f, 0.0f}, {0.5f, 45.0f}, {0.25f, 67.5f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fAmount);
        SMatrix3x3 mat = UprightLeafFrame();
        ApplyLocalOrientation(mat, c.m_fAmount, 0.0f, 0.0f, 0.0f, false, SVector3(1, 0, 0));
        EXPECT_NEAR(LeafAngleBetween(mat.GetRow(2), SVector3(0, 0, 1)), c.m_fExpectedAngle, 1e-3f);
        ExpectOrthonormal(mat);
    }
    // A face already up is left alone by sky influence and sky sensitivity.
    SMatrix3x3 matUp;
    // The default frame already faces +Z, so the angle to the sky is zero and gives no axis to
    // turn about. The comparison is exact, so the frame must not be touched.
    const SMatrix3x3 matBefore = matUp;
    ApplyLocalOrientation(matUp, 1.0f, 0.0f, 0.0f, 0.0f, false, SVector3(1, 0, 0));
    ApplySensitivity(matUp, 1.0f, 0.0f, SVector3(), SVector3());
    EXPECT_EQ(matUp, matBefore);
}

TEST(LeafOrientation, ParentSensitivityTurnsTheFaceFromTheAnchor)
{
    // Leaf minus anchor is (3, 0, 0), so the direction away from the anchor is +X, a quarter turn
    // from the starting face at -Y.
    const SVector3 vecLeaf(3.0f, 0.0f, 5.0f);
    const SVector3 vecAnchor(0.0f, 0.0f, 5.0f);
    SMatrix3x3 mat = UprightLeafFrame();
    ApplySensitivity(mat, 0.0f, 1.0f, vecLeaf, vecAnchor);
    ExpectVectorNear(mat.GetRow(2), SVector3(1, 0, 0));
    ExpectOrthonormal(mat);

    // -1 turns by the same angle the other way: from -Y a quarter turn away from +X.
    SMatrix3x3 matBack = UprightLeafFrame();
    ApplySensitivity(matBack, 0.0f, -1.0f, vecLeaf, vecAnchor);
    ExpectVectorNear(matBack.GetRow(2), SVector3(-1, 0, 0));

    // Facing straight at the anchor still ends in a valid frame.
    SMatrix3x3 matOpposite = UprightLeafFrame();
    // Here the direction away from the anchor is -Y, which the face already has, so nothing should
    // turn.
    ApplySensitivity(matOpposite, 0.0f, 1.0f, SVector3(0, -3, 0), SVector3(0, 0, 0));
    ExpectVectorNear(matOpposite.GetRow(2), SVector3(0, -1, 0));
    // Now the leaf is on the other side and away is +Y, exactly opposite the face. A half turn is
    // needed, but the two directions define no axis for it, so one has to be chosen.
    ApplySensitivity(matOpposite, 0.0f, 1.0f, SVector3(0, 3, 0), SVector3(0, 0, 0));
    ExpectVectorNear(matOpposite.GetRow(2), SVector3(0, 1, 0));
    ExpectOrthonormal(matOpposite);
}

TEST(LeafOrientation, DroopSinksTheTip)
{
    struct SCase
    {
        float m_fDroop;
        float m_fTipAngleFromDown;
    };
    // The tip starts along +X, 90 degrees from straight down, and droop closes that fraction of
    // the gap: 0.5 leaves 45 and 1 leaves none.
    const SCase aCases[] = {{1.0f, 0.0f}, {0.5f, 45.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fDroop);
        SMatrix3x3 mat = HorizontalLeafFrame();
        BuildLeafOrientation(mat, 0.0f, 0.0f, 0.0f, c.m_fDroop, false);
        EXPECT_NEAR(LeafAngleBetween(mat.GetRow(1), SVector3(0, 0, -1)), c.m_fTipAngleFromDown, 1e-3f);
        ExpectOrthonormal(mat);
    }
    // A leaf pointing straight up droops onto the ground by a full half turn without a defined
    // axis, and still ends orthonormal.
    SMatrix3x3 matUp = UprightLeafFrame();
    BuildLeafOrientation(matUp, 0.0f, 0.0f, 0.0f, 1.0f, false);
    ExpectVectorNear(matUp.GetRow(1), SVector3(0, 0, -1));
    ExpectOrthonormal(matUp);
}

TEST(LeafOrientation, FaceAndOutReverseWhenTurned)
{
    for (const bool bTurned : {false, true})
    {
        SCOPED_TRACE(bTurned);
        SMatrix3x3 mat = UprightLeafFrame();
        ApplyLocalOrientation(mat, 0.0f, 0.0f, 0.0f, 0.5f, bTurned, SVector3(1, 0, 0));
        // Face 0.5 is a quarter turn about Y: X onto Z unturned, onto -Z turned.
        ExpectVectorNear(mat.GetRow(0), bTurned ? SVector3(0, 1, 0) : SVector3(0, -1, 0));
        // A fresh frame keeps the face turn out of this result. Out 0.5 is a quarter turn about Z,
        // taking X onto the old Y, (0,0,1), when unturned and onto its opposite when turned.
        SMatrix3x3 matOut = UprightLeafFrame();
        BuildLeafOrientation(matOut, 0.0f, 0.0f, 0.5f, 0.0f, bTurned);
        ExpectVectorNear(matOut.GetRow(0), bTurned ? SVector3(0, 0, -1) : SVector3(0, 0, 1));
    }
}
