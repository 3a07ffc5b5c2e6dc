#include "gui/assets/CMapTextureButton.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace
{

QString FirstLocalFile(const QMimeData* pData)
{
    if (pData == nullptr || !pData->hasUrls())
        return {};
    const QList<QUrl> aUrls = pData->urls();
    return aUrls.isEmpty() ? QString() : aUrls.front().toLocalFile();
}

} // namespace

CMapTextureButton::CMapTextureButton(QWidget* pParent) : QPushButton(pParent)
{
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CMapTextureButton::ShowFile(const QString& strPath)
{
    setText(QFileInfo(strPath).fileName());
    setToolTip(strPath);
}

void CMapTextureButton::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!FirstLocalFile(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CMapTextureButton::dropEvent(QDropEvent* pEvent)
{
    const QString strPath = FirstLocalFile(pEvent->mimeData());
    if (strPath.isEmpty())
        return;
    pEvent->acceptProposedAction();
    emit FileDropped(strPath);
}
