#pragma once

// Whether the current OpenGL context is drawn by a software rasteriser (Mesa's llvmpipe,
// softpipe or the classic one): the processor shades every vertex and pixel.
bool ZelIsSoftwareRenderer();
