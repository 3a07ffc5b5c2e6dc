#pragma once

#include "assets/cutout/CCutoutLayers.h"
#include "assets/cutout/CCutoutStrip.h"
#include "framework/SVector3.h"

#include <QImage>
#include <QOpenGLWidget>

#include <cstdint>
#include <vector>

// The cutout editor's canvas: the leaf texture as the unit square, the outline points with the
// pivot (point 0), the painted mask and the meshes built from the points. Mouse input edits them
// by the tool the dialog selects; every edit is reported through PivotMoved.
class COptimalMeshWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    enum ETool : int
    {
        ToolSelect = 1,
        ToolPoints = 2,
        ToolRemovePoints = 3,
        ToolMaskMark = 4,
        ToolMaskErase = 5,
        ToolAddAnchors = 6,
        ToolRemoveAnchors = 7,
        ToolColor = 8,
        ToolSection = 9,
    };

    explicit COptimalMeshWidget(QWidget* pParent = nullptr);

    void SetTexture(const QImage& image);
    void SetTool(int nTool);
    int GetTool() const { return m_nTool; }
    void ResetView();

    // Point 0 is the pivot.
    std::vector<SVector3>& GetPoints() { return m_aPoints; }
    std::vector<SVector3> GetOutlinePoints() const;
    void SetOutlinePoints(const std::vector<SVector3>& aOutline);
    // The pivot back at its default and no outline.
    void ResetPoints();
    // Two points per anchor (position, direction point), one id and side per anchor.
    void SetAnchors(const std::vector<SVector3>& aAnchors, const std::vector<std::int32_t>& anIds,
                    const std::vector<std::int32_t>& anSides);
    void GetAnchors(std::vector<SVector3>& aAnchors, std::vector<std::int32_t>& anIds,
                    std::vector<std::int32_t>& anSides) const;
    void ResetAnchors();

    // Paint layers.
    void ResetMask();
    void SetMask(const std::vector<std::uint32_t>& auiMask, std::size_t nBits);
    const std::vector<std::uint32_t>& GetMask() { return m_layers.GetMask(); }
    void SetColorLayer(const std::vector<std::uint32_t>& auiColor);
    const std::vector<std::uint32_t>& GetColorLayer() { return m_layers.GetColorLayer(); }
    void SetSectionLayers(const std::vector<std::vector<std::uint8_t>>& aSections);
    const std::vector<std::vector<std::uint8_t>>& GetSectionLayers() { return m_layers.GetSectionLayers(); }
    void SetSectionIndex(int nIndex);
    void SetPaintColor(const QColor& colour);
    // 0 black, 1 white, 2 the paint colour, into the colour layer (colour tool) or the section.
    void FillLayer(int nKind);
    void UpdateMarginLayer(const std::vector<std::uint32_t>& auiGrid, int nWidth, int nHeight, float fMargin);
    // Size 0..50 logical pixels; size type 0 "Absolute" (follows the zoom), 1 "Screen".
    void SetBrush(float fSize, float fFalloff, int nSizeType);
    CCutoutLayers& GetLayers() { return m_layers; }
    CCutoutStrip& GetStrip() { return m_strip; }
    void SetBaseMesh(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices);
    // Empty when no tessellation was asked for.
    void SetRefinedMesh(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices);
    // Canvas position of a widget position, and back.
    SVector3 ToCanvas(const QPointF& position) const;
    QPointF ToWidget(const SVector3& p) const;

signals:
    void PivotMoved();
    void ToolCycled(int nTool);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void paintGL() override;
    // Tab cycles tools here instead of moving the focus.
    bool focusNextPrevChild(bool /*bNext*/) override { return false; }

private:
    QRectF SquareRect() const;
    SCutoutView View() const;
    int PointAt(const QPointF& position) const;
    void PaintMask(const QPointF& from, const QPointF& to);
    float BrushRadius() const;
    SVector3 ViewPosition(const QPointF& position) const;

    int m_nTool = ToolPoints;
    QImage m_texture;
    QImage m_maskImage;
    std::vector<SVector3> m_aPoints;
    CCutoutLayers m_layers;
    CCutoutStrip m_strip;
    std::vector<SVector3> m_aBasePoints;
    std::vector<std::int32_t> m_anBaseIndices;
    std::vector<SVector3> m_aRefinedPoints;
    std::vector<std::int32_t> m_anRefinedIndices;
    float m_fZoom = 1.0f;
    QPointF m_pan;
    QPointF m_lastPosition;
    int m_nDragged = -1;
    bool m_bPanning = false;
    bool m_bPainting = false;
    float m_fBrush = 15.0f;
    float m_fFalloff = 0.2f;
    int m_nSizeType = 0;
    QImage m_overlayImage;
    std::vector<SVector3> m_aAnchors;
    std::vector<std::int32_t> m_anAnchorIds;
    std::vector<std::int32_t> m_anAnchorSides;
};
