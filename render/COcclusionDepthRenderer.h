#pragma once

#include "geometry/IOcclusionDepthRenderer.h"

class CTreeModel;

// Draws the tree's occlusion depth views in the shared offscreen context with the model's own
// drawing; a model without a renderer of its own gets one for the pass.
class COcclusionDepthRenderer : public IOcclusionDepthRenderer
{
public:
    explicit COcclusionDepthRenderer(CTreeModel& model);

    bool RenderOcclusionDepth(const std::vector<SOcclusionView>& aViews, int nFirst, int nCount, int nSize, int nTile,
                              std::vector<float>& afDepth) override;

    // Gives the model occlusion volumes drawn by this renderer.
    static void AttachTo(CTreeModel& model);
    // The render command: the volume at the scene light's quality, written into the render
    // vertices; attaches volumes first when the model has none. False when nothing was rendered.
    static bool RenderAtLightQuality(CTreeModel& model);

private:
    // Under the view's matrices already loaded.
    void DrawOccludingForces();

    CTreeModel& m_model;
};
