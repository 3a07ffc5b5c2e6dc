#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/ZelMouseState.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/views/CProjection.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

constexpr int knWidth = 400;
constexpr int knHeight = 300;

struct SPixel
{
    int r = 0;
    int g = 0;
    int b = 0;
    // The display system's clear colour (0.2, 0.3, 0.4).
    bool IsClear() const { return std::abs(r - 51) <= 1 && std::abs(g - 77) <= 1 && std::abs(b - 102) <= 1; }
};

// One sample tree, its renderer and a display system showing it, for the whole suite: computing
// the tree is the slow part.
class C3dDisplaySystemSample : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        s_pTree = new SSampleTree;
        s_pTree->m_app.SetOpenGLAllowed(true);
        ASSERT_TRUE(s_pTree->Load("Games/Linden.avp"));
        s_pRenderer = new CModelRenderer(s_pTree->Model());
        ASSERT_TRUE(s_pTree->Model().ComputeHeadless(0));
        s_pDisplay = new C3dDisplaySystem;
        s_pDisplay->InitializeGL();
        s_pDisplay->AddObject(&s_pTree->Model());
        s_pDisplay->SetWindowSize(knWidth, knHeight);
        SBox box;
        s_pTree->Model().GetBoundingBox(box);
        s_pDisplay->m_boxGround = box;
        s_pDisplay->ZoomAll(true);
    }

    static void TearDownTestSuite()
    {
        delete s_pDisplay;
        delete s_pRenderer;
        delete s_pTree;
        s_pDisplay = nullptr;
        s_pRenderer = nullptr;
        s_pTree = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_pDisplay, nullptr);
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent());
    }

    // One frame of the display system, read back bottom row first.
    static std::vector<std::uint8_t> DrawFrame()
    {
        COffscreenGLContext& context = COffscreenGLContext::Get();
        EXPECT_TRUE(context.BindFramebuffer(knWidth, knHeight));
        s_pDisplay->Draw();
        std::vector<std::uint8_t> aRgba(std::size_t(knWidth) * knHeight * 4);
        EXPECT_TRUE(context.ReadPixels(knWidth, knHeight, aRgba.data()));
        return aRgba;
    }

    static SPixel At(const std::vector<std::uint8_t>& aRgba, int x, int y)
    {
        const std::uint8_t* p = &aRgba[(std::size_t(y) * knWidth + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    static int CountTree(const std::vector<std::uint8_t>& aRgba, const std::vector<std::uint8_t>& aEmpty,
                         const C3dDisplaySystem::SViewRect& rect)
    {
        int n = 0;
        for (int y = rect.m_nY; y < rect.m_nY + rect.m_nHeight; ++y)
            for (int x = rect.m_nX; x < rect.m_nX + rect.m_nWidth; ++x)
            {
                const SPixel a = At(aRgba, x, y);
                const SPixel b = At(aEmpty, x, y);
                n += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40 ? 1 : 0;
            }
        return n;
    }

    static SSampleTree* s_pTree;
    static CModelRenderer* s_pRenderer;
    static C3dDisplaySystem* s_pDisplay;
};

SSampleTree* C3dDisplaySystemSample::s_pTree = nullptr;
CModelRenderer* C3dDisplaySystemSample::s_pRenderer = nullptr;
C3dDisplaySystem* C3dDisplaySystemSample::s_pDisplay = nullptr;

TEST_F(C3dDisplaySystemSample, EveryLayoutDrawsTheTreeInEachViewAndTheSplittersBetween)
{
    const struct
    {
        int m_nLayout;
        std::vector<int> m_anViews;
    } aCases[] = {
        {C3dDisplaySystem::LO_SINGLE, {2}},
        {C3dDisplaySystem::LO_FOUR, {0, 1, 2, 3}},
        {C3dDisplaySystem::LO_TWO_HORIZONTAL, {2, 3}},
        {C3dDisplaySystem::LO_TWO_VERTICAL, {0, 2}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nLayout);
        if (s_pDisplay->GetLayout() != c.m_nLayout)
            s_pDisplay->SetLayout(c.m_nLayout);
        s_pDisplay->ZoomAll(true);
        // The same frame without the tree: the difference is the tree.
        s_pTree->Model().SetHidden(true);
        const std::vector<std::uint8_t> aEmpty = DrawFrame();
        s_pTree->Model().SetHidden(false);
        const std::vector<std::uint8_t> aRgba = DrawFrame();
        if (c.m_nLayout == C3dDisplaySystem::LO_FOUR)
        {
            // A picture to look at: the four views as this build draws them.
            const QString strPicture = QDir::tempPath() + "/arborvane_four_views.png";
            EXPECT_TRUE(QImage(aRgba.data(), knWidth, knHeight, knWidth * 4, QImage::Format_RGBA8888)
                            .mirrored()
                            .save(strPicture));
            std::printf("Picture of the four views: %s\n", qPrintable(strPicture));
        }
        for (int nView : c.m_anViews)
        {
            SCOPED_TRACE(nView);
            C3dDisplaySystem::SViewRect rect;
            ASSERT_TRUE(s_pDisplay->GetViewRect(nView, rect));
            EXPECT_GT(CountTree(aRgba, aEmpty, rect), rect.m_nWidth * rect.m_nHeight / 400);
            // The corner away from the tree keeps the clear colour; the ground disc fills the top view.
            if (nView != C3dDisplaySystem::PT_UPPER_LEFT)
                EXPECT_TRUE(At(aRgba, rect.m_nX + 1, rect.m_nY + rect.m_nHeight - 2).IsClear());
        }
        // The splitter bars in their grey at the split lines.
        const int sx = int(knWidth * s_pDisplay->GetSplitX());
        const int sy = int(knHeight * s_pDisplay->GetSplitY());
        if (c.m_nLayout == C3dDisplaySystem::LO_FOUR || c.m_nLayout == C3dDisplaySystem::LO_TWO_VERTICAL)
            EXPECT_EQ(At(aRgba, sx, 5).r, 128);
        if (c.m_nLayout == C3dDisplaySystem::LO_FOUR || c.m_nLayout == C3dDisplaySystem::LO_TWO_HORIZONTAL)
            EXPECT_EQ(At(aRgba, 5, sy).r, 128);
    }
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
}

TEST_F(C3dDisplaySystemSample, AClickPicksTheNodeUnderThePixelAndNothingOverTheSky)
{
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
    DrawFrame();
    SBox box;
    s_pTree->Model().GetBoundingBox(box);
    const SCameraView& view = *s_pDisplay->GetActiveView();
    float fX = 0.0f;
    float fY = 0.0f;
    float fDepth = 0.0f;
    ASSERT_TRUE(view.Project(SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z)), fX, fY,
                             fDepth));
    // The ground disc lies under the tree: ground colour just beside the trunk's foot.
    const std::vector<std::uint8_t> aRgba = DrawFrame();
    const SPixel ground = At(aRgba, int(fX), std::max(int(fY) - 12, 0));
    EXPECT_FALSE(ground.IsClear());

    const struct
    {
        float x, y;
        bool m_bNode;
    } aCases[] = {{fX, fY, true}, {2.0f, knHeight - 3.0f, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_bNode);
        ZelMouseState mouse;
        mouse.SetPosition(c.x, c.y);
        mouse.SetButton(ZelMouseState::kLeft);
        s_pDisplay->MouseDown(mouse);
        s_pDisplay->RequestPick(C3dDisplaySystem::PICK_CLICK);
        DrawFrame();
        EXPECT_EQ(s_pDisplay->GetPickRequest(), C3dDisplaySystem::PICK_NONE);
        ZelDisplayObject* pPicked = s_pDisplay->GetPickedObject();
        if (c.m_bNode)
        {
            // The trunk's node, or its generator when the pick does not single out a node.
            ASSERT_NE(pPicked, nullptr);
            auto* pNode = dynamic_cast<CNode*>(pPicked);
            CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : dynamic_cast<CGenerator*>(pPicked);
            ASSERT_NE(pGenerator, nullptr);
            EXPECT_EQ(pGenerator->GetName(), QStringLiteral("Trunk"));
            EXPECT_GT(s_pDisplay->GetPickedDepth(), 0.0f);
            EXPECT_LT(s_pDisplay->GetPickedDepth(), 1.0f);
            EXPECT_TRUE(s_pDisplay->HasPickPoint());
        }
        else
        {
            EXPECT_EQ(s_pDisplay->GetPickedObject(), nullptr);
            EXPECT_FALSE(s_pDisplay->HasPickPoint());
        }
        s_pDisplay->MouseUp(mouse);
        s_pDisplay->RequestPick(C3dDisplaySystem::PICK_NONE);
    }
}

} // namespace
