#pragma once

#include <QString>

// What the 3D display system asks of the tree window that owns it. Every answer has a neutral
// default, so a display system without a window (tests, offscreen renders) draws and routes input.
class IDisplayWindow
{
public:
    virtual ~IDisplayWindow() = default;

    // Errors of the display system go out as errors of the window: "<error>", this name, " - ".
    virtual QString GetDisplayName() const { return QStringLiteral("Tree window"); }
    virtual bool AreCaptionsShown() const { return true; }
    // The scene light's colours and intensity into the lighting constants, before the second pass.
    virtual void RefreshLightParameters() {}
    // One annotation label at window pixels; alignment 3 or 5.
    virtual void DrawLabelText(float fX, float fY, float fSize, int nAlignment, const float afColor[4],
                               const QString& strText)
    {
    }
    // 1 selects the cyan pick marker.
    virtual int GetToolMode() const { return 0; }
    virtual bool IsDrawingKeyDown() const { return false; }
    // A Qt cursor shape (Qt::CursorShape) for the window's viewport.
    virtual void SetViewCursor(int nShape) {}
    // The window renders without manipulators and annotations, or without the height ruler.
    virtual bool SkipsViewTools() const { return false; }
    virtual bool SkipsHeightRuler() const { return false; }
    // 0 draws every fan; 1 asks the tree model which fans show.
    virtual int GetFanDisplayMode() const { return 0; }
};
