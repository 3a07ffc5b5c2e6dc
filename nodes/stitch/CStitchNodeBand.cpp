/*
 * Builds the band of triangles that joins the parent's cut edge to the child, in two ways.
 * BuildBandGeometry cuts both limbs, finds a loop on each, spreads spine points between them, has
 * the rings built and triangulated, and then prepares the mesh for the blend texture.
 * BuildBandGeometryInPlace cuts the parent alone and lets a circle round the child point stand as
 * the second loop. Both need their loops before ResampleSpine, and the resampled m_vSpine before
 * the rings. The helpers report failure by clearing NS_VALID_POSITION, so it is tested again
 * between steps.
 */
#include "nodes/stitch/CStitchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "mesh/SBandRingSettings.h"
#include "mesh/SBlendTextureSettings.h"
#include "mesh/SSkinMesh.h"
#include "mesh/StitchBand.h"
#include "mesh/StitchMesh.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr int knStitchParentLoopFailed = 72;
constexpr int knStitchChildLoopFailed = 73;
constexpr int knStitchTooFewVertices = 76;
constexpr int knStitchBandParentMissed = 77;
constexpr int knStitchBandChildMissed = 78;

void StitchSetOpacity(std::initializer_list<SSkinMesh*> apMeshes)
{
    for (SSkinMesh* pMesh : apMeshes)
        pMesh->SetVertexField(1.0f);
}
} // namespace

// The first child in list order that is a node; children of other kinds are passed over. Null when
// there is none.
CNode* CStitchNode::GetChildLimb() const
{
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (CNode* pNode = CNode::AsNodeObject(pChild))
            return pNode;
    }
    return nullptr;
}

void CStitchNode::FillBandRingSettings(SBandRingSettings& settings) const
{
    settings.m_vecParentPoint = m_vecParentPoint;
    settings.m_vecChildPoint = m_vecChildPoint;
    settings.m_vecAxisX = m_matOrientation.GetRow(0);
    settings.m_vecAxisZ = m_matOrientation.GetRow(2);
    settings.m_fScale = m_fScale;
    // The pinch parameters are percentages: 25 becomes 0.25.
    settings.m_fPinchLow = ParamFloat(R_BAND_PINCH_V_LOW) * 0.01f;
    settings.m_fPinchHigh = ParamFloat(R_BAND_PINCH_V_HIGH) * 0.01f;
    settings.m_fUShift = ParamFloat(R_BAND_U_SHIFT);
    settings.m_fVScale = ParamFloat(R_BAND_V_SCALE);
    settings.m_nAttributeMode = SVertexAttributes::CurrentMode();
    // Holds this node's pointer and reads the curve when called, so the settings must not outlive
    // the node.
    settings.m_fnOverlap = [this](float t) { return EvaluateParameterCurve(t, R_BAND_OVERLAP); };
    settings.m_fnCastRay = CastRayBothFaces;
}

// The state is cleared for whatever result is passed in, including one that has no message below.
void CStitchNode::FailBandRings(EBandRingResult eResult)
{
    SetState(NS_VALID_POSITION, false);
    if (eResult == EBandRingResult::ChildMissed)
        ReportMessage(knStitchBandChildMissed);
    else if (eResult == EBandRingResult::ParentMissed)
        ReportMessage(knStitchBandParentMissed);
    else if (eResult == EBandRingResult::SpineTooShort)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR] Stitch spine initialized improperly.\n");
}

// Rebuilds the points between the spine's two ends and gives each point the number of vertices its
// ring is to have. The ends stay in place and take the sizes of the two loops.
void CStitchNode::ResampleSpine(const SStitchLodGeometry& record)
{
    if (!TestState(NS_VALID_POSITION) || m_vSpine.size() < 2)
        return;
    // Drops the inner points of an earlier run, which would otherwise pile up with each level.
    // With two points the range is empty; fewer were turned away above.
    m_vSpine.erase(m_vSpine.begin() + 1, m_vSpine.end() - 1);
    const std::int32_t P = std::int32_t(record.m_vParentLoop.size());
    const std::int32_t C = std::int32_t(record.m_vChildLoop.size());
    if (P < 3 || C < 3)
    {
        ReportMessage(knStitchTooFewVertices);
        SetState(NS_VALID_POSITION, false);
        return;
    }
    m_vSpine.front().m_nVertexCount = P;
    m_vSpine.back().m_nVertexCount = C;
    const std::int32_t S = ParamInt(R_BAND_SEGMENTS);
    // One segment needs just the two ends.
    if (S <= 1)
        return;
    std::vector<float> afPositions;
    const ZelBezierSpline* pCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_BAND_SEGMENTS) : nullptr;
    m_aParams[R_BAND_SEGMENTS].EvaluateCurve(unsigned(S), afPositions, pCurve, m_vecEdits, true);
    // Copies, because the inserts below can move the spine's storage.
    const SSpinePoint first = m_vSpine.front();
    const SSpinePoint last = m_vSpine.back();
    // Position 0 is skipped because the front point already stands there. Four segments add three
    // inner points, or fewer if the curve returned a shorter list.
    for (std::int32_t k = 1; k < S && std::size_t(k) < afPositions.size(); ++k)
    {
        const float x = afPositions[std::size_t(k)];
        // Fields that are not blended below keep the first point's values.
        SSpinePoint point = first;
        point.m_vecPosition = first.m_vecPosition + (last.m_vecPosition - first.m_vecPosition) * x;
        point.m_fLength = first.m_fLength + (last.m_fLength - first.m_fLength) * x;
        point.m_fPositionFraction = first.m_fPositionFraction + (last.m_fPositionFraction - first.m_fPositionFraction) * x;
        // Blends between the loop sizes and cuts off the fraction: from 12 to 20 at x = 0.3 gives
        // 14.4, so 14 vertices.
        point.m_nVertexCount = std::int32_t(float(P) + float(C - P) * x);
        // Inserting before the last point keeps the spine in order from parent to child.
        m_vSpine.insert(m_vSpine.end() - 1, point);
    }
}

void CStitchNode::BuildBandGeometry(SStitchLodGeometry& record, int nLevel)
{
    CNode* pParent = GetParentNode();
    CNode* pChild = GetChildLimb();
    if (pParent == nullptr || pChild == nullptr)
    {
        SetState(NS_VALID_POSITION, false);
        return;
    }
    // The levels after the first reuse the material found at level 0.
    if (nLevel == 0)
        ResolveBandMaterial();
    m_nChildMaterial = pChild->GetStitchMaterial();
    BuildChildCutMesh(*pChild, nLevel);
    CutParentRegion(record, *pParent, nLevel);
    // A loop that is not found is only reported here. The build stops later, in ResampleSpine, if
    // either loop has fewer than three vertices.
    if (!DetectCutLoop(record.m_vParentCutPoints, record.m_sParentMesh, record.m_vParentLoop))
        ReportMessage(knStitchParentLoopFailed);
    CutChildRegion(record, *pChild, nLevel);
    if (!DetectCutLoop(record.m_vChildCutPoints, record.m_sChildMesh, record.m_vChildLoop))
        ReportMessage(knStitchChildLoopFailed);
    // Distance between the two end points over the circumference of a circle with the mean of the
    // two radii. A distance of 6.28 with radii of 0.5 each gives about 2.
    m_fBandAspect = (m_vecParentPoint - m_vecChildPoint).Length() /
                    (std::numbers::pi_v<float> * (m_fMinRadius + m_fScale));

    if (TestState(NS_VALID_POSITION))
    {
        ResampleSpine(record);
        SBandRingSettings settings;
        FillBandRingSettings(settings);
        // Tested again because ResampleSpine may just have cleared it.
        if (TestState(NS_VALID_POSITION))
        {
            const EBandRingResult eRings =
                BuildBandRings(settings, record.m_vParentLoop, record.m_vChildLoop, m_sChildCutMesh,
                               m_sParentRegionMesh, m_vSpine, record.m_sBlendMesh, m_vProblemSegments, m_fBandMaxV);
            if (eRings != EBandRingResult::Built)
                FailBandRings(eRings);
        }
        if (TestState(NS_VALID_POSITION))
            TriangulateBand(record.m_sBlendMesh, m_vSpine);
        SplitBandSeam(record.m_sBlendMesh);
    }
    if (TestState(NS_VALID_POSITION))
    {
        m_nParentBlendMaterial = pParent->GetStitchMaterial();
        m_sBlendTextureMesh.CopyFrom(m_sParentRegionMesh);
        BuildBlendRegion(*pParent);
        // Keeps the mesh as it is before PrepareBlendTextureMesh is handed m_sBlendTextureMesh, so
        // the two copies have to be made in this order.
        m_sBlendTextureSource.CopyFrom(m_sBlendTextureMesh);
        SBlendTextureSettings blend;
        blend.m_vecParentPoint = m_vecParentPoint;
        blend.m_vecChildPoint = m_vecChildPoint;
        blend.m_vecAxisX = m_matOrientation.GetRow(0);
        blend.m_vecAxisZ = m_matOrientation.GetRow(2);
        blend.m_parentCutPlane = m_aPlanes[0];
        blend.m_fScale = m_fScale;
        // The height is turned into a length with the stitch's scale, while the profile curve
        // below is passed on unscaled.
        blend.m_fHeight = ParamFloat(R_HEIGHT) * m_fScale;
        blend.m_fnHeightProfile = [this](float u) { return EvaluateParameterCurve(u, R_HEIGHT); };
        blend.m_bOpacity = ParamBool(R_WRAP_OPACITY_ENABLE);
        blend.m_fSeal = ParamFloat(R_WRAP_SEAL);
        blend.m_nRepeat = ParamInt(R_BAND_REPEAT);
        blend.m_fShift = ParamFloat(R_BAND_SHIFT);
        blend.m_fStretch = ParamFloat(R_BAND_STRETCH);
        blend.m_nAttributeMode = SVertexAttributes::CurrentMode();
        blend.m_fnCastRay = CastRayBothFaces;
        PrepareBlendTextureMesh(blend, record.m_sBlendMesh, m_sBlendTextureMesh, m_vProblemSegments);
    }
    // The cut marks were only for finding the loops.
    StitchSetOpacity({&record.m_sBlendMesh, &record.m_sParentMesh, &record.m_sChildMesh});
}

void CStitchNode::ResolveBandMaterial()
{
    std::int32_t nUnused = 0;
    // Set back first, so that an area from an earlier run cannot linger if none is written.
    m_nBandUvArea = -10;
    m_aParams[R_BAND_MATERIAL].ResolveMaterial(this, R_BAND_MATERIAL, m_vecEdits, 0, m_nBandMaterial, nUnused, true,
                                               &m_nBandUvArea);
}

void CStitchNode::BuildBandGeometryInPlace(SStitchLodGeometry& record, int nLevel)
{
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
    {
        SetState(NS_VALID_POSITION, false);
        return;
    }
    // On the existing maps the band wears its own material, resolved on every run.
    ResolveBandMaterial();
    CutParentRegion(record, *pParent, nLevel);
    if (!DetectCutLoop(record.m_vParentCutPoints, record.m_sParentMesh, record.m_vParentLoop))
        ReportMessage(knStitchParentLoopFailed);
    const std::size_t P = record.m_vParentLoop.size();
    // Leaves before the circle is built, whose angle step divides by P - 1.
    if (P < 3)
        return;
    // A circle round the child point, its first and last vertex at one place.
    record.m_vChildLoop.assign(P, SMeshVertex());
    // The mean of the two radii: 1 and 3 give 2.
    const float r = (m_fMinRadius + m_fScale) * 0.5f;
    for (std::size_t k = 0; k < P; ++k)
    {
        // Each turn starts from the stitch's own orientation, so rounding does not add up. With P
        // = 5 the angles are 0, 90, 180, 270 and 360. As the circle has as many vertices as the
        // parent's loop, ResampleSpine gives every ring the same count.
        SMatrix3x3 matTurned = m_matOrientation;
        matTurned.RotateZ(float(k) / float(P - 1) * 360.0f);
        record.m_vChildLoop[k].m_vecPosition = m_vecChildPoint + matTurned.GetRow(0) * r;
    }
    ResampleSpine(record);
    if (!TestState(NS_VALID_POSITION))
        return;
    SBandRingSettings settings;
    FillBandRingSettings(settings);
    // Unlike in BuildBandGeometry, no child mesh is passed, as nothing was cut from the child.
    const EBandRingResult eRings = BuildBandRingsInPlace(settings, record.m_vParentLoop, record.m_vChildLoop,
                                                         m_sParentRegionMesh, m_vSpine, record.m_sBlendMesh,
                                                         m_vProblemSegments, m_fBandMaxV);
    if (eRings != EBandRingResult::Built)
        FailBandRings(eRings);
    else
        TriangulateBand(record.m_sBlendMesh, m_vSpine);
    StitchSetOpacity({&record.m_sParentMesh, &record.m_sChildMesh, &record.m_sBlendMesh});
    // Runs after triangulation, so the edits reach the finished band.
    ApplyStitchVertexEdits(record.m_sBlendMesh, 1, nLevel);
}
