#pragma once

#include "export/alembic/AbcHash.h"
#include "export/alembic/EAbcPod.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CAbcArchiveWriter;

// A scalar or array property. Each sample's payload goes to the file when it is set; a sample
// equal to the one before is only counted, and the child table is written at Close.
class CAbcPropertyWriter
{
public:
    CAbcPropertyWriter(CAbcArchiveWriter& archive, std::string strFullName, std::string strName, bool bArray,
                       EAbcPod ePod, int nExtent, std::string strMetadata, std::uint32_t uTimeSampling);

    // Numeric values packed one element after another, extent values each; a scalar takes exactly
    // one element.
    void SetSample(const void* pValues, std::size_t uElements);
    // Strings without NUL bytes; a scalar takes exactly extent strings.
    void SetStrings(const std::string* pStrings, std::size_t uCount);
    // Repeats the previous sample (the first sample when there is none is an error).
    void SetFromPrevious();
    void Close();

    const std::string& GetName() const { return m_strName; }
    const std::string& GetMetadata() const { return m_strMetadata; }
    std::uint32_t GetSampleCount() const { return m_uSamples; }
    bool IsClosed() const { return m_bClosed; }
    // Valid after Close.
    std::uint64_t GetGroup() const { return m_uGroup; }
    const AbcHash::SHash128& GetHash() const { return m_hash; }
    // The header its compound stores; assigns the metadata's index on first use.
    void EncodeHeader(std::vector<unsigned char>& aOut) const;

private:
    void AddSample(const void* pPayload, std::size_t uBytes, std::size_t uElements);
    void Check(bool bCondition, const char* pWhat) const;

    CAbcArchiveWriter& m_archive;
    std::string m_strFullName;
    std::string m_strName;
    bool m_bArray;
    EAbcPod m_ePod;
    int m_nExtent;
    std::string m_strMetadata;
    std::uint32_t m_uTimeSampling;

    std::uint32_t m_uSamples = 0;
    std::uint32_t m_uFirstChanged = 0;
    std::uint32_t m_uLastChanged = 0;
    // Data (and for arrays dimension) references of the stored samples.
    std::vector<std::uint64_t> m_aStored;
    AbcHash::SHash128 m_lastKey;
    std::size_t m_uLastBytes = 0;
    std::size_t m_uLastElements = 0;
    AbcHash::SHash128 m_lastValue;
    AbcHash::SHash128 m_accumulated;
    bool m_bAllOneElement = true;
    bool m_bHomogeneous = true;
    bool m_bClosed = false;
    std::uint64_t m_uGroup = 0;
    AbcHash::SHash128 m_hash;
};
