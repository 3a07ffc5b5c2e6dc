#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"
#include "framework/ZelMouseState.h"
#include "mesh/CTreeBuffer.h"
#include "model/CTreeModel.h"
#include "model/SCollisionRecord.h"
#include "model/generators/CGenerator.h"
#include "scene/wind/CFan.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/INodeManipulator.h"
#include "render/views/CProjection.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/RgbaPixelCount.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"
#include "tests/support/TrunkLength.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int knViewWidth = 400;
constexpr int knViewHeight = 300;

struct SViewPixel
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
        s_pDisplay->SetWindowSize(knViewWidth, knViewHeight);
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
        EXPECT_TRUE(context.BindFramebuffer(knViewWidth, knViewHeight));
        s_pDisplay->Draw();
        std::vector<std::uint8_t> aRgba(std::size_t(knViewWidth) * knViewHeight * 4);
        EXPECT_TRUE(context.ReadPixels(knViewWidth, knViewHeight, aRgba.data()));
        return aRgba;
    }

    static SViewPixel At(const std::vector<std::uint8_t>& aRgba, int x, int y)
    {
        const std::uint8_t* p = &aRgba[(std::size_t(y) * knViewWidth + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    static int CountTree(const std::vector<std::uint8_t>& aRgba, const std::vector<std::uint8_t>& aEmpty,
                         const C3dDisplaySystem::SViewRect& rect)
    {
        int n = 0;
        for (int y = rect.m_nY; y < rect.m_nY + rect.m_nHeight; ++y)
            for (int x = rect.m_nX; x < rect.m_nX + rect.m_nWidth; ++x)
            {
                const SViewPixel a = At(aRgba, x, y);
                const SViewPixel b = At(aEmpty, x, y);
                n += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40 ? 1 : 0;
            }
        return n;
    }

    // The leaf generator with the most nodes.
    static CGenerator* MostLeaves(CTreeModel& model)
    {
        CGenerator* pLeaves = nullptr;
        for (CGenerator* pGenerator : model.GetComputeOrder())
            if (pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr &&
                pGenerator->GetTemplateNode()->IsLeafLike() &&
                (pLeaves == nullptr || pGenerator->GetNodeCount() > pLeaves->GetNodeCount()))
                pLeaves = pGenerator;
        return pLeaves;
    }

    // The trunk in one view, framed, drawn unselected and then selected: it stays selected, and
    // the caller puts back what bWasSelected says.
    static CGenerator* FrameTrunkPlainAndSelected(std::vector<std::uint8_t>& aPlain,
                                                 std::vector<std::uint8_t>& aSelected, bool& bWasSelected)
    {
        s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
        s_pDisplay->ZoomAll(true);
        CTreeModel& model = s_pTree->Model();
        CGenerator* pTrunk = FindTrunkLength(model).m_pTrunk;
        if (pTrunk == nullptr)
            return nullptr;
        bWasSelected = pTrunk->IsSelected();
        pTrunk->SetSelected(false);
        model.SetSelectionBuffersDirty();
        aPlain = DrawFrame();
        pTrunk->SetSelected(true);
        model.SetSelectionBuffersDirty();
        aSelected = DrawFrame();
        return pTrunk;
    }

    static SSampleTree* s_pTree;
    static CModelRenderer* s_pRenderer;
    static C3dDisplaySystem* s_pDisplay;
};

SSampleTree* C3dDisplaySystemSample::s_pTree = nullptr;
CModelRenderer* C3dDisplaySystemSample::s_pRenderer = nullptr;
C3dDisplaySystem* C3dDisplaySystemSample::s_pDisplay = nullptr;

// The window shows a tree with its wind fan; the fan, drawn in the view's corner, leaves the scene
// box to the plant, so that a clump of grass is framed as itself and not as a two-metre cube.
TEST(C3dDisplaySystemScene, ASmallPlantIsFramedByItsOwnBoxBesideTheWindFan)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Games/Meadow_grass.avp"));
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    ASSERT_NE(tree.Model().GetFan(), nullptr);
    C3dDisplaySystem display;
    display.AddObject(&tree.Model());
    display.AddObject(tree.Model().GetFan());
    SBox boxModel;
    tree.Model().GetBoundingBox(boxModel);
    ASSERT_TRUE(boxModel.IsValid());
    EXPECT_LT(boxModel.m_vecMax.z, 1.0f) << "not a small plant";
    const SBox boxScene = display.ComputeSceneBox();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(boxScene.m_vecMin[i], boxModel.m_vecMin[i]) << i;
        EXPECT_FLOAT_EQ(boxScene.m_vecMax[i], boxModel.m_vecMax[i]) << i;
    }
}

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
            const QString strPicture = TestPicturePath(QStringLiteral("four_views.png"));
            EXPECT_TRUE(QImage(aRgba.data(), knViewWidth, knViewHeight, knViewWidth * 4, QImage::Format_RGBA8888)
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
            {
                EXPECT_TRUE(At(aRgba, rect.m_nX + 1, rect.m_nY + rect.m_nHeight - 2).IsClear());
            }
        }
        // The splitter bars in their grey at the split lines.
        const int sx = int(knViewWidth * s_pDisplay->GetSplitX());
        const int sy = int(knViewHeight * s_pDisplay->GetSplitY());
        if (c.m_nLayout == C3dDisplaySystem::LO_FOUR || c.m_nLayout == C3dDisplaySystem::LO_TWO_VERTICAL)
        {
            EXPECT_EQ(At(aRgba, sx, 5).r, 128);
        }
        if (c.m_nLayout == C3dDisplaySystem::LO_FOUR || c.m_nLayout == C3dDisplaySystem::LO_TWO_HORIZONTAL)
        {
            EXPECT_EQ(At(aRgba, 5, sy).r, 128);
        }
    }
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
}

// Counts the bytes every buffer upload hands the driver while it lives, by standing in for
// GLEW's two upload entry points.
class CBufferUploadSpy
{
public:
    CBufferUploadSpy() : m_pData(__glewBufferData), m_pSubData(__glewBufferSubData)
    {
        s_nBytes = 0;
        s_pData = m_pData;
        s_pSubData = m_pSubData;
        __glewBufferData = &Data;
        __glewBufferSubData = &SubData;
    }
    ~CBufferUploadSpy()
    {
        __glewBufferData = m_pData;
        __glewBufferSubData = m_pSubData;
    }
    CBufferUploadSpy(const CBufferUploadSpy&) = delete;
    CBufferUploadSpy& operator=(const CBufferUploadSpy&) = delete;

    static long long Bytes() { return s_nBytes; }

private:
    static void GLAPIENTRY Data(GLenum eTarget, GLsizeiptr nSize, const void* pData, GLenum eUsage)
    {
        s_nBytes += nSize;
        s_pData(eTarget, nSize, pData, eUsage);
    }
    static void GLAPIENTRY SubData(GLenum eTarget, GLintptr nOffset, GLsizeiptr nSize, const void* pData)
    {
        s_nBytes += nSize;
        s_pSubData(eTarget, nOffset, nSize, pData);
    }

    PFNGLBUFFERDATAPROC m_pData;
    PFNGLBUFFERSUBDATAPROC m_pSubData;
    static inline long long s_nBytes = 0;
    static inline PFNGLBUFFERDATAPROC s_pData = nullptr;
    static inline PFNGLBUFFERSUBDATAPROC s_pSubData = nullptr;
};

// As the occlusion bake leaves them: every batch's vertices changed in place.
void MarkEveryBatchChanged(CTreeModel& model)
{
    std::vector<CTreeBuffer*> apBuffers;
    std::vector<std::int32_t> anMaterials;
    std::vector<bool> abLeaves;
    for (CGenerator* pGenerator : model.GetComputeOrder())
        pGenerator->GatherGeometry(apBuffers, anMaterials, abLeaves);
    for (CTreeBuffer* pBuffer : apBuffers)
        pBuffer->NoteVerticesChanged();
}

TEST_F(C3dDisplaySystemSample, FourViewsShareOneUploadOfEachChangedBatch)
{
    s_pDisplay->ZoomAll(true);
    DrawFrame();
    long long nOneView = 0;
    {
        CBufferUploadSpy spy;
        MarkEveryBatchChanged(s_pTree->Model());
        DrawFrame();
        nOneView = CBufferUploadSpy::Bytes();
    }
    EXPECT_GT(nOneView, 0) << "a changed batch was drawn without an upload";

    s_pDisplay->SetLayout(C3dDisplaySystem::LO_FOUR);
    s_pDisplay->ZoomAll(true);
    DrawFrame();
    {
        CBufferUploadSpy spy;
        MarkEveryBatchChanged(s_pTree->Model());
        DrawFrame();
        EXPECT_EQ(CBufferUploadSpy::Bytes(), nOneView);
    }
    {
        CBufferUploadSpy spy;
        DrawFrame();
        EXPECT_EQ(CBufferUploadSpy::Bytes(), 0);
    }
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
}

TEST_F(C3dDisplaySystemSample, GroundDiscUnderTheTreeAndTheFigureBesideIt)
{
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
    const std::vector<std::uint8_t> aRgba = DrawFrame();
    SBox box;
    s_pTree->Model().GetBoundingBox(box);
    const SCameraView& view = *s_pDisplay->GetActiveView();
    const float fSize = box.m_vecMax.z - box.m_vecMin.z;
    float fX = 0.0f;
    float fY = 0.0f;
    float fDepth = 0.0f;
    // Brown ground over the blue clear colour, a little in front of the trunk.
    ASSERT_TRUE(view.Project(SVector3(0.3f * fSize, -0.3f * fSize, 0.0f), fX, fY, fDepth));
    const SViewPixel ground = At(aRgba, int(fX), int(fY));
    EXPECT_GT(ground.r, ground.b) << ground.r << " " << ground.g << " " << ground.b;

    // A stroke point laid on the ground there; with nobody to take the stroke the release drops it.
    s_pDisplay->AddStrokePoint(int(fX), int(fY));
    ASSERT_EQ(s_pDisplay->GetStrokePoints().size(), 1u);
    EXPECT_NEAR(s_pDisplay->GetStrokePoints().front().z, 0.0f, 1e-3f * fSize);
    EXPECT_NEAR(s_pDisplay->GetStrokePoints().front().x, 0.3f * fSize, 0.02f * fSize);
    ZelMouseState mouse;
    mouse.SetPosition(fX, fY);
    mouse.SetButton(ZelMouseState::kRight);
    s_pDisplay->MouseUp(mouse);
    EXPECT_TRUE(s_pDisplay->GetStrokePoints().empty());

    // The figure stands right of the tree: its middle changes when the ruler is switched off.
    const float fRight = box.m_vecMax.x + s_pDisplay->GetActiveGrid()->GetGridDensity() * 0.075f * 2.0f;
    const float fHeight = 6.0f / 0.945f;
    ASSERT_TRUE(view.Project(SVector3(fRight + 0.2f * fHeight, 0.0f, 0.5f * fHeight), fX, fY, fDepth));
    s_pDisplay->m_bShowScaleRuler = false;
    const std::vector<std::uint8_t> aWithout = DrawFrame();
    s_pDisplay->m_bShowScaleRuler = true;
    const SViewPixel with = At(aRgba, int(fX), int(fY));
    const SViewPixel without = At(aWithout, int(fX), int(fY));
    EXPECT_GT(std::abs(with.r - without.r) + std::abs(with.g - without.g) + std::abs(with.b - without.b), 30);

    // An annotation segment across the trunk draws in its colour over everything, while the
    // model's switch is on.
    SCollisionRecord record;
    record.m_vecOrigin = SVector3(-0.1f * fSize, 0.0f, 0.5f * fSize);
    record.m_vecVector = SVector3(0.2f * fSize, 0.0f, 0.0f);
    record.m_afLineColor = {1.0f, 0.0f, 1.0f, 1.0f};
    record.m_fLineWidth = 4.0f;
    s_pTree->Model().AddCollisionRecord(record);
    ASSERT_TRUE(view.Project(SVector3(0.05f * fSize, 0.0f, 0.5f * fSize), fX, fY, fDepth));
    const SViewPixel plain = At(aRgba, int(fX), int(fY));
    EXPECT_FALSE(plain.r == 255 && plain.g == 0 && plain.b == 255);
    s_pTree->Model().SetCollisionRecordsShown(true);
    const SViewPixel annotated = At(DrawFrame(), int(fX), int(fY));
    s_pTree->Model().SetCollisionRecordsShown(false);
    EXPECT_EQ(annotated.r, 255);
    EXPECT_EQ(annotated.g, 0);
    EXPECT_EQ(annotated.b, 255);
}

TEST_F(C3dDisplaySystemSample, AClickPicksTheNodeUnderThePixelAndNothingElsewhere)
{
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
    DrawFrame();
    SBox box;
    s_pTree->Model().GetBoundingBox(box);
    float fX = 0.0f;
    float fY = 0.0f;
    float fDepth = 0.0f;
    ASSERT_TRUE(s_pDisplay->GetActiveView()->Project(
        SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z)), fX, fY, fDepth));

    auto Click = [](float x, float y) {
        ZelMouseState mouse;
        mouse.SetPosition(x, y);
        mouse.SetButton(ZelMouseState::kLeft);
        s_pDisplay->MouseDown(mouse);
        s_pDisplay->RequestPick(C3dDisplaySystem::PICK_CLICK);
        DrawFrame();
        s_pDisplay->MouseUp(mouse);
        s_pDisplay->RequestPick(C3dDisplaySystem::PICK_NONE);
        return s_pDisplay->GetPickedObject();
    };
    // The trunk's foot, the sky, and pixels outside the window.
    ZelDisplayObject* pPicked = Click(fX, fY);
    auto* pNode = dynamic_cast<CNode*>(pPicked);
    ASSERT_NE(pNode, nullptr);
    ASSERT_NE(pNode->GetGenerator(), nullptr);
    EXPECT_EQ(pNode->GetGenerator()->GetName(), QStringLiteral("Trunk"));
    EXPECT_GT(s_pDisplay->GetPickedDepth(), 0.0f);
    EXPECT_LT(s_pDisplay->GetPickedDepth(), 1.0f);
    EXPECT_TRUE(s_pDisplay->HasPickPoint());
    EXPECT_EQ(s_pDisplay->GetPickRequest(), C3dDisplaySystem::PICK_NONE);

    // A node that goes is dropped from every pick target at once.
    s_pDisplay->ObjectDeleted(pNode);
    EXPECT_EQ(s_pDisplay->GetPickedObject(), nullptr);
    EXPECT_EQ(s_pDisplay->GetPickedNode(), nullptr);
    pNode->SetSelected(false);

    for (const auto& [x, y] : {std::pair{2.0f, knViewHeight - 3.0f}, std::pair{-5.0f, 10.0f},
                               std::pair{knViewWidth + 5.0f, 10.0f}})
    {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(Click(x, y), nullptr);
        EXPECT_FALSE(s_pDisplay->HasPickPoint());
    }

    // In the upper-right view of four, away from the window's origin: the same node, and the pick
    // point on the trunk.
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_FOUR);
    s_pDisplay->ZoomAll(true);
    DrawFrame();
    ASSERT_TRUE(s_pDisplay->GetView(C3dDisplaySystem::PT_UPPER_RIGHT)
                    ->Project(SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z)), fX,
                              fY, fDepth));
    EXPECT_NE(dynamic_cast<CNode*>(Click(fX, fY)), nullptr);
    ASSERT_TRUE(s_pDisplay->HasPickPoint());
    const float fSize = box.m_vecMax.z - box.m_vecMin.z;
    EXPECT_NEAR(s_pDisplay->GetPickPoint().x, 0.0f, 0.05f * fSize);
    EXPECT_NEAR(s_pDisplay->GetPickPoint().z, box.m_vecMin.z + 0.08f * fSize, 0.05f * fSize);
    if (auto* pLast = s_pDisplay->GetPickedObject())
        pLast->SetSelected(false);
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);

    // The pick framebuffer follows the window: after growing it, the trunk is picked at its new place.
    s_pDisplay->SetWindowSize(knViewWidth + 100, knViewHeight + 50);
    DrawFrame();
    ASSERT_TRUE(s_pDisplay->GetActiveView()->Project(
        SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z)), fX, fY, fDepth));
    EXPECT_NE(dynamic_cast<CNode*>(Click(fX, fY)), nullptr);
    s_pDisplay->SetWindowSize(knViewWidth, knViewHeight);
    if (auto* pLast = s_pDisplay->GetPickedObject())
        pLast->SetSelected(false);
}

// A four-view window narrower than its splitters: clicks and hovers in the views left without
// pixels pick nothing and raise no OpenGL error, and those views keep no viewport of an earlier size.
TEST_F(C3dDisplaySystemSample, PicksInViewsWithoutPixelsFindNothing)
{
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_FOUR);
    s_pDisplay->CenterSplitters();
    const struct
    {
        int m_nWidth, m_nHeight;
        float x, y;
    } aCases[] = {
        {5, 5, 1.0f, 4.0f}, {5, 5, 4.0f, 1.0f}, {6, 40, 1.0f, 30.0f}, {6, 40, 5.0f, 3.0f}, {40, 6, 30.0f, 5.0f},
        {1, 1, 0.0f, 0.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.m_nWidth) + "x" + std::to_string(c.m_nHeight) + " at " + std::to_string(c.x) +
                     ", " + std::to_string(c.y));
        s_pDisplay->SetWindowSize(c.m_nWidth, c.m_nHeight);
        s_pTree->m_app.m_strText.clear();
        ZelMouseState mouse;
        mouse.SetPosition(c.x, c.y);
        mouse.SetButton(ZelMouseState::kLeft);
        s_pDisplay->MouseDown(mouse);
        s_pDisplay->RequestPick(C3dDisplaySystem::PICK_CLICK);
        DrawFrame();
        s_pDisplay->MouseUp(mouse);
        EXPECT_EQ(s_pDisplay->GetPickedObject(), nullptr);
        EXPECT_FALSE(s_pDisplay->HasPickPoint());
        EXPECT_EQ(s_pDisplay->GetPickRequest(), C3dDisplaySystem::PICK_NONE);

        s_pTree->Model().SetHoverObject(s_pTree->Model().GetStartNode());
        s_pDisplay->RequestPick(C3dDisplaySystem::PICK_HOVER_NODE);
        DrawFrame();
        EXPECT_EQ(s_pTree->Model().GetHoverObject(), nullptr);
        EXPECT_EQ(s_pDisplay->GetPickRequest(), C3dDisplaySystem::PICK_NONE);

        C3dDisplaySystem::SViewRect rect;
        ASSERT_TRUE(s_pDisplay->GetViewRect(s_pDisplay->GetActiveViewIndex(), rect));
        EXPECT_FALSE(rect.HasPixels());
        const SCameraView& view = *s_pDisplay->GetActiveView();
        EXPECT_EQ(view.m_anViewport[2] * view.m_anViewport[3], 0);
        EXPECT_EQ(s_pTree->m_app.m_strText.find("OpenGL error"), std::string::npos) << s_pTree->m_app.m_strText;
    }
    s_pDisplay->SetWindowSize(knViewWidth, knViewHeight);
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
}

TEST_F(C3dDisplaySystemSample, EnvironmentImagesAreScaledToPowersOfTwoAndBadFilesReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strImage = folder.filePath("sky.png");
    QImage sky(1000, 300, QImage::Format_RGB32);
    sky.fill(QColor(200, 220, 255));
    ASSERT_TRUE(sky.save(strImage));
    const QString strBad = folder.filePath("notes.png");
    {
        QFile file(strBad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    s_pDisplay->m_eBackgroundMode = 2;
    s_pDisplay->m_strEnvironmentRequest = strImage;
    const std::vector<std::uint8_t> aSky = DrawFrame();
    EXPECT_EQ(s_pDisplay->GetEnvironmentWidth(), 1024);
    EXPECT_EQ(s_pDisplay->GetEnvironmentHeight(), 512);
    // The model's background program shows the linearised picture in its own colour again.
    const SViewPixel corner = At(aSky, 3, knViewHeight - 4);
    EXPECT_NEAR(corner.r, 200, 6);
    EXPECT_NEAR(corner.g, 220, 6);
    EXPECT_NEAR(corner.b, 255, 6);

    s_pTree->m_app.m_strText.clear();
    s_pDisplay->m_strEnvironmentRequest = strBad;
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(s_pDisplay->GetEnvironmentWidth(), 1);
    const std::string& strText = s_pTree->m_app.m_strText;
    const std::size_t nFirst = strText.find("notes.png");
    EXPECT_NE(nFirst, std::string::npos) << strText;
    EXPECT_EQ(strText.find("notes.png", nFirst + 1), std::string::npos) << strText;
    s_pDisplay->m_eBackgroundMode = 0;
}

// Node tools that only answer which tool is chosen and which level range they show.
class C3dDisplaySystemToolChoice : public INodeManipulator
{
public:
    int GetTool() const override { return m_nTool; }
    bool GetRangeOverlayLevels(int& nFirst, int& nLast) const override
    {
        nFirst = 0;
        nLast = 99;
        return m_bRange;
    }
    int m_nTool = 0;
    bool m_bRange = false;
};

// Pixel i of an RGBA frame in the selection outline's yellow.
bool IsOutlineYellow(const std::vector<std::uint8_t>& aRgba, std::size_t i)
{
    return aRgba[4 * i] > 240 && aRgba[4 * i + 1] > 240 && aRgba[4 * i + 2] < 40;
}

int C3dDisplaySystemRangeColorCount(const std::vector<std::uint8_t>& aRgba)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
        n += std::abs(aRgba[i] - 246) <= 3 && std::abs(aRgba[i + 1] - 246) <= 3 && std::abs(aRgba[i + 2] - 238) <= 3;
    return n;
}

TEST_F(C3dDisplaySystemSample, TheTrimRangeIsOutlinedWhileSpaceIsHeld)
{
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
    C3dDisplaySystemToolChoice tools;
    s_pDisplay->SetNodeManipulator(&tools);
    const int nPlain = C3dDisplaySystemRangeColorCount(DrawFrame());
    tools.m_bRange = true;
    const int nReleased = C3dDisplaySystemRangeColorCount(DrawFrame());
    s_pTree->m_app.m_bSpaceDown = true;
    const int nHeld = C3dDisplaySystemRangeColorCount(DrawFrame());
    s_pTree->m_app.m_bSpaceDown = false;
    s_pDisplay->SetNodeManipulator(nullptr);
    EXPECT_EQ(nReleased, nPlain);
    EXPECT_GT(nHeld, nPlain + 200) << nPlain;
}

// The view's own drawing leaves its textures and material constants bound: the leaves' outlines
// still show, yellow while their generator is selected and white while it is hovered.
TEST_F(C3dDisplaySystemSample, SelectedAndHoveredLeavesAreOutlinedInTheView)
{
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
    CTreeModel& model = s_pTree->Model();
    CGenerator* pLeaves = MostLeaves(model);
    ASSERT_NE(pLeaves, nullptr);
    const std::vector<std::uint8_t> aPlain = DrawFrame();
    pLeaves->SetSelected(true);
    model.SetSelectionBuffersDirty();
    const std::vector<std::uint8_t> aSelected = DrawFrame();
    const QString strPicture = TestPicturePath(QStringLiteral("selected_leaves.png"));
    QImage(aSelected.data(), knViewWidth, knViewHeight, knViewWidth * 4, QImage::Format_RGBA8888)
        .mirrored()
        .save(strPicture);
    std::printf("Picture of the selected leaves: %s\n", qPrintable(strPicture));
    pLeaves->SetSelected(false);
    model.SetSelectionBuffersDirty();
    model.SetHoverObject(pLeaves);
    const std::vector<std::uint8_t> aHovered = DrawFrame();
    model.SetHoverObject(nullptr);
    const int nYellow = CountRgbaPixelsNear(aPlain, 255, 255, 0, 8);
    EXPECT_GT(CountRgbaPixelsNear(aSelected, 255, 255, 0, 8), nYellow + 200) << nYellow;
    const int nWhite = CountRgbaPixelsNear(aPlain, 255, 255, 255, 8);
    EXPECT_GT(CountRgbaPixelsNear(aHovered, 255, 255, 255, 8), nWhite + 200) << nWhite;
}

// The outline of a selection drawn from a mask filled on the processor shows what the driver's
// mask shows: the biggest leaf generator and the trunk, in one view and in four.
TEST_F(C3dDisplaySystemSample, AProcessorMaskOutlinesTheSelectionAsTheDriversMaskDoes)
{
    CTreeModel& model = s_pTree->Model();
    CGenerator* pLeaves = MostLeaves(model);
    CGenerator* pTrunk = FindTrunkLength(model).m_pTrunk;
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_NE(pTrunk, nullptr);
    const bool bWasSelected = pTrunk->IsSelected();
    pTrunk->SetSelected(false);
    for (const int nLayout : {int(C3dDisplaySystem::LO_SINGLE), int(C3dDisplaySystem::LO_FOUR)})
    {
        s_pDisplay->SetLayout(nLayout);
        s_pDisplay->ZoomAll(true);
        for (CGenerator* pSelected : {pLeaves, pTrunk})
        {
            SCOPED_TRACE(testing::Message() << "layout " << nLayout << ", " << pSelected->GetName().toStdString());
            pSelected->SetSelected(true);
            model.SetSelectionBuffersDirty();
            s_pRenderer->SetProcessorMasks(false);
            const std::vector<std::uint8_t> aDriver = DrawFrame();
            s_pRenderer->SetProcessorMasks(true);
            const std::uint64_t uBefore = s_pRenderer->GetProcessorMaskTriangleTotal();
            const std::vector<std::uint8_t> aProcessor = DrawFrame();
            EXPECT_GT(s_pRenderer->GetProcessorMaskTriangleTotal(), uBefore);
            pSelected->SetSelected(false);
            model.SetSelectionBuffersDirty();
            int nOutline = 0;
            int nDiffering = 0;
            for (std::size_t i = 0; i < aDriver.size() / 4; ++i)
            {
                nOutline += IsOutlineYellow(aDriver, i) ? 1 : 0;
                nDiffering += IsOutlineYellow(aDriver, i) != IsOutlineYellow(aProcessor, i) ? 1 : 0;
            }
            EXPECT_GT(nOutline, 100);
            // Depths rounded another way may decide a pixel where the scene is as near.
            EXPECT_LE(nDiffering, nOutline / 100 + 2) << nOutline;
        }
    }
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
    pTrunk->SetSelected(bWasSelected);
    model.SetSelectionBuffersDirty();
}

// The "Wireframe" selection style lays the selection's lines, darkened, over it, and keeps the
// yellow outline around it.
TEST_F(C3dDisplaySystemSample, TheWireframeSelectionStyleDarkensTheSelectionsLinesAndKeepsItsOutline)
{
    CTreeModel& model = s_pTree->Model();
    const std::int32_t nStyle = CTreeModel::GetGlobalDisplayMode();
    model.SetGlobalDisplayMode(0);
    std::vector<std::uint8_t> aPlain;
    std::vector<std::uint8_t> aOutline;
    bool bWasSelected = false;
    CGenerator* pTrunk = FrameTrunkPlainAndSelected(aPlain, aOutline, bWasSelected);
    ASSERT_NE(pTrunk, nullptr);
    model.SetGlobalDisplayMode(1);
    const std::vector<std::uint8_t> aWire = DrawFrame();
    model.SetGlobalDisplayMode(nStyle);
    pTrunk->SetSelected(bWasSelected);
    model.SetSelectionBuffersDirty();

    const auto Sum = [](const std::vector<std::uint8_t>& aRgba, std::size_t i) {
        return int(aRgba[4 * i]) + aRgba[4 * i + 1] + aRgba[4 * i + 2];
    };
    int nYellow = 0;
    int nWireYellow = 0;
    int nDarkened = 0;
    int nLighter = 0;
    for (std::size_t i = 0; i < aPlain.size() / 4; ++i)
    {
        nYellow += IsOutlineYellow(aOutline, i) ? 1 : 0;
        nWireYellow += IsOutlineYellow(aWire, i) ? 1 : 0;
        // Only where the outline left the picture as it was: the trunk itself.
        if (IsOutlineYellow(aOutline, i) || Sum(aOutline, i) != Sum(aPlain, i))
            continue;
        nDarkened += Sum(aWire, i) < Sum(aPlain, i) - 30 ? 1 : 0;
        nLighter += Sum(aWire, i) > Sum(aPlain, i) + 30 ? 1 : 0;
    }
    EXPECT_GT(nYellow, 200);
    EXPECT_GE(nWireYellow, nYellow * 9 / 10) << nYellow;
    EXPECT_GT(nDarkened, 200) << nYellow;
    EXPECT_LE(nLighter, nDarkened / 50) << nDarkened;
}

// The highlighting toggle takes the selection's outline out of the view and brings it back.
TEST_F(C3dDisplaySystemSample, TheHighlightingToggleTakesTheOutlineOutOfTheView)
{
    CTreeModel& model = s_pTree->Model();
    const auto Yellow = [](const std::vector<std::uint8_t>& aRgba) {
        int n = 0;
        for (std::size_t i = 0; i < aRgba.size() / 4; ++i)
            n += IsOutlineYellow(aRgba, i) ? 1 : 0;
        return n;
    };
    std::vector<std::uint8_t> aPlain;
    std::vector<std::uint8_t> aOutlined;
    bool bWasSelected = false;
    CGenerator* pTrunk = FrameTrunkPlainAndSelected(aPlain, aOutlined, bWasSelected);
    ASSERT_NE(pTrunk, nullptr);
    const int nPlain = Yellow(aPlain);
    const int nOutlined = Yellow(aOutlined);
    model.ToggleSelectionHighlighting();
    const int nHidden = Yellow(DrawFrame());
    model.ToggleSelectionHighlighting();
    const int nShown = Yellow(DrawFrame());
    pTrunk->SetSelected(bWasSelected);
    model.SetSelectionBuffersDirty();
    EXPECT_GT(nOutlined, nPlain + 200) << nPlain;
    EXPECT_EQ(nHidden, nPlain);
    EXPECT_EQ(nShown, nOutlined);
}

// The selected trunk alone: yellow only just outside its silhouette, all around it. With the
// crown shown, the outline's parts that the crown's nearer leaves cover stay hidden, and the
// parts in the open stay yellow.
TEST_F(C3dDisplaySystemSample, ASelectedGeneratorIsOutlinedAroundItsSilhouetteBehindNearerGeometry)
{
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
    CTreeModel& model = s_pTree->Model();
    CGenerator* pTrunk = FindTrunkLength(model).m_pTrunk;
    ASSERT_NE(pTrunk, nullptr);
    std::vector<CGenerator*> apShown;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator != nullptr && pGenerator != pTrunk && !pGenerator->IsHiddenOrIsolated())
            apShown.push_back(pGenerator);
    const auto ShowOthers = [&](bool bShown) {
        for (CGenerator* pGenerator : apShown)
            pGenerator->SetHidden(!bShown);
    };
    // The frame and its depth, bottom row first.
    const auto DrawWithDepth = [&](std::vector<float>& afDepth) {
        std::vector<std::uint8_t> aRgba = DrawFrame();
        afDepth.assign(std::size_t(knViewWidth) * knViewHeight, 1.0f);
        glReadPixels(0, 0, knViewWidth, knViewHeight, GL_DEPTH_COMPONENT, GL_FLOAT, afDepth.data());
        return aRgba;
    };
    // Yellow that the selection brought.
    const auto IsOutline = [](const std::vector<std::uint8_t>& aSelected, const std::vector<std::uint8_t>& aPlain,
                              std::size_t i) {
        return IsOutlineYellow(aSelected, i) && !IsOutlineYellow(aPlain, i);
    };
    const auto Select = [&](bool bSelected) {
        pTrunk->SetSelected(bSelected);
        model.SetSelectionBuffersDirty();
    };

    // A click of an earlier case may have selected it.
    const bool bWasSelected = pTrunk->IsSelected();
    Select(false);
    ShowOthers(false);
    pTrunk->SetHidden(true);
    std::vector<float> afEmptyDepth;
    DrawWithDepth(afEmptyDepth);
    pTrunk->SetHidden(false);
    std::vector<float> afAloneDepth;
    const std::vector<std::uint8_t> aAlone = DrawWithDepth(afAloneDepth);
    Select(true);
    std::vector<float> afUnused;
    const std::vector<std::uint8_t> aAloneSelected = DrawWithDepth(afUnused);
    ShowOthers(true);
    std::vector<float> afSceneDepth;
    Select(false);
    const std::vector<std::uint8_t> aScene = DrawWithDepth(afSceneDepth);
    Select(true);
    const std::vector<std::uint8_t> aSceneSelected = DrawWithDepth(afUnused);
    Select(bWasSelected);

    const std::size_t nPixels = std::size_t(knViewWidth) * knViewHeight;
    // The trunk's silhouette: where it changed the empty frame's depth.
    std::vector<bool> abTrunk(nPixels);
    for (std::size_t i = 0; i < nPixels; ++i)
        abTrunk[i] = afAloneDepth[i] < afEmptyDepth[i];
    // The trunk's nearest depth within three pixels, 1 where it is farther off.
    std::vector<float> afNearTrunk(nPixels, 1.0f);
    for (int y = 0; y < knViewHeight; ++y)
        for (int x = 0; x < knViewWidth; ++x)
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                {
                    const int u = x + dx;
                    const int v = y + dy;
                    if (u < 0 || v < 0 || u >= knViewWidth || v >= knViewHeight)
                        continue;
                    const std::size_t j = std::size_t(v) * knViewWidth + std::size_t(u);
                    float& fNear = afNearTrunk[std::size_t(y) * knViewWidth + std::size_t(x)];
                    if (abTrunk[j])
                        fNear = std::min(fNear, afAloneDepth[j]);
                }
    int nSilhouette = 0;
    int nOutline = 0;
    int nInside = 0;
    int nAstray = 0;
    int nCovered = 0;
    int nCoveredYellow = 0;
    int nOpen = 0;
    int nOpenYellow = 0;
    for (std::size_t i = 0; i < nPixels; ++i)
    {
        nSilhouette += abTrunk[i] ? 1 : 0;
        if (!IsOutline(aAloneSelected, aAlone, i))
            continue;
        ++nOutline;
        nInside += abTrunk[i] ? 1 : 0;
        nAstray += afNearTrunk[i] < 1.0f ? 0 : 1;
        if (abTrunk[i] || afNearTrunk[i] >= 1.0f)
            continue;
        // Something of the crown nearer than the trunk beside it, or nothing new in front.
        if (afSceneDepth[i] < afNearTrunk[i] - 1.0e-5f)
        {
            ++nCovered;
            nCoveredYellow += IsOutline(aSceneSelected, aScene, i) ? 1 : 0;
        }
        else if (afSceneDepth[i] >= afAloneDepth[i] - 1.0e-6f)
        {
            ++nOpen;
            nOpenYellow += IsOutline(aSceneSelected, aScene, i) ? 1 : 0;
        }
    }
    ASSERT_GT(nSilhouette, 200);
    EXPECT_EQ(nInside, 0);
    // The trunk's foot below the ground has no silhouette of its own.
    EXPECT_LE(nAstray, nOutline / 100);
    // Two pixels wide along both sides of the trunk at least.
    EXPECT_GT(nOutline, 2 * nSilhouette / 40) << nSilhouette;
    EXPECT_GT(nCovered, 50) << nOutline;
    EXPECT_LE(nCoveredYellow, nCovered / 50) << nCovered;
    EXPECT_GT(nOpen, 50) << nOutline;
    EXPECT_GE(nOpenYellow, nOpen * 9 / 10) << nOpen;
}

// Runs last: it click-places a child on the shared tree's trunk.
TEST_F(C3dDisplaySystemSample, NodeToolPressesStrokeAndClickPlaceOnTheTrunk)
{
    s_pDisplay->SetLayout(C3dDisplaySystem::LO_SINGLE);
    s_pDisplay->ZoomAll(true);
    DrawFrame();
    SBox box;
    s_pTree->Model().GetBoundingBox(box);
    const float fSize = box.m_vecMax.z - box.m_vecMin.z;
    const float fFootZ = box.m_vecMin.z + 0.08f * fSize;
    float fX = 0.0f;
    float fY = 0.0f;
    float fDepth = 0.0f;
    ASSERT_TRUE(s_pDisplay->GetActiveView()->Project(SVector3(0.0f, 0.0f, fFootZ), fX, fY, fDepth));
    C3dDisplaySystemToolChoice tools;
    s_pDisplay->SetNodeManipulator(&tools);
    ZelMouseState mouse;
    mouse.SetButton(ZelMouseState::kLeft);
    auto Press = [&](float x, float y) {
        mouse.SetPosition(x, y);
        s_pDisplay->MouseDown(mouse);
        s_pDisplay->RequestPick(C3dDisplaySystem::PICK_PRESS_TOOL);
        DrawFrame();
    };

    // Drawing on the trunk starts the stroke on the trunk's axis under the pointer.
    Press(fX, fY);
    ASSERT_TRUE(s_pDisplay->IsFreehandActive());
    ASSERT_EQ(s_pDisplay->GetStrokePoints().size(), 1u);
    EXPECT_NEAR(s_pDisplay->GetStrokePoints().front().x, 0.0f, 0.03f * fSize);
    EXPECT_NEAR(s_pDisplay->GetStrokePoints().front().z, fFootZ, 0.03f * fSize);
    s_pDisplay->MouseUp(mouse);
    EXPECT_FALSE(s_pDisplay->IsFreehandActive());

    // Click placing on a mesh node where the ray misses its mesh leaves no undo step behind.
    tools.m_nTool = 4;
    CNode* pMeshNode = nullptr;
    for (CGenerator* pGenerator : s_pTree->Model().GetGenerators())
        for (CNode* pNode : pGenerator->GetNodes())
            if (pMeshNode == nullptr && pNode != nullptr && pNode->ClickPlacesOnMesh() && pNode->AcceptsNodeTools() &&
                !pNode->IsStartNode())
                pMeshNode = pNode;
    ASSERT_NE(pMeshNode, nullptr);
    mouse.SetPosition(2.0f, knViewHeight - 3.0f);
    s_pDisplay->MouseDown(mouse);
    const std::size_t nUndoBefore = s_pTree->m_app.m_astrUndo.size();
    s_pDisplay->ClickPlaceOnNode(pMeshNode);
    EXPECT_EQ(s_pTree->m_app.m_astrUndo.size(), nUndoBefore);
    s_pDisplay->MouseUp(mouse);

    // On the trunk a child is placed low on the trunk, with one "Click place" step.
    CNode* pTrunk = nullptr;
    for (CGenerator* pGenerator : s_pTree->Model().GetGenerators())
        if (pGenerator->GetName() == QStringLiteral("Trunk") && !pGenerator->GetNodes().empty())
            pTrunk = pGenerator->GetNodes().front();
    ASSERT_NE(pTrunk, nullptr);
    const std::size_t nSpots = pTrunk->GetFreehandData() != nullptr ? pTrunk->GetFreehandData()->m_aSpots.size() : 0;
    Press(fX, fY);
    s_pDisplay->MouseUp(mouse);
    ASSERT_NE(pTrunk->GetFreehandData(), nullptr);
    ASSERT_EQ(pTrunk->GetFreehandData()->m_aSpots.size(), nSpots + 1);
    EXPECT_GE(pTrunk->GetFreehandData()->m_aSpots.back().m_fPosition, 0.0f);
    EXPECT_LT(pTrunk->GetFreehandData()->m_aSpots.back().m_fPosition, 0.25f);
    const std::vector<QString>& astrUndo = s_pTree->m_app.m_astrUndo;
    ASSERT_GT(astrUndo.size(), nUndoBefore);
    EXPECT_EQ(astrUndo[nUndoBefore], QStringLiteral("Click place"));
    EXPECT_EQ(std::count(astrUndo.begin() + std::ptrdiff_t(nUndoBefore), astrUndo.end(), QStringLiteral("Click place")), 1);
    s_pDisplay->SetNodeManipulator(nullptr);
}

} // namespace
