#pragma once

// The mouse buttons and keys held at one moment, as the main window's event filter records them,
// and the control scheme preference that decides what they mean.
struct SNavigationInput
{
    // Control schemes ("preferences/m_eControlScheme").
    static constexpr int kSchemeDefault = 0;
    static constexpr int kSchemeMaya = 1;
    static constexpr int kSchemeMax = 2;

    bool m_bLeft = false;
    // Middle, back or forward.
    bool m_bMiddle = false;
    bool m_bRight = false;
    bool m_bAlt = false;
    bool m_bCtrl = false;
    bool m_bShift = false;
    int m_nScheme = kSchemeDefault;

    bool operator==(const SNavigationInput& other) const = default;
};

// Raw navigation kinds: 0 left, 1 middle, 2 right. The default scheme lets Alt + left stand for
// the middle button (a one-button mouse), and Alt + Shift + left for both.
bool IsNavigationKind(const SNavigationInput& input, int nKind);

// The camera gestures. A 2D view (a plane's grid) also pans with the middle button and zooms with
// left + middle whatever the scheme, as long as Alt is up.
bool IsRotateGesture(const SNavigationInput& input);
bool IsPanGesture(const SNavigationInput& input, bool b2DView);
bool IsZoomGesture(const SNavigationInput& input, bool b2DView);
