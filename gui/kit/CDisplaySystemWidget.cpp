/*
 * Hosts a display system in an OpenGL widget and translates Qt's events into its calls. Mouse
 * input is intercepted in event(), turned into bottom-up coordinates, stored in one shared mouse
 * state and passed on as moves and button changes. Keys, drags, focus and leave events go to the
 * display system only when it is also a CQtGuiLayer. Painting passes through a few grey frames
 * first, and may then leave the previous picture standing while the layer asks for that.
 */
#include "gui/kit/CDisplaySystemWidget.h"

#include "framework/ZelDisplaySystem.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CQtGuiLayer.h"
#include "render/GLEntryPoints.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWheelEvent>

#include <array>

namespace
{

// Asset panes drag these; anything else, a file from outside for one, is refused.
const std::array<const char*, 5> kapDropFormats = {"AV_ColorSet", "AV_Material", "AV_Mesh", "AV_Roughness",
                                                     "AV_Mask"};

// Button codes of the mouse state, in the order they are processed, with their Qt buttons.
struct SButtonCode
{
    // Also the index into m_bButtonDown, so it must stay within 0 to 2.
    int m_nCode;
    Qt::MouseButton m_eButton;
};
constexpr std::array<SButtonCode, 3> kaButtons = {{{ZelMouseState::kLeft, Qt::LeftButton},
                                                    {ZelMouseState::kMiddle, Qt::MiddleButton},
                                                    {ZelMouseState::kRight, Qt::RightButton}}};

// Without an application object the value passes through unscaled.
float ToDeviceF(float fValue)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->ScaleForDisplay(fValue) : fValue;
}

int ToDevice(int nValue)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->ScaleForDisplayRounded(nValue) : nValue;
}

} // namespace

CDisplaySystemWidget::CDisplaySystemWidget(QWidget* pParent, const QSurfaceFormat& format, EKind eKind)
    : QOpenGLWidget(pParent), m_eKind(eKind), m_bDeviceSizes(eKind == EKind::TreeWindow),
      m_bDeviceMouse(eKind == EKind::TreeWindow)
{
    setFormat(format);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // A busy tree window may keep its last picture through a paint, which needs it preserved.
    if (eKind == EKind::TreeWindow)
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

// The display system is deleted by hand here because the member's own destruction would come after
// this body, when the context is no longer current. Without a valid context it is still deleted,
// just with none made current.
CDisplaySystemWidget::~CDisplaySystemWidget()
{
    // The display system frees its OpenGL objects in this widget's context.
    const bool bCurrent = context() != nullptr && isValid();
    if (bCurrent)
        makeCurrent();
    m_pDisplaySystem.reset();
    if (bCurrent)
        doneCurrent();
}

// Qt runs initializeGL before the first resize and paint, and this method does not repeat that
// set-up. The display system therefore has to be handed over before then to get its InitializeGL
// and LoadResources calls.
void CDisplaySystemWidget::SetDisplaySystem(ZelDisplaySystem* pDisplaySystem)
{
    m_pDisplaySystem.reset(pDisplaySystem);
}

// Null both when there is no display system and when it is not a GUI layer, so callers need a
// single test.
CQtGuiLayer* CDisplaySystemWidget::GetGuiLayer() const
{
    return dynamic_cast<CQtGuiLayer*>(m_pDisplaySystem.get());
}

void CDisplaySystemWidget::initializeGL()
{
    // Prints the failure itself and tries again for the next widget; drawing goes on regardless.
    InitializeGLEntryPoints();
    if (m_pDisplaySystem != nullptr)
    {
        m_pDisplaySystem->InitializeGL();
        m_pDisplaySystem->LoadResources();
    }
}

// Stores the size that paintGL uses for its viewport and gives the display system the same
// numbers, so the two agree. A zero width or height makes paintGL return early.
void CDisplaySystemWidget::resizeGL(int nWidth, int nHeight)
{
    m_nWidth = m_bDeviceSizes ? ToDevice(nWidth) : nWidth;
    m_nHeight = m_bDeviceSizes ? ToDevice(nHeight) : nHeight;
    m_bMustDraw = true;
    if (m_pDisplaySystem != nullptr)
        m_pDisplaySystem->SetWindowSize(m_nWidth, m_nHeight);
}

// After a resize m_bMustDraw overrides the layer's wish, and the next full paint lifts that again.
bool CDisplaySystemWidget::KeepsLastFrame() const
{
    const CQtGuiLayer* pLayer = GetGuiLayer();
    return pLayer != nullptr && !m_bMustDraw && pLayer->KeepsLastFrame();
}

void CDisplaySystemWidget::paintGL()
{
    // A paint from a nested event loop inside a paint is skipped.
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (m_bInPaint || m_pDisplaySystem == nullptr || m_nWidth == 0 || m_nHeight == 0 || pContext == nullptr)
        return;
    // Each return from here on has to clear this flag, or no later paint would get past the test
    // above.
    m_bInPaint = true;
    SetViewport(0, 0, m_nWidth, m_nHeight, m_nWidth, m_nHeight);
    SetSubViewport(0, 0, m_nWidth, m_nHeight);

    QOpenGLFunctions* pGL = pContext->functions();
    // update() schedules the next paint, so the counter runs from 4 to 0 without outside events
    // and the fifth paint is the first that can draw.
    if (m_nWarmUpFrames > 0)
    {
        pGL->glClearColor(0.4f, 0.4f, 0.4f, 1.0f);
        pGL->glClear(GL_COLOR_BUFFER_BIT);
        --m_nWarmUpFrames;
        update();
        m_bInPaint = false;
        return;
    }
    // Paints of the widgets around it or over it come on their own while the tree computes.
    if (KeepsLastFrame())
    {
        m_bInPaint = false;
        return;
    }
    // Cleared ahead of Draw, so that a resize arriving during the drawing sets it again and is not
    // lost.
    m_bMustDraw = false;
    if (!m_pDisplaySystem->SkipsClear())
    {
        float afColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_pDisplaySystem->GetClearColor(afColor);
        pGL->glClearColor(afColor[0], afColor[1], afColor[2], afColor[3]);
        pGL->glClear(m_pDisplaySystem->GetClearMask());
        pGL->glDisable(GL_SCISSOR_TEST);
    }
    m_pDisplaySystem->Draw();
    m_bInPaint = false;
}

// Calls the handlers directly for these events, so the base class does not see them. For keys this
// matters with Tab: QWidget::event would turn it into a focus change, while here it reaches
// keyPressEvent like other keys. A disabled widget's key presses go to the base class.
bool CDisplaySystemWidget::event(QEvent* pEvent)
{
    switch (pEvent->type())
    {
    case QEvent::MouseMove:
        // The move has to come before the buttons: ProcessButtons overwrites the stored position,
        // and mouseMoveEvent needs the old one to work out its deltas.
        mouseMoveEvent(static_cast<QMouseEvent*>(pEvent));
        ProcessButtons(static_cast<QMouseEvent*>(pEvent));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        ProcessButtons(static_cast<QMouseEvent*>(pEvent));
        return true;
    case QEvent::KeyPress:
        if (isEnabled())
        {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            // Alt+Return belongs to the windows around the viewport.
            if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) &&
                (pKey->modifiers() & Qt::AltModifier) != 0)
            {
                // Ignored and reported as unhandled, so Qt offers the key to the parent widget.
                pKey->ignore();
                return false;
            }
            keyPressEvent(pKey);
            return true;
        }
        break;
    default:
        break;
    }
    return QOpenGLWidget::event(pEvent);
}

// The flip comes before the scaling because height() is in widget pixels. In a widget 400 high, a
// pointer at y 30 becomes 370, and only then is it scaled for a tree window.
void CDisplaySystemWidget::PointerPosition(const QMouseEvent* pEvent, float& fX, float& fY) const
{
    const QPointF point = pEvent->position();
    fX = float(point.x());
    fY = float(height() - point.y());
    if (m_bDeviceMouse)
    {
        fX = ToDeviceF(fX);
        fY = ToDeviceF(fY);
    }
}

void CDisplaySystemWidget::UpdateMouseState(const QMouseEvent* pEvent)
{
    float fX = 0.0f;
    float fY = 0.0f;
    PointerPosition(pEvent, fX, fY);
    m_MouseState.SetPosition(fX, fY);
    // The flags of the three buttons are set before a handler runs, so a handler for one button
    // also sees the current state of the others.
    for (const SButtonCode& button : kaButtons)
        m_MouseState.SetButtonDown(button.m_nCode, (pEvent->buttons() & button.m_eButton) != 0);
}

// Compares the buttons held now with those remembered from the last call, so moves with no button
// change send nothing. With left held and right newly pressed, left matches its remembered state
// and is passed over, and right alone gets MouseDown. Since moves come through here too, a change
// whose own event was missed is caught at the next move.
void CDisplaySystemWidget::ProcessButtons(const QMouseEvent* pEvent)
{
    if (m_pDisplaySystem == nullptr)
        return;
    UpdateMouseState(pEvent);
    for (const SButtonCode& button : kaButtons)
    {
        const bool bDown = (pEvent->buttons() & button.m_eButton) != 0;
        bool& bWasDown = m_bButtonDown[button.m_nCode];
        // Names the button the handler call is about. The loop ends with right named whatever
        // happened, which is why double clicks and the wheel set their own.
        m_MouseState.SetButton(button.m_nCode);
        if (!bDown && bWasDown)
            m_pDisplaySystem->MouseUp(m_MouseState);
        else if (bDown && !bWasDown)
            m_pDisplaySystem->MouseDown(m_MouseState);
        bWasDown = bDown;
    }
}

void CDisplaySystemWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    // In an inactive window the move is dropped, but event() still processes the buttons
    // afterwards.
    if (m_pDisplaySystem == nullptr || !window()->isActiveWindow())
        return;
    float fX = 0.0f;
    float fY = 0.0f;
    PointerPosition(pEvent, fX, fY);
    // Taking the current position as the old one makes this move's delta zero, so it ends at the
    // comparison below. The next move is measured from here, without a jump.
    if (m_bResyncMouse)
    {
        m_MouseState.SetPosition(fX, fY);
        m_bResyncMouse = false;
    }
    float fOldX = 0.0f;
    float fOldY = 0.0f;
    m_MouseState.GetPosition(fOldX, fOldY);
    // A move that changes nothing costs neither a handler call nor a redraw.
    if (fX == fOldX && fY == fOldY)
        return;
    const int nDeltaX = int(fX - fOldX);
    const int nDeltaY = int(fY - fOldY);
    m_MouseState.SetPosition(fX, fY);

    // The display system may read pixels or pick while it handles the move.
    makeCurrent();
    bool bResync = false;
    // False means the move had no effect worth showing, so no redraw is requested.
    if (!m_pDisplaySystem->MouseMove(m_MouseState, nDeltaX, nDeltaY, bResync))
        return;
    if (bResync)
        m_bResyncMouse = true;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    if (m_eKind == EKind::TreeWindow)
        pApp->RequestRedraw();
    else
        pApp->RequestGenerationEditorRefresh(false, false);
}

void CDisplaySystemWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (m_pDisplaySystem == nullptr)
        return;
    // Buttons other than left and right are reported as middle.
    int nButton = ZelMouseState::kMiddle;
    if (pEvent->button() == Qt::LeftButton)
        nButton = ZelMouseState::kLeft;
    else if (pEvent->button() == Qt::RightButton)
        nButton = ZelMouseState::kRight;
    m_MouseState.SetButton(nButton);
    UpdateMouseState(pEvent);
    m_pDisplaySystem->MouseDoubleClick(m_MouseState);
}

void CDisplaySystemWidget::wheelEvent(QWheelEvent* pEvent)
{
    if (m_pDisplaySystem == nullptr)
        return;
    // The wheel acts under the middle button's code, at the position last stored by a mouse event.
    // The delta is Qt's angle in eighths of a degree, 120 for one notch of a common wheel.
    m_MouseState.SetButton(ZelMouseState::kMiddle);
    m_pDisplaySystem->MouseWheel(m_MouseState, pEvent->angleDelta().y());
}

// A layer gets the key in place of the base class, whose handler would ignore it and so let it
// travel on to the parent.
void CDisplaySystemWidget::keyPressEvent(QKeyEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->KeyPressEvent(pEvent);
    else
        QOpenGLWidget::keyPressEvent(pEvent);
}

void CDisplaySystemWidget::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->KeyReleaseEvent(pEvent);
    else
        QOpenGLWidget::keyReleaseEvent(pEvent);
}

// One known format is enough. A drag left unaccepted here sends no move or drop events, so those
// handlers do not check the formats again.
void CDisplaySystemWidget::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    for (const char* pFormat : kapDropFormats)
    {
        if (pData != nullptr && pData->hasFormat(QLatin1String(pFormat)))
        {
            pEvent->acceptProposedAction();
            return;
        }
    }
}

void CDisplaySystemWidget::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->DragMoveEvent(pEvent);
    // Set after the layer has run, so the proposed action stands whatever the layer did to the
    // event.
    pEvent->setDropAction(pEvent->proposedAction());
    pEvent->accept();
}

void CDisplaySystemWidget::dropEvent(QDropEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->DropEvent(pEvent);
    pEvent->setDropAction(pEvent->proposedAction());
    pEvent->accept();
}

// Unlike keys, leave and focus events go to the layer and then to the base class as well, so Qt's
// own handling still takes place.
void CDisplaySystemWidget::leaveEvent(QEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->LeaveEvent(pEvent);
    QOpenGLWidget::leaveEvent(pEvent);
}

void CDisplaySystemWidget::focusInEvent(QFocusEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->FocusInEvent(pEvent);
    QOpenGLWidget::focusInEvent(pEvent);
}

void CDisplaySystemWidget::focusOutEvent(QFocusEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->FocusOutEvent(pEvent);
    QOpenGLWidget::focusOutEvent(pEvent);
}
