#pragma once

// One offscreen OpenGL context for the tests that need one, made with the GUI application Qt
// needs for it. Its code lives in its own file because Qt's OpenGL headers and GLEW cannot be
// included together.
class CTestGLContext
{
public:
    // Creates the application and the context on first use; false when no context can be had.
    static bool MakeCurrent();
    static void DoneCurrent();
};
