/*
 * Builds the object tree and writes it bottom-up. AddChild and SetSchema fill an object while it
 * is open; Close then finishes the schema, closes the properties, closes the children in order and
 * writes this object's group. Headers of the children are stored in the parent's block, so name,
 * metadata, group position and hash remain readable after Close. Metadata indices come from the
 * archive, which all objects share.
 */
#include "export/alembic/CAbcObjectWriter.h"

#include "export/alembic/CAbcArchiveWriter.h"
#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcSchemaWriter.h"

// The properties compound reads the member m_strFullName, since the parameter has been moved from
// by then. This relies on the name being declared before m_pProperties.
CAbcObjectWriter::CAbcObjectWriter(CAbcArchiveWriter& archive, std::string strFullName, std::string strName,
                                   std::string strMetadata)
    : m_archive(archive), m_strFullName(std::move(strFullName)), m_strName(std::move(strName)),
      m_strMetadata(std::move(strMetadata)),
      m_pProperties(std::make_unique<CAbcCompoundWriter>(archive, m_strFullName, "", ""))
{
}

CAbcObjectWriter::~CAbcObjectWriter() = default;

CAbcObjectWriter& CAbcObjectWriter::AddChild(const std::string& strName, const std::string& strMetadata)
{
    if (m_bClosed)
        throw CAbcError("The object [" + m_strFullName + "] is closed");
    if (strName.empty() || strName.find('/') != std::string::npos)
        throw CAbcError("The object name [" + strName + "] under [" + m_strFullName + "] is not valid");
    if (FindChild(strName) != nullptr)
        throw CAbcError("The object [" + m_strFullName + "/" + strName + "] exists already");
    // The top object's name is already "/", so it is dropped here: child "a" becomes "/a" and not
    // "//a", and its child "b" becomes "/a/b".
    const std::string strFullName = (m_strFullName == "/" ? "" : m_strFullName) + "/" + strName;
    m_apChildren.push_back(std::make_unique<CAbcObjectWriter>(m_archive, strFullName, strName, strMetadata));
    return *m_apChildren.back();
}

CAbcObjectWriter* CAbcObjectWriter::FindChild(const std::string& strName)
{
    for (const auto& pChild : m_apChildren)
        if (pChild->GetName() == strName)
            return pChild.get();
    return nullptr;
}

void CAbcObjectWriter::SetSchema(std::unique_ptr<CAbcSchemaWriter> pSchema)
{
    m_pSchema = std::move(pSchema);
}

void CAbcObjectWriter::CloseProperties()
{
    // Finish has to come before the close, after which the compound accepts no new properties. The
    // check keeps it from running again when Close follows an earlier CloseProperties.
    if (m_pSchema != nullptr && !m_pProperties->IsClosed())
        m_pSchema->Finish();
    m_pProperties->Close();
}

void CAbcObjectWriter::Close()
{
    if (m_bClosed)
        return;
    CloseProperties();
    std::vector<std::uint64_t> aGroups;
    aGroups.reserve(m_apChildren.size() + 2);
    // Group order is properties, children, headers: two children give four entries.
    aGroups.push_back(m_pProperties->GetGroup());
    std::vector<unsigned char> aChildHashes;
    std::vector<unsigned char> aHeaders;
    for (const auto& pChild : m_apChildren)
    {
        // Must come first, as the group position and hash are set only by the child's Close.
        pChild->Close();
        aGroups.push_back(pChild->GetGroup());
        const std::size_t uSize = aChildHashes.size();
        aChildHashes.resize(uSize + 16);
        AbcHash::Append(aChildHashes.data() + uSize, pChild->GetHash());

        const std::string& strName = pChild->GetName();
        const std::string& strMetadata = pChild->GetMetadata();
        const std::uint8_t uIndex = m_archive.GetMetadataIndex(strMetadata);
        auto Put32 = [&](std::uint32_t uValue)
        {
            for (int i = 0; i < 4; ++i)
                aHeaders.push_back(static_cast<unsigned char>(uValue >> (8 * i)));
        };
        // Lengths take 4 bytes here, whatever their size. Name "ab" with metadata index 3 gives 02
        // 00 00 00 61 62 03.
        Put32(std::uint32_t(strName.size()));
        aHeaders.insert(aHeaders.end(), strName.begin(), strName.end());
        aHeaders.push_back(uIndex);
        if (uIndex == 255)
        {
            Put32(std::uint32_t(strMetadata.size()));
            aHeaders.insert(aHeaders.end(), strMetadata.begin(), strMetadata.end());
        }
    }
    // Hashes the child hashes that the compound keeps after closing, not the compound's own hash.
    const std::vector<unsigned char>& aPropertyHashes = m_pProperties->GetChildHashes();
    const AbcHash::SHash128 propertiesHash = AbcHash::Spooky(aPropertyHashes.data(), aPropertyHashes.size());
    const AbcHash::SHash128 childrenHash =
        m_apChildren.empty() ? AbcHash::SHash128{} : AbcHash::Spooky(aChildHashes.data(), aChildHashes.size());
    // The two hashes end the block, properties first. They are added even without children, so an
    // object writes a block and a group in every case.
    const std::size_t uSize = aHeaders.size();
    aHeaders.resize(uSize + 32);
    AbcHash::Append(aHeaders.data() + uSize, propertiesHash);
    AbcHash::Append(aHeaders.data() + uSize + 16, childrenHash);
    aGroups.push_back(m_archive.GetContainer().WriteData(aHeaders.data(), aHeaders.size()));
    m_uGroup = m_archive.GetContainer().WriteGroup(aGroups);

    // The move empties aChildHashes, so childrenHash has to be computed before it. Metadata
    // precedes the name here, the reverse of the order in a compound.
    std::vector<unsigned char> aHashed = std::move(aChildHashes);
    const std::size_t uHashed = aHashed.size();
    aHashed.resize(uHashed + 16);
    AbcHash::Append(aHashed.data() + uHashed, propertiesHash);
    aHashed.insert(aHashed.end(), m_strMetadata.begin(), m_strMetadata.end());
    aHashed.insert(aHashed.end(), m_strName.begin(), m_strName.end());
    m_hash = AbcHash::Spooky(aHashed.data(), aHashed.size());
    // References from AddChild and pointers from GetSchema end here.
    m_apChildren.clear();
    m_pSchema.reset();
    m_bClosed = true;
}
