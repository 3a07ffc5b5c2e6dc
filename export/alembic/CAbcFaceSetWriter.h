#pragma once

#include "export/alembic/CAbcSchemaWriter.h"

#include <cstddef>
#include <cstdint>

class CAbcPropertyWriter;

// A named set of a mesh's faces, a child object of the mesh.
class CAbcFaceSetWriter : public CAbcSchemaWriter
{
public:
    static CAbcFaceSetWriter& Create(CAbcObjectWriter& mesh, const std::string& strName, std::uint32_t uTimeSampling);
    CAbcFaceSetWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling);

    void SetFaces(const std::int32_t* pFaces, std::size_t uFaces);
    std::uint32_t GetSampleCount() const;

private:
    CAbcPropertyWriter& m_bounds;
    CAbcPropertyWriter& m_faces;
};
