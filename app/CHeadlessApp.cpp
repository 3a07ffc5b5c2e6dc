/*
 * Serves the document's requests to its application in runs without a window: generator rows and
 * node map bakes are passed to shared functions, the scene unit comes from the stored settings. It
 * can also hold a finished run's document and geometry until it is destroyed itself.
 */
#include "app/CHeadlessApp.h"

#include "app/NodeMapsBake.h"
#include "framework/CAppPreferences.h"
#include "geometry/CTreeGeometry.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/GeneratorRowProperty.h"

#include <QSettings>

CHeadlessApp::CHeadlessApp() = default;

CHeadlessApp::~CHeadlessApp()
{
    // As a run that frees its document: it is no longer the active one while it goes.
    if (m_pKeptDocument != nullptr && GetDocument() == m_pKeptDocument.get())
        SetDocument(nullptr);
}

ZelProperty* CHeadlessApp::CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                                bool /*bSaved*/)
{
    return CreateGeneratorRowProperty(nKind, pContainer, strKey);
}

QString CHeadlessApp::BakeNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight,
                                   const QString& strPath, bool bOwnTextureSpace)
{
    return NodeMapsBake::BakeToFile(apNodes, nWidth, nHeight, strPath, bOwnTextureSpace);
}

float CHeadlessApp::GetPreferredSceneUnitsScale()
{
    // Read anew on each call, so nothing is cached between documents.
    QSettings settings;
    CAppPreferences preferences;
    preferences.Load(settings);
    return preferences.m_fSceneUnitScale;
}

void CHeadlessApp::KeepUntilExit(std::unique_ptr<CTreeDocument> pDocument, std::unique_ptr<CTreeGeometry> pGeometry)
{
    // Geometry first: on a second call the old geometry is freed while the old document it points
    // into still exists.
    m_pKeptGeometry = std::move(pGeometry);
    m_pKeptDocument = std::move(pDocument);
}
