#include "model/document/CTreeDocument.h"

#include "framework/SGUID.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSandboxIcon.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/document/CNumericLocaleScope.h"
#include "model/document/SDocumentCollection.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "scene/wind/CFan.h"
#include "model/generators/CLink.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

const QString kstrMultipleActions = QStringLiteral("multiple actions");

template <typename T>
bool IsInList(const std::vector<T*>& apList, const ZelBase* pObject)
{
    return std::find(apList.begin(), apList.end(), pObject) != apList.end();
}

// Which generators the model holds: a restored generator keeps the identifier it had.
std::vector<SGUID> GeneratorGuids(const CTreeModel& model)
{
    std::vector<SGUID> aGuids;
    for (CGenerator* pGenerator : model.GetGenerators())
        aGuids.push_back(pGenerator->GetGUID());
    return aGuids;
}

// Compresses a pending snapshot into the step; false when the bytes could not be made.
bool CloseSnapshot(SUndoStep& step)
{
    if (step.m_pSnapshot == nullptr)
        return true;
    std::size_t nLength = 0;
    std::unique_ptr<std::uint8_t[]> pData(step.m_pSnapshot->SaveToCompressedBuffer(nLength, 1));
    step.m_pSnapshot.reset();
    if (pData == nullptr || nLength > std::size_t(std::numeric_limits<std::int32_t>::max()))
    {
        step.m_pData.reset();
        step.m_nDataSize = 0;
        return false;
    }
    step.m_pData = std::move(pData);
    step.m_nDataSize = std::int32_t(nLength);
    return true;
}

} // namespace

void CTreeDocument::AddUndo(ZelPropertyContainer* pObject, const QString& strDescription, bool bCreated)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_bSerializing)
    {
        if (pObject != nullptr)
            ZelSysApp::PrintMessage(pApp,
                                    "<error> Object [%s] tried to be added to the undo buffer during a save or load.\n",
                                    qPrintable(pObject->GetName()));
        else
            ZelSysApp::PrintMessage(pApp,
                                    "<error> Null object tried to be added to the undo buffer during a save or load.\n");
        return;
    }

    m_bRecordingUndo = true;
    if (pObject == nullptr)
    {
        m_bRecordingUndo = false;
        return;
    }
    pObject = pObject->GetUndoSubject();
    if (pObject == nullptr)
    {
        m_bRecordingUndo = false;
        return;
    }

    if (m_setPendingUndoObjects.empty() || m_aUndoSteps.empty())
    {
        m_setPendingUndoObjects.clear();
        SUndoStep step;
        step.m_strDescription = strDescription;
        step.m_pSnapshot = std::make_unique<ZelMasterXMLInterface>();
        WriteRootElement(*step.m_pSnapshot);
        // A step below the file's state drops the redo steps that lead back to it.
        if (std::ptrdiff_t(m_aUndoSteps.size()) < m_nSavedUndoDepth)
            m_nSavedUndoDepth = -1;
        m_aUndoSteps.push_back(std::move(step));
        while (int(m_aUndoSteps.size()) > knMaxUndoSteps)
        {
            m_aUndoSteps.erase(m_aUndoSteps.begin());
            m_nSavedUndoDepth = m_nSavedUndoDepth > 0 ? m_nSavedUndoDepth - 1 : -1;
        }
        ClearUndoStacks(false, true);
    }

    SUndoStep& step = m_aUndoSteps.back();
    if (!bCreated && m_setPendingUndoObjects.count(pObject) == 0)
    {
        // Written once per step: the step keeps the state from before the first edit. A step
        // recorded while a file is read must leave that file's folder in place for what follows.
        const QString strReadFolder = m_strIoFolder;
        SetSnapshotFolder();
        if (step.m_pSnapshot != nullptr)
            WriteObject(pObject, *step.m_pSnapshot, 0, false);
        m_strIoFolder = strReadFolder;
        m_setPendingUndoObjects.insert(pObject);
    }
    // The wizard's switch is no part of the wind object's record; the step keeps it beside it.
    auto* pFan = dynamic_cast<CFan*>(pObject);
    if (pFan != nullptr && pFan->IsSwitchKeptByUndo() && step.m_nWindSwitch < 0)
        step.m_nWindSwitch = pFan->IsEnabled() ? 1 : 0;
    if (step.m_strDescription != strDescription)
        step.m_strDescription = kstrMultipleActions;

    if (bCreated)
    {
        SUndoObjectRef ref;
        ref.m_nKind = UndoKindOf(pObject);
        if (auto* pIcon = dynamic_cast<ZelSandboxIcon*>(pObject))
            ref.m_Guid = pIcon->GetGUID();
        step.m_aCreated.push_back(ref);
        m_setPendingUndoObjects.insert(pObject);
    }
    m_bRecordingUndo = false;
}

std::int32_t CTreeDocument::UndoKindOf(ZelBase* pObject) const
{
    if (dynamic_cast<CGenerator*>(pObject) != nullptr)
        return SUndoObjectRef::kGenerator;
    if (dynamic_cast<CLink*>(pObject) != nullptr)
        return SUndoObjectRef::kLink;
    if (dynamic_cast<CForceObject*>(pObject) != nullptr)
        return SUndoObjectRef::kForce;
    if (dynamic_cast<CNode*>(pObject) != nullptr)
        return SUndoObjectRef::kNode;
    if (IsInList(m_model.GetCollisionObjects(), pObject))
        return SUndoObjectRef::kCollisionObject;
    if (IsInList(m_model.GetSceneCameras(), pObject))
        return SUndoObjectRef::kSceneCamera;
    return SUndoObjectRef::kOther;
}

ZelBase* CTreeDocument::FindUndoObject(const SUndoObjectRef& ref)
{
    switch (ref.m_nKind)
    {
    case SUndoObjectRef::kGenerator:
        return FindGenerator(ref.m_Guid);
    case SUndoObjectRef::kLink:
        return FindLink(ref.m_Guid);
    case SUndoObjectRef::kForce:
        return FindForce(ref.m_Guid);
    case SUndoObjectRef::kNode:
        return FindNodeByGuid(ref.m_Guid);
    case SUndoObjectRef::kCollisionObject:
        return FindCollisionObject(ref.m_Guid);
    case SUndoObjectRef::kSceneCamera:
        return FindSceneCamera(ref.m_Guid);
    default:
        return nullptr;
    }
}

const std::uint8_t* CTreeDocument::FindUndoData(std::int64_t nHandle, std::size_t nLength) const
{
    if (m_pApplyingStep == nullptr || nHandle < 1 || nHandle > std::int64_t(m_pApplyingStep->m_aDataBlocks.size()))
        return nullptr;
    const QByteArray& block = m_pApplyingStep->m_aDataBlocks[std::size_t(nHandle - 1)];
    if (std::size_t(block.size()) != nLength)
        return nullptr;
    return reinterpret_cast<const std::uint8_t*>(block.constData());
}

void CTreeDocument::FinalizeUndoStep()
{
    if (!m_setPendingUndoObjects.empty() && !m_aUndoSteps.empty())
    {
        SUndoStep& step = m_aUndoSteps.back();
        if (!CloseSnapshot(step))
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<error>The undo step [%s] could not be stored; it cannot be undone.\n",
                                    qPrintable(step.m_strDescription));
        m_bChanged = true;
    }
    m_setPendingUndoObjects.clear();
}

bool CTreeDocument::ApplyUndoStep(std::vector<SUndoStep>& aFrom, std::vector<SUndoStep>* pTo)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const std::vector<SGUID> aGenerators = GeneratorGuids(m_model);
    bool bResult = true;

    if (!aFrom.empty())
    {
        if (!m_setPendingUndoObjects.empty())
            FinalizeUndoStep();
        SUndoStep step = std::move(aFrom.back());
        aFrom.pop_back();
        bResult = RestoreUndoStep(step, pTo);
    }

    m_strIoFolder.clear();
    m_model.RefreshGeneratorReferences();
    m_model.RelinkMeshHelpers();
    m_model.InvalidateRenderBuffers();
    m_model.SetNeedsCompute();
    // Undone back to the file's state the document is as saved; a step redone has changed it.
    m_bChanged = !(&aFrom == &m_aUndoSteps && std::ptrdiff_t(aFrom.size()) == m_nSavedUndoDepth);
    // A step may trade one generator for another, as a conversion does, without the count changing.
    if (!std::ranges::is_permutation(GeneratorGuids(m_model), aGenerators))
    {
        // A generator that came back or went away is offered, or no longer, by the projectors.
        m_model.RefreshProjectors();
        if (pApp != nullptr)
            pApp->RequestGenerationEditorRefresh(true, false);
    }
    return bResult;
}

bool CTreeDocument::RestoreUndoStep(SUndoStep& step, std::vector<SUndoStep>* pTo)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CNumericLocaleScope locale;

    // A step that does not read back is reported and dropped, and nothing of the model is touched:
    // restoring "nothing" over it would pass an unrestored model off as undone.
    ZelMasterXMLInterface snapshot;
    const bool bLoaded = step.m_pData != nullptr && step.m_nDataSize > 0 &&
                         snapshot.LoadFromCompressedBuffer(step.m_pData.get(), std::size_t(step.m_nDataSize)) &&
                         snapshot.GetRootName() == "Arborvane";
    step.m_pData.reset();
    step.m_nDataSize = 0;
    if (!bLoaded)
    {
        ZelSysApp::PrintMessage(pApp, "<error>The undo step [%s] is damaged and was dropped; nothing was restored.\n",
                                qPrintable(step.m_strDescription));
        return false;
    }

    // Relative paths in the snapshot were written against the application folder; roll-backs read
    // against it too.
    SetSnapshotFolder();

    CFan* pFan = m_model.GetFan();
    SUndoStep inverse;
    if (pTo != nullptr)
    {
        inverse.m_strDescription = step.m_strDescription;
        if (step.m_nWindSwitch >= 0 && pFan != nullptr)
            inverse.m_nWindSwitch = pFan->IsEnabled() ? 1 : 0;
        inverse.m_pSnapshot = std::make_unique<ZelMasterXMLInterface>();
        WriteRootElement(*inverse.m_pSnapshot);
        m_bApplyingUndo = true;
        m_bSaving = 1;
        snapshot.GoToRoot();
        inverse.m_pSnapshot->GoToRoot();
        RewriteSnapshotObjects(snapshot, *inverse.m_pSnapshot);
        snapshot.GoToRoot();
        inverse.m_pSnapshot->GoToRoot();

        std::vector<ZelBase*> apCreated;
        for (const SUndoObjectRef& ref : step.m_aCreated)
        {
            ZelBase* pObject = FindUndoObject(ref);
            if (pObject == nullptr || std::find(apCreated.begin(), apCreated.end(), pObject) != apCreated.end())
                continue;
            WriteObject(pObject, *inverse.m_pSnapshot, 0, false);
            apCreated.push_back(pObject);
        }
        WriteNodesOfCreatedGenerators(apCreated, *inverse.m_pSnapshot);
        // The views let go of them first: scene helpers read from a file are shown by the window.
        for (ZelBase* pObject : apCreated)
            OnObjectRemoved(pObject);
        if (!apCreated.empty())
            m_model.DeleteObjects(apCreated, false);
    }

    m_bSaving = 0;
    m_bReading = 1;
    m_mapGuidText.clear();
    m_pApplyingStep = &step;

    snapshot.GoToRoot();
    for (const char* pRecord : {"Window", "Assets", "Light", "Fan", "RuleScript"})
    {
        if (snapshot.EnterChild(pRecord))
        {
            ReadObject(snapshot, true, true, nullptr, nullptr);
            snapshot.ExitChild();
        }
    }

    std::vector<ZelBase*> apRecreated;
    for (const SDocumentCollection& collection : kaDocumentCollections)
    {
        if (snapshot.EnterChild(collection.m_pCollection))
        {
            if (snapshot.EnterFirstChild())
            {
                do
                {
                    if (snapshot.GetName() != collection.m_pElement)
                        continue;
                    ZelBase* pObject = ReadObject(snapshot, true, true, nullptr, nullptr);
                    if (pObject == nullptr)
                        continue;
                    SGUID guid;
                    auto* pIcon = dynamic_cast<ZelSandboxIcon*>(pObject);
                    if (pIcon != nullptr && DecodeGuidText(snapshot.GetChildString("GUID", ""), guid))
                        pIcon->SetGUID(guid);
                    apRecreated.push_back(pObject);
                } while (snapshot.NextSibling());
                snapshot.ExitChild();
            }
            snapshot.ExitChild();
        }
        if (std::string(collection.m_pCollection) == "Forces")
            m_model.RefreshGeneratorReferences();
    }

    m_pApplyingStep = nullptr;
    m_mapGuidText.clear();
    // Toggled as the wind menu does, so that the views start or stop the wind with it.
    if (step.m_nWindSwitch >= 0 && pFan != nullptr && pFan->IsEnabled() != (step.m_nWindSwitch != 0))
        pFan->ToggleEnabled();

    if (pTo != nullptr)
    {
        for (ZelBase* pObject : apRecreated)
        {
            SUndoObjectRef ref;
            ref.m_nKind = UndoKindOf(pObject);
            if (auto* pIcon = dynamic_cast<ZelSandboxIcon*>(pObject))
                ref.m_Guid = pIcon->GetGUID();
            inverse.m_aCreated.push_back(ref);
        }
        if (!CloseSnapshot(inverse))
            ZelSysApp::PrintMessage(pApp, "<error>The undo step [%s] could not be stored; it cannot be redone.\n",
                                    qPrintable(inverse.m_strDescription));
        pTo->push_back(std::move(inverse));
    }

    m_bReading = 0;
    m_bApplyingUndo = false;
    return true;
}

void CTreeDocument::WriteNodesOfCreatedGenerators(const std::vector<ZelBase*>& apCreated,
                                                  ZelMasterXMLInterface& xml)
{
    // A redo reads the generators back and their compute grows procedural nodes alike, but node
    // edits live in the nodes: those go into the step as a save writes them, every parent before
    // its children, so that the nodes the generators grow again find them.
    std::unordered_set<const CGenerator*> setGenerators;
    for (ZelBase* pObject : apCreated)
    {
        if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject))
            setGenerators.insert(pGenerator);
    }
    CNode* pStart = m_model.GetStartNode();
    if (setGenerators.empty() || pStart == nullptr)
        return;
    pStart->MarkUnedited();
    std::deque<CNode*> queue{pStart};
    while (!queue.empty())
    {
        CNode* pNode = queue.front();
        queue.pop_front();
        if (setGenerators.count(pNode->GetGenerator()) != 0)
            WriteObject(pNode, xml, 0, false);
        if (pNode->TestState(CNode::NS_SMART_SAVE))
            continue;
        for (ZelDisplayObject* pChild : pNode->GetChildList())
        {
            if (pChild != nullptr && pChild->IsNode())
                queue.push_back(static_cast<CNode*>(pChild));
        }
    }
}

void CTreeDocument::RollBackLastStep()
{
    FinalizeUndoStep();
    ApplyUndoStep(m_aUndoSteps, nullptr);
    ClearUndoStacks(false, true);
}

void CTreeDocument::ClearUndoStacks(bool bUndo, bool bRedo)
{
    if (bUndo)
    {
        // A pending step goes with the stack.
        m_aUndoSteps.clear();
        m_setPendingUndoObjects.clear();
        m_nSavedUndoDepth = m_bChanged ? -1 : 0;
    }
    if (bRedo)
        m_aRedoSteps.clear();
}

void CTreeDocument::SetSnapshotFolder()
{
    if (!AcquireSerializer())
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    m_strIoFolder = (pApp != nullptr ? pApp->GetAppDirectory() : QString()) + QLatin1Char('/');
    ReleaseSerializer();
}
