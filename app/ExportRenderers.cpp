#include "app/ExportRenderers.h"

#include "export/CExportManager.h"
#include "export/IExportRenderers.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/textures/CUnwrapSettings.h"
#include "geometry/textures/IMaterialTextureRefresher.h"
#include "nodes/SExportOptions.h"
#include "render/CBillboardRenderer.h"
#include "render/CGLContextKeeper.h"
#include "render/COffscreenGLContext.h"
#include "render/CTexturePackRenderer.h"
#include "render/CUnwrapBakeRenderer.h"

#include <GL/glew.h>

namespace
{
class CGLExportRenderers : public IExportRenderers, public IMaterialTextureRefresher
{
public:
    // A window's export holds the offscreen context throughout, as its views expect. A headless
    // run makes it only for an export that draws: loading the driver takes longer than a small
    // tree's whole export.
    CGLExportRenderers(CTreeModel& model, bool bNow) : m_billboards(model)
    {
        if (bNow)
            MakeReady();
    }
    // The renderers free their objects in the context that made them, not in a view's that a
    // paint made current meanwhile (names there would be a view's own); then the context current
    // before the export comes back.
    ~CGLExportRenderers() override
    {
        if (m_bReady)
            COffscreenGLContext::Get().MakeCurrent();
    }

    bool MakeReady()
    {
        if (m_bTried)
            return m_bReady;
        m_bTried = true;
        m_bReady = COffscreenGLContext::Get().MakeCurrent();
        if (ZelSysApp* pApp = ZelSysApp::Get(); m_bReady && pApp != nullptr)
            pApp->SetOpenGLAllowed(true);
        return m_bReady;
    }

    void AttachTo(CTreeGeometry& geometry) override
    {
        const SExportOptions& sOptions = geometry.GetOptions();
        if (!ExportRenderers::NeedsRenderers(sOptions) || !MakeReady())
            return;
        if (sOptions.m_bGameExport)
        {
            geometry.m_pTexturePackRenderer = &m_texturePacker;
            geometry.m_pBillboardRenderer = &m_billboards;
        }
        if (sOptions.BakesCharts())
        {
            geometry.m_pUnwrapBakeRenderer = &m_unwrapBaker;
            // Charts are sized by their colour maps: as the files give them, not as far as the
            // viewport's streaming has come, so that a window's export lays out the command line's.
            geometry.m_pTextureRefresher = this;
        }
    }

    void RefreshMaterialTextures(CAssets& assets, const std::vector<CAssets::SMaterial*>& apMaterials) override
    {
        assets.LoadMaterialTexturesNow(apMaterials);
    }

private:
    // First, so that it is restored last.
    CGLContextKeeper m_previous;
    bool m_bTried = false;
    bool m_bReady = false;
    CTexturePackRenderer m_texturePacker;
    CBillboardRenderer m_billboards;
    CUnwrapBakeRenderer m_unwrapBaker;
};
} // namespace

std::unique_ptr<IExportRenderers> ExportRenderers::Make(CTreeModel& model)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return nullptr;
    const bool bWindow = !pApp->IsHeadless();
    auto pRenderers = std::make_unique<CGLExportRenderers>(model, bWindow);
    if (bWindow && !pRenderers->MakeReady())
        return nullptr;
    return pRenderers;
}

bool ExportRenderers::NeedsRenderers(const SExportOptions& sOptions)
{
    return sOptions.m_bGameExport || sOptions.BakesCharts();
}

void ExportRenderers::Install()
{
    CExportManager::Get().SetRendererFactory(&ExportRenderers::Make);
}

int ExportRenderers::MaxRenderbufferSize()
{
    if (!COffscreenGLContext::Get().MakeCurrent())
        return CUnwrapSettings::kDefaultMaxSize;
    GLint nSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nSize);
    return nSize > 0 ? int(nSize) : CUnwrapSettings::kDefaultMaxSize;
}

bool ExportRenderers::ConfigureUnwrapSettings(CTreeModel& model, const SExportOptions& sOptions)
{
    CUnwrapSettings& settings = CUnwrapSettings::Instance(true);
    if (sOptions.m_bGameExport)
    {
        settings.SetModel(&model, MaxRenderbufferSize());
        settings.SetDefaults(sOptions.m_nAtlasResolution, false);
        return false;
    }
    if (!sOptions.m_bUnwrapUVs)
        return false;
    settings.SetModel(&model, MaxRenderbufferSize());
    return true;
}
