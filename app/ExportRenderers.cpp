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
    explicit CGLExportRenderers(CTreeModel& model) : m_billboards(model)
    {
        m_bReady = COffscreenGLContext::Get().MakeCurrent();
    }
    // The renderers free their objects in the context that made them, not in a view's that a
    // paint made current meanwhile (names there would be a view's own); then the context current
    // before the export comes back.
    ~CGLExportRenderers() override { COffscreenGLContext::Get().MakeCurrent(); }

    bool IsReady() const { return m_bReady; }

    void AttachTo(CTreeGeometry& geometry) override
    {
        const SExportOptions& sOptions = geometry.GetOptions();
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

    void RefreshMaterialTextures(CAssets& assets, CAssets::SMaterial& material) override
    {
        assets.LoadMaterialTexturesNow(material);
    }

private:
    // First, so that it is restored last.
    CGLContextKeeper m_previous;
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
    auto pRenderers = std::make_unique<CGLExportRenderers>(model);
    if (!pRenderers->IsReady())
        return nullptr;
    pApp->SetOpenGLAllowed(true);
    return pRenderers;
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
