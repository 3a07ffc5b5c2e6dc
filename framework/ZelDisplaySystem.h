#pragma once

#include "framework/SGUID.h"
#include "framework/ZelPropertyContainer.h"

#include <QString>

#include <cstdint>
#include <memory>

class CArborvaneBaseObject;
class ZelDisplayObject;
class ZelDisplaySystemDef;
class ZelMouseState;

// One OpenGL view with its event handling, as the viewport widget sees it: it forwards context
// set-up, painting, resizing and mouse events here. The tree window and the generation editor are
// display systems; every default below does nothing or answers a neutral value, so a display
// system without a window (a headless document) works unchanged.
class ZelDisplaySystem : public ZelPropertyContainer
{
public:
    // The view record is kept as opaque bytes; concrete display systems give it its meaning.
    static constexpr int kViewRecordSize = 32;

    ZelDisplaySystem();
    ~ZelDisplaySystem() override; // defined where ZelDisplaySystemDef is complete

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    const float* GetColor() const override;

    // Context, events and painting
    virtual void InitializeGL();
    // Right after InitializeGL: textures, fonts and programs the view draws with.
    virtual void LoadResources();
    virtual void ReleaseGL();
    virtual void MouseDown(ZelMouseState& mouse);
    virtual void MouseDoubleClick(ZelMouseState& mouse);
    virtual void MouseUp(ZelMouseState& mouse);
    virtual void MouseWheel(ZelMouseState& mouse, int nDelta);
    // True when handled; setting bReanchor makes the next move only store its position.
    virtual bool MouseMove(ZelMouseState& mouse, int nDeltaX, int nDeltaY, bool& bReanchor);
    virtual void Draw();
    virtual void SetWindowSize(int nWidth, int nHeight);
    virtual void RequestRedraw();

    // Scene objects: the application lists, adds and removes display objects through these.
    virtual void AddObject(ZelDisplayObject* pObject);
    virtual void RemoveObject(ZelDisplayObject* pObject);
    // A scene object just read from a document is handed to the view.
    virtual void AddSceneObject(ZelDisplayObject* pObject);
    // The next clicks go to the requester (CArborvaneBaseObject): kind 1 hands over one node, kind 2
    // every picked point until picking ends.
    virtual void StartPicking(CArborvaneBaseObject* pRequester, int nKind);
    // The view re-reads its anchors from their nodes at its next draw.
    virtual void RequestAnchorRefresh();
    // Draws the tree as the capture camera sees it into the window rectangle (x, y, width,
    // height), cleared to grey first; the caller draws the frame around it.
    virtual void DrawCameraPreview(ZelDisplayObject* pCamera, const int anRect[4]);

    virtual void GetWindowSize(int& nWidth, int& nHeight) const;
    // Four floats, red, green, blue, alpha.
    virtual void GetClearColor(float afColor[4]) const;
    virtual std::uint32_t GetClearMask() const;
    virtual bool SkipsClear() const;
    virtual void Zoom(int nKind);

    void SetViewRecord(const std::uint8_t* pRecord);
    const std::uint8_t* GetViewRecord() const;
    bool IsRedrawRequested() const;
    void ClearRedraw();
    void SetViewFlag(bool bFlag);
    bool GetViewFlag() const;

private:
    std::unique_ptr<ZelDisplaySystemDef> m_pDef;
};

// The rectangle the last painted view occupies, which sub-views and picking are measured against.
void SetViewport(int nX, int nY, int nWidth, int nHeight, int nWindowWidth, int nWindowHeight);
void GetViewport(int& nX, int& nY, int& nWidth, int& nHeight);
void WindowToViewport(int nX, int nY, int& nOutX, int& nOutY);
// Needs the view's OpenGL context current; does nothing while the window size is unknown.
void SetSubViewport(int nX, int nY, int nWidth, int nHeight);

// Navigation reversal preferences read by camera navigation and property widgets.
void SetAppOptionFlags(bool bReversePanning, bool bReverseRotating, bool bReverseZooming);
void GetAppOptionFlags(bool& bReversePanning, bool& bReverseRotating, bool& bReverseZooming);
