#pragma once

// Whether mesh previews draw the alignment figure at the mesh's pivot. The mesh pane sets it from
// its "Alignment" box (kept in the settings); every mesh preview reads it each time it paints.
extern bool g_bShowAlignmentHelp;
