/*
 * Turns exported vertex data into the words of the game-engine vertex layouts and converts
 * directions to and from single packed reals.
 */
#include "export/ArborvaneDataBuffer/GameEngine8/VertexWords.h"

#include "framework/SMatrix3x3.h"
#include "geometry/SExportVertex.h"
#include "geometry/SExportVertexMotion.h"

#include <cmath>

namespace ArborvaneDataBuffer::GameEngine8
{

float PackDirection(const SVector3& v)
{
    // Components must lie in -1 to 1. Scaling y and z by 15 keeps each in one hexadecimal digit,
    // where 16 would carry: (0, 0, 1) gives 8 + 7/16 + 15/256 = 8.49609375.
    return std::floor((v.x * 0.5f + 0.5f) * 16.0f) + std::floor((v.y * 0.5f + 0.5f) * 15.0f) / 16.0f +
           std::floor((v.z * 0.5f + 0.5f) * 15.0f) / 256.0f;
}

SVector3 UnpackDirection(float fValue)
{
    // The digits are laid out differently from PackDirection's, so neither function undoes the
    // other. A value of 50 gives (0, -1, -1) before normalising.
    const double v = double(fValue);
    auto Fraction = [](double d) { return d - std::floor(d); };
    SVector3 vec(float(2.0 * Fraction(v * 0.01) - 1.0), float(2.0 * Fraction(v) - 1.0),
                 float(2.0 * Fraction(v * 100.0) - 1.0));
    const float fLength = std::sqrt(vec.x * vec.x + vec.y * vec.y + vec.z * vec.z);
    return fLength != 0.0f ? vec * (1.0f / fLength) : vec;
}

SVector3 ExportDirection(const SVector3& vecDirection, const SMatrix3x3& matAxes)
{
    // Normalised after the transform, so any scale in the matrix drops out; a zero vector is
    // returned as it is, avoiding a division by zero.
    const SVector3 d = matAxes.Transform(vecDirection);
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return fLength != 0.0f ? d * (1.0f / fLength) : d;
}

void FillSharedVertexWords(const SExportVertex& v, const SExportVertexMotion& motion, const SMatrix3x3& m,
                           float afWords[25])
{
    // The array order sets words 0 to 17. The first three vectors keep the matrix's scale, the
    // last three become unit length.
    const SVector3 avec[6] = {m.Transform(v.m_vecAnchor),          m.Transform(v.m_vecOffset),
                              m.Transform(motion.m_vecLodOffset),  ExportDirection(v.m_vecNormal, m),
                              ExportDirection(v.m_vecTangent, m), ExportDirection(v.m_vecBinormal, m)};
    for (int i = 0; i < 6; ++i)
    {
        afWords[i * 3] = avec[i].x;
        afWords[i * 3 + 1] = avec[i].y;
        afWords[i * 3 + 2] = avec[i].z;
    }
    afWords[18] = v.m_vecTexCoord[0];
    afWords[19] = v.m_vecTexCoord[1];
    afWords[20] = v.m_vecLightmapTexCoord[0];
    afWords[21] = v.m_vecLightmapTexCoord[1];
    afWords[22] = v.m_vecColor[0];
    afWords[23] = v.m_vecColor[1];
    afWords[24] = v.m_vecColor[2];
}

} // namespace ArborvaneDataBuffer::GameEngine8
