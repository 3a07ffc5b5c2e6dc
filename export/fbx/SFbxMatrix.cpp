/*
 * Builds, multiplies, inverts and takes apart 4x4 transforms for column vectors, so in A * B the
 * right factor B acts on a point first. Construction starts from the identity that a default
 * SFbxMatrix holds and overwrites just the cells it needs, which keeps the bottom row at 0 0 0 1.
 * FromTransform and EulerDegrees share one convention, Rz * Ry * Rx in degrees, and must change
 * together. No method alters its own object; results come back by value.
 */
#include "export/fbx/SFbxMatrix.h"

#include <cmath>

namespace
{
constexpr double kdFbxPi = 3.14159265358979323846;
}

SFbxMatrix SFbxMatrix::operator*(const SFbxMatrix& other) const
{
    SFbxMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double d = 0.0;
            for (int k = 0; k < 4; ++k)
                d += At(r, k) * other.At(k, c);
            result.At(r, c) = d;
        }
    return result;
}

// Row operations that turn the left half of [A | I] into the identity turn the right half into the
// inverse. After pass c, columns 0 to c of the left half are finished.
SFbxMatrix SFbxMatrix::Inverse() const
{
    // Gauss-Jordan with partial pivoting on [A | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? At(r, c) : (c - 4 == r ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c)
    {
        int nPivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[nPivot][c]))
                nPivot = r;
        // The largest candidate in the column is practically zero, so no row can supply a pivot
        // and the division below would blow up.
        if (std::fabs(a[nPivot][c]) < 1e-300)
            return SFbxMatrix();
        for (int k = 0; k < 8; ++k)
            std::swap(a[c][k], a[nPivot][k]);
        const double dScale = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] *= dScale;
        for (int r = 0; r < 4; ++r)
            if (r != c && a[r][c] != 0.0)
            {
                // Copied first, because the loop overwrites a[r][c] with zero at k == c and later
                // columns still need the old value.
                const double dFactor = a[r][c];
                for (int k = 0; k < 8; ++k)
                    a[r][k] -= dFactor * a[c][k];
            }
    }
    SFbxMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.At(r, c) = a[r][c + 4];
    return result;
}

SFbxMatrix SFbxMatrix::FromTransform(const std::array<double, 3>& adTranslation, const std::array<double, 3>& adRotation,
                                     const std::array<double, 3>& adScaling)
{
    const double x = adRotation[0] * kdFbxPi / 180.0, y = adRotation[1] * kdFbxPi / 180.0,
                 z = adRotation[2] * kdFbxPi / 180.0;
    const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
                 sz = std::sin(z);
    // Rz * Ry * Rx.
    const double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                            {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                            {-sy, cy * sx, cy * cx}};
    SFbxMatrix result;
    for (int row = 0; row < 3; ++row)
    {
        // Each column is multiplied by its own axis scale, so scaling acts before rotation. With
        // scale (2, 1, 1) and 90 degrees about Z, the point (1, 0, 0) lands on (0, 2, 0) before
        // translation.
        for (int col = 0; col < 3; ++col)
            result.At(row, col) = r[row][col] * adScaling[std::size_t(col)];
        result.At(row, 3) = adTranslation[std::size_t(row)];
    }
    return result;
}

std::array<double, 3> SFbxMatrix::EulerDegrees() const
{
    double x = 0.0, y = 0.0, z = 0.0;
    // In Rz * Ry * Rx this cell holds -sin(Y).
    const double dSinY = -At(2, 0);
    // The limit, reached near 89.97 degrees, keeps asin inside its domain and cos(Y) clear of
    // zero. Since cos(Y) is then positive, it cancels out of both atan2 calls without flipping a
    // sign.
    if (std::fabs(dSinY) < 0.9999999)
    {
        y = std::asin(dSinY);
        x = std::atan2(At(2, 1), At(2, 2));
        z = std::atan2(At(1, 0), At(0, 0));
    }
    else
    {
        // Gimbal lock: only the sum or difference of X and Z is defined; Z takes none of it.
        y = dSinY > 0.0 ? kdFbxPi / 2.0 : -kdFbxPi / 2.0;
        // With Z set to 0 these cells are sin(X) and cos(X). At Y = 90, input X = 30 and Z = 10
        // comes back as X = 20, Z = 0, which is the same rotation.
        x = std::atan2(-At(1, 2), At(1, 1));
    }
    return {x * 180.0 / kdFbxPi, y * 180.0 / kdFbxPi, z * 180.0 / kdFbxPi};
}

std::array<double, 3> SFbxMatrix::TransformPoint(const std::array<double, 3>& ad) const
{
    std::array<double, 3> adOut;
    for (int r = 0; r < 3; ++r)
        adOut[std::size_t(r)] = At(r, 0) * ad[0] + At(r, 1) * ad[1] + At(r, 2) * ad[2] + At(r, 3);
    return adOut;
}

// Scaling still applies, so a unit direction may come back with another length.
std::array<double, 3> SFbxMatrix::TransformDirection(const std::array<double, 3>& ad) const
{
    std::array<double, 3> adOut;
    for (int r = 0; r < 3; ++r)
        adOut[std::size_t(r)] = At(r, 0) * ad[0] + At(r, 1) * ad[1] + At(r, 2) * ad[2];
    return adOut;
}

SFbxMatrix SFbxMatrix::Translation(const std::array<double, 3>& ad)
{
    SFbxMatrix m;
    m.m_ad[12] = ad[0];
    m.m_ad[13] = ad[1];
    m.m_ad[14] = ad[2];
    return m;
}

SFbxMatrix SFbxMatrix::Scaling(const std::array<double, 3>& ad)
{
    SFbxMatrix m;
    m.m_ad[0] = ad[0];
    m.m_ad[5] = ad[1];
    m.m_ad[10] = ad[2];
    return m;
}

SFbxMatrix SFbxMatrix::Rotation(const std::array<double, 3>& adDegrees, int nOrder)
{
    SFbxMatrix aAxes[3];
    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        const double dRadians = adDegrees[std::size_t(nAxis)] * kdFbxPi / 180.0;
        const double c = std::cos(dRadians);
        const double s = std::sin(dRadians);
        // The two axes that turn, in cyclic order. For Y (nAxis 1) they are Z and X, which puts -s
        // at row 2, column 0, the sign FromTransform uses.
        const int a = (nAxis + 1) % 3;
        const int b = (nAxis + 2) % 3;
        aAxes[nAxis].At(a, a) = c;
        aAxes[nAxis].At(a, b) = -s;
        aAxes[nAxis].At(b, a) = s;
        aAxes[nAxis].At(b, b) = c;
    }
    static constexpr int s_anOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    // An order outside 0 to 5 falls back to XYZ.
    const int* pOrder = s_anOrders[nOrder >= 0 && nOrder < 6 ? nOrder : 0];
    return aAxes[pOrder[2]] * aAxes[pOrder[1]] * aAxes[pOrder[0]];
}

SFbxMatrix SFbxMatrix::RotationPart() const
{
    SFbxMatrix m;
    for (int c = 0; c < 3; ++c)
    {
        const double dLength = std::sqrt(At(0, c) * At(0, c) + At(1, c) * At(1, c) + At(2, c) * At(2, c));
        // A column of zero length becomes the identity's column, avoiding a division by zero.
        // Lengths are positive, so a mirrored matrix stays mirrored and does not meet
        // EulerDegrees' precondition.
        for (int r = 0; r < 3; ++r)
            m.At(r, c) = dLength > 0.0 ? At(r, c) / dLength : (r == c ? 1.0 : 0.0);
    }
    return m;
}
