/*
 * Adds generators, links, forces, projectors and geometry captures to the model, and removes
 * links. An added object joins its list once, and the rest of the model is then told about it.
 * CreateLink refuses a link that would close a cycle and drops the target's earlier links, which
 * keeps each linked generator on one parent. Clashing names are resolved by counting up their last
 * word.
 */
#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CSceneObstructionHandler.h"
#include "model/CTreeModelForceHost.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "model/generators/CLink.h"

#include <QStringList>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <new>

namespace
{
// A vector of derived pointers does not convert to one of base pointers, so the pointers are
// copied one by one. The objects themselves are not copied.
template <typename T>
std::vector<const ZelBase*> AsBaseList(const std::vector<T*>& apObjects)
{
    return std::vector<const ZelBase*>(apObjects.begin(), apObjects.end());
}

// Forces, projectors and geometry captures share these steps after they join their list.
void SelectAddedObject(ZelDisplayObject* pObject)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application, or while it is loading, the selection stays as it was.
    if (!pApp || pApp->IsLoading())
        return;
    pApp->SetAllSelected(false);
    pObject->SetSelected(true);
    pApp->SelectionChanged(false);
}
} // namespace

CGenerator* CTreeModel::CreateGenerator(CNode* pTemplateNode)
{
    CGenerator* pGenerator = nullptr;
    try
    {
        pGenerator = new CGenerator(this, pTemplateNode);
        m_aGenerators.push_back(pGenerator);
    }
    catch (const std::bad_alloc&)
    {
        // If the constructor threw, the pointer is still null and the delete does nothing. If
        // push_back threw, the list is unchanged and the generator is freed here.
        delete pGenerator;
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Out of memory while creating a generator.\n");
        return nullptr;
    }

    // AddForce only reaches generators that are already listed, so a new one has to be given the
    // current forces here.
    pGenerator->SetForces(m_aForces);
    // A document's load gives every generator the library's choices once all are read; until
    // then each new one takes them alone, where the notifications gave them to every generator
    // again, all the earlier ones for each new one.
    if (m_bReadingDocument)
    {
        GiveAssetChoices(*pGenerator);
        return pGenerator;
    }
    OnMaterialListChanged(true, false);
    OnDisplacementAssetsChanged(true, false);
    OnMeshAssetsChanged(true, false);
    return pGenerator;
}

// Tells whether pSource can already be reached from pTarget by following links. With links from A
// to B and from B to C, asking for C as source and A as target visits A, then B, and finds C. A
// null end cannot close a cycle and gives false.
bool CTreeModel::WouldLinkMakeCycle(const CGenerator* pSource, const CGenerator* pTarget) const
{
    if (!pSource || !pTarget)
        return false;
    if (pSource == pTarget)
        return true;

    // Walks down from the target; the walk marks what it saw, so an existing cycle cannot trap it.
    std::set<const CGenerator*> setSeen{pTarget};
    std::deque<const CGenerator*> aPending{pTarget};
    while (!aPending.empty())
    {
        const CGenerator* pGenerator = aPending.front();
        aPending.pop_front();
        // Each generator visited scans the whole link list, so the cost is generators times links.
        for (const CLink* pLink : m_aLinks)
        {
            if (pLink->GetSource() != pGenerator || !pLink->GetTarget())
                continue;
            const CGenerator* pChild = pLink->GetTarget();
            if (pChild == pSource)
                return true;
            if (setSeen.insert(pChild).second)
                aPending.push_back(pChild);
        }
    }
    return false;
}

CLink* CTreeModel::CreateLink(CGenerator* pSource, CGenerator* pTarget)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Tested before anything changes, so a refusal leaves links and undo untouched. The test is
    // false for a null end, so both pointers can be read for the message.
    if (WouldLinkMakeCycle(pSource, pTarget))
    {
        ZelSysApp::PrintMessage(pApp,
                                "<error>[%s] cannot grow on [%s]: the link would make a generator its own "
                                "ancestor.\n",
                                qPrintable(pTarget->GetName()), qPrintable(pSource->GetName()));
        return nullptr;
    }

    auto* pLink = new CLink(this);
    pLink->SetSource(pSource);
    pLink->SetTarget(pTarget);
    if (pSource)
        pSource->InvalidateNodes();

    // A generator grows on one parent only: the new link replaces the old ones.
    if (pTarget)
    {
        std::vector<CLink*> apReplaced;
        // Gathered into a list of their own first, because RemoveLink erases from m_aLinks.
        GetLinksTo(pTarget, apReplaced);
        for (CLink* pOld : apReplaced)
        {
            // Undo must be recorded before the removal, which deletes the link.
            if (pApp)
                pApp->AddUndo(pOld, QStringLiteral("link creation"), false);
            RemoveLink(pOld);
        }
    }

    if (pTarget && pTarget->IsHandDrawn())
    {
        pTarget->SetHandDrawnTarget(true);
        if (pSource)
        {
            std::vector<CGenerator*> apSiblings;
            GetChildGenerators(pSource, apSiblings);
            // Just one child of a parent is the hand-drawn target, so the siblings give up the
            // mark when the new one takes it.
            for (CGenerator* pSibling : apSiblings)
            {
                if (pSibling != pTarget)
                    pSibling->SetHandDrawnTarget(false);
            }
        }
    }

    // The new link joins the list last, after the old ones are gone.
    m_aLinks.push_back(pLink);
    if (pApp)
        pApp->RequestPropertyBarRefresh(true, false);
    return pLink;
}

void CTreeModel::RemoveLink(CLink* pLink)
{
    // A link that is not in the list is neither disconnected nor deleted. Otherwise the pointer is
    // dead when this returns.
    auto it = std::find(m_aLinks.begin(), m_aLinks.end(), pLink);
    if (it == m_aLinks.end())
        return;
    // Stopped before the list changes, so the thread cannot run on while a link is taken away.
    StopCollisionThread();
    m_aLinks.erase(it);
    pLink->Disconnect();
    delete pLink;
}

void CTreeModel::AddForce(CForceObject* pForce, const QString& strBase)
{
    if (!pForce)
        return;
    // A force that is already listed keeps its name and place, but the notifications and the
    // selection below still run.
    if (std::find(m_aForces.begin(), m_aForces.end(), pForce) == m_aForces.end())
    {
        // A force that comes with a host keeps it.
        if (pForce->GetHost() == nullptr)
            pForce->SetHost(std::make_unique<CTreeModelForceHost>(this));
        InstallSceneForceEvaluator();
        InstallSceneObstructionHandler();
        pForce->SetName(MakeUniqueForceName(strBase, nullptr));
        pForce->SetLodCount(m_nLodCount);
        m_aForces.push_back(pForce);
    }

    OnMeshAssetsChanged(false, false);
    OnMaterialListChanged(false, false);
    // The generators are handed the list again only after the force has joined it.
    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->SetForces(m_aForces);
    m_bRefreshReferences = false;

    SelectAddedObject(pForce);
}

void CTreeModel::AddProjector(ZelDisplayObject* pProjector, const QString& strBase)
{
    if (!pProjector)
        return;
    if (std::find(m_aProjectors.begin(), m_aProjectors.end(), pProjector) == m_aProjectors.end())
    {
        pProjector->SetName(MakeUniqueProjectorName(strBase, nullptr));
        m_aProjectors.push_back(pProjector);
    }

    OnMeshAssetsChanged(false, false);
    OnMaterialListChanged(false, false);
    m_bRefreshReferences = false;

    SelectAddedObject(pProjector);
}

void CTreeModel::AddGeoCapture(ZelDisplayObject* pCapture)
{
    if (!pCapture)
        return;
    // Unlike a force or a projector, a capture keeps the name it came with.
    if (std::find(m_aGeoCaptures.begin(), m_aGeoCaptures.end(), pCapture) == m_aGeoCaptures.end())
        m_aGeoCaptures.push_back(pCapture);

    OnMeshAssetsChanged(false, false);
    OnMaterialListChanged(false, false);
    m_bRefreshReferences = false;

    SelectAddedObject(pCapture);
}

QString CTreeModel::MakeUniqueForceName(const QString& strBase, const ZelBase* pExcluded) const
{
    return MakeUniqueName(strBase, AsBaseList(m_aForces), pExcluded);
}

QString CTreeModel::MakeUniqueGeneratorName(const QString& strBase, const ZelBase* pExcluded) const
{
    return MakeUniqueName(strBase, AsBaseList(m_aGenerators), pExcluded);
}

QString CTreeModel::MakeUniqueGeoCaptureName(const QString& strBase, const ZelBase* pExcluded) const
{
    return MakeUniqueName(strBase, AsBaseList(m_aGeoCaptures), pExcluded);
}

QString CTreeModel::MakeUniqueProjectorName(const QString& strBase, const ZelBase* pExcluded) const
{
    return MakeUniqueName(strBase, AsBaseList(m_aProjectors), pExcluded);
}

// Returns strBase if it is free, otherwise counts up: a taken "Oak" gives "Oak 2", then "Oak 3",
// and "Leaf 9" gives "Leaf 10". pExcluded is left out of the comparison, so an object being
// renamed does not clash with itself.
QString CTreeModel::MakeUniqueName(const QString& strBase, const std::vector<const ZelBase*>& apObjects,
                                   const ZelBase* pExcluded)
{
    // Single blanks separate the words; empty words stay, so a trailing blank survives.
    QStringList astrWords = strBase.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // Ends because each round makes a new candidate and the list of taken names is finite.
    for (;;)
    {
        const QString strCandidate = astrWords.join(QLatin1Char(' '));
        const bool bTaken = std::any_of(apObjects.begin(), apObjects.end(), [&](const ZelBase* pObject) {
            return pObject != pExcluded && pObject->GetName() == strCandidate;
        });
        if (!bTaken)
            return strCandidate;

        bool bNumber = false;
        // The split gives at least one word even for an empty name, so last() is valid.
        const qlonglong nLast = astrWords.last().toLongLong(&bNumber, 10);
        // Adding one to the largest value would overflow, so such a number is treated as a plain
        // word and gets a "2" after it.
        if (bNumber && nLast < std::numeric_limits<qlonglong>::max())
            astrWords.last() = QString::number(nLast + 1);
        else
            astrWords.append(QStringLiteral("2"));
    }
}
