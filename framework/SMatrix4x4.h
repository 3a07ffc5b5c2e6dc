#pragma once

#include "framework/SAxisAngle.h"
#include "framework/SQuaternion.h"
#include "framework/SVector3.h"

// A 4x4 float matrix, row-major with row vectors: rows 0-2 hold the axes in their first three
// elements and elements 12, 13, 14 the translation, so a point transforms as
// p' = p.x·row0 + p.y·row1 + p.z·row2 + row3. The sixteen floats are in the order OpenGL's
// fixed-function matrix calls take, so m_afData goes to them without transposing. Angles in
// degrees.
struct SMatrix4x4
{
    float m_afData[16];

    // The identity.
    SMatrix4x4();

    void SetIdentity();

    float operator()(int nRow, int nColumn) const { return m_afData[nRow * 4 + nColumn]; }
    float& operator()(int nRow, int nColumn) { return m_afData[nRow * 4 + nColumn]; }
    bool operator==(const SMatrix4x4& m) const = default;

    // The first three elements of row 0, 1 or 2.
    SVector3 GetAxis(int nRow) const;
    void SetAxis(int nRow, const SVector3& vecAxis);
    SVector3 GetTranslation() const;
    void SetTranslation(const SVector3& vecTranslation);

    // p·M with the translation, and without it.
    SVector3 TransformPoint(const SVector3& vecPoint) const;
    SVector3 TransformDirection(const SVector3& vecDirection) const;

    // out = B·this (B applied first, this second) and returns out; out may be this or B.
    SMatrix4x4& Multiply(SMatrix4x4& matOut, const SMatrix4x4& matB) const;

    // The operations below replace M by X·M: X acts in the local frame, before M, as the
    // fixed-function rotate, ortho and look-at calls do on the current matrix.

    // Rotation about an axis used as given (callers pass a unit axis); an angle of exactly 0 does
    // nothing, and the exact unit axes keep the untouched elements exactly 0 and 1.
    void RotateAxis(const SVector3& vecAxis, float fDegrees);
    void RotateAxisAngle(const SAxisAngle& sAxisAngle);
    // View rotation from eye towards target with up, then a translation by -eye.
    void LookAt(const SVector3& vecEye, const SVector3& vecTarget, const SVector3& vecUp);
    // Orthographic projection; the bounds of each pair must differ.
    void Ortho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);

    // Gram-Schmidt on the three axes; column 3 and the translation stay.
    void Orthonormalize();

    // Unit quaternion of the upper-left 3x3 block.
    void GetQuaternion(SQuaternion& sQuaternion) const;
    void GetAxisAngle(SAxisAngle& sAxisAngle) const;

    // Inverts in place; false, with the matrix unchanged, when a row is all zero.
    bool Invert();
};

static_assert(sizeof(SMatrix4x4) == 16 * sizeof(float));
