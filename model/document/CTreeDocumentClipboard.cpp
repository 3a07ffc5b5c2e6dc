/*
 * Copies, pastes, duplicates, clones and reverts objects by writing them as XML records and
 * reading those back, and keeps the history of selections. A copy gathers the selection and writes
 * it with the folder its relative paths start from; a paste checks the records, then reads them
 * into new objects under the reading and pasting flags. Those flags, the I/O folder and the GUID
 * text map are shared document state, so each operation that sets them resets them before it
 * refreshes the model. Selection history works on sets of GUID bytes instead, which are matched to
 * live objects when a selection is restored.
 */
#include "model/document/CTreeDocument.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSandboxIcon.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

ZelMasterXMLInterface g_clipboard;
bool g_bClipboardSingleGenerator = false;

namespace
{

// The root attribute through which a copy names the folder its relative paths were written against.
constexpr char kszSourceFolder[] = "SourceFolder";

// Pairs the element that groups records of one kind with the name of a single record inside it.
struct SClipboardCollection
{
    const char* m_pCollection;
    const char* m_pElement;
};
// Paste order: generators before links, which find their ends among the generators pasted with them.
constexpr SClipboardCollection kaClipboardCollections[] = {
    {"Forces", "Force"},
    {"Generators", "Generator"},
    {"Links", "Link"},
    {"CollisionObjects", "CollisionObject"},
};

// Text that is present but does not decode counts as no GUID; the decoded value itself is dropped.
bool HasGuid(const ZelMasterXMLInterface& xml, const char* pName)
{
    SGUID guid;
    return CTreeDocument::DecodeGuidText(xml.GetChildString(pName, ""), guid);
}

// The record at the cursor, checked before anything of the model changes. Empty when it is sound.
QString CheckRecord(ZelMasterXMLInterface& xml, const char* pElement)
{
    if (!HasGuid(xml, "GUID"))
        return QStringLiteral("its GUID is missing or damaged");
    if (std::string(pElement) == "Generator" && xml.GetAttributeString("Type", "").empty())
        return QStringLiteral("its type is missing");
    if (std::string(pElement) == "Link" && (!HasGuid(xml, "SourceGUID") || !HasGuid(xml, "TargetGUID")))
        return QStringLiteral("one of its ends is missing or damaged");
    // The checks above leave the cursor on the record. From here on each step into a child needs
    // its matching exit, because the caller moves to the next sibling from where this function
    // leaves the cursor.
    if (!xml.EnterChild("Properties"))
        return QStringLiteral("its properties are missing");
    QString strProblem;
    if (xml.EnterFirstChild())
    {
        do
        {
            // Inside a do-while, continue jumps to the condition, so an unknown element is passed
            // over and the walk still advances.
            if (!xml.IsName("Property") && !xml.IsName("SplineProperty") && !xml.IsName("UvPatchProperty"))
                continue;
            if (xml.GetChildString("Name", "").empty())
                strProblem = QStringLiteral("a property record has no name");
            else if (xml.GetChildInt("MultiPropertyChildren", 0) < 0)
                strProblem = QStringLiteral("a property record has a negative row count");
        } while (strProblem.isEmpty() && xml.NextSibling());
        xml.ExitChild();
    }
    // This steps back from Properties to the record itself, on success and on a found problem
    // alike.
    xml.ExitChild();
    return strProblem;
}

} // namespace

void CTreeDocument::DeleteSelection()
{
    m_model.DeleteSelectedObjects();
}

// Works in two phases: it first collects what to copy, then writes the records in the order
// generators, links, other objects. A null target means the shared clipboard.
void CTreeDocument::CopySelection(ZelMasterXMLInterface* pTarget, bool bCut)
{
    ZelMasterXMLInterface& target = pTarget != nullptr ? *pTarget : g_clipboard;

    std::vector<CGenerator*> apGenerators;
    // The set answers whether a generator is part of the copy, for duplicates here and for link
    // ends below; the vector keeps the order in which they are written.
    std::set<CGenerator*> setGenerators;
    auto addGenerator = [&](CGenerator* pGenerator) {
        if (pGenerator != nullptr && setGenerators.insert(pGenerator).second)
            apGenerators.push_back(pGenerator);
    };
    for (CGenerator* pGenerator : m_model.GetGenerators())
    {
        if (pGenerator == nullptr || !pGenerator->IsSelected())
            continue;
        addGenerator(pGenerator);
        if (!pGenerator->IsCollapsed())
            continue;
        // What a collapsed generator hides in the editor goes with it.
        std::vector<CGenerator*> apBelow;
        m_model.GetDescendantGenerators(pGenerator, apBelow);
        for (CGenerator* pBelow : apBelow)
        {
            if (pBelow == nullptr)
                continue;
            // Selecting the hidden generators makes a cut delete them as well. The outer loop may
            // then meet them again as selected, and the set keeps them from being written twice.
            pBelow->SetSelected(true);
            addGenerator(pBelow);
        }
    }

    std::vector<CLink*> apLinks;
    for (CLink* pLink : m_model.GetLinks())
    {
        // A link is copied when both its ends are, whatever its own selection state. With A and B
        // copied and C not, the link from A to B goes along and the one from B to C stays behind.
        if (pLink != nullptr && setGenerators.count(pLink->GetSource()) != 0 &&
            setGenerators.count(pLink->GetTarget()) != 0)
            apLinks.push_back(pLink);
    }

    std::vector<ZelBase*> apOthers;
    for (CForceObject* pForce : m_model.GetForces())
    {
        if (pForce != nullptr && pForce->IsSelected())
            apOthers.push_back(pForce);
    }
    for (ZelDisplayObject* pObject : m_model.GetCollisionObjects())
    {
        if (pObject != nullptr && pObject->IsSelected())
            apOthers.push_back(pObject);
    }

    g_bClipboardSingleGenerator = apGenerators.size() == 1 && apLinks.empty() && apOthers.empty();
    // Links cannot be the sole content, since they need copied generators. Returning here leaves
    // the target's records untouched, so an empty selection does not wipe an earlier copy.
    if (apGenerators.empty() && apOthers.empty())
        return;

    SetSnapshotFolder();
    // Relative paths are written against the document's own folder and the folder goes with the
    // copy, so that a paste into any other document finds the same files.
    const QString strFolder = FolderOf(m_strFileName);
    // A document without a file has no folder and keeps the one SetSnapshotFolder chose. While a
    // serialization is running, the I/O folder is left alone because that operation's paths depend
    // on it.
    if (!strFolder.isEmpty() && !m_bSerializing)
        m_strIoFolder = strFolder;
    WriteRootElement(target);
    // The attribute belongs on the root, where PasteFolderOf looks for it, so the cursor is moved
    // there first.
    target.GoToRoot();
    target.SetAttributeString(kszSourceFolder, m_strIoFolder.toStdString());
    m_bSaving = 1;
    for (CGenerator* pGenerator : apGenerators)
        WriteObject(pGenerator, target, 0, false);
    for (CLink* pLink : apLinks)
        WriteObject(pLink, target, 0, false);
    for (ZelBase* pObject : apOthers)
        WriteObject(pObject, target, 0, false);
    m_bSaving = 0;
    m_strIoFolder.clear();
    target.GoToRoot();
    // Deleting comes last because the records are written from the live objects.
    if (bCut)
        DeleteSelection();
}

// Walks the collections in the same order as the paste does and stops at the first bad record. The
// cursor returns to the root on success and after a damaged record, ready for the next user of the
// source.
bool CTreeDocument::CheckPasteSource(ZelMasterXMLInterface& source)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!source.IsValid())
    {
        ZelSysApp::PrintMessage(pApp, "<error>The clipboard is empty or damaged; nothing was pasted.\n");
        return false;
    }
    source.GoToRoot();
    if (source.GetRootName() != "Arborvane")
    {
        ZelSysApp::PrintMessage(pApp, "<error>The clipboard holds no Arborvane objects; nothing was pasted.\n");
        return false;
    }
    // Every record is checked before the model is touched: a paste is all or nothing.
    int nRecord = 0;
    for (const SClipboardCollection& collection : kaClipboardCollections)
    {
        if (!source.EnterChild(collection.m_pCollection))
            continue;
        QString strProblem;
        if (source.EnterFirstChild())
        {
            do
            {
                if (!source.IsName(collection.m_pElement))
                    continue;
                // Counting runs on across collections and skips foreign elements: after two
                // forces, a damaged first generator is reported as record 3 (Generator).
                ++nRecord;
                strProblem = CheckRecord(source, collection.m_pElement);
            } while (strProblem.isEmpty() && source.NextSibling());
            source.ExitChild();
        }
        // Both levels are left before the problem is reported, so the sound and the damaged case
        // unwind the cursor the same way.
        source.ExitChild();
        if (!strProblem.isEmpty())
        {
            ZelSysApp::PrintMessage(pApp,
                                    "<error>The clipboard is damaged: record %d (%s) cannot be read, %s. "
                                    "Nothing was pasted.\n",
                                    nRecord, collection.m_pElement, qPrintable(strProblem));
            source.GoToRoot();
            return false;
        }
    }
    source.GoToRoot();
    return true;
}

// Moves the cursor to the root as a side effect; callers have to enter their collection
// afterwards. The result is empty when the source names no folder.
QString CTreeDocument::PasteFolderOf(ZelMasterXMLInterface& source)
{
    source.GoToRoot();
    return QString::fromStdString(source.GetAttributeString(kszSourceFolder, ""));
}

void CTreeDocument::SetPasteFolder(const QString& strFolder)
{
    // Copies without a folder of their own were written against the application folder.
    SetSnapshotFolder();
    if (!strFolder.isEmpty() && !m_bSerializing)
        m_strIoFolder = strFolder;
}

// Runs after the reading and pasting flags are down and the I/O folder is empty, so the model's
// refresh does not take itself for part of the paste.
void CTreeDocument::RefreshAfterPaste()
{
    m_model.RefreshGeneratorReferences();
    m_model.RefreshProjectors();
    m_model.OnMaterialListChanged(true, true);
    m_model.OnMeshAssetsChanged(true, true);
    m_model.OnDisplacementAssetsChanged(true, true);
    m_model.OnMaskAssetsChanged(true);
    m_model.SetNeedsCompute();
    m_model.InvalidateRenderBuffers();
}

// The caller raises the reading and pasting flags beforehand and clears them, the GUID text map
// and the I/O folder afterwards. Cloning differs in two ways: names stay as they were, and a
// skipped 'Tree' gives no warning.
std::vector<ZelBase*> CTreeDocument::ReadPastedObjects(ZelMasterXMLInterface& source, bool bCloning)
{
    std::vector<ZelBase*> apPasted;
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = PasteFolderOf(source);
    source.GoToRoot();
    for (const SClipboardCollection& collection : kaClipboardCollections)
    {
        if (!source.EnterChild(collection.m_pCollection))
            continue;
        if (source.EnterFirstChild())
        {
            do
            {
                if (!source.IsName(collection.m_pElement))
                    continue;
                const bool bGenerator = std::string(collection.m_pElement) == "Generator";
                if (bGenerator && source.GetAttributeString("Type", "") == "Tree")
                {
                    if (!bCloning)
                        ZelSysApp::PrintMessage(pApp, "<warning> The 'Tree' generator cannot be pasted or duplicated "
                                                      "- use 'Paste into' instead.\n");
                    continue;
                }
                // Set anew for each record, since the AddUndo call further down empties the I/O
                // folder and the next record's relative paths would lose their base.
                SetPasteFolder(strFolder);
                // With reuse and GUID keeping both off and no target, the record becomes an object
                // of its own beside the one it was copied from.
                ZelBase* pObject = ReadObject(source, false, false, nullptr, nullptr);
                if (pObject == nullptr)
                    continue;
                // A clone skips the renaming because CloneGenerator recognises its result by the
                // unchanged name.
                if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject); pGenerator != nullptr && !bCloning)
                    pGenerator->SetName(m_model.MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
                // Callers have deselected the model before, so what was pasted ends up as the
                // selection.
                if (auto* pIcon = dynamic_cast<ZelSandboxIcon*>(pObject))
                    pIcon->SetSelected(true);
                AddUndo(dynamic_cast<ZelPropertyContainer*>(pObject), QStringLiteral("paste"), true);
                apPasted.push_back(pObject);
            } while (source.NextSibling());
            source.ExitChild();
        }
        source.ExitChild();
    }
    source.GoToRoot();
    return apPasted;
}

bool CTreeDocument::PasteObjects(ZelMasterXMLInterface* pSource)
{
    ZelMasterXMLInterface& source = pSource != nullptr ? *pSource : g_clipboard;
    // This comes before any change, so a refused paste leaves the selection and the model as they
    // were.
    if (!CheckPasteSource(source))
        return false;

    m_model.SetAllSelected(false, false);
    m_bReading = 1;
    m_bPasting = 1;
    const std::vector<ZelBase*> apPasted = ReadPastedObjects(source, false);
    m_bPasting = 0;
    m_bReading = 0;
    // The map and the folder serve a single read; entries left behind would be visible to the next
    // one.
    m_mapGuidText.clear();
    m_strIoFolder.clear();
    RefreshAfterPaste();
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        // Pasted generators need places of their own in the generation editor, whichever window pasted.
        pApp->RequestGenerationEditorRefresh(true, false);
        pApp->SelectionChanged(false);
        pApp->RequestPropertyBarRefresh(true, false);
        pApp->RequestRedraw();
    }
    // A sound source can still create nothing: a copy of just the 'Tree' generator passes the
    // check, is skipped while reading and gives false.
    return !apPasted.empty();
}

void CTreeDocument::DuplicateSelection()
{
    // The flag describes what Paste into would pour, which is the clipboard's content; a duplicate
    // leaves that content alone and so leaves the flag alone too.
    ZelMasterXMLInterface copy;
    const bool bSingle = g_bClipboardSingleGenerator;
    // Copying into a local target without cutting leaves both the shared clipboard and the
    // originals in place.
    CopySelection(&copy, false);
    g_bClipboardSingleGenerator = bSingle;
    // CopySelection writes nothing for an empty selection, so the copy is tested before it is
    // pasted.
    if (copy.IsValid())
        PasteObjects(&copy);
}

// Reads one generator record from the clipboard over every selected generator. No objects are
// added at this level: the targets stay and take on what the record holds.
bool CTreeDocument::PasteInto()
{
    if (!g_clipboard.IsValid())
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    m_bReading = 1;
    m_bPasting = 1;
    const QString strFolder = PasteFolderOf(g_clipboard);
    bool bFound = false;
    if (g_clipboard.EnterChild("Generators"))
    {
        // The count decides the result and whether targets are gathered at all; without a
        // generator record the loop below has nothing to do.
        bFound = g_clipboard.CountChildren("Generator") > 0;
        g_clipboard.GoToRoot();
    }
    std::vector<CGenerator*> apSelected;
    if (bFound)
        m_model.GetSelectedGenerators(apSelected);
    for (CGenerator* pGenerator : apSelected)
    {
        // The step is recorded before the read so that it captures the target's old state; false
        // marks the generator as existing rather than created.
        if (pApp != nullptr)
            pApp->AddUndo(pGenerator, QStringLiteral("Paste into"), false);
        // Recording empties the I/O folder, so it is set for every target.
        SetPasteFolder(strFolder);
        // Every target reads the same record, so the cursor has to start from the root again each
        // time.
        g_clipboard.GoToRoot();
        if (g_clipboard.EnterChild("Generators") && g_clipboard.EnterChild("Generator"))
            ReadObject(g_clipboard, false, false, pGenerator, nullptr);
        g_clipboard.GoToRoot();
        pGenerator->MarkPropertiesChanged(false);
    }
    m_bPasting = 0;
    m_bReading = 0;
    m_mapGuidText.clear();
    m_strIoFolder.clear();
    // Leaves after the flags and the folder are reset, so a clipboard without generators does not
    // strand the document in its pasting state.
    if (!bFound)
        return false;
    // A second loop refreshes the targets once all of them are read and the document no longer
    // counts as reading.
    for (CGenerator* pGenerator : apSelected)
        pGenerator->Refresh();
    m_model.SetNeedsCompute();
    m_model.InvalidateRenderBuffers();
    m_model.OnMeshAssetsChanged(true, true);
    m_model.OnMaterialListChanged(true, true);
    if (pApp != nullptr)
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, false);
    }
    return true;
}

// Makes the clone by a round trip through a private record, leaving the shared clipboard and its
// flag alone. The source must be written before the selection is cleared and reading starts. Null
// comes back for a null generator or when no matching generator was read.
CGenerator* CTreeDocument::CloneGenerator(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return nullptr;
    ZelMasterXMLInterface copy;
    SetSnapshotFolder();
    WriteRootElement(copy);
    copy.GoToRoot();
    copy.SetAttributeString(kszSourceFolder, m_strIoFolder.toStdString());
    m_bSaving = 1;
    WriteObject(pGenerator, copy, 0, false);
    m_bSaving = 0;
    m_strIoFolder.clear();

    m_model.SetAllSelected(false, false);
    m_bReading = 1;
    m_bPasting = 1;
    CGenerator* pResult = nullptr;
    for (ZelBase* pObject : ReadPastedObjects(copy, true))
    {
        auto* pPasted = dynamic_cast<CGenerator*>(pObject);
        // The first generator that carries the source's name is the result; this relies on the
        // cloning read not making names unique.
        if (pResult == nullptr && pPasted != nullptr && pPasted->GetName() == pGenerator->GetName())
            pResult = pPasted;
    }
    if (pResult != nullptr)
    {
        std::vector<CGenerator*> apParents;
        m_model.GetParentGenerators(pGenerator, apParents);
        // Only the first parent is used: a generator linked below A and B gets its clone below A.
        // Without a parent the clone stays unlinked.
        if (!apParents.empty())
            m_model.CreateLink(apParents.front(), pResult);
    }
    m_bPasting = 0;
    m_bReading = 0;
    m_mapGuidText.clear();
    m_strIoFolder.clear();
    RefreshAfterPaste();
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestGenerationEditorRefresh(true, false);
        pApp->SelectionChanged(false);
        pApp->RequestPropertyBarRefresh(true, false);
        pApp->RequestRedraw();
    }
    return pResult;
}

// Reads the saved record back over the generator itself, so the object and pointers to it stay.
// Nothing is recorded for undo here; a caller that wants the revert undoable has to do so first.
void CTreeDocument::RevertGenerators(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return;
    m_bReading = 1;
    m_bReadAllSeeds = 1;
    QByteArray state = pGenerator->GetSavedState();
    if (state.isEmpty())
    {
        const SGUID guid = pGenerator->GetGUID();
        // The key is the GUID's raw bytes, not its Base64 text, and has to be built the same way
        // wherever the map is filled.
        const auto it = m_mapSavedStates.find(QByteArray(reinterpret_cast<const char*>(&guid), sizeof(guid)));
        if (it != m_mapSavedStates.end())
            state = it->second;
    }
    ZelMasterXMLInterface saved;
    // With no saved state, or one that does not unpack, the generator's properties stay as they
    // are, though the compute and redraw requests below still go out.
    if (!state.isEmpty() &&
        saved.LoadFromCompressedBuffer(reinterpret_cast<const std::uint8_t*>(state.constData()),
                                       std::size_t(state.size())))
    {
        saved.GoToRoot();
        if (saved.EnterChild("Generators"))
        {
            if (saved.EnterChild("Generator"))
            {
                ReadObject(saved, false, false, pGenerator, nullptr);
                saved.ExitChild();
            }
            saved.ExitChild();
        }
        pGenerator->MarkPropertiesChanged(false);
        pGenerator->Refresh();
    }
    m_bReading = 0;
    m_bReadAllSeeds = 0;
    m_mapGuidText.clear();
    m_model.SetNeedsCompute();
    m_model.InvalidateRenderBuffers();
    m_model.OnMeshAssetsChanged(true, true);
    m_model.OnMaterialListChanged(true, true);
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, false);
    }
}

// Maps GUID bytes to live objects for pruning and restoring. emplace keeps the first entry, so if
// two objects shared a GUID, the one added earlier would stand for it.
void CTreeDocument::CollectSelectableObjects(std::map<std::string, ZelSandboxIcon*>& mapObjects)
{
    auto add = [&](ZelSandboxIcon* pObject) {
        if (pObject != nullptr)
            mapObjects.emplace(CTreeDocument::GuidMapKey(pObject->GetGUID()), pObject);
    };
    for (CForceObject* pForce : m_model.GetForces())
        add(pForce);
    for (CLink* pLink : m_model.GetLinks())
        add(pLink);
    for (CGenerator* pGenerator : m_model.GetGenerators())
        add(pGenerator);
    for (const auto* paList : {&m_model.GetCollisionObjects(), &m_model.GetSceneCameras(), &m_model.GetProjectors(),
                               &m_model.GetGeoCaptures()})
    {
        for (ZelDisplayObject* pObject : *paList)
            add(pObject);
    }
    std::vector<ZelDisplayObject*> apPending;
    if (CNode* pStart = m_model.GetStartNode())
        apPending.push_back(pStart);
    // Walks the whole node tree with an explicit stack instead of recursion, so its depth does not
    // load the call stack. The visiting order does not matter to the map.
    while (!apPending.empty())
    {
        ZelDisplayObject* pObject = apPending.back();
        apPending.pop_back();
        add(pObject);
        for (ZelDisplayObject* pChild : pObject->GetChildList())
            apPending.push_back(pChild);
    }
}

void CTreeDocument::PruneSelectionHistory()
{
    // Building the map visits every node, so it is skipped when there is no history to prune.
    if (m_setSelection.empty() && m_aSelectionUndo.empty() && m_aSelectionRedo.empty())
        return;
    std::map<std::string, ZelSandboxIcon*> mapObjects;
    CollectSelectableObjects(mapObjects);
    auto prune = [&](SelectionSet& set) {
        // Keys without a live object are dropped: {A, B} becomes {A} once B is deleted. A set
        // emptied this way stays in the history as a step with nothing selected.
        std::erase_if(set, [&](const std::string& strKey) { return mapObjects.count(strKey) == 0; });
    };
    prune(m_setSelection);
    for (SelectionSet& set : m_aSelectionUndo)
        prune(set);
    for (SelectionSet& set : m_aSelectionRedo)
        prune(set);
}

// True tells RecordSelectionChange that the history was just dropped and no step back exists; undo
// and redo instead notice it by their empty stacks.
bool CTreeDocument::ClearSelectionHistoryAfterCompute()
{
    // A compute replaces the nodes, so earlier selections of them mean nothing any more.
    if (m_model.GetComputeCount() == m_uSelectionComputeCount)
        return false;
    ClearSelectionHistory();
    m_uSelectionComputeCount = m_model.GetComputeCount();
    return true;
}

void CTreeDocument::RecordSelectionChange()
{
    const bool bCleared = ClearSelectionHistoryAfterCompute();
    std::vector<ZelDisplayObject*> apSelection;
    m_model.GetSelection(apSelection, false);
    SelectionSet setCurrent;
    for (ZelDisplayObject* pObject : apSelection)
    {
        if (pObject != nullptr)
            setCurrent.insert(CTreeDocument::GuidMapKey(pObject->GetGUID()));
    }
    // The selection a compute finished with starts the history afresh.
    if (bCleared)
    {
        m_setSelection = std::move(setCurrent);
        return;
    }
    // Pruning precedes the comparison so that a deletion alone makes no step: with {A, B}
    // remembered, B deleted and {A} selected, both sides are {A}.
    PruneSelectionHistory();
    if (setCurrent == m_setSelection)
        return;
    // The old set becomes the step back. Going from {A} to {B} pushes {A} and makes {B} current,
    // and the redo steps go because they led on from a state now left.
    m_aSelectionUndo.push_back(std::move(m_setSelection));
    m_aSelectionRedo.clear();
    m_setSelection = std::move(setCurrent);
}

void CTreeDocument::ApplySelection()
{
    std::map<std::string, ZelSandboxIcon*> mapObjects;
    CollectSelectableObjects(mapObjects);
    // Everything is deselected first, so the result is exactly the remembered set, less any key
    // that no longer has an object.
    m_model.SetAllSelected(false, false);
    for (const std::string& strKey : m_setSelection)
    {
        const auto it = mapObjects.find(strKey);
        if (it != mapObjects.end())
            it->second->SetSelected(true);
    }
    m_model.InvalidateRenderBuffers();
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, false);
    }
}

// Moves one step between the stacks. With undo [{}, {A}] and {B} current, it leaves undo [{}], {A}
// current and {B} on the redo stack.
void CTreeDocument::UndoSelection()
{
    ClearSelectionHistoryAfterCompute();
    if (m_aSelectionUndo.empty())
        return;
    PruneSelectionHistory();
    // The current set is saved before it is overwritten; in the other order the way forward would
    // be lost.
    m_aSelectionRedo.push_back(std::move(m_setSelection));
    m_setSelection = std::move(m_aSelectionUndo.back());
    m_aSelectionUndo.pop_back();
    ApplySelection();
}

// Mirrors UndoSelection with the stacks exchanged, so an undo followed by a redo restores the same
// set as long as no object was deleted and no compute ran between them.
void CTreeDocument::RedoSelection()
{
    ClearSelectionHistoryAfterCompute();
    if (m_aSelectionRedo.empty())
        return;
    PruneSelectionHistory();
    m_aSelectionUndo.push_back(std::move(m_setSelection));
    m_setSelection = std::move(m_aSelectionRedo.back());
    m_aSelectionRedo.pop_back();
    ApplySelection();
}

// Forgets the remembered sets without touching what is selected in the model. The noted compute
// count also stays, which is why the caller after a compute updates it itself.
void CTreeDocument::ClearSelectionHistory()
{
    m_setSelection.clear();
    m_aSelectionUndo.clear();
    m_aSelectionRedo.clear();
}
