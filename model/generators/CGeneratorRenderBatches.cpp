/*
 * Keeps the generator's drawable geometry in batches and reports on it. Nodes pass their skins to
 * AddRenderBatch, which merges them into one CTreeBuffer for each render row, bucket, shader class
 * and material; rows and buckets have to exist by then. A generator whose template is a batched
 * leaf goes another way: UpdateBatch clones the template into m_pBatchNode, and drawing,
 * statistics, material and detail calls are forwarded to that node. GatherDrawnSkins reuses the
 * nodes' submission path by setting m_pSkinSink, which makes AddRenderBatch record skins instead
 * of filling batches. Dirty flags put off the refresh of buffers until it is asked for.
 */
#include "model/generators/CGenerator.h"

#include "framework/ZelSysApp.h"
#include "framework/ZelTimer.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Room a new batch starts with: a batch usually gathers many nodes, so it starts beyond a
// single small mesh.
constexpr std::uint32_t kuiBatchCapacity = 1024;
// The class of outline batches, drawn as lines.
constexpr std::int32_t knLineShaderClass = 16;
// The viewport's vertex layout keeps the binormal; no layout moves extra values into it yet.
constexpr bool kbExtrasToBinormal = false;
// Batched leaves draw and count as leaves of this class.
constexpr std::size_t knBatchedLeafShaderClass = 8;
// The primitive kind a batch reports for quads.
constexpr int knQuadsKind = 7;
} // namespace

// Takes no lock, so two threads must not submit to the same bucket at the same time. Submissions
// that share a class and material add up in one batch: skins are appended and the three counts
// summed.
void CGenerator::AddRenderBatch(std::int32_t nShaderClass, int nCopyMode, std::int32_t nValue, int nRow, int nBucket,
                                std::uint32_t uMaterialId, SSkinMesh* pMesh, std::int32_t nCount2,
                                std::int32_t nCount3, std::int32_t nCount1)
{
    // With a sink set, only the skin, class and material matter. Row, bucket, copy mode and counts
    // are ignored and no batch changes.
    if (m_pSkinSink != nullptr)
    {
        // The lookup creates the entry even when no mesh follows, so a class and material
        // submitted without one still shows up in GatherDrawnSkins, with an empty skin list.
        std::vector<const SSkinMesh*>& apSkins = (*m_pSkinSink)[std::make_pair(nShaderClass, uMaterialId)];
        if (pMesh != nullptr)
            apSkins.push_back(pMesh);
        return;
    }
    // The render-row refresh makes rows and buckets before nodes submit; growing them here would
    // race with the threads that fill the other buckets.
    if (nRow < 0 || size_t(nRow) >= m_aRenderRows.size() || nBucket < 0 ||
        size_t(nBucket) >= m_aRenderRows[size_t(nRow)].size())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s'] render batch for row %d, bucket %d is outside the "
                                "render map\n",
                                qPrintable(GetName()), nRow, nBucket);
        return;
    }
    // A new pair gets an empty pointer in the map, and the reference lets the next lines fill it
    // in place.
    std::unique_ptr<CTreeBuffer>& pBatch =
        m_aRenderRows[size_t(nRow)][size_t(nBucket)][std::make_pair(nShaderClass, uMaterialId)];
    if (!pBatch)
        pBatch = std::make_unique<CTreeBuffer>(kuiBatchCapacity, kuiBatchCapacity);
    pBatch->m_nShaderClass = nShaderClass;
    pBatch->m_nCount1 += nCount1;
    // Known before the first skin, so that its index pairs are read as lines.
    if (nShaderClass == knLineShaderClass)
        pBatch->m_bLines = true;
    // An empty mesh adds nothing and is left linked to no batch.
    if (pMesh != nullptr)
        pBatch->CopySkin(*pMesh, nCopyMode, kbExtrasToBinormal);
    pBatch->m_nCount2 += nCount2;
    pBatch->m_nCount3 += nCount3;
    // Overwritten, not summed like the counts: the last submission decides.
    pBatch->m_nValue = nValue;
}

// Looks up without creating, unlike AddRenderBatch, so asking leaves the map as it is. Null covers
// a bad row, a bad bucket and an unknown pair alike. The batch stays owned by the render rows, and
// the pointer is good only until they are cleared.
CTreeBuffer* CGenerator::FindRenderBatch(int nRow, int nBucket, std::int32_t nShaderClass,
                                         std::uint32_t uMaterialId) const
{
    if (nRow < 0 || size_t(nRow) >= m_aRenderRows.size())
        return nullptr;
    const RenderRow& row = m_aRenderRows[size_t(nRow)];
    if (nBucket < 0 || size_t(nBucket) >= row.size())
        return nullptr;
    const RenderBucket& bucket = row[size_t(nBucket)];
    const auto it = bucket.find(std::make_pair(nShaderClass, uMaterialId));
    return it != bucket.end() ? it->second.get() : nullptr;
}

void CGenerator::ClearRenderBatches()
{
    // The batches' uploaded copies belong to the window's context.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->MakeWindowContextCurrent();
    // Destroys the batches, which is why the context is made current first. Pointers handed out by
    // FindRenderBatch or GatherGeometry end here.
    m_aRenderRows.clear();
    m_bRenderBuffersDirty = true;
    m_bRefreshBatches = true;
}

void CGenerator::SetRenderRowCount(int nRows)
{
    if (nRows < 0)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - '%s'] %d render rows asked for\n",
                                qPrintable(GetName()), nRows);
        // The count is cast to size_t below, where -1 would become an enormous number of rows.
        nRows = 0;
    }
    // Emptied batches would not be refilled: a refresh that keeps its rows rebuilds only row 0 and
    // only while the generator is dirty, while a row without its bucket is always rebuilt by every
    // node. So every batch goes, also when the count stays.
    ClearRenderBatches();
    // After the clear every row starts without buckets, and AddRenderBatch turns submissions away
    // until the render-row refresh has made them.
    m_aRenderRows.resize(size_t(nRows));
    m_bRenderRowsResized = true;
}

// The batch node is cloned on the first call and kept, so later calls only recompute it. If the
// clone fails, the pointer stays null and the next call tries again.
void CGenerator::UpdateBatch()
{
    if (IsHidden() || m_pTemplateNode == nullptr || !m_pTemplateNode->IsBatchedLeaf())
        return;
    if (!m_pBatchNode)
    {
        m_pBatchNode.reset(m_pTemplateNode->Clone());
        if (!m_pBatchNode)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<error>[INTERNAL ERROR - '%s'] the batched-leaf template made no batch node\n",
                                    qPrintable(GetName()));
            return;
        }
        m_pBatchNode->SetGenerator(this);
    }
    // The second flag is what RefreshBatchBuffers waits for; without it the new batch would not
    // reach its buffers.
    m_bRenderBuffersDirty = true;
    m_bBatchBuffersDirty = true;
    ZelTimer timer;
    timer.Start();
    m_pBatchNode->ComputeBatch();
    // The batch stands for its leaves: they are the generator's nodes in every count.
    m_nNodeCount = m_pBatchNode->GetBatchLeafCount();
    timer.Stop();
    m_fLastBatchUpdateTime = timer.GetElapsedMs();
}

// Appends to aBatches without clearing it. With a batch node each skin becomes an entry of its
// own, with class -1 and the flag true, and nRow plays no part. Otherwise all skins that share a
// class and material form one entry with the flag false.
void CGenerator::GatherDrawnSkins(int nRow, std::vector<SDrawnSkins>& aBatches)
{
    if (m_pBatchNode)
    {
        std::vector<const SSkinMesh*> apSkins;
        std::vector<std::int32_t> anMaterials;
        m_pBatchNode->GatherRenderSkins(apSkins, anMaterials);
        // A skin with no matching entry in the material list gets material -1.
        for (std::size_t i = 0; i < apSkins.size(); ++i)
            aBatches.push_back({-1, i < anMaterials.size() ? anMaterials[i] : -1, true, {apSkins[i]}});
        return;
    }
    if (nRow < 0)
        return;
    // One bucket, every node forced, as a refill of deferred rows submits.
    std::map<std::pair<std::int32_t, std::uint32_t>, std::vector<const SSkinMesh*>> mapSkins;
    // Points at a local map, so it has to be null again before this method returns. The nodes
    // submit one after another here, because all of them write to this one map.
    m_pSkinSink = &mapSkins;
    for (CNode* pNode : m_apNodes)
        if (pNode != nullptr)
            pNode->SubmitRenderBatches(0, nRow, 0, 1, true);
    m_pSkinSink = nullptr;
    for (auto& [key, apSkins] : mapSkins)
        aBatches.push_back({key.first, std::int32_t(key.second), false, std::move(apSkins)});
}

// Several updates between two calls cost one refresh, since UpdateBatch and PostPassBatch merely
// set the flag. Without a batch node the flag is left as it is.
void CGenerator::RefreshBatchBuffers()
{
    if (!m_bBatchBuffersDirty || !m_pBatchNode)
        return;
    m_pBatchNode->RefreshBatchBuffers();
    m_bBatchBuffersDirty = false;
}

// Gives stale batches of row 0 a second, shorter index list over the same vertices: the full list
// is copied, and the range of each node that offers a lighter skin is replaced. It waits while the
// model is computing or needs to, as the nodes' skins and the batches have to match.
void CGenerator::RefreshLowDetailBatches()
{
    if (IsHidden() || m_pBatchNode || m_aRenderRows.empty() || m_pModel == nullptr || m_pModel->NeedsCompute() ||
        m_pModel->IsComputing())
        return;
    std::vector<CTreeBuffer*> apStale;
    for (const RenderBucket& bucket : m_aRenderRows[0])
    {
        for (const auto& [key, pBatch] : bucket)
        {
            if (pBatch && pBatch->IsFinished() && !pBatch->IsLowDetailCurrent())
                apStale.push_back(pBatch.get());
        }
    }
    if (apStale.empty())
        return;
    const float fTolerance = m_pModel->GetLowDetailTolerance();

    // Each node writes only its own entry.
    struct SLighterSkin
    {
        const SSkinMesh* m_pSkin = nullptr;
        std::vector<std::uint32_t> m_aIndices;
    };
    const int nNodes = int(m_apNodes.size());
    // One slot per node is made up front, so the threads never resize the vector. Under 64 nodes
    // the loop stays on the calling thread.
    std::vector<SLighterSkin> aLighter(m_apNodes.size());
#pragma omp parallel for schedule(dynamic, 16) if (nNodes >= 64)
    for (int i = 0; i < nNodes; ++i)
    {
        if (const CNode* pNode = m_apNodes[std::size_t(i)])
            aLighter[std::size_t(i)].m_pSkin = pNode->BuildLowDetailSkin(fTolerance, aLighter[std::size_t(i)].m_aIndices);
    }

    // A lighter skin stands in for the skin's own range of its batch, which must still hold it.
    struct SStandIn
    {
        std::uint32_t m_uiIndexStart = 0;
        std::uint32_t m_uiIndexEnd = 0;
        std::uint32_t m_uiVertexStart = 0;
        const std::vector<std::uint32_t>* m_pIndices = nullptr;
    };
    std::map<const CTreeBuffer*, std::vector<SStandIn>> mapStandIns;
    // Gives every stale batch an entry, which turns the map into a filter: a skin whose batch is
    // not stale finds nothing below and is passed over.
    for (CTreeBuffer* pBatch : apStale)
        mapStandIns[pBatch];
    for (const SLighterSkin& lighter : aLighter)
    {
        // A null node or one without a lighter skin has nothing to offer, and a skin of 300
        // indices is replaced only by one with fewer than 300.
        if (lighter.m_pSkin == nullptr || lighter.m_aIndices.size() >= lighter.m_pSkin->m_uiNumIndices)
            continue;
        const SSkinMesh& skin = *lighter.m_pSkin;
        const CTreeBuffer* pBatch = CTreeBuffer::FindSource(skin);
        const auto it = pBatch != nullptr ? mapStandIns.find(pBatch) : mapStandIns.end();
        // The ranges noted in the skin must still agree with its counts: indices 600 to 900 fit a
        // skin of 300 indices, not one of 240. A skin that fails any of these tests keeps its full
        // detail.
        if (it == mapStandIns.end() || pBatch->GetPrimitive() != CTreeBuffer::EPrimitive::Triangles ||
            skin.m_uiBufferIndexEnd - skin.m_uiBufferIndexStart != skin.m_uiNumIndices ||
            skin.m_uiBufferIndexEnd > pBatch->GetIndexCount() ||
            skin.m_uiBufferVertexEnd - skin.m_uiBufferVertexStart != skin.m_uiNumVertices)
            continue;
        // Stores a pointer into aLighter, which must therefore stay unchanged until the index
        // lists are built.
        it->second.push_back({skin.m_uiBufferIndexStart, skin.m_uiBufferIndexEnd, skin.m_uiBufferVertexStart,
                              &lighter.m_aIndices});
    }
    for (CTreeBuffer* pBatch : apStale)
    {
        std::vector<SStandIn>& aStandIns = mapStandIns[pBatch];
        std::vector<std::uint32_t> aIndices;
        if (!aStandIns.empty())
        {
            // The walk below copies the gaps between ranges from front to back, so the ranges have
            // to come in index order.
            std::sort(aStandIns.begin(), aStandIns.end(),
                      [](const SStandIn& a, const SStandIn& b) { return a.m_uiIndexStart < b.m_uiIndexStart; });
            const std::vector<std::uint32_t>& aFull = pBatch->GetIndices();
            aIndices.reserve(aFull.size() / 2);
            std::uint32_t uiNext = 0;
            for (const SStandIn& standIn : aStandIns)
            {
                // A range that starts inside one already replaced is dropped; copying up to it
                // would run backwards.
                if (standIn.m_uiIndexStart < uiNext)
                    continue;
                aIndices.insert(aIndices.end(), aFull.begin() + uiNext, aFull.begin() + standIn.m_uiIndexStart);
                // The lighter indices count from the skin's own first vertex. If the skin starts
                // at vertex 200 of the batch, index 5 becomes 205.
                for (const std::uint32_t uiIndex : *standIn.m_pIndices)
                    aIndices.push_back(standIn.m_uiVertexStart + uiIndex);
                uiNext = standIn.m_uiIndexEnd;
            }
            aIndices.insert(aIndices.end(), aFull.begin() + uiNext, aFull.end());
        }
        pBatch->SetLowDetailIndices(std::move(aIndices));
    }
}

// Leaves all six outputs untouched when there is no batch to ask, so the caller has to initialise
// them, as GatherRenderStatistics does.
void CGenerator::ForwardDraw(std::uint64_t& uAll, std::uint64_t& uSelection, int& nKindAll, int& nKindSelection,
                             SBox& boxAll, SBox& boxSelection) const
{
    if (m_pBatchNode && IsBatchOwner())
        m_pBatchNode->AccumulateDrawStatistics(uAll, uSelection, nKindAll, nKindSelection, boxAll, boxSelection);
}

// Worked out afresh on each call, so a batch node that still exists stops counting once the
// generator is hidden, its template is no batched leaf or the model has no link to it.
bool CGenerator::IsBatchOwner() const
{
    return !IsHidden() && m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf() && m_pModel != nullptr &&
           m_pModel->HasLinkTo(this);
}

// The three lists grow in step, one entry per buffer with geometry, over all rows and buckets. A
// generator at level 0 adds nothing. The buffers stay owned by the generator.
void CGenerator::GatherGeometry(std::vector<CTreeBuffer*>& apBuffers, std::vector<std::int32_t>& anMaterials,
                                std::vector<bool>& abLeafFlags) const
{
    if (GetLevel() == 0 || m_pTemplateNode == nullptr)
        return;
    if (m_pTemplateNode->IsBatchedLeaf())
    {
        if (m_pBatchNode)
            m_pBatchNode->GatherRenderBuffers(apBuffers, anMaterials, abLeafFlags);
        return;
    }
    const bool bFoliage = m_pTemplateNode->IsFoliage();
    for (const RenderRow& row : m_aRenderRows)
        for (const RenderBucket& bucket : row)
            for (const auto& [key, pBuffer] : bucket)
            {
                if (!pBuffer || !pBuffer->HasGeometry())
                    continue;
                apBuffers.push_back(pBuffer.get());
                // Material ids are unsigned in the key; the cast brings a stored 4294967295 back
                // as -1.
                anMaterials.push_back(std::int32_t(key.second));
                abLeafFlags.push_back(bFoliage);
            }
}

void CGenerator::ForwardToBatch(IExportGeometrySink& geometry)
{
    if (!IsHidden() && m_pBatchNode)
        m_pBatchNode->AddGeometryBatches(geometry);
}

void CGenerator::SetBatchMaterial(std::int32_t nMaterial)
{
    if (m_pBatchNode && IsBatchOwner())
        m_pBatchNode->SetAllLeafMaterials(nMaterial);
}

void CGenerator::SetBatchLod(int nLevel)
{
    if (m_pBatchNode && IsBatchOwner())
        m_pBatchNode->SetLodCount(nLevel);
}

// Follows the two ways of computing: a batch time of 12 ms over 400 leaves gives 0.03 ms each.
// With no leaves or nodes the answer is 0, which avoids a division by zero.
float CGenerator::GetTimePerNode() const
{
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf())
    {
        const std::int32_t nLeaves = m_pBatchNode ? m_pBatchNode->GetBatchLeafCount() : 0;
        return nLeaves > 0 ? m_fLastBatchUpdateTime / float(nLeaves) : 0.0f;
    }
    return m_nNodeCount > 0 ? m_fLastComputeTime / float(m_nNodeCount) : 0.0f;
}

// Works on an existing batch node and makes none, so UpdateBatch has to have run before. It raises
// the same two flags, as the buffers must follow the changed batch.
void CGenerator::PostPassBatch()
{
    if (IsHidden() || !m_pBatchNode || m_pTemplateNode == nullptr || !m_pTemplateNode->IsBatchedLeaf())
        return;
    m_bRenderBuffersDirty = true;
    m_bBatchBuffersDirty = true;
    m_pBatchNode->PostPass();
}

// Adds to the totals in model and selection without resetting them. With a batch node the result
// is everything it draws; otherwise it sums only classes 0, 1, 3 to 10 and 15, while the class
// entries take in the other classes too.
std::uint64_t CGenerator::GatherRenderStatistics(int nRow, SRenderStatistics& model, SRenderStatistics& selection) const
{
    std::uint64_t uTriangles = 0;
    if (IsHidden())
        return 0;
    const bool bSelected = IsSelected();
    if (m_pBatchNode)
    {
        // The batch's buffers sit outside the render rows; they count in the leaves' class.
        std::uint64_t uAll = 0;
        std::uint64_t uSelection = 0;
        int nKindAll = 0;
        int nKindSelection = 0;
        ForwardDraw(uAll, uSelection, nKindAll, nKindSelection, model.m_bounds, selection.m_bounds);
        const int nKind = nKindAll == knQuadsKind ? 1 : 0;
        SRenderClassStatistics& entry = model.m_aClasses[std::size_t(knBatchedLeafShaderClass)];
        entry.m_uPrimitives += uAll;
        // With nothing drawn the kind stays as it was, so an empty batch does not overwrite what
        // an earlier call noted for this class.
        if (uAll > 0)
            entry.m_nPrimitiveKind = nKind;
        if (uSelection > 0)
        {
            SRenderClassStatistics& chosen = selection.m_aClasses[std::size_t(knBatchedLeafShaderClass)];
            chosen.m_uPrimitives += uSelection;
            chosen.m_nPrimitiveKind = nKind;
        }
        return uAll;
    }
    if (nRow < 0 || std::size_t(nRow) >= m_aRenderRows.size())
        return 0;
    for (const RenderBucket& bucket : m_aRenderRows[std::size_t(nRow)])
    {
        for (const auto& [key, pBatch] : bucket)
        {
            const int nClass = key.first;
            if (!pBatch || nClass < 0 || nClass >= int(model.m_aClasses.size()))
                continue;
            SRenderClassStatistics& entry = model.m_aClasses[std::size_t(nClass)];
            // Added before the geometry test, so a batch filled by submissions without a mesh
            // still counts here, while the totals below need geometry.
            entry.m_nCount3 += pBatch->m_nCount3;
            if (!pBatch->HasGeometry())
                continue;
            const std::uint64_t uPrimitives = pBatch->GetPrimitiveCount();
            entry.m_uPrimitives += uPrimitives;
            entry.m_nPrimitiveKind = int(pBatch->GetPrimitive());
            entry.m_nCount2 += pBatch->m_nCount2;
            // Outline, zone and helper classes are not part of the tree's own triangles.
            if (nClass <= 15 && nClass != 2 && (nClass < 11 || nClass > 14))
                uTriangles += uPrimitives;
            // An invalid box has no usable corners, and adding them would distort the model's
            // bounds.
            if (pBatch->GetBounds().IsValid())
            {
                model.m_bounds.AddPoint(pBatch->GetBounds().m_vecMin);
                model.m_bounds.AddPoint(pBatch->GetBounds().m_vecMax);
            }
            // A selected generator counts each batch as selected in full. Otherwise only the part
            // held in the batch's own selection counts, so nothing is added twice.
            if (bSelected)
            {
                SRenderClassStatistics& chosen = selection.m_aClasses[std::size_t(nClass)];
                chosen.m_uPrimitives += uPrimitives;
                chosen.m_nPrimitiveKind = entry.m_nPrimitiveKind;
                chosen.m_nCount2 += pBatch->m_nCount2;
                chosen.m_nCount3 += pBatch->m_nCount3;
            }
            else if (!pBatch->m_selection.m_aIndices.empty())
            {
                SRenderClassStatistics& chosen = selection.m_aClasses[std::size_t(nClass)];
                chosen.m_uPrimitives += pBatch->GetPrimitiveCount(pBatch->m_selection);
                chosen.m_nPrimitiveKind = entry.m_nPrimitiveKind;
                chosen.m_nCount2 += pBatch->m_selection.m_nCount1;
                chosen.m_nCount3 += pBatch->m_selection.m_nCount2;
            }
        }
    }
    return uTriangles;
}
