#include "gui/cutout/COptimalMeshWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
// Picking distance of a point, in logical pixels.
constexpr double kfPickRadius = 8.0;
// Space and Tab step through these.
constexpr int kanCycledTools[] = {COptimalMeshWidget::ToolSelect,      COptimalMeshWidget::ToolPoints,
                                  COptimalMeshWidget::ToolRemovePoints, COptimalMeshWidget::ToolMaskMark,
                                  COptimalMeshWidget::ToolMaskErase,    COptimalMeshWidget::ToolAddAnchors,
                                  COptimalMeshWidget::ToolRemoveAnchors, COptimalMeshWidget::ToolColor,
                                  COptimalMeshWidget::ToolSection};
} // namespace

COptimalMeshWidget::COptimalMeshWidget(QWidget* pParent) : QOpenGLWidget(pParent)
{
    setObjectName(QStringLiteral("m_pCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 320);
    // The pivot and the default outline.
    m_aPoints = {{0.5f, 0.25f, 0.0f}};
}

void COptimalMeshWidget::SetTexture(const QImage& image)
{
    m_texture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    update();
}

void COptimalMeshWidget::SetTool(int nTool)
{
    m_nTool = nTool;
    m_overlayImage = QImage();
    m_nDragged = -1;
    update();
}

void COptimalMeshWidget::ResetView()
{
    m_fZoom = 1.0f;
    m_pan = QPointF();
    update();
}

std::vector<SVector3> COptimalMeshWidget::GetOutlinePoints() const
{
    return std::vector<SVector3>(m_aPoints.begin() + 1, m_aPoints.end());
}

void COptimalMeshWidget::SetOutlinePoints(const std::vector<SVector3>& aOutline)
{
    m_aPoints.resize(1);
    m_aPoints.insert(m_aPoints.end(), aOutline.begin(), aOutline.end());
    update();
}

void COptimalMeshWidget::SetBaseMesh(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices)
{
    m_aBasePoints = aPoints;
    m_anBaseIndices = anIndices;
    update();
}

void COptimalMeshWidget::SetRefinedMesh(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices)
{
    m_aRefinedPoints = aPoints;
    m_anRefinedIndices = anIndices;
    update();
}

void COptimalMeshWidget::ResetPoints()
{
    m_aPoints = {{0.5f, 0.25f, 0.0f}};
    update();
}

void COptimalMeshWidget::SetAnchors(const std::vector<SVector3>& aAnchors, const std::vector<std::int32_t>& anIds,
                                    const std::vector<std::int32_t>& anSides)
{
    m_aAnchors = aAnchors;
    m_anAnchorIds = anIds;
    m_anAnchorSides = anSides;
    update();
}

void COptimalMeshWidget::GetAnchors(std::vector<SVector3>& aAnchors, std::vector<std::int32_t>& anIds,
                                    std::vector<std::int32_t>& anSides) const
{
    aAnchors = m_aAnchors;
    anIds = m_anAnchorIds;
    anSides = m_anAnchorSides;
}

void COptimalMeshWidget::ResetAnchors()
{
    SetAnchors({}, {}, {});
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

void COptimalMeshWidget::SetSectionIndex(int nIndex)
{
    m_layers.SetSectionIndex(nIndex);
    m_nDragged = -1;
    m_overlayImage = QImage();
    update();
}

void COptimalMeshWidget::SetPaintColor(const QColor& colour)
{
    m_layers.SetPaintColor({std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue()), 255});
    update();
}

void COptimalMeshWidget::FillLayer(int nKind)
{
    m_layers.FillLayer(nKind, m_nTool == ToolColor);
    m_overlayImage = QImage();
    update();
    emit PivotMoved();
}

void COptimalMeshWidget::UpdateMarginLayer(const std::vector<std::uint32_t>& auiGrid, int nWidth, int nHeight,
                                           float fMargin)
{
    m_layers.UpdateMarginLayer(auiGrid, nWidth, nHeight, fMargin);
}

void COptimalMeshWidget::SetBrush(float fSize, float fFalloff, int nSizeType)
{
    m_fBrush = fSize;
    m_fFalloff = fFalloff;
    m_nSizeType = nSizeType;
    update();
}

float COptimalMeshWidget::BrushRadius() const
{
    // An absolute brush keeps its size on the texture.
    const float r = m_fBrush * float(devicePixelRatioF());
    return m_nSizeType == 0 ? r * m_fZoom : r;
}

SVector3 COptimalMeshWidget::ViewPosition(const QPointF& position) const
{
    return SVector3(float(position.x()), float(height() - position.y()), 0.0f);
}

QRectF COptimalMeshWidget::SquareRect() const
{
    // The strip's aspect: a wide texture shows wide.
    const double fAspect = std::max(0.05, double(m_strip.GetStripAspect()));
    const double fMargin = 20.0;
    const double fAvailableW = std::max(1.0, width() - 2 * fMargin);
    const double fAvailableH = std::max(1.0, height() - 2 * fMargin);
    double w = fAvailableW;
    double h = w / fAspect;
    if (h > fAvailableH)
    {
        h = fAvailableH;
        w = h * fAspect;
    }
    w *= m_fZoom;
    h *= m_fZoom;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_pan;
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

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

int COptimalMeshWidget::PointAt(const QPointF& position) const
{
    int nBest = -1;
    double fBest = kfPickRadius * kfPickRadius;
    for (std::size_t i = 0; i < m_aPoints.size(); ++i)
    {
        const QPointF d = ToWidget(m_aPoints[i]) - position;
        const double f = d.x() * d.x() + d.y() * d.y();
        if (f < fBest)
        {
            fBest = f;
            nBest = int(i);
        }
    }
    return nBest;
}

void COptimalMeshWidget::PaintMask(const QPointF& from, const QPointF& to)
{
    m_layers.PaintMaskStroke(ViewPosition(from), ViewPosition(to), m_nTool == ToolMaskErase, BrushRadius(), View());
    m_maskImage = QImage();
    emit PivotMoved();
    update();
}

void COptimalMeshWidget::mousePressEvent(QMouseEvent* pEvent)
{
    const QPointF position = pEvent->position();
    m_lastPosition = position;
    if (pEvent->button() == Qt::MiddleButton || pEvent->button() == Qt::RightButton)
    {
        m_bPanning = true;
        return;
    }
    if (pEvent->button() != Qt::LeftButton)
        return;
    switch (m_nTool)
    {
    case ToolSelect:
    case ToolPoints:
        m_nDragged = PointAt(position);
        if (m_nDragged < 0 && m_nTool == ToolPoints)
        {
            SVector3 p = ToCanvas(position);
            if (p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f)
                return;
            m_aPoints.push_back(p);
            m_nDragged = int(m_aPoints.size()) - 1;
            emit PivotMoved();
        }
        break;
    case ToolRemovePoints:
        // The pivot stays.
        if (const int n = PointAt(position); n > 0)
        {
            m_aPoints.erase(m_aPoints.begin() + n);
            emit PivotMoved();
        }
        break;
    case ToolMaskMark:
    case ToolMaskErase:
        m_bPainting = true;
        PaintMask(position, position);
        break;
    case ToolAddAnchors:
    {
        const SVector3 p = ToCanvas(position);
        if (p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f)
            return;
        // The direction point starts a little above the anchor.
        m_aAnchors.push_back(p);
        m_aAnchors.push_back(SVector3(p.x, std::min(1.0f, p.y + 0.05f), 0.0f));
        m_anAnchorIds.push_back(m_anAnchorIds.empty() ? 0 : *std::max_element(m_anAnchorIds.begin(), m_anAnchorIds.end()) + 1);
        m_anAnchorSides.push_back(0);
        emit PivotMoved();
        break;
    }
    case ToolRemoveAnchors:
        for (std::size_t k = 0; 2 * k < m_aAnchors.size(); ++k)
        {
            const QPointF d = ToWidget(m_aAnchors[2 * k]) - position;
            if (d.x() * d.x() + d.y() * d.y() >= kfPickRadius * kfPickRadius)
                continue;
            m_aAnchors.erase(m_aAnchors.begin() + std::ptrdiff_t(2 * k), m_aAnchors.begin() + std::ptrdiff_t(2 * k + 2));
            if (k < m_anAnchorIds.size())
                m_anAnchorIds.erase(m_anAnchorIds.begin() + std::ptrdiff_t(k));
            if (k < m_anAnchorSides.size())
                m_anAnchorSides.erase(m_anAnchorSides.begin() + std::ptrdiff_t(k));
            emit PivotMoved();
            break;
        }
        break;
    case ToolColor:
    case ToolSection:
        m_bPainting = true;
        m_layers.PaintStroke(ViewPosition(position), ViewPosition(position), BrushRadius(), m_fFalloff, View());
        break;
    default:
        break;
    }
    update();
}

void COptimalMeshWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPointF position = pEvent->position();
    if (m_bPanning)
        m_pan += position - m_lastPosition;
    else if (m_nDragged >= 0 && std::size_t(m_nDragged) < m_aPoints.size())
    {
        SVector3 p = ToCanvas(position);
        m_aPoints[std::size_t(m_nDragged)] = SVector3(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f), 0.0f);
        emit PivotMoved();
    }
    else if (m_bPainting && (m_nTool == ToolColor || m_nTool == ToolSection))
        m_layers.PaintStroke(ViewPosition(m_lastPosition), ViewPosition(position), BrushRadius(), m_fFalloff, View());
    else if (m_bPainting)
        PaintMask(m_lastPosition, position);
    m_lastPosition = position;
    update();
}

void COptimalMeshWidget::mouseReleaseEvent(QMouseEvent* /*pEvent*/)
{
    // A colour or section stroke changes its layer once, at its end.
    if (m_bPainting && (m_nTool == ToolColor || m_nTool == ToolSection) && !m_layers.GetStrokeWeights().empty())
    {
        m_layers.EndStroke(m_nTool == ToolSection);
        m_overlayImage = QImage();
        emit PivotMoved();
        update();
    }
    m_bPanning = false;
    m_bPainting = false;
    m_nDragged = -1;
}

void COptimalMeshWidget::wheelEvent(QWheelEvent* pEvent)
{
    const float fFactor = pEvent->angleDelta().y() > 0 ? 1.15f : 1.0f / 1.15f;
    m_fZoom = std::clamp(m_fZoom * fFactor, 0.2f, 20.0f);
    update();
}

void COptimalMeshWidget::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Space || pEvent->key() == Qt::Key_Tab || pEvent->key() == Qt::Key_Backtab)
    {
        const int nCount = int(std::size(kanCycledTools));
        int nAt = 0;
        for (int i = 0; i < nCount; ++i)
            if (kanCycledTools[i] == m_nTool)
                nAt = i;
        const int nStep = pEvent->key() == Qt::Key_Backtab || (pEvent->modifiers() & Qt::ShiftModifier) ? -1 : 1;
        SetTool(kanCycledTools[(nAt + nStep + nCount) % nCount]);
        emit ToolCycled(m_nTool);
        return;
    }
    QOpenGLWidget::keyPressEvent(pEvent);
}

void COptimalMeshWidget::paintGL()
{
    m_strip.UpdateStraighten();
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 52));
    const QRectF r = SquareRect();
    // A checker shows where the texture is transparent.
    painter.fillRect(r, QBrush(QColor(90, 90, 96), Qt::Dense4Pattern));
    if (!m_texture.isNull())
        painter.drawImage(r, m_texture.mirrored(false, true));
    if (m_maskImage.isNull())
    {
        const int s = CCutoutLayers::knSide;
        m_maskImage = QImage(s, s, QImage::Format_ARGB32);
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
                m_maskImage.setPixel(k, s - 1 - j, m_layers.MaskBit(k, j) ? 0x00000000u : 0xB0C02020u);
    }
    painter.drawImage(r, m_maskImage);
    if (m_nTool == ToolColor || m_nTool == ToolSection)
    {
        if (m_overlayImage.isNull())
        {
            const int s = CCutoutLayers::knSide;
            m_overlayImage = QImage(s, s, QImage::Format_ARGB32);
            const auto& aSections = m_layers.GetSectionLayers();
            const int nSection = m_layers.GetSectionIndex();
            const bool bSection = m_nTool == ToolSection;
            for (int j = 0; j < s; ++j)
                for (int k = 0; k < s; ++k)
                {
                    const std::size_t i = std::size_t(j * s + k);
                    QRgb rgb = qRgba(0, 0, 0, 160);
                    if (bSection && nSection >= 0 && std::size_t(nSection) < aSections.size() && i < aSections[std::size_t(nSection)].size())
                    {
                        const int v = aSections[std::size_t(nSection)][i];
                        rgb = qRgba(v, v * 127 / 255, v * 127 / 255, 160);
                    }
                    else if (!bSection && i < m_layers.GetColorLayer().size())
                    {
                        const std::uint32_t u = m_layers.GetColorLayer()[i];
                        rgb = qRgba(int(u & 0xFFu), int(u >> 8 & 0xFFu), int(u >> 16 & 0xFFu), 160);
                    }
                    m_overlayImage.setPixel(k, s - 1 - j, rgb);
                }
        }
        painter.drawImage(r, m_overlayImage);
    }
    painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    painter.drawRect(r);
    painter.setRenderHint(QPainter::Antialiasing);

    auto drawMesh = [&](const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& an, const QColor& colour) {
        painter.setPen(QPen(colour, 1));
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
    if (m_anRefinedIndices.empty())
        drawMesh(m_aBasePoints, m_anBaseIndices, QColor(80, 220, 255));
    else
    {
        drawMesh(m_aRefinedPoints, m_anRefinedIndices, QColor(80, 220, 255, 150));
        drawMesh(m_aBasePoints, m_anBaseIndices, QColor(80, 220, 255));
    }

    for (std::size_t k = 0; 2 * k + 1 < m_aAnchors.size(); ++k)
    {
        const QPointF a = ToWidget(m_aAnchors[2 * k]);
        painter.setPen(QPen(QColor(255, 120, 200), 2));
        painter.drawLine(a, ToWidget(m_aAnchors[2 * k + 1]));
        painter.setBrush(QColor(255, 120, 200));
        painter.drawRect(QRectF(a - QPointF(4, 4), QSizeF(8, 8)));
    }
    for (std::size_t i = 0; i < m_aPoints.size(); ++i)
    {
        const QPointF p = ToWidget(m_aPoints[i]);
        if (i == 0)
        {
            painter.setPen(QPen(QColor(255, 200, 40), 2));
            painter.drawLine(p - QPointF(7, 0), p + QPointF(7, 0));
            painter.drawLine(p - QPointF(0, 7), p + QPointF(0, 7));
            continue;
        }
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(255, 255, 255));
        painter.drawEllipse(p, 4.0, 4.0);
    }
}
