/*
 * Stores and edits a triangle mesh: one raw block holds the vertices followed by their extra
 * records, and two separate lists hold the triangle and optional quad indices. Storage grows to
 * the exact size asked for and is otherwise reused, so a capacity can exceed its count. Resizing
 * may drop the old contents, so callers resize first and write afterwards. Edits change the arrays
 * in place, staged occlusion is copied into the extra records, and the export writes the vertices
 * out with anchor, pick index and the occlusion's fourth value filled in.
 */
#include "mesh/SSkinMesh.h"

#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinTriangleTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

// The vertex block is one raw allocation copied with memcpy.
static_assert(std::is_trivially_copyable_v<SMeshVertex> && std::is_trivially_destructible_v<SMeshVertex>);
static_assert(std::is_trivially_copyable_v<SMeshVertexExtra> && std::is_trivially_destructible_v<SMeshVertexExtra>);

namespace
{

// Below this many vertices a parallel loop costs more than it saves.
constexpr int knParallelVertices = 2048;
// Loops that only copy a few words per item pay for a parallel region from this many items on.
constexpr int knParallelCopies = 16384;

constexpr std::array<float, 4> kafDefaultOcclusion = {0.0f, 0.0f, 0.0f, 1.0f};

void SetOcclusion(SMeshVertexExtra& sExtra, const std::array<float, 4>& afRecord)
{
    std::copy(afRecord.begin(), afRecord.end(), sExtra.m_vAmbientOcclusion);
}

bool HasNaN(const SVector3& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// Index list storage: a capacity below n is replaced by exactly n places, the first nKeep entries
// copied over.
void GrowIndexList(std::uint32_t*& pList, std::uint32_t& uiMax, std::uint32_t n, std::uint32_t nKeep)
{
    // Entries past nKeep are zero only after a reallocation; a list that already fits keeps its
    // old values. nKeep must not exceed the entries pList holds.
    if (uiMax >= n)
        return;
    std::uint32_t* pNew = new std::uint32_t[n]();
    if (nKeep > 0)
        std::memcpy(pNew, pList, size_t(nKeep) * sizeof(std::uint32_t));
    delete[] pList;
    pList = pNew;
    uiMax = n;
}

void ReleaseIndexList(std::uint32_t*& pList, std::uint32_t& uiCount, std::uint32_t& uiMax)
{
    delete[] pList;
    pList = nullptr;
    uiCount = 0;
    uiMax = 0;
}

// Copies a source list into a destination by the sizing rule, or releases it when the source has none.
void CopyIndexList(std::uint32_t*& pList, std::uint32_t& uiCount, std::uint32_t& uiMax, const std::uint32_t* pSource,
                   std::uint32_t uiSourceCount)
{
    if (uiSourceCount == 0 || pSource == nullptr)
    {
        ReleaseIndexList(pList, uiCount, uiMax);
        return;
    }
    GrowIndexList(pList, uiMax, uiSourceCount, 0);
    std::memcpy(pList, pSource, size_t(uiSourceCount) * sizeof(std::uint32_t));
    uiCount = uiSourceCount;
}

// Exchanging two corners reverses the winding: (0, 1, 2) becomes (0, 2, 1). A trailing group of
// fewer than three is left alone.
void SwapSecondAndThird(std::uint32_t* pIndices, std::uint32_t uiCount)
{
    for (std::uint32_t i = 0; i + 2 < uiCount; i += 3)
        std::swap(pIndices[i + 1], pIndices[i + 2]);
}

// Reverses a quad around its first corner: (0, 1, 2, 3) becomes (0, 3, 2, 1). The diagonal 0-2
// stays the same, so the quads still match triangles split along it by SetQuadIndices and flipped
// by SwapSecondAndThird.
void SwapSecondAndFourth(std::uint32_t* pQuads, std::uint32_t uiCount)
{
    for (std::uint32_t i = 0; i + 3 < uiCount; i += 4)
        std::swap(pQuads[i + 1], pQuads[i + 3]);
}

// UnpackFlags must test the same bit positions. With only m_bOwnerFlag2 and m_bAnchorValid set,
// the byte is 4 + 16 = 20.
std::uint8_t PackFlags(const SSkinMesh& c)
{
    return std::uint8_t(c.m_bHasWindExtra | c.m_bOwnerFlag1 << 1 | c.m_bOwnerFlag2 << 2 | c.m_bStripParity << 3 |
                        c.m_bAnchorValid << 4 | c.m_bExportRelative << 5 | c.m_bVertexPivots << 6);
}

void UnpackFlags(SSkinMesh& c, std::uint8_t uiFlags)
{
    c.m_bHasWindExtra = (uiFlags & 1) != 0;
    c.m_bOwnerFlag1 = (uiFlags & 2) != 0;
    c.m_bOwnerFlag2 = (uiFlags & 4) != 0;
    c.m_bStripParity = (uiFlags & 8) != 0;
    c.m_bAnchorValid = (uiFlags & 16) != 0;
    c.m_bExportRelative = (uiFlags & 32) != 0;
    c.m_bVertexPivots = (uiFlags & 64) != 0;
}

} // namespace

// Construction and storage

SSkinMesh::SSkinMesh() = default;

SSkinMesh::SSkinMesh(const SSkinMesh& cSource)
{
    CopyFrom(cSource);
}

SSkinMesh& SSkinMesh::operator=(const SSkinMesh& cSource)
{
    CopyFrom(cSource);
    return *this;
}

// Swapping leaves the source with this mesh's initial members, so each block has one owner and is
// freed once.
SSkinMesh::SSkinMesh(SSkinMesh&& cSource) noexcept
{
    Swap(cSource);
}

// Going through cTaken frees this mesh's old storage on return instead of leaving it in the
// source. Moving a mesh onto itself works too: its contents go to cTaken and come back.
SSkinMesh& SSkinMesh::operator=(SSkinMesh&& cSource) noexcept
{
    SSkinMesh cTaken(std::move(cSource));
    Swap(cTaken);
    return *this;
}

// Both move operations rest on this list, so a member added to the class must be added here too,
// or it stays behind while the arrays it describes move on.
void SSkinMesh::Swap(SSkinMesh& cOther) noexcept
{
    std::swap(m_pVertices, cOther.m_pVertices);
    std::swap(m_pVertexExtras, cOther.m_pVertexExtras);
    std::swap(m_pIndices, cOther.m_pIndices);
    std::swap(m_pQuadIndices, cOther.m_pQuadIndices);
    std::swap(m_uiNumVertices, cOther.m_uiNumVertices);
    std::swap(m_uiMaxVertices, cOther.m_uiMaxVertices);
    std::swap(m_uiNumIndices, cOther.m_uiNumIndices);
    std::swap(m_uiMaxIndices, cOther.m_uiMaxIndices);
    std::swap(m_uiNumQuadIndices, cOther.m_uiNumQuadIndices);
    std::swap(m_uiMaxQuadIndices, cOther.m_uiMaxQuadIndices);
    std::swap(m_vAnchor, cOther.m_vAnchor);
    std::swap(m_vAmbientOcclusion, cOther.m_vAmbientOcclusion);
    std::swap(m_iStripLast, cOther.m_iStripLast);
    std::swap(m_iStripPrevious, cOther.m_iStripPrevious);
    std::swap(m_pTriangleTable, cOther.m_pTriangleTable);
    std::swap(m_cBounds, cOther.m_cBounds);
    std::swap(m_uiBufferIndexStart, cOther.m_uiBufferIndexStart);
    std::swap(m_uiBufferIndexEnd, cOther.m_uiBufferIndexEnd);
    std::swap(m_uiBufferVertexStart, cOther.m_uiBufferVertexStart);
    std::swap(m_uiBufferVertexEnd, cOther.m_uiBufferVertexEnd);
    std::swap(m_pRenderBuffer, cOther.m_pRenderBuffer);
    std::swap(m_pSourceBuffer, cOther.m_pSourceBuffer);
    std::swap(m_nTileU, cOther.m_nTileU);
    std::swap(m_nTileV, cOther.m_nTileV);
    std::swap(m_uiComputedVertices, cOther.m_uiComputedVertices);
    // Bit fields cannot be bound to references: they travel packed.
    const std::uint8_t uiFlags = PackFlags(*this);
    UnpackFlags(*this, PackFlags(cOther));
    UnpackFlags(cOther, uiFlags);
}

SSkinMesh::~SSkinMesh()
{
    ReleaseVertices();
    delete[] m_pIndices;
    delete[] m_pQuadIndices;
}

// Replaces the block by one for exactly n vertices, carrying over the first nKeep of both arrays.
// The vertex count is 0 afterwards, so each caller sets it again. Without bFill the remaining
// places are raw memory that must be written before it is read. n = 0 leaves no block.
void SSkinMesh::AllocateVertices(std::uint32_t n, std::uint32_t nKeep, bool bFill)
{
    SMeshVertex* pVertices = nullptr;
    SMeshVertexExtra* pExtras = nullptr;
    if (n > 0)
    {
        void* pBlock = ::operator new(size_t(n) * (sizeof(SMeshVertex) + sizeof(SMeshVertexExtra)));
        pVertices = static_cast<SMeshVertex*>(pBlock);
        pExtras = reinterpret_cast<SMeshVertexExtra*>(static_cast<char*>(pBlock) + size_t(n) * sizeof(SMeshVertex));
        nKeep = std::min(nKeep, n);
        if (nKeep > 0)
        {
            std::memcpy(static_cast<void*>(pVertices), m_pVertices, size_t(nKeep) * sizeof(SMeshVertex));
            std::memcpy(static_cast<void*>(pExtras), m_pVertexExtras, size_t(nKeep) * sizeof(SMeshVertexExtra));
        }
    }
    // Releasing has to wait until the kept part is copied, and must come before the new pointers
    // and capacity are stored because it resets them.
    ReleaseVertices();
    m_pVertices = pVertices;
    m_pVertexExtras = pExtras;
    m_uiMaxVertices = n;
    if (bFill && n > nKeep)
        FillVertices(nKeep, n - nKeep);
}

void SSkinMesh::FillVertices(std::uint32_t uiFirst, std::uint32_t uiCount, bool bExtras)
{
    // Defined contents rather than whatever the allocator held.
    std::uninitialized_fill_n(m_pVertices + uiFirst, uiCount, SMeshVertex());
    if (bExtras)
        std::uninitialized_fill_n(m_pVertexExtras + uiFirst, uiCount, SMeshVertexExtra());
}

void SSkinMesh::ReleaseVertices()
{
    ::operator delete(static_cast<void*>(m_pVertices));
    m_pVertices = nullptr;
    m_pVertexExtras = nullptr;
    m_uiNumVertices = 0;
    m_uiMaxVertices = 0;
}

// Deep copy that reuses this mesh's storage where it is large enough. An empty source releases the
// storage here instead of just zeroing the counts. m_cBounds, m_pRenderBuffer and m_pSourceBuffer
// keep this mesh's own values.
void SSkinMesh::CopyFrom(const SSkinMesh& cSource)
{
    if (&cSource == this)
        return;

    if (cSource.m_uiNumVertices > 0 && cSource.m_pVertices != nullptr)
    {
        const std::uint32_t n = cSource.m_uiNumVertices;
        if (m_uiMaxVertices < n)
            AllocateVertices(n, 0);
        std::memcpy(static_cast<void*>(m_pVertices), cSource.m_pVertices, size_t(n) * sizeof(SMeshVertex));
        std::memcpy(static_cast<void*>(m_pVertexExtras), cSource.m_pVertexExtras, size_t(n) * sizeof(SMeshVertexExtra));
        m_uiNumVertices = n;
        m_uiComputedVertices = n;
    }
    else
    {
        ReleaseVertices();
        m_uiComputedVertices = 0;
    }

    CopyIndexList(m_pIndices, m_uiNumIndices, m_uiMaxIndices, cSource.m_pIndices, cSource.m_uiNumIndices);
    CopyIndexList(m_pQuadIndices, m_uiNumQuadIndices, m_uiMaxQuadIndices, cSource.m_pQuadIndices,
                  cSource.m_uiNumQuadIndices);

    m_bHasWindExtra = cSource.m_bHasWindExtra;
    m_bOwnerFlag1 = cSource.m_bOwnerFlag1;
    m_bOwnerFlag2 = cSource.m_bOwnerFlag2;
    m_bStripParity = cSource.m_bStripParity;
    m_bAnchorValid = cSource.m_bAnchorValid;
    m_bVertexPivots = cSource.m_bVertexPivots;

    m_vAnchor = cSource.m_vAnchor;
    m_vAmbientOcclusion = cSource.m_vAmbientOcclusion;
    m_iStripLast = cSource.m_iStripLast;
    m_iStripPrevious = cSource.m_iStripPrevious;

    // The table is rebuilt and not shared, which is why this step waits until the vertices and
    // indices are in place.
    if (cSource.m_pTriangleTable)
        BuildTriangleNormals();
    else
        m_pTriangleTable.reset();

    m_uiBufferIndexStart = 0;
    m_uiBufferIndexEnd = 0;
}

namespace
{
// The whole pages of [pBegin, pEnd); empty when it holds none.
std::pair<std::uintptr_t, std::uintptr_t> WholePages(const void* pBegin, const void* pEnd)
{
#if defined(__linux__)
    const std::uintptr_t uPage = std::uintptr_t(sysconf(_SC_PAGESIZE));
#else
    const std::uintptr_t uPage = 4096;
#endif
    // Rounding the start up and the end down leaves out pages shared with neighbouring data. With
    // 4096-byte pages, 5000 to 20000 gives 8192 to 16384, two pages; 5000 to 6000 would give 8192
    // to 4096, which the max turns into an empty range.
    const std::uintptr_t uFirst = (reinterpret_cast<std::uintptr_t>(pBegin) + uPage - 1) & ~(uPage - 1);
    const std::uintptr_t uEnd = reinterpret_cast<std::uintptr_t>(pEnd) & ~(uPage - 1);
    return {uFirst, std::max(uFirst, uEnd)};
}

// Hands the whole pages of [pBegin, pEnd) back to the system; they refill with zeros when touched.
void ReleaseWholePages(void* pBegin, void* pEnd)
{
#if defined(__linux__)
    const auto [uFirst, uEnd] = WholePages(pBegin, pEnd);
    if (uEnd > uFirst)
        madvise(reinterpret_cast<void*>(uFirst), uEnd - uFirst, MADV_DONTNEED);
#else
    (void)pBegin;
    (void)pEnd;
#endif
}
} // namespace

// Gives up the leading vertices and extras without moving the rest, so indices, counts and
// capacity stay as they are. Partly covered pages keep their values, so entries below uiEnd may
// hold old data or zeros and must be rewritten before they are read.
void SSkinMesh::ReleaseVerticesBefore(std::uint32_t uiEnd)
{
    uiEnd = std::min(uiEnd, m_uiMaxVertices);
    if (uiEnd == 0)
        return;
    ReleaseWholePages(m_pVertices, m_pVertices + uiEnd);
    ReleaseWholePages(m_pVertexExtras, m_pVertexExtras + uiEnd);
}

// Covers the capacity, not just the count. The block stays allocated, so the extras can be written
// again without another allocation.
void SSkinMesh::ReleaseVertexExtras()
{
    if (m_pVertexExtras != nullptr)
        ReleaseWholePages(m_pVertexExtras, m_pVertexExtras + m_uiMaxVertices);
}

namespace
{
#if defined(__linux__) && defined(SYS_process_madvise) && defined(SYS_pidfd_open)
// Adds the whole pages of [pBegin, pEnd) to aRanges, if it holds any.
void AddWholePages(std::vector<iovec>& aRanges, const void* pBegin, const void* pEnd)
{
    const auto [uFirst, uEnd] = WholePages(pBegin, pEnd);
    if (uEnd > uFirst)
        aRanges.push_back({reinterpret_cast<void*>(uFirst), uEnd - uFirst});
}

// Hands the ranges' pages back to the system. One call advises many ranges and flushes the other
// threads' tables once; the pages are freed on a few threads side by side. A system that refuses
// the call for its own process gets a call per range.
void ReleaseRanges(const std::vector<iovec>& aRanges)
{
    // The descriptor names this process to process_madvise. It is -1 when there is nothing to
    // release or the system refuses, which sends each group to the plain madvise loop.
    const int nSelf = aRanges.empty() ? -1 : int(syscall(SYS_pidfd_open, getpid(), 0u));
    constexpr std::size_t kuMostRanges = 1024;
    constexpr std::size_t kuGroupBytes = std::size_t(4) << 20;
    std::vector<std::size_t> auGroupStarts;
    std::size_t uGroupBytes = 0;
    for (std::size_t i = 0; i < aRanges.size(); ++i)
    {
        // A group closes once it has reached 4 MiB or 1024 ranges, the most one call accepts. The
        // size is tested before a range is added, so no range is split: 3, 3 and 1 MiB give one
        // group of 6 MiB and one of 1 MiB.
        if (auGroupStarts.empty() || uGroupBytes >= kuGroupBytes || i - auGroupStarts.back() >= kuMostRanges)
        {
            auGroupStarts.push_back(i);
            uGroupBytes = 0;
        }
        uGroupBytes += aRanges[i].iov_len;
    }
    // The closing entry lets each group find its end at g + 1; with no ranges it is the only entry
    // and nGroups is 0.
    auGroupStarts.push_back(aRanges.size());
    const int nGroups = int(auGroupStarts.size()) - 1;
#pragma omp parallel for schedule(dynamic, 1) if (nGroups > 1)
    for (int g = 0; g < nGroups; ++g)
    {
        const std::size_t uStart = auGroupStarts[std::size_t(g)];
        const std::size_t uCount = auGroupStarts[std::size_t(g) + 1] - uStart;
        std::size_t uBytes = 0;
        for (std::size_t i = uStart; i < uStart + uCount; ++i)
            uBytes += aRanges[i].iov_len;
        // The call returns the number of bytes advised, so a short count means it stopped partway.
        // The group is then redone range by range; advising a page twice does no harm, as its
        // contents are already given up.
        if (nSelf >= 0 && syscall(SYS_process_madvise, nSelf, aRanges.data() + uStart, uCount, MADV_DONTNEED, 0u)
                              == static_cast<long>(uBytes))
            continue;
        for (std::size_t i = uStart; i < uStart + uCount; ++i)
            madvise(aRanges[i].iov_base, aRanges[i].iov_len, MADV_DONTNEED);
    }
    if (nSelf >= 0)
        close(nSelf);
}
#endif
} // namespace

void SSkinMesh::ReleaseVertexExtras(const std::vector<SSkinMesh*>& apMeshes)
{
#if defined(__linux__) && defined(SYS_process_madvise) && defined(SYS_pidfd_open)
    std::vector<iovec> aRanges;
    aRanges.reserve(apMeshes.size());
    for (const SSkinMesh* pMesh : apMeshes)
        if (pMesh != nullptr && pMesh->m_pVertexExtras != nullptr)
            AddWholePages(aRanges, pMesh->m_pVertexExtras, pMesh->m_pVertexExtras + pMesh->m_uiMaxVertices);
    ReleaseRanges(aRanges);
#else
    for (SSkinMesh* pMesh : apMeshes)
        if (pMesh != nullptr)
            pMesh->ReleaseVertexExtras();
#endif
}

// Empties the meshes like Clear, but hands their pages back first, whatever the allocator then
// does with the freed blocks. The ranges must be gathered while the pointers are still set, since
// Clear resets them.
void SSkinMesh::ClearReleasingPages(const std::vector<SSkinMesh*>& apMeshes)
{
#if defined(__linux__) && defined(SYS_process_madvise) && defined(SYS_pidfd_open)
    std::vector<iovec> aRanges;
    aRanges.reserve(3 * apMeshes.size());
    for (const SSkinMesh* pMesh : apMeshes)
    {
        if (pMesh == nullptr)
            continue;
        // The extra records follow the vertices in one block.
        if (pMesh->m_pVertices != nullptr)
            AddWholePages(aRanges, pMesh->m_pVertices, pMesh->m_pVertexExtras + pMesh->m_uiMaxVertices);
        if (pMesh->m_pIndices != nullptr)
            AddWholePages(aRanges, pMesh->m_pIndices, pMesh->m_pIndices + pMesh->m_uiMaxIndices);
        if (pMesh->m_pQuadIndices != nullptr)
            AddWholePages(aRanges, pMesh->m_pQuadIndices, pMesh->m_pQuadIndices + pMesh->m_uiMaxQuadIndices);
    }
    ReleaseRanges(aRanges);
#endif
    for (SSkinMesh* pMesh : apMeshes)
        if (pMesh != nullptr)
            pMesh->Clear();
}

// Frees the arrays, the triangle table and the staged occlusion, but leaves anchor, flags and
// bounds as they are.
void SSkinMesh::Clear()
{
    ReleaseVertices();
    ReleaseIndexList(m_pIndices, m_uiNumIndices, m_uiMaxIndices);
    ReleaseIndexList(m_pQuadIndices, m_uiNumQuadIndices, m_uiMaxQuadIndices);
    m_pTriangleTable.reset();
    std::vector<std::array<float, 4>>().swap(m_vAmbientOcclusion);
}

// Empties the mesh but keeps its storage, so the next fill of the same size allocates nothing.
void SSkinMesh::ResetCounts()
{
    m_uiNumVertices = 0;
    m_uiNumIndices = 0;
    m_uiNumQuadIndices = 0;
    m_uiBufferIndexStart = 0;
    m_uiBufferIndexEnd = 0;
    m_uiBufferVertexStart = 0;
    m_uiBufferVertexEnd = 0;
}

void SSkinMesh::ClearVertices(bool bRelease)
{
    if (bRelease)
        ReleaseVertices();
    else
        m_uiNumVertices = 0;
}

void SSkinMesh::ClearIndices(bool bRelease)
{
    if (bRelease)
        ReleaseIndexList(m_pIndices, m_uiNumIndices, m_uiMaxIndices);
    else
        m_uiNumIndices = 0;
}

void SSkinMesh::ClearQuadIndices(bool bRelease)
{
    if (bRelease)
        ReleaseIndexList(m_pQuadIndices, m_uiNumQuadIndices, m_uiMaxQuadIndices);
    else
        m_uiNumQuadIndices = 0;
}

// Contents survive only when the capacity already suffices. With a capacity of 10, asking for 8
// keeps the old entries, while asking for 12 gives 12 default ones.
void SSkinMesh::ResizeVertices(std::uint32_t n)
{
    if (m_uiMaxVertices < n)
        AllocateVertices(n, 0);
    m_uiNumVertices = n;
    m_uiComputedVertices = n;
}

// Returns the first vertex this call left as raw memory: 0 after an allocation, else the capacity,
// meaning none. Asking for 50 returns 0 from a capacity of 10 and 100 from a capacity of 100.
// After a 0 the caller must write vertices and extras before reading them.
std::uint32_t SSkinMesh::ResizeVerticesUnfilled(std::uint32_t n)
{
    std::uint32_t uiUnfilled = std::max(m_uiMaxVertices, n);
    if (m_uiMaxVertices < n)
    {
        AllocateVertices(n, 0, false);
        uiUnfilled = 0;
    }
    m_uiNumVertices = n;
    m_uiComputedVertices = n;
    return uiUnfilled;
}

void SSkinMesh::ResizeIndices(std::uint32_t n)
{
    GrowIndexList(m_pIndices, m_uiMaxIndices, n, 0);
    m_uiNumIndices = n;
}

void SSkinMesh::ResizeQuadIndices(std::uint32_t n)
{
    GrowIndexList(m_pQuadIndices, m_uiMaxQuadIndices, n, 0);
    m_uiNumQuadIndices = n;
}

// Allocates nothing: n must fit the capacity, and entries it adds to the count must already be
// written.
void SSkinMesh::SetIndexCount(std::uint32_t n)
{
    m_uiNumIndices = n;
}

// n is the number to take away, not the new count: 10 less 3 leaves 7. Taking more than there are
// gives 0 instead of wrapping round to a huge unsigned count.
void SSkinMesh::ReduceVertexCount(std::uint32_t n)
{
    m_uiNumVertices = n > m_uiNumVertices ? 0 : m_uiNumVertices - n;
}

// Trims the count to the vertices really used. A larger uiUsed is reported and changes nothing, so
// the count cannot run past what was sized; m_uiComputedVertices keeps the sized number.
void SSkinMesh::CheckVertexCount(std::uint32_t uiUsed)
{
    if (uiUsed > m_uiNumVertices)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR] Actual vertices used greater than number computed.\n");
        return;
    }
    m_uiNumVertices = uiUsed;
}

std::uint32_t SSkinMesh::GetTriangleCount() const
{
    return m_uiNumIndices / 3;
}

// The extras are not set here: they keep earlier values, or defaults if the block was reallocated.
void SSkinMesh::SetVertices(const std::vector<SMeshVertex>& aVertices)
{
    ResizeVertices(std::uint32_t(aVertices.size()));
    if (!aVertices.empty())
        std::memcpy(static_cast<void*>(m_pVertices), aVertices.data(), aVertices.size() * sizeof(SMeshVertex));
}

// Adds to the end and keeps what is there. aIndices is copied unchanged, so its numbers must
// already count from the start of the merged list: after 4 old vertices, the first new one is 4.
void SSkinMesh::AppendVertices(const std::vector<SMeshVertex>& aVertices, const std::vector<std::uint32_t>& aIndices)
{
    const std::uint32_t nOld = m_uiNumVertices;
    const std::uint32_t nNew = nOld + std::uint32_t(aVertices.size());
    if (m_uiMaxVertices < nNew)
        AllocateVertices(nNew, nOld);
    m_uiNumVertices = nNew;
    m_uiComputedVertices = nNew;
    if (!aVertices.empty())
        std::memcpy(static_cast<void*>(m_pVertices + nOld), aVertices.data(), aVertices.size() * sizeof(SMeshVertex));
    // Reused capacity may hold the records of earlier vertices, so the new ones are initialised
    // whether or not the block grew.
    for (std::uint32_t i = nOld; i < nNew; ++i)
        m_pVertexExtras[i].Init();

    const std::uint32_t nOldIndices = m_uiNumIndices;
    const std::uint32_t nNewIndices = nOldIndices + std::uint32_t(aIndices.size());
    GrowIndexList(m_pIndices, m_uiMaxIndices, nNewIndices, nOldIndices);
    if (!aIndices.empty())
        std::memcpy(m_pIndices + nOldIndices, aIndices.data(), aIndices.size() * sizeof(std::uint32_t));
    m_uiNumIndices = nNewIndices;
}

// Splits each quad along the diagonal from its first to its third corner, keeping the winding: 4,
// 5, 6, 7 becomes 4, 5, 6 and 4, 6, 7. Ten indices give 2 quads and 12 triangle indices. Without
// bKeepQuads older quads are released, so they cannot disagree with the new triangles.
void SSkinMesh::SetQuadIndices(const std::vector<std::uint32_t>& aQuadIndices, bool bKeepQuads)
{
    // A trailing partial quad is ignored.
    const std::uint32_t nQuads = std::uint32_t(aQuadIndices.size() / 4);
    if (bKeepQuads)
    {
        ResizeQuadIndices(nQuads * 4);
        if (nQuads > 0)
            std::memcpy(m_pQuadIndices, aQuadIndices.data(), size_t(nQuads) * 4 * sizeof(std::uint32_t));
    }
    else
    {
        ClearQuadIndices(true);
    }

    ResizeIndices(nQuads * 6);
    const int nQuadCount = int(nQuads);
    // Each quad writes only its own two triangles.
#pragma omp parallel for schedule(static) if (nQuadCount >= knParallelCopies)
    for (int q = 0; q < nQuadCount; ++q)
    {
        const std::uint32_t* pQuad = &aQuadIndices[size_t(q) * 4];
        std::uint32_t* pTriangles = m_pIndices + size_t(q) * 6;
        pTriangles[0] = pQuad[0];
        pTriangles[1] = pQuad[1];
        pTriangles[2] = pQuad[2];
        pTriangles[3] = pQuad[0];
        pTriangles[4] = pQuad[2];
        pTriangles[5] = pQuad[3];
    }
}

// Anchor, bounds and placement

void SSkinMesh::SetAnchor(const SVector3& vAnchor, bool bValid)
{
    m_vAnchor = vAnchor;
    m_bAnchorValid = bValid;
}

void SSkinMesh::SetBounds(const SBox& cBounds)
{
    m_cBounds = cBounds;
}

// Walks the indices, so vertices no triangle uses have no effect on the box. The anchor is added
// only when it is marked valid.
void SSkinMesh::ExpandBounds(SBox& cBox) const
{
    const SVector3 vOffset = m_bAnchorValid ? m_vAnchor : SVector3();
    for (std::uint32_t i = 0; i < m_uiNumIndices; ++i)
    {
        const SVector3 vPosition = m_pVertices[m_pIndices[i]].m_vecPosition + vOffset;
        if (!HasNaN(vPosition))
            cBox.AddPoint(vPosition);
    }
}

// The anchor goes in before the transform because the matrix acts on anchored positions; added
// afterwards, it would miss the matrix's rotation and scale.
void ExpandBoundsByIndexedPoints(const SSkinMesh& cMesh, SBox& cBox, const SMatrix4x4& matTransform)
{
    const SVector3 vOffset = cMesh.m_bAnchorValid ? cMesh.m_vAnchor : SVector3();
    for (std::uint32_t i = 0; i < cMesh.m_uiNumIndices; ++i)
    {
        const SVector3 vPosition = cMesh.m_pVertices[cMesh.m_pIndices[i]].m_vecPosition + vOffset;
        if (!HasNaN(vPosition))
            cBox.AddPoint(matTransform.TransformPoint(vPosition));
    }
}

// Subtracts vOffset, so x = 5 with an offset of 2 becomes 3. The first three LOD values move
// along, keeping their distance to the vertex.
void SSkinMesh::Translate(const SVector3& vOffset)
{
    if (vOffset == SVector3())
        return;
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
    {
        SMeshVertex& v = m_pVertices[i];
        v.m_vecPosition -= vOffset;
        for (int k = 0; k < 3; ++k)
            v.m_afLodData[k] -= vOffset[k];
    }
}

// Vertices that carry pivots of their own are left alone, as the mesh anchor would overwrite them.
void SSkinMesh::ApplyAnchor()
{
    if (m_bVertexPivots)
        return;
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
        for (int k = 0; k < 3; ++k)
            m_pVertices[i].m_afAnchor[k] = m_vAnchor[k];
}

// Whole-mesh vertex edits

void SSkinMesh::SetVertexField(float fValue)
{
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
        m_pVertices[i].m_afLodData[3] = fValue;
}

void SSkinMesh::SetVertexId(std::int32_t nId)
{
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
        m_pVertexExtras[i].m_nBoneId = nId;
}

void SSkinMesh::SaveRestPositions()
{
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
        for (int k = 0; k < 3; ++k)
            m_pVertices[i].m_afLodData[k] = m_pVertices[i].m_vecPosition[k];
}

// Writes the same three values as SaveRestPositions, so whichever runs last wins.
void SSkinMesh::CopyLodPositionsFromExtras()
{
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
        for (int k = 0; k < 3; ++k)
            m_pVertices[i].m_afLodData[k] = m_pVertexExtras[i].m_vLodSource[k];
}

void SSkinMesh::RestoreSavedPositions()
{
    const int nVertices = int(m_uiNumVertices);
    // Each iteration writes only its own vertex.
#pragma omp parallel for schedule(static) if (nVertices >= knParallelVertices)
    for (int i = 0; i < nVertices; ++i)
        m_pVertices[i].m_vecPosition = m_pVertexExtras[i].m_vSavedPosition;
}

void SSkinMesh::ClearVertexAttributes()
{
    // Vertices are reached through the indices, so those no triangle uses keep their values;
    // clearing a shared vertex again changes nothing.
    for (std::uint32_t i = 0; i < m_uiNumIndices; ++i)
    {
        SMeshVertex& v = m_pVertices[m_pIndices[i]];
        v.m_vecPosition = SVector3();
        v.m_vecNormal = SVector3();
        v.m_sAttributes.Clear();
        v.m_afTexCoords[2] = 0.0f;
        v.m_afTexCoords[3] = 0.0f;
        v.m_afAnchor[3] = 0.0f;
    }
}

// Matching staged records are copied into the extras, while records of the wrong number give each
// vertex the default. With none staged, the extras stay as they are unless bResetWhenEmpty asks
// for the default. Either flag also drops the staged records after use, so a second call no longer
// finds them.
void SSkinMesh::ApplyAmbientOcclusion(bool bResetWhenEmpty, bool bConsume)
{
    if (m_pVertices == nullptr)
        return;
    const int nVertices = int(m_uiNumVertices);
    if (m_vAmbientOcclusion.empty())
    {
        if (bResetWhenEmpty)
        {
#pragma omp parallel for schedule(static) if (nVertices >= knParallelCopies)
            for (int i = 0; i < nVertices; ++i)
                SetOcclusion(m_pVertexExtras[i], kafDefaultOcclusion);
        }
        return;
    }

    // Records staged for a different vertex count belong to other geometry.
    const bool bMatches = m_vAmbientOcclusion.size() == m_uiNumVertices;
#pragma omp parallel for schedule(static) if (nVertices >= knParallelCopies)
    for (int i = 0; i < nVertices; ++i)
        SetOcclusion(m_pVertexExtras[i], bMatches ? m_vAmbientOcclusion[std::size_t(i)] : kafDefaultOcclusion);
    if (bResetWhenEmpty || bConsume)
        m_vAmbientOcclusion.clear();
}

// Gives what ApplyAmbientOcclusion would write from the staged records, without touching the
// extras. The reference may point into the staged list, so it must not be kept once that list is
// cleared or changed.
const std::array<float, 4>& SSkinMesh::GetAppliedOcclusion(std::uint32_t ui) const
{
    return m_vAmbientOcclusion.size() == m_uiNumVertices && ui < m_uiNumVertices ? m_vAmbientOcclusion[ui]
                                                                                 : kafDefaultOcclusion;
}

void SSkinMesh::DropStagedOcclusion()
{
    m_vAmbientOcclusion.clear();
}

// Winding, normals and back faces

void SSkinMesh::FlipWinding()
{
    SwapSecondAndThird(m_pIndices, m_uiNumIndices);
    SwapSecondAndFourth(m_pQuadIndices, m_uiNumQuadIndices);
}

void SSkinMesh::FlipNormalsAndWinding()
{
    if (m_uiNumIndices == 0)
        return;
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
        m_pVertices[i].m_vecNormal = -m_pVertices[i].m_vecNormal;
    FlipWinding();
}

// Appends a back side with its own vertices, because a vertex has only one normal. With 4 vertices
// and 6 indices the result has 8 and 12; the back indices are the front ones plus 4, with their
// winding reversed.
void SSkinMesh::MakeDoubleSided()
{
    if (m_uiNumIndices == 0 || m_uiNumVertices == 0)
        return;
    const std::uint32_t n = m_uiNumVertices;
    const std::uint32_t m = m_uiNumIndices;
    const bool bQuads = m_pQuadIndices != nullptr;
    const std::uint32_t k = bQuads ? m_uiNumQuadIndices : 0;

    // Resizing may reallocate and lose the contents, so they are saved first.
    const std::vector<SMeshVertex> aVertices(m_pVertices, m_pVertices + n);
    const std::vector<SMeshVertexExtra> aExtras(m_pVertexExtras, m_pVertexExtras + n);
    const std::vector<std::uint32_t> aIndices(m_pIndices, m_pIndices + m);
    const std::vector<std::uint32_t> aQuads(bQuads ? m_pQuadIndices : nullptr, bQuads ? m_pQuadIndices + k : nullptr);

    if (bQuads)
        ResizeQuadIndices(2 * k);
    ResizeVertices(2 * n);
    ResizeIndices(2 * m);

    for (std::uint32_t i = 0; i < n; ++i)
    {
        m_pVertices[i] = aVertices[i];
        m_pVertices[n + i] = aVertices[i];
        m_pVertices[n + i].m_vecNormal = -aVertices[i].m_vecNormal;
        m_pVertexExtras[i] = aExtras[i];
        m_pVertexExtras[n + i] = aExtras[i];
    }
    for (std::uint32_t j = 0; j < m; ++j)
    {
        m_pIndices[j] = aIndices[j];
        m_pIndices[m + j] = aIndices[j] + n;
    }
    for (std::uint32_t j = 0; j < k; ++j)
    {
        m_pQuadIndices[j] = aQuads[j];
        m_pQuadIndices[k + j] = aQuads[j] + n;
    }
    SwapSecondAndThird(m_pIndices + m, m);
    if (k > 0)
        SwapSecondAndFourth(m_pQuadIndices + k, k);
}

// Makes this mesh the back of cSource: a copy with normals and winding reversed. A positive
// fThickness also changes cSource, pushing it half the thickness along the summed face normals and
// this mesh half the other way, so 0.2 moves each by 0.1. With fewer than three indices this
// remains a plain copy.
void SSkinMesh::CopyAndRecomputeNormals(SSkinMesh& cSource, float fThickness)
{
    CopyFrom(cSource);
    if (m_uiNumIndices < 3)
        return;

    const bool bMove = fThickness > 0.0f;
    std::vector<SVector3> aNormals;
    if (bMove)
    {
        // Area-weighted: the cross products are not normalised.
        aNormals.assign(m_uiNumVertices, SVector3());
        for (std::uint32_t t = 0; t + 2 < m_uiNumIndices; t += 3)
        {
            const std::uint32_t i0 = m_pIndices[t];
            const std::uint32_t i1 = m_pIndices[t + 1];
            const std::uint32_t i2 = m_pIndices[t + 2];
            const SVector3& p0 = m_pVertices[i0].m_vecPosition;
            const SVector3& p1 = m_pVertices[i1].m_vecPosition;
            const SVector3& p2 = m_pVertices[i2].m_vecPosition;
            // Points to the side from which the corners run counter-clockwise: (0, 0, 0), (1, 0,
            // 0), (0, 1, 0) gives (0, 0, 1).
            const SVector3 vFace = (p2 - p1).Cross(p0 - p1);
            aNormals[i0] += vFace;
            aNormals[i1] += vFace;
            aNormals[i2] += vFace;
        }
    }

    const float fHalf = 0.5f * fThickness;
    const int nVertices = int(m_uiNumVertices);
    // Each iteration writes only vertex i of the two meshes.
#pragma omp parallel for schedule(static) if (nVertices >= knParallelVertices)
    for (int i = 0; i < nVertices; ++i)
    {
        m_pVertices[i].m_vecNormal = -m_pVertices[i].m_vecNormal;
        if (bMove)
        {
            const SVector3 vOffset = aNormals[i].Normalized() * fHalf;
            cSource.m_pVertices[i].m_vecPosition += vOffset;
            m_pVertices[i].m_vecPosition -= vOffset;
        }
    }

    FlipWinding();
}

// Render buffers

void SSkinMesh::ExportVertices(SMeshVertex* pDest, SBox& cBox, std::int32_t nId, bool bExtrasToBinormal)
{
    // pDest needs room for m_uiNumVertices entries and may be this mesh's own array. Anchor,
    // occlusion and pick values are written into the mesh first, so they reach the copy and also
    // stay here. m_fPositionW is read from the extras, so ApplyAmbientOcclusion has to run before
    // this to have an effect.
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
    {
        SMeshVertex& v = m_pVertices[i];
        if (!m_bVertexPivots)
            for (int k = 0; k < 3; ++k)
                v.m_afAnchor[k] = m_vAnchor[k];
        v.m_fPositionW = m_pVertexExtras[i].m_vAmbientOcclusion[3];
        v.m_nPickIndex = nId;

        SMeshVertex& d = pDest[i];
        if (&d != &v)
            d = v;
        // Must follow the copy, which would otherwise put the unshifted position back.
        if (m_bExportRelative)
            d.m_vecPosition = v.m_vecPosition - m_vAnchor;
        if (bExtrasToBinormal)
            d.m_vecBinormal = SVector3(m_pVertexExtras[i].m_afValues7[5], m_pVertexExtras[i].m_afValues7[6], 0.0f);
    }
    // The box grows by the stored bounds, not by the positions just written, so those must be up
    // to date beforehand; invalid bounds leave cBox unchanged.
    if (m_cBounds.IsValid())
    {
        cBox.AddPoint(m_cBounds.m_vecMin);
        cBox.AddPoint(m_cBounds.m_vecMax);
    }
}
