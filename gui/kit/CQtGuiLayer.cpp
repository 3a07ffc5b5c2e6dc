/*
 * Supplies empty handlers, so a display system overrides just those it needs; an event left to
 * them keeps its accepted state.
 */
#include "gui/kit/CQtGuiLayer.h"

void CQtGuiLayer::KeyPressEvent(QKeyEvent* /*pEvent*/)
{
}

void CQtGuiLayer::KeyReleaseEvent(QKeyEvent* /*pEvent*/)
{
}

void CQtGuiLayer::DropEvent(QDropEvent* /*pEvent*/)
{
}

void CQtGuiLayer::DragMoveEvent(QDragMoveEvent* /*pEvent*/)
{
}

void CQtGuiLayer::LeaveEvent(QEvent* /*pEvent*/)
{
}

void CQtGuiLayer::FocusOutEvent(QFocusEvent* /*pEvent*/)
{
}

void CQtGuiLayer::FocusInEvent(QFocusEvent* /*pEvent*/)
{
}
