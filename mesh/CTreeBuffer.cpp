/*
 * Gathers the geometry of many skin meshes into one shared vertex list and one index list of a
 * single primitive size. CopySkin checks a mesh, appends it and records on the mesh which ranges
 * it received, while the buffer remembers the mesh in m_setSkins. FindSource goes the other way,
 * from a mesh back to its buffer, and trusts the link only when the registry of live buffers, that
 * set and the ranges agree. Constructor and destructor keep the registry current under its mutex.
 */
#include "mesh/CTreeBuffer.h"

#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace
{
// Every live buffer, so that a mesh's link can be checked before it is followed: batches are
// deleted when render rows change, while the meshes that were appended to them live on.
std::mutex g_registryMutex;
std::unordered_set<const CTreeBuffer*> g_setLiveBuffers;

// The reason completes a sentence that starts with "skin mesh", so it must begin with a verb.
void ReportRefusedSkin(const char* pReason)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - CTreeBuffer::CopySkin] skin mesh %s\n",
                            pReason);
}

// Resets the mesh's side only: a buffer that held the mesh keeps it in m_setSkins, but FindSource
// stops at the null source pointer.
void Unlink(SSkinMesh& mesh)
{
    mesh.m_pRenderBuffer = nullptr;
    mesh.m_pSourceBuffer = nullptr;
    mesh.m_uiBufferIndexStart = 0;
    mesh.m_uiBufferIndexEnd = 0;
    mesh.m_uiBufferVertexStart = 0;
    mesh.m_uiBufferVertexEnd = 0;
}
} // namespace

void CTreeBuffer::SIndexList::Clear()
{
    m_aIndices.clear();
    m_nCount1 = 0;
    m_nCount2 = 0;
}

// The capacities only reserve storage. Both lists start empty and may grow past them.
CTreeBuffer::CTreeBuffer(std::uint32_t uiIndexCapacity, std::uint32_t uiVertexCapacity)
{
    m_aIndices.reserve(uiIndexCapacity);
    m_aVertices.reserve(uiVertexCapacity);
    const std::lock_guard<std::mutex> lock(g_registryMutex);
    g_setLiveBuffers.insert(this);
}

CTreeBuffer::~CTreeBuffer()
{
    const std::lock_guard<std::mutex> lock(g_registryMutex);
    g_setLiveBuffers.erase(this);
}

// Returns false with the mesh unlinked and the buffer's lists as they were, since every check
// comes before the first change to the buffer. Copying a mesh again appends a second copy, and the
// mesh then records only the newer ranges.
bool CTreeBuffer::CopySkin(SSkinMesh& mesh, std::int32_t nId, bool bExtrasToBinormal)
{
    const bool bMeshQuads = mesh.m_pQuadIndices != nullptr && mesh.m_uiNumQuadIndices > 0;
    const bool bMeshTriangles = mesh.m_pIndices != nullptr && mesh.m_uiNumIndices > 0;
    Unlink(mesh);
    if (mesh.m_uiNumVertices == 0 || (!bMeshQuads && !bMeshTriangles) || mesh.m_pVertices == nullptr)
        return false;

    // Line mode overrides everything, then the kind fixed by the first accepted mesh. Without
    // either, a mesh that has both lists makes this a quad buffer.
    const EPrimitive ePrimitive = m_bLines            ? EPrimitive::Lines
                                  : m_bPrimitiveChosen ? m_ePrimitive
                                  : (bMeshQuads ? EPrimitive::Quads : EPrimitive::Triangles);
    // A mesh of the other kind still joins: quads split into two triangles, and a triangle becomes
    // a quad with its last corner doubled, so the index list never mixes primitive sizes. Line
    // meshes keep their index pairs in the triangle list.
    const bool bLines = ePrimitive == EPrimitive::Lines;
    // The list matching the buffer's kind wins, and the other is the fallback: a triangle buffer
    // reads quads only from a mesh without triangles.
    const bool bUseQuads = !bLines && (ePrimitive == EPrimitive::Quads ? bMeshQuads : !bMeshTriangles);
    const std::uint32_t* pSource = bUseQuads ? mesh.m_pQuadIndices : mesh.m_pIndices;
    const std::uint32_t uiSourceCount = bUseQuads ? mesh.m_uiNumQuadIndices : mesh.m_uiNumIndices;
    const std::uint32_t uiSourceCorners = bLines ? 2 : bUseQuads ? 4 : 3;
    if (bLines && !bMeshTriangles)
        return false;
    if (uiSourceCount % uiSourceCorners != 0)
    {
        ReportRefusedSkin("has an index list that ends inside a primitive");
        return false;
    }
    // Checked before anything is appended, so each index plus the vertex base stays inside the
    // vertex list once it has grown.
    for (std::uint32_t i = 0; i < uiSourceCount; ++i)
    {
        if (pSource[i] >= mesh.m_uiNumVertices)
        {
            ReportRefusedSkin("has an index beyond its vertices");
            return false;
        }
    }

    // Eight quad indices are 2 primitives and become 12 triangle indices; six triangle indices are
    // also 2 primitives and become 8 quad indices.
    const std::uint64_t uiPrimitives = uiSourceCount / uiSourceCorners;
    std::uint64_t uiAddedIndices = uiSourceCount;
    if (ePrimitive == EPrimitive::Quads && !bUseQuads)
        uiAddedIndices = uiPrimitives * 4;
    else if (ePrimitive == EPrimitive::Triangles && bUseQuads)
        uiAddedIndices = uiPrimitives * 6;
    // The sums are taken in 64 bits, so they cannot wrap before the comparison, and the narrowing
    // casts below lose nothing.
    constexpr std::uint64_t kuiMax = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t uiVertexBase = m_aVertices.size();
    if (uiVertexBase + mesh.m_uiNumVertices > kuiMax || m_aIndices.size() + uiAddedIndices > kuiMax)
    {
        ReportRefusedSkin("does not fit the 32-bit indices of its render buffer");
        return false;
    }

    m_ePrimitive = ePrimitive;
    m_bPrimitiveChosen = true;
    m_bFinished = false;
    const std::uint32_t uiBase = std::uint32_t(uiVertexBase);
    const std::uint32_t uiIndexStart = std::uint32_t(m_aIndices.size());
    // Grown geometrically: reserving the exact size would copy the whole list for every skin added.
    if (m_aIndices.capacity() < m_aIndices.size() + size_t(uiAddedIndices))
        m_aIndices.reserve(std::max(m_aIndices.capacity() * 2, m_aIndices.size() + size_t(uiAddedIndices)));
    for (std::uint64_t p = 0; p < uiPrimitives; ++p)
    {
        const std::uint32_t* pCorners = pSource + p * uiSourceCorners;
        if (ePrimitive == EPrimitive::Quads && !bUseQuads)
        {
            m_aIndices.insert(m_aIndices.end(), {uiBase + pCorners[0], uiBase + pCorners[1], uiBase + pCorners[2],
                                                 uiBase + pCorners[2]});
        }
        else if (ePrimitive == EPrimitive::Triangles && bUseQuads)
        {
            // With base 100, quad 0 1 2 3 becomes 100 101 102 and 100 102 103: both halves share
            // the first-to-third diagonal and keep the winding.
            m_aIndices.insert(m_aIndices.end(), {uiBase + pCorners[0], uiBase + pCorners[1], uiBase + pCorners[2],
                                                 uiBase + pCorners[0], uiBase + pCorners[2], uiBase + pCorners[3]});
        }
        else
        {
            for (std::uint32_t c = 0; c < uiSourceCorners; ++c)
                m_aIndices.push_back(uiBase + pCorners[c]);
        }
    }

    // The resize comes first because it may move the storage; the pointer passed on must be taken
    // afterwards.
    m_aVertices.resize(size_t(uiVertexBase) + mesh.m_uiNumVertices);
    mesh.ExportVertices(m_aVertices.data() + uiVertexBase, m_cBounds, nId, bExtrasToBinormal);
    // A mesh that keeps no bounds of its own still bounds the batch, which views cull by.
    if (!mesh.m_cBounds.IsValid())
        for (std::uint32_t v = 0; v < mesh.m_uiNumVertices; ++v)
            m_cBounds.AddPoint(m_aVertices[std::size_t(uiVertexBase) + v].m_vecPosition);

    // Both ranges are half-open: the end is one past the mesh's last entry, the form
    // CopyIndexRange takes.
    mesh.m_uiBufferIndexStart = uiIndexStart;
    mesh.m_uiBufferIndexEnd = std::uint32_t(m_aIndices.size());
    mesh.m_uiBufferVertexStart = uiBase;
    mesh.m_uiBufferVertexEnd = std::uint32_t(m_aVertices.size());
    mesh.m_pRenderBuffer = this;
    mesh.m_pSourceBuffer = this;
    m_setSkins.insert(&mesh);
    return true;
}

// Meshes copied earlier keep their pointers here, but FindSource rejects them once m_setSkins is
// empty. Line mode is dropped too, so it must be set again before line meshes are added.
void CTreeBuffer::Clear()
{
    m_aVertices.clear();
    m_aIndices.clear();
    m_bPrimitiveChosen = false;
    m_ePrimitive = EPrimitive::Triangles;
    m_bFinished = false;
    m_cBounds.Reset();
    m_setSkins.clear();
    m_nCount1 = 0;
    m_nCount2 = 0;
    m_nCount3 = 0;
    m_nValue = 0;
    m_nPickId = -1;
    m_bLines = false;
    m_selection.Clear();
    m_highlight.Clear();
    m_singleNode.Clear();
    m_aLowDetailIndices.clear();
    m_bLowDetailMade = false;
}

void CTreeBuffer::SetLowDetailIndices(std::vector<std::uint32_t>&& aIndices)
{
    m_aLowDetailIndices = std::move(aIndices);
    // Stamps the list with the revision it was made for, so a later change of m_uiRevision shows.
    m_uiLowDetailRevision = m_uiRevision;
    m_bLowDetailMade = true;
}

// Appends to what the list already holds. An empty range succeeds and adds nothing; a reversed or
// overlong one leaves the list alone.
bool CTreeBuffer::CopyIndexRange(SIndexList& list, std::uint32_t uiFirst, std::uint32_t uiEnd) const
{
    if (uiFirst > uiEnd || uiEnd > m_aIndices.size())
        return false;
    list.m_aIndices.insert(list.m_aIndices.end(), m_aIndices.begin() + uiFirst, m_aIndices.begin() + uiEnd);
    return true;
}

// Twelve indices count as 3 quads, 4 triangles or 6 lines.
std::uint32_t CTreeBuffer::GetPrimitiveCount() const
{
    return GetIndexCount() / (m_ePrimitive == EPrimitive::Quads ? 4u : m_ePrimitive == EPrimitive::Lines ? 2u : 3u);
}

std::uint32_t CTreeBuffer::GetPrimitiveCount(const SIndexList& list) const
{
    // The list is measured by this buffer's primitive kind, so it should hold indices taken from
    // this buffer.
    return std::uint32_t(list.m_aIndices.size()) / (m_ePrimitive == EPrimitive::Quads ? 4u : m_ePrimitive == EPrimitive::Lines ? 2u : 3u);
}

CTreeBuffer* CTreeBuffer::FindSource(const SSkinMesh& mesh)
{
    CTreeBuffer* pBuffer = mesh.m_pSourceBuffer;
    if (pBuffer == nullptr)
        return nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_registryMutex);
        // Compares the address without reading through it, so a link to a deleted buffer can be
        // tested.
        if (g_setLiveBuffers.count(pBuffer) == 0)
            return nullptr;
    }
    // Another buffer may have been made at the address of the deleted one: it must hold this mesh
    // with the ranges the mesh recorded.
    if (pBuffer->m_setSkins.count(&mesh) == 0 || mesh.m_uiBufferVertexEnd > pBuffer->GetVertexCount() ||
        mesh.m_uiBufferIndexEnd > pBuffer->GetIndexCount())
        return nullptr;
    return pBuffer;
}
