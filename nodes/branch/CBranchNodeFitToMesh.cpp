/*
 * Moves a branch's hand-drawn control points to the middle of the mesh around them. FitToMesh
 * finds the spine frame and radius at each control point after the first, and FitToMeshCentre fans
 * rays out from the point and centres it between the hits. FitPointToMesh does the same for one
 * position given by the caller. Both aim at the skin owner reported by the parent node and do
 * nothing without one.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SHandDrawnRecord.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace
{
// A ray against every triangle of the owner's level-0 skin, from either side: a point being fitted
// usually lies inside that skin. Owners that are not branches answer their own skin ray.
bool FitToMeshCast(CNode& owner, std::uint32_t uiKey, const SVector3& vecOrigin, const SVector3& vecDirection,
                   SVector3& vecHit)
{
    SMeshVertex hit;
    SMeshVertexExtra extra;
    if (auto* pBranch = dynamic_cast<CBranchNode*>(&owner))
    {
        const SSkinMesh& skin = pBranch->GetLevelZero().m_sMainSkin;
        if (skin.m_uiNumIndices < 3 || skin.m_pVertices == nullptr)
            return false;
        bool bFound = false;
        float fBest = 0.0f;
        float t = 0.0f;
        // Front and back faces are searched separately and the nearer hit wins: a front face at 5
        // and a back face at 2 give the one at 2. On a miss vecHit is left untouched.
        if (skin.IntersectRay(vecOrigin, vecDirection, hit, extra, t, FLT_MAX, 0, false, false, 1.0f))
        {
            vecHit = hit.m_vecPosition;
            fBest = (vecHit - vecOrigin).Length();
            bFound = true;
        }
        if (skin.IntersectRayBackFaces(vecOrigin, vecDirection, hit, extra, false) &&
            (!bFound || (hit.m_vecPosition - vecOrigin).Length() < fBest))
        {
            vecHit = hit.m_vecPosition;
            bFound = true;
        }
        return bFound;
    }
    std::int32_t nTriangle = 0;
    if (!owner.IntersectSkinRay(vecOrigin, vecDirection, 0.0f, hit, extra, uiKey, -1.0f, nullptr, nTriangle))
        return false;
    vecHit = hit.m_vecPosition;
    return true;
}

// Rays fanned around the frame's Z axis; the point moves to the middle of the hits when every
// quarter of the turn found the mesh within fReach.
bool FitToMeshCentre(CNode& owner, std::uint32_t uiKey, SVector3& vecPoint, const SMatrix3x3& matFrame, float fReach)
{
    constexpr int knRays = 100;
    bool abQuarter[4] = {false, false, false, false};
    SBox box;
    // The rays are 3.6 degrees apart. They all start from the original vecPoint, which is written
    // only on success, so a failed fit leaves the caller's point where it was.
    for (int s = 0; s < knRays; ++s)
    {
        SMatrix3x3 matTurned = matFrame;
        matTurned.RotateZ(float(s) / float(knRays) * 360.0f);
        SVector3 vecHit;
        if (!FitToMeshCast(owner, uiKey, vecPoint, matTurned.GetRow(0), vecHit))
            continue;
        // Written as a negated comparison so that a distance that is not a number is rejected too.
        // A reach of zero accepts no hit.
        if (!((vecHit - vecPoint).Length() < fReach))
            continue;
        box.AddPoint(vecHit);
        // Rays 0 to 24 mark the first quarter and rays 75 to 99 the last. Without hits in all
        // four, the box would cover one side only and drag the point toward that wall.
        abQuarter[std::min(s * 4 / knRays, 3)] = true;
    }
    if (!(abQuarter[0] && abQuarter[1] && abQuarter[2] && abQuarter[3]))
        return false;
    // The middle of the bounding box depends on the outermost hits alone, so many rays landing on
    // a close wall do not pull the point toward it.
    vecPoint = (box.m_vecMin + box.m_vecMax) * 0.5f;
    return true;
}

// Entry by entry a + (b - a) t.
SMatrix3x3 FitToMeshBlend(const SMatrix3x3& a, const SMatrix3x3& b, float t)
{
    SMatrix3x3 result;
    for (int i = 0; i < 9; ++i)
        result.m_afData[i] = a.m_afData[i] + (b.m_afData[i] - a.m_afData[i]) * t;
    return result;
}
} // namespace

bool CBranchNode::FitPointToMesh(SVector3& vecPosition, const SMatrix3x3& matFrame, float fRadius)
{
    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    if (pOwner == nullptr)
        return false;
    // A negative radius asks for the node's own. The reach is seven radii, so radius 2 accepts
    // hits nearer than 14.
    if (fRadius < 0.0f)
        fRadius = m_fRadius;
    return FitToMeshCentre(*pOwner, GetHierarchyKey(), vecPosition, matFrame, 7.0f * fRadius);
}

void CBranchNode::FitToMesh()
{
    SHandDrawnRecord* pRecord = m_pHandDrawn.get();
    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    if (pRecord == nullptr || pRecord->m_vTransformedControlPoints.empty() || pOwner == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The undo step is recorded before the polygon is touched.
    if (pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("Fit to mesh"), false);

    // The stored polygon runs P0, out0, in1, P1, ...: the control points are every third entry,
    // in the start frame; their world positions follow from the record's start.
    std::vector<SVector3>& aPolygon = pRecord->m_vTransformedControlPoints;
    std::vector<SVector3> aBefore;
    for (std::size_t e = 0; e < aPolygon.size(); e += 3)
        aBefore.push_back(pRecord->m_vecStartPos + pRecord->m_matStart.Transform(aPolygon[e]));
    // The originals stay in aBefore, because both the distance along the polygon and the final
    // offsets are measured from them. Reading moved points instead would let one fit shift the
    // lookup of the next.
    std::vector<SVector3> P = aBefore;

    const std::vector<SSpinePoint>& aSpine = m_sLod0.m_vSpinePoints;
    const int b = int(aSpine.size());
    const std::uint32_t uiKey = GetHierarchyKey();
    float d = 0.0f;
    // The first control point is skipped, so the branch keeps its start.
    for (std::size_t j = 1; j < P.size(); ++j)
    {
        d += (aBefore[j] - aBefore[j - 1]).Length();
        int k = -1;
        for (int n = 1; n < b; ++n)
        {
            const float fA = aSpine[std::size_t(n - 1)].m_fLength;
            const float fB = aSpine[std::size_t(n)].m_fLength;
            // Takes the first spine segment that ends beyond d. With lengths 0, 2 and 5, d = 3
            // gives k = 2 and t = 1/3. A control point at or past the spine's last length finds
            // none and stays put.
            if (fB > d && fB - fA > 0.0f)
            {
                k = n;
                break;
            }
        }
        if (k < 1 || !(k - 1 < b - 1))
            continue;
        const SSpinePoint& a = aSpine[std::size_t(k - 1)];
        const SSpinePoint& c = aSpine[std::size_t(k)];
        const float t = (d - a.m_fLength) / (c.m_fLength - a.m_fLength);
        const SMatrix3x3 F = FitToMeshBlend(a.m_mFrame, c.m_mFrame, t);
        const float r = a.m_fRadius + (c.m_fRadius - a.m_fRadius) * t;
        // The result can be ignored: a failed fit leaves P[j] equal to aBefore[j], and its offset
        // below is zero.
        FitToMeshCentre(*pOwner, uiKey, P[j], F, 7.0f * r);
    }

    // A control point carries its two handles along.
    for (std::size_t i = 0; i < P.size(); ++i)
    {
        const SVector3 vecOffset = pRecord->m_matStartInverse.Transform(P[i] - aBefore[i]);
        const std::size_t e = 3 * i;
        // Control point 1 moves entries 2, 3 and 4. The first has no incoming handle, and stepping
        // back from 0 would wrap the unsigned index; the size test covers the last, which may have
        // no outgoing one.
        for (std::size_t n = e == 0 ? e : e - 1; n <= e + 1 && n < aPolygon.size(); ++n)
            aPolygon[n] += vecOffset;
    }
    Invalidate();
    if (pApp != nullptr)
        pApp->RequestRedraw();
}
