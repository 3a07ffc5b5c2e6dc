#pragma once

#include "framework/ZelMouseState.h"

#include <QOpenGLWidget>

#include <memory>

class CQtGuiLayer;
class ZelDisplaySystem;

// The OpenGL widget that shows one display system: it forwards context set-up, resizing, painting
// and input to it in the display system's conventions (pixels with y up, buttons 0 left, 1 middle,
// 2 right) and asks the application for a redraw after a pointer move.
class CDisplaySystemWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    // Tree windows work in device pixels and redraw through the application's scheduler; the
    // generation editor works in widget pixels and refreshes the editor.
    enum class EKind
    {
        GenerationEditor,
        TreeWindow
    };

    CDisplaySystemWidget(QWidget* pParent, const QSurfaceFormat& format, EKind eKind = EKind::GenerationEditor);
    ~CDisplaySystemWidget() override;

    // Takes ownership; the previous display system is deleted. Null makes the widget ignore events.
    void SetDisplaySystem(ZelDisplaySystem* pDisplaySystem);
    ZelDisplaySystem* GetDisplaySystem() const { return m_pDisplaySystem.get(); }
    EKind GetKind() const { return m_eKind; }

    // The display system's drawing size, as last given to it.
    int GetDrawingWidth() const { return m_nWidth; }
    int GetDrawingHeight() const { return m_nHeight; }

    // A paint now leaves the last picture on screen: the display system draws once it is ready.
    bool KeepsLastFrame() const;

    bool event(QEvent* pEvent) override;

protected:
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;

    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    CQtGuiLayer* GetGuiLayer() const;
    // The pointer in the display system's pixels: y from the bottom, device pixels if asked.
    void PointerPosition(const QMouseEvent* pEvent, float& fX, float& fY) const;
    void UpdateMouseState(const QMouseEvent* pEvent);
    // MouseDown and MouseUp for every button whose state changed, left, middle, right.
    void ProcessButtons(const QMouseEvent* pEvent);

    std::unique_ptr<ZelDisplaySystem> m_pDisplaySystem;
    ZelMouseState m_MouseState;
    bool m_bResyncMouse = false;
    // The first paints only clear to grey: the window system may still be mapping the window.
    int m_nWarmUpFrames = 4;
    bool m_bInPaint = false;
    // A new framebuffer holds no picture to keep.
    bool m_bMustDraw = true;
    bool m_bButtonDown[3] = {false, false, false};
    int m_nWidth = 0;
    int m_nHeight = 0;
    EKind m_eKind;
    bool m_bDeviceSizes;
    bool m_bDeviceMouse;
};
