#pragma once

class QWidget;

// Moves the widget so that its frame lies inside the available area of the main window's screen,
// 20 pixels in from every edge.
void KeepWidgetOnScreen(QWidget* pWidget);
