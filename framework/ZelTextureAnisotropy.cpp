#include "framework/ZelTextureAnisotropy.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

float ZelTextureAnisotropy(float fWanted)
{
    if (!GLEW_EXT_texture_filter_anisotropic && !GLEW_ARB_texture_filter_anisotropic)
        return 1.0f;
    const char* pRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (pRenderer == nullptr || std::strstr(pRenderer, "llvmpipe") != nullptr ||
        std::strstr(pRenderer, "softpipe") != nullptr || std::strstr(pRenderer, "Software Rasterizer") != nullptr)
        return 1.0f;
    GLfloat fLargest = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fLargest);
    return std::clamp(fWanted, 1.0f, std::max(fLargest, 1.0f));
}
