#pragma once

#include "assets/CAssets.h"
#include "framework/ZelTexture.h"
#include "render/CDepthFramebuffer.h"
#include "render/CMapPreviewProgram.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPoint>

#include <array>
#include <memory>

class CTreeModel;

// A small OpenGL view of one asset of the active tree's library: a material on the preview shape,
// one level of a mesh, a displacement image, a mask, or one map of a material. Asset panes and
// editors embed it; the owner keeps the record alive while it is shown.
class COpenGLPreview : public QOpenGLWidget
{
    Q_OBJECT

public:
    enum Mode : int
    {
        Material = 0,
        Mesh = 1,
        Image = 2,
        Mask = 3,
        MaterialMap = 4,
    };

    explicit COpenGLPreview(QWidget* pParent = nullptr);
    ~COpenGLPreview() override;

    void SetMaterial(const CAssets::SMaterial* pMaterial);
    void SetMesh(const CAssets::SMesh* pMesh, bool bShowVertexColors, int nLayer);
    void SetLod(int nLod);
    void SetImage(const CAssets::SRoughness* pRecord);
    void SetMask(const CAssets::SMask* pRecord);
    void SetMaterialMap(const CAssets::SMaterial* pMaterial, int nSlot, bool bTint);
    void EnableMapAutoFit();
    void MarkDirty();
    void SetClickable(bool bClickable) { m_bClickable = bClickable; }
    // The current content drawn offscreen at 50 pixels times the display scale, fixed by the first call.
    QPixmap RenderToPixmap();

    int heightForWidth(int nWidth) const override;
    bool hasHeightForWidth() const override;

    Mode GetMode() const { return m_eMode; }
    // Zoom, pan x and pan y of the flat modes; azimuth and elevation of the material.
    const std::array<float, 9>& GetView() const { return m_afView; }
    const std::array<float, 3>& GetPivot() const { return m_afPivot; }
    float GetMeshScale() const { return m_fMeshScale; }
    bool IsLit() const { return m_bLit; }
    bool IsCullingBackfaces() const { return m_bCullBackfaces; }
    bool IsScribed() const { return m_bScribed; }
    bool IsShowingVertexColors() const { return m_bShowVertexColors; }
    bool IsShowingUniqueUvs() const { return m_bShowUniqueUvs; }
    // The text of the band drawn over a mesh whose texture coordinates overlap.
    static QString OverlapWarningText();
    // Which of the six combined textures carries map nSlot, and whether as its alpha channel.
    static int CombinedTextureOfSlot(int nSlot, bool* pbAlpha);
    // The mesh pane's alignment guide, one setting for every preview.
    static void SetAlignmentHelpShown(bool bShown) { s_bAlignmentHelp = bShown; }
    // The mesh options' menu, checked as the options are; choosing an entry toggles it.
    std::unique_ptr<QMenu> MakeMeshMenu();

signals:
    void Clicked();

protected:
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    void ResetView();
    void DrawCheckerboard();
    void DrawMaterial(CTreeModel& model);
    void DrawMesh(CTreeModel* pModel);
    void BuildMeshList(CTreeModel* pModel);
    // The mesh level shown, when it has triangles to draw.
    const CAssets::SMeshLod* ShownLod() const;
    void DrawUniqueUvs();
    void DrawOverlapWarning();
    void DrawImage();
    void DrawMaterialMap(CTreeModel& model);
    void DrawMissingGlyph();
    // (-1, -1) to (1, 1) with texture (0, 0) to (1, 1).
    static void DrawTexturedSquare();
    void SquareViewport();
    // The flat modes' extents for a picture of that size, with the pan held inside its limits.
    void FitFlatView(float fPictureWidth, float fPictureHeight, float& fExtentX, float& fExtentY);

    Mode m_eMode = Mesh;
    const void* m_pAsset = nullptr;
    int m_nMapSlot = 0;
    bool m_bDirty = true;
    unsigned int m_uiGLObject = 0;
    QPoint m_lastMouse;
    int m_nPixelWidth = 1;
    int m_nPixelHeight = 1;
    std::array<float, 9> m_afView = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int m_nLod = 0;
    std::array<float, 3> m_afPivot = {0.0f, 0.0f, 0.0f};
    float m_fMeshScale = 0.0f;
    bool m_bLit = true;
    bool m_bCullBackfaces = false;
    bool m_bScribed = true;
    bool m_bMapAutoFit = false;
    ZelTexture m_visualAids;
    bool m_bTint = false;
    int m_nLayer = -1;
    bool m_bShowUniqueUvs = false;
    bool m_bClickable = false;
    bool m_bShowVertexColors = false;
    std::unique_ptr<CDepthFramebuffer> m_pOffscreen;
    QImage m_offscreenImage;
    CMapPreviewProgram m_mapProgram;

    static bool s_bAlignmentHelp;
};
