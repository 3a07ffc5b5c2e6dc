/*
 * Lets child nodes sit on a leaf mesh that is already built, by finding an anchor in the mesh
 * asset and carrying it onto the triangles of m_aLod0.m_main. An anchor names a triangle and
 * weights for its three corners, so positions and wind weights come from the built vertices, not
 * from the asset. A detail level offers frame anchors, which bring an orientation, or plain ones,
 * which do not; attachment prefers frame anchors when the level has them. Anchor lookups need
 * NS_VALID_POSITION and a non-empty skin, and give up otherwise. A separate test checks triangle
 * edges against blocking force geometry.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/FrameAlignment.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/LeafParameters.h"
#include "nodes/LeafSurfaceColor.h"
#include "nodes/MeshAnchorPlacements.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SCurveParameter.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/SGlobalLighting.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Catalogue entry for an anchor index beyond the mesh's anchors.
constexpr int knLeafSurfaceAnchorOutOfRange = 62;

// Weights that sum to one keep the result in the triangle's plane: (0.5, 0.5, 0) gives the middle
// of the edge from a to b. Nothing is normalised here, so a blend of unit normals can come out
// shorter than one.
SVector3 LeafSurfaceBlend(const SVector3& a, const SVector3& b, const SVector3& c, const SVector3& w)
{
    return a * w.x + b * w.y + c * w.z;
}

// The face normal of P1, P2, P3 from normalised edges; from the second corner when flipped.
SVector3 LeafSurfaceNormal(const SVector3& p1, const SVector3& p2, const SVector3& p3, bool bFlipped)
{
    // Flipping reverses the sign of the result. With corners (0,0,0), (1,0,0), (0,1,0) the plain
    // case crosses (1,0,0) with (0,1,0) and gives (0,0,1); the flipped case starts both edges at
    // the second corner and gives (0,0,-1).
    const SVector3 e1 = bFlipped ? (p1 - p2).Normalized() : (p2 - p1).Normalized();
    const SVector3 e2 = bFlipped ? (p3 - p2).Normalized() : (p3 - p1).Normalized();
    return e1.Cross(e2).Normalized();
}
} // namespace

// Overwrites matFrame only when a frame anchor is found; each early return leaves the caller's
// matrix as it was, so it must already hold a usable frame. A negative index returns silently,
// while one past the end is reported.
void CLeafMeshNode::MatchAnchorFrame(SMatrix3x3& matFrame, int nAnchorIndex)
{
    if (!IsDrawable(false) || !TestState(NS_VALID_POSITION) || m_aLod0.m_main.m_uiNumVertices == 0 ||
        nAnchorIndex < 0)
        return;
    const SMeshInfo* pMesh = ResolveLeafMesh(m_nMesh);
    if (pMesh == nullptr || m_aLod0.m_nLodValue < 0 || std::size_t(m_aLod0.m_nLodValue) >= pMesh->m_vLods.size())
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(m_aLod0.m_nLodValue)];
    // Must use the same preference for frame anchors as GetAttachmentFrame, so that an index means
    // the same anchor in both.
    const std::size_t nCount = lod.m_vInstances.empty() ? lod.Anchors.size() : lod.m_vInstances.size();
    if (std::size_t(nAnchorIndex) >= nCount)
    {
        ReportMessage(knLeafSurfaceAnchorOutOfRange);
        return;
    }
    // Plain anchors carry a point but no orientation.
    if (lod.m_vInstances.empty())
        return;
    // Worked out in a local and orthonormalised last, so scale or skew in either factor does not
    // reach the caller's frame.
    SMatrix3x3 mat = Multiply(lod.m_vInstances[std::size_t(nAnchorIndex)].m_mOrientation, m_matStartFrame);
    mat.RotateY(-90.0f);
    mat.Orthonormalize();
    matFrame = mat;
}

// Searches plain anchors only, and returns null for a level that has none. The pointer refers into
// the asset's level data and is not owned by the caller, so it should be used at once rather than
// stored.
const SMeshAnchor* CLeafMeshNode::FindBuiltAnchor(int nAnchorIndex) const
{
    if (nAnchorIndex < 0 || !TestState(NS_VALID_POSITION) || m_aLod0.m_main.m_uiNumVertices == 0 ||
        m_nMesh == knBuiltInMesh)
        return nullptr;
    const SMeshInfo* pMesh = ResolveLeafMesh(m_nMesh);
    if (pMesh == nullptr || m_aLod0.m_nLodValue < 0 || std::size_t(m_aLod0.m_nLodValue) >= pMesh->m_vLods.size())
        return nullptr;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(m_aLod0.m_nLodValue)];
    return std::size_t(nAnchorIndex) < lod.Anchors.size() ? &lod.Anchors[std::size_t(nAnchorIndex)] : nullptr;
}

SVector3 CLeafMeshNode::GetSurfaceColor(float /*fPosition*/, int nAnchorIndex, bool /*bFlag*/,
                                        const SVector3& /*vecChildStart*/) const
{
    const SMeshAnchor* pAnchor = FindBuiltAnchor(nAnchorIndex);
    if (pAnchor == nullptr)
        return SVector3();
    return LeafAnchorColor(m_aLod0.m_main, pAnchor->FirstIndex, (m_uLeafFlags & LF_FLIPPED) != 0,
                           pAnchor->BasePoint);
}

// Climbs a chain of leaves by recursion. The weight and random value are taken from the leaf the
// child sits on, and the position and key from the first leaf of the chain. The recursive call
// passes false for bUseAnchor, so a parent leaf cannot overwrite the weight already found. Without
// a usable anchor, fWeight and fRandom keep the caller's values, and the result is still true.
bool CLeafMeshNode::GetChildWindAnchor(int nAnchorIndex, bool bUseAnchor, SVector3& vecAnchor, float& fWeight,
                                       float& fKey, float& fRandom) const
{
    const SSkinMesh& skin = m_aLod0.m_main;
    if (bUseAnchor && nAnchorIndex != -1)
    {
        std::array<std::uint32_t, 3> au{};
        // The two flags cancel out: corners are swapped when exactly one of them is set, and stay
        // in order when both or neither are.
        const bool bSwap = ((m_uLeafFlags & LF_FLIPPED) != 0) != ((m_uLeafFlags & LF_WINDING_FIXED) != 0);
        if (const SMeshAnchor* pAnchor = FindBuiltAnchor(nAnchorIndex);
            pAnchor != nullptr && LeafSurfaceCorners(skin, pAnchor->FirstIndex, bSwap, au))
        {
            const SVector3 vecWeights = pAnchor->BasePoint;
            // The wind weight is blended over the three corners, so weights of 0.2, 0.4 and 0.6
            // with equal thirds give 0.4. The random value below is taken from the first corner
            // alone.
            fWeight = skin.m_pVertices[au[0]].m_afTexCoords[2] * vecWeights.x +
                      skin.m_pVertices[au[1]].m_afTexCoords[2] * vecWeights.y +
                      skin.m_pVertices[au[2]].m_afTexCoords[2] * vecWeights.z;
            fRandom = skin.m_pVertices[au[0]].m_fBinormalW;
        }
    }
    // A leaf on a leaf sways from where the first leaf of the chain does.
    if (const auto* pParent = dynamic_cast<const CLeafMeshNode*>(GetParentNode()))
        return pParent->GetChildWindAnchor(m_nAnchorIndex, false, vecAnchor, fWeight, fKey, fRandom);
    // Reached only on a leaf whose parent is not a leaf mesh, which makes its own origin the pivot
    // shared by the whole chain.
    vecAnchor = m_vecPosition;
    if (skin.m_uiNumVertices > 0)
        fKey = skin.m_pVertices[0].m_afTexCoords[3];
    return true;
}

bool CLeafMeshNode::GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                                       SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                       float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId,
                                       CGenerator* pGenerator, bool bFlag)
{
    if (!IsDrawable(false))
        return false;
    if (nAnchorIndex == -1)
    {
        // An index of -1 means no anchor was chosen, so the child is placed by this leaf's parent
        // with all arguments passed on unchanged.
        CNode* pParent = GetParentNode();
        return pParent != nullptr && pParent->GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition,
                                                                 matFrame, matParentFrame, fAttachValue,
                                                                 fAttachRadius, pDetails, uiSeedId, pGenerator, bFlag);
    }
    const SSkinMesh& skin = m_aLod0.m_main;
    if (!TestState(NS_VALID_POSITION) || skin.m_uiNumVertices == 0 || m_nMesh == knBuiltInMesh)
        return false;
    const SMeshInfo* pMesh = ResolveLeafMesh(m_nMesh);
    if (pMesh == nullptr || m_aLod0.m_nLodValue < 0 || std::size_t(m_aLod0.m_nLodValue) >= pMesh->m_vLods.size())
        return false;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(m_aLod0.m_nLodValue)];
    const bool bFrameAnchors = !lod.m_vInstances.empty();
    const std::size_t nCount = bFrameAnchors ? lod.m_vInstances.size() : lod.Anchors.size();
    if (nAnchorIndex < 0 || std::size_t(nAnchorIndex) >= nCount)
    {
        ReportMessage(knLeafSurfaceAnchorOutOfRange);
        return false;
    }
    const bool bFlipped = (m_uLeafFlags & LF_FLIPPED) != 0;
    const bool bWindingFixed = (m_uLeafFlags & LF_WINDING_FIXED) != 0;

    if (!bFrameAnchors)
    {
        const SMeshAnchor& anchor = lod.Anchors[std::size_t(nAnchorIndex)];
        std::array<std::uint32_t, 3> au{};
        if (!LeafSurfaceCorners(skin, anchor.FirstIndex, bFlipped != bWindingFixed, au))
            return false;
        const SMeshVertex& v1 = skin.m_pVertices[au[0]];
        const SMeshVertex& v2 = skin.m_pVertices[au[1]];
        const SMeshVertex& v3 = skin.m_pVertices[au[2]];
        const SVector3 p = LeafSurfaceBlend(v1.m_vecPosition, v2.m_vecPosition, v3.m_vecPosition, anchor.BasePoint);
        // Both anchor points are corner weights on the same triangle, so their difference follows
        // the leaf's surface however the triangle was bent.
        const SVector3 q =
            LeafSurfaceBlend(v1.m_vecPosition, v2.m_vecPosition, v3.m_vecPosition, anchor.DirectionPoint);
        const SVector3 vecDirection = (q - p).Normalized();
        const SVector3 n = LeafSurfaceNormal(v1.m_vecPosition, v2.m_vecPosition, v3.m_vecPosition, bFlipped);
        SMatrix3x3 mat;
        // Rows are the frame's axes. With direction (0,1,0) and normal (0,0,1), row 0 becomes
        // (1,0,0) and row 2 comes back as (0,0,1), so the third axis is the face normal whenever
        // the direction lies in the face.
        const SVector3 vecX = vecDirection.Cross(n).Normalized();
        mat.SetRow(0, vecX);
        mat.SetRow(1, vecDirection);
        mat.SetRow(2, vecX.Cross(vecDirection).Normalized());
        mat.Orthonormalize();
        mat.RotateY(-90.0f);
        // fAngle counts quarter turns here: 0.5 passes 45 to the rotation. The order matters,
        // because the roll is applied to the frame already turned about Y.
        mat.RotateZ(90.0f * fAngle);
        if (pGenerator != nullptr && pGenerator->HasMeshAlignment())
        {
            // Alignment works on the frame after the roll and uses the smooth vertex vectors,
            // blended at the direction point, instead of the flat face normal above.
            const SVector3 vecNormal =
                LeafSurfaceBlend(v1.m_vecNormal, v2.m_vecNormal, v3.m_vecNormal, anchor.DirectionPoint);
            const SVector3 vecBinormal =
                LeafSurfaceBlend(v1.m_vecBinormal, v2.m_vecBinormal, v3.m_vecBinormal, anchor.DirectionPoint);
            const SVector3 vecTangent =
                LeafSurfaceBlend(v1.m_vecTangent, v2.m_vecTangent, v3.m_vecTangent, anchor.DirectionPoint);
            SVector3 vecAlign;
            if (pGenerator->GetMeshAlignmentAxis(vecAlign, vecNormal, vecBinormal, vecTangent, m_matStartFrame))
                RotateFrameTowards(mat.Transform(SVector3(0.0f, 0.0f, 1.0f)), vecAlign,
                                   mat.Transform(SVector3(0.0f, 1.0f, 0.0f)), mat);
        }
        vecPosition = p;
        matFrame = mat;
        matParentFrame = mat;
        // Measured in a straight line from the leaf's origin, with the leaf's own distance offset
        // added, so the value continues from the parent.
        fAttachValue = (p - m_vecPosition).Length() + GetDistanceOffset();
        fAttachRadius = 1.0f;
        return true;
    }

    // A frame anchor: the asset's orientation carried onto the built leaf.
    const SMeshInstance& anchor = lod.m_vInstances[std::size_t(nAnchorIndex)];
    std::array<std::uint32_t, 3> au{};
    if (!LeafSurfaceCorners(skin, anchor.m_nFirstIndex, bFlipped, au))
        return false;
    const SVector3& p1 = skin.m_pVertices[au[0]].m_vecPosition;
    const SVector3& p2 = skin.m_pVertices[au[1]].m_vecPosition;
    const SVector3& p3 = skin.m_pVertices[au[2]].m_vecPosition;
    const SVector3 p = LeafSurfaceBlend(p1, p2, p3, anchor.m_vPoint);
    const SVector3 n = LeafSurfaceNormal(p1, p2, p3, bFlipped);
    // Alignment takes two steps. The asset's negated triangle normal is first carried into the
    // leaf frame and brought onto the built face normal n; this fixes the facing but leaves the
    // twist around n open.
    const SVector3 w = m_matFrame.Transform(-anchor.m_vTriangleNormal);
    const SVector3 e = (p2 - p1).Normalized();
    // The in-plane direction square to the first edge: an edge along (1,0,0) under normal (0,0,1)
    // gives (0,1,0).
    const SVector3 t = n.Cross(e).Normalized();
    SMatrix3x3 matAlign;
    AlignFrameToDirection(w, n, matAlign);
    const SMatrix3x3 matLeafAligned = Multiply(m_matFrame, matAlign);
    // Has to be taken through the first alignment, since the remaining twist is the angle between
    // this vector and t.
    SVector3 v = matLeafAligned.Transform(anchor.m_vTriangleDirection);
    if (!bFlipped)
        v = -v;
    RotateFrameTowards(v, t, n, matAlign);
    SMatrix3x3 mat = Multiply(anchor.m_mOrientation, Multiply(m_matFrame, matAlign));
    mat.RotateY(-90.0f);
    mat.Orthonormalize();
    vecPosition = p;
    matFrame = mat;
    matParentFrame = mat;
    return true;
}

// True as soon as one triangle edge hits an enabled geometry force farther from the leaf's origin
// than the tolerance allows. An empty skin or no such force gives false.
bool CLeafMeshNode::IsLeafCutByGeometry() const
{
    std::vector<const CForceObject*> apForces;
    for (const SCurveParameter& parameter : GetForceParameters())
        if (parameter.m_pForce != nullptr && parameter.m_pForce->IsGeometry() && parameter.IsEnabledForNode(*this, false))
            apForces.push_back(parameter.m_pForce);
    if (apForces.empty())
        return false;
    // Hits close to the origin are ignored, so a leaf may touch the surface it grows from. A
    // tolerance of 0.1 on a leaf of size 10 ignores hits within 1.01.
    const float fLimit = ParamFloat(R_FORCES_GEOMETRY_TOLERANCE) * (m_fSize * 1.01f);
    const SSkinMesh& skin = m_aLod0.m_main;
    // Comparing i + 2 with the count drops an incomplete last triangle and avoids the unsigned
    // wrap that subtracting 2 from an empty count would cause.
    for (std::uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const std::uint32_t auCorner[3] = {skin.m_pIndices[i], skin.m_pIndices[i + 1], skin.m_pIndices[i + 2]};
        if (auCorner[0] >= skin.m_uiNumVertices || auCorner[1] >= skin.m_uiNumVertices ||
            auCorner[2] >= skin.m_uiNumVertices)
            continue;
        const SVector3& p0 = skin.m_pVertices[auCorner[0]].m_vecPosition;
        const SVector3& p1 = skin.m_pVertices[auCorner[1]].m_vecPosition;
        const SVector3& p2 = skin.m_pVertices[auCorner[2]].m_vecPosition;
        const SVector3 aEdges[3][2] = {{p1, p0}, {p2, p0}, {p2, p1}};
        for (const CForceObject* pForce : apForces)
            for (const auto& aEdge : aEdges)
            {
                SVector3 vecDirection = aEdge[1] - aEdge[0];
                const float fLength = vecDirection.Normalize();
                SVector3 vecHit;
                if (pForce->IsBlockedByGeometry(aEdge[0], vecDirection, fLength, 0.0f, true, nullptr, &vecHit) &&
                    (vecHit - m_vecPosition).Length() > fLimit)
                    return true;
            }
    }
    return false;
}

void CLeafMeshNode::ApplyGlobalLightingAdjustments(SSkinMesh& skin) const
{
    ApplyLeafGlobalLighting(*this, ReadLeafGlobalLightingOffsets(*this), skin);
}

void CLeafMeshNode::GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator,
                                               int nSeedOffset, float fFirst, float fLast, int nGroup)
{
    if (pChildGenerator == nullptr || !TestState(NS_VALID_POSITION) || m_aLod0.m_main.m_uiNumVertices == 0)
        return;
    // The built-in mesh has no asset to read anchors from, so it is treated like an unresolved
    // mesh and adds no placements.
    const SMeshInfo* pMesh = m_nMesh == knBuiltInMesh ? nullptr : ResolveLeafMesh(m_nMesh);
    if (pMesh == nullptr || m_aLod0.m_nLodValue < 0 || std::size_t(m_aLod0.m_nLodValue) >= pMesh->m_vLods.size())
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(m_aLod0.m_nLodValue)];
    const std::vector<SMeshAnchorSite> aSites = MeshLevelAnchorSites(lod);
    AppendMeshAnchorPlacements(*this, aSites, aPlacements, pChildGenerator, nSeedOffset, fFirst, fLast, nGroup);
}
