/*
 * Splits the vertices of many nodes into chunks, runs the packing script over them on several
 * interpreters at once and joins each node's chunks into one record. StartPackAhead launches
 * PackAheadOn on its own thread and FinishPackAhead waits for it; the records land in m_mapAhead,
 * where PackVertices picks them up. The result is all or nothing: an error or a limit reached
 * leaves the map empty, and the nodes then pack in order. Until the wait is over the run reads the
 * nodes and the packer's members, so neither may change.
 */
#include "export/runtime/CMeshPacker.h"

#include "export/runtime/CPureVertexProgram.h"
#include "export/runtime/PackerScripts.h"
#include "export/runtime/SPackedData.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SGeometryNode.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <type_traits>

namespace
{
// Vertices one interpreter packs at a time; a node's chunks are joined afterwards.
constexpr std::size_t kuChunkVertices = 4096;
// Fewer vertices pack in order faster than the interpreters are made.
constexpr std::size_t kuLeastAheadVertices = 8192;
constexpr int knMostInterpreters = 16;

// A run of one node's vertices, from m_uFirst up to but not including m_uEnd.
struct SChunk
{
    const SGeometryNode* m_pNode = nullptr;
    std::size_t m_uFirst = 0;
    std::size_t m_uEnd = 0;
};
} // namespace

std::size_t CMeshPacker::ChargedBytes(const SPackedData& data)
{
    // Positions give the vertex count but are not counted themselves, since PackVertices fills
    // them without a charge. With 1000 vertices, normals, one colour set and one
    // texture-coordinate set this is 1000 * (16 * 2 + 8) = 40000 bytes.
    const std::size_t uVertices = data.m_aPositions.size();
    std::size_t uStreams = 0;
    for (const auto* pStream : {&data.m_aNormals, &data.m_aBinormals, &data.m_aTangents})
        uStreams += pStream->empty() ? 0 : 1;
    return uVertices * (sizeof(std::array<float, 4>) * (uStreams + data.m_mapColorSets.size()) +
                        sizeof(std::array<float, 2>) * data.m_mapUvSets.size());
}

bool CMeshPacker::JoinChunks(std::vector<SPackedData>& aChunks, SPackedData& data)
{
    data.Clear();
    // A lone chunk already is the whole node's record. The list must not be empty, and its chunks
    // must be in vertex order.
    if (aChunks.size() == 1)
    {
        data = std::move(aChunks.front());
        return true;
    }
    // The first vertex of each chunk within the node: 10000 vertices make chunks of 4096, 4096 and
    // 1808, placed at 0, 4096 and 8192.
    std::vector<std::size_t> auAt;
    std::size_t uVertices = 0;
    for (const SPackedData& chunk : aChunks)
    {
        auAt.push_back(uVertices);
        uVertices += chunk.m_aPositions.size();
    }
    // One array at a time, each chunk's part let go once copied: joining holds the chunks and one
    // joined array more, not a second copy of the node.
    const auto Join = [&](auto&& fnFrom, auto& aTo)
    {
        for (std::size_t k = 0; k < aChunks.size(); ++k)
        {
            auto* pFrom = fnFrom(aChunks[k]);
            if (pFrom == nullptr || pFrom->empty())
                continue;
            // A stream or set starts zero-filled over the whole node the first time any vertex sets it.
            if (aTo.empty())
                aTo.resize(uVertices);
            std::copy(pFrom->begin(), pFrom->end(), aTo.begin() + std::ptrdiff_t(auAt[k]));
            // Swapping with an empty vector gives the memory back at once, which clear() would not
            // do.
            std::remove_reference_t<decltype(*pFrom)>().swap(*pFrom);
        }
    };
    using TStream = std::vector<std::array<float, 4>>;
    for (TStream SPackedData::*pStream : {&SPackedData::m_aPositions, &SPackedData::m_aNormals,
                                          &SPackedData::m_aBinormals, &SPackedData::m_aTangents})
        Join([pStream](SPackedData& chunk) { return &(chunk.*pStream); }, data.*pStream);
    // The sets keep the order of their first use, as in order.
    for (const SPackedData& chunk : aChunks)
    {
        for (const std::string& strName : chunk.m_aColorSetNames)
            if (data.m_mapColorSets.try_emplace(strName).second)
                data.m_aColorSetNames.push_back(strName);
        for (const std::string& strName : chunk.m_aUvSetNames)
            if (data.m_mapUvSets.try_emplace(strName).second)
                data.m_aUvSetNames.push_back(strName);
    }
    // Each chunk kept to the limit by itself, but their union may not: 20 names in one and 20
    // others in the next make 40. In order the script would have raised an error there, so the
    // joined record is refused.
    if (data.m_mapColorSets.size() > kuMaxSets || data.m_mapUvSets.size() > kuMaxSets)
        return false;
    for (auto& [strName, set] : data.m_mapColorSets)
    {
        for (SPackedData& chunk : aChunks)
            if (const auto it = chunk.m_mapColorSets.find(strName); it != chunk.m_mapColorSets.end())
            {
                // The joined set is in range just when it was so in every chunk that has it, and
                // has alpha when any of them does.
                set.m_bInRange = set.m_bInRange && it->second.m_bInRange;
                set.m_bHasAlpha = set.m_bHasAlpha || it->second.m_bHasAlpha;
            }
        // A chunk without this set gives null and is passed over, which leaves its vertices at
        // zero.
        Join(
            [&strName](SPackedData& chunk)
            {
                const auto it = chunk.m_mapColorSets.find(strName);
                return it != chunk.m_mapColorSets.end() ? &it->second.m_aValues : nullptr;
            },
            set.m_aValues);
    }
    for (auto& [strName, aValues] : data.m_mapUvSets)
        Join(
            [&strName](SPackedData& chunk)
            {
                const auto it = chunk.m_mapUvSets.find(strName);
                return it != chunk.m_mapUvSets.end() ? &it->second : nullptr;
            },
            aValues);
    for (SPackedData& chunk : aChunks)
        chunk.Clear();
    // The index the loop in PackVertices ends on, so that the record matches one packed in order.
    data.m_nCurrentVertex = std::uint32_t(uVertices - 1);
    return true;
}

void CMeshPacker::StartPackAhead(const SGeometryNode& root)
{
    // The earlier run writes the map at its end, so it must be over before the map is cleared.
    FinishPackAhead();
    m_mapAhead.clear();
    const int nThreads = omp_get_max_threads();
    // root is captured by reference and must outlive the run. With a single thread nothing starts,
    // and FinishPackAhead returns false.
    if (nThreads >= 2)
        m_packingAhead = std::async(std::launch::async, [this, &root, nThreads] { return PackAheadOn(root, nThreads); });
}

bool CMeshPacker::FinishPackAhead()
{
    // Not valid when no run was started or its result was already taken, so repeated calls cost
    // nothing.
    if (!m_packingAhead.valid())
        return false;
    try
    {
        // Waits for the run, takes its result and rethrows an exception that ended it.
        return m_packingAhead.get();
    }
    catch (...)
    {
        // Nothing packed ahead is kept: the nodes pack in order, where a failure is reported.
        m_mapAhead.clear();
        return false;
    }
}

bool CMeshPacker::PackAheadOn(const SGeometryNode& root, int nThreads)
{
    if (m_pGeometry == nullptr || !m_bOpened)
        return false;
    std::vector<const SGeometryNode*> apNodes;
    PackerScripts::CollectVertexNodes(root, apNodes);
    std::vector<SChunk> aChunks;
    std::size_t uVertices = 0;
    for (const SGeometryNode* pNode : apNodes)
    {
        // A node's chunks lie side by side and in vertex order, which the grouping further down
        // relies on; a node without vertices adds none.
        for (std::size_t u = 0; u < pNode->m_aVertices.size(); u += kuChunkVertices)
            aChunks.push_back({pNode, u, std::min(u + kuChunkVertices, pNode->m_aVertices.size())});
        uVertices += pNode->m_aVertices.size();
    }
    // No more interpreters than chunks: 5 chunks on 8 threads get 5.
    const int nInterpreters = std::min({nThreads, knMostInterpreters, int(aChunks.size())});
    if (nInterpreters < 2 || uVertices < kuLeastAheadVertices)
        return false;
    // The time limit holds for the script's time however many interpreters share it: each takes an
    // equal share, and one that reaches its share leaves the nodes to the ordered run.
    double dTimeLeft = 0.0;
    if (m_lua.GetTimeLimit() > 0.0)
    {
        // The time used is in nanoseconds, the limit in seconds. With a limit of 60 and 12 already
        // used, 48 remain, or 12 for each of four interpreters. Without a limit dTimeLeft stays 0
        // and the later test is skipped.
        dTimeLeft = m_lua.GetTimeLimit() - double(m_lua.GetTimeUsed()) * 1e-9;
        if (dTimeLeft <= 0.0)
            return false;
    }
    const double dShare = dTimeLeft / double(nInterpreters);
    const std::array<float, 6> afExtents = {m_boxExtents.m_vecMin.x, m_boxExtents.m_vecMin.y,
                                            m_boxExtents.m_vecMin.z, m_boxExtents.m_vecMax.x,
                                            m_boxExtents.m_vecMax.y, m_boxExtents.m_vecMax.z};
    // Sized before the threads start, so each can fill its own element without a lock.
    std::vector<SPackedData> aPacked(aChunks.size());
    std::atomic<std::size_t> uNext = 0;
    std::atomic<bool> bAbandoned = false;
    std::atomic<std::int64_t> nTimeUsed = 0;
    std::atomic<std::size_t> uMostHeld = 0;
#pragma omp parallel num_threads(nInterpreters)
    {
        // An exception may not leave an OpenMP parallel region, so each thread catches its own and
        // gives up the run.
        try
        {
            // One record pointer for each interpreter; sharing m_call would send the threads'
            // values into one record.
            SCall call{nullptr, &m_strName};
            CPureVertexProgram program;
            // Opened without print, whose lines would come out in no fixed order across threads.
            if (!program.Open(m_strChunk, "=[]", m_strBody, Functions(false), m_lua, dShare, &call))
                bAbandoned = true;
            // The atomic increment gives each chunk to one thread, and a thread that finishes
            // early takes the next. Once any thread gives up, the others stop at their next vertex
            // or chunk.
            for (std::size_t k = uNext++; k < aChunks.size() && !bAbandoned; k = uNext++)
            {
                const SChunk& chunk = aChunks[k];
                const SGeometryNode& node = *chunk.m_pNode;
                SPackedData& data = aPacked[k];
                data.m_aPositions.assign(chunk.m_uEnd - chunk.m_uFirst, {0.0f, 0.0f, 0.0f, 0.0f});
                call.m_pData = &data;
                for (std::size_t i = chunk.m_uFirst; i < chunk.m_uEnd && !bAbandoned; ++i)
                {
                    // Counted from the chunk's start while the vertex is read by its index in the
                    // node: in a chunk starting at 4096, vertex 4100 writes entry 4.
                    data.m_nCurrentVertex = std::uint32_t(i - chunk.m_uFirst);
                    if (!program.CallVertex(node.m_aVertices[i], node.VertexMotion(i), m_pGeometry->m_matTransform,
                                            node.m_eWindGroup, afExtents))
                        bAbandoned = true;
                }
                call.m_pData = nullptr;
            }
            nTimeUsed += program.GetTimeUsed();
            // Keeps the largest value over all threads. A failed exchange reloads uMost, so the
            // loop ends once this value is stored or a larger one is found.
            for (std::size_t uHeld = program.GetMemoryUsed(), uMost = uMostHeld;
                 uHeld > uMost && !uMostHeld.compare_exchange_weak(uMost, uHeld);)
            {
            }
        }
        catch (...)
        {
            bAbandoned = true;
        }
    }
    // The threads' times are added up, because the limit is on the script's total time and not on
    // the time that passed.
    if (bAbandoned || (dTimeLeft > 0.0 && double(nTimeUsed) * 1e-9 >= dTimeLeft))
        return false;

    std::unordered_map<const SGeometryNode*, std::unique_ptr<SPackedData>> mapAhead;
    std::size_t uCharged = 0;
    for (std::size_t k = 0; k < aChunks.size();)
    {
        std::size_t uEnd = k + 1;
        while (uEnd < aChunks.size() && aChunks[uEnd].m_pNode == aChunks[k].m_pNode)
            ++uEnd;
        // Moves the chunks out of aPacked, so that the node's values are not held twice.
        std::vector<SPackedData> aNodeChunks(std::make_move_iterator(aPacked.begin() + std::ptrdiff_t(k)),
                                             std::make_move_iterator(aPacked.begin() + std::ptrdiff_t(uEnd)));
        auto pData = std::make_unique<SPackedData>();
        if (!JoinChunks(aNodeChunks, *pData))
            return false;
        uCharged += ChargedBytes(*pData);
        mapAhead.emplace(aChunks[k].m_pNode, std::move(pData));
        k = uEnd;
    }
    // In order, the streams would be charged beside the interpreter's own heap, which a share's
    // interpreter stands in for: a script near the cap packs in order, where it fails as it would.
    const std::size_t uLimit = m_lua.GetMemoryLimit();
    // Testing uHeld first keeps the unsigned subtraction from wrapping. Charge comes last because
    // it changes the count: with a cap of 100, 30 held and 80 to charge, 80 > 70 gives up before
    // anything is charged.
    const std::size_t uHeld = m_lua.GetMemoryUsed() + uMostHeld;
    if (uHeld >= uLimit || uCharged > uLimit - uHeld || !m_lua.Charge(uCharged))
        return false;
    // The time counts towards the export's limit as if packed in order. The map is handed over
    // last, so every earlier return leaves m_mapAhead empty.
    m_lua.AddTimeUsed(nTimeUsed);
    m_mapAhead = std::move(mapAhead);
    return true;
}
