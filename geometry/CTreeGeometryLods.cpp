/*
 * Sorts the built batches into a tree of export nodes, by level of detail, hierarchy, material,
 * type, generator or wind group as the options ask, and then fills those nodes with geometry.
 * BuildLods first walks the batches in turn, since each one may create nodes that later ones
 * reuse, and notes which batch goes to which node. Everything shared between nodes is prepared
 * next, so that the nodes can be appended in parallel. Meanwhile a count of outstanding uses per
 * mesh lets the converting threads free a mesh after its last use. Batches handed on as leaf
 * references are not appended, and their meshes stay.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "framework/ZelDisplayObject.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace
{
// Indexed by the group numbers in the table in BuildLods.
const char* const kapLodWindGroupNames[] = {"Branches", "Fronds", "Leaves", "CameraFacingLeaves", "Billboards"};
// The first seven entries follow the geometry type's number, and the blended form of a type stands
// seven places further on.
const char* const kapLodGeometryTypeNames[] = {
    "Branches", "SubDivBranches", "Caps", "Fronds", "Leaves", "CameraFacingLeaves", "Meshes",
    "Branches_Blend", "SubDivBranches_Blend", "Caps_Blend", "Fronds_Blend", "Leaves_Blend",
    "CameraFacingLeaves_Blend", "Meshes_Blend"};

// A null object gives an empty name.
template <class TObject>
std::string LodObjectName(const TObject* pObject)
{
    return pObject != nullptr ? pObject->GetName().toStdString() : std::string();
}

// Matches on the name alone, so callers that ask for the same name share one child.
SGeometryNode* FindOrAddLodChild(SGeometryNode& parent, const std::string& strName)
{
    for (SGeometryNode* pChild : parent.m_aChildren)
        if (pChild->m_strName == strName)
            return pChild;
    return parent.AddChild(strName);
}
} // namespace

// The first user of a name keeps it, apart from spaces turned into underscores. Later ones lose
// trailing digits and underscores and get the first free number from 2 up: a second "Bark_07"
// becomes "Bark_2". An empty name passes once as it is and becomes "_2" the next time.
std::string CTreeGeometry::MakeUniqueName(const std::string& strName, std::set<std::string>& setUsed)
{
    std::string strResult = strName;
    for (char& c : strResult)
        if (c == ' ')
            c = '_';
    if (setUsed.insert(strResult).second)
        return strResult;
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold outside ASCII.
    while (!strResult.empty() && (std::isdigit(static_cast<unsigned char>(strResult.back())) || strResult.back() == '_'))
        strResult.pop_back();
    for (int n = 2;; ++n)
    {
        std::string strTry = strResult + "_" + std::to_string(n);
        if (setUsed.insert(strTry).second)
            return strTry;
    }
}

// The first batch with spine data fills the node, and later batches of that node change nothing.
// For the attributes, source element 7 is triple 2, element 1, and lands at 1 * 4 + 2 = 6.
void CTreeGeometry::CopySpinePoints(SGeometryNode& node, const std::vector<SSpinePoint>* pSpineData)
{
    if (pSpineData == nullptr || !node.m_aSpinePoints.empty())
        return;
    const int nPoints = int(pSpineData->size());
    node.m_aSpinePoints.resize(nPoints);
#pragma omp parallel for schedule(static) if (nPoints >= 1024)
    for (int i = 0; i < nPoints; ++i)
    {
        const SSpinePoint& source = (*pSpineData)[i];
        SExportSpinePoint& point = node.m_aSpinePoints[i];
        point.m_vecPosition = source.m_vecPosition;
        // The radius goes over unchanged; it is not doubled.
        point.m_fWidth = source.m_fRadius;
        // Four triples regrouped into three quadruples: quadruple q holds element q of each triple.
        for (int q = 0; q < 3; ++q)
            for (int t = 0; t < 4; ++t)
                point.m_afAttributes[q * 4 + t] = source.m_sAttributes.m_afValues[t * 3 + q];
    }
}

// One node pointer starts at the root and moves down a step for each grouping that applies, so the
// order of the blocks below is the order of the levels in the exported tree.
void CTreeGeometry::BuildLods()
{
    const SExportOptions& o = m_sOptions;
    // Picks the row of the table below: wind kinds 1 to 3 use row 0, kind 5 uses row 1, and all
    // others use row 2.
    int nWindRow = 2;
    if (GetWindStateKind() >= 1 && GetWindStateKind() <= 3)
        nWindRow = 0;
    else if (GetWindStateKind() == 5)
        nWindRow = 1;
    const bool bSmoothLeaves = !o.m_bAtlasIgnoreSmoothLod && (o.m_eGroupingLod == 1 || o.m_eGroupingLod == 2)
                            && m_pTreeModel != nullptr && m_pTreeModel->GetLodCount() > 1;
    // Columns are geometry types and values are wind groups. With wind kind 5 a cap, type 2, falls
    // into group 1, "Fronds". Only the last row depends on smooth leaves, which then get a group
    // of their own instead of joining the branches.
    const int aanWindGroups[3][7] = {
        {0, 0, 0, 0, 2, 3, 0}, {1, 1, 1, 1, 2, 3, 1}, {0, 0, 0, 0, bSmoothLeaves ? 2 : 0, 3, 0}};
    const bool bSplitBlends = o.m_eIncludeVertexBlends == 2;

    std::set<std::string> setUsed;
    // Remembers node and batch in batch order. Nothing is appended during the walk, so the
    // geometry can be sized and filled per node afterwards.
    std::vector<std::pair<SGeometryNode*, SGeometryBatch*>> aAppends;
    aAppends.reserve(m_aBatches.size());
    std::vector<CNode*> apChain;
    for (SGeometryBatch& b : m_aBatches)
    {
        SGeometryNode* pNode = &m_sRoot;
        if (o.m_bGameExport)
        {
            // Levels are added without gaps so that a child's index equals its LOD: if a batch of
            // LOD 2 comes first, children 0, 1 and 2 are all made.
            while (int(pNode->m_aChildren.size()) <= b.m_nLod)
            {
                char acName[64];
                const int nCount = int(pNode->m_aChildren.size());
                if (o.m_eFbxRootObject != 0)
                    std::snprintf(acName, sizeof(acName), "LOD%d", nCount);
                else
                    std::snprintf(acName, sizeof(acName), "_LOD%d", nCount);
                pNode->AddChild(o.m_eFbxRootObject != 0 ? acName : pNode->m_strName + acName);
            }
            pNode = pNode->m_aChildren[std::max(0, b.m_nLod)];
        }
        // A type outside the seven known ones becomes -1, which keeps it away from the table and
        // the name list.
        const int nType = b.m_eGeometryType >= 0 && b.m_eGeometryType < 7 ? b.m_eGeometryType : -1;
        if (o.m_eGrouping == 4 && o.m_nGroupingHierarchyLevel == 0 && nType >= 0)
        {
            const int nGroup = aanWindGroups[nWindRow][nType];
            SGeometryNode* pFound = nullptr;
            for (SGeometryNode* pChild : pNode->m_aChildren)
                if (pChild->m_eWindGroup == nGroup)
                {
                    pFound = pChild;
                    break;
                }
            if (pFound == nullptr)
            {
                pFound = pNode->AddChild(kapLodWindGroupNames[nGroup]);
                // The number is stored in the node because the search above compares numbers and
                // not names.
                pFound->m_eWindGroup = nGroup;
            }
            pNode = pFound;
        }
        // In a game export with a hierarchy level this runs as well as the grouping chosen, whose
        // nodes then hang below the hierarchy's.
        if (o.m_eGrouping == 0 || (o.m_bGameExport && o.m_nGroupingHierarchyLevel > 0))
        {
            if (b.m_pGenerator == nullptr)
            {
                // Without a generator there is no chain to share, so each such batch gets a node
                // of its own.
                if (o.m_nGroupingHierarchyLevel > 0)
                    pNode = pNode->AddChild(MakeUniqueName(LodObjectName(b.m_pNamedObject), setUsed));
            }
            else
            {
                apChain.clear();
                // Without a hierarchy level the chain is cut to nothing: a leaf batch per leaf need not walk it.
                if (b.m_pNode != nullptr && o.m_nGroupingHierarchyLevel > 0)
                {
                    // Gathered from the batch's node up, then turned to start at the top.
                    apChain.push_back(b.m_pNode);
                    // A hierarchy parent set on the batch takes the place of the node's real
                    // parent for the first step only; from there the walk follows the real
                    // parents.
                    for (CNode* pUp = b.m_pHierarchyParent != nullptr ? b.m_pHierarchyParent : b.m_pNode->GetParentNode();
                         pUp != nullptr; pUp = pUp->GetParentNode())
                        apChain.push_back(pUp);
                    // The tree's root node names no export object.
                    apChain.pop_back();
                    std::reverse(apChain.begin(), apChain.end());
                }
                // Deeper elements are cut off and their batches join the ancestor that is left:
                // with level 2, a chain of trunk, branch and twig ends at the branch.
                if (int(apChain.size()) > o.m_nGroupingHierarchyLevel)
                    apChain.resize(std::max(0, o.m_nGroupingHierarchyLevel));
                for (std::size_t e = 0; e < apChain.size(); ++e)
                {
                    CNode* pElement = apChain[e];
                    // Only the last element receives the batch, so only there can blended and
                    // plain geometry part ways; the ancestors are shared by both.
                    const bool bSplit = bSplitBlends && e + 1 == apChain.size();
                    SGeometryNode* pMatch = nullptr;
                    std::string strRemembered;
                    for (SGeometryNode* pChild : pNode->m_aChildren)
                    {
                        if (pChild->m_pSourceNode != pElement)
                            continue;
                        // The first batch speaks for the whole child, as a split child takes only
                        // batches of its own kind. A child without batches accepts either.
                        const bool bSameBlend = pChild->m_aBatches.empty() || pChild->m_aBatches.front()->m_bBlend == b.m_bBlend;
                        if (!bSplit || bSameBlend)
                        {
                            pMatch = pChild;
                            break;
                        }
                        // The same element exists with the other blend state. Its name is kept so
                        // the new twin can be recognised: beside "Twig_2" the blended one becomes
                        // "Twig_2_Blend".
                        strRemembered = pChild->m_strName;
                    }
                    if (pMatch == nullptr)
                    {
                        std::string strName = !strRemembered.empty() ? strRemembered : LodObjectName(b.m_pGenerator);
                        if (bSplit && b.m_bBlend)
                            strName += "_Blend";
                        pMatch = pNode->AddChild(MakeUniqueName(strName, setUsed));
                    }
                    // Later batches find the child through this pointer, because its name may have
                    // been changed to make it unique.
                    if (pMatch->m_pSourceNode == nullptr)
                        pMatch->m_pSourceNode = pElement;
                    pNode = pMatch;
                }
                // Reached with no source where the chain was empty; the first batch's node then
                // stands for the group.
                if (pNode->m_pSourceNode == nullptr)
                    pNode->m_pSourceNode = b.m_pNode;
            }
        }
        if (o.m_eGrouping == 1)
        {
            const CAssets::SMaterial& material = m_mapMaterials[b.m_nMaterialId];
            // Leaf references are left out of the blend split when an existing child is searched,
            // so they can join a material's node whatever its first batch is.
            const bool bLeafReference = o.m_bIncludeLeafReferences
                                     && (nType == SGeometryBatch::Leaves || nType == SGeometryBatch::CameraFacingLeaves);
            SGeometryNode* pFound = nullptr;
            for (SGeometryNode* pChild : pNode->m_aChildren)
            {
                if (pChild->GetGroupMaterialId() != std::uint32_t(b.m_nMaterialId))
                    continue;
                if (bSplitBlends && !bLeafReference && !pChild->m_aBatches.empty()
                    && pChild->m_aBatches.front()->m_bBlend != b.m_bBlend)
                    continue;
                pFound = pChild;
                break;
            }
            if (pFound == nullptr)
            {
                // Drops the last four characters, so "Bark.abc" becomes "Bark". Names of three
                // characters or fewer stay whole.
                std::string strName = material.Name.size() > 3 ? material.Name.substr(0, material.Name.size() - 4)
                                                                : material.Name;
                if (bSplitBlends && b.m_bBlend)
                    strName += "_Blend";
                pFound = pNode->AddChild(MakeUniqueName(strName, setUsed));
            }
            pNode = pFound;
            // The bare subscript creates an empty list, so the node carries its material id as a
            // key even if no leaf reference follows.
            pNode->m_mapLeafReferences[std::uint32_t(b.m_nMaterialId)];
        }
        // A blended batch moves seven names on when blends are split: type 3 uses entry 10,
        // "Fronds_Blend".
        if (o.m_eGrouping == 2 && nType >= 0)
            pNode = FindOrAddLodChild(*pNode, kapLodGeometryTypeNames[nType + (bSplitBlends && b.m_bBlend ? 7 : 0)]);
        // Compared by pointer, so two generators of the same name stay apart, and batches without
        // a generator gather under "UNKNOWN".
        if (o.m_eGrouping == 3)
        {
            SGeometryNode* pFound = nullptr;
            for (SGeometryNode* pChild : pNode->m_aChildren)
                if (pChild->m_pGeneratorKey == b.m_pGenerator)
                {
                    pFound = pChild;
                    break;
                }
            if (pFound == nullptr)
            {
                pFound = pNode->AddChild(b.m_pGenerator != nullptr ? LodObjectName(b.m_pGenerator) : "UNKNOWN");
                pFound->m_pGeneratorKey = b.m_pGenerator;
            }
            pNode = pFound;
        }
        // Spines belong to single branches, so they are copied only where the grouping follows the
        // hierarchy.
        if (o.m_bIncludeBranchSpines && o.m_eGrouping == 0
            && (nType == SGeometryBatch::Branches || nType == SGeometryBatch::SubDivBranches))
            CopySpinePoints(*pNode, b.m_pSpineData);
        if (o.m_bIncludeLeafReferences && (nType == SGeometryBatch::Leaves || nType == SGeometryBatch::CameraFacingLeaves))
        {
            // The batch is only noted here and its geometry is not merged, so the exporter can
            // write it as a reference.
            ++pNode->m_nLeafReferenceCount;
            // An id without a material is filed under -1, which as an unsigned key is 4294967295.
            // In a game export an atlased material is filed under its replacement.
            int nMaterial = m_mapMaterials.count(b.m_nMaterialId) ? b.m_nMaterialId : -1;
            if (o.m_bGameExport && m_mapAtlasedMaterials.count(nMaterial))
                nMaterial = m_mapGameMaterialRemap[nMaterial];
            pNode->m_mapLeafReferences[std::uint32_t(nMaterial)].push_back(&b);
        }
        else
        {
            aAppends.emplace_back(pNode, &b);
        }
        // Done for references too, since the blend checks above read a node's first batch.
        pNode->m_aBatches.push_back(&b);
    }

    // Group the appends per node, keeping batch order within a node.
    std::vector<SGeometryNode*> apNodes;
    // Pointers to the lists are kept across inserts, which is allowed because an unordered_map
    // leaves its values in place when it rehashes.
    std::unordered_map<SGeometryNode*, std::vector<const SGeometryBatch*>> mapNodeBatches;
    // Batches of one node mostly come in runs: the node's list is found once for each run.
    SGeometryNode* pLastNode = nullptr;
    std::vector<const SGeometryBatch*>* paLastBatches = nullptr;
    for (const auto& [pNode, pBatch] : aAppends)
    {
        if (pNode != pLastNode)
        {
            auto [it, bNew] = mapNodeBatches.try_emplace(pNode);
            // Keeps the nodes in the order first met and each only once, so no two threads below
            // get the same node.
            if (bNew)
                apNodes.push_back(pNode);
            pLastNode = pNode;
            paLastBatches = &it->second;
        }
        paLastBatches->push_back(pBatch);
    }
    // Work that touches shared state runs before the parallel part: mesh anchors, remap entries.
    std::vector<SSkinMesh*> apAnchoredMeshes;
    std::unordered_set<const SSkinMesh*> setAnchoredMeshes;
    // A leaf's batches run on in one bucket's mesh, which is then asked for once.
    const SSkinMesh* pLastMesh = nullptr;
    for (const auto& [pNode, pBatch] : aAppends)
    {
        for (SSkinMesh* pMesh : {pBatch->m_pMesh, pBatch->m_pBlendMesh})
        {
            if (pMesh == nullptr || pMesh == pLastMesh)
                continue;
            pLastMesh = pMesh;
            // Meshes whose vertices carry their own pivots are left out, as the loop below would
            // overwrite them with the mesh's single anchor.
            if (!pMesh->m_bVertexPivots && setAnchoredMeshes.insert(pMesh).second)
                apAnchoredMeshes.push_back(pMesh);
        }
        // Both the batch's material and its blend material get an entry now. The subscript adds
        // only a missing one and keeps an existing replacement.
        if (o.m_bGameExport)
            for (int nMaterial : {pBatch->m_nMaterialId, pBatch->m_nBlendMaterialId})
                if (m_mapAtlasedMaterials.count(nMaterial))
                    m_mapGameMaterialRemap[nMaterial];
    }
    const int nAnchoredMeshes = int(apAnchoredMeshes.size());
    // Each mesh, met once however many batches share it, writes only its own vertices.
#pragma omp parallel for schedule(dynamic, 16) if (nAnchoredMeshes >= 64)
    for (int m = 0; m < nAnchoredMeshes; ++m)
    {
        SSkinMesh* pMesh = apAnchoredMeshes[std::size_t(m)];
        for (std::uint32_t v = 0; v < pMesh->m_uiNumVertices; ++v)
        {
            pMesh->m_pVertices[v].m_afAnchor[0] = pMesh->m_vAnchor.x;
            pMesh->m_pVertices[v].m_afAnchor[1] = pMesh->m_vAnchor.y;
            pMesh->m_pVertices[v].m_afAnchor[2] = pMesh->m_vAnchor.z;
        }
    }
    // The count must be complete before any append starts, since the first thread to finish a
    // batch already counts it down.
    if (m_bReleaseConvertedMeshes)
        CountMeshAppends(aAppends);
    // Before the export vertices grow beside the meshes: nothing the plain file writes reads them.
    if (m_bReleaseMeshVertexExtras)
    {
        // Together: a large tree's leaves are over a thousand meshes, and a call into the system
        // for each cost milliseconds.
        std::vector<SSkinMesh*> apReleased;
        // The list holds only meshes counted just above. Without that count the map is empty and
        // no extras are released.
        apReleased.reserve(m_mapMeshAppendsLeft.size());
        for (const auto& [pMesh, nAppends] : m_mapMeshAppendsLeft)
            apReleased.push_back(pMesh);
        SSkinMesh::ReleaseVertexExtras(apReleased);
    }
    const int nNodes = int(apNodes.size());
    const auto appendNode = [&](SGeometryNode& node)
    {
        // Uses find and not the subscript because several threads read the map at once and none
        // may insert.
        const std::vector<const SGeometryBatch*>& apBatches = mapNodeBatches.find(&node)->second;
        // A mesh shared by several batches counts once: two batches over one mesh of 100 vertices
        // reserve 100 places and not 200.
        std::unordered_set<const SSkinMesh*> setMeshes;
        std::size_t uVertices = 0;
        for (const SGeometryBatch* pBatch : apBatches)
            for (const SSkinMesh* pMesh : {pBatch->m_pMesh, pBatch->m_pBlendMesh})
                if (pMesh != nullptr && setMeshes.insert(pMesh).second)
                    uVertices += pMesh->m_uiNumVertices;
        node.m_aVertices.reserve(uVertices);
        AppendBatches(node, apBatches, uVertices);
    };
    // Nodes are independent: each appends only into its own lists. A single node is appended
    // outside any region: inside one, even of one thread, each of its own parallel steps would
    // start a team of new threads instead of taking the program's.
    if (nNodes == 1)
        appendNode(*apNodes[0]);
    else
    {
#pragma omp parallel for schedule(dynamic, 1)
        for (int i = 0; i < nNodes; ++i)
            appendNode(*apNodes[i]);
    }
    // Runs after all threads are done, for the small meshes that never added up to a full load.
    ClearSetAsideMeshes();
    m_mapMeshAppendsLeft.clear();
}

// Works out how often each mesh will be read while appending. A batch with the same mesh in both
// places counts it twice, matching the two steps ReleaseConvertedMeshes takes for it.
void CTreeGeometry::CountMeshAppends(const std::vector<std::pair<SGeometryNode*, SGeometryBatch*>>& aAppends)
{
    m_mapMeshAppendsLeft.clear();
    std::unordered_map<SSkinMesh*, int> mapCounts;
    // Appended batches by their place in the list; a leaf's batches run on in one bucket's mesh,
    // whose count is then found once for the run.
    std::vector<char> abAppended(m_aBatches.size(), 0);
    SSkinMesh* pLastMesh = nullptr;
    int* pnLastCount = nullptr;
    for (const auto& [pNode, pBatch] : aAppends)
    {
        // The subtraction gives the batch's index, so the pointers must lead into m_aBatches
        // itself and not to copies.
        abAppended[std::size_t(pBatch - m_aBatches.data())] = 1;
        for (SSkinMesh* pMesh : {pBatch->m_pMesh, pBatch->m_pBlendMesh})
        {
            if (pMesh == nullptr)
                continue;
            // The count's address stays valid while others are added, so it is looked up again
            // only when the mesh changes.
            if (pMesh != pLastMesh)
            {
                pLastMesh = pMesh;
                pnLastCount = &mapCounts[pMesh];
            }
            ++*pnLastCount;
        }
    }
    // A leaf reference hands its batch itself to the exporter, which reads the mesh when it writes.
    for (std::size_t i = 0; i < m_aBatches.size(); ++i)
        if (abAppended[i] == 0)
            for (SSkinMesh* pMesh : {m_aBatches[i].m_pMesh, m_aBatches[i].m_pBlendMesh})
                mapCounts.erase(pMesh);
    // Built in place because the values are counted down atomically by several threads, and an
    // atomic cannot be copied.
    for (const auto& [pMesh, nCount] : mapCounts)
        m_mapMeshAppendsLeft.try_emplace(pMesh, nCount);
}

// To be called once for each appended batch, after its meshes have been read for the last time.
// Several threads may do so at once: the map's entries stay put meanwhile and only the counters
// change.
void CTreeGeometry::ReleaseConvertedMeshes(const SGeometryBatch& b)
{
    if (m_mapMeshAppendsLeft.empty())
        return;
    // Larger blocks have pages of their own, which go back to the system when freed.
    constexpr std::size_t kuSmallBlockBytes = std::size_t(1) << 20;
    constexpr std::size_t kuSetAsideBytes = std::size_t(4) << 20;
    for (SSkinMesh* pMesh : {b.m_pMesh, b.m_pBlendMesh})
    {
        const auto it = pMesh != nullptr ? m_mapMeshAppendsLeft.find(pMesh) : m_mapMeshAppendsLeft.end();
        // fetch_sub returns the value before the step. With three uses the callers see 3, 2 and 1,
        // and only the one that sees 1 goes on to free the mesh.
        if (it == m_mapMeshAppendsLeft.end() || it->second.fetch_sub(1) != 1)
            continue;
        // Counts by capacity and not by vertices in use, since the memory is held for the full
        // capacity.
        const std::size_t uBytes = std::size_t(pMesh->m_uiMaxVertices) * (sizeof(SMeshVertex) + sizeof(SMeshVertexExtra));
        if (uBytes >= kuSmallBlockBytes)
        {
            pMesh->Clear();
            continue;
        }
        // A small block freed alone stays with the allocator, and trimming the heaps for it kept
        // them from the filling threads for milliseconds: its pages go back first, a few megabytes
        // of meshes in one call into the system.
        std::vector<SSkinMesh*> apCleared;
        {
            // The lock guards the list and its byte sum together. It ends before the call into the
            // system, so other threads do not wait for that.
            const std::lock_guard<std::mutex> lock(m_setAsideLock);
            m_apSetAsideMeshes.push_back(pMesh);
            m_uSetAsideBytes += uBytes;
            if (m_uSetAsideBytes >= kuSetAsideBytes)
            {
                // The swap hands the whole load to this thread and leaves an empty list for the
                // others. With meshes of 300 KiB each, the 14th takes the sum past 4 MiB and all
                // 14 go at once.
                apCleared.swap(m_apSetAsideMeshes);
                m_uSetAsideBytes = 0;
            }
        }
        SSkinMesh::ClearReleasingPages(apCleared);
    }
}

// Takes whatever is left regardless of its size, and does the freeing outside the lock as well.
void CTreeGeometry::ClearSetAsideMeshes()
{
    std::vector<SSkinMesh*> apCleared;
    {
        const std::lock_guard<std::mutex> lock(m_setAsideLock);
        apCleared.swap(m_apSetAsideMeshes);
        m_uSetAsideBytes = 0;
    }
    SSkinMesh::ClearReleasingPages(apCleared);
}

// Leaf references and lightmap charts both keep pointers to the batches, so if either is in use
// the batches must stay.
void CTreeGeometry::ReleaseBuiltBatches()
{
    if (!m_bReleaseBuiltBatches || m_sOptions.m_bIncludeLeafReferences || !m_mapBakedMaterials.empty())
        return;
    // An explicit stack visits the nodes without recursion, however deep the hierarchy goes.
    std::vector<SGeometryNode*> apNodes = {&m_sRoot};
    while (!apNodes.empty())
    {
        SGeometryNode* pNode = apNodes.back();
        apNodes.pop_back();
        // Swapping with an empty vector gives the memory back, where clear would keep the
        // capacity. The nodes' pointers go first, so none is left pointing at a freed batch.
        std::vector<SGeometryBatch*>().swap(pNode->m_aBatches);
        apNodes.insert(apNodes.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
    }
    // A tree's leaves are a batch each: the Oak's some 11 MiB were held while its levels were
    // finished and written.
    decltype(m_aBatches)().swap(m_aBatches);
}
