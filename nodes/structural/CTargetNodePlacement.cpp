/*
 * Places a target node on its parent's surface and builds the small gizmo mesh that marks it.
 * ComputeSpine finds the target point by the chosen style, stores it and then has BuildAimFrame
 * orient a frame there, which GetAttachmentFrame hands to whatever attaches to the node. Surface
 * queries go on to the parent, since the node has no surface of its own. The gizmo models are
 * shared by all target nodes and have to be loaded before BuildGeometry can copy one of them into
 * a node's skin.
 */
#include "nodes/structural/CTargetNode.h"

#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "mesh/CRayCast.h"
#include "mesh/SRayHit.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <cfloat>

namespace
{

struct SGizmoModel
{
    CAssets::SMeshLod m_lod;
    bool m_bLoaded = false;
};

// The function-local statics make one pair of models for the whole program, so a load through one
// node serves the others, and the returned reference stays valid.
SGizmoModel& GizmoModel(bool bLaser)
{
    static SGizmoModel s_laser;
    static SGizmoModel s_closest;
    return bLaser ? s_laser : s_closest;
}

// "X", "Y", "Z", "-X", "-Y", "-Z"; none for anything else.
SVector3 TargetAxisVector(std::int32_t nAxis)
{
    // Indices 0 to 2 are the positive axes and 3 to 5 the negative ones: 4 gives component 4 % 3 =
    // 1 the value -1, which is -Y.
    SVector3 vecAxis;
    if (nAxis >= 0 && nAxis < 6)
        vecAxis[int(nAxis % 3)] = nAxis < 3 ? 1.0f : -1.0f;
    return vecAxis;
}

// Whether every corner of the model names one of its vertices.
bool HasSoundIndices(const CAssets::SMeshLod& model)
{
    // An empty index list passes too, so a model that never loaded yields an empty gizmo.
    const std::int64_t nVertices = std::int64_t(model.Vertices.size());
    return std::all_of(model.Indices.begin(), model.Indices.end(),
                       [nVertices](std::int32_t nIndex) { return nIndex >= 0 && nIndex < nVertices; });
}
} // namespace

void CTargetNode::LoadGizmoMeshes()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    const std::array<std::pair<bool, const char*>, 2> aModels = {{{true, "laser.obj"}, {false, "closest.obj"}}};
    for (const auto& [bLaser, szName] : aModels)
    {
        // An installed tree keeps app_data above the executable's folder, the build beside it.
        QString strPath = strFolder + QStringLiteral("/../app_data/") + QString::fromLatin1(szName);
        if (!QFileInfo::exists(strPath))
            strPath = strFolder + QStringLiteral("/app_data/") + QString::fromLatin1(szName);
        SGizmoModel& model = GizmoModel(bLaser);
        // Only a model that loaded from this very path is skipped; a failed load is tried again on
        // the next call.
        if (model.m_bLoaded && model.m_lod.Filename == strPath.toStdString())
            continue;
        // A fresh level: reading appends to what a level holds.
        CAssets::SMeshLod lod;
        lod.Filename = strPath.toStdString();
        model.m_bLoaded = lod.LoadFile();
        model.m_lod = lod;
    }
}

// ---- Surface queries: the parent's ----

CNode* CTargetNode::ResolveNode()
{
    CNode* pParent = GetParentNode();
    // Passes the question up the chain, so with target nodes nested in one another the answer
    // comes from the first ancestor that resolves differently.
    return pParent != nullptr ? pParent->ResolveNode() : this;
}

CNode* CTargetNode::FindOwningBranch()
{
    return nullptr;
}

float CTargetNode::GetRadius() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetRadius() : 0.0f;
}

bool CTargetNode::IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit)
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr && pParent->IntersectRay(vecOrigin, vecDirection, hit);
}

bool CTargetNode::IntersectRayFrame(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecPosition,
                                    SMatrix3x3& matFrame)
{
    CNode* pParent = GetParentNode();
    // Unlike IntersectRay, this asks the resolved node rather than the direct parent.
    CNode* pSurface = pParent != nullptr ? pParent->ResolveNode() : nullptr;
    return pSurface != nullptr && pSurface->IntersectRayFrame(vecOrigin, vecDirection, vecPosition, matFrame);
}

// ---- Placement ----

SVector3 CTargetNode::GetDirection(std::int32_t nChoice, const SMeshVertex* pSurface, const CNode* pParent) const
{
    // Turns a direction choice into a vector. Without a surface vertex, as in the manual and
    // locked styles, normal, tangent and binormal fall back to world Z, X and Y.
    switch (nChoice)
    {
    case DIR_NORMAL:
        return pSurface != nullptr ? pSurface->m_vecNormal : SVector3(0.0f, 0.0f, 1.0f);
    case DIR_TANGENT:
        return pSurface != nullptr ? pSurface->m_vecTangent : SVector3(1.0f, 0.0f, 0.0f);
    case DIR_BINORMAL:
        return pSurface != nullptr ? pSurface->m_vecBinormal : SVector3(0.0f, 1.0f, 0.0f);
    case DIR_OBJECT_X:
    case DIR_OBJECT_Y:
    case DIR_OBJECT_Z:
        // The subtraction gives row 0, 1 or 2, so the three object choices must stay consecutive
        // and in X, Y, Z order; the world choices below rely on the same.
        return pParent != nullptr ? pParent->GetStartFrame().GetRow(nChoice - DIR_OBJECT_X) : SVector3();
    case DIR_WORLD_X:
    case DIR_WORLD_Y:
    case DIR_WORLD_Z:
        return TargetAxisVector(nChoice - DIR_WORLD_X);
    case DIR_TARGET:
        // From the target back to the node; a zero vector stays as it is.
        return (m_vecStartPosition - GetTargetPoint()).Normalized();
    default:
        return SVector3();
    }
}

void CTargetNode::BuildAimFrame(const SMeshVertex* pSurface, const CNode* pParent)
{
    // Point: the aim frame's image of the chosen axis turns onto the chosen direction.
    const SVector3 vecAxis = TargetAxisVector(m_aParameters[R_POINT_AXIS].GetEnum(m_vecEdits, false));
    // DIR_TARGET reads the stored target point, so the caller must store it before building the
    // frame.
    const SVector3 vecPoint = GetDirection(m_aParameters[R_POINT_TOWARDS].GetEnum(m_vecEdits, false), pSurface, pParent);
    RotateFrameBetweenVectors(vecPoint, m_matAim.Transform(vecAxis), m_matAim);

    // Align: about the pointing direction, the chosen row turns toward the second direction.
    const std::int32_t nAlignAxis = m_aParameters[R_ALIGN_AXIS].GetEnum(m_vecEdits, false);
    SVector3 vecRow;
    // Choice 4, for example, takes row 1 negated. A choice outside 0 to 5 leaves vecRow as
    // constructed.
    if (nAlignAxis >= 0 && nAlignAxis < 6)
        vecRow = m_matAim.GetRow(nAlignAxis % 3) * (nAlignAxis < 3 ? 1.0f : -1.0f);
    const SVector3 vecWith = GetDirection(m_aParameters[R_ALIGN_WITH].GetEnum(m_vecEdits, false), pSurface, pParent);
    // Passing vecPoint as the axis of the turn keeps the pointing set up above while the frame
    // rolls about it.
    RotateFrameTowards(vecWith, vecRow, vecPoint, m_matAim);
}

// Clears the previous result first, so every early return leaves the node without a target and
// GetAttachmentFrame then refuses children. A target is stored only when the style's case found
// one.
void CTargetNode::ComputeSpine()
{
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    // Read before the fields are zeroed below, because the locked style puts this point back.
    const SVector3 vecKept = GetTargetPoint();
    m_bHasTarget = false;
    m_fTarget_x = 0.0f;
    m_fTarget_y = 0.0f;
    m_fTarget_z = 0.0f;
    m_vLaserEnd = SVector3();
    m_matAim.SetIdentity();
    m_eStyle = m_aParameters[R_STYLE].GetEnum(m_vecEdits, false);

    CNode* pParent = GetParentNode();
    if (pParent == nullptr || m_eStyle == STYLE_DISABLED)
        return;
    // Room for the attachment details a parent may write back.
    std::array<std::uint8_t, 256> auDetails{};
    if (!ComputeStartFrame(auDetails.data(), nullptr, 0.0f))
        return;
    SetState(NS_VALID_POSITION, true);

    const SVector3 vecStart = m_vecStartPosition;
    const SMatrix3x3& matStart = m_matStartFrame;
    // The parent may itself stand in for another node, so the rays go to the node it resolves to.
    CNode* pSurfaceNode = pParent->ResolveNode();
    SMeshVertex surface;
    const SMeshVertex* pSurface = nullptr;
    SVector3 vecTarget;
    bool bFound = false;
    switch (m_eStyle)
    {
    case STYLE_LASER:
    {
        if (pSurfaceNode == nullptr)
            break;
        // Brings the ray-cast mesh up to date before the query on the next lines reads it.
        pSurfaceNode->UpdateRayCastMesh();
        // The laser shines along the third row of the start frame.
        const SVector3 vecDirection = matStart.GetRow(2);
        SRayHit hit;
        if (pSurfaceNode->GetRayCaster().IntersectInterpolated(vecStart, vecDirection, hit, surface, nullptr,
                                                               FLT_MAX))
        {
            vecTarget = hit.m_vPoint;
            // Points at the local vertex, which lives until BuildAimFrame has used it at the end
            // of this method. It is set only on a hit, so an unfilled vertex is never read.
            pSurface = &surface;
            bFound = true;
        }
        else
        {
            // The drawn line shows how far the ray was looked along.
            m_vLaserEnd = vecStart + vecDirection * (4.0f * pSurfaceNode->GetRadius());
        }
        break;
    }
    case STYLE_CLOSEST_POINT:
    {
        if (pSurfaceNode == nullptr)
            break;
        pSurfaceNode->UpdateRayCastMesh();
        const CRayCast& rayCast = pSurfaceNode->GetRayCaster();
        SVector3 vecClosest;
        int nFirstIndex = 0;
        if (!rayCast.ClosestPoint(vecStart, vecClosest, nFirstIndex, FLT_MAX))
            break;
        // The closest point alone brings no normal or tangent, so a ray is cast towards it to get
        // an interpolated surface vertex. The target is that ray's hit; if the ray misses, there
        // is no target.
        const SVector3 vecDirection = (vecClosest - vecStart).Normalized();
        SRayHit hit;
        if (rayCast.IntersectInterpolated(vecStart, vecDirection, hit, surface, nullptr, FLT_MAX))
        {
            vecTarget = hit.m_vPoint;
            pSurface = &surface;
            bFound = true;
        }
        break;
    }
    case STYLE_MANUAL:
        vecTarget = vecStart;
        // Manual aiming starts from the node's own frame instead of the identity; BuildAimFrame
        // still applies the point and align choices on top.
        m_matAim = matStart;
        bFound = true;
        break;
    case STYLE_TARGET_LOCKED:
        vecTarget = vecKept;
        bFound = true;
        break;
    default:
        break;
    }
    if (!bFound)
        return;

    m_bHasTarget = true;
    m_fTarget_x = vecTarget.x;
    m_fTarget_y = vecTarget.y;
    m_fTarget_z = vecTarget.z;
    BuildAimFrame(pSurface, pParent);
}

bool CTargetNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                     SVector3& vecPosition, SMatrix3x3& matFrame, SMatrix3x3& matParentFrame,
                                     float& /*fAttachValue*/, float& /*fAttachRadius*/, void* /*pDetails*/,
                                     std::uint32_t /*uiSeedId*/, CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    // Every child gets the same point and frame, whatever position or angle it asks for. The
    // output arguments stay untouched on refusal.
    if (!m_bHasTarget || m_eStyle == STYLE_DISABLED)
        return false;
    vecPosition = GetTargetPoint();
    matFrame = m_matAim;
    matParentFrame = m_matAim;
    return true;
}

// ---- Gizmo ----

void CTargetNode::BuildGeometry(std::uint8_t /*uState*/)
{
    // The laser style has its own model; all other styles share the closest-point one.
    const CAssets::SMeshLod& model = GizmoModel(m_eStyle == STYLE_LASER).m_lod;
    // A model whose corners name missing vertices gives no gizmo rather than a broken one.
    const bool bUsable = HasSoundIndices(model);
    const std::uint32_t nVertices = bUsable ? std::uint32_t(model.Vertices.size()) : 0u;
    const std::uint32_t nIndices = bUsable ? std::uint32_t(model.Indices.size()) : 0u;
    m_skinGizmo.ResizeVertices(nVertices);
    m_skinGizmo.ResizeIndices(nIndices);

    // The models are in gizmo units and scaled by half the size: a size of 4 gives a scale of 2,
    // so a model two units long comes out 4 long.
    const float fScale = 0.5f * m_aParameters[R_SIZE].GetFloat(m_vecEdits);
    const SVector3 vecStart = m_vecStartPosition;
    const SMatrix3x3 matStart = m_matStartFrame;
    SVertexAttributes wind;
    GetDefaultVertexAttributes(wind);
    SBox box;
    for (std::uint32_t i = 0; i < nVertices; ++i)
    {
        const SMeshLodVertex& source = model.Vertices[i];
        SMeshVertex vertex;
        vertex.m_vecPosition = vecStart + matStart.Transform(source.Position * fScale);
        vertex.m_vecNormal = matStart.Transform(source.Normal);
        vertex.m_fPositionW = 1.0f;
        // The level-of-detail position equals the real one, so blending between the two does not
        // move the gizmo.
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
        vertex.m_uiColor = 0xFFFFFFFFu;
        vertex.m_sAttributes = wind;
        m_skinGizmo.m_pVertices[i] = vertex;
        m_skinGizmo.m_pVertexExtras[i].Init();
        box.AddPoint(vertex.m_vecPosition);
    }
    for (std::uint32_t i = 0; i < nIndices; ++i)
        m_skinGizmo.m_pIndices[i] = std::uint32_t(model.Indices[i]);
    SetBoundingBox(box);
    SetState(NS_HAS_SKIN, true);
}

void CTargetNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (IsHidden() || TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    // The skin state is set even for an empty gizmo, so the vertex count is tested as well.
    if (!TestState(NS_HAS_SKIN) || m_skinGizmo.m_uiNumVertices == 0)
        return;
    // Spreads nodes over the buckets: a random bucket of 7 with 4 buckets is submitted only when
    // nBucket is 3. The max keeps a count of 0 from becoming a modulo by zero.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    if (m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    SBox box;
    GetBoundingBox(box);
    m_skinGizmo.SetBounds(box);
    m_pGenerator->AddRenderBatch(knGizmoShaderClass, nKey, -1, nRow, nBucket, 0, &m_skinGizmo, 0, 0, 0);
    // Set only after the batch was added, so a call that returned early, for a hidden node or
    // another bucket, does not block a later one.
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CTargetNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (IsHidden() || TestState(NS_REMOVED) || m_skinGizmo.m_uiNumVertices == 0)
        return;
    // The list receives a pointer to a member: the node keeps ownership, and the pointer is good
    // only while the node lives.
    apParts.push_back(&m_skinGizmo);
}

