/*
 * Compiles a model into an OpenGL display list and replays it in feedback mode, which returns the
 * primitives as numbers, so no picture has to be compared. SetUp keeps one offscreen context for
 * the whole program and makes it current before each test, while m_app captures the messages that
 * Load prints.
 */
#include "assets/CDisplayModel.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class CDisplayModelGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        static QOffscreenSurface* s_pSurface = nullptr;
        static QOpenGLContext* s_pContext = nullptr;
        // Built once and reused by later tests. Qt needs the application object before a surface
        // or context, and it keeps references to argc and argv, so those are static.
        if (s_pContext == nullptr)
        {
            if (QCoreApplication::instance() == nullptr)
            {
                static int s_nArgs = 1;
                static char s_acName[] = "render_gl_tests";
                static char* s_apArgs[] = {s_acName, nullptr};
                new QGuiApplication(s_nArgs, s_apArgs); // kept to the end of the program
            }
            s_pSurface = new QOffscreenSurface;
            s_pSurface->create();
            s_pContext = new QOpenGLContext;
            s_pContext->create();
        }
        ASSERT_TRUE(s_pContext->isValid() && s_pContext->makeCurrent(s_pSurface)) << "no OpenGL context";
        // Drops errors left from earlier, so that a test's glGetError check sees just its own.
        // This needs the context made current above.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    // The triangles the list draws, counted through the feedback buffer.
    static int CountTriangles(unsigned uiList)
    {
        std::vector<GLfloat> afFeedback(4096);
        // The buffer has to be set before feedback mode starts.
        glFeedbackBuffer(GLsizei(afFeedback.size()), GL_3D, afFeedback.data());
        glRenderMode(GL_FEEDBACK);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glCallList(uiList);
        const GLint nValues = glRenderMode(GL_RENDER);
        int nTriangles = 0;
        for (GLint i = 0; i < nValues;)
        {
            if (afFeedback[i] != GL_POLYGON_TOKEN)
                return -1;
            // A polygon record is a token, a corner count and x, y, z per corner, so a triangle
            // takes 2 + 3 * 3 = 11 values.
            const int nCorners = int(afFeedback[i + 1]);
            nTriangles += nCorners == 3 ? 1 : 0;
            i += 2 + 3 * nCorners;
        }
        return nTriangles;
    }

    CCaptureConsoleApp m_app;
};

} // namespace

TEST_F(CDisplayModelGLTest, LoadCompilesTheModelsTriangles)
{
    const unsigned uiList = CDisplayModel::Load(std::string(AV_TEST_DATA_DIR) + "/assets/two_triangles.avm");
    ASSERT_NE(uiList, 0u);
    EXPECT_EQ(CountTriangles(uiList), 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(m_app.TakeText(), "");
    glDeleteLists(uiList, 1);
}

TEST_F(CDisplayModelGLTest, AModelThatFailsGivesAnEmptyList)
{
    const std::string strPath = "/nonexistent/Fan.avm";
    const unsigned uiList = CDisplayModel::Load(strPath);
    // Even on failure the caller gets a list that can be called and has to be deleted.
    EXPECT_NE(uiList, 0u);
    EXPECT_EQ(CountTriangles(uiList), 0);
    EXPECT_EQ(m_app.TakeText(), "<error>Failed to load model '/nonexistent/Fan.avm'.\n");
    glDeleteLists(uiList, 1);
}
