/*
 * Draws the viewport as a still picture by borrowing the live window: its size, draw flags, render
 * mode, background and ground are changed, Draw runs, and the saved values go back. The shadow map
 * can be filled beforehand by a separate call; the frame render then finds the buffer available
 * and asks for no rebuild. Work done through a scene camera is bracketed by a begin and an end
 * call that share the saved layout, view index and projection as members. The setup that loads the
 * viewport's font and images is here too.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/SCameraView.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelGrid.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "geometry/CLightmapLayout.h"
#include "model/CTreeModel.h"
#include "render/CNodeManipulator.h"
#include "render/SShaderConstants.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CAxis.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <algorithm>
#include <memory>

namespace
{
// The path climbs one level from the application folder: with /opt/tree/bin the file is looked for
// in /opt/tree/bin/../app_data/. Without an application object the folder is empty and the path
// begins at /../app_data/.
void LoadAppImage(ZelTexture& texture, const QString& strName)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    texture.Load((strFolder + QStringLiteral("/../app_data/") + strName).toStdString(), true);
}
} // namespace

void CTreeWindow::CreateGLResources()
{
    m_apSettings[VS_LAYOUT]->SetInt(m_display.GetLayout());
    ClearDefaultBackgroundImage();
    // The one bitmap font of the viewport's texts, shared by every window of the process.
    if (!ZelTextureText::IsInitialized())
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        QFile font((pApp != nullptr ? pApp->GetAppDirectory() : QString()) + QStringLiteral("/../app_data/verdana_large.fnt"));
        // A file that cannot be opened gives an empty block, just as an empty file does, and the
        // test below then stops before LoadFont. A failure is only reported: the images after it
        // still load.
        const QByteArray block = font.open(QIODevice::ReadOnly) ? font.readAll() : QByteArray();
        if (block.isEmpty() ||
            !ZelTextureText::LoadFont(reinterpret_cast<const std::uint8_t*>(block.constData()), std::size_t(block.size())))
            ZelBase::ReportWarning(this, "The viewport font [%s] could not be loaded.\n", qPrintable(font.fileName()));
    }
    LoadAppImage(m_texStrengthFill, QStringLiteral("StrengthIndicator.tga"));
    LoadAppImage(m_texStrengthOutline, QStringLiteral("StrengthIndicatorOutline.tga"));
    LoadAppImage(m_texWindNoise, QStringLiteral("game_wind_noise.tga"));
}

// Each override made before Draw has its counterpart after it, so a new one needs both halves.
// afBackground is read only when bUseBackground is set. bGroundShadow can switch the ground off
// for the picture but not on, because it is combined with the window's own setting.
bool CTreeWindow::PrepareImageRender(int nWidth, int nHeight, bool bGroundShadow, bool bShadows,
                                     const QString& strRenderMode, bool bUseBackground, const float afBackground[4],
                                     QOpenGLFramebufferObject* pTarget)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->MakeOpenGLCurrent();
    // The bind is tested last, so this return leaves no target bound, and no window or model state
    // has been changed yet. A null pTarget is accepted: the picture then goes to whichever
    // framebuffer is current.
    if (QOpenGLContext::currentContext() == nullptr || nWidth <= 0 || nHeight <= 0 ||
        (pTarget != nullptr && (!pTarget->isValid() || !pTarget->bind())))
    {
        ZelBase::ReportError(this, "The image of [%s] cannot be rendered: no offscreen framebuffer of %d by %d.\n",
                             qPrintable(GetName()), nWidth, nHeight);
        return false;
    }
    CTreeModel& model = GetModel();
    const bool bBeauty = m_bBeautyRender;
    const std::uint32_t uFlags = model.GetDrawFlags();
    // The mask also clears 0x800, so that bit depends on bShadows alone and not on what the window
    // shows. Flags of 0x900 become 0 without shadows and 0x800 with them; uFlags keeps the 0x900
    // for later.
    std::uint32_t uRenderFlags = uFlags & ~0x9E0u;
    if (bShadows)
        uRenderFlags |= 0x800u;
    model.SetDrawFlags(uRenderFlags);
    // Built once: a photo's passes would otherwise make the map anew each time.
    if (bShadows && !m_shadowBuffer.IsAvailable())
        m_bShadowRebuild = true;

    const int nBackgroundStyle = m_apSettings[VS_BACKGROUND_STYLE]->GetInt();
    float afBackgroundWas[4];
    // The four values are copied, not the pointer, since SetBackgroundColor below may overwrite
    // what it points to.
    std::copy(m_display.GetBackgroundColor(), m_display.GetBackgroundColor() + 4, afBackgroundWas);
    bool bGridHidden = false;
    if (bUseBackground)
    {
        m_apSettings[VS_BACKGROUND_STYLE]->SetInt(1);
        m_display.m_eBackgroundMode = 1;
        m_display.SetBackgroundColor(afBackground);
        if (m_display.GetActiveGrid()->IsRenderingEnabled())
        {
            m_display.ToggleActiveGrid();
            m_display.GetActiveGrid()->SetEnableRendering(false);
            bGridHidden = true;
        }
    }
    const std::uint32_t uWidth = m_uWidth;
    const std::uint32_t uHeight = m_uHeight;
    const bool bGround = m_display.m_bGroundEnabled;
    m_display.m_bGroundEnabled = bGround && bGroundShadow;

    const QString strModeWas = QString::fromStdString(model.GetRenderModeName());
    // An empty name means the window's current mode. Testing for the same name as well spares two
    // shader loads, one here and one on the way back.
    const bool bOwnMode = !strRenderMode.isEmpty() && strRenderMode != strModeWas;
    if (bOwnMode)
    {
        SetRenderMode(strRenderMode);
        model.LoadShaders();
    }

    // What was selected comes back after the picture, which shows nothing selected.
    std::vector<ZelDisplayObject*> apSelected;
    model.GetSelection(apSelected, false);
    for (ZelDisplayObject* pHelper : {static_cast<ZelDisplayObject*>(model.GetLight()),
                                      static_cast<ZelDisplayObject*>(model.GetFan()), model.GetAxis()})
    {
        if (pHelper != nullptr && pHelper->IsSelected())
            apSelected.push_back(pHelper);
    }
    std::vector<ZelDisplayObject*> apShown;
    m_display.CollectSelectedObjects(apShown);
    // The display may report objects already gathered from the model or the helpers, so only new
    // ones are added. The list has to be complete before SelectionChanged runs. It holds plain
    // pointers across Draw, so the objects must outlive the picture.
    for (ZelDisplayObject* pObject : apShown)
        if (std::find(apSelected.begin(), apSelected.end(), pObject) == apSelected.end())
            apSelected.push_back(pObject);

    SetWindowSize(nWidth, nHeight);
    SelectionChanged(false);
    m_pManipulator->ResetDragState();
    m_bOverlaysSuppressed = true;
    // In image-render mode the model's update step keeps the lightmap layout of what it computed.
    if (model.GetLightmapLayout() == nullptr)
        model.SetLightmapLayout(std::make_unique<CLightmapLayout>());
    m_bRenderingImage = true;
    model.SetImageRender(true);
    Draw();
    model.SetImageRender(false);
    m_bRenderingImage = false;

    model.SetDrawFlags(uFlags);
    m_apSettings[VS_BACKGROUND_STYLE]->SetInt(nBackgroundStyle);
    // The mode is put back from the saved setting, not from a copy of its own: the two are taken
    // to be equal on entry.
    m_display.m_eBackgroundMode = nBackgroundStyle;
    m_display.m_bGroundEnabled = bGround;
    m_display.SetBackgroundColor(afBackgroundWas);
    m_bOverlaysSuppressed = false;
    // Only a grid that was hidden above is shown again; one the user had already switched off
    // stays off.
    if (bGridHidden)
    {
        m_display.ToggleActiveGrid();
        m_display.GetActiveGrid()->SetEnableRendering(true);
    }
    if (bOwnMode)
    {
        SetRenderMode(strModeWas);
        model.LoadShaders();
    }
    for (ZelDisplayObject* pObject : apSelected)
        pObject->SetSelected(true);
    if (pTarget != nullptr)
        pTarget->release();
    // This function does not set the flag itself; writing back the entry value keeps changes made
    // by the calls in between from outlasting the picture.
    m_bBeautyRender = bBeauty;
    SetWindowSize(int(uWidth), int(uHeight));
    return true;
}

// Passes its arguments on unchanged; bGround acts as the ground shadow switch described there.
bool CTreeWindow::RenderImageFrame(int nWidth, int nHeight, bool bGround, bool bShadows, const QString& strRenderMode,
                                   bool bOverrideBackground, const float afBackground[4],
                                   QOpenGLFramebufferObject* pTarget)
{
    return PrepareImageRender(nWidth, nHeight, bGround, bShadows, strRenderMode, bOverrideBackground, afBackground,
                              pTarget);
}

// Fills the shadow map without drawing a frame. The 0x800 bit is forced on for the pass, and the
// model's flags are restored before the result is checked, so a failure leaves them as they were.
bool CTreeWindow::RenderImageShadowMap()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->MakeOpenGLCurrent();
    if (QOpenGLContext::currentContext() == nullptr)
        return false;
    CTreeModel& model = GetModel();
    const std::uint32_t uFlags = model.GetDrawFlags();
    model.SetDrawFlags((uFlags & ~0x9E0u) | 0x800u);
    // Clearing the request here matters: left set, it would still call for a rebuild after this
    // map is made.
    if (m_bShadowRebuild || !m_shadowBuffer.IsAvailable())
    {
        CreateShadowFramebuffer();
        m_bShadowRebuild = false;
    }
    m_bRenderingImage = true;
    model.SetImageRender(true);
    RenderShadowMap();
    model.SetImageRender(false);
    m_bRenderingImage = false;
    model.SetDrawFlags(uFlags);
    if (!m_shadowBuffer.IsAvailable())
        return false;
    // The matrix belongs to the map just rendered, so it is handed to the shaders only when the
    // buffer exists.
    g_ShaderConstants.SetMatrix(SShaderConstants::knShadowMatrix, model.GetShadowMatrix().m_afData);
    return true;
}

// Without an active view neither output is written, so the caller has to give both a starting
// value.
void CTreeWindow::GetImageClipRange(float& fNear, float& fFar)
{
    if (const SCameraView* pView = GetActiveView())
    {
        fNear = pView->m_fNear;
        fFar = pView->m_fFar;
    }
}

// Every call needs its EndSceneCameraView, and pairs must not nest: a second call would reset the
// saved layout to -1 and, finding the single layout already in place, would not record the first
// one.
CProjection* CTreeWindow::BeginSceneCameraView(CSceneCamera* pCamera)
{
    m_nSavedLayout = -1;
    if (m_display.GetLayout() != C3dDisplaySystem::LO_SINGLE)
    {
        // Layout and view index are read before SetLayout, which may change both.
        m_nSavedLayout = m_display.GetLayout();
        m_nSavedActiveView = m_display.GetActiveViewIndex();
        m_display.SetLayout(C3dDisplaySystem::LO_SINGLE);
    }
    return m_display.LookThroughSceneCamera(pCamera, m_pSavedProjection);
}

void CTreeWindow::EndSceneCameraView()
{
    // The value -1 means the layout was single from the start, so there is nothing to switch back;
    // the projection is restored in either case.
    if (m_nSavedLayout >= 0)
    {
        m_display.SetLayout(m_nSavedLayout);
        m_display.SetActiveViewIndex(m_nSavedActiveView);
    }
    m_display.RestoreActiveProjection(std::move(m_pSavedProjection));
    m_nSavedLayout = -1;
}
