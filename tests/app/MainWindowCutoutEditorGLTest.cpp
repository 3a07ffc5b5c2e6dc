#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/cutout/COptimalMeshDialog.h"
#include "gui/cutout/COptimalMeshWidget.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/CutoutLeafCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs fnInside on the editor once its modal loop runs.
void WhenEditorOpens(const std::function<void(COptimalMeshDialog&)>& fnInside)
{
    QTimer::singleShot(0, [fnInside] {
        auto* pDialog = qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        fnInside(*pDialog);
    });
}

// Answers the next message box with the button of that text.
void AnswerMessageBox(const QString& strButton)
{
    QTimer::singleShot(0, [strButton] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(pBox, nullptr);
        for (QAbstractButton* pButton : pBox->buttons())
            if (pButton->text().remove(QLatin1Char('&')) == strButton)
                pButton->click();
    });
}
} // namespace

TEST(MainWindowCutoutEditor, EditMeshOpensTheEditorAndSavingChangesTheSlotInOneStep)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    auto* pEdit = app.m_window.findChild<QPushButton*>(QStringLiteral("m_pMakeCutout"));
    ASSERT_NE(pEdit, nullptr);
    ASSERT_TRUE(pEdit->isEnabled());
    app.EndAction();
    const int nSteps = app.UndoCount();

    int nGenerated = 0;
    int nFacesAfterDrag = 0;
    WhenEditorOpens([&](COptimalMeshDialog& dialog) {
        // A slot without geometry gets points round the opaque leaf at once.
        nGenerated = int(dialog.GetCanvas()->GetOutlinePoints().size());
        EXPECT_GT(dialog.GetOpacityGrid().m_nWidth, 0);
        // The point generation's three ways show their installed pictures.
        for (const char* pszButton : {"m_pGenerateSlicesLR", "m_pGenerateSlices", "m_pGenerateAdaptive"})
        {
            const auto* pWay = dialog.findChild<QToolButton*>(QString::fromLatin1(pszButton));
            ASSERT_NE(pWay, nullptr) << pszButton;
            EXPECT_FALSE(pWay->icon().pixmap(48, 48).isNull()) << pszButton;
        }
        // More tessellation: counts follow.
        const int nFaces = dialog.GetFaceCount();
        dialog.findChild<QSlider*>(QStringLiteral("m_pTessellation"))->setValue(4000);
        nFacesAfterDrag = dialog.GetFaceCount();
        EXPECT_GT(nFacesAfterDrag, nFaces);
        EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("m_pCounts"))->text().contains(QString::number(nFacesAfterDrag)));
        dialog.findChild<QPushButton*>(QStringLiteral("m_pSaveHigh"))->click();
        EXPECT_FALSE(dialog.IsChanged());
        dialog.findChild<QPushButton*>(QStringLiteral("m_pDone"))->click();
    });
    pEdit->click();

    EXPECT_GE(nGenerated, 3);
    const CAssets::SMesh& mesh = app.Assets().GetMeshes()[std::size_t(app.Assets().FindMeshIndex(nMeshId))];
    EXPECT_EQ(int(mesh.m_vLods[0].Indices.size() / 3), nFacesAfterDrag);
    EXPECT_FLOAT_EQ(mesh.m_vLods[0].Tessellation, 0.4f);
    EXPECT_TRUE(mesh.m_vLods[1].Vertices.empty());
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    EXPECT_TRUE(app.UndoText().contains(QStringLiteral("edit mesh")));

    // Saved and opened again, the model keeps the slot and its cutout.
    const std::vector<std::int32_t> anSaved = mesh.m_vLods[0].Indices;
    const std::vector<std::array<float, 2>> aOutline = mesh.m_vLods[0].Points;
    const QString strCopy = app.m_folder.filePath(QStringLiteral("Saved.avp"));
    ASSERT_TRUE(app.Document().SaveModel(strCopy, nullptr));
    {
        CTreeDocument reopened;
        ASSERT_TRUE(reopened.LoadModel(strCopy, true));
        const CAssets& assets = *reopened.GetModel().GetAssets();
        const CAssets::SMesh& copy = assets.GetMeshes()[std::size_t(assets.FindMeshIndex(nMeshId))];
        EXPECT_EQ(copy.m_vLods[0].Indices, anSaved);
        EXPECT_EQ(copy.m_vLods[0].Points, aOutline);
        EXPECT_FLOAT_EQ(copy.m_vLods[0].Tessellation, 0.4f);
    }
    app.Undo();
    EXPECT_TRUE(app.Assets().GetMeshes()[std::size_t(app.Assets().FindMeshIndex(nMeshId))].m_vLods[0].Indices.empty());
}

TEST(MainWindowCutoutEditor, DoneAsksWhenChangesAreUnsaved)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    bool bClosedAfterNo = false;
    WhenEditorOpens([&](COptimalMeshDialog& dialog) {
        COptimalMeshWidget* pCanvas = dialog.GetCanvas();
        // Tab steps add, select and remove points; the points tool adds a point where the user clicks.
        pCanvas->setFocus();
        pCanvas->SetMode(COptimalMeshWidget::ToolRemovePoints);
        QTest::keyClick(pCanvas, Qt::Key_Tab);
        EXPECT_EQ(pCanvas->GetTool(), int(COptimalMeshWidget::ToolPoints));
        QTest::keyClick(pCanvas, Qt::Key_Space);
        EXPECT_EQ(pCanvas->GetTool(), int(COptimalMeshWidget::ToolSelect));
        pCanvas->SetMode(COptimalMeshWidget::ToolPoints);
        const std::size_t nPoints = pCanvas->GetPoints().size();
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, pCanvas->ToWidget(SVector3(0.05f, 0.95f, 0.0f)).toPoint());
        EXPECT_EQ(pCanvas->GetPoints().size(), nPoints + 1);
        EXPECT_TRUE(dialog.IsChanged());
        AnswerMessageBox(QStringLiteral("No"));
        dialog.findChild<QPushButton*>(QStringLiteral("m_pDone"))->click();
        bClosedAfterNo = !dialog.isVisible();
    });
    app.m_window.findChild<QPushButton*>(QStringLiteral("m_pMakeCutout"))->click();
    EXPECT_TRUE(bClosedAfterNo);
    // Nothing was saved.
    EXPECT_TRUE(app.Assets().GetMeshes()[std::size_t(app.Assets().FindMeshIndex(nMeshId))].m_vLods[0].Indices.empty());
}

TEST(MainWindowCutoutEditor, CanvasDrawsTheTexturePointsAndMask)
{
    SAssetPaneWindow app;
    OpenCutoutLeafCardTree(app);
    WhenEditorOpens([&](COptimalMeshDialog& dialog) {
        COptimalMeshWidget* pCanvas = dialog.GetCanvas();
        // The leaf's middle is green; the transparent corner is not.
        const QPoint leaf = pCanvas->ToWidget(SVector3(0.5f, 0.5f, 0.0f)).toPoint();
        const QPoint corner = pCanvas->ToWidget(SVector3(0.03f, 0.97f, 0.0f)).toPoint();
        QImage image = pCanvas->grabFramebuffer();
        const qreal fRatio = image.devicePixelRatio();
        auto pixel = [&](const QPoint& p) { return QColor(image.pixel((QPointF(p) * fRatio).toPoint())); };
        EXPECT_GT(pixel(leaf).green(), pixel(leaf).red() + 40);
        EXPECT_LT(pixel(corner).green(), 140);
        // A white outline point where the first outline point is.
        const QPoint point = pCanvas->ToWidget(pCanvas->GetOutlinePoints().front()).toPoint();
        EXPECT_GT(pixel(point).lightness(), 200);
        // A mask stroke over the leaf tints it red.
        dialog.findChild<QAbstractButton*>(QStringLiteral("m_pTool4"))->click();
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, leaf);
        image = pCanvas->grabFramebuffer();
        EXPECT_GT(pixel(leaf).red(), pixel(leaf).green());
        EXPECT_TRUE(dialog.IsChanged());
        AnswerMessageBox(QStringLiteral("No"));
        dialog.findChild<QPushButton*>(QStringLiteral("m_pDone"))->click();
    });
    app.m_window.findChild<QPushButton*>(QStringLiteral("m_pMakeCutout"))->click();
}

// The material pane's "Edit..." on a row without a mesh makes an embedded mesh named after the
// material, cut from it, and opens the editor on it; a second such row gets a name of its own.
TEST(MainWindowCutoutEditor, TheMaterialPanesEditMakesTheMaterialsCutoutMeshAndOpensTheEditor)
{
    SAssetPaneWindow app;
    app.m_window.show();
    app.OpenNewTree(QStringLiteral("Material.avp"));
    CAssets& assets = app.Assets();
    CAssets::SMaterial& added = assets.GetMaterials()[assets.AddMaterial("leaf", -1)];
    added.Maps[CAssets::SLOT_COLOR].TexFilename = WriteCutoutLeafTexture(app.m_folder).toStdString();
    const int nMaterialId = added.ID;
    assets.RebuildIndexMaps();
    app.m_window.AttachAssetPanes();
    app.m_window.ShowAssetInPane(1, nMaterialId);
    auto* pPane = app.m_window.findChild<CAssetMaterialPane*>();
    ASSERT_NE(pPane, nullptr);
    const auto Material = [&]() -> CAssets::SMaterial& {
        return assets.GetMaterials()[std::size_t(assets.FindMaterialIndex(nMaterialId))];
    };
    const auto EditButtons = [&] { return pPane->findChildren<QPushButton*>(QStringLiteral("m_pEditMeshButton")); };
    ASSERT_EQ(EditButtons().size(), 1);
    ASSERT_TRUE(EditButtons().front()->isEnabled());
    ASSERT_EQ(Material().CutoutMeshID, -1);

    for (const char* szName : {"leaf Cutout", "leaf Cutout 2"})
    {
        SCOPED_TRACE(szName);
        const std::size_t uMeshes = assets.GetMeshes().size();
        int nOutline = 0;
        WhenEditorOpens([&](COptimalMeshDialog& dialog) {
            // The new mesh has no geometry: points go round the material's opaque leaf.
            nOutline = int(dialog.GetCanvas()->GetOutlinePoints().size());
            dialog.findChild<QPushButton*>(QStringLiteral("m_pDone"))->click();
        });
        EditButtons().back()->click();
        ASSERT_EQ(assets.GetMeshes().size(), uMeshes + 1);
        const CAssets::SMesh& mesh = assets.GetMeshes().back();
        EXPECT_EQ(mesh.Name, szName);
        EXPECT_TRUE(mesh.Embedded);
        EXPECT_EQ(mesh.MaterialID, nMaterialId);
        EXPECT_GE(nOutline, 3);
        const std::int32_t nRowId = Material().SupplementalCutoutMeshIDs.empty()
                                        ? Material().CutoutMeshID
                                        : Material().SupplementalCutoutMeshIDs.back();
        EXPECT_EQ(nRowId, mesh.ID);
        // A second row, showing "None".
        pPane->findChild<QPushButton*>(QStringLiteral("m_pAddMeshButton"))->click();
        ASSERT_EQ(EditButtons().size(), 1 + qsizetype(Material().SupplementalCutoutMeshIDs.size()));
    }
}
