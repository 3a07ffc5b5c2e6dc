#include "gui/render/CRenderModeImage.h"

CRenderModeImage::CRenderModeImage(QWidget* pParent) : QWidget(pParent)
{
    setupUi(this);
}

void CRenderModeImage::SetPosition(int nPosition)
{
    m_nPosition = nPosition;
    m_pName->setTitle(QString::number(nPosition + 1));
}
