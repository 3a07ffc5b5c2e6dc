/*
 * Draws a subdivision limb's spine brush into an offscreen framebuffer and identifies the result
 * by its colour. The fixture loads a stored model, computes it and finds the limb; the test then
 * frames the limb's rings with an orthographic view and runs a table of cases through the same
 * sequence of clearing, drawing and reading back. The cases share one display list, and the line
 * form is measured against the pixel count left by the plain sphere case, so the order of the
 * table matters.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "framework/SBox.h"
#include "framework/SSpinePoint.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/RgbaPixelCount.h"
#include "tests/support/TreeWindowTestApp.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int knSubDivDrawSize = 256;

// The stored legacy model with its subdivision limb.
class SubDivNodeDrawGLTest : public ::testing::Test
{
protected:
    // The OpenGL context is made current before the renderer is created and the model computed. A
    // failed assertion here keeps the test body from running, so the body can use m_pLimb without
    // checking it.
    void SetUp() override
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        m_app.SetDocument(&m_document);
        m_app.SetOpenGLAllowed(true);
        ASSERT_TRUE(m_document.LoadModel(QStringLiteral(AV_TEST_DATA_DIR "/nodes/subdiv_limbs.avp"), false));
        m_pRenderer = std::make_unique<CModelRenderer>(m_document.GetModel());
        ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
        for (CGenerator* pGenerator : m_document.GetModel().GetGenerators())
        {
            if (pGenerator->GetName() == QStringLiteral("Limb") && !pGenerator->GetNodes().empty())
                m_pLimb = dynamic_cast<CSubDivNode*>(pGenerator->GetNodes().front());
        }
        ASSERT_NE(m_pLimb, nullptr);
    }

    CTreeWindowTestApp m_app;
    CTreeDocument m_document;
    // Declared after the document, so it is destroyed before the model it was built from.
    std::unique_ptr<CModelRenderer> m_pRenderer;
    CSubDivNode* m_pLimb = nullptr;
};

} // namespace

TEST_F(SubDivNodeDrawGLTest, TheSpineBrushDrawsAlongTheRingsAroundItsCentre)
{
    SBox box;
    box.Reset();
    for (const SSpinePoint& ring : m_pLimb->GetRings())
        box.AddPoint(ring.m_vecPosition);
    ASSERT_TRUE(box.IsValid());
    const SVector3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
    // Half the side of the square view. With extents 2, 10 and 1 and a radius of 0.5 it is 0.6 *
    // 10 + 0.5 = 6.5, which leaves 1.5 beyond the rings at each end of the longest axis.
    const float fHalf = 0.6f * std::max({vecExtent.x, vecExtent.y, vecExtent.z}) + m_pLimb->GetRadius();

    // A unit square as the sphere list: its drawn size is the brush weight's.
    const GLuint uiList = glGenLists(1);
    glNewList(uiList, GL_COMPILE);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    glEndList();

    struct SCase
    {
        const char* m_szName;
        bool m_bSpheres;
        float m_fFrom;
        float m_fTo;
        float m_fWidth;
        bool m_bHighlight;
        bool m_bDrawn;
    };
    const SCase aCases[] = {
        {"spheres", true, 0.2f, 0.8f, 0.5f, false, true},
        {"highlighted spheres", true, 0.2f, 0.8f, 0.5f, true, true},
        {"a brush of no width", true, 0.2f, 0.8f, 0.0f, false, false},
        {"an empty span", true, 0.5f, 0.5f, 0.5f, false, false},
        {"the line form", false, 0.2f, 0.8f, 0.5f, false, true},
    };
    int nSpheres = 0;
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        ASSERT_TRUE(COffscreenGLContext::Get().BindFramebuffer(knSubDivDrawSize, knSubDivDrawSize));
        glViewport(0, 0, knSubDivDrawSize, knSubDivDrawSize);
        // glOrtho multiplies the current matrix, so the projection is reset for each case. With a
        // centre depth of 2 and a half size of 6.5, the clip range holds depths from -63 to 67.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Looking down the z axis at the limb, its depth well inside the clip range.
        glOrtho(vecCentre.x - fHalf, vecCentre.x + fHalf, vecCentre.y - fHalf, vecCentre.y + fHalf,
                -(vecCentre.z + 10.0f * fHalf), -(vecCentre.z - 10.0f * fHalf));
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        // The brush draws with fixed-function colour: a texture an earlier upload left enabled
        // (an upload enables texturing) would tint it.
        glUseProgram(0);
        glDisable(GL_TEXTURE_2D);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pLimb->DrawSpineBrush(test.m_bSpheres, test.m_fFrom, test.m_fTo, 0.5f, test.m_fWidth, 0.5f, nullptr, uiList,
                                test.m_bHighlight);
        std::vector<std::uint8_t> aRgba(std::size_t(knSubDivDrawSize) * knSubDivDrawSize * 4);
        ASSERT_TRUE(COffscreenGLContext::Get().ReadPixels(knSubDivDrawSize, knSubDivDrawSize, aRgba.data()));
        const int nPlain = CountRgbaPixelsNear(aRgba, 157, 192, 114, 3);
        const int nHighlight = CountRgbaPixelsNear(aRgba, 125, 150, 165, 3);
        // One comparison serves both outcomes: a drawn case needs more than 10 pixels of its
        // colour, and an undrawn one may have at most 10.
        EXPECT_EQ((test.m_bHighlight ? nHighlight : nPlain) > 10, test.m_bDrawn) << nPlain << " " << nHighlight;
        EXPECT_EQ(test.m_bHighlight ? nPlain : nHighlight, 0);
        // Holds for the first case alone, whose count the line form is compared with.
        if (test.m_bSpheres && test.m_bDrawn && !test.m_bHighlight)
            nSpheres = nPlain;
        if (!test.m_bSpheres)
        {
            EXPECT_LT(nPlain, nSpheres) << "a line of four pixels covers less than the markers";
        }
    }
    glDeleteLists(uiList, 1);
}
