#pragma once

#include <string>

// The small built-in models the wind fan, the force objects and the light draw themselves with:
// text meshes (".avm") compiled once into OpenGL display lists and replayed on every draw.
class CDisplayModel
{
public:
    // Compiles the model at strPath (UTF-8) with the OpenGL context current and returns the new
    // display list, which the caller deletes with its other OpenGL resources. A file that does not
    // open is reported and gives an empty list; 0 without a context.
    static unsigned Load(const std::string& strPath);
};
