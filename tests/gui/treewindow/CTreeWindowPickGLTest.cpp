#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/SCameraView.h"
#include "framework/ZelDisplayObject.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/properties/CPropertyBar.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "render/C3dDisplaySystem.h"
#include "render/SOverlayLabel.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CGeoCapture.h"
#include "scene/helpers/CSceneCamera.h"
#include "tests/support/NextMenu.h"
#include "tests/support/OutlineYellowPixels.h"
#include "tests/support/PointerOverPoint.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <QPoint>
#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
bool Differs(QRgb a, QRgb b, int nBy)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > nBy;
}

// Of the pixels where the settled frame shows something other than the background (the tree, its
// ground and shadow, the overlays), how many still do in the picture.
double ShownShare(const QImage& settled, const QImage& image, QRgb background)
{
    if (image.size() != settled.size())
        return 0.0;
    int nScene = 0;
    int nShown = 0;
    for (int y = 0; y < settled.height(); ++y)
        for (int x = 0; x < settled.width(); ++x)
        {
            if (!Differs(settled.pixel(x, y), background, 30))
                continue;
            ++nScene;
            nShown += Differs(image.pixel(x, y), background, 30) ? 1 : 0;
        }
    return nScene > 0 ? double(nShown) / double(nScene) : 0.0;
}

// The share of pixels that differ clearly between two pictures of the same view, the status line
// at the bottom (its draw time changes from frame to frame) left out.
double ChangedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    const int nHeight = a.height() * 9 / 10;
    int nChanged = 0;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < a.width(); ++x)
            nChanged += Differs(a.pixel(x, y), b.pixel(x, y), 30) ? 1 : 0;
    return double(nChanged) / double(a.width() * nHeight);
}

// A leaf pixel near the middle of the view: where a click lands on the crown.
QPoint LeafNearMiddle(const QImage& image)
{
    const QPoint middle(image.width() / 2, image.height() / 2);
    QPoint best(-1, -1);
    int nBest = 1 << 30;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            if (qGreen(pixel) < qRed(pixel) || qGreen(pixel) <= qBlue(pixel) + 20)
                continue;
            const int nDistance = (x - middle.x()) * (x - middle.x()) + (y - middle.y()) * (y - middle.y());
            if (nDistance < nBest)
            {
                nBest = nDistance;
                best = QPoint(x, y);
            }
        }
    return best;
}

// A point of open sky in the upper right, clear of the tree, the captions and the indicators in the
// corner.
QPoint SkyPoint(const QImage& image, QRgb background)
{
    constexpr int knMargin = 6;
    for (int y = 40; y < image.height() / 2; y += 4)
        for (int x = image.width() - 150; x > image.width() / 2; x -= 4)
        {
            bool bOpen = true;
            for (int dy = -knMargin; dy <= knMargin && bOpen; ++dy)
                for (int dx = -knMargin; dx <= knMargin && bOpen; ++dx)
                    bOpen = !Differs(image.pixel(x + dx, y + dy), background, 12);
            if (bOpen)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

std::vector<CGenerator*> SelectedGenerators(CTreeModel& model)
{
    std::vector<CGenerator*> apSelected;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator != nullptr && pGenerator->IsSelected())
            apSelected.push_back(pGenerator);
    }
    return apSelected;
}

// The running program with one installed sample open, computed, its occlusion done and drawn.
class CTreeWindowPickGL : public ::testing::Test
{
protected:
    void Open(const char* pSample)
    {
        CTreeSubWindow* pSubWindow = ShowSampleWindow(m_pWindow, pSample, QSize(1200, 1000));
        ASSERT_NE(pSubWindow, nullptr);
        m_pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
        m_pTree = &pSubWindow->GetTreeWindow();
        ASSERT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pWidget));
        m_pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
        m_settled = SettledFrame(m_pWidget);
        ASSERT_FALSE(m_settled.isNull());
        float afClear[4] = {};
        m_pTree->GetClearColor(afClear);
        m_background = qRgb(int(afClear[0] * 255.0f + 0.5f), int(afClear[1] * 255.0f + 0.5f),
                            int(afClear[2] * 255.0f + 0.5f));
        m_crown = LeafNearMiddle(m_settled);
        ASSERT_GE(m_crown.x(), 0) << "no leaf in the view";
        m_sky = SkyPoint(m_settled, m_background);
        ASSERT_GE(m_sky.x(), 0) << "no sky in the view";
        ASSERT_TRUE(SelectedGenerators(Model()).empty());
        m_uComputes = Model().GetComputeCount();
    }

    CTreeModel& Model() { return m_pTree->GetModel(); }

    // Of the pixels where the settled frame shows the scene, the share the viewport shows now.
    double Shown() { return ShownShare(m_settled, m_pWidget->grabFramebuffer(), m_background); }

    // A click on the crown selects one generator, which the property bar then shows; nothing
    // recomputes and no occlusion starts.
    void ExpectClickSelectsTheCrown()
    {
        QTest::mouseMove(m_pWidget, m_crown);
        QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, m_crown);
        EXPECT_GT(Shown(), 0.95) << "the frame of the click lost the tree";
        const std::vector<CGenerator*> apSelected = SelectedGenerators(Model());
        ASSERT_EQ(apSelected.size(), 1u);
        CPropertyBar* pBar = m_pWindow->GetPropertyBar();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                m_pWidget->grabFramebuffer();
                return pBar->GetObjects().size() == 1;
            },
            20000));
        EXPECT_EQ(pBar->GetObjects().front(), static_cast<ZelPropertyContainer*>(apSelected.front()));
        m_pWidget->grabFramebuffer();
        EXPECT_TRUE(IsTreeSettled(*m_pTree)) << "selecting asked for a compute or an occlusion";
        EXPECT_EQ(Model().GetComputeCount(), m_uComputes);
    }

    // A click on the sky deselects; the frame is the settled one again, shadow and occlusion as they
    // were.
    void ExpectClickOnTheSkyDeselects()
    {
        QTest::mouseMove(m_pWidget, m_sky);
        QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, m_sky);
        const QImage deselected = m_pWidget->grabFramebuffer();
        EXPECT_TRUE(SelectedGenerators(Model()).empty());
        EXPECT_TRUE(IsTreeSettled(*m_pTree));
        EXPECT_EQ(Model().GetComputeCount(), m_uComputes);
        EXPECT_LT(ChangedShare(m_settled, deselected), 0.002);
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CDisplaySystemWidget* m_pWidget = nullptr;
    CTreeWindow* m_pTree = nullptr;
    QImage m_settled;
    QRgb m_background = 0;
    QPoint m_crown;
    QPoint m_sky;
    std::uint32_t m_uComputes = 0;
};
} // namespace

// Pressing, clicking, dragging and hovering in the view of the running program: every picture the
// viewport shows meanwhile is a whole frame of the tree, though each press and click draws the scene
// once more into the offscreen pick buffer first (and the window's first press makes that buffer).
TEST_F(CTreeWindowPickGL, PressClickDragAndHoverOnTheTreeShowWholeFrames)
{
    Open("Games/Linden.avp");
    QTest::mouseMove(m_pWidget, m_crown);
    QTest::mousePress(m_pWidget, Qt::LeftButton, Qt::NoModifier, m_crown);
    const QImage pressed = m_pWidget->grabFramebuffer();
    EXPECT_GT(ShownShare(m_settled, pressed, m_background), 0.95) << "the frame of the press lost the tree";
    EXPECT_FALSE(Differs(pressed.pixel(m_sky), m_background, 30)) << "the press's frame took the pick pass's clear colour";
    // The window's first click selects as every later one does: it once selected nothing.
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::NoModifier, m_crown);
    EXPECT_GT(Shown(), 0.95);
    EXPECT_EQ(SelectedGenerators(Model()).size(), 1u);

    ExpectClickOnTheSkyDeselects();
    ExpectClickSelectsTheCrown();
    ExpectClickOnTheSkyDeselects();

    // Hovering over the crown, then a drag across it that orbits the view.
    QTest::mouseMove(m_pWidget, m_crown);
    EXPECT_LT(ChangedShare(m_settled, m_pWidget->grabFramebuffer()), 0.002);
    QTest::mousePress(m_pWidget, Qt::LeftButton, Qt::NoModifier, m_crown);
    EXPECT_GT(Shown(), 0.95);
    for (int i = 1; i <= 3; ++i)
    {
        QTest::mouseMove(m_pWidget, m_crown + QPoint(4 * i, 0));
        const QImage dragged = m_pWidget->grabFramebuffer();
        EXPECT_GT(ShownShare(m_settled, dragged, m_background), 0.8) << "drag step " << i;
        EXPECT_FALSE(Differs(dragged.pixel(m_sky), m_background, 30)) << "drag step " << i;
    }
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::NoModifier, m_crown + QPoint(12, 0));
    EXPECT_GT(Shown(), 0.8);
}

// The Oak's crown is a batch of leaves fed by a link, whose generator asks for a compute at every
// update of its own: a click that selects it only shows its properties.
TEST_F(CTreeWindowPickGL, SelectingTheOaksLeavesByAClickRecomputesNothing)
{
    Open("VFX/Oak.avp");
    ExpectClickSelectsTheCrown();
    ExpectClickOnTheSkyDeselects();
}

// In node editing a click on the crown selects the card under it: the view outlines that card
// alone, and a click on the sky takes the outline away again.
TEST_F(CTreeWindowPickGL, ANodeClickedInNodeEditingIsOutlined)
{
    Open("Games/Linden.avp");
    m_pWindow->EditNodes();
    const auto yellow = [this] {
        m_pWidget->grabFramebuffer();
        return CountOutlineYellowPixels(m_pWidget->grabFramebuffer());
    };
    const int nBefore = yellow();
    QTest::mouseMove(m_pWidget, m_crown);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, m_crown);
    // The click's pick runs in the next frame, the outline in the one after.
    const int nSelected = yellow();
    std::vector<ZelDisplayObject*> apNodes;
    Model().CollectSelectedNodes(Model().GetStartNode(), apNodes);
    ASSERT_EQ(apNodes.size(), 1u);
    EXPECT_TRUE(SelectedGenerators(Model()).empty());
    EXPECT_GT(nSelected, nBefore + 30) << "the selected node has no outline";
    // The polygon panel counts the selected node's triangles.
    QStringList astrLabels;
    m_pTree->BuildPolygonCountLabels(1.0f);
    for (const SOverlayLabel& label : m_pTree->GetOverlayLabels())
        astrLabels.append(label.m_strText);
    EXPECT_TRUE(astrLabels.contains(QStringLiteral("POLYGONS - SELECTED"))) << astrLabels.join(u'|').toStdString();
    EXPECT_TRUE(astrLabels.filter(QRegularExpression(QStringLiteral("^[1-9][0-9,]* tris$"))).size() > 0)
        << astrLabels.join(u'|').toStdString();

    QTest::mouseMove(m_pWidget, m_sky);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, m_sky);
    EXPECT_LE(yellow(), nBefore + 5);
    apNodes.clear();
    Model().CollectSelectedNodes(Model().GetStartNode(), apNodes);
    EXPECT_TRUE(apNodes.empty());
}

namespace
{
// The trunk of a sample: the first node of the lowest branch generator.
CNode* LowestBranchNode(CTreeModel& model)
{
    CNode* pTrunk = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (!pGenerator->GetNodes().empty() && pGenerator->GetNodes().front()->GetNodeTypeIndex() == NODE_TYPE_BRANCH &&
            (pTrunk == nullptr || pGenerator->GetLevel() < pTrunk->GetGenerator()->GetLevel()))
            pTrunk = pGenerator->GetNodes().front();
    return pTrunk;
}

// The running program with the bare tree open, computed and drawn.
class CTreeWindowBareTreeGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTreeSubWindow* pSubWindow = ShowSampleWindow(m_pWindow, "Learning/Bare_tree.avp", QSize(1200, 1000));
        ASSERT_NE(pSubWindow, nullptr);
        m_pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
        m_pTree = &pSubWindow->GetTreeWindow();
        ASSERT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pWidget));
        m_pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow.get()));
        SettledFrame(m_pWidget);
        m_pTrunk = LowestBranchNode(Model());
        ASSERT_NE(m_pTrunk, nullptr);
    }

    CTreeModel& Model() { return m_pTree->GetModel(); }
    C3dDisplaySystem& Display() { return m_pTree->GetDisplaySystem(); }

    // Where the active view shows the world point, in widget pixels.
    QPoint Shown(const SVector3& vecWorld)
    {
        QPoint point(-1000, -1000);
        EXPECT_TRUE(PointerOverPoint(Display(), *m_pWidget, vecWorld, 0, point));
        return point;
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CDisplaySystemWidget* m_pWidget = nullptr;
    CTreeWindow* m_pTree = nullptr;
    CNode* m_pTrunk = nullptr;
};
} // namespace

// A right-click beside the tree and "Add mesh helper" put the helper on the clicked ray, not at the
// origin; a force and a camera added afterwards go to the same point.
TEST_F(CTreeWindowBareTreeGL, ObjectsAddedAfterARightClickGoWhereItPointed)
{
    // Left of the tree, below the middle: far from where the origin shows.
    const QPoint beside(m_pWidget->width() * 3 / 10, m_pWidget->height() * 6 / 10);
    ASSERT_GT((Shown(SVector3(0.0f, 0.0f, 0.0f)) - beside).manhattanLength(), 100);
    QTest::mouseMove(m_pWidget, beside);
    QTest::mousePress(m_pWidget, Qt::RightButton, Qt::NoModifier, beside);
    ChooseFromNextMenu(QStringLiteral("Add mesh helper"));
    QTest::mouseRelease(m_pWidget, Qt::RightButton, Qt::NoModifier, beside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model().GetGeoCaptures().size() == 2; }, 5000));
    auto* pStart = dynamic_cast<CGeoCapture*>(Model().GetGeoCaptures().front());
    ASSERT_TRUE(pStart != nullptr && pStart->GetBuddy() != nullptr);
    const SVector3 vecMiddle = (pStart->GetTranslation() + pStart->GetBuddy()->GetTranslation()) * 0.5f;
    EXPECT_GT(vecMiddle.Length(), 0.1f) << "the helper was put at the origin";
    const QPoint shown = Shown(vecMiddle);
    EXPECT_LE((shown - beside).manhattanLength(), 3) << shown.x() << "," << shown.y();

    ZelDisplayObject* pForce = m_pTree->AddForceOfType(0);
    ASSERT_NE(pForce, nullptr);
    EXPECT_LT((pForce->GetTranslation() - vecMiddle).Length(), 1e-3f);
    ZelDisplayObject* pCamera = m_pTree->AddSceneCamera(0);
    ASSERT_NE(pCamera, nullptr);
    EXPECT_LT((pCamera->GetTranslation() - vecMiddle).Length(), 1e-3f);
}

// "Set point sequence..." and three clicks up the trunk capture three points inside the trunk at the
// clicked heights, each the centre of its cross-section, which also suggests a radius.
TEST_F(CTreeWindowBareTreeGL, MeshHelperPointsPickedOnTheTrunkLandInIt)
{
    auto* pStart = dynamic_cast<CGeoCapture*>(m_pTree->AddMeshHelper());
    ASSERT_NE(pStart, nullptr);
    pStart->OnPropertyAction(pStart->FindProperty(QStringLiteral("Spine Actions:Set point sequence...")));
    ASSERT_EQ(Display().GetPickRequester(), static_cast<CArborvaneBaseObject*>(pStart));
    ASSERT_EQ(pStart->GetSequence().size(), 2u);
    SettledFrame(m_pWidget);
    const SVector3 vecBase = m_pTrunk->GetStartPosition();
    const float afHeights[] = {0.1f, 0.2f, 0.3f};
    for (float fHeight : afHeights)
    {
        const QPoint trunk = Shown(vecBase + SVector3(0.0f, 0.0f, fHeight * m_pTrunk->GetLength()));
        QTest::mouseMove(m_pWidget, trunk);
        QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, trunk);
        SettledFrame(m_pWidget);
    }
    QTest::keyClick(m_pWidget, Qt::Key_Escape);
    EXPECT_EQ(Display().GetPickRequester(), nullptr);

    const std::vector<SVector3>& aSequence = pStart->GetSequence();
    ASSERT_EQ(aSequence.size(), 5u);
    EXPECT_GT(pStart->GetSuggestedRadius(), 0.0f);
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SVector3 vecTarget = vecBase + SVector3(0.0f, 0.0f, afHeights[i] * m_pTrunk->GetLength());
        const SVector3& vecPoint = aSequence[i + 1];
        EXPECT_LT((vecPoint - vecTarget).Length(), 0.05f * m_pTrunk->GetLength())
            << vecPoint.x << " " << vecPoint.y << " " << vecPoint.z;
    }
}

// The caption stays where it is drawn, at the top of the view, when a scene camera's letterboxed
// frame fills less of it: a click there still opens the menu that leads back to the perspective.
TEST_F(CTreeWindowBareTreeGL, TheCaptionOfASceneCameraViewStillOpensItsMenu)
{
    CSceneCamera* pCamera = m_pTree->AddSceneCamera(CSceneCamera::kPerspective);
    ASSERT_NE(pCamera, nullptr);
    SettledFrame(m_pWidget);
    const QPoint caption(20, 8);
    const auto chooseFromCaption = [&](const QString& strEntry, int nKind) {
        QTest::mouseMove(m_pWidget, caption);
        ChooseFromNextMenu(strEntry);
        QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::NoModifier, caption);
        return QTest::qWaitFor([&] { return Display().GetActiveProjection()->GetType() == nKind; }, 5000);
    };
    ASSERT_TRUE(chooseFromCaption(pCamera->GetName(), CProjection::kSceneCamera));
    EXPECT_EQ(Display().GetActiveProjection()->GetSceneCamera(), pCamera);
    SettledFrame(m_pWidget);
    const SCameraView& view = *Display().GetActiveView();
    ASSERT_LT(view.m_anViewport[1] + view.m_anViewport[3], m_pWidget->height() - 20) << "the frame is not letterboxed";
    EXPECT_TRUE(chooseFromCaption(QStringLiteral("Perspective"), CProjection::kPerspective));
}
