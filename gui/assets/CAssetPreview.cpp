/*
 * Fixes the preview's name and minimum height, and reduces the mesh call's mode to a flag.
 */
#include "gui/assets/CAssetPreview.h"

CAssetPreview::CAssetPreview(QWidget* pParent) : COpenGLPreview(pParent)
{
    setObjectName(QStringLiteral("m_pwPreview"));
    setMinimumHeight(60);
}

void CAssetPreview::SetMesh(const CAssets::SMesh* pRecord, int nMode, int nSelection)
{
    COpenGLPreview::SetMesh(pRecord, nMode != 0, nSelection);
}
