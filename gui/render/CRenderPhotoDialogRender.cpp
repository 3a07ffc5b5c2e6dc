#include "gui/render/CRenderPhotoDialog.h"

#include "framework/PhotoProcessing.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CProgressDialog.h"
#include "gui/kit/IImageRenderWindow.h"
#include "gui/render/Ui_RenderPhotoDialog.h"
#include "model/CTreeModel.h"
#include "render/CGLContextKeeper.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/ImageRenderSwitches.h"
#include "render/PhotoRenderParameters.h"
#include "render/SCachedShader.h"
#include "render/SShaderConstants.h"
#include "scene/wind/CFan.h"

// GLEW must come before every other OpenGL header, Qt's included.
#include <GL/glew.h>

#include <FreeImage.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr GLenum keNvxAvailableMemory = 0x9049;
constexpr GLenum keAtiTextureFreeMemory = 0x87FD;

// Adds a texture into the bound target: the plain sum, unclamped in a float target.
const char* const kpszAddVertex = "#version 120\n"
                                  "attribute vec2 a_vPosition;\n"
                                  "varying vec2 v_vUv;\n"
                                  "void main() { v_vUv = a_vPosition; gl_Position = vec4(a_vPosition * 2.0 - 1.0, 0.0, 1.0); }\n";
const char* const kpszAddFragment = "#version 120\n"
                                    "uniform sampler2D g_samSource;\n"
                                    "varying vec2 v_vUv;\n"
                                    "void main() { gl_FragColor = texture2D(g_samSource, v_vUv); }\n";

void SetPhotoShadingTerm(float fTerm)
{
    g_fPhotoShadingTerm = fTerm;
    // The ground may draw before the tree sets the frame's constants.
    g_ShaderConstants[SShaderConstants::knImageSwitches + 2] = fTerm;
}

// Everything a render changes outside the dialog, put back on every way out; only the wind stays off.
class CPhotoRenderScope
{
public:
    CPhotoRenderScope(bool& bBusy, CTreeModel& model, bool bMultisampled)
        : m_bBusy(bBusy), m_model(model), m_nFilterLevel(model.GetTextureFilterLevel())
    {
        m_bBusy = true;
        // Anisotropic sampling in a multisampled target never finishes a pass of the oak on
        // software OpenGL; the passes' sub-pixel offsets and the samples filter the textures anyway.
        if (bMultisampled)
            m_model.SetTextureFilterLevel(0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The passes must see one still tree, and the user goes on with the tree as photographed.
        if (m_model.IsWindEnabled() && m_model.GetFan() != nullptr)
            m_model.GetFan()->ToggleEnabled();
    }
    ~CPhotoRenderScope()
    {
        ResetImageRenderSwitches();
        ResetPhotoRenderParameters();
        SetPhotoShadingTerm(0.0f);
        m_model.SetTextureFilterLevel(m_nFilterLevel);
        QApplication::restoreOverrideCursor();
        m_bBusy = false;
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestRedraw();
    }
    CPhotoRenderScope(const CPhotoRenderScope&) = delete;
    CPhotoRenderScope& operator=(const CPhotoRenderScope&) = delete;

private:
    bool& m_bBusy;
    CTreeModel& m_model;
    int m_nFilterLevel;
};

// The passes may draw only the turned light's map when one view of the frame gives every pass's
// colour from its shadow alone: no multisampled samples to shade, no surface blended over another
// (whose shadows would differ), one render mode to a target.
bool ShadowPassesGiveTheFrame(const CTreeModel& model, int nSamples)
{
    const int nStyle = model.GetTransparencyStyle();
    const std::string& strMode = model.GetRenderModeName();
    return nSamples == 0 && nStyle != 2 && nStyle != 3 && CModelRenderer::GetRenderModeStateKind(strMode) == 0 &&
           strMode.find('|') == std::string::npos;
}

double Now(const QElapsedTimer& clock)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const double dTime = pApp != nullptr ? pApp->GetTime() : 0.0;
    return dTime > 0.0 ? dTime : double(clock.elapsed()) / 1000.0;
}
} // namespace

void CRenderPhotoDialog::ReadGLLimits()
{
    CGLContextKeeper keeper;
    if (!COffscreenGLContext::Get().MakeCurrent())
        return;
    GLint nLimit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    if (nLimit > 0)
        m_nRenderbufferLimit = nLimit;
    GLint nSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &nSamples);
    m_nMaxSamples = std::clamp(int(nSamples), 0, 8);
}

int CRenderPhotoDialog::VideoMemoryLimit() const
{
    CGLContextKeeper keeper;
    if (!COffscreenGLContext::Get().MakeCurrent())
        return m_nRenderbufferLimit;
    GLint nLimit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    const QByteArray vendor =
        QByteArray(reinterpret_cast<const char*>(glGetString(GL_VENDOR)) != nullptr
                       ? reinterpret_cast<const char*>(glGetString(GL_VENDOR))
                       : "")
            .toUpper();
    // The free-memory queries exist only where the driver offers their extensions.
    GLint anMemory[4] = {0, 0, 0, 0};
    if (vendor.contains("NVIDIA") && GLEW_NVX_gpu_memory_info)
        glGetIntegerv(keNvxAvailableMemory, anMemory);
    else if ((vendor.contains("AMD") || vendor.contains("ATI")) && GLEW_ATI_meminfo)
        glGetIntegerv(keAtiTextureFreeMemory, anMemory);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    long long nMaximum = nLimit;
    if (anMemory[0] > 0)
        nMaximum = std::min<long long>(
            (long long)std::floor(std::sqrt(32.0 * double(anMemory[0]))), nLimit);
    if (nMaximum < 10)
        nMaximum = 4096;
    else if (nMaximum > 1000000)
        nMaximum = 16384;
    return int(std::min<long long>(nMaximum, m_nRenderbufferLimit));
}

bool CRenderPhotoDialog::Render(int nWidth, int nHeight, bool bPreview)
{
    if (m_bBusy || m_pWindow == nullptr)
        return false;
    const Ui_CRenderPhotoDialog& ui = *m_pUi;
    const int L = m_nRenderbufferLimit;
    const int W = std::clamp(nWidth, 1, L);
    const int H = std::clamp(nHeight, 1, L);

    // The render is taller than the image when the safe frame is narrower than it.
    int R = H;
    if (!m_bFromCamera)
    {
        int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
        m_pWindow->GetViewportSize(w0, h0, false);
        m_pWindow->GetViewportSize(w1, h1, true);
        if ((w0 != w1 || h0 != h1) && w1 > 0 && h1 > 0 && float(W) / float(H) > float(w1) / float(h1))
            R = std::clamp(int(std::floor(float(W) / (float(w1) / float(h1)) + 0.5f)), H, L);
    }
    const int nOffset = (R - H) / 2;

    CTreeModel& model = m_pWindow->GetImageModel();
    const int nSamples = bPreview ? 0 : m_nMaxSamples;
    CPhotoRenderScope scope(m_bBusy, model, nSamples > 0);
    g_bPhotoRenderRunning = true;
    const float fFocusRangePower = ui.m_pFocusRange->GetValue() * 10.0f + 1.0f;
    const float fFocusBlur = ui.m_pFocusMaxBlur->GetValue() * 0.1f;
    const float fFocusDistance = float(ui.m_pFocusDistance->value());
    g_fPhotoFocusRangePower = fFocusRangePower;
    g_fPhotoFocusBlur = fFocusBlur;
    g_fPhotoShadowSoftness = 5.0f - std::sqrt(ui.m_pShadowSharpness->GetValue()) * 4.99f;
    // A preview's shadows are the average of many soft passes over a few hundred pixels: a map of
    // twice its side shows them as finely, at a fraction of the light's map's drawing.
    if (bPreview)
        g_nPhotoShadowMapLimit = PhotoPreviewShadowMapSize(W, R);

    const int nGrid = PhotoSampleGridSize(W, R, fFocusBlur, bPreview);
    const std::vector<SPhotoSample> aSamples =
        PhotoApertureSamples(ui.m_pApertureShape->currentIndex(), nGrid, W, R);
    const int S = int(aSamples.size());

    CProgressDialog progress(this, S, true);
    progress.setWindowTitle(tr("Rendering photo"));
    QElapsedTimer clock;
    clock.start();
    double dLastUpdate = Now(clock);
    const double dStart = dLastUpdate;
    QCoreApplication::processEvents();

    CGLContextKeeper keeper;
    if (!COffscreenGLContext::Get().MakeCurrent())
    {
        ReportProblem(tr("Photos need OpenGL, which this run does not have."));
        return false;
    }
    QOpenGLFramebufferObjectFormat passFormat;
    passFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    // Multisampling costs software OpenGL some twelve times a plain pass, which a live preview of
    // dozens of passes cannot afford; the saved photo has it.
    passFormat.setSamples(nSamples);
    passFormat.setMipmap(false);
    passFormat.setTextureTarget(GL_TEXTURE_2D);
    passFormat.setInternalTextureFormat(GL_RGBA16F);
    QOpenGLFramebufferObjectFormat resolveFormat = passFormat;
    resolveFormat.setSamples(0);
    QOpenGLFramebufferObjectFormat sumFormat = resolveFormat;
    sumFormat.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    sumFormat.setInternalTextureFormat(GL_RGBA32F);
    QOpenGLFramebufferObject A(W, R, passFormat);
    QOpenGLFramebufferObject B(W, R, resolveFormat);
    QOpenGLFramebufferObject C(W, R, sumFormat);
    QOpenGLShaderProgram adder;
    const bool bAdder = adder.addShaderFromSourceCode(QOpenGLShader::Vertex, kpszAddVertex) &&
                        adder.addShaderFromSourceCode(QOpenGLShader::Fragment, kpszAddFragment) &&
                        (adder.bindAttributeLocation("a_vPosition", 0), adder.link());
    if (!A.isValid() || !B.isValid() || !C.isValid() || !bAdder)
    {
        ReportProblem(tr("Initialization of rendering framebuffers failed."), true);
        return false;
    }

    float afBackground[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const auto Draw = [&](QOpenGLFramebufferObject& target) {
        const bool bDrawn = m_pWindow->RenderImageFrame(W, R, true, true, QString(), false, afBackground, &target);
        glFinish();
        return bDrawn;
    };
    // Depth: eye distances of the image's rows.
    B.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!Draw(B))
    {
        ReportProblem(tr("The tree could not be drawn for the photo."));
        return false;
    }
    const bool bHadDepth = m_pDepth != nullptr;
    if (m_pDepth == nullptr || int(FreeImage_GetWidth(m_pDepth)) != W || int(FreeImage_GetHeight(m_pDepth)) != H)
    {
        FIBITMAP* pDepth = FreeImage_AllocateT(FIT_FLOAT, W, H);
        if (pDepth == nullptr)
        {
            ReportProblem(tr("Not enough memory for a photo of %1 by %2 pixels.").arg(W).arg(H));
            return false;
        }
        if (m_pDepth != nullptr)
            FreeImage_Unload(m_pDepth);
        m_pDepth = pDepth;
    }
    // The image library's float rows are whole pixels apart, so the rows come in one read.
    B.bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, nOffset, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, FreeImage_GetBits(m_pDepth));
    B.release();
    float fNear = 0.1f;
    float fFar = 1000.0f;
    m_pWindow->GetImageClipRange(fNear, fFar);
    LinearizePhotoDepth(reinterpret_cast<float*>(FreeImage_GetBits(m_pDepth)), std::int64_t(W) * H, fNear, fFar);
    if (!bHadDepth)
        return true;

    C.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    C.release();

    // Every pass turns only the shadow light: the camera stands still, so a pass's colour is the
    // colour in full shadow plus the light's share times the pass's shadow factor, which is all
    // that needs drawing per pass. The sum comes out the same as that of whole frames.
    bool bShadowPasses = !m_bWholeFramePasses && ShadowPassesGiveTheFrame(model, nSamples);
    const std::size_t nPixels = std::size_t(W) * std::size_t(H);
    std::vector<float> afLit;
    std::vector<float> afShadowed;
    std::unique_ptr<QOpenGLFramebufferObject> pView;
    SCachedShader shadowProgram;
    if (bShadowPasses)
    {
        QOpenGLFramebufferObjectFormat viewFormat = resolveFormat;
        viewFormat.setInternalTextureFormat(GL_RGBA32F);
        pView = std::make_unique<QOpenGLFramebufferObject>(W, R, viewFormat);
        // Whole frames still give the photo where the driver cannot.
        bShadowPasses = pView->isValid() && shadowProgram.CompileRenderMode(model.GetRenderModeName(),
                                                                            "#define SHADER_PHOTO_SHADOW\n",
                                                                            true) == SCachedShader::CompileOk;
    }
    if (bShadowPasses)
    {
        // The view without the light's map (1 lights it fully), in full shadow, and its positions.
        const auto DrawTerm = [&](float fTerm, std::vector<float>* pafColour) {
            SetPhotoShadingTerm(fTerm);
            g_fFloatOutput = 1.0f;
            g_fClipBelowGround = 1.0f;
            pView->bind();
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const bool bDrawn =
                m_pWindow->RenderImageFrame(W, R, true, false, QString(), false, afBackground, pView.get());
            glFinish();
            SetPhotoShadingTerm(0.0f);
            g_fFloatOutput = 0.0f;
            g_fClipBelowGround = 0.0f;
            UnbindShaderProgram();
            if (bDrawn && pafColour != nullptr)
            {
                pafColour->resize(nPixels * 3);
                pView->bind();
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glReadPixels(0, nOffset, W, H, GL_RGB, GL_FLOAT, pafColour->data());
                pView->release();
            }
            return bDrawn;
        };
        if (!DrawTerm(0.0f, &afLit) || !DrawTerm(1.0f, &afShadowed) || !DrawTerm(2.0f, nullptr))
        {
            ReportProblem(tr("The tree could not be drawn for the photo."));
            return false;
        }
    }

    const GLfloat afQuad[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    // Adds the bound program's output over the sum target, from the texture on unit 0.
    const auto AddToSum = [&](GLuint uTexture) {
        C.bind();
        glViewport(0, 0, W, R);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, uTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, afQuad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_BLEND);
        C.release();
    };
    for (int s = 0; s < S; ++s)
    {
        const double dNow = Now(clock);
        if (progress.isVisible() && dNow - dLastUpdate > 1.0)
        {
            progress.SetProgress(s, tr("Computing focus"));
            QCoreApplication::processEvents();
            dLastUpdate = Now(clock);
        }
        else if (!progress.isVisible() && dNow - dStart > 3.0)
        {
            activateWindow();
            QCoreApplication::processEvents();
            progress.SetProgress(s, tr("Computing focus"));
            progress.show();
            progress.repaint();
            QCoreApplication::processEvents();
            dLastUpdate = Now(clock);
        }
        if (progress.IsCancelled())
            return false;

        COffscreenGLContext::Get().MakeCurrent();
        g_fPhotoFocusDistance = fFocusDistance;
        g_fPhotoSampleOffsetX = aSamples[std::size_t(s)].m_fX;
        g_fPhotoSampleOffsetY = aSamples[std::size_t(s)].m_fY;
        g_fFloatOutput = 1.0f;
        g_fClipBelowGround = 1.0f;
        bool bDrawn = true;
        // Without a map the pass's program lights everything, as the frame's programs do.
        if (bShadowPasses)
            m_pWindow->RenderImageShadowMap();
        else
            bDrawn = Draw(A);
        g_fPhotoFocusDistance = 0.0f;
        g_fPhotoSampleOffsetX = 0.0f;
        g_fPhotoSampleOffsetY = 0.0f;
        g_fFloatOutput = 0.0f;
        g_fClipBelowGround = 0.0f;
        if (!bShadowPasses)
            A.release();
        UnbindShaderProgram();
        if (!bDrawn)
        {
            ReportProblem(tr("The tree could not be drawn for the photo."));
            return false;
        }
        if (bShadowPasses)
        {
            shadowProgram.Bind();
            AddToSum(pView->texture());
            UnbindShaderProgram();
            // Other drawings must not read this window's map.
            g_ShaderConstants[SShaderConstants::knShadowValues + 2] = 0.0f;
            continue;
        }
        QOpenGLFramebufferObject::blitFramebuffer(&B, &A, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        adder.bind();
        adder.setUniformValue("g_samSource", 0);
        AddToSum(B.texture());
        adder.release();
    }
    progress.SetProgress(S, tr("Saving image"));
    QCoreApplication::processEvents();
    COffscreenGLContext::Get().MakeCurrent();

    FIBITMAP* pColor = FreeImage_AllocateT(FIT_RGBF, W, H);
    if (pColor == nullptr)
    {
        ReportProblem(tr("Not enough memory for a photo of %1 by %2 pixels.").arg(W).arg(H));
        return false;
    }
    C.bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (bShadowPasses)
    {
        // The sum of the passes' shadow factors gives the sum of their colours.
        std::vector<float> afLight(nPixels);
        glReadPixels(0, nOffset, W, H, GL_RED, GL_FLOAT, afLight.data());
        ComposePhotoShadowPasses(reinterpret_cast<float*>(FreeImage_GetBits(pColor)), W, H,
                                 int(FreeImage_GetPitch(pColor)), afLit.data(), afShadowed.data(), afLight.data(), S);
    }
    else
        glReadPixels(0, nOffset, W, H, GL_RGB, GL_FLOAT, FreeImage_GetBits(pColor));
    C.release();
    if (!FinishPhotoFocus(reinterpret_cast<float*>(FreeImage_GetBits(pColor)), W, H, int(FreeImage_GetPitch(pColor)),
                          reinterpret_cast<const float*>(FreeImage_GetBits(m_pDepth)), W, H, fFocusDistance,
                          fFocusRangePower, S))
    {
        FreeImage_Unload(pColor);
        ReportProblem(tr("Not enough memory for a photo of %1 by %2 pixels.").arg(W).arg(H));
        return false;
    }
    // The viewport's programs shade colours as a display shows them; the grading tone-maps and
    // encodes linear light, which would otherwise be encoded twice into a washed-out picture.
    PhotoDisplayToLinear(reinterpret_cast<float*>(FreeImage_GetBits(pColor)), W, H, int(FreeImage_GetPitch(pColor)));
    if (m_pColor != nullptr)
        FreeImage_Unload(m_pColor);
    m_pColor = pColor;
    return true;
}

FIBITMAP* CRenderPhotoDialog::Process(bool bPreview)
{
    if (m_pColor == nullptr)
        return nullptr;
    const int W = int(FreeImage_GetWidth(m_pColor));
    const int H = int(FreeImage_GetHeight(m_pColor));
    FIBITMAP* pOutput = FreeImage_Allocate(W, H, 24);
    if (pOutput == nullptr)
        return nullptr;
    SPhotoProcessSettings settings;
    GetProcessSettings(settings);
    if (!ProcessPhoto(reinterpret_cast<const float*>(FreeImage_GetBits(m_pColor)), W, H,
                      int(FreeImage_GetPitch(m_pColor)), settings, bPreview, FreeImage_GetBits(pOutput),
                      int(FreeImage_GetPitch(pOutput))))
    {
        FreeImage_Unload(pOutput);
        return nullptr;
    }
    return pOutput;
}
