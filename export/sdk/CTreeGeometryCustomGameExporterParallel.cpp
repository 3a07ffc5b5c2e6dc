#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/runtime/PackerScripts.h"
#include "export/sdk/CVertexPackerWorker.h"
#include "export/sdk/CVertexValueStorer.h"
#include "geometry/CTreeGeometry.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>

using namespace ArborvaneDataBuffer::ArborvaneSDK;

namespace
{
// Enough interpreters to take the level off the export's critical path; each has a state to set up.
constexpr int knMostPackerWorkers = 6;
// A level smaller than this packs in order faster than the states are made.
constexpr std::size_t kuLeastParallelVertices = 8192;
} // namespace

bool CTreeGeometryCustomGameExporter::PackLodInParallel(const SGeometryNode& lodRoot, CLodInfoWriter& info,
                                                        CLodDataWriter& data, std::size_t uVertices)
{
    const int nWorkers = std::min(knMostPackerWorkers, m_nLevelThreads);
    if (nWorkers < 2 || uVertices < kuLeastParallelVertices)
        return false;
    // The time limit holds for the script's time however many interpreters share it.
    double dTimeLeft = 0.0;
    if (m_lua.GetTimeLimit() > 0.0)
    {
        dTimeLeft = m_lua.GetTimeLimit() - double(m_lua.GetTimeUsed() + m_nParallelTime) * 1e-9;
        if (dTimeLeft <= 0.0)
            return false;
    }
    // Each takes an equal share, so that together they stay within it; one that reaches its share
    // hands the level to the ordered run, which has all that is left.
    const double dWorkerTime = dTimeLeft / double(nWorkers);
    std::vector<const SGeometryNode*> apNodes;
    PackerScripts::CollectVertexNodes(lodRoot, apNodes);
    std::vector<std::size_t> auBases(apNodes.size() + 1, 0);
    for (std::size_t n = 0; n < apNodes.size(); ++n)
        auBases[n + 1] = auBases[n] + apNodes[n]->m_aVertices.size();

    // Print is impure: a printing program prints from the ordered run only.
    const luaL_Reg* aFunctions = PackerFunctions();
    const std::string strChunkName = "=" + m_strProgramName;
    m_aBatchInfo.assign(uVertices, SVertexBatchInfo());
    std::vector<std::int64_t> anTimes(std::size_t(nWorkers), 0);
    std::atomic<bool> bAbandoned = false;
    // Each interpreter packs its own run of the level's vertices into its own rows. Threads of their
    // own: the OpenMP runtime sizes its teams by the machine's load, and the bake's teams run now.
    const auto PackShare = [&](int w)
    {
        try
        {
            const std::size_t uFirst = uVertices * std::size_t(w) / std::size_t(nWorkers);
            const std::size_t uEnd = uVertices * std::size_t(w + 1) / std::size_t(nWorkers);
            auto pWorker = std::make_unique<CVertexPackerWorker>();
            if (!pWorker->Open(m_strChunk, strChunkName, m_strBody, aFunctions, m_lua, dWorkerTime, m_strProgramName,
                               m_uRowValues))
            {
                bAbandoned = true;
                return;
            }
            CVertexValueStorer storer(m_aStreams, data, m_uRowValues, uFirst);
            std::size_t n = std::size_t(std::upper_bound(auBases.begin(), auBases.end(), uFirst) - auBases.begin()) - 1;
            for (std::size_t i = uFirst; i < uEnd && !bAbandoned && !m_bStopLevels; ++i)
            {
                while (i >= auBases[n + 1])
                    ++n;
                const SGeometryNode& node = *apNodes[n];
                const std::size_t uVertex = i - auBases[n];
                if (!pWorker->CallVertex(node.m_aVertices[uVertex], node.VertexMotion(uVertex),
                                         m_pGeometry->m_matTransform, node.m_eWindGroup, m_boxExport,
                                         storer.NextRow(), &m_aBatchInfo[i]))
                    bAbandoned = true;
            }
            anTimes[std::size_t(w)] = pWorker->GetTimeUsed();
        }
        catch (...)
        {
            bAbandoned = true;
        }
    };
    std::vector<std::future<void>> aShares;
    for (int w = 1; w < nWorkers; ++w)
        aShares.push_back(std::async(std::launch::async, PackShare, w));
    PackShare(0);
    for (std::future<void>& share : aShares)
        share.wait();
    std::int64_t nTime = 0;
    for (const std::int64_t nWorkerTime : anTimes)
        nTime += nWorkerTime;
    if (bAbandoned || m_bStopLevels ||
        (dTimeLeft > 0.0 && double(nTime) * 1e-9 >= dTimeLeft))
        return false;
    m_nParallelTime += nTime;
    for (std::size_t n = 0; n < apNodes.size(); ++n)
        AppendNodeFaces(*apNodes[n], auBases[n], info, data);
    m_uLevelVertices = uVertices;
    return true;
}
