/*
 * Builds a new spine sample between two others by blending their fields one by one. Frame,
 * positions and scalars are blended here, while the wind attributes and the colour go to their own
 * interpolators.
 */
#include "framework/SSpinePoint.h"

#include "framework/LinearLerp.h"
#include "framework/SMeshVertex.h"

namespace
{

SVector3 LinearLerp(const SVector3& a, const SVector3& b, float t)
{
    return a + (b - a) * t;
}

} // namespace

SSpinePoint SSpinePoint::Lerp(const SSpinePoint& a, const SSpinePoint& b, float fT, int nMode)
{
    // Starts from the member defaults; the band index and the flags are not assigned below and so
    // stay 0.
    SSpinePoint s;

    for (int i = 0; i < 9; ++i)
        s.m_mFrame.m_afData[i] = LinearLerp(a.m_mFrame.m_afData[i], b.m_mFrame.m_afData[i], fT);
    // Blending the nine elements separately breaks unit length and right angles: halfway between
    // the rows (1, 0, 0) and (0, 1, 0) lies (0.5, 0.5, 0), whose length is about 0.71.
    s.m_mFrame.Orthonormalize();

    s.m_vecPosition = LinearLerp(a.m_vecPosition, b.m_vecPosition, fT);
    s.m_vecAux = LinearLerp(a.m_vecAux, b.m_vecAux, fT);
    s.m_fAux = LinearLerp(a.m_fAux, b.m_fAux, fT);
    s.m_fLength = LinearLerp(a.m_fLength, b.m_fLength, fT);
    s.m_fPositionFraction = LinearLerp(a.m_fPositionFraction, b.m_fPositionFraction, fT);
    s.m_fDisplacementWeight = LinearLerp(a.m_fDisplacementWeight, b.m_fDisplacementWeight, fT);
    s.m_fRadius = LinearLerp(a.m_fRadius, b.m_fRadius, fT);
    s.m_fBaseRadius = LinearLerp(a.m_fBaseRadius, b.m_fBaseRadius, fT);
    s.m_fTexVStart = LinearLerp(a.m_fTexVStart, b.m_fTexVStart, fT);
    s.m_fBaseTexV = LinearLerp(a.m_fBaseTexV, b.m_fBaseTexV, fT);
    s.m_fDetailTexV = LinearLerp(a.m_fDetailTexV, b.m_fDetailTexV, fT);

    // The ring of a stays valid for the new point; the frond ring and the band do not.
    s.m_nFirstVertex = a.m_nFirstVertex;
    s.m_nVertexCount = a.m_nVertexCount;
    s.m_nFrondFirstVertex = 0;
    // The count of 0 marks the frond ring as empty; its first vertex is 0 here, not the default
    // -1.
    s.m_nFrondVertexCount = 0;

    s.m_sAttributes = SVertexAttributes::Lerp(a.m_sAttributes, b.m_sAttributes, fT, nMode);
    s.m_uiColor = LerpColor(a.m_uiColor, b.m_uiColor, fT);
    return s;
}
