/*
 * Holds the one shared alignment switch, on until something clears it.
 */
#include "gui/kit/MeshAlignmentHelp.h"

bool g_bShowAlignmentHelp = true;
