/*
 * Draws the editor's icons, markers and wizard pictures in code and writes them as image files
 * below a folder the caller names. Two tables hold a path, a pixel size and a paint function for
 * each picture; one loop paints the rows into blank images and saves them. The paint functions are
 * put together from small shape helpers that leave their pen and brush set on the painter, so the
 * order of calls inside a row matters, while nothing carries over to the next row. The two sketch
 * textures use no painter: they are filled pixel by pixel with seeded noise. Both writers carry on
 * after a failed file and report it in their result.
 */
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
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <cstdio>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace
{

// Most images are white on transparency: the editor tints them with the colour of what they show.
const QColor kWhite(255, 255, 255);
// Marks the selected variants of the group halves, which otherwise match the white ones in shape.
const QColor kYellow(255, 230, 60);

// One row of the tables. The paint function works in pixels with y growing downward, and its
// coordinates are written for the row's own size, so changing the size alone crops the picture or
// leaves it off centre.
struct SEditorImage
{
    // Relative to the output folder and may name a subfolder. Not owned: the rows use string
    // literals, which outlive the table. The ending also chooses the file format.
    const char* m_pPath;
    int m_nWidth;
    int m_nHeight;
    // Held by std::function and filled from an initializer list, which copies its elements, so a
    // lambda stored here must be copyable.
    std::function<void(QPainter&)> m_paint;
};

// With the pen off, the disc ends exactly at fRadius. The pen stays off afterwards, so lines in
// the same row have to be drawn before a disc or be given a new pen.
void Disc(QPainter& painter, QPointF centre, double fRadius, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, fRadius, fRadius);
}

// The stroke is centred on fRadius: radius 29 and width 4 cover 27 to 31, just inside the 32
// pixels from the middle of a 64-pixel icon to its edge. The pen stays set, and some rows draw
// their next lines with it.
void Ring(QPainter& painter, QPointF centre, double fRadius, double fWidth, const QColor& colour)
{
    painter.setPen(QPen(colour, fWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, fRadius, fRadius);
}

// A soft round glow, opaque in the middle, clear at the edge.
void Glow(QPainter& painter, int nSize, double fInner)
{
    // The gradient runs from the image's centre to its edge. For size 64 and fInner 0.55, alpha
    // falls from 255 to 200 over the first 17.6 pixels, then to 0 at 32, so most of the fading
    // happens in the outer part. fInner has to lie between 0 and 1, or it replaces or misses a
    // stop.
    QRadialGradient gradient(QPointF(nSize / 2.0, nSize / 2.0), nSize / 2.0);
    gradient.setColorAt(0.0, kWhite);
    gradient.setColorAt(fInner, QColor(255, 255, 255, 200));
    gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, nSize, nSize));
}

// Qt needs a QGuiApplication before fonts can be used, so one must exist when a row with a letter
// is painted. The size is set in pixels, not points, which keeps the letter in proportion to the
// icon whatever the screen's resolution.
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
    // The halves are 32 pixels high. The top one puts its bars at 4 to 9 and 11 to 15, the bottom
    // one at 18 to 23 and 25 to 29; the wide bar is the upper one in both.
    const double y = bTop ? 4.0 : 18.0;
    painter.drawRoundedRect(QRectF(14, y, 36, 5), 2, 2);
    painter.drawRoundedRect(QRectF(20, y + 7, 24, 4), 2, 2);
}

// One mesh (a grey rock) with what each wizard choice makes of it: plants growing off its top,
// plants around it, the rock alone on the ground, or many rocks over a terrain.
void WizardPicture(QPainter& p, int nChoice)
{
    // All positions assume a 200 by 200 image. The backdrop and the ground, which starts at y =
    // 150, are painted first because they are opaque and would cover the rest.
    const QColor rock(140, 140, 150);
    const QColor plant(70, 150, 60);
    p.fillRect(QRectF(0, 0, 200, 200), QColor(60, 60, 64));
    p.fillRect(QRectF(0, 150, 200, 50), QColor(90, 80, 60));
    // fSize is half the width; half the height is 0.6 of it. A rock of 60 centred at y = 140
    // therefore reaches from 104 to 176.
    auto Rock = [&](QPointF centre, double fSize) {
        p.setPen(QPen(QColor(40, 40, 45), 2));
        p.setBrush(rock);
        p.drawEllipse(centre, fSize, fSize * 0.6);
    };
    // Grows upward from its base, hence the subtracted y. At height 50 the left twig leaves the
    // stem 30 above the base and ends 15 to the left and 45 above it.
    auto Plant = [&](QPointF base, double fHeight) {
        p.setPen(QPen(plant, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(base, base - QPointF(0, fHeight));
        p.drawLine(base - QPointF(0, fHeight * 0.6), base - QPointF(fHeight * 0.3, fHeight * 0.9));
        p.drawLine(base - QPointF(0, fHeight * 0.5), base - QPointF(-fHeight * 0.3, fHeight * 0.8));
    };
    switch (nChoice)
    {
    case 0:
        // The rock's outline is at y = 104 in the middle and about 109 at x = 70 and 130, so stems
        // based at 108 seem to grow from its surface. They are drawn after the rock to stay in
        // front of it.
        Rock({100, 140}, 60);
        for (double x : {70.0, 100.0, 130.0})
            Plant({x, 108}, 50);
        break;
    case 1:
        // The rock spans x = 55 to 145, so the four stems stand clear of it, the left pair 5
        // pixels lower than the right.
        Rock({100, 140}, 45);
        for (double x : {30.0, 170.0, 45.0, 155.0})
            Plant({x, x < 100 ? 170.0 : 165.0}, 60);
        break;
    case 2:
        Rock({100, 140}, 55);
        break;
    default:
        // A grid of three by three: the remainder gives the column and the whole division the row.
        // For i = 5 that is column 2, row 1, at (175, 115).
        for (int i = 0; i < 9; ++i)
            Rock({25.0 + 75.0 * (i % 3), 60.0 + 55.0 * (i / 3)}, 16);
        break;
    }
}


// ---- Generator icons: one white pictogram per node type, tinted by the editor ----

QPen IconPen(double fWidth)
{
    QPen pen(kWhite, fWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A forked limb: a stem from the foot with two arms.
void ForkGlyph(QPainter& p, double fWidth)
{
    // The brush is switched off because drawPath would otherwise fill the open curves as if they
    // were closed. The second arm starts at (32, 34), on the stem a little below the bend, so that
    // the arms look joined.
    p.setPen(IconPen(fWidth));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(32, 54);
    path.cubicTo(32, 44, 31, 38, 32, 30);
    path.cubicTo(33, 22, 40, 16, 46, 10);
    path.moveTo(32, 34);
    path.cubicTo(28, 26, 22, 20, 16, 16);
    p.drawPath(path);
}

// The leaf is built at the origin pointing up, then turned and moved. QTransform applies the call
// made last first, so the leaf rotates about its own base before it is carried to its place.
// Positive angles turn clockwise on screen: a leaf of length 10 at 90 degrees has its tip 10
// pixels to the right of the base.
QPainterPath LeafPath(QPointF base, double fAngle, double fLength, double fWidth)
{
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    // The curves do not reach their control points: each side bulges to about two thirds of
    // fWidth, so the whole leaf is about 1.35 times fWidth across.
    leaf.cubicTo(fWidth, -fLength * 0.3, fWidth * 0.8, -fLength * 0.8, 0, -fLength);
    leaf.cubicTo(-fWidth * 0.8, -fLength * 0.8, -fWidth, -fLength * 0.3, 0, 0);
    QTransform turn;
    turn.translate(base.x(), base.y());
    turn.rotate(fAngle);
    return turn.map(leaf);
}

// Leaves the pen off and the brush white; a caller that draws outlines or lines afterwards must
// set both again.
void LeafGlyph(QPainter& p, QPointF base, double fAngle, double fLength)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawPath(LeafPath(base, fAngle, fLength, fLength * 0.45));
}

// A rachis with leaflets both sides.
void FrondGlyph(QPainter& p, bool bLeafy)
{
    p.setPen(IconPen(3));
    p.setBrush(Qt::NoBrush);
    QPainterPath rachis;
    rachis.moveTo(14, 54);
    rachis.cubicTo(22, 36, 34, 22, 52, 12);
    // Stroked before the leaflets, since the first of them turns the pen off. From here on the
    // path serves only to find their positions and directions.
    p.drawPath(rachis);
    for (int i = 1; i <= 5; ++i)
    {
        // Positions run from 0.15 to 0.75 along the path, which leaves the foot and the tip bare.
        const QPointF at = rachis.pointAtPercent(0.15 * i);
        // Qt measures a path's angle counterclockwise from the right, LeafPath clockwise from
        // straight up, so the conversion is 90 minus the angle. Where the rachis climbs at 60
        // degrees this gives 30, and the leaflets point 55 degrees to either side, at -25 and 85.
        const double fAngle = -rachis.angleAtPercent(0.15 * i) + 90.0;
        // Leaflets shorten toward the tip: 12 down to 8 pixels when leafy, 10 down to 6 otherwise.
        const double fLength = bLeafy ? 13.0 - i : 11.0 - i;
        LeafGlyph(p, at, fAngle - 55.0, fLength);
        LeafGlyph(p, at, fAngle + 55.0, fLength);
    }
}

// A wireframe of a few triangles.
void MeshGlyph(QPainter& p, const QRectF& box)
{
    p.setPen(IconPen(2.5));
    p.setBrush(Qt::NoBrush);
    const QPointF a = box.topLeft(), b = box.topRight(), c = box.bottomRight(), d = box.bottomLeft();
    const QPointF m = box.center();
    p.drawPolygon(QPolygonF({a, b, c, d}));
    // The centre lies on this diagonal, so the two half lines that follow complete the other one
    // and split the box into four triangles.
    p.drawLine(a, c);
    p.drawLine(b, m);
    p.drawLine(d, m);
}

// The box is the lower right corner of a 64-pixel icon.
void SmallLetter(QPainter& p, const QString& strText)
{
    Letter(p, QRectF(36, 36, 26, 26), strText, kWhite, 16);
}

std::vector<SEditorImage> GeneratorIcons()
{
    // The returned painter runs long after this call, so it captures the pointer by value. Only
    // the pointer is copied: pass a string literal or other text that lives as long as the table.
    const auto fork = [](const char* pszLetter) {
        return [pszLetter](QPainter& p) {
            ForkGlyph(p, 4.5);
            if (*pszLetter != '\0')
                SmallLetter(p, QString::fromLatin1(pszLetter));
        };
    };
    // Builds a painter from three flags. bLeaf only lengthens the leaflets of a frond and has no
    // effect without bFrond. With neither branch nor frond, a plain upright stem is drawn so that
    // the icon is not blank.
    const auto legacy = [](bool bBranch, bool bFrond, bool bLeaf) {
        return [bBranch, bFrond, bLeaf](QPainter& p) {
            // Thinner when a frond is laid over it, so that the leaflets still stand out.
            if (bBranch)
                ForkGlyph(p, bFrond ? 3.0 : 4.5);
            if (bFrond)
                FrondGlyph(p, bLeaf);
            if (!bBranch && !bFrond)
            {
                p.setPen(IconPen(4.5));
                p.drawLine(QPointF(32, 54), QPointF(32, 10));
            }
        };
    };
    return {
        {"generator_tree.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(5));
             p.drawLine(QPointF(32, 56), QPointF(32, 34));
             Disc(p, {32, 24}, 16, kWhite);
         }},
        {"generator_branch_node.tga", 64, 64, fork("")},
        {"generator_branch_node_decorator.tga", 64, 64,
         [](QPainter& p) {
             ForkGlyph(p, 4.0);
             for (const QPointF& at : {QPointF(44, 20), QPointF(22, 22), QPointF(36, 44)})
                 Disc(p, at, 4, kWhite);
         }},
        {"generator_branch_node_vine.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(4.5));
             QPainterPath vine;
             vine.moveTo(10, 14);
             vine.cubicTo(24, 8, 30, 30, 32, 40);
             vine.cubicTo(34, 50, 46, 56, 54, 48);
             p.drawPath(vine);
         }},
        {"generator_branches_subd.tga", 64, 64, fork("S")},
        {"generator_branch_spine.tga", 64, 64,
         [](QPainter& p) {
             ForkGlyph(p, 1.5);
             // Three of these points are the ends of the curves in ForkGlyph and the fourth lies
             // near its fork; they are written out again here, so a change of that shape has to be
             // repeated.
             for (const QPointF& at : {QPointF(32, 54), QPointF(32, 32), QPointF(46, 10), QPointF(16, 16)})
                 Disc(p, at, 3.5, kWhite);
         }},
        {"Legacy/generator_branch.tga", 64, 64, legacy(true, false, false)},
        {"Legacy/generator_branch-frond-leaf.tga", 64, 64, legacy(true, true, true)},
        {"Legacy/generator_branch-frond.tga", 64, 64, legacy(true, true, false)},
        {"Legacy/generator_spine.tga", 64, 64, legacy(false, false, false)},
        {"Legacy/generator_frond_leaf.tga", 64, 64, legacy(false, true, true)},
        {"Legacy/generator_frond.tga", 64, 64, legacy(false, true, false)},
        {"generator_new_frond.tga", 64, 64, [](QPainter& p) { FrondGlyph(p, true); }},
        {"generator_leaf.tga", 64, 64, [](QPainter& p) { LeafGlyph(p, {32, 58}, 20.0, 50); }},
        {"generator_leaf_batch.tga", 64, 64,
         [](QPainter& p) {
             LeafGlyph(p, {22, 58}, -25.0, 30);
             LeafGlyph(p, {32, 58}, 5.0, 36);
             LeafGlyph(p, {42, 58}, 35.0, 30);
         }},
        {"generator_leaf_card.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(3));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(12, 8, 40, 48));
             LeafGlyph(p, {32, 52}, 0.0, 38);
         }},
        {"generator_leaf_mesh.tga", 64, 64,
         [](QPainter& p) {
             LeafGlyph(p, {32, 58}, 20.0, 50);
             QPen pen(QColor(0, 0, 0, 255), 2);
             // DestinationOut removes what is already painted wherever the new stroke is opaque.
             // The pen's black never shows, only its alpha counts: the lines become clear cuts
             // through the leaf and stay visible under any tint. The normal mode is put back
             // afterwards.
             p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
             p.setPen(pen);
             p.drawLine(QPointF(32, 58), QPointF(46, 16));
             p.drawLine(QPointF(28, 40), QPointF(44, 28));
             p.setCompositionMode(QPainter::CompositionMode_SourceOver);
         }},
        {"generator_cap.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kWhite);
             // Angles are in sixteenths of a degree, counterclockwise from the right, so this is
             // the upper half of the circle. Its flat side falls at y = 36, the middle of the box,
             // where the rectangle below begins.
             p.drawChord(QRectF(10, 14, 44, 44), 0, 180 * 16);
             p.drawRect(QRectF(14, 36, 36, 18));
         }},
        {"generator_fin.tga", 64, 64,
         [](QPainter& p) {
             QPainterPath fin;
             fin.moveTo(12, 54);
             fin.cubicTo(18, 30, 34, 12, 54, 8);
             fin.cubicTo(46, 26, 40, 44, 12, 54);
             p.setPen(Qt::NoPen);
             p.setBrush(kWhite);
             p.drawPath(fin);
         }},
        {"generator_knot.tga", 64, 64,
         [](QPainter& p) {
             Ring(p, {32, 32}, 18, 6, kWhite);
             Disc(p, {32, 32}, 7, kWhite);
         }},
        {"generator_branch_mesh_node.tga", 64, 64,
         [](QPainter& p) {
             ForkGlyph(p, 3.0);
             MeshGlyph(p, QRectF(34, 36, 22, 20));
         }},
        {"generator_mesh_detail_node.tga", 64, 64, [](QPainter& p) { MeshGlyph(p, QRectF(12, 12, 40, 40)); }},
        {"generator_decal_node.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(3));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(10, 10, 44, 44), 6, 6);
             Disc(p, {32, 32}, 10, kWhite);
         }},
        {"generator_proxy.tga", 64, 64,
         [](QPainter& p) {
             QPen pen = IconPen(3.5);
             pen.setStyle(Qt::DashLine);
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(12, 12, 40, 40));
         }},
        {"generator_cage.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(3));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(10, 22, 30, 30));
             p.drawRect(QRectF(24, 10, 30, 30));
             // Each pair joins a corner of the front square to the same corner of the rear one,
             // which is shifted by 14 to the right and 12 up. Moving either square means moving
             // these points as well.
             for (const auto& [a, b] : {std::pair(QPointF(10, 22), QPointF(24, 10)), std::pair(QPointF(40, 22), QPointF(54, 10)),
                                        std::pair(QPointF(40, 52), QPointF(54, 40)), std::pair(QPointF(10, 52), QPointF(24, 40))})
                 p.drawLine(a, b);
         }},
        {"generator_subdiv.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(3));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(10, 10, 44, 44), 16, 16);
             SmallLetter(p, QStringLiteral("S"));
         }},
        {"generator_zone.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(3));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(6, 30, 52, 22));
             LeafGlyph(p, {24, 42}, -10.0, 16);
             LeafGlyph(p, {40, 40}, 12.0, 18);
         }},
        {"generator_zone_mesh.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(3));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(6, 30, 52, 22));
             MeshGlyph(p, QRectF(20, 10, 24, 22));
         }},
        {"generator_conversion-tools.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(4));
             p.setBrush(Qt::NoBrush);
             // Starts at 30 degrees and sweeps 240 counterclockwise to the bottom of the circle,
             // leaving the lower right open. The triangle sits over the starting end as an
             // arrowhead.
             p.drawArc(QRectF(12, 12, 40, 40), 30 * 16, 240 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(kWhite);
             p.drawPolygon(QPolygonF({QPointF(44, 6), QPointF(56, 20), QPointF(40, 22)}));
         }},
        {"generator_stitch_node.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(4));
             p.drawPolyline(QPolygonF({QPointF(8, 40), QPointF(18, 24), QPointF(28, 40), QPointF(38, 24),
                                       QPointF(48, 40), QPointF(58, 24)}));
         }},
        {"generator_stitch_node_in_place.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(4));
             // The same zigzag as in the row before, written out twice; change both to keep the
             // two icons alike.
             p.drawPolyline(QPolygonF({QPointF(8, 40), QPointF(18, 24), QPointF(28, 40), QPointF(38, 24),
                                       QPointF(48, 40), QPointF(58, 24)}));
             Disc(p, {32, 52}, 5, kWhite);
         }},
        {"generator_target.tga", 64, 64,
         [](QPainter& p) {
             Ring(p, {32, 32}, 22, 4, kWhite);
             Ring(p, {32, 32}, 11, 4, kWhite);
             Disc(p, {32, 32}, 3, kWhite);
         }},
        {"generator_base_node.tga", 64, 64,
         [](QPainter& p) {
             p.setPen(IconPen(5));
             p.drawLine(QPointF(10, 48), QPointF(54, 48));
             Disc(p, {32, 30}, 9, kWhite);
         }},
        {"generator_blank_node.tga", 64, 64,
         [](QPainter& p) {
             QPen pen = IconPen(3.5);
             pen.setStyle(Qt::DotLine);
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(32, 32), 20, 20);
         }},
    };
}

std::vector<SEditorImage> EditorImages()
{
    return {
        {"generation_ground.png", 256, 64,
         [](QPainter& p) {
             // The gradient is a circle of radius 128 but the ellipse is only 32 high, so the fade
             // is seen sideways. Straight above the centre the edge is 16 pixels out, where the
             // white is still about 87 percent opaque.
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
             // Nothing is painted inside the first stop, as its clear colour also holds for
             // everything nearer the centre. The band begins at radius 22.4, is brightest at 27.2
             // and is gone at 32.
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
             // Shares its base name with a .tga icon in the other table; the ending alone keeps
             // the two files apart. This one is a small mark in the lower right corner.
             Ring(p, {48, 48}, 9, 2.5, QColor(255, 90, 80));
             Disc(p, {48, 48}, 3.5, QColor(255, 90, 80));
         }},
        {"generator_not_hand_drawn_source.png", 32, 32,
         [](QPainter& p) {
             Ring(p, {16, 16}, 12, 3, kWhite);
             // Drawn with the pen that Ring left behind, so the slash has the same width and
             // colour as the circle.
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
             // The ring's pen also draws the four ticks. They run from 30 to 14 pixels from the
             // centre, crossing the ring at 24 and leaving the middle open.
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
             // The translucent black disc goes first and shows 3 pixels beyond the white one, a
             // rim that sets the dot off from a bright background.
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
             // The box starts at y = 6, which moves the mark down into the wider part of the
             // triangle.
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
             // Inset by 2 so that the 3-pixel stroke stays whole inside the image. One unit is 64
             // pixels.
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

// True only if all images were written; files that did succeed are left in place when another
// fails.
bool WriteGenerationEditorImages(const QString& strFolder)
{
    bool bAll = true;
    std::vector<SEditorImage> aImages = EditorImages();
    for (SEditorImage& icon : GeneratorIcons())
        aImages.push_back(std::move(icon));
    for (const SEditorImage& entry : aImages)
    {
        QImage image(entry.m_nWidth, entry.m_nHeight, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so without this the unpainted parts would hold
        // leftover memory.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read for saving; Qt wants
            // painting finished by then.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            entry.m_paint(painter);
        }
        const QString strPath = strFolder + QStringLiteral("/") + QString::fromLatin1(entry.m_pPath);
        // Made per file, as some paths name a subfolder, such as MeshWizard. An existing folder
        // counts as success.
        QDir().mkpath(QFileInfo(strPath).absolutePath());
        // The comparison is case-sensitive, and any ending other than .tga is saved as PNG,
        // whatever it says.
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
    // Both ends are included. The paper and the graphite draw from the same sequence, paper first,
    // so changing the paper's size or the order of the loops also changes the graphite.
    std::uniform_int_distribution<int> grain(-6, 6);
    QImage paper(256, 256, QImage::Format_ARGB32);
    QImage graphite(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < paper.height(); ++y)
    {
        for (int x = 0; x < paper.width(); ++x)
        {
            const int nGrain = grain(generator);
            // Blue takes the full grain, red and green half of it, so the paper varies slightly in
            // warmth as well as brightness. Blue ranges from 220 to 232 and red from 241 to 247,
            // well inside a byte.
            paper.setPixel(x, y, qRgb(244 + nGrain / 2, 240 + nGrain / 2, 226 + nGrain));
        }
    }
    for (int y = 0; y < graphite.height(); ++y)
    {
        for (int x = 0; x < graphite.width(); ++x)
        {
            // Gives dark greys from 36 to 84 in steps of 4.
            const int nGrey = 60 + 4 * grain(generator);
            graphite.setPixel(x, y, qRgba(nGrey, nGrey, nGrey, 255));
        }
    }
    const QString strPaper = strSketch + QStringLiteral("/paper.dds");
    const QString strGraphite = strSketch + QStringLiteral("/graphite.tga");
    bool bAll = true;
    // The graphite is still written if the paper fails, so one run names both files that have a
    // problem.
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
