#pragma once

#include "render/views/CProjection.h"

// A view through a capture camera of the tree model. The parts of the view outside the camera's
// frame are covered by two letterbox bars; looking through a scene camera never moves it.
class CSceneCameraProjection : public CProjection
{
public:
    // How the camera's frame sits in the view: the viewport (x, y, width, height), and for an
    // orthographic camera the volume left, right, bottom, top, near, far.
    struct SFrameLayout
    {
        int m_anViewport[4] = {0, 0, 0, 0};
        double m_adOrtho[6] = {0.0, 1.0, 0.0, 1.0, -10.0, 10.0};
    };

    CSceneCameraProjection(ZelGrid* pGrid, SCameraView* pView);
    ~CSceneCameraProjection() override;

    int GetType() const override { return kSceneCamera; }
    QString GetName() override;
    void SetupView(bool bPick) override;
    void FrameScene(const SVector3& vecRight, const SVector3& vecUp, float fBias) override {}
    void FrameSelection(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias) override {}
    bool IsSceneCameraView() const override { return true; }
    CSceneCamera* GetSceneCamera() const override { return m_pSceneCamera; }
    void SetSceneCamera(CSceneCamera* pCamera) { m_pSceneCamera = pCamera; }

    // Fits the camera's frame into the view of the given OpenGL viewport and sets the two bars.
    SFrameLayout LayoutFrame(const int anViewport[4]);

    void WriteXml(ZelMasterXMLInterface& xml) override;
    bool ReadXml(ZelMasterXMLInterface& xml) override;
    // Looks a waiting index up among the active model's scene cameras.
    void ResolveCamera();

private:
    CSceneCamera* m_pSceneCamera = nullptr; // not owned
    int m_anViewport[4] = {0, 0, 0, 0};
    int m_nSceneCameraIndex = -1;
};
