#pragma once

#include "framework/ZelGrid.h"
#include "framework/ZelTexture.h"
#include "gui/generation/CSketchTree.h"

#include <QOpenGLWidget>
#include <QPointF>
#include <QString>

class CTreeDocument;
class CTreeModel;
class QOpenGLFunctions_2_0;

// The drawing surface of sketch modelling: pencil strokes on paper, each started on an earlier one
// (the first ones on the ground line), over an optional half-transparent reference image. The
// strokes live in a CSketchTree; the canvas maps the pointer into its world units and paints.
class CSketch : public QOpenGLWidget
{
public:
    explicit CSketch(QWidget* pParent = nullptr);
    ~CSketch() override;

    // The tree the conversion writes to, and the tree window (a document) that shows it.
    void SetModel(CTreeModel* pModel) { m_pModel = pModel; }
    CTreeModel* GetModel() const { return m_pModel; }
    void SetTreeWindow(CTreeDocument* pWindow) { m_pWindow = pWindow; }
    CTreeDocument* GetTreeWindow() const { return m_pWindow; }

    // Turns the strokes into forces and generators of the model; nothing without model and window.
    void MakeGenerators();

    // Loads a reference image, 40 units wide on the ground line, and resets its placement; a file
    // that does not load is reported and changes nothing.
    void SetBackgroundImage(const QString& strPath);
    const QString& GetImagePath() const { return m_strImagePath; }
    float GetImageWidth() const { return m_fImageWidth; }
    float GetImageHeight() const { return m_fImageHeight; }
    float GetImageX() const { return m_fImageX; }
    float GetImageY() const { return m_fImageY; }
    float GetImageScale() const { return m_fImageScale; }
    // Offset in world units and uniform scale of the reference image; repaints.
    void SetImagePlacement(float fX, float fY, float fScale);

    const CSketchTree& GetStrokes() const { return m_strokes; }
    // Maps widget pixels to world units; its view is fitted when the OpenGL state is set up.
    const ZelGrid& GetGrid() const { return m_grid; }

protected:
    void initializeGL() override;
    void resizeGL(int nWidth, int nHeight) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    // World and pixel pointer from an event position.
    void TrackPointer(const QPointF& position);
    void DrawStroke(QOpenGLFunctions_2_0* pGL, const SSketchStroke& stroke);

    int m_nWidth = 10;
    int m_nHeight = 10;
    ZelGrid m_grid;
    CSketchTree::Point m_worldMouse = {0.0f, 0.0f};
    QPointF m_previousPixelMouse;
    QPointF m_pixelMouse;
    ZelTexture m_paper;
    ZelTexture m_graphite;
    ZelTexture m_background;
    // The texture follows the path at the next paint, when the context is sure to be there.
    bool m_bBackgroundStale = false;
    CTreeModel* m_pModel = nullptr;
    CTreeDocument* m_pWindow = nullptr;
    CSketchTree m_strokes;

    float m_fImageWidth = 0.0f;
    float m_fImageHeight = 0.0f;
    float m_fImageX = 0.0f;
    float m_fImageY = 0.0f;
    float m_fImageScale = 1.0f;
    QString m_strImagePath;
};
