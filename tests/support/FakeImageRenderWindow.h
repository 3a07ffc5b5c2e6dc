/*
 * Answers the image render interface from public fields and fixed constants, drawing nothing, so a
 * test changes a field and the next query returns it.
 */
#pragma once

#include "gui/kit/IImageRenderWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QString>

// A tree window of a given viewport size that draws nothing, for the render dialogs' rules.
class CFakeImageRenderWindow : public IImageRenderWindow
{
public:
    bool RenderImageFrame(int, int, bool, bool, const QString&, bool, const float*, QOpenGLFramebufferObject*) override
    {
        // Every frame request fails, and neither the path nor the framebuffer object is touched.
        return false;
    }
    bool RenderImageShadowMap() override { return false; }
    void GetViewportSize(int& nWidth, int& nHeight, bool) override
    {
        // The unnamed flag has no effect: both its values give the same size.
        nWidth = m_nWidth;
        nHeight = m_nHeight;
    }
    void GetImageClipRange(float& fNear, float& fFar) override
    {
        fNear = 1.0f;
        fFar = 100.0f;
    }
    void GetImageBackgroundColor(float afColor[4]) override
    {
        afColor[0] = 0.25f;
        afColor[1] = 0.5f;
        afColor[2] = 0.75f;
        afColor[3] = 1.0f;
    }
    void StepImageCamera(float) override {}
    CSceneCamera* GetImageSceneCamera() override { return nullptr; }
    void BeginImageCameraView(CSceneCamera*) override {}
    void EndImageCameraView() override {}
    QString GetImageDocumentPath() override { return m_strDocumentPath; }
    CTreeModel& GetImageModel() override { return m_document.GetModel(); }

    int m_nWidth = 1600;
    int m_nHeight = 900;
    // Two dots: dropping the last suffix leaves Old.oak, cutting at the first dot leaves Old.
    QString m_strDocumentPath = QStringLiteral("/trees/Old.oak.avp");
    // Held by value, so the reference from GetImageModel must not outlive this window.
    CTreeDocument m_document;
};
