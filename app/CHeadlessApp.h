#pragma once

#include "model/document/CDocumentConsoleApp.h"

// The application of runs without a window (command-line exports, the build's data generator):
// the document's console application that also makes the weight and UV patch columns of
// generators' asset lists, without which no material or mesh row of a model file could be read.
class CHeadlessApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool bSaved) override;
    // Without a window there is no prompt: a path must be given, and an OpenGL context had.
    QString BakeNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight,
                         const QString& strPath, bool bOwnTextureSpace) override;
};
