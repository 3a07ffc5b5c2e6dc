/*
 * Applies an asset dropped from a library to whatever lies under the cursor: a node, a generator,
 * a force or empty scene. DropAsset branches on the asset kind, and each handler finds out what
 * the target is and widens the drop to the selection where that applies. Drops on generators also
 * depend on the part, record and node stored by SetLastPick, which therefore has to run before the
 * drop. Where undo is recorded here, it happens before the value changes, and a recompute and a
 * property bar refresh follow. The growth wizard at the end is independent of the drops.
 */
#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/SAssetDrop.h"
#include "nodes/CNode.h"
#include "nodes/SNodeParameter.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// Message-box button codes of the application interface.
constexpr int knButtonOk = 1;
// The codes are bit flags: they are OR-ed to choose the buttons shown, and the answer is compared
// with a single one.
constexpr int knButtonCancel = 4096;
// Kinds of CTreeDocument::AddForce from this one on add a Geometry force with a library mesh.
constexpr int knGeometryForceKind = 11;

// Has to be called before the edit it covers, since the snapshot is meant to hold the old value.
// Without an application nothing is recorded and the edit goes ahead.
void RecordUndo(ZelBase* pObject, const QString& strLabel)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pObject, strLabel, false);
}

void RequestFullPropertyBarRefresh()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, true);
}

// The IsNode test is what makes the unchecked cast valid; null and other kinds of object give
// null.
CNode* AsNode(ZelDisplayObject* pObject)
{
    return pObject != nullptr && pObject->IsNode() ? static_cast<CNode*>(pObject) : nullptr;
}

// Generators and forces are told apart by the model's own lists rather than by their classes.
template <typename T>
T* FindListed(const std::vector<T*>& apList, const ZelDisplayObject* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    // Compares addresses only, and returns the list's own typed pointer, so the caller needs no
    // cast.
    auto it = std::find_if(apList.begin(), apList.end(), [pObject](const T* p) { return p == pObject; });
    return it != apList.end() ? *it : nullptr;
}

// A drop on a selected generator goes to the whole selection, but only to generators of the same
// node type: the picked record and row mean nothing to another type.
std::vector<CGenerator*> GeneratorsOfDrop(const std::vector<CGenerator*>& apAll, CGenerator* pTarget)
{
    // Node types are compared through the template node pointer. A selected target passes its own
    // test in the loop, so it needs no separate entry. An unselected one receives the drop alone,
    // whatever else is selected.
    std::vector<CGenerator*> apResult;
    const CNode* pTemplate = pTarget->GetTemplateNode();
    if (!pTarget->IsSelected())
    {
        apResult.push_back(pTarget);
        return apResult;
    }
    for (CGenerator* pGenerator : apAll)
    {
        if (pGenerator != nullptr && pGenerator->IsSelected() && pGenerator->GetTemplateNode() == pTemplate)
            apResult.push_back(pGenerator);
    }
    return apResult;
}

// Unlike generators, forces have no type condition: a drop on a selected force reaches every
// selected one.
std::vector<CForceObject*> ForcesOfDrop(const std::vector<CForceObject*>& apAll, CForceObject* pTarget)
{
    if (!pTarget->IsSelected())
        return {pTarget};
    std::vector<CForceObject*> apResult;
    for (CForceObject* pForce : apAll)
    {
        if (pForce != nullptr && pForce->IsSelected())
            apResult.push_back(pForce);
    }
    return apResult;
}

// The generator's value that the node holds for the record: the row a drop must replace once the
// node gives up its own value.
std::int32_t HeldGeneratorValue(const CNode* pNode, int nRecord, std::int32_t nFallback)
{
    // The record is checked against the number of property templates before it is used as an
    // index. With 5 templates, records 0 to 4 are read, while -1 and 5 return the fallback.
    const SNodeParameter* pParameters = pNode->GetParameters();
    if (pParameters == nullptr || nRecord < 0 || nRecord >= int(pNode->GetPropertyTemplates().size()))
        return nFallback;
    return pParameters[nRecord].GetRaw();
}

} // namespace

void CTreeModel::SetLastPick(CNode* pNode, std::int32_t nPart, std::int32_t nRecord)
{
    m_pPickedNode = pNode;
    m_nPickedPart = nPart;
    m_nPickedRecord = nRecord;
}

// Appends to apNodes without clearing it. An unselected node is its own only target; a selected
// one stands for every selected node found from the start node down. A null node adds nothing.
void CTreeModel::GetDropNodes(CNode* pNode, std::vector<CNode*>& apNodes)
{
    if (pNode == nullptr)
        return;
    if (!pNode->IsSelected() || m_pStartNode == nullptr)
    {
        apNodes.push_back(pNode);
        return;
    }
    std::vector<ZelDisplayObject*> apSelected;
    CollectSelectedNodes(m_pStartNode, apSelected);
    for (ZelDisplayObject* pObject : apSelected)
    {
        if (pObject != nullptr && pObject->IsNode())
            apNodes.push_back(static_cast<CNode*>(pObject));
    }
}

void CTreeModel::DropAsset(const SAssetDrop& drop, ZelDisplayObject* pTarget)
{
    // Only a mesh means something over empty space: it becomes a Geometry force.
    if (pTarget == nullptr && drop.m_uKind != SAssetDrop::AD_MESH)
        return;
    switch (drop.m_uKind)
    {
    case SAssetDrop::AD_MATERIAL:
        DropMaterial(drop, pTarget);
        break;
    case SAssetDrop::AD_MESH:
        DropMesh(drop, pTarget);
        break;
    case SAssetDrop::AD_DISPLACEMENT:
        DropDisplacement(drop, pTarget);
        break;
    case SAssetDrop::AD_MASK:
    {
        const std::int32_t nMaskId = std::int32_t(drop.m_uAssetId);
        // A mask dropped on a node is handed to the node's generator. If that is selected, every
        // selected generator takes the mask, without the node type condition that GeneratorsOfDrop
        // applies.
        if (CNode* pNode = AsNode(pTarget))
        {
            if (CGenerator* pGenerator = pNode->GetGenerator())
            {
                if (pGenerator->IsSelected())
                {
                    for (CGenerator* pSelected : m_aGenerators)
                    {
                        if (pSelected != nullptr && pSelected->IsSelected())
                            pSelected->DropMask(nMaskId);
                    }
                }
                else
                    pGenerator->DropMask(nMaskId);
            }
            MarkRecomputeAndRedraw();
            RequestFullPropertyBarRefresh();
        }
        else if (CGenerator* pGenerator = FindListed(m_aGenerators, pTarget))
            pGenerator->DropMask(nMaskId);
        break;
    }
    // Unknown kinds change nothing, though the cage below is still invalidated.
    default:
        break;
    }
    // The cage is built from the nodes the drop may have changed.
    InvalidateCageGenerators(nullptr);
}

void CTreeModel::DropMaterial(const SAssetDrop& drop, ZelDisplayObject* pTarget)
{
    const QString strLabel = QStringLiteral("dropped material");
    const std::int32_t nMaterialId = std::int32_t(drop.m_uAssetId);
    if (CNode* pNode = AsNode(pTarget))
    {
        // A node that takes the material itself is handled alone, even when other nodes are
        // selected. Otherwise the material goes into the picked record of each node of the drop.
        if (pNode->AcceptsMaterialDrop())
        {
            RecordUndo(pNode, strLabel);
            pNode->DropMaterial(nMaterialId);
        }
        else
        {
            std::vector<CNode*> apNodes;
            GetDropNodes(pNode, apNodes);
            for (CNode* pDropNode : apNodes)
            {
                RecordUndo(pDropNode, strLabel);
                pDropNode->SetEditValue3(nMaterialId, m_nPickedRecord);
            }
        }
    }
    else if (CForceObject* pForce = FindListed(m_aForces, pTarget))
    {
        // A force records its own snapshot and needs no recompute of the tree.
        for (CForceObject* pDropForce : ForcesOfDrop(m_aForces, pForce))
            pDropForce->DropMaterial(nMaterialId);
        return;
    }
    else if (CGenerator* pGenerator = FindListed(m_aGenerators, pTarget))
    {
        const CNode* pTemplate = pGenerator->GetTemplateNode();
        // For batched leaves the picked part already is the row, so there is no node value to look
        // up first.
        if (pTemplate != nullptr && pTemplate->IsBatchedLeaf())
            pGenerator->SetMultiPropertyValue(m_nPickedPart, nMaterialId, m_nPickedRecord, false, false);
        else
        {
            // Example: the picked part is 3, but the node overrides the record and holds 1 as the
            // generator's value. Row 1 is then the one to replace, because that is what the node
            // shows after the reload. The held value is read before ReloadParameter changes the
            // node.
            std::int32_t nRow = m_nPickedPart;
            if (m_pPickedNode != nullptr && m_nPickedRecord >= 0 &&
                m_pPickedNode->IsParameterOverridden(m_nPickedRecord))
            {
                // The node's own value would hide the generator's new one.
                RecordUndo(m_pPickedNode, strLabel);
                nRow = HeldGeneratorValue(m_pPickedNode, m_nPickedRecord, nRow);
                m_pPickedNode->ReloadParameter(m_nPickedRecord);
            }
            for (CGenerator* pDropGenerator : GeneratorsOfDrop(m_aGenerators, pGenerator))
            {
                RecordUndo(pDropGenerator, strLabel);
                pDropGenerator->SetMultiPropertyValue(nRow, nMaterialId, m_nPickedRecord, false, false);
            }
        }
    }
    MarkRecomputeAndRedraw();
    RequestFullPropertyBarRefresh();
}

void CTreeModel::DropMesh(const SAssetDrop& drop, ZelDisplayObject* pTarget)
{
    const QString strLabel = QStringLiteral("dropped mesh");
    const std::int32_t nMeshId = std::int32_t(drop.m_uAssetId);
    CNode* pNode = AsNode(pTarget);
    CGenerator* pGenerator = FindListed(m_aGenerators, pTarget);
    // The start node is left out here, so a mesh dropped on it ends in the last branch and counts
    // as a drop on the scene, as does one on a level 0 generator.
    if (pNode != nullptr && pNode != m_pStartNode)
    {
        const int nRecord = pNode->GetMeshParameterIndex();
        std::vector<CNode*> apNodes;
        GetDropNodes(pNode, apNodes);
        for (CNode* pDropNode : apNodes)
        {
            RecordUndo(pDropNode, strLabel);
            pDropNode->SetEditCurve(nMeshId, nRecord);
        }
    }
    else if (pGenerator != nullptr && pGenerator->GetLevel() != 0)
    {
        const CNode* pTemplate = pGenerator->GetTemplateNode();
        if (pTemplate != nullptr && pTemplate->IsBatchedLeaf())
            pGenerator->DropBatchMesh(nMeshId);
        else if (m_pPickedNode != nullptr)
        {
            const int nRecord = m_pPickedNode->GetMeshParameterIndex();
            // A negative index means that this node type has no mesh record, so the user is told
            // and no generator changes.
            if (nRecord < 0)
            {
                ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                        "<alert> Meshes cannot be dropped on '%s' generators. Try dropping a "
                                        "material with a mesh assigned to it instead.\n",
                                        qPrintable(m_pPickedNode->GetTypeKey()));
            }
            else
            {
                // Column and row are both taken from the node before ReloadParameter drops its own
                // value; afterwards the override they are derived from is gone.
                const std::int32_t nColumn = m_pPickedNode->GetMeshParameterValue();
                std::int32_t nRow = m_nPickedPart;
                if (m_pPickedNode->IsParameterOverridden(nRecord))
                {
                    RecordUndo(m_pPickedNode, strLabel);
                    // The picked part counts within the node's own value, so it is translated into
                    // the generator's row before it is used there.
                    nRow = m_pPickedNode->MapParameterRow(nRecord, nRow);
                    m_pPickedNode->ReloadParameter(nRecord);
                }
                for (CGenerator* pDropGenerator : GeneratorsOfDrop(m_aGenerators, pGenerator))
                {
                    RecordUndo(pDropGenerator, strLabel);
                    pDropGenerator->SetMultiPropertyValues(nRow, nColumn, nMeshId, nRecord, false, false);
                }
            }
        }
    }
    else
    {
        // Forces take the mesh themselves and return early, so neither the tree recompute nor the
        // property bar refresh below is requested.
        if (CForceObject* pForce = FindListed(m_aForces, pTarget))
        {
            for (CForceObject* pDropForce : ForcesOfDrop(m_aForces, pForce))
                pDropForce->DropMesh(nMeshId);
            return;
        }
        ZelSysApp* pApp = ZelSysApp::Get();
        CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
        // A new force needs a document to live in; without one the drop is ignored before any
        // question appears.
        if (pDocument == nullptr)
            return;
        // Alt skips the question, so meshes can be scattered into the scene quickly.
        const bool bAdd = pApp->IsAltDown() ||
                          pApp->ShowQuestion(QStringLiteral("Add geometry force to the scene"),
                                             knButtonOk | knButtonCancel, knButtonCancel) == knButtonOk;
        // The list index picks the library mesh: index 2 gives kind 11 + 2 = 13.
        if (bAdd)
            pDocument->AddForce(knGeometryForceKind + int(drop.m_uListIndex));
        return;
    }
    MarkRecomputeAndRedraw();
    RequestFullPropertyBarRefresh();
}

void CTreeModel::DropDisplacement(const SAssetDrop& drop, ZelDisplayObject* pTarget)
{
    const QString strLabel = QStringLiteral("dropped displacement");
    const std::int32_t nDisplacementId = std::int32_t(drop.m_uAssetId);
    if (CNode* pNode = AsNode(pTarget))
    {
        // The picked record is translated into a property index. A negative result means the
        // record has none, and the drop ends before any undo is recorded or recompute requested.
        const int nIndex = pNode->GetTemplatePropertyIndex(m_nPickedRecord);
        if (nIndex < 0)
            return;
        std::vector<CNode*> apNodes;
        GetDropNodes(pNode, apNodes);
        for (CNode* pDropNode : apNodes)
        {
            RecordUndo(pDropNode, strLabel);
            pDropNode->SetEditValue(nDisplacementId, nIndex);
        }
    }
    else if (CGenerator* pGenerator = FindListed(m_aGenerators, pTarget))
    {
        // The generator alone cannot say which property was meant; the index comes from the last
        // picked node.
        if (m_pPickedNode == nullptr)
            return;
        const int nIndex = m_pPickedNode->GetTemplatePropertyIndex(m_nPickedRecord);
        if (nIndex < 0)
            return;
        // The node gives up its own value first, which would otherwise hide the one the generator
        // is about to receive. No row is needed, as the property takes a single value.
        if (m_pPickedNode->IsParameterOverridden(nIndex))
        {
            RecordUndo(m_pPickedNode, strLabel);
            m_pPickedNode->ReloadParameter(nIndex);
        }
        for (CGenerator* pDropGenerator : GeneratorsOfDrop(m_aGenerators, pGenerator))
        {
            RecordUndo(pDropGenerator, strLabel);
            pDropGenerator->SetPropertyValue(nDisplacementId, nIndex);
        }
    }
    MarkRecomputeAndRedraw();
    RequestFullPropertyBarRefresh();
}

// Does nothing in batch mode, but does run when there is no application at all.
void CTreeModel::RunGrowthWizard(bool bOption)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsBatchMode())
        return;
    // Rebuilt first, so the loop sees the current generators in the order in which they compute.
    BuildComputeOrder();
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator == nullptr || pGenerator->GetTemplateNode() == nullptr)
            continue;
        // The template node supplies the rules for its type, while the properties and the level
        // come from the generator.
        pGenerator->GetTemplateNode()->ApplyGrowthWizard(pGenerator->GetRecordProperties(), bOption,
                                                         pGenerator->GetLevel());
    }
}
