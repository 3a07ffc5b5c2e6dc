/*
 * Paints a colour swatch on a push button and lets the colour be set, copied, pasted or dropped.
 * All ways of changing it store m_colour and repaint, but they differ in what they report: a drop
 * emits colorChanged, a paste emits pasteColor, and SetColor emits nothing, so code can set the
 * colour without triggering its own handlers.
 */
#include "gui/kit/CColorButton.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <optional>

namespace
{

// One static shared by all buttons, empty until the first copy.
std::optional<QColor>& CopiedColor()
{
    static std::optional<QColor> s_copied;
    return s_copied;
}

} // namespace

CColorButton::CColorButton(QWidget* pParent, const QColor& colour) : QPushButton(pParent), m_colour(colour)
{
    setAcceptDrops(true);
}

void CColorButton::SetColor(const QColor& colour)
{
    m_colour = colour;
    update();
}

void CColorButton::SetColorABGR(std::uint32_t uColour)
{
    // Red is in the lowest byte: 0x80402010 gives red 0x10, green 0x20, blue 0x40 and alpha 0x80.
    // GetColorABGR packs the bytes in the same order.
    SetColor(QColor(int(uColour & 0xff), int((uColour >> 8) & 0xff), int((uColour >> 16) & 0xff),
                    int((uColour >> 24) & 0xff)));
}

std::uint32_t CColorButton::GetColorABGR() const
{
    return std::uint32_t(m_colour.red()) | (std::uint32_t(m_colour.green()) << 8) |
           (std::uint32_t(m_colour.blue()) << 16) | (std::uint32_t(m_colour.alpha()) << 24);
}

void CColorButton::CopyColor()
{
    CopiedColor() = m_colour;
}

void CColorButton::PasteColor()
{
    if (!CopiedColor().has_value())
        return;
    m_colour = *CopiedColor();
    emit pasteColor(m_colour);
    update();
}

QMenu* CColorButton::CreateContextMenu()
{
    auto* pMenu = new QMenu(this);
    pMenu->addAction(tr("Copy color"), this, &CColorButton::CopyColor);
    QAction* pPaste = pMenu->addAction(tr("Paste color"), this, &CColorButton::PasteColor);
    // Decided when the menu is built, which is enough because each right click builds a new one.
    pPaste->setEnabled(CopiedColor().has_value());
    return pMenu;
}

void CColorButton::paintEvent(QPaintEvent* pEvent)
{
    QPushButton::paintEvent(pEvent);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(3, 3, -3, -3);
    // Translucent colours show over a dark checker so that their alpha can be seen.
    if (m_colour.alpha() < 255)
        painter.fillRect(swatch, QBrush(QColor(60, 60, 60), Qt::Dense4Pattern));
    painter.fillRect(swatch, m_colour);
    painter.setPen(isEnabled() ? QColor(30, 30, 30) : QColor(90, 90, 90));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void CColorButton::contextMenuEvent(QContextMenuEvent* pEvent)
{
    QMenu* pMenu = CreateContextMenu();
    pMenu->exec(pEvent->globalPos());
    // The button is the menu's parent, so without this the menus would pile up until the button is
    // destroyed.
    delete pMenu;
}

void CColorButton::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Qt delivers a drop only if the enter event was accepted, so other data never reaches
    // dropEvent.
    if (pEvent->mimeData()->hasColor())
        pEvent->acceptProposedAction();
}

void CColorButton::dropEvent(QDropEvent* pEvent)
{
    const QColor colour = qvariant_cast<QColor>(pEvent->mimeData()->colorData());
    if (!colour.isValid())
        return;
    m_colour = colour;
    emit colorChanged(colour);
    update();
    pEvent->acceptProposedAction();
}
