/*
 * Turns a view's matrices into six clip planes and rejects boxes that lie wholly behind one of
 * them; the planes stay in use until SetPlanes runs again.
 */
#include "render/views/CFrustumCull.h"

#include "framework/SBox.h"
#include "framework/SCameraView.h"

void CFrustumCull::SetPlanes(const SCameraView& view)
{
    // Row vectors: clip = point × model-view × projection, so the planes are sums of the
    // combined matrix's columns.
    double adM[16] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                adM[r * 4 + c] += view.m_adModelView[r * 4 + k] * view.m_adProjection[k * 4 + c];
    for (int p = 0; p < 6; ++p)
    {
        const int nAxis = p / 2;
        const double dSign = (p % 2) == 0 ? 1.0 : -1.0;
        // The planes stay unnormalised: IsOutside needs only the sign of the sum, not a distance.
        for (int r = 0; r < 4; ++r)
            m_aPlanes[p][r] = float(adM[r * 4 + 3] + dSign * adM[r * 4 + nAxis]);
    }
}

bool CFrustumCull::IsOutside(const SBox& box) const
{
    if (!box.IsValid())
        return false;
    for (const float* pPlane : m_aPlanes)
    {
        // The corner furthest along the plane's normal.
        const float x = pPlane[0] >= 0.0f ? box.m_vecMax.x : box.m_vecMin.x;
        const float y = pPlane[1] >= 0.0f ? box.m_vecMax.y : box.m_vecMin.y;
        const float z = pPlane[2] >= 0.0f ? box.m_vecMax.z : box.m_vecMin.z;
        // When even this corner is behind the plane, the whole box is. A box just past an edge of
        // the volume can still be kept, as no single plane rejects it.
        if (pPlane[0] * x + pPlane[1] * y + pPlane[2] * z + pPlane[3] < 0.0f)
            return true;
    }
    return false;
}
