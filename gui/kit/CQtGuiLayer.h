#pragma once

class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QWidget;

// The events beyond the mouse that a viewport widget hands to the display system it shows: keys,
// drag and drop, leaving and focus. A display system that is also an interactive window derives
// from this as well; every handler does nothing here.
class CQtGuiLayer
{
public:
    CQtGuiLayer() = default;

    virtual void KeyPressEvent(QKeyEvent* pEvent);
    virtual void KeyReleaseEvent(QKeyEvent* pEvent);
    virtual void DropEvent(QDropEvent* pEvent);
    virtual void DragMoveEvent(QDragMoveEvent* pEvent);
    virtual void LeaveEvent(QEvent* pEvent);
    virtual void FocusOutEvent(QFocusEvent* pEvent);
    virtual void FocusInEvent(QFocusEvent* pEvent);
    // A paint that comes while this is true leaves the widget's last picture as it is: the
    // display system is busy and draws when it is ready.
    virtual bool KeepsLastFrame() const { return false; }

    // The widget that shows the layer's display system, set by whoever embeds it; null until then.
    void SetHostWidget(QWidget* pWidget) { m_pHostWidget = pWidget; }
    QWidget* GetHostWidget() const { return m_pHostWidget; }

protected:
    // Owners delete the display system, never the layer, so the destructor need not be virtual.
    ~CQtGuiLayer() = default;
    CQtGuiLayer(const CQtGuiLayer&) = default;
    CQtGuiLayer& operator=(const CQtGuiLayer&) = default;

private:
    QWidget* m_pHostWidget = nullptr;
};
