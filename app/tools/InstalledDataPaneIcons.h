#pragma once

#include <QString>

// The asset panes' icons the installed set lacks, as monochrome SVG drawings in "svg/" ("hand-thin",
// "clipboard", "add-special", "arrow-clockwise", "backspace", "copy", "arrow-up", "arrow-down"), and the cursor of
// an asset drag, "Cursors/dragdrop_true.png". False after printing which file could not be written.
bool WritePaneIcons(const QString& strAppDataFolder);
