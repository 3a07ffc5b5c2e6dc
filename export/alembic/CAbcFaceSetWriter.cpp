/*
 * Writes a face set as a child object of a mesh, with a bounds property and an array of face
 * numbers. Create builds the object and its schema, and each SetFaces call adds one sample to both
 * properties.
 */
#include "export/alembic/CAbcFaceSetWriter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"
#include "export/alembic/SAbcGeomBounds.h"

#include <memory>

namespace
{
// Shared by the object's metadata and the schema compound's metadata, which must name the same
// schema.
const char* const kpFaceSetTitle = "AbcGeom_FaceSet_v1";
} // namespace

CAbcFaceSetWriter& CAbcFaceSetWriter::Create(CAbcObjectWriter& mesh, const std::string& strName,
                                             std::uint32_t uTimeSampling)
{
    return CreateObject<CAbcFaceSetWriter>(mesh, strName, ObjectMetadata(kpFaceSetTitle, ".faceset", true),
                                           uTimeSampling);
}

CAbcFaceSetWriter::CAbcFaceSetWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling)
    : CAbcSchemaWriter(object, ".faceset",
                       std::string("schema=") + kpFaceSetTitle + ";schemaBaseType=AbcGeom_GeomBase_v1", uTimeSampling),
      m_bounds(m_schema.AddScalar(".selfBnds", EAbcPod::Float64, 6, "interpretation=box", uTimeSampling)),
      m_faces(m_schema.AddArray(".faces", EAbcPod::Int32, 1, "", uTimeSampling))
{
}

void CAbcFaceSetWriter::SetFaces(const std::int32_t* pFaces, std::size_t uFaces)
{
    // No points are passed in here, so the box for zero points is stored; it keeps the bounds at
    // one sample per faces sample.
    const SAbcGeomBounds empty(nullptr, 0);
    m_bounds.SetSample(empty.m_adBox, 1);
    m_faces.SetSample(pFaces, uFaces);
}

// The faces property does the counting; SetFaces is what keeps the bounds at the same number.
std::uint32_t CAbcFaceSetWriter::GetSampleCount() const
{
    return m_faces.GetSampleCount();
}
