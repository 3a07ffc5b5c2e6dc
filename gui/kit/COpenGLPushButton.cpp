/*
 * Lays a COpenGLPreview over the whole face of a push button and passes the user's input on to the
 * button. The preview stays hidden until ShowMaterial runs on an enabled button. Drags that reach
 * the preview come back through eventFilter to the button's own handlers, which end in FileDropped
 * for an accepted image file.
 */
#include "gui/kit/COpenGLPushButton.h"

#include "gui/kit/COpenGLPreview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

COpenGLPushButton::COpenGLPushButton(QWidget* pParent) : QPushButton(pParent)
{
    setObjectName(QStringLiteral("OpenGLPushButton"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    m_pPreview = new COpenGLPreview(this);
    pLayout->addWidget(m_pPreview);
    // Clicks go to the button; the preview only draws.
    m_pPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keyboard focus stays with the button, so its key handling keeps working.
    m_pPreview->setFocusPolicy(Qt::NoFocus);
    m_pPreview->hide();
    m_pPreview->installEventFilter(this);
    setAcceptDrops(false);
}

void COpenGLPushButton::RefreshPreview()
{
    // False also while a parent is hidden, so no repaint is requested then.
    if (m_pPreview->isVisible())
        m_pPreview->update();
}

void COpenGLPushButton::SetAcceptDrops(bool bOn)
{
    setAcceptDrops(bOn);
    // Both widgets carry Qt's flag because the preview covers the button; m_bAcceptDrops is what
    // the handlers and the filter test.
    m_pPreview->setAcceptDrops(bOn);
    m_bAcceptDrops = bOn;
}

COpenGLPreview* COpenGLPushButton::ShowMaterial(const CAssets::SMaterial* pMaterial, int nSlot)
{
    // The enabled state is read only here, so call this again after changing it.
    if (!isEnabled())
    {
        m_pPreview->hide();
        return nullptr;
    }
    m_pPreview->show();
    m_pPreview->SetMaterialMap(pMaterial, nSlot, true);
    m_pPreview->EnableMapAutoFit();
    return m_pPreview;
}

bool COpenGLPushButton::IsMapImageFile(const QString& strPath)
{
    // Only the text after the last dot counts, in any case: "bark.PNG" gives "png" and passes,
    // "bark" has no dot and fails.
    const int nDot = strPath.lastIndexOf(QLatin1Char('.'));
    if (nDot < 0)
        return false;
    static const QStringList c_astrExtensions = {"bmp", "gif", "jpg", "jpeg", "png", "tga", "tif", "tiff"};
    return c_astrExtensions.contains(strPath.mid(nDot + 1).toLower());
}

void COpenGLPushButton::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!m_bAcceptDrops || !pEvent->mimeData()->hasUrls() || pEvent->mimeData()->urls().isEmpty())
        return;
    // Only the first URL is judged. One that is not a local file gives an empty path, which has no
    // dot and is refused.
    if (IsMapImageFile(pEvent->mimeData()->urls().first().toLocalFile()))
        pEvent->acceptProposedAction();
}

void COpenGLPushButton::dropEvent(QDropEvent* pEvent)
{
    if (!m_bAcceptDrops || !pEvent->mimeData()->hasUrls() || pEvent->mimeData()->urls().isEmpty())
        return;
    const QString strFile = pEvent->mimeData()->urls().first().toLocalFile();
    // A drop that slipped past the entry check still takes no other kind of file.
    if (!IsMapImageFile(strFile))
        return;
    // Three files dropped together still give one signal, for the first.
    emit FileDropped(strFile);
    pEvent->acceptProposedAction();
}

bool COpenGLPushButton::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pPreview)
    {
        switch (pEvent->type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Left unaccepted, the event goes on to the parent, which is this button; returning
            // true keeps the preview from handling it.
            pEvent->ignore();
            return true;
        case QEvent::DragEnter:
            if (m_bAcceptDrops)
            {
                dragEnterEvent(static_cast<QDragEnterEvent*>(pEvent));
                return true;
            }
            break;
        case QEvent::Drop:
            if (m_bAcceptDrops)
            {
                dropEvent(static_cast<QDropEvent*>(pEvent));
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QPushButton::eventFilter(pWatched, pEvent);
}
