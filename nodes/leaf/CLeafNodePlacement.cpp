/*
 * Places a leaf in space and works out the box around it. ComputeSpine drives the pass: it copies
 * the weld parameter into the leaf state, asks for a start frame, then either places the leaf or
 * frees its meshes, and refreshes the bounds in both cases. Placement first tries to weld the leaf
 * to the parent's skin by casting a ray, and falls back to a distance along the start frame's
 * third axis. The bounds are built around the resulting position, so they must come last.
 */
#include "nodes/leaf/CLeafNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"

#include <algorithm>
#include <cmath>

// A leaf without a start frame keeps its old position: its level of detail meshes are freed, and
// its bounds are still rebuilt around that position.
void CLeafNode::ComputeSpine()
{
    ReportMessage(knMessageNoLongerSupported);
    // Both states are dropped before the attempt, so a node that gets no start frame is not left
    // with those of its last placement.
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);

    const bool bWeld = ParamBool(R_PLACEMENT_WELD);
    m_uLeafState = bWeld ? std::uint8_t(m_uLeafState | LS_WELDED) : std::uint8_t(m_uLeafState & ~LS_WELDED);
    // The 256-byte table is made at the first weld and kept when welding is turned off again, so
    // its pointer can still be passed on for an unwelded leaf.
    if (bWeld && !m_pWeld)
        m_pWeld = std::make_unique<std::array<std::uint8_t, 256>>();

    if (ComputeStartFrame(m_pWeld ? m_pWeld->data() : nullptr, nullptr, 0.0f))
        PlaceLeaf();
    else
        FreeLodMeshes();
    UpdateLeafBounds();
}

// Turns m_matStartFrame in place, so each call needs a start frame fresh from ComputeStartFrame; a
// second call on the same frame would add the angle again. An angle of 0.35 gives 63 degrees.
void CLeafNode::PlaceLeaf()
{
    // A turn of the start frame about its own first axis; 1 is half a turn.
    m_matStartFrame.RotateX(ParamFloat(R_PLACEMENT_ANGLE) * 180.0f);

    if ((m_uLeafState & LS_WELDED) != 0)
    {
        CNode* pParent = GetParentNode();
        const float fSize = ParamFloat(R_LEAVES_SIZE);
        // The ray starts one leaf size out along the third axis and runs back to the start
        // position, so it meets the skin from outside.
        const SVector3 vecTip = m_vecStartPosition + m_matStartFrame.GetRow(2) * fSize;
        SVector3 vecDirection = m_vecStartPosition - vecTip;
        vecDirection.Normalize();
        SMeshVertex hit;
        SMeshVertexExtra hitExtra;
        std::int32_t nTriangle = -1;
        if (pParent != nullptr && pParent->IntersectSkinRay(vecTip, vecDirection, 0.0f, hit, hitExtra, m_uiSeedId,
                                                            fSize, m_pWeld ? m_pWeld->data() : nullptr, nTriangle))
        {
            m_vecLeafPos = hit.m_vecPosition;
            const float fAdhesion = ParamFloat(R_PLACEMENT_SURFACE_ADHESION);
            if (fAdhesion != 0.0f)
            {
                SMatrix3x3 matSurface;
                matSurface.SetRow(0, hit.m_vecTangent);
                matSurface.SetRow(1, hit.m_vecBinormal);
                matSurface.SetRow(2, hit.m_vecNormal);
                matSurface.Orthonormalize();
                // At exactly 1 the surface frame is taken as it is; at 0 the start frame stays.
                if (fAdhesion == 1.0f)
                {
                    m_matStartFrame = matSurface;
                }
                else
                {
                    // Blending element by element, 0.25 moves each a quarter of the way to the
                    // surface frame. The result is no longer a pure rotation, hence the
                    // Orthonormalize that follows.
                    for (int i = 0; i < 9; ++i)
                        m_matStartFrame.m_afData[i] += (matSurface.m_afData[i] - m_matStartFrame.m_afData[i]) * fAdhesion;
                    m_matStartFrame.Orthonormalize();
                }
            }
            m_vecLeafPos -= m_matStartFrame.GetRow(2) * GetSink();
            m_vecPlacedPos = m_vecLeafPos;
            // A welded leaf sits on the surface: a pending collision move no longer applies.
            m_vecCollisionOffset = SVector3();
            return;
        }
    }

    // Reached with welding off, without a parent or when the ray misses. The state then tells what
    // happened, not what was asked; ComputeSpine sets it again from the parameter.
    m_uLeafState &= std::uint8_t(~LS_WELDED);
    const SVector3 r2 = m_matStartFrame.GetRow(2);
    m_vecLeafDir = r2;
    const float t = m_fRelativeStartPercent;
    const float fMax = ParamBase(R_PLACEMENT_MAX_DISTANCE) * ParamCurve(R_PLACEMENT_MAX_DISTANCE, t) +
                       ParamEdit(R_PLACEMENT_MAX_DISTANCE);
    const float fMin = ParamFloat(R_PLACEMENT_MIN_DISTANCE) * ParamCurve(R_PLACEMENT_MIN_DISTANCE, t);
    // A negative distance would give pow no real result for a fractional exponent.
    const float fDistance = std::max(ParamFloat(R_PLACEMENT_DISTANCE), 0.0f);
    const float fExponent = ParamFloat(R_PLACEMENT_EXPONENT);
    // 0 to a negative power has no finite value: such a leaf sits at the minimum distance.
    const float fPower = fDistance == 0.0f && fExponent < 0.0f ? 0.0f : std::pow(fDistance, fExponent);
    // With minimum 0.5, maximum 4, distance 0.5 and exponent 1 this gives 0.5 + 3.5 * 0.5 = 2.25,
    // times the size scalar. A maximum below the minimum counts as the minimum.
    float d = GetSizeScalar() * (fMin + (std::max(fMin, fMax) - fMin) * fPower);
    // A negative radius adds nothing.
    if (m_fAttachRadius >= 0.0f)
        d += m_fAttachRadius / 0.85f;
    m_vecLeafPos = m_vecStartPosition + r2 * d - r2 * GetSink();
    // Kept without the collision offset, which is then used once and zeroed so that the next
    // placement does not apply it again.
    m_vecPlacedPos = m_vecLeafPos;
    m_vecLeafPos += m_vecCollisionOffset;
    m_vecCollisionOffset = SVector3();
}

void CLeafNode::UpdateLeafBounds()
{
    const std::int32_t nGeometry = GetGeometryId();
    SBox box;
    if (nGeometry == 0)
    {
        // Half the card's diagonal: a 3 by 4 card gives 2.5, enough for a centred card turned any
        // way.
        const float h = 0.5f * std::sqrt(m_fWidth * m_fWidth + m_fHeight * m_fHeight);
        box = SBox(SVector3(-h, -h, -h), SVector3(h, h, h));
    }
    else if (const SMeshInfo* pMesh = ResolveLeafMesh(nGeometry))
    {
        // A mesh without levels, vertices or valid extents keeps this empty box, a point at the
        // leaf.
        box = SBox(SVector3(), SVector3());
        if (!pMesh->m_vLods.empty())
        {
            const CAssets::SMeshLod& lod = pMesh->m_vLods.front();
            if (CAssets::SMeshLod::IsValidBox(lod.Extents) && !lod.Vertices.empty())
            {
                const SVector3 vecMin(lod.Extents[0], lod.Extents[1], lod.Extents[2]);
                const SVector3 vecMax(lod.Extents[3], lod.Extents[4], lod.Extents[5]);
                // The longer of the two corner vectors sets the reach: a corner at (1, 2, 2) has
                // length 3, so a 2 by 1 leaf gets 6.
                const float h = std::max(m_fWidth, m_fHeight) * std::max(vecMin.Length(), vecMax.Length());
                box = SBox(SVector3(-h, -h, -h), SVector3(h, h, h));
            }
        }
    }
    if (!box.IsValid())
        box = SBox(SVector3(), SVector3());
    box.m_vecMin += m_vecLeafPos;
    box.m_vecMax += m_vecLeafPos;
    SetBoundingBox(box);
}

// Only the meshes go; each record keeps its dropped flag and mesh level.
void CLeafNode::FreeLodMeshes()
{
    for (SLeafLodRecord& record : m_aLodMeshes)
        record.m_pMesh.reset();
}
