#pragma once

class QWidget;

// Gives the pane the minimum width asked for, or the row's least width inside the pane's
// margins where that is wider: a fixed minimum overrides the layout's, and a row of buttons
// squeezed below its own least width clips their texts.
void SetPaneMinimumWidth(QWidget* pPane, const QWidget* pRow, int nWidth);
