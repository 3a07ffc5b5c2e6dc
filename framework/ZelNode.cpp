#include "framework/ZelNode.h"

#include "framework/SVector3.h"

#include <algorithm>
#include <cmath>

ZelNode::ZelNode() = default;

ZelNode::~ZelNode() = default;

void ZelNode::SetHidden(bool bHidden)
{
    m_uNodeFlags = bHidden ? std::uint8_t(m_uNodeFlags | kHidden) : std::uint8_t(m_uNodeFlags & ~kHidden);
}

void ZelNode::ToggleHidden()
{
    m_uNodeFlags ^= kHidden;
}

bool ZelNode::IsHiddenOrIsolated() const
{
    return (m_uNodeFlags & (kHidden | kIsolateHidden)) != 0;
}

bool ZelNode::IsHidden() const
{
    return (m_uNodeFlags & kHidden) != 0;
}

bool ZelNode::IsInactive() const
{
    return false;
}

void ZelNode::SetIsolateHidden(bool bIsolateHidden)
{
    m_uNodeFlags = bIsolateHidden ? std::uint8_t(m_uNodeFlags | kIsolateHidden)
                                  : std::uint8_t(m_uNodeFlags & ~kIsolateHidden);
}

bool ZelNode::IsIsolateHidden() const
{
    return (m_uNodeFlags & kIsolateHidden) != 0;
}

bool ZelNode::CountsForBounds() const
{
    return true;
}

bool ZelNode::GetFramingHint(SVector3& vecRight, SVector3& vecUp) const
{
    vecRight = SVector3(1.0f, 0.0f, 0.0f);
    vecUp = SVector3(0.0f, 1.0f, 1.0f);
    return false;
}

void ZelNode::SetBoundingBox(const SBox& box)
{
    // An unchanged box keeps its radius, even the one a new node starts with.
    if (box == m_box)
        return;
    m_box = box;
    if (!m_box.IsValid())
    {
        m_fBoundingRadius = 0.0f;
        return;
    }
    float fRadius = 0.0f;
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        const SVector3 vecCorner((nCorner & 1) ? m_box.m_vecMax.x : m_box.m_vecMin.x,
                                 (nCorner & 2) ? m_box.m_vecMax.y : m_box.m_vecMin.y,
                                 (nCorner & 4) ? m_box.m_vecMax.z : m_box.m_vecMin.z);
        fRadius = std::max(fRadius, vecCorner.Length());
    }
    m_fBoundingRadius = fRadius;
}
