#include "render/CModelRenderer.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/structural/CStartNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QImage>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <vector>

namespace
{

constexpr int knOverlaySize = 192;
const float kafOverlayBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// Draw-flag bit of the "Hints" overlay.
constexpr std::uint32_t kuOverlayHints = 0x80;

int CountOverlayPixels(const std::vector<std::uint8_t>& aRgba, int r, int g, int b)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
    {
        if (std::abs(aRgba[i] - r) <= 24 && std::abs(aRgba[i + 1] - g) <= 24 && std::abs(aRgba[i + 2] - b) <= 24)
            ++n;
    }
    return n;
}

// A "Spine only" trunk with one real branch generator on the tree, computed once for the suite.
class CModelRendererNodeOverlays : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        s_pTree = new SSampleTree;
        s_pTree->m_app.SetOpenGLAllowed(true);
        CTreeModel& model = s_pTree->Model();
        s_pRenderer = new CModelRenderer(model);
        ASSERT_TRUE(s_pRenderer->LoadShaders());
        s_pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
        ASSERT_NE(s_pTrunks, nullptr);
        auto* pNumber = dynamic_cast<CSplineProperty*>(s_pTrunks->FindProperty(u"Generation:Absolute:Number"));
        ASSERT_NE(pNumber, nullptr);
        pNumber->SetValue(1.0f);
        pNumber->SetVariance(0.0f);
        ZelProperty* pSkinType = s_pTrunks->FindProperty(u"Skin:Type");
        ASSERT_NE(pSkinType, nullptr);
        pSkinType->SetInt(3);
        ASSERT_TRUE(model.ComputeHeadless(0));
        ASSERT_FALSE(s_pTrunks->GetNodes().empty());
    }

    static void TearDownTestSuite()
    {
        delete s_pRenderer;
        delete s_pTree;
        s_pRenderer = nullptr;
        s_pTree = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_pTree, nullptr);
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent());
        m_pTrunk = dynamic_cast<CBranchNode*>(s_pTrunks->GetNodes().front());
        ASSERT_NE(m_pTrunk, nullptr);
        ASSERT_GE(m_pTrunk->GetLevelZero().m_vSpinePoints.size(), 2u);
        // The spine has no skin to frame: frame the spine and the root's disc.
        SBox box;
        box.Reset();
        for (const SSpinePoint& point : m_pTrunk->GetSpine())
            box.AddPoint(point.m_vecPosition);
        const float fDisc = static_cast<CStartNode*>(Model().GetStartNode())->GetRadius();
        box.AddPoint(SVector3(-fDisc, -fDisc, 0.0f));
        box.AddPoint(SVector3(fDisc, fDisc, 0.0f));
        m_view = COffscreenModelView::FrameFront(box, knOverlaySize, knOverlaySize);
    }

    void TearDown() override
    {
        m_pTrunk->SetSelected(false);
        s_pTrunks->SetSelected(false);
        m_pTrunk->SetHidden(false);
        m_pTrunk->SetIsolateHidden(false);
        Model().SetDrawFlags(0);
    }

    static CTreeModel& Model() { return s_pTree->Model(); }

    std::vector<std::uint8_t> Render() const
    {
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(COffscreenModelView::Render(Model(), m_view, kafOverlayBackground, aRgba));
        return aRgba;
    }

    static SSampleTree* s_pTree;
    static CModelRenderer* s_pRenderer;
    static CGenerator* s_pTrunks;
    CBranchNode* m_pTrunk = nullptr;
    SCameraView m_view;
};

SSampleTree* CModelRendererNodeOverlays::s_pTree = nullptr;
CModelRenderer* CModelRendererNodeOverlays::s_pRenderer = nullptr;
CGenerator* CModelRendererNodeOverlays::s_pTrunks = nullptr;

TEST_F(CModelRendererNodeOverlays, SpineOnlyBranchShowsItsSpineAndHintsOnlyWhileSelectedAndShown)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bSelected;
        bool m_bHidden;
        bool m_bIsolatedAway;
        std::uint32_t m_uFlags;
        bool m_bSpine;
        bool m_bHints;
    };
    const SCase aCases[] = {
        {"unselected", false, false, false, kuOverlayHints, false, false},
        {"selected", true, false, false, 0, true, false},
        {"selected with hints", true, false, false, kuOverlayHints, true, true},
        {"selected but hidden", true, true, false, kuOverlayHints, false, false},
        {"selected but isolated away", true, false, true, kuOverlayHints, false, false},
    };
    // The spine's middle, inside the skin where no outline reaches.
    const std::vector<SSpinePoint>& aSpine = m_pTrunk->GetLevelZero().m_vSpinePoints;
    float fMidX = 0.0f;
    float fMidY = 0.0f;
    float fDepth = 0.0f;
    ASSERT_TRUE(m_view.Project(aSpine[aSpine.size() / 2].m_vecPosition, fMidX, fMidY, fDepth));
    // Nodes are selected one by one only while nodes are edited.
    s_pTree->m_app.m_nManipulatorMode = 1;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        s_pTrunks->SetSelected(false);
        m_pTrunk->SetSelected(c.m_bSelected);
        m_pTrunk->SetHidden(c.m_bHidden);
        m_pTrunk->SetIsolateHidden(c.m_bIsolatedAway);
        Model().SetDrawFlags(c.m_uFlags);
        // The next paint's update step, which drops what is no longer shown.
        ASSERT_TRUE(Model().ComputeHeadless(0));
        const std::vector<std::uint8_t> aRgba = Render();
        if (c.m_bSpine && c.m_bHints)
        {
            // A picture to look at: the selected spine with its hints.
            const QString strPicture = QDir::tempPath() + "/arborvane_spine_overlay.png";
            QImage(aRgba.data(), knOverlaySize, knOverlaySize, knOverlaySize * 4, QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the spine overlay: %s\n", qPrintable(strPicture));
        }
        // The spine is a yellow line strip (under the hints' cyan ones when they are on).
        bool bSpineThere = false;
        for (int dy = -1; dy <= 1; ++dy)
        {
            const std::size_t i = (std::size_t(int(fMidY) + dy) * knOverlaySize + std::size_t(int(fMidX))) * 4;
            const std::vector<std::uint8_t> aPixel(aRgba.begin() + std::ptrdiff_t(i), aRgba.begin() + std::ptrdiff_t(i) + 4);
            bSpineThere = bSpineThere || CountOverlayPixels(aPixel, 255, 255, 0) + CountOverlayPixels(aPixel, 128, 255, 255) > 0;
        }
        EXPECT_EQ(bSpineThere, c.m_bSpine);
        const int nYellow = CountOverlayPixels(aRgba, 255, 255, 0);
        const int nCyan = CountOverlayPixels(aRgba, 128, 255, 255);
        if (!c.m_bSelected || c.m_bHidden || c.m_bIsolatedAway)
        {
            EXPECT_EQ(nYellow, 0);
        }
        if (c.m_bHints)
        {
            EXPECT_GT(nCyan, 8);
        }
        else
        {
            EXPECT_EQ(nCyan, 0);
        }
    }
    s_pTree->m_app.m_nManipulatorMode = 0;
}

TEST_F(CModelRendererNodeOverlays, RootRangeHighlightShadesTheDiscOnlyWhenAsked)
{
    auto* pStart = static_cast<CStartNode*>(Model().GetStartNode());
    ASSERT_GT(pStart->GetRadius(), 0.0f);
    // The disc alone, seen from a little above.
    const float fRadius = pStart->GetRadius();
    SBox box;
    box.Reset();
    box.AddPoint(SVector3(-fRadius, -fRadius, 0.0f));
    box.AddPoint(SVector3(fRadius, fRadius, 0.0f));
    const SCameraView view = COffscreenModelView::FrameFront(box, knOverlaySize, knOverlaySize);
    COffscreenGLContext& context = COffscreenGLContext::Get();
    int anGreen[2] = {0, 0};
    for (const bool bDraw : {false, true})
    {
        ASSERT_TRUE(context.BindFramebuffer(knOverlaySize, knOverlaySize));
        COffscreenModelView::Draw(Model(), view, kafOverlayBackground);
        // Flat colour: the rings' alpha fades them only under the caller's blending.
        glUseProgram(0);
        for (const GLenum eCap : {GLenum(GL_BLEND), GLenum(GL_TEXTURE_2D), GLenum(GL_LIGHTING), GLenum(GL_ALPHA_TEST)})
            glDisable(eCap);
        pStart->DrawRangeHighlight(bDraw, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, false);
        glFinish();
        std::vector<std::uint8_t> aRgba(std::size_t(knOverlaySize) * knOverlaySize * 4);
        ASSERT_TRUE(context.ReadPixels(knOverlaySize, knOverlaySize, aRgba.data()));
        anGreen[bDraw ? 1 : 0] = CountOverlayPixels(aRgba, 157, 192, 114);
    }
    EXPECT_EQ(anGreen[0], 0);
    // Most of an ellipse about 130 by 45 pixels.
    EXPECT_GT(anGreen[1], 2000);
}

} // namespace
