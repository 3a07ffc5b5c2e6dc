#pragma once

#include "assets/CAssets.h"

#include <QPushButton>

class COpenGLPreview;

// A push button whose whole face is an asset preview; the material pane shows each map on one
// and takes image files dropped on it.
class COpenGLPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit COpenGLPushButton(QWidget* pParent = nullptr);

    void RefreshPreview();
    void SetAcceptDrops(bool bOn);
    bool IsAcceptingDrops() const { return m_bAcceptDrops; }
    // Shows map nSlot of the material while the button is enabled; null (and no preview) otherwise.
    COpenGLPreview* ShowMaterial(const CAssets::SMaterial* pMaterial, int nSlot);
    COpenGLPreview* GetPreview() const { return m_pPreview; }
    // Whether a file of that name is an image the maps take.
    static bool IsMapImageFile(const QString& strPath);

signals:
    void FileDropped(const QString& strFilename);

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    COpenGLPreview* m_pPreview = nullptr;
    bool m_bAcceptDrops = false;
};
