/*
 * Collects messages from any thread in a queue guarded by a mutex and appends them as HTML to a
 * text view on the GUI thread. Print fills the queue; Flush empties it, called directly on the GUI
 * thread or through a posted call from a worker. ToHtml turns each message into markup on the way.
 * The view itself holds the log, so saving reads back from it and clearing it discards what was
 * shown.
 */
#include "app/CConsoleDock.h"

#include "app/GuiThread.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMetaObject>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>


namespace
{

struct STag
{
    const char* m_pTag;
    const char* m_pLabel;
    const char* m_pColour;
    bool m_bBold;
};

// Tags are tried in this order and the first that begins the message is taken. No tag here is the
// beginning of another, so the order does not change the result.
const STag kaTags[] = {{"<note>", "[NOTE]", "#1252C8", false},
                       {"<warning>", "[WARNING]", "#E0990A", false},
                       {"<error>", "[ERROR]", "#C80A0A", false},
                       {"<alert>", "[ALERT]", "#C80A0A", true},
                       {"<fatal>", "[FATAL ERROR]", "#C80A0A", true}};

} // namespace

CConsoleDock::CConsoleDock(QWidget* pParent) : QDockWidget(tr("Console"), pParent)
{
    // QMainWindow saves and restores dock positions by object name; changing it loses the position
    // users have stored.
    setObjectName(QStringLiteral("ConsoleDockWidget"));
    m_pView = new QTextBrowser(this);
    m_pView->setObjectName(QStringLiteral("Console"));
    m_pView->setReadOnly(true);
    // Otherwise a click on a link would make the browser load its target in place of the log.
    m_pView->setOpenLinks(false);
    m_pView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pView, &QWidget::customContextMenuRequested, this, &CConsoleDock::ShowMenu);
    setWidget(m_pView);
    // Needs m_pView to exist already. SetWordWrap also writes the value straight back to the
    // settings, which changes nothing but stores the default on a first start.
    SetWordWrap(QSettings().value(QStringLiteral("Console/WordWrap"), true).toBool());
}

QString CConsoleDock::ToHtml(const QString& strText)
{
    QString strHtml;
    QString strRest = strText;
    // "<flush>" only asks for an immediate refresh: it has no text of its own.
    strRest.remove(QStringLiteral("<flush>"));
    for (const STag& tag : kaTags)
    {
        const QLatin1String strTag(tag.m_pTag);
        if (strRest.startsWith(strTag))
        {
            strRest = strRest.mid(strTag.size());
            strHtml = QStringLiteral("<span style=\"color:%1;%2\">%3</span> ")
                          .arg(QLatin1String(tag.m_pColour), tag.m_bBold ? QStringLiteral("font-weight:bold;") : QString(),
                               QLatin1String(tag.m_pLabel));
            break;
        }
    }
    // Escaping has to come before the line breaks are put in, or the "<br>" would be escaped too.
    // "<warning>a < b\n" ends up as the coloured label followed by "a &lt; b<br>".
    QString strBody = strRest.toHtmlEscaped();
    strBody.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return strHtml + strBody;
}

void CConsoleDock::Print(const QString& strText)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // The GUI thread queues its text as well instead of appending it directly, so that
        // messages workers queued earlier are shown first.
        m_astrQueued.append(strText);
        if (!OnGuiThread())
        {
            // One posted call empties the whole queue, so a burst of worker messages costs the
            // event loop a single event.
            if (!m_bFlushPosted)
            {
                m_bFlushPosted = true;
                QMetaObject::invokeMethod(this, &CConsoleDock::Flush, Qt::QueuedConnection);
            }
            return;
        }
    }
    // Called after the block has released the lock: Flush takes the same mutex, which is not
    // recursive, and would otherwise wait for itself.
    Flush();
}

void CConsoleDock::Flush()
{
    if (!OnGuiThread())
        return;
    QStringList astrTexts;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // Swapping keeps the lock short, so workers do not wait while the HTML is inserted. The
        // flag is cleared under the same lock: text queued after this point posts a new call and
        // cannot be left behind.
        astrTexts.swap(m_astrQueued);
        m_bFlushPosted = false;
    }
    // Normal when a Print on the GUI thread has emptied the queue before a worker's posted call
    // arrives.
    if (astrTexts.isEmpty())
        return;
    // A cursor of its own, so appending does not move the view's cursor or drop the user's
    // selection.
    QTextCursor cursor(m_pView->document());
    cursor.movePosition(QTextCursor::End);
    for (const QString& strText : astrTexts)
        cursor.insertHtml(ToHtml(strText));
    m_pView->verticalScrollBar()->setValue(m_pView->verticalScrollBar()->maximum());
}

QString CConsoleDock::PlainText() const
{
    return m_pView->toPlainText();
}

bool CConsoleDock::SaveLog(const QString& strPath, QString& strError) const
{
    // The ending alone decides the format, in any letter case: "log.HTM" keeps the colours, while
    // any other name, or one without an ending, gets plain text.
    const bool bHtml = strPath.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
                       strPath.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    {
        strError = file.errorString();
        return false;
    }
    const QByteArray content = (bHtml ? m_pView->toHtml() : m_pView->toPlainText()).toUtf8();
    if (file.write(content) != content.size())
    {
        strError = file.errorString();
        return false;
    }
    return true;
}

void CConsoleDock::SetWordWrap(bool bWrap)
{
    m_pView->setLineWrapMode(bWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // Stored at once, so the next console to be constructed starts with this choice.
    QSettings().setValue(QStringLiteral("Console/WordWrap"), bWrap);
}

bool CConsoleDock::IsWordWrap() const
{
    return m_pView->lineWrapMode() != QTextEdit::NoWrap;
}

void CConsoleDock::Clear()
{
    m_pView->clear();
}

void CConsoleDock::ShowMenu(const QPoint& point)
{
    QMenu* pMenu = m_pView->createStandardContextMenu();
    pMenu->addSeparator();
    QAction* pWrap = pMenu->addAction(tr("Word Wrap"));
    pWrap->setCheckable(true);
    // Set before the signal is connected, so that opening the menu does not itself count as a
    // toggle.
    pWrap->setChecked(IsWordWrap());
    connect(pWrap, &QAction::toggled, this, &CConsoleDock::SetWordWrap);
    pMenu->addAction(tr("Clear"), this, &CConsoleDock::Clear);
    pMenu->addAction(tr("Save Log..."), this, [this] {
        const QString strPath = QFileDialog::getSaveFileName(this, tr("Save Log"), QString(),
                                                             tr("Text Files (*.txt);;HTML Files (*.html)"));
        QString strError;
        // An empty path means the dialog was cancelled and is not an error. A failed save is
        // reported in this same console, its tag becoming the red label.
        if (!strPath.isEmpty() && !SaveLog(strPath, strError))
            Print(QStringLiteral("<error>The log could not be saved to [%1]: %2\n").arg(strPath, strError));
    });
    pMenu->exec(m_pView->mapToGlobal(point));
    // createStandardContextMenu leaves the menu to its caller. exec returns only after the menu
    // has closed, so it can be deleted here.
    delete pMenu;
}
