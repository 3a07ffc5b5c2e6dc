#pragma once

#include "export/alembic/CAbcObjectWriter.h"

#include <cstdint>
#include <memory>
#include <string>

class CAbcCompoundWriter;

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
    // A child object of the parent holding a new schema writer of the given type.
    template <typename TSchema>
    static TSchema& CreateObject(CAbcObjectWriter& parent, const std::string& strName, const std::string& strMetadata,
                                 std::uint32_t uTimeSampling)
    {
        CAbcObjectWriter& object = parent.AddChild(strName, strMetadata);
        auto pSchema = std::make_unique<TSchema>(object, uTimeSampling);
        TSchema& schema = *pSchema;
        object.SetSchema(std::move(pSchema));
        return schema;
    }

    CAbcObjectWriter& m_object;
    CAbcCompoundWriter& m_schema;
    std::uint32_t m_uTimeSampling;
};
