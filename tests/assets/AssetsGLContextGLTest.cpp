// Not tests: the offscreen context of this folder's OpenGL tests, the same one the framework's
// OpenGL tests use.
#include "tests/framework/TestGLContextGLTest.cpp"
