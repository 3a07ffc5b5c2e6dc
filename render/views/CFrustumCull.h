#pragma once

// Six planes (a, b, c, d) of a view volume that a projection carries; nothing fills or tests them
// yet, so no projection culls.
class CFrustumCull
{
public:
    virtual ~CFrustumCull() = default;

protected:
    float m_aPlanes[6][4] = {};
};
