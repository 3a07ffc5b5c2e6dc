#pragma once

#include "assets/CAssets.h"

#include <QLabel>

class QPixmap;

// The one place the asset panes reach their preview through. Until the OpenGL preview of the asset
// dialogs is there, it stands in with a note; the calls keep the shape the preview will take.
class CAssetPreview : public QLabel
{
    Q_OBJECT

public:
    explicit CAssetPreview(QWidget* pParent = nullptr);

    // Each shows the record (null: nothing); panes hand the current record again on every refresh.
    void SetImage(const CAssets::SRoughness* pRecord);
    void SetMask(const CAssets::SMask* pRecord);
    void SetMaterial(const CAssets::SMaterial* pRecord);
    void SetMesh(const CAssets::SMesh* pRecord, int nMode, int nSelection);
    void SetLod(int nLod);
    void MarkDirty();
    QPixmap RenderToPixmap();
};
