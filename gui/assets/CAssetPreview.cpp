#include "gui/assets/CAssetPreview.h"

#include <QPixmap>

CAssetPreview::CAssetPreview(QWidget* pParent) : QLabel(pParent)
{
    setObjectName(QStringLiteral("m_pwPreview"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(60);
    setFrameShape(QFrame::StyledPanel);
    setText(tr("The preview comes with the asset dialogs."));
}

// The stand-in shows no record: it keeps none, so nothing it paints can outlive a library.
void CAssetPreview::SetImage(const CAssets::SRoughness* /*pRecord*/)
{
    update();
}

void CAssetPreview::SetMask(const CAssets::SMask* /*pRecord*/)
{
    update();
}

void CAssetPreview::SetMaterial(const CAssets::SMaterial* /*pRecord*/)
{
    update();
}

void CAssetPreview::SetMesh(const CAssets::SMesh* /*pRecord*/, int /*nMode*/, int /*nSelection*/)
{
    update();
}

void CAssetPreview::SetLod(int /*nLod*/)
{
    update();
}

void CAssetPreview::MarkDirty()
{
    update();
}

QPixmap CAssetPreview::RenderToPixmap()
{
    return grab();
}
