/*
 * Loads OpenGL's functions through GLEW and reads the context's version; both functions work on
 * the current context.
 */
#include "render/GLEntryPoints.h"

#include "framework/ZelSysApp.h"

#include <GL/glew.h>

#include <cstdio>

namespace
{
bool g_bEntryPointsLoaded = false;
} // namespace

bool InitializeGLEntryPoints()
{
    if (g_bEntryPointsLoaded)
        return true;
    glewExperimental = GL_TRUE;
    // The loop after this also ends when no version string comes back, because without a context
    // glGetError could report errors for ever.
    const GLenum eResult = glewInit();
    // glewInit may leave an error of its own probing behind.
    while (glGetError() != GL_NO_ERROR && glGetString(GL_VERSION) != nullptr)
    {
    }
    if (eResult == GLEW_OK || (glGetString(GL_VERSION) != nullptr && glGenBuffers != nullptr))
    {
        g_bEntryPointsLoaded = true;
        return true;
    }
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> GLEW initialization failed: %s\n",
                            reinterpret_cast<const char*>(glewGetErrorString(eResult)));
    return false;
}

int GetGLVersion()
{
    const GLubyte* pVersion = glGetString(GL_VERSION);
    if (pVersion == nullptr)
        return 0;
    int nMajor = 0;
    int nMinor = 0;
    if (std::sscanf(reinterpret_cast<const char*>(pVersion), "%d.%d", &nMajor, &nMinor) != 2)
        return 0;
    // "3.3" gives 33 and "4.6" gives 46; a string that does not begin with two numbers gave 0
    // above.
    return nMajor * 10 + nMinor;
}
