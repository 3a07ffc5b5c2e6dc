#include "gui/kit/CSVGIconEngine.h"

#include "framework/ZelSysApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <map>
#include <memory>

namespace
{

// Parsed once per name and kept for the whole run; GUI thread only.
std::map<QString, std::unique_ptr<QSvgRenderer>>& RendererCache()
{
    static std::map<QString, std::unique_ptr<QSvgRenderer>> s_mapRenderers;
    return s_mapRenderers;
}

QString& IconFolder()
{
    static QString s_strFolder;
    return s_strFolder;
}

QSvgRenderer* FindRenderer(const QString& strName)
{
    std::map<QString, std::unique_ptr<QSvgRenderer>>& mapRenderers = RendererCache();
    auto it = mapRenderers.find(strName);
    if (it != mapRenderers.end())
        return it->second.get();
    QString strFolder = IconFolder();
    if (strFolder.isEmpty())
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        QString strApp = pApp != nullptr ? pApp->GetAppDirectory() : QString();
        if (strApp.isEmpty())
            strApp = QCoreApplication::applicationDirPath();
        strFolder = strApp + QStringLiteral("/../app_data/svg/");
    }
    // A missing file still gets its renderer, which draws nothing: the icon stays transparent.
    auto pRenderer = std::make_unique<QSvgRenderer>(strFolder + strName + QStringLiteral(".svg"));
    return mapRenderers.emplace(strName, std::move(pRenderer)).first->second.get();
}

// The light standard tint is made for dark palettes; on a light one it would vanish into the button,
// so the palette's own button text colour stands in for it.
QColor StandardTint()
{
    const QPalette palette = QGuiApplication::palette();
    const QColor light(0xf2, 0xf2, 0xf2);
    return palette.color(QPalette::Button).lightness() < 128 ? light : palette.color(QPalette::ButtonText);
}

} // namespace

CSVGIconEngine::CSVGIconEngine(const QString& strName, const QColor& tint)
    : m_strName(strName), m_tint(tint.alpha() == 0 ? QColor(Qt::transparent) : tint)
{
}

CSVGIconEngine::~CSVGIconEngine() = default;

void CSVGIconEngine::paint(QPainter* pPainter, const QRect& rect, QIcon::Mode eMode, QIcon::State eState)
{
    // Tinted apart from the target: a tint composed straight onto a widget would fill the square.
    const qreal dRatio = pPainter->device() != nullptr ? pPainter->device()->devicePixelRatioF() : 1.0;
    QPixmap tinted = pixmap(rect.size() * dRatio, eMode, eState);
    tinted.setDevicePixelRatio(dRatio);
    pPainter->drawPixmap(rect.topLeft(), tinted);
}

QPixmap CSVGIconEngine::pixmap(const QSize& size, QIcon::Mode eMode, QIcon::State /*eState*/)
{
    // The standard tint is looked up at each paint, so icons follow a palette changed later.
    const QColor colour = eMode == QIcon::Disabled ? QColor(0x7b, 0x7b, 0x7b)
                          : m_tint.alpha() == 0    ? StandardTint()
                                                   : m_tint;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRect rect(QPoint(0, 0), size);
    FindRenderer(m_strName)->render(&painter, QRectF(rect));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(rect, colour);
    painter.end();
    return pixmap;
}

QIconEngine* CSVGIconEngine::clone() const
{
    return new CSVGIconEngine(m_strName, m_tint);
}

QIcon CSVGIconEngine::Icon(const QString& strName, const QColor& tint)
{
    return QIcon(new CSVGIconEngine(strName, tint));
}

void CSVGIconEngine::SetIconFolder(const QString& strFolder)
{
    IconFolder() = strFolder;
}

int CSVGIconEngine::CachedRendererCount()
{
    return int(RendererCache().size());
}
