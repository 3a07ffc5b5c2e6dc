#pragma once

#include <cstdint>
#include <string>

class CAbcCompoundWriter;
class CAbcObjectWriter;

// The typed layer over one archive object: its schema compound and geometry parameters. The
// object owns its schema writer and lets it finish before the object closes.
class CAbcSchemaWriter
{
public:
    CAbcSchemaWriter(CAbcObjectWriter& object, const std::string& strCompound, const std::string& strMetadata,
                     std::uint32_t uTimeSampling);
    virtual ~CAbcSchemaWriter() = default;
    CAbcSchemaWriter(const CAbcSchemaWriter&) = delete;
    CAbcSchemaWriter& operator=(const CAbcSchemaWriter&) = delete;

    // Properties whose content is known only at the end (a schema's summaries).
    virtual void Finish() {}

    CAbcObjectWriter& GetObject() { return m_object; }
    CAbcCompoundWriter& GetSchemaProperties() { return m_schema; }
    // Made on first request.
    CAbcCompoundWriter& GetArbGeomParams();
    std::uint32_t GetTimeSampling() const { return m_uTimeSampling; }

    // The object metadata of a schema; geometry schemas name their base type.
    static std::string ObjectMetadata(const std::string& strTitle, const std::string& strCompound, bool bGeometry);

protected:
    CAbcObjectWriter& m_object;
    CAbcCompoundWriter& m_schema;
    std::uint32_t m_uTimeSampling;
};
