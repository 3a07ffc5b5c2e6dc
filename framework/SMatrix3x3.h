#pragma once

#include "framework/SAxisAngle.h"
#include "framework/SVector3.h"

// A 3x3 float matrix, row-major, whose rows are the axes: row 0 is the image of X, row 1 of Y,
// row 2 of Z. Points are row vectors: p' = p.x·row0 + p.y·row1 + p.z·row2. Angles in degrees.
struct SMatrix3x3
{
    float m_afData[9];

    // The identity.
    SMatrix3x3();

    void SetIdentity();

    float operator()(int nRow, int nColumn) const { return m_afData[nRow * 3 + nColumn]; }
    float& operator()(int nRow, int nColumn) { return m_afData[nRow * 3 + nColumn]; }
    bool operator==(const SMatrix3x3& m) const = default;

    SVector3 GetRow(int nRow) const;
    void SetRow(int nRow, const SVector3& vecRow);

    // p·M.
    SVector3 Transform(const SVector3& vecPoint) const;

    // M ← R·M: the rotation acts in the local frame, before M. An angle of exactly 0 leaves every
    // bit of the matrix as it was.
    void RotateX(float fDegrees);
    void RotateY(float fDegrees);
    void RotateZ(float fDegrees);
    // The axis is used as given; callers pass a unit axis.
    void RotateAxis(const SAxisAngle& sAxisAngle);

    // Gram-Schmidt on the rows in order 0, 1, 2; a row that degenerates becomes (0, 0, 0).
    void Orthonormalize();
    static void OrthonormalizeRows(SVector3& vecRow0, SVector3& vecRow1, SVector3& vecRow2);

    void GetAxisAngle(SAxisAngle& sAxisAngle) const;

    // Inverts in place; false, with the matrix unchanged, when a row is all zero.
    bool Invert();
};

static_assert(sizeof(SMatrix3x3) == 9 * sizeof(float));
