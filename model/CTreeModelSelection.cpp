/*
 * Gathers the model's selected objects, switches selection on and off, and answers lookups over
 * its object lists. GetSelection is the main path: it appends to the caller's vector and refills
 * m_sSelection, with CollectSelectedNodes walking the node tree for it. CountSelected then sums
 * those stored numbers, so GetSelection has to run after a selection change before that sum is up
 * to date. Queries such as HasSelectedGenerator and CollectOtherSelectedObjects read the objects'
 * own flags and do not depend on that order.
 */
#include "model/CTreeModel.h"

#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CControlPoint.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "model/generators/CLink.h"

namespace
{
// "Force:Normals projection" 1 is "Enabled (used by global lighting)".
constexpr qint32 knNormalsProjectionEnabled = 1;

// Null entries are skipped and list order is kept. puCount may be null for lists that have no
// counter in the statistics, as with cameras, projectors and geo captures; their objects are still
// collected.
template <typename T>
void AppendSelected(const std::vector<T*>& apObjects, std::vector<ZelDisplayObject*>& apSelection,
                    std::uint32_t* puCount)
{
    for (T* pObject : apObjects)
    {
        if (pObject == nullptr || !pObject->IsSelected())
            continue;
        apSelection.push_back(pObject);
        if (puCount != nullptr)
            ++*puCount;
    }
}

template <typename T>
void SetSelectedAll(const std::vector<T*>& apObjects, bool bSelected)
{
    for (T* pObject : apObjects)
    {
        if (pObject != nullptr)
            pObject->SetSelectedRecursive(bSelected);
    }
}
} // namespace

// ---- Selection ----

void CTreeModel::GetSelection(std::vector<ZelDisplayObject*>& apSelection, bool bGeneratorsAndNodesOnly)
{
    // Counts and flags start afresh on each call, while apSelection is appended to and never
    // cleared. With bGeneratorsAndNodesOnly the force, link and collision counts are not refilled,
    // so a later CountSelected does not see those objects.
    m_sSelection = SSelectionStatistics();

    if (!bGeneratorsAndNodesOnly)
    {
        for (CForceObject* pForce : m_aForces)
        {
            if (pForce == nullptr)
                continue;
            const bool bGeometry = pForce->GetForceType() == CForceObject::knTypeGeometry;
            // The two "All" counters take in every non-null force, so they have to be raised
            // before the selection test below.
            ++m_sSelection.m_uiAllForces;
            if (bGeometry)
                ++m_sSelection.m_uiAllGeometryForces;
            if (!pForce->IsSelected())
                continue;
            apSelection.push_back(pForce);
            ++m_sSelection.m_uiForces;
            if (bGeometry)
                ++m_sSelection.m_uiGeometryForces;
            else
                ++m_sSelection.m_uiOtherForces;
        }
        AppendSelected(m_aLinks, apSelection, &m_sSelection.m_uiLinks);
        AppendSelected(m_aCollisionObjects, apSelection, &m_sSelection.m_uiCollisionObjects);
        AppendSelected(m_aSceneCameras, apSelection, nullptr);
        AppendSelected(m_aProjectors, apSelection, nullptr);
        AppendSelected(m_aGeoCaptures, apSelection, nullptr);
    }

    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator == nullptr || !pGenerator->IsSelected())
            continue;
        apSelection.push_back(pGenerator);
        pGenerator->MarkUsedCurveEntries();
        ++m_sSelection.m_uiGenerators;
        if (pGenerator->AffectsSubdivision())
        {
            m_sSelection.m_bTakesPartInSubdivision = true;
            m_sSelection.m_bOwnsCage = true;
        }
    }

    // The vector may already hold the caller's objects and the generators just added, so nodes are
    // counted by the growth from here. With 5 entries before the walk and 9 after it, m_uiNodes
    // becomes 4.
    const std::size_t uFirstNode = apSelection.size();
    CollectSelectedNodes(m_pStartNode, apSelection);
    m_sSelection.m_uiNodes = std::uint32_t(apSelection.size() - uFirstNode);
}

// Walks depth first, parent before children, and goes on below an unselected object because its
// children can be selected on their own. The two flags are only ever raised here; GetSelection's
// reset is what lowers them. Selected objects that are not nodes are collected too, without the
// cage and curve handling.
void CTreeModel::CollectSelectedNodes(ZelDisplayObject* pRoot, std::vector<ZelDisplayObject*>& apNodes)
{
    if (pRoot == nullptr)
        return;

    if (pRoot->IsSelected())
    {
        if (pRoot->IsNode())
        {
            CNode* pNode = static_cast<CNode*>(pRoot);
            if (pNode->IsSubdivisionParticipant())
                m_sSelection.m_bTakesPartInSubdivision = true;
            if (pNode->OwnsCage())
                m_sSelection.m_bOwnsCage = true;
            pNode->MarkUsedCurveProperties();
        }
        apNodes.push_back(pRoot);
    }

    for (ZelDisplayObject* pChild : pRoot->GetChildList())
        CollectSelectedNodes(pChild, apNodes);
}

// Mixes two sources: the sums come from the last statistics, while light, fan and axis are asked
// directly because GetSelection does not count them. Selected cameras, projectors and geo captures
// add nothing.
std::uint32_t CTreeModel::CountSelected() const
{
    std::uint32_t uCount = m_sSelection.m_uiGenerators + m_sSelection.m_uiLinks + m_sSelection.m_uiNodes +
                           m_sSelection.m_uiForces + m_sSelection.m_uiCollisionObjects +
                           m_sSelection.m_uiControlPoints;
    for (const ZelDisplayObject* pObject : {m_pLight, m_pFan, m_pAxis})
    {
        if (pObject != nullptr && pObject->IsSelected())
            ++uCount;
    }
    return uCount;
}

// The model's own flag is cleared before the recursive call, so bSelected has the last word. The
// lists are then handled one by one, and null entries in them are tolerated.
void CTreeModel::SetAllSelected(bool bSelected, bool bDeselectModelFirst)
{
    if (bDeselectModelFirst)
        SetSelected(false);
    SetSelectedRecursive(bSelected);
    SetSelectedAll(m_aGenerators, bSelected);
    SetSelectedAll(m_aLinks, bSelected);
    SetSelectedAll(m_aForces, bSelected);
    SetSelectedAll(m_aCollisionObjects, bSelected);
    SetSelectedAll(m_aSceneCameras, bSelected);
    SetSelectedAll(m_aProjectors, bSelected);
    SetSelectedAll(m_aGeoCaptures, bSelected);
}

bool CTreeModel::HasSelectedGenerator() const
{
    for (const CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr && pGenerator->IsSelected())
            return true;
    }
    return false;
}

bool CTreeModel::HasSelectedControlPoint() const
{
    for (const CControlPoint* pPoint : m_aControlPoints)
    {
        if (pPoint != nullptr && pPoint->IsSelected())
            return true;
    }
    return false;
}

void CTreeModel::GetSelectedGenerators(std::vector<CGenerator*>& apGenerators) const
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr && pGenerator->IsSelected())
            apGenerators.push_back(pGenerator);
    }
}

// The selected set is appended at the back, but a lone generator is put in front of whatever the
// vector already holds.
void CTreeModel::GetSelectedGeneratorsWith(CGenerator* pObject, std::vector<CGenerator*>& apGenerators) const
{
    // A drop on a selected generator applies to the whole selection, on any other to that one.
    if (pObject != nullptr && pObject->IsSelected())
        GetSelectedGenerators(apGenerators);
    else
        apGenerators.insert(apGenerators.begin(), pObject);
}

// Not const because the result is also stored in m_sSelection, where it lasts until the next
// GetSelection resets the statistics. Selected points of another kind are left out.
std::uint32_t CTreeModel::CountSelectedControlPoints()
{
    std::uint32_t uCount = 0;
    for (const CControlPoint* pPoint : m_aControlPoints)
    {
        if (pPoint != nullptr && pPoint->GetKind() == CControlPoint::knControlPoint && pPoint->IsSelected())
            ++uCount;
    }
    m_sSelection.m_uiControlPointsOfKind1 = uCount;
    return uCount;
}

// Looks at all forces, selected or not. A force without the property, or with a value other than
// 1, does not count.
std::uint32_t CTreeModel::CountNormalsProjectionForces() const
{
    std::uint32_t uCount = 0;
    for (const CForceObject* pForce : m_aForces)
    {
        if (pForce == nullptr)
            continue;
        ZelProperty* pProperty = pForce->FindProperty(QStringLiteral("Force:Normals projection"));
        if (pProperty != nullptr && pProperty->GetInt() == knNormalsProjectionEnabled)
            ++uCount;
    }
    return uCount;
}

// The box is reset first and then grown by each selected generator, so earlier contents are lost
// and an empty selection yields a default SBox.
void CTreeModel::GetSelectedGeneratorBounds(SBox& boxOut) const
{
    boxOut = SBox();
    for (const CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr && pGenerator->IsSelected())
            pGenerator->ExpandBounds(boxOut);
    }
}

// The first root in list order wins. Callers have to expect null when the model has none.
CGenerator* CTreeModel::GetTreeGenerator() const
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr && pGenerator->IsRoot())
            return pGenerator;
    }
    return nullptr;
}

// ---- Scene cameras ----

ZelDisplayObject* CTreeModel::GetSceneCamera(std::int32_t nIndex) const
{
    // With two cameras, 0 and 1 are valid while 2 gives null. The -1 that GetSceneCameraIndex
    // returns for an unknown camera also ends up as null here.
    if (nIndex < 0 || std::size_t(nIndex) >= m_aSceneCameras.size())
        return nullptr;
    return m_aSceneCameras[std::size_t(nIndex)];
}

std::int32_t CTreeModel::GetSceneCameraIndex(const ZelDisplayObject* pCamera) const
{
    for (std::size_t i = 0; i < m_aSceneCameras.size(); ++i)
    {
        if (m_aSceneCameras[i] == pCamera)
            return std::int32_t(i);
    }
    return -1;
}

// Appends the whole control point list unfiltered, selected or not.
void CTreeModel::CollectPickableObjects(std::vector<ZelDisplayObject*>& apObjects) const
{
    apObjects.insert(apObjects.end(), m_aControlPoints.begin(), m_aControlPoints.end());
}

// Forces come first, then collision objects. pExcluded is compared by address, and passing null
// excludes nothing.
void CTreeModel::CollectOtherSelectedObjects(std::vector<ZelDisplayObject*>& apObjects,
                                             const ZelDisplayObject* pExcluded) const
{
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce != nullptr && pForce != pExcluded && pForce->IsSelected())
            apObjects.push_back(pForce);
    }
    for (ZelDisplayObject* pCollision : m_aCollisionObjects)
    {
        if (pCollision != nullptr && pCollision != pExcluded && pCollision->IsSelected())
            apObjects.push_back(pCollision);
    }
}

bool CTreeModel::IsObjectShown(const ZelDisplayObject* pObject) const
{
    // Answers true for nothing but the model's fan. A null m_pFan cannot equal the non-null
    // pObject, so the property lookup below always has an object to work on.
    if (pObject == nullptr || pObject != m_pFan)
        return false;
    ZelProperty* pEnabled = m_pFan->FindProperty(QStringLiteral("Settings:Enabled"));
    return pEnabled != nullptr && pEnabled->GetBool();
}
