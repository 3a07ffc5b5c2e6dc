#pragma once

#include <memory>

class CTreeModel;
class IExportRenderers;
struct SExportOptions;

// The renderers every export run of the program gives its geometries, on the program's shared
// offscreen OpenGL context: game exports pack textures and render billboards, and unwrapped or
// atlased exports bake their charts. File > Export and the command line install the same ones.
namespace ExportRenderers
{
// Null when no OpenGL context can be had. A headless run's renderers make the context when they
// are first attached to an export that needs them.
std::unique_ptr<IExportRenderers> Make(CTreeModel& model);
// Whether an export of these options draws on the graphics card: a game export (texture packing,
// billboards) or one that bakes charts.
bool NeedsRenderers(const SExportOptions& sOptions);
// Makes the export manager use Make.
void Install();
// The largest renderbuffer of the shared context, or 8192 when none can be had.
int MaxRenderbufferSize();
// Starts a fresh unwrapped-mesh settings record; a game export's is configured from its atlas
// resolution without a dialog, so that File > Export and the command line lay out the same atlas.
// True when the caller still has to show the dialog (a plain export that unwraps).
bool ConfigureUnwrapSettings(CTreeModel& model, const SExportOptions& sOptions);
} // namespace ExportRenderers
