/*
 * Turns edits of a generator's properties into the least work its nodes and model need. Update
 * tests the changed flags in a fixed order: mode and anchors, placement, the table of property
 * records, seeds, forces, links, then masks. Along the way it gathers local flags, and most of the
 * costly steps, such as reloading node values, run once near the end however many properties
 * changed. Records and seeds meet through m_aSeedRecords: a changed record marks its seed slot,
 * and InitNodeSeeds later runs over the visible nodes. The two remaining methods route button
 * presses and look up property help, both falling back on ZelInput.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerationAlgorithm.h"
#include "model/generators/CLink.h"
#include "model/CTreeModel.h"
#include "model/generators/CohesionNoiseOffsets.h"
#include "nodes/CNode.h"
#include "framework/ZelProperty.h"
#include "nodes/PropertyDescriptions.h"

#include <algorithm>
#include <vector>

namespace
{

// A null property counts as unchanged, so Update can test optional properties without a null check
// at each place.
bool IsChanged(const ZelProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsChanged();
}

// Names the record by its property, or by the template's key when there is no property. Update
// returns right after calling this, so a bad slot also ends the handling of later records, forces
// and masks.
void ReportSeedReference(const ZelProperty* pProperty, const SPropertyTemplate& record)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<error>[INTERNAL ERROR] '%s' seed reference greater than the number of reported seeds.\n",
                            qPrintable(pProperty != nullptr ? pProperty->GetName() : record.m_strKey));
}
} // namespace

// Marks the generator dirty and invalidates its nodes without deleting or replacing them. Empty
// slots in m_apNodes are skipped. Update also calls it on other generators, those linked to this
// one.
void CGenerator::RecomputeOwnNodes()
{
    m_messageQueue.Reset();
    m_bDirty = true;
    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
            pNode->Invalidate();
    }
}

void CGenerator::Update()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    m_bLightUpdate = false;
    const bool bSubdivision = AffectsSubdivision();
    bool bInvalidateInModel = false;
    bool bRefreshEditor = false;
    bool bResetLinked = false;
    bool bReloadAll = false;
    bool bReseed = false;
    bool bStructuralChange = false;

    if (IsChanged(m_pModeProperty))
    {
        // The mode is later passed to GetAlgorithm, so it is held between 0 and knAlgorithmCount -
        // 1: a stored -1 becomes 0, and a stored knAlgorithmCount becomes the last algorithm.
        m_nActiveAlgorithm = std::clamp<std::int32_t>(m_pModeProperty->GetInt(), 0, knAlgorithmCount - 1);
        Rebuild();
        // The parents place this generator's nodes anew, but only a dirty node makes the model
        // compute: marked as a placement change is, the new mode shows at once.
        RecomputeOwnNodes();
        bInvalidateInModel = bSubdivision;
        bRefreshEditor = true;
    }
    if (IsChanged(m_pAnchorsProperty))
        Rebuild();

    // Without a generation seed property the whole placement part is skipped, including the
    // algorithm's own settings; mode and anchors are handled above because they do not depend on
    // it.
    const bool bSeedsExist = m_pGenerationSeedProperty != nullptr;
    bool bPlacement = false;
    if (bSeedsExist)
    {
        // A root keeps its nodes when the seed changes and only has its first node resized. The
        // branch that deletes nodes is for other generators, and not while an undo is being
        // applied.
        if (m_bIsRoot)
        {
            CNode* pFirst = m_apNodes.empty() ? nullptr : m_apNodes.front();
            if (IsChanged(m_pSizeScalarProperty) && pFirst != nullptr)
                pFirst->SetLocalSizeScalar(
                    EvaluateForParent(pFirst, m_pSizeScalarProperty, nullptr, kfSizeScalarOffset));
        }
        else if (IsChanged(m_pGenerationSeedProperty) && !(pApp != nullptr && pApp->IsApplyingUndo()))
        {
            // A new generation seed places every child anew: the old nodes and their subtrees go.
            m_bDirty = true;
            Rebuild();
            // The list is copied and the members emptied before the first node is unlinked, so the
            // loop walks a private copy that LinkTo and DeleteNode cannot alter. m_apVisibleNodes
            // must be emptied as well: the seed loop further down in this same call walks it and
            // would otherwise reach deleted nodes.
            const std::vector<CNode*> apNodes = m_apNodes;
            m_apNodes.clear();
            m_apVisibleNodes.clear();
            m_nNodeCount = 0;
            m_nVisibleCount = 0;
            m_bCompactionPending = false;
            for (CNode* pNode : apNodes)
            {
                if (pNode == nullptr)
                    continue;
                pNode->LinkTo(nullptr, true);
                pNode->DeleteNode(false, false, false);
            }
        }

        // A change in one of these asks for a new placement. The generation seed is left out
        // because it has its own handling above and below; null entries are harmless since
        // IsChanged accepts them.
        const ZelProperty* apPlacement[] = {
            m_pFirstProperty,          m_pLastProperty,           m_pActiveProperty,
            m_pRotationProperty,       m_pPositionProperty,       m_pClipProperty,
            m_pPassProperty,           m_pSeedStyleProperty,      m_pSizeScalarProperty,
            m_pSinkProperty,           m_pIncludeContainersProperty, m_pExcludeContainersProperty,
            m_pExtendParentProperty,   m_pExtendCountProperty,    m_pClickPlaceProperty,
            m_pPruningProperty,        m_pKnockoutProperty,       m_pProximityRangeProperty,
            m_pProximityWeightProperty, m_pResolutionProperty,    m_pMeshAlignmentProperty};
        for (const ZelProperty* pProperty : apPlacement)
            bPlacement = bPlacement || IsChanged(pProperty);

        if (bPlacement && m_bHandDrawn)
        {
            // Hand-drawn nodes are not placed again: their size and sink follow the new values.
            const bool bSizeChanged = IsChanged(m_pSizeScalarProperty);
            const bool bSinkChanged = IsChanged(m_pSinkProperty);
            for (CNode* pNode : m_apNodes)
            {
                if (pNode == nullptr)
                    continue;
                // The cursor starts again from each node's own hierarchy key, so the values drawn
                // for a node do not depend on which nodes came before it in the list.
                std::uint32_t uCursor = 0;
                SeedRandomIndex(uCursor, pNode->GetHierarchyKey());
                if (bSizeChanged && m_pSizeScalarProperty != nullptr)
                    pNode->SetLocalSizeScalar(EvaluateHierarchyProperty(
                        pNode, m_pSizeScalarProperty, &uCursor, pNode->GetRelativeStartPercent(),
                        pNode->GetAngleStartPercent(), kfSizeScalarOffset));
                if (bSinkChanged && m_pSinkProperty != nullptr)
                    pNode->SetSink(EvaluateHierarchyProperty(pNode, m_pSinkProperty, &uCursor,
                                                             pNode->GetRelativeStartPercent(),
                                                             pNode->GetAngleStartPercent(), kfSinkOffset));
            }
        }

        if (IsChanged(m_pPassProperty) && m_pModel != nullptr)
            m_pModel->RequestFullRecompute();

        CGenerationAlgorithm* pAlgorithm = GetAlgorithm(m_nActiveAlgorithm);
        bool bAlgorithmChanged = false;
        bool bReseedRequested = false;
        if (pAlgorithm != nullptr)
        {
            // The result is not used: the call matters for what it does inside the algorithm, and
            // the three queries after it supply what Update needs. Keep it ahead of them.
            pAlgorithm->HaveSettingsChanged();
            bRefreshEditor = bRefreshEditor || pAlgorithm->NeedsEditorRefresh();
            bAlgorithmChanged = pAlgorithm->HasChanged();
            bReseedRequested = pAlgorithm->IsReseedRequested();
        }

        if (bPlacement || bAlgorithmChanged)
        {
            Rebuild();
            RecomputeOwnNodes();
            bInvalidateInModel = bInvalidateInModel || bSubdivision;
        }
        // After a new seed on a non-root generator the node list is already empty here. Nodes can
        // still be present for a root, during an undo, or when the algorithm itself asked for a
        // reseed.
        if (IsChanged(m_pGenerationSeedProperty) || bReseedRequested)
        {
            InvalidateNodes();
            bInvalidateInModel = bInvalidateInModel || bSubdivision;
        }
    }

    // Multi-properties first bring their rows in order.
    const size_t nRecords = std::min(m_aPropertyTemplates.size(), m_apRecordProperties.size());
    // Entry i of m_aPropertyTemplates describes entry i of m_apRecordProperties. The shorter
    // length bounds this loop and the two later ones: with 5 templates and 3 properties, records 0
    // to 2 are handled.
    for (size_t i = 0; i < nRecords; ++i)
    {
        ZelProperty* pProperty = m_apRecordProperties[i];
        if (pProperty != nullptr && pProperty->IsMultiProperty())
            pProperty->Update();
    }

    // Forms that follow style records are set before the nodes load any value: a record whose
    // form changes reads as changed below and reaches the nodes in its new form.
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->AdaptGeneratorProperties(m_apRecordProperties);

    // Whether every change only shapes the reduced levels is known before any node loads a value,
    // so such a change invalidates no node.
    bool bAnyChange = false;
    for (size_t i = 0; i < nRecords; ++i)
    {
        if (m_apRecordProperties[i] == nullptr || !m_apRecordProperties[i]->IsChanged())
            continue;
        bAnyChange = true;
        bStructuralChange = bStructuralChange || !m_aPropertyTemplates[i].HasE(SPropertyTemplate::kE0LightChange);
    }
    // A changed seed counts as structural even when the changed records themselves are light.
    for (const SSeedRecord& seed : m_aSeedRecords)
        bStructuralChange = bStructuralChange || IsChanged(seed.m_pProperty);
    // One changed record with kE0LightChange gives true; that record together with one lacking the
    // flag gives false; no changed record gives false. The value must stand before the next loop,
    // which calls LoadParameterForAllNodes.
    m_bLightUpdate = bAnyChange && !bStructuralChange;

    for (size_t i = 0; i < nRecords; ++i)
    {
        const SPropertyTemplate& record = m_aPropertyTemplates[i];
        ZelProperty* pProperty = m_apRecordProperties[i];
        if (pProperty == nullptr)
            continue;
        // Slot -1 means the record has no seed. With 2 seed records, slots 0 and 1 are valid,
        // while 2 or -2 is reported as an error.
        const bool bValidSeed = record.m_nSeedSlot >= 0 && record.m_nSeedSlot < int(m_aSeedRecords.size());
        if (!pProperty->IsChanged())
        {
            if (!pProperty->IsMultiProperty())
                continue;
            // A row edit counts as a change of the record: its nodes choose their row again.
            auto* pMulti = static_cast<ZelMultiProperty*>(pProperty);
            const bool bUvPatchColumn = record.HasE(SPropertyTemplate::kE4UvPatchColumn);
            // The material sits in cell 1 of a row when the record has a geometry column,
            // otherwise in cell 0. The UV patch, if present, is the last cell.
            const int nMaterialColumn = record.HasB(SPropertyTemplate::kB2GeometryColumn) ? 1 : 0;
            bool bAnyRowChanged = false;
            for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
            {
                const std::vector<ZelProperty*> apRow = pMulti->GetRow(nRow);
                bool bRowChanged = false;
                for (const ZelProperty* pChild : apRow)
                    bRowChanged = bRowChanged || IsChanged(pChild);
                if (!bRowChanged)
                    continue;
                bAnyRowChanged = true;
                if (record.m_nSeedSlot != -1 && !bValidSeed)
                {
                    ReportSeedReference(pProperty, record);
                    return;
                }
                if (bValidSeed)
                    m_aSeedRecords[size_t(record.m_nSeedSlot)].m_bChanged = true;
                bReseed = true;
                // The flags set above hold for the whole record, so one changed row is enough.
                // With a UV patch column the loop must go on, since each changed row has its own
                // patch to update: if rows 0 and 2 changed, stopping at row 0 would leave the
                // patch of row 2 on its old material.
                if (!bUvPatchColumn)
                    break;
                // The UV patch of a row lists the areas of the row's material.
                if (auto* pPatch = dynamic_cast<CUvPatchProperty*>(apRow.empty() ? nullptr : apRow.back()))
                {
                    if (size_t(nMaterialColumn) < apRow.size() && apRow[size_t(nMaterialColumn)] != nullptr)
                        pPatch->SetMaterialId(apRow[size_t(nMaterialColumn)]->GetValue().GetInt());
                }
            }
            // A row's Mesh column lists the cutout meshes of the row's material, which may have changed.
            if (bAnyRowChanged && record.HasE(SPropertyTemplate::kE2MeshColumn))
                UpdateManyMeshAssetProperty(pProperty, true);
            // A row edit ends here. The link, rebuild, display and refresh flags below act only
            // when the record's property itself reads as changed.
            continue;
        }

        bResetLinked = bResetLinked || record.HasE(SPropertyTemplate::kE3ResetLinks);
        if (!record.HasE(SPropertyTemplate::kE0LightChange))
            bStructuralChange = true;
        if (record.HasD(SPropertyTemplate::kD7FullRecompute) && m_pModel != nullptr)
            m_pModel->RequestFullRecompute();
        if (record.HasC(SPropertyTemplate::kC2Rebuild) && !(pApp != nullptr && pApp->IsDocumentSerializing()))
            Rebuild();
        if (bSubdivision && !record.HasC(SPropertyTemplate::kC3DisplayOnly))
            bInvalidateInModel = true;
        bReloadAll = bReloadAll || record.HasC(SPropertyTemplate::kC0ReloadAll);
        bRefreshEditor = bRefreshEditor || record.HasB(SPropertyTemplate::kB7RefreshEditor);
        // A record without a seed is loaded into the nodes at once. One with a seed only marks its
        // slot, so three changed records sharing slot 1 still lead to a single InitNodeSeeds pass.
        if (record.m_nSeedSlot == -1)
        {
            LoadParameterForAllNodes(int(i));
        }
        else if (bValidSeed)
        {
            m_aSeedRecords[size_t(record.m_nSeedSlot)].m_bChanged = true;
            bReseed = true;
        }
        else
        {
            ReportSeedReference(pProperty, record);
            return;
        }
        if (record.HasB(SPropertyTemplate::kB6RefreshPropertyBar) && pApp != nullptr)
            pApp->RequestPropertyBarRefresh(true, false);
        if (record.HasC(SPropertyTemplate::kC3DisplayOnly) && m_pModel != nullptr)
        {
            m_pModel->NoteDisplayPropertyChange();
            m_pModel->SetDisplayRefresh();
        }
    }

    m_bLightUpdate = !bStructuralChange;
    for (SSeedRecord& seed : m_aSeedRecords)
    {
        if (!IsChanged(seed.m_pProperty))
            continue;
        seed.m_bChanged = true;
        m_bLightUpdate = false;
        bReseed = true;
    }

    const bool bAllowForcesChanged = IsChanged(m_pAllowForcesProperty);
    // The forces seed, the switch that allows forces, or a single force entry is enough to reload
    // the forces; the entries are searched only if the first two are unchanged.
    bool bReloadForces = IsChanged(m_pForcesSeedProperty) || bAllowForcesChanged;
    if (bAllowForcesChanged && pApp != nullptr)
        pApp->RequestPropertyBarRefresh(false, false);
    if (!bReloadForces)
    {
        for (const SGeneratorForceEntry& entry : m_aForceEntries)
            bReloadForces = bReloadForces || IsChanged(entry.m_pProperty);
    }

    if (bReloadAll && pApp != nullptr)
    {
        pApp->SelectionChanged(false);
        pApp->RequestGenerationEditorRefresh(false, false);
    }

    if (bReseed || bReloadForces || bReloadAll)
    {
        // Each iteration writes only its own node; the properties are only read. A generator
        // being read from a file has no nodes yet, and waking the team for none cost the load
        // milliseconds.
        const int nNodes = int(m_apVisibleNodes.size());
#pragma omp parallel for schedule(static) if (nNodes > 1)
        for (int i = 0; i < nNodes; ++i)
        {
            // Only visible nodes are loaded here, and empty slots are skipped.
            if (CNode* pNode = m_apVisibleNodes[size_t(i)])
                InitNodeSeeds(pNode, bReloadForces, bReloadAll);
        }
        // The marks are cleared after the whole loop, so the InitNodeSeeds calls for different
        // nodes all run with the same marks set.
        for (SSeedRecord& seed : m_aSeedRecords)
            seed.m_bChanged = false;
        bInvalidateInModel = bInvalidateInModel || bSubdivision;
    }

    if (bResetLinked)
    {
        m_messageQueue.Reset();
        std::vector<CLink*> apLinks;
        if (m_pModel != nullptr)
            m_pModel->GetLinksTo(this, apLinks);
        // The nodes to recompute belong to the generators at the source end of the links, not to
        // this one. Without a model the list stays empty and nothing happens.
        for (CLink* pLink : apLinks)
        {
            CGenerator* pSource = pLink != nullptr ? pLink->GetSource() : nullptr;
            if (pSource == nullptr)
                continue;
            pSource->RecomputeOwnNodes();
        }
    }

    // An edit inside a mask row may leave the mask property itself unchanged, so the cells are
    // tested too, up to the first row with a change.
    bool bMasksChanged = IsChanged(m_pMasksProperty);
    if (!bMasksChanged && m_pMasksProperty != nullptr)
    {
        for (int nRow = 0; nRow < m_pMasksProperty->GetRowCount() && !bMasksChanged; ++nRow)
        {
            for (const ZelProperty* pChild : m_pMasksProperty->GetRow(nRow))
                bMasksChanged = bMasksChanged || IsChanged(pChild);
        }
    }
    if (bMasksChanged)
        Rebuild();

    // The model has no per-generator invalidation yet: it recomputes what is dirty.
    if ((bInvalidateInModel || AffectsSubdivision()) && m_pModel != nullptr)
        m_pModel->SetNeedsCompute();

    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf() && !IsHidden() && m_pModel != nullptr &&
        m_pModel->HasLinkTo(this))
        m_pModel->SetNeedsCompute();

    if (bReloadForces)
    {
        // A missing switch counts as allowed, but a tree root's force entries are disabled even
        // when the switch is on.
        const bool bAllowForces =
            (m_pAllowForcesProperty == nullptr || m_pAllowForcesProperty->GetValue().GetBool()) &&
            !(m_pTemplateNode != nullptr && m_pTemplateNode->IsTreeRoot());
        for (const SGeneratorForceEntry& entry : m_aForceEntries)
        {
            if (entry.m_pProperty != nullptr)
                entry.m_pProperty->SetEnabled(bAllowForces);
        }
    }

    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf())
        m_bBatchRefresh = true;
    // The test of bAnyChange is needed because m_bLightUpdate was set again after the record loop
    // and is then also true when no record changed; without it, an idle Update would discard the
    // reduced levels.
    if (m_bLightUpdate && bAnyChange && m_pModel != nullptr)
        m_pModel->InvalidateLods();
    // The flag describes the running Update only, so it must not stay set for work done
    // afterwards.
    m_bLightUpdate = false;
    if (pApp != nullptr)
    {
        if (bRefreshEditor)
            pApp->RequestPropertyBarRefresh(true, false);
        pApp->RequestRedraw();
    }
}

void CGenerator::OnPropertyAction(ZelProperty* pProperty)
{
    // The null test matters: if m_pRandomizeAllProperty is null, a null pProperty would compare
    // equal to it and randomize the generator.
    if (pProperty != nullptr && pProperty == m_pRandomizeAllProperty)
        Randomize(nullptr, false);
    else if (m_pTemplateNode != nullptr && m_pTemplateNode->IsGeneratorActionProperty(pProperty))
        m_pTemplateNode->OnGeneratorPropertyAction(pProperty, this);
    else if (pProperty != nullptr)
    {
        // A node type's own buttons pressed on the generator act through its first node.
        const auto first = std::find_if(m_apNodes.begin(), m_apNodes.end(), [](const CNode* p) { return p != nullptr; });
        // Takes the first non-null node, or m_pBatchNode if the list has none; if that is null
        // too, the press reaches no node. ZelInput is told of the press in each case.
        if (CNode* pNode = first != m_apNodes.end() ? *first : m_pBatchNode.get())
            pNode->OnPropertyAction(pProperty);
    }
    ZelInput::OnPropertyAction(pProperty);
}

// An empty text, from a null property or a name without an entry, hands the question to ZelInput.
QString CGenerator::GetPropertyDescription(ZelProperty* pProperty)
{
    const QString strText = pProperty != nullptr ? FindNodePropertyDescription(pProperty->GetName()) : QString();
    return strText.isEmpty() ? ZelInput::GetPropertyDescription(pProperty) : strText;
}
