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
    bool RenderOcclusionDepthPart(const std::vector<SOcclusionView>& aViews, int nView, int nPart, int nParts,
                                  int nSize, int nTile, std::vector<float>& afDepth) override;

    // Gives the model occlusion volumes drawn by this renderer.
    static void AttachTo(CTreeModel& model);
    // The render command: the volume at the scene light's quality, written into the render
    // vertices; attaches volumes first when the model has none. False when nothing was rendered.
    static bool RenderAtLightQuality(CTreeModel& model);

private:
    struct SPass;
    // The offscreen target of nSize bound and the model set to draw depth; false when no context.
    bool BeginPass(SPass& pass, int nSize);
    void EndPass(SPass& pass);
    // One view into its tile at (x0, y0) of the bound target, the occluding forces with it or not.
    void DrawView(const SOcclusionView& record, int x0, int y0, int nTile, bool bForces);
    // Under the view's matrices already loaded.
    void DrawOccludingForces();

    CTreeModel& m_model;
};
