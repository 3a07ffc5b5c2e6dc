/*
 * Declares the mesh writer and the struct that carries one frame of input through plain pointers,
 * which own nothing.
 */
#pragma once

#include "export/alembic/CAbcSchemaWriter.h"
#include "export/alembic/SAbcParamSample.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CAbcGeomParamWriter;
class CAbcPropertyWriter;

// A polygon mesh object. A sample without topology repeats the previous topology, normals and
// texture coordinates (points that move, faces that stay).
class CAbcPolyMeshWriter : public CAbcSchemaWriter
{
public:
    struct SSample
    {
        const float* m_pPositions = nullptr;
        std::size_t m_uPoints = 0;
        // Optional, three floats per point. Null is accepted only as long as the mesh has no
        // velocities.
        const float* m_pVelocities = nullptr;
        const std::int32_t* m_pFaceIndices = nullptr;
        std::size_t m_uFaceIndices = 0;
        // Vertices per face; null repeats the previous topology, so it must be set in the first
        // sample.
        const std::int32_t* m_pFaceCounts = nullptr;
        std::size_t m_uFaces = 0;
        SAbcParamSample m_normals;
        SAbcParamSample m_uvs;
    };

    static CAbcPolyMeshWriter& Create(CAbcObjectWriter& parent, const std::string& strName,
                                      std::uint32_t uTimeSampling);
    CAbcPolyMeshWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling);
    ~CAbcPolyMeshWriter() override;

    void SetSample(const SSample& sample);
    std::uint32_t GetSampleCount() const { return m_uSamples; }

private:
    CAbcPropertyWriter& m_bounds;
    CAbcPropertyWriter& m_positions;
    CAbcPropertyWriter& m_faceIndices;
    CAbcPropertyWriter& m_faceCounts;
    // Null until a first sample with velocities arrives; it then stays set and makes velocities
    // mandatory.
    CAbcPropertyWriter* m_pVelocities = nullptr;
    std::unique_ptr<CAbcGeomParamWriter> m_pUVs;
    std::unique_ptr<CAbcGeomParamWriter> m_pNormals;
    // Completed samples; zero marks the one call in which optional properties may still be
    // created.
    std::uint32_t m_uSamples = 0;
};
