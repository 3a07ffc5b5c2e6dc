#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

namespace
{
constexpr int knThumbnailSize = 512;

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
    // The one bitmap font of the viewport's texts, shared by every window of the process.
    if (!ZelTextureText::IsInitialized())
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        QFile font((pApp != nullptr ? pApp->GetAppDirectory() : QString()) + QStringLiteral("/../app_data/verdana_large.fnt"));
        const QByteArray block = font.open(QIODevice::ReadOnly) ? font.readAll() : QByteArray();
        if (block.isEmpty() ||
            !ZelTextureText::LoadFont(reinterpret_cast<const std::uint8_t*>(block.constData()), std::size_t(block.size())))
            ZelBase::ReportWarning(this, "The viewport font [%s] could not be loaded.\n", qPrintable(font.fileName()));
    }
    LoadAppImage(m_texStrengthFill, QStringLiteral("StrengthIndicator.tga"));
    LoadAppImage(m_texStrengthOutline, QStringLiteral("StrengthIndicatorOutline.tga"));
    LoadAppImage(m_texWindNoise, QStringLiteral("game_wind_noise.tga"));
}

bool CTreeWindow::GetThumbnail(std::vector<std::uint8_t>& auBytes)
{
    auBytes.clear();
    if (QOpenGLContext::currentContext() == nullptr)
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->MakeOpenGLCurrent();
    }
    if (QOpenGLContext::currentContext() == nullptr)
    {
        ZelBase::ReportWarning(this, "No OpenGL context for the thumbnail of [%s].\n", qPrintable(GetName()));
        return false;
    }
    QOpenGLFunctions* pGL = QOpenGLContext::currentContext()->functions();
    GLint nPrevious = 0;
    pGL->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nPrevious);
    QOpenGLFramebufferObject framebuffer(knThumbnailSize, knThumbnailSize, QOpenGLFramebufferObject::Depth);
    if (!framebuffer.isValid() || !framebuffer.bind())
    {
        ZelBase::ReportWarning(this, "No offscreen framebuffer for the thumbnail of [%s].\n", qPrintable(GetName()));
        return false;
    }
    // This window's own views draw the picture, whichever window is active.
    const std::uint32_t uWidth = m_uWidth;
    const std::uint32_t uHeight = m_uHeight;
    m_display.SetWindowSize(knThumbnailSize, knThumbnailSize);
    float afClear[4] = {};
    GetClearColor(afClear);
    pGL->glViewport(0, 0, knThumbnailSize, knThumbnailSize);
    pGL->glDisable(GL_SCISSOR_TEST);
    pGL->glClearColor(afClear[0], afClear[1], afClear[2], 1.0f);
    pGL->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_display.DrawThumbnail(knThumbnailSize);
    pGL->glDisable(GL_SCISSOR_TEST);
    const QImage image = framebuffer.toImage(false).convertToFormat(QImage::Format_RGB888);
    pGL->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nPrevious));
    m_display.SetWindowSize(int(uWidth), int(uHeight));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 90))
        return false;
    auBytes.assign(bytes.begin(), bytes.end());
    return true;
}
