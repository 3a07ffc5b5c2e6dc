/*
 * Turns window pixels into world-space lines and meets them with the lines and planes that handles
 * are dragged along. A pixel is unprojected at depths 0 and 1 to get its near and far points.
 * ComputeHandleDragPoint passes that line to ClosestPointsBetweenLines, while IntersectDragPlane
 * passes the ray from GetMouseRay to the plane.
 */
#include "render/CNodeManipulator.h"

#include "framework/SCameraView.h"
#include "framework/ZelSysApp.h"
#include "render/views/ViewUnprojection.h"

namespace
{
// Normalised unless the length is exactly 0, which is kept as it is.
SVector3 RaysUnitOrZero(const SVector3& v)
{
    const float fLength = v.Length();
    return fLength != 0.0f ? v / fLength : v;
}
} // namespace

void CNodeManipulator::ClosestPointsBetweenLines(const SLine& a, const SLine& b, SVector3& vecOnA, SVector3& vecOnB)
{
    const SVector3 dA = RaysUnitOrZero(a.m_vecSecond - a.m_vecFirst);
    const SVector3 dB = RaysUnitOrZero(b.m_vecSecond - b.m_vecFirst);
    // Only exactly equal directions count as parallel; nearly parallel lines still get an answer.
    if (dA == dB || dA == -dB)
    {
        vecOnA = a.m_vecFirst;
        vecOnB = b.m_vecFirst;
        return;
    }
    const SVector3 w = b.m_vecFirst - a.m_vecFirst;
    const SVector3 n = dA.Cross(dB);
    const float fDenominator = n.LengthSquared();
    // With unit directions, tA and tB are signed distances from each line's first point. For a
    // through the origin along x and b through (3, 4, 5) along z, n is (0, -1, 0), tA is 3 and tB
    // is -5, giving (3, 0, 0) and (3, 4, 0). A line of zero length makes the denominator 0, and
    // both first points are returned.
    const float tA = fDenominator != 0.0f ? w.Cross(dB).Dot(n) / fDenominator : 0.0f;
    const float tB = fDenominator != 0.0f ? w.Cross(dA).Dot(n) / fDenominator : 0.0f;
    vecOnA = a.m_vecFirst + dA * tA;
    vecOnB = b.m_vecFirst + dB * tB;
}

CNodeManipulator::SLine CNodeManipulator::GetPressRay(const SCameraView& view) const
{
    SLine ray;
    if (!UnprojectFromWindow(view, double(m_nMouseX), double(m_nMouseY), 0.0, ray.m_vecFirst) ||
        !UnprojectFromWindow(view, double(m_nMouseX), double(m_nMouseY), 1.0, ray.m_vecSecond))
    {
        // The fallback is a line of real length through the origin, so callers get a usable
        // direction without a failure flag.
        ray.m_vecFirst = SVector3(0.0f, -10.0f, 0.0f);
        ray.m_vecSecond = SVector3(0.0f, 10.0f, 0.0f);
    }
    return ray;
}

// The outputs are written on success alone. The direction has unit length, or is zero if the near
// and far points coincide.
bool CNodeManipulator::GetMouseRay(const SCameraView& view, float fX, float fY, SVector3& vecOrigin,
                                   SVector3& vecDirection)
{
    SVector3 vecNear;
    SVector3 vecFar;
    if (!UnprojectFromWindow(view, double(fX), double(fY), 0.0, vecNear) ||
        !UnprojectFromWindow(view, double(fX), double(fY), 1.0, vecFar))
        return false;
    vecOrigin = vecNear;
    vecDirection = RaysUnitOrZero(vecFar - vecNear);
    return true;
}

// The origin stands for both a failed unprojection and a ray that does not meet the plane.
SVector3 CNodeManipulator::IntersectDragPlane(const SPlane& plane, const SCameraView& view) const
{
    SVector3 vecOrigin;
    SVector3 vecDirection;
    if (!GetMouseRay(view, float(m_nMouseX), float(m_nMouseY), vecOrigin, vecDirection))
        return SVector3();
    SVector3 vecHit;
    float fT = 0.0f;
    if (!plane.IntersectRay(vecOrigin, vecDirection, vecHit, fT))
        return SVector3();
    return vecHit;
}

SVector3 CNodeManipulator::ComputeHandleDragPoint(const SCameraView& view, const SLine& handleLine, float fX, float fY)
{
    SLine pointer;
    // Both depths are unprojected before either result is checked, so the warning can show which
    // one failed.
    const bool bNear = UnprojectFromWindow(view, double(fX), double(fY), 0.0, pointer.m_vecFirst);
    const bool bFar = UnprojectFromWindow(view, double(fX), double(fY), 1.0, pointer.m_vecSecond);
    if (!bNear || !bFar)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> Failed to compute property manipulation data %d %d\n",
                                bNear ? 1 : 0, bFar ? 1 : 0);
        return SVector3();
    }
    SVector3 vecOnHandle;
    SVector3 vecOnPointer;
    ClosestPointsBetweenLines(handleLine, pointer, vecOnHandle, vecOnPointer);
    return vecOnHandle;
}
