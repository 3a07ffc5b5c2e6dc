#include "framework/SMatrix3x3.h"

#include "framework/LUDecomposition.h"
#include "framework/MathConstants.h"
#include "framework/SQuaternion.h"

#include <cmath>

SMatrix3x3::SMatrix3x3()
{
    SetIdentity();
}

void SMatrix3x3::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        m_afData[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

SVector3 SMatrix3x3::GetRow(int nRow) const
{
    return {m_afData[nRow * 3], m_afData[nRow * 3 + 1], m_afData[nRow * 3 + 2]};
}

void SMatrix3x3::SetRow(int nRow, const SVector3& vecRow)
{
    m_afData[nRow * 3] = vecRow.x;
    m_afData[nRow * 3 + 1] = vecRow.y;
    m_afData[nRow * 3 + 2] = vecRow.z;
}

SVector3 SMatrix3x3::Transform(const SVector3& p) const
{
    return {p.x * m_afData[0] + p.y * m_afData[3] + p.z * m_afData[6],
            p.x * m_afData[1] + p.y * m_afData[4] + p.z * m_afData[7],
            p.x * m_afData[2] + p.y * m_afData[5] + p.z * m_afData[8]};
}

void SMatrix3x3::RotateX(float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    const float c = std::cos(fDegrees * kfDegreesToRadians);
    const float s = std::sin(fDegrees * kfDegreesToRadians);
    const SVector3 vecRow1 = GetRow(1);
    const SVector3 vecRow2 = GetRow(2);
    SetRow(1, vecRow1 * c + vecRow2 * s);
    SetRow(2, vecRow2 * c - vecRow1 * s);
}

void SMatrix3x3::RotateY(float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    const float c = std::cos(fDegrees * kfDegreesToRadians);
    const float s = std::sin(fDegrees * kfDegreesToRadians);
    const SVector3 vecRow0 = GetRow(0);
    const SVector3 vecRow2 = GetRow(2);
    SetRow(0, vecRow0 * c - vecRow2 * s);
    SetRow(2, vecRow0 * s + vecRow2 * c);
}

void SMatrix3x3::RotateZ(float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    const float c = std::cos(fDegrees * kfDegreesToRadians);
    const float s = std::sin(fDegrees * kfDegreesToRadians);
    const SVector3 vecRow0 = GetRow(0);
    const SVector3 vecRow1 = GetRow(1);
    SetRow(0, vecRow0 * c + vecRow1 * s);
    SetRow(1, vecRow1 * c - vecRow0 * s);
}

void SMatrix3x3::RotateAxis(const SAxisAngle& sAxisAngle)
{
    if (sAxisAngle.m_fAngle == 0.0f)
        return;
    const float c = std::cos(sAxisAngle.m_fAngle * kfDegreesToRadians);
    const float s = std::sin(sAxisAngle.m_fAngle * kfDegreesToRadians);
    const float t = 1.0f - c;
    const float x = sAxisAngle.m_vecAxis.x;
    const float y = sAxisAngle.m_vecAxis.y;
    const float z = sAxisAngle.m_vecAxis.z;
    const float afR[3][3] = {{x * x * t + c, x * y * t + z * s, x * z * t - y * s},
                             {x * y * t - z * s, y * y * t + c, y * z * t + x * s},
                             {x * z * t + y * s, y * z * t - x * s, z * z * t + c}};

    const SVector3 avecRows[3] = {GetRow(0), GetRow(1), GetRow(2)};
    for (int i = 0; i < 3; ++i)
        SetRow(i, avecRows[0] * afR[i][0] + avecRows[1] * afR[i][1] + avecRows[2] * afR[i][2]);
}

void SMatrix3x3::OrthonormalizeRows(SVector3& vecRow0, SVector3& vecRow1, SVector3& vecRow2)
{
    // Normalize leaves a zero row as it is, which is the (0, 0, 0) a degenerate row must become.
    vecRow0.Normalize();
    vecRow1 -= vecRow0 * vecRow1.Dot(vecRow0);
    vecRow1.Normalize();
    vecRow2 -= vecRow0 * vecRow2.Dot(vecRow0);
    vecRow2 -= vecRow1 * vecRow2.Dot(vecRow1);
    vecRow2.Normalize();
}

void SMatrix3x3::Orthonormalize()
{
    SVector3 vecRow0 = GetRow(0);
    SVector3 vecRow1 = GetRow(1);
    SVector3 vecRow2 = GetRow(2);
    OrthonormalizeRows(vecRow0, vecRow1, vecRow2);
    SetRow(0, vecRow0);
    SetRow(1, vecRow1);
    SetRow(2, vecRow2);
}

void SMatrix3x3::GetAxisAngle(SAxisAngle& sAxisAngle) const
{
    sAxisAngle = SQuaternion::FromRows(GetRow(0), GetRow(1), GetRow(2)).ToAxisAngle();
}

bool SMatrix3x3::Invert()
{
    return LUInvert(m_afData, 3);
}
