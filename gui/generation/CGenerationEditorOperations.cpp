/*
 * Carries out the editor's commands on generators: adding, converting, deleting, duplicating,
 * hiding, moving between levels or along a row, and colouring icons. Apart from adding without a
 * selection and converting, the commands work on what is selected in m_pModel, and they do nothing
 * without a model. Changes to a generator are recorded for undo before they are made, while new
 * objects are recorded once they exist. Adding and converting then invalidate what depends on the
 * generator list and finish with ComputeLayout, whose result RevealSelectedGenerators reads to
 * bring new icons into view. m_pHoverGenerator is shared with the rest of the editor, so whatever
 * deletes a generator has to clear it.
 */
#include "gui/generation/CGenerationEditor.h"

#include "framework/SCopiedProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditorHost.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cfloat>
#include <climits>

namespace
{

// Called after the object exists, and passes true where snapshots of existing objects pass false.
// Without an application object the creation still stands, only unrecorded.
void RecordCreatedForUndo(ZelBase* pObject, const QString& strLabel)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pObject, strLabel, true);
}

} // namespace

// Call this last, when the new generator and its links are in the model, so that the compute and
// the projector lists start from the finished set.
void CGenerationEditor::NoteGeneratorSetChanged(CTreeModel& model)
{
    model.InvalidateRenderBuffers();
    model.SetNeedsCompute();
    // Projectors list every generator as a target or a base, new ones too.
    model.RefreshProjectors();
}

// Has to run before the generators are changed, since the snapshot is there to bring the old state
// back. All entries of one call share the label.
void CGenerationEditor::RecordUndoSnapshots(const std::vector<CGenerator*>& apGenerators, const QString& strLabel) const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    for (CGenerator* pGenerator : apGenerators)
        pApp->AddUndo(pGenerator, strLabel, false);
}

// Takes one of two routes. With a generator selected, the new one is hung under the selection;
// otherwise it is placed without a link on the row under the pointer and becomes the only selected
// one.
void CGenerationEditor::AddDefaultGenerator(int nTemplate)
{
    if (m_pModel == nullptr)
        return;
    if (m_pModel->HasSelectedGenerator())
    {
        AddDefaultGeneratorUnderSelection(nTemplate);
        return;
    }
    // A negative index is raised to 0 before the cast, since -1 as an unsigned value would become
    // 4294967295.
    CNode* pTemplate = m_pModel->GetNodeTemplate(std::uint32_t(std::max(0, nTemplate)));
    if (pTemplate == nullptr)
        return;
    CGenerator* pGenerator = m_pModel->CreateGenerator(pTemplate);
    if (pGenerator == nullptr)
        return;
    // Pointer rows below 1 give level 1, so row 0 gives level 1 and row 3 gives level 3.
    // MoveSelectionDown keeps the same floor.
    pGenerator->SetLevel(std::max(1, m_nPointerRow));
    pGenerator->SetName(m_pModel->MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
    RecordCreatedForUndo(pGenerator, QStringLiteral("generator creation"));
    // Everything else is deselected first, so that RevealSelectedGenerators below widens the view
    // for the new icon alone.
    DeselectAll();
    pGenerator->SetSelected(true);
    NoteGeneratorSetChanged(*m_pModel);
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->SelectionChanged(false);
        pApp->RequestRedraw();
    }
    // The layout comes first, because revealing asks for the icon's position.
    ComputeLayout();
    RevealSelectedGenerators();
}

// The parent is the first selected generator, in list order, whose template accepts children. If
// there is none, nothing is created, even though other generators are selected.
void CGenerationEditor::AddDefaultGeneratorUnderSelection(int nTemplate)
{
    if (m_pModel == nullptr)
        return;
    CGenerator* pParent = nullptr;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator->IsSelected() && pGenerator->GetTemplateNode() != nullptr &&
            pGenerator->GetTemplateNode()->AcceptsChildGenerators())
        {
            pParent = pGenerator;
            break;
        }
    }
    // Both the parent and the template are checked before CreateGenerator, so a refused command
    // leaves no stray generator in the model.
    CNode* pTemplate = m_pModel->GetNodeTemplate(std::uint32_t(std::max(0, nTemplate)));
    if (pParent == nullptr || pTemplate == nullptr)
        return;
    CGenerator* pGenerator = m_pModel->CreateGenerator(pTemplate);
    if (pGenerator == nullptr)
        return;
    // One level beyond the parent, so a parent on level 2 gives a child on level 3. The move
    // commands keep the same order between the two ends of a link.
    pGenerator->SetLevel(pParent->GetLevel() + 1);
    pGenerator->SetName(m_pModel->MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
    RecordCreatedForUndo(pGenerator, QStringLiteral("generator creation"));
    // LinkHoverToSelected takes its two ends from the selection and the hover generator. The
    // parent is therefore made the only selected generator, and the new one stands in as hover for
    // the length of the call.
    m_pModel->SetAllSelected(false, false);
    pParent->SetSelected(true);
    CGenerator* pHover = m_pHoverGenerator;
    m_pHoverGenerator = pGenerator;
    LinkHoverToSelected();
    // The real hover generator is put back at once, so that the borrowed one does not pass for
    // what the pointer is over.
    m_pHoverGenerator = pHover;
    pParent->SetSelected(false);
    pGenerator->SetSelected(true);
    NoteGeneratorSetChanged(*m_pModel);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
    ComputeLayout();
    RevealSelectedGenerators();
}

// Starts from the current view and only widens it, so what is visible now stays part of the
// rectangle while the selected icons are added to it.
void CGenerationEditor::RevealSelectedGenerators()
{
    if (m_pModel == nullptr)
        return;
    ZelGrid::SRect rect = m_view.GetView();
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (!pGenerator->IsSelected())
            continue;
        const std::array<float, 2> p = IconPosition(pGenerator);
        const std::array<float, 2> a = LayoutToWorld(p[0] - 2.0f, p[1] - 1.0f);
        // The box reaches 2 units to each side, 1 below and 1.725 above the icon position. An icon
        // at (5, 3) covers x from 3 to 7 and y from 2 to 4.725 in layout units.
        const std::array<float, 2> b = LayoutToWorld(p[0] + 2.0f, p[1] + 1.0f - 0.1f + 0.75f + 0.075f);
        // The corners are sorted after the mapping, so the box keeps left below right and bottom
        // below top even if LayoutToWorld turns an axis round.
        const ZelGrid::SRect box{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]),
                                 std::max(a[1], b[1])};
        // One edge at FLT_MAX would stretch the view without limit, so such a box is left out and
        // the other icons are still revealed.
        if (!box.IsValid() || box.m_fRight >= FLT_MAX || box.m_fTop >= FLT_MAX)
            continue;
        rect.m_fLeft = std::min(rect.m_fLeft, box.m_fLeft);
        rect.m_fBottom = std::min(rect.m_fBottom, box.m_fBottom);
        rect.m_fRight = std::max(rect.m_fRight, box.m_fRight);
        rect.m_fTop = std::max(rect.m_fTop, box.m_fTop);
    }
    // Ten pixels expressed in view units: at 0.02 units per pixel the margin is 0.2. In a
    // rectangle less than 20 pixels wide the trimmed edges would cross, hence the check before
    // ShowRect.
    const float fMargin = 10.0f * m_view.GetUnitsPerPixel();
    const ZelGrid::SRect inner{rect.m_fLeft + fMargin, rect.m_fBottom + fMargin, rect.m_fRight - fMargin,
                               rect.m_fTop - fMargin};
    if (inner.IsValid())
        m_view.ShowRect(inner);
    RequestEditorRefresh();
}

// Builds a new generator from the template strTypeKey names, gives it the level, name, property
// values, parent and children of the old one, and deletes the old one. The order matters: all that
// is needed from pGenerator is read before DeleteObjects, and afterwards its address is only
// compared.
void CGenerationEditor::ConvertGenerator(CGenerator* pGenerator, const QString& strTypeKey)
{
    if (m_pModel == nullptr || pGenerator == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    std::vector<CLink*> apIncoming;
    m_pModel->GetLinksTo(pGenerator, apIncoming);
    // The replacement takes the old one's place under its one parent; without exactly one there is
    // no place to take, and a generator standing beside the old one would only grow nowhere.
    if (apIncoming.size() != 1)
    {
        ZelSysApp::PrintMessage(pApp,
                                "<warning>'%s' is not converted: it needs exactly one incoming link, and it has %d.\n",
                                qPrintable(pGenerator->GetName()), int(apIncoming.size()));
        return;
    }
    // An unknown key ends the conversion here, before anything has been recorded or changed.
    CNode* pTemplate = m_pModel->FindNodeTemplate(strTypeKey);
    if (pTemplate == nullptr)
        return;
    // The old generator is recorded while it is still selected and unchanged, and the later
    // records repeat this label so that the whole conversion reads as one action.
    if (pApp != nullptr)
        pApp->AddUndo(pGenerator, QStringLiteral("generator conversion"), false);
    CGenerator* pNew = m_pModel->CreateGenerator(pTemplate);
    if (pNew == nullptr)
        return;
    pNew->SetLevel(pGenerator->GetLevel());
    RecordCreatedForUndo(pNew, QStringLiteral("generator conversion"));
    pGenerator->SetSelected(false);
    pNew->SetSelected(true);
    // A name such as "Batched 2" would no longer fit the new type, so the replacement then keeps
    // the name it was created with. Any other name, such as "Twigs", is carried over.
    if (!pGenerator->GetName().contains(QLatin1String("Batched")))
        pNew->SetName(pGenerator->GetName());

    // The values are captured into a list of their own, so they can be applied more than once
    // without going back to the old generator.
    std::vector<ZelProperty*> apSources;
    pGenerator->GetProperties(apSources, false);
    std::vector<SCopiedProperty> aValues;
    for (ZelProperty* pProperty : apSources)
        CapturePropertyValue(pProperty, aValues);
    // The target properties are fetched anew in each round, so the second one works on the
    // properties as they stand after the material and mask lists have been refreshed.
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        std::vector<ZelProperty*> apTargets;
        pNew->GetProperties(apTargets, false);
        for (const SCopiedProperty& value : aValues)
            value.ApplyTo(apTargets);
        // Asset rows read the library's choices: they are given again before the second round.
        m_pModel->OnMaterialListChanged(true, false);
        m_pModel->OnMaskAssetsChanged(true);
    }

    // The replacement grows where the old one grew, and the old one's children move onto it. The
    // old links go first, under the conversion's own label: left for the new links to replace,
    // or for the deletion to record, they would make the step read "multiple actions".
    CGenerator* pParent = apIncoming.front()->GetSource();
    // The children are collected now, because the links that lead to them go away with the old
    // generator. For the same reason the parent was read from its link above.
    std::vector<CGenerator*> apChildren;
    m_pModel->GetChildGenerators(pGenerator, apChildren);
    if (pApp != nullptr)
    {
        // Either end counts: the old generator is the target of its parent's link and the source
        // of the links to its children.
        for (CLink* pLink : m_pModel->GetLinks())
        {
            if (pLink->GetSource() == pGenerator || pLink->GetTarget() == pGenerator)
                pApp->AddUndo(pLink, QStringLiteral("generator conversion"), false);
        }
    }
    pGenerator->SetCollapsed(false);
    m_pModel->DeleteObjects(std::vector<ZelBase*>{pGenerator}, false);
    // If no link comes back there is nothing to record, and the conversion goes on with the
    // children.
    if (CLink* pLink = m_pModel->CreateLink(pParent, pNew))
        RecordCreatedForUndo(pLink, QStringLiteral("generator conversion"));
    for (CGenerator* pChild : apChildren)
    {
        if (CLink* pLink = m_pModel->CreateLink(pNew, pChild))
            RecordCreatedForUndo(pLink, QStringLiteral("generator conversion"));
    }
    // A hover pointer left on the deleted generator would be followed later, for instance by
    // OpenIconColorDialog, which reads the hover generator's colours whenever the pointer is not
    // null.
    if (m_pHoverGenerator == pGenerator)
        m_pHoverGenerator = nullptr;

    NoteGeneratorSetChanged(*m_pModel);
    m_pModel->RequestFullRecompute();
    UpdateHasChildLinks();
    if (pApp != nullptr)
        pApp->RequestRedraw();
    ComputeLayout();
}

// Works on the whole model, whatever is selected. Generators that ConvertGenerator refuses stay as
// they are, with its warning.
void CGenerationEditor::ConvertBatchedLeaves()
{
    if (m_pModel == nullptr)
        return;
    // Conversion changes the generator list: the walk goes over a copy of it.
    const std::vector<CGenerator*> apGenerators = m_pModel->GetGenerators();
    // Each pass deletes at most the generator it is visiting, so the later pointers in the copy
    // stay good. The replacements are not in the copy and are not visited.
    for (CGenerator* pGenerator : apGenerators)
    {
        if (pGenerator->GetTemplateNode() != nullptr &&
            pGenerator->GetTemplateNode()->GetTypeKey() == QLatin1String("BatchedLeaf"))
            ConvertGenerator(pGenerator, QStringLiteral("Leaf Mesh"));
    }
}

// Collects the selected generators and links and deletes them in one call. The root is refused
// with a warning, but it does not hold back the rest of the selection.
void CGenerationEditor::DeleteSelection()
{
    if (m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    std::vector<ZelBase*> apObjects;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (!pGenerator->IsSelected())
            continue;
        if (pGenerator->IsRoot())
        {
            ZelSysApp::PrintMessage(pApp, "<warning>The 'Tree Generator' cannot be deleted.\n");
            continue;
        }
        if (pGenerator == m_pHoverGenerator)
            m_pHoverGenerator = nullptr;
        apObjects.push_back(pGenerator);
    }
    for (CLink* pLink : m_pModel->GetLinks())
    {
        if (pLink->IsSelected())
            apObjects.push_back(pLink);
    }
    // An empty list skips the model call instead of ending the command, so a selection made up of
    // scene objects alone still reaches the host. If DeleteObjects returns false, the scene
    // objects are kept as well.
    if (!apObjects.empty() && !m_pModel->DeleteObjects(apObjects, true))
        return;
    if (m_pHost != nullptr)
        m_pHost->DeleteSelectedSceneObjects();
    UpdateHasChildLinks();
    StartAnimation();
    ComputeLayout();
}

// The document does the copying from the selection. This method first extends that selection with
// the descendants of collapsed generators, so that a folded branch is duplicated whole and not
// just its visible top.
void CGenerationEditor::DuplicateSelection()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    if (m_pModel == nullptr || pDocument == nullptr)
        return;
    std::vector<CGenerator*> apSelected;
    m_pModel->GetSelectedGenerators(apSelected);
    for (CGenerator* pGenerator : apSelected)
    {
        if (!pGenerator->IsCollapsed())
            continue;
        std::vector<CGenerator*> apDescendants;
        m_pModel->GetDescendantGenerators(pGenerator, apDescendants);
        for (CGenerator* pDescendant : apDescendants)
            pDescendant->SetSelected(true);
    }
    pDocument->DuplicateSelection();
    ComputeLayout();
}

// Toggles the selected generators, collision objects and forces each on their own, so a mixed
// selection swaps its states instead of taking on a common one.
void CGenerationEditor::ToggleSelectionVisibility(bool /*bShift*/)
{
    if (m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    bool bAny = false;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (!pGenerator->IsSelected())
            continue;
        bAny = true;
        pGenerator->ToggleHidden();
        if (pGenerator->IsCollapsed())
        {
            std::vector<CGenerator*> apDescendants;
            m_pModel->GetDescendantGenerators(pGenerator, apDescendants);
            // Descendants of a collapsed generator take over its new state and are not toggled: a
            // child that was already hidden would otherwise appear just as its parent disappears.
            for (CGenerator* pDescendant : apDescendants)
                pDescendant->SetHidden(pGenerator->IsHiddenOrIsolated());
        }
        pGenerator->InvalidateNodes();
        m_pModel->SetNeedsCompute();
        if (pGenerator->AffectsSubdivision())
        {
            pGenerator->MarkPropertiesChanged(true);
            m_pModel->InvalidateCageGenerators(pGenerator);
        }
    }
    for (ZelDisplayObject* pObject : m_pModel->GetCollisionObjects())
    {
        if (pObject != nullptr && pObject->IsSelected())
        {
            pObject->ToggleHidden();
            if (pApp != nullptr)
                pApp->RequestRedraw();
        }
    }
    for (CForceObject* pForce : m_pModel->GetForces())
    {
        if (pForce != nullptr && pForce->IsSelected())
        {
            pForce->ToggleHidden();
            if (pApp != nullptr)
                pApp->RequestRedraw();
        }
    }
    // bAny counts generators only. Collision objects and forces have asked for their redraw above,
    // and the steps below concern generators.
    if (!bAny)
        return;
    // Projectors can refer to any generator, so when there are some, a changed visibility calls
    // for a full recompute and not just the request made in the loop.
    if (!m_pModel->GetProjectors().empty())
        m_pModel->RequestFullRecompute();
    if (pApp != nullptr)
        pApp->RequestGenerationEditorRefresh(false, true);
}

// Lowers each selected generator by one level as long as all its parents stay strictly below it.
// The check reads the levels as the walk has left them, so a parent moved earlier makes room for
// its child.
void CGenerationEditor::MoveSelectionDown()
{
    if (m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (!pGenerator->IsSelected())
            continue;
        if (pGenerator->IsRoot())
        {
            ZelSysApp::PrintMessage(pApp, "<warning>The 'Tree Generator' cannot be moved.\n");
            continue;
        }
        if (pGenerator->GetLevel() <= 1)
        {
            ZelSysApp::PrintMessage(pApp, "<warning>'%s' can not go below level 1.\n", qPrintable(pGenerator->GetName()));
            continue;
        }
        std::vector<CGenerator*> apParents;
        m_pModel->GetParentGenerators(pGenerator, apParents);
        // With a parent on level 1, a generator on level 3 may move to 2, since 1 >= 2 is false.
        // From level 2 it is blocked, since 1 >= 1 holds.
        const auto itBlock = std::find_if(apParents.begin(), apParents.end(), [&](const CGenerator* pParent) {
            return pParent->GetLevel() >= pGenerator->GetLevel() - 1;
        });
        if (itBlock != apParents.end())
        {
            ZelSysApp::PrintMessage(pApp, "<warning>'%s' cannot move down a level due to its link from '%s'.\n",
                                    qPrintable(pGenerator->GetName()), qPrintable((*itBlock)->GetName()));
            continue;
        }
        RecordUndoSnapshots({pGenerator}, QStringLiteral("generator move"));
        pGenerator->SetLevel(pGenerator->GetLevel() - 1);
    }
}

// The mirror of MoveSelectionDown: here the children limit the move, and a generator without
// children has no upper limit.
void CGenerationEditor::MoveSelectionUp()
{
    if (m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (!pGenerator->IsSelected())
            continue;
        if (pGenerator->IsRoot())
        {
            ZelSysApp::PrintMessage(pApp, "<warning>The 'Tree Generator' cannot be moved.\n");
            continue;
        }
        std::vector<CGenerator*> apChildren;
        m_pModel->GetChildGenerators(pGenerator, apChildren);
        // With a child on level 4, a generator on level 2 may move to 3, since 4 <= 3 is false.
        // From level 3 it is blocked, since 4 <= 4 holds.
        const auto itBlock = std::find_if(apChildren.begin(), apChildren.end(), [&](const CGenerator* pChild) {
            return pChild->GetLevel() <= pGenerator->GetLevel() + 1;
        });
        if (itBlock != apChildren.end())
        {
            ZelSysApp::PrintMessage(pApp, "<warning>'%s' cannot move up a level due to its link to '%s'\n",
                                    qPrintable(pGenerator->GetName()), qPrintable((*itBlock)->GetName()));
            continue;
        }
        RecordUndoSnapshots({pGenerator}, QStringLiteral("generator move"));
        pGenerator->SetLevel(pGenerator->GetLevel() + 1);
    }
}

void CGenerationEditor::MoveSelectionLeft()
{
    MoveSelectionAlongRow(false);
}

void CGenerationEditor::MoveSelectionRight()
{
    MoveSelectionAlongRow(true);
}

// Reorders a copy of the generator list and hands it back whole. Generators of other levels keep
// their places: if A and C are on level 1 and B on level 2, moving A right turns A, B, C into C,
// B, A.
void CGenerationEditor::MoveSelectionAlongRow(bool bRight)
{
    if (m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    std::vector<CGenerator*> apList = m_pModel->GetGenerators();
    // INT_MAX stands for no movable generator found, in which case no row is brought to the front.
    int nLowest = INT_MAX;
    for (size_t i = 0; i < apList.size(); ++i)
    {
        CGenerator* pGenerator = apList[i];
        if (!pGenerator->IsSelected())
            continue;
        if (pGenerator->IsRoot())
        {
            ZelSysApp::PrintMessage(pApp, "<warning>The 'Tree Generator' cannot be moved.\n");
            continue;
        }
        nLowest = std::min(nLowest, pGenerator->GetLevel());
        // The order within a row is the list's: the nearest generator of the row on that side.
        size_t nOther = apList.size();
        if (bRight)
        {
            for (size_t j = i + 1; j < apList.size() && nOther == apList.size(); ++j)
                nOther = apList[j]->GetLevel() == pGenerator->GetLevel() ? j : nOther;
        }
        else
        {
            // The index is tested before it is lowered, so at i = 0 the loop ends at once and the
            // unsigned j is never used after wrapping. It stops at the first match, which is the
            // nearest.
            for (size_t j = i; j-- > 0 && nOther == apList.size();)
                nOther = apList[j]->GetLevel() == pGenerator->GetLevel() ? j : nOther;
        }
        if (nOther == apList.size())
            continue;
        RecordUndoSnapshots({pGenerator, apList[nOther]}, QStringLiteral("generator move"));
        // Without the jump below, a generator moved right would be met again at its new place and
        // carried on to the end of the row. Moving left needs none, as the new place lies behind
        // the walk.
        std::swap(apList[i], apList[nOther]);
        // Moving right, the walk goes on after the generator's new place.
        if (bRight)
            i = nOther;
    }
    m_pModel->SetGeneratorOrder(apList);
    // The row brought forward is the one after the lowest level seen: with selected generators on
    // levels 2 and 4 it is 3. A generator that had no neighbour to swap with counts too.
    if (nLowest != INT_MAX)
        MoveLevelToFront(nLowest + 1);
}

// OpenIconColorDialog connects this slot and the next by name through SLOT(), so a rename or a
// changed signature would show up only at run time.
void CGenerationEditor::ForegroundColorChanged(const QColor& colour)
{
    SetSelectionIconColor(colour, true);
}

void CGenerationEditor::BackgroundColorChanged(const QColor& colour)
{
    SetSelectionIconColor(colour, false);
}

// Alpha is always stored as 1. m_setColourRecorded remembers which generators have been recorded
// since the dialog was opened: three picks with two generators selected give two snapshots, both
// holding the colours from before the first pick.
void CGenerationEditor::SetSelectionIconColor(const QColor& colour, bool bForeground)
{
    if (m_pModel == nullptr)
        return;
    const std::array<float, 4> afColor = {float(colour.redF()), float(colour.greenF()), float(colour.blueF()), 1.0f};
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (!pGenerator->IsSelected())
            continue;
        // The picker sends every colour the user passes: one undo step per generator and opening.
        if (m_setColourRecorded.insert(pGenerator).second)
            RecordUndoSnapshots({pGenerator}, QStringLiteral("icon colour"));
        if (bForeground)
            pGenerator->SetForegroundIconColor(afColor);
        else
            pGenerator->SetBackgroundIconColor(afColor);
    }
    RequestEditorRefresh();
}
