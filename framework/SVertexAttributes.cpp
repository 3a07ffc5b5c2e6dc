/*
 * Sets up, interpolates and blends the twelve wind floats by a mode number, which decides whether
 * a float is a plain value, a packed direction or two quantities in one. Lerp and Blend3 read
 * their inputs by the nMode they are given, but their result starts from the default of the
 * application's current mode, which may be another one. Fields that the chosen branch does not
 * write keep that default, and for a mode without a branch this holds for the whole block.
 */
#include "framework/SVertexAttributes.h"

#include "framework/DirectionPacking.h"
#include "framework/LinearLerp.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"

#include <cmath>

namespace
{

constexpr float kfPackedUp = 50.5099f;  // +Z as a packed unit direction
constexpr float kfPolarZero = 0.0001f;  // the zero vector, polar-packed

bool IsLegacyMode(int nMode)
{
    return nMode >= 0 && nMode <= 5;
}

// Two quantities in one float: a weight times 1000 as the whole part and a second value's fraction;
// each part is interpolated on its own.
float LerpWholeAndFraction(float p, float q, float t)
{
    // With p = 500.25, q = 501.75 and t = 0.5 the fractions give 0.5 and the wholes 500.5, cut to
    // 500, so the result is 500.5. Interpolating the floats directly would give 501.0 and lose the
    // fraction.
    const float fp = p - std::trunc(p);
    const float fq = q - std::trunc(q);
    const float fFraction = fp + (fq - fp) * t;
    const float wp = std::trunc(p) / 1000.0f;
    const float wq = std::trunc(q) / 1000.0f;
    const float fWhole = std::trunc((wp + (wq - wp) * t) * 1000.0f);
    return fWhole + fFraction;
}

// The packed floats cannot be interpolated as numbers, so the blend is done on the vectors. It
// shortens them, hence the normalisation before packing.
float LerpUnitDirection(float a, float b, float t)
{
    const SVector3 vecA = UnpackDirection(a);
    const SVector3 vecB = UnpackDirection(b);
    return PackDirection((vecA + (vecB - vecA) * t).Normalized());
}

} // namespace

SVertexAttributes::SVertexAttributes() : SVertexAttributes(CurrentMode())
{
}

SVertexAttributes::SVertexAttributes(int nMode)
{
    // The array has no initialiser, so this must come first. Modes other than 6 and 7 stay all
    // zero.
    Clear();
    if (nMode == 6)
    {
        m_afValues[8] = kfPackedUp;
        m_afValues[9] = kfPackedUp;
    }
    else if (nMode == 7)
    {
        // Four groups of three floats: a polar-packed vector, a packed unit direction and a plain
        // value that stays 0. Group 2, for example, takes floats 6, 7 and 8.
        for (int g = 0; g < 4; ++g)
        {
            m_afValues[3 * g] = kfPolarZero;
            m_afValues[3 * g + 1] = kfPackedUp;
        }
    }
}

int SVertexAttributes::CurrentMode()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetVertexAttributeLayout() : 9;
}

void SVertexAttributes::Clear()
{
    for (float& f : m_afValues)
        f = 0.0f;
}

SVertexAttributes SVertexAttributes::Lerp(const SVertexAttributes& a, const SVertexAttributes& b, float fT, int nMode)
{
    SVertexAttributes s;
    const float* pa = a.m_afValues;
    const float* pb = b.m_afValues;
    float* ps = s.m_afValues;

    if (IsLegacyMode(nMode))
    {
        ps[0] = LerpWholeAndFraction(pa[0], pb[0], fT);
        ps[2] = LerpWholeAndFraction(pa[2], pb[2], fT);
        // Equal values are copied as they are, which avoids the rounding of unpacking and packing
        // again.
        for (int i : {1, 3})
            ps[i] = pa[i] == pb[i] ? pa[i] : LerpUnitDirection(pa[i], pb[i], fT);
        // The other eight floats come from a whatever fT is, even at 1.
        for (int i = 4; i < knCount; ++i)
            ps[i] = pa[i];
    }
    else if (nMode == 7)
    {
        for (int g = 0; g < 4; ++g)
        {
            ps[3 * g] = LerpDirectionPolar(pa[3 * g], pb[3 * g], fT);
            // Directions of different levels are not blended: unequal ones fall back to the default.
            if (pa[3 * g + 1] == pb[3 * g + 1])
                ps[3 * g + 1] = pa[3 * g + 1];
            ps[3 * g + 2] = LinearLerp(pa[3 * g + 2], pb[3 * g + 2], fT);
        }
    }
    else if (nMode == 6)
    {
        for (int i = 0; i < knCount; ++i)
            ps[i] = (i == 8 || i == 9) ? LerpUnitDirection(pa[i], pb[i], fT) : LinearLerp(pa[i], pb[i], fT);
    }
    return s;
}

SVertexAttributes SVertexAttributes::Blend3(const SMeshVertex& P, const SMeshVertex& Q, const SMeshVertex& R,
                                            const float afWeights[3], int nMode)
{
    // Legacy blocks are not blended: that of P is taken whole, whatever the weights.
    if (IsLegacyMode(nMode))
        return P.m_sAttributes;

    SVertexAttributes s;
    const float* pp = P.m_sAttributes.m_afValues;
    const float* pq = Q.m_sAttributes.m_afValues;
    const float* pr = R.m_sAttributes.m_afValues;
    float* ps = s.m_afValues;
    // The weights are used as given, so they must sum to 1 to keep the scale: 0.5, 0.25, 0.25 on
    // 4, 8, 0 give 4.
    auto weighted = [&](int i) { return afWeights[0] * pp[i] + afWeights[1] * pq[i] + afWeights[2] * pr[i]; };

    if (nMode == 7)
    {
        for (int g = 0; g < 4; ++g)
        {
            ps[3 * g] = BlendDirectionPolar3(pp[3 * g], pq[3 * g], pr[3 * g], afWeights);
            // Unlike in Lerp, unequal directions do not fall back to the default here.
            ps[3 * g + 1] = BlendDirection3(pp[3 * g + 1], pq[3 * g + 1], pr[3 * g + 1], afWeights);
            ps[3 * g + 2] = weighted(3 * g + 2);
        }
    }
    else if (nMode == 6)
    {
        // A10 and A11 are plain per-level values, blended like the others so they are not lost.
        for (int i = 0; i < knCount; ++i)
            ps[i] = weighted(i);
        // Must follow the loop above, because it replaces the plain sums that the loop wrote for
        // the two packed directions.
        for (int i : {8, 9})
        {
            const SVector3 v = UnpackDirection(pp[i]) * afWeights[0] + UnpackDirection(pq[i]) * afWeights[1] +
                               UnpackDirection(pr[i]) * afWeights[2];
            ps[i] = PackDirection(v);
        }
    }
    return s;
}
