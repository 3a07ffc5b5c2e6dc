#pragma once

#include "render/views/CProjection.h"

#include <string>

// A view straight along a world axis in parallel projection. It has no camera: it shows its grid's
// view rectangle, and all navigation (pan, zoom, zoom box, rubber-band selection) moves that grid.
class COrthoProjection : public CProjection
{
public:
    COrthoProjection(ZelGrid* pGrid, SCameraView* pView);
    ~COrthoProjection() override;

    void SetupView(bool bPick) override;
    void DrawOverlay(bool bActive, int nCaptionState, bool bShowCaption) override;
    void SetSceneBox(const SBox& box) override;
    void FrameScene(const SVector3& vecRight, const SVector3& vecUp, float fBias) override;
    void FrameSelection(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias) override;
    bool GetSelectionBox(SBox& box, bool& bCrossing) override;

    bool OnLeftDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive, int nModifier) override;
    bool OnLeftUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMiddleDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMiddleUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive) override;
    bool OnMouseMove(int nX, int nY, int nDeltaX, int nDeltaY, const ZelMouseState& mouse, bool bInteractive,
                     bool& bChanged) override;
    bool OnMouseWheel(int nX, int nY, int nDelta, const ZelMouseState& mouse, bool bInteractive) override;
    void SetWindowSize(std::uint32_t uiWidth, std::uint32_t uiHeight) override;

    // The grid's whole state, kept as an XML text.
    void SaveCamera() override;
    void RestoreSavedCamera() override;
    bool HasSavedCamera() const override { return !m_strSavedCamera.empty(); }
    void WriteXml(ZelMasterXMLInterface& xml) override;
    bool ReadXml(ZelMasterXMLInterface& xml) override;
    void DropCamera(CSceneCamera* pCamera, const SBox& boxScene) override;

    // The world axes of grid x and grid y, and the axis the view looks along.
    virtual int GetGridXAxis() const = 0;
    virtual int GetGridYAxis() const = 0;
    virtual int GetNormalAxis() const = 0;
    // The world point of a grid position, at depth along the normal axis.
    SVector3 GridToWorld(float fGridX, float fGridY, float fDepth) const;
    float GetClipDepth() const { return m_fClipDepth; }

protected:
    // Turns world coordinates into view coordinates on the current model-view.
    virtual void ApplyPlaneRotation() const = 0;
    // Name of a camera dropped from this view, and its rotation.
    virtual QString GetDroppedCameraName() const = 0;
    virtual void RotateDroppedCamera(CSceneCamera& camera) const = 0;

private:
    // The grid position under a pixel, snapped when translation snap is on.
    void SnappedPosition(int nX, int nY, float afOut[2]) const;

    float m_afPressWorld[2] = {0.0f, 0.0f};
    float m_afReleaseWorld[2] = {0.0f, 0.0f};
    float m_afMoveWorld[2] = {0.0f, 0.0f};
    float m_fClipDepth = 0.0f;
    std::string m_strSavedCamera;
};
