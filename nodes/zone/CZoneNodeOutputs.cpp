/*
 * Turns a zone node's current state into render batches, a triangle count, selection lines, an
 * export batch, bounds points and edit handles. In mesh mode the zone is drawn from its first
 * mesh; otherwise an outline and a disc are drawn, and image renders leave those two out. Batch
 * submission returns early while the structure or geometry is marked dirty, so those flags must be
 * cleared first, and a state bit then keeps it from repeating. Handle updates write through the
 * list pointer that creating the handles stores.
 */
#include "nodes/zone/CZoneNode.h"

#include "framework/SBox.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SManipulatorHandleList.h"
#include "nodes/SWorldBuildingData.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace
{
// Three rotation rings followed by three offset arrows. CreateManipulators appends this many slots
// and UpdateManipulators fills them in that order, so a change here needs both loops changed too.
constexpr int knZoneHandles = 6;
constexpr std::int32_t knZoneShaderWind = 0;
constexpr std::int32_t knZoneShaderStill = 15;
constexpr std::int32_t knZoneShaderOutline = 16;
constexpr std::int32_t knZoneShaderDisc = 17;
constexpr std::int32_t knZoneBatchMesh = 14;

// With no application object the answer is false, and the zone is then treated as in ordinary
// drawing.
bool ZoneImageRender()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && (pApp->IsRenderingImage() || pApp->IsBeautyRender());
}

// The default assignment wipes whatever an earlier update left in the slot, so kind, name,
// property and frame have to be set after this call.
void ResetZoneHandle(SManipulatorHandle& handle, CNode& node, const SVector3& vecPosition)
{
    handle = SManipulatorHandle();
    handle.m_uActive = 1;
    handle.m_pNode = &node;
    handle.m_vecPosition = vecPosition;
    handle.m_fWidth = 0.0225f;
}

ZelProperty* ZoneCommonEditProperty(CNode& node, const char* szKey)
{
    return node.TestState(CNode::NS_OWN_PROPERTIES) ? node.FindProperty(QString::fromLatin1(szKey)) : nullptr;
}
} // namespace

// ---- Drawing ----

void CZoneNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // Keeps the same batches from being added twice. The early returns below do not set the bit,
    // so a call that was turned away can be repeated later.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_STRUCTURE_DIRTY) ||
        TestState(NS_GEOMETRY_DIRTY) || !TestState(NS_VALID_POSITION) || m_pGenerator == nullptr)
        return;
    const bool bIncluded = ParamBool(R_INCLUDE_IN_MODEL);
    // In an image render only a mesh zone that is included in the model passes, which keeps the
    // outline and disc out of the picture.
    if (ZoneImageRender() && (!m_bZoneMeshMode || !bIncluded))
        return;
    // The node's bucket is folded into the bucket count: bucket 7 with a count of 4 is submitted
    // only when nBucket is 3. The max avoids a division by zero; with a count of 0 the node
    // belongs to bucket 0.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1) || IsHidden() || m_pGenerator->IsHidden())
        return;
    SBox box;
    GetBoundingBox(box);
    if (m_bZoneMeshMode)
    {
        if (m_aZoneMeshes.empty() || m_aZoneMeshes.front().m_uiNumIndices == 0)
            return;
        SSkinMesh& mesh = m_aZoneMeshes.front();
        mesh.SetBounds(box);
        const std::int32_t nShader = ParamBool(R_APPLY_WIND) ? knZoneShaderWind : knZoneShaderStill;
        // A zone left out of the model is still drawn outside image renders, but with material 0
        // instead of its own.
        m_pGenerator->AddRenderBatch(nShader, nKey, knZoneBatchMesh, nRow, nBucket,
                                     std::uint32_t(bIncluded ? GetMaterialId() : 0), &mesh, 0, 0, 0);
    }
    else
    {
        m_outline.SetBounds(box);
        m_disc.SetBounds(box);
        m_pGenerator->AddRenderBatch(knZoneShaderOutline, nKey, -1, nRow, nBucket, 0, &m_outline, 0, 0, 0);
        m_pGenerator->AddRenderBatch(knZoneShaderDisc, nKey, -1, nRow, nBucket, 0, &m_disc, 0, 0, 0);
    }
    SetState(NS_BATCHES_SUBMITTED, true);
}

// Follows the image render rule of SubmitRenderBatches but ignores the dirty flags, the bucket and
// the submitted bit, and accepts a node without a generator. The pointers lead to members of this
// node, so they hold only while it lives and m_aZoneMeshes is not reallocated.
void CZoneNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || !TestState(NS_VALID_POSITION) || IsHidden() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHidden()))
        return;
    if (ZoneImageRender() && (!m_bZoneMeshMode || !ParamBool(R_INCLUDE_IN_MODEL)))
        return;
    if (m_bZoneMeshMode)
    {
        // Mesh mode ends here even without a mesh, so the outline and disc do not replace a
        // missing one.
        if (!m_aZoneMeshes.empty())
            apParts.push_back(&m_aZoneMeshes.front());
        return;
    }
    apParts.push_back(&m_outline);
    apParts.push_back(&m_disc);
}

// Reuses CollectRenderParts, so a hidden or removed zone counts 0. The outline is recognised by
// its address and skipped; outside mesh mode only the disc counts.
std::uint64_t CZoneNode::CountRenderTriangles()
{
    std::vector<SSkinMesh*> apParts;
    CollectRenderParts(apParts);
    std::uint64_t uTriangles = 0;
    for (const SSkinMesh* pPart : apParts)
        if (pPart != nullptr && pPart != &m_outline)
            uTriangles += pPart->GetTriangleCount();
    return uTriangles;
}

void CZoneNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    if (ShowsSelectionOverlay() && nLevel >= 0 && std::size_t(nLevel) < m_aZoneMeshes.size())
    {
        SBox box;
        GetBoundingBox(box);
        // The value passed to DrawLines follows the longest side of the box: sides of 2, 4 and 1
        // give 0.075 * 4 = 0.3. An invalid box leaves it at 0.
        float fExtent = 0.0f;
        if (box.IsValid())
        {
            const SVector3 vecSize = box.m_vecMax - box.m_vecMin;
            fExtent = std::max({vecSize.x, vecSize.y, vecSize.z});
        }
        m_aZoneMeshes[std::size_t(nLevel)].DrawLines(true, nullptr, false, 0.075f * fExtent);
    }
    // Does not depend on the selection overlay, but a removed or deleted node has already returned
    // and draws no children.
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// ---- Export ----

void CZoneNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    // Selecting the generator counts as selecting the zone, so an export limited to the selection
    // keeps it.
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    if ((options.m_bGroupingOnlySelected && !bSelected) || !IsActiveInHierarchy(false) ||
        !ParamBool(R_INCLUDE_IN_MODEL))
        return;
    const int nLod = options.m_nCurrentLod;
    // A zone without indices at the current level adds nothing; no other level is used in its
    // place.
    if (nLod < 0 || std::size_t(nLod) >= m_aZoneMeshes.size() || m_aZoneMeshes[std::size_t(nLod)].m_uiNumIndices == 0)
        return;
    SSkinMesh& mesh = m_aZoneMeshes[std::size_t(nLod)];
    SGeometryBatch batch;
    batch.m_nLod = nLod;
    batch.m_pNode = this;
    batch.m_pGenerator = m_pGenerator;
    batch.m_eGeometryType = SGeometryBatch::Meshes;
    batch.m_nMaterialId = GetMaterialId();
    // The batch refers to this node's mesh and, below, its lightmap parameter by pointer, so both
    // must stay in place while the batch is used.
    batch.m_pMesh = &mesh;
    batch.m_fLightmapScale = ParamFloat(R_LIGHTMAP_WEIGHT);
    batch.m_pLightmapParameter = &m_aParameters[R_LIGHTMAP_WEIGHT];
    batch.m_pLightmapCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_LIGHTMAP_WEIGHT) : nullptr;
    CNode* pParent = GetParentNode();
    // The id is stored in the mesh itself and has to be set before the batch is handed over. A
    // zone without a parent gets 0.
    mesh.SetVertexId(pParent != nullptr ? std::int32_t(pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId)) : 0);
    geometry.AddBatch(batch);
}

void CZoneNode::CollectWorldBuildingData(SWorldBuildingData& data, std::int32_t nNameSource, const QString& strFolder)
{
    SBox box;
    GetBoundingBox(box);
    if (!IsHidden() && (m_pGenerator == nullptr || !m_pGenerator->IsHidden()) && TestState(NS_VALID_POSITION) &&
        box.IsValid())
    {
        data.m_box.AddPoint(box.m_vecMin);
        data.m_box.AddPoint(box.m_vecMax);
    }
    // Runs for hidden and unplaced zones as well; only the box points above are conditional.
    CNode::CollectWorldBuildingData(data, nNameSource, strFolder);
}

// ---- Handles ----

void CZoneNode::CreateManipulators(SManipulatorHandleList& handles)
{
    CNode::CreateManipulators(handles);
    handles.m_aHandles.resize(handles.m_aHandles.size() + std::size_t(knZoneHandles));
    // The list is kept by pointer, not copied, so later updates refill the same slots. It must
    // outlive those updates.
    m_pHandles = &handles;
    UpdateManipulators();
}

// Rewrites the slots from m_nManipulatorHandles on, rings at +0 to +2 and arrows at +3 to +5; with
// a start of 10 the Z arrow lands in slot 15. Without a stored list it does nothing.
void CZoneNode::UpdateManipulators()
{
    if (m_pHandles == nullptr)
        return;
    SManipulatorHandleList& handles = *m_pHandles;
    const int i0 = m_nManipulatorHandles;
    const int n = handles.GetCount();
    if (i0 < 0 || i0 >= n)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                                i0, n);
        return;
    }
    // The frame the parent gives at the node's edited place, else the zone frame.
    SMatrix3x3 matFrame = m_matStartFrame;
    CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->GetSizeMeasure() > 0.0f)
    {
        SVector3 vecPosition;
        SMatrix3x3 matQuery;
        SMatrix3x3 matCopy;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        // Only matQuery is used from the answer. The returned position is dropped, because the
        // handles are placed around m_vecStartPosition.
        if (pParent->GetAttachmentFrame(GetStartPercent(), GetAngleAlong(), m_nAnchorIndex, vecPosition, matQuery,
                                        matCopy, fValue, fRadius, nullptr, m_uiSeedId, m_pGenerator, true))
            matFrame = matQuery;
    }
    const SVector3& p = m_vecStartPosition;

    struct SRing
    {
        const char* m_szName;
        int m_nRecord;
        float m_fDrag;
    };
    const SRing aRings[3] = {
        {"Out rotation", R_OUT_ROTATION, 500.0f}, {"Right rotation", R_RIGHT_ROTATION, -500.0f}, {"Up rotation", R_UP_ROTATION, 500.0f}};
    for (int a = 0; a < 3; ++a)
    {
        const int nIndex = i0 + a;
        // A list that ends too early stops the whole update with a warning, and the remaining
        // slots keep their old content.
        if (nIndex >= n)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), nIndex);
            return;
        }
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
        ResetZoneHandle(handle, *this, p);
        handle.m_nKind = SManipulatorHandle::knKindNode;
        handle.m_strName = QString::fromLatin1(aRings[a].m_szName);
        handle.m_nTarget = aRings[a].m_nRecord;
        handle.m_pProperty = GetOwnEditProperty(aRings[a].m_nRecord);
        handle.m_matFrame = matFrame;
        // Each ring turns its own copy of the frame. Rotations do not commute, so the Y turn of
        // the third ring must stay before its X turn, and the shared turn by 45 comes last.
        if (a == 0)
        {
            handle.m_matFrame.RotateZ(-90.0f);
        }
        else if (a == 1)
        {
            handle.m_matFrame.RotateY(-90.0f);
        }
        else
        {
            handle.m_matFrame.RotateY(-90.0f);
            handle.m_matFrame.RotateX(-90.0f);
        }
        handle.m_matFrame.RotateX(45.0f);
        handle.m_fSize = 1.5f;
        handle.m_afArcRadii[0] = 0.75f;
        handle.m_afArcRadii[1] = 1.0875f;
        handle.m_nArcSegments = 69;
        handle.m_afArcAngles[0] = -0.6108652f;
        handle.m_afArcAngles[1] = 0.6108652f;
        handle.m_afDragFactors[0] = aRings[a].m_fDrag;
        handle.m_afDragFactors[1] = aRings[a].m_fDrag;
    }
    const char* aszArrows[3][2] = {{"X offset", "Common:X"}, {"Y offset", "Common:Y"}, {"Z offset", "Common:Z"}};
    for (int k = 0; k < 3; ++k)
    {
        const int nIndex = i0 + 3 + k;
        if (nIndex >= n)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), nIndex);
            return;
        }
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
        const SVector3 vecAxis = matFrame.GetRow(k);
        // With the node at the origin and an axis of (1, 0, 0), the arrow runs from x = 1.5 to x =
        // 3.0.
        ResetZoneHandle(handle, *this, p + vecAxis * 1.5f);
        handle.m_nKind = SManipulatorHandle::knKindForceMarker;
        handle.m_strName = QString::fromLatin1(aszArrows[k][0]);
        // The arrows find their property by key and get null when the node has no properties of
        // its own; the rings ask by record number instead.
        handle.m_pProperty = ZoneCommonEditProperty(*this, aszArrows[k][1]);
        handle.m_matFrame = matFrame;
        handle.m_vecSecondPoint = p + vecAxis * 3.0f;
        handle.m_fSize = 0.375f;
        handle.m_afDragFactors[0] = 15.0f;
        handle.m_afDragFactors[1] = 500.0f;
    }
}
