/*
 * Writes one archive from Open to Close: objects and samples go into the container as they come,
 * while the time samplings and the metadata table are gathered in memory. Close then writes those
 * tables and a root group that refers to everything, and commits the container. Objects refer to
 * samplings and metadata by index, so entries are added at the end and keep their place. Discard,
 * also run by Open and the destructor, gives up an archive that was not closed.
 */
#include "export/alembic/CAbcArchiveWriter.h"

#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcObjectWriter.h"

#include <bit>
#include <cstring>

// Integers, doubles and hashes are copied byte for byte into the file.
static_assert(std::endian::native == std::endian::little, "the archive is written in the host's byte order");

CAbcArchiveWriter::CAbcArchiveWriter() = default;

CAbcArchiveWriter::~CAbcArchiveWriter()
{
    Discard();
}

void CAbcArchiveWriter::Open(const std::string& strPath, const std::string& strMetadata)
{
    Discard();
    m_container.Open(strPath);
    m_strMetadata = strMetadata;
    m_pTop = std::make_unique<CAbcObjectWriter>(*this, "/", "ABC", strMetadata);
    // Index 0 exists from the start with the default sampling, so added samplings begin at 1
    // unless they equal it.
    m_aTimeSamplings.assign(1, STimeSampling());
    m_aMetadataTable.clear();
    m_mapMetadataIndices.clear();
    m_mapSamples.clear();
    const std::int32_t nFileVersion = 0;
    m_uVersion = m_container.WriteData(&nFileVersion, 4);
    m_uLibraryVersion = m_container.WriteData(&knLibraryVersion, 4);
}

// Returns the index of an equal sampling when there is one, so callers may add the same times
// repeatedly. Equality is exact, without tolerance.
std::uint32_t CAbcArchiveWriter::AddTimeSampling(double dTimePerCycle, const std::vector<double>& adTimes)
{
    const bool bAcyclic = dTimePerCycle == kdAcyclic;
    // The negated comparison also refuses NaN, which a plain "<= 0" would let through.
    if (adTimes.empty() || !(dTimePerCycle > 0.0) || dTimePerCycle > kdAcyclic)
        throw CAbcError("A time sampling needs a positive time per cycle and a first time");
    for (std::size_t i = 1; i < adTimes.size(); ++i)
        if (!(adTimes[i] > adTimes[i - 1]))
            throw CAbcError("The times of a time sampling must increase");
    // With a cycle of 1, times 0 and 0.5 pass, but 0 and 1.5 throw.
    if (!bAcyclic && adTimes.size() > 1 && adTimes.back() - adTimes.front() > dTimePerCycle)
        throw CAbcError("The times of a cyclic time sampling must fit in one cycle");
    for (std::uint32_t i = 0; i < m_aTimeSamplings.size(); ++i)
        if (m_aTimeSamplings[i].m_dTimePerCycle == dTimePerCycle && m_aTimeSamplings[i].m_adTimes == adTimes)
            return i;
    STimeSampling& sampling = m_aTimeSamplings.emplace_back();
    sampling.m_dTimePerCycle = dTimePerCycle;
    sampling.m_adTimes = adTimes;
    return std::uint32_t(m_aTimeSamplings.size() - 1);
}

const CAbcArchiveWriter::STimeSampling& CAbcArchiveWriter::GetTimeSampling(std::uint32_t uIndex) const
{
    if (uIndex >= m_aTimeSamplings.size())
        throw CAbcError("The time sampling " + std::to_string(uIndex) + " does not exist");
    return m_aTimeSamplings[uIndex];
}

// Keeps the largest count reported for the sampling, whatever the order of the calls. An unknown
// index throws std::out_of_range.
void CAbcArchiveWriter::CountSamples(std::uint32_t uIndex, std::uint32_t uSamples)
{
    STimeSampling& sampling = m_aTimeSamplings.at(uIndex);
    if (uSamples > sampling.m_uMaxSamples)
        sampling.m_uMaxSamples = uSamples;
}

// 0 stands for empty metadata, 1 to 254 for a table entry, and 255 says the text is not in the
// table, so the caller must handle it itself. Indices start at 1, hence the size after the push is
// the new index.
std::uint8_t CAbcArchiveWriter::GetMetadataIndex(const std::string& strMetadata)
{
    if (strMetadata.empty())
        return 0;
    const auto it = m_mapMetadataIndices.find(strMetadata);
    if (it != m_mapMetadataIndices.end())
        return it->second;
    // Close writes an entry's length in one byte, which limits it to 255 characters; 254 entries
    // keep 255 free as the marker.
    if (strMetadata.size() >= 256 || m_aMetadataTable.size() >= 254)
        return 255;
    m_aMetadataTable.push_back(strMetadata);
    const auto uIndex = static_cast<std::uint8_t>(m_aMetadataTable.size());
    m_mapMetadataIndices.emplace(strMetadata, uIndex);
    return uIndex;
}

// Payloads with the same size, key and string flag share one stored block. The bytes themselves
// are not compared, so the key must be the hash of this payload. An empty payload writes nothing.
std::uint64_t CAbcArchiveWriter::WriteSample(const AbcHash::SHash128& key, const void* pPayload, std::size_t uBytes,
                                             bool bString)
{
    const std::size_t uTotal = uBytes;
    if (uTotal == 0)
        return COgawaWriter::kuEmptyData;
    const auto key3 = std::make_tuple(uTotal, key, bString);
    const auto it = m_mapSamples.find(key3);
    if (it != m_mapSamples.end())
        return it->second;
    unsigned char aKey[16];
    AbcHash::Append(aKey, key);
    const std::uint64_t uRef = m_container.WriteData(aKey, 16, pPayload, uBytes);
    m_mapSamples.emplace(key3, uRef);
    return uRef;
}

void CAbcArchiveWriter::Close()
{
    if (!m_container.IsOpen())
        throw CAbcError("The archive is not open");
    // The top object closes first: its group must exist before the root can refer to it, and the
    // tables written below then include what closing added.
    m_pTop->Close();
    // The root's six children are found by position: file version, library version, top object,
    // metadata, time samplings, metadata table.
    std::vector<std::uint64_t> aRoot = {m_uVersion, m_uLibraryVersion, m_pTop->GetGroup()};
    aRoot.push_back(m_container.WriteData(m_strMetadata.data(), m_strMetadata.size()));
    std::vector<unsigned char> aSamplings;
    auto Put = [&](const void* p, std::size_t n)
    {
        const auto* pBytes = static_cast<const unsigned char*>(p);
        aSamplings.insert(aSamplings.end(), pBytes, pBytes + n);
    };
    // A sampling takes 16 bytes plus 8 per time, so two times make 32.
    for (const STimeSampling& sampling : m_aTimeSamplings)
    {
        const std::uint32_t uCount = std::uint32_t(sampling.m_adTimes.size());
        Put(&sampling.m_uMaxSamples, 4);
        Put(&sampling.m_dTimePerCycle, 8);
        Put(&uCount, 4);
        Put(sampling.m_adTimes.data(), 8 * sampling.m_adTimes.size());
    }
    aRoot.push_back(m_container.WriteData(aSamplings.data(), aSamplings.size()));
    std::vector<unsigned char> aTable;
    for (const std::string& strEntry : m_aMetadataTable)
    {
        aTable.push_back(static_cast<unsigned char>(strEntry.size()));
        aTable.insert(aTable.end(), strEntry.begin(), strEntry.end());
    }
    aRoot.push_back(m_container.WriteData(aTable.data(), aTable.size()));
    // The root group comes last because it holds the positions of the rest.
    m_container.Commit(m_container.WriteGroup(aRoot));
    m_pTop.reset();
    m_mapSamples.clear();
}

// The time samplings and metadata table stay as they are until the next Open resets them.
void CAbcArchiveWriter::Discard()
{
    m_container.Discard();
    m_pTop.reset();
    m_mapSamples.clear();
}

// The map sorts by key, so the order of the pairs does not affect the text: b=2, a=1 and an empty
// c give "a=1;b=2". For a repeated key the last value that is not empty wins.
std::string CAbcArchiveWriter::MakeMetadata(const std::vector<std::pair<std::string, std::string>>& aPairs)
{
    std::map<std::string, std::string> mapSorted;
    for (const auto& [strKey, strValue] : aPairs)
    {
        if (strKey.find_first_of(";=") != std::string::npos || strValue.find_first_of(";=") != std::string::npos)
            throw CAbcError("The metadata [" + strKey + "=" + strValue + "] holds ';' or '='");
        if (!strValue.empty())
            mapSorted[strKey] = strValue;
    }
    std::string strOut;
    for (const auto& [strKey, strValue] : mapSorted)
    {
        if (!strOut.empty())
            strOut += ';';
        strOut += strKey + "=" + strValue;
    }
    return strOut;
}
