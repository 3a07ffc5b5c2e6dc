/*
 * Respaces a spine evenly by first summing the distances between its points and then interpolating
 * at equal steps of that length.
 */
#include "framework/SpineArcLength.h"

#include <algorithm>
#include <cstddef>

float ResampleSpineByArcLength(const std::vector<SSpinePoint>& aSource, std::vector<SSpinePoint>& aTarget,
                               float fGuardLength, int nWindKind)
{
    const std::size_t n = aSource.size();
    // At least two points also keep n - 1 below from being 0.
    if (n < 2 || !(fGuardLength > 0.0f))
        return 0.0f;
    std::vector<float> afAt(n, 0.0f);
    for (std::size_t j = 1; j < n; ++j)
        afAt[j] = afAt[j - 1] + (aSource[j].m_vecPosition - aSource[j - 1].m_vecPosition).Length();
    const float fTotal = afAt.back();
    // aTarget must be another vector than aSource, whose points are still read while it fills.
    aTarget.resize(n);
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Distances 0, 1, 4 give the targets 0, 2, 4; target 2 lies (2 - 1) / 3 into the second
        // segment.
        const float e = float(i) / float(n - 1) * fTotal;
        // Targets rise with i, so the search goes on from the last segment found.
        while (j + 1 < n && afAt[j] < e)
            ++j;
        if (j > 0)
        {
            const float fSpan = afAt[j] - afAt[j - 1];
            aTarget[i] = SSpinePoint::Lerp(aSource[j - 1], aSource[j], fSpan > 0.0f ? (e - afAt[j - 1]) / fSpan : 1.0f,
                                           nWindKind);
        }
        else
        {
            aTarget[i] = aSource[0];
        }
        // Lerp clears the flags, so they are taken from the segment's end point.
        aTarget[i].m_ucFlags = aSource[j].m_ucFlags;
    }
    return fTotal;
}
