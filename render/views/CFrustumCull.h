#pragma once

struct SBox;
struct SCameraView;

// The six planes (a, b, c, d) of a view volume, inside where a·x + b·y + c·z + d ≥ 0. Every
// projection carries one; the tree's renderer tests its batches against the planes of the view
// it draws.
class CFrustumCull
{
public:
    virtual ~CFrustumCull() = default;

    // The planes of the view record's model-view and projection matrices (left, right, bottom,
    // top, near, far). A record without matrices gives zero planes, which cull nothing.
    void SetPlanes(const SCameraView& view);
    // True when the box lies wholly outside one plane; an invalid box is never outside.
    bool IsOutside(const SBox& box) const;

protected:
    float m_aPlanes[6][4] = {};
};
