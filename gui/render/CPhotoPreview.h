#pragma once

#include <QImage>
#include <QWidget>

// The photo dialog's preview: paints its image centred on black and reports where it was clicked.
class CPhotoPreview : public QWidget
{
    Q_OBJECT

public:
    explicit CPhotoPreview(QWidget* pParent = nullptr);

    // An 8-bit RGB image, top row first; a null image clears it.
    void SetImage(const QImage& image);
    const QImage& GetImage() const { return m_image; }
    bool HasImage() const { return !m_image.isNull(); }

signals:
    // 0 to 1 across the image, y counted from its bottom row.
    void Clicked(float fX, float fY);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    QPoint ImageOffset() const;

    QImage m_image;
};
