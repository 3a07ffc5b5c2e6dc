/*
 * Gives a knot node its four outward faces: render batches for the generator, selection overlay
 * lines, export batches and interactive handles. Batches and export take the same route: find the
 * level, stop if it is absent or collapsed, then hand over for each part either its tiles or its
 * single mesh with the matching material. The handles live in a list shared with other nodes;
 * creation reserves slots and keeps a pointer to the list, and each update rewrites the same slots
 * from the start frame, top point and handle radius. An update therefore needs a current placement
 * and a list that still exists.
 */
#include "nodes/knot/CKnotNode.h"

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SManipulatorHandleList.h"

#include <QString>

#include <algorithm>
#include <cfloat>
#include <iterator>

namespace
{
// The draw-flag bit under which selected nodes draw their vertex frames.
constexpr std::uint32_t kuDrawKnotFrames = 0x100;
// Passed as the batch class for the lip and inner parts, and also for core tiles; only an untiled
// core uses the class below.
constexpr std::int32_t knKnotSurfaceClass = 0;
constexpr std::int32_t knKnotCoreClass = 4;
// Five arcs from the table plus the "Position" and "Rotation" handles. The reserved slots and the
// offsets used when filling them must agree with this total.
constexpr int knKnotHandles = 7;
// Degrees to radians: a 16 degree half span becomes about 0.279.
constexpr float kfKnotHandleRadians = 0.017453292f;
constexpr float kfKnotPickWidth = 0.015f;

// One arc handle of the knot, by the edit it drives.
struct SKnotArcHandle
{
    const char* m_szLabel;
    // Index of the setting the handle edits, used both to look up its property and as the handle's
    // target.
    int m_nRecord;
    // Turns of the start frame about Z, then X (degrees); the first three start from the frame
    // turned a quarter about Z, "Outer offset" from the plain start frame.
    float m_fTurnZ;
    // Both X turns are applied after the Z turn, in this order, because rotations about different
    // axes do not commute.
    float m_fTurnX1;
    float m_fTurnX2;
    // With a handle radius of 2, a band of 0 to 0.45 gives an arc from 2 to 2.45.
    float m_afBand[2]; // added to the handle radius
    float m_fHalfSpan; // degrees
    int m_nSegments;
    float m_afDrag[2];
    std::uint8_t m_uFirstOption;
};

// The row index is the slot offset, so the order here fixes which slot each edit occupies. "Outer
// size", "Inner size %" and "Core size %" are turned 90, 210 and 330 degrees about X, which spaces
// them 120 degrees apart. "Outer rotation" shares its turns with "Outer size" and stays clear of
// it through its band, which starts at 1.05 where the other ends at 0.45. A sixth row would run
// into the slot used by "Position".
const SKnotArcHandle kaKnotArcHandles[] = {
    {"Outer size", CKnotNode::R_OUTER_SIZE, 90.0f, 90.0f, 0.0f, {0.0f, 0.45f}, 16.0f, 31, {500.0f, 250.0f}, 1},
    {"Outer rotation", CKnotNode::R_OUTER_ROTATION, 90.0f, 90.0f, 0.0f, {1.05f, 1.5f}, 30.0f, 59, {500.0f, 250.0f}, 0},
    {"Outer offset", CKnotNode::R_OUTER_OFFSET, 0.0f, -90.0f, 90.0f, {0.0f, 0.45f}, 12.0f, 23, {500.0f, 100.0f}, 1},
    {"Inner size %", CKnotNode::R_INNER_SIZE, 90.0f, 210.0f, 0.0f, {0.0f, 0.45f}, 16.0f, 31, {500.0f, 250.0f}, 1},
    {"Core size %", CKnotNode::R_CORE_SIZE, 90.0f, 330.0f, 0.0f, {0.0f, 0.45f}, 16.0f, 31, {500.0f, 250.0f}, 1},
};

// Clears what a previous owner of the handle may have left: the list is reused between nodes.
void ResetKnotHandle(SManipulatorHandle& handle, CNode& node, const SVector3& vecCentre)
{
    handle.m_uActive = 1;
    std::fill(std::begin(handle.m_auFlags), std::end(handle.m_auFlags), std::uint8_t(0));
    handle.m_uMeasure = 0;
    handle.m_uDragReference = 0;
    handle.m_uDimmed = 0;
    handle.m_uReadOnly = 0;
    // Both targets start at -1, meaning none; the arc handles then set the first one, while
    // "Position" and "Rotation" leave both unset.
    handle.m_nSecondTarget = -1;
    handle.m_nTarget = -1;
    handle.m_pNode = &node;
    handle.m_vecPosition = vecCentre;
    handle.m_fWidth = kfKnotPickWidth;
    handle.m_fSize = 1.0f;
}

// Returns null for a node that does not own its properties, so its handle is still laid out but
// has no property attached.
ZelProperty* KnotCommonEditProperty(CNode& node, const char* szKey)
{
    return node.TestState(CNode::NS_OWN_PROPERTIES) ? node.FindProperty(QString::fromLatin1(szKey)) : nullptr;
}
} // namespace

// ---- Drawing ----

void CKnotNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // Once a submission has completed, later calls do nothing until the state is cleared or the
    // caller forces them.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    // Dirty nodes are refused because their meshes may no longer match the settings. These early
    // exits leave the submitted state untouched, so a later call can still succeed.
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_STRUCTURE_DIRTY) ||
        TestState(NS_GEOMETRY_DIRTY) || !TestState(NS_VISIBLE))
        return;
    // The node belongs to one bucket: a random bucket of 7 with 4 buckets lands in bucket 3.
    // Raising the count to at least 1 avoids a division by zero and puts every node in bucket 0
    // when no buckets are given.
    if (m_pGenerator == nullptr || nBucket != m_nRandomBucket % std::max(nBucketCount, 1) || IsHiddenOrIsolated() ||
        m_pGenerator->IsHiddenOrIsolated())
        return;
    SKnotGeometry* pLevel = GetLevel(nRow);
    if (pLevel == nullptr || pLevel->m_bCollapsed)
        return;
    SBox box;
    GetBoundingBox(box);
    // Each mesh gets the box of the whole node rather than its own, so the tiles of one knot share
    // the same bounds. The batch receives the mesh's address, so the level must keep that mesh
    // alive while the batch is in use.
    auto submit = [&](SSkinMesh& skin, std::int32_t nClass, std::int32_t nFlag, std::int32_t nMaterial) {
        skin.SetBounds(box);
        m_pGenerator->AddRenderBatch(nClass, nKey, nFlag, nRow, nBucket, std::uint32_t(nMaterial), &skin, 0, 0, 0);
    };
    if (pLevel->HasLipTiles())
    {
        // Lip tiles and their records run in parallel: tile i takes its material from record i, so
        // both lists must keep the same length and order.
        for (std::size_t i = 0; i < pLevel->m_pLipTiles->size(); ++i)
            submit(*(*pLevel->m_pLipTiles)[i], knKnotSurfaceClass, 0, (*pLevel->m_pLipTileRecords)[i].m_nMaterial);
    }
    else if (pLevel->m_aSkins[PART_OUTER].m_uiNumIndices > 0)
    {
        submit(pLevel->m_aSkins[PART_OUTER], knKnotSurfaceClass, 0, m_anMaterials[PART_OUTER]);
    }
    if (pLevel->HasInnerTiles())
    {
        for (std::unique_ptr<SSkinMesh>& pTile : *pLevel->m_pInnerTiles)
            submit(*pTile, knKnotSurfaceClass, 0, m_anMaterials[PART_INNER]);
    }
    else if (pLevel->m_aSkins[PART_INNER].m_uiNumIndices > 0)
    {
        submit(pLevel->m_aSkins[PART_INNER], knKnotSurfaceClass, 0, m_anMaterials[PART_INNER]);
    }
    // The core carries flag 1 in both forms, but its tiles go out in the surface class and the
    // untiled mesh in the core class.
    if (pLevel->HasCoreTiles())
    {
        for (std::unique_ptr<SSkinMesh>& pTile : *pLevel->m_pCoreTiles)
            submit(*pTile, knKnotSurfaceClass, 1, m_anMaterials[PART_CORE]);
    }
    else if (pLevel->m_aSkins[PART_CORE].m_uiNumIndices > 0)
    {
        submit(pLevel->m_aSkins[PART_CORE], knKnotCoreClass, 1, m_anMaterials[PART_CORE]);
    }
    // Set even when no part had indices, so an empty knot is not examined again on each unforced
    // call.
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CKnotNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED))
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const SKnotGeometry* pLevel = GetLevel(nLevel);
    if (ShowsSelectionOverlay() && pModel != nullptr && pLevel != nullptr &&
        (pModel->GetDrawFlags() & kuDrawKnotFrames) != 0)
    {
        // Frames scaled to the lip's size; an empty lip draws them at no length.
        const SBox& box = pLevel->m_aSkins[PART_OUTER].m_cBounds;
        // Stays zero unless the box is usable. Limits still at plus or minus FLT_MAX mark a box no
        // vertex has expanded, and subtracting those would overflow. For extents of 0.4, 0.3 and
        // 0.1 the size is 0.4 and the frame lines are drawn 0.04 long.
        float w = 0.0f;
        if (box.m_vecMin.x != FLT_MAX && box.m_vecMin.y != FLT_MAX && box.m_vecMin.z != FLT_MAX &&
            box.m_vecMax.x != -FLT_MAX && box.m_vecMax.y != -FLT_MAX && box.m_vecMax.z != -FLT_MAX &&
            box.m_vecMin.x <= box.m_vecMax.x && box.m_vecMin.y <= box.m_vecMax.y && box.m_vecMin.z <= box.m_vecMax.z)
        {
            const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
            w = std::max({vecExtent.x, vecExtent.y, vecExtent.z});
        }
        for (const int nPart : {int(PART_INNER), int(PART_OUTER), int(PART_CORE)})
            pLevel->m_aSkins[std::size_t(nPart)].DrawLines(false, nullptr, false, 0.1f * w);
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// ---- Export ----

void CKnotNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    CGenerator* pGenerator = GetGenerator();
    // Selecting the generator counts as selecting its knots, so an export limited to the selection
    // keeps them.
    const bool bSelected = IsSelected() || (pGenerator != nullptr && pGenerator->IsSelected());
    if ((options.m_bGroupingOnlySelected && !bSelected) || !IsActiveInHierarchy(false))
        return;
    const int nLevel = options.m_nCurrentLod;
    SKnotGeometry* pLevel = GetLevel(nLevel);
    // A collapsed level has nothing of its own to export, its tiles included.
    if (pLevel == nullptr || pLevel->m_bCollapsed)
        return;
    CNode* pParent = GetParentNode();
    // The bone comes from the parent at the knot's position along it; without a parent the
    // vertices are assigned bone 0.
    const std::uint32_t uiBone = pParent != nullptr ? pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId) : 0;

    // One batch serves all parts. The level, node and generator are set once here, and the lambda
    // must overwrite every field that varies by part before each hand-over, or values from the
    // previous part would carry over.
    SGeometryBatch batch;
    batch.m_nLod = nLevel;
    batch.m_pNode = this;
    batch.m_pGenerator = pGenerator;
    auto add = [&](SSkinMesh& skin, int nPart, int nType, std::int32_t nMaterial) {
        // Skips empty meshes, which lets the untiled branches below pass their mesh without
        // testing it first.
        if (skin.m_uiNumIndices == 0)
            return;
        // Indexed by part, so the entries must follow the order of the part constants. The same
        // record supplies the scale, the parameter and the generator's curve.
        const int anWeights[PART_COUNT] = {R_LIGHTMAP_OUTER_WEIGHT, R_LIGHTMAP_INNER_WEIGHT, R_LIGHTMAP_CORE_WEIGHT};
        const int nRecord = anWeights[nPart];
        batch.m_fLightmapScale = GetFloatSetting(nRecord);
        batch.m_pLightmapParameter = &m_aParameters[std::size_t(nRecord)];
        batch.m_pLightmapCurve = pGenerator != nullptr ? pGenerator->GetPropertyCurve(nRecord) : nullptr;
        batch.m_eGeometryType = nType;
        batch.m_nPartIndex = nPart;
        batch.m_nMaterialId = nMaterial;
        batch.m_pMesh = &skin;
        // The bone is written into the mesh before the sink sees it.
        skin.SetVertexId(std::int32_t(uiBone));
        geometry.AddBatch(batch);
    };
    if (pLevel->HasLipTiles())
    {
        for (std::size_t i = 0; i < pLevel->m_pLipTiles->size(); ++i)
            add(*(*pLevel->m_pLipTiles)[i], PART_OUTER, SGeometryBatch::Branches,
                (*pLevel->m_pLipTileRecords)[i].m_nMaterial);
    }
    else
    {
        add(pLevel->m_aSkins[PART_OUTER], PART_OUTER, SGeometryBatch::Branches, m_anMaterials[PART_OUTER]);
    }
    if (pLevel->HasInnerTiles())
    {
        for (std::unique_ptr<SSkinMesh>& pTile : *pLevel->m_pInnerTiles)
            add(*pTile, PART_INNER, SGeometryBatch::Branches, m_anMaterials[PART_INNER]);
    }
    else
    {
        add(pLevel->m_aSkins[PART_INNER], PART_INNER, SGeometryBatch::Branches, m_anMaterials[PART_INNER]);
    }
    if (pLevel->HasCoreTiles())
    {
        for (std::unique_ptr<SSkinMesh>& pTile : *pLevel->m_pCoreTiles)
            add(*pTile, PART_CORE, SGeometryBatch::Caps, m_anMaterials[PART_CORE]);
    }
    else
    {
        add(pLevel->m_aSkins[PART_CORE], PART_CORE, SGeometryBatch::Caps, m_anMaterials[PART_CORE]);
    }
}

// ---- Handles ----

void CKnotNode::CreateManipulators(SManipulatorHandleList& handles)
{
    CNode::CreateManipulators(handles);
    // Appends the knot's slots after whatever the list holds once the base class has run.
    handles.m_aHandles.resize(handles.m_aHandles.size() + std::size_t(knKnotHandles));
    // Kept, not owned: UpdateManipulators writes through this pointer later, so the list must
    // outlive its use here.
    m_pHandles = &handles;
    SetManipulators(handles);
}

void CKnotNode::UpdateManipulators()
{
    if (m_pHandles != nullptr)
        SetManipulators(*m_pHandles);
}

void CKnotNode::SetManipulators(SManipulatorHandleList& handles)
{
    CNode* pSource = GetSurfaceSource();
    const int i0 = m_nManipulatorHandles;
    const int n = handles.GetCount();
    // Without a surface source there is no frame to place handles on, and a first slot outside the
    // list means none were reserved; existing handles are left alone.
    if (pSource == nullptr || i0 < 0 || i0 >= n)
        return;
    const float h = m_fHandleRadius;
    const SVector3& c = m_vecTopPoint;
    const SMatrix3x3& S = m_matStartFrame;

    for (int a = 0; a < int(std::size(kaKnotArcHandles)); ++a)
    {
        const int nIndex = i0 + a;
        if (nIndex >= n)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n", nIndex,
                                    n);
            return;
        }
        const SKnotArcHandle& arc = kaKnotArcHandles[a];
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
        ResetKnotHandle(handle, *this, c);
        handle.m_nKind = SManipulatorHandle::knKindNode;
        handle.m_strName = QString::fromLatin1(arc.m_szLabel);
        handle.m_pProperty = GetOwnEditProperty(arc.m_nRecord);
        handle.m_nTarget = arc.m_nRecord;
        // Each arc starts again from the start frame, so turns do not accumulate from one handle
        // to the next.
        handle.m_matFrame = S;
        if (arc.m_fTurnZ != 0.0f)
            handle.m_matFrame.RotateZ(arc.m_fTurnZ);
        handle.m_matFrame.RotateX(arc.m_fTurnX1);
        if (arc.m_fTurnX2 != 0.0f)
            handle.m_matFrame.RotateX(arc.m_fTurnX2);
        handle.m_afArcRadii[0] = h + arc.m_afBand[0];
        handle.m_afArcRadii[1] = h + arc.m_afBand[1];
        // The arc is symmetric about the handle frame's zero angle.
        handle.m_afArcAngles[0] = -arc.m_fHalfSpan * kfKnotHandleRadians;
        handle.m_afArcAngles[1] = arc.m_fHalfSpan * kfKnotHandleRadians;
        handle.m_nArcSegments = arc.m_nSegments;
        handle.m_afDragFactors[0] = arc.m_afDrag[0];
        handle.m_afDragFactors[1] = arc.m_afDrag[1];
        handle.m_auFlags[0] = arc.m_uFirstOption;
    }

    for (int k = 0; k < 2; ++k)
    {
        // Slots 5 and 6 follow the five arcs.
        const int nIndex = i0 + 5 + k;
        if (nIndex >= n)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), nIndex);
            return;
        }
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
        ResetKnotHandle(handle, *this, c);
        if (k == 0)
        {
            handle.m_nKind = SManipulatorHandle::knKindForceMarker;
            handle.m_strName = QStringLiteral("Position");
            handle.m_pProperty = KnotCommonEditProperty(*this, "Common:Position");
            handle.m_matFrame = S;
            handle.m_fSize = 0.35f;
            // The drag factor grows with the parent's length: a length of 10 gives 300.
            handle.m_afDragFactors[0] = 30.0f * pSource->GetLength();
            handle.m_afDragFactors[1] = 10000.0f;
            handle.m_vecSecondPoint = c + S.GetRow(2) * 1.5f;
        }
        else
        {
            handle.m_nKind = SManipulatorHandle::knKindNode;
            handle.m_strName = QStringLiteral("Rotation");
            handle.m_pProperty = KnotCommonEditProperty(*this, "Common:Rotation");
            handle.m_matFrame = S;
            handle.m_matFrame.RotateY(90.0f);
            // A radius of 2 gives an arc from 0.3 to 0.65, inside the bands of the other arcs.
            handle.m_afArcRadii[0] = 0.15f * h;
            handle.m_afArcRadii[1] = 0.15f * h + 0.35f;
            handle.m_afArcAngles[0] = -45.0f * kfKnotHandleRadians;
            handle.m_afArcAngles[1] = 45.0f * kfKnotHandleRadians;
            handle.m_nArcSegments = 32;
            handle.m_afDragFactors[0] = -500.0f;
            handle.m_afDragFactors[1] = -5000.0f;
            handle.m_vecSecondPoint = c + S.GetRow(2);
        }
    }
}
