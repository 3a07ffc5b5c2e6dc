/*
 * Builds the proxy's frame and mesh, submits and draws it, and places its drag handles.
 * ComputeSpine turns the start frame and settles whether the position is valid; BuildGeometry
 * relies on both, fills m_mesh with the asset's first level or a spike, and derives the collision
 * radius from the result. Both passes end by measuring the bounding box from whatever m_mesh then
 * holds. Rendering uses that mesh, and the handles follow the same start position and frame.
 */
#include "nodes/proxy/CProxyNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/SManipulatorHandleList.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Catalogue entry "No longer supported".
constexpr int knProxyDeprecatedMessage = 105;
constexpr std::int32_t knProxyShader = 18;
constexpr std::int32_t knProxyBatchKind = 2;
// Three rotation arcs and three offset arrows. The loop in UpdateManipulators runs to the same
// number, so the two must change together.
constexpr int knProxyHandles = 6;

// The fresh handle wipes all earlier values, so callers set the frame and the remaining fields
// after this call.
void ResetProxyHandle(SManipulatorHandle& handle, CNode& node, const SVector3& vecPosition)
{
    handle = SManipulatorHandle();
    handle.m_uActive = 1;
    handle.m_pNode = &node;
    handle.m_vecPosition = vecPosition;
    handle.m_fWidth = 0.015f;
}
} // namespace

// ---- Passes ----

void CProxyNode::ComputeSpine()
{
    // The type is kept for old documents only; every pass says so.
    ReportMessage(knProxyDeprecatedMessage);
    // Cleared before the attempt, so a failed start frame leaves neither a position nor a skin
    // from the last pass.
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    if (!ComputeStartFrame(nullptr, nullptr, 0.0f))
    {
        SetState(NS_VALID_POSITION, false);
        // Without vertices the box below comes out empty, and without indices SubmitRenderBatches
        // turns the node away.
        m_mesh.ResetCounts();
    }
    else
    {
        // The settings count in full turns: 0.25 becomes 90 degrees. The order Z, Y, X is part of
        // the result, as rotations about different axes cannot be swapped freely.
        m_matStartFrame.RotateZ(ParamFloat(R_ROTATION_UP) * 360.0f);
        m_matStartFrame.RotateY(ParamFloat(R_ROTATION_OUT) * 360.0f);
        m_matStartFrame.RotateX(ParamFloat(R_ROTATION_RIGHT) * 360.0f);
        // Row 2 is the axis the spike points along. It is read after the rotations, so the sink
        // pulls the proxy back along its turned axis.
        m_vecStartPosition = m_vecStartPosition - m_matStartFrame.GetRow(2) * GetSink();
        SetState(NS_VALID_POSITION, true);
    }
    // After a successful start the mesh still holds its previous geometry, so this box is
    // provisional until BuildGeometry measures the new one.
    UpdateBoundingBox();
}

void CProxyNode::BuildGeometry(std::uint8_t /*uState*/)
{
    // A geometry-only pass withdraws the node's messages before it runs.
    ReportMessage(knProxyDeprecatedMessage);
    SetState(NS_HAS_SKIN, false);
    // Without a position the radius drops to 0, so culling does not work with the sphere of an
    // earlier build. NS_HAS_SKIN comes back only at the end of BuildProxyGeometry.
    if (TestState(NS_VALID_POSITION))
        BuildProxyGeometry();
    else
        m_fCollisionRadius = 0.0f;
    UpdateBoundingBox();
}

void CProxyNode::UpdateBoundingBox()
{
    SBox box;
    for (std::uint32_t i = 0; i < m_mesh.m_uiNumVertices; ++i)
    {
        const SVector3& p = m_mesh.m_pVertices[i].m_vecPosition;
        // A vertex with NaN in any coordinate is left out, so one bad point cannot spoil the box
        // of the others.
        if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z))
            box.AddPoint(p);
    }
    SetBoundingBox(box);
}

void CProxyNode::BuildProxyGeometry()
{
    m_bMeshMode = false;
    // Set before either builder runs because BuildSpike reads both. The height is needed in mesh
    // mode too, where it still serves as the size measure. Size 2 and spike height 20 give 40.
    m_fScaledHeight = GetSizeScalar() * ParamFloat(R_SPIKE_HEIGHT);
    m_fScaledRadius = GetSizeScalar() * ParamFloat(R_SPIKE_RADIUS);
    // No mesh id, or an asset that BuildMeshProxy refuses, ends in the spike; m_bMeshMode then
    // stays false and selects the radius rule below.
    if (GetMeshId() == 0 || !BuildMeshProxy())
        BuildSpike();

    SBox box;
    for (std::uint32_t i = 0; i < m_mesh.m_uiNumVertices; ++i)
        box.AddPoint(m_mesh.m_pVertices[i].m_vecPosition);
    // An invalid box shrinks to the node's position, which gives a mesh proxy a radius of 0.
    if (!box.IsValid())
        box = SBox(m_vecStartPosition, m_vecStartPosition);
    m_fGlobalScale = ParamFloat(R_GLOBAL_SCALE);
    // A spike's sphere follows its base radius and ignores its height: size 2, spike radius 1 and
    // global scale 1.5 give 3.
    float fRadius = m_fScaledRadius;
    if (m_bMeshMode)
    {
        // From the node, not from the box centre: the sphere must hold the mesh around its anchor.
        fRadius = 0.0f;
        // The bits of c pick the corner: c = 5 takes maximum x, minimum y and maximum z. The
        // farthest corner sets the radius, which may exceed the distance to the farthest vertex.
        for (int c = 0; c < 8; ++c)
        {
            const SVector3 vecCorner((c & 1) ? box.m_vecMax.x : box.m_vecMin.x, (c & 2) ? box.m_vecMax.y : box.m_vecMin.y,
                                     (c & 4) ? box.m_vecMax.z : box.m_vecMin.z);
            fRadius = std::max(fRadius, (vecCorner - m_vecStartPosition).Length());
        }
    }
    m_fCollisionRadius = m_fGlobalScale * fRadius;
    m_fCollisionWeight = ParamFloat(R_WEIGHT_SCALE);
    SetState(NS_HAS_SKIN, true);
}

bool CProxyNode::BuildMeshProxy()
{
    const SMeshInfo* pMesh = FindMeshAsset(GetMeshId());
    if (pMesh == nullptr || pMesh->m_vLods.empty() || pMesh->m_vLods.front().Indices.empty())
        return false;
    const CAssets::SMeshLod& lod = pMesh->m_vLods.front();
    const std::uint32_t nVertices = std::uint32_t(lod.Vertices.size());
    // The indices are checked before anything is changed, so a refusal leaves m_mesh and
    // m_bMeshMode untouched, and the copy below needs no test of its own.
    for (const std::int32_t nIndex : lod.Indices)
    {
        if (nIndex < 0 || std::uint32_t(nIndex) >= nVertices)
            return false;
    }
    m_bMeshMode = true;
    m_mesh.ResetCounts();
    m_mesh.SetAnchor(SVector3(), false);
    m_mesh.ResizeVertices(nVertices);
    // Integer division drops an incomplete last triangle: 8 indices become 6.
    m_mesh.ResizeIndices(std::uint32_t(lod.Indices.size() / 3 * 3));
    for (std::uint32_t i = 0; i < m_mesh.m_uiNumIndices; ++i)
        m_mesh.m_pIndices[i] = std::uint32_t(lod.Indices[i]);
    // Positions take the node's size and the asset's own scale; normals, binormals and tangents
    // are turned by the frame without this factor.
    const float s = GetSizeScalar() * lod.OrigScale;
    for (std::uint32_t j = 0; j < nVertices; ++j)
    {
        const SMeshLodVertex& source = lod.Vertices[j];
        SMeshVertex& vertex = m_mesh.m_pVertices[j];
        // Init comes first because the copy covers only part of the vertex; fields not assigned
        // below keep their initial values.
        vertex.Init();
        m_mesh.m_pVertexExtras[j].Init();
        vertex.m_vecPosition = m_vecStartPosition + m_matStartFrame.Transform(source.Position * s);
        vertex.m_vecNormal = m_matStartFrame.Transform(source.Normal);
        vertex.m_vecBinormal = m_matStartFrame.Transform(source.Binormal);
        vertex.m_vecTangent = m_matStartFrame.Transform(source.Tangent);
        vertex.m_afTexCoords[0] = source.TexCoord[0];
        vertex.m_afTexCoords[1] = source.TexCoord[1];
    }
    return true;
}

// Makes three base vertices and a tip, vertex 3, joined by three side triangles. The base stays
// open.
void CProxyNode::BuildSpike()
{
    const SVector3 X = m_matStartFrame.GetRow(0);
    const SVector3 Y = m_matStartFrame.GetRow(1);
    const SVector3 Z = m_matStartFrame.GetRow(2);
    SMeshVertex vertex;
    vertex.Init();
    std::vector<SMeshVertex> aVertices(4, vertex);
    for (int i = 0; i < 3; ++i)
    {
        // The angles are 0, -120 and -240 degrees. For i = 1 the cosine is -0.5 and the sine about
        // -0.866, which places the vertex against both rows 0 and 1.
        const float fPhi = -2.0f * std::numbers::pi_v<float> * float(i) / 3.0f;
        const SVector3 vecOut = X * std::cos(fPhi) + Y * std::sin(fPhi);
        aVertices[std::size_t(i)].m_vecPosition = m_vecStartPosition + vecOut * m_fScaledRadius;
        aVertices[std::size_t(i)].m_vecNormal = vecOut;
        aVertices[std::size_t(i)].m_afTexCoords[0] = std::cos(fPhi);
        aVertices[std::size_t(i)].m_afTexCoords[1] = std::sin(fPhi);
    }
    aVertices[3].m_vecPosition = m_vecStartPosition + Z * m_fScaledHeight;
    aVertices[3].m_vecNormal = Z;
    aVertices[3].m_afTexCoords[0] = 0.5f;
    aVertices[3].m_afTexCoords[1] = 0.5f;
    m_mesh.ResetCounts();
    m_mesh.SetAnchor(SVector3(), false);
    m_mesh.SetVertices(aVertices);
    for (std::uint32_t i = 0; i < 4; ++i)
        m_mesh.m_pVertexExtras[i].Init();
    // Each triple runs from a base vertex to the tip to the next base vertex, so the sides share
    // one winding; swapping two entries would turn that side round.
    const std::uint32_t auIndices[9] = {0, 3, 1, 1, 3, 2, 2, 3, 0};
    m_mesh.ResizeIndices(9);
    std::copy(std::begin(auIndices), std::end(auIndices), m_mesh.m_pIndices);
    m_mesh.ClearQuadIndices(true);
}

bool CProxyNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                    SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/,
                                    SMatrix3x3& /*matParentFrame*/, float& /*fAttachValue*/,
                                    float& /*fAttachRadius*/, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                                    CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    // The output references are left as they were, so callers must not use them after false.
    return false;
}

// ---- Drawing ----

void CProxyNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // The flag keeps repeated calls from adding a second batch. bForce lifts this test alone; the
    // state tests below still apply.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_STRUCTURE_DIRTY) ||
        TestState(NS_GEOMETRY_DIRTY) || !TestState(NS_VALID_POSITION) || m_pGenerator == nullptr)
        return;
    // The node answers to one bucket: random bucket 7 with 4 buckets gives 3, and calls for the
    // others return. max keeps a count of 0 out of the modulo. These returns leave the flag unset,
    // so the matching call can still submit.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1) || IsHidden() || TestState(NS_CULLED) ||
        m_pGenerator->IsHidden() || m_mesh.m_uiNumIndices == 0)
        return;
    SBox box;
    GetBoundingBox(box);
    // The bounds are brought up to date before the batch receives the mesh's address.
    m_mesh.SetBounds(box);
    m_pGenerator->AddRenderBatch(knProxyShader, nKey, knProxyBatchKind, nRow, nBucket,
                                 std::uint32_t(m_aParameters[R_MESH].GetInt(m_vecEdits)), &m_mesh, 0, 0, 1);
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CProxyNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_CULLED) || TestState(NS_REMOVED) || TestState(NS_DELETED) || IsHidden() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHidden()))
        return;
    // The list receives the address of a member, so the node must outlive its use.
    apParts.push_back(&m_mesh);
}

void CProxyNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    // Just the selection lines are drawn here; the mesh itself goes through SubmitRenderBatches.
    if (ShowsSelectionOverlay())
        m_mesh.DrawLines(false, nullptr, false, 0.25f * m_fScaledHeight);
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// ---- Handles ----

void CProxyNode::CreateManipulators(SManipulatorHandleList& handles)
{
    CNode::CreateManipulators(handles);
    handles.m_aHandles.resize(handles.m_aHandles.size() + std::size_t(knProxyHandles));
    // Set after the list has grown and before the update, which does nothing while the list is
    // null.
    m_pHandles = &handles;
    UpdateManipulators();
}

void CProxyNode::UpdateManipulators()
{
    if (m_pHandles == nullptr)
        return;
    SManipulatorHandleList& handles = *m_pHandles;
    // This node's first handle in a list that may hold others. An index stays good when the vector
    // grows, where a pointer to an element might not.
    const int i0 = m_nManipulatorHandles;
    const int n = handles.GetCount();
    if (i0 < 0 || i0 >= n)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                                i0, n);
        return;
    }
    const SVector3& p = m_vecStartPosition;
    struct SRing
    {
        const char* m_szName;
        int m_nRecord;
        float m_fDrag;
    };
    // Listed right, out, up, the reverse of the order in which ComputeSpine applies them.
    const SRing aRings[3] = {{"Right rotation", R_ROTATION_RIGHT, 500.0f},
                             {"Out rotation", R_ROTATION_OUT, -500.0f},
                             {"Up rotation", R_ROTATION_UP, 500.0f}};
    for (int a = 0; a < 6; ++a)
    {
        const int nIndex = i0 + a;
        if (nIndex >= n)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), nIndex);
            return;
        }
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
        handle.m_matFrame = m_matStartFrame;
        if (a < 3)
        {
            ResetProxyHandle(handle, *this, p);
            // The reset has just wiped the frame assigned above, so it is set again before the arc
            // is turned.
            handle.m_matFrame = m_matStartFrame;
            if (a == 1)
            {
                handle.m_matFrame.RotateZ(-90.0f);
            }
            else if (a == 2)
            {
                handle.m_matFrame.RotateY(-90.0f);
                handle.m_matFrame.RotateX(-90.0f);
            }
            // Comes after the turns that set the arcs apart, so the 45 degrees are taken about
            // each arc's own x axis.
            handle.m_matFrame.RotateX(45.0f);
            handle.m_nKind = SManipulatorHandle::knKindNode;
            handle.m_strName = QString::fromLatin1(aRings[a].m_szName);
            handle.m_nTarget = aRings[a].m_nRecord;
            handle.m_pProperty = GetOwnEditProperty(aRings[a].m_nRecord);
            handle.m_fSize = 1.0f;
            handle.m_afArcRadii[0] = 0.5f;
            handle.m_afArcRadii[1] = 0.725f;
            handle.m_nArcSegments = 69;
            // Radians: 0.6108652 is 35 degrees, so the arc spans 70 degrees about its middle.
            handle.m_afArcAngles[0] = -0.6108652f;
            handle.m_afArcAngles[1] = 0.6108652f;
            handle.m_afDragFactors[0] = aRings[a].m_fDrag;
            handle.m_afDragFactors[1] = aRings[a].m_fDrag;
            continue;
        }
        // Handles 3, 4 and 5 become rows 0, 1 and 2 of the frame, the X, Y and Z arrows.
        const int k = a - 3;
        const char* aszArrows[3][2] = {{"X offset", "Common:X"}, {"Y offset", "Common:Y"}, {"Z offset", "Common:Z"}};
        const SVector3 vecAxis = m_matStartFrame.GetRow(k);
        // The arrow starts one axis length from the node and ends at two: with the node at the
        // origin and axis (1, 0, 0), it runs from x = 1 to x = 2.
        ResetProxyHandle(handle, *this, p + vecAxis);
        handle.m_matFrame = m_matStartFrame;
        handle.m_nKind = SManipulatorHandle::knKindForceMarker;
        handle.m_strName = QString::fromLatin1(aszArrows[k][0]);
        // Looked up by name because the offsets are not among the proxy's own records. Without own
        // properties the arrow is placed but has no property attached.
        handle.m_pProperty = TestState(NS_OWN_PROPERTIES) ? FindProperty(QString::fromLatin1(aszArrows[k][1])) : nullptr;
        handle.m_vecSecondPoint = p + vecAxis * 2.0f;
        handle.m_fSize = 0.25f;
        handle.m_afDragFactors[0] = 1.0f;
        handle.m_afDragFactors[1] = 500.0f;
    }
}
