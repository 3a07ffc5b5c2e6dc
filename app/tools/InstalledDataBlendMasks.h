#pragma once

#include <QString>

// The standard blend masks, greyscale PNG images painted by the program itself into the folder:
// "Soft gradient", "Ragged edge" and "Bark streaks". White shows the blend layer fully, black not
// at all. The bottom row of each image meets the seam the layer covers (mask V = 0) and the layer
// fades out upward; every mask repeats from its left edge to its right (mask U wraps). False after
// printing which file could not be written.
bool WriteBlendMasks(const QString& strFolder);
