/*
 * Builds one CShadowFramebuffer twice on a live OpenGL context, at 32 and then 1024 pixels, and
 * asks OpenGL itself about the framebuffer binding and the depth texture, so that the object's
 * getters are not the only witness.
 */
#include "render/CShadowFramebuffer.h"

#include "render/COffscreenGLContext.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/GLTestApplication.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

TEST(CShadowFramebuffer, RebuildsAtTheLightsSizeAndLeavesTheBoundFramebufferBound)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    CCaptureConsoleApp app;
    ASSERT_TRUE(COffscreenGLContext::Get().BindFramebuffer(64, 64));
    GLint nBound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nBound);
    // A binding of 0 would prove nothing: a Build that ended by binding 0 could not be told from
    // one that restored the caller's framebuffer.
    ASSERT_NE(nBound, 0);

    CShadowFramebuffer shadow;
    ASSERT_TRUE(shadow.Build(32, QStringLiteral("Tree")));
    EXPECT_TRUE(shadow.IsAvailable());
    EXPECT_EQ(shadow.GetSize(), 32);
    GLint nAfter = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nAfter);
    EXPECT_EQ(nAfter, nBound);
    glBindTexture(GL_TEXTURE_2D, shadow.GetDepthTexture());
    GLint nWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &nWidth);
    EXPECT_EQ(nWidth, 32);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A second build replaces the first objects.
    const GLuint uFirstTexture = shadow.GetDepthTexture();
    ASSERT_TRUE(shadow.Build(1024, QStringLiteral("Tree")));
    // OpenGL may hand a deleted name out again, so the old name being alive is a failure only if
    // it is not the current texture.
    EXPECT_FALSE(glIsTexture(uFirstTexture) == GL_TRUE && uFirstTexture != shadow.GetDepthTexture());
    EXPECT_EQ(shadow.GetSize(), 1024);
    EXPECT_TRUE(app.TakeText().empty());
    shadow.Release();
    EXPECT_EQ(shadow.GetFramebuffer(), 0u);
    COffscreenGLContext::Get().ReleaseFramebuffer();
}
