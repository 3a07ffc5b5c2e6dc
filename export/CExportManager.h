#pragma once

#include <QString>

#include <vector>

class IUnwrapBakeRenderer;
class ZelBase;

// The export work the application starts for objects of the tree rather than for a whole file.
class CExportManager
{
public:
    // The file name a node bake suggests: the first node's name and ".png"; empty without a node.
    static QString GetNodeMapsDefaultName(const std::vector<ZelBase*>& apNodes);
    // Renders the maps of the nodes' batches (the form they take while their bake flag is set) at
    // nWidth x nHeight into image files: the colour map at strPath, every other channel beside it
    // with "_" and the channel's name added to the stem, all in the path's format. The batches are
    // unwrapped, or with bOwnTextureSpace all drawn into the one image where their own texture
    // coordinates put them. The renderer draws on the graphics card. Answers strPath, or empty,
    // with a message, when no colour map could be written.
    static QString ExportNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight,
                                  const QString& strPath, bool bOwnTextureSpace, IUnwrapBakeRenderer& renderer);
};
