#include "framework/SMeshVertex.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{

using TWords = std::array<float, SMeshVertex::knWords>;

TWords ToWords(const SMeshVertex& v)
{
    TWords af;
    std::memcpy(af.data(), &v, sizeof(v));
    return af;
}

void NormalizeUnlessZero(SVector3& v)
{
    const float fLengthSquared = v.LengthSquared();
    if (fLengthSquared != 0.0f)
        v /= std::sqrt(fLengthSquared);
}

} // namespace

void SMeshVertex::Init()
{
    m_vecPosition = SVector3();
    m_fPositionW = 1.0f;
    m_vecNormal = SVector3(0, 0, 1);
    m_vecBinormal = SVector3(0, 1, 0);
    m_fBinormalW = 1.0f;
    m_vecTangent = SVector3(1, 0, 0);
    for (float& f : m_afTexCoords)
        f = 0.0f;
    m_afLodData[0] = m_afLodData[1] = m_afLodData[2] = 0.0f;
    m_afLodData[3] = 1.0f;
    m_sAttributes.Clear();
    m_afAnchor[0] = m_afAnchor[1] = m_afAnchor[2] = 0.0f;
    m_afAnchor[3] = 1.0f;
    m_nPickIndex = -1;
    m_uiColor = 0xffffffffu;
}

void SMeshVertex::Lerp(SMeshVertex& result, const SMeshVertex& a, const SMeshVertex& b, float fT, int nMode)
{
    const TWords afA = ToWords(a);
    const TWords afB = ToWords(b);
    TWords afResult;
    for (int i = 0; i < knWords; ++i)
        afResult[i] = afA[i] + (afB[i] - afA[i]) * fT;

    // Computed before result is written: it may be one of the inputs.
    const SVertexAttributes sAttributes = SVertexAttributes::Lerp(a.m_sAttributes, b.m_sAttributes, fT, nMode);
    const std::int32_t nPickIndex = a.m_nPickIndex;
    const std::uint32_t uiColor = LerpColor(a.m_uiColor, b.m_uiColor, fT);

    std::memcpy(static_cast<void*>(&result), afResult.data(), sizeof(result));
    result.m_sAttributes = sAttributes;
    result.m_nPickIndex = nPickIndex;
    result.m_uiColor = uiColor;
    NormalizeUnlessZero(result.m_vecNormal);
    NormalizeUnlessZero(result.m_vecBinormal);
    NormalizeUnlessZero(result.m_vecTangent);
}

bool SMeshVertex::Less(const SMeshVertex& a, const SMeshVertex& b)
{
    const TWords afA = ToWords(a);
    const TWords afB = ToWords(b);
    for (int i = 0; i < knWords; ++i)
    {
        if (afA[i] < afB[i])
            return true;
        if (afA[i] > afB[i])
            return false;
    }
    return false;
}

bool LessPosition3(const SVector3& a, const SVector3& b)
{
    constexpr float kfTolerance = 1e-5f;
    for (int i = 0; i < 3; ++i)
    {
        if (a[i] < b[i] - kfTolerance)
            return true;
        if (a[i] > b[i] + kfTolerance)
            return false;
    }
    return false;
}

std::uint32_t LerpColor(std::uint32_t uiA, std::uint32_t uiB, float fT)
{
    std::uint32_t uiResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8)
    {
        const float fA = float((uiA >> nShift) & 0xffu) / 255.0f;
        const float fB = float((uiB >> nShift) & 0xffu) / 255.0f;
        const float fC = (fA + (fB - fA) * fT) * 255.0f + 0.5f;
        // Through a wide integer so that a t outside [0, 1] wraps in the byte instead of overflowing.
        const std::uint32_t uiByte = std::fabs(fC) < 1e18f ? std::uint32_t(std::int64_t(std::trunc(fC)) & 0xff) : 0u;
        uiResult |= uiByte << nShift;
    }
    return uiResult;
}
