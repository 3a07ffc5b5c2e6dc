/*
 * Maps a geometry parameter onto array properties: values alone, or a compound with values and
 * indices. The constructor fixes the layout, and a null index pointer marks the plain form from
 * then on. Each setter feeds values and indices together so that their sample counts stay equal.
 * The properties belong to the parent compound, so no setter may be called once that has closed.
 */
#include "export/alembic/CAbcGeomParamWriter.h"

#include "export/alembic/CAbcArchiveWriter.h"
#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcPropertyWriter.h"

#include <numeric>

CAbcGeomParamWriter::CAbcGeomParamWriter(CAbcCompoundWriter& parent, const std::string& strName, EAbcPod ePod,
                                         int nExtent, const std::string& strInterpretation,
                                         const std::string& strScope, bool bIndexed, std::uint32_t uTimeSampling)
    : m_strName(strName)
{
    // The keys stand in alphabetical order. For three floats per value, podExtent is "3" while
    // arrayExtent stays "1".
    const std::string strMetadata = CAbcArchiveWriter::MakeMetadata({{"arrayExtent", "1"},
                                                                     {"geoScope", strScope},
                                                                     {"interpretation", strInterpretation},
                                                                     {"isGeomParam", "true"},
                                                                     {"podExtent", std::to_string(nExtent)},
                                                                     {"podName", AbcPodName(ePod)}});
    if (!bIndexed)
    {
        m_pValues = &parent.AddArray(strName, ePod, nExtent, strMetadata, uTimeSampling);
        return;
    }
    // The compound takes the parameter's name and carries the same metadata as its values; the
    // indices carry none.
    CAbcCompoundWriter& compound = parent.AddCompound(strName, strMetadata);
    m_pValues = &compound.AddArray(".vals", ePod, nExtent, strMetadata, uTimeSampling);
    m_pIndices = &compound.AddArray(".indices", EAbcPod::UInt32, 1, "", uTimeSampling);
}

// Does nothing for a plain parameter, so Set and SetStrings can call it for both forms. Three
// values give the indices 0, 1, 2, and no values give an empty index sample.
void CAbcGeomParamWriter::SetIndicesInOrder(std::size_t uValues)
{
    if (m_pIndices == nullptr)
        return;
    std::vector<std::uint32_t> aOrder(uValues);
    std::iota(aOrder.begin(), aOrder.end(), 0u);
    m_pIndices->SetSample(aOrder.data(), aOrder.size());
}

void CAbcGeomParamWriter::Set(const void* pValues, std::size_t uValues)
{
    m_pValues->SetSample(pValues, uValues);
    SetIndicesInOrder(uValues);
}

void CAbcGeomParamWriter::SetStrings(const std::vector<std::string>& aValues)
{
    m_pValues->SetStrings(aValues.data(), aValues.size());
    SetIndicesInOrder(aValues.size());
}

void CAbcGeomParamWriter::SetIndexed(const void* pValues, std::size_t uValues, const std::uint32_t* pIndices,
                                     std::size_t uIndices)
{
    // Checked before the values are stored, so a refused call adds no sample.
    if (m_pIndices == nullptr)
        throw CAbcError("The geometry parameter [" + m_strName + "] is not indexed");
    m_pValues->SetSample(pValues, uValues);
    m_pIndices->SetSample(pIndices, uIndices);
}

void CAbcGeomParamWriter::SetStringsIndexed(const std::vector<std::string>& aValues, const std::uint32_t* pIndices,
                                            std::size_t uIndices)
{
    if (m_pIndices == nullptr)
        throw CAbcError("The geometry parameter [" + m_strName + "] is not indexed");
    m_pValues->SetStrings(aValues.data(), aValues.size());
    m_pIndices->SetSample(pIndices, uIndices);
}

// The indices are repeated along with the values; otherwise they would fall one sample behind.
void CAbcGeomParamWriter::SetFromPrevious()
{
    m_pValues->SetFromPrevious();
    if (m_pIndices != nullptr)
        m_pIndices->SetFromPrevious();
}
