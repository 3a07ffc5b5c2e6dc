/*
 * Checks the asset preview by reading back its pixels and its view state after setting images,
 * masks and meshes or sending mouse events. Scale, pivot and pan limits are settled while
 * painting, so the tests grab a frame before they read them. The assets are built on the stack and
 * handed over by pointer, so each has to stay alive while the preview shows it.
 */
#include "gui/kit/COpenGLPreview.h"

#include "assets/CAssets.h"
#include "assets/SAssetMask.h"
#include "assets/SMeshLod.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr int c_nBackground = 56;
constexpr int c_nChecker = 76;

// The preview as a window of its own, shown and drawn once.
struct SShownPreview
{
    explicit SShownPreview(int nWidth = 70, int nHeight = 70)
    {
        // The default of 70 pixels holds exactly ten checkerboard cells of 7 each way.
        m_preview.resize(nWidth, nHeight);
        m_preview.show();
        QCoreApplication::processEvents();
    }
    // Pixel (x, y) counted from the bottom left, as OpenGL counts.
    QColor Pixel(int x, int y)
    {
        // Grabbing paints again, so the pixel reflects whatever was set just before.
        const QImage image = m_preview.grabFramebuffer();
        return image.pixelColor(x, image.height() - 1 - y);
    }
    // The application comes before the widget.
    bool m_bApplication = (GLWidgetTestApp(), true);
    // Has to stay below m_bApplication: members are initialised in the order of their declaration,
    // and a widget cannot be built without an application.
    COpenGLPreview m_preview;
};

// An upright triangle in the xz plane facing -y. Only level 0 of the three gets geometry. Offset
// (100, 0, 0) and size 10 give the corners (90, 0, -10), (110, 0, -10) and (100, 0, 10); size 0
// puts all three on the offset.
CAssets::SMesh Triangle(const SVector3& vOffset, float fSize)
{
    CAssets::SMesh mesh;
    mesh.m_vLods.resize(3);
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    const SVector3 avCorners[3] = {SVector3(-1, 0, -1), SVector3(1, 0, -1), SVector3(0, 0, 1)};
    for (const SVector3& v : avCorners)
    {
        SMeshLodVertex vertex;
        vertex.Position = vOffset + v * fSize;
        vertex.Normal = SVector3(0, -1, 0);
        lod.Vertices.push_back(vertex);
    }
    lod.Indices = {0, 1, 2};
    return mesh;
}

// A move names no changed button, as Qt has it; the buttons held during the drag travel in
// eButtons.
void SendMouse(QWidget& widget, QEvent::Type eType, const QPoint& position, Qt::MouseButtons eButtons)
{
    QMouseEvent event(eType, QPointF(position), widget.mapToGlobal(QPointF(position)),
                      eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, eButtons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void SendWheel(QWidget& widget, int nDelta)
{
    QWheelEvent event(QPointF(10, 10), widget.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

class CScaledApp : public CCaptureConsoleApp
{
public:
    float GetDevicePixelRatio(bool /*bApply*/) override { return 1.5f; }
};

} // namespace

TEST(COpenGLPreview, DrawsTheCheckerboardBehindEveryAsset)
{
    SShownPreview shown;
    shown.m_preview.SetImage(nullptr);
    // Cells of 7 pixels from the bottom left; odd cells are the lighter grey.
    struct SCase
    {
        int x, y, nGrey;
    };
    // A cell is light when the sum of its column and row is odd: (10, 3) is column 1, row 0 and
    // light, (10, 10) is 1 + 1 and dark, (66, 3) is column 9 and light.
    for (const SCase& c : {SCase{3, 3, c_nBackground}, SCase{10, 3, c_nChecker}, SCase{3, 10, c_nChecker},
                           SCase{10, 10, c_nBackground}, SCase{60, 3, c_nBackground}, SCase{66, 3, c_nChecker}})
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const QColor colour = shown.Pixel(c.x, c.y);
        EXPECT_NEAR(colour.red(), c.nGrey, 1);
        EXPECT_NEAR(colour.green(), c.nGrey, 1);
        EXPECT_NEAR(colour.blue(), c.nGrey, 1);
    }
}

TEST(COpenGLPreview, AnImageWhoseFileDidNotLoadShowsTheMissingGlyph)
{
    SShownPreview shown;
    CAssets::SRoughness record;
    record.Filename = "/nowhere/bark_height.png";
    shown.m_preview.SetImage(&record);
    const QColor centre = shown.Pixel(35, 35);
    EXPECT_NEAR(centre.red(), 204, 2);
    EXPECT_NEAR(centre.green(), 51, 2);
    EXPECT_NEAR(centre.blue(), 51, 2);
    // The glyph covers the middle only; the corner still shows the checkerboard.
    EXPECT_NEAR(shown.Pixel(3, 3).red(), c_nBackground, 1);
    // Without a file name there is nothing to miss.
    record.Filename.clear();
    shown.m_preview.SetImage(&record);
    // Pixel 35 lies in column 5 and row 5, an even sum, so the bare checkerboard is dark here.
    EXPECT_NEAR(shown.Pixel(35, 35).red(), c_nBackground, 1);
}

TEST(COpenGLPreview, FramesAMeshByItsFirstLevelWhateverLevelIsShown)
{
    SShownPreview shown(120, 120);
    CAssets::SMesh mesh = Triangle(SVector3(100, 0, 0), 10.0f);
    // Level 1 is smaller and elsewhere, and still drawn in level 0's frame.
    mesh.m_vLods[1] = mesh.m_vLods[0];
    // Halving moves the centre to (50, 0, 0) and halves the radius. Framed by itself, level 1
    // would get twice the scale, so the check after SetLod(1) would notice.
    for (SMeshLodVertex& vertex : mesh.m_vLods[1].Vertices)
        vertex.Position = vertex.Position * 0.5f;
    shown.m_preview.SetMesh(&mesh, false, -1);
    shown.m_preview.grabFramebuffer();
    const float fRadius = std::sqrt(200.0f); // the corners' distance from the box centre (100, 0, 0)
    // The radius is about 14.14, so the scale is about 0.0707 and the pivot about -7.07: the
    // centre is moved to the origin in scaled units.
    EXPECT_NEAR(shown.m_preview.GetMeshScale(), 1.0f / fRadius, 1e-5f);
    EXPECT_NEAR(shown.m_preview.GetPivot()[0], -100.0f / fRadius, 1e-4f);
    // The lit mesh covers the middle of the view.
    const QImage image = shown.m_preview.grabFramebuffer();
    int nMesh = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nMesh += image.pixelColor(x, y).red() > 100 ? 1 : 0;
    EXPECT_GT(nMesh, 200);

    shown.m_preview.SetLod(1);
    shown.m_preview.grabFramebuffer();
    EXPECT_NEAR(shown.m_preview.GetMeshScale(), 1.0f / fRadius, 1e-5f);

    // All corners on one point: scale 0.
    CAssets::SMesh point = Triangle(SVector3(3, 4, 5), 0.0f);
    shown.m_preview.SetMesh(&point, false, -1);
    shown.m_preview.grabFramebuffer();
    // One over a radius of zero would be infinite; the preview has to answer 0 here.
    EXPECT_EQ(shown.m_preview.GetMeshScale(), 0.0f);
}

TEST(COpenGLPreview, TheMeshMenuTogglesItsOptions)
{
    SShownPreview shown;
    CAssets::SMesh mesh = Triangle(SVector3(0, 0, 0), 1.0f);
    shown.m_preview.SetMesh(&mesh, false, -1);
    std::unique_ptr<QMenu> pMenu = shown.m_preview.MakeMeshMenu();
    QStringList astrTexts;
    for (QAction* pAction : pMenu->actions())
        astrTexts << pAction->text();
    EXPECT_EQ(astrTexts, QStringList({"Lit", "Cull backfaces", "Scribed", "Show vertex colors", "Show unique uvs"}));
    EXPECT_TRUE(pMenu->actions()[0]->isChecked());
    EXPECT_TRUE(pMenu->actions()[2]->isChecked());
    // Triggering flips the option: "Lit" starts checked and so goes off, while culling ends up on.
    pMenu->actions()[0]->trigger();
    pMenu->actions()[1]->trigger();
    EXPECT_FALSE(shown.m_preview.IsLit());
    EXPECT_TRUE(shown.m_preview.IsCullingBackfaces());
}

TEST(COpenGLPreview, ZoomStaysAtLeastOneAndPanStaysInsideItsLimits)
{
    SShownPreview shown(100, 100);
    CAssets::SRoughness record;
    std::vector<float> afSamples(100 * 100, 0.5f);
    record.m_pSamples = afSamples.data();
    record.m_nWidth = 100;
    record.m_nHeight = 100;
    shown.m_preview.SetImage(&record);
    // Wheel towards the user zooms out, which stops at 1.
    SendWheel(shown.m_preview, 120);
    EXPECT_EQ(shown.m_preview.GetView()[0], 1.0f);
    // At zoom 1 a drag pans nothing once drawn.
    SendMouse(shown.m_preview, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
    // The button stays down until the release near the end, so the later move continues this same
    // drag.
    SendMouse(shown.m_preview, QEvent::MouseMove, QPoint(70, 60), Qt::LeftButton);
    shown.m_preview.grabFramebuffer();
    EXPECT_EQ(shown.m_preview.GetView()[1], 0.0f);
    EXPECT_EQ(shown.m_preview.GetView()[2], 0.0f);
    // Zoomed in to 2, a long drag stops where the image's edge meets the view's.
    for (int i = 0; i < 10; ++i)
        SendWheel(shown.m_preview, -100);
    // Ten steps of -100 bring the zoom from 1 to 2.
    EXPECT_NEAR(shown.m_preview.GetView()[0], 2.0f, 1e-5f);
    SendMouse(shown.m_preview, QEvent::MouseMove, QPoint(700, 60), Qt::LeftButton);
    shown.m_preview.grabFramebuffer();
    // At zoom 2 the limit is (2 - 1) / 2 = 0.5, far less than the 630 pixels dragged would give.
    EXPECT_NEAR(shown.m_preview.GetView()[1], 0.5f, 1e-5f); // (zoom - 1) / zoom
    SendMouse(shown.m_preview, QEvent::MouseButtonRelease, QPoint(700, 60), Qt::NoButton);
    // afSamples is declared after the record and is destroyed first; clearing the pointer keeps
    // the record from ending with a pointer to freed memory.
    record.m_pSamples = nullptr;
}

TEST(COpenGLPreview, HeightFollowsTheImagesProportions)
{
    GLWidgetTestApp();
    COpenGLPreview preview;
    preview.show();
    CAssets::SRoughness record;
    std::vector<float> afSamples(300 * 100, 0.5f);
    record.m_pSamples = afSamples.data();
    struct SCase
    {
        std::uint32_t w, h;
        int nExpected;
    };
    // 50 * 300 / 100 = 150. A wide image would come to about 17, but the height does not go below
    // the width, hence 50.
    for (const SCase& c : {SCase{100, 300, 150}, SCase{300, 100, 50}})
    {
        record.m_nWidth = c.w;
        record.m_nHeight = c.h;
        preview.SetImage(&record);
        EXPECT_EQ(preview.heightForWidth(50), c.nExpected);
    }
    record.m_pSamples = nullptr;
    // A mask follows its picture only when it is an image mask.
    CAssets::SMask mask;
    mask.m_pSamples = afSamples.data();
    mask.m_nWidth = 100;
    mask.m_nHeight = 300;
    mask.Type = 2;
    preview.SetMask(&mask);
    EXPECT_EQ(preview.heightForWidth(50), 150);
    // Changed without another SetMask: the preview reads the mask through its pointer, so the
    // height follows at once and falls back to a square.
    mask.Type = 1;
    EXPECT_EQ(preview.heightForWidth(50), 50);
    mask.m_pSamples = nullptr;
}

TEST(COpenGLPreview, RendersAPixmapOfFiftyPixelsTimesTheDisplayScale)
{
    SShownPreview shown;
    CScaledApp app;
    shown.m_preview.SetImage(nullptr);
    const QPixmap pixmap = shown.m_preview.RenderToPixmap();
    // 50 * 1.5 = 75, whatever the size of the shown widget.
    EXPECT_EQ(pixmap.width(), 75);
    EXPECT_EQ(pixmap.height(), 75);
    // The checkerboard, bottom row up: the first cell dark, the second light.
    const QImage image = pixmap.toImage();
    // Row 71 from the top is y = 3 from the bottom. The cells keep their 7 pixels at the larger
    // scale, so x = 10 is already in the second one.
    EXPECT_NEAR(image.pixelColor(3, 74 - 3).red(), c_nBackground, 1);
    EXPECT_NEAR(image.pixelColor(10, 74 - 3).red(), c_nChecker, 1);
    // Fixed by the first call.
    EXPECT_EQ(shown.m_preview.RenderToPixmap().width(), 75);
}
