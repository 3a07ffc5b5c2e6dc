/*
 * Drags objects by meeting the pointer's ray with a plane fixed at the press. Begin stores the
 * plane and the start position of each object, Move sets them to start plus offset, and Reset
 * drops the lists. The object pointers are kept between these calls, so the objects must outlive
 * the drag.
 */
#include "render/views/SScreenSpaceTranslation.h"

#include "framework/SCameraView.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelSysApp.h"
#include "nodes/CControlPoint.h"
#include "nodes/CNode.h"
#include "render/views/ViewUnprojection.h"

#include <cstdlib>

namespace
{

void RecordUndo(ZelBase* pObject)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pObject, QStringLiteral("screen space translation"), false);
}

} // namespace

void SScreenSpaceTranslation::Begin(const SCameraView& view, int nX, int nY, float fDepth,
                                    const std::vector<ZelDisplayObject*>& apObjects)
{
    m_vecEntries.clear();
    m_vecUndoTargets.clear();
    m_anPress[0] = nX;
    m_anPress[1] = nY;
    SVector3 vecAnchor;
    // With no anchor point there is no plane. The lists are already empty, so a following Move
    // does nothing.
    if (!UnprojectFromWindow(view, nX, nY, fDepth, vecAnchor))
    {
        m_bActive = false;
        return;
    }
    m_vecAnchor = vecAnchor;
    // Right cross up points towards the viewer, and m_fPlaneD makes the normal's dot product plus
    // D zero at the anchor.
    m_vecPlaneNormal = view.m_vRight.Cross(view.m_vUp).Normalized();
    m_fPlaneD = -m_vecPlaneNormal.Dot(vecAnchor);
    m_bActive = true;
    m_bMoved = false;
    for (ZelDisplayObject* pObject : apObjects)
    {
        if (pObject == nullptr)
            continue;
        if (CControlPoint* pPoint = dynamic_cast<CControlPoint*>(pObject))
        {
            if (!pPoint->CanBeDragged())
                continue;
            m_vecUndoTargets.push_back(pPoint);
            // The handles of a smooth point move by the same offset. They are no undo targets of
            // their own, because Move records the point's node.
            if (pPoint->GetStyle() == CControlPoint::knSmooth)
            {
                for (CControlPoint* pHandle : {pPoint->GetInHandle(), pPoint->GetOutHandle()})
                {
                    if (pHandle != nullptr)
                        m_vecEntries.push_back({pHandle, pHandle->GetTranslation()});
                }
            }
            m_vecEntries.push_back({pPoint, pPoint->GetTranslation()});
            continue;
        }
        m_vecUndoTargets.push_back(pObject);
        m_vecEntries.push_back({pObject, pObject->GetTranslation()});
    }
}

void SScreenSpaceTranslation::Move(const SCameraView& view, int nX, int nY)
{
    if (m_vecEntries.empty())
        return;
    SVector3 vecNear;
    SVector3 vecFar;
    if (!UnprojectFromWindow(view, nX, nY, 0.0, vecNear) || !UnprojectFromWindow(view, nX, nY, 1.0, vecFar))
        return;
    const SVector3 vecRay = (vecFar - vecNear).Normalized();
    // For normal (0, 0, 1) and an anchor at (1, 0, 2), D is -2. A ray from (3, 0, 10) along (0, 0,
    // -1) gives s -1 and t 8, so it hits (3, 0, 2) and the offset is (2, 0, 0).
    const float s = m_vecPlaneNormal.Dot(vecRay);
    // The ray must run into the plane from the viewer's side.
    if (s >= 0.0f)
        return;
    const float t = -(m_vecPlaneNormal.Dot(vecNear) + m_fPlaneD) / s;
    if (t < 0.0f)
        return;
    const SVector3 vecOffset = vecNear + vecRay * t - m_vecAnchor;
    if (vecOffset == SVector3())
        return;
    if (!m_bMoved)
    {
        // Three pixels on both axes still count as a click, while four on either one start the
        // drag. Once m_bMoved is set the test is skipped, so small moves near the press then count
        // too.
        if (std::abs(nX - m_anPress[0]) <= 3 && std::abs(nY - m_anPress[1]) <= 3)
            return;
        // This must come before the first SetTranslation, or the undo step would hold positions
        // that have already moved.
        for (ZelDisplayObject* pObject : m_vecUndoTargets)
        {
            if (CControlPoint* pPoint = dynamic_cast<CControlPoint*>(pObject))
            {
                pPoint->BeginDrag();
                if (pPoint->GetNode() != nullptr)
                    RecordUndo(pPoint->GetNode());
            }
            else
            {
                RecordUndo(pObject);
            }
        }
    }
    // Each entry sets an absolute position, so a handle listed twice, once through its point and
    // once by itself, does not move twice as far.
    for (const SEntry& entry : m_vecEntries)
        entry.m_pObject->SetTranslation(entry.m_vecStart + vecOffset);
    m_bMoved = true;
}

// m_bMoved is left alone, so it still tells whether the last drag moved anything until the next
// Begin that succeeds.
void SScreenSpaceTranslation::Reset()
{
    m_vecEntries.clear();
    m_vecUndoTargets.clear();
    m_bActive = false;
}
