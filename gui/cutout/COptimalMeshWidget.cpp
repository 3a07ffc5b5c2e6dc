/*
 * Lets the user edit a cutout on top of its texture and paints the result. Points, anchors and
 * strip handles live in canvas coordinates, a unit square with y up, and SquareRect places that
 * square in the widget from the zoom and the pan. Mouse events are routed by the current tool into
 * the points, the anchors, the strip or the paint layers. An edit then emits PivotMoved, whether
 * or not the pivot itself moved, while strip drags emit CenterMoved. Zooming is only queued by
 * input; paintGL first settles the strip and the view, then draws. The cached images are dropped
 * when their source changes and rebuilt by the next paint that needs them.
 */
#include "gui/cutout/COptimalMeshWidget.h"

#include "assets/SMeshLod.h"
#include "gui/cutout/CutoutDisplay.h"
#include "framework/ZelDisplaySystem.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
// Picking distances, in logical pixels: the pivot and the strip's start are bigger targets.
constexpr double kfPickRadius = 7.0;
constexpr double kfBigPickRadius = 10.0;
// Texture beyond the strip's reach.
const QColor kBorderColour = QColor::fromRgbF(0.0f, 0.6f, 0.6f, 1.0f);

QColor Rgba(float r, float g, float b, float a)
{
    return QColor::fromRgbF(r, g, b, a);
}

// Leaves its own pen and brush on the painter, so a caller that draws something else afterwards
// has to set both again.
void DrawDisc(QPainter& painter, const QPointF& centre, double fRadius, const QColor& colour)
{
    painter.setPen(QPen(Rgba(0.1f, 0.1f, 0.1f, 0.6f), 1.5));
    painter.setBrush(colour);
    painter.drawEllipse(centre, fRadius, fRadius);
}
} // namespace

COptimalMeshWidget::COptimalMeshWidget(QWidget* pParent) : QOpenGLWidget(pParent)
{
    setObjectName(QStringLiteral("m_pCanvas"));
    // Without tracking, move events arrive only while a button is held, and the hover highlight
    // and the brush circle would stand still.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 320);
    // Entry 0 is the pivot and the outline follows it. The list is never empty: removals start at
    // index 1 and resets put a pivot back, which the calls to front() and begin() + 1 rely on.
    m_aPoints = {{0.5f, 0.25f, 0.0f}};
}

// Keeps the pointer without owning the material. The picture is built once, here, so a change
// inside the material shows only after another call. A null material gives a null image, which the
// drawing code skips.
void COptimalMeshWidget::SetMaterialDisplay(const CAssets::SMaterial* pMaterial, bool bShowColor, bool bShowOpacity,
                                            bool bShowHeight, int nOtherMeshesId)
{
    m_pMaterial = pMaterial;
    m_bShowColor = bShowColor;
    m_bShowOpacity = bShowOpacity;
    m_bShowHeight = bShowHeight;
    m_nOtherMeshesId = nOtherMeshesId;
    m_texture = pMaterial != nullptr ? MakeCutoutDisplayImage(*pMaterial, bShowColor, bShowOpacity, bShowHeight) : QImage();
    // The straightened copy is otherwise checked only against the handles and the aspect, so a new
    // texture has to drop it here or the old picture would stay.
    m_straightened = QImage();
    update();
}

// Takes radians. NaN and infinity become 0, as they would otherwise reach the cosine and sine of
// the up line.
void COptimalMeshWidget::SetAngle(float fAngle)
{
    m_fAngle = std::isfinite(fAngle) ? fAngle : 0.0f;
    update();
}

void COptimalMeshWidget::SetMode(int nTool)
{
    // The straighten tool shows the texture, the others the strip: the view starts over.
    if ((nTool == ToolStraighten) != (m_nTool == ToolStraighten))
        ResetView();
    // Stored only now because the test above compares the old tool with the new one. The hover and
    // drag state below is cleared so that an index picked under one tool is not used by the next.
    m_nTool = nTool;
    m_nHovered = -1;
    m_nHoveredAnchor = -1;
    m_nHoveredHandle = -1;
    m_bDragging = false;
    m_bAnchorDragging = false;
    // One image serves both the colour and the section overlay, so a change of tool has to force a
    // rebuild.
    m_overlayImage = QImage();
    update();
}

void COptimalMeshWidget::ResetView()
{
    m_fZoom = 1.0f;
    // A queued zoom is dropped too; otherwise the next paint would apply it to the view just
    // reset.
    m_fPendingZoom = 0.0f;
    m_pan = QPointF();
    update();
}

// Brings the selection flags to one per point and one per anchor entry before they are indexed.
// When a count differs the whole selection is cleared rather than resized, since a removal shifts
// the later indices and the flags would then name other points. A replacement of equal count keeps
// them.
void COptimalMeshWidget::MatchSelectionSizes()
{
    if (m_abSelected.size() != m_aPoints.size())
        m_abSelected.assign(m_aPoints.size(), false);
    if (m_abAnchorSelected.size() != m_anchors.m_aPoints.size())
        m_abAnchorSelected.assign(m_anchors.m_aPoints.size(), false);
}

// Frames the selected points only; selected anchors do not count towards the box.
void COptimalMeshWidget::FrameSelection()
{
    MatchSelectionSizes();
    // The box starts inside out, so the first selected point sets both corners.
    SVector3 vecMin(1e30f, 1e30f, 1e30f);
    SVector3 vecMax(-1e30f, -1e30f, -1e30f);
    bool bAny = false;
    for (std::size_t i = 0; i < m_aPoints.size(); ++i)
        if (m_abSelected[i])
        {
            bAny = true;
            const SVector3& p = m_aPoints[i];
            vecMin = SVector3(std::min(vecMin.x, p.x), std::min(vecMin.y, p.y), std::min(vecMin.z, p.z));
            vecMax = SVector3(std::max(vecMax.x, p.x), std::max(vecMax.y, p.y), std::max(vecMax.z, p.z));
        }
    // The limit applies to the squared diagonal, so a box under about 0.032 across, such as a
    // single point, resets the view. It also keeps the divisor below above zero.
    if (!bAny || (vecMax - vecMin).LengthSquared() <= 0.001f)
    {
        ResetView();
        return;
    }
    const QPointF f = SquareFractions();
    const float cx = 0.5f * (vecMin.x + vecMax.x);
    const float cy = 0.5f * (vecMin.y + vecMax.y);
    // The pending zoom is added to the current one, so it has to start from 1. A box 0.3 wide,
    // with a width fraction of 1 and a smaller height, gives 0.9 / 0.3 - 1 = 2, and the next paint
    // ends at zoom 3.
    m_fZoom = 1.0f;
    m_pan = QPointF((0.5 - double(cx)) * f.x(), (0.5 - double(cy)) * f.y());
    // The next paint zooms about the box centre until the box fills 90 % of the tighter side.
    m_fPendingZoom =
        0.9f / std::max(float((vecMax.y - vecMin.y) * f.y()), float((vecMax.x - vecMin.x) * f.x())) - 1.0f;
    update();
}

// Replaces the selection with what lies strictly inside the rectangle, whichever corner the drag
// began at. A click without a drag makes an empty rectangle and so clears the selection. Anchors
// and their partners are tested separately.
void COptimalMeshWidget::SelectInRectangle(const QPointF& from, const QPointF& to)
{
    m_abSelected.assign(m_aPoints.size(), false);
    m_abAnchorSelected.assign(m_anchors.m_aPoints.size(), false);
    const SVector3 a = ToCanvas(from);
    const SVector3 b = ToCanvas(to);
    const float x0 = std::min(a.x, b.x);
    const float x1 = std::max(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    const float y1 = std::max(a.y, b.y);
    auto inside = [&](const SVector3& p) { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; };
    for (std::size_t i = 0; i < m_aPoints.size(); ++i)
        m_abSelected[i] = inside(m_aPoints[i]);
    for (std::size_t i = 0; i < m_anchors.m_aPoints.size(); ++i)
        m_abAnchorSelected[i] = inside(m_anchors.m_aPoints[i]);
}

// Moves by the difference of two mouse positions. The move handler passes the previous and the
// current one, so a long drag is the sum of many small steps.
void COptimalMeshWidget::MoveSelection(const QPointF& from, const QPointF& to)
{
    MatchSelectionSizes();
    const SVector3 d = ToCanvas(to) - ToCanvas(from);
    // The pivot at index 0 moves like any other selected point. Clamping is per point, so a group
    // pushed against an edge flattens there: x of 0.9 and 0.95 moved by 0.1 both end at 1.
    for (std::size_t i = 0; i < m_aPoints.size(); ++i)
        if (m_abSelected[i])
            m_aPoints[i] = SVector3(std::clamp(m_aPoints[i].x + d.x, 0.0f, 1.0f),
                                    std::clamp(m_aPoints[i].y + d.y, 0.0f, 1.0f), 0.0f);
    // An anchor takes its partner along; a partner moves alone only without its anchor.
    std::vector<SVector3>& aAnchors = m_anchors.m_aPoints;
    // Even entries are anchors and the odd entry after each is its partner. The else branch keeps
    // a partner that is selected together with its anchor from moving twice.
    for (std::size_t i = 0; i + 1 < aAnchors.size(); i += 2)
    {
        if (m_abAnchorSelected[i])
        {
            aAnchors[i] = aAnchors[i] + d;
            aAnchors[i + 1] = aAnchors[i + 1] + d;
        }
        else if (m_abAnchorSelected[i + 1])
            aAnchors[i + 1] = aAnchors[i + 1] + d;
    }
    emit PivotMoved();
}

// Returns everything after the pivot; a lone pivot gives an empty list.
std::vector<SVector3> COptimalMeshWidget::GetOutlinePoints() const
{
    return std::vector<SVector3>(m_aPoints.begin() + 1, m_aPoints.end());
}

// Cutting the list to one entry keeps the pivot, and the new outline goes behind it. The hovered
// index is cleared because it may lie past the new end.
void COptimalMeshWidget::SetOutlinePoints(const std::vector<SVector3>& aOutline)
{
    m_aPoints.resize(1);
    m_aPoints.insert(m_aPoints.end(), aOutline.begin(), aOutline.end());
    m_nHovered = -1;
    update();
    emit PivotMoved();
}

// Copies the triangles to display. Indices are not checked when drawn, so they have to fit the
// points passed with them. No PivotMoved is emitted, as this is a display mesh and not an edit of
// the cutout.
void COptimalMeshWidget::SetBaseMesh(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices)
{
    m_aBasePoints = aPoints;
    m_anBaseIndices = anIndices;
    update();
}

// With an empty index list the UV warnings fall back to the base mesh.
void COptimalMeshWidget::SetRefinedMesh(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices)
{
    m_aRefinedPoints = aPoints;
    m_anRefinedIndices = anIndices;
    update();
}

// Clears the outline and the anchors and goes back to the point tool; the strip and the paint
// layers stay as they are.
void COptimalMeshWidget::ResetPoints()
{
    m_aPoints = {{0.5f, 0.25f, 0.0f}};
    m_anchors = SCutoutAnchors();
    m_nHovered = -1;
    m_nHoveredAnchor = -1;
    m_bDragging = false;
    SetMode(ToolPoints);
    emit PivotMoved();
}

void COptimalMeshWidget::SetAnchors(const std::vector<SVector3>& aAnchors, const std::vector<std::int32_t>& anIds,
                                    const std::vector<std::int32_t>& anSides)
{
    m_anchors.m_aPoints = aAnchors;
    // Anchors come in pairs, so an odd last entry is cut off: 5 entries become 4.
    m_anchors.m_aPoints.resize(aAnchors.size() / 2 * 2);
    m_anchors.m_anIds = anIds;
    m_anchors.m_anSides = anSides;
    // One id and side per anchor, whatever a record held.
    m_anchors.m_anIds.resize(std::size_t(m_anchors.Count()), 1);
    // Surplus entries are cut. A missing id becomes 1 and a missing side 0, which the context menu
    // lists as "Automatic". DrawAnchors and the menu index both lists by anchor without a check.
    m_anchors.m_anSides.resize(std::size_t(m_anchors.Count()), 0);
    m_nHoveredAnchor = -1;
    update();
    emit PivotMoved();
}

// Gives back what SetAnchors takes: two positions per anchor, but one id and one side.
void COptimalMeshWidget::GetAnchors(std::vector<SVector3>& aAnchors, std::vector<std::int32_t>& anIds,
                                    std::vector<std::int32_t>& anSides) const
{
    aAnchors = m_anchors.m_aPoints;
    anIds = m_anchors.m_anIds;
    anSides = m_anchors.m_anSides;
}

void COptimalMeshWidget::ResetAnchors()
{
    m_anchors = SCutoutAnchors();
    SetMode(ToolAddAnchors);
    emit PivotMoved();
}

// nAnchor counts pairs, not entries of the position list; an index out of range is ignored. The id
// itself is stored as given.
void COptimalMeshWidget::SetAnchorId(int nAnchor, int nId)
{
    if (nAnchor < 0 || nAnchor >= m_anchors.Count())
        return;
    m_anchors.m_anIds[std::size_t(nAnchor)] = nId;
    update();
    emit PivotMoved();
}

void COptimalMeshWidget::SetAnchorSide(int nAnchor, int nSide)
{
    if (nAnchor < 0 || nAnchor >= m_anchors.Count())
        return;
    m_anchors.m_anSides[std::size_t(nAnchor)] = nSide;
    update();
    emit PivotMoved();
}

void COptimalMeshWidget::ResetMask()
{
    m_layers.ResetMask();
    m_maskImage = QImage();
    update();
    emit PivotMoved();
}

void COptimalMeshWidget::SetMask(const std::vector<std::uint32_t>& auiMask, std::size_t nBits)
{
    m_layers.SetMask(auiMask, nBits);
    m_maskImage = QImage();
    update();
    emit PivotMoved();
}

void COptimalMeshWidget::SetColorLayer(const std::vector<std::uint32_t>& auiColor)
{
    // An empty list leaves the present layer in place, though the repaint and the signal still
    // follow.
    if (!auiColor.empty())
        m_layers.GetColorLayer() = auiColor;
    m_overlayImage = QImage();
    update();
    emit PivotMoved();
}

void COptimalMeshWidget::SetSectionLayers(const std::vector<std::vector<std::uint8_t>>& aSections)
{
    m_layers.GetSectionLayers() = aSections;
    m_overlayImage = QImage();
    update();
    emit PivotMoved();
}

// Ends a drag in progress, so that further mouse moves do not paint on into the newly chosen
// section. Emits no PivotMoved.
void COptimalMeshWidget::SetSectionIndex(int nIndex)
{
    m_layers.SetSectionIndex(nIndex);
    m_nHovered = -1;
    m_bDragging = false;
    m_overlayImage = QImage();
    update();
}

void COptimalMeshWidget::SetPaintColor(const QColor& colour)
{
    // The alpha is fixed at 255 whatever the colour carries, so a translucent choice paints with
    // full alpha.
    m_layers.SetPaintColor({std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue()), 255});
    update();
}

// The second argument is true only under the colour tool, so the current tool decides what gets
// filled.
void COptimalMeshWidget::FillLayer(int nKind)
{
    m_layers.FillLayer(nKind, m_nTool == ToolColor);
    m_overlayImage = QImage();
    update();
    emit PivotMoved();
}

void COptimalMeshWidget::DeleteSection()
{
    // The signal depends on the layers reporting a deletion; the repaint happens either way.
    if (m_layers.DeleteSection())
        emit PivotMoved();
    m_overlayImage = QImage();
    update();
}

void COptimalMeshWidget::UpdateMarginLayer(const std::vector<std::uint32_t>& auiGrid, int nWidth, int nHeight,
                                           float fMargin)
{
    m_layers.UpdateMarginLayer(auiGrid, nWidth, nHeight, fMargin);
    m_overlayImage = QImage();
    update();
}

// The falloff is a fraction of the radius, as the brush circles in paintGL show. Size type 0 makes
// the radius follow the zoom; other values keep it fixed on screen.
void COptimalMeshWidget::SetBrush(float fSize, float fFalloff, int nSizeType)
{
    m_fBrush = fSize;
    m_fFalloff = fFalloff;
    m_nSizeType = nSizeType;
    update();
}

void COptimalMeshWidget::SetUVWarningLevel(int nLevel)
{
    m_nUVWarningLevel = nLevel;
    update();
}

// Checks the refined mesh when it has triangles, else the base mesh. The marked indices refer to
// the points of whichever was used, so a caller has to make the same choice. Pass null to learn
// only whether there are warnings.
bool COptimalMeshWidget::FindUVWarningTriangles(std::vector<std::int32_t>* panMarked) const
{
    const bool bRefined = !m_anRefinedIndices.empty();
    std::vector<SVector3> aAnchors;
    // Steps by two to take the anchors and leave out their partners.
    for (std::size_t i = 0; i < m_anchors.m_aPoints.size(); i += 2)
        aAnchors.push_back(m_anchors.m_aPoints[i]);
    std::vector<std::int32_t> anMarked;
    const bool bAny = m_strip.FindUVWarningTriangles(bRefined ? m_aRefinedPoints : m_aBasePoints,
                                                     bRefined ? m_anRefinedIndices : m_anBaseIndices, aAnchors,
                                                     m_nUVWarningLevel, anMarked);
    if (panMarked != nullptr)
        *panMarked = std::move(anMarked);
    return bAny;
}

void COptimalMeshWidget::CopyPivotFromHigh()
{
    if (m_pHighSlot == nullptr)
        return;
    // Replaces the pivot alone; the outline and the anchors keep their places.
    m_aPoints.front() = SVector3(m_pHighSlot->PivotX, m_pHighSlot->PivotY, 0.0f);
    update();
    emit PivotMoved();
}

void COptimalMeshWidget::CopyStraightenFromHigh()
{
    if (m_pHighSlot == nullptr)
        return;
    m_strip.SetHandles(m_pHighSlot->Straighten);
    update();
    // Both signals are needed: one tells that the strip moved, the other that the cutout was
    // edited.
    emit CenterMoved();
    emit PivotMoved();
}

// Each mesh is a plain triangle list in canvas coordinates, three points to a triangle.
void COptimalMeshWidget::SetOtherMeshes(const std::vector<std::vector<SVector3>>& aMeshes)
{
    m_aOtherMeshes = aMeshes;
    update();
}

// Gives device pixels. A brush of 20 on a display with a pixel ratio of 2 is 40, and at zoom 3
// with size type 0 it is 120.
float COptimalMeshWidget::BrushRadius() const
{
    // An absolute brush keeps its size on the texture.
    const float r = m_fBrush * float(devicePixelRatioF());
    return m_nSizeType == 0 ? r * m_fZoom : r;
}

// Flips y to match View(): in a widget 400 high, a mouse y of 100 becomes 300.
SVector3 COptimalMeshWidget::ViewPosition(const QPointF& position) const
{
    return SVector3(float(position.x()), float(height() - position.y()), 0.0f);
}

bool COptimalMeshWidget::InsideSquare(const SVector3& p) const
{
    return p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
}

// Gives the share of the widget's width and height that the square fills at zoom 1, so that it
// fits whole and keeps its aspect. For a widget of 800 by 400 and aspect 1, m is 800 and the
// result is 0.5 and 1, a square of 400 by 400. With aspect 4 it is 1 and 0.5, or 800 by 200.
QPointF COptimalMeshWidget::SquareFractions() const
{
    // The strip's aspect, or the texture's while the strip is edited on it.
    const float fShown = m_nTool == ToolStraighten ? m_strip.GetMaterialAspect() : m_strip.GetStripAspect();
    const double a = std::max(0.05, double(fShown));
    const double w = width();
    const double h = height();
    const double m = std::max(h * a, w);
    // A widget without size would divide by zero below.
    if (m < 0.001)
        return QPointF(1.0, 1.0);
    return QPointF(h * a / m, w / m);
}

// Applies the queued zoom and then limits the pan. It runs at paint time, so several wheel steps
// between two paints add up to one change of zoom.
void COptimalMeshWidget::UpdateView()
{
    const QPointF f = SquareFractions();
    const double fx = f.x();
    const double fy = f.y();
    if (m_fPendingZoom != 0.0f)
    {
        // The canvas point under the widget centre stays there.
        const double cx = (fx / 2.0 - m_pan.x()) / (fx * double(m_fZoom));
        const double cy = (fy / 2.0 - m_pan.y()) / (fy * double(m_fZoom));
        // The zoom has a floor of 0.5 and no ceiling. With fx 1, pan 0 and zoom 1, the centre lies
        // over canvas x 0.5; a pending 1 gives zoom 2 and a pan of 0.5 - 0.5 * 2 = -0.5, which
        // leaves 0.5 under the centre.
        m_fZoom = std::max(0.5f, m_fZoom + m_fPendingZoom);
        m_fPendingZoom = 0.0f;
        m_pan = QPointF(fx / 2.0 - cx * fx * double(m_fZoom), fy / 2.0 - cy * fy * double(m_fZoom));
    }
    // The widget centre always lies over the square.
    const double z = double(m_fZoom);
    // At the lower limit the centre lies over canvas coordinate 1, at the upper over 0. For zoom 2
    // and fx 1 the pan runs from -1.5 to 0.5. The zoom floor also keeps the limits in the order
    // std::clamp requires.
    m_pan = QPointF(std::clamp(m_pan.x(), (0.5 - z) * fx, 0.5 * fx), std::clamp(m_pan.y(), (0.5 - z) * fy, 0.5 * fy));
}

// With no pan and zoom 1 the margins are equal and the square is centred. Zoom alone grows it from
// its lower left corner; UpdateView shifts the pan to hold the centre. The bottom is measured
// upwards, so it is turned into a top edge for QRectF.
QRectF COptimalMeshWidget::SquareRect() const
{
    // The pan is in fractions of the widget, y up.
    const QPointF f = SquareFractions();
    const double w = width();
    const double h = height();
    const double fWidth = w * f.x() * double(m_fZoom);
    const double fHeight = h * f.y() * double(m_fZoom);
    const double fLeft = (1.0 - f.x()) * w / 2.0 + m_pan.x() * w;
    const double fBottom = (1.0 - f.y()) * h / 2.0 + m_pan.y() * h;
    return QRectF(fLeft, h - fBottom - fHeight, fWidth, fHeight);
}

// Does not clamp: a position off the square gives values below 0 or above 1, so callers that need
// the range clamp or test it themselves.
SVector3 COptimalMeshWidget::ToCanvas(const QPointF& position) const
{
    const QRectF r = SquareRect();
    return SVector3(float((position.x() - r.left()) / r.width()), float((r.bottom() - position.y()) / r.height()), 0.0f);
}

QPointF COptimalMeshWidget::ToWidget(const SVector3& p) const
{
    const QRectF r = SquareRect();
    return QPointF(r.left() + double(p.x) * r.width(), r.bottom() - double(p.y) * r.height());
}

SCutoutView COptimalMeshWidget::View() const
{
    // Widget pixels with y up.
    const QRectF r = SquareRect();
    return SCutoutView{float(r.width()), float(r.height()), float(r.left()), float(height() - r.bottom())};
}

// The first hit in list order wins, not the nearest, so the pivot comes before an outline point
// lying under it. The pivot's bigger target applies with the normal pick radius; a brush radius is
// used as it is.
int COptimalMeshWidget::PointAt(const QPointF& position, double fRadius) const
{
    for (std::size_t i = 0; i < m_aPoints.size(); ++i)
    {
        const double f = i == 0 && fRadius == kfPickRadius ? kfBigPickRadius : fRadius;
        const QPointF d = ToWidget(m_aPoints[i]) - position;
        if (d.x() * d.x() + d.y() * d.y() < f * f)
            return int(i);
    }
    return -1;
}

// Projects the anchors into widget pixels, so the radius means the same at any zoom. An even
// result is an anchor, an odd one its partner.
int COptimalMeshWidget::AnchorAt(const QPointF& position, double fRadius) const
{
    return m_anchors.PointAt(SVector3(float(position.x()), float(position.y()), 0.0f), float(fRadius),
                             [this](const SVector3& p) {
                                 const QPointF q = ToWidget(p);
                                 return SVector3(float(q.x()), float(q.y()), 0.0f);
                             });
}

int COptimalMeshWidget::HandleAt(const QPointF& position) const
{
    const auto& aHandles = m_strip.GetHandles();
    for (std::size_t i = 0; i < aHandles.size(); ++i)
    {
        const double f = i == 0 ? kfBigPickRadius : kfPickRadius;
        const QPointF d = ToWidget(aHandles[i]) - position;
        if (d.x() * d.x() + d.y() * d.y() < f * f)
            return int(i);
    }
    return -1;
}

// Sets the point and the anchor independently, and both may be hit at once; the callers decide
// which goes first.
void COptimalMeshWidget::UpdateHover(const QPointF& position)
{
    // The removing tools pick with the brush.
    const double fPoints = m_nTool == ToolRemovePoints ? double(BrushRadius()) : kfPickRadius;
    const double fAnchors = m_nTool == ToolRemoveAnchors ? double(BrushRadius()) : kfPickRadius;
    m_nHovered = PointAt(position, fPoints);
    m_nHoveredAnchor = AnchorAt(position, fAnchors);
}

// Equal positions make a single dab, as on a press. The mask changes at once and signals for each
// piece of the stroke, unlike colour and section strokes, which are applied on release.
void COptimalMeshWidget::PaintMask(const QPointF& from, const QPointF& to)
{
    m_layers.PaintMaskStroke(ViewPosition(from), ViewPosition(to), m_nTool == ToolMaskErase, BrushRadius(), View());
    m_maskImage = QImage();
    emit PivotMoved();
    update();
}

// Acts on the hovered anchor, so the hover has to be refreshed at the same position first, as the
// right button's press does.
void COptimalMeshWidget::ShowContextMenu(const QPoint& position)
{
    QMenu menu(this);
    if (m_nHoveredAnchor >= 0)
    {
        // A partner stands for its anchor.
        const int nAnchor = m_nHoveredAnchor / 2;
        QMenu* pIds = menu.addMenu(tr("ID"));
        for (int i = 1; i <= 5; ++i)
        {
            QAction* pAction = pIds->addAction(QString::number(i));
            pAction->setCheckable(true);
            pAction->setChecked(m_anchors.m_anIds[std::size_t(nAnchor)] == i);
            connect(pAction, &QAction::triggered, this, [this, nAnchor, i] { SetAnchorId(nAnchor, i); });
        }
        QMenu* pSides = menu.addMenu(tr("Side"));
        // The position in this list is the side value stored: 0 automatic, 1 left, 2 right.
        const char* const aszSides[] = {"Automatic", "Left", "Right"};
        for (int i = 0; i < 3; ++i)
        {
            QAction* pAction = pSides->addAction(tr(aszSides[i]));
            pAction->setCheckable(true);
            pAction->setChecked(m_anchors.m_anSides[std::size_t(nAnchor)] == i);
            connect(pAction, &QAction::triggered, this, [this, nAnchor, i] { SetAnchorSide(nAnchor, i); });
        }
    }
    else if (m_nTool == ToolStraighten || m_nTool == ToolSelect || m_nTool == ToolPoints)
    {
        connect(menu.addAction(tr("Copy pivot from High")), &QAction::triggered, this,
                &COptimalMeshWidget::CopyPivotFromHigh);
        connect(menu.addAction(tr("Copy straighten from High")), &QAction::triggered, this,
                &COptimalMeshWidget::CopyStraightenFromHigh);
    }
    else
        return;
    menu.exec(mapToGlobal(position));
}

// The middle button pans, the right one opens the menu, and only the left one reaches the tools.
void COptimalMeshWidget::mousePressEvent(QMouseEvent* pEvent)
{
    const QPointF position = pEvent->position();
    // The last position moves along with the mouse and gives the steps of a drag; the press
    // position stays as the fixed corner of the selection rectangle.
    m_lastPosition = position;
    m_pressPosition = position;
    if (pEvent->button() == Qt::MiddleButton)
    {
        m_bPanning = true;
        return;
    }
    if (pEvent->button() == Qt::RightButton)
    {
        UpdateHover(position);
        ShowContextMenu(position.toPoint());
        return;
    }
    if (pEvent->button() != Qt::LeftButton)
        return;
    const SVector3 c = ToCanvas(position);
    UpdateHover(position);
    switch (m_nTool)
    {
    case ToolStraighten:
        m_nHoveredHandle = HandleAt(position);
        m_bDragging = m_nHoveredHandle >= 0;
        break;
    case ToolSelect:
        MatchSelectionSizes();
        // Decides what the drag does: from a hit it moves the selection, from elsewhere it draws a
        // rectangle that selects on release. A point or anchor that is already selected skips the
        // branches below, so the whole group moves.
        m_bPressHit = m_nHovered >= 0 || m_nHoveredAnchor >= 0;
        // Pressing an unselected point or anchor drags it alone.
        if (m_nHovered >= 0 && !m_abSelected[std::size_t(m_nHovered)])
        {
            m_abSelected.assign(m_aPoints.size(), false);
            m_abAnchorSelected.assign(m_anchors.m_aPoints.size(), false);
            m_abSelected[std::size_t(m_nHovered)] = true;
        }
        else if (m_nHovered < 0 && m_nHoveredAnchor >= 0 && !m_abAnchorSelected[std::size_t(m_nHoveredAnchor)])
        {
            m_abSelected.assign(m_aPoints.size(), false);
            m_abAnchorSelected.assign(m_anchors.m_aPoints.size(), false);
            m_abAnchorSelected[std::size_t(m_nHoveredAnchor)] = true;
        }
        m_bDragging = true;
        break;
    case ToolPoints:
        if (m_nHovered < 0)
        {
            // A click on an anchor is not a new point.
            if (m_nHoveredAnchor >= 0 || !InsideSquare(c))
                break;
            // The new point goes to the end of the list and becomes the hovered one, so the same
            // press can drag it into place.
            m_aPoints.push_back(c);
            m_nHovered = int(m_aPoints.size()) - 1;
            emit PivotMoved();
        }
        m_bDragging = true;
        break;
    case ToolRemovePoints:
        // Set even when nothing was hit, so that a sweep can start beside the points and remove
        // them as the brush reaches them.
        m_bDragging = true;
        // The pivot stays.
        if (m_nHovered >= 1)
        {
            m_aPoints.erase(m_aPoints.begin() + m_nHovered);
            // After the erase the old index names the next point, or none at all.
            m_nHovered = -1;
            emit PivotMoved();
        }
        break;
    case ToolMaskMark:
    case ToolMaskErase:
        m_bDragging = true;
        PaintMask(position, position);
        break;
    case ToolAddAnchors:
        if (!InsideSquare(c))
            break;
        if (m_nHoveredAnchor < 0)
        {
            // An anchor is not placed where an outline point or the pivot would be picked.
            if (PointAt(position, kfPickRadius) >= 0)
                break;
            m_anchors.Add(c, m_aPoints.front());
            // Names the anchor of the pair just added, not its partner, as the one to drag: with 6
            // entries in the list that is index 4.
            m_nHoveredAnchor = int(m_anchors.m_aPoints.size()) - 2;
            emit PivotMoved();
        }
        m_bAnchorDragging = true;
        break;
    case ToolRemoveAnchors:
        m_bAnchorDragging = true;
        if (m_anchors.Remove(m_nHoveredAnchor))
        {
            m_nHoveredAnchor = -1;
            emit PivotMoved();
        }
        break;
    case ToolColor:
    case ToolSection:
        m_bDragging = true;
        // A stroke of no length puts down the first dab. The layer itself is changed at the
        // release, so no PivotMoved goes out here.
        m_layers.PaintStroke(ViewPosition(position), ViewPosition(position), BrushRadius(), m_fFalloff, View());
        m_overlayImage = QImage();
        break;
    default:
        break;
    }
    update();
}

void COptimalMeshWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPointF position = pEvent->position();
    const SVector3 c = ToCanvas(position);
    // Restores the arrow on each move; the panning branch then sets its own cursor over it.
    setCursor(Qt::ArrowCursor);
    if (m_bPanning)
    {
        // The middle button navigates: with the left button too it zooms, alone it pans.
        bool bReversePan = false;
        bool bReverseRotate = false;
        bool bReverseZoom = false;
        GetAppOptionFlags(bReversePan, bReverseRotate, bReverseZoom);
        const QPointF d = position - m_lastPosition;
        if ((pEvent->buttons() & Qt::LeftButton) != 0)
        {
            setCursor(Qt::SizeVerCursor);
            // Widget y grows downwards, so an upward drag makes this positive. Dragging up 50
            // device pixels queues -0.5 of zoom, or +0.5 with the reversed option.
            const float fUp = -float(d.y() * devicePixelRatioF());
            m_fPendingZoom += (bReverseZoom ? 0.01f : -0.01f) * fUp;
        }
        else
        {
            setCursor(Qt::SizeAllCursor);
            const double s = bReversePan ? -1.0 : 1.0;
            // The pan is a fraction of the widget with y up, hence the opposite sign for y: 80
            // pixels to the right in a widget 800 wide add 0.1. The lower limit of 1 avoids a
            // division by zero.
            m_pan += QPointF(s * d.x() / std::max(1, width()), -s * d.y() / std::max(1, height()));
        }
    }
    else if (m_nTool == ToolStraighten)
    {
        if (m_bDragging && m_nHoveredHandle >= 0)
        {
            // Alt moves a handle alone.
            m_strip.DragHandle(m_nHoveredHandle, c, (pEvent->modifiers() & Qt::AltModifier) != 0);
            emit CenterMoved();
        }
        else
            m_nHoveredHandle = HandleAt(position);
    }
    else if (m_bDragging && (m_nTool == ToolMaskMark || m_nTool == ToolMaskErase))
        PaintMask(m_lastPosition, position);
    else if (m_bDragging && (m_nTool == ToolColor || m_nTool == ToolSection))
    {
        m_layers.PaintStroke(ViewPosition(m_lastPosition), ViewPosition(position), BrushRadius(), m_fFalloff, View());
        m_overlayImage = QImage();
    }
    else if (m_bDragging && m_nTool == ToolPoints && m_nHovered >= 0 && std::size_t(m_nHovered) < m_aPoints.size())
    {
        // A point dragged beyond the square stays on its edge.
        m_aPoints[std::size_t(m_nHovered)] = SVector3(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f), 0.0f);
        emit PivotMoved();
    }
    else if (m_bAnchorDragging && m_nTool == ToolAddAnchors && m_nHoveredAnchor >= 0)
    {
        m_anchors.Move(m_nHoveredAnchor, c);
        emit PivotMoved();
    }
    else if (m_bDragging && m_nTool == ToolSelect)
    {
        // A drag from a point or an anchor moves the selection; from elsewhere it draws a rectangle.
        if (m_bPressHit)
            MoveSelection(m_lastPosition, position);
    }
    else
        UpdateHover(position);

    // Runs after the chain above, so a sweep removes at most one point per move event. Index 0,
    // the pivot, is passed over.
    if (m_bDragging && m_nTool == ToolRemovePoints)
    {
        UpdateHover(position);
        if (m_nHovered >= 1)
        {
            m_aPoints.erase(m_aPoints.begin() + m_nHovered);
            m_nHovered = -1;
            emit PivotMoved();
        }
    }
    if (m_bAnchorDragging && m_nTool == ToolRemoveAnchors)
    {
        UpdateHover(position);
        if (m_anchors.Remove(m_nHoveredAnchor))
        {
            m_nHoveredAnchor = -1;
            emit PivotMoved();
        }
    }
    // Updated last because the branches above need the previous position. The next paint uses it
    // for the brush circle and the rectangle.
    m_lastPosition = position;
    update();
}

void COptimalMeshWidget::mouseReleaseEvent(QMouseEvent* /*pEvent*/)
{
    // A colour or section stroke changes its layer once, at its end.
    if (m_bDragging && (m_nTool == ToolColor || m_nTool == ToolSection) && !m_layers.GetStrokeWeights().empty())
    {
        // The gathered stroke goes into the section layer when the section tool is active, else
        // into the colour layer.
        m_layers.EndStroke(m_nTool == ToolSection);
        m_overlayImage = QImage();
        emit PivotMoved();
    }
    // Has to run before the flags are cleared. The far corner is the position of the last move
    // event. Selecting is not an edit, so no PivotMoved follows.
    if (m_bDragging && m_nTool == ToolSelect && !m_bPressHit)
        SelectInRectangle(m_pressPosition, m_lastPosition);
    m_bPanning = false;
    m_bDragging = false;
    m_bAnchorDragging = false;
    m_bPressHit = false;
    update();
}

void COptimalMeshWidget::wheelEvent(QWheelEvent* pEvent)
{
    // One notch of 120 is 0.12 of zoom, applied about the centre at the next paint.
    m_fPendingZoom -= 0.001f * float(pEvent->angleDelta().y());
    update();
}

void COptimalMeshWidget::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Space || pEvent->key() == Qt::Key_Tab)
    {
        // Each pair or trio of tools steps among itself; other tools keep the key without a change.
        int nNext = -1;
        switch (m_nTool)
        {
        case ToolPoints: nNext = ToolSelect; break;
        case ToolSelect: nNext = ToolRemovePoints; break;
        case ToolRemovePoints: nNext = ToolPoints; break;
        case ToolAddAnchors: nNext = ToolRemoveAnchors; break;
        case ToolRemoveAnchors: nNext = ToolAddAnchors; break;
        default: break;
        }
        if (nNext >= 0)
        {
            SetMode(nNext);
            // SetMode emits nothing about the tool, so a change made from the keyboard has to be
            // announced for the owner to follow it.
            emit ToolCycled(m_nTool);
        }
        return;
    }
    if (pEvent->key() == Qt::Key_A)
    {
        ResetView();
        return;
    }
    if (pEvent->key() == Qt::Key_Z)
    {
        FrameSelection();
        return;
    }
    // The base class ignores keys it does not use, which lets them reach the parent, such as
    // Escape for a dialog.
    QOpenGLWidget::keyPressEvent(pEvent);
}

// Draws the texture as the strip sees it. A strip that changes nothing needs no copy and draws the
// texture directly.
void COptimalMeshWidget::DrawTextureStrip(QPainter& painter, const QRectF& square)
{
    if (m_texture.isNull())
        return;
    if (m_strip.IsStraightenIdentity())
    {
        painter.drawImage(square, m_texture);
        return;
    }
    // Resampled only when the strip or the texture changed.
    if (m_straightened.isNull() || m_aStraightenedHandles != m_strip.GetHandles() ||
        m_fStraightenedAspect != m_strip.GetStripAspect())
    {
        // The copy follows the texture's height within 16 to 512, and its width follows from the
        // strip's aspect: a texture 1024 high with aspect 0.5 gives 256 by 512.
        const int nHeight = std::clamp(m_texture.height(), 16, 512);
        const int nWidth = std::clamp(int(float(nHeight) * m_strip.GetStripAspect()), 1, 2048);
        m_straightened = QImage(nWidth, nHeight, QImage::Format_ARGB32);
        // No row stride is passed, so m_texture has to be in a 32-bit format, whose rows QImage
        // stores without padding.
        m_strip.StraightenPixels(reinterpret_cast<const std::uint32_t*>(m_texture.constBits()), m_texture.width(),
                                 m_texture.height(), reinterpret_cast<std::uint32_t*>(m_straightened.bits()), nWidth,
                                 nHeight, kBorderColour.rgba());
        // The keys of the copy: the next paint reuses it while both still match.
        m_aStraightenedHandles = m_strip.GetHandles();
        m_fStraightenedAspect = m_strip.GetStripAspect();
    }
    painter.drawImage(square, m_straightened);
}

void COptimalMeshWidget::DrawStraightenHandles(QPainter& painter)
{
    const std::vector<SVector3>& aLeft = m_strip.GetLeft();
    const std::vector<SVector3>& aCentre = m_strip.GetCentre();
    const std::vector<SVector3>& aRight = m_strip.GetRight();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Rgba(0.0f, 1.0f, 1.0f, 0.4f));
    // Both halves of the band, as one outline each so that their joins do not overlap.
    for (const std::vector<SVector3>* pSide : {&aLeft, &aRight})
    {
        QPolygonF band;
        for (const SVector3& p : *pSide)
            band << ToWidget(p);
        // The centre line is walked backwards to close the outline; walked forwards, the polygon
        // would cross itself.
        for (auto it = aCentre.rbegin(); it != aCentre.rend(); ++it)
            band << ToWidget(*it);
        painter.drawPolygon(band);
    }
    QPolygonF centre;
    for (const SVector3& p : aCentre)
        centre << ToWidget(p);
    painter.setPen(QPen(Rgba(0.0f, 1.0f, 1.0f, 1.0f), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(centre);
    const auto& aHandles = m_strip.GetHandles();
    for (std::size_t i = 0; i < aHandles.size(); ++i)
        DrawDisc(painter, ToWidget(aHandles[i]), i == 0 ? kfBigPickRadius : kfPickRadius,
                 int(i) == m_nHoveredHandle ? Rgba(1.0f, 1.0f, 0.0f, 0.75f) : Rgba(1.0f, 1.0f, 1.0f, 0.75f));
}

void COptimalMeshWidget::DrawAnchors(QPainter& painter)
{
    const std::vector<SVector3>& aPoints = m_anchors.m_aPoints;
    const SVector3& vecPivot = m_aPoints.front();
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    // The ids, the lines and the discs are drawn in separate passes, so that discs lie over the
    // lines and the ids.
    for (int k = 0; k < m_anchors.Count(); ++k)
    {
        // The id sits a little towards the pivot.
        SVector3 d = vecPivot - aPoints[std::size_t(2 * k)];
        // The shift is 0.035 of the canvas whatever the distance: for an anchor 0.5 away the
        // factor is 0.07. An anchor exactly on the pivot has no direction, and its id stays
        // centred on it.
        const float fLength = std::sqrt(d.LengthSquared());
        if (fLength > 0.0f)
            d = d * (0.035f / fLength);
        const QPointF at = ToWidget(aPoints[std::size_t(2 * k)] + d);
        const QRectF box(at - QPointF(20, 12), QSizeF(40, 24));
        const QString strId = QString::number(m_anchors.m_anIds[std::size_t(k)]);
        // A dark copy one pixel down and to the right keeps the id readable on light textures.
        painter.setPen(Rgba(0.0f, 0.0f, 0.0f, 0.75f));
        painter.drawText(box.translated(1, 1), Qt::AlignCenter, strId);
        painter.setPen(Rgba(0.5f, 1.0f, 0.5f, 1.0f));
        painter.drawText(box, Qt::AlignCenter, strId);
    }
    painter.setPen(QPen(Qt::white, 1.0));
    for (int k = 0; k < m_anchors.Count(); ++k)
        painter.drawLine(ToWidget(aPoints[std::size_t(2 * k)]), ToWidget(aPoints[std::size_t(2 * k + 1)]));
    // Runs backwards so that each anchor is drawn after its partner and lies on top where they
    // overlap.
    for (int i = int(aPoints.size()) - 1; i >= 0; --i)
    {
        const bool bAnchor = i % 2 == 0;
        QColor colour = bAnchor ? Rgba(0.0f, 1.0f, 0.0f, 0.75f) : Rgba(1.0f, 1.0f, 1.0f, 0.75f);
        if ((i == m_nHoveredAnchor && (m_nTool == ToolAddAnchors || m_nTool == ToolRemoveAnchors)) ||
            (m_nTool == ToolSelect && std::size_t(i) < m_abAnchorSelected.size() && m_abAnchorSelected[std::size_t(i)]))
            colour = Rgba(1.0f, 1.0f, 0.0f, 0.75f);
        DrawDisc(painter, ToWidget(aPoints[std::size_t(i)]), bAnchor ? 7.0 : 5.25, colour);
    }
}

void COptimalMeshWidget::DrawOverlays(QPainter& painter, const QRectF& square)
{
    const int s = CCutoutLayers::knSide;
    if (m_maskImage.isNull())
    {
        m_maskImage = QImage(s, s, QImage::Format_ARGB32);
        // Mask row 0 is at the bottom, hence the flipped y. Set bits are left transparent and
        // clear ones get a translucent red.
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
                m_maskImage.setPixel(k, s - 1 - j, m_layers.MaskBit(k, j) ? 0x00000000u : 0xB0C02020u);
    }
    painter.drawImage(square, m_maskImage);
    if (m_nTool != ToolColor && m_nTool != ToolSection)
        return;
    if (m_overlayImage.isNull())
    {
        std::vector<std::uint32_t> auiPixels;
        m_layers.OverlayPixels(m_nTool == ToolSection, auiPixels);
        // The side comes from the number of pixels, which has to be a square: 65536 pixels make
        // 256 by 256.
        const int nSide = int(std::sqrt(double(auiPixels.size())));
        m_overlayImage = QImage(nSide, nSide, QImage::Format_ARGB32);
        // Layer rows run from v = 0; the picture's from its top.
        for (int j = 0; j < nSide; ++j)
            std::copy_n(auiPixels.data() + std::size_t(j) * std::size_t(nSide), nSide,
                        reinterpret_cast<std::uint32_t*>(m_overlayImage.scanLine(nSide - 1 - j)));
    }
    // Saved and restored so that the opacity does not carry over to the meshes and points drawn
    // later.
    painter.save();
    painter.setOpacity(0.6);
    painter.drawImage(square, m_overlayImage);
    painter.restore();
}

void COptimalMeshWidget::paintGL()
{
    // The order matters: SquareFractions reads the strip's aspect, UpdateView uses those
    // fractions, and SquareRect needs the settled zoom and pan. The selection flags are matched
    // before the points below index them.
    m_strip.UpdateStraighten();
    UpdateView();
    MatchSelectionSizes();
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 52));
    const QRectF r = SquareRect();
    // A checker shows where the texture is transparent.
    painter.fillRect(r, QBrush(QColor(90, 90, 96), Qt::Dense4Pattern));
    if (m_nTool == ToolStraighten)
    {
        if (!m_texture.isNull())
            painter.drawImage(r, m_texture);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawStraightenHandles(painter);
        // The straighten tool shows only the texture and the handles, because the rest is laid out
        // on the straightened strip.
        return;
    }
    DrawTextureStrip(painter, r);
    DrawOverlays(painter, r);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.setRenderHint(QPainter::Antialiasing);

    // The material's other cutouts, where they lie on the texture.
    painter.setPen(QPen(Rgba(1.0f, 0.2f, 0.0f, 0.4f), 2.0));
    painter.setBrush(Rgba(1.0f, 0.3f, 0.0f, 0.3f));
    for (const std::vector<SVector3>& aTriangles : m_aOtherMeshes)
        for (std::size_t t = 0; t + 2 < aTriangles.size(); t += 3)
        {
            const QPointF aCorners[] = {ToWidget(aTriangles[t]), ToWidget(aTriangles[t + 1]), ToWidget(aTriangles[t + 2])};
            painter.drawPolygon(aCorners, 3);
        }

    // Each triangle draws its own three sides, so a side shared by two is drawn twice. In the
    // translucent refined mesh such sides look stronger: 0.2 over 0.2 gives about 0.36.
    auto drawMesh = [&](const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& an, const QColor& colour,
                        double fWidth) {
        painter.setPen(QPen(colour, fWidth));
        for (std::size_t t = 0; t + 2 < an.size(); t += 3)
        {
            const QPointF a = ToWidget(aPoints[std::size_t(an[t])]);
            const QPointF b = ToWidget(aPoints[std::size_t(an[t + 1])]);
            const QPointF c = ToWidget(aPoints[std::size_t(an[t + 2])]);
            painter.drawLine(a, b);
            painter.drawLine(b, c);
            painter.drawLine(c, a);
        }
    };
    // The faint refined mesh goes first, so that the base mesh stays visible on top of it.
    drawMesh(m_aRefinedPoints, m_anRefinedIndices, Rgba(0.0f, 1.0f, 1.0f, 0.2f), 1.0);
    drawMesh(m_aBasePoints, m_anBaseIndices, Rgba(0.0f, 1.0f, 1.0f, 1.0f), 2.0);

    std::vector<std::int32_t> anWarned;
    if (FindUVWarningTriangles(&anWarned))
    {
        // Has to be the same choice as in FindUVWarningTriangles, or the indices would pick points
        // of the other mesh.
        const std::vector<SVector3>& aPoints = m_anRefinedIndices.empty() ? m_aBasePoints : m_aRefinedPoints;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Rgba(0.8f, 0.7f, 0.0f, 0.2f));
        for (std::size_t t = 0; t + 2 < anWarned.size(); t += 3)
        {
            const QPointF aCorners[] = {ToWidget(aPoints[std::size_t(anWarned[t])]),
                                        ToWidget(aPoints[std::size_t(anWarned[t + 1])]),
                                        ToWidget(aPoints[std::size_t(anWarned[t + 2])])};
            painter.drawPolygon(aCorners, 3);
        }
    }

    // Relies on the numeric order of the tool constants, so where a new tool is placed among them
    // decides whether it shows this line.
    if (m_nTool <= ToolRemoveAnchors)
    {
        painter.setPen(QPen(Rgba(1.0f, 0.5f, 0.0f, 1.0f), 1.0));
        const SVector3& vecPivot = m_aPoints.front();
        // The card's up direction, turned by the angle.
        const float fUp = m_fAngle + 1.5707964f;
        // Angle 0 points straight up, and positive angles turn it counter-clockwise: a quarter
        // turn points left. Its length of 2 exceeds the square's diagonal of about 1.41, so it
        // leaves the square from any pivot inside it.
        painter.drawLine(ToWidget(vecPivot), ToWidget(vecPivot + SVector3(2.0f * std::cos(fUp), 2.0f * std::sin(fUp), 0.0f)));
    }
    // Drawn as big as they are picked: the pivot white, the outline red, the one in hand yellow.
    for (std::size_t i = 0; i < m_aPoints.size(); ++i)
    {
        const bool bHighlighted =
            (int(i) == m_nHovered && m_nTool == ToolPoints) || (m_nTool == ToolSelect && m_abSelected[i]);
        QColor colour = i == 0 ? Rgba(1.0f, 1.0f, 1.0f, 0.75f) : Rgba(1.0f, 0.0f, 0.0f, 0.75f);
        if (bHighlighted)
            colour = Rgba(1.0f, 1.0f, 0.0f, 0.75f);
        DrawDisc(painter, ToWidget(m_aPoints[i]), i == 0 ? kfBigPickRadius : kfPickRadius, colour);
    }
    DrawAnchors(painter);

    // The brush where the mouse is; view radii are device pixels.
    const double fRadius = double(BrushRadius()) / devicePixelRatioF();
    painter.setBrush(Qt::NoBrush);
    if (m_nTool == ToolColor || m_nTool == ToolSection)
    {
        const auto& au = m_layers.GetPaintColor();
        QColor paint(au[0], au[1], au[2]);
        paint.setAlphaF(0.25f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paint);
        // The pale disc is the outer reach of the falloff and the solid one the full-strength
        // core: a radius of 40 with falloff 0.5 draws discs of 50 and 20.
        painter.drawEllipse(m_lastPosition, fRadius * (1.0 + m_fFalloff / 2.0), fRadius * (1.0 + m_fFalloff / 2.0));
        paint.setAlphaF(1.0f);
        painter.setBrush(paint);
        painter.drawEllipse(m_lastPosition, fRadius * (1.0 - m_fFalloff), fRadius * (1.0 - m_fFalloff));
    }
    else if (m_nTool == ToolSelect && m_bDragging && !m_bPressHit)
    {
        painter.setPen(QPen(Rgba(1.0f, 1.0f, 0.0f, 1.0f), 1.0));
        // A drag upwards or to the left gives a negative height or width, which normalized() turns
        // round.
        painter.drawRect(QRectF(m_pressPosition, m_lastPosition).normalized());
    }
    else if (m_nTool == ToolRemovePoints || m_nTool == ToolMaskMark || m_nTool == ToolMaskErase ||
             m_nTool == ToolRemoveAnchors)
    {
        const QColor aColours[] = {Rgba(1.0f, 0.0f, 0.0f, 0.75f), Rgba(1.0f, 0.5f, 0.0f, 0.75f),
                                   Rgba(1.0f, 0.25f, 0.0f, 0.75f), Rgba(0.0f, 1.0f, 0.0f, 0.75f)};
        // Picks from the table above in the order remove points, mark, erase, remove anchors; the
        // two have to be kept in step.
        const int nColour = m_nTool == ToolRemovePoints ? 0 : (m_nTool == ToolMaskMark ? 1 : (m_nTool == ToolMaskErase ? 2 : 3));
        painter.setPen(QPen(aColours[nColour], 1.5));
        painter.drawEllipse(m_lastPosition, fRadius, fRadius);
    }
}
