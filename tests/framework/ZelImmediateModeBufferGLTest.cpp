/*
 * Checks that finished vertices are packed into one OpenGL buffer object and that a second batch
 * reuses it. It needs a current context, then GLEW's entry points, then an application that allows
 * buffer objects, in that order.
 */
#include "framework/ZelImmediateModeBuffer.h"

#include <GL/glew.h>

#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/TestGLContext.h"

#include <gtest/gtest.h>

TEST(ZelImmediateModeBufferGL, UploadLaysOutPartsAndReusesItsBufferObject)
{
    ASSERT_TRUE(CTestGLContext::MakeCurrent()) << "no OpenGL context";
    // The entry points this buffer calls; the viewport loads them the same way.
    glewExperimental = GL_TRUE;
    // GLEW looks the functions up through the current context, so this has to follow MakeCurrent.
    glewInit();
    ASSERT_NE(glGenBuffers, nullptr);
    class CBuffersApp : public CCaptureConsoleApp
    {
    public:
        bool CanUseFastRendering() override { return true; }
    } app;
    ZelImmediateModeBuffer buffer(8);
    buffer.SetCoordinatesPerVertex(3);
    buffer.SetAttributeComponents(8, 2);
    buffer.Positions().assign(12, 0.5f);
    buffer.Colors().assign(4, 0xFFFFFFFFu);
    buffer.Normals().assign(12, 0.0f);
    // Four vertices with two components each for attribute 8.
    buffer.Generic(8).assign(8, 0.25f);
    buffer.FinishVertices();
    // Position 12, colour 4, normal 12 and generic 8 bytes make 36; each offset is the sum of the
    // parts before it.
    EXPECT_EQ(buffer.GetStride(), 36);
    EXPECT_EQ(buffer.GetOffset(ZelGeometryBuffer::PartPosition), 0);
    EXPECT_EQ(buffer.GetOffset(ZelGeometryBuffer::PartColor), 12);
    EXPECT_EQ(buffer.GetOffset(ZelGeometryBuffer::PartNormal), 16);
    EXPECT_EQ(buffer.GetOffset(ZelGeometryBuffer::PartGeneric), 28);
    EXPECT_TRUE(buffer.Positions().empty());
    // The arrays are emptied by the upload, so the count must be remembered apart from them.
    EXPECT_EQ(buffer.GetVertexCount(), 4);
    const std::uint32_t uiFirst = buffer.GetVertexBufferName();
    EXPECT_NE(uiFirst, 0u);
    // Six floats at three per vertex make two vertices, fewer than before, and the buffer name
    // must not change.
    buffer.Positions().assign(6, 1.0f);
    buffer.FinishVertices();
    EXPECT_EQ(buffer.GetVertexBufferName(), uiFirst);
    EXPECT_EQ(buffer.GetVertexCount(), 2);
    CTestGLContext::DoneCurrent();
}
