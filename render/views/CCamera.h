#pragma once

#include "render/views/CProjection.h"

// A view through a camera object of the scene. A frozen or locked camera still draws but takes no
// input and no framing.
class CCamera : public CProjection
{
public:
    CCamera(ZelGrid* pGrid, SCameraView* pView, Zel3dCamera* pCamera);
    ~CCamera() override;

    int GetType() const override { return kCamera; }
    QString GetName() override;
    void SetupView(bool bPick) override;
    void DrawGrid() override;
    Zel3dCamera* GetCamera() const override { return m_pCamera; }
    void FrameScene(const SVector3& vecRight, const SVector3& vecUp, float fBias) override;
    void FrameSelection(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias) override;
    void ObjectRemoved(ZelDisplayObject* pObject) override;
    bool StepAnimation() override;

    bool OnLeftDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive, int nModifier) override;
    bool OnLeftUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMiddleDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMiddleUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMouseMove(int nX, int nY, int nDeltaX, int nDeltaY, const ZelMouseState& mouse, bool bInteractive,
                     bool& bChanged) override;
    bool OnMouseWheel(int nX, int nY, int nDelta, const ZelMouseState& mouse, bool bInteractive) override;

    // The camera is saved as its place among the active model's cameras; the index read back is
    // resolved at the next set-up.
    void WriteXml(ZelMasterXMLInterface& xml) override;
    bool ReadXml(ZelMasterXMLInterface& xml) override;
    // Looks a waiting index up; an index that no longer names a camera is reported once.
    void ResolveCamera();

private:
    // The camera when it takes input and framing.
    Zel3dCamera* MovableCamera() const;

    Zel3dCamera* m_pCamera = nullptr; // not owned
    int m_nCameraIndex = -1;
    bool m_bReportedIndex = false;
};
