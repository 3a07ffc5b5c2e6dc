/*
 * Draws a push button with a title line, a wrapped description below it and an icon beside the
 * title. Two child labels hold the texts, while paintEvent draws the bare button and the icon
 * itself. PlaceTexts reserves room in the label margins, and IconRect reads those margins back to
 * line the icon up with the title.
 */
#include "gui/kit/CDescriptionButton.h"

#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace
{
// Room between the button's border and its contents.
constexpr int knPadding = 8;
} // namespace

CDescriptionButton::CDescriptionButton(QWidget* pParent) : QPushButton(pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(3);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QStringLiteral("text"));
    m_pTitle->setWordWrap(false);
    m_pDescription = new QLabel(this);
    m_pDescription->setObjectName(QStringLiteral("description"));
    m_pDescription->setWordWrap(true);
    // Clicks go to the button underneath.
    m_pTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pDescription->setAttribute(Qt::WA_TransparentForMouseEvents);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pDescription);
}

void CDescriptionButton::SetDescription(const QString& strDescription)
{
    // The title is taken from the button's own text, which is then cleared, so setText has to come
    // first. A later call with no new text keeps the title.
    if (!text().isEmpty())
    {
        m_pTitle->setText(text());
        setText(QString());
    }
    m_pDescription->setText(strDescription);
}

QSize CDescriptionButton::sizeHint() const
{
    return layout()->sizeHint().expandedTo(QPushButton::sizeHint());
}

void CDescriptionButton::PlaceTexts()
{
    // The button's own painting would centre the icon between the two texts.
    const int nIcon = icon().isNull() ? 0 : iconSize().width() + knPadding / 2;
    // The margin leaves space for the icon: one 16 wide needs 16 + 4, so the title starts at 28.
    m_pTitle->setContentsMargins(knPadding + nIcon, knPadding / 2, knPadding, 0);
    m_pDescription->setContentsMargins(knPadding, 0, knPadding, knPadding / 2);
}

QRect CDescriptionButton::IconRect() const
{
    if (icon().isNull())
        return QRect();
    const QSize size = iconSize();
    const QRect title = m_pTitle->geometry().marginsRemoved(m_pTitle->contentsMargins());
    return QRect(QPoint(knPadding, title.center().y() - size.height() / 2), size);
}

void CDescriptionButton::showEvent(QShowEvent* pEvent)
{
    // The margins follow the icon only at this point, so it should be set before the button is
    // shown.
    PlaceTexts();
    QPushButton::showEvent(pEvent);
}

void CDescriptionButton::paintEvent(QPaintEvent* /*pEvent*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are removed from the option so that the style draws only the button's frame
    // and state.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    if (!icon().isNull())
        icon().paint(&painter, IconRect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
