#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CArborvaneBaseObject.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "geometry/CAmbientOcclusion.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "mesh/CTreeBuffer.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "render/C3dDisplaySystem.h"
#include "render/CTransformManipulator.h"
#include "render/SShadowView.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"
#include "tests/support/NextModal.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TestPicturePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QOpenGLFramebufferObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Pixels that differ clearly from the colour.
int CountOther(const QImage& image, QRgb background)
{
    int nOther = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            const int nDifference = std::abs(qRed(pixel) - qRed(background)) +
                                    std::abs(qGreen(pixel) - qGreen(background)) +
                                    std::abs(qBlue(pixel) - qBlue(background));
            nOther += nDifference > 30 ? 1 : 0;
        }
    return nOther;
}

// Pixels clearly greener than blue and at least as green as red: the leaves, also under the light's
// warm default ambient.
int CountLeafGreen(const QImage& image)
{
    int nGreen = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            nGreen += qGreen(pixel) >= qRed(pixel) && qGreen(pixel) > qBlue(pixel) + 20 ? 1 : 0;
        }
    return nGreen;
}

} // namespace

TEST(CTreeWindowGL, OpenedSampleIsFramedInTheViewAndSettingsChangeItAtOnce)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString strSample =
        QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Games/Linden.avp");
    ASSERT_TRUE(window.OpenTree(strSample));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CDisplaySystemWidget* pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWidget));
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    // The measurements below want the view's full height: the ribbon hides as Ctrl+F1 hides it.
    pSubWindow->GetFrame()->GetRibbon()->hide();
    // The sample keeps its collision capsule hidden; the generation editor's toggle shows it.
    ASSERT_FALSE(tree.GetModel().GetCollisionObjects().empty());
    EXPECT_TRUE(tree.GetModel().GetCollisionObjects().front()->IsHidden());
    tree.GetModel().ToggleCollisionObjectVisibility();
    QCoreApplication::processEvents();

    // The background is the setting's colour; the ground and the height ruler, framed on the computed
    // tree, stand out from it.
    const QImage image = SettledFrame(pWidget);
    ASSERT_FALSE(image.isNull());
    const QRgb background = image.pixel(2, 2);
    float afClear[4] = {};
    tree.GetClearColor(afClear);
    EXPECT_NEAR(qRed(background), afClear[0] * 255.0f, 2.0f);
    EXPECT_NEAR(qBlue(background), afClear[2] * 255.0f, 2.0f);
    const int nTree = CountOther(image, background);
    EXPECT_GT(nTree, image.width() * image.height() / 100);
    // The tree itself, textured, and read back whole: the texture uploads before it must leave the
    // pixel-store state as they found it.
    EXPECT_GT(CountLeafGreen(image), image.width() * image.height() / 400);
    // The sample's collision capsule around the lower trunk shows in its magenta outline, and no
    // line of it comes out green.
    {
        int nStray = 0;
        int nOutline = 0;
        for (float z = 1.0f; z <= 3.5f; z += 0.05f)
        {
            float afAxis[3] = {};
            ASSERT_TRUE(tree.GetDisplaySystem().GetActiveView()->Project(SVector3(0.0f, 0.0f, z), afAxis[0], afAxis[1], afAxis[2]));
            const int nY = pWidget->height() - int(afAxis[1] + 0.5f);
            for (int nX = int(afAxis[0]) - 12; nX <= int(afAxis[0]) + 12; ++nX)
            {
                const QRgb pixel = image.pixel(nX, nY);
                nStray += qGreen(pixel) > qRed(pixel) + 60 && qGreen(pixel) > qBlue(pixel) + 60 ? 1 : 0;
                nOutline += qRed(pixel) > qGreen(pixel) + 50 && qBlue(pixel) > qGreen(pixel) + 50 ? 1 : 0;
            }
        }
        EXPECT_EQ(nStray, 0);
        EXPECT_GT(nOutline, 0);
    }

    // A computed tree's first frame asks for the light's ambient occlusion, rendered a few views per
    // turn of the event loop after it; Tools > Clear sets every vertex open again and Compute darkens
    // the crown.
    for (int nTurn = 0; nTurn < 1000 && tree.GetOcclusionProgress() >= 0.0f; ++nTurn)
        QCoreApplication::processEvents();
    EXPECT_LT(tree.GetOcclusionProgress(), 0.0f);
    const auto* pOcclusion = dynamic_cast<const CAmbientOcclusion*>(tree.GetModel().GetAmbientOcclusion());
    ASSERT_NE(pOcclusion, nullptr);
    EXPECT_FALSE(pOcclusion->GetVolume(1).IsEmpty());
    const auto leastOcclusion = [&tree]() {
        std::vector<CTreeBuffer*> apBuffers;
        std::vector<std::int32_t> anMaterials;
        std::vector<bool> abLeaves;
        for (const CGenerator* pGenerator : tree.GetModel().GetGenerators())
            pGenerator->GatherGeometry(apBuffers, anMaterials, abLeaves);
        float fLeast = 2.0f;
        for (const CTreeBuffer* pBuffer : apBuffers)
            for (const SMeshVertex& v : pBuffer->GetVertices())
                fLeast = std::min(fLeast, v.m_fPositionW);
        return fLeast;
    };
    window.ClearAmbientOcclusion();
    EXPECT_EQ(leastOcclusion(), 1.0f);
    // The command renders in steps too.
    window.ComputeAmbientOcclusion();
    // Its steps wait for the scene built on a worker: turns of the loop alone say nothing of when.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tree.IsOcclusionRunning(); }, 60000));
    EXPECT_LT(leastOcclusion(), 0.5f);

    // The first frame built the light's depth-shadow map.
    EXPECT_TRUE(tree.AreDepthShadowsAvailable());
    EXPECT_EQ(tree.GetShadowFramebuffer().GetSize(), tree.GetModel().GetLight()->GetShadowMapSize());

    // The overlay panels darken the background: the status panel at the bottom right, the polygon
    // counts at the top left.
    const auto darker = [&image, background](int nX, int nY) {
        const QRgb pixel = image.pixel(nX, nY);
        return qRed(pixel) + qGreen(pixel) + qBlue(pixel) + 90 < qRed(background) + qGreen(background) + qBlue(background);
    };
    EXPECT_TRUE(darker(image.width() - 6, image.height() - 11));
    EXPECT_TRUE(darker(7, 40));
    EXPECT_FALSE(darker(image.width() / 2, 3));

    // With wind on, its sliders stand at the right edge: the axis line crosses the slider's middle.
    CTreeModel& windModel = tree.GetModel();
    windModel.GetFan()->SetHidden(false);
    windModel.GetFan()->FindProperty(u"Settings:Enabled")->SetBool(true);
    windModel.GetFan()->Refresh();
    // Three levels of detail put the LOD slider at the left edge: its bands colour the bar.
    CGenerator* pTreeGenerator = windModel.GetTreeGenerator();
    pTreeGenerator->FindProperty(u"Level of Detail:Enabled")->SetBool(true);
    pTreeGenerator->FindProperty(u"Level of Detail:Count")->SetInt(3);
    pTreeGenerator->Refresh();
    // The recompute runs between turns of the event loop, as in the program.
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pWidget));
    const QImage windy = SettledFrame(pWidget);
    windy.save(TestPicturePath(QStringLiteral("tree_window_overlays.png")));
    const CTreeWindow::SWindOverlay& wind = tree.GetWindOverlay();
    ASSERT_TRUE(wind.m_bShown);
    const int nAxisX = int(wind.m_fAxis);
    const int nMiddleY = windy.height() - 1 - int(0.5f * (wind.m_fBottom + wind.m_fTop));
    int nMarked = 0;
    for (int x = nAxisX - 3; x <= nAxisX + 3; ++x)
        nMarked += windy.pixel(x, nMiddleY) != windy.pixel(nAxisX - 40, nMiddleY) ? 1 : 0;
    EXPECT_GT(nMarked, 0);
    const CTreeWindow::SLodSlider& lod = tree.GetLodSlider();
    ASSERT_TRUE(lod.m_bShown);
    const QRgb band = windy.pixel(12, windy.height() - 1 - int(0.5f * (lod.m_fBottom + lod.m_fTop)) - 3);
    EXPECT_GT(qBlue(band), qRed(band) + 20);
    EXPECT_NE(lod.m_rectHandle, COverlayPainter::kEmptyRect);
    pTreeGenerator->FindProperty(u"Level of Detail:Enabled")->SetBool(false);
    pTreeGenerator->Refresh();
    // The change recomputes the tree between turns of the event loop; the pictures below want it whole.
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pWidget));

    // With shadows on, the ground where the light throws the trunk's and crown's shadow is darker
    // than with them off.
    tree.SetShadowsEnabled(false);
    const QImage unshadowed = SettledFrame(pWidget);
    tree.SetShadowsEnabled(true);
    const QImage shadowed = SettledFrame(pWidget);
    shadowed.save(TestPicturePath(QStringLiteral("tree_window_shadows.png")));
    {
        SBox boxTree;
        windModel.GetBoundingBox(boxTree);
        ASSERT_TRUE(boxTree.IsValid());
        SMatrix4x4 matLight;
        windModel.GetLight()->GetMatrix(matLight);
        const SVector3 vecLight = SShadowView::LightDirection(matLight);
        ASSERT_LT(vecLight.z, -0.1f);
        const SCameraView& view = *tree.GetDisplaySystem().GetActiveView();
        SMatrix4x4 matViewProjection;
        view.m_matProjection.Multiply(matViewProjection, view.m_matView);
        const float fCentreX = 0.5f * (boxTree.m_vecMin.x + boxTree.m_vecMax.x);
        const float fCentreY = 0.5f * (boxTree.m_vecMin.y + boxTree.m_vecMax.y);
        const float fHeight = boxTree.m_vecMax.z - boxTree.m_vecMin.z;
        int nSamples = 0;
        int nDarker = 0;
        for (int i = 0; i < 12; ++i)
        {
            // Where the line of light through a point of the tree's axis meets the ground.
            const float fZ = fHeight * (0.1f + 0.05f * float(i));
            const SVector3 vecGround = SVector3(fCentreX, fCentreY, fZ) + vecLight * (fZ / -vecLight.z);
            const SVector3 vecClip = matViewProjection.TransformPoint(vecGround);
            const float fW = vecGround.x * matViewProjection(0, 3) + vecGround.y * matViewProjection(1, 3) +
                             vecGround.z * matViewProjection(2, 3) + matViewProjection(3, 3);
            const int nX = view.m_anViewport[0] + int((vecClip.x / fW * 0.5f + 0.5f) * float(view.m_anViewport[2]));
            const int nY = shadowed.height() - 1 -
                           (view.m_anViewport[1] + int((vecClip.y / fW * 0.5f + 0.5f) * float(view.m_anViewport[3])));
            if (!shadowed.rect().contains(nX, nY))
                continue;
            ++nSamples;
            const QRgb on = shadowed.pixel(nX, nY);
            const QRgb off = unshadowed.pixel(nX, nY);
            nDarker += qRed(on) + qGreen(on) + qBlue(on) + 6 < qRed(off) + qGreen(off) + qBlue(off) ? 1 : 0;
        }
        EXPECT_GE(nSamples, 8);
        EXPECT_GE(nDarker * 4, nSamples * 3) << nDarker << " of " << nSamples;
    }

    // A node pick waits with its prompt framed in orange; the next click on the tree hands the
    // node under the pointer to whoever asked.
    {
        struct SWindowPickRecorder : CArborvaneBaseObject
        {
            void OnNodePicked(CNode* pNode) override { m_pPicked = pNode; }
            QString GetPickPrompt(int /*nKind*/) override { return QStringLiteral("Pick a node"); }
            CNode* m_pPicked = nullptr;
        } recorder;
        // A point a little way up the trunk: the first branch node of the lowest level.
        CNode* pTrunk = nullptr;
        for (CGenerator* pGenerator : windModel.GetGenerators())
            if (!pGenerator->GetNodes().empty() && pGenerator->GetNodes().front()->GetNodeTypeIndex() == NODE_TYPE_BRANCH &&
                (pTrunk == nullptr || pGenerator->GetLevel() < pTrunk->GetGenerator()->GetLevel()))
                pTrunk = pGenerator->GetNodes().front();
        ASSERT_NE(pTrunk, nullptr);
        const SVector3 vecTrunk = pTrunk->GetStartPosition() + SVector3(0.0f, 0.0f, 0.1f * pTrunk->GetLength());
        float afTrunk[3] = {};
        ASSERT_TRUE(tree.GetDisplaySystem().GetActiveView()->Project(vecTrunk, afTrunk[0], afTrunk[1], afTrunk[2]));
        const QPoint trunk(int(afTrunk[0] + 0.5f), pWidget->height() - int(afTrunk[1] + 0.5f));
        tree.StartPicking(&recorder, 1);
        const QImage waiting = SettledFrame(pWidget);
        waiting.save(TestPicturePath(QStringLiteral("tree_window_pick.png")));
        int nOrange = 0;
        for (int x = 17; x <= 23; ++x)
        {
            const QRgb pixel = waiting.pixel(x, waiting.height() / 2);
            nOrange += qRed(pixel) > 200 && qGreen(pixel) > 80 && qGreen(pixel) < 180 && qBlue(pixel) < 80 ? 1 : 0;
        }
        EXPECT_GT(nOrange, 0);
        window.activateWindow();
        QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, trunk);
        SettledFrame(pWidget);
        EXPECT_EQ(recorder.m_pPicked, pTrunk);
        EXPECT_EQ(tree.GetDisplaySystem().GetPickRequester(), nullptr);
        tree.GetDisplaySystem().CancelClickPlacement();
    }

    // The light's sky, horizon and ground colours light the tree: all blue, the tree turns bluer.
    {
        ZelLight* pLight = windModel.GetLight();
        const auto blueness = [](const QImage& picture) {
            std::int64_t nBlue = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    nBlue += qBlue(picture.pixel(x, y)) - qRed(picture.pixel(x, y));
            return nBlue;
        };
        const std::int64_t nBefore = blueness(shadowed);
        std::array<qint32, 3> anColours{};
        const ZelLight::ELightProperty anKeys[3] = {ZelLight::LP_AMBIENT_SKY, ZelLight::LP_AMBIENT_HORIZON,
                                                    ZelLight::LP_AMBIENT_GROUND};
        for (int i = 0; i < 3; ++i)
        {
            anColours[size_t(i)] = qint32(pLight->GetLightProperty(anKeys[i])->GetRawValue());
            pLight->GetLightProperty(anKeys[i])->SetRawValue(qint32(0xffff0000u));
        }
        const QImage blue = SettledFrame(pWidget);
        EXPECT_GT(blueness(blue), nBefore + std::int64_t(blue.width()) * blue.height() / 50);
        for (int i = 0; i < 3; ++i)
            pLight->GetLightProperty(anKeys[i])->SetRawValue(anColours[size_t(i)]);
    }

    // A new background colour shows with the next frame.
    tree.FindProperty(u"Viewport:Background:Color")->SetRawValue(qint32(0xff204080u));
    tree.Refresh();
    const QImage recoloured = SettledFrame(pWidget);
    const QRgb corner = recoloured.pixel(2, 2);
    EXPECT_NEAR(qRed(corner), 0x80, 2);
    EXPECT_NEAR(qGreen(corner), 0x40, 2);
    EXPECT_NEAR(qBlue(corner), 0x20, 2);

    // Four views: the splitters cross the middle in the divider colour.
    tree.FindProperty(u"Viewport:Layout")->SetInt(1);
    tree.Refresh();
    EXPECT_EQ(tree.GetDisplaySystem().GetLayout(), 1);
    const QImage split = SettledFrame(pWidget);
    EXPECT_NE(split.pixel(split.width() / 2, split.height() / 4), corner);

    // An image render draws at its own size and background with nothing selected, then leaves the
    // window as it was: size, selection, background style, layout and overlays.
    tree.FindProperty(u"Viewport:Layout")->SetInt(0);
    tree.Refresh();
    CTreeModel& model = tree.GetModel();
    model.GetTreeGenerator()->SetSelected(true);
    int nWidth = 0;
    int nHeight = 0;
    tree.GetSize(nWidth, nHeight, false);
    const int nStyle = tree.FindProperty(u"Viewport:Background:Style")->GetInt();
    pWidget->makeCurrent();
    QOpenGLFramebufferObject target(320, 240, QOpenGLFramebufferObject::Depth);
    const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(tree.PrepareImageRender(320, 240, false, false, QString(), true, afRed, &target));
    const QImage rendered = target.toImage();
    EXPECT_EQ(rendered.size(), QSize(320, 240));
    // The height ruler and its figure are the viewport's: the render is the same without them.
    ASSERT_TRUE(tree.FindProperty(u"Viewport:Show height")->GetBool());
    tree.FindProperty(u"Viewport:Show height")->SetBool(false);
    tree.Refresh();
    ASSERT_TRUE(tree.PrepareImageRender(320, 240, false, false, QString(), true, afRed, &target));
    EXPECT_EQ(target.toImage(), rendered);
    tree.FindProperty(u"Viewport:Show height")->SetBool(true);
    tree.Refresh();
    EXPECT_GT(qRed(rendered.pixel(2, 2)), 200);
    EXPECT_LT(qGreen(rendered.pixel(2, 2)), 40);
    EXPECT_GT(CountLeafGreen(rendered), 320 * 240 / 400);
    // Without the ground and the overlays, the corner where the status panel sits is background red.
    EXPECT_GT(qRed(rendered.pixel(316, 236)), 200);
    int nWidthAfter = 0;
    int nHeightAfter = 0;
    tree.GetSize(nWidthAfter, nHeightAfter, false);
    EXPECT_EQ(nWidthAfter, nWidth);
    EXPECT_EQ(nHeightAfter, nHeight);
    EXPECT_TRUE(model.GetTreeGenerator()->IsSelected());
    EXPECT_EQ(tree.FindProperty(u"Viewport:Background:Style")->GetInt(), nStyle);
    EXPECT_FALSE(tree.AreOverlaysSuppressed());
    // The render's update step laid the drawn tree out in the lightmap.
    EXPECT_FALSE(tree.IsRenderingImage());
    EXPECT_FALSE(model.IsGeometryChanged());
    EXPECT_GT(model.GetLightmapLayoutResolution(), 0);
    EXPECT_FALSE(model.GetLightmapCornerUVs().empty());
    pWidget->doneCurrent();

    // A scene camera's view is single and hands the four views back.
    tree.FindProperty(u"Viewport:Layout")->SetInt(1);
    tree.Refresh();
    const int nActive = tree.GetDisplaySystem().GetActiveViewIndex();
    CSceneCamera* pCamera = model.CreateSceneCamera();
    CProjection* pLooking = tree.BeginSceneCameraView(pCamera);
    ASSERT_NE(pLooking, nullptr);
    EXPECT_EQ(pLooking->GetSceneCamera(), pCamera);
    EXPECT_EQ(tree.GetDisplaySystem().GetLayout(), 0);
    EXPECT_EQ(tree.GetDisplaySystem().GetActiveProjection(), pLooking);
    tree.EndSceneCameraView();
    EXPECT_EQ(tree.GetDisplaySystem().GetLayout(), 1);
    EXPECT_EQ(tree.GetDisplaySystem().GetActiveViewIndex(), nActive);
    EXPECT_EQ(tree.GetDisplaySystem().GetActiveProjection()->GetSceneCamera(), nullptr);

    // The translate gizmo on a new collision sphere: its blue Z arrow and red X arrow show.
    {
        tree.FindProperty(u"Viewport:Layout")->SetInt(0);
        ZelDisplayObject* pSphere = tree.AddCollisionObject(false);
        ASSERT_NE(pSphere, nullptr);
        tree.FindProperty(u"Manipulator:Mode")->SetInt(1);
        tree.FindProperty(u"Manipulator:Show text")->SetBool(true);
        tree.Refresh();
        tree.UpdateManipulator();
        const QImage gizmo = SettledFrame(pWidget);
        gizmo.save(TestPicturePath(QStringLiteral("tree_window_gizmo.png")));
        EXPECT_TRUE(tree.GetTransformGizmo()->HasTargets());
        int nRed = 0;
        int nBlue = 0;
        for (int y = 0; y < gizmo.height(); ++y)
            for (int x = 0; x < gizmo.width(); ++x)
            {
                const QRgb pixel = gizmo.pixel(x, y);
                // The background is a dark orange: the arrows stand apart from it by their hue.
                nRed += qRed(pixel) > qGreen(pixel) + 120 && qRed(pixel) > qBlue(pixel) + 120 ? 1 : 0;
                nBlue += qBlue(pixel) > qRed(pixel) + 60 && qBlue(pixel) > qGreen(pixel) + 60 ? 1 : 0;
            }
        EXPECT_GT(nRed, 10);
        EXPECT_GT(nBlue, 10);

        // A drag with the mouse along the X shaft moves the sphere along x alone, as one undo step.
        CTransformManipulator* pGizmo = tree.GetTransformGizmo();
        const SCameraView& view = *tree.GetDisplaySystem().GetActiveView();
        float afShaft[3] = {};
        const SVector3 vecShaft = pGizmo->GetCentre() + SVector3(0.6f * pGizmo->GetWorldSize(), 0.0f, 0.0f);
        ASSERT_TRUE(view.Project(vecShaft, afShaft[0], afShaft[1], afShaft[2]));
        tree.FinalizeUndoStep();
        const SVector3 vecBefore = pSphere->GetTranslation();
        const std::size_t nSteps = tree.GetUndoSteps().size();
        const QPoint press(int(afShaft[0] + 0.5f), pWidget->height() - int(afShaft[1] + 0.5f));
        // The viewport follows the pointer only in the active window; other test programs on the
        // same display may have taken it.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::mousePress(pWidget, Qt::LeftButton, Qt::NoModifier, press);
        EXPECT_TRUE(pGizmo->IsDragging());
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(pWidget, press + QPoint(10 * i, 0));
        // While held, the new position stands on a light box below the gizmo's centre.
        const QImage held = SettledFrame(pWidget);
        held.save(TestPicturePath(QStringLiteral("tree_window_gizmo_readout.png")));
        float afCentre[3] = {};
        ASSERT_TRUE(view.Project(pGizmo->GetCentre(), afCentre[0], afCentre[1], afCentre[2]));
        const int nReadoutRow = pWidget->height() - int(afCentre[1] - 25.0f + 0.5f);
        int nLighter = 0;
        for (int x = int(afCentre[0]) - 40; x <= int(afCentre[0]) + 40; ++x)
            if (held.rect().contains(x, nReadoutRow) && gizmo.rect().contains(x, nReadoutRow))
                nLighter += qGray(held.pixel(x, nReadoutRow)) > qGray(gizmo.pixel(x, nReadoutRow)) + 40 ? 1 : 0;
        EXPECT_GT(nLighter, 20);
        QTest::mouseRelease(pWidget, Qt::LeftButton, Qt::NoModifier, press + QPoint(40, 0));
        const SVector3 vecAfter = pSphere->GetTranslation();
        EXPECT_GT(std::abs(vecAfter.x - vecBefore.x), 0.01f);
        EXPECT_NEAR(vecAfter.y, vecBefore.y, 1e-3f);
        EXPECT_NEAR(vecAfter.z, vecBefore.z, 1e-3f);
        tree.FinalizeUndoStep();
        EXPECT_EQ(tree.GetUndoSteps().size(), nSteps + 1);

        // The rotate gizmo: the front halves of its rings about the view-facing tumble disc.
        tree.FindProperty(u"Manipulator:Mode")->SetInt(2);
        tree.Refresh();
        tree.UpdateManipulator();
        const QImage rings = SettledFrame(pWidget);
        rings.save(TestPicturePath(QStringLiteral("tree_window_gizmo_rings.png")));
        int nRingRed = 0;
        for (int y = 0; y < rings.height(); ++y)
            for (int x = 0; x < rings.width(); ++x)
            {
                const QRgb pixel = rings.pixel(x, y);
                nRingRed += qRed(pixel) > qGreen(pixel) + 120 && qRed(pixel) > qBlue(pixel) + 120 ? 1 : 0;
            }
        EXPECT_GT(nRingRed, 10);
        tree.FindProperty(u"Manipulator:Mode")->SetInt(0);
        tree.Refresh();
    }

    // The ribbon stands above the view with its buttons, and the context menu opens over the view;
    // the picture of both is kept for the developer.
    tree.FindProperty(u"Viewport:Layout")->SetInt(0);
    tree.Refresh();
    pSubWindow->GetFrame()->GetRibbon()->show();
    QCoreApplication::processEvents();
    QPushButton* pShow = tree.GetRibbonButton(CTreeWindow::RB_SHOW);
    ASSERT_TRUE(pShow->isVisible());
    EXPECT_LT(pShow->mapTo(&window, QPoint(0, 0)).y(), pWidget->mapTo(&window, QPoint(0, 0)).y());
    QMenu menu;
    tree.BuildContextMenu(&menu, false);
    menu.popup(pWidget->mapToGlobal(QPoint(pWidget->width() / 3, pWidget->height() / 3)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QImage screen = window.screen()->grabWindow(0).toImage();
    screen.save(TestPicturePath(QStringLiteral("tree_window_ribbon_menu.png")));
    const QPoint menuCorner = menu.geometry().topLeft() + QPoint(menu.width() / 2, 4);
    EXPECT_TRUE(screen.rect().contains(menuCorner));
    menu.close();
}

namespace
{
// The ribbon's groups and compress button lie inside the ribbon, none over another, in rows that
// the flow layout wraps; the count of rows they take.
int RibbonRows(QWidget* pRibbon, std::string& strFault)
{
    QLayout* pLayout = pRibbon->layout();
    std::vector<int> anTops;
    for (int i = 0; i < pLayout->count(); ++i)
    {
        const QRect rect = pLayout->itemAt(i)->geometry();
        if (!pRibbon->rect().contains(rect))
            strFault += " item " + std::to_string(i) + " outside the ribbon;";
        for (int j = 0; j < i; ++j)
            if (rect.intersects(pLayout->itemAt(j)->geometry()))
                strFault += " items " + std::to_string(j) + " and " + std::to_string(i) + " overlap;";
        if (std::find(anTops.begin(), anTops.end(), rect.top()) == anTops.end())
            anTops.push_back(rect.top());
    }
    return int(anTops.size());
}

// Pixels at the centre of an icon-only button that stand out from the button's background.
int RibbonIconContrastPixels(QPushButton* pButton)
{
    const QImage image = pButton->grab().toImage();
    const QColor background = pButton->palette().color(QPalette::Button);
    const QRect icon(QPoint(0, 0), pButton->iconSize());
    int nContrast = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
        {
            const QColor pixel = image.pixelColor(image.rect().center() - icon.center() + QPoint(x, y));
            nContrast += std::abs(pixel.lightness() - background.lightness()) > 100 ? 1 : 0;
        }
    return nContrast;
}
} // namespace

TEST(CTreeWindowGL, ExpandedRibbonWrapsItsLabelsAtUsualWidthsAndItsIconsStandOutFromTheTheme)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    // The whole screen, with the generation and property docks open beside the tree window.
    window.resize(1600, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString strSample =
        QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Learning/Bare_tree.avp");
    ASSERT_TRUE(window.OpenTree(strSample));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    QWidget* pFrame = pSubWindow->GetFrame();
    QWidget* pRibbon = pSubWindow->GetFrame()->GetRibbon();
    QWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    QCoreApplication::processEvents();
    const int nNormalWidth = pFrame->width();
    EXPECT_LT(nNormalWidth, 1300) << "the docks take their room";

    // Grows or shrinks the main window until the tree window has the given width.
    const auto setFrameWidth = [&](int nWidth)
    {
        for (int i = 0; i < 3 && pFrame->width() != nWidth; ++i)
        {
            window.resize(window.width() + nWidth - pFrame->width(), window.height());
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(pFrame->width(), nWidth);
    };

    struct SCase
    {
        int m_nWidth; // 0: as the window opened
        bool m_bCompressed;
        bool m_bLabels;
    };
    // The expanded form has its labels, wrapped onto another row, at the tree window's usual widths;
    // only a window too narrow for them in two rows shows icons, so that its view keeps its room.
    const SCase aCases[] = {
        {0, false, true},     {0, true, false},     {0, false, true}, {2400, false, true}, {2400, true, false},
        {500, true, false},   {500, false, false},  {0, false, true},
    };
    int nExpandedRows = 0;
    int nCompressedRows = 0;
    for (const SCase& c : aCases)
    {
        if (tree.IsToolbarCompressed() != c.m_bCompressed)
            tree.GetCompressButton()->click();
        setFrameWidth(c.m_nWidth == 0 ? nNormalWidth : c.m_nWidth);
        QCoreApplication::processEvents();
        const std::string strCase =
            std::to_string(pFrame->width()) + (c.m_bCompressed ? " compressed" : " expanded");
        std::string strFault;
        const int nRows = RibbonRows(pRibbon, strFault);
        EXPECT_TRUE(strFault.empty()) << strCase << strFault;
        if (c.m_nWidth == 0)
            (c.m_bCompressed ? nCompressedRows : nExpandedRows) = nRows;
        // The ribbon grows down for its rows and the view starts below it.
        EXPECT_LE(pRibbon->geometry().bottom(), pView->mapTo(pFrame, QPoint(0, 0)).y()) << strCase;
        EXPECT_GT(pView->height(), 300) << strCase;
        EXPECT_EQ(tree.AreRibbonLabelsShown(), c.m_bLabels) << strCase;
        for (int i = 0; i < CTreeWindow::RB_COUNT; ++i)
        {
            QPushButton* pButton = tree.GetRibbonButton(i);
            EXPECT_TRUE(pButton->isVisible()) << strCase << " button " << i;
            EXPECT_EQ(pButton->text().isEmpty(), !c.m_bLabels) << strCase << " button " << i;
            EXPECT_FALSE(pButton->toolTip().isEmpty()) << strCase << " button " << i;
            if (c.m_bLabels)
                EXPECT_GE(pButton->width(), pButton->sizeHint().width()) << strCase << " a label cut, button " << i;
        }
    }
    EXPECT_FALSE(tree.IsToolbarCompressed());
    EXPECT_GT(nExpandedRows, nCompressedRows) << "the labelled groups wrap onto another row";
    // For the developer to look at, beside the test program.
    pFrame->grab(QRect(0, 0, pFrame->width(), pView->mapTo(pFrame, QPoint(0, 0)).y()))
        .save(TestPicturePath(QStringLiteral("tree_window_ribbon.png")));

    // At 800 pixels compressed the icons alone show; those in the standard tint stand out from the light theme.
    tree.GetCompressButton()->click();
    setFrameWidth(800);
    ASSERT_GT(pRibbon->palette().color(QPalette::Button).lightness(), 128) << "a light theme";
    for (int nButton : {int(CTreeWindow::RB_SCENE_OBJECTS), int(CTreeWindow::RB_WIND), int(CTreeWindow::RB_LIGHT),
                        int(CTreeWindow::RB_GENERATOR)})
        EXPECT_GT(RibbonIconContrastPixels(tree.GetRibbonButton(nButton)), 12) << "button " << nButton;
    EXPECT_GT(RibbonIconContrastPixels(tree.GetCompressButton()), 12) << "compress";
}

// "Disable background image" of the caption strip's menu takes the image out of the active view
// and brings it back; the image stays the window's setting, so that the saved tree keeps it. The
// entry once emptied the setting while the image stayed on screen, and could not bring it back.
TEST(CTreeWindowGL, TheCaptionStripsBackgroundEntryHidesAndShowsTheImageAndKeepsItSaved)
{
    GLWidgetTestApp();
    ClearTestSettings();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strImage = folder.filePath(QStringLiteral("magenta.png"));
    QImage magenta(64, 64, QImage::Format_RGB32);
    magenta.fill(QColor(255, 0, 255));
    ASSERT_TRUE(magenta.save(strImage));

    MainWindow window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenTree(
        QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Games/Linden.avp")));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CDisplaySystemWidget* pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWidget));
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    ASSERT_TRUE(WaitTreeSettled(tree));
    // "Full frame image".
    tree.FindProperty(u"Viewport:Background:Style")->SetInt(2);
    tree.FindProperty(u"Viewport:Background:Image")->SetString(strImage);
    tree.Refresh();

    // The sky above the tree, below the caption strip.
    const auto skyIsMagenta = [pWidget] {
        const QImage frame = SettledFrame(pWidget);
        const QRgb sky = frame.pixel(frame.width() / 2, frame.height() / 12);
        return qRed(sky) > 200 && qGreen(sky) < 60 && qBlue(sky) > 200;
    };
    const auto chooseEntry = [&](bool bCheckedBefore) {
        bool bSeen = false;
        ActOnNextModal<QMenu>([&](QMenu* pMenu) {
            for (QAction* pAction : pMenu->actions())
            {
                if (pAction->text() != QStringLiteral("Disable background image"))
                    continue;
                bSeen = true;
                EXPECT_EQ(pAction->isChecked(), bCheckedBefore);
                pAction->trigger();
            }
            pMenu->close();
        });
        tree.ShowContextMenu(true);
        EXPECT_TRUE(bSeen);
    };
    ASSERT_TRUE(skyIsMagenta());
    chooseEntry(false);
    EXPECT_FALSE(tree.GetDisplaySystem().GetActiveProjection()->GetShowBackground());
    EXPECT_FALSE(skyIsMagenta());
    EXPECT_EQ(tree.FindProperty(u"Viewport:Background:Image")->GetString(), strImage);

    // Saved while hidden, the tree keeps its image.
    const QString strSaved = folder.filePath(QStringLiteral("Saved.avp"));
    ASSERT_TRUE(window.SaveActiveTree(strSaved));
    chooseEntry(true);
    EXPECT_TRUE(skyIsMagenta());
    // A copy opens in a window of its own; the saved file is the one the first window shows.
    const QString strCopy = folder.filePath(QStringLiteral("Copy.avp"));
    ASSERT_TRUE(QFile::copy(strSaved, strCopy));
    ASSERT_TRUE(window.OpenTree(strCopy));
    CTreeSubWindow* pReopened = window.GetActiveTreeWindow();
    ASSERT_TRUE(pReopened != nullptr && pReopened != pSubWindow);
    EXPECT_EQ(pReopened->GetTreeWindow().FindProperty(u"Viewport:Background:Image")->GetString(), strImage);
}
