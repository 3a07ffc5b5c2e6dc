#pragma once

#include "export/alembic/AbcHash.h"
#include "export/alembic/EAbcPod.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAbcArchiveWriter;
class CAbcPropertyWriter;

// A compound property: named child properties in declaration order, written when it closes.
class CAbcCompoundWriter
{
public:
    CAbcCompoundWriter(CAbcArchiveWriter& archive, std::string strFullName, std::string strName,
                       std::string strMetadata);
    ~CAbcCompoundWriter();

    CAbcCompoundWriter& AddCompound(const std::string& strName, const std::string& strMetadata);
    CAbcPropertyWriter& AddScalar(const std::string& strName, EAbcPod ePod, int nExtent,
                                  const std::string& strMetadata, std::uint32_t uTimeSampling);
    CAbcPropertyWriter& AddArray(const std::string& strName, EAbcPod ePod, int nExtent,
                                 const std::string& strMetadata, std::uint32_t uTimeSampling);
    // Null when there is no compound of that name.
    CAbcCompoundWriter* FindCompound(const std::string& strName);
    bool IsEmpty() const { return m_aChildren.empty(); }
    // Closes the children still open, then writes the headers and the child table.
    void Close();

    const std::string& GetName() const { return m_strName; }
    const std::string& GetMetadata() const { return m_strMetadata; }
    bool IsClosed() const { return m_bClosed; }
    std::uint64_t GetGroup() const { return m_uGroup; }
    const AbcHash::SHash128& GetHash() const { return m_hash; }
    // The direct children's hashes, concatenated.
    const std::vector<unsigned char>& GetChildHashes() const { return m_aChildHashes; }
    void EncodeHeader(std::vector<unsigned char>& aOut) const;

private:
    struct SChild
    {
        std::unique_ptr<CAbcCompoundWriter> m_pCompound;
        std::unique_ptr<CAbcPropertyWriter> m_pProperty;
    };
    void CheckNewName(const std::string& strName) const;

    CAbcArchiveWriter& m_archive;
    std::string m_strFullName;
    std::string m_strName;
    std::string m_strMetadata;
    std::vector<SChild> m_aChildren;
    bool m_bClosed = false;
    std::uint64_t m_uGroup = 0;
    AbcHash::SHash128 m_hash;
    std::vector<unsigned char> m_aChildHashes;
};
