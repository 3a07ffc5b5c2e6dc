/*
 * Connects the mesh helpers to the tree model. Surface queries are passed on to the node query
 * functions. For spines, GetSpineDestinations lists the existing hand-drawn branch generators
 * below the picked node's generator, and CreateSpineGenerator loads a new one from a template and
 * links it there. SendToGenerator then turns a stroke into a node of such a generator, placed
 * under the picked node.
 */
#include "model/CModelGeoCaptureHost.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/NodeSurfaceQueries.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"

bool CModelGeoCaptureHost::ProjectOntoNode(ZelDisplayObject* pObject, const SVector3& vecPoint,
                                           const SVector3& vecRayStart, const SVector3& vecRayEnd, SVector3& vecOut,
                                           float& fRadius)
{
    return ProjectPointOntoNode(vecPoint, pObject, vecRayStart, vecRayEnd, vecOut, fRadius);
}

bool CModelGeoCaptureHost::FindCrossSection(CNode* pNode, const SVector3& vecPoint, const SVector3& vecRayStart,
                                            const SVector3& vecRayEnd, SVector3& vecOut, float& fRadius)
{
    return FindNodeCrossSection(vecPoint, pNode, vecRayStart, vecRayEnd, vecOut, fRadius);
}

// Both lists are appended to in step, so a label and its generator share an index if the lists
// start out equally long. Without a model or a picked node with a generator they stay as they
// were.
void CModelGeoCaptureHost::GetSpineDestinations(CTreeModel* pModel, CNode* pPicked,
                                                std::vector<CGenerator*>& apGenerators, QStringList& astrLabels)
{
    if (pModel == nullptr || pPicked == nullptr || pPicked->GetGenerator() == nullptr)
        return;
    const QString strBranch = QString::fromLatin1(GetNodeTypeIdentity(NODE_TYPE_BRANCH).m_szTypeKey);
    std::vector<CGenerator*> apChildren;
    pModel->GetChildGenerators(pPicked->GetGenerator(), apChildren);
    for (CGenerator* pChild : apChildren)
    {
        CNode* pTemplate = pChild != nullptr ? pChild->GetTemplateNode() : nullptr;
        // A null child gives a null template, so the first test also protects the call on pChild
        // at the end.
        if (pTemplate == nullptr || pTemplate->GetTypeKey() != strBranch || !pChild->IsHandDrawn())
            continue;
        apGenerators.push_back(pChild);
        astrLabels << (pChild->IsHiddenOrIsolated() ? pChild->GetName() + QStringLiteral(" (hidden)")
                                                    : pChild->GetName());
    }
}

CGenerator* CModelGeoCaptureHost::CreateSpineGenerator(CTreeModel* pModel, CNode* pPicked, const QString& strName,
                                                       float fRadius)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CGenerator* pParent = pPicked != nullptr ? pPicked->GetGenerator() : nullptr;
    if (pModel == nullptr || pParent == nullptr)
    {
        ZelSysApp::PrintMessage(pApp, "<error>INTERNAL: Invalid model.\n");
        return nullptr;
    }
    // The count is taken before loading to check that the template brings exactly one generator:
    // with 5 before, there must be 6 after.
    const std::size_t nBefore = pModel->GetGenerators().size();
    CGenerator* pGenerator = pModel->LoadInternalTemplate(QStringLiteral("spine.avt"), false);
    if (pGenerator == nullptr)
    {
        ZelSysApp::PrintMessage(pApp, "<error>INTERNAL: Could not create spine generator.\n");
        return nullptr;
    }
    if (pModel->GetGenerators().size() != nBefore + 1)
    {
        ZelSysApp::PrintMessage(pApp, "<error>INTERNAL: Invalid spine template.\n");
        return nullptr;
    }
    pModel->CreateLink(pParent, pGenerator);
    // The new generator sits one level below its parent, so a parent on level 1 gives level 2.
    pGenerator->SetLevel(pParent->GetLevel() + 1);
    pGenerator->SetName(strName);
    // A radius of zero or less keeps the value that came with the template.
    if (fRadius > 0.0f)
    {
        ZelProperty* pProperty = pGenerator->FindProperty(u"Skin:Radius:Absolute");
        // The type test is what makes the static_cast below valid.
        if (pProperty != nullptr && pProperty->IsSplineProperty())
            static_cast<CSplineProperty*>(pProperty)->SetValue(fRadius);
    }
    return pGenerator;
}

QString CModelGeoCaptureHost::MakeUniqueGeneratorName(CTreeModel* pModel, const QString& strBase)
{
    return pModel != nullptr ? pModel->MakeUniqueGeneratorName(strBase, nullptr) : strBase;
}

void CModelGeoCaptureHost::SendToGenerator(CNode* pPicked, CGenerator* pGenerator,
                                           const std::vector<SVector3>& aPoints)
{
    CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
    if (pPicked == nullptr || pTemplate == nullptr)
        return;
    // The new node starts as a copy of the generator's template and is then given its own start,
    // seed and size.
    CNode* pNode = pTemplate->Clone();
    if (pNode == nullptr)
        return;
    pNode->SetGenerator(pGenerator);
    pGenerator->AddNode(pNode);

    // Branches answer where along them the first point lies; other parents start the spine at 0.
    pNode->SetAbsoluteStartPercent(0.0f);
    pNode->SetStartPercents(0.0f);

    std::uint32_t uCursor = 0;
    SeedRandomIndex(uCursor, std::uint32_t(ZelWallClockSeconds()));
    // Scales the draw to the range of the seed; a draw of 0.5 becomes 1073741824.
    pNode->SetSeedId(std::uint32_t(DrawRandom(uCursor) * 2147483648.0f));
    pNode->SetInheritedSizeScalar(pPicked->GetSizeScalar());

    // After the last child of the same generator when other children follow it, else at the end.
    int nLastOfGenerator = -1;
    // Counts every child, including null ones and those that are not nodes, so that it stays a
    // valid position in the child list.
    int nIndex = 0;
    for (ZelDisplayObject* pChild : pPicked->GetChildList())
    {
        auto* pChildNode = pChild != nullptr && pChild->IsNode() ? static_cast<CNode*>(pChild) : nullptr;
        if (pChildNode != nullptr && pChildNode->GetGenerator() == pGenerator)
            nLastOfGenerator = nIndex;
        ++nIndex;
    }
    // With children of generators G, G, H and a new node of G, the last G is at 1 and the node is
    // inserted at 2. With H, G nothing follows the last G, so the node is appended, as it is when
    // G has no child here yet.
    if (nLastOfGenerator >= 0 && nLastOfGenerator + 1 < pPicked->GetChildCount())
        pPicked->InsertChild(pNode, nLastOfGenerator + 1, true);
    else
        pPicked->AddChild(pNode, true);

    pGenerator->InitNodeSeeds(pNode, false, true);
    // The stroke is applied once the node has its generator, parent and seeds; the curve fit
    // setting comes from the node itself.
    pNode->CreateHandDrawnFromStroke(aPoints, pNode->GetNewCurveFit());
    pNode->Invalidate();
}
