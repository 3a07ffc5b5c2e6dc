#include "app/MainWindow.h"

#include "framework/ZelDataFolders.h"
#include "gui/library/CDirectoryView.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QScrollArea>

namespace
{
const char* const kszModelFilter = "Arborvane Model Files (*.avp)";
} // namespace

void MainWindow::CreateLibraryDock()
{
    auto* pDock = new QDockWidget(tr("Library"), this);
    pDock->setObjectName(QStringLiteral("LibraryDock"));
    auto* pScroll = new QScrollArea(pDock);
    pScroll->setObjectName(QStringLiteral("LibraryScroll"));
    pScroll->setWidgetResizable(true);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pView = new CDirectoryView(pScroll);
    pView->setObjectName(QStringLiteral("LibraryView"));
    // As the samples are offered to a new user: every model below the folder, opened by one click.
    pView->SetViewMode(CDirectoryView::Thumbnails);
    pView->SetIconSize(110);
    pView->m_bOpenOnDoubleClick = false;
    pScroll->setWidget(pView);
    pDock->setWidget(pScroll);
    connect(pView, &CDirectoryView::SetPath, this, [this, pView](const QString& strPath) {
        if (QFileInfo(strPath).isDir())
            pView->SetDirectory(strPath, QString::fromLatin1(kszModelFilter));
        else
            OpenTree(strPath);
    });
    // The folder is walked only once the user first looks at the library.
    connect(pDock, &QDockWidget::visibilityChanged, pView, [pView](bool bVisible) {
        if (bVisible && pView->GetDirectory().isEmpty())
            pView->SetDirectory(ZelFindDataFolder(QStringLiteral("samples")), QString::fromLatin1(kszModelFilter));
    });
    RegisterDock(pDock, Qt::RightDockWidgetArea, true);
    // Below the properties it opened a thumbnail's height short of one row.
    TabBesideProperties(pDock);
}
