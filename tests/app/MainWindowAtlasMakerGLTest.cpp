#include "app/MainWindow.h"

#include "app/CConsoleDock.h"
#include "app/CTreeSubWindow.h"
#include "assets/SMeshLod.h"
#include "export/CAtlasItemEditor.h"
#include "export/CAtlasMakerExport.h"
#include "gui/export/CAtlasMakerDialog.h"
#include "gui/export/CAtlasMaterialChildWidget.h"
#include "gui/export/CAtlasPreview.h"
#include "gui/kit/CClickSlider.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextModal.h"
#include "tests/support/WidgetTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <FreeImage.h>
#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace
{
QMenu* ToolsMenu(MainWindow& window)
{
    for (QAction* pMenu : window.menuBar()->actions())
        if (pMenu->menu() != nullptr && pMenu->text() == QStringLiteral("&Tools"))
            return pMenu->menu();
    return nullptr;
}

// The Tools menu's "Atlas Creator..." as the user finds it when the menu opens.
QAction* AtlasCreatorAction(MainWindow& window)
{
    QMenu* pTools = ToolsMenu(window);
    if (pTools == nullptr)
        return nullptr;
    emit pTools->aboutToShow();
    for (QAction* pAction : pTools->actions())
        if (pAction->text() == QStringLiteral("Atlas Creator..."))
            return pAction;
    return nullptr;
}

// Runs fnAct on the atlas maker the Tools menu opens, inside its exec.
void WithAtlasMaker(MainWindow& window, const std::function<void(CAtlasMakerDialog&)>& fnAct)
{
    bool bSeen = false;
    ActOnNextModal<CAtlasMakerDialog>(
        [&](CAtlasMakerDialog* pDialog) {
            bSeen = true;
            fnAct(*pDialog);
            if (pDialog->isVisible())
                pDialog->reject();
        },
        20000);
    QAction* pAction = AtlasCreatorAction(window);
    ASSERT_NE(pAction, nullptr);
    ASSERT_TRUE(pAction->isEnabled());
    pAction->trigger();
    EXPECT_TRUE(bSeen);
}

// Answers every message box while it lives, Yes where there is one, and keeps their texts.
struct SMessageBoxAnswers
{
    explicit SMessageBoxAnswers(QMessageBox::StandardButton eButton)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, eButton] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox == nullptr || !pBox->isVisible() || pBox->property("answered").toBool())
                return;
            pBox->setProperty("answered", true);
            m_astrTexts.push_back(pBox->text());
            QAbstractButton* pButton = pBox->button(eButton);
            if (pButton != nullptr)
                QMetaObject::invokeMethod(pButton, "click", Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(pBox, "reject", Qt::QueuedConnection);
        });
        m_timer.start(5);
    }
    QTimer m_timer;
    QStringList m_astrTexts;
};

struct SAtlasWindow
{
    SAtlasWindow()
    {
        m_window.resize(1200, 900);
        m_window.show();
    }
    bool Open()
    {
        if (!m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")))
            return false;
        m_pDocument = &m_window.GetActiveTreeWindow()->GetDocument();
        // As the user sees it: the tree drawn with its textures streamed in.
        return QTest::qWaitFor(
            [this] {
                CAssets& assets = Assets();
                return !assets.IsStreamingTextures() && assets.GetMaterialTextureSize(2).first > 0.0f &&
                       assets.GetMaterialTextureSize(16).first > 0.0f;
            },
            60000);
    }
    CAssets& Assets() { return *m_pDocument->GetModel().GetAssets(); }
    const CAssets::SMaterial* Material(const std::string& strName)
    {
        for (const CAssets::SMaterial& material : Assets().GetMaterials())
            if (material.Name == strName)
                return &material;
        return nullptr;
    }

    // First: the window needs the application.
    QApplication& m_app = GLWidgetTestApp();
    MainWindow m_window;
    CTreeDocument* m_pDocument = nullptr;
};
} // namespace

// Tools > "Atlas Creator..." waits for a tree window, then shows a row per material with the atlas
// laid out; a burst of weight changes lays it out once more, and Cancel after a change asks and
// keeps the rows in the tree as one undo step.
TEST(MainWindowAtlasMaker, RowsRelayoutOncePerBurstAndCancelAsksToKeepThem)
{
    SAtlasWindow app;
    QAction* pAction = AtlasCreatorAction(app.m_window);
    ASSERT_NE(pAction, nullptr);
    EXPECT_FALSE(pAction->isEnabled());
    ASSERT_TRUE(app.Open());
    const std::size_t uUndoBefore = app.m_pDocument->GetUndoSteps().size();

    QStringList astrQuestions;
    WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Atlas Creator"));
        ASSERT_EQ(dialog.GetRows().size(), 2u);
        EXPECT_EQ(dialog.GetRows()[0]->m_pBox->title(), QStringLiteral("Hazel bark"));
        EXPECT_EQ(dialog.GetRows()[1]->m_pBox->title(), QStringLiteral("Leaf"));
        EXPECT_EQ(dialog.GetRecomputeCount(), 1);
        ASSERT_NE(dialog.GetGeometry(), nullptr);
        EXPECT_EQ(dialog.GetGeometry()->m_mapBakedMaterials.size(), 2u);
        EXPECT_EQ(dialog.GetPreview()->GetEditor().GetItems().size(), 2u);
        EXPECT_FALSE(dialog.IsChanged());
        // Textures that arrive while the atlas maker is the active window lay it out again; that
        // is no change of the user's.
        app.m_window.RefreshMaterialPreviews();
        EXPECT_TRUE(dialog.IsRecomputePending());
        EXPECT_FALSE(dialog.IsChanged());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsRecomputePending(); }, 5000));
        EXPECT_EQ(dialog.GetRecomputeCount(), 2);

        // A drag of the weight slider: many values, one layout.
        CClickSlider* pWeight = dialog.GetRows()[1]->m_pWeight;
        for (int nValue = 600; nValue <= 900; nValue += 50)
            pWeight->setValue(nValue);
        // The user unchecks the bark's box.
        QGroupBox* pBark = dialog.GetRows()[0]->m_pBox;
        pBark->setChecked(false);
        emit pBark->clicked(false);
        EXPECT_TRUE(dialog.IsChanged());
        EXPECT_TRUE(dialog.IsRecomputePending());
        EXPECT_EQ(dialog.GetRecomputeCount(), 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsRecomputePending(); }, 5000));
        EXPECT_EQ(dialog.GetRecomputeCount(), 3);
        // The left-out bark has no item any more.
        EXPECT_EQ(dialog.GetGeometry()->m_mapBakedMaterials.size(), 1u);

        SMessageBoxAnswers answers(QMessageBox::Yes);
        dialog.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_FALSE(dialog.isVisible());
        astrQuestions = answers.m_astrTexts;
    });
    ASSERT_EQ(astrQuestions.size(), 1);
    EXPECT_EQ(astrQuestions[0], QStringLiteral("Changes were made to this atlas that are about to be lost.\nDo you wish to "
                                          "save these settings in the tree?"));
    ASSERT_NE(app.Material("Leaf"), nullptr);
    EXPECT_FLOAT_EQ(app.Material("Leaf")->Weight, 0.9f);
    // The bark was left out, so it keeps what it had.
    EXPECT_FLOAT_EQ(app.Material("Hazel bark")->Weight, 0.5f);
    app.m_window.RequestIdle(0.0f);
    QCoreApplication::processEvents();
    app.m_pDocument->FinalizeUndoStep();
    ASSERT_EQ(app.m_pDocument->GetUndoSteps().size(), uUndoBefore + 1);
    ASSERT_TRUE(app.m_pDocument->ApplyUndoStep(app.m_pDocument->GetUndoSteps(), &app.m_pDocument->GetRedoSteps()));
    EXPECT_FLOAT_EQ(app.Material("Leaf")->Weight, 0.5f);

    // Nothing changed, or only dragged in the preview: Cancel asks nothing and stores nothing.
    const std::size_t uUndoAfter = app.m_pDocument->GetUndoSteps().size();
    WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
        dialog.GetPreview()->SetSelectedPos(0.1f, 0.1f);
        EXPECT_FALSE(dialog.IsChanged());
        dialog.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(app.m_pDocument->GetUndoSteps().size(), uUndoAfter);
}

// OK with "AVP file": the atlas image at the chosen resolution and a new model whose one material
// uses it, with its UV area and the leaf's cutout remapped into the leaf's item; opened, the new
// tree's library holds them and every cutout texture coordinate lies inside that item.
TEST(MainWindowAtlasMaker, OkWritesTheAtlasAndANewModelThatOpens)
{
    SAtlasWindow app;
    ASSERT_TRUE(app.Open());
    QTemporaryDir folder;
    const QString strPath = folder.filePath("My Atlas.png");
    SUnwrapChart leafItem;
    QStringList astrQuestions;
    WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
        dialog.GetResolutionBox()->setCurrentText(QStringLiteral("256"));
        dialog.GetRows()[1]->m_pUVArea->click();
        ActOnNextModal<QFileDialog>(
            [&](QFileDialog* pDialog) {
                SelectFileInDialog(*pDialog, strPath);
                QMetaObject::invokeMethod(pDialog, "accept", Qt::QueuedConnection);
            },
            20000);
        SMessageBoxAnswers answers(QMessageBox::Yes);
        dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
        astrQuestions = answers.m_astrTexts;
        ASSERT_NE(dialog.GetGeometry(), nullptr);
        const SUnwrapChart* pItem = CAtlasMakerExport::FindItem(*dialog.GetGeometry(), 2);
        ASSERT_NE(pItem, nullptr);
        leafItem = *pItem;
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(astrQuestions.join('|').toStdString(), "Do you wish to open the exported AVP now?");
    const QImage atlas(strPath);
    ASSERT_FALSE(atlas.isNull()) << app.m_window.GetConsole()->PlainText().toStdString();
    EXPECT_EQ(std::max(atlas.width(), atlas.height()), 256);
    ASSERT_TRUE(QFileInfo::exists(folder.filePath("My Atlas.avp")));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral(".export-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    // The rows were stored in the tree the atlas was made of.
    EXPECT_TRUE(app.Material("Leaf")->MakeUvArea);

    // The opened model is the active tree now.
    CTreeSubWindow* pOpened = app.m_window.GetActiveTreeWindow();
    ASSERT_NE(pOpened, nullptr);
    ASSERT_NE(&pOpened->GetDocument(), app.m_pDocument);
    const CAssets& library = *pOpened->GetDocument().GetModel().GetAssets();
    ASSERT_EQ(library.GetMaterials().size(), 1u);
    const CAssets::SMaterial& material = library.GetMaterials().front();
    EXPECT_EQ(material.Name, "My_Atlas");
    EXPECT_EQ(QFileInfo(QString::fromStdString(material.Maps[0].TexFilename)).canonicalFilePath(),
              QFileInfo(strPath).canonicalFilePath());
    ASSERT_EQ(material.UVAreas.size(), 1u);
    EXPECT_EQ(material.UVAreas[0].Name, "Leaf");
    EXPECT_FLOAT_EQ(material.UVAreas[0].Corner0X, leafItem.m_vAtlasOffset[0]);
    const int nMesh = library.FindMeshIndex(material.CutoutMeshID);
    ASSERT_GE(nMesh, 0);
    const CAssets::SMesh& mesh = library.GetMeshes()[std::size_t(nMesh)];
    ASSERT_FALSE(mesh.m_vLods.empty());
    ASSERT_FALSE(mesh.m_vLods[0].Vertices.empty());
    const float x0 = leafItem.m_vAtlasOffset[0];
    const float y0 = leafItem.m_vAtlasOffset[1];
    for (const SMeshLodVertex& v : mesh.m_vLods[0].Vertices)
    {
        EXPECT_GE(v.TexCoord[0], x0 - 1e-4f);
        EXPECT_LE(v.TexCoord[0], x0 + leafItem.m_vAtlasExtent[0] + 1e-4f);
        EXPECT_GE(v.TexCoord[1], y0 - 1e-4f);
        EXPECT_LE(v.TexCoord[1], y0 + leafItem.m_vAtlasExtent[1] + 1e-4f);
    }
}

// OK with "Separate meshes": the atlas, the UV-areas file and OBJ files of the leaf's cutout that
// Assimp reads, every texture coordinate inside the leaf's item; no model is written.
TEST(MainWindowAtlasMaker, SeparateMeshesWriteFilesBesideTheAtlas)
{
    SAtlasWindow app;
    ASSERT_TRUE(app.Open());
    QTemporaryDir folder;
    SUnwrapChart leafItem;
    WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
        dialog.GetResolutionBox()->setCurrentText(QStringLiteral("256"));
        dialog.GetMeshOutputBox()->setCurrentIndex(1);
        for (CAtlasMaterialChildWidget* pRow : dialog.GetRows())
            pRow->m_pUVArea->click();
        // A name without an extension takes the chosen filter's.
        ActOnNextModal<QFileDialog>(
            [&](QFileDialog* pDialog) {
                pDialog->selectNameFilter(QStringLiteral("Targa (*.tga)"));
                SelectFileInDialog(*pDialog, folder.filePath("Atlas"));
                QMetaObject::invokeMethod(pDialog, "accept", Qt::QueuedConnection);
            },
            20000);
        SMessageBoxAnswers answers(QMessageBox::Yes);
        dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(answers.m_astrTexts.isEmpty()) << answers.m_astrTexts.join('\n').toStdString();
        ASSERT_NE(dialog.GetGeometry(), nullptr);
        const SUnwrapChart* pItem = CAtlasMakerExport::FindItem(*dialog.GetGeometry(), 2);
        ASSERT_NE(pItem, nullptr);
        leafItem = *pItem;
    });
    // Targa, which Qt does not read: the file is there with its bytes.
    EXPECT_GT(QFileInfo(folder.filePath("Atlas.tga")).size(), 256 * 256)
        << QDir(folder.path()).entryList().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("Atlas_UvAreas.xml")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("Atlas.avp")));
    const QString strObj = folder.filePath("Leaf_Cutout1.obj");
    ASSERT_TRUE(QFileInfo::exists(strObj)) << QDir(folder.path()).entryList().join(' ').toStdString();
    const aiScene* pScene = aiImportFile(strObj.toUtf8().constData(), 0);
    ASSERT_NE(pScene, nullptr) << aiGetErrorString();
    std::size_t uUVs = 0;
    for (unsigned i = 0; i < pScene->mNumMeshes; ++i)
    {
        const aiMesh* pMesh = pScene->mMeshes[i];
        ASSERT_NE(pMesh->mTextureCoords[0], nullptr);
        for (unsigned k = 0; k < pMesh->mNumVertices; ++k, ++uUVs)
        {
            const aiVector3D& uv = pMesh->mTextureCoords[0][k];
            EXPECT_GE(uv.x, leafItem.m_vAtlasOffset[0] - 1e-4f);
            EXPECT_LE(uv.x, leafItem.m_vAtlasOffset[0] + leafItem.m_vAtlasExtent[0] + 1e-4f);
            EXPECT_GE(uv.y, leafItem.m_vAtlasOffset[1] - 1e-4f);
            EXPECT_LE(uv.y, leafItem.m_vAtlasOffset[1] + leafItem.m_vAtlasExtent[1] + 1e-4f);
        }
    }
    aiReleaseImport(pScene);
    EXPECT_GT(uUVs, 0u);
}

// A channel that comes out as one neutral colour is not written, also where a full-height item
// leaves part of the atlas empty until the edges are streaked into it: what is written is read
// back, and no file is one neutral colour.
TEST(MainWindowAtlasMaker, ChannelsOfOneNeutralColourAreNotWritten)
{
    SAtlasWindow app;
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    app.m_pDocument = &app.m_window.GetActiveTreeWindow()->GetDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.Assets().IsStreamingTextures(); }, 60000));
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("out"));
    const QString strPath = folder.filePath("out/My Atlas.png");
    WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
        bool bFound = false;
        for (CAtlasMaterialChildWidget* pRow : dialog.GetRows())
            if (pRow->m_pBox->title() == QStringLiteral("Linden bark"))
            {
                pRow->m_pFullHeight->click();
                bFound = true;
            }
        ASSERT_TRUE(bFound);
        ActOnNextModal<QFileDialog>(
            [&](QFileDialog* pDialog) {
                SelectFileInDialog(*pDialog, strPath);
                QMetaObject::invokeMethod(pDialog, "accept", Qt::QueuedConnection);
            },
            20000);
        SMessageBoxAnswers answers(QMessageBox::No);
        dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(QFileInfo::exists(strPath)) << QDir(folder.filePath("out")).entryList().join(' ').toStdString();
    // The neutral value of each channel; the others are nearer black or white.
    const auto isNeutral = [](int nChannel, QRgb rgb) {
        const std::uint32_t uPacked = rgb & 0xFFFFFFu;
        std::uint32_t uNeutral = qRed(rgb) + qGreen(rgb) + qBlue(rgb) < 383 ? 0x000000u : 0xFFFFFFu;
        if (nChannel == 2)
            uNeutral = 0x8080FFu;
        else if (nChannel == 3)
            uNeutral = 0x404040u;
        else if (nChannel == 4)
            uNeutral = 0xBFBFBFu;
        return std::llabs(std::int64_t(uPacked) - std::int64_t(uNeutral)) < 3;
    };
    const QStringList astrWritten = QDir(folder.filePath("out")).entryList({"My Atlas_*.png"}, QDir::Files);
    EXPECT_FALSE(astrWritten.isEmpty());
    for (int nChannel = 2; nChannel < 12; ++nChannel)
    {
        const QString strChannel = folder.filePath(QStringLiteral("out/My Atlas_%1.png").arg(nChannel));
        if (!QFileInfo::exists(strChannel))
            continue;
        SCOPED_TRACE(nChannel);
        const QImage image = QImage(strChannel).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        bool bUniform = true;
        for (int y = 0; y < image.height() && bUniform; ++y)
            for (int x = 0; x < image.width() && bUniform; ++x)
                bUniform = image.pixel(x, y) == image.pixel(0, 0);
        EXPECT_FALSE(bUniform && isNeutral(nChannel, image.pixel(0, 0)))
            << std::hex << (image.pixel(0, 0) & 0xFFFFFFu);
    }
}

namespace
{
// The mean colour the preview shows over the pixels its pick picture gives to item nIndex.
bool MeanItemColour(CAtlasPreview& preview, int nIndex, float afMean[3])
{
    const QImage shown = preview.grabFramebuffer();
    const QImage& pick = preview.GetPickImage();
    if (pick.isNull() || shown.isNull())
        return false;
    const int m = std::min(shown.width(), shown.height());
    const int nOffsetX = (shown.width() - m) / 2;
    const int nOffsetY = (shown.height() - m) / 2;
    double adSum[3] = {0.0, 0.0, 0.0};
    long nCount = 0;
    for (int y = 0; y < pick.height(); ++y)
        for (int x = 0; x < pick.width(); ++x)
        {
            const QRgb rgb = pick.pixel(x, y);
            if (CAtlasItemEditor::DecodePickColor(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)),
                                                  std::uint8_t(qBlue(rgb))) != nIndex)
                continue;
            const QRgb colour = shown.pixel(nOffsetX + (2 * x + 1) * m / (2 * pick.width()),
                                            nOffsetY + (2 * y + 1) * m / (2 * pick.height()));
            adSum[0] += qRed(colour);
            adSum[1] += qGreen(colour);
            adSum[2] += qBlue(colour);
            ++nCount;
        }
    if (nCount < 20)
        return false;
    for (int c = 0; c < 3; ++c)
        afMean[c] = float(adSum[c] / double(nCount));
    return true;
}
} // namespace

// The atlas preview shows each colour map as the viewport does: with its slot's tint and colour
// adjustments and the material's variation colour.
TEST(MainWindowAtlasMaker, PreviewDrawsTheColourMapsAdjustments)
{
    SAtlasWindow app;
    ASSERT_TRUE(app.Open());
    CAssets::SMaterial& leaf = app.Assets().GetMaterials()[std::size_t(app.Assets().FindMaterialIndex(2))];
    struct SCase
    {
        const char* m_pName;
        std::function<void(CAssets::SMaterial&)> m_fnSet;
        std::function<void(const float*)> m_fnExpect;
    };
    float afPlain[3] = {0.0f, 0.0f, 0.0f};
    const SCase aCases[] = {
        {"as loaded", [](CAssets::SMaterial&) {}, [&](const float* af) { std::copy(af, af + 3, afPlain); }},
        {"red tint",
         [](CAssets::SMaterial& m) {
             m.Maps[0].ColorY = 0.0f;
             m.Maps[0].ColorZ = 0.0f;
         },
         [&](const float* af) {
             EXPECT_NEAR(af[0], afPlain[0], 3.0f);
             EXPECT_LT(af[1], 2.0f);
             EXPECT_LT(af[2], 2.0f);
         }},
        {"brightness", [](CAssets::SMaterial& m) { m.Maps[0].TexBrightness = 0.5f; },
         [&](const float* af) { EXPECT_GT(af[1], afPlain[1] + 40.0f); }},
        {"blue variation",
         [](CAssets::SMaterial& m) {
             m.VariationAmount = 1.0f;
             m.Variations = {0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f};
         },
         [&](const float* af) {
             EXPECT_GT(af[2], af[1] + 10.0f);
             EXPECT_GT(af[2], af[0] + 10.0f);
         }},
    };
    const CAssets::SMaterial original = leaf;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        leaf = original;
        c.m_fnSet(leaf);
        WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
            // The leaf alone: the bark's row is left out.
            QGroupBox* pBark = dialog.GetRows()[0]->m_pBox;
            pBark->setChecked(false);
            emit pBark->clicked(false);
            dialog.RecomputeAtlas();
            float afMean[3];
            ASSERT_TRUE(MeanItemColour(*dialog.GetPreview(), 0, afMean));
            c.m_fnExpect(afMean);
            SMessageBoxAnswers answers(QMessageBox::No);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            EXPECT_EQ(answers.m_astrTexts.size(), 1);
            EXPECT_FALSE(dialog.isVisible());
        });
    }
    leaf = original;
}

// A colour map read as sRGB and adjusted in linear light is shown as the file holds it, as the
// written atlas stores it, not darkened.
TEST(MainWindowAtlasMaker, PreviewShowsAColourMapAsItsFileHoldsIt)
{
    SAtlasWindow app;
    ASSERT_TRUE(app.Open());
    const CAssets::SMaterial* pBark = app.Material("Hazel bark");
    ASSERT_NE(pBark, nullptr);
    ASSERT_TRUE(pBark->Maps[0].TexToLinear);
    const QImage source = QImage(QString::fromStdString(pBark->Maps[0].TexFilename)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(source.isNull());
    double adSource[3] = {0.0, 0.0, 0.0};
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
        {
            const QRgb rgb = source.pixel(x, y);
            adSource[0] += qRed(rgb);
            adSource[1] += qGreen(rgb);
            adSource[2] += qBlue(rgb);
        }
    WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
        // The bark alone: the leaf's row is left out.
        QGroupBox* pLeaf = dialog.GetRows()[1]->m_pBox;
        pLeaf->setChecked(false);
        emit pLeaf->clicked(false);
        dialog.RecomputeAtlas();
        float afMean[3];
        ASSERT_TRUE(MeanItemColour(*dialog.GetPreview(), 0, afMean));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(afMean[c], adSource[c] / double(source.width() * source.height()), 3.0) << c;
        SMessageBoxAnswers answers(QMessageBox::No);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
}

// Every format the save prompt offers is written, OpenEXR (float pixels only) too.
TEST(MainWindowAtlasMaker, OpenExrAtlasIsWritten)
{
    SAtlasWindow app;
    ASSERT_TRUE(app.Open());
    QTemporaryDir folder;
    const QString strPath = folder.filePath("Atlas.exr");
    WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
        dialog.GetResolutionBox()->setCurrentText(QStringLiteral("256"));
        dialog.GetMeshOutputBox()->setCurrentIndex(1);
        SMessageBoxAnswers answers(QMessageBox::Yes);
        EXPECT_TRUE(dialog.ExportTo(strPath, false));
        EXPECT_TRUE(answers.m_astrTexts.isEmpty()) << answers.m_astrTexts.join('\n').toStdString();
    });
    FIBITMAP* pImage = FreeImage_Load(FIF_EXR, strPath.toUtf8().constData(), 0);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(std::max(FreeImage_GetWidth(pImage), FreeImage_GetHeight(pImage)), 256u);
    FreeImage_Unload(pImage);
}

// A click on an item selects it: its row gets the olive border and the five number fields open;
// a value typed into X moves the item there; a click on the background closes them again.
TEST(MainWindowAtlasMaker, ClickedItemOpensTheNumberFields)
{
    SAtlasWindow app;
    ASSERT_TRUE(app.Open());
    WithAtlasMaker(app.m_window, [&](CAtlasMakerDialog& dialog) {
        CAtlasPreview& preview = *dialog.GetPreview();
        preview.grabFramebuffer();
        // The centre of the first item where the view draws it (the atlas' v runs up the screen).
        const std::vector<const SBatchMaterialKey*> apKeys = preview.GetEditor().GetShownKeys();
        ASSERT_FALSE(apKeys.empty());
        float afCorners[4][2];
        CAtlasItemEditor::PlacedCorners(preview.GetEditor().GetItems().at(*apKeys.front()), afCorners);
        const float fCentreU = 0.25f * (afCorners[0][0] + afCorners[1][0] + afCorners[2][0] + afCorners[3][0]);
        const float fCentreV = 0.25f * (afCorners[0][1] + afCorners[1][1] + afCorners[2][1] + afCorners[3][1]);
        const int m = std::min(preview.width(), preview.height());
        const QPoint point((preview.width() - m) / 2 + int(fCentreU * float(m)),
                           (preview.height() - m) / 2 + int((1.0f - fCentreV) * float(m)));
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(dialog.GetManualField(i)->isEnabled());
        QTest::mouseClick(&preview, Qt::LeftButton, Qt::NoModifier, point);
        ASSERT_EQ(preview.CountSelected(), 1);
        const int nSelected = preview.GetSelectedMaterialId();
        EXPECT_EQ(nSelected, apKeys.front()->m_nMaterialId);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(dialog.GetManualField(i)->isEnabled());
        for (CAtlasMaterialChildWidget* pRow : dialog.GetRows())
        {
            const bool bMarked = !pRow->m_pBox->styleSheet().isEmpty();
            EXPECT_EQ(bMarked, pRow->m_pBox->title().toStdString() == app.Assets().GetMaterialName(nSelected));
            // Marked or not, the box's title and tick stay clear of its first row.
            QStyleOptionGroupBox option;
            option.initFrom(pRow->m_pBox);
            option.text = pRow->m_pBox->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxCheckBox;
            option.textAlignment = pRow->m_pBox->alignment();
            QStyle* pStyle = pRow->m_pBox->style();
            pRow->m_pBox->layout()->activate();
            const int nTitleBottom =
                std::max(pStyle->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, pRow->m_pBox).bottom(),
                         pStyle->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, pRow->m_pBox).bottom());
            EXPECT_GT(pRow->m_pWeight->geometry().top(), nTitleBottom) << bMarked;
        }

        QDoubleSpinBox* pX = dialog.GetManualField(0);
        pX->setValue(0.25);
        emit pX->editingFinished();
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, r = 0.0f;
        ASSERT_TRUE(preview.GetSelectedTransform(x, y, w, h, r));
        EXPECT_NEAR(x, 0.25f, 1e-4f);
        EXPECT_NEAR(pX->value(), 0.25, 1e-3);

        // "Reset manual edits" shows the item as reset; the focus leaving a field afterwards
        // brings none of the old values back.
        QDoubleSpinBox* pW = dialog.GetManualField(2);
        pW->setValue(0.3);
        emit pW->editingFinished();
        ASSERT_TRUE(preview.GetSelectedTransform(x, y, w, h, r));
        EXPECT_NEAR(w, 0.3f, 1e-4f);
        QToolButton* pReset = dialog.findChild<QToolButton*>(QStringLiteral("m_pReset"));
        ASSERT_NE(pReset, nullptr);
        pReset->click();
        ASSERT_TRUE(preview.GetSelectedTransform(x, y, w, h, r));
        EXPECT_GT(std::abs(w - 0.3f), 1e-3f);
        const float afReset[5] = {x, y, w, h, r};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(dialog.GetManualField(i)->value(), afReset[i], 1e-3) << i;
        for (int i = 0; i < 5; ++i)
            emit dialog.GetManualField(i)->editingFinished();
        CAtlasPreview::Adjustments mapAdjustments;
        preview.GetAtlasAdjustments(mapAdjustments);
        EXPECT_TRUE(mapAdjustments.empty());

        // Outside the atlas square: nothing selected, the fields close.
        QTest::mouseClick(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_EQ(preview.CountSelected(), 0);
        EXPECT_FALSE(dialog.GetManualField(0)->isEnabled());
    });
}
