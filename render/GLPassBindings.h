#pragma once

// Unbinds the program, textures and buffers of the current context: for the long-lived offscreen
// context after a pass that drew a window's objects. The window later deletes or re-specifies its
// textures in its own context, while the software driver still holds this context's views of
// them; its next draw here (an occlusion render or a library preview for another window) then
// crashes or waits for good. Unbinding alone is not enough: the driver takes new bindings only
// when it validates a draw, so one point goes through with every write masked.
void ReleasePassBindings();
