#include "app/CTreeSubWindow.h"

#include "model/document/CTreeDocument.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

CTreeSubWindow::CTreeSubWindow(QWidget* pParent) : QWidget(pParent), m_pDocument(std::make_unique<CTreeDocument>())
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pStatus = new QLabel(this);
    m_pStatus->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(m_pStatus);
    setMinimumSize(320, 240);
}

CTreeSubWindow::~CTreeSubWindow() = default;

QString CTreeSubWindow::Title() const
{
    const QString& strFile = m_pDocument->GetFileName();
    QString strTitle = m_bUntitled || strFile.isEmpty() ? QStringLiteral("New Arborvane") : QFileInfo(strFile).fileName();
    if (m_pDocument->IsChanged() || m_bUntitled)
        strTitle += QLatin1Char('*');
    return strTitle;
}

void CTreeSubWindow::UpdateTitle()
{
    setWindowTitle(Title());
}
