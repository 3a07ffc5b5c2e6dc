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
#include "tests/support/InstalledSamplePath.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// Runs fnInside on the editor once its modal loop runs; an editor that fnInside leaves open (a
// failed assertion) is closed, so the test ends.
void WhenEditorOpens(const std::function<void(COptimalMeshDialog&)>& fnInside)
{
    QTimer::singleShot(0, [fnInside] {
        auto* pDialog = qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        fnInside(*pDialog);
        if (pDialog->isVisible())
            pDialog->QDialog::reject();
    });
}

// Clicks the editor's push button of that name, which must exist.
void ClickButton(COptimalMeshDialog& dialog, const char* pszName)
{
    auto* pButton = dialog.findChild<QPushButton*>(QString::fromLatin1(pszName));
    ASSERT_NE(pButton, nullptr) << pszName;
    pButton->click();
}

// What a message box showed.
struct SAskedBox
{
    QString m_strText;
    QStringList m_astrButtons;
    QMessageBox::Icon m_eIcon = QMessageBox::NoIcon;
};

// Answers the next message box with the button of that text; pAsked, when given, receives what it showed.
void AnswerMessageBox(const QString& strButton, SAskedBox* pAsked = nullptr)
{
    QTimer::singleShot(0, [strButton, pAsked] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(pBox, nullptr);
        if (pAsked != nullptr)
        {
            pAsked->m_strText = pBox->text();
            pAsked->m_eIcon = pBox->icon();
            for (QAbstractButton* pButton : pBox->buttons())
                pAsked->m_astrButtons << pButton->text().remove(QLatin1Char('&'));
        }
        for (QAbstractButton* pButton : pBox->buttons())
            if (pButton->text().remove(QLatin1Char('&')) == strButton)
                pButton->click();
    });
}

// Counts message boxes that come up while it lives, answering each so that nothing waits on them.
class CMessageBoxWatch
{
public:
    CMessageBoxWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            {
                ++m_nBoxes;
                pBox->reject();
            }
        });
        m_timer.start(0);
    }
    int Boxes() const { return m_nBoxes; }

private:
    QTimer m_timer;
    int m_nBoxes = 0;
};

const char* const kszDiscardQuestion =
    "Changes have not been assigned to High, Med, or Low slots.\n\nDiscard unsaved changes?";

// Learning/Hazel in the shown window, its "Leaf" material in the material pane's "Cutouts/Meshes"
// page with a new row that shows "None"; the material's id.
int OpenHazelLeafWithANoneRow(SAssetPaneWindow& app)
{
    app.m_window.show();
    EXPECT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    const CAssets& assets = app.Assets();
    int nLeaf = -1;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
        if (material.Name == "Leaf")
            nLeaf = material.ID;
    EXPECT_GE(nLeaf, 0);
    app.m_window.AttachAssetPanes();
    app.m_window.ShowAssetInPane(1, nLeaf);
    auto* pPane = app.m_window.findChild<CAssetMaterialPane*>();
    EXPECT_NE(pPane, nullptr);
    if (pPane == nullptr)
        return nLeaf;
    auto* pTabs = pPane->findChild<QTabWidget*>(QStringLiteral("m_pSettingsTabs"));
    pTabs->setCurrentWidget(pPane->findChild<QWidget*>(QStringLiteral("Meshes")));
    pPane->findChild<QPushButton*>(QStringLiteral("m_pAddMeshButton"))->click();
    const auto aCombos = pPane->findChild<QWidget*>(QStringLiteral("Meshes"))->findChildren<QComboBox*>();
    EXPECT_FALSE(aCombos.isEmpty());
    if (!aCombos.isEmpty())
        EXPECT_EQ(aCombos.back()->currentText(), QStringLiteral("None"));
    return nLeaf;
}

// Clicks "Edit..." on the material pane's last cutout row, which opens the editor.
void ClickLastCutoutEdit(SAssetPaneWindow& app)
{
    auto* pPane = app.m_window.findChild<CAssetMaterialPane*>();
    ASSERT_NE(pPane, nullptr);
    const auto aEdits = pPane->findChildren<QPushButton*>(QStringLiteral("m_pEditMeshButton"));
    ASSERT_FALSE(aEdits.isEmpty());
    aEdits.back()->click();
}

// Adds an outline point with the Add tool where the user clicks, and moves the mouse off it.
void AddPointAt(COptimalMeshDialog& dialog, const SVector3& at)
{
    COptimalMeshWidget* pCanvas = dialog.GetCanvas();
    dialog.findChild<QAbstractButton*>(QStringLiteral("m_pTool%1").arg(int(COptimalMeshWidget::ToolPoints)))->click();
    const std::size_t nPoints = pCanvas->GetPoints().size();
    QTest::mouseClick(pCanvas, Qt::LeftButton, {}, pCanvas->ToWidget(at).toPoint());
    EXPECT_EQ(pCanvas->GetPoints().size(), nPoints + 1);
    QTest::mouseMove(pCanvas, QPoint(2, 2));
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
        EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("m_pMainLabel"))->text().contains(QString::number(nFacesAfterDrag)));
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

TEST(MainWindowCutoutEditor, DoneAsksBeforeDiscardingChangesThatNoSlotHolds)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    bool bOpenAfterCancel = false;
    bool bClosedAfterYes = false;
    SAskedBox asked;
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
        // Cancel in the question keeps the editor open with its edit.
        AnswerMessageBox(QStringLiteral("Cancel"), &asked);
        dialog.findChild<QPushButton*>(QStringLiteral("m_pDone"))->click();
        bOpenAfterCancel = dialog.isVisible() && pCanvas->GetPoints().size() == nPoints + 1 && dialog.IsChanged();
        AnswerMessageBox(QStringLiteral("Yes"));
        dialog.findChild<QPushButton*>(QStringLiteral("m_pDone"))->click();
        bClosedAfterYes = !dialog.isVisible();
    });
    app.m_window.findChild<QPushButton*>(QStringLiteral("m_pMakeCutout"))->click();
    EXPECT_EQ(asked.m_strText, QString::fromLatin1(kszDiscardQuestion));
    asked.m_astrButtons.sort();
    EXPECT_EQ(asked.m_astrButtons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Yes")}));
    EXPECT_EQ(asked.m_eIcon, QMessageBox::Warning);
    EXPECT_TRUE(bOpenAfterCancel);
    EXPECT_TRUE(bClosedAfterYes);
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
        // A red outline point where the first outline point is.
        const QPoint point = pCanvas->ToWidget(pCanvas->GetOutlinePoints().front()).toPoint();
        EXPECT_GT(pixel(point).red(), pixel(point).green() + 100);
        // A mask stroke over the leaf tints it red.
        dialog.findChild<QAbstractButton*>(QStringLiteral("m_pTool4"))->click();
        QTest::mouseClick(pCanvas, Qt::LeftButton, {}, leaf);
        image = pCanvas->grabFramebuffer();
        EXPECT_GT(pixel(leaf).red(), pixel(leaf).green());
        EXPECT_TRUE(dialog.IsChanged());
        ClickButton(dialog, "m_pCancel");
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

// The editor opened from a material's "None" cutout row: its counts, its Cancel and Done along the
// bottom, and a count under each slot that follows a save.
TEST(MainWindowCutoutEditor, TheBottomRowHoldsTheCountsCancelAndDoneAndEachSlotShowsItsCounts)
{
    SAssetPaneWindow app;
    OpenHazelLeafWithANoneRow(app);
    bool bRan = false;
    WhenEditorOpens([&](COptimalMeshDialog& dialog) {
        bRan = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Mesh - Leaf Cutout"));
        auto* pMain = dialog.findChild<QLabel*>(QStringLiteral("m_pMainLabel"));
        auto* pCancel = dialog.findChild<QPushButton*>(QStringLiteral("m_pCancel"));
        auto* pDone = dialog.findChild<QPushButton*>(QStringLiteral("m_pDone"));
        ASSERT_NE(pMain, nullptr);
        ASSERT_NE(pCancel, nullptr);
        ASSERT_NE(pDone, nullptr);
        EXPECT_EQ(pCancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(pDone->text(), QStringLiteral("Done"));
        // One row under the canvas: the counts, then Cancel, then Done.
        const auto Box = [&](const QWidget* pWidget) { return QRect(pWidget->mapTo(&dialog, QPoint(0, 0)), pWidget->size()); };
        const QRect canvas = Box(dialog.GetCanvas());
        for (const QWidget* pWidget : {static_cast<QWidget*>(pMain), static_cast<QWidget*>(pCancel), static_cast<QWidget*>(pDone)})
        {
            EXPECT_GT(Box(pWidget).top(), canvas.bottom()) << pWidget->objectName().toStdString();
            EXPECT_TRUE(pWidget->isVisible()) << pWidget->objectName().toStdString();
        }
        EXPECT_NEAR(Box(pCancel).center().y(), Box(pDone).center().y(), 2);
        EXPECT_NEAR(Box(pMain).center().y(), Box(pDone).center().y(), 4);
        EXPECT_LT(Box(pMain).right(), Box(pCancel).left());
        EXPECT_LT(Box(pCancel).right(), Box(pDone).left());
        EXPECT_TRUE(pMain->text().startsWith(
            QStringLiteral("  V:%1  F:%2").arg(dialog.GetVertexCount()).arg(dialog.GetFaceCount())))
            << pMain->text().toStdString();

        const CAssets::SMesh& mesh = app.Assets().GetMeshes().back();
        const auto Counts = [&](const char* pszSlot) {
            const QLabel* pLabel = dialog.findChild<QLabel*>(QString::fromLatin1(pszSlot));
            return pLabel != nullptr ? pLabel->text() : QStringLiteral("(no label)");
        };
        const auto Record = [&](int nSlot) {
            const CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nSlot)];
            return QStringLiteral("V:%1  F:%2").arg(lod.Vertices.size()).arg(lod.Indices.size() / 3);
        };
        EXPECT_EQ(Counts("m_pLabelHigh"), Record(0));
        EXPECT_EQ(Counts("m_pLabelMed"), Record(1));
        EXPECT_EQ(Counts("m_pLabelLow"), Record(2));
        // A point added and saved into Med: Med counts what the editor built.
        AddPointAt(dialog, SVector3(0.06f, 0.94f, 0.0f));
        ClickButton(dialog, "m_pSaveMed");
        EXPECT_GT(mesh.m_vLods[1].Vertices.size(), 0u);
        EXPECT_EQ(Counts("m_pLabelMed"),
                  QStringLiteral("V:%1  F:%2").arg(dialog.GetVertexCount()).arg(dialog.GetFaceCount()));
        EXPECT_EQ(Counts("m_pLabelMed"), Record(1));
        EXPECT_EQ(Counts("m_pLabelHigh"), Record(0));
        pCancel->click();
    });
    ClickLastCutoutEdit(app);
    EXPECT_TRUE(bRan);
}

// Cancel and Escape leave without a question; what was saved into a slot stays, only the edit made
// after it goes.
TEST(MainWindowCutoutEditor, CancelAndEscapeCloseAtOnceAndKeepWhatTheSlotsHold)
{
    for (const bool bEscape : {false, true})
    {
        SCOPED_TRACE(bEscape ? "Escape" : "Cancel");
        SAssetPaneWindow app;
        const int nLeaf = OpenHazelLeafWithANoneRow(app);
        std::vector<SMeshLodVertex> aSaved;
        int nBoxes = -1;
        bool bClosed = false;
        WhenEditorOpens([&](COptimalMeshDialog& dialog) {
            AddPointAt(dialog, SVector3(0.06f, 0.94f, 0.0f));
            ClickButton(dialog, "m_pSaveMed");
            aSaved = app.Assets().GetMeshes().back().m_vLods[1].Vertices;
            AddPointAt(dialog, SVector3(0.94f, 0.94f, 0.0f));
            ASSERT_TRUE(dialog.IsChanged());
            const CMessageBoxWatch watch;
            if (bEscape)
                QTest::keyClick(dialog.GetCanvas(), Qt::Key_Escape);
            else
                ClickButton(dialog, "m_pCancel");
            nBoxes = watch.Boxes();
            bClosed = !dialog.isVisible();
        });
        ClickLastCutoutEdit(app);
        EXPECT_EQ(nBoxes, 0);
        EXPECT_TRUE(bClosed);
        const CAssets::SMesh& mesh = app.Assets().GetMeshes().back();
        EXPECT_EQ(mesh.Name, "Leaf Cutout");
        EXPECT_EQ(mesh.MaterialID, nLeaf);
        EXPECT_FALSE(aSaved.empty());
        EXPECT_EQ(mesh.m_vLods[1].Vertices.size(), aSaved.size());
    }
}

// Outline points are red discs of the size they are picked at, the pivot a bigger white one.
TEST(MainWindowCutoutEditor, OutlinePointsAreRedDiscsAndThePivotAWhiteDisc)
{
    SAssetPaneWindow app;
    OpenHazelLeafWithANoneRow(app);
    bool bRan = false;
    WhenEditorOpens([&](COptimalMeshDialog& dialog) {
        bRan = true;
        COptimalMeshWidget* pCanvas = dialog.GetCanvas();
        const SVector3 point(0.06f, 0.94f, 0.0f);
        const SVector3 pivot(0.94f, 0.94f, 0.0f);
        // Both places are clear of the generated outline.
        for (const SVector3& p : pCanvas->GetOutlinePoints())
            for (const SVector3& clear : {point, pivot})
                ASSERT_GT((p - clear).LengthSquared(), 0.1f * 0.1f);
        AddPointAt(dialog, point);
        // The pivot dragged with the Add tool into the other corner.
        const QPoint from = pCanvas->ToWidget(pCanvas->GetPoints().front()).toPoint();
        const QPoint to = pCanvas->ToWidget(pivot).toPoint();
        QTest::mouseMove(pCanvas, from);
        QTest::mousePress(pCanvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(pCanvas, (from + to) / 2);
        QTest::mouseMove(pCanvas, to);
        QTest::mouseRelease(pCanvas, Qt::LeftButton, {}, to);
        QTest::mouseMove(pCanvas, QPoint(2, 2));
        ASSERT_LT((pCanvas->GetPoints().front() - pivot).LengthSquared(), 0.01f * 0.01f);

        const QImage image = pCanvas->grabFramebuffer();
        const qreal fRatio = image.devicePixelRatio();
        const auto Pixel = [&](const SVector3& at, int nRight) {
            return QColor(image.pixel(((pCanvas->ToWidget(at) + QPointF(nRight, 0)) * fRatio).toPoint()));
        };
        const auto IsRed = [](const QColor& c) { return c.red() > 170 && c.green() < 90 && c.blue() < 90; };
        const auto IsWhite = [](const QColor& c) { return std::min({c.red(), c.green(), c.blue()}) > 170; };
        // Radius 7 and 10: beyond them the canvas shows again.
        for (const int nRight : {0, 5, -5})
            EXPECT_TRUE(IsRed(Pixel(point, nRight))) << nRight << ": " << Pixel(point, nRight).name().toStdString();
        EXPECT_FALSE(IsRed(Pixel(point, 10)));
        for (const int nRight : {0, 8, -8})
            EXPECT_TRUE(IsWhite(Pixel(pivot, nRight))) << nRight << ": " << Pixel(pivot, nRight).name().toStdString();
        EXPECT_FALSE(IsWhite(Pixel(pivot, 13)));
        ClickButton(dialog, "m_pCancel");
    });
    ClickLastCutoutEdit(app);
    EXPECT_TRUE(bRan);
}
