/*
 * Resets and interpolates the companion record by handling it as a flat run of float words, then
 * putting back the integer words that float arithmetic would spoil.
 */
#include "framework/SMeshVertexExtra.h"

#include <array>
#include <cfloat>
#include <cstring>

void SMeshVertexExtra::Init()
{
    *this = SMeshVertexExtra();
    // Element 1 is 0 already from the member initialiser (1, 0, 0, 1).
    m_vAmbientOcclusion[0] = 0.0f;
    m_vAmbientOcclusion[2] = 1.0f;
    m_vAmbientOcclusion[3] = 1.0f;
    m_vSavedPosition = SVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void SMeshVertexExtra::Lerp(SMeshVertexExtra& result, const SMeshVertexExtra& a, const SMeshVertexExtra& b, float fT)
{
    std::array<float, knWords> afA;
    std::array<float, knWords> afB;
    std::memcpy(afA.data(), &a, sizeof(a));
    std::memcpy(afB.data(), &b, sizeof(b));
    // Saved before result is written: result may be a itself, and the copy back overwrites all 26
    // words.
    const std::int32_t nBoneId = a.m_nBoneId;
    const std::uint32_t auiCarried[2] = {a.m_auiCarried[0], a.m_auiCarried[1]};

    std::array<float, knWords> afResult;
    for (int i = 0; i < knWords; ++i)
        afResult[i] = afA[i] + (afB[i] - afA[i]) * fT;
    std::memcpy(static_cast<void*>(&result), afResult.data(), sizeof(result));
    result.m_nBoneId = nBoneId;
    result.m_auiCarried[0] = auiCarried[0];
    result.m_auiCarried[1] = auiCarried[1];
}
