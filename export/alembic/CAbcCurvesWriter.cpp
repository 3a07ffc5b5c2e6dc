/*
 * Writes curves as a schema with bounds, points, vertex counts, a basis-and-type record and
 * optional widths. Create makes the child object, and the constructor adds the four fixed
 * properties to the schema compound. SetSample then gives each of them one sample per call, while
 * the width parameter is added only if the first sample brings widths.
 */
#include "export/alembic/CAbcCurvesWriter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcGeomParamWriter.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"
#include "export/alembic/SAbcGeomBounds.h"

namespace
{
// Used in the metadata of both the object and its schema compound, so the two name the same
// schema.
const char* const kpCurvesTitle = "AbcGeom_Curve_v2";
} // namespace

CAbcCurvesWriter& CAbcCurvesWriter::Create(CAbcObjectWriter& parent, const std::string& strName,
                                           std::uint32_t uTimeSampling)
{
    return CreateObject<CAbcCurvesWriter>(parent, strName, ObjectMetadata(kpCurvesTitle, ".geom", true), uTimeSampling);
}

CAbcCurvesWriter::CAbcCurvesWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling)
    : CAbcSchemaWriter(object, ".geom",
                       std::string("schema=") + kpCurvesTitle + ";schemaBaseType=AbcGeom_GeomBase_v1", uTimeSampling),
      m_bounds(m_schema.AddScalar(".selfBnds", EAbcPod::Float64, 6, "interpretation=box", uTimeSampling)),
      m_positions(m_schema.AddArray("P", EAbcPod::Float32, 3, "geoScope=vtx;interpretation=point", uTimeSampling)),
      m_counts(m_schema.AddArray("nVertices", EAbcPod::Int32, 1, "", uTimeSampling)),
      m_basisAndType(m_schema.AddScalar("curveBasisAndType", EAbcPod::UInt8, 4, "", uTimeSampling))
{
}

// Defined where CAbcGeomParamWriter is complete, as deleting m_pWidths requires.
CAbcCurvesWriter::~CAbcCurvesWriter() = default;

void CAbcCurvesWriter::SetSample(const SSample& sample)
{
    const SAbcGeomBounds bounds(sample.m_pPositions, sample.m_uPoints);
    m_bounds.SetSample(bounds.m_adBox, 1);
    m_positions.SetSample(sample.m_pPositions, sample.m_uPoints);
    m_counts.SetSample(sample.m_pCounts, sample.m_uCurves);
    // The basis fills both of the last two bytes. A linear, open curve set with basis 0 gives {1,
    // 0, 0, 0}.
    const std::uint8_t auBasisAndType[4] = {sample.m_uType, std::uint8_t(sample.m_bPeriodic ? 1 : 0),
                                            sample.m_uBasis, sample.m_uBasis};
    m_basisAndType.SetSample(auBasisAndType, 1);
    if (sample.m_pWidths != nullptr && m_pWidths == nullptr)
    {
        // A width property added later would have fewer samples than the positions, so its samples
        // would no longer line up with theirs.
        if (m_uSamples > 0)
            throw CAbcError("The curves [" + m_object.GetFullName() + "] got widths after their first sample");
        m_pWidths = std::make_unique<CAbcGeomParamWriter>(m_schema, "width", EAbcPod::Float32, 1, "", "vtx", false,
                                                          m_uTimeSampling);
    }
    if (m_pWidths != nullptr)
    {
        // Once widths exist, a sample without them repeats the last ones, which keeps the sample
        // counts equal.
        if (sample.m_pWidths == nullptr)
            m_pWidths->SetFromPrevious();
        else
            m_pWidths->Set(sample.m_pWidths, sample.m_uWidths);
    }
    ++m_uSamples;
}
