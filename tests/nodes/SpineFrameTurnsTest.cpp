/*
 * Blends a fresh frame toward a direction case by case, then compares a full blend of a turned
 * frame with TurnFrameFromTo on a copy of it. The case table holds the row expected afterwards,
 * and further checks on the whole matrix show that the result is still a rotation.
 */
#include "nodes/SpineFrameTurns.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Triple product of the rows: +1 for a rotation, -1 for a frame that has become a mirror image.
float TurnDeterminant(const SMatrix3x3& m)
{
    return m.GetRow(0).Dot(m.GetRow(1).Cross(m.GetRow(2)));
}
} // namespace

TEST(SpineFrameTurns, BlendFrameToDirectionTurnsByTheFraction)
{
    // Sine and cosine of 45 degrees, the parts of a unit row halfway between two axes.
    const float h = std::sqrt(0.5f);
    struct SCase
    {
        const char* m_szName;
        SVector3 m_vecDirection;
        int m_nAxis;
        float m_fFraction;
        SVector3 m_vecExpectedAxis; // the frame's row nAxis afterwards
    };
    // The opposite direction has no single shortest turn, so its row pins the chosen one: half of
    // 180 degrees about +X takes +Z to -Y.
    const SCase aCases[] = {
        {"no fraction keeps the frame", SVector3(1, 0, 0), 2, 0.0f, SVector3(0, 0, 1)},
        {"half way", SVector3(1, 0, 0), 2, 0.5f, SVector3(h, 0, h)},
        {"the whole way", SVector3(1, 0, 0), 2, 1.0f, SVector3(1, 0, 0)},
        {"a long direction counts by its direction", SVector3(0, 5, 0), 2, 1.0f, SVector3(0, 1, 0)},
        {"another axis", SVector3(0, 1, 0), 0, 0.5f, SVector3(h, h, 0)},
        {"already there", SVector3(0, 0, 2), 2, 0.5f, SVector3(0, 0, 1)},
        {"no direction keeps the frame", SVector3(0, 0, 0), 2, 1.0f, SVector3(0, 0, 1)},
        {"half of a half turn from the opposite side", SVector3(0, 0, -1), 2, 0.5f, SVector3(0, -1, 0)},
        {"an axis that is no row keeps the frame", SVector3(1, 0, 0), 3, 1.0f, SVector3(0, 0, 1)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SMatrix3x3 mat;
        BlendFrameToDirection(c.m_vecDirection, c.m_nAxis, c.m_fFraction, mat);
        // Axis 3 names no row, so that case looks at row 2, which must still be +Z.
        ExpectVectorNear(mat.GetRow(c.m_nAxis < 3 ? c.m_nAxis : 2), c.m_vecExpectedAxis, 1e-5f);
        // Always a rotation: unit rows at right angles, never a mirror.
        for (int nRow = 0; nRow < 3; ++nRow)
            EXPECT_NEAR(mat.GetRow(nRow).Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(mat.GetRow(0).Dot(mat.GetRow(1)), 0.0f, 1e-5f);
        // With unit rows and the first two at right angles, a determinant of 1 also fixes the
        // third row.
        EXPECT_NEAR(TurnDeterminant(mat), 1.0f, 1e-5f);
    }
}

TEST(SpineFrameTurns, BlendFrameToDirectionOfOneIsTheWholeTurn)
{
    // A turned frame blended toward a tilted direction ends exactly where the whole turn does.
    SMatrix3x3 matFrame;
    matFrame.RotateX(30.0f);
    matFrame.RotateZ(70.0f);
    const SVector3 vecDirection = SVector3(1, 2, -0.5f).Normalized();
    SMatrix3x3 matBlended = matFrame;
    BlendFrameToDirection(vecDirection, 2, 1.0f, matBlended);
    SMatrix3x3 matTurned = matFrame;
    TurnFrameFromTo(matTurned, matFrame.GetRow(2), vecDirection);
    // Zero tolerance: a fraction of 1 must give the very same numbers as the whole turn.
    ExpectMatrixNear(matBlended, matTurned, 0.0f);
    ExpectVectorNear(matBlended.GetRow(2), vecDirection, 1e-5f);
}
