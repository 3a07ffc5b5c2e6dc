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
};
