/*
 * Edits the anchor list, in which points 2k and 2k + 1 belong to anchor k, as do id k and side k.
 * Adding and removing must keep that pairing across all three vectors.
 */
#include "assets/cutout/SCutoutAnchors.h"

#include <cmath>

void SCutoutAnchors::Add(const SVector3& p, const SVector3& vecPivot)
{
    // The partner lies 0.05 beyond p, away from the pivot: pivot (0.5, 0.25) and p (0.5, 0.75)
    // give (0.5, 0.80). An anchor placed on the pivot has no direction, so its partner coincides
    // with it.
    SVector3 d = p - vecPivot;
    d.z = 0.0f;
    const float fLength = std::sqrt(d.LengthSquared());
    if (fLength > 0.0f)
        d = d * (1.0f / fLength);
    m_aPoints.push_back(SVector3(p.x, p.y, 0.0f));
    m_aPoints.push_back(SVector3(p.x, p.y, 0.0f) + d * 0.05f);
    m_anIds.push_back(1);
    m_anSides.push_back(0);
}

void SCutoutAnchors::Move(int nPoint, const SVector3& p)
{
    if (nPoint < 0 || std::size_t(nPoint) >= m_aPoints.size())
        return;
    const SVector3 target(p.x, p.y, 0.0f);
    // The partner shifts first, because the step is measured from the anchor's old position.
    if (nPoint % 2 == 0 && std::size_t(nPoint) + 1 < m_aPoints.size())
        m_aPoints[std::size_t(nPoint) + 1] = m_aPoints[std::size_t(nPoint) + 1] + (target - m_aPoints[std::size_t(nPoint)]);
    m_aPoints[std::size_t(nPoint)] = target;
}

bool SCutoutAnchors::Remove(int nPoint)
{
    if (nPoint < 0 || nPoint % 2 != 0 || std::size_t(nPoint) + 1 >= m_aPoints.size())
        return false;
    // Point 4 is anchor 2: points 4 and 5 go, with id 2 and side 2 where those lists reach that
    // far.
    const std::size_t k = std::size_t(nPoint) / 2;
    m_aPoints.erase(m_aPoints.begin() + std::ptrdiff_t(2 * k), m_aPoints.begin() + std::ptrdiff_t(2 * k + 2));
    if (k < m_anIds.size())
        m_anIds.erase(m_anIds.begin() + std::ptrdiff_t(k));
    if (k < m_anSides.size())
        m_anSides.erase(m_anSides.begin() + std::ptrdiff_t(k));
    return true;
}
