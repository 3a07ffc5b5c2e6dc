#pragma once

#include "export/alembic/AbcHash.h"
#include "export/alembic/COgawaWriter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class CAbcObjectWriter;

// An archive being written: the container, the shared tables (time samplings, indexed metadata,
// samples already stored) and the object tree under the top object. Objects and properties belong
// to the archive and are written bottom-up when they close; Close finishes the file.
class CAbcArchiveWriter
{
public:
    struct STimeSampling
    {
        double m_dTimePerCycle = 1.0;
        std::vector<double> m_adTimes = {0.0};
        std::uint32_t m_uMaxSamples = 0;
    };

    static constexpr std::int32_t knLibraryVersion = 10812;
    static constexpr double kdAcyclic = 1.7976931348623157e308 / 32.0;

    CAbcArchiveWriter();
    CAbcArchiveWriter(const CAbcArchiveWriter&) = delete;
    CAbcArchiveWriter& operator=(const CAbcArchiveWriter&) = delete;
    // An archive that was not closed is discarded.
    ~CAbcArchiveWriter();

    // Serialized metadata of the archive (and of its top object).
    void Open(const std::string& strPath, const std::string& strMetadata);
    bool IsOpen() const { return m_container.IsOpen(); }
    // Uniform with one stored time, cyclic with several, acyclic with kdAcyclic. An equal sampling
    // keeps the index it already has; index 0 is the identity sampling.
    std::uint32_t AddTimeSampling(double dTimePerCycle, const std::vector<double>& adTimes);
    CAbcObjectWriter& GetTop() { return *m_pTop; }
    void Close();
    void Discard();

    // ---- Used by objects and properties ----
    COgawaWriter& GetContainer() { return m_container; }
    // 0 for empty metadata, 1-254 for a table entry (added on first use), 255 for inline.
    std::uint8_t GetMetadataIndex(const std::string& strMetadata);
    const STimeSampling& GetTimeSampling(std::uint32_t uIndex) const;
    void CountSamples(std::uint32_t uIndex, std::uint32_t uSamples);
    // A sample block, or the block of an equal sample written before anywhere in the archive.
    std::uint64_t WriteSample(const AbcHash::SHash128& key, const void* pPayload, std::size_t uBytes, bool bString);

    static std::string MakeMetadata(const std::vector<std::pair<std::string, std::string>>& aPairs);

private:
    COgawaWriter m_container;
    std::string m_strMetadata;
    std::unique_ptr<CAbcObjectWriter> m_pTop;
    std::vector<STimeSampling> m_aTimeSamplings;
    std::vector<std::string> m_aMetadataTable;
    std::map<std::string, std::uint8_t> m_mapMetadataIndices;
    std::map<std::tuple<std::size_t, AbcHash::SHash128, bool>, std::uint64_t> m_mapSamples;
    std::uint64_t m_uVersion = 0;
    std::uint64_t m_uLibraryVersion = 0;
};
