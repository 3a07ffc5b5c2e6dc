/*
 * Hooks the node code's polyline fitting into ZelBezierSpline during static initialisation,
 * through an adapter converting between float triples and SVector3.
 */
#include "framework/SVector3.h"
#include "framework/ZelBezierSpline.h"
#include "mesh/PolylineFitting.h"

#include <array>
#include <vector>

namespace
{

// Curves leave hand-drawn mode through the node code's fitting, which the framework cannot include.
void FitPolyline(std::vector<std::array<float, 3>>& aOut, const std::vector<std::array<float, 3>>& aPolyline,
                 float fTolerance, int nStyle, int nUpStart)
{
    std::vector<SVector3> aInput;
    aInput.reserve(aPolyline.size());
    for (const std::array<float, 3>& afPoint : aPolyline)
        aInput.push_back(SVector3(afPoint[0], afPoint[1], afPoint[2]));
    std::vector<SVector3> aControlPolygon;
    // Fewer than two input points leave the polygon, and so aOut, empty.
    FitControlPointsToPolyline(aControlPolygon, aInput, fTolerance, nStyle, nUpStart != 0);
    // Cleared only after aPolyline was copied, so both may be the same vector.
    aOut.clear();
    aOut.reserve(aControlPolygon.size());
    for (const SVector3& vPoint : aControlPolygon)
        aOut.push_back({vPoint.x, vPoint.y, vPoint.z});
}

// Static initialisers in other source files cannot rely on this having run.
const bool s_bFitterRegistered = []
{
    ZelBezierSpline::SetPolylineFitter(FitPolyline);
    return true;
}();

} // namespace
