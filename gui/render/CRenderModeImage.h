#pragma once

#include "gui/render/Ui_RenderModeImage.h"

#include <QWidget>

// One image row of the Render Images dialog: a suffix for its file, the render mode of its colour,
// an optional render mode whose brightness becomes its alpha, and the two background colours.
class CRenderModeImage : public QWidget, public Ui_RenderModeImage
{
    Q_OBJECT

public:
    explicit CRenderModeImage(QWidget* pParent = nullptr);

    // 0-based place in the list; the group title shows it 1-based.
    int GetPosition() const { return m_nPosition; }
    void SetPosition(int nPosition);
    // -1 without a colour mode; the alpha mode's index into the mode list, -1 for "None".
    int GetColorMode() const { return m_pRGB->currentIndex(); }
    int GetAlphaMode() const { return m_pAlpha->currentIndex() - 1; }

private:
    int m_nPosition = 0;
};
