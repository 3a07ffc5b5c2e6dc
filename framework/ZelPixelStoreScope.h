#pragma once

#include <GL/glew.h>

// Uploads set the pixel-store state their data needs; leaving it set would make whoever reads pixels
// next (a window grab, a pick) write rows at the texture's stride.
class ZelPixelStoreScope
{
public:
    ZelPixelStoreScope() { glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT); }
    ~ZelPixelStoreScope() { glPopClientAttrib(); }
    ZelPixelStoreScope(const ZelPixelStoreScope&) = delete;
    ZelPixelStoreScope& operator=(const ZelPixelStoreScope&) = delete;
};
