/*
 * Carries out the generation editor's menu and dock commands on the active document, its tree
 * model and the editor's host. Commands that need a parameter read it from the QAction that fired
 * the slot, through SenderData, so one slot serves a whole group of menu entries. Each command
 * first checks the pointers it needs and does nothing when one is null. After that it calls the
 * document, model or host and, where needed, asks for a new layout, redraw or editor refresh.
 * Where this code records undo itself, the entry is added before the generator is changed.
 */
#include "gui/generation/CGenerationEditor.h"

#include "assets/SImportOptions.h"
#include "framework/ZelPropertyClipboard.h"
#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditorHost.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "scene/forces/CForceObject.h"

#include <QAction>
#include <QSettings>

namespace
{

// Qt splits filters at ";;", and both the open and the save dialog here offer this same list.
constexpr const char* kpTemplateFilter = "Templates (*.avt);;All files (*.*)";

// Looked up again for each command, because the active document can change between two commands. A
// missing application and a missing document both come back as null, so callers need just one
// check.
CTreeDocument* GenEdActiveDocument()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
}

} // namespace

// sender() is set while a slot runs because of a signal. A plain call from other code gives an
// invalid QVariant here, which the slots take as "do nothing". A slot called from within another
// slot of this object still sees the first one's action; SlotAddMeshForce relies on that.
QVariant CGenerationEditor::SenderData() const
{
    const auto* pAction = qobject_cast<const QAction*>(sender());
    return pAction != nullptr ? pAction->data() : QVariant();
}

// ---- Templates ----

void CGenerationEditor::SlotAddTemplate()
{
    const QVariant data = SenderData();
    if (data.isValid())
        AddTemplateFile(data.toString().toStdString());
}

// Selects the root first when no generator is selected, so that the template is loaded with a
// selection in place. If there is no root either, the load still goes ahead.
void CGenerationEditor::AddTemplateFile(const std::string& strPath)
{
    CTreeDocument* pDocument = GenEdActiveDocument();
    if (pDocument == nullptr || m_pModel == nullptr)
        return;
    if (!m_pModel->HasSelectedGenerator())
    {
        if (CGenerator* pRoot = m_pModel->GetTreeGenerator())
            pRoot->SetSelected(true);
    }
    pDocument->LoadTemplate(QString::fromStdString(strPath), false, false, nullptr);
    NoteGeneratorSetChanged(*m_pModel);
    // The layout comes before the zoom, so that the zoom works with icon positions that include
    // the new generators.
    ComputeLayout();
    Zoom(0);
}

void CGenerationEditor::SlotAddDefault()
{
    const QVariant data = SenderData();
    if (data.isValid())
        AddDefaultGenerator(data.toInt());
}

// Takes one of two ways by file extension: a template is loaded straight away, while any other
// file goes through the import choices. Cancelling either dialog leaves the document untouched.
void CGenerationEditor::SlotAddTemplateFromFile()
{
    CTreeDocument* pDocument = GenEdActiveDocument();
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pDocument == nullptr || pHost == nullptr)
        return;
    const QString strPath =
        pHost->GetOpenFileName(nullptr, tr("Open Template"), QLatin1String(kpTemplateFilter), QString());
    if (strPath.isEmpty())
        return;
    // Takes the text after the last dot: "oak.v2.AVT" gives "AVT" and is a template whatever its
    // case. Without a dot the extension is empty, and with a dot in a folder name, as in
    // "a.b/oak", it is "b/oak"; both go on to the import.
    const int nDot = strPath.lastIndexOf(u'.');
    const QString strExtension = nDot >= 0 ? strPath.mid(nDot + 1) : QString();
    // The template menu lists ".AVT" files as templates, so this path takes them as templates too.
    if (strExtension.compare(QLatin1String("avt"), Qt::CaseInsensitive) == 0)
    {
        pDocument->LoadTemplate(strPath, false, false, nullptr);
        if (m_pModel != nullptr)
            NoteGeneratorSetChanged(*m_pModel);
        ComputeLayout();
        return;
    }
    SImportOptions choices;
    if (!pHost->AskImportChoices(choices))
        return;
    // The layout is computed again only when the import reports success.
    if (pDocument->ImportFile(strPath, choices))
        ComputeLayout();
}

void CGenerationEditor::SlotSaveAsTemplate()
{
    CTreeDocument* pDocument = GenEdActiveDocument();
    if (pDocument == nullptr || m_pHost == nullptr)
        return;
    const QString strPath = m_pHost->GetSaveFileName(tr("Save Template"), QLatin1String(kpTemplateFilter));
    if (!strPath.isEmpty())
        pDocument->SaveAsTemplate(strPath);
}

// Has no work of its own: a call does nothing but print an internal error message.
void CGenerationEditor::ProcessTemplates()
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>INTERNAL: Nothing defined in CGenerationEditor::ProcessTemplates( )\n");
}

// ---- Clipboard ----

void CGenerationEditor::SlotCut()
{
    CTreeDocument* pDocument = GenEdActiveDocument();
    if (pDocument == nullptr || !HasActiveTreeWindow())
        return;
    // Copying has to come before deleting, as the selection is gone afterwards. The flag is true
    // for a cut and false for the plain copy in SlotCopy.
    pDocument->CopySelection(nullptr, true);
    DeleteSelection();
}

void CGenerationEditor::SlotCopy()
{
    if (CTreeDocument* pDocument = GenEdActiveDocument(); pDocument != nullptr && HasActiveTreeWindow())
        pDocument->CopySelection(nullptr, false);
}

void CGenerationEditor::SlotPaste()
{
    CTreeDocument* pDocument = GenEdActiveDocument();
    if (pDocument == nullptr || !HasActiveTreeWindow())
        return;
    pDocument->PasteObjects(nullptr);
    ComputeLayout();
}

void CGenerationEditor::SlotPasteInto()
{
    if (CTreeDocument* pDocument = GenEdActiveDocument(); pDocument != nullptr && HasActiveTreeWindow())
        pDocument->PasteInto();
}

void CGenerationEditor::SlotPasteProperties()
{
    if (m_pModel != nullptr)
        m_pModel->PasteProperties(ZelPropertyClipboard().m_aValues, QString(), nullptr, false);
}

// ---- Revert and randomize ----

void CGenerationEditor::RevertSelected()
{
    RevertGenerators(true);
}

void CGenerationEditor::RevertAll()
{
    RevertGenerators(false);
}

// Reverts generators one at a time, each with its own undo entry when there is an application.
// With bSelectedOnly false the selection is not looked at and the whole list is walked.
void CGenerationEditor::RevertGenerators(bool bSelectedOnly)
{
    CTreeDocument* pDocument = GenEdActiveDocument();
    if (pDocument == nullptr || m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The list is read again each time: reverting may change the model's lists.
    for (size_t i = 0; i < m_pModel->GetGenerators().size(); ++i)
    {
        CGenerator* pGenerator = m_pModel->GetGenerators()[i];
        if (bSelectedOnly && !pGenerator->IsSelected())
            continue;
        // The undo entry goes in before the revert, while the generator still has the state to
        // return to.
        if (pApp != nullptr)
            pApp->AddUndo(pGenerator, QStringLiteral("revert"), false);
        pDocument->RevertGenerators(pGenerator);
    }
}

void CGenerationEditor::SlotRandomize()
{
    if (m_pModel == nullptr)
        return;
    // The collision thread is stopped before any seed changes, so that it is not running while the
    // model is altered under it.
    m_pModel->StopCollisionThread();
    // Only the root selected means the whole tree.
    bool bSelectedOnly = false;
    // One selected generator other than the root is enough to limit the command to the selection.
    // Root plus a leaf gives true; the root alone, or nothing selected, gives false and so the
    // whole tree.
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
        bSelectedOnly = bSelectedOnly || (pGenerator->IsSelected() && !pGenerator->IsRoot());
    m_pModel->RandomizeSeeds(bSelectedOnly, nullptr);
}

// ---- Names ----

void CGenerationEditor::SlotRename()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RenameSelection();
}

// Goes through the generators in list order and stores each new name at once, so later checks see
// the names already given. A generator whose name comes back unchanged is skipped and gets no undo
// entry.
void CGenerationEditor::SlotUniqueNames()
{
    if (m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        const QString strName = m_pModel->MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator);
        if (strName == pGenerator->GetName())
            continue;
        // All renames of one command land in one undo step.
        if (pApp != nullptr)
            pApp->AddUndo(pGenerator, QStringLiteral("rename"), false);
        pGenerator->SetName(strName);
    }
}

void CGenerationEditor::SlotShowAllNames()
{
    SetShowAllNames(true);
}

void CGenerationEditor::SlotShowSelectedNames()
{
    SetShowAllNames(false);
}

// ---- Layout style, orientation and statistics ----

void CGenerationEditor::SlotStandard()
{
    // The flag must be set before ComputeLayout, which is to arrange the icons in the new style.
    // The choice is then written to the settings; SlotCompact does the same with the opposite
    // value.
    s_bCompact = false;
    StartAnimation();
    ComputeLayout();
    QSettings().setValue(QStringLiteral("preferences/gen_ed_compact"), false);
}

void CGenerationEditor::SlotCompact()
{
    s_bCompact = true;
    StartAnimation();
    ComputeLayout();
    QSettings().setValue(QStringLiteral("preferences/gen_ed_compact"), true);
}

// An action with a valid orientation number sets that orientation and ends there. Otherwise the
// current landscape and automatic flags are written to the settings.
void CGenerationEditor::SlotOrganize()
{
    const QVariant data = SenderData();
    // -1 stands for "no choice", which holds as long as Portrait is 0 or more. The range test also
    // keeps a number outside the enum from being cast to it.
    const int nOrientation = data.isValid() ? data.toInt() : -1;
    if (nOrientation >= int(EOrientation::Portrait) && nOrientation <= int(EOrientation::Automatic))
    {
        SetOrientation(EOrientation(nOrientation));
        return;
    }
    QSettings settings;
    settings.setValue(QStringLiteral("preferences/gen_ed_landscape"), s_bLandscape);
    settings.setValue(QStringLiteral("preferences/gen_ed_auto_orient"), s_bAutoOrient);
}

// DrawGenerator reads the mode: 0 shows no statistics, 1 the last compute time, 2 the time per
// node and other values the polygon count.
void CGenerationEditor::SlotTimes()
{
    const QVariant data = SenderData();
    if (data.isValid())
        SetStatisticsMode(data.toInt());
}

// ---- Hand drawing ----

void CGenerationEditor::SlotClearHandDrawn()
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        // Selected generators that are not hand drawn are left alone, so they are not rebuilt for
        // nothing. One redraw after the loop serves them all.
        if (pGenerator->IsSelected() && pGenerator->IsHandDrawn())
        {
            pGenerator->ClearHandDrawn(*m_pModel);
            pGenerator->Rebuild();
        }
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CGenerationEditor::SlotConvertToHandDrawn()
{
    if (m_pModel == nullptr)
        return;
    // The selection is copied into a list of its own before the first toggle, so the loop does not
    // walk the model's list while the model changes.
    std::vector<CGenerator*> apSelected;
    m_pModel->GetSelectedGenerators(apSelected);
    for (CGenerator* pGenerator : apSelected)
        m_pModel->ToggleHandDrawn(pGenerator);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CGenerationEditor::SlotTarget()
{
    if (m_pModel == nullptr)
        return;
    // The dock's slotTarget calls the same model method directly; this slot also asks the editor
    // to refresh.
    m_pModel->TargetSelectedGenerators();
    RequestEditorRefresh();
}

void CGenerationEditor::SlotToggleLock()
{
    if (m_pModel == nullptr)
        return;
    m_pModel->ToggleLockSelectedGenerators();
    RequestEditorRefresh();
}

// ---- Edits and visibility ----

void CGenerationEditor::SlotClearNodeEdits()
{
    if (m_pModel != nullptr)
        m_pModel->ClearNodeEdits();
}

void CGenerationEditor::SlotClearFreehandEdits()
{
    if (m_pModel != nullptr)
        m_pModel->ClearFreehandEdits();
}

void CGenerationEditor::SlotToggleForceVisibility()
{
    if (m_pModel != nullptr)
        m_pModel->ToggleForceVisibility();
}

void CGenerationEditor::SlotToggleMeshForceVisibility()
{
    if (m_pModel != nullptr)
        m_pModel->ToggleMeshForceVisibility();
}

void CGenerationEditor::SlotToggleCollisionObjectVisibility()
{
    if (m_pModel != nullptr)
        m_pModel->ToggleCollisionObjectVisibility();
}

// ---- Forces and collision objects of the active tree window ----

void CGenerationEditor::SlotAddCollisionSphere()
{
    // The argument picks the shape: false for a sphere here, true for a capsule in the next slot.
    if (m_pHost != nullptr && m_pHost->HasActiveTreeWindow())
        m_pHost->AddCollisionObject(false);
}

void CGenerationEditor::SlotAddCollisionCapsule()
{
    if (m_pHost != nullptr && m_pHost->HasActiveTreeWindow())
        m_pHost->AddCollisionObject(true);
}

void CGenerationEditor::SlotGenerateCollisionPrimitives()
{
    if (m_pHost != nullptr && m_pHost->HasActiveTreeWindow())
        m_pHost->GenerateCollisionPrimitives();
}

// The action's data is the number of the force kind, which goes to the host unchanged. An action
// without data adds nothing.
void CGenerationEditor::SlotAddForce()
{
    const QVariant data = SenderData();
    if (m_pHost == nullptr || !m_pHost->HasActiveTreeWindow() || !data.isValid())
        return;
    m_pHost->AddForceOfKind(data.toInt());
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(true, false);
}

// The kind comes from the action, so a mesh force needs no path of its own.
void CGenerationEditor::SlotAddMeshForce()
{
    SlotAddForce();
}

void CGenerationEditor::SlotAddGeneratorMeshForce()
{
    if (m_pHost == nullptr || !m_pHost->HasActiveTreeWindow())
        return;
    m_pHost->AddForceFromGenerators();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RenameSelection();
}

// Turns the action's data into a force by its index in the model's force list. A result other than
// null also proves that m_pModel is set, which the three slots below rely on.
CForceObject* CGenerationEditor::SenderForce() const
{
    const QVariant data = SenderData();
    if (m_pModel == nullptr || !data.isValid())
        return nullptr;
    bool bNumber = false;
    const int nIndex = data.toInt(&bNumber);
    // The index was stored when the action was made, so it is checked against the list as it is
    // now. With three forces 0 to 2 pass, while -1, 3 or text that is no number gives null.
    if (!bNumber || nIndex < 0 || nIndex >= int(m_pModel->GetForces().size()))
        return nullptr;
    return m_pModel->GetForces()[size_t(nIndex)];
}

void CGenerationEditor::SlotAddToForce()
{
    if (CForceObject* pForce = SenderForce())
    {
        std::vector<CGenerator*> apSelected;
        m_pModel->GetSelectedGenerators(apSelected);
        pForce->AddGenerators(apSelected);
    }
}

void CGenerationEditor::SlotRemoveFromForce()
{
    if (CForceObject* pForce = SenderForce())
    {
        std::vector<CGenerator*> apSelected;
        m_pModel->GetSelectedGenerators(apSelected);
        pForce->RemoveGenerators(apSelected);
    }
}

// Hands over the selection as the force's new list, where the two slots above add or remove. An
// empty selection is passed on as an empty list.
void CGenerationEditor::SlotReplaceInForce()
{
    if (CForceObject* pForce = SenderForce())
    {
        std::vector<CGenerator*> apSelected;
        m_pModel->GetSelectedGenerators(apSelected);
        pForce->SetGenerators(apSelected);
    }
}
