#include "export/obj/SObjWriter.h"

#include "export/ExportPaths.h"
#include "framework/FloatText.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <omp.h>

namespace
{
SVector3 ObjTransform(const SVector3& v, const SMatrix3x3& m)
{
    return SVector3(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                    v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}

char* ObjInt(char* p, std::int64_t n)
{
    return std::to_chars(p, p + 20, n).ptr;
}

// Formats uCount lines in blocks on all threads and writes them in order. A ring of a few blocks
// is held at a time, so a huge node never holds its whole text. Whichever thread finishes the
// oldest block writes every block that is ready in order while the others go on formatting: no
// thread waits for the file at a barrier. A block waits only for its slot in the ring. With
// pPollCancel that writer is asked between stretches of blocks; false when it was cancelled.
template <class FormatLine>
bool ObjFormatInBlocks(CExportTextFile& file, std::size_t uCount, std::size_t uMaxLine, FormatLine formatLine,
                       const SObjWriter* pPollCancel = nullptr)
{
    constexpr std::size_t kuBlock = 2048;
    // Twice the team of eight that formatted a round before: as much text held as then.
    constexpr std::size_t kuRing = 16;
    // Cancelling is asked between stretches, on the main thread, since the poll may run the event loop.
    constexpr std::size_t kuStretch = 64;
    // The file takes a block in about a quarter of the time a thread formats one, so eight threads
    // keep it busy. More only wait for slots, and a thread woken from such a wait starts late
    // enough to leave the file idle.
    const int nFormatters = std::min(omp_get_max_threads(), 8);
    const std::size_t uBlocks = (uCount + kuBlock - 1) / kuBlock;
    const std::size_t uSlots = std::min(uBlocks, kuRing);
    const std::size_t uBlockBytes = kuBlock * uMaxLine;
    // Left uninitialised: every byte that is written out was formatted first. A block of its own
    // per slot: lines are far shorter than their bound, so only the front of a slot is written,
    // and one block of all slots would be large enough to be held in huge pages, written or not.
    std::vector<std::unique_ptr<char[]>> apTexts(uSlots);
    for (std::unique_ptr<char[]>& pText : apTexts)
        pText = std::make_unique_for_overwrite<char[]>(uBlockBytes);
    std::vector<std::size_t> auLengths(uSlots);
    // The block each slot holds formatted, or none yet.
    constexpr std::size_t kuNone = ~std::size_t(0);
    std::unique_ptr<std::atomic<std::size_t>[]> auReady(new std::atomic<std::size_t>[uSlots]);
    for (std::size_t s = 0; s < uSlots; ++s)
        auReady[s].store(kuNone, std::memory_order_relaxed);
    // Blocks before this one are in the file; their slots are free.
    std::atomic<std::size_t> uWritten{0};
    std::mutex writing;
    std::exception_ptr pFailure;
    // Writes the ready blocks at the head in order, those ready together in one call; another thread
    // holding the writing goes on with them instead. Rechecked after letting go, so a block made
    // ready meanwhile is not left.
    std::vector<std::string_view> aTogether;
    aTogether.reserve(uSlots);
    const auto writeReady = [&]
    {
        for (;;)
        {
            std::size_t uHead = uWritten.load();
            if (uHead >= uBlocks || auReady[uHead % uSlots].load() != uHead || !writing.try_lock())
                return;
            while ((uHead = uWritten.load()) < uBlocks && auReady[uHead % uSlots].load() == uHead)
            {
                std::size_t uEnd = uHead;
                aTogether.clear();
                for (; uEnd < uBlocks && uEnd < uHead + uSlots && auReady[uEnd % uSlots].load() == uEnd; ++uEnd)
                    aTogether.emplace_back(apTexts[uEnd % uSlots].get(), auLengths[uEnd % uSlots]);
                if (!pFailure)
                {
                    try
                    {
                        file.WriteTogether(aTogether);
                    }
                    catch (...)
                    {
                        pFailure = std::current_exception();
                    }
                }
                uWritten.store(uEnd);
                uWritten.notify_all();
            }
            writing.unlock();
        }
    };
    for (std::size_t uFirst = 0; uFirst < uBlocks; uFirst += kuStretch)
    {
        const std::size_t uEnd = std::min(uBlocks, uFirst + kuStretch);
        std::atomic<std::size_t> uNext{uFirst};
        // Each block writes only its own slot, claimed in order, so the oldest block being formatted
        // always has its slot and the ring never stalls.
#pragma omp parallel if (uEnd - uFirst > 1) num_threads(nFormatters)
        for (std::size_t b; (b = uNext.fetch_add(1)) < uEnd;)
        {
            for (std::size_t uHead; (uHead = uWritten.load()) + uSlots <= b;)
                uWritten.wait(uHead);
            const std::size_t uSlot = b % uSlots;
            const std::size_t uBegin = b * kuBlock;
            const std::size_t uLast = std::min(uCount, uBegin + kuBlock);
            char* const pStart = apTexts[uSlot].get();
            char* p = pStart;
            for (std::size_t i = uBegin; i < uLast; ++i)
                p = formatLine(i, p);
            auLengths[uSlot] = std::size_t(p - pStart);
            auReady[uSlot].store(b);
            writeReady();
        }
        writeReady();
        if (pFailure)
            std::rethrow_exception(pFailure);
        if (pPollCancel != nullptr && pPollCancel->IsCancelled())
            return false;
    }
    return true;
}
} // namespace

bool SObjWriter::Open(const std::string& strPath, const std::string& strLibraryName)
{
    if (!m_file.Open(strPath))
        return false;
    m_file.WriteLiteral("# Wavefront Object File\n");
    m_file.WriteLiteral("# Generated using Arborvane tools\n\n");
    m_file.WriteLiteral("mtllib ");
    m_file.Write(strLibraryName);
    m_file.WriteLiteral("\n\n");
    m_nNextPosition = 1;
    m_nNextVertex = 1;
    return true;
}

bool SObjWriter::IsCancelled() const
{
    if (m_pStop != nullptr)
        return m_pStop->load();
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

bool SObjWriter::WriteNode(const SGeometryNode& node)
{
    if (m_bCancelled || IsCancelled())
    {
        m_bCancelled = true;
        return false;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && m_pStop == nullptr)
        pApp->ReportExportProgress(QStringLiteral("Exporting geometry"),
                                   m_pGeometry->m_nNodeCount > 0 ? float(m_nNodesWritten) / float(m_pGeometry->m_nNodeCount) : 0.0f);
    ++m_nNodesWritten;

    if (!node.m_aVertices.empty())
    {
        const SMatrix3x3& m = m_pGeometry->m_matTransform;
        const SGeometryNode::VertexList& aVertices = node.m_aVertices;
        const std::vector<std::uint32_t>& aPositions = node.m_aPositionIndices;
        ObjFormatInBlocks(m_file, aPositions.size(), 64,
                          [&](std::size_t i, char* p)
                          {
                              // An index out of range still writes a line, so the numbers of later positions hold.
                              const std::uint32_t uIndex = aPositions[i];
                              const SVector3 v = uIndex < aVertices.size()
                                                     ? ObjTransform(aVertices[uIndex].m_vecAnchor + aVertices[uIndex].m_vecOffset, m)
                                                     : SVector3();
                              *p++ = 'v';
                              *p++ = ' ';
                              p = WriteFloatG6(p, v.x);
                              *p++ = ' ';
                              p = WriteFloatG6(p, v.y);
                              *p++ = ' ';
                              p = WriteFloatG6(p, v.z);
                              *p++ = '\n';
                              return p;
                          });
        ObjFormatInBlocks(m_file, aVertices.size(), 112,
                          [&](std::size_t i, char* p)
                          {
                              const SExportVertex& vertex = aVertices[i];
                              SVector3 n = ObjTransform(vertex.m_vecNormal, m);
                              const float fLengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
                              if (fLengthSquared != 0.0f)
                                  n = n / std::sqrt(fLengthSquared);
                              std::memcpy(p, "vn ", 3);
                              p = WriteFloatG6(p + 3, n.x);
                              *p++ = ' ';
                              p = WriteFloatG6(p, n.y);
                              *p++ = ' ';
                              p = WriteFloatG6(p, n.z);
                              std::memcpy(p, "\nvt ", 4);
                              p = WriteFloatG6(p + 4, vertex.m_vecTexCoord[0]);
                              *p++ = ' ';
                              p = WriteFloatG6(p, vertex.m_vecTexCoord[1]);
                              *p++ = '\n';
                              return p;
                          });
        m_file.WriteLiteral("g ");
        m_file.Write(ExportPaths::ObjName(node.m_strName));
        m_file.WriteLiteral("SG\n");

        const std::int64_t nNextPosition = m_nNextPosition;
        const std::int64_t nNextVertex = m_nNextVertex;
        for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
        {
            // Looked up without inserting: an unknown id names no material.
            const auto itMaterial = m_pGeometry->m_mapMaterials.find(int(uMaterial));
            m_file.WriteLiteral("usemtl ");
            if (itMaterial != m_pGeometry->m_mapMaterials.end())
                m_file.Write(ExportPaths::ObjName(itMaterial->second.Name));
            m_file.WriteLiteral("\ns 1\n\n");
            const bool bComplete = ObjFormatInBlocks(
                m_file, aFaces.size(), 4 * 66 + 4,
                [&](std::size_t i, char* p)
                {
                    const SExportFace& face = aFaces[i];
                    *p++ = 'f';
                    *p++ = ' ';
                    const int nCorners = face.IsTriangle() ? 3 : 4;
                    for (int k = 0; k < nCorners; ++k)
                    {
                        p = ObjInt(p, std::int64_t(face.m_aiPositions[k]) + nNextPosition);
                        *p++ = '/';
                        // The texture and normal numbers are the same: formatted once, copied once.
                        char* const pVertex = p;
                        p = ObjInt(p, std::int64_t(face.m_aiVertices[k]) + nNextVertex);
                        const std::size_t uDigits = std::size_t(p - pVertex);
                        *p++ = '/';
                        std::memcpy(p, pVertex, uDigits);
                        p += uDigits;
                        *p++ = ' ';
                    }
                    *p++ = '\n';
                    return p;
                },
                this);
            if (!bComplete)
            {
                m_bCancelled = true;
                return false;
            }
            m_file.WriteLiteral("\n");
        }
        m_nNextPosition += std::int64_t(aPositions.size());
        m_nNextVertex += std::int64_t(aVertices.size());
        m_file.WriteLiteral("\n\n");
    }

    for (const SGeometryNode* pChild : node.m_aChildren)
        if (!WriteNode(*pChild))
            return false;
    return true;
}
