#pragma once

#include <memory>

class ZelGridDef;
class ZelMasterXMLInterface;

// The controller of a 2D view with a reference grid: the visible rectangle of a plane, pixel to
// plane conversion with snapping, pan, zoom, a rubber-band box that zooms or selects, a stack of
// earlier views, aspect fitting, and the drawing of axes and grid.
class ZelGrid
{
public:
    // Left, bottom, right, top in world units.
    struct SRect
    {
        float m_fLeft = 0.0f;
        float m_fBottom = 0.0f;
        float m_fRight = 0.0f;
        float m_fTop = 0.0f;

        bool operator==(const SRect& r) const = default;
        float Width() const { return m_fRight - m_fLeft; }
        float Height() const { return m_fTop - m_fBottom; }
        // No NaN, left < right, bottom < top.
        bool IsValid() const;
    };

    enum EZoomMode
    {
        ZoomNone = 0,
        ZoomBox = 1,
        SelectBox = 2,
    };

    enum EGridStyle
    {
        GridLines = 0,
        GridDots = 1,
        GridCrosses = 2,
    };

    ZelGrid();
    ZelGrid(const ZelGrid& grid);
    ZelGrid& operator=(const ZelGrid& grid);
    virtual ~ZelGrid();

    virtual bool WriteXml(ZelMasterXMLInterface& xml) const;
    virtual bool ReadXml(ZelMasterXMLInterface& xml);

    // Settings
    void SetMapSize(int nWidth, int nHeight);
    void GetMapSize(int& nWidth, int& nHeight) const;
    void SetView(const SRect& rect);
    const SRect& GetView() const;
    const SRect& GetTarget() const;
    const SRect& GetOriginal() const;
    void SetClipPlanes(float fNear, float fFar);
    void GetClipPlanes(float& fNear, float& fFar) const;
    void SetGridColor(const float afColor[4]);
    const float* GetGridColor() const;
    void SetGridStyle(int nStyle);
    int GetGridStyle() const;
    void SetEnableRendering(bool bEnable);
    bool IsRenderingEnabled() const;
    void SetDashReversedBox(bool bDash);
    bool IsDashReversedBox() const;
    void SetZoomThreshold(float fExtent);
    void SetZoomMode(int nMode);
    int GetZoomMode() const;
    void SetSpacing(int nSpacing);
    int GetSpacing() const;
    void SetDensity(float fDensity);
    // World units between grid lines.
    float GetGridDensity() const;
    void SetTranslationSnap(bool bOn, float fDensity);
    void GetTranslationSnap(bool& bOn, float& fDensity) const;
    void SetRotationSnap(bool bOn, float fStep);
    void GetRotationSnap(bool& bOn, float& fStep) const;
    void SetScaleSnap(bool bOn, float fStep);
    void GetScaleSnap(bool& bOn, float& fStep) const;
    void SetUnitsScale(float fScale);
    void GetMouse(float& fX, float& fY) const;
    float GetUnitsPerPixel() const;
    int GetSavedViewCount() const;

    // Coordinates: pixel y runs upward.
    void ScreenToWorld(float fPixelX, float fPixelY, float& fX, float& fY);
    void GetSnappedMouse(float& fX, float& fY, bool bRaw) const;

    // Navigation
    bool ApplyView(const SRect& rect);
    bool Pan(float fDeltaX, float fDeltaY);
    bool Zoom(float fDeltaX, float fDeltaY);
    void ResetView();
    void BeginZoom(float fX, float fY, int nMode);
    void UpdateZoom(float fX, float fY);
    // First x, first y, second x, second y in window pixels.
    void GetZoomBox(float afBox[4]) const;
    // True for a box dragged upward or leftward (a crossing selection).
    bool EndZoom(SRect* pOut);
    void ShowRect(const SRect& rect);
    void FitView(const SRect& rect, float fA, float fB);
    bool FixAspect();
    bool UpdateAspect();

    // Drawing, with an OpenGL context current.
    void SetupProjection() const;
    void DrawGrid() const;
    void DrawGridInScene() const;
    void DrawZoomBox(bool bIgnored, bool bPickPass) const;

    // The first grid position inside [fEdge, ...) for a spacing: the multiple nearest zero not
    // below a negative edge, the next multiple strictly above an edge at or above zero.
    static float FirstGridPosition(float fEdge, float fSpacing);
    // Whether DrawGrid draws the grid (not only the axes) at the current view and window size.
    bool IsGridVisible() const;

private:
    std::unique_ptr<ZelGridDef> m_pDef;
};
