/*
 * Gathers the wind values scattered over a mesh vertex into one array of sixteen, then spreads
 * such an array into the records of the games and legacy models. The array carries no mark of its
 * layout, so the kind given to FillWindVertexData has to match the function or model that reads it
 * afterwards.
 */
#include "geometry/wind/WindVertexData.h"

#include "framework/DirectionPacking.h"
#include "framework/SMeshVertex.h"
#include "geometry/wind/WindMaths.h"
#include "geometry/wind/WindVertexModels.h"

#include <algorithm>
#include <cmath>

void FillWindVertexData(float afWind[16], const SMeshVertex& v, int nKind)
{
    const float* a = v.m_sAttributes.m_afValues;
    const float e0 = v.m_afTexCoords[2];
    const float e1 = v.m_afTexCoords[3];
    const float e2 = v.m_afAnchor[3];
    auto put3 = [](float* p, const SVector3& u) { p[0] = u.x; p[1] = u.y; p[2] = u.z; };
    if (nKind == 7)
    {
        // Transposes four groups of three into three rows of four, so slots 0 to 3 hold the first
        // value of each level, 4 to 7 the second and 8 to 11 the third. Directions stay packed
        // here; the VFX model unpacks them itself.
        const float af[16] = {a[0], a[3], a[6], a[9], a[1], a[4], a[7], a[10], a[2], a[5], a[8], a[11], e0, e1, e2,
                              v.m_fBinormalW};
        std::copy(af, af + 16, afWind);
    }
    else if (nKind == 6)
    {
        // Two packed directions widen to three floats each, filling slots 3 to 5 and 10 to 12.
        // Slot 15 is just filled with 0.
        afWind[0] = a[0]; afWind[1] = a[1]; afWind[2] = a[2];
        put3(afWind + 3, UnpackDirection(a[8]));
        afWind[6] = a[3]; afWind[7] = a[4]; afWind[8] = a[5]; afWind[9] = a[6];
        put3(afWind + 10, UnpackDirection(a[9]));
        afWind[13] = a[7]; afWind[14] = e0; afWind[15] = 0.0f;
    }
    else
    {
        // The three extra values are each stored twice, once raw and once unpacked as a direction,
        // and the reader takes the form it needs.
        afWind[0] = a[0]; afWind[1] = a[1]; afWind[2] = a[2]; afWind[3] = a[3];
        put3(afWind + 4, UnpackDirection(e0));
        afWind[7] = e1; afWind[8] = e2; afWind[9] = e0;
        put3(afWind + 10, UnpackDirection(e1));
        put3(afWind + 13, UnpackDirection(e2));
    }
}

void FillGamesWindData(SGamesWindVertex& r, const float afWind[16])
{
    const float* w = afWind;
    r.m_vecNoisePoint1 = SVector3(w[0], w[1], w[2]);
    r.m_vecDirection1 = SVector3(w[3], w[4], w[5]);
    r.m_fWeight1 = w[6];
    r.m_vecNoisePoint2 = SVector3(w[7], w[8], w[9]);
    r.m_vecDirection2 = SVector3(w[10], w[11], w[12]);
    r.m_fWeight2 = w[13];
    r.m_fRippleWeight = w[14];
}

// Example: 250.75 gives a weight of 250 / 1000 = 0.25 and a phase offset of 0.75 * 100 = 75. The
// packed direction is also kept unchanged as the code.
SLegacyWindLevel UnpackLegacyWindLevel(float fWeightAndPhase, float fDirection)
{
    SLegacyWindLevel level;
    level.m_fWeight = std::floor(fWeightAndPhase) / 1000.0f;
    level.m_fPhaseOffset = (fWeightAndPhase - std::floor(fWeightAndPhase)) * 100.0f;
    level.m_fCode = fDirection;
    level.m_vecDirection = LegacyUnpackDirection(fDirection);
    return level;
}

void FillLegacyFrondAndLeafWindData(SLegacyWindVertex& r, const float afWind[16])
{
    // Slots 0 to 3 are not read here.
    const float* w = afWind;
    r.m_vecFrondDirection = SVector3(w[4], w[5], w[6]);
    r.m_fFrondWeight = w[7];
    r.m_fFrondCoordinate = w[8];
    r.m_fLeafWeight = w[9];
    r.m_vecLeafAxis = SVector3(w[10], w[11], w[12]);
    r.m_vecLeafRippleDirection = SVector3(w[13], w[14], w[15]);
}
