/*
 * Checks AlignFrameToDirection, which turns a frame in place until the image of a reference vector
 * points along a given direction. The tests cover ordinary directions, exactly opposite ones and
 * zero vectors, and check that the frame stays a rotation where it is turned.
 */
#include "framework/FrameAlignment.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

TEST(AlignFrameToDirection, TurnsTheReferenceImageOntoTheDirection)
{
    // Some of these are not of unit length, because only the direction may matter.
    const SVector3 avecDirections[] = {
        SVector3(1.0f, 0.0f, 0.0f),  SVector3(0.0f, 2.0f, 0.0f), SVector3(1.0f, 1.0f, 1.0f),
        SVector3(0.0f, 0.0f, 3.0f),  // already met
    };
    for (const SVector3& vecDirection : avecDirections)
    {
        SMatrix3x3 matFrame;
        matFrame.RotateX(20.0f);
        const SVector3 vecReference = SVector3(0.0f, 0.0f, 1.0f);
        const SVector3 vecWanted = matFrame.Transform(vecReference);
        // Works on a copy, so the untouched frame remains for comparison.
        SMatrix3x3 matAligned = matFrame;
        // Aim the frame's current image first, then the direction: the image follows each time.
        AlignFrameToDirection(vecWanted, vecReference, matAligned);
        ExpectMatrixNear(matAligned, matFrame);
        AlignFrameToDirection(vecDirection, vecReference, matAligned);
        SVector3 vecUnit = vecDirection;
        // The reference has unit length and a rotation keeps it, so the image is compared with the
        // unit direction.
        vecUnit.Normalize();
        ExpectVectorNear(matAligned.Transform(vecReference), vecUnit, 1e-5f);
        // Still a rotation.
        ExpectVectorNear(matAligned.GetRow(0).Cross(matAligned.GetRow(1)), matAligned.GetRow(2), 1e-5f);
    }
}

TEST(AlignFrameToDirection, OppositeDirectionsTurnHalfRound)
{
    SMatrix3x3 matFrame;
    // The cross product of opposite vectors is zero and gives no axis to turn about. The checks
    // therefore leave the axis open and ask only for the reversed third row and a right-handed
    // frame.
    AlignFrameToDirection(SVector3(0.0f, 0.0f, -2.0f), SVector3(0.0f, 0.0f, 1.0f), matFrame);
    ExpectVectorNear(matFrame.GetRow(2), SVector3(0.0f, 0.0f, -1.0f), 1e-5f);
    ExpectVectorNear(matFrame.GetRow(0).Cross(matFrame.GetRow(1)), matFrame.GetRow(2), 1e-5f);
}

TEST(AlignFrameToDirection, ZeroVectorsLeaveTheFrame)
{
    SMatrix3x3 matFrame;
    // A turned frame would also reveal a reset to the default matrix.
    matFrame.RotateY(33.0f);
    const SMatrix3x3 matBefore = matFrame;
    // First the direction is zero, then the reference. Neither defines a turn, so the frame has to
    // stay exactly equal.
    AlignFrameToDirection(SVector3(), SVector3(0.0f, 0.0f, 1.0f), matFrame);
    AlignFrameToDirection(SVector3(1.0f, 0.0f, 0.0f), SVector3(), matFrame);
    EXPECT_EQ(matFrame, matBefore);
}
