/*
 * Handles the editor's menu commands that change the selection, the variances of curve properties
 * and the icon colours. The slots are thin: they check the model where the helper they call does
 * not, and pass flags to a shared method such as SelectAlike, RunNodeSelection or
 * SetSelectionVariances. The force and collision slots read their choice from the data of the
 * sending entry. For icon colours, OpenIconColorDialog only prepares the dialog, and the picked
 * colours arrive later in the colour-changed slots.
 */
#include "gui/generation/CGenerationEditor.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CMiniColorDialog.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "scene/forces/CForceObject.h"

#include <QCursor>

#include <cmath>

// ---- Likeness and descendants ----

CGenerator* CGenerationEditor::LastSelectedGenerator() const
{
    // The walk runs to the end, so the last selected generator in list order wins, which need not
    // be the one clicked last. The model is not checked here; the slots that lead here do that.
    CGenerator* pReference = nullptr;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator->IsSelected())
            pReference = pGenerator;
    }
    return pReference;
}

// Adds to the selection the candidates that match the reference generator. The geometry kind
// always has to match, level and colours only on request. Without a selected generator nothing
// matches, but the change is still announced.
void CGenerationEditor::SelectAlike(const std::vector<CGenerator*>& apCandidates, bool bLevel, bool bColour)
{
    CGenerator* pReference = LastSelectedGenerator();
    const QString strKind = pReference != nullptr ? pReference->GetGeometryKind() : QString();
    const int nLevel = pReference != nullptr ? pReference->GetLevel() : -1;
    const std::array<float, 4> afNone = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::array<float, 4> afBackground = pReference != nullptr ? pReference->GetBackgroundIconColor() : afNone;
    const std::array<float, 4> afForeground = pReference != nullptr ? pReference->GetForegroundIconColor() : afNone;
    for (CGenerator* pGenerator : apCandidates)
    {
        if (pReference == nullptr || pGenerator->GetGeometryKind() != strKind)
            continue;
        if (bLevel && pGenerator->GetLevel() != nLevel)
            continue;
        // Both colours have to be equal in all four components, with no tolerance, so a barely
        // different shade is left out.
        if (bColour && (pGenerator->GetBackgroundIconColor() != afBackground ||
                        pGenerator->GetForegroundIconColor() != afForeground))
            continue;
        pGenerator->SetSelected(true);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
}

std::vector<CGenerator*> CGenerationEditor::DescendantsOfSelection()
{
    std::vector<CGenerator*> apSelected;
    m_pModel->GetSelectedGenerators(apSelected);
    std::vector<CGenerator*> apDescendants;
    // The results of all selected generators are gathered in one vector, which relies on
    // GetDescendantGenerators adding to what is already there. A repeated entry would do no harm,
    // since the callers only set the selected flag.
    for (CGenerator* pGenerator : apSelected)
        m_pModel->GetDescendantGenerators(pGenerator, apDescendants);
    return apDescendants;
}

void CGenerationEditor::SlotSelectAllLike()
{
    if (m_pModel != nullptr)
        SelectAlike(m_pModel->GetGenerators(), false, false);
}

void CGenerationEditor::SlotSelectAllLikeLevel()
{
    if (m_pModel != nullptr)
        SelectAlike(m_pModel->GetGenerators(), true, false);
}

void CGenerationEditor::SlotSelectAllLikeSameColor()
{
    if (m_pModel != nullptr)
        SelectAlike(m_pModel->GetGenerators(), false, true);
}

void CGenerationEditor::SlotSelectAllDescendants()
{
    if (m_pModel == nullptr)
        return;
    // The list is complete before the first flag is set, so the newly selected generators do not
    // extend the walk. Those selected before stay selected.
    for (CGenerator* pGenerator : DescendantsOfSelection())
        pGenerator->SetSelected(true);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
}

void CGenerationEditor::SlotSelectAllLikeDescendants()
{
    if (m_pModel != nullptr)
        SelectAlike(DescendantsOfSelection(), false, false);
}

void CGenerationEditor::SlotSelectAllLikeDescendantsSameColor()
{
    if (m_pModel != nullptr)
        SelectAlike(DescendantsOfSelection(), false, true);
}

// Clears the selection in the model and in the application, each on its own, so one is cleared
// even when the other does not exist.
void CGenerationEditor::DeselectAll()
{
    if (m_pModel != nullptr)
        m_pModel->SetAllSelected(false, false);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SetAllSelected(false);
}

// ---- Hidden and edited nodes ----

void CGenerationEditor::RunNodeSelection(bool bHidden)
{
    if (m_pModel == nullptr)
        return;
    // The selected generators are noted before DeselectAll, which would leave nothing to work on.
    // They serve only as the source: what ends up selected are their nodes.
    std::vector<CGenerator*> apSelected;
    m_pModel->GetSelectedGenerators(apSelected);
    ZelSysApp* pApp = ZelSysApp::Get();
    DeselectAll();
    if (pApp != nullptr)
        pApp->EditNodes();
    for (CGenerator* pGenerator : apSelected)
    {
        // The root is passed over only when selecting edited nodes; revealing hidden nodes
        // includes it.
        if (bHidden)
            pGenerator->RevealHiddenNodes();
        else if (!pGenerator->IsRoot())
            pGenerator->SelectNodesWithEdits();
    }
    if (bHidden && pApp != nullptr)
        pApp->RequestRedraw();
}

void CGenerationEditor::SlotSelectAndRevealHiddenNodes()
{
    RunNodeSelection(true);
}

void CGenerationEditor::SlotSelectNodesWithEdits()
{
    RunNodeSelection(false);
}

// ---- Forces and collision objects ----

void CGenerationEditor::SlotSelectForce()
{
    const QVariant data = SenderData();
    if (m_pModel == nullptr || !data.isValid())
        return;
    // The number is either one of two codes for a whole group or knFirstForceIndexData plus a list
    // index, so the force at index 2 arrives as knFirstForceIndexData + 2.
    const int nData = data.toInt();
    const std::vector<CForceObject*>& apForces = m_pModel->GetForces();
    // Entries carry list indices, never addresses: an index the list no longer has selects nothing.
    if (nData >= knFirstForceIndexData && size_t(nData - knFirstForceIndexData) >= apForces.size())
        return;
    // The old selection is cleared only after the index has been checked, so an outdated menu
    // entry leaves it untouched.
    m_pModel->SetAllSelected(false, false);
    for (size_t i = 0; i < apForces.size(); ++i)
    {
        CForceObject* pForce = apForces[i];
        if (pForce == nullptr)
            continue;
        // The group codes split the forces in two: "all forces" leaves out the geometry ones,
        // which have a code of their own. An empty entry is skipped but keeps its index, so the
        // menu numbers still fit.
        const bool bGeometry = pForce->GetForceType() == CForceObject::knTypeGeometry;
        if ((nData == knAllForcesData && !bGeometry) || (nData == knAllGeometryForcesData && bGeometry) ||
            nData - knFirstForceIndexData == int(i))
            pForce->SetSelected(true);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
}

void CGenerationEditor::SlotSelectCollisionObject()
{
    const QVariant data = SenderData();
    if (m_pModel == nullptr || !data.isValid())
        return;
    const int nData = data.toInt();
    const std::vector<ZelDisplayObject*>& apObjects = m_pModel->GetCollisionObjects();
    if (nData < knAllCollisionObjectsData || (nData > 0 && size_t(nData - 1) >= apObjects.size()))
        return;
    // Positive numbers count from 1, so 3 means apObjects[2].
    ZelDisplayObject* pObject = nData > 0 ? apObjects[size_t(nData - 1)] : nullptr;
    // Picking an object that is already selected deselects it. Its state has to be read before
    // SetAllSelected wipes it, or the object would be selected again each time.
    const bool bWasSelected = pObject != nullptr && pObject->IsSelected();
    m_pModel->SetAllSelected(false, false);
    for (ZelDisplayObject* pCandidate : apObjects)
    {
        if (pCandidate != nullptr && (nData == knAllCollisionObjectsData || (pCandidate == pObject && !bWasSelected)))
            pCandidate->SetSelected(true);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
}

// ---- Variances ----

void CGenerationEditor::SetSelectionVariances(const QString& strLabel, float fCohesion, int nDistribution)
{
    // A negative nDistribution means clearing: the variance of each curve goes to zero and
    // fCohesion is not read. Otherwise cohesion and distribution are set and the amount of
    // variance stays as it is.
    if (m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (!pGenerator->IsSelected())
            continue;
        // One label for every generator of the command: one undo step.
        if (pApp != nullptr)
            pApp->AddUndo(pGenerator, strLabel, false);
        std::vector<ZelProperty*> apProperties;
        pGenerator->GetProperties(apProperties, false);
        for (ZelProperty* pProperty : apProperties)
        {
            // Properties that are not curves are passed over by the cast.
            auto* pCurve = dynamic_cast<CSplineProperty*>(pProperty);
            if (pCurve == nullptr)
                continue;
            const QString strName = pCurve->GetName();
            // Random seeds keep their settings.
            if (strName.contains(QLatin1String("Seed")) || strName.contains(QLatin1String("seed")))
                continue;
            if (nDistribution < 0)
            {
                const float fVariance = pCurve->GetVariance();
                // A curve already at zero gets no change notice, while a variance that is not a
                // number is reset like any other.
                if (fVariance != 0.0f || std::isnan(fVariance))
                {
                    pCurve->SetVariance(0.0f);
                    pCurve->ValueChanged();
                }
                continue;
            }
            pCurve->SetCohesion(fCohesion);
            pCurve->ValueChanged();
            pCurve->SetDistribution(nDistribution);
        }
        // Marked once per generator, after all its curves, and not once for every curve.
        pGenerator->MarkPropertiesChanged(false);
    }
    if (pApp != nullptr)
    {
        pApp->RequestPropertyBarRefresh(false, false);
        pApp->RequestRedraw();
    }
}

void CGenerationEditor::SlotClearVariances()
{
    // The -1 picks the clearing branch.
    SetSelectionVariances(QStringLiteral("Clear variances"), 0.0f, -1);
}

void CGenerationEditor::SlotUniformVariances()
{
    SetSelectionVariances(QStringLiteral("Uniform variances"), 0.0f, CSplineProperty::kDistributionUniform);
}

void CGenerationEditor::SlotGaussianVariances()
{
    SetSelectionVariances(QStringLiteral("Gaussian variances"), 0.0f, CSplineProperty::kDistributionGaussian);
}

void CGenerationEditor::SlotCohesiveVariances()
{
    SetSelectionVariances(QStringLiteral("Cohesive variances"), 1.0f, CSplineProperty::kDistributionGaussian);
}

// Differs from the cohesive command in two ways: cohesion is 0.8 instead of 1, and the
// distribution is uniform instead of Gaussian.
void CGenerationEditor::SlotBlendedVariances()
{
    SetSelectionVariances(QStringLiteral("Blended variances"), 0.8f, CSplineProperty::kDistributionUniform);
}

// ---- Icon colours ----

void CGenerationEditor::SlotSetBackgroundColor()
{
    OpenIconColorDialog(false);
}

void CGenerationEditor::SlotSetForegroundColor()
{
    OpenIconColorDialog(true);
}

// The dialog starts from the colour of the generator under the pointer, or from white if there is
// none, but the picks apply to the selected generators.
void CGenerationEditor::OpenIconColorDialog(bool bForeground)
{
    if (m_pModel == nullptr || m_pColorDialog == nullptr)
        return;
    std::array<float, 4> afStart = {1.0f, 1.0f, 1.0f, 1.0f};
    if (m_pHoverGenerator != nullptr)
        afStart = bForeground ? m_pHoverGenerator->GetForegroundIconColor() : m_pHoverGenerator->GetBackgroundIconColor();
    // The cast cuts off fractions, so 0.5 becomes 127. The stored alpha is not passed on; the
    // dialog starts opaque.
    const QColor colour(int(afStart[0] * 255.0f), int(afStart[1] * 255.0f), int(afStart[2] * 255.0f), 255);
    // Nothing changes until the user picks a colour; the picks of one opening make one undo step.
    m_setColourRecorded.clear();
    if (bForeground)
        m_pColorDialog->Open(tr("Foreground Color"), colour, this, SLOT(ForegroundColorChanged(QColor)), QCursor::pos());
    else
        m_pColorDialog->Open(tr("Background Color"), colour, this, SLOT(BackgroundColorChanged(QColor)), QCursor::pos());
}

void CGenerationEditor::SlotResetBackgroundColor()
{
    ResetSelectionIconColor(false);
}

void CGenerationEditor::SlotResetForegroundColor()
{
    ResetSelectionIconColor(true);
}

// Records the whole selection before the first colour is reset. It needs no m_setColourRecorded,
// because the command runs once and not for every pick.
void CGenerationEditor::ResetSelectionIconColor(bool bForeground)
{
    if (m_pModel == nullptr)
        return;
    std::vector<CGenerator*> apSelected;
    m_pModel->GetSelectedGenerators(apSelected);
    RecordUndoSnapshots(apSelected, QStringLiteral("icon colour"));
    for (CGenerator* pGenerator : apSelected)
    {
        if (bForeground)
            pGenerator->ResetForegroundIconColor();
        else
            pGenerator->ResetBackgroundIconColor();
    }
    RequestEditorRefresh();
}
