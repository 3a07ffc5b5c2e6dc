#pragma once

#include <QString>

class CSceneCamera;
class CTreeModel;
class QOpenGLFramebufferObject;

// What the image and photo renderers need of the window of one open tree; the tree window
// implements it, so that render dialogs need not know it.
class IImageRenderWindow
{
public:
    virtual ~IImageRenderWindow() = default;

    // One frame of the tree at the size into the target, with the render mode (a path relative to
    // the render-modes folder; empty keeps the window's), the ground and shadow switches and, when
    // bOverrideBackground, that background colour; the window is left as it was. False when the
    // target cannot be drawn into.
    virtual bool RenderImageFrame(int nWidth, int nHeight, bool bGround, bool bShadows, const QString& strRenderMode,
                                  bool bOverrideBackground, const float afBackground[4],
                                  QOpenGLFramebufferObject* pTarget) = 0;
    // Only the shadow map of the frame RenderImageFrame with shadows would draw (the light turned
    // as the photo parameters say), left bound for the viewport's programs with its matrix and
    // values in their constant block. False without a map to draw into.
    virtual bool RenderImageShadowMap() = 0;
    // The active viewport's size in pixels; with bSafeFrame and the safe frame shown, its shape.
    virtual void GetViewportSize(int& nWidth, int& nHeight, bool bSafeFrame) = 0;
    // The active view's near and far clip distances, which window depths are linear between.
    virtual void GetImageClipRange(float& fNear, float& fFar) = 0;
    // Red, green, blue and alpha in 0 to 1.
    virtual void GetImageBackgroundColor(float afColor[4]) = 0;
    // One frame of the viewport's automatic camera motion, when it is on.
    virtual void StepImageCamera(float fSeconds) = 0;
    // The active view's scene camera, else the only visible one; null when none.
    virtual CSceneCamera* GetImageSceneCamera() = 0;
    // The active view looks through the camera until the end call.
    virtual void BeginImageCameraView(CSceneCamera* pCamera) = 0;
    virtual void EndImageCameraView() = 0;
    // The document's file path; empty for a tree never saved.
    virtual QString GetImageDocumentPath() = 0;
    virtual CTreeModel& GetImageModel() = 0;
};
