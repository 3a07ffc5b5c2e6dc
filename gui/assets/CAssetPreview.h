#pragma once

#include "gui/kit/COpenGLPreview.h"

// The one place the asset panes reach their preview through: the OpenGL asset preview, with the
// mesh call in the panes' terms.
class CAssetPreview : public COpenGLPreview
{
    Q_OBJECT

public:
    explicit CAssetPreview(QWidget* pParent = nullptr);

    using COpenGLPreview::SetMesh;
    // nMode not 0 shows the vertex colours, of layer nSelection (negative: the vertices' own).
    void SetMesh(const CAssets::SMesh* pRecord, int nMode, int nSelection);
};
