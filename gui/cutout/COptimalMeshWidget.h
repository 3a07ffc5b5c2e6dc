#pragma once

#include "assets/CAssets.h"
#include "assets/cutout/CCutoutLayers.h"
#include "assets/cutout/CCutoutStrip.h"
#include "assets/cutout/SCutoutAnchors.h"
#include "framework/SVector3.h"

#include <QImage>
#include <QOpenGLWidget>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;

// The cutout editor's canvas: the leaf texture as the unit square of the straightened strip, the
// outline points with the pivot (point 0), anchors, the paint layers and the meshes built from
// the points; in the straighten tool the texture itself with the strip's handles. Mouse input
// edits them by the tool the dialog selects; edits are reported through PivotMoved, strip edits
// through CenterMoved.
class COptimalMeshWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    enum ETool : int
    {
        ToolStraighten = 0,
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

    // What of the material the canvas draws (none without one); nOtherMeshesId is the edited
    // mesh's id while the material's other cutouts are shown, else -1.
    void SetMaterialDisplay(const CAssets::SMaterial* pMaterial, bool bShowColor, bool bShowOpacity, bool bShowHeight,
                            int nOtherMeshesId);
    bool IsShowingTexture() const { return !m_texture.isNull(); }
    // The card's turn about its normal, radians.
    void SetAngle(float fAngle);
    float GetAngle() const { return m_fAngle; }
    void SetMode(int nTool);
    int GetTool() const { return m_nTool; }
    void ResetView();
    float GetZoom() const { return m_fZoom; }
    float GetPendingZoom() const { return m_fPendingZoom; }
    // Fractions of the widget's width and height.
    QPointF GetPan() const { return m_pan; }
    // Puts the selected points' box in the middle; the next paint zooms until it fills 90 %.
    void FrameSelection();
    // Selected points (the pivot is point 0) and anchors (two entries per anchor).
    const std::vector<bool>& GetPointSelection() const { return m_abSelected; }
    const std::vector<bool>& GetAnchorSelection() const { return m_abAnchorSelected; }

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
    const SCutoutAnchors& GetAnchorList() const { return m_anchors; }
    void ResetAnchors();
    void SetAnchorId(int nAnchor, int nId);
    void SetAnchorSide(int nAnchor, int nSide);
    int GetHoveredAnchor() const { return m_nHoveredAnchor; }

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
    void DeleteSection();
    void UpdateMarginLayer(const std::vector<std::uint32_t>& auiGrid, int nWidth, int nHeight, float fMargin);
    // Size 0..50 logical pixels; size type 0 "Absolute" (follows the zoom), 1 "Screen".
    void SetBrush(float fSize, float fFalloff, int nSizeType);
    CCutoutLayers& GetLayers() { return m_layers; }

    // The strip; its edits in the straighten tool emit CenterMoved.
    CCutoutStrip& GetStrip() { return m_strip; }
    bool IsStraightenIdentity() const { return m_strip.IsStraightenIdentity(); }
    // 0 "Off", 1 "Low", 2 "High", 3 "Always".
    void SetUVWarningLevel(int nLevel);
    // Triangles of the refined mesh (the base one without tessellation) that the strip maps
    // poorly, three indices each into that mesh's points; true when any.
    bool FindUVWarningTriangles(std::vector<std::int32_t>* panMarked) const;

    // The High level whose pivot and strip the right-click menu copies; none without.
    void SetHighSlot(const CAssets::SMeshLod* pHigh) { m_pHighSlot = pHigh; }
    void CopyPivotFromHigh();
    void CopyStraightenFromHigh();
    // Other cutouts of the material, triangles of texture coordinates; empty draws none.
    void SetOtherMeshes(const std::vector<std::vector<SVector3>>& aMeshes);

    void SetBaseMesh(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices);
    // Empty when no tessellation was asked for.
    void SetRefinedMesh(const std::vector<SVector3>& aPoints, const std::vector<std::int32_t>& anIndices);
    // Canvas position of a widget position, and back; the straighten tool's canvas is the texture.
    SVector3 ToCanvas(const QPointF& position) const;
    QPointF ToWidget(const SVector3& p) const;

signals:
    void CenterMoved();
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
    // The unit square's share of the widget at zoom 1, in x and y.
    QPointF SquareFractions() const;
    // Applies the pending zoom about the widget centre and keeps the centre over the square.
    void UpdateView();
    void MatchSelectionSizes();
    void SelectInRectangle(const QPointF& from, const QPointF& to);
    void MoveSelection(const QPointF& from, const QPointF& to);
    SCutoutView View() const;
    int PointAt(const QPointF& position, double fRadius) const;
    int AnchorAt(const QPointF& position, double fRadius) const;
    int HandleAt(const QPointF& position) const;
    void UpdateHover(const QPointF& position);
    void PaintMask(const QPointF& from, const QPointF& to);
    float BrushRadius() const;
    SVector3 ViewPosition(const QPointF& position) const;
    bool InsideSquare(const SVector3& p) const;
    void ShowContextMenu(const QPoint& position);
    // The texture laid out as the straightened strip.
    void DrawTextureStrip(QPainter& painter, const QRectF& square);
    void DrawStraightenHandles(QPainter& painter);
    void DrawAnchors(QPainter& painter);
    void DrawOverlays(QPainter& painter, const QRectF& square);

    int m_nTool = ToolPoints;
    const CAssets::SMeshLod* m_pHighSlot = nullptr;
    QImage m_texture;
    const CAssets::SMaterial* m_pMaterial = nullptr;
    bool m_bShowColor = true;
    bool m_bShowOpacity = true;
    bool m_bShowHeight = false;
    int m_nOtherMeshesId = -1;
    float m_fAngle = 0.0f;
    std::vector<bool> m_abSelected;
    std::vector<bool> m_abAnchorSelected;
    QPointF m_pressPosition;
    // A point or an anchor was under the press: a select drag moves the selection.
    bool m_bPressHit = false;
    float m_fPendingZoom = 0.0f;
    QImage m_straightened;
    std::array<SVector3, 5> m_aStraightenedHandles = {};
    float m_fStraightenedAspect = 0.0f;
    QImage m_maskImage;
    QImage m_overlayImage;
    std::vector<SVector3> m_aPoints;
    SCutoutAnchors m_anchors;
    CCutoutLayers m_layers;
    CCutoutStrip m_strip;
    std::vector<std::vector<SVector3>> m_aOtherMeshes;
    std::vector<SVector3> m_aBasePoints;
    std::vector<std::int32_t> m_anBaseIndices;
    std::vector<SVector3> m_aRefinedPoints;
    std::vector<std::int32_t> m_anRefinedIndices;
    int m_nUVWarningLevel = 1;
    float m_fZoom = 1.0f;
    QPointF m_pan;
    QPointF m_lastPosition;
    int m_nHovered = -1;
    int m_nHoveredAnchor = -1;
    int m_nHoveredHandle = -1;
    bool m_bDragging = false;
    bool m_bAnchorDragging = false;
    bool m_bPanning = false;
    float m_fBrush = 15.0f;
    float m_fFalloff = 0.2f;
    int m_nSizeType = 0;
};
