#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "gui/cutout/COptimalMeshDialog.h"
#include "gui/cutout/COptimalMeshWidget.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/CutoutLeafCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{
CAssets::SMesh& MeshOf(SAssetPaneWindow& app, int nMeshId)
{
    return app.Assets().GetMeshes()[std::size_t(app.Assets().FindMeshIndex(nMeshId))];
}

// Chooses an entry of the next popup menu: a top entry as the keyboard does, one of a submenu
// by its action.
void ChooseFromMenu(const QString& strEntry, const QString& strSubmenu = QString())
{
    QTimer::singleShot(0, [strEntry, strSubmenu] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pMenu, nullptr);
        for (QAction* pAction : pMenu->actions())
        {
            if (strSubmenu.isEmpty() && pAction->text() == strEntry)
            {
                pMenu->setActiveAction(pAction);
                QTest::keyClick(pMenu, Qt::Key_Return);
                return;
            }
            if (!strSubmenu.isEmpty() && pAction->text() == strSubmenu)
                for (QAction* pSub : pAction->menu()->actions())
                    if (pSub->text() == strEntry)
                    {
                        pSub->trigger();
                        pMenu->close();
                        return;
                    }
        }
        pMenu->close();
        ADD_FAILURE() << "no menu entry " << strEntry.toStdString();
    });
}

QColor PixelAt(COptimalMeshWidget& canvas, const QPointF& position)
{
    const QImage image = canvas.grabFramebuffer();
    return QColor(image.pixel((position * image.devicePixelRatio()).toPoint()));
}

void ClickTool(COptimalMeshDialog& dialog, int nTool)
{
    auto* pButton = dialog.findChild<QAbstractButton*>(QStringLiteral("m_pTool%1").arg(nTool));
    ASSERT_NE(pButton, nullptr);
    pButton->click();
    // The tool's controls show and hide, which may move the canvas.
    QApplication::processEvents();
}
} // namespace

TEST(MainWindowCutoutStraighten, BendingTheStripWarnsAndTheSavedLeavesTakeItsTextureCoordinates)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    app.EndAction();
    const int nSteps = app.UndoCount();
    std::vector<std::array<float, 2>> aStraightUv;
    std::vector<std::array<float, 2>> aBentUv;
    std::array<float, 10> afStrip = {};

    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        COptimalMeshWidget* pCanvas = dialog.GetCanvas();
        dialog.findChild<QPushButton*>(QStringLiteral("m_pSaveHigh"))->click();
        for (const SMeshLodVertex& v : MeshOf(app, nMeshId).m_vLods[0].Vertices)
            aStraightUv.push_back(v.TexCoord);

        // Straight, the texture's left edge is transparent.
        const QPointF probe = pCanvas->ToWidget(SVector3(0.12f, 0.5f, 0.0f));
        EXPECT_LT(PixelAt(*pCanvas, probe).green(), 120);

        // The straighten tool's button; Tab leaves a tool outside the points and anchors groups alone.
        pCanvas->setFocus();
        ClickTool(dialog, COptimalMeshWidget::ToolStraighten);
        QTest::keyClick(pCanvas, Qt::Key_Tab);
        ASSERT_EQ(pCanvas->GetTool(), int(COptimalMeshWidget::ToolStraighten));
        EXPECT_TRUE(dialog.findChild<QAbstractButton*>(QStringLiteral("m_pTool0"))->isChecked());

        // The strip is drawn over the texture: its centre line in cyan.
        const QPointF middle = pCanvas->ToWidget(pCanvas->GetStrip().GetCentre()[20]);
        const QColor line = PixelAt(*pCanvas, middle);
        EXPECT_GT(line.green(), line.red() + 60);
        EXPECT_GT(line.blue(), line.red() + 60);

        // Bend it: P1 dragged to the right.
        dialog.findChild<QComboBox*>(QStringLiteral("m_pUVWarnings"))->setCurrentIndex(2);
        // P1 and P2 dragged to the right bend the middle of the strip over.
        for (const std::size_t nHandle : {std::size_t(1), std::size_t(2)})
        {
            const SVector3 handle = pCanvas->GetStrip().GetHandles()[nHandle];
            const QPoint from = pCanvas->ToWidget(handle).toPoint();
            const QPoint to = pCanvas->ToWidget(handle + SVector3(0.3f, 0.0f, 0.0f)).toPoint();
            QTest::mousePress(pCanvas, Qt::LeftButton, {}, from);
            QTest::mouseMove(pCanvas, (from + to) / 2);
            QTest::mouseMove(pCanvas, to);
            QTest::mouseRelease(pCanvas, Qt::LeftButton, {}, to);
        }
        EXPECT_FALSE(pCanvas->IsStraightenIdentity());
        EXPECT_TRUE(dialog.IsChanged());
        // Counts and warnings follow the drag; other cutouts cannot be shown on a bent strip.
        const QLabel* pCounts = dialog.findChild<QLabel*>(QStringLiteral("m_pMainLabel"));
        EXPECT_TRUE(pCounts->text().contains(QStringLiteral("More points may be needed to represent straightened texture")))
            << pCounts->text().toStdString();
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("m_pShowAllMeshes"))->isEnabled());

        // Back in the points tool the texture is shown straightened: the leaf reaches the probe.
        ClickTool(dialog, COptimalMeshWidget::ToolPoints);
        const QPointF bentProbe = pCanvas->ToWidget(SVector3(0.12f, 0.5f, 0.0f));
        const SVector3 t = pCanvas->GetStrip().MapStraightenedToTexture(0.12f, 0.5f);
        ASSERT_GT(t.x, 0.32f);
        ASSERT_LT(t.x, 0.68f);
        EXPECT_GT(PixelAt(*pCanvas, bentProbe).green(), 120);

        afStrip = pCanvas->GetStrip().GetHandlePairs();
        dialog.findChild<QPushButton*>(QStringLiteral("m_pSaveHigh"))->click();
        EXPECT_FALSE(dialog.IsChanged());
        for (const SMeshLodVertex& v : MeshOf(app, nMeshId).m_vLods[0].Vertices)
            aBentUv.push_back(v.TexCoord);
    });

    const CAssets::SMeshLod& lod = MeshOf(app, nMeshId).m_vLods[0];
    EXPECT_EQ(lod.Straighten, afStrip);
    EXPECT_GT(afStrip[2], 0.55f);
    // The leaves' texture coordinates follow the bend.
    ASSERT_FALSE(aBentUv.empty());
    float fLargest = 0.0f;
    for (const auto& uv : aBentUv)
        fLargest = std::max(fLargest, uv[0]);
    float fStraightLargest = 0.0f;
    for (const auto& uv : aStraightUv)
        fStraightLargest = std::max(fStraightLargest, uv[0]);
    EXPECT_GT(fLargest, fStraightLargest + 0.02f);
    EXPECT_GT(app.UndoCount(), nSteps);
}

TEST(MainWindowCutoutStraighten, LinearAndResetStraightenTheStripAgain)
{
    SAssetPaneWindow app;
    OpenCutoutLeafCardTree(app);
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        CCutoutStrip& strip = dialog.GetCanvas()->GetStrip();
        strip.SetHandles({0.4f, 0.0f, 0.7f, 0.3f, 0.2f, 0.7f, 0.6f, 1.0f, 0.9f, 0.0f});
        dialog.findChild<QAbstractButton*>(QStringLiteral("m_pStraightenStraighten"))->click();
        EXPECT_EQ(dialog.GetCanvas()->GetTool(), int(COptimalMeshWidget::ToolStraighten));
        EXPECT_NEAR(strip.GetHandles()[1].x, 0.45f, 1e-5f);
        EXPECT_NEAR(strip.GetHandles()[2].y, 0.75f, 1e-5f);
        dialog.findChild<QAbstractButton*>(QStringLiteral("m_pResetStraighten"))->click();
        EXPECT_TRUE(dialog.GetCanvas()->IsStraightenIdentity());
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("m_pShowAllMeshes"))->isEnabled());
        EXPECT_TRUE(dialog.IsChanged());
    });
}

TEST(MainWindowCutoutStraighten, PaintedSectionsColoursAndAnchorsReachTheSavedSlot)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        COptimalMeshWidget* pCanvas = dialog.GetCanvas();
        const int nCentre = 128 * 256 + 128;

        // A section stroke marks section 1 in full and shows it red.
        ClickTool(dialog, COptimalMeshWidget::ToolSection);
        QPointF centre = pCanvas->ToWidget(SVector3(0.5f, 0.5f, 0.0f));
        const QColor before = PixelAt(*pCanvas, centre);
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, centre.toPoint());
        ASSERT_EQ(pCanvas->GetSectionLayers().size(), 1u);
        EXPECT_EQ(pCanvas->GetSectionLayers()[0][nCentre], 255);
        const QColor after = PixelAt(*pCanvas, centre);
        EXPECT_GT(after.red(), before.red() + 60);

        // "New section" from the section menu, then Erase paints nothing into it.
        ChooseFromMenu(QStringLiteral("New section"));
        dialog.findChild<QPushButton*>(QStringLiteral("m_pLayer"))->click();
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("m_pLayer"))->text(), QStringLiteral("Section [2]"));
        dialog.findChild<QAbstractButton*>(QStringLiteral("m_pErase"))->click();
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, centre.toPoint());
        ASSERT_EQ(pCanvas->GetSectionLayers().size(), 2u);
        EXPECT_EQ(pCanvas->GetSectionLayers()[1][nCentre], 0);
        // "Fill" fills the current one.
        ChooseFromMenu(QStringLiteral("Fill"));
        dialog.findChild<QPushButton*>(QStringLiteral("m_pResetColor"))->click();
        EXPECT_EQ(pCanvas->GetSectionLayers()[1][5], 255);

        // The colour tool paints its colour, red at first.
        ClickTool(dialog, COptimalMeshWidget::ToolColor);
        centre = pCanvas->ToWidget(SVector3(0.5f, 0.5f, 0.0f));
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("m_pPaintColor"))->isVisible());
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, centre.toPoint());
        EXPECT_EQ(pCanvas->GetColorLayer()[nCentre], 0xFF0000FFu);
        EXPECT_EQ(pCanvas->GetColorLayer()[5], 0xFFFFFFFFu);

        // An anchor on the leaf, given id 3 from its menu, then dragged by its base.
        ClickTool(dialog, COptimalMeshWidget::ToolAddAnchors);
        const QPointF at = pCanvas->ToWidget(SVector3(0.5f, 0.6f, 0.0f));
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, at.toPoint());
        ASSERT_EQ(pCanvas->GetAnchorList().Count(), 1);
        QTest::mouseMove(pCanvas, at.toPoint());
        ChooseFromMenu(QStringLiteral("3"), QStringLiteral("ID"));
        QTest::mouseClick(pCanvas, Qt::RightButton, {}, at.toPoint());
        EXPECT_EQ(pCanvas->GetAnchorList().m_anIds, (std::vector<std::int32_t>{3}));
        const SVector3 partner = pCanvas->GetAnchorList().m_aPoints[1];
        QTest::mousePress(pCanvas, Qt::LeftButton, {}, at.toPoint());
        QTest::mouseMove(pCanvas, (at + QPointF(0, 12)).toPoint());
        QTest::mouseRelease(pCanvas, Qt::LeftButton, {}, (at + QPointF(0, 12)).toPoint());
        EXPECT_LT(pCanvas->GetAnchorList().m_aPoints[0].y, 0.6f);
        EXPECT_LT(pCanvas->GetAnchorList().m_aPoints[1].y, partner.y);

        dialog.findChild<QPushButton*>(QStringLiteral("m_pSaveHigh"))->click();
    });

    const CAssets::SMeshLod& lod = MeshOf(app, nMeshId).m_vLods[0];
    ASSERT_EQ(lod.CutoutLayers.size(), 2u);
    EXPECT_EQ(lod.CutoutLayers[0][128 * 256 + 128], 255);
    EXPECT_EQ(lod.Color[128 * 256 + 128], 0xFF0000FFu);
    ASSERT_EQ(lod.CutoutAnchors.size(), 2u);
    EXPECT_EQ(lod.AnchorIds, (std::vector<std::int32_t>{3}));
    ASSERT_EQ(lod.Anchors.size(), 1u);
    EXPECT_EQ(lod.Anchors[0].Id, 3);
    // One weight per vertex and section; the filled second section is full everywhere.
    ASSERT_EQ(lod.Layers.size(), 2u);
    ASSERT_EQ(lod.Layers[1].size(), lod.Vertices.size());
    for (const float f : lod.Layers[1])
        EXPECT_FLOAT_EQ(f, 1.0f);
}

TEST(MainWindowCutoutStraighten, CopyFromHighAndShowAllMeshes)
{
    SAssetPaneWindow app;
    // Both meshes exist before the pane shows one: adding a mesh moves the others.
    app.m_window.show();
    app.OpenNewTree(QStringLiteral("Card.avp"));
    const int nMeshId = AddCutoutLeafCard(app);
    const int nMaterial = MeshOf(app, nMeshId).MaterialID;
    // Another cutout of the leaf: one triangle over the lower left of the texture.
    CAssets::SMesh& other = app.Assets().GetMeshes()[app.Assets().AddMesh("other card", -1)];
    other.MaterialID = nMaterial;
    other.m_vLods[0].Vertices.resize(3);
    other.m_vLods[0].Vertices[0].TexCoord = {0.05f, 0.05f};
    other.m_vLods[0].Vertices[1].TexCoord = {0.45f, 0.05f};
    other.m_vLods[0].Vertices[2].TexCoord = {0.05f, 0.45f};
    other.m_vLods[0].Indices = {0, 1, 2};
    app.Assets().RebuildIndexMaps();
    CAssets::SMesh& edited = MeshOf(app, nMeshId);
    CAssets::ResetMeshCutouts(edited);
    edited.m_vLods[0].PivotX = 0.3f;
    edited.m_vLods[0].PivotY = 0.1f;
    edited.m_vLods[0].Straighten = {0.5f, 0.0f, 0.55f, 0.25f, 0.55f, 0.75f, 0.5f, 1.0f, 0.9f, 0.0f};
    // The added mesh moved the others in memory: the panes take them again, as after an add in the
    // program, or the mesh pane's preview would draw the old copy.
    app.m_window.RefreshAssetPanes();
    app.m_window.ShowAssetInPane(2, nMeshId);

    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        COptimalMeshWidget* pCanvas = dialog.GetCanvas();
        // The Med slot has the default pivot and strip; the menu copies High's.
        dialog.findChild<QPushButton*>(QStringLiteral("m_pLoadMed"))->click();
        ClickTool(dialog, COptimalMeshWidget::ToolPoints);
        const QPoint empty = pCanvas->ToWidget(SVector3(0.97f, 0.03f, 0.0f)).toPoint();
        ChooseFromMenu(QStringLiteral("Copy pivot from High"));
        QTest::mouseClick(pCanvas, Qt::RightButton, {}, empty);
        EXPECT_FLOAT_EQ(pCanvas->GetPoints().front().x, 0.3f);
        EXPECT_FLOAT_EQ(pCanvas->GetPoints().front().y, 0.1f);
        EXPECT_TRUE(pCanvas->IsStraightenIdentity());

        // "Show all meshes" tints the other card where it lies.
        const QPointF inside = pCanvas->ToWidget(SVector3(0.25f, 0.18f, 0.0f));
        const QColor before = PixelAt(*pCanvas, inside);
        auto* pShowAll = dialog.findChild<QCheckBox*>(QStringLiteral("m_pShowAllMeshes"));
        ASSERT_TRUE(pShowAll->isEnabled());
        pShowAll->setChecked(true);
        EXPECT_EQ(dialog.ShowAllMeshesId(), nMeshId);
        const QColor after = PixelAt(*pCanvas, inside);
        EXPECT_GT(after.red(), before.red() + 30);
        EXPECT_LT(after.blue(), before.blue());

        ChooseFromMenu(QStringLiteral("Copy straighten from High"));
        QTest::mouseClick(pCanvas, Qt::RightButton, {}, empty);
        EXPECT_FALSE(pCanvas->IsStraightenIdentity());
        EXPECT_NEAR(pCanvas->GetStrip().GetHandles()[1].x, 0.55f, 1e-6f);
        // Bent, the other cutouts no longer apply.
        EXPECT_EQ(dialog.ShowAllMeshesId(), -1);
    });
}

TEST(MainWindowCutoutStraighten, OpacityGridTakesTheMapsAdjustmentsAndTheMarginKeepsPaintOnTheLeaf)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    CAssets::SMaterial& material =
        app.Assets().GetMaterials()[std::size_t(app.Assets().FindMaterialIndex(MeshOf(app, nMeshId).MaterialID))];
    // The opacity map is the leaf inverted: the card is the space round the leaf.
    CAssets::STextureSlot& opacity = material.Maps[CAssets::SLOT_OPACITY];
    opacity.TexFilename = material.Maps[CAssets::SLOT_COLOR].TexFilename;
    opacity.TexSource = 4;
    opacity.TexInvert = true;
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        const SCutoutGrid& grid = dialog.GetOpacityGrid();
        ASSERT_EQ(grid.m_nHeight, 512);
        EXPECT_FALSE(grid.Opaque(grid.m_nWidth / 2, 256));
        EXPECT_TRUE(grid.Opaque(5, 5));

        COptimalMeshWidget* pCanvas = dialog.GetCanvas();
        ClickTool(dialog, COptimalMeshWidget::ToolColor);
        // The margin keeps colour to the opaque part: here the border, not the leaf.
        dialog.findChild<QCheckBox*>(QStringLiteral("m_pUsePaintThreshold"))->setChecked(true);
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, pCanvas->ToWidget(SVector3(0.5f, 0.5f, 0.0f)).toPoint());
        EXPECT_EQ(pCanvas->GetColorLayer()[128 * 256 + 128], 0xFFFFFFFFu);
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, pCanvas->ToWidget(SVector3(0.05f, 0.05f, 0.0f)).toPoint());
        EXPECT_EQ(pCanvas->GetColorLayer()[13 * 256 + 13], 0xFF0000FFu);
        // Off, it paints anywhere.
        dialog.findChild<QCheckBox*>(QStringLiteral("m_pUsePaintThreshold"))->setChecked(false);
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, pCanvas->ToWidget(SVector3(0.5f, 0.5f, 0.0f)).toPoint());
        EXPECT_EQ(pCanvas->GetColorLayer()[128 * 256 + 128], 0xFF0000FFu);
    });
}
