#pragma once

// Loads the OpenGL entry points for the current context, once per process. GLEW built for GLX
// answers "no GLX display" under EGL after it has loaded them; that counts as loaded once the
// context reports its version. Prints "<error> GLEW initialization failed: ..." otherwise, and the
// next call tries again.
bool InitializeGLEntryPoints();
// Major and minor version of the current context; 0 without one.
int GetGLVersion();
