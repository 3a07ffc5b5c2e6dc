#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

// Draws a named monochrome SVG of the installed icon set in one tint, so that one drawing serves
// every size and state. Transparent stands for the standard tint, light on a dark palette and the
// palette's button text colour on a light one; disabled icons are grey.
class CSVGIconEngine : public QIconEngine
{
public:
    CSVGIconEngine(const QString& strName, const QColor& tint);
    ~CSVGIconEngine() override;

    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode eMode, QIcon::State eState) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode eMode, QIcon::State eState) override;
    QIconEngine* clone() const override;

    // A QIcon owning a new engine; the common way to make an icon.
    static QIcon Icon(const QString& strName, const QColor& tint = Qt::transparent);
    // The folder the SVG files are read from; the application folder's "/../app_data/svg/" unless set.
    static void SetIconFolder(const QString& strFolder);
    // How many parsed drawings the process keeps; each name is parsed once.
    static int CachedRendererCount();

    const QString& GetName() const { return m_strName; }
    // Transparent for the standard tint.
    const QColor& GetTint() const { return m_tint; }

private:
    QString m_strName;
    QColor m_tint;
};
