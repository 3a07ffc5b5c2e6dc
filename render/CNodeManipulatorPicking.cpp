/*
 * Finds the manipulator handle under the pointer and keeps the hover, brush cursor and screen
 * records that go with it. HitTest stores the mouse position, lays the gizmos out, tests handles
 * against their recorded screen outlines and turns the winner's segment into world-space drag
 * lines. Screen records live apart from the handles and are matched to them by address, so the
 * order of the handle arrays and of m_aScreenRecords must agree. ForgetNode clears what points to
 * a node that goes away, and the queries at the end combine mode, tool and the Space key.
 */
#include "render/CNodeManipulator.h"

#include "framework/GeometryQueries.h"
#include "framework/SCameraView.h"
#include "framework/ZelSysApp.h"
#include "mesh/SRayHit.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SNodeVertexEdits.h"
#include "render/views/ViewUnprojection.h"

#include <algorithm>
#include <cstddef>

namespace
{
// Index of the first listed handle's record. Records run in the order built-in handles, paint
// handles, listed handles, so the two fixed arrays together must not hold more than this or their
// records would overlap the listed ones.
constexpr std::size_t knPickingBuiltInRecords = 11;

// Without an application object the key reads as up, so the brush cursor and the drawing tools
// stay off.
bool PickingSpaceDown()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsSpaceDown();
}

bool PickingCtrlDown()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsCtrlDown();
}

// A screen point at mid-depth of the view; the origin when it cannot be unprojected.
SVector3 PickingMidDepthPoint(const SCameraView& view, const SVector3& vecScreen)
{
    SVector3 vecNear;
    SVector3 vecFar;
    if (!UnprojectFromWindow(view, vecScreen.x, vecScreen.y, 0.0, vecNear) ||
        !UnprojectFromWindow(view, vecScreen.x, vecScreen.y, 1.0, vecFar))
        return SVector3();
    // The average is taken in world space, halfway between the near and far points. Unprojecting
    // window depth 0.5 instead would, in a perspective view, land close to the near plane.
    return (vecNear + vecFar) * 0.5f;
}
} // namespace

// Membership is decided by address, not by m_nBuiltInBit, so a copy of a built-in handle does not
// count as one.
bool CNodeManipulator::IsBuiltIn(const SManipulatorHandle& handle) const
{
    return (&handle >= m_aBuiltIn.data() && &handle < m_aBuiltIn.data() + m_aBuiltIn.size()) ||
           (&handle >= m_aPaintHandles.data() && &handle < m_aPaintHandles.data() + m_aPaintHandles.size());
}

SManipulatorHandle& CNodeManipulator::BuiltIn(int nBit)
{
    for (SManipulatorHandle& handle : m_aBuiltIn)
        if (handle.m_nBuiltInBit == nBit)
            return handle;
    for (SManipulatorHandle& handle : m_aPaintHandles)
        if (handle.m_nBuiltInBit == nBit)
            return handle;
    // An unknown bit yields the first built-in handle, so callers still get a real array element
    // whose address GetScreenRecord can map.
    return m_aBuiltIn.front();
}

// Turns the handle's address into a record index: the listed handle at position 2 uses record 11 +
// 2 = 13. Handles outside the three arrays, such as local copies, all share m_unlistedRecord, so
// pass the stored handle by reference.
SHandleScreenRecord& CNodeManipulator::GetScreenRecord(const SManipulatorHandle& handle)
{
    std::size_t nIndex = 0;
    const std::vector<SManipulatorHandle>& aListed = m_nodeHandles.m_aHandles;
    if (&handle >= m_aBuiltIn.data() && &handle < m_aBuiltIn.data() + m_aBuiltIn.size())
        nIndex = std::size_t(&handle - m_aBuiltIn.data());
    else if (&handle >= m_aPaintHandles.data() && &handle < m_aPaintHandles.data() + m_aPaintHandles.size())
        nIndex = m_aBuiltIn.size() + std::size_t(&handle - m_aPaintHandles.data());
    else if (!aListed.empty() && &handle >= aListed.data() && &handle < aListed.data() + aListed.size())
        nIndex = knPickingBuiltInRecords + std::size_t(&handle - aListed.data());
    else
        return m_unlistedRecord;
    // Growing can move the whole vector, so a reference kept from an earlier call may dangle once
    // handles have been added to the list.
    if (m_aScreenRecords.size() < knPickingBuiltInRecords + aListed.size())
        m_aScreenRecords.resize(knPickingBuiltInRecords + aListed.size());
    return m_aScreenRecords[nIndex];
}

bool CNodeManipulator::IsHandleVisible(const SManipulatorHandle& handle) const
{
    // Looking up a record may grow m_aScreenRecords, which is why a const query has to cast its
    // constness away.
    auto* pSelf = const_cast<CNodeManipulator*>(this);
    const SHandleScreenRecord& record = pSelf->GetScreenRecord(handle);
    if (!record.m_bEnabled)
        return false;
    // The tests below rely on the numeric order of the bit constants: the bend parts fill the
    // range from knBitBend to knBitTwist, and values from knBitPaintSize upwards are paint
    // handles. A new bit must fit these ranges. What passes them all is judged by mode.
    const int nBit = handle.m_nBuiltInBit;
    if (nBit >= knBitBend && nBit <= knBitTwist)
        return record.m_bLaidOut && m_bBendGizmoShown && (m_nVisibleGizmoMask & nBit) != 0;
    if (nBit == knBitMoveRotate)
        return record.m_bLaidOut;
    if (nBit >= knBitPaintSize)
        return m_nTool == knToolPaint;
    if (m_nMode == knModeNone)
        return handle.m_nTarget >= 0 || handle.m_nSecondTarget >= 0;
    if (m_nMode == knModeNode)
        return GetHandleProperty(handle) != nullptr;
    return false;
}

// The end is passed before the start, while the stored segment has the start first. A handle with
// neither a recorded second direction nor m_bHasDirection leaves m_secondaryDragLine as it was.
void CNodeManipulator::SetDragLines(const SManipulatorHandle& handle, const SVector3& vecEnd, const SVector3& vecStart,
                                    const SCameraView& view)
{
    m_avecHoverSegment[0] = vecStart;
    m_avecHoverSegment[1] = vecEnd;
    m_primaryDragLine.m_vecFirst = PickingMidDepthPoint(view, vecStart);
    m_primaryDragLine.m_vecSecond = PickingMidDepthPoint(view, vecEnd);
    const SHandleScreenRecord& record = GetScreenRecord(handle);
    if (handle.m_nBuiltInBit == knBitMoveRotate && record.m_bHasSecondDirection)
    {
        m_secondaryDragLine.m_vecFirst = PickingMidDepthPoint(view, record.m_avecSecondDirection[0]);
        m_secondaryDragLine.m_vecSecond = PickingMidDepthPoint(view, record.m_avecSecondDirection[1]);
    }
    else if (handle.m_bHasDirection)
    {
        // A quarter turn of the segment gives the second direction.
        m_secondaryDragLine.m_vecFirst = PickingMidDepthPoint(view, SVector3(vecStart.y, -vecStart.x, 0.0f));
        // The turn is about the window origin and maps (x, y) to (y, -x). A segment from (100, 50)
        // to (100, 80) becomes (50, -100) to (80, -100), so its direction (0, 30) turns into (30,
        // 0).
        m_secondaryDragLine.m_vecSecond = PickingMidDepthPoint(view, SVector3(vecEnd.y, -vecEnd.x, 0.0f));
    }
}

// Past the early returns, the result tells whether the picture changed, not whether a handle was
// hit; the hit itself is left in m_pHoveredHandle, which is null when the pointer is over nothing.
bool CNodeManipulator::HitTest(int nX, int nY, const SCameraView& view)
{
    m_nMouseX = nX;
    m_nMouseY = nY;
    SyncVertexEditLod();
    if (GetEditedNode() == nullptr)
        return false;
    if (m_nMode == knModeFreehand)
    {
        if (m_nTool == knToolPaint && PickingSpaceDown())
            return UpdateBrushCursor(nX, nY, view);
        if (m_nTool == knToolVertexEdit)
            return true;
        if (m_nTool != knToolBend && m_nTool != knToolPaint)
            return false;
    }
    m_bShowBrushGizmos = !PickingCtrlDown();
    UpdateGizmoLayout(view, false);
    m_view = view;
    // During a drag the layout and m_view are still refreshed, but the hover is frozen, so the
    // dragged handle is not swapped for another one the pointer crosses.
    if (m_bDragging)
        return false;

    // The old alpha is remembered because going back to 1 must be reported as a change at the end,
    // even if the hovered handle stays the same.
    const float fOpacity = m_fHandleAlpha;
    m_fHandleAlpha = 1.0f;
    const SVector3 vecMouse{float(nX), float(nY), 0.0f};
    const SManipulatorHandle* pFound = nullptr;
    SVector3 vecEnd;
    SVector3 vecStart;
    // Each hit replaces the one before, so the handle tested last wins: built-in handles beat
    // listed ones, and a bend gizmo hit further down beats both.
    auto test = [&](const SManipulatorHandle& handle) {
        if (!IsHandleVisible(handle) || GetScreenRecord(handle).m_bExcludedFromHover)
            return;
        SVector3 vecHitEnd;
        SVector3 vecHitStart;
        if (HitTestHandleShape(vecMouse, view, handle, vecHitEnd, vecHitStart))
        {
            pFound = &handle;
            vecEnd = vecHitEnd;
            vecStart = vecHitStart;
        }
    };
    for (const SManipulatorHandle& handle : m_nodeHandles.m_aHandles)
        test(handle);
    for (int nBit : {knBitTwist, knBitMoveRotate, knBitPaintSize, knBitPaintFalloff, knBitPaintStrength})
        test(BuiltIn(nBit));
    SVector3 vecGizmoEnd;
    SVector3 vecGizmoStart;
    if (const SManipulatorHandle* pGizmo = HitTestBendGizmo(vecGizmoEnd, vecGizmoStart, view))
    {
        pFound = pGizmo;
        vecEnd = vecGizmoEnd;
        vecStart = vecGizmoStart;
    }
    if (pFound != nullptr)
        SetDragLines(*pFound, vecEnd, vecStart, view);

    if (pFound != m_pHoveredHandle)
    {
        m_pHoveredHandle = pFound;
        return true;
    }
    // A visible bend gizmo follows the pointer, so it is redrawn on every move.
    return fOpacity != 1.0f || GetScreenRecord(BuiltIn(knBitBend)).m_bLaidOut;
}

// The bend and brush parts return on the first hit. The slide line and the rings are scanned to
// the end instead, and the last match wins, so a ring beats the slide line where both are within
// 10 pixels.
const SManipulatorHandle* CNodeManipulator::HitTestBendGizmo(SVector3& vecSegmentEnd, SVector3& vecSegmentStart,
                                                             const SCameraView& view)
{
    if (!m_bBendGizmoShown)
        return nullptr;
    const SVector3 vecMouse{float(m_nMouseX), float(m_nMouseY), 0.0f};
    for (int nBit : {knBitBend, knBitBrush})
    {
        const SManipulatorHandle& handle = BuiltIn(nBit);
        if (IsHandleVisible(handle) && !GetScreenRecord(handle).m_bExcludedFromHover &&
            HitTestHandleShape(vecMouse, view, handle, vecSegmentEnd, vecSegmentStart))
            return &handle;
    }
    if (!m_bShowBrushGizmos)
        return nullptr;

    // A slide hit sets just the result and leaves the segment arguments alone; a ring hit fills
    // them with the outline piece that matched.
    const SManipulatorHandle* pResult = nullptr;
    for (std::size_t i = 1; i < m_aSlideLine.size(); ++i)
    {
        SVector3 vecClosest;
        if (DistancePointToSegment(vecMouse, m_aSlideLine[i - 1], m_aSlideLine[i], vecClosest) < 10.0f)
            pResult = &BuiltIn(knBitSlide);
    }
    for (int nBit : {knBitBendX, knBitBendY, knBitBendZ})
    {
        const SManipulatorHandle& ring = BuiltIn(nBit);
        const SHandleScreenRecord& record = GetScreenRecord(ring);
        // The screen and world outlines are read with the same index, so the shorter one sets the
        // limit. Testing k + 1 < nCount also keeps an empty outline from wrapping the unsigned
        // count.
        const std::size_t nCount = std::min(record.m_aScreenOutline.size(), record.m_aWorldOutline.size());
        for (std::size_t k = 0; k + 1 < nCount; ++k)
        {
            // The far half of a ring cannot be grabbed.
            const SVector3 vecOut = (record.m_aWorldOutline[k] - ring.m_vecPosition).Normalized();
            // The start point alone decides for its segment. A dot product of exactly 0, on the
            // ring's silhouette, still counts as the near half.
            if (vecOut.Dot(view.m_vDirection) > 0.0f)
                continue;
            SVector3 vecClosest;
            if (DistancePointToSegment(vecMouse, record.m_aScreenOutline[k], record.m_aScreenOutline[k + 1],
                                       vecClosest) < 10.0f)
            {
                pResult = &ring;
                vecSegmentStart = record.m_aScreenOutline[k];
                vecSegmentEnd = record.m_aScreenOutline[k + 1];
            }
        }
    }
    return pResult;
}

// The segment arguments are written on a hit and left untouched otherwise. Kinds other than 4, 5
// and 6 cannot be hit here.
bool CNodeManipulator::HitTestHandleShape(const SVector3& vecMouse, const SCameraView& /*view*/,
                                          const SManipulatorHandle& handle, SVector3& vecSegmentEnd,
                                          SVector3& vecSegmentStart)
{
    const SHandleScreenRecord& record = GetScreenRecord(handle);
    if (record.m_bOffScreen)
        return false;
    const std::vector<SVector3>& aOutline = record.m_aScreenOutline;
    const std::size_t n = aOutline.size();
    if (handle.m_nKind == 4 || handle.m_nKind == 5)
    {
        // The outline is read as a triangle strip that skips point 0. With six points the
        // triangles are (1, 2, 3), (2, 3, 4) and (3, 4, 5); with fewer than four there are none.
        for (std::size_t k = 1; k + 2 < n; ++k)
        {
            if (!PointInTriangle(vecMouse, aOutline[k], aOutline[k + 1], aOutline[k + 2]))
                continue;
            if (handle.m_nBuiltInBit == knBitMoveRotate || record.m_bFixedDirection)
            {
                vecSegmentEnd = SVector3(record.m_avecReference[0].x, record.m_avecReference[0].y, 0.0f);
                vecSegmentStart = SVector3(record.m_avecReference[1].x, record.m_avecReference[1].y, 0.0f);
            }
            else
            {
                // Points k and k + 2 lie on the same edge of the strip, so the segment runs along
                // the handle and not across it.
                vecSegmentStart = aOutline[k];
                vecSegmentEnd = aOutline[k + 2];
            }
            return true;
        }
        return false;
    }
    if (handle.m_nKind == 6)
    {
        // Here the outline is a triangle fan around point 0: four points give (0, 1, 2) and (0, 2,
        // 3). The segment spans the points on either side of k, so for k = 1 it starts at the
        // fan's centre.
        for (std::size_t k = 1; k + 1 < n; ++k)
        {
            if (!PointInTriangle(vecMouse, aOutline[0], aOutline[k], aOutline[k + 1]))
                continue;
            if (record.m_bFixedDirection)
            {
                vecSegmentEnd = SVector3(record.m_avecReference[0].x, record.m_avecReference[0].y, 0.0f);
                vecSegmentStart = SVector3(record.m_avecReference[1].x, record.m_avecReference[1].y, 0.0f);
            }
            else
            {
                vecSegmentStart = aOutline[k - 1];
                vecSegmentEnd = aOutline[k + 1];
            }
            return true;
        }
    }
    return false;
}

bool CNodeManipulator::UpdateBrushCursor(int nX, int nY, const SCameraView& view)
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr || m_nTool != knToolPaint || m_pModel == nullptr)
        return false;
    const bool bAccepts = AcceptsPaintLayer(*pNode);
    if (!bAccepts)
        return false;
    // The hit and the paint handles are switched off before the ray is cast, so a miss hides the
    // cursor. The returns above this point leave the previous cursor state in place.
    m_bBrushHitValid = false;
    for (const SManipulatorHandle& handle : m_aPaintHandles)
        GetScreenRecord(handle).m_bEnabled = false;
    SVector3 vecOrigin;
    SVector3 vecDirection;
    if (!GetMouseRay(view, float(nX), float(nY), vecOrigin, vecDirection))
        return false;
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    SRayHit hit;
    if (!m_pModel->RayCast(afRay, hit))
        return false;
    const SVector3 vecNormal = hit.m_vNormal.Normalized();
    // A zero normal gives the brush no orientation, so it is treated as a miss.
    if (vecNormal.LengthSquared() == 0.0f)
        return false;
    m_vecBrushHit = hit.m_vPoint;
    m_vecBrushNormal = vecNormal;
    m_fBrushScale = pNode->GetRadius();
    m_bBrushHitValid = true;
    for (const SManipulatorHandle& handle : m_aPaintHandles)
        GetScreenRecord(handle).m_bEnabled = true;
    return true;
}

void CNodeManipulator::ForgetNode(ZelDisplayObject* pObject)
{
    if (pObject == nullptr)
        return;
    // This has to be read before the list is cleared, because the hovered pointer may refer to an
    // element of that list.
    bool bOwnsHovered = false;
    if (m_pHoveredHandle != nullptr && !IsBuiltIn(*m_pHoveredHandle))
        bOwnsHovered = m_pHoveredHandle->m_pNode == pObject;
    if (pObject == GetEditedNode() || bOwnsHovered)
    {
        // A drag on a node that goes away ends here; nothing may keep pointing into it.
        m_bDragging = false;
        m_pHoveredHandle = nullptr;
        m_nVisibleGizmoMask = 255;
        m_bPaintStrokeActive = false;
        m_nodeHandles.m_aHandles.clear();
    }
    if (pObject == m_pLastPaintedNode)
        m_pLastPaintedNode = nullptr;
    // Built-in handles are permanent, so they lose their node pointer but stay in place; listed
    // handles are removed altogether below.
    for (SManipulatorHandle& handle : m_aBuiltIn)
        if (handle.m_pNode == pObject)
            handle.m_pNode = nullptr;
    std::vector<SManipulatorHandle>& aHandles = m_nodeHandles.m_aHandles;
    const auto itEnd = std::remove_if(aHandles.begin(), aHandles.end(),
                                      [pObject](const SManipulatorHandle& handle) { return handle.m_pNode == pObject; });
    if (itEnd != aHandles.end())
    {
        // Listed handles move: a hovered one would point at another handle.
        if (m_pHoveredHandle != nullptr && !IsBuiltIn(*m_pHoveredHandle))
            m_pHoveredHandle = nullptr;
        aHandles.erase(itEnd, aHandles.end());
        // Erasing shifts the remaining handles to new indices, so their old records no longer
        // match. Cutting back to the fixed part makes GetScreenRecord create fresh ones on demand.
        m_aScreenRecords.resize(knPickingBuiltInRecords);
    }
}

bool CNodeManipulator::CanManipulate() const
{
    return GetEditedNode() != nullptr && m_nTool != 6 && PickingSpaceDown();
}

bool CNodeManipulator::IsDrawingTool() const
{
    if (m_nMode != knModeFreehand)
        return false;
    // These tools count as drawing just while Space is held; selecting one is not enough.
    if (m_nTool == knToolPaint || m_nTool == knToolHandDraw || m_nTool == knToolClickPlacement)
        return PickingSpaceDown();
    return false;
}

bool CNodeManipulator::IsVertexEditActive() const
{
    return m_nMode == knModeFreehand && m_nTool == knToolVertexEdit;
}

int CNodeManipulator::GetSelectedVertexCount() const
{
    // Unlike IsVertexEditActive, this accepts modes other than freehand, as long as a mode is set.
    // A missing node or edit record counts as 0 selected.
    if (m_nMode == knModeNone || m_nTool != knToolVertexEdit)
        return 0;
    CNode* pNode = GetEditedNode();
    SNodeVertexEdits* pEdits = pNode != nullptr ? pNode->GetVertexEdits(m_nSkinIndex, m_nLodIndex, false) : nullptr;
    return pEdits != nullptr ? int(pEdits->m_nSelectedCount) : 0;
}
