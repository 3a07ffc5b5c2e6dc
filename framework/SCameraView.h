#pragma once

#include "framework/SMatrix4x4.h"
#include "framework/SVector3.h"

#include <cstdint>

class ZelDisplayObject;

// How one renderer of the tree is looking at it: the view and projection matrices in single and
// double precision, the eye frame derived from them, the projection parameters, the viewport and
// the view's place in its window. A plain value; whoever fills it owns it.
struct SCameraView
{
    SCameraView();

    float m_afReserved0[2] = {0.0f, 0.0f};
    SVector3 m_vPosition{0.0f, 0.0f, 0.0f};
    SVector3 m_vDirection{0.0f, -1.0f, 0.0f};
    SVector3 m_vRight{1.0f, 0.0f, 0.0f};
    SVector3 m_vUp{0.0f, 0.0f, 1.0f};
    // World to eye: the fixed-function model-view matrix (row vectors, translation in the last row).
    SMatrix4x4 m_matView;
    SMatrix4x4 m_matInverseView;
    SMatrix4x4 m_matProjection;
    // The same in double precision, as the projection helpers take them; zero until a view set-up.
    double m_adModelView[16] = {};
    double m_adProjection[16] = {};
    // The projection of picking: a small region around the cursor times the projection while
    // picking, the plain projection otherwise.
    double m_adPickProjection[16] = {};
    float m_fFieldOfView = 45.0f;
    float m_fNear = 0.1f;
    float m_fFar = 100.0f;
    bool m_bOrthographic = false;
    // x, y, width, height in pixels.
    int m_anViewport[4] = {0, 0, 0, 0};
    // The viewport when the view's overlay was drawn: x, y, width, height.
    int m_anOverlayViewport[4] = {0, 0, 0, 0};
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    bool m_bActiveView = false;
    // Copied from the display system's settings into every view.
    float m_fDisplayScale = 1.0f;
    float m_fDisplayScaleFraction = 1.0f;
    // World distance one pixel covers at a tenth of the far distance.
    float m_fUnitsPerPixel = 1.0f;
    int m_nDisplayMode = 2;
    int m_nLayoutViewCount = 1;
    int m_nLayoutViewIndex = 0;
    std::uint32_t m_auReserved2[6] = {0, 0, 0, 0, 0, 0};
    // The view set-up keeps m_anViewport instead of reading it back from OpenGL.
    bool m_bFixedViewport = false;
    bool m_bDisplayFlag = false;
    // Negative: off; 0 or more places the billboard top-down reference point by it.
    float m_fTopDownHeight = -1.0f;
    bool m_bSceneCameraView = false;
    ZelDisplayObject* m_pSceneCamera = nullptr;
    // Set by offscreen renderers: the model then only prepares its constants in its main pass.
    bool m_bOffscreen = false;
    // The light's view of the shadow depth pass.
    bool m_bDepthPass = false;

    // Set by the 3D display system before each view is drawn.
    // The camera object the view looks through, when it has one.
    ZelDisplayObject* m_pCamera = nullptr;
    bool m_bAutomaticPlanes = true;
    bool m_bNavigating = false;
    // The window's rendering switches: skip geometry outside the view, and let objects that
    // have levels of detail pick one by their size on the screen.
    bool m_bFrustumCulling = false;
    bool m_bLevelOfDetail = false;
    bool m_bFreehand = false;
    // The 3D icons of scene objects: 0 none, 1 selected only, 2 all; their scale and world size.
    int m_nIconMode = 2;
    float m_fIconScale = 1.0f;
    float m_fIconSize = 1.0f;
    // Pick pass: picking, forced placement and click placement; cleared after the pass.
    bool m_bPickMode = false;
    bool m_bForcePlacement = false;
    bool m_bClickPlacement = false;
    ZelDisplayObject* m_pHoverObject = nullptr;
    // The 3D point under the cursor at the last picked depth.
    SVector3 m_vPickPoint{0.0f, 0.0f, 0.0f};

    // Fills the eye frame, the inverse and the double copies from m_matView and m_matProjection.
    void UpdateFromMatrices();
    // Window position of a world point through the double matrices and the viewport; false
    // behind the eye or with a degenerate projection.
    bool Project(const SVector3& vecWorld, float& fWindowX, float& fWindowY, float& fDepth) const;
};
