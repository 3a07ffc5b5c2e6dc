#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ZelGeometryBufferDef;

// The framework's OpenGL vertex store: an interleaved layout (position, colour, normal, generic
// attributes 8 to 15), an index list and the buffer object holding the uploaded vertices.
class ZelGeometryBuffer
{
public:
    // Parts of the interleaved vertex whose byte offsets the layout records.
    enum EPart
    {
        PartPosition = 0,
        PartColor = 1,
        PartNormal = 2,
        // Generic attribute 8 + k is part PartGeneric + k.
        PartGeneric = 3,
    };

    ZelGeometryBuffer();
    ZelGeometryBuffer(const ZelGeometryBuffer&) = delete;
    ZelGeometryBuffer& operator=(const ZelGeometryBuffer&) = delete;
    virtual ~ZelGeometryBuffer();

    virtual void FinishVertices() = 0;
    virtual int GetVertexCount() = 0;
    virtual bool Draw(int nKind);

    // Position floats per vertex, 3 or 4.
    void SetCoordinatesPerVertex(int nCoordinates);
    int GetCoordinatesPerVertex() const;
    // Components of generic attribute nAttribute (8 to 15); 0 leaves it out.
    void SetAttributeComponents(int nAttribute, int nComponents);
    int GetAttributeComponents(int nAttribute) const;
    std::vector<std::uint32_t>& Indices();
    // Of the last layout built; -1 before one, or for an absent part.
    int GetStride() const;
    int GetOffset(int nPart) const;
    std::uint32_t GetVertexBufferName() const;

protected:
    ZelGeometryBufferDef& Def() const { return *m_pDef; }

private:
    std::unique_ptr<ZelGeometryBufferDef> m_pDef;
};
