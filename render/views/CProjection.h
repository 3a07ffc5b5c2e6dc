#pragma once

#include "framework/SBox.h"
#include "render/views/CFrustumCull.h"

#include <QString>

#include <cstdint>

struct SCameraView;
class CSceneCamera;
class Zel3dCamera;
class ZelDisplayObject;
class ZelGrid;
class ZelMasterXMLInterface;
class ZelMouseState;

// How one view of the display system looks at the scene: it loads the OpenGL matrices and copies
// them into the view record, draws the view's grid and caption, turns the mouse events routed to the
// view into camera or grid moves, frames the scene and keeps its own state in the view settings.
class CProjection : public CFrustumCull
{
public:
    // Projection types, as the display system stores them.
    static constexpr int kPerspective = 0;
    static constexpr int kXYPlane = 1;
    static constexpr int kXZPlane = 2;
    static constexpr int kYZPlane = 3;
    static constexpr int kCamera = 4;
    static constexpr int kSceneCamera = 5;

    // A rectangle in view pixels: min x, min y, max x, max y.
    struct SMaskRect
    {
        float m_afRect[4] = {3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
        bool IsValid() const;
    };

    // The grid and the view record belong to the display system and outlive the projection.
    CProjection(ZelGrid* pGrid, SCameraView* pView);
    ~CProjection() override;

    // Loads the matrices (narrowed to a small pick region around the pointer when picking) and
    // captures them into the view record.
    virtual void SetupView(bool bPick) = 0;
    virtual void DrawGrid() {}
    // Letterbox bars and the caption in window pixels.
    virtual void DrawOverlay(bool bActive, int nCaptionState, bool bShowCaption);
    virtual QString GetName() = 0;
    virtual int GetType() const = 0;
    virtual Zel3dCamera* GetCamera() const { return nullptr; }

    // The perspective view's view clipboard and the view read with the document.
    virtual void CopyView() {}
    virtual void PasteView() {}
    virtual void RestoreDocumentView() {}
    virtual bool IsPerspective() const { return false; }
    virtual bool HasCopiedView() const { return false; }
    virtual bool HasDocumentView() const { return false; }

    virtual void SetSceneBox(const SBox& box);
    const SBox& GetSceneBox() const { return m_boxExtents; }
    virtual void FrameScene(const SVector3& vecRight, const SVector3& vecUp, float fBias) = 0;
    virtual void FrameSelection(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias) = 0;
    int GetCaptionWidth() const { return m_nCaptionWidth; }
    // The box of a finished rubber-band selection and whether it selects what it crosses.
    virtual bool GetSelectionBox(SBox& box, bool& bCrossing);
    virtual void ObjectRemoved(ZelDisplayObject* pObject) {}
    // One step of automatic motion; true while the view keeps moving.
    virtual bool StepAnimation();

    // Mouse: pixels of the view with y counted from the bottom. The answers say whether the view
    // changed or a button is still held, as each handler states.
    virtual bool OnLeftDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive, int nModifier);
    virtual bool OnLeftUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive);
    virtual bool OnMiddleDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive);
    virtual bool OnMiddleUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive);
    virtual bool OnMouseMove(int nX, int nY, int nDeltaX, int nDeltaY, const ZelMouseState& mouse, bool bInteractive,
                             bool& bChanged);
    virtual bool OnMouseWheel(int nX, int nY, int nDelta, const ZelMouseState& mouse, bool bInteractive)
    {
        return false;
    }
    // The pointer left the press by more than 3 pixels on an axis.
    bool IsDragging() const;
    virtual void SetWindowSize(std::uint32_t uiWidth, std::uint32_t uiHeight);
    void SetMousePosition(int nX, int nY);

    virtual void WriteXml(ZelMasterXMLInterface& xml);
    virtual bool ReadXml(ZelMasterXMLInterface& xml);
    virtual void SetScale(float fFactor) {}
    // Every projection lets the view keep its own aspect.
    float GetFixedAspectRatio() const { return -1.0f; }
    // A smooth move of the orbit centre to the point.
    virtual void FocusOn(const SVector3& vecPoint) {}
    // Rotate by (a, b) and pan by (c, d) pixels, as a drag would.
    virtual void MoveBy(float fA, float fB, float fC, float fD) {}
    virtual void SaveCamera() {}
    virtual void RestoreSavedCamera() {}
    virtual bool HasSavedCamera() const { return false; }
    virtual bool IsSceneCameraView() const { return false; }
    // Gives a newly made scene camera this view's placement and projection.
    virtual void DropCamera(CSceneCamera* pCamera, const SBox& boxScene) {}
    virtual CSceneCamera* GetSceneCamera() const { return nullptr; }

    // Rates per tenth of a second: the first pair rotates, the second pans.
    void SetAutoMotion(bool bOn, float fR0, float fR1, float fR2, float fR3);
    // Fills the view record from the current OpenGL matrices; returns the pixels per world unit
    // measured a tenth of the far distance ahead.
    float CaptureMatrices(bool bPick);

    bool IsLeftDown() const { return m_bLeftDown; }
    bool IsMiddleDown() const { return m_bMiddleDown; }
    bool WasDragged() const { return m_bDragged; }
    int GetMouseX() const { return m_nMouseX; }
    int GetMouseY() const { return m_nMouseY; }
    float GetAspectRatio() const { return m_fAspectRatio; }
    std::uint32_t GetWidth() const { return m_uiWidth; }
    std::uint32_t GetHeight() const { return m_uiHeight; }
    void SetDragSpeed(float fSpeed) { m_fDragSpeed = fSpeed; }
    void SetLocked(bool bLocked) { m_bLocked = bLocked; }
    bool IsLocked() const { return m_bLocked; }
    void SetShowBackground(bool bShow) { m_bShowBackground = bShow; }
    // Caption colours of an inactive and of the active view, RGBA.
    void SetCaptionColors(const float afInactive[4], const float afActive[4]);
    const float* GetCaptionColor(bool bActive) const { return bActive ? m_afActiveCaptionColor : m_afCaptionColor; }
    bool GetShowBackground() const { return m_bShowBackground; }
    const SMaskRect& GetMaskA() const { return m_rectMaskA; }
    const SMaskRect& GetMaskB() const { return m_rectMaskB; }
    ZelGrid* GetGrid() const { return m_pGrid; }
    SCameraView* GetView() const { return m_pView; }

protected:
    // The application's clock in seconds; 0 without an application.
    static double GetClock();
    // The pick matrix: identity narrowed to a 6 x 6 pixel region around the pointer of the viewport.
    void LoadPickRegion(const int anViewport[4]) const;
    // What a left and a middle press share.
    void Press(int nX, int nY, bool bInteractive);
    // The grid on the ground, a whole number of grid steps past half the scene's longest side.
    void DrawGroundGrid();

    ZelGrid* m_pGrid = nullptr;     // not owned
    SCameraView* m_pView = nullptr; // not owned
    bool m_bLeftDown = false;
    bool m_bMiddleDown = false;
    bool m_bInteractive = true;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    int m_nPressX = 0;
    int m_nPressY = 0;
    float m_fAspectRatio = 1.0f;
    std::uint32_t m_uiWidth = 0;
    std::uint32_t m_uiHeight = 0;
    SBox m_boxExtents{SVector3(-0.5f, -0.5f, -0.5f), SVector3(0.5f, 0.5f, 0.5f)};
    bool m_bBoxSelection = false;
    bool m_bDragged = false;
    float m_fDragSpeed = 1.0f;
    int m_nCaptionWidth = 0;
    bool m_bShowBackground = true;
    bool m_bAutoMotion = false;
    float m_afAutoMotion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    double m_dLastStepTime = -1.0;
    float m_afCaptionColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_afActiveCaptionColor[4] = {1.0f, 1.0f, 0.7f, 1.0f};
    bool m_bLocked = false;
    SMaskRect m_rectMaskA;
    SMaskRect m_rectMaskB;
};
