#include "framework/SMatrix4x4.h"

#include "framework/LUDecomposition.h"
#include "framework/MathConstants.h"
#include "framework/SMatrix3x3.h"

#include <cmath>

namespace
{

// One row of four floats, for the row operations of the rotations.
struct SRow4
{
    float af[4];
};

SRow4 GetRow4(const SMatrix4x4& m, int nRow)
{
    return {{m(nRow, 0), m(nRow, 1), m(nRow, 2), m(nRow, 3)}};
}

void SetRow4(SMatrix4x4& m, int nRow, const SRow4& row)
{
    for (int j = 0; j < 4; ++j)
        m(nRow, j) = row.af[j];
}

// a·fA + b·fB, element by element.
SRow4 Combine(const SRow4& a, float fA, const SRow4& b, float fB)
{
    SRow4 r;
    for (int j = 0; j < 4; ++j)
        r.af[j] = a.af[j] * fA + b.af[j] * fB;
    return r;
}

constexpr SVector3 kvecAxisX(1.0f, 0.0f, 0.0f);
constexpr SVector3 kvecAxisY(0.0f, 1.0f, 0.0f);
constexpr SVector3 kvecAxisZ(0.0f, 0.0f, 1.0f);

} // namespace

SMatrix4x4::SMatrix4x4()
{
    SetIdentity();
}

void SMatrix4x4::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m_afData[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

SVector3 SMatrix4x4::GetAxis(int nRow) const
{
    return {m_afData[nRow * 4], m_afData[nRow * 4 + 1], m_afData[nRow * 4 + 2]};
}

void SMatrix4x4::SetAxis(int nRow, const SVector3& vecAxis)
{
    m_afData[nRow * 4] = vecAxis.x;
    m_afData[nRow * 4 + 1] = vecAxis.y;
    m_afData[nRow * 4 + 2] = vecAxis.z;
}

SVector3 SMatrix4x4::GetTranslation() const
{
    return GetAxis(3);
}

void SMatrix4x4::SetTranslation(const SVector3& vecTranslation)
{
    SetAxis(3, vecTranslation);
}

SVector3 SMatrix4x4::TransformPoint(const SVector3& p) const
{
    return TransformDirection(p) + GetTranslation();
}

SVector3 SMatrix4x4::TransformDirection(const SVector3& p) const
{
    return {p.x * m_afData[0] + p.y * m_afData[4] + p.z * m_afData[8],
            p.x * m_afData[1] + p.y * m_afData[5] + p.z * m_afData[9],
            p.x * m_afData[2] + p.y * m_afData[6] + p.z * m_afData[10]};
}

SMatrix4x4& SMatrix4x4::Multiply(SMatrix4x4& matOut, const SMatrix4x4& matB) const
{
    // Built in a local first: the output may be either operand.
    SMatrix4x4 matResult;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            float fSum = 0.0f;
            for (int k = 0; k < 4; ++k)
                fSum += matB(i, k) * (*this)(k, j);
            matResult(i, j) = fSum;
        }
    }
    matOut = matResult;
    return matOut;
}

void SMatrix4x4::RotateAxis(const SVector3& vecAxis, float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    const float c = std::cos(fDegrees * kfDegreesToRadians);
    const float s = std::sin(fDegrees * kfDegreesToRadians);
    const SRow4 row0 = GetRow4(*this, 0);
    const SRow4 row1 = GetRow4(*this, 1);
    const SRow4 row2 = GetRow4(*this, 2);

    // Plain rotations about the exact unit axes: no rounding of the general form creeps into the
    // elements that must stay 0 and 1.
    if (vecAxis == kvecAxisX)
    {
        SetRow4(*this, 1, Combine(row1, c, row2, s));
        SetRow4(*this, 2, Combine(row2, c, row1, -s));
        return;
    }
    if (vecAxis == kvecAxisY)
    {
        SetRow4(*this, 0, Combine(row0, c, row2, -s));
        SetRow4(*this, 2, Combine(row0, s, row2, c));
        return;
    }
    if (vecAxis == kvecAxisZ)
    {
        SetRow4(*this, 0, Combine(row0, c, row1, s));
        SetRow4(*this, 1, Combine(row1, c, row0, -s));
        return;
    }

    const float t = 1.0f - c;
    const float x = vecAxis.x;
    const float y = vecAxis.y;
    const float z = vecAxis.z;
    const float afR[3][3] = {{x * x * t + c, x * y * t + z * s, x * z * t - y * s},
                             {x * y * t - z * s, y * y * t + c, y * z * t + x * s},
                             {x * z * t + y * s, y * z * t - x * s, z * z * t + c}};
    const SRow4 aRows[3] = {row0, row1, row2};
    for (int i = 0; i < 3; ++i)
    {
        SRow4 r;
        for (int j = 0; j < 4; ++j)
            r.af[j] = aRows[0].af[j] * afR[i][0] + aRows[1].af[j] * afR[i][1] + aRows[2].af[j] * afR[i][2];
        SetRow4(*this, i, r);
    }
}

void SMatrix4x4::RotateAxisAngle(const SAxisAngle& sAxisAngle)
{
    RotateAxis(sAxisAngle.m_vecAxis, sAxisAngle.m_fAngle);
}

void SMatrix4x4::LookAt(const SVector3& vecEye, const SVector3& vecTarget, const SVector3& vecUp)
{
    const SVector3 f = (vecTarget - vecEye).Normalized();
    const SVector3 u0 = vecUp.Normalized();
    // Not normalised again: unit length only when up is perpendicular to the view direction.
    const SVector3 s = f.Cross(u0);
    const SVector3 u = s.Cross(f);

    SMatrix4x4 matView;
    for (int i = 0; i < 3; ++i)
    {
        matView(i, 0) = s[i];
        matView(i, 1) = u[i];
        matView(i, 2) = -f[i];
    }
    Multiply(*this, matView);

    for (int j = 0; j < 4; ++j)
    {
        (*this)(3, j) = (*this)(3, j) - vecEye.x * (*this)(0, j) - vecEye.y * (*this)(1, j) -
                        vecEye.z * (*this)(2, j);
    }
}

void SMatrix4x4::Ortho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar)
{
    SMatrix4x4 matOrtho;
    matOrtho(0, 0) = 2.0f / (fRight - fLeft);
    matOrtho(1, 1) = 2.0f / (fTop - fBottom);
    matOrtho(2, 2) = -2.0f / (fFar - fNear);
    matOrtho(3, 0) = -(fRight + fLeft) / (fRight - fLeft);
    matOrtho(3, 1) = -(fTop + fBottom) / (fTop - fBottom);
    matOrtho(3, 2) = -(fFar + fNear) / (fFar - fNear);
    Multiply(*this, matOrtho);
}

void SMatrix4x4::Orthonormalize()
{
    SVector3 vecRow0 = GetAxis(0);
    SVector3 vecRow1 = GetAxis(1);
    SVector3 vecRow2 = GetAxis(2);
    SMatrix3x3::OrthonormalizeRows(vecRow0, vecRow1, vecRow2);
    SetAxis(0, vecRow0);
    SetAxis(1, vecRow1);
    SetAxis(2, vecRow2);
}

void SMatrix4x4::GetQuaternion(SQuaternion& sQuaternion) const
{
    sQuaternion = SQuaternion::FromRows(GetAxis(0), GetAxis(1), GetAxis(2));
}

void SMatrix4x4::GetAxisAngle(SAxisAngle& sAxisAngle) const
{
    SQuaternion sQuaternion;
    GetQuaternion(sQuaternion);
    sAxisAngle = sQuaternion.ToAxisAngle();
}

bool SMatrix4x4::Invert()
{
    return LUInvert(m_afData, 4);
}
