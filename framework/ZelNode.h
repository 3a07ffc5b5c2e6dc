#pragma once

#include "framework/SBox.h"
#include "framework/ZelTransform.h"

#include <cstdint>

struct SVector3;

// A transformable object with an axis-aligned bounding box, its bounding radius and the hidden and
// isolate-hidden state.
class ZelNode : public ZelTransform
{
public:
    ZelNode();
    ~ZelNode() override;

    virtual void SetHidden(bool bHidden);
    virtual void ToggleHidden();
    virtual bool IsHiddenOrIsolated() const;
    virtual bool IsHidden() const;
    // Nodes answer from their own state; a hidden object that is also inactive hides its subtree.
    virtual bool IsInactive() const;
    virtual void SetIsolateHidden(bool bIsolateHidden);
    virtual bool IsIsolateHidden() const;
    // Whether the object's box counts when the bounds of a scene are gathered.
    virtual bool CountsForBounds() const;
    // Right and up vectors for framing the object; the answer says whether they apply.
    virtual bool GetFramingHint(SVector3& vecRight, SVector3& vecUp) const;

    void GetBoundingBox(SBox& box) const { box = m_box; }
    // Also recomputes the radius, unless the box is unchanged.
    void SetBoundingBox(const SBox& box);
    // Largest distance of a corner from the origin; 0 for an invalid box.
    float GetBoundingRadius() const { return m_fBoundingRadius; }

private:
    static constexpr std::uint8_t kHidden = 0x01;
    static constexpr std::uint8_t kIsolateHidden = 0x02;

    SBox m_box;
    float m_fBoundingRadius = SBox::kfEmpty;
    std::uint8_t m_uNodeFlags = 0;
};
