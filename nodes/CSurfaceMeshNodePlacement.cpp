/*
 * Finds where the node sits on its parent's surface, which mesh it uses, how far it has grown, and
 * which frames it offers to children. ComputeSpine comes first: it clears the old result, takes a
 * start frame, resolves material and mesh, and casts onto the surface. In growth mode PostPass
 * follows the geometry build, moves the node to its grown place and rebuilds the full-detail mesh
 * there. GetAttachmentFrame reads that built mesh, so children can only ask once it exists. The
 * growth state in m_pGrowth links these passes.
 */
#include "nodes/CSurfaceMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/FrameAlignment.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "mesh/SRayHit.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "model/generators/SGeneratorForceEntry.h"
#include "nodes/IGrowthSource.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SGrowthState.h"
#include "nodes/SNodeParameter.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// Catalogue entry for an anchor index past the mesh's anchors.
constexpr int knSurfaceMeshAnchorOutOfRange = 62;

// A null node, or one that does not grow, yields a default-constructed state.
SGrowthState SurfaceMeshGrowthState(const CNode* pNode)
{
    const auto* pSource = dynamic_cast<const IGrowthSource*>(pNode);
    return pSource != nullptr ? pSource->GetGrowthState() : SGrowthState();
}

// The answer -1 stands for "no growth time known".
float SurfaceMeshGrowthTimeAt(const CNode* pNode, float fLength)
{
    const auto* pSource = dynamic_cast<const IGrowthSource*>(pNode);
    return pSource != nullptr ? pSource->GetGrowthTimeAt(fLength) : -1.0f;
}

// The three corners of the triangle from nFirstIndex of the built mesh; false when the index or a
// corner lies outside it (anchor records come from mesh files).
bool SurfaceMeshCorners(const SSkinMesh& mesh, std::int64_t nFirstIndex, std::array<std::uint32_t, 3>& au)
{
    // All three indices must exist: with 6 indices, a first index of 3 passes and 4 fails because
    // 4 + 2 reaches the count.
    if (nFirstIndex < 0 || nFirstIndex + 2 >= std::int64_t(mesh.m_uiNumIndices))
        return false;
    for (int k = 0; k < 3; ++k)
    {
        // On failure the array may be partly filled, so callers must not read it after false.
        au[std::size_t(k)] = mesh.m_pIndices[nFirstIndex + k];
        if (au[std::size_t(k)] >= mesh.m_uiNumVertices)
            return false;
    }
    return true;
}

// The weights are used as given; they must add up to 1 for the result to lie in the triangle's
// plane.
SVector3 SurfaceMeshBlend(const SVector3& a, const SVector3& b, const SVector3& c, const SVector3& w)
{
    return a * w.x + b * w.y + c * w.z;
}
} // namespace

// ---- Structure pass ----

void CSurfaceMeshNode::EmptyMeshes(SLodGeometry& record)
{
    record.m_mesh.ResetCounts();
    record.m_strip.ResetCounts();
}

// Everything is reset up front, so each early return leaves an empty node without a valid position
// instead of the previous placement.
void CSurfaceMeshNode::ComputeSpine()
{
    EmptyMeshes(m_cLod0);
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    m_bGrowthHidden = false;
    m_fScale = 0.0f;
    m_nMeshRenderKey = 0;
    m_nStripRenderKey = 0;
    if (TestState(NS_EXTENSION))
        return;
    const CTreeModel* pModel = SurfaceModel();
    // An existing growth record is kept across passes, and a new one is created only when growth
    // is switched on.
    if (pModel != nullptr && pModel->GetTimelineData().m_bGrowth)
    {
        if (!m_pGrowth)
            m_pGrowth = std::make_unique<SGrowthPlacement>();
    }
    else
    {
        // Without this record BuildMesh builds at full size, and PostPass would hide the node.
        m_pGrowth.reset();
    }
    m_bGrowthBuild = false;
    // The valid flag is already cleared, so a failed start frame needs no further clean-up.
    if (!ComputeStartFrame(nullptr, nullptr, 0.0f))
        return;

    const int nMaterialRecord = SharedRecords()[SR_MATERIAL];
    std::int32_t nSelector = 0;
    // The call fills both the material id and the selector, which serves as the mesh id unless the
    // cutout lookup below replaces it.
    m_pParameters[nMaterialRecord].ResolveMaterial(this, nMaterialRecord, m_vecEdits, m_nMeshOverride, m_nMaterialId,
                                                   nSelector, false, nullptr);
    m_nMeshId = nSelector;
    std::uint32_t uiCursor = 0;
    // Seeding from the hierarchy key and seed id gives the same node the same pick on each run.
    SeedRandomIndex(uiCursor, GetHierarchyKey() + GetSeedId());
    // The draw becomes a whole number for the cutout choice: 0.25 gives 250.
    const std::uint32_t uPick = std::uint32_t(DrawRandom(uiCursor) * 1000.0f);
    if (CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr; pAssets != nullptr && m_nMaterialId > 0)
        m_nMeshId = pAssets->ResolveCutoutMesh(m_nMaterialId, m_nMeshId, uPick);

    // Growth starts from the position before the surface cast; PostPass replaces it when the asked
    // node can supply a grown frame.
    if (m_pGrowth)
    {
        m_pGrowth->m_fPositionAlong = GetPositionAlong();
        m_pGrowth->m_fAngle = GetAngleAlong();
        m_pGrowth->m_vecGrownPosition = m_vecStartPosition;
    }
    // Saved before the cast moves the start position. BuildLodLevel collapses toward this point
    // when the parent collapses too.
    m_vecSavedStart = m_vecStartPosition;
    m_matSavedFrame = m_matStartFrame;

    // Onto the surface along the frame's outward axis.
    m_bSnapped = false;
    if (CNode* pSurface = GetSurfaceNode())
    {
        // The ray mesh has to be up to date before the cast, or the hit would come from an older
        // surface.
        pSurface->UpdateRayCastMesh();
        SRayHit hit;
        // Row 1 is the outward axis. A miss leaves the start position where it was and m_bSnapped
        // false.
        m_bSnapped = pSurface->CastRay(m_vecStartPosition, m_matStartFrame.GetRow(1), hit);
        if (m_bSnapped)
            m_vecStartPosition = hit.m_vPoint;
    }
    // The start frame marks the node placed; the type still decides whether it can be.
    SetState(NS_VALID_POSITION, OrientPlacement());
}

// ---- Mesh level ----

int CSurfaceMeshNode::PickMeshLod(const SMeshInfo* pMesh, float fValue) const
{
    const CTreeModel* pModel = SurfaceModel();
    // Without a model the resolution curve is read at 1.
    const float a = SharedCurve(pModel != nullptr ? pModel->GetResolution() : 1.0f, SR_RESOLUTION);
    const int o = SharedInt(SR_MESH_LOD_OFFSET);
    // Walks from an empty level toward level 0 until one has vertices. Level 0 is returned even if
    // empty, and BuildMesh then clears the record.
    const auto stepDown = [pMesh](int i) {
        while (pMesh != nullptr && i > 0 && std::size_t(i) < pMesh->m_vLods.size() &&
               pMesh->m_vLods[std::size_t(i)].Vertices.empty())
            --i;
        return std::max(i, 0);
    };
    // No mesh is treated like one with three levels.
    const int n = pMesh != nullptr ? int(pMesh->m_vLods.size()) : 3;
    // Three levels have their own rounding: with a = 1 and no offset, fValue 1 gives level 0, 0.5
    // gives int(1.75) = 1 and 0 gives int(2.75) = 2. This return comes before the knock-out test,
    // so such meshes are never knocked out.
    if (n == 3)
        return stepDown(std::clamp(o + int(2.0f - 2.0f * a * fValue + 0.75f), 0, 2));
    // Index 0 is already out of range for a mesh without levels, so BuildMesh builds nothing.
    if (n == 0)
        return 0;
    // At zero resolution the mesh is knocked out only if no visible generator hangs below this
    // one. A visible child keeps it, since its anchors are read from the built vertices.
    if (a <= 0.0f && m_pGenerator != nullptr && m_pGenerator->GetModel() != nullptr)
    {
        std::vector<CLink*> apLinks;
        m_pGenerator->GetModel()->GetLinksFrom(m_pGenerator, apLinks);
        const bool bVisibleChild = std::any_of(apLinks.begin(), apLinks.end(), [](const CLink* pLink) {
            return pLink != nullptr && pLink->GetTarget() != nullptr && !pLink->GetTarget()->IsHidden();
        });
        if (!bVisibleChild)
            return knKnockedOutLod;
    }
    // Higher values pick finer levels: with five levels, a = 1 and no offset, fValue 0.5 gives
    // int(2.5) = 2 and fValue 0 gives 4. The offset is added before clamping, so it cannot leave
    // the range.
    return stepDown(std::clamp(o + int(float(n - 1) * (1.0f - a * fValue) + 0.5f), 0, n - 1));
}

// ---- Growth ----

float CSurfaceMeshNode::ComputeGrowthFraction(const STimelineData& timeline, const SGrowthState& parent,
                                              bool& bInPlace, bool& bParent)
{
    // Both flags left false tell PostPass to scale the position with the parent's grown fraction.
    bInPlace = false;
    bParent = false;
    // The full scale comes from BuildGeometry; until it is positive the result is 0, which
    // PostPass treats as hidden.
    if (!m_pGrowth || !(m_pGrowth->m_fFullScale > 0.0f))
        return 0.0f;
    SGrowthPlacement& growth = *m_pGrowth;
    const float s = SharedFloat(SR_GROWTH_SPEED);
    const float f = timeline.m_fGrowthFrame;
    const float fOffset = float(SharedInt(SR_GROWTH_OFFSET));
    // Decals take their timing from the parent, details from the node whose surface they sit on.
    // PostPass makes the same choice and the two must agree.
    const CNode* pAsked = m_nBatchKind == 9 ? GetParentNode() : GetSurfaceNode();
    const auto speed = [&](float x) { return SharedCurve(x, SR_GROWTH_SPEED); };
    float fStart = 0.0f;
    float fResult = 0.0f;
    // Under an inactive parent the node runs on its own clock from the offset. With speed 1 and
    // leaf rate 0.01, 16.65 frames after the start give 0.1665 / 0.333 = 0.5 as curve input.
    // Before the start the result is -1.
    if (!parent.m_bActive)
    {
        fStart = fOffset;
        fResult = fStart < f ? speed(std::clamp(s * timeline.m_fLeafRate * (f - fStart) / 0.333f, 0.0f, 1.0f))
                             : -1.0f;
    }
    else
    {
        const float fFull = parent.m_fFullLength;
        switch (SharedInt(SR_GROWTH_STYLE))
        {
        // Start and progress are copied from the parent, so offset, speed and the growth curve
        // play no part.
        case knTimingParentStartEnd:
            fStart = parent.m_fStartTime;
            fResult = parent.m_fGrownFraction;
            break;
        case knTimingParent:
        {
            bParent = true;
            // The start waits until the parent has grown the given share of its length: start 0.5,
            // full length 10 and rate 2 add 2.5 to the parent's start time. A rate of zero adds
            // nothing instead of dividing by it.
            const float fRate = timeline.m_fBranchRate * parent.m_fSpeedFactor;
            fStart = (fRate > 0.0f ? SharedFloat(SR_GROWTH_START) * fFull / fRate : 0.0f) + parent.m_fStartTime +
                     fOffset;
            // The node also waits for its own place to emerge. At position 0.3 on a length of 10
            // it asks for the time at length 7, when PostPass puts it at 0.3 - (1 - 0.7) = 0.
            fStart = std::max(fStart, SurfaceMeshGrowthTimeAt(pAsked, fFull - fFull * growth.m_fPositionAlong));
            fResult = f <= fStart ? -1.0f : speed(s * timeline.m_fLeafRate * (f - fStart) / 0.333f);
            break;
        }
        case knTimingInPlace:
            // The node stays at its final place and waits for the parent to reach it: position 0.3
            // on a length of 10 asks for the time at length 3.
            bInPlace = true;
            fStart = SurfaceMeshGrowthTimeAt(pAsked, fFull * growth.m_fPositionAlong) + fOffset;
            // A decal waits at the parent's base while the parent has no current length.
            if (m_nBatchKind == 9)
                growth.m_fGrownPositionAlong = parent.m_fCurrentLength > 0.0f ? growth.m_fPositionAlong : 0.0f;
            // There is no division by 0.333 here, so at equal speed and rate this style takes
            // about three times as long as the others.
            fResult = (fStart == -1.0f || f <= fStart) ? -1.0f : speed(s * timeline.m_fLeafRate * (f - fStart));
            break;
        default:
            // An unknown style yields 0, which keeps the node hidden.
            fResult = 0.0f;
            break;
        }
    }
    growth.m_fStartFrame = fStart;
    return fResult;
}

// Rebuilds the full-detail mesh for the current growth frame. It needs the scale and valid flag
// from BuildGeometry, and the asked node's growth pass must already be done.
void CSurfaceMeshNode::PostPass()
{
    m_bGrowthHidden = false;
    const CTreeModel* pModel = SurfaceModel();
    if (!m_pGrowth || !m_pGrowth->m_bValid || pModel == nullptr)
    {
        m_bGrowthHidden = true;
        EmptyMeshes(m_cLod0);
        return;
    }
    SGrowthPlacement& growth = *m_pGrowth;
    CNode* pAsked = m_nBatchKind == 9 ? GetParentNode() : GetSurfaceNode();
    const SGrowthState parent = SurfaceMeshGrowthState(pAsked);
    bool bInPlace = false;
    bool bParent = false;
    const float t = ComputeGrowthFraction(pModel->GetTimelineData(), parent, bInPlace, bParent);
    growth.m_fGrowthFraction = t;
    growth.m_fHeightTransition = SharedCurve(t, SR_GROWTH_HEIGHT);
    // Both "not started" (-1) and "no size yet" (0) hide the node.
    if (t <= 0.0f)
        m_bGrowthHidden = true;
    // A node on another surface mesh disappears with it, as there is no surface left to sit on.
    const auto* pAskedSurface = dynamic_cast<const CSurfaceMeshNode*>(pAsked);
    if (m_bGrowthHidden || (pAskedSurface != nullptr && pAskedSurface->IsGrowthHidden()))
    {
        m_bGrowthHidden = true;
        EmptyMeshes(m_cLod0);
        return;
    }
    // In-place decals got their position from ComputeGrowthFraction. Otherwise, with position 0.8,
    // a parent 0.7 grown gives 0.8 - 0.3 = 0.5 under parent timing, while the last case
    // multiplies: 0.8 at half growth gives 0.4.
    if (bInPlace)
    {
        if (m_nBatchKind != 9)
            growth.m_fGrownPositionAlong = growth.m_fPositionAlong;
    }
    else if (bParent)
        growth.m_fGrownPositionAlong = growth.m_fPositionAlong - (1.0f - parent.m_fGrownFraction);
    else
        growth.m_fGrownPositionAlong = growth.m_fPositionAlong * parent.m_fGrownFraction;
    // The asked node returns position, frame and extra vector at the grown place; if it is no
    // growth source, the earlier values stay.
    if (auto* pSource = dynamic_cast<IGrowthSource*>(pAsked))
        pSource->GetGrowthFrameAt(growth.m_fGrownPositionAlong, growth.m_fAngle, -1, growth.m_vecGrownPosition,
                                  growth.m_matGrownFrame, growth.m_vecExtra);
    // This is the collapse target under a collapsed parent: the ungrown start position for decals,
    // the grown position before the cast for details.
    m_vecSavedStart = m_nBatchKind == 9 ? m_vecStartPosition : growth.m_vecGrownPosition;
    // The parent's growth pass has finished, so its caster is only built here, never released:
    // siblings cast at it at the same time.
    if (CNode* pSurface = GetSurfaceNode())
    {
        pSurface->UpdateRayCastMesh();
        SRayHit hit;
        // The axis is normalized before the cast. A miss keeps the position the growth source
        // gave.
        m_bSnapped = pSurface->CastRay(growth.m_vecGrownPosition, growth.m_matGrownFrame.GetRow(1).Normalized(), hit);
        if (m_bSnapped)
            growth.m_vecGrownPosition = hit.m_vPoint;
    }
    SetState(NS_VALID_POSITION, true);
    // The flag is set for this one build only. Left on, later builds would also use the grown
    // position and size, and m_fScale would no longer be updated.
    m_bGrowthBuild = true;
    BuildMesh(m_cLod0, 0, 0.0f);
    m_bGrowthBuild = false;
}

// ---- Season ----

float CSurfaceMeshNode::GetSeasonValue(bool& bBlownAway) const
{
    // Season progress is the start value plus the accumulated offset, the strongest season light,
    // and the scaled season of the timeline.
    float fStart = SharedFloat(SR_SEASON_START) + GetAccumulatedOffset();
    float fLight = 0.0f;
    if (m_pGenerator != nullptr)
    {
        const SVector3 vecY = m_matStartFrame.GetRow(1);
        for (const SGeneratorForceEntry& entry : m_pGenerator->GetForceEntries())
        {
            // Only forces switched on for this generator and of the season light type count.
            if (entry.m_pForce == nullptr || !entry.IsSwitchedOn() ||
                entry.m_pForce->GetForceType() != CForceObject::knTypeSeasonLight)
                continue;
            SVector3 vecForce;
            const SMatrix3x3 matIdentity;
            // A force entry without its own property acts at strength 1.
            const float fStrength = entry.m_pProperty != nullptr ? entry.m_pProperty->GetBaseValue() : 1.0f;
            entry.m_pForce->ComputeForce(false, 2, fStrength, m_vecStartPosition, matIdentity, m_vecStartPosition,
                                         matIdentity, SVector3(0.0f, 0.0f, 1.0f), m_vecStartPosition, vecForce,
                                         entry.m_nBehaviorIndex);
            const float L = vecForce.Length();
            // Light counts by how far the node's outward axis points along the force: at length
            // 0.6, the same direction gives 0.6, a right angle 0.3 and the opposite 0. The largest
            // value wins, lights are not summed, and a zero force is skipped to avoid dividing by
            // its length.
            if (L > 0.0f)
                fLight = std::max(fLight, (vecY.Dot(vecForce * (1.0f / L)) + 1.0f) * 0.5f * L);
        }
    }
    fStart += fLight;
    const CTreeModel* pModel = SurfaceModel();
    const float fSeason = pModel != nullptr ? pModel->GetTimelineData().m_fSeason : 0.0f;
    // For example, scale 1, season 0.5 and a start of 0.2 give 0.7.
    const float fProgress = std::clamp(SharedFloat(SR_SEASON_SCALE) * fSeason + fStart, 0.0f, 1.0f);
    // The comparison is strict and progress ends at 1, so a drop value of 1 or more keeps the node
    // on for good.
    bBlownAway = SharedFloat(SR_SEASON_DROP) < fProgress;
    return fProgress;
}

// ---- Frames for children ----

bool CSurfaceMeshNode::GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                                          SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                          float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId,
                                          CGenerator* pGenerator, bool bFlag)
{
    if (!IsDrawable(false))
        return false;
    // Anchor -1 is passed on unchanged to the surface host, whose answer is returned as it is;
    // without a host there is no frame.
    if (nAnchorIndex == -1)
    {
        CNode* pHost = GetSurfaceHost();
        return pHost != nullptr && pHost->GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame,
                                                             matParentFrame, fAttachValue, fAttachRadius, pDetails,
                                                             uiSeedId, pGenerator, bFlag);
    }
    const SSkinMesh& mesh = m_cLod0.m_mesh;
    const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
    // The asset is looked up again and must still hold the level recorded at build time, because
    // the anchor indices refer to that level's triangles.
    if (!TestState(NS_VALID_POSITION) || mesh.m_uiNumVertices == 0 || pMesh == nullptr ||
        m_cLod0.m_nMeshLod < 0 || std::size_t(m_cLod0.m_nMeshLod) >= pMesh->m_vLods.size())
        return false;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(m_cLod0.m_nMeshLod)];
    // Frame anchors take precedence: if the level has any, its point anchors are ignored and the
    // index counts through the frame anchors.
    const bool bFrameAnchors = !lod.m_vInstances.empty();
    const std::size_t nCount = bFrameAnchors ? lod.m_vInstances.size() : lod.Anchors.size();
    if (nAnchorIndex < 0 || std::size_t(nAnchorIndex) >= nCount)
    {
        ReportMessage(knSurfaceMeshAnchorOutOfRange);
        return false;
    }
    const SMatrix3x3& matNode = GetMeshFrame();
    std::array<std::uint32_t, 3> au{};
    if (!bFrameAnchors)
    {
        // A point anchor stores corner weights, not positions. Blending the built corners with
        // them lets the anchor follow the mesh wherever FinishMesh moved it.
        const SMeshAnchor& anchor = lod.Anchors[std::size_t(nAnchorIndex)];
        if (!SurfaceMeshCorners(mesh, anchor.FirstIndex, au))
            return false;
        const SMeshVertex& c0 = mesh.m_pVertices[au[0]];
        const SMeshVertex& c1 = mesh.m_pVertices[au[1]];
        const SMeshVertex& c2 = mesh.m_pVertices[au[2]];
        const SVector3 p = SurfaceMeshBlend(c0.m_vecPosition, c1.m_vecPosition, c2.m_vecPosition, anchor.BasePoint);
        const SVector3 q =
            SurfaceMeshBlend(c0.m_vecPosition, c1.m_vecPosition, c2.m_vecPosition, anchor.DirectionPoint);
        // The child points from the base point toward the direction point; the triangle's normal
        // only settles the roll around that line.
        const SVector3 d = (q - p).Normalized();
        const SVector3 n = (c1.m_vecPosition - c0.m_vecPosition)
                               .Normalized()
                               .Cross((c2.m_vecPosition - c0.m_vecPosition).Normalized())
                               .Normalized();
        const SVector3 r0 = d.Cross(n).Normalized();
        SMatrix3x3 mat;
        mat.SetRow(0, r0);
        mat.SetRow(1, d);
        mat.SetRow(2, r0.Cross(d).Normalized());
        mat.Orthonormalize();
        mat.RotateY(-90.0f);
        // fAngle counts in quarter turns: 1 is 90 degrees and -0.5 is -45.
        mat.RotateZ(fAngle * 90.0f);
        // A child generator with mesh alignment may turn row 2 toward an axis derived from the
        // surface directions blended at the direction point.
        if (pGenerator != nullptr && pGenerator->HasMeshAlignment())
        {
            SVector3 vecAlign;
            const SVector3 w = anchor.DirectionPoint;
            if (pGenerator->GetMeshAlignmentAxis(
                    vecAlign, SurfaceMeshBlend(c0.m_vecNormal, c1.m_vecNormal, c2.m_vecNormal, w),
                    SurfaceMeshBlend(c0.m_vecBinormal, c1.m_vecBinormal, c2.m_vecBinormal, w),
                    SurfaceMeshBlend(c0.m_vecTangent, c1.m_vecTangent, c2.m_vecTangent, w), matNode))
                RotateFrameTowards(mat.GetRow(2), vecAlign, mat.GetRow(1), mat);
        }
        vecPosition = p;
        matFrame = mat;
        matParentFrame = mat;
        // The path distance runs in a straight line from the node's start position, plus the
        // offset the node already carries.
        fAttachValue = (p - m_vecStartPosition).Length() + GetDistanceOffset();
        fAttachRadius = 1.0f;
        return true;
    }
    const SMeshInstance& anchor = lod.m_vInstances[std::size_t(nAnchorIndex)];
    if (!SurfaceMeshCorners(mesh, anchor.m_nFirstIndex, au))
        return false;
    const SVector3& p0 = mesh.m_pVertices[au[0]].m_vecPosition;
    const SVector3& p1 = mesh.m_pVertices[au[1]].m_vecPosition;
    const SVector3& p2 = mesh.m_pVertices[au[2]].m_vecPosition;
    const SVector3 p = SurfaceMeshBlend(p0, p1, p2, anchor.m_vPoint);
    // The first edge, the face normal and their cross product describe how the triangle lies after
    // the build.
    const SVector3 e1 = (p1 - p0).Normalized();
    const SVector3 n = e1.Cross((p2 - p0).Normalized()).Normalized();
    const SVector3 t = n.Cross(e1).Normalized();
    SMatrix3x3 matCorrection;
    // The correction first matches the stored normal, turned by the node's frame, to the built
    // triangle's normal. The second turn, about that normal, matches the stored direction to the
    // triangle, so the anchor keeps its pose on a bent mesh.
    AlignFrameToDirection(n, matNode.Transform(-anchor.m_vTriangleNormal), matCorrection);
    const SVector3 v = Multiply(matNode, matCorrection).Transform(-anchor.m_vTriangleDirection);
    RotateFrameTowards(t, v, n, matCorrection);
    // The anchor's own orientation is combined with the corrected node frame, so fAngle has no
    // effect on frame anchors.
    SMatrix3x3 mat = Multiply(anchor.m_mOrientation, Multiply(matNode, matCorrection));
    mat.RotateY(-90.0f);
    mat.Orthonormalize();
    vecPosition = p;
    matFrame = mat;
    matParentFrame = mat;
    // Frame anchors hand on a path distance and weight as point anchors do.
    fAttachValue = (p - m_vecStartPosition).Length() + GetDistanceOffset();
    fAttachRadius = 1.0f;
    return true;
}
