#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "model/generators/CLink.h"

void CTreeModel::CreateNodeTemplates()
{
    // One row per type in the fixed type order, empty for a type this build does not register, so
    // that an index always names the same type; the generation editor lists the types from the
    // branch on.
    m_aNodeTemplates.assign(size_t(NODE_TYPE_COUNT), nullptr);
    m_astrNodeTemplateKeys.assign(size_t(NODE_TYPE_COUNT), QString());
    for (int nType = 0; nType < NODE_TYPE_COUNT; ++nType)
    {
        const QString strClass = QString::fromLatin1(GetNodeTypeIdentity(ENodeType(nType)).m_szClassName);
        CNode* pTemplate = CreateNodeOfType(strClass);
        if (!pTemplate)
            continue;
        pTemplate->BuildPropertyTemplate();
        pTemplate->BuildPropertyNameMap();
        pTemplate->SetName(strClass + QStringLiteral(" Template"));
        m_aNodeTemplates[size_t(nType)] = pTemplate;
        m_astrNodeTemplateKeys[size_t(nType)] = pTemplate->GetTypeKey();
    }
}

CNode* CTreeModel::GetNodeTemplate(std::uint32_t uIndex) const
{
    if (uIndex >= m_aNodeTemplates.size())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - CTreeModel::GetNodeTemplate( )]Node template index out of "
                                "range (%d not int [0, %d))",
                                int(uIndex), int(m_aNodeTemplates.size()));
        return nullptr;
    }
    return m_aNodeTemplates[uIndex];
}

CNode* CTreeModel::FindNodeTemplate(const QString& strTypeKey) const
{
    // Each record of a load asks: making every template's key anew for each was a tenth of
    // reading the Oak's nodes.
    for (std::size_t i = 0; i < m_aNodeTemplates.size() && i < m_astrNodeTemplateKeys.size(); ++i)
    {
        if (m_aNodeTemplates[i] != nullptr && m_astrNodeTemplateKeys[i] == strTypeKey)
            return m_aNodeTemplates[i];
    }
    return nullptr;
}

CGenerator* CTreeModel::FindLoadedTemplateRoot(std::size_t uFirstNew) const
{
    if (uFirstNew >= m_aGenerators.size())
        return nullptr;

    // Level 0 means unset, so any later level replaces it.
    std::int32_t nLowest = 0;
    for (std::size_t i = uFirstNew; i < m_aGenerators.size(); ++i)
    {
        const std::int32_t nLevel = m_aGenerators[i]->GetLevel();
        if (nLowest == 0 || nLevel < nLowest)
            nLowest = nLevel;
    }

    CGenerator* pRoot = nullptr;
    for (std::size_t i = uFirstNew; i < m_aGenerators.size(); ++i)
    {
        if (m_aGenerators[i]->GetLevel() == nLowest)
            pRoot = m_aGenerators[i];
    }
    return pRoot;
}

CGenerator* CTreeModel::LoadInternalTemplate(const QString& strFileName, bool bAttachToTree)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!pApp)
        return nullptr;

    const std::size_t uFirstNew = m_aGenerators.size();
    const QString strPath = pApp->GetAppDirectory() + QStringLiteral("/../internal_templates/") + strFileName;
    if (!LoadTemplateIntoActiveDocument(strPath))
        return nullptr;

    CGenerator* pRoot = FindLoadedTemplateRoot(uFirstNew);
    if (!pRoot || !bAttachToTree)
        return pRoot;

    pRoot->SetLevel(1);
    // Without a tree generator there is nothing to hang the template on; a link without a source
    // would only hand null parents to everyone who walks the graph.
    CGenerator* pParent = GetTreeGenerator();
    if (pParent && CreateLink(pParent, pRoot))
        pRoot->SetEverBeenLinked(true);
    pApp->RefreshGenerationEditorLayout();
    return pRoot;
}

void CTreeModel::ClickPlaceTemplate(CGenerator* pParent, std::int32_t nClickPlace)
{
    if (!pParent)
        return;

    CGenerator* pFreeChild = nullptr;
    for (const CLink* pLink : m_aLinks)
    {
        CGenerator* pChild = pLink->GetTarget();
        if (pLink->GetSource() != pParent || !pChild)
            continue;
        if (pChild->GetClickPlace() == nClickPlace)
            return;
        if (!pFreeChild && pChild->IsClickPlaceMode3())
            pFreeChild = pChild;
    }
    if (pFreeChild)
    {
        pFreeChild->SetClickPlace(nClickPlace);
        return;
    }

    ZelSysApp* pApp = ZelSysApp::Get();
    if (!pApp)
        return;
    const std::size_t uFirstNew = m_aGenerators.size();
    const QString strPath = pApp->GetAppDirectory() + QStringLiteral("/../internal_templates/click_place.avt");
    if (!LoadTemplateIntoActiveDocument(strPath))
        return;
    CGenerator* pRoot = FindLoadedTemplateRoot(uFirstNew);
    if (!pRoot)
        return;

    pRoot->SetClickPlace(nClickPlace);
    pRoot->SetLevel(pParent->GetLevel() + 1);
    if (CreateLink(pParent, pRoot))
        pRoot->SetEverBeenLinked(true);
    pApp->RefreshGenerationEditorLayout();
}

bool CTreeModel::LoadTemplateIntoActiveDocument(const QString& strPath)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    // The callers look for the new generators in this model's list; loading into another model
    // would hand them nothing, or generators that are not theirs.
    if (pDocument == nullptr || &pDocument->GetModel() != this)
        return false;
    return pDocument->LoadTemplate(strPath, true, true, nullptr);
}
