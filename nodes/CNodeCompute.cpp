/*
 * Turns dirty bits into fresh structure and geometry, writes changed properties back as node
 * edits, and decides which nodes are drawn. Update stores changed values in m_vecEdits and
 * invalidates the node; Compute later rebuilds structure, then geometry, and prunes children.
 * ComputeIfVisible can run the structure half ahead of Compute and leaves NS_MESSAGES_FRESH so
 * that its reports survive. PrepareForEditing holds NS_SUSPEND_UPDATE while it fills properties,
 * which makes Update return at once. The drawing gates read the same state bits and change none of
 * them.
 */
#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/COverlayLineBatch.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
// The model keeps neither a recompute-all-nodes flag nor a display depth limit yet: its
// low-detail navigation never switches, and every level is drawn.
bool RecomputesAllNodes(const CGenerator* /*pGenerator*/)
{
    // With false here, the compute methods act on a node's dirty bits alone.
    return false;
}

std::int32_t GetDisplayDepthLimit(const CGenerator* /*pGenerator*/)
{
    // The largest value keeps the level test in Draw from cutting off any ordinary level.
    return std::numeric_limits<std::int32_t>::max();
}

// Positions in the block of common edit properties and the edit slots they show; -1: the block's
// "Common:Clear node edits" action and "Forces:Allow forces", which are no slot.
constexpr int knAllowForcesPosition = 9;
// Indexed by position in the block, so its order must match the order of the properties there.
// Position 5, for example, edits CE_X, while positions 4 and 9 have no slot.
constexpr std::array<int, CNode::knCommonEditPropertyCount> kanSlotOfPosition = {
    CNode::CE_POSITION,      CNode::CE_ROTATION,      CNode::CE_SIZE_SCALAR,   CNode::CE_NUMBER_OF_CHILDREN,
    -1,                      CNode::CE_X,             CNode::CE_Y,             CNode::CE_Z,
    CNode::CE_SINK,          -1,                      CNode::CE_ANCHOR_X,      CNode::CE_ANCHOR_Y,
    CNode::CE_ANCHOR_Z,      CNode::CE_ANCHOR_AXIS_X, CNode::CE_ANCHOR_AXIS_Y, CNode::CE_ANCHOR_AXIS_Z,
    CNode::CE_ANCHOR_ANGLE,
};

// The kinds that PrepareForEditing hands out, in kind order, as positions in the block.
constexpr std::array<int, CNode::CE_COUNT> kanPositionOfKind = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16};

// A hidden generator is skipped only when nothing hangs below it and it is outside the active
// collection; otherwise its nodes are still computed for those that may depend on them.
bool IsHiddenForCompute(const CGenerator& generator)
{
    return generator.IsHiddenOrIsolated() && !generator.HasDescendants() && !generator.IsInActiveCollection();
}

// The edit entry that an index names, appended (value 0, no curve, no override) when there is none.
template <typename TIndex>
SNodeEdit& EnsureEdit(std::vector<SNodeEdit>& aEdits, TIndex& nIndex)
{
    // The index is taken by reference, so the owner remembers its new entry: with three edits and
    // an index of -1, an entry is appended and the index becomes 3. A stale index past the end is
    // treated the same way. The returned reference lasts only until the next append, which may
    // move the vector's storage.
    if (nIndex < 0 || std::size_t(nIndex) >= aEdits.size())
    {
        aEdits.emplace_back();
        nIndex = TIndex(aEdits.size() - 1);
    }
    return aEdits[std::size_t(nIndex)];
}

// A spline's value and curve into its edit. The constant-zero curve changes nothing, so it only
// replaces a curve the edit already has.
void StoreSplineEdit(SNodeEdit& edit, const CSplineProperty& spline, bool bWholeNumber)
{
    // Whole numbers are cut toward zero, not rounded: 2.9 is stored as 2 and -2.9 as -2.
    if (bWholeNumber)
        edit.m_value.SetInt(std::int32_t(std::trunc(spline.GetBaseValue())));
    else
        edit.m_value.SetFloat(spline.GetBaseValue());
    // Without a profile curve only the value changes, and a curve already in the edit stays.
    const ZelBezierSpline* pCurve = spline.GetProfileCurve();
    if (pCurve == nullptr)
        return;
    if (pCurve->IsConstantZero())
    {
        if (edit.m_pCurve)
            *edit.m_pCurve = *pCurve;
        return;
    }
    // The edit owns its own copy of the curve, so later changes to the property's spline don't
    // reach it until the next store.
    if (!edit.m_pCurve)
        edit.m_pCurve = std::make_unique<ZelBezierSpline>(*pCurve);
    else
        *edit.m_pCurve = *pCurve;
}
} // namespace

// ---- The compute passes ----

bool CNode::Compute(int nPass)
{
    // Pass -1 serves cage owners and subdivision participants, passes from 0 up serve the other
    // nodes. A node called in the wrong pass returns before any bit is touched and so stays dirty
    // for its own pass.
    const bool bCage = OwnsCage() || IsSubdivisionParticipant();
    if ((nPass == -1 && !bCage) || (nPass >= 0 && bCage))
        return false;
    // Set when the cage's participants ran their structure pass a moment ago, in this compute.
    const bool bMessagesFresh = TestState(NS_MESSAGES_FRESH);
    // The mark is used up here, so it protects the messages for a single compute.
    SetState(NS_MESSAGES_FRESH, false);

    auto ClearDirtyBits = [this]() {
        SetState(NS_STRUCTURE_DIRTY, false);
        SetState(NS_GEOMETRY_DIRTY, false);
        SetState(NS_CHILDREN_DIRTY, false);
    };
    // A fully hidden generator still computes: geometry forces may be built from its nodes.
    if (m_pGenerator == nullptr || !m_pGenerator->IsFullyHidden())
    {
        const bool bRemoved = TestState(NS_REMOVED);
        if (IsHiddenOrIsolated() || bRemoved || (m_pGenerator != nullptr && IsHiddenForCompute(*m_pGenerator)))
        {
            // A removed node gives up its pending work. A hidden one keeps its dirty bits and
            // catches up in the first compute after it is shown.
            if (bRemoved)
                ClearDirtyBits();
            return false;
        }
    }

    // Node types may refresh their cage state here.
    IsSubdivisionParticipant();

    if ((TestState(NS_STRUCTURE_DIRTY) || TestState(NS_GEOMETRY_DIRTY)) && m_pGenerator != nullptr)
    {
        // This must come before the stages below, which clear the bits that the condition tests.
        m_pGenerator->SetDirty();
        // Withdrawing the messages that structure pass posted would leave a failed attachment
        // unexplained.
        if (!bMessagesFresh)
            ReportMessage(-1);
    }

    const bool bRecomputeAll = RecomputesAllNodes(m_pGenerator);
    bool bRan = false;
    // Structure comes before geometry, because the geometry is built on the spine. If
    // ComputeIfVisible has already run the spine, only the geometry bit is left and this stage is
    // skipped.
    if (TestState(NS_STRUCTURE_DIRTY) || (bRecomputeAll && !bCage))
    {
        m_nComputeMarker = 0;
        ComputeSpine();
        SetState(NS_STRUCTURE_DIRTY, false);
        // Descendants built from this node's geometry follow its new shape.
        if (!TestState(NS_GEOMETRY_DIRTY))
            MarkParentGeometryChanged();
        SetState(NS_HAS_SKIN, false);
        // Raising the geometry bit makes the next stage run within this same call, so new
        // structure never keeps its old geometry.
        SetState(NS_GEOMETRY_DIRTY, true);
        // New structure also means the children must be pruned and generated again; the bit
        // outlives this call.
        SetState(NS_CHILDREN_DIRTY, true);
        bRan = true;
    }
    if (TestState(NS_GEOMETRY_DIRTY) || bRecomputeAll)
    {
        BuildGeometry(m_auState[0]);
        SetState(NS_GEOMETRY_DIRTY, false);
        bRan = true;
    }
    if (bRan)
    {
        // The next query rebuilds the caster from the new geometry.
        m_rayCast.Release();
        // The generator's buffers and the submitted batches still hold the old geometry, so both
        // are marked for renewal.
        if (m_pGenerator != nullptr)
            m_pGenerator->SetRenderBuffersDirty();
        SetState(NS_BATCHES_SUBMITTED, false);
    }
    // Pruning deletes display objects under the program-wide critical section; child generation
    // clears the bit.
    if (TestState(NS_CHILDREN_DIRTY))
        PruneUnlinkedChildren();
    // Set even when neither stage ran. The return value tells whether anything was rebuilt.
    SetState(NS_COMPUTED, true);
    return bRan;
}

// Runs only the structure half of Compute and leaves the geometry and child bits raised, so the
// following Compute goes straight to the geometry.
void CNode::ComputeIfVisible()
{
    if (IsHiddenOrIsolated() || TestState(NS_REMOVED))
        return;
    if (m_pGenerator != nullptr && IsHiddenForCompute(*m_pGenerator))
        return;
    if (!TestState(NS_STRUCTURE_DIRTY) && !RecomputesAllNodes(m_pGenerator))
        return;
    // Old messages are withdrawn before the spine runs, since ComputeSpine may post new ones that
    // must stay.
    ReportMessage(-1);
    ComputeSpine();
    // Tells the next Compute not to withdraw the messages just posted.
    SetState(NS_MESSAGES_FRESH, true);
    SetState(NS_STRUCTURE_DIRTY, false);
    SetState(NS_HAS_SKIN, false);
    SetState(NS_GEOMETRY_DIRTY, true);
    SetState(NS_CHILDREN_DIRTY, true);
}

// Rebuilds the whole subtree below this node without looking at dirty bits or visibility. Each
// child is finished before its own children are visited, so they can build on its new shape.
void CNode::ComputeChildPasses()
{
    for (ZelDisplayObject* pChild : GetChildList())
    {
        CNode* pNode = CNode::AsNodeObject(pChild);
        if (pNode == nullptr)
            continue;
        pNode->ComputeSpine();
        pNode->BuildGeometry(pNode->m_auState[0]);
        pNode->ComputeChildPasses();
    }
    // Cleared after the loop, and through the recursion on each node visited.
    SetState(NS_CHILDREN_DIRTY, false);
}

// The base does no work of its own and just hands the pass down. A fully hidden generator ends the
// walk here, so the nodes below aren't reached either.
void CNode::ComputeExtraPass(int nPass)
{
    if (m_pGenerator != nullptr && m_pGenerator->IsFullyHidden())
        return;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (CNode* pNode = CNode::AsNodeObject(pChild))
            pNode->ComputeExtraPass(nPass);
    }
}

void CNode::InvalidateIfNeeded(bool bDeep)
{
    if (bDeep && WantsInvalidation())
        Invalidate();
    // The walk goes on whether or not this node was invalidated, so that each descendant decides
    // for itself.
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (CNode* pNode = CNode::AsNodeObject(pChild))
            pNode->InvalidateIfNeeded(bDeep);
    }
}

// ---- Edits of the node's own properties ----

void CNode::ApplyOwnPropertyFlags()
{
    // Applies only to nodes that carry their own properties; Update handles the stored edits
    // separately.
    if (!TestState(NS_OWN_PROPERTIES))
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    bool bRefreshLater = false;
    bool bDisplayChanged = false;
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    // Templates and edit properties are matched by index, so both must keep the same order.
    for (int i = 0; i < int(aRecords.size()); ++i)
    {
        const ZelProperty* pProperty = GetOwnEditProperty(i);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        const SPropertyTemplate& record = aRecords[std::size_t(i)];
        // The three flags are ranked and only the first match acts: a record with both the
        // property bar flag and the node flag refreshes the bar and doesn't invalidate the node.
        if (record.HasB(SPropertyTemplate::kB6RefreshPropertyBar))
        {
            if (pApp != nullptr)
                pApp->RequestPropertyBarRefresh(true, false);
        }
        else if (record.HasA(SPropertyTemplate::kA6InvalidateNode))
        {
            Invalidate();
        }
        else if (record.HasA(SPropertyTemplate::kA7InvalidateGeometry))
        {
            InvalidateGeometry();
        }
        // These two flags are gathered over all records and acted on once after the loop, so ten
        // changed properties cause one refresh.
        bRefreshLater = bRefreshLater || record.HasB(SPropertyTemplate::kB7RefreshEditor);
        bDisplayChanged = bDisplayChanged || record.HasC(SPropertyTemplate::kC3DisplayOnly);
    }
    if (bDisplayChanged && pModel != nullptr)
    {
        pModel->NoteDisplayPropertyChange();
        pModel->SetDisplayRefresh();
    }
    // The property bar is asked to refresh only for a selected node.
    if (bRefreshLater && IsSelected() && pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

// Reads the properties marked as changed into node edits, then invalidates whatever depends on
// them. The steps only collect flags while they read, so the model is told once at the end,
// however many properties changed.
void CNode::Update()
{
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    ZelDisplayObject::Update();
    SetState(NS_PARENT_GEOMETRY_CHANGED, true);

    bool bChanged = false;
    bool bInvalidateParent = false;
    bool bRebuildPropertyBar = false;

    if (m_apCommonEditProperties)
    {
        for (int nPosition = 0; nPosition < knCommonEditPropertyCount; ++nPosition)
        {
            ZelProperty* pProperty = (*m_apCommonEditProperties)[size_t(nPosition)];
            if (pProperty == nullptr || !pProperty->IsChanged())
                continue;
            if (nPosition == knAllowForcesPosition)
            {
                // Allow forces is a state bit and not an edit, so it is handled before the slot
                // lookup, which would yield -1.
                SetState(NS_ALLOW_FORCES, pProperty->GetBool());
                bChanged = true;
                continue;
            }
            const int nSlot = kanSlotOfPosition[size_t(nPosition)];
            if (nSlot < 0)
                continue;
            // The entry is created on the first change only, so an untouched property takes no
            // room in m_vecEdits.
            SNodeEdit& edit = EnsureEdit(m_vecEdits, m_anCommonEditIndex[size_t(nSlot)]);
            if (nSlot == CE_NUMBER_OF_CHILDREN)
                edit.m_value.SetInt(pProperty->GetInt());
            else
                edit.m_value.SetFloat(pProperty->GetFloat());
            bChanged = true;
            if (nSlot == CE_SIZE_SCALAR)
            {
                // Read after the edit was stored, so that the children inherit the size that
                // follows from the new value.
                const float fSize = GetSizeScalar();
                for (ZelDisplayObject* pChild : GetChildList())
                {
                    if (CNode* pNode = CNode::AsNodeObject(pChild))
                        pNode->SetInheritedSizeScalar(fSize);
                }
                Invalidate();
            }
        }
    }

    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const std::vector<SPropertyTemplate>& aTemplates = GetPropertyTemplates();
    if (TestState(NS_OWN_PROPERTIES) && m_pParameters != nullptr)
    {
        // Templates and m_pParameters run in parallel, while the property itself is found through
        // the template's position, which can be out of range for this node.
        for (size_t i = 0; i < aTemplates.size(); ++i)
        {
            const SPropertyTemplate& record = aTemplates[i];
            const int nPosition = record.m_nPropertyPosition;
            if (nPosition < 0 || nPosition >= GetPropertyCount())
                continue;
            ZelProperty* pProperty = GetProperty(nPosition);
            if (pProperty == nullptr)
                continue;
            SNodeParameter& parameter = m_pParameters[i];

            if (record.HasB(SPropertyTemplate::kB1Multi))
            {
                auto* pMulti = pProperty->IsMultiProperty() ? static_cast<ZelMultiProperty*>(pProperty) : nullptr;
                // Only a table of exactly one row is read, since the edit holds a single value for
                // it.
                if (pMulti != nullptr && pMulti->GetRowCount() == 1)
                {
                    const bool bGeometry = record.HasB(SPropertyTemplate::kB2GeometryColumn);
                    // The material sits in column 1 when column 0 holds the geometry, otherwise in
                    // column 0. The other column is then 0 for geometry, 1 for a mesh, or -1 when
                    // there is none.
                    ZelProperty* pMaterial = pMulti->GetChild(0, bGeometry ? 1 : 0);
                    if (pMaterial != nullptr && pMaterial->IsChanged())
                    {
                        EnsureEdit(m_vecEdits, parameter.m_nEditIndex).m_value.SetInt(pMaterial->GetInt());
                        bChanged = true;
                    }
                    const int nOtherColumn = bGeometry ? 0 : (record.HasE(SPropertyTemplate::kE2MeshColumn) ? 1 : -1);
                    ZelProperty* pOther = nOtherColumn >= 0 ? pMulti->GetChild(0, nOtherColumn) : nullptr;
                    if (pOther != nullptr && pOther->IsChanged())
                    {
                        // The second column isn't stored as an edit; its index goes into the
                        // custom value named by the template, converted to float.
                        SetCustomFloat(record.m_nCustomId, float(pOther->GetInt()));
                        bChanged = true;
                    }
                }
            }
            else if (pProperty->IsChanged())
            {
                if (record.HasD(SPropertyTemplate::kD7FullRecompute) && pModel != nullptr)
                    pModel->RequestFullRecompute();
                // Only noted here; the parent is invalidated after all edits are in place.
                if (record.HasE(SPropertyTemplate::kE3InvalidateParent))
                    bInvalidateParent = true;
                SNodeEdit& edit = EnsureEdit(m_vecEdits, parameter.m_nEditIndex);
                // Splines are tested first because they bring a curve along with the value,
                // whatever the template's type.
                if (pProperty->IsSplineProperty())
                {
                    StoreSplineEdit(edit, *static_cast<CSplineProperty*>(pProperty), record.m_nType == PT_INTEGER);
                }
                else if (record.m_nType == PT_REAL)
                {
                    edit.m_value.SetFloat(pProperty->GetFloat());
                }
                else if (record.m_nType == PT_INTEGER)
                {
                    // The template's type decides what is stored, the property's type how it is
                    // read: a real property behind an integer template turns 3.7 into 3.
                    if (pProperty->GetType() == PT_INTEGER)
                        edit.m_value.SetInt(pProperty->GetInt());
                    else if (pProperty->GetType() == PT_REAL)
                        edit.m_value.SetInt(std::int32_t(std::trunc(pProperty->GetFloat())));
                }
                else if (record.m_nType == PT_BOOLEAN)
                {
                    // A plain check box stores its state; the three-way choice its code.
                    if (pProperty->GetType() == PT_BOOLEAN)
                        edit.m_value.SetInt(pProperty->GetBool() ? 1 : 0);
                    else
                        edit.m_value.SetInt(pProperty->GetInt());
                }
                bChanged = true;
            }
            // Stands outside the branches above, so tables can ask for a rebuild too.
            if (record.HasC(SPropertyTemplate::kC0RebuildPropertyBar) && pProperty->IsChanged())
                bRebuildPropertyBar = true;
        }
    }

    for (SCurveParameter& parameter : m_vecForceParameters)
    {
        CSplineProperty* pProperty = parameter.m_pNodeProperty;
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        SNodeEdit& edit = EnsureEdit(m_vecEdits, parameter.m_nEditIndex);
        // Force strengths are always stored as reals. Only these edits also record an override,
        // taken from the spline's enabled choice.
        StoreSplineEdit(edit, *pProperty, false);
        edit.m_nOverride = std::int16_t(pProperty->GetEnabledCombo());
        bChanged = true;
    }

    ZelSysApp* pApp = ZelSysApp::Get();
    // The flag is tested again because it may have been raised since the start of the method; the
    // edits are then stored, but nothing is invalidated.
    if (bChanged && !TestState(NS_SUSPEND_UPDATE))
    {
        // A pending compute is cancelled before the bits change, and a new one is requested once
        // all invalidations are done.
        if (pModel != nullptr)
            pModel->CancelPendingCompute();
        Invalidate();
        if (bInvalidateParent)
        {
            if (CNode* pParent = GetParentNode())
                pParent->Invalidate();
        }
        if (IsSubdivisionParticipant())
        {
            // A participant's shape is part of a cage further up, so the nearest ancestor that
            // owns one must be rebuilt. The search stops there and leaves cages higher up alone.
            for (CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
            {
                if (pAncestor->OwnsCage())
                {
                    pAncestor->Invalidate();
                    break;
                }
            }
        }
        // A selected node's anchor handles belong to the tree window, which nothing here can reach yet.
        if (pModel != nullptr)
            pModel->SetNeedsCompute();
        if (pApp != nullptr)
            pApp->RequestRedraw();
    }
    if (bRebuildPropertyBar && pApp != nullptr)
    {
        pApp->SelectionChanged(false);
        pApp->RequestGenerationEditorRefresh(false, false);
    }
}

// Creates and fills the node's edit properties, then returns the one for the given kind. A kind
// out of range, such as -1, yields null, but the preparation has been done all the same.
ZelProperty* CNode::PrepareForEditing(int nKind)
{
    // While this bit is set, Update returns at once, so values filled in below aren't taken for
    // changes by the user. It must be cleared again before any return.
    SetState(NS_SUSPEND_UPDATE, true);
    // Nodes with their own properties skip this step and keep the ones they have.
    if (m_pParameters != nullptr && !TestState(NS_OWN_PROPERTIES))
    {
        CreateCommonEditProperties(GetPropertyTemplates());
        SyncCommonEditProperties(GetPropertyTemplates());
    }
    RefreshAssetChoices(false);
    if (m_pHandDrawn)
        CreateControlPoints();
    Refresh();
    SetState(NS_SUSPEND_UPDATE, false);

    if (nKind < 0 || nKind >= int(kanPositionOfKind.size()) || !m_apCommonEditProperties)
        return nullptr;
    // The table skips the two positions without a slot: kind 4 leads to position 5, and kind 8 to
    // position 10.
    return (*m_apCommonEditProperties)[size_t(kanPositionOfKind[size_t(nKind)])];
}

// ---- Drawing gates ----

void CNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (m_pGenerator != nullptr && m_pGenerator->IsFullyHidden())
        return;
    // A node that fails here takes its whole subtree out of the drawing, as the children are
    // reached only through the loop below.
    if (IsHiddenOrIsolated() || TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_STOPPED))
        return;
    if (m_pGenerator != nullptr && m_pGenerator->GetLevel() >= GetDisplayDepthLimit(m_pGenerator))
        return;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (CNode* pNode = CNode::AsNodeObject(pChild))
            pNode->Draw(bDrawChildren, nLevel, nMode, view);
    }
}

void CNode::DrawSkinFrames(const SSkinMesh& mesh, bool bUseAnchor, bool bIgnorePivots, float fScale) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // With an overlay batch the lines are collected there; without a model or batch they are drawn
    // directly.
    if (COverlayLineBatch* pBatch = pModel != nullptr ? pModel->GetOverlayBatch() : nullptr)
        pBatch->AddSkinFrames(mesh, bUseAnchor, bIgnorePivots, fScale);
    else
        mesh.DrawLines(bUseAnchor, nullptr, bIgnorePivots, fScale);
}

bool CNode::IsDrawable(bool bWithAncestors) const
{
    // A structure pass clears NS_HAS_SKIN, so the node isn't drawable until the bit is set again.
    if (!TestState(NS_VALID_POSITION) || !TestState(NS_HAS_SKIN) || TestState(NS_REMOVED) || TestState(NS_DELETED))
        return false;
    if (IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated()))
        return false;
    // The walk up the tree is the costly part, so it comes last and only on request.
    return !bWithAncestors || AreAncestorsVisible();
}

bool CNode::IsVisibleCandidate() const
{
    // Unlike IsPlacedAndAlive, this also asks for NS_VISIBLE.
    return TestState(NS_VALID_POSITION) && !TestState(NS_REMOVED) && !TestState(NS_DELETED) && TestState(NS_VISIBLE);
}

bool CNode::IsPlacedAndAlive() const
{
    return TestState(NS_VALID_POSITION) && !TestState(NS_REMOVED) && !TestState(NS_DELETED);
}

bool CNode::IsValid() const
{
    return TestState(NS_VALID_POSITION) && !TestState(NS_REMOVED) && !TestState(NS_DELETED);
}

bool CNode::AreAncestorsVisible() const
{
    // Tests the ancestors only, not the node itself, so a root gets true.
    for (const CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
    {
        if (!pAncestor->IsVisibleCandidate())
            return false;
    }
    return true;
}

bool CNode::IsActiveInHierarchy(bool bIgnoreGeneratorHidden) const
{
    // NS_CULLED counts for this node alone: a culled ancestor doesn't make its descendants
    // inactive, but a stopped or hidden one does.
    if (!HasValidPosition() || TestState(NS_STOPPED) || TestState(NS_CULLED) || TestState(NS_REMOVED) ||
        TestState(NS_DELETED) || IsHiddenOrIsolated())
        return false;
    if (!bIgnoreGeneratorHidden && m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated())
        return false;
    for (const CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
    {
        // A stopped extension only hands growth on; it never blocks what grows beyond it.
        if (pAncestor->TestState(NS_STOPPED) && pAncestor->TestState(NS_EXTENSION))
            continue;
        if (!pAncestor->HasValidPosition() || pAncestor->TestState(NS_REMOVED) || pAncestor->TestState(NS_DELETED) ||
            pAncestor->TestState(NS_STOPPED) || pAncestor->IsHiddenOrIsolated())
            return false;
    }
    return true;
}

bool CNode::IsAncestorSelectedForDraw() const
{
    // Hiding wins over selection, whether the node or its generator is hidden.
    if (IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated()))
        return false;
    // The base has no selection hook of the parent's and no related object.
    return IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
}
