#pragma once

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

struct SSkinMesh;

// The CPU side of one render batch: the vertices and 32-bit indices of every skin mesh of one
// shader class and material appended in turn, with the counters and index lists the viewport
// draws from. Uploading and drawing belong to the viewport, which reads the lists from here.
class CTreeBuffer
{
public:
    enum class EPrimitive
    {
        Triangles,
        Quads,
        // Pairs of indices; a batch is of lines when m_bLines is set before its first skin.
        Lines,
    };

    // Indices into the buffer's vertices drawn on their own (selection, highlight, one node), with
    // the two counters the statistics read for them.
    struct SIndexList
    {
        std::vector<std::uint32_t> m_aIndices;
        std::int32_t m_nCount1 = 0;
        std::int32_t m_nCount2 = 0;

        void Clear();
    };

    CTreeBuffer(std::uint32_t uiIndexCapacity, std::uint32_t uiVertexCapacity);
    CTreeBuffer(const CTreeBuffer&) = delete;
    CTreeBuffer& operator=(const CTreeBuffer&) = delete;
    ~CTreeBuffer();

    // Appends the mesh's vertices (through SSkinMesh::ExportVertices with nId) and its quads when
    // the buffer draws quads, else its triangles, offset by the vertices already held. The mesh
    // then records its index and vertex ranges here and links to this buffer. A mesh whose indices
    // leave its vertices, or that would overflow 32-bit indices, is refused with a message, adds
    // nothing and is unlinked.
    bool CopySkin(SSkinMesh& mesh, std::int32_t nId, bool bExtrasToBinormal);
    // Empties geometry, counters and index lists; the storage is kept for the next fill.
    void Clear();
    // Appends the buffer's indices [uiFirst, uiEnd) to the list; false, appending nothing, when
    // the range is not inside the index list.
    bool CopyIndexRange(SIndexList& list, std::uint32_t uiFirst, std::uint32_t uiEnd) const;
    // Marks the geometry complete: the viewport uploads a finished buffer once.
    void Finish()
    {
        m_bFinished = true;
        ++m_uiRevision;
    }
    bool IsFinished() const { return m_bFinished; }
    // Counts the finished fills, and vertex values changed in place; a device copy of another
    // revision is stale.
    std::uint32_t GetRevision() const { return m_uiRevision; }
    void NoteVerticesChanged() { ++m_uiRevision; }

    std::uint32_t GetVertexCount() const { return std::uint32_t(m_aVertices.size()); }
    std::uint32_t GetIndexCount() const { return std::uint32_t(m_aIndices.size()); }
    bool HasGeometry() const { return !m_aVertices.empty() && !m_aIndices.empty(); }
    // Triangles or quads, by the primitive.
    std::uint32_t GetPrimitiveCount() const;
    // Of an index list drawn over this buffer.
    std::uint32_t GetPrimitiveCount(const SIndexList& list) const;
    EPrimitive GetPrimitive() const { return m_ePrimitive; }
    const std::vector<SMeshVertex>& GetVertices() const { return m_aVertices; }
    // Vertex values changed in place (the occlusion bake); NoteVerticesChanged afterwards.
    std::vector<SMeshVertex>& EditVertices() { return m_aVertices; }
    const std::vector<std::uint32_t>& GetIndices() const { return m_aIndices; }
    const SBox& GetBounds() const { return m_cBounds; }

    // A lighter triangle list over the same vertices, drawn in place of the full one while the
    // view navigates at low detail. It belongs to the fill it was made from: a refill or a change
    // of vertex values leaves it stale. An empty list made current says there is no lighter form.
    void SetLowDetailIndices(std::vector<std::uint32_t>&& aIndices);
    bool IsLowDetailCurrent() const { return m_bLowDetailMade && m_uiLowDetailRevision == m_uiRevision; }
    bool HasLowDetail() const { return IsLowDetailCurrent() && !m_aLowDetailIndices.empty(); }
    const std::vector<std::uint32_t>& GetLowDetailIndices() const { return m_aLowDetailIndices; }
    std::uint32_t GetLowDetailPrimitiveCount() const { return std::uint32_t(m_aLowDetailIndices.size() / 3); }

    // The buffer the mesh was last appended to, or null when that buffer has since been deleted,
    // emptied or refilled without the mesh. A mesh keeps its link after its batch is gone; this is
    // the only safe way to follow it.
    static CTreeBuffer* FindSource(const SSkinMesh& mesh);

    // Batch state, set by the generator that owns the batch.
    std::int32_t m_nShaderClass = 0;
    // Summed by the render statistics; their meaning belongs to the submitting node types.
    std::int32_t m_nCount1 = 0;
    std::int32_t m_nCount2 = 0;
    std::int32_t m_nCount3 = 0;
    // Handed back by picking.
    std::int32_t m_nValue = 0;
    // -1 when the batch is not pickable in the current pick pass.
    std::int32_t m_nPickId = -1;
    bool m_bLines = false;
    SIndexList m_selection;
    SIndexList m_highlight;
    SIndexList m_singleNode;

    // What the viewport keeps of this buffer on the graphics card; it goes with the buffer.
    class IDeviceCopy
    {
    public:
        virtual ~IDeviceCopy() = default;
    };
    std::unique_ptr<IDeviceCopy> m_pDeviceCopy;

private:
    std::vector<SMeshVertex> m_aVertices;
    std::vector<std::uint32_t> m_aIndices;
    EPrimitive m_ePrimitive = EPrimitive::Triangles;
    // The primitive is taken from the first mesh after a clear.
    bool m_bPrimitiveChosen = false;
    bool m_bFinished = false;
    std::uint32_t m_uiRevision = 0;
    std::vector<std::uint32_t> m_aLowDetailIndices;
    std::uint32_t m_uiLowDetailRevision = 0;
    bool m_bLowDetailMade = false;
    SBox m_cBounds;
    // Meshes appended since the last clear; compared, never followed.
    std::unordered_set<const SSkinMesh*> m_setSkins;
};
