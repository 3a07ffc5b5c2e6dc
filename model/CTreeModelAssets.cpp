/*
 * Connects the tree model with its asset library in both directions. In one direction it collects
 * the material, mesh, displacement and mask IDs that generators, geometry forces and nodes refer
 * to, widens them by what the used materials need, and hands the four sets to the library for
 * purging. In the other it turns the library's name lists into choices and passes them to
 * generators and, depending on the asset kind, to the start node and the forces. The change
 * notifications also set dirty flags and request a redraw, but the rebuilding itself does not
 * happen here. A null library counts as one with empty lists.
 */
#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <deque>
#include <vector>

namespace
{

// Sends the integer value of a property to one asset set when the property's name contains the
// prefix and, from the prefix's last character on, the suffix.
struct SReferenceRule
{
    // Both strings must be null-terminated, because they are converted without a length.
    const char16_t* m_pPrefix;
    const char16_t* m_pSuffix;
    // An EAssetSet value, used directly as an array index by CollectAssetReferences.
    int m_nSet;
};

// The order must match the apSets array in CollectAssetReferences, or IDs land in the wrong set.
enum EAssetSet
{
    SET_MATERIALS,
    SET_MESHES,
    SET_DISPLACEMENTS,
    SET_MASKS
};

// A property may match several rules; all are applied in this order.
constexpr SReferenceRule kaReferenceRules[] = {
    {u"Materials:Branch:", u":Material", SET_MATERIALS},
    {u"Materials:Extension:", u":Material", SET_MATERIALS},
    {u"Materials:Cap:", u":Material", SET_MATERIALS},
    {u"Materials:Frond:", u":Material", SET_MATERIALS},
    {u"Material:Frond:", u":Material", SET_MATERIALS},
    {u"Material:Inner:", u":Material", SET_MATERIALS},
    {u"Material:Core:", u":Material", SET_MATERIALS},
    {u"Leaves:Type:", u":Material", SET_MATERIALS},
    {u"Fins:Type:", u":Material", SET_MATERIALS},
    {u"Cap:Material:", u":Material", SET_MATERIALS},
    {u"Geometry:Mesh:", u":Material", SET_MATERIALS},
    {u"Leaves:Type:", u":Geometry", SET_MESHES},
    {u"Materials:Frond:", u":Geometry", SET_MESHES},
    {u"Geometry:Mesh:", u":Geometry", SET_MESHES},
    {u"Masks:", u":Mask", SET_MASKS},
    {u"Displacement:", u":Source", SET_DISPLACEMENTS},
    {u"Mesh:Material:", u":Material", SET_MATERIALS},
    {u"Mesh:", u":Mesh", SET_MESHES},
    {u"Meshes:Meshes:", u":Material", SET_MATERIALS},
    {u"Meshes:Meshes:", u":Geometry", SET_MESHES},
};

// Zero and negative values are dropped as "no asset", so callers can pass raw choices unchecked: 7
// is added once however often it occurs, 0 and -1 never.
void AddPositive(std::set<int>& setIds, std::int32_t nId)
{
    if (nId > 0)
        setIds.insert(nId);
}

// Keeps the library's order and IDs; the names are read as UTF-8, which is what fromStdString
// expects.
CGenerator::AssetList ToAssetList(const CAssets::SNameList& aNames)
{
    CGenerator::AssetList aList;
    aList.reserve(aNames.size());
    for (const auto& [strName, nId] : aNames)
        aList.emplace_back(QString::fromStdString(strName), nId);
    return aList;
}

// The library's mesh collections among its meshes.
CGenerator::AssetList MeshCollections(const CAssets& assets, const CGenerator::AssetList& aMeshes)
{
    CGenerator::AssetList aCollections;
    for (const auto& [strName, nId] : aMeshes)
    {
        // Names do not tell a collection from a plain mesh, so the library is asked by ID. The
        // result is a subset of aMeshes in the same order, and the collections stay in aMeshes
        // too.
        if (assets.IsMeshCollection(nId))
            aCollections.emplace_back(strName, nId);
    }
    return aCollections;
}

void RequestRefreshAndRedraw()
{
    // Without an application object there is nothing to refresh, and the model's flags still
    // stand.
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestPropertyBarRefresh(false, false);
        pApp->RequestRedraw();
    }
}

} // namespace

// Adds to the four sets and never clears them, so one group of sets can gather references over
// many containers. A null container adds nothing, which lets callers pass list entries unchecked.
void CollectAssetReferences(ZelPropertyContainer* pContainer, std::set<int>& setMaterials, std::set<int>& setMeshes,
                            std::set<int>& setDisplacements, std::set<int>& setMasks)
{
    if (pContainer == nullptr)
        return;
    std::set<int>* apSets[] = {&setMaterials, &setMeshes, &setDisplacements, &setMasks};

    std::vector<ZelProperty*> apProperties;
    pContainer->GetProperties(apProperties, false);
    for (ZelProperty* pProperty : apProperties)
    {
        // Only properties with enum names are choices; for these, the integer value is taken as
        // the asset ID.
        if (pProperty == nullptr || !pProperty->HasEnumNames())
            continue;
        const QString strName = pProperty->GetName();
        for (const SReferenceRule& rule : kaReferenceRules)
        {
            const QString strPrefix = QString::fromUtf16(rule.m_pPrefix);
            const qsizetype nPrefix = strName.indexOf(strPrefix);
            if (nPrefix < 0)
                continue;
            // The suffix may share the prefix's last character: "Mesh:" then ":Mesh" in "Mesh:Mesh".
            const qsizetype nFrom = nPrefix + strPrefix.size() - 1;
            // For "Materials:Branch:0:Material" the prefix is found at 0 with length 17, so the
            // search starts at 16 and finds ":Material" at 18. Starting there also keeps a suffix
            // from matching inside the prefix: "Mesh:Material:" needs a further ":Material" after
            // its own.
            if (strName.indexOf(QString::fromUtf16(rule.m_pSuffix), nFrom) < 0)
                continue;
            AddPositive(*apSets[rule.m_nSet], pProperty->GetInt());
        }
    }

    // Generators and forces are finished once their properties are read; the rest applies to
    // containers that are nodes.
    CNode* pNode = dynamic_cast<CNode*>(pContainer);
    if (pNode == nullptr)
        return;
    AddPositive(setMeshes, pNode->GetMeshOverride());
    const SNodeParameter* pParameters = pNode->GetParameters();
    if (pParameters == nullptr)
        return;
    const std::vector<SPropertyTemplate>& aTemplates = pNode->GetPropertyTemplates();
    // Parameters and templates are parallel: entry i of the array belongs to template i, so the
    // parameter array must hold at least as many entries as there are templates.
    for (std::size_t i = 0; i < aTemplates.size(); ++i)
    {
        const SPropertyTemplate& record = aTemplates[i];
        // The edits are passed in so that the value read takes the node's own edits into account.
        // Materials are read with GetChoice, displacements below with GetIndex.
        if (record.HasB(SPropertyTemplate::kB0MaterialList) || record.HasB(SPropertyTemplate::kB1Multi))
            AddPositive(setMaterials, pParameters[i].GetChoice(pNode->GetEdits()));
        if (record.HasB(SPropertyTemplate::kB5DisplacementList))
            AddPositive(setDisplacements, pParameters[i].GetIndex(pNode->GetEdits()));
    }
}

// Works in a fixed order: collect direct references, add members of used sets, add back materials,
// add cutout meshes, then purge. Each step reads what the earlier ones added. If material 5 is a
// set of 7 and 8, and 7 has back material 9, the materials grow from {5} to {5, 7, 8} to {5, 7, 8,
// 9}, and the cutout meshes of all four are kept.
void CTreeModel::RemoveUnusedAssets()
{
    if (m_pAssets == nullptr)
        return;
    std::set<int> setMaterials;
    std::set<int> setMeshes;
    std::set<int> setDisplacements;
    std::set<int> setMasks;
    for (CGenerator* pGenerator : m_aGenerators)
        CollectAssetReferences(pGenerator, setMaterials, setMeshes, setDisplacements, setMasks);
    for (CForceObject* pForce : m_aForces)
    {
        // The null test is needed here because the type is read before the collector is called.
        // Forces of other types keep no assets in use.
        if (pForce != nullptr && pForce->GetForceType() == CForceObject::knTypeGeometry)
            CollectAssetReferences(pForce, setMaterials, setMeshes, setDisplacements, setMasks);
    }
    std::deque<ZelDisplayObject*> aQueue;
    if (m_pStartNode != nullptr)
        aQueue.push_back(m_pStartNode);
    // Breadth-first walk from the start node. Objects that are not nodes are not collected from,
    // but their children are still queued, so nodes below them are found. Nulls never enter the
    // queue.
    while (!aQueue.empty())
    {
        ZelDisplayObject* pObject = aQueue.front();
        aQueue.pop_front();
        if (pObject->IsNode())
            CollectAssetReferences(pObject, setMaterials, setMeshes, setDisplacements, setMasks);
        for (ZelDisplayObject* pChild : pObject->GetChildList())
        {
            if (pChild != nullptr)
                aQueue.push_back(pChild);
        }
    }

    // Gives null for an ID the library does not know, so a stale reference is skipped by the loops
    // below.
    auto findMaterial = [this](int nId) -> const CAssets::SMaterial* {
        const int nIndex = m_pAssets->FindMaterialIndex(nId);
        return nIndex >= 0 ? &m_pAssets->GetMaterials()[size_t(nIndex)] : nullptr;
    };
    // Members of used sets, one level only: a set inside a set keeps nothing of its own.
    std::set<int> setAdded;
    // New IDs go to setAdded first, because inserting into setMaterials during the loop could make
    // it visit some of them as well, depending on their value.
    for (const int nId : setMaterials)
    {
        const CAssets::SMaterial* pMaterial = findMaterial(nId);
        if (pMaterial == nullptr || !pMaterial->IsGroup)
            continue;
        for (const CAssets::SMaterial::SMember& member : pMaterial->Members)
            setAdded.insert(member.ID);
    }
    setMaterials.insert(setAdded.begin(), setAdded.end());
    setAdded.clear();
    // Runs after the members were merged, so the back materials of set members are kept too. Back
    // materials of back materials are not followed.
    for (const int nId : setMaterials)
    {
        if (const CAssets::SMaterial* pMaterial = findMaterial(nId))
            AddPositive(setAdded, pMaterial->BackMaterialID);
    }
    setMaterials.insert(setAdded.begin(), setAdded.end());
    for (const int nId : setMaterials)
    {
        const CAssets::SMaterial* pMaterial = findMaterial(nId);
        if (pMaterial == nullptr)
            continue;
        AddPositive(setMeshes, pMaterial->CutoutMeshID);
        for (const std::int32_t nMesh : pMaterial->SupplementalCutoutMeshIDs)
            AddPositive(setMeshes, nMesh);
    }

    // All four sets must be complete by now, since the library decides from them alone what is in
    // use.
    m_pAssets->PurgeUnused(setMaterials, setMeshes, setDisplacements, setMasks);
    RequestRefreshAndRedraw();
}

float CTreeModel::SampleAssetMap(std::int32_t nDisplacementId, std::int32_t nMaterialId, float fU, float fV) const
{
    // Without a library every sample is 0.5, whatever the IDs and coordinates.
    if (m_pAssets == nullptr)
        return 0.5f;
    return m_pAssets->SampleDisplacement(nDisplacementId, nMaterialId, fU, fV);
}

// ---- Change notifications ----

void CTreeModel::AddAssetChoicesUndo(const QString& strLabel)
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        AddUndoSnapshot(pGenerator, strLabel);
        // Only nodes prepared for editing hold choices of their own.
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode != nullptr && pNode->TestState(CNode::NS_OWN_PROPERTIES))
                AddUndoSnapshot(pNode, strLabel);
        }
    }
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce != nullptr)
            AddUndoSnapshot(pForce, strLabel);
    }
}

void CTreeModel::OnMaskAssetsChanged(bool bUpdateGenerators)
{
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    CAssets::SNameList aNames;
    if (m_pAssets != nullptr)
        m_pAssets->GetMaskNames(aNames);
    const CGenerator::AssetList aMasks = ToAssetList(aNames);
    if (bUpdateGenerators)
    {
        for (CGenerator* pGenerator : m_aGenerators)
        {
            if (pGenerator != nullptr)
                pGenerator->OnMaskAssetsChanged(aMasks);
        }
    }
    // Nodes keep no mask choices of their own; their generators' masks decide.
    if (m_pStartNode != nullptr)
        m_bRebuildAll = true;
    RequestRefreshAndRedraw();
}

void CTreeModel::OnMaterialListChanged(bool bUpdateGenerators, bool bUpdateStartNode)
{
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    CAssets::SNameList aNames;
    if (m_pAssets != nullptr)
        m_pAssets->GetMaterialNames(aNames);
    const CGenerator::AssetList aMaterials = ToAssetList(aNames);
    if (bUpdateGenerators)
    {
        for (CGenerator* pGenerator : m_aGenerators)
        {
            if (pGenerator != nullptr)
                pGenerator->OnMaterialListChanged(aMaterials);
        }
    }
    if (bUpdateStartNode && m_pStartNode != nullptr)
        m_pStartNode->FillMaterialChoices(aMaterials, true);
    // Forces get the new list regardless of the two flags, which cover only generators and the
    // start node. No full rebuild is requested here.
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce != nullptr)
            pForce->RebuildMaterialChoices(aMaterials);
    }
    RequestRefreshAndRedraw();
}

// Brings a single generator up to date with the library. It sets no dirty flags and requests no
// redraw, so that is left to the caller.
void CTreeModel::GiveAssetChoices(CGenerator& generator) const
{
    CAssets::SNameList aMaterialNames;
    CAssets::SNameList aMeshNames;
    CAssets::SNameList aDisplacementNames;
    if (m_pAssets != nullptr)
    {
        m_pAssets->GetMaterialNames(aMaterialNames);
        m_pAssets->GetMeshNames(aMeshNames);
        m_pAssets->GetRoughnessNames(aDisplacementNames);
    }
    const CGenerator::AssetList aMaterials = ToAssetList(aMaterialNames);
    const CGenerator::AssetList aMeshes = ToAssetList(aMeshNames);
    // In the order the three notifications give them.
    generator.OnMaterialListChanged(aMaterials);
    generator.OnDisplacementAssetsChanged(ToAssetList(aDisplacementNames));
    generator.OnMaterialAssetsChanged(aMaterials, aMeshes,
                                      m_pAssets != nullptr ? MeshCollections(*m_pAssets, aMeshes) : CGenerator::AssetList());
}

void CTreeModel::OnMeshAssetsChanged(bool bUpdateGenerators, bool bUpdateStartNode)
{
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    // Must come before the names are read, so that the lists below reflect the library after the
    // rebuild.
    if (m_pAssets != nullptr)
        m_pAssets->RebuildLodChains();
    CAssets::SNameList aNames;
    CAssets::SNameList aMaterialNames;
    if (m_pAssets != nullptr)
    {
        m_pAssets->GetMeshNames(aNames);
        m_pAssets->GetMaterialNames(aMaterialNames);
    }
    const CGenerator::AssetList aMeshes = ToAssetList(aNames);
    const CGenerator::AssetList aCollections =
        m_pAssets != nullptr ? MeshCollections(*m_pAssets, aMeshes) : CGenerator::AssetList();
    if (bUpdateGenerators)
    {
        // The generators take materials and meshes in one call, so the material names are passed
        // along although only meshes changed.
        const CGenerator::AssetList aMaterials = ToAssetList(aMaterialNames);
        for (CGenerator* pGenerator : m_aGenerators)
        {
            if (pGenerator != nullptr)
                pGenerator->OnMaterialAssetsChanged(aMaterials, aMeshes, aCollections);
        }
    }
    if (bUpdateStartNode && m_pStartNode != nullptr)
        m_pStartNode->FillMeshChoices(aMeshes, true);
    // Forces drop scenes over meshes that may have moved and take the new choices.
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce != nullptr)
            pForce->RebuildCollectionProperties(aMeshes);
    }
    m_bRebuildAll = true;
    RequestRefreshAndRedraw();
}

void CTreeModel::OnDisplacementAssetsChanged(bool bUpdateGenerators, bool bUpdateStartNode)
{
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    CAssets::SNameList aNames;
    if (m_pAssets != nullptr)
        m_pAssets->GetRoughnessNames(aNames);
    const CGenerator::AssetList aDisplacements = ToAssetList(aNames);
    if (bUpdateGenerators)
    {
        for (CGenerator* pGenerator : m_aGenerators)
        {
            if (pGenerator != nullptr)
                pGenerator->OnDisplacementAssetsChanged(aDisplacements);
        }
    }
    if (bUpdateStartNode && m_pStartNode != nullptr)
        m_pStartNode->FillDisplacementChoices(aDisplacements, true);
    m_bRebuildAll = true;
    RequestRefreshAndRedraw();
}

// The last argument is ignored; the two-argument overload does the work.
void CTreeModel::OnMaterialListChanged(bool bGenerators, bool bRoot, bool /*bUnused*/)
{
    OnMaterialListChanged(bGenerators, bRoot);
}

// Forwards to the mesh notification, not to the material list one, so it also rebuilds the LOD
// chains and requests a full rebuild.
void CTreeModel::OnMaterialAssetsChanged(bool bGenerators, bool bRoot, bool /*bUnused*/)
{
    OnMeshAssetsChanged(bGenerators, bRoot);
}

void CTreeModel::OnMaskAssetsChanged(bool bGenerators, bool /*bUnused*/)
{
    OnMaskAssetsChanged(bGenerators);
}

// Only sets flags: no redraw is requested, and unlike the notifications above it leaves
// m_bRenderBuffersRefresh alone.
void CTreeModel::MarkForRecompute()
{
    m_bNeedsCompute = true;
    m_bRenderBuffersDirty = true;
}
