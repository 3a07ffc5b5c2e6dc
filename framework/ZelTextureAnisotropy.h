#pragma once

// The anisotropy the current context's textures may ask for, up to fWanted: 1 where the driver has
// no anisotropic filtering, and on software rasterisers, whose anisotropic sampling of a steeply
// minified texture can spend minutes on one frame.
float ZelTextureAnisotropy(float fWanted);
