/*
 * Builds and tears down a tree model and answers its simple display-object queries. The
 * constructor makes the helpers, timeline curves, node templates and wind objects, then a root
 * generator with one start node, and leaves the model flagged for compute. DeleteAllObjects is the
 * teardown shared by the destructor and the constructor's failure path. Nothing is computed here:
 * methods set flags such as m_bNeedsCompute and m_bRebuildAll, which a later update step acts on.
 */
#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CCollisionThread.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "model/SCollisionPassData.h"
#include "model/rules/CRuleScript.h"
#include "nodes/CNode.h"
#include "nodes/SBoneList.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "scene/helpers/CAxis.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/ZelLight.h"

#include <cstring>
#include <new>

CTreeModel::CTreeModel()
{
    try
    {
        SetName(QStringLiteral("Tree Model"));
        m_pCollisionPass = std::make_unique<SCollisionPassData>();
        m_pCollisionThread = std::make_unique<CCollisionThread>(this);
        m_pBones = std::make_unique<SBoneList>();
        m_pBones->ResetToRoot();
        m_pOwnAssets = std::make_unique<CAssets>(this);
        // A borrowed view of the library; m_pOwnAssets remains the owner, so this pointer is never
        // deleted.
        m_pAssets = m_pOwnAssets.get();
        m_pLight = new ZelLight(this);
        m_pRuleScript = std::make_unique<CRuleScript>(this);

        m_pGrowthCurve = CreateTimelineCurve(QStringLiteral("Growth"), 4);
        m_sTimelineData.m_pTimelineGrowthCurve = m_pGrowthCurve;
        m_pWindStrengthCurve = CreateTimelineCurve(QStringLiteral("Wind Strength"), 1);
        m_sTimelineData.m_pTimelineWindCurve = m_pWindStrengthCurve;

        // Must come before the search for the "Tree" template below, which looks among the
        // templates made here.
        CreateNodeTemplates();
        CreateWindObjects();

        // Without a registered start-node type the model stays empty; the compute skips such a model.
        CNode* pTreeTemplate = FindNodeTemplate(QStringLiteral("Tree"));
        CGenerator* pTreeGenerator = pTreeTemplate ? CreateGenerator(pTreeTemplate) : nullptr;
        if (pTreeGenerator)
        {
            pTreeGenerator->SetLevel(0);
            const QString strStartClass = QString::fromLatin1(GetNodeTypeIdentity(NODE_TYPE_START).m_szClassName);
            if (CNode* pStartNode = CreateNodeOfType(strStartClass))
            {
                pStartNode->SetName(QStringLiteral("Tree"));
                AddChild(pStartNode, true);
                pStartNode->SetGenerator(pTreeGenerator);
                pTreeGenerator->AddNode(pStartNode);
                pTreeGenerator->InitNodeSeeds(pStartNode, false, true);
                // A shortcut only: the node belongs to its generator and goes when that
                // generator's nodes are deleted.
                m_pStartNode = pStartNode;
                pStartNode->Invalidate();
            }
        }

        m_pAxis = new CAxis(this);
        m_bNeedsCompute = true;
        m_uDrawFlags = 7711;
    }
    catch (const std::bad_alloc&)
    {
        // Undo what was built, newest first; members clean up after themselves.
        DeleteAllObjects(true, true);
        DeleteWindObjects();
        delete m_pWindStrengthCurve;
        delete m_pGrowthCurve;
        throw;
    }
}

CTreeModel::~CTreeModel()
{
    // Comes first because a running search reads the model's clusters and geometry, which the
    // steps below free.
    StopCollisionThread();
    m_pRuleScript.reset();

    delete m_pLight;
    m_pLight = nullptr;
    DeleteWindObjects();
    delete m_pAxis;
    m_pAxis = nullptr;

    // Covers neither the light, the wind objects nor the axis, which is why they are deleted
    // separately above.
    DeleteAllObjects(true, true);

    // GL resources of the members below are released in the window's context.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->MakeWindowContextCurrent();
    ReleaseBuiltinTextures();

    // The timeline data only borrows the two curves, so its pointers are cleared before the curves
    // are deleted.
    m_sTimelineData.m_pTimelineGrowthCurve = nullptr;
    m_sTimelineData.m_pTimelineWindCurve = nullptr;
    delete m_pGrowthCurve;
    m_pGrowthCurve = nullptr;
    delete m_pWindStrengthCurve;
    m_pWindStrengthCurve = nullptr;
}

CSplineProperty* CTreeModel::CreateTimelineCurve(const QString& strName, int nPreset)
{
    // The model is the curve's container without listing it: the model deletes it itself.
    auto* pCurve = new CSplineProperty(strName, this);
    pCurve->SetOption(CSplineProperty::kParentCurvesInUse, false);
    pCurve->SetOption(CSplineProperty::kProfileCurveInUse, true);
    pCurve->ValueChanged();
    // The profile curve has to exist before the next line, which uses it without a null check.
    pCurve->EnsureProfileCurve();
    pCurve->GetProfileCurve()->SetPreset(nPreset);
    return pCurve;
}

void CTreeModel::DeleteAllObjects(bool bObjects, bool bTemplates)
{
    if (bObjects)
    {
        // A compute left pending would resume over deleted generators: abandon it.
        if (m_bComputePending)
        {
            m_bComputePending = false;
            // The abandoned compute is asked for again, so that its work starts over instead of
            // being lost.
            m_bNeedsCompute = true;
        }
        // These lists and sets hold bare pointers to objects freed below. They are emptied without
        // deleting anything.
        m_aQueue.clear();
        m_aComputedThisSweep.clear();
        m_setWaitingGenerators.clear();
        m_setStartedGenerators.clear();
        m_setForceSources.clear();
        m_aGeneratorForces.clear();
        m_setPendingUpdates.clear();
        m_setHeldUpdates.clear();

        // Nodes go first, while the links and all generators still exist.
        for (CGenerator* pGenerator : m_aGenerators)
            pGenerator->DeleteAllNodes();

        while (!m_aLinks.empty())
        {
            CLink* pLink = m_aLinks.front();
            // The link lets go of its ends while both generators are still alive, which is why
            // links are removed before generators.
            pLink->Disconnect();
            delete pLink;
            m_aLinks.erase(m_aLinks.begin());
        }

        // Each generator leaves the list before its disconnection, which walks the model's other
        // generators.
        while (!m_aGenerators.empty())
        {
            CGenerator* pGenerator = m_aGenerators.front();
            m_aGenerators.erase(m_aGenerators.begin());
            pGenerator->Disconnect();
            delete pGenerator;
        }

        for (CForceObject* pForce : m_aForces)
        {
            pForce->Disconnect();
            delete pForce;
        }
        for (ZelDisplayObject* pObject : m_aCollisionObjects)
        {
            pObject->Disconnect();
            delete pObject;
        }
        DeleteGeoCaptures();
        for (std::vector<ZelDisplayObject*>* pList : {&m_aSceneCameras, &m_aProjectors})
        {
            for (ZelDisplayObject* pObject : *pList)
            {
                pObject->Disconnect();
                delete pObject;
            }
            pList->clear();
        }

        m_aLinks.clear();
        m_aCollisionObjects.clear();
        m_aGenerators.clear();
        // Lists generators that were already deleted through m_aGenerators, so it is emptied
        // without deleting again.
        m_aComputeOrder.clear();
        m_aForces.clear();
    }

    if (bTemplates)
    {
        for (CNode* pTemplate : m_aNodeTemplates)
        {
            // Templates are indexed by node type, and a type that is not registered leaves a null
            // slot.
            if (pTemplate == nullptr)
                continue;
            pTemplate->Disconnect();
            delete pTemplate;
        }
        m_aNodeTemplates.clear();
        // The keys run parallel to the templates, so both lists must be cleared together.
        m_astrNodeTemplateKeys.clear();
    }

    // The start node was deleted with its generator's nodes, so the pointer must not outlive them.
    m_pStartNode = nullptr;
}

void CTreeModel::OnNodeDeleted(CNode* pNode)
{
    // Checked before the early return below, since the picked node need not be the edited one.
    if (pNode != nullptr && pNode == m_pPickedNode)
        m_pPickedNode = nullptr;
    if (!pNode || pNode != m_pEditedNode)
        return;

    // Only the loss of the edited node gets this far. The ray-cast data goes with the pointer, and
    // the flags make later steps refresh what showed the node.
    m_RayCast.Release();
    m_pEditedNode = nullptr;
    m_bEditedNodeRefresh = true;
    m_bSelectionBuffersDirty = true;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The property bar is refreshed only when a document is active; without an application the
    // state above is still reset.
    if (pApp && pApp->GetActiveDocument())
        pApp->RequestPropertyBarRefresh(true, false);
}

void CTreeModel::CreateDisplayResources()
{
    m_bDisplayResourcesCreated = true;
}

SGUID CTreeModel::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0xE6, 0x89, 0x9E, 0x84, 0x35, 0xEE, 0x14, 0x49,
                                               0xA5, 0x55, 0x90, 0x2D, 0xE4, 0x48, 0x39, 0x91};
    SGUID guid;
    // Copies sizeof(SGUID) bytes out of a 16-byte table, so the struct must not be larger than
    // that.
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CTreeModel::GetTypeKey() const
{
    return QStringLiteral("TreeModel");
}

bool CTreeModel::IsAnimating()
{
    return m_bAnimating;
}

void CTreeModel::Update()
{
    // Goes on only when growth is switched on and its curve has changed; an edit to the curve has
    // no effect here while growth is off.
    if (!m_sTimelineData.m_bGrowth || !m_pGrowthCurve || !m_pGrowthCurve->IsChanged())
        return;
    // Without a start node there is nothing to rebuild, but the redraw below is still requested.
    if (m_pStartNode)
        m_bRebuildAll = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

bool CTreeModel::Supports3DRendering() const
{
    return true;
}

void CTreeModel::DrawBoundingBox(int /*nLevel*/, bool /*bSkip*/, const SCameraView& /*view*/)
{
}

bool CTreeModel::IsTraversalLeaf() const
{
    return true;
}
