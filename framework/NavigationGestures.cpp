/*
 * Answers from one snapshot of buttons, keys and scheme which camera gesture is held, keeping no
 * state between calls. The rotate, pan and zoom tests go through a helper that compares all three
 * buttons, so an extra button ends a gesture; the raw kinds look at single buttons and can hold
 * together.
 */
#include "framework/NavigationGestures.h"

namespace
{

// Exactly these buttons held, the others up.
bool Only(const SNavigationInput& input, bool bLeft, bool bMiddle, bool bRight)
{
    return input.m_bLeft == bLeft && input.m_bMiddle == bMiddle && input.m_bRight == bRight;
}

} // namespace

bool IsNavigationKind(const SNavigationInput& input, int nKind)
{
    // An unknown scheme number counts as the default one, as in the switches below.
    const bool bDefault = input.m_nScheme != SNavigationInput::kSchemeMaya &&
                          input.m_nScheme != SNavigationInput::kSchemeMax;
    const bool bAltLeft = bDefault && input.m_bAlt && input.m_bLeft;
    switch (nKind)
    {
    case 0:
        // Alt + Shift + left answers true here and for kind 1; without Shift, Alt + left is kind 1
        // alone.
        return input.m_bLeft && (!bAltLeft || input.m_bShift);
    case 1:
        return input.m_bMiddle || bAltLeft;
    case 2:
        return input.m_bRight;
    default:
        return false;
    }
}

bool IsRotateGesture(const SNavigationInput& input)
{
    switch (input.m_nScheme)
    {
    case SNavigationInput::kSchemeMaya:
        return input.m_bAlt && Only(input, true, false, false);
    case SNavigationInput::kSchemeMax:
        // Ctrl divides Alt + middle in this scheme: up rotates, down zooms.
        return input.m_bAlt && !input.m_bCtrl && Only(input, false, true, false);
    default:
        return !input.m_bAlt && Only(input, true, false, false);
    }
}

bool IsPanGesture(const SNavigationInput& input, bool b2DView)
{
    if (b2DView && !input.m_bAlt && Only(input, false, true, false))
        return true;
    switch (input.m_nScheme)
    {
    case SNavigationInput::kSchemeMaya:
        return input.m_bAlt && Only(input, false, true, false);
    case SNavigationInput::kSchemeMax:
        return !input.m_bAlt && Only(input, false, true, false);
    default:
        // Shift must be up here, since Alt + Shift + left is this scheme's zoom.
        return Only(input, false, true, false) ||
               (input.m_bAlt && !input.m_bShift && Only(input, true, false, false));
    }
}

bool IsZoomGesture(const SNavigationInput& input, bool b2DView)
{
    if (b2DView && !input.m_bAlt && Only(input, true, true, false))
        return true;
    switch (input.m_nScheme)
    {
    case SNavigationInput::kSchemeMaya:
        return input.m_bAlt && (Only(input, false, false, true) || Only(input, true, true, false));
    case SNavigationInput::kSchemeMax:
        return input.m_bAlt && input.m_bCtrl && Only(input, false, true, false);
    default:
        return Only(input, true, true, false) || (input.m_bAlt && input.m_bShift && Only(input, true, false, false));
    }
}
