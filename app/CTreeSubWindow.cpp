#include "app/CTreeSubWindow.h"

#include "gui/treewindow/CTreeWindow.h"

#include <QFileInfo>
#include <QVBoxLayout>

CTreeSubWindow::CTreeSubWindow(QWidget* pParent) : QWidget(pParent), m_pDocument(std::make_unique<CTreeWindow>())
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The tree's view takes the whole area once it exists.
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    setMinimumSize(320, 240);
}

CTreeSubWindow::~CTreeSubWindow() = default;

CTreeDocument& CTreeSubWindow::GetDocument()
{
    return *m_pDocument;
}

CTreeWindow& CTreeSubWindow::GetTreeWindow()
{
    return *m_pDocument;
}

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
