/*
 * Writes a transform object whose samples are either translations or full matrices. Both setters
 * pass an operation code and its values to SetSample, which creates the properties on the first
 * call and holds later calls to the same operation. Along the way it records which channels vary
 * and whether any sample differs from identity. Finish writes these two summaries, so it has to
 * run after the last sample.
 */
#include "export/alembic/CAbcXformWriter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"

#include <memory>

namespace
{
const char* const kpXformTitle = "AbcGeom_Xform_v3";
constexpr std::uint8_t kuTranslateOp = 0x10;
constexpr std::uint8_t kuMatrixOp = 0x30;
} // namespace

CAbcXformWriter& CAbcXformWriter::Create(CAbcObjectWriter& parent, const std::string& strName,
                                         std::uint32_t uTimeSampling)
{
    return CreateObject<CAbcXformWriter>(parent, strName, ObjectMetadata(kpXformTitle, ".xform", false), uTimeSampling);
}

CAbcXformWriter::CAbcXformWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling)
    : CAbcSchemaWriter(object, ".xform", std::string("schema=") + kpXformTitle, uTimeSampling)
{
}

void CAbcXformWriter::SetTranslation(double dX, double dY, double dZ)
{
    const double adValues[3] = {dX, dY, dZ};
    SetSample({kuTranslateOp}, adValues, dX == 0.0 && dY == 0.0 && dZ == 0.0);
}

void CAbcXformWriter::SetMatrix(const double adMatrix[16])
{
    bool bIdentity = true;
    // In a 4x4 matrix stored flat, indices 0, 5, 10 and 15 are the diagonal. The comparison is
    // exact, so a tiny rounding difference already counts as not identity.
    for (int i = 0; i < 16; ++i)
        bIdentity = bIdentity && adMatrix[i] == (i % 5 == 0 ? 1.0 : 0.0);
    SetSample({kuMatrixOp}, adMatrix, bIdentity);
}

void CAbcXformWriter::SetSample(const std::vector<std::uint8_t>& aOps, const double* pValues, bool bIdentity)
{
    const std::size_t uChannels = aOps[0] == kuMatrixOp ? 16 : 3;
    if (m_uSamples == 0)
    {
        // The extent of the values depends on the operation, 3 or 16, so the properties can be
        // made only once the first sample is known.
        m_aOps = aOps;
        m_pInherits = &m_schema.AddScalar(".inherits", EAbcPod::Bool, 1, "", m_uTimeSampling);
        m_pOps = &m_schema.AddScalar(".ops", EAbcPod::UInt8, int(aOps.size()), "", 0);
        m_pValues = &m_schema.AddScalar(".vals", EAbcPod::Float64, int(uChannels), "", m_uTimeSampling);
        m_adFirst.assign(pValues, pValues + uChannels);
        m_abAnimated.assign(uChannels, false);
    }
    else if (aOps != m_aOps)
        throw CAbcError("The transform [" + m_object.GetFullName() + "] changed its operations");
    const bool bInherits = true;
    m_pInherits->SetSample(&bInherits, 1);
    m_pOps->SetSample(aOps.data(), 1);
    m_pValues->SetSample(pValues, 1);
    // Channels are compared with the first sample, not the previous one; a mark stays, so 1 2 1
    // still counts as animated.
    for (std::size_t i = 0; i < uChannels; ++i)
        if (pValues[i] != m_adFirst[i])
            m_abAnimated[i] = true;
    m_bNotIdentity = m_bNotIdentity || !bIdentity;
    ++m_uSamples;
}

void CAbcXformWriter::Finish()
{
    // Written only when true; its absence stands for a transform that was identity in every
    // sample.
    if (m_bNotIdentity)
    {
        const bool bTrue = true;
        m_schema.AddScalar("isNotConstantIdentity", EAbcPod::Bool, 1, "", 0).SetSample(&bTrue, 1);
    }
    std::vector<std::uint32_t> aAnimated;
    for (std::size_t i = 0; i < m_abAnimated.size(); ++i)
        if (m_abAnimated[i])
            aAnimated.push_back(std::uint32_t(i));
    // A translation that moves only in y lists channel 1. A still transform, or one without
    // samples, gets no list.
    if (!aAnimated.empty())
        m_schema.AddArray(".animChans", EAbcPod::UInt32, 1, "", m_uTimeSampling)
            .SetSample(aAnimated.data(), aAnimated.size());
}
