#pragma once

#include <array>

// A 4x4 double matrix as FBX files store it: column vectors, column-major, translation in 12-14.
struct SFbxMatrix
{
    std::array<double, 16> m_ad = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& At(int nRow, int nColumn) { return m_ad[std::size_t(nColumn * 4 + nRow)]; }
    double At(int nRow, int nColumn) const { return m_ad[std::size_t(nColumn * 4 + nRow)]; }

    SFbxMatrix operator*(const SFbxMatrix& other) const;
    // The identity for a singular matrix.
    SFbxMatrix Inverse() const;
    // Translation, Euler rotation in degrees applied X first, then Y, then Z, and scaling.
    static SFbxMatrix FromTransform(const std::array<double, 3>& adTranslation, const std::array<double, 3>& adRotation,
                                    const std::array<double, 3>& adScaling);
    // Euler angles in degrees (X first, then Y, then Z) of the rotation in the upper 3x3, which must
    // be orthonormal with determinant 1.
    std::array<double, 3> EulerDegrees() const;

    // The point with the translation, and the direction without it.
    std::array<double, 3> TransformPoint(const std::array<double, 3>& ad) const;
    std::array<double, 3> TransformDirection(const std::array<double, 3>& ad) const;
    std::array<double, 3> GetTranslation() const { return {m_ad[12], m_ad[13], m_ad[14]}; }
    static SFbxMatrix Translation(const std::array<double, 3>& ad);
    static SFbxMatrix Scaling(const std::array<double, 3>& ad);
    // Euler angles in degrees in a rotation order: 0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY, 5 ZYX, the
    // first axis applied first.
    static SFbxMatrix Rotation(const std::array<double, 3>& adDegrees, int nOrder);
    // The rotation alone: the upper 3x3 with its columns made unit length, no translation.
    SFbxMatrix RotationPart() const;
};
