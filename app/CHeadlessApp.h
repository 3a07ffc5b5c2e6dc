#pragma once

#include "model/document/CDocumentConsoleApp.h"

#include <memory>

class CTreeGeometry;

// The application of runs without a window (command-line exports, the build's data generator):
// the document's console application that also makes the weight and UV patch columns of
// generators' asset lists, without which no material or mesh row of a model file could be read.
class CHeadlessApp : public CDocumentConsoleApp
{
public:
    CHeadlessApp();
    ~CHeadlessApp() override;

    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool bSaved) override;
    // Without a window there is no prompt: a path must be given, and an OpenGL context had.
    QString BakeNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight,
                         const QString& strPath, bool bOwnTextureSpace) override;

    // A run that ends the process leaves here what it would only free: its document, which stays
    // the active one, and its export's geometry. Reachable until the end; freed with this object.
    void KeepUntilExit(std::unique_ptr<CTreeDocument> pDocument, std::unique_ptr<CTreeGeometry> pGeometry);

protected:
    // The user's stored scene unit, as the main window would use it.
    float GetPreferredSceneUnitsScale() override;

private:
    std::unique_ptr<CTreeDocument> m_pKeptDocument;
    // Points into the document's model: declared after it, so it goes first.
    std::unique_ptr<CTreeGeometry> m_pKeptGeometry;
};
