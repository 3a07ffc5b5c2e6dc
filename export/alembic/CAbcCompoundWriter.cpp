/*
 * Gathers named child properties in memory and writes them as one group when the compound closes.
 * The Add methods check the name, append a child and return a reference to its writer, which lives
 * until Close destroys the children. Close works depth first: a child is closed before its group
 * position and hash are read, and the children's headers follow as the last block of the group.
 * The compound's own header is left to its parent compound, which asks for it through EncodeHeader
 * after closing it, so the name and metadata outlive Close.
 */
#include "export/alembic/CAbcCompoundWriter.h"

#include "export/alembic/CAbcArchiveWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcPropertyWriter.h"

#include <algorithm>

CAbcCompoundWriter::CAbcCompoundWriter(CAbcArchiveWriter& archive, std::string strFullName, std::string strName,
                                       std::string strMetadata)
    : m_archive(archive), m_strFullName(std::move(strFullName)), m_strName(std::move(strName)),
      m_strMetadata(std::move(strMetadata))
{
}

// Defined here because deleting the children needs the complete CAbcPropertyWriter, which the
// header only declares.
CAbcCompoundWriter::~CAbcCompoundWriter() = default;

// Compounds and plain properties share one set of names. The Add methods call this before they
// touch the child list, so a rejected name leaves the list as it was.
void CAbcCompoundWriter::CheckNewName(const std::string& strName) const
{
    if (m_bClosed)
        throw CAbcError("The property [" + m_strFullName + "] is closed");
    if (strName.empty() || strName.find('/') != std::string::npos)
        throw CAbcError("The property name [" + strName + "] under [" + m_strFullName + "] is not valid");
    for (const SChild& child : m_aChildren)
    {
        // A child holds either a compound or a property, so a null compound pointer means that the
        // property is set.
        const std::string& strOther =
            child.m_pCompound != nullptr ? child.m_pCompound->GetName() : child.m_pProperty->GetName();
        if (strOther == strName)
            throw CAbcError("The property [" + m_strFullName + "/" + strName + "] exists already");
    }
}

CAbcCompoundWriter& CAbcCompoundWriter::AddCompound(const std::string& strName, const std::string& strMetadata)
{
    CheckNewName(strName);
    // Growing the vector may move the entries, but the writers sit behind unique_ptr, so
    // references handed out earlier stay valid.
    SChild& child = m_aChildren.emplace_back();
    child.m_pCompound =
        std::make_unique<CAbcCompoundWriter>(m_archive, m_strFullName + "/" + strName, strName, strMetadata);
    return *child.m_pCompound;
}

CAbcPropertyWriter& CAbcCompoundWriter::AddScalar(const std::string& strName, EAbcPod ePod, int nExtent,
                                                  const std::string& strMetadata, std::uint32_t uTimeSampling)
{
    CheckNewName(strName);
    SChild& child = m_aChildren.emplace_back();
    child.m_pProperty = std::make_unique<CAbcPropertyWriter>(m_archive, m_strFullName + "/" + strName, strName,
                                                             false, ePod, nExtent, strMetadata, uTimeSampling);
    return *child.m_pProperty;
}

CAbcPropertyWriter& CAbcCompoundWriter::AddArray(const std::string& strName, EAbcPod ePod, int nExtent,
                                                 const std::string& strMetadata, std::uint32_t uTimeSampling)
{
    CheckNewName(strName);
    SChild& child = m_aChildren.emplace_back();
    child.m_pProperty = std::make_unique<CAbcPropertyWriter>(m_archive, m_strFullName + "/" + strName, strName,
                                                             true, ePod, nExtent, strMetadata, uTimeSampling);
    return *child.m_pProperty;
}

// Looks at direct children only and skips plain properties, so null does not mean that the name is
// free. After Close the result is null for any name.
CAbcCompoundWriter* CAbcCompoundWriter::FindCompound(const std::string& strName)
{
    for (SChild& child : m_aChildren)
        if (child.m_pCompound != nullptr && child.m_pCompound->GetName() == strName)
            return child.m_pCompound.get();
    return nullptr;
}

void CAbcCompoundWriter::Close()
{
    // The children are gone after the first call, so a second run would replace the hash with one
    // that leaves them out.
    if (m_bClosed)
        return;
    std::vector<std::uint64_t> aGroups;
    aGroups.reserve(m_aChildren.size() + 1);
    m_aChildHashes.clear();
    for (SChild& child : m_aChildren)
    {
        AbcHash::SHash128 hash;
        if (child.m_pCompound != nullptr)
        {
            child.m_pCompound->Close();
            aGroups.push_back(child.m_pCompound->GetGroup());
            hash = child.m_pCompound->GetHash();
        }
        else
        {
            child.m_pProperty->Close();
            aGroups.push_back(child.m_pProperty->GetGroup());
            hash = child.m_pProperty->GetHash();
        }
        // A hash takes 16 bytes, so the third child's starts at byte 32.
        const std::size_t uSize = m_aChildHashes.size();
        m_aChildHashes.resize(uSize + 16);
        AbcHash::Append(m_aChildHashes.data() + uSize, hash);
    }
    // Without children nothing is written and the group position stays 0, which the parent still
    // enters in its own list.
    if (!m_aChildren.empty())
    {
        std::vector<unsigned char> aHeaders;
        // Same order as the group positions above, so header i describes entry i of the group.
        for (const SChild& child : m_aChildren)
        {
            if (child.m_pCompound != nullptr)
                child.m_pCompound->EncodeHeader(aHeaders);
            else
                child.m_pProperty->EncodeHeader(aHeaders);
        }
        aGroups.push_back(m_archive.GetContainer().WriteData(aHeaders.data(), aHeaders.size()));
        m_uGroup = m_archive.GetContainer().WriteGroup(aGroups);
    }
    // A copy, because the owning object reads the child hashes after the close. The name goes in
    // before the metadata; another order would give another hash.
    std::vector<unsigned char> aHashed = m_aChildHashes;
    aHashed.insert(aHashed.end(), m_strName.begin(), m_strName.end());
    aHashed.insert(aHashed.end(), m_strMetadata.begin(), m_strMetadata.end());
    m_hash = AbcHash::Spooky(aHashed.data(), aHashed.size());
    // The children's blocks are written; only their hashes were needed.
    m_aChildren.clear();
    m_bClosed = true;
}

void CAbcCompoundWriter::EncodeHeader(std::vector<unsigned char>& aOut) const
{
    const std::uint8_t uMetadataIndex = m_archive.GetMetadataIndex(m_strMetadata);
    const std::size_t uLargest = std::max(m_strMetadata.size(), m_strName.size());
    // The longer of name and metadata sets the width of both length fields: up to 255 takes 1
    // byte, up to 65535 takes 2, above that 4. A 300-byte metadata string gives hint 1 and 2-byte
    // lengths, even when only its table index is written.
    const int nHint = uLargest <= 0xFF ? 0 : uLargest <= 0xFFFF ? 1 : 2;
    const int nBytes = 1 << nHint;
    // The hint starts at bit 2 and the metadata index at bit 20; the two lowest bits stay 0. Hint
    // 1 with index 3 gives 0x00300004.
    const std::uint32_t uInfo = (std::uint32_t(nHint) << 2) | (std::uint32_t(uMetadataIndex) << 20);
    auto Put = [&](std::uint64_t uValue, int nCount)
    {
        // Lowest byte first: 300 in two bytes becomes 2C 01.
        for (int i = 0; i < nCount; ++i)
            aOut.push_back(static_cast<unsigned char>(uValue >> (8 * i)));
    };
    Put(uInfo, 4);
    Put(m_strName.size(), nBytes);
    aOut.insert(aOut.end(), m_strName.begin(), m_strName.end());
    if (uMetadataIndex == 255)
    {
        Put(m_strMetadata.size(), nBytes);
        aOut.insert(aOut.end(), m_strMetadata.begin(), m_strMetadata.end());
    }
}
