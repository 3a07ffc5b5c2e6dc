/*
 * Numbers the objects of an export and gives each a path, a level, an anchor matrix and a spine
 * text for exporters to write as parallel tables. Build makes the entries in batch order, parents
 * ahead of children, then walks the geometry's node tree for anchors and spines, and copies the
 * finished entries into the tables at the end. Lookups go through a key made from an object's
 * address. A later FindOrAdd extends entries and tables together, so position i means the same
 * object in all of them.
 */
#include "export/CExportHierarchyTables.h"

#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelDisplayObject.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SGeometryBatch.h"

#include <algorithm>
#include <charconv>
#include <deque>

namespace
{
// A missing object and an empty name both become "undefined", so a path never has an empty last
// part.
std::string ObjectName(const ZelBase* pObject)
{
    if (pObject == nullptr)
        return "undefined";
    const std::string strName = pObject->GetName().toStdString();
    return strName.empty() ? std::string("undefined") : strName;
}

// Shortest text that %g would give, independent of the process locale.
void AppendNumber(std::string& strOut, double dValue)
{
    char acBuffer[32];
    // Six significant digits: 0.25 gives "0.25" and 1234567 gives "1.23457e+06". The longest such
    // text fits well inside 32 characters, so the result's error code is not looked at.
    const auto result = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer), dValue, std::chars_format::general, 6);
    strOut.append(acBuffer, result.ptr);
}

std::array<float, 16> ToArray(const SMatrix4x4& mat)
{
    std::array<float, 16> afOut;
    std::copy(mat.m_afData, mat.m_afData + 16, afOut.begin());
    return afOut;
}
} // namespace

const std::array<const char*, CExportHierarchyTables::knGeometryTypeCount>& CExportHierarchyTables::GetGeometryTypeNames()
{
    static const std::array<const char*, knGeometryTypeCount> kaNames = {"Branch", "SubDBranch", "Cap", "Frond",
                                                                         "Leaf",   "FacingLeaf", "Mesh"};
    return kaNames;
}

// A named object is keyed by its own address. Any other batch is keyed by its node's address plus
// the part index: a node at 0x1000 gives 0x1002 for part 2, and part 0 gives the node's own key.
// Keys hold only while these objects stay where they are.
std::uint64_t CExportHierarchyTables::MakeBatchKey(const SGeometryBatch& batch)
{
    if (batch.m_pNamedObject != nullptr)
        return std::uint64_t(reinterpret_cast<std::uintptr_t>(batch.m_pNamedObject));
    return MakeNodeKey(batch.m_pNode) + std::uint64_t(std::int64_t(batch.m_nPartIndex));
}

std::uint64_t CExportHierarchyTables::MakeNodeKey(const CNode* pNode)
{
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(pNode));
}

void CExportHierarchyTables::Clear()
{
    m_aEntries.clear();
    m_mapEntryByKey.clear();
    m_mapNameCounts.clear();
    m_pRootNode = nullptr;
    m_astrNames.clear();
    m_aAnchors.clear();
    m_astrSpineTexts.clear();
}

void CExportHierarchyTables::Build(const CTreeGeometry& geometry)
{
    Clear();
    // The start node is kept to be left out of the paths: its children begin at level 1 without a
    // prefix.
    m_pRootNode = geometry.m_pTreeModel != nullptr ? geometry.m_pTreeModel->GetStartNode() : nullptr;
    // This pass comes first because it fixes the numbering. The tree walk below then mostly fills
    // in entries that already exist.
    for (const SGeometryBatch& batch : geometry.m_aBatches)
        AssignEntry(nullptr, &batch);

    const SMatrix3x3& R = geometry.m_matTransform;
    SMatrix4x4 M;
    for (int nRow = 0; nRow < 3; ++nRow)
        M.SetAxis(nRow, R.GetRow(nRow));

    // Each level of detail repeats a node's spine: its text comes from the first level that has it.
    std::unordered_map<std::uint64_t, int> mapSpineLod;
    // Breadth first: children queue behind every node already queued.
    std::deque<const SGeometryNode*> apQueue{&geometry.m_sRoot};
    while (!apQueue.empty())
    {
        // The node is taken by reference from the pointer in the queue, so popping the queue does
        // not invalidate it.
        const SGeometryNode& node = *apQueue.front();
        apQueue.pop_front();
        for (const SGeometryNode* pChild : node.m_aChildren)
            apQueue.push_back(pChild);
        for (const SGeometryBatch* pBatch : node.m_aBatches)
        {
            if (pBatch->m_pNamedObject != nullptr)
            {
                // A named object brings its own world matrix, which is combined with the
                // geometry's transform; neither pivot nor spine plays a part.
                SMatrix4x4 matLocal;
                pBatch->m_pNamedObject->GetWorldMatrix(matLocal);
                SMatrix4x4 matAnchor;
                M.Multiply(matAnchor, matLocal);
                FindOrInsert(MakeBatchKey(*pBatch)).m_afAnchor = ToArray(matAnchor);
                continue;
            }
            if (pBatch->m_pNode == nullptr)
                continue;
            // The first spine point is the anchor when there is a spine; a node without one falls
            // back to its start position and frame.
            const bool bSpine = pBatch->m_pSpineData != nullptr && !pBatch->m_pSpineData->empty();
            const SVector3 vecPosition =
                bSpine ? pBatch->m_pSpineData->front().m_vecPosition : pBatch->m_pNode->GetStartPosition();
            const SMatrix3x3 matFrame =
                bSpine ? pBatch->m_pSpineData->front().m_mFrame : pBatch->m_pNode->GetStartFrame();
            SMatrix3x3 matAxes;
            for (int nRow = 0; nRow < 3; ++nRow)
                matAxes.SetRow(nRow, R.Transform(matFrame.GetRow(nRow)));
            // The export transform may carry a scale. Making the axes orthonormal keeps that out
            // of the anchor's rotation, while the translation below is still transformed in full.
            matAxes.Orthonormalize();
            SMatrix4x4 matAnchor;
            for (int nRow = 0; nRow < 3; ++nRow)
                matAnchor.SetAxis(nRow, matAxes.GetRow(nRow));
            // Positions are taken relative to the geometry node's pivot before the transform; the
            // spine points below are treated alike, so anchor and spine agree.
            matAnchor.SetTranslation(R.Transform(vecPosition - node.m_vecPivot));
            // The key is the node's and not the batch's, so batches of several parts meet in one
            // entry. The reference stays good through this pass of the loop because nothing is
            // inserted after it; a later insertion may move the entries.
            SExportHierarchyEntry& entry = FindOrInsert(MakeNodeKey(pBatch->m_pNode));
            entry.m_afAnchor = ToArray(matAnchor);
            if (!bSpine)
                continue;
            // emplace keeps the level stored first. If a node's spine was first met at level 0,
            // its level 1 batch finds 0 here and adds no points.
            const int nSpineLod = mapSpineLod.emplace(MakeNodeKey(pBatch->m_pNode), pBatch->m_nLod).first->second;
            if (nSpineLod != pBatch->m_nLod)
                continue;
            for (const SSpinePoint& point : *pBatch->m_pSpineData)
            {
                const SVector3 q = R.Transform(point.m_vecPosition - node.m_vecPivot);
                if (!entry.m_strSpineText.empty())
                    entry.m_strSpineText += ", ";
                entry.m_strSpineText += '{';
                AppendNumber(entry.m_strSpineText, q.x);
                entry.m_strSpineText += ", ";
                AppendNumber(entry.m_strSpineText, q.y);
                entry.m_strSpineText += ", ";
                AppendNumber(entry.m_strSpineText, q.z);
                entry.m_strSpineText += '}';
            }
        }
    }

    // The tables hold copies, so they are filled after the last anchor and spine text is in place.
    for (const SExportHierarchyEntry& entry : m_aEntries)
        AppendToTables(entry);
}

// An entry added here has no path or spine text of its own. The returned reference may dangle once
// another call adds an entry, so it should be read at once or replaced by its index.
const SExportHierarchyEntry& CExportHierarchyTables::FindOrAdd(std::uint64_t uKey)
{
    const auto it = m_mapEntryByKey.find(uKey);
    if (it != m_mapEntryByKey.end())
        return m_aEntries[it->second];
    SExportHierarchyEntry& entry = Insert(uKey);
    AppendToTables(entry);
    return entry;
}

const SExportHierarchyEntry* CExportHierarchyTables::Find(std::uint64_t uKey) const
{
    const auto it = m_mapEntryByKey.find(uKey);
    return it != m_mapEntryByKey.end() ? &m_aEntries[it->second] : nullptr;
}

// Uses the node when there is one and the batch otherwise, so one of the two must be given. A
// parent gets its entry first and therefore the lower number; a key that has an entry is left
// untouched.
void CExportHierarchyTables::AssignEntry(const CNode* pNode, const SGeometryBatch* pBatch)
{
    const std::uint64_t uKey = pNode != nullptr ? MakeNodeKey(pNode) : MakeBatchKey(*pBatch);
    if (m_mapEntryByKey.count(uKey) != 0)
        return;

    std::string strName;
    const CNode* pParent = nullptr;
    if (pNode != nullptr)
    {
        strName = ObjectName(pNode->GetGenerator());
        pParent = pNode->GetParentNode();
    }
    else if (pBatch->m_pNamedObject != nullptr)
    {
        strName = ObjectName(pBatch->m_pNamedObject);
    }
    else
    {
        strName = ObjectName(pBatch->m_pGenerator);
        pParent = pBatch->m_pHierarchyParent != nullptr ? pBatch->m_pHierarchyParent
                  : pBatch->m_pNode != nullptr          ? pBatch->m_pNode->GetParentNode()
                                                        : nullptr;
    }

    std::string strPrefix;
    std::int32_t nBaseLevel = 0;
    if (pParent != nullptr && pParent != m_pRootNode)
    {
        // The parent is looked up after the recursive call, which may have grown the vector. Its
        // path and level are copied before Insert can move it.
        AssignEntry(pParent, nullptr);
        const SExportHierarchyEntry& parent = m_aEntries[m_mapEntryByKey.at(MakeNodeKey(pParent))];
        strPrefix = parent.m_strPath + "/";
        nBaseLevel = parent.m_nLevel;
    }

    // Names are counted across the whole export after blanks are replaced: three generators called
    // "Big Leaf" give "Big_Leaf", "Big_Leaf_2" and "Big_Leaf_3", whatever their parents.
    std::replace(strName.begin(), strName.end(), ' ', '_');
    const auto itCount = m_mapNameCounts.find(strName);
    if (itCount != m_mapNameCounts.end())
        strName += "_" + std::to_string(++itCount->second);
    else
        m_mapNameCounts.emplace(strName, 1);

    SExportHierarchyEntry& entry = Insert(uKey);
    entry.m_nLevel = nBaseLevel + 1;
    entry.m_strPath = strPrefix + strName;
}

SExportHierarchyEntry& CExportHierarchyTables::Insert(std::uint64_t uKey)
{
    // The size before the entry is appended is its index, so the map has to be filled first.
    // Callers have checked that the key is new; emplace would keep an older index.
    m_mapEntryByKey.emplace(uKey, m_aEntries.size());
    SExportHierarchyEntry& entry = m_aEntries.emplace_back();
    entry.m_nIndex = std::int32_t(m_aEntries.size() - 1);
    return entry;
}

SExportHierarchyEntry& CExportHierarchyTables::FindOrInsert(std::uint64_t uKey)
{
    const auto it = m_mapEntryByKey.find(uKey);
    return it != m_mapEntryByKey.end() ? m_aEntries[it->second] : Insert(uKey);
}

void CExportHierarchyTables::AppendToTables(const SExportHierarchyEntry& entry)
{
    m_astrNames.push_back(entry.m_strPath);
    m_aAnchors.push_back(entry.m_afAnchor);
    m_astrSpineTexts.push_back(entry.m_strSpineText);
}
