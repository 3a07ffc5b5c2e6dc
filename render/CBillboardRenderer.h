#pragma once

#include "geometry/textures/IBillboardRenderer.h"

#include <memory>
#include <string>

class CModelRenderer;
class CTreeModel;

// Draws a tree model into the billboard atlas in the shared offscreen context: per channel the
// channel's render mode, per card an orthographic camera limited to the card's cell. Several
// channels draw in one pass, one colour target each, since a software driver spends most of a
// pass on the geometry. A model without a renderer of its own gets one for the passes.
class CBillboardRenderer : public IBillboardRenderer
{
public:
    explicit CBillboardRenderer(CTreeModel& model);
    ~CBillboardRenderer() override;

    bool BeginBillboards(int nResolution) override;
    std::size_t RenderBillboardChannels(const std::vector<SBillboardPass>& aPasses,
                                        const std::vector<SBillboardView>& aViews,
                                        std::vector<std::vector<std::uint8_t>>& aaPixels) override;
    void EndBillboards() override;

private:
    // Geometry forces that join the tree or occlude it, in their own materials and the pass's mode.
    void DrawGeometryForces();

    CTreeModel& m_model;
    std::unique_ptr<CModelRenderer> m_pOwnRenderer;
    std::string m_strSavedRenderMode;
    int m_nSavedTransparencyStyle = 1;
    int m_nSavedTextureFilterLevel = 0;
    float m_afSavedDepthFade[3] = {0.0f, 0.0f, 0.0f};
    int m_nResolution = 0;
    bool m_bActive = false;
};
