#include "app/tools/InstalledDataEditorImages.h"

#include "app/tools/InstalledDataSceneModels.h"
#include "app/tools/InstalledDataSprites.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <random>

namespace
{

// Most images are white on transparency: the editor tints them with the colour of what they show.
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 230, 60);

struct SEditorImage
{
    const char* m_pPath;
    int m_nWidth;
    int m_nHeight;
    std::function<void(QPainter&)> m_paint;
};

void Disc(QPainter& painter, QPointF centre, double fRadius, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, fRadius, fRadius);
}

void Ring(QPainter& painter, QPointF centre, double fRadius, double fWidth, const QColor& colour)
{
    painter.setPen(QPen(colour, fWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, fRadius, fRadius);
}

// A soft round glow, opaque in the middle, clear at the edge.
void Glow(QPainter& painter, int nSize, double fInner)
{
    QRadialGradient gradient(QPointF(nSize / 2.0, nSize / 2.0), nSize / 2.0);
    gradient.setColorAt(0.0, kWhite);
    gradient.setColorAt(fInner, QColor(255, 255, 255, 200));
    gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, nSize, nSize));
}

void Letter(QPainter& painter, const QRectF& box, const QString& strText, const QColor& colour, int nPixels)
{
    QFont font;
    font.setPixelSize(nPixels);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, strText);
}

// The two halves of the folded-group marker: stacked bars above and below the icon's foot.
void GroupHalf(QPainter& painter, bool bTop, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const double y = bTop ? 4.0 : 18.0;
    painter.drawRoundedRect(QRectF(14, y, 36, 5), 2, 2);
    painter.drawRoundedRect(QRectF(20, y + 7, 24, 4), 2, 2);
}

// One mesh (a grey rock) with what each wizard choice makes of it: plants growing off its top,
// plants around it, the rock alone on the ground, or many rocks over a terrain.
void WizardPicture(QPainter& p, int nChoice)
{
    const QColor rock(140, 140, 150);
    const QColor plant(70, 150, 60);
    p.fillRect(QRectF(0, 0, 200, 200), QColor(60, 60, 64));
    p.fillRect(QRectF(0, 150, 200, 50), QColor(90, 80, 60));
    auto Rock = [&](QPointF centre, double fSize) {
        p.setPen(QPen(QColor(40, 40, 45), 2));
        p.setBrush(rock);
        p.drawEllipse(centre, fSize, fSize * 0.6);
    };
    auto Plant = [&](QPointF base, double fHeight) {
        p.setPen(QPen(plant, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(base, base - QPointF(0, fHeight));
        p.drawLine(base - QPointF(0, fHeight * 0.6), base - QPointF(fHeight * 0.3, fHeight * 0.9));
        p.drawLine(base - QPointF(0, fHeight * 0.5), base - QPointF(-fHeight * 0.3, fHeight * 0.8));
    };
    switch (nChoice)
    {
    case 0:
        Rock({100, 140}, 60);
        for (double x : {70.0, 100.0, 130.0})
            Plant({x, 108}, 50);
        break;
    case 1:
        Rock({100, 140}, 45);
        for (double x : {30.0, 170.0, 45.0, 155.0})
            Plant({x, x < 100 ? 170.0 : 165.0}, 60);
        break;
    case 2:
        Rock({100, 140}, 55);
        break;
    default:
        for (int i = 0; i < 9; ++i)
            Rock({25.0 + 75.0 * (i % 3), 60.0 + 55.0 * (i / 3)}, 16);
        break;
    }
}

std::vector<SEditorImage> EditorImages()
{
    return {
        {"generation_ground.png", 256, 64,
         [](QPainter& p) {
             QRadialGradient gradient(QPointF(128, 40), 128);
             gradient.setColorAt(0.0, kWhite);
             gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
             p.setPen(Qt::NoPen);
             p.setBrush(gradient);
             p.drawEllipse(QRectF(0, 24, 256, 32));
         }},
        {"generator_shadow.png", 64, 64, [](QPainter& p) { Glow(p, 64, 0.55); }},
        {"generator_ring.png", 64, 64, [](QPainter& p) { Ring(p, {32, 32}, 29, 4, kWhite); }},
        {"generator_link.png", 32, 32, [](QPainter& p) { Disc(p, {16, 16}, 13, kWhite); }},
        {"generator_highlight.tga", 64, 64,
         [](QPainter& p) {
             QRadialGradient gradient(QPointF(32, 32), 32);
             gradient.setColorAt(0.7, QColor(255, 255, 255, 0));
             gradient.setColorAt(0.85, kWhite);
             gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
             p.setPen(Qt::NoPen);
             p.setBrush(gradient);
             p.drawEllipse(QRectF(0, 0, 64, 64));
         }},
        {"arrow.png", 32, 32,
         [](QPainter& p) {
             QPainterPath arrow;
             arrow.moveTo(16, 30);
             arrow.lineTo(4, 10);
             arrow.lineTo(28, 10);
             arrow.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(kWhite);
             p.drawPath(arrow);
         }},
        {"generator_hand-drawn.png", 64, 64,
         [](QPainter& p) {
             // A pencil in the lower right of the icon.
             p.setPen(QPen(kWhite, 4, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(56, 36), QPointF(40, 52));
             Disc(p, {38, 54}, 2.5, kWhite);
         }},
        {"generator_target.png", 64, 64,
         [](QPainter& p) {
             Ring(p, {48, 48}, 9, 2.5, QColor(255, 90, 80));
             Disc(p, {48, 48}, 3.5, QColor(255, 90, 80));
         }},
        {"generator_not_hand_drawn_source.png", 32, 32,
         [](QPainter& p) {
             Ring(p, {16, 16}, 12, 3, kWhite);
             p.drawLine(QPointF(8, 24), QPointF(24, 8));
         }},
        {"generator_hidden.png", 64, 64,
         [](QPainter& p) {
             p.setPen(QPen(kWhite, 5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(12, 52), QPointF(52, 12));
         }},
        {"generator_drop.png", 64, 64,
         [](QPainter& p) {
             p.setPen(QPen(kWhite, 3, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(32, 32), 27, 27);
             p.setPen(QPen(kWhite, 5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(32, 18), QPointF(32, 46));
             p.drawLine(QPointF(18, 32), QPointF(46, 32));
         }},
        {"generator_group_top.png", 64, 32, [](QPainter& p) { GroupHalf(p, true, kWhite); }},
        {"generator_group_top_selected.png", 64, 32, [](QPainter& p) { GroupHalf(p, true, kYellow); }},
        {"generator_group_bottom.png", 64, 32, [](QPainter& p) { GroupHalf(p, false, kWhite); }},
        {"generator_group_bottom_selected.png", 64, 32, [](QPainter& p) { GroupHalf(p, false, kYellow); }},
        {"generator_crosshair.png", 64, 64,
         [](QPainter& p) {
             Ring(p, {32, 32}, 24, 3, kWhite);
             p.drawLine(QPointF(32, 2), QPointF(32, 18));
             p.drawLine(QPointF(32, 46), QPointF(32, 62));
             p.drawLine(QPointF(2, 32), QPointF(18, 32));
             p.drawLine(QPointF(46, 32), QPointF(62, 32));
         }},
        {"zzz.tga", 64, 64,
         [](QPainter& p) {
             Letter(p, QRectF(10, 30, 24, 24), QStringLiteral("z"), kWhite, 22);
             Letter(p, QRectF(24, 18, 20, 20), QStringLiteral("z"), kWhite, 17);
             Letter(p, QRectF(36, 8, 16, 16), QStringLiteral("z"), kWhite, 13);
         }},
        {"dot.png", 32, 32,
         [](QPainter& p) {
             Disc(p, {16, 16}, 14, QColor(0, 0, 0, 140));
             Disc(p, {16, 16}, 11, kWhite);
         }},
        {"generator_blank.tga", 64, 64, [](QPainter& p) { Disc(p, {32, 32}, 30, kWhite); }},
        {"generator_border.tga", 64, 64, [](QPainter& p) { Ring(p, {32, 32}, 29, 4, kWhite); }},
        {"Property Bar/error.png", 32, 32,
         [](QPainter& p) {
             Disc(p, {16, 16}, 14, QColor(200, 40, 40));
             Letter(p, QRectF(0, 0, 32, 32), QStringLiteral("!"), kWhite, 22);
         }},
        {"Property Bar/warning.png", 32, 32,
         [](QPainter& p) {
             QPainterPath triangle;
             triangle.moveTo(16, 2);
             triangle.lineTo(30, 29);
             triangle.lineTo(2, 29);
             triangle.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(235, 180, 30));
             p.drawPath(triangle);
             Letter(p, QRectF(0, 6, 32, 26), QStringLiteral("!"), QColor(40, 30, 0), 18);
         }},
        {"Property Bar/Note.png", 32, 32,
         [](QPainter& p) {
             Disc(p, {16, 16}, 14, QColor(50, 110, 200));
             Letter(p, QRectF(0, 0, 32, 32), QStringLiteral("i"), kWhite, 22);
         }},
        // The mesh preview's alignment guide: a frame two units wide and four high with a centre line
        // and a mark every unit, drawn dark over the mesh.
        {"Asset Bars/mesh_visual_aids.tga", 128, 256,
         [](QPainter& p) {
             p.setPen(QPen(kWhite, 3));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(2, 2, 124, 252));
             p.drawLine(QPointF(64, 2), QPointF(64, 254));
             for (int i = 1; i < 4; ++i)
                 p.drawLine(QPointF(2, 64.0 * i), QPointF(126, 64.0 * i));
         }},
        // The mesh wizard's choices.
        {"MeshWizard/GrowOffOf.png", 200, 200, [](QPainter& p) { WizardPicture(p, 0); }},
        {"MeshWizard/GrowAround.png", 200, 200, [](QPainter& p) { WizardPicture(p, 1); }},
        {"MeshWizard/AddToScene.png", 200, 200, [](QPainter& p) { WizardPicture(p, 2); }},
        {"MeshWizard/PopulateTerrain.png", 200, 200, [](QPainter& p) { WizardPicture(p, 3); }},
    };
}

} // namespace

bool WriteGenerationEditorImages(const QString& strFolder)
{
    bool bAll = true;
    for (const SEditorImage& entry : EditorImages())
    {
        QImage image(entry.m_nWidth, entry.m_nHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            entry.m_paint(painter);
        }
        const QString strPath = strFolder + QStringLiteral("/") + QString::fromLatin1(entry.m_pPath);
        QDir().mkpath(QFileInfo(strPath).absolutePath());
        const bool bWritten = strPath.endsWith(QLatin1String(".tga"))
                                  ? WriteTgaImage(image, strPath)
                                  : image.convertToFormat(QImage::Format_ARGB32).save(strPath, "PNG");
        if (!bWritten)
        {
            std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
            bAll = false;
        }
    }
    return bAll;
}

bool WriteSketchTextures(const QString& strFolder)
{
    const QString strSketch = strFolder + QStringLiteral("/sketch");
    QDir().mkpath(strSketch);
    // A fixed seed: every build writes the same pictures.
    std::mt19937 generator(2718u);
    std::uniform_int_distribution<int> grain(-6, 6);
    QImage paper(256, 256, QImage::Format_ARGB32);
    QImage graphite(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < paper.height(); ++y)
    {
        for (int x = 0; x < paper.width(); ++x)
        {
            const int nGrain = grain(generator);
            paper.setPixel(x, y, qRgb(244 + nGrain / 2, 240 + nGrain / 2, 226 + nGrain));
        }
    }
    for (int y = 0; y < graphite.height(); ++y)
    {
        for (int x = 0; x < graphite.width(); ++x)
        {
            const int nGrey = 60 + 4 * grain(generator);
            graphite.setPixel(x, y, qRgba(nGrey, nGrey, nGrey, 255));
        }
    }
    const QString strPaper = strSketch + QStringLiteral("/paper.dds");
    const QString strGraphite = strSketch + QStringLiteral("/graphite.tga");
    bool bAll = true;
    if (!WriteDdsImage(paper, strPaper))
    {
        std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPaper));
        bAll = false;
    }
    if (!WriteTgaImage(graphite, strGraphite))
    {
        std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strGraphite));
        bAll = false;
    }
    return bAll;
}
