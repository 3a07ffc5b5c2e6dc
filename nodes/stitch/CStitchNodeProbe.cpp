#include "nodes/stitch/CStitchNode.h"

#include "framework/SBox.h"
#include "mesh/SRayHit.h"

#include <algorithm>
#include <array>
#include <cfloat>

namespace
{
constexpr int knStitchInvalidHere = 70;
constexpr int knStitchParentNotMesh = 106;
constexpr int knStitchNeedsBake = 83;

// The probe's spine points: the start frame, opaque white, both radii the mean ring distance.
SSpinePoint StitchSpinePoint(const SMatrix3x3& matFrame, const SVector3& vecPosition, float fLength, float fRadius)
{
    SSpinePoint point;
    point.m_mFrame = matFrame;
    point.m_vecPosition = vecPosition;
    point.m_fLength = fLength;
    point.m_fRadius = fRadius;
    point.m_fBaseRadius = fRadius;
    point.m_uiColor = 0xffffffffu;
    return point;
}
} // namespace

CNode* CStitchNode::GetSurfaceNode() const
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr && pParent->IsBranchMeshNode() ? pParent : nullptr;
}

void CStitchNode::ComputeSpine()
{
    // Reset: a pass that stops early leaves an unplaced stitch with nothing built.
    m_bPendingExtraPass = true;
    m_colorProbe = {1.0f, 0.0f, 0.0f, 1.0f};
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    m_vProblemSegments.clear();
    m_vPlacementSpine.clear();
    m_vSpine.clear();
    m_nParentMaterial = m_nParentBlendMaterial = m_nChildMaterial = m_nBandMaterial = -1;
    m_nBandUvArea = -10;
    SetBoundingBox(SBox());
    m_sLod0.Reset();
    for (SSkinMesh* pMesh : {&m_sChildCutMesh, &m_sParentRegionMesh, &m_sChildRegionMesh, &m_sBlendTextureMesh,
                             &m_sSpareMesh, &m_sBandMesh, &m_sBakeTangentMesh, &m_sBakeParentMesh})
        pMesh->ResetCounts();
    m_fScale = 1.0f;
    m_fMinRadius = 0.0f;
    m_fProbeRadius = 1.0f;
    m_pGeometrySource = nullptr;
    // The source mesh may be rebuilt before the children cast again.
    m_sourceRays.Release();
    m_vCapture.clear();
    m_bStartFrameFound = false;
    // The parent gets back what this stitch cut out of it last time; a new cut follows.
    UndoStitchCuts();

    if (!ParamBool(R_ENABLED))
        return;
    m_eStyle = ParamInt(R_STYLE);
    m_bInPlace = ParamBool(R_IN_PLACE);
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return;
    CNode* pSurface = GetSurfaceNode();
    // Only a mesh has the limb a stitch sits in.
    if (pSurface == nullptr)
    {
        ReportMessage(knStitchParentNotMesh);
        return;
    }
    std::array<std::uint8_t, 256> auDetails{};
    if (!ComputeStartFrame(auDetails.data(), nullptr, 0.0f))
    {
        SetState(NS_VALID_POSITION, false);
        return;
    }
    m_bStartFrameFound = true;
    SetState(NS_VALID_POSITION, true);
    MeasureStitchRing(*pSurface);
    // The probe built the surface's ray caster; children's rays go to it.
    m_pGeometrySource = pSurface;
    // A band on the existing maps needs no child: it is built now, not in the extra pass.
    if (TestState(NS_VALID_POSITION) && BuildsBandInPlace())
    {
        m_bPendingExtraPass = false;
        BuildBandGeometryInPlace(m_sLod0, 0);
    }
    else if (TestState(NS_VALID_POSITION) && m_eStyle == STYLE_BAKE)
    {
        BuildBakeStructure(*pSurface);
    }
}

void CStitchNode::MeasureStitchRing(CNode& surface)
{
    SBox box;
    m_vProbeRing.assign(std::size_t(knProbeRays), SProbeRecord());
    m_vecPosition = m_vecStartPosition;
    m_matOrientation = m_matStartFrame;
    m_nProbeMisses = 0;
    surface.UpdateRayCastMesh();

    float fMin = FLT_MAX;
    float fMax = 0.0f;
    for (int i = 0; i < knProbeRays; ++i)
    {
        // 31 steps, so the first and the last ray point the same way.
        SMatrix3x3 matTurned = m_matOrientation;
        matTurned.RotateZ(float(i) / float(knProbeRays - 1) * 360.0f);
        const SVector3 vecRay = matTurned.GetRow(0);
        SProbeRecord& record = m_vProbeRing[std::size_t(i)];
        SRayHit hit;
        if (surface.CastRay(m_vecPosition, vecRay, hit))
        {
            record.m_vecPoint = hit.m_vPoint;
            record.m_bHit = true;
            const float d = (hit.m_vPoint - m_vecPosition).Length();
            fMin = std::min(fMin, d);
            fMax = std::max(fMax, d);
        }
        else
        {
            record.m_vecPoint = m_vecPosition + vecRay * surface.GetSizeMeasure();
            m_nProbeMisses += 1;
        }
        box.AddPoint(record.m_vecPoint);
    }
    SetBoundingBox(box);
    if (m_nProbeMisses > 0)
    {
        SetState(NS_VALID_POSITION, false);
        ReportMessage(knStitchInvalidHere);
        return;
    }

    SetState(NS_VALID_POSITION, true);
    m_fMinRadius = fMin;
    m_fScale = fMax;
    m_fProbeRadius = fMax;
    float fMean = (fMax - fMin) * 0.5f + fMin;
    if (m_eStyle == STYLE_BAND)
        fMean *= ParamFloat(R_BAND_CHILD_RADIUS_SCALE);

    // Green on a round limb, turning orange the more elliptical it is.
    if (fMax > 0.0f)
    {
        const float e = std::clamp(2.0f * (fMax - fMin) / fMax, 0.0f, 1.0f);
        const float g = 1.0f - e * 0.5f;
        const float fLargest = std::max(e, g);
        m_colorProbe = {e / fLargest, g / fLargest, 0.0f, 1.0f};
    }

    const float fLength = ParamFloat(R_HEIGHT) * fMax;
    const SVector3 Z = m_matOrientation.GetRow(2);
    m_vecParentPoint = m_vecPosition;
    m_vecChildPoint = m_vecPosition + Z * fLength;
    // A Bake stitch's region lies behind the stitch point, its children start at it.
    if (m_eStyle == STYLE_BAKE)
    {
        m_vecParentPoint = m_vecPosition - Z * fLength;
        m_vecChildPoint = m_vecPosition;
    }

    const SVector3 vecBack = Z * (-0.05f * fMax);
    m_vPlacementSpine.push_back(StitchSpinePoint(m_matOrientation, m_vecPosition + vecBack, 0.0f, fMean));
    m_vPlacementSpine.push_back(StitchSpinePoint(m_matOrientation, m_vecPosition, vecBack.Length(), fMean));
    m_vSpine.push_back(StitchSpinePoint(m_matOrientation, m_vecParentPoint, 0.0f, fMean));
    m_vSpine.push_back(
        StitchSpinePoint(m_matOrientation, m_vecChildPoint, (m_vecChildPoint - m_vecParentPoint).Length(), fMean));
    for (std::vector<SSpinePoint>* pSpine : {&m_vPlacementSpine, &m_vSpine})
    {
        SSpinePoint& last = pSpine->back();
        last.m_fPositionFraction = 1.0f;
        last.m_nFirstVertex = knProbeRays;
        last.m_nVertexCount = knProbeRays;
        pSpine->front().m_nFirstVertex = 0;
        pSpine->front().m_nVertexCount = knProbeRays;
    }

    m_aPlanes[0] = SPlane::FromNormalAndPoint(Z, m_vecParentPoint);
    m_aPlanes[2] = SPlane::FromNormalAndPoint(Z, m_vecChildPoint);
    m_aPlanes[3] = SPlane::FromNormalAndPoint(Z * -1.0f, m_vecChildPoint);
}

void CStitchNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_GEOMETRY_DIRTY, false);
    SetState(NS_HAS_SKIN, TestState(NS_VALID_POSITION));
    // A Bake region shows only as a preview until the parent's material takes it in.
    const CNode* pParent = GetParentNode();
    if (m_eStyle == STYLE_BAKE && pParent != nullptr && pParent->NeedsStitchBake())
        ReportMessage(knStitchNeedsBake);
}

bool CStitchNode::GetAttachmentFrame(float, float, int, SVector3& vecPosition, SMatrix3x3& matFrame,
                                     SMatrix3x3& matParentFrame, float& /*fAttachValue*/, float& fAttachRadius,
                                     void*, std::uint32_t, CGenerator*, bool)
{
    // Children of a Bake stitch start at the end of its axis segment, the others at the stitch point;
    // both are the stitch point.
    if (m_eStyle != STYLE_BAKE || m_vSpine.empty())
    {
        vecPosition = m_vecPosition;
        matFrame = m_matOrientation;
    }
    else
    {
        vecPosition = m_vSpine.back().m_vecPosition;
        matFrame = m_vSpine.back().m_mFrame;
    }
    matParentFrame = matFrame;
    // The limb a child continues is as thick as the stitch measured it.
    if (TestState(NS_VALID_POSITION))
        fAttachRadius = m_fMinRadius;
    return TestState(NS_VALID_POSITION);
}
