#pragma once

#include "framework/SMatrix4x4.h"
#include "framework/SVector3.h"

#include <vector>

// One depth view of the occlusion volume: an orthographic camera around the tree's box, matrices
// in the row-vector convention.
struct SOcclusionView
{
    SVector3 m_vEye{0.0f, 0.0f, 0.0f};
    // From the eye towards the box's centre.
    SVector3 m_vDirection{0.0f, 0.0f, 0.0f};
    float m_fNear = 0.0f;
    float m_fFar = 0.0f;
    SMatrix4x4 m_matView;
    SMatrix4x4 m_matProjection;
    SMatrix4x4 m_matViewProjection;
};

// Draws the tree's depth for the occlusion volume, through OpenGL or by casting rays.
class IOcclusionDepthRenderer
{
public:
    virtual ~IOcclusionDepthRenderer() = default;

    // Draws views nFirst to nFirst + nCount - 1, view v into the nTile square tile at column
    // v mod (nSize / nTile), row v div it (origin lower left) of one nSize square canvas, and writes
    // those tiles' depth into afDepth: nSize x nSize floats in [0, 1], bottom row first, sized by
    // the caller; other tiles keep their values. False when nothing could be drawn.
    virtual bool RenderOcclusionDepth(const std::vector<SOcclusionView>& aViews, int nFirst, int nCount, int nSize,
                                      int nTile, std::vector<float>& afDepth) = 0;
    // Readies what a new computation's views are drawn from without holding the caller (a scene
    // built on another thread): false while it is being made, to be asked again on a later step;
    // true once the next views can be drawn. bRestart drops one begun for an earlier computation.
    // Drawing without asking readies it in the call.
    virtual bool PrepareViews(bool bRestart)
    {
        (void)bRestart;
        return true;
    }
    // Whether drawing needs the program's OpenGL context.
    virtual bool NeedsOpenGL() const { return true; }
    // Draws share nPart of nParts of view nView's geometry into its tile and lowers that tile's
    // depth in afDepth to the part's where the part is nearer. A tile that starts at 1 holds, once
    // every part is drawn, the depth of the whole view drawn at once. False when nothing was drawn.
    virtual bool RenderOcclusionDepthPart(const std::vector<SOcclusionView>& aViews, int nView, int nPart,
                                          int nParts, int nSize, int nTile, std::vector<float>& afDepth) = 0;
};
