/*
 * Limits a wanted anisotropy to the range the driver reports, or gives 1 when one of the checks
 * fails.
 */
#include "framework/ZelTextureAnisotropy.h"

#include "framework/ZelSoftwareRenderer.h"

#include <GL/glew.h>

#include <algorithm>

float ZelTextureAnisotropy(float fWanted)
{
    if (!GLEW_EXT_texture_filter_anisotropic && !GLEW_ARB_texture_filter_anisotropic)
        return 1.0f;
    if (glGetString(GL_RENDERER) == nullptr || ZelIsSoftwareRenderer())
        return 1.0f;
    GLfloat fLargest = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fLargest);
    // The inner max keeps the bounds in order, as std::clamp requires.
    return std::clamp(fWanted, 1.0f, std::max(fLargest, 1.0f));
}
