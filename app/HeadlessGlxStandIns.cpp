// The program for runs without a display makes its only OpenGL context through EGL. GLEW, which loads
// the entry points, asks GLX for them: these answer in GLX's place through EGL, so that the program
// loads neither GLX nor the X11 libraries behind it.

#include <EGL/egl.h>

extern "C"
{

using FGlxEntry = void (*)();

FGlxEntry glXGetProcAddressARB(const unsigned char* pName)
{
    return eglGetProcAddress(reinterpret_cast<const char*>(pName));
}

// No GLX: no display to ask.
int glXQueryVersion(void*, int*, int*)
{
    return 0;
}

const char* glXGetClientString(void*, int)
{
    return nullptr;
}

} // extern "C"
