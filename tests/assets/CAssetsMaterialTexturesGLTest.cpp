#include "assets/CAssets.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

namespace
{
class CAssetsMaterialTexturesGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        static QOffscreenSurface* s_pSurface = nullptr;
        static QOpenGLContext* s_pContext = nullptr;
        if (s_pContext == nullptr)
        {
            if (QCoreApplication::instance() == nullptr)
            {
                static int s_nArgs = 1;
                static char s_acName[] = "assets_gl_tests";
                static char* s_apArgs[] = {s_acName, nullptr};
                new QGuiApplication(s_nArgs, s_apArgs); // kept to the end of the program
            }
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
                GTEST_SKIP() << "no GUI application";
            s_pSurface = new QOffscreenSurface;
            s_pSurface->create();
            s_pContext = new QOpenGLContext;
            s_pContext->create();
        }
        if (!s_pContext->isValid() || !s_pContext->makeCurrent(s_pSurface))
            GTEST_SKIP() << "no OpenGL context";
        m_pContext = s_pContext;
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    void TearDown() override
    {
        if (m_pContext != nullptr)
            m_pContext->doneCurrent();
    }

    CCaptureConsoleApp m_app;
    QOpenGLContext* m_pContext = nullptr;
};
} // namespace

TEST_F(CAssetsMaterialTexturesGLTest, SolidColorTextureHoldsTheColourHighByteFirst)
{
    const std::uint32_t aColors[] = {0x8080FFFFu, 0x303030FFu, 0xFFFFFF80u, 0x12345678u};
    for (std::uint32_t nColor : aColors)
    {
        SCOPED_TRACE(nColor);
        const GLuint nName = CAssets::CreateSolidColorTexture(nColor);
        ASSERT_NE(nName, 0u);
        GLint nBound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
        EXPECT_EQ(GLuint(nBound), nName);
        GLint nWidth = 0;
        GLint nHeight = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &nWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &nHeight);
        EXPECT_EQ(nWidth, 4);
        EXPECT_EQ(nHeight, 4);
        GLint nFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &nFilter);
        EXPECT_EQ(nFilter, GL_NEAREST);
        std::array<GLubyte, 4 * 4 * 4> aPixels = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
        for (size_t i = 0; i < aPixels.size(); i += 4)
        {
            EXPECT_EQ(aPixels[i], GLubyte(nColor >> 24));
            EXPECT_EQ(aPixels[i + 1], GLubyte(nColor >> 16));
            EXPECT_EQ(aPixels[i + 2], GLubyte(nColor >> 8));
            EXPECT_EQ(aPixels[i + 3], GLubyte(nColor));
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glDeleteTextures(1, &nName);
    }
}
