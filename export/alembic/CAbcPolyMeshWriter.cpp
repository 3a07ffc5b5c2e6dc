/*
 * Writes a polygon mesh object frame by frame, from one struct per sample. Bounds, positions and
 * topology are properties made in the constructor, while velocities, texture coordinates and
 * normals are made only if the first sample brings them. In later samples missing topology or
 * parameters repeat their previous values, but velocities must come every time once begun. Every
 * property thus gains one sample per successful SetSample call.
 */
#include "export/alembic/CAbcPolyMeshWriter.h"

#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/SAbcGeomBounds.h"
#include "export/alembic/CAbcGeomParamWriter.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"

namespace
{
const char* const kpPolyMeshTitle = "AbcGeom_PolyMesh_v1";
} // namespace

CAbcPolyMeshWriter& CAbcPolyMeshWriter::Create(CAbcObjectWriter& parent, const std::string& strName,
                                               std::uint32_t uTimeSampling)
{
    return CreateObject<CAbcPolyMeshWriter>(parent, strName, ObjectMetadata(kpPolyMeshTitle, ".geom", true),
                                            uTimeSampling);
}

CAbcPolyMeshWriter::CAbcPolyMeshWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling)
    : CAbcSchemaWriter(object, ".geom",
                       std::string("schema=") + kpPolyMeshTitle + ";schemaBaseType=AbcGeom_GeomBase_v1", uTimeSampling),
      m_bounds(m_schema.AddScalar(".selfBnds", EAbcPod::Float64, 6, "interpretation=box", uTimeSampling)),
      m_positions(m_schema.AddArray("P", EAbcPod::Float32, 3, "geoScope=vtx;interpretation=point", uTimeSampling)),
      m_faceIndices(m_schema.AddArray(".faceIndices", EAbcPod::Int32, 1, "", uTimeSampling)),
      m_faceCounts(m_schema.AddArray(".faceCounts", EAbcPod::Int32, 1, "", uTimeSampling))
{
}

// Defined here because the unique_ptr members need the complete CAbcGeomParamWriter to delete it,
// and the header only declares that class.
CAbcPolyMeshWriter::~CAbcPolyMeshWriter() = default;

void CAbcPolyMeshWriter::SetSample(const SSample& sample)
{
    // The face counts alone decide this: face indices passed without counts are ignored.
    const bool bTopology = sample.m_pFaceCounts != nullptr;
    // There is nothing to repeat yet, so the first sample has to bring the faces.
    if (m_uSamples == 0 && !bTopology)
        throw CAbcError("The mesh [" + m_object.GetFullName() + "] needs faces in its first sample");
    const SAbcGeomBounds bounds(sample.m_pPositions, sample.m_uPoints);
    m_bounds.SetSample(bounds.m_adBox, 1);
    m_positions.SetSample(sample.m_pPositions, sample.m_uPoints);
    if (bTopology)
    {
        m_faceIndices.SetSample(sample.m_pFaceIndices, sample.m_uFaceIndices);
        m_faceCounts.SetSample(sample.m_pFaceCounts, sample.m_uFaces);
    }
    else
    {
        m_faceIndices.SetFromPrevious();
        m_faceCounts.SetFromPrevious();
    }
    if (sample.m_pVelocities != nullptr && m_pVelocities == nullptr)
    {
        // A property added now would start at this sample and have fewer samples than the
        // positions, so its values would belong to the wrong frames.
        if (m_uSamples > 0)
            throw CAbcError("The mesh [" + m_object.GetFullName() + "] got velocities after its first sample");
        m_pVelocities = &m_schema.AddArray(".velocities", EAbcPod::Float32, 3, "interpretation=vector",
                                           m_uTimeSampling);
    }
    if (m_pVelocities != nullptr)
    {
        if (sample.m_pVelocities == nullptr)
            throw CAbcError("The mesh [" + m_object.GetFullName() + "] lost its velocities");
        // One velocity per point, hence the point count of the positions.
        m_pVelocities->SetSample(sample.m_pVelocities, sample.m_uPoints);
    }
    // Handles one optional parameter: it is created on the first sample if set, and afterwards
    // written or repeated. Without it in the first sample, pParam stays null and later unset
    // samples return early.
    auto SetParam = [&](std::unique_ptr<CAbcGeomParamWriter>& pParam, const SAbcParamSample& param,
                        const char* pName, int nExtent, const char* pInterpretation)
    {
        if (param.IsSet() && pParam == nullptr)
        {
            if (m_uSamples > 0)
                throw CAbcError("The mesh [" + m_object.GetFullName() + "] got " + pName + " after its first sample");
            pParam = std::make_unique<CAbcGeomParamWriter>(m_schema, pName, EAbcPod::Float32, nExtent,
                                                           pInterpretation, param.m_pScope, param.m_bIndexed,
                                                           m_uTimeSampling);
        }
        if (pParam == nullptr)
            return;
        if (param.IsSet() && param.m_bIndexed)
            pParam->SetIndexed(param.m_pValues, param.m_uValues, param.m_pIndices, param.m_uIndices);
        else if (param.IsSet())
            pParam->Set(param.m_pValues, param.m_uValues);
        else
            pParam->SetFromPrevious();
    };
    SetParam(m_pUVs, sample.m_uvs, "uv", 2, "vector");
    SetParam(m_pNormals, sample.m_normals, "N", 3, "normal");
    // Raised last, because the checks above read it as the number of samples before this one.
    ++m_uSamples;
}
