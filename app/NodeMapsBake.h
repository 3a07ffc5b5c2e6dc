#pragma once

#include <QString>

#include <vector>

class ZelBase;

// The node bake of the application, with and without a window.
namespace NodeMapsBake
{
// The save prompt's title and filters, the PNG filter chosen first.
QString SaveTitle();
QString SaveFilters();
QString PngFilter();
// Bakes the nodes' maps into strPath on the program's shared OpenGL context; empty, with a
// message, when there is no path or no context to draw on.
QString BakeToFile(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight, const QString& strPath,
                   bool bOwnTextureSpace);
} // namespace NodeMapsBake
