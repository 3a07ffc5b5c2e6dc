/*
 * Writes a points object: Create adds the child object with its schema, and each SetSample call
 * stores positions, ids and the box around the positions as one sample. The three properties are
 * made in the constructor with the same time sampling, and SetSample feeds all of them, so their
 * sample counts stay equal.
 */
#include "export/alembic/CAbcPointsWriter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"
#include "export/alembic/SAbcGeomBounds.h"

#include <memory>

namespace
{
const char* const kpPointsTitle = "AbcGeom_Points_v1";
} // namespace

CAbcPointsWriter& CAbcPointsWriter::Create(CAbcObjectWriter& parent, const std::string& strName,
                                           std::uint32_t uTimeSampling)
{
    return CreateObject<CAbcPointsWriter>(parent, strName, ObjectMetadata(kpPointsTitle, ".geom", true), uTimeSampling);
}

CAbcPointsWriter::CAbcPointsWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling)
    : CAbcSchemaWriter(object, ".geom",
                       std::string("schema=") + kpPointsTitle + ";schemaBaseType=AbcGeom_GeomBase_v1", uTimeSampling),
      m_bounds(m_schema.AddScalar(".selfBnds", EAbcPod::Float64, 6, "interpretation=box", uTimeSampling)),
      m_positions(m_schema.AddArray("P", EAbcPod::Float32, 3, "geoScope=var;interpretation=point", uTimeSampling)),
      m_ids(m_schema.AddArray(".pointIds", EAbcPod::UInt64, 1, "geoScope=var", uTimeSampling))
{
}

void CAbcPointsWriter::SetSample(const float* pPositions, const std::uint64_t* pIds, std::size_t uPoints)
{
    const SAbcGeomBounds bounds(pPositions, uPoints);
    // The box is a scalar of extent 6, so its six doubles count as one element, while 5 points are
    // 5 elements of three floats each.
    m_bounds.SetSample(bounds.m_adBox, 1);
    m_positions.SetSample(pPositions, uPoints);
    m_ids.SetSample(pIds, uPoints);
}
