/*
 * Hands a fin's finished geometry and placement to collision clustering, batched rendering,
 * overlays, export and the editing handles. The render and export paths first turn away fins that
 * are not to be shown or have no geometry, then pass on a pointer to the node's own mesh rather
 * than a copy. The handle methods share one list: creating the handles adds slots and remembers
 * the list, and later updates rewrite the same slots in place.
 */
#include "nodes/fin/CFinNode.h"

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/LeafExport.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SLeafCluster.h"
#include "nodes/SManipulatorHandleList.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{
constexpr std::uint32_t kuFinDrawNormals = 0x100;
// The fin's batches go to the render map and the export as blade-like geometry.
constexpr std::int32_t knFinShaderClass = 6;
// Five arcs from kaFinArcs plus Position and Rotation. CreateManipulators() grows the list by this
// count, so an added handle needs it raised too.
constexpr int knFinHandleCount = 7;

// The largest side of the box; 0 for an empty box.
float FinLargestSide(const SBox& box)
{
    if (!box.IsValid())
        return 0.0f;
    const SVector3 vecSize = box.m_vecMax - box.m_vecMin;
    return std::max({vecSize.x, vecSize.y, vecSize.z});
}

// A row's place in kaFinArcs is its offset from the node's first handle, so reordering rows moves
// handles between slots. The turns are applied on top of the chosen frame in the order Z, X, Y.
struct SFinArc
{
    const char* m_szLabel;
    int m_nRecord;
    int m_nFrame; // 0 the start frame, 1 and 2 the turned ones
    float m_afTurns[3]; // about Z, X and Y, degrees
    float m_afRadii[2];
    float m_fHalfSpan; // radians
    std::int32_t m_nSegments;
    float m_afScales[2];
    std::uint8_t m_uFirstOption;
};

// A half span of 0.6108652 is 35 degrees, so those arcs cover 70 degrees in 69 segments;
// 0.10471976 is 6 degrees, giving 12 degrees in 11. Arcs with equal radii use different frames,
// which keeps them apart.
const SFinArc kaFinArcs[5] = {
    {"Start angle", CFinNode::R_ORIENTATION_START_ANGLE, 1, {0, 0, 90}, {1.6f, 2.2f}, 0.6108652f, 69, {500, 500}, 0},
    {"Roll", CFinNode::R_ORIENTATION_ROLL, 2, {0, 45, 0}, {1.6f, 2.2f}, 0.6108652f, 69, {-500, 500}, 0},
    {"Size", CFinNode::R_FINS_SIZE, 0, {0, 0, 0}, {2.38f, 2.74f}, 0.10471976f, 11, {100, 100}, 1},
    {"Fold", CFinNode::R_DEFORMATION_FOLD, 2, {0, 45, 0}, {2.38f, 2.74f}, 0.10471976f, 11, {-500, -500}, 1},
    {"Curl", CFinNode::R_DEFORMATION_CURL, 2, {0, 65, 0}, {2.92f, 3.28f}, 0.10471976f, 11, {-500, -500}, 1},
};

// The handle list is reused between nodes: a handle starts from nothing of the last owner's.
SManipulatorHandle& FinResetHandle(SManipulatorHandleList& handles, int nIndex, CNode& node)
{
    // The index is not checked here; callers compare it with the list's count first.
    SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
    handle = SManipulatorHandle();
    handle.m_pNode = &node;
    handle.m_uActive = 1;
    return handle;
}

// The node's common edit property of key; null until the node is prepared for editing.
ZelProperty* FinCommonEditProperty(CNode& node, const char* szKey)
{
    return node.TestState(CNode::NS_OWN_PROPERTIES) ? node.FindProperty(QString::fromLatin1(szKey)) : nullptr;
}
} // namespace

// ---- Collision ----

bool CFinNode::IsAffectedByCollisions() const
{
    // Just these two style values answer yes, so a new style counts as unaffected until it is
    // added here.
    const std::int32_t nStyle = ParamEnum(R_COLLISION_STYLE);
    return nStyle == 0 || nStyle == knCollisionIgnoreSiblings;
}

void CFinNode::GetCollisionSphere(SVector3& vecCentre, float& fRadius, bool /*bFirst*/, bool /*bSecond*/)
{
    SBox box;
    GetBoundingBox(box);
    vecCentre = box.IsValid() ? (box.m_vecMin + box.m_vecMax) * 0.5f : m_vecStartPosition;
    // Half the longest side, not half the diagonal: a box of 4 by 2 by 1 gives 2, and its corners
    // reach a little beyond the sphere. An empty box gives radius 0 at the start position.
    fRadius = 0.5f * FinLargestSide(box);
}

void CFinNode::CollectInstances(LeafInstanceMap& mapInstances)
{
    SVector3 vecCentre;
    float fRadius = 0.0f;
    GetCollisionSphere(vecCentre, fRadius, false, false);
    CollectLeafInstance(*this, vecCentre, fRadius, ParamInt(R_FINS_TYPE), mapInstances);
}

void CFinNode::AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore)
{
    if (!IsShownForLeafClusters(*this) || m_FullGeometry.IsEmpty())
        return;
    SSingleLeafCollision settings;
    settings.m_nStyle = ParamEnum(R_COLLISION_STYLE);
    settings.m_fWeight = ParamFloat(R_COLLISION_WEIGHT);
    if (settings.m_nStyle == knCollisionNothing)
        return;
    SLeafClusterMember member;
    if (!MakeSingleLeafMember(*this, m_FullGeometry.m_main, settings, bRestore, member))
        return;
    // The box has to be fitted before the next step, which takes the threshold as a share of its
    // largest edge: 0.1 on an edge of 5 gives 0.5.
    FitLeafClusterBox(member);
    member.m_fEdgeThreshold = ParamFloat(R_COLLISION_PIVOT_THRESHOLD) * LargestBoxEdge(member);
    // Fins whose parents yield the same key gather in one cluster, which the map creates on first
    // use.
    clusters[LeafClusterKey(GetParentNode())].AddMember(member, 0, 0);
}

void CFinNode::RemoveCollisionMember(int /*nCount*/, int /*nIndex*/, bool /*bFlag*/)
{
    MarkCollided();
    ClearMeshVertexAttributes();
}

void CFinNode::ClearMeshVertexAttributes()
{
    m_FullGeometry.m_main.ClearVertexAttributes();
    CNode::ClearMeshVertexAttributes();
}

// ---- Render batches and drawing ----

void CFinNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // One flag serves the whole node, not each level: after level 0 has gone out, level 1 passes
    // only with bForce or once the flag is cleared.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (IsRemoved() || TestState(NS_DELETED) || TestState(NS_STRUCTURE_DIRTY) || TestState(NS_GEOMETRY_DIRTY) ||
        !TestState(NS_VISIBLE) || IsCulled())
        return;
    // Spreads nodes over the buckets: a random bucket of 7 with 4 buckets belongs to bucket 3. The
    // max() keeps a count of 0 from becoming a division by zero.
    if (m_nRandomBucket % std::max(nBucketCount, 1) != nBucket || IsHiddenOrIsolated() || m_pGenerator == nullptr ||
        m_pGenerator->IsHiddenOrIsolated())
        return;
    SLodSkinPair* pLevel = GetLodLevel(nRow);
    if (pLevel == nullptr || pLevel->IsEmpty())
        return;
    SBox box;
    GetBoundingBox(box);
    pLevel->m_main.SetBounds(box);
    m_pGenerator->AddRenderBatch(knFinShaderClass, nKey, R_FINS_TYPE, nRow, nBucket, std::uint32_t(m_nMaterialId),
                                 &pLevel->m_main, 0, 0, 0);
    // Set only once a batch went out, so a fin turned away above can still be submitted by a later
    // call.
    SetState(NS_BATCHES_SUBMITTED, true);
}

// Offers the full geometry alone and, unlike SubmitRenderBatches(), does not look at the dirty or
// visible states. The pointer is good only while the node lives.
void CFinNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (IsCulled() || IsRemoved() || TestState(NS_DELETED) || IsHiddenOrIsolated() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated()))
        return;
    if (!m_FullGeometry.IsEmpty() && m_FullGeometry.m_main.m_uiNumVertices > 0)
        apParts.push_back(&m_FullGeometry.m_main);
}

// The early return for a removed, deleted or culled fin also skips the base call that draws its
// children. The fin itself contributes just its skin frames, drawn at a tenth of the box's largest
// side: 0.2 for a side of 2.
void CFinNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (IsRemoved() || TestState(NS_DELETED) || IsCulled())
        return;
    const CTreeModel* pModel = FinModel();
    if (ShowsSelectionOverlay() && pModel != nullptr && (pModel->GetDrawFlags() & kuFinDrawNormals) != 0)
    {
        // A level not built yet counts as collapsed.
        const SLodSkinPair* pLevel = GetLodLevel(nLevel);
        if (pLevel != nullptr && !pLevel->IsEmpty())
        {
            SBox box;
            GetBoundingBox(box);
            DrawSkinFrames(pLevel->m_main, false, true, 0.1f * FinLargestSide(box));
        }
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CFinNode::DrawLodPoints(int nLevel)
{
    const SLodSkinPair* pLevel = GetLodLevel(nLevel);
    if (pLevel == nullptr)
        return;
    // Needs a current GL context, since the point size is set on it directly.
    glPointSize(10.0f);
    pLevel->m_main.DrawPoints();
}

// ---- Export ----

void CFinNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    if (!IsLeafInExportGrouping(*this, options))
        return;
    SLodSkinPair* pLevel = GetLodLevel(options.m_nCurrentLod);
    if (pLevel == nullptr || pLevel->IsEmpty() || pLevel->m_main.m_uiNumVertices == 0)
        return;
    // The batch takes this parameter's address besides its value, so it must not be used after the
    // node is gone.
    SNodeParameter& lightmap = m_aFinParameters[R_LIGHTMAP_WEIGHT];
    SGeometryBatch batch;
    batch.m_nLod = options.m_nCurrentLod;
    batch.m_pNode = this;
    batch.m_pGenerator = m_pGenerator;
    batch.m_fLightmapScale = lightmap.GetFloat(m_vecEdits);
    batch.m_pLightmapParameter = &lightmap;
    batch.m_pLightmapCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_LIGHTMAP_WEIGHT) : nullptr;
    batch.m_eGeometryType = SGeometryBatch::Fronds;
    batch.m_nPartIndex = 0;
    batch.m_nMaterialId = m_nMaterialId;
    batch.m_nMeshAssetId = m_nMeshId;
    batch.m_nMeshLod = pLevel->m_nLodValue;

    CNode* pParent = GetParentNode();
    const std::uint32_t uiBone = pParent != nullptr ? pParent->GetChildBoneId(GetStartPercent(), m_uiSeedId) : 0u;
    // The bone is written into the mesh itself, so it is set before the batch is added. The parent
    // picks it from the fin's start percent and seed; without a parent it is 0.
    pLevel->m_main.SetVertexId(std::int32_t(uiBone));
    batch.m_pMesh = &pLevel->m_main;
    geometry.AddBatch(batch);
}

// ---- Handles ----

void CFinNode::CreateManipulators(SManipulatorHandleList& handles)
{
    // The base class goes first, and the fin's slots are appended after whatever it adds. The list
    // is then kept by raw pointer for UpdateManipulators(), so it has to stay alive as long as
    // updates can come.
    CNode::CreateManipulators(handles);
    handles.m_aHandles.resize(handles.m_aHandles.size() + knFinHandleCount);
    m_pHandles = &handles;
    PlaceManipulators(handles);
}

void CFinNode::UpdateManipulators()
{
    if (m_pHandles != nullptr)
        PlaceManipulators(*m_pHandles);
}

void CFinNode::PlaceManipulators(SManipulatorHandleList& handles)
{
    const SMatrix3x3 S = m_matStartFrame;
    SMatrix3x3 aFrames[3] = {S, S, S};
    aFrames[1].RotateY(90.0f);
    // The order counts, as turning about X and then Y differs from Y and then X.
    aFrames[2].RotateX(90.0f);
    aFrames[2].RotateY(90.0f);

    // "None" (-1) places nothing.
    const int i = m_nManipulatorHandles;
    const int n = handles.GetCount();
    if (i < 0 || i >= n)
        return;
    for (int a = 0; a < int(std::size(kaFinArcs)); ++a)
    {
        // Placement stops at the first slot that does not fit and keeps what is already written: a
        // first handle of 10 in a list of 14 places four arcs, warns, and leaves out Position and
        // Rotation as well.
        if (i + a >= n)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n", i + a,
                                    n);
            return;
        }
        const SFinArc& arc = kaFinArcs[a];
        SManipulatorHandle& handle = FinResetHandle(handles, i + a, *this);
        handle.m_nKind = SManipulatorHandle::knKindNode;
        handle.m_strName = QString::fromLatin1(arc.m_szLabel);
        handle.m_pProperty = GetOwnEditProperty(arc.m_nRecord);
        handle.m_nTarget = arc.m_nRecord;
        handle.m_vecPosition = m_vecStartPosition;
        handle.m_matFrame = aFrames[arc.m_nFrame];
        handle.m_matFrame.RotateZ(arc.m_afTurns[0]);
        handle.m_matFrame.RotateX(arc.m_afTurns[1]);
        handle.m_matFrame.RotateY(arc.m_afTurns[2]);
        handle.m_fSize = 0.8f;
        handle.m_fWidth = 0.04f;
        handle.m_afArcRadii[0] = arc.m_afRadii[0];
        handle.m_afArcRadii[1] = arc.m_afRadii[1];
        handle.m_afArcAngles[0] = -arc.m_fHalfSpan;
        handle.m_afArcAngles[1] = arc.m_fHalfSpan;
        handle.m_nArcSegments = arc.m_nSegments;
        handle.m_afDragFactors[0] = arc.m_afScales[0];
        handle.m_afDragFactors[1] = arc.m_afScales[1];
        handle.m_auFlags[0] = arc.m_uFirstOption;
    }

    const SVector3 r2 = S.GetRow(2);
    if (i + 5 >= n)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                qPrintable(GetName()), i + 5);
        return;
    }
    // Position and Rotation sit at the anchor, while the arcs sit at the start position. Their
    // property stays null until the node has its own properties, but the handles are placed all
    // the same.
    SManipulatorHandle& position = FinResetHandle(handles, i + 5, *this);
    position.m_nKind = SManipulatorHandle::knKindForceMarker;
    position.m_strName = QStringLiteral("Position");
    position.m_matFrame = S;
    position.m_vecPosition = m_vecAnchor;
    position.m_pProperty = FinCommonEditProperty(*this, "Common:Position");
    position.m_fSize = 0.4f;
    position.m_afDragFactors[0] = 1.0f;
    position.m_afDragFactors[1] = 10000.0f;
    position.m_vecSecondPoint = m_vecAnchor + r2 * 1.2f;
    position.m_fWidth = 0.04f;

    if (i + 6 >= n)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                qPrintable(GetName()), i + 6);
        return;
    }
    SManipulatorHandle& rotation = FinResetHandle(handles, i + 6, *this);
    rotation.m_nKind = SManipulatorHandle::knKindNode;
    rotation.m_strName = QStringLiteral("Rotation");
    rotation.m_matFrame = aFrames[1];
    rotation.m_vecPosition = m_vecAnchor;
    rotation.m_pProperty = FinCommonEditProperty(*this, "Common:Rotation");
    rotation.m_fSize = 0.8f;
    rotation.m_afDragFactors[0] = -500.0f;
    rotation.m_afDragFactors[1] = -5000.0f;
    rotation.m_vecSecondPoint = m_vecAnchor + r2 * 0.8f;
    rotation.m_afArcRadii[0] = 0.8f;
    rotation.m_afArcRadii[1] = 1.08f;
    // Plus and minus 45 degrees, a quarter circle in 32 segments.
    rotation.m_afArcAngles[0] = -0.7853982f;
    rotation.m_afArcAngles[1] = 0.7853982f;
    rotation.m_nArcSegments = 32;
    rotation.m_fWidth = 0.04f;
}
