#include "gui/render/CPhotoPreview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CPhotoPreview::CPhotoPreview(QWidget* pParent) : QWidget(pParent)
{
    setMinimumSize(64, 64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CPhotoPreview::SetImage(const QImage& image)
{
    m_image = image;
    update();
}

QPoint CPhotoPreview::ImageOffset() const
{
    return QPoint(std::max(0, (width() - m_image.width()) / 2), std::max(0, (height() - m_image.height()) / 2));
}

void CPhotoPreview::paintEvent(QPaintEvent* /*pEvent*/)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(ImageOffset(), m_image);
}

void CPhotoPreview::mousePressEvent(QMouseEvent* pEvent)
{
    QWidget::mousePressEvent(pEvent);
    if (m_image.isNull())
        return;
    const QPoint offset = ImageOffset();
    const QPointF position = pEvent->position();
    const float x = std::clamp(float(position.x() - offset.x()) / float(m_image.width()), 0.0f, 1.0f);
    const float y = std::clamp(float(position.y() - offset.y()) / float(m_image.height()), 0.0f, 1.0f);
    emit Clicked(x, 1.0f - y);
}
