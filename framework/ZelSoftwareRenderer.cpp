/*
 * Searches the GL_RENDERER string for known rasteriser names; it needs a current context, and a
 * null string counts as not software.
 */
#include "framework/ZelSoftwareRenderer.h"

#include <GL/glew.h>

#include <cstring>

bool ZelIsSoftwareRenderer()
{
    const char* pRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return pRenderer != nullptr && (std::strstr(pRenderer, "llvmpipe") != nullptr ||
                                    std::strstr(pRenderer, "softpipe") != nullptr ||
                                    std::strstr(pRenderer, "Software Rasterizer") != nullptr);
}
