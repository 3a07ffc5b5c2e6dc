/*
 * Hands out one function-local static, built on the first call.
 */
#include "framework/ZelPropertyClipboard.h"

SPropertyClipboard& ZelPropertyClipboard()
{
    static SPropertyClipboard s_clipboard;
    return s_clipboard;
}
