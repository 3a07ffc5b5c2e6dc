#include "gui/generation/CGenerationEditor.h"

#include "gui/kit/CDisplaySystemWidget.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "tests/support/GenerationEditorTestApp.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/TestPicturePath.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

// The pixel of the grabbed frame (origin top left, device pixels) over a layout point.
QPoint GenEdGLPixel(const CGenerationEditor& editor, const QImage& image, const std::array<float, 2>& afLayout)
{
    const std::array<float, 2> afWorld = CGenerationEditor::LayoutToWorld(afLayout[0], afLayout[1]);
    const ZelGrid::SRect& view = editor.GetView().GetView();
    const float fX = (afWorld[0] - view.m_fLeft) / view.Width();
    const float fY = (afWorld[1] - view.m_fBottom) / view.Height();
    return {int(fX * float(image.width())), int((1.0f - fY) * float(image.height()))};
}

int GenEdGLDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

TEST(CGenerationEditorGL, DrawsTheSampleTreesIconsLinksAndStatistics)
{
    GLWidgetTestApp();
    ClearTestSettings();
    SGenerationEditorTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    // As in the program, the views' contexts take textures.
    tree.m_app.SetOpenGLAllowed(true);
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // The view owns the editor it shows.
    CDisplaySystemWidget view(nullptr, format, CDisplaySystemWidget::EKind::GenerationEditor);
    CGenerationEditor* pEditor = tree.m_pEditor.release();
    view.SetDisplaySystem(pEditor);
    pEditor->SetWidget(&view);
    pEditor->SetModel(&model);
    view.resize(600, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    std::vector<size_t> anNodeEntries;
    for (const CGenerator* pGenerator : model.GetGenerators())
        anNodeEntries.push_back(pGenerator->GetNodes().size());
    // The first frames of a new view only clear; then the glide of the layout ends.
    QImage image;
    for (int i = 0; i < 8; ++i)
    {
        tree.m_app.m_dTime += 0.1;
        pEditor->AnimationStep();
        image = view.grabFramebuffer();
    }
    ASSERT_FALSE(image.isNull());
    // Drawing changes nothing of the tree: the node lists keep every entry.
    for (size_t i = 0; i < anNodeEntries.size(); ++i)
        EXPECT_EQ(model.GetGenerators()[i]->GetNodes().size(), anNodeEntries[i]);
    // Every image and the font loaded.
    EXPECT_EQ(tree.m_app.m_strText.find("failed to load"), std::string::npos) << tree.m_app.m_strText;
    EXPECT_EQ(tree.m_app.m_strText.find("Font load failure"), std::string::npos) << tree.m_app.m_strText;

    // A top corner shows the background: the glow fades out toward it, the shade lies below the ground.
    const QRgb background = qRgb(110, 110, 110);
    EXPECT_LT(GenEdGLDistance(image.pixel(1, 1), background), 12);
    // Each generator's icon disc shows its node type's colour over the background.
    int nIcons = 0;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetLevel() == 0 || pGenerator->IsHiddenByCollapse())
            continue;
        const QPoint pixel = GenEdGLPixel(*pEditor, image, pGenerator->GetEditorTarget());
        const std::array<float, 4> afColor = pGenerator->GetBackgroundIconColor();
        const QRgb expected = qRgb(int(afColor[0] * 255.0f), int(afColor[1] * 255.0f), int(afColor[2] * 255.0f));
        // The type's picture covers the middle of the disc: its colour shows around it.
        bool bFound = false;
        for (int dy = -10; dy <= 10 && !bFound; dy += 2)
            for (int dx = -10; dx <= 10 && !bFound; dx += 2)
            {
                const QPoint at = pixel + QPoint(dx, dy);
                bFound = image.rect().contains(at) && GenEdGLDistance(image.pixel(at), expected) < 60;
            }
        nIcons += bFound ? 1 : 0;
    }
    EXPECT_EQ(nIcons, int(model.GetGenerators().size()) - 1);
    // The disc in the middle of every link is lighter than the ground.
    int nLinks = 0;
    for (CLink* pLink : model.GetLinks())
    {
        const std::array<float, 2> a = pLink->GetSource()->GetEditorTarget();
        const std::array<float, 2> b = pLink->GetTarget()->GetEditorTarget();
        const QPoint pixel = GenEdGLPixel(*pEditor, image, {(a[0] + b[0]) / 2.0f, (a[1] + b[1]) / 2.0f});
        if (image.rect().contains(pixel) && qGreen(image.pixel(pixel)) > 130)
            ++nLinks;
    }
    EXPECT_EQ(nLinks, int(model.GetLinks().size()));
    // The statistics sit left of the root, in light text.
    const QPoint statistics = GenEdGLPixel(*pEditor, image, {-2.5f, -1.0f});
    bool bText = false;
    for (int y = statistics.y() - 30; y < statistics.y() + 30 && !bText; ++y)
    {
        for (int x = statistics.x() - 60; x < statistics.x() + 40 && !bText; ++x)
            bText = image.rect().contains(x, y) && qGreen(image.pixel(x, y)) > 200;
    }
    EXPECT_TRUE(bText);

    const QString strShot = TestPicturePath(QStringLiteral("generation_editor.png"));
    EXPECT_TRUE(image.save(strShot, "PNG"));
    std::printf("Generation editor screenshot: %s\n", qPrintable(strShot));
}
