/*
 * Runs the script's process_vertex on a level's vertices, then turns the raw result into the level
 * that is written. PackLod walks the node tree, and the values the script sets land in the streams
 * and in m_aBatchInfo through m_target, while the faces become indices and provisional batches.
 * FinishPackedLod then resolves the materials and has FinishLod regroup, renumber and narrow the
 * level, so it has to follow PackLod. With the levels packed aside, PackLevels does the first half
 * on its own thread and WaitForLevels the second half, and the two meet at m_levelsMutex,
 * m_uLevelsPacked and m_bStopLevels.
 */
#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/runtime/PackerScripts.h"
#include "export/runtime/RuntimeExportSteps.h"
#include "export/sdk/CVertexValueStorer.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"

#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

using namespace ArborvaneDataBuffer::ArborvaneSDK;

namespace
{
// Marks a vertex that has no new number yet while FinishLod renumbers.
constexpr std::uint32_t knUnused = 0xFFFFFFFFu;

// Here i counts indices, not bytes, so index 5 is read from byte 20. Valid only while the level
// still has four-byte indices, before FinishLod narrows them.
std::uint32_t LoadIndex(const std::vector<std::uint8_t>& aIndices, std::size_t i)
{
    std::uint32_t u = 0;
    std::memcpy(&u, aIndices.data() + 4 * i, 4);
    return u;
}
} // namespace

// The script returns nothing: its values arrive through the registered functions, so m_target has
// to point at the vertex's row and batch record before the call. A failure is kept in m_bLuaError,
// which the callers test to stop packing.
bool CTreeGeometryCustomGameExporter::CallProcessVertex(const SExportVertex& v, const SExportVertexMotion& motion,
                                                        int nRenderGroup)
{
    lua_State* L = m_lua.GetState();
    // The tables are refilled in place: a vertex costs no allocation in the script's state.
    lua_getglobal(L, "process_vertex");
    m_arguments.Push(L, v, motion, m_pGeometry->m_matTransform, nRenderGroup, m_boxExport);
    // The 25 has to equal the number of arguments Push leaves on the stack above the function.
    if (m_lua.Call(25, 0))
        return true;
    m_bLuaError = true;
    m_strLuaError = m_lua.GetError();
    return false;
}

// Packs in order on the calling thread, never side by side. After a script error the level stays
// in the writer unfinished, its batches still naming material ids.
void CTreeGeometryCustomGameExporter::AddLod(const SGeometryNode& lodRoot)
{
    PackLod(lodRoot);
    if (m_bLuaError)
        return;
    FinishPackedLod(m_cTreeWriter.m_aLodInfo.size() - 1, m_aBatchInfo);
}

// Adds each stream to info and data at the same position, which FinishLod relies on when it uses
// one index for both. It appends, so a second call for a level needs both lists cleared first. For
// 100 vertices and a stride of 12 a stream gets 1200 bytes.
void CTreeGeometryCustomGameExporter::SizeStreams(CLodInfoWriter& info, CLodDataWriter& data,
                                                  std::size_t uVertices) const
{
    for (const SPackerStream& stream : m_aStreams)
    {
        CVertexStreamInfoWriter& streamInfo = info.m_aStreams.emplace_back();
        streamInfo.m_strName = stream.m_strName;
        streamInfo.m_nStride = stream.m_nStride;
        CVertexStreamDataWriter& streamData = data.m_aStreams.emplace_back();
        streamData.m_strName = stream.m_strName;
        streamData.m_nStride = stream.m_nStride;
        streamData.m_aData.assign(uVertices * stream.m_nStride, 0);
    }
}

void CTreeGeometryCustomGameExporter::PackLod(const SGeometryNode& lodRoot, bool bAside)
{
    m_aBatchInfo.clear();
    CTreeWriter& w = m_cTreeWriter;
    w.m_aLodInfo.emplace_back();
    w.m_aLodData.emplace_back();
    CLodInfoWriter& info = w.m_aLodInfo.back();
    CLodDataWriter& data = w.m_aLodData.back();
    // Sized for the whole level at once: its values are stored into it while the program runs on.
    const std::size_t uVertices = m_aStreams.empty() ? 0 : PackerScripts::CountVertices(lodRoot);
    // Without streams the count is zero, in line with AppendGeometryNode, which then calls no
    // script and adds no faces.
    SizeStreams(info, data, uVertices);
    m_uLevelVertices = 0;
    if (bAside && !m_bLevelsInOrder)
    {
        if (PackLodInParallel(lodRoot, info, data, uVertices))
        {
            // Remembered because a later level may have to be packed in order, and the calls of
            // this one must then be replayed first.
            m_apParallelLevels.push_back(&lodRoot);
            return;
        }
        // What the interpreters side by side stored goes; the export's interpreter is brought to
        // where packing the earlier levels in order would have left it, then packs this one.
        m_bLevelsInOrder = true;
        info.m_aStreams.clear();
        data.m_aStreams.clear();
        SizeStreams(info, data, uVertices);
        m_aBatchInfo.clear();
        // After a stop the level is left without values; PackLevels tests the same flag and does
        // not count it as packed.
        if (m_bStopLevels)
            return;
        ReplayParallelLevels();
        if (m_bLuaError || m_bStopLevels)
            return;
    }
    // The storer lives only in this call, so m_pStorer is set just around the walk and must not be
    // used after it.
    CVertexValueStorer storer(m_aStreams, data, m_uRowValues);
    m_pStorer = &storer;
    AppendGeometryNode(lodRoot, info, data);
    m_pStorer = nullptr;
}

// If levels 0 and 1 were packed side by side and level 2 could not be, this runs the calls of 0
// and 1 in that order before PackLod packs level 2. The writers are local, so the levels already
// stored stay as they are.
void CTreeGeometryCustomGameExporter::ReplayParallelLevels()
{
    // The time the interpreters side by side took gives way to what the calls take here.
    m_nParallelTime = 0;
    // AppendGeometryNode appends to m_aBatchInfo, so the caller's records are set aside and
    // swapped back at the end.
    std::vector<SVertexBatchInfo> aKept;
    aKept.swap(m_aBatchInfo);
    for (const SGeometryNode* pLevel : m_apParallelLevels)
    {
        CLodInfoWriter info;
        CLodDataWriter data;
        SizeStreams(info, data, m_aStreams.empty() ? 0 : PackerScripts::CountVertices(*pLevel));
        m_uLevelVertices = 0;
        m_aBatchInfo.clear();
        CVertexValueStorer storer(m_aStreams, data, m_uRowValues);
        m_pStorer = &storer;
        AppendGeometryNode(*pLevel, info, data);
        m_pStorer = nullptr;
        if (m_bLuaError || m_bStopLevels)
            break;
    }
    m_apParallelLevels.clear();
    m_aBatchInfo.swap(aKept);
    // PackLod goes on with its own level, whose vertices must be numbered from zero again.
    m_uLevelVertices = 0;
}

void CTreeGeometryCustomGameExporter::PackLevels(const std::vector<SGeometryNode*>& apLods, std::size_t uLevels)
{
    // However the levels end, the main thread stops waiting for them.
    const auto Done = [this]
    {
        {
            // The flag changes under the mutex, so the waiting thread cannot miss it between
            // testing its condition and going to sleep.
            const std::lock_guard<std::mutex> lock(m_levelsMutex);
            m_bLevelsDone = true;
        }
        m_levelsChanged.notify_all();
    };
    try
    {
        m_lua.TimeOnThisThread();
        m_apParallelLevels.clear();
        m_nParallelTime = 0;
        m_bLevelsInOrder = false;
        for (std::size_t j = 0; j < uLevels; ++j)
        {
            PackLod(*apLods[j], true);
            if (m_bStopLevels || m_bLuaError)
                break;
            // The batch information is in place before the counter rises under the lock, so a
            // level that WaitForLevels sees as packed is complete. m_aaLevelBatchInfo must already
            // have an entry for each level.
            m_aaLevelBatchInfo[j] = std::move(m_aBatchInfo);
            {
                const std::lock_guard<std::mutex> lock(m_levelsMutex);
                ++m_uLevelsPacked;
            }
            m_levelsChanged.notify_all();
        }
        // The billboards' packer shares the limit.
        m_lua.AddTimeUsed(m_nParallelTime);
        m_nParallelTime = 0;
        m_apParallelLevels.clear();
    }
    catch (...)
    {
        // Without this, an exception would leave WaitForLevels looping for a thread that has
        // ended.
        Done();
        throw;
    }
    Done();
}

// The answer is below uLevels when a stop or a script error ended the packing early. The lock is
// released while lines are printed and levels finished, so the levels' thread can go on meanwhile.
std::size_t CTreeGeometryCustomGameExporter::WaitForLevels(std::size_t uLevels)
{
    std::size_t uFinished = 0;
    std::unique_lock<std::mutex> lock(m_levelsMutex);
    for (;;)
    {
        // Often enough for a cancel to be seen at once and the progress to move.
        m_levelsChanged.wait_for(lock, std::chrono::milliseconds(50),
                                 [this, uFinished]
                                 { return m_bLevelsDone || !m_astrHeldLines.empty() || m_uLevelsPacked > uFinished; });
        std::vector<std::string> astrLines;
        astrLines.swap(m_astrHeldLines);
        m_uHeldBytes = 0;
        // Read under the same lock as the counter: once the flag is set the count is final, so the
        // last levels are still finished before the return.
        const bool bDone = m_bLevelsDone;
        const std::size_t uPacked = m_uLevelsPacked;
        lock.unlock();
        // Wakes a script waiting in PrintScriptLine, since the held bytes are now zero or a stop
        // was requested in an earlier round.
        m_levelsChanged.notify_all();
        for (const std::string& strLine : astrLines)
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "%s", strLine.c_str());
        // A packed level is finished here while the next ones are packed: the levels' thread no
        // longer touches it.
        for (; uFinished < uPacked; ++uFinished)
            FinishPackedLod(uFinished, m_aaLevelBatchInfo[uFinished]);
        if (bDone)
            return uFinished;
        // A cancel only raises the flag. The loop continues until the levels' thread reports its
        // end.
        if (RuntimeExportSteps::IsCancelled())
            m_bStopLevels = true;
        RuntimeExportSteps::Progress("Exporting geometry", float(uPacked) / float(uLevels));
        lock.lock();
    }
}

void CTreeGeometryCustomGameExporter::PrintScriptLine(const std::string& strLine)
{
    if (!m_bLevelsAside)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "%s", strLine.c_str());
        return;
    }
    // A script that prints faster than the main thread shows its lines waits for it; after a stop
    // nobody shows them.
    constexpr std::size_t kuHeldBytes = std::size_t(1) << 20;
    std::unique_lock<std::mutex> lock(m_levelsMutex);
    // The beginning thread is the one that empties the list, so waiting here for room would block
    // it forever.
    if (std::this_thread::get_id() != m_beginThread)
        m_levelsChanged.wait(lock, [this] { return m_uHeldBytes < kuHeldBytes || m_bStopLevels; });
    if (m_bStopLevels)
        return;
    // The limit is tested before the line is added, so one line may exceed it: with 1,048,575
    // bytes held, a 100-byte line still goes in and the next one waits.
    m_uHeldBytes += strLine.size();
    m_astrHeldLines.push_back(strLine);
    lock.unlock();
    m_levelsChanged.notify_all();
}

// Must run once for a level: the material ids are overwritten by indices, and a second run would
// look those indices up as ids.
void CTreeGeometryCustomGameExporter::FinishPackedLod(std::size_t uLod, std::vector<SVertexBatchInfo>& aBatchInfo)
{
    CLodInfoWriter& info = m_cTreeWriter.m_aLodInfo[uLod];
    // The texture packing numbers the materials; one it does not export draws with the first.
    for (SDrawBatch& batch : info.m_aBatches)
        batch.m_nMaterialIndex = m_mapMaterialIndices.try_emplace(batch.m_nMaterialIndex, 0u).first->second;
    CLodDataWriter& data = m_cTreeWriter.m_aLodData[uLod];
    FinishLod(info, data, aBatchInfo);
    aBatchInfo = {};
    // Comes last, when the streams and indices have their final bytes.
    data.Prepare();
}

// Goes depth first, a node before its children. The stored rows, the records in m_aBatchInfo and
// the vertex numbers all follow this one order, so a vertex number finds its row and its record.
// m_pStorer must be set whenever there are streams.
void CTreeGeometryCustomGameExporter::AppendGeometryNode(const SGeometryNode& node, CLodInfoWriter& info,
                                                         CLodDataWriter& data)
{
    if (!node.m_aVertices.empty() && !m_aStreams.empty())
    {
        // Turns node numbers into level numbers: after a node of 4 vertices the next one starts at
        // 4, and its vertex 2 is the level's vertex 6.
        const std::size_t uBase = m_uLevelVertices;
        const std::size_t uVertices = node.m_aVertices.size();
        m_uLevelVertices += uVertices;
        for (std::size_t j = 0; j < uVertices; ++j)
        {
            m_target.m_pValues = m_pStorer->NextRow();
            m_target.m_pBatch = &m_aBatchInfo.emplace_back();
            const bool bCalled = CallProcessVertex(node.m_aVertices[j], node.VertexMotion(j), node.m_eWindGroup);
            // Cleared after a failed call too, because the next emplace_back may move the records
            // and leave m_pBatch dangling.
            m_target.m_pValues = nullptr;
            m_target.m_pBatch = nullptr;
            if (!bCalled)
                return;
        }
        AppendNodeFaces(node, uBase, info, data);
    }
    for (const SGeometryNode* pChild : node.m_aChildren)
    {
        // On the levels' thread the stop arrives through the flag that the main thread sets;
        // otherwise the cancel is polled directly.
        if (m_bLuaError || (m_bLevelsAside ? m_bStopLevels.load() : RuntimeExportSteps::IsCancelled()))
            return;
        AppendGeometryNode(*pChild, info, data);
    }
}

void CTreeGeometryCustomGameExporter::AppendNodeFaces(const SGeometryNode& node, std::size_t uBase,
                                                      CLodInfoWriter& info, CLodDataWriter& data) const
{
    // Four bytes until FinishLod decides on the final width; FinishLod takes a size of zero to
    // mean a level without indices.
    data.m_nIndexSize = 4;
    const std::size_t uStart = data.m_aIndices.size() / 4;
    std::vector<std::uint32_t> aIndices;
    RuntimeExportSteps::AppendMaterialRuns(node, std::uint32_t(uBase), aIndices,
                                           [&](std::uint32_t uMaterial, std::uint32_t uFirst, std::uint32_t uCount)
                                           {
                                               SDrawBatch batch;
                                               batch.m_nMaterialIndex = uMaterial;
                                               // Provisional: FinishLod replaces it with the type
                                               // the script gave the triangle's deciding vertex.
                                               batch.m_nBatchType = std::uint32_t(node.m_eWindGroup);
                                               // Runs are counted from the node's own first index.
                                               // With 12 indices already in the level, a run
                                               // starting at 3 begins at 15.
                                               batch.m_nFirstIndex = std::uint32_t(uStart + uFirst);
                                               batch.m_nIndexCount = uCount;
                                               info.m_aBatches.push_back(batch);
                                           });
    // The level's indices are kept as bytes, four to an index.
    const std::size_t uAt = data.m_aIndices.size();
    data.m_aIndices.resize(uAt + 4 * aIndices.size());
    if (!aIndices.empty())
        std::memcpy(data.m_aIndices.data() + uAt, aIndices.data(), 4 * aIndices.size());
}

// Expects four-byte indices and one record in aBatchInfo for each vertex of the level. The old
// indices are read completely before they are overwritten, and the batches are rebuilt from the
// groups.
void CTreeGeometryCustomGameExporter::FinishLod(CLodInfoWriter& info, CLodDataWriter& data,
                                                const std::vector<SVertexBatchInfo>& aBatchInfo) const
{
    // Regroup: each kept triangle goes to the batch of its material and its deciding vertex's type.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> mapGroups;
    for (const SDrawBatch& batch : info.m_aBatches)
        for (std::uint32_t t = 0; t + 3 <= batch.m_nIndexCount; t += 3)
        {
            const std::uint32_t au[3] = {LoadIndex(data.m_aIndices, batch.m_nFirstIndex + t),
                                         LoadIndex(data.m_aIndices, batch.m_nFirstIndex + t + 1),
                                         LoadIndex(data.m_aIndices, batch.m_nFirstIndex + t + 2)};
            const SVertexBatchInfo* apInfo[3] = {&aBatchInfo[au[0]], &aBatchInfo[au[1]], &aBatchInfo[au[2]]};
            // One killed corner drops the whole triangle.
            if (apInfo[0]->m_bKilled || apInfo[1]->m_bKilled || apInfo[2]->m_bKilled)
                continue;
            // The comparisons are strict, so the earliest corner wins a tie: priorities 1, 3, 3
            // choose the second corner, and three equal ones the first.
            const SVertexBatchInfo* pDeciding = apInfo[0];
            if (apInfo[1]->m_fBatchPriority > pDeciding->m_fBatchPriority)
                pDeciding = apInfo[1];
            if (apInfo[2]->m_fBatchPriority > pDeciding->m_fBatchPriority)
                pDeciding = apInfo[2];
            // The map merges triangles of different nodes that share material and type, and its
            // key order sorts the batches by material, then by type.
            std::vector<std::uint32_t>& aGroup =
                mapGroups[{batch.m_nMaterialIndex, std::uint32_t(pDeciding->m_nBatchType)}];
            aGroup.insert(aGroup.end(), au, au + 3);
        }

    // Rebuild the batches and renumber the vertices in order of first use.
    info.m_aBatches.clear();
    std::vector<std::uint32_t> aIndices;
    std::vector<std::uint32_t> aNewNumbers(aBatchInfo.size(), knUnused);
    std::vector<std::uint32_t> aOldOfNew;
    for (const auto& [key, aGroup] : mapGroups)
    {
        SDrawBatch batch;
        batch.m_nMaterialIndex = key.first;
        batch.m_nBatchType = key.second;
        batch.m_nFirstIndex = std::uint32_t(aIndices.size());
        batch.m_nIndexCount = std::uint32_t(aGroup.size());
        info.m_aBatches.push_back(batch);
        // Old indices 7, 2, 5, 5, 2, 9 become 0, 1, 2, 2, 1, 3, and aOldOfNew holds 7, 2, 5, 9.
        // Vertices that no kept triangle uses get no number and so drop out of the streams below.
        for (const std::uint32_t uOld : aGroup)
        {
            if (aNewNumbers[uOld] == knUnused)
            {
                aNewNumbers[uOld] = std::uint32_t(aOldOfNew.size());
                aOldOfNew.push_back(uOld);
            }
            aIndices.push_back(aNewNumbers[uOld]);
        }
    }
    for (std::size_t s = 0; s < data.m_aStreams.size(); ++s)
    {
        const std::size_t uStride = data.m_aStreams[s].m_nStride;
        const std::vector<std::uint8_t>& aOld = data.m_aStreams[s].m_aData;
        std::vector<std::uint8_t> aNew(aOldOfNew.size() * uStride);
        for (std::size_t i = 0; i < aOldOfNew.size(); ++i)
            std::memcpy(aNew.data() + i * uStride, aOld.data() + aOldOfNew[i] * uStride, uStride);
        data.m_aStreams[s].m_aData = std::move(aNew);
        info.m_aStreams[s].m_nVertexCount = std::uint32_t(aOldOfNew.size());
    }

    // 16-bit indices when every vertex number fits below the 0xFFFF that engines keep as a restart.
    if (data.m_nIndexSize == 0)
        return;
    // With 65534 vertices the highest number is 65533 and two bytes are used; from 65535 vertices
    // on the indices keep four.
    if (!m_bForce32bitIndices && aOldOfNew.size() < 65535)
    {
        data.m_nIndexSize = 2;
        data.m_aIndices.resize(aIndices.size() * 2);
        for (std::size_t i = 0; i < aIndices.size(); ++i)
        {
            const std::uint16_t u = std::uint16_t(aIndices[i]);
            std::memcpy(data.m_aIndices.data() + 2 * i, &u, 2);
        }
        return;
    }
    // The size can shrink here as well, since triangles with killed corners are gone.
    data.m_aIndices.resize(aIndices.size() * 4);
    if (!aIndices.empty())
        std::memcpy(data.m_aIndices.data(), aIndices.data(), aIndices.size() * 4);
}
