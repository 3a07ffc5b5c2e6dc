#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "gui/treewindow/CTreeWindow.h"

#include <QTimer>

void MainWindow::RequestRecoverFromDegradation()
{
    // Once the release has been handled, so that the last drag frame does not degrade again.
    QTimer::singleShot(2, this, [this] {
        for (CTreeSubWindow* pTree : TreeWindows())
            pTree->GetTreeWindow().RecoverFromDegradation();
    });
}
