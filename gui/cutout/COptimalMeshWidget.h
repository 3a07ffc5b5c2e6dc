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
    CCutoutLayers& GetLayers() { return m_layers; }
    CCutoutStrip& GetStrip() { return m_strip; }
    void SetMeshes(const std::vector<SVector3>& aBasePoints, const std::vector<std::int32_t>& anBaseIndices,
                   const std::vector<SVector3>& aRefinedPoints, const std::vector<std::int32_t>& anRefinedIndices);
    // Brush radius in logical pixels.
    void SetBrushSize(float fSize) { m_fBrush = fSize; }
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
};
