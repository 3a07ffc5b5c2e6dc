#pragma once

#include "assets/CAssets.h"
#include "assets/UvAreaDrag.h"
#include "render/CMapPreviewProgram.h"

#include <QOpenGLWidget>

// The canvas of the UV area editor: the material's colour or opacity map with the edited area,
// its corners and optionally the material's other areas; the area and its corners are dragged.
class CUVMeshWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    enum EditMode
    {
        Vertical = 0,
        Box = 1,
        Free = 2
    };

    explicit CUVMeshWidget(QWidget* pParent = nullptr);
    ~CUVMeshWidget() override;

    // The material shown (not owned), its opacity map instead of its colour, and the area whose
    // neighbours are shown (-1 for none).
    void SetMaterial(CAssets::SMaterial* pMaterial, bool bShowOpacity, int nOtherAreasIndex);
    void ResetView();

    UvAreaDrag::Corners m_corners = {UvAreaDrag::SPoint{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EditMode m_eMode = Vertical;
    bool m_bClamp = true;
    // -1 nothing, -2 the whole area, 0 to 3 a corner.
    int m_nTarget = -1;
    const UvAreaDrag::SView& GetView() const { return m_view; }

signals:
    void AreaTransformed();

protected:
    void paintGL() override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    UvAreaDrag::SPoint ToDevice(const QPointF& position) const;
    float Ratio() const;
    void Hover(UvAreaDrag::SPoint p, UvAreaDrag::SPoint q);
    void Drag(UvAreaDrag::SPoint p, UvAreaDrag::SPoint q);

    CAssets::SMaterial* m_pMaterial = nullptr;
    bool m_bShowOpacity = false;
    int m_nOtherAreasIndex = -1;
    bool m_bDragging = false;
    UvAreaDrag::SPoint m_last;
    UvAreaDrag::SView m_view;
    float m_fPendingZoom = 0.0f;
    CMapPreviewProgram m_program;
};
