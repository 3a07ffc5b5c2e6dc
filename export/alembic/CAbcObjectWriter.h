#pragma once

#include "export/alembic/AbcHash.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAbcArchiveWriter;
class CAbcCompoundWriter;
class CAbcSchemaWriter;

// An object of the archive: its properties and its child objects, written when it closes.
class CAbcObjectWriter
{
public:
    CAbcObjectWriter(CAbcArchiveWriter& archive, std::string strFullName, std::string strName,
                     std::string strMetadata);
    ~CAbcObjectWriter();

    // Names are not empty, hold no "/" and are unique among siblings.
    CAbcObjectWriter& AddChild(const std::string& strName, const std::string& strMetadata);
    CAbcObjectWriter* FindChild(const std::string& strName);
    CAbcCompoundWriter& GetProperties() { return *m_pProperties; }
    // The object keeps its schema writer and lets it finish when the object closes.
    void SetSchema(std::unique_ptr<CAbcSchemaWriter> pSchema);
    CAbcSchemaWriter* GetSchema() { return m_pSchema.get(); }
    // Writes the properties now; later samples of them are errors.
    void CloseProperties();
    // Closes the properties and the children, then writes this object.
    void Close();

    const std::string& GetName() const { return m_strName; }
    const std::string& GetFullName() const { return m_strFullName; }
    const std::string& GetMetadata() const { return m_strMetadata; }
    std::uint64_t GetGroup() const { return m_uGroup; }
    const AbcHash::SHash128& GetHash() const { return m_hash; }

private:
    CAbcArchiveWriter& m_archive;
    std::string m_strFullName;
    std::string m_strName;
    std::string m_strMetadata;
    std::unique_ptr<CAbcCompoundWriter> m_pProperties;
    std::unique_ptr<CAbcSchemaWriter> m_pSchema;
    std::vector<std::unique_ptr<CAbcObjectWriter>> m_apChildren;
    bool m_bClosed = false;
    std::uint64_t m_uGroup = 0;
    AbcHash::SHash128 m_hash;
};
