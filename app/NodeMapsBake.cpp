/*
 * Bakes the maps of chosen nodes into an image file and supplies the texts for the prompt that
 * asks for its name. The bake checks its path, then makes the shared offscreen context current,
 * and only then hands the nodes to the export manager with a renderer.
 */
#include "app/NodeMapsBake.h"

#include "export/CExportManager.h"
#include "framework/ZelSysApp.h"
#include "render/COffscreenGLContext.h"
#include "render/CUnwrapBakeRenderer.h"

#include <QCoreApplication>

QString NodeMapsBake::SaveTitle()
{
    // Looked up under the export manager's translation context, so a translation filed there is
    // the one found.
    return QCoreApplication::translate("CExportManager", "Save Image");
}

QString NodeMapsBake::SaveFilters()
{
    return QStringLiteral("Bitmap (*.bmp);;JPEG (*.jpg *.jpeg);;Portable Network Graphics (*.png);;Targa (*.tga);;"
                          "TIFF (*.tif *.tiff);;");
}

QString NodeMapsBake::PngFilter()
{
    // Must stay identical to the PNG entry in SaveFilters, since a file dialog matches its
    // preselected filter by text.
    return QStringLiteral("Portable Network Graphics (*.png)");
}

QString NodeMapsBake::BakeToFile(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight,
                                 const QString& strPath, bool bOwnTextureSpace)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Tested before the context is touched, so a run without a name fails without needing OpenGL.
    if (strPath.isEmpty())
    {
        ZelSysApp::PrintMessage(pApp, "<error>Baking node maps needs a file name, which a run without a window "
                                      "cannot ask for.\n");
        return QString();
    }
    if (!COffscreenGLContext::Get().MakeCurrent())
    {
        ZelSysApp::PrintMessage(pApp, "<error>Baking node maps needs OpenGL, which this run does not have: nothing "
                                      "was written to [%s].\n",
                                strPath.toUtf8().constData());
        return QString();
    }
    // Reached only with a context current; the application object may be absent, in which case the
    // bake goes on without setting the flag.
    if (pApp != nullptr)
        pApp->SetOpenGLAllowed(true);
    // Lives on the stack just for this export, so it is destroyed before the function returns to
    // its caller.
    CUnwrapBakeRenderer renderer;
    return CExportManager::Get().ExportNodeMaps(apNodes, nWidth, nHeight, strPath, bOwnTextureSpace, renderer);
}
