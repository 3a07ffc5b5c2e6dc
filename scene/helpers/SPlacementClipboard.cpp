/*
 * Creates the one shared clipboard, unfilled, on the first call.
 */
#include "scene/helpers/SPlacementClipboard.h"

SPlacementClipboard& SPlacementClipboard::Get()
{
    static SPlacementClipboard s_clipboard;
    return s_clipboard;
}
