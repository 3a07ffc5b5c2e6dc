#pragma once

class QPoint;
class QWidget;

// Moves the widget so that its frame lies inside the available area of the main window's screen,
// 20 pixels in from every edge.
void KeepWidgetOnScreen(QWidget* pWidget);

// Moves a pop-up to the screen point, keeps it on screen, shows it and gives it the focus.
void ShowPopupAt(QWidget* pWidget, const QPoint& point);
