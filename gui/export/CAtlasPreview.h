#pragma once

#include "export/CAtlasItemEditor.h"
#include "render/CMapPreviewProgram.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPoint>

#include <memory>
#include <string>

class CTreeGeometry;
class CTreeModel;
class QOpenGLFramebufferObject;

// The atlas while it is laid out: its items drawn with their materials' colour maps, picked by
// mouse through a small picture of item colours, and moved, turned and scaled by hand. The owner
// lays the atlas out, hands over the geometry's items and keeps that geometry alive meanwhile.
class CAtlasPreview : public QOpenGLWidget
{
    Q_OBJECT

public:
    using Adjustments = CAtlasItemEditor::Adjustments;

    explicit CAtlasPreview(QWidget* pParent = nullptr);
    ~CAtlasPreview() override;

    // The items of a new layout (null: none); selection and manual edits come with them.
    void SetLayout(CTreeModel* pModel, CTreeGeometry* pGeometry);
    void GetAtlasAdjustments(Adjustments& mapAdjustments) const { m_editor.GetAtlasAdjustments(mapAdjustments); }
    void SetAtlasName(const QString& strName);
    void SetTool(int nTool);
    int GetTool() const { return m_nTool; }
    int CountSelected() const { return m_editor.CountSelected(); }
    int GetSelectedMaterialId() const { return m_editor.GetSelectedMaterialId(); }
    bool GetSelectedTransform(float& x, float& y, float& w, float& h, float& fRotation) const
    {
        return m_editor.GetSelectedTransform(x, y, w, h, fRotation);
    }
    const CAtlasItemEditor& GetEditor() const { return m_editor; }
    // The pick picture of the last paint, rows top-down.
    const QImage& GetPickImage() const { return m_imgPick; }
    float GetZoom() const { return m_fZoom; }

signals:
    void ToolChanged();
    void SelectionChanged();
    void ItemTransformed();

public slots:
    void ResetAtlasAdjustments();
    void SetSelectedPos(float x, float y);
    void SetSelectedScale(float w, float h);
    void SetSelectedRotate(float fRotation);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void paintGL() override;

private:
    void PickAt(const QPoint& position, bool bAdd);
    void DrawItem(const SUnwrapChart& item, bool bTextured);
    void DrawPickPass(int nWidth, int nHeight, float ax, float ay);
    // The library material an item shows (the "Default" one for ids of 0 and below), its textures
    // requested; null without a model.
    const CAssets::SMaterial* ItemMaterial(const SBatchMaterialKey& key) const;
    // Binds the colour map's adjustments, tint and variation colour; false when the program
    // cannot be built (the map is then drawn as it is).
    bool UseItemProgram(const CAssets::SMaterial& material);

    CTreeModel* m_pModel = nullptr;
    CTreeGeometry* m_pGeometry = nullptr;
    CAtlasItemEditor m_editor;
    std::unique_ptr<QOpenGLFramebufferObject> m_pPickBuffer;
    CMapPreviewProgram m_mapProgram;
    QImage m_imgPick;
    bool m_bPressPending = false;
    QPoint m_ptLastMouse;
    int m_nTool = CAtlasItemEditor::Translate;
    float m_fPanX = 0.0f;
    float m_fPanY = 0.0f;
    float m_fZoom = 1.0f;
};
