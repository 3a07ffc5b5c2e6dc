/*
 * Generates collision capsules for branches and collision spheres for leaves, zones and mesh
 * forces. Capsules come from a walk down the tree, level by level and largest nodes first within a
 * level, until their budget is spent. Spheres start as candidates, which are cut to the largest
 * ones and then merged pair by pair down to the wanted count. Both kinds go through one local
 * helper that creates, shapes, names and registers the object, after the old objects have been
 * cleared if the settings ask for it.
 */
#include "model/CTreeModel.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <set>

namespace
{
struct SCollisionSphereCandidate
{
    SVector3 m_vecCentre;
    float m_fRadius = 0.0f;
};

// Centre and half diagonal of a set, ordered box; nothing for an unset or inverted one.
bool CollisionSphereOfBox(const SBox& box, SCollisionSphereCandidate& sphere)
{
    if (!box.IsValid())
        return false;
    sphere.m_vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    // A box from (0, 0, 0) to (2, 4, 4) gives centre (1, 2, 2) and radius 3, half of its diagonal
    // of 6, so the corners lie on the sphere.
    sphere.m_fRadius = (box.m_vecMax - box.m_vecMin).Length() * 0.5f;
    return true;
}

void SortNodesByCollisionSize(std::vector<ZelDisplayObject*>& aObjects)
{
    auto size = [](ZelDisplayObject* pObject) {
        const CNode* pNode = CNode::AsNodeObject(pObject);
        // Objects that are not nodes sink to the end with minus infinity. The sort is stable, so
        // equal sizes keep their child order.
        return pNode != nullptr ? pNode->GetCollisionSize() : -std::numeric_limits<float>::infinity();
    };
    std::stable_sort(aObjects.begin(), aObjects.end(),
                     [&](ZelDisplayObject* a, ZelDisplayObject* b) { return size(a) > size(b); });
}

// Replaces the closest pair by the sphere around both until nWanted remain.
void MergeCollisionSpheres(std::vector<SCollisionSphereCandidate>& aSpheres, std::size_t uWanted)
{
    // The caller passes at least 1, so the body sees two or more spheres and the starting pair 0
    // and 1 exists.
    while (aSpheres.size() > uWanted)
    {
        std::size_t uA = 0;
        std::size_t uB = 1;
        float fBest = std::numeric_limits<float>::max();
        for (std::size_t a = 0; a < aSpheres.size(); ++a)
            for (std::size_t b = a + 1; b < aSpheres.size(); ++b)
            {
                const SVector3 vecDelta = aSpheres[b].m_vecCentre - aSpheres[a].m_vecCentre;
                const float fGap = vecDelta.Dot(vecDelta) - (aSpheres[a].m_fRadius + aSpheres[b].m_fRadius);
                if (fGap < fBest)
                {
                    fBest = fGap;
                    uA = a;
                    uB = b;
                }
            }
        SCollisionSphereCandidate& a = aSpheres[uA];
        const SCollisionSphereCandidate& b = aSpheres[uB];
        const SVector3 vecDelta = b.m_vecCentre - a.m_vecCentre;
        const float d = vecDelta.Length();
        // Coincident centres have no direction: the zero vector is kept, which avoids a division
        // by zero.
        const SVector3 vecUnit = d > 0.0f ? vecDelta * (1.0f / d) : vecDelta;
        // Radius 1 at x = 0 and radius 3 at x = 10 give centre (0 + 10 + 2) / 2 = 6 and radius (1
        // + 3 + 10) / 2 = 7, spanning both from -1 to 13. The centre comes first because it needs
        // the old radius of a.
        a.m_vecCentre = (a.m_vecCentre + b.m_vecCentre + vecUnit * (b.m_fRadius - a.m_fRadius)) * 0.5f;
        a.m_fRadius = (a.m_fRadius + b.m_fRadius + d) * 0.5f;
        aSpheres.erase(aSpheres.begin() + std::ptrdiff_t(uB));
    }
}
} // namespace

// Finds the lowest free number: with "Box 1" and "Box 3" in use, the base "Box" gives "Box 2".
QString CTreeModel::MakeCollisionObjectName(const QString& strBase) const
{
    std::set<QString> setNames;
    for (const ZelDisplayObject* pObject : m_aCollisionObjects)
        setNames.insert(pObject->GetName());
    for (int n = 1;; ++n)
    {
        QString strName = QStringLiteral("%1 %2").arg(strBase).arg(n);
        if (setNames.count(strName) == 0)
            return strName;
    }
}

void CTreeModel::GenerateCollisionPrimitives()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // This exit comes before the wait cursor is set. A return added further down would have to
    // call EndWaitCursor itself.
    if (pApp == nullptr || pApp->GetActiveDocument() == nullptr)
        return;
    pApp->BeginWaitCursor();
    const SGenerateCollisionSettings& settings = m_sGenerateCollisionSettings;
    const QString strCreated = QStringLiteral("generate collision objects");

    if (settings.m_bClearExisting)
    {
        for (ZelDisplayObject* pObject : m_aCollisionObjects)
        {
            // Undo is recorded while the object still exists. The deleted pointers stay in the
            // list until the loop is over, since erasing inside it would invalidate the iteration.
            pApp->AddUndo(pObject, QStringLiteral("generate collision primitives"), false);
            pApp->RemoveDisplayObject(pObject);
            pObject->Disconnect();
            delete pObject;
        }
        m_aCollisionObjects.clear();
    }
    auto addObject = [&](const QString& strName, const SVector3& vecCentre, float fRadius, bool bCapsule,
                         const SVector3& vecEnd) {
        CCollisionObject* pObject = CreateCollisionObject();
        pObject->SetShape(vecCentre, fRadius, bCapsule, vecEnd);
        pObject->SetName(strName);
        pApp->AddDisplayObject(pObject);
        pApp->AddUndo(pObject, strCreated, true);
    };

    if (settings.m_bCapsules && settings.m_nBranchCapsules > 0 && m_pStartNode != nullptr)
    {
        int nRemaining = settings.m_nBranchCapsules;
        int nNumber = 1;
        std::vector<ZelDisplayObject*> aLevel{m_pStartNode};
        while (nRemaining > 0 && !aLevel.empty())
        {
            for (ZelDisplayObject* pEntry : aLevel)
            {
                if (nRemaining <= 0)
                    break;
                CNode* pNode = CNode::AsNodeObject(pEntry);
                SVector3 vecStart;
                SVector3 vecEnd;
                float fRadius = 0.0f;
                std::uint8_t uClipped = 1;
                // A node without a fit uses up neither budget nor number, and its children still
                // join the next level.
                if (pNode == nullptr ||
                    !pNode->FitCollisionCapsule(vecStart, fRadius, uClipped, vecEnd, settings.m_fEncompassPercentage))
                    continue;
                const CGenerator* pGenerator = pNode->GetGenerator();
                const QString strGenerator = pGenerator != nullptr ? pGenerator->GetName() : QString();
                addObject(QStringLiteral("%1 Capsule %2").arg(strGenerator).arg(nNumber), vecStart, fRadius, true,
                          vecEnd);
                ++nNumber;
                --nRemaining;
            }
            if (nRemaining <= 0)
                break;
            std::vector<ZelDisplayObject*> aNext;
            // Only children with their state bit set are followed; a clear bit ends the walk there
            // for everything below it too.
            for (ZelDisplayObject* pEntry : aLevel)
                for (ZelDisplayObject* pChild : pEntry->GetChildList())
                    if (pChild->GetStateBit())
                        aNext.push_back(pChild);
            SortNodesByCollisionSize(aNext);
            aLevel = std::move(aNext);
        }
    }

    const bool bAnySource = settings.m_bSphereLeaves || settings.m_bSphereForces || settings.m_bSphereZones;
    if (settings.m_bSpheres && settings.m_nLeafSpheres > 0 && bAnySource)
    {
        std::vector<SCollisionSphereCandidate> aCandidates;
        if ((settings.m_bSphereLeaves || settings.m_bSphereZones) && m_pStartNode != nullptr)
        {
            std::deque<ZelDisplayObject*> queue{m_pStartNode};
            while (!queue.empty())
            {
                ZelDisplayObject* pObject = queue.front();
                queue.pop_front();
                // Children are queued before the node itself is tested, so an inactive parent does
                // not keep its children out of the search.
                for (ZelDisplayObject* pChild : pObject->GetChildList())
                    queue.push_back(pChild);
                CNode* pNode = CNode::AsNodeObject(pObject);
                if (pNode == nullptr || !pNode->IsActiveInHierarchy(false))
                    continue;
                const QString strType = pNode->GetTypeKey();
                SCollisionSphereCandidate sphere;
                SBox box;
                if (settings.m_bSphereLeaves && (strType == u"Leaf" || strType == u"Leaf Mesh"))
                {
                    pNode->GetCollisionSphere(sphere.m_vecCentre, sphere.m_fRadius, false, false);
                    sphere.m_fRadius *= 1.5f;
                    if (sphere.m_fRadius > 0.0f)
                        aCandidates.push_back(sphere);
                }
                else if ((settings.m_bSphereLeaves && strType == u"Spine" && pNode->IsLeafStyleFrond()) ||
                         (settings.m_bSphereZones && strType == u"Zone"))
                {
                    pNode->GetBoundingBox(box);
                    if (CollisionSphereOfBox(box, sphere))
                        aCandidates.push_back(sphere);
                }
            }
        }
        if (settings.m_bSphereForces)
            for (CForceObject* pForce : m_aForces)
            {
                ZelProperty* pInclude = pForce->FindProperty(u"Mesh:Include in model");
                if (pForce->GetForceType() != CForceObject::knTypeGeometry || pInclude == nullptr || !pInclude->GetBool())
                    continue;
                SBox box;
                pForce->GetBoundingBox(box);
                if (!box.IsValid())
                    continue;
                SMatrix4x4 mat;
                pForce->GetMatrix(mat);
                // The matrix is applied to the box before it is measured, so it affects the radius
                // as well as the centre.
                box.Transform4x4(mat);
                SCollisionSphereCandidate sphere;
                if (CollisionSphereOfBox(box, sphere))
                    aCandidates.push_back(sphere);
            }

        const std::size_t uCount = aCandidates.size();
        // With 40 candidates, a fraction of 0.5 and 6 wanted spheres this is 40 * 0.5 * 0.5 + 0.5
        // = 10.5, cut to 10. The limits of 6 and 40 on the next line leave it alone, so the 10
        // largest stay and are merged into 6.
        std::size_t uKeep = std::size_t(float(uCount) * settings.m_fLeafEncompassPercentage * 0.5f + 0.5f);
        uKeep = std::min(std::max(uKeep, std::size_t(settings.m_nLeafSpheres)), uCount);
        if (uKeep < uCount)
        {
            std::stable_sort(aCandidates.begin(), aCandidates.end(),
                             [](const SCollisionSphereCandidate& a, const SCollisionSphereCandidate& b) {
                                 return a.m_fRadius > b.m_fRadius;
                             });
            aCandidates.resize(uKeep);
        }
        MergeCollisionSpheres(aCandidates, std::size_t(settings.m_nLeafSpheres));
        int nNumber = 1;
        // The fraction that limited the candidates also scales the final radius. A sphere has no
        // second end, so its centre is passed twice.
        for (const SCollisionSphereCandidate& sphere : aCandidates)
            addObject(QStringLiteral("Leaf Sphere %1").arg(nNumber++), sphere.m_vecCentre,
                      sphere.m_fRadius * settings.m_fLeafEncompassPercentage, false, sphere.m_vecCentre);
    }

    pApp->SelectionChanged(false);
    pApp->EndWaitCursor();
}
