#include "gui/kit/CDescriptionButton.h"

#include <QLabel>
#include <QVBoxLayout>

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
