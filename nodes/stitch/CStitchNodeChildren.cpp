/*
 * Answers what a stitch's children ask of it: the spine and skin they start from, how their start
 * is shaped or conformed, the ring they join and where their rays meet the parent. The style
 * decides which treatment applies. PrepareStitchRays has to run before CastStitchRay, because it
 * settles which mesh the rays test. Length, size and bone queries go on to the parent, so a child
 * sees the limb under the stitch.
 */
#include "nodes/stitch/CStitchNode.h"

#include "framework/SMeshVertexExtra.h"
#include "mesh/SRayHit.h"

#include <algorithm>
#include <cfloat>
#include <numbers>

void CStitchNode::GetSegment(int nSegment, int /*nSpineLevel*/, const std::vector<SSpinePoint>*& pSamples,
                             const SSkinMesh*& pSkin, const SSkinMesh*& pWeldSkin, bool& bSkinny, bool& bBreak,
                             bool /*bForward*/) const
{
    pWeldSkin = nullptr;
    if (!TestState(NS_VALID_POSITION))
    {
        pSamples = nullptr;
        pSkin = nullptr;
        bSkinny = false;
        bBreak = false;
        return;
    }
    // Every level grows from the full-detail blend mesh; until one is built there is none to read.
    pSkin = m_sLod0.m_sBlendMesh.m_uiNumVertices > 0 ? &m_sLod0.m_sBlendMesh : nullptr;
    // Segment -5 gets the skin alone: pSamples, bSkinny and bBreak keep whatever the caller put in
    // them.
    if (nSegment == -5)
        return;
    pSamples = &m_vSpine;
    bSkinny = true;
    bBreak = false;
}

bool CStitchNode::GetChildBlendSettings(float& fInset, float& fLength, float& fReach) const
{
    fInset = 0.0f;
    // The floor keeps the length above zero when the parameter or the scale is zero. All three
    // outputs are filled even when the result is false, which ConformsChildren relies on.
    fLength = std::max(ParamFloat(R_WRAP_CHILD_SHAPING) * m_fScale, 0.001f);
    fReach = ParamFloat(R_CLEARANCE) * m_fScale;
    return ShapesChildStart();
}

float CStitchNode::GetChildShapingValue(float fPosition) const
{
    return EvaluateParameterCurve(fPosition, R_WRAP_CHILD_SHAPING);
}

// A Band either shapes its children's start or conforms them, by its UV style; Wrap does both and
// Bake only shapes.
bool CStitchNode::ShapesChildStart() const
{
    return m_eStyle == STYLE_WRAP || m_eStyle == STYLE_BAKE ||
           (m_eStyle == STYLE_BAND && ParamInt(R_BAND_UV_STYLE) == UV_USE_EXISTING_MAPS);
}

bool CStitchNode::ConformsChildren(float& fInset, float& fBandLength, float& fReach) const
{
    GetChildBlendSettings(fInset, fBandLength, fReach);
    return UsesNewBandMaps();
}

float CStitchNode::GetConformWeight(float fFraction) const
{
    return GetChildShapingValue(fFraction);
}

bool CStitchNode::UsesNewBandMaps() const
{
    return m_eStyle == STYLE_WRAP || (m_eStyle == STYLE_BAND && ParamInt(R_BAND_UV_STYLE) != UV_USE_EXISTING_MAPS);
}

bool CStitchNode::HasStitchRing() const
{
    return !m_sLod0.m_vBakeLoop.empty();
}

void CStitchNode::GetStitchRing(int nLevel, std::vector<SMeshVertex>& aRing) const
{
    // Without a record for the level aRing keeps its old content. HasStitchRing looks at the
    // full-detail ring only.
    if (const SStitchLodGeometry* pRecord = GetLodRecord(nLevel))
        aRing = pRecord->m_vBakeLoop;
}

float CStitchNode::GetStitchRingAngle(int nLevel, int k, float fFraction, int n) const
{
    constexpr float kfTurn = 2.0f * std::numbers::pi_v<float>;
    const SStitchLodGeometry* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return kfTurn;
    const std::vector<float>& A = pRecord->m_vLoopAngles;
    const int N = int(A.size());
    if (k >= 0 && k < N && n == N)
        return A[std::size_t(k)];
    // Another ring size: interpolate the cumulative angles at the ring fraction.
    for (int i = 1; i < N; ++i)
    {
        // With stored angles 0, pi/2 and pi, a fraction of 0.3 falls between 0.25 and 0.5, a fifth
        // of the way, and gives 0.6 pi. A fraction past the last angle gives the full turn.
        const float fLow = A[std::size_t(i - 1)] / kfTurn;
        const float fHigh = A[std::size_t(i)] / kfTurn;
        if (fFraction < fHigh)
            return A[std::size_t(i - 1)] + (fFraction - fLow) / (fHigh - fLow) * (A[std::size_t(i)] - A[std::size_t(i - 1)]);
    }
    return kfTurn;
}

void CStitchNode::PrepareStitchRays()
{
    m_pGeometrySource = GetSurfaceNode();
    m_sourceRays.Release();
    if (m_pGeometrySource == nullptr)
        return;
    // A Bake stitch has cut its region out already: the children meet the whole surface.
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    // A source distinct from the working mesh gets a caster of its own. Otherwise m_sourceRays
    // stays released, which is how CastStitchRay knows to use the parent's caster.
    if (m_pGeometrySource->GetStitchMeshes(0, pSource, pMesh) && pSource != pMesh)
        m_sourceRays.Build(pSource, CRayCast::knClosestPoint);
    else
        m_pGeometrySource->UpdateRayCastMesh();
}

// Returns the distance from the start that succeeded, not from vecOrigin. Zero means no hit, and
// hit is then left untouched.
float CStitchNode::CastStitchRay(const SVector3& vecOrigin, const SVector3& vecDirection, const SVector3& vecSecond,
                                 SMeshVertex& hit)
{
    const CRayCast& caster = m_sourceRays.IsCommitted() || m_pGeometrySource == nullptr
                                 ? m_sourceRays
                                 : m_pGeometrySource->GetRayCaster();
    if (!caster.IsCommitted())
        return 0.0f;
    const float fReach = ParamFloat(R_CLEARANCE) * m_fScale;
    // With a falloff of 2 and a unit vecSecond each retry moves 0.1, so the fortieth attempt
    // starts 3.9 from the origin.
    const SVector3 vecStep = vecSecond * (m_fBakeFalloff * 0.05f);
    const bool bMarches = vecStep.Length() > 0.0f;
    SVector3 vecFrom = vecOrigin;
    // A hit beyond the reach is another part of the parent; step back along the child and retry.
    for (int nAttempt = 0; nAttempt < 40; ++nAttempt)
    {
        SRayHit rayHit;
        SMeshVertex vertex;
        SMeshVertexExtra extra;
        if (caster.IntersectInterpolated(vecFrom, vecDirection, rayHit, vertex, &extra, FLT_MAX))
        {
            const float fDistance = (rayHit.m_vPoint - vecFrom).Length();
            if (fDistance < fReach)
            {
                hit.m_vecPosition = rayHit.m_vPoint;
                hit.m_vecNormal = vertex.m_vecNormal;
                return fDistance;
            }
        }
        // Without a step every attempt would ask the same question.
        if (!bMarches)
            break;
        vecFrom += vecStep;
    }
    return 0.0f;
}

float CStitchNode::GetStitchBlend(float fDistance) const
{
    // Caught before the division below. With a falloff of 2, a distance of 0.5 reads the curve at
    // 0.25.
    if (m_fBakeFalloff == 0.0f)
        return 1.0f;
    if (fDistance > m_fBakeFalloff)
        return 0.0f;
    return EvaluateParameterCurve(fDistance / m_fBakeFalloff, R_BAKE_FALLOFF);
}

bool CStitchNode::IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit)
{
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return false;
    SRayHit parentHit;
    if (!pParent->IntersectRay(vecOrigin, vecDirection, parentHit))
        return false;
    // Only the parent's surface below the top of the stitch region counts.
    const SPlane& top = m_aPlanes[2];
    // A point exactly on the plane still counts. If the hit the parent reports lies above it, the
    // ray is a miss and hit stays unwritten.
    if (top.m_vecNormal.Dot(parentHit.m_vPoint) + top.m_fDistance > 0.0f)
        return false;
    hit = parentHit;
    return true;
}

float CStitchNode::GetLength() const
{
    // Children measure themselves against the limb the stitch sits in, not the short axis segment.
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetLength() : 0.0f;
}

float CStitchNode::GetRadius() const
{
    return m_fMinRadius;
}

float CStitchNode::GetSizeMeasure() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSizeMeasure() : CNode::GetSizeMeasure();
}

std::uint32_t CStitchNode::GetBoneIdAt(float /*fPosition*/)
{
    CNode* pParent = GetParentNode();
    // The position is ignored: the whole stitch follows the one bone the parent gives at 1.0.
    return pParent != nullptr ? pParent->GetBoneIdAt(1.0f) : 0u;
}
