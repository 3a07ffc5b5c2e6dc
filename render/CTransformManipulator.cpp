/*
 * Places a gizmo on the selected objects and turns pointer movement into new translations,
 * rotations and scales. UpdatePlacement picks the targets, stores their starting values, and
 * projects the handles to window pixels, where HoverTest looks for the one under the pointer.
 * MousePress fixes the active handle, and UpdateHover sends each movement to the translate, rotate
 * or scale drag by the handle's number. Most drags apply the whole movement since the press to the
 * starting values, so repeated calls do not add up. SnapSelectionToPoint and OrientToDirection
 * change the same targets without a drag.
 */
#include "render/CTransformManipulator.h"

#include "framework/SAxisAngle.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelSysApp.h"
#include "nodes/CControlPoint.h"
#include "nodes/CNode.h"
#include "scene/helpers/CAnchor.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kfGizmoPi = 3.14159265358979f;
// Each piece of a ring covers 360 / 30 = 12 degrees.
constexpr int knGizmoRingSteps = 30;

SVector3 GizmoAxis(int nAxis)
{
    return SVector3(nAxis == 0 ? 1.0f : 0.0f, nAxis == 1 ? 1.0f : 0.0f, nAxis == 2 ? 1.0f : 0.0f);
}

// Which of x, y, z a handle moves.
void GizmoHandleAxes(int nHandle, bool abAxes[3])
{
    // Bit 1 stands for x, 2 for y and 4 for z. Handles 1 to 3 move along an axis, 4 to 6 in a
    // plane, 7 to 9 turn, 10 turns freely, 11 to 13 scale an axis, 14 to 16 a plane and 17 all
    // three. Handle 5, for example, has mask 6, which is y and z.
    static constexpr int kanMasks[18] = {0, 1, 2, 4, 3, 6, 5, 1, 2, 4, 0, 1, 2, 4, 3, 6, 5, 7};
    const int nMask = nHandle >= 0 && nHandle < 18 ? kanMasks[nHandle] : 0;
    for (int i = 0; i < 3; ++i)
        abAxes[i] = (nMask & (1 << i)) != 0;
}

// A target whose ancestor is selected follows that ancestor; moving it as well would count twice.
bool GizmoHasSelectedAncestor(const ZelDisplayObject& object, bool bTranslation)
{
    // For a translation, a selected ancestor counts only if it has a translation to edit, since
    // otherwise it does not move and carries nothing along. For turning and scaling any selected
    // ancestor counts.
    for (const ZelDisplayObject* pAncestor = object.GetParent(); pAncestor != nullptr; pAncestor = pAncestor->GetParent())
        if (pAncestor->IsSelected() &&
            (!bTranslation || pAncestor->FindProperty(QStringLiteral("Transform:Translation:X")) != nullptr))
            return true;
    return false;
}

// Readout texts: "r[...]" for the change of this drag, "a[...]" for the resulting value.
std::string GizmoTripleText(char cKind, const SVector3& vecValue)
{
    char szText[96];
    std::snprintf(szText, sizeof(szText), "%c[%4.2f, %4.2f, %4.2f]", cKind, double(vecValue.x), double(vecValue.y),
                  double(vecValue.z));
    return szText;
}

std::string GizmoTurnText(char cKind, float fDegrees, const SVector3& vecAxis)
{
    char szText[96];
    std::snprintf(szText, sizeof(szText), "%c[%g deg (%4.2f, %4.2f, %4.2f)]", cKind, double(fDegrees),
                  double(vecAxis.x), double(vecAxis.y), double(vecAxis.z));
    return szText;
}

float GizmoSegmentDistance(const CTransformManipulator::SGizmoSegment& segment, float fX, float fY)
{
    const float fDX = segment.m_fX1 - segment.m_fX0;
    const float fDY = segment.m_fY1 - segment.m_fY0;
    const float fLength2 = fDX * fDX + fDY * fDY;
    // The nearest point of the segment is found as a fraction of its length, held between its
    // ends. For (0, 0) to (10, 0) and the pointer at (13, 4) the fraction 1.3 becomes 1, and the
    // distance is 5. A segment without length counts as its first point.
    float fT = fLength2 > 0.0f ? ((fX - segment.m_fX0) * fDX + (fY - segment.m_fY0) * fDY) / fLength2 : 0.0f;
    fT = std::clamp(fT, 0.0f, 1.0f);
    return std::hypot(fX - (segment.m_fX0 + fT * fDX), fY - (segment.m_fY0 + fT * fDY));
}

// Control points live outside the scene graph, so no world matrix is stored for them.
void GizmoWorldMatrix(ZelDisplayObject& object, SMatrix4x4& matWorld)
{
    if (object.HasWorldMatrix())
        object.GetWorldMatrix(matWorld);
    else
        object.ComputeWorldMatrix(matWorld);
}

// The frame the object's own translation and rotation are given in; false when that is the world.
bool GizmoParentMatrix(const ZelDisplayObject& object, SMatrix4x4& matParent)
{
    if (object.GetParent() == nullptr && !object.AppliesGizmoPivot())
        return false;
    object.GetParentWorldMatrix(matParent);
    return true;
}

CControlPoint* GizmoControlPoint(ZelDisplayObject* pObject)
{
    return dynamic_cast<CControlPoint*>(pObject);
}

// A tangent handle whose curve point is selected moves with the point, never on its own.
bool GizmoCarriedByOwner(ZelDisplayObject& object)
{
    // A control point that refuses manipulation is taken as carried. DragTranslate relies on this
    // to tell it from an object that refuses and so holds the group.
    return GizmoControlPoint(&object) != nullptr && !object.AcceptsManipulation();
}

// An anchor attached to a node stands for that node's anchor values.
CAnchor* GizmoAttachedAnchor(ZelDisplayObject* pObject)
{
    auto* pAnchor = dynamic_cast<CAnchor*>(pObject);
    return pAnchor != nullptr && pAnchor->GetNode() != nullptr ? pAnchor : nullptr;
}
} // namespace

CTransformManipulator::CTransformManipulator()
{
    m_matFrame.SetIdentity();
    m_matTumble.SetIdentity();
}

float CTransformManipulator::Snap(float fValue, float fStep)
{
    // Rounds to the nearest multiple of the step, halves upwards: with a step of 5, 7 gives 5, 8
    // gives 10 and -7.5 gives -5. A step of 0 or less leaves the value alone.
    return fStep > 0.0f ? std::floor(fValue / fStep + 0.5f) * fStep : fValue;
}

void CTransformManipulator::SetSnapSteps(float fRotationDegrees, float fScaleUnits)
{
    m_fRotationSnap = fRotationDegrees;
    m_fScaleSnap = fScaleUnits;
}

// ---- Placement ----

void CTransformManipulator::UpdatePlacement(const SCameraView& view, const std::vector<ZelDisplayObject*>& apTargets)
{
    // The starting values of a drag are taken here, so this must not run in mid-drag: the values
    // already moved would become the start, and the movement since the press would be added to
    // them again.
    m_aTargets.clear();
    m_aSegments.clear();
    m_vecCentre = SVector3();
    m_fSize = 0.0f;
    m_bCornerOverlay = false;
    m_matFrame.SetIdentity();
    if (m_nHandles == 0)
        return;
    SVector3 vecSum;
    for (ZelDisplayObject* pObject : apTargets)
    {
        if (pObject == nullptr || !pObject->HasTransform())
            continue;
        // Only objects with the parts the mode edits.
        if ((HasTranslateHandles() && pObject->FindProperty(QStringLiteral("Transform:Translation:X")) == nullptr) ||
            (HasRotateHandles() && pObject->FindProperty(QStringLiteral("Transform:Rotation:Axis X")) == nullptr) ||
            (HasScaleHandles() && pObject->FindProperty(QStringLiteral("Transform:Scale:X")) == nullptr))
            continue;
        SGizmoTarget target;
        target.m_pObject = pObject;
        target.m_vecTranslation = pObject->GetTranslation();
        target.m_vecScale = pObject->GetScale();
        const SAxisAngle rotation = pObject->GetRotation();
        target.m_vecAxis = rotation.m_vecAxis;
        // A zero axis stays zero; DragRotate puts the z axis in its place.
        if (target.m_vecAxis.LengthSquared() > 0.0f)
            target.m_vecAxis.Normalize();
        target.m_fAngle = rotation.m_fAngle;
        m_aTargets.push_back(target);

        SMatrix4x4 matWorld;
        // The world position is summed here, while the target keeps its own translation, which is
        // given in its parent's space.
        GizmoWorldMatrix(*pObject, matWorld);
        vecSum += matWorld.GetTranslation();
        // Coordinates 2 mean the object's own axes and 1 its parent's; other values keep the
        // world's. Scaling uses the object's own axes whatever the setting, since a scale is given
        // along them.
        if (m_aTargets.size() == 1 && (m_nCoordinates == 2 || HasScaleHandles()))
        {
            // The object's own axes, without their scale.
            m_matFrame = matWorld;
            m_matFrame.Orthonormalize();
        }
        else if (m_aTargets.size() == 1 && m_nCoordinates == 1 && GizmoParentMatrix(*pObject, m_matFrame))
        {
            m_matFrame.Orthonormalize();
        }
    }
    if (m_aTargets.empty())
        return;
    // The centre is the average of the targets' world positions: targets at x = 1 and x = 5 put it
    // at x = 3.
    m_vecCentre = vecSum / float(m_aTargets.size());
    // Among control points the gizmo sits on the first curve point, not between it and its handles.
    CControlPoint* pFirstPoint = nullptr;
    // First means the lowest entry number, not the order of selection.
    for (const SGizmoTarget& target : m_aTargets)
    {
        CControlPoint* pPoint = GizmoControlPoint(target.m_pObject);
        if (pPoint != nullptr && pPoint->GetKind() == CControlPoint::knControlPoint &&
            (pFirstPoint == nullptr || pPoint->GetEntry() < pFirstPoint->GetEntry()))
            pFirstPoint = pPoint;
    }
    if (pFirstPoint != nullptr)
        m_vecCentre = pFirstPoint->GetPosition();
    // A tangent handle alone has no turn of its own.
    if (m_aTargets.size() == 1 && HasRotateHandles())
    {
        const CControlPoint* pOnly = GizmoControlPoint(m_aTargets.front().m_pObject);
        if (pOnly != nullptr && pOnly->GetKind() != CControlPoint::knControlPoint)
        {
            // With no targets left there are no segments either, so nothing can be hovered or
            // pressed.
            m_aTargets.clear();
            m_vecCentre = SVector3();
            m_matFrame.SetIdentity();
            return;
        }
    }
    // The loop set the frame from the first target alone, before it was known that others follow.
    // Several targets share the world's axes.
    if (m_aTargets.size() > 1)
        m_matFrame.SetIdentity();
    if (m_aTargets.size() == 1)
    {
        ZelDisplayObject* pOnly = m_aTargets.front().m_pObject;
        const bool bFan = dynamic_cast<CFan*>(pOnly) != nullptr;
        if (bFan || dynamic_cast<ZelLight*>(pOnly) != nullptr)
            m_bCornerOverlay = PlaceInCorner(view, bFan);
    }
    // The order counts: the segments go through the frame, which needs the final centre, and their
    // lengths come from the size.
    m_matFrame.SetTranslation(m_vecCentre);
    ComputeSize(view);
    BuildScreenSegments(view);
}

bool CTransformManipulator::PlaceInCorner(const SCameraView& view, bool bFan)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fScale = pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
    // The place is near the top right corner, as y grows upwards here. In an 800 x 600 view at 0,
    // 0 with a pixel ratio of 1 a light's gizmo sits at (768, 568) and a fan's at (768, 503), so
    // the two places differ.
    const float fX = float(view.m_anViewport[0] + view.m_anViewport[2]) - 32.0f * fScale;
    const float fY = float(view.m_anViewport[1] + view.m_anViewport[3]) - (bFan ? 97.0f : 32.0f) * fScale;
    SVector3 vecOrigin;
    SVector3 vecDirection;
    if (!ComputePickRay(view, fX, fY, vecOrigin, vecDirection))
    {
        ZelSysApp::PrintMessage(pApp, "<error>Failed to compute overlay manipulator position\n");
        // The caller then leaves the overlay flag off, and the gizmo stays at the object.
        return false;
    }
    // Halfway into the view's depth for a perspective view, at the eye's plane for an orthographic one.
    const float fDepth = view.m_bOrthographic ? 0.0f : 0.5f * (view.m_fNear + view.m_fFar);
    const SVector3 vecTarget = view.m_vPosition + view.m_vDirection * fDepth;
    // Finds the point of the ray nearest to the target point. The direction is not of unit length,
    // hence the division by its squared length.
    const float fT = (vecTarget - vecOrigin).Dot(vecDirection) / vecDirection.LengthSquared();
    m_vecCentre = vecOrigin + vecDirection * fT;
    return true;
}

// For a view that changed while the selection did not: targets, starting values, centre and frame
// are kept, and only what depends on the view is computed again.
void CTransformManipulator::Recompute(const SCameraView& view)
{
    m_aSegments.clear();
    if (m_aTargets.empty())
        return;
    ComputeSize(view);
    BuildScreenSegments(view);
}

void CTransformManipulator::ComputeSize(const SCameraView& view)
{
    // The gizmo keeps its size on screen: world size per pixel at the centre.
    const float fStep = std::max((view.m_fFar - view.m_fNear) / 1000.0f, 1e-6f);
    float afA[3] = {};
    float afB[3] = {};
    const float fWanted = 100.0f * m_fSizeScale;
    float fLength = 0.0f;
    if (view.Project(m_vecCentre, afA[0], afA[1], afA[2]) &&
        view.Project(m_vecCentre + view.m_vRight * fStep, afB[0], afB[1], afB[2]))
        fLength = std::hypot(afB[0] - afA[0], afB[1] - afA[1]);
    // If a step of 0.5 covers 25 pixels, one unit covers 50, and the wanted 100 pixels take a size
    // of 2. When the centre cannot be projected, the wanted number itself serves as the size.
    m_fSize = fLength > 0.0f ? fWanted / (fLength / fStep) : fWanted;
    if (HasRotateHandles())
        m_fSize *= 0.7f;
    if (m_bCornerOverlay)
        m_fSize *= 0.5f;
}

SVector3 CTransformManipulator::FramePoint(const SVector3& vecLocal) const
{
    return m_matFrame.TransformPoint(vecLocal);
}

// Takes both ends in the gizmo's own frame and stores their window positions. If either end cannot
// be projected, the whole segment is left out.
void CTransformManipulator::AddSegment(const SCameraView& view, const SVector3& vecA, const SVector3& vecB, int nHandle)
{
    SGizmoSegment segment;
    float fDepth = 0.0f;
    if (!view.Project(FramePoint(vecA), segment.m_fX0, segment.m_fY0, fDepth) ||
        !view.Project(FramePoint(vecB), segment.m_fX1, segment.m_fY1, fDepth))
        return;
    // Points close to the eye's plane can land extremely far out; the limit keeps the squared
    // lengths in the distance test within a float's range.
    for (float* pValue : {&segment.m_fX0, &segment.m_fY0, &segment.m_fX1, &segment.m_fY1})
        *pValue = std::clamp(*pValue, -100000.0f, 100000.0f);
    // An axis seen end on cannot be picked.
    if (segment.m_fX0 == segment.m_fX1 && segment.m_fY0 == segment.m_fY1)
        return;
    segment.m_nHandle = nHandle;
    m_aSegments.push_back(segment);
}

void CTransformManipulator::BuildScreenSegments(const SCameraView& view)
{
    m_aSegments.clear();
    if (m_aTargets.empty())
        return;
    const float fSize = m_fSize;
    const float fCorner = 0.25f * fSize;
    if (HasRotateHandles())
    {
        // Only the halves of the rings that face the viewer take part.
        const SVector3 vecFacing = -view.m_vDirection;
        for (int nAxis = 0; nAxis < 3; ++nAxis)
        {
            for (int i = 0; i < knGizmoRingSteps; ++i)
            {
                SVector3 aPoints[2];
                for (int j = 0; j < 2; ++j)
                {
                    // Piece i runs from step i to i + 1, so neighbouring pieces share an end and
                    // the ring has no gaps.
                    const float fTheta = 2.0f * kfGizmoPi * float(i + j) / float(knGizmoRingSteps);
                    const float fC = fSize * std::cos(fTheta);
                    const float fS = fSize * std::sin(fTheta);
                    // Each ring runs in the right-handed sense about its axis, from y to z, z to x
                    // and x to y. HoverTest keeps the direction of the grabbed piece and
                    // DragRotate takes it as the positive one, so swapping a sign here would
                    // reverse the turn.
                    aPoints[j] = nAxis == 0 ? SVector3(0.0f, fC, fS) : nAxis == 1 ? SVector3(fC, 0.0f, -fS) : SVector3(fC, fS, 0.0f);
                }
                // A piece is dropped as soon as one of its ends lies behind the centre.
                if ((FramePoint(aPoints[0]) - m_vecCentre).Dot(vecFacing) < 0.0f ||
                    (FramePoint(aPoints[1]) - m_vecCentre).Dot(vecFacing) < 0.0f)
                    continue;
                AddSegment(view, aPoints[0], aPoints[1], 7 + nAxis);
            }
        }
        SGizmoSegment centre;
        float fDepth = 0.0f;
        if (view.Project(m_vecCentre, centre.m_fX0, centre.m_fY0, fDepth))
        {
            // The centre is a segment without length. It is added directly, because AddSegment
            // drops such segments.
            centre.m_fX1 = centre.m_fX0;
            centre.m_fY1 = centre.m_fY0;
            centre.m_nHandle = 10;
            m_aSegments.push_back(centre);
        }
        return;
    }
    // The axes begin at 17.5 percent of their length, so they do not meet at the centre, where the
    // pointer would be near all three at once.
    for (int nAxis = 0; nAxis < 3; ++nAxis)
        AddSegment(view, GizmoAxis(nAxis) * (0.175f * fSize), GizmoAxis(nAxis) * fSize, 1 + nAxis);
    // Needs each bit of knScaleHandles, not just one of them.
    if ((m_nHandles & knScaleHandles) == knScaleHandles)
    {
        const SVector3 vecCorner(fSize, fSize, fSize);
        for (int nAxis = 0; nAxis < 3; ++nAxis)
            AddSegment(view, vecCorner, vecCorner - GizmoAxis(nAxis) * fCorner, 17);
    }
    // Plane corners: XY, YZ, XZ.
    const int kaanPairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (int nPlane = 0; nPlane < 3; ++nPlane)
    {
        // Two short lines meet at the outer corner of each plane. With size 4 and corner length 1,
        // XY gets the lines from (4, 4, 0) to (4, 3, 0) and to (3, 4, 0), both for handle 4.
        const SVector3 vecA = GizmoAxis(kaanPairs[nPlane][0]) * fSize;
        const SVector3 vecB = GizmoAxis(kaanPairs[nPlane][1]) * fSize;
        AddSegment(view, vecA + vecB, vecA + vecB - GizmoAxis(kaanPairs[nPlane][1]) * fCorner, 4 + nPlane);
        AddSegment(view, vecA + vecB, vecA + vecB - GizmoAxis(kaanPairs[nPlane][0]) * fCorner, 4 + nPlane);
    }
}

int CTransformManipulator::RemapHandle(int nHandle) const
{
    // Segments outside the rotate mode carry the translate numbers 1 to 6, or 17; the mode decides
    // what they mean. Turning makes 2 into 8 and drops planes and the scale corner; scaling makes
    // 2 into 12 and 5 into 15, and keeps 17.
    if (HasRotateHandles())
        return nHandle >= 1 && nHandle <= 3 ? nHandle + 6 : (nHandle >= 4 && nHandle <= 6) || nHandle == 17 ? 0 : nHandle;
    if (HasScaleHandles())
        return nHandle >= 1 && nHandle <= 6 ? nHandle + 10 : nHandle;
    return nHandle;
}

int CTransformManipulator::HoverTest(const SCameraView& view, int nX, int nY)
{
    m_nHoveredHandle = 0;
    // The display system passes the pointer relative to the view; the segments are in window pixels.
    const float fX = float(nX + view.m_anViewport[0]);
    const float fY = float(nY + view.m_anViewport[1]);
    // The first segment within reach wins, so the order in which they were built is their
    // priority. The free-turn centre comes after the rings, and its wide reach does not hide them.
    for (const SGizmoSegment& segment : m_aSegments)
    {
        const bool bPoint = segment.m_nHandle == 10;
        // Lines are caught within 5 pixels. The centre reaches over the whole ring: 75 pixels at a
        // size scale of 1.
        const float fReach = bPoint ? m_fSizeScale * 100.0f * 0.7f + 5.0f : 5.0f;
        if (GizmoSegmentDistance(segment, fX, fY) < fReach)
        {
            // DragRotate measures the pointer's path along this direction, so it must stay that of
            // the segment grabbed.
            m_afSegmentDirection[0] = segment.m_fX1 - segment.m_fX0;
            m_afSegmentDirection[1] = segment.m_fY1 - segment.m_fY0;
            m_nHoveredHandle = RemapHandle(segment.m_nHandle);
            break;
        }
    }
    return m_nHoveredHandle;
}

// ---- Press and drag ----

bool CTransformManipulator::ComputePickRay(const SCameraView& view, float fX, float fY, SVector3& vecOrigin,
                                           SVector3& vecDirection)
{
    // An empty viewport would mean a division by zero below.
    if (view.m_anViewport[2] <= 0 || view.m_anViewport[3] <= 0)
        return false;
    SMatrix4x4 matViewProjection;
    // The view first, then the projection.
    view.m_matProjection.Multiply(matViewProjection, view.m_matView);
    if (!matViewProjection.Invert())
        return false;
    // Maps window pixels to -1 to 1 across the viewport: at x = 600 in a view 800 wide starting at
    // 0, the result is 0.5.
    const float fNdcX = 2.0f * (fX - float(view.m_anViewport[0])) / float(view.m_anViewport[2]) - 1.0f;
    const float fNdcY = 2.0f * (fY - float(view.m_anViewport[1])) / float(view.m_anViewport[3]) - 1.0f;
    auto unproject = [&matViewProjection, fNdcX, fNdcY](float fZ, SVector3& vecOut) {
        float afIn[4] = {fNdcX, fNdcY, fZ, 1.0f};
        float afOut[4] = {};
        // The point is a row vector, so it is multiplied with the matrix's columns.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                afOut[c] += afIn[r] * matViewProjection(r, c);
        // A point with w near zero lies at infinity and has no position to return.
        if (std::abs(afOut[3]) < 1e-12f)
            return false;
        vecOut = SVector3(afOut[0] / afOut[3], afOut[1] / afOut[3], afOut[2] / afOut[3]);
        return true;
    };
    SVector3 vecFar;
    if (!unproject(-1.0f, vecOrigin) || !unproject(1.0f, vecFar))
        return false;
    // The direction reaches from the near plane to the far one. It is not of unit length, and
    // callers must not take its parameter for a distance.
    vecDirection = vecFar - vecOrigin;
    return vecDirection.LengthSquared() > 0.0f;
}

bool CTransformManipulator::HitDragPlane(const SCameraView& view, float fX, float fY, SVector3& vecHit) const
{
    SVector3 vecOrigin;
    SVector3 vecDirection;
    float fT = 0.0f;
    return ComputePickRay(view, fX, fY, vecOrigin, vecDirection) &&
           m_dragPlane.IntersectRay(vecOrigin, vecDirection, vecHit, fT);
}

bool CTransformManipulator::MousePress(const SCameraView& view, const ZelMouseState& mouse, int nX, int nY)
{
    ResetDrag();
    m_afPress[0] = m_afCurrent[0] = float(nX + view.m_anViewport[0]);
    m_afPress[1] = m_afCurrent[1] = float(nY + view.m_anViewport[1]);
    m_strRelative.clear();
    m_strAbsolute.clear();
    if (m_aTargets.empty())
        return false;
    // The view may have changed since the last placement, and the handle must be looked for where
    // it is drawn now.
    ComputeSize(view);
    BuildScreenSegments(view);
    const int nHandle = HoverTest(view, nX, nY);
    if (nHandle < 1 || nHandle > 17)
        return false;
    // The drag plane holds the handle's axes and faces the viewer as much as it can.
    const SVector3 vecLook = view.m_vDirection;
    // The frame's z axis suits handle 4, the XY plane; the planes YZ and XZ take x and y below.
    SVector3 vecNormal = m_matFrame.GetAxis(2);
    if (nHandle >= 1 && nHandle <= 3)
    {
        const SVector3 vecAxis = m_matFrame.GetAxis(nHandle - 1);
        // The double cross product leaves the part of the view direction that is square to the
        // axis. Looking along (0, 0, -1) at the x axis gives (0, 0, 1), a plane that holds the
        // axis and faces the viewer. Looking straight along the axis gives zero, and the press is
        // refused.
        vecNormal = vecLook.Cross(vecAxis).Cross(vecAxis);
        if (vecNormal.LengthSquared() < 1e-12f)
            return false;
    }
    else if (nHandle == 5)
        vecNormal = m_matFrame.GetAxis(0);
    else if (nHandle == 6)
        vecNormal = m_matFrame.GetAxis(1);
    m_dragPlane = SPlane::FromNormalAndPoint(vecNormal, m_vecCentre);
    // Only translating measures on the plane; turning and scaling work from pixels, so a missed
    // plane does not stop them.
    if (nHandle <= 6 && !HitDragPlane(view, m_afPress[0], m_afPress[1], m_vecPressPoint))
        return false;
    // Set only after all the refusals above, so that a failed press leaves 0 and UpdateHover does
    // nothing.
    m_nActiveHandle = nHandle;
    // The tangents' starting places must be read before the first movement, as CarryHandles
    // measures from them.
    CollectCarriedHandles();
    ZelSysApp* pApp = ZelSysApp::Get();
    for (const SGizmoTarget& target : m_aTargets)
    {
        target.m_pObject->BeforeManipulation();
        // One undo step per drag, recorded before anything moves, on what the drag really edits.
        if (pApp != nullptr && target.m_pObject->RecordsManipulationUndo())
            RecordUndo(*pApp, *target.m_pObject);
    }
    return true;
}

void CTransformManipulator::RecordUndo(ZelSysApp& app, ZelDisplayObject& object)
{
    // The change is recorded on the node that owns the control point or to which the anchor is
    // attached, since its data is what the drag edits. Without such a node the object itself is
    // recorded.
    if (CControlPoint* pPoint = GizmoControlPoint(&object); pPoint != nullptr && pPoint->GetNode() != nullptr)
        app.AddUndo(pPoint->GetNode(), QStringLiteral("cp manipulation"), false);
    else if (CAnchor* pAnchor = GizmoAttachedAnchor(&object);
             pAnchor != nullptr && dynamic_cast<ZelBase*>(pAnchor->GetNode()) != nullptr)
        app.AddUndo(dynamic_cast<ZelBase*>(pAnchor->GetNode()), QStringLiteral("manipulation"), false);
    else
        app.AddUndo(&object, QStringLiteral("manipulation"), false);
}

// Forgets the handle, the shown change and the gathered free turn. The objects stay where the drag
// has put them.
void CTransformManipulator::ResetDrag()
{
    m_nActiveHandle = 0;
    m_vecDelta = SVector3();
    m_matTumble.SetIdentity();
}

void CTransformManipulator::UpdateHover(const SCameraView& view, const ZelMouseState& mouse, float fDeltaX,
                                        float fDeltaY, bool bSnap, float fSnapUnits)
{
    if (m_nActiveHandle == 0)
        return;
    // Taken before the position is overwritten, because DragScale needs the last step as well as
    // the whole way since the press.
    const float fPreviousY = m_afCurrent[1];
    mouse.GetPosition(m_afCurrent[0], m_afCurrent[1]);
    if (m_nActiveHandle <= 6)
        DragTranslate(view, bSnap, fSnapUnits);
    else if (m_nActiveHandle <= 10)
        DragRotate(view, fDeltaX, fDeltaY);
    else
        DragScale(m_afCurrent[1] - fPreviousY);
}

void CTransformManipulator::CollectCarriedHandles()
{
    m_aCarried.clear();
    for (const SGizmoTarget& target : m_aTargets)
    {
        CControlPoint* pPoint = GizmoControlPoint(target.m_pObject);
        if (pPoint == nullptr || pPoint->GetKind() != CControlPoint::knControlPoint)
            continue;
        for (CControlPoint* pHandle : {pPoint->GetInHandle(), pPoint->GetOutHandle()})
        {
            // A tangent that is a target and moves on its own is left out here, or it would be
            // moved twice.
            const bool bHeld = std::any_of(m_aTargets.begin(), m_aTargets.end(), [pHandle](const SGizmoTarget& other) {
                return other.m_pObject == pHandle && !GizmoCarriedByOwner(*other.m_pObject);
            });
            if (pHandle != nullptr && !bHeld)
                m_aCarried.push_back({pPoint, pHandle, pHandle->GetTranslation()});
        }
    }
}

void CTransformManipulator::CarryHandles(const SGizmoTarget& target, const SMatrix4x4& matTurn)
{
    // A curve point's tangents keep their shape around it: moved with it, turned with it.
    const SVector3 vecNow = target.m_pObject->GetTranslation();
    for (const SCarriedHandle& carried : m_aCarried)
        if (carried.m_pOwner == target.m_pObject)
            carried.m_pHandle->SetTranslation(vecNow +
                                              matTurn.TransformDirection(carried.m_vecStart - target.m_vecTranslation));
}

void CTransformManipulator::DragTranslate(const SCameraView& view, bool bSnap, float fSnapUnits)
{
    SVector3 vecHit;
    // When the ray misses the plane, the objects stay where the last movement put them.
    if (!HitDragPlane(view, m_afCurrent[0], m_afCurrent[1], vecHit))
        return;
    // The movement in the gizmo's own axes, kept to the handle's axes.
    const SVector3 vecWorld = vecHit - m_vecPressPoint;
    bool abAxes[3];
    GizmoHandleAxes(m_nActiveHandle, abAxes);
    SVector3 vecDelta;
    // Adds up the parts of the movement along the handle's axes. In the world's frame a movement
    // of (3, 2, 0) on the x handle becomes (3, 0, 0).
    for (int i = 0; i < 3; ++i)
        if (abAxes[i])
            vecDelta += m_matFrame.GetAxis(i) * vecWorld.Dot(m_matFrame.GetAxis(i));
    m_strRelative = GizmoTripleText('r', vecDelta);
    // One refusing object holds the whole group, so the objects keep their places to each other.
    for (const SGizmoTarget& target : m_aTargets)
        if (!target.m_pObject->AcceptsManipulation() && !GizmoCarriedByOwner(*target.m_pObject))
            return;
    // Stored only once the whole group has agreed to move.
    m_vecDelta = vecDelta;
    for (const SGizmoTarget& target : m_aTargets)
    {
        // The ancestor (or the curve point) carries it.
        if (GizmoHasSelectedAncestor(*target.m_pObject, true) || GizmoCarriedByOwner(*target.m_pObject))
            continue;
        SVector3 vecOffset = vecDelta;
        // With no parent frame, or one that cannot be inverted, the world offset is applied
        // unchanged.
        SMatrix4x4 matInverse;
        // The world offset carried into the parent's space.
        if (GizmoParentMatrix(*target.m_pObject, matInverse) && matInverse.Invert())
            vecOffset = matInverse.TransformDirection(vecDelta);
        // Added to the value from before the drag, so rounding and snapping do not build up, and
        // bringing the pointer back brings the object back.
        SVector3 vecTranslation = target.m_vecTranslation + vecOffset;
        // The resulting value snaps, not the offset: from 0.3, moved by 0.9 with a step of 0.5,
        // the object goes to 1.0. The grid is that of the parent's space.
        if (bSnap)
            vecTranslation = SVector3(Snap(vecTranslation.x, fSnapUnits), Snap(vecTranslation.y, fSnapUnits),
                                      Snap(vecTranslation.z, fSnapUnits));
        m_strAbsolute = GizmoTripleText('a', vecTranslation);
        target.m_pObject->SetTranslation(vecTranslation);
        SMatrix4x4 matNoTurn;
        matNoTurn.SetIdentity();
        // An identity matrix for the turn: the tangents are shifted, not turned.
        CarryHandles(target, matNoTurn);
    }
}

void CTransformManipulator::DragRotate(const SCameraView& view, float fDeltaX, float fDeltaY)
{
    // The turn in the frame it applies to: world axes in Global space, the object's or its
    // parent's own axes in Local and Parent space.
    SMatrix4x4 matTurn;
    matTurn.SetIdentity();
    const bool bGlobal = m_nCoordinates != 1 && m_nCoordinates != 2;
    if (m_nActiveHandle == 10)
    {
        // Free turn, gathered step by step: up and down about the view's right, sideways about its up.
        SMatrix4x4 matStep;
        matStep.SetIdentity();
        // A pointer movement of 100 turns by 30 degrees.
        matStep.RotateAxis(view.m_vRight, -0.3f * fDeltaY);
        SMatrix4x4 matUp;
        matUp.SetIdentity();
        matUp.RotateAxis(view.m_vUp, 0.3f * fDeltaX);
        SMatrix4x4 matBoth;
        matUp.Multiply(matBoth, matStep);
        SMatrix4x4 matTumble;
        // In this Multiply the argument acts first, so the new step comes after all the turns
        // gathered before. The other way round, the step would no longer be about the view's
        // present axes.
        matBoth.Multiply(matTumble, m_matTumble);
        m_matTumble = matTumble;
        matTurn = m_matTumble;
        m_strRelative = "r[free rotate]";
    }
    else
    {
        // Zero for a grabbed segment without length: it gives no direction to measure along.
        const float fDirection = std::hypot(m_afSegmentDirection[0], m_afSegmentDirection[1]);
        if (fDirection <= 0.0f)
            return;
        // One degree for each pixel the pointer moved along the grabbed piece of the ring.
        float fAngle = ((m_afCurrent[0] - m_afPress[0]) * m_afSegmentDirection[0] +
                        (m_afCurrent[1] - m_afPress[1]) * m_afSegmentDirection[1]) /
                       fDirection;
        // With a piece along (3, 4) and the pointer moved by (10, 0), the angle is 30 / 5 = 6
        // degrees, and a snap step of 5 makes it 5.
        fAngle = Snap(fAngle, m_fRotationSnap);
        const SVector3 vecUnit = GizmoAxis(m_nActiveHandle - 7);
        m_strRelative = GizmoTurnText('r', fAngle, vecUnit);
        matTurn.RotateAxis(bGlobal ? m_matFrame.GetAxis(m_nActiveHandle - 7) : vecUnit, fAngle);
    }
    // Turning a curve point turns its tangents; other objects held with it stay as they are.
    const bool bPointsOnly = std::any_of(m_aTargets.begin(), m_aTargets.end(), [](const SGizmoTarget& target) {
        return GizmoControlPoint(target.m_pObject) != nullptr;
    });
    for (const SGizmoTarget& target : m_aTargets)
    {
        // Of a selection with control points only these turn; carried tangents are left to
        // CarryHandles.
        if (GizmoHasSelectedAncestor(*target.m_pObject, false) || GizmoCarriedByOwner(*target.m_pObject) ||
            (bPointsOnly && GizmoControlPoint(target.m_pObject) == nullptr))
            continue;
        // The rotation from before the drag is rebuilt from its axis and angle, and the whole turn
        // is applied to it anew on each call.
        SMatrix4x4 matStart;
        matStart.SetIdentity();
        matStart.RotateAxis(target.m_vecAxis.LengthSquared() > 0.0f ? target.m_vecAxis : SVector3(0.0f, 0.0f, 1.0f),
                            target.m_fAngle);
        // A world turn under a parent: carried into the parent's axes.
        SMatrix4x4 matParent;
        matParent.SetIdentity();
        SMatrix4x4 matParentInverse;
        matParentInverse.SetIdentity();
        SMatrix4x4 matApplied = matTurn;
        if (bGlobal && GizmoParentMatrix(*target.m_pObject, matParent))
        {
            matParentInverse = matParent;
            SMatrix4x4 matAxes = matParent;
            // Scale and translation are taken out of this copy, so that what comes out below is a
            // pure rotation. The full parent matrix stays in use for positions.
            matAxes.Orthonormalize();
            matAxes.SetTranslation(SVector3());
            SMatrix4x4 matAxesInverse = matAxes;
            if (matParentInverse.Invert() && matAxesInverse.Invert())
            {
                SMatrix4x4 matWorldTurn;
                // Goes from the parent's axes to the world, turns there and goes back. Under a
                // parent turned 90 degrees about z, a world turn about x becomes one about the
                // parent's -y.
                matTurn.Multiply(matWorldTurn, matAxes);
                matAxesInverse.Multiply(matApplied, matWorldTurn);
            }
            else
            {
                // With a parent that cannot be inverted both matrices go back to identity, and the
                // turn is applied as if there were no parent.
                matParent.SetIdentity();
                matParentInverse.SetIdentity();
            }
        }
        SMatrix4x4 matNew;
        if (m_nCoordinates == 2 && m_nActiveHandle != 10)
            matStart.Multiply(matNew, matTurn); // the turn first: about the object's own axis
        else
            matApplied.Multiply(matNew, matStart); // the object's own rotation first, then the turn
        SAxisAngle result;
        matNew.GetAxisAngle(result);
        target.m_pObject->SetRotation(result.m_vecAxis, result.m_fAngle);
        if (!bGlobal)
            m_strAbsolute = GizmoTurnText('a', result.m_fAngle, result.m_vecAxis);
        // Several objects turn about the gizmo's centre together, in the world.
        else if (m_aTargets.size() > 1)
        {
            // Positions go to the world, around the centre and back into the parent's space. With
            // the centre at x = 1 and an object that began at x = 3, a half turn about z puts it
            // at x = -1.
            const SVector3 vecWorld = matParent.TransformPoint(target.m_vecTranslation);
            const SVector3 vecTurned = m_vecCentre + matTurn.TransformDirection(vecWorld - m_vecCentre);
            target.m_pObject->SetTranslation(matParentInverse.TransformPoint(vecTurned));
        }
        SMatrix4x4 matStartInverse = matStart;
        SMatrix4x4 matChange;
        if (matStartInverse.Invert())
        {
            // Undoes the starting rotation and then applies the new one, which leaves only the
            // change of this drag. The tangents' offsets are turned by that alone.
            matNew.Multiply(matChange, matStartInverse);
            CarryHandles(target, matChange);
        }
    }
}

// Sets a rotation that points the given axis along the direction. It replaces the targets'
// rotation instead of adding to it, so their turn before has no influence.
void CTransformManipulator::OrientToDirection(int nAxis, const SVector3& vecDirection)
{
    SVector3 vecTo = vecDirection;
    // Normalize returns the length from before; a zero direction points nowhere and changes
    // nothing.
    if (vecTo.Normalize() == 0.0f || nAxis < 0 || nAxis > 2)
        return;
    const SVector3 vecFrom = GizmoAxis(nAxis);
    SVector3 vecAxis = vecFrom.Cross(vecTo);
    // Both vectors are of unit length, so the cross product's length is the sine of the angle.
    // Together with the cosine, atan2 gives the full range from 0 to 180 degrees.
    const float fSin = vecAxis.Normalize();
    float fDegrees = std::atan2(fSin, vecFrom.Dot(vecTo)) * 180.0f / kfGizmoPi;
    // The directions are the same or opposite, and the cross product gives no axis. Another axis
    // square to the first serves: for x towards (-1, 0, 0) it is a half turn about z.
    if (fSin == 0.0f)
        vecAxis = nAxis == 2 ? SVector3(1.0f, 0.0f, 0.0f) : SVector3(0.0f, 0.0f, 1.0f);
    // Under a thousandth of a degree there is nothing to turn.
    if (std::abs(fDegrees) < 0.001f)
        fDegrees = 0.0f;
    for (const SGizmoTarget& target : m_aTargets)
    {
        if (target.m_pObject->FindProperty(QStringLiteral("Transform:Rotation:Axis X")) == nullptr)
            continue;
        SVector3 vecLocalAxis = vecAxis;
        if (ZelDisplayObject* pParent = target.m_pObject->GetParent())
        {
            // Expressed in the parent's space.
            SMatrix4x4 matParent;
            pParent->GetWorldMatrix(matParent);
            // Without its scale and position the parent's matrix turns the axis without stretching
            // it.
            matParent.Orthonormalize();
            matParent.SetTranslation(SVector3());
            if (matParent.Invert())
                vecLocalAxis = matParent.TransformDirection(vecAxis);
        }
        target.m_pObject->SetRotation(vecLocalAxis, fDegrees);
    }
}

void CTransformManipulator::DragScale(float fStepY)
{
    bool abAxes[3];
    GizmoHandleAxes(m_nActiveHandle, abAxes);
    // Ten pixels in y make an amount of 1, measured from the press.
    const float fAmount = (m_afCurrent[1] - m_afPress[1]) * 0.1f;
    float afAmounts[3];
    for (int i = 0; i < 3; ++i)
        afAmounts[i] = abAxes[i] ? Snap(fAmount, m_fScaleSnap) : 0.0f;
    m_strRelative = GizmoTripleText('r', SVector3(afAmounts[0], afAmounts[1], afAmounts[2]));
    for (const SGizmoTarget& target : m_aTargets)
    {
        if (GizmoHasSelectedAncestor(*target.m_pObject, false) || GizmoCarriedByOwner(*target.m_pObject))
            continue;
        // A curve point scales the reach of its tangents, step by step.
        if (CControlPoint* pPoint = GizmoControlPoint(target.m_pObject))
        {
            // Only the last step is passed, as this changes the tangents' present reach. The way
            // since the press would be applied again on each call.
            pPoint->ScaleHandles(0.1f * fStepY);
            continue;
        }
        const SVector3& vecStart = target.m_vecScale;
        const float fLargest = std::max({vecStart.x, vecStart.y, vecStart.z});
        // One unit of the amount adds a quarter of the largest scale, the same on each chosen
        // axis. From (2, 4, 1) an amount of 1.5 on handle 17 gives (3.5, 5.5, 2.5), so the
        // proportions change. A largest scale of 0 uses 1, as it could otherwise never grow.
        const float fK = fLargest != 0.0f ? 0.25f * fLargest : 1.0f;
        // The lower limit also holds on axes the handle does not move, since their amount of 0
        // passes through the same test.
        const SVector3 vecScale(std::max(vecStart.x + fK * afAmounts[0], kfMinimumScale),
                                std::max(vecStart.y + fK * afAmounts[1], kfMinimumScale),
                                std::max(vecStart.z + fK * afAmounts[2], kfMinimumScale));
        m_strAbsolute = GizmoTripleText('a', vecScale);
        target.m_pObject->SetScale(vecScale);
    }
}

// ---- Move to a surface ----

void CTransformManipulator::BeginDrag(const SVector3& vecPickPoint, ZelGrid* /*pGrid*/, ZelDisplayObject* pObject,
                                      const float afRay[6])
{
    // The first three values are the ray's start and the last three its end.
    const SVector3 vecRayStart(afRay[0], afRay[1], afRay[2]);
    const SVector3 vecRayEnd(afRay[3], afRay[4], afRay[5]);
    SnapSelectionToPoint(vecPickPoint, pObject, vecRayStart, vecRayEnd);
}

void CTransformManipulator::SnapSelectionToPoint(const SVector3& vecPoint, ZelDisplayObject* pHit,
                                                 const SVector3& vecRayStart, const SVector3& vecRayEnd)
{
    // A click on a held object itself would chase its own surface.
    if (pHit != nullptr && pHit->IsSelected())
        return;
    const SVector3 vecDirection = (vecRayEnd - vecRayStart).Normalized();
    ZelSysApp* pApp = ZelSysApp::Get();
    for (const SGizmoTarget& target : m_aTargets)
    {
        ZelDisplayObject& object = *target.m_pObject;
        // The move is undone like a drag.
        if (pApp != nullptr && object.RecordsManipulationUndo())
            RecordUndo(*pApp, object);
        // An anchor re-attaches its node at the point instead of moving by itself.
        if (GizmoAttachedAnchor(&object) != nullptr)
        {
            object.OnManipulated(vecPoint, vecDirection, false, pHit, vecRayStart, vecRayEnd);
            continue;
        }
        if (!object.AcceptsManipulation() || object.FindProperty(QStringLiteral("Transform:Translation:X")) == nullptr)
            continue;
        object.BeforeManipulation();
        SVector3 vecTranslation = vecPoint;
        SMatrix4x4 matInverse;
        // A position is carried over here, not an offset as in DragTranslate, so the parent's own
        // translation counts too.
        if (GizmoParentMatrix(object, matInverse) && matInverse.Invert())
            vecTranslation = matInverse.TransformPoint(vecPoint);
        object.SetTranslation(vecTranslation);
        // Helpers that fit themselves to a surface adapt to the one clicked.
        object.OnManipulated(vecPoint, vecDirection, false, pHit, vecRayStart, vecRayEnd);
    }
    // Curve points bring their tangents along.
    CollectCarriedHandles();
    // The tangents are placed by their offset from the point's translation as UpdatePlacement
    // stored it, added to the place the point has now.
    SMatrix4x4 matNoTurn;
    matNoTurn.SetIdentity();
    for (const SGizmoTarget& target : m_aTargets)
        CarryHandles(target, matNoTurn);
    // The list was needed for this one move; a press collects its own.
    m_aCarried.clear();
}
