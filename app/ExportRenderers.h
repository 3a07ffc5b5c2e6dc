#pragma once

#include <memory>

class CTreeModel;
class IExportRenderers;

// The renderers every export run of the program gives its geometries, on the program's shared
// offscreen OpenGL context: game exports pack textures and render billboards, and unwrapped or
// atlased exports bake their charts. File > Export and the command line install the same ones.
namespace ExportRenderers
{
// Null when no OpenGL context can be had.
std::unique_ptr<IExportRenderers> Make(CTreeModel& model);
// Makes the export manager use Make.
void Install();
} // namespace ExportRenderers
