/*
 * Common base of the typed writers: it adds the schema compound to an object and builds the
 * metadata strings that identify the schema.
 */
#include "export/alembic/CAbcSchemaWriter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcObjectWriter.h"

CAbcSchemaWriter::CAbcSchemaWriter(CAbcObjectWriter& object, const std::string& strCompound,
                                   const std::string& strMetadata, std::uint32_t uTimeSampling)
    : m_object(object), m_schema(object.GetProperties().AddCompound(strCompound, strMetadata)),
      m_uTimeSampling(uTimeSampling)
{
}

CAbcCompoundWriter& CAbcSchemaWriter::GetArbGeomParams()
{
    // Looked up first so that repeated calls return the same compound instead of adding a second
    // one.
    if (CAbcCompoundWriter* pParams = m_schema.FindCompound(".arbGeomParams"))
        return *pParams;
    return m_schema.AddCompound(".arbGeomParams", "");
}

// For AbcGeom_Xform_v3 with .xform and no geometry this gives
// schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Xform_v3:.xform.
std::string CAbcSchemaWriter::ObjectMetadata(const std::string& strTitle, const std::string& strCompound,
                                             bool bGeometry)
{
    std::string str = "schema=" + strTitle;
    if (bGeometry)
        str += ";schemaBaseType=AbcGeom_GeomBase_v1";
    return str + ";schemaObjTitle=" + strTitle + ":" + strCompound;
}
