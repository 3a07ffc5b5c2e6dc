#pragma once

#include <QDockWidget>
#include <QStringList>

#include <mutex>

class QTextBrowser;

// The console: every message the program prints, its severity tags shown as coloured labels.
// Text printed by worker threads is queued and appended on the GUI thread.
class CConsoleDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit CConsoleDock(QWidget* pParent = nullptr);

    // Safe from any thread; the text reaches the view on the GUI thread.
    void Print(const QString& strText);
    // Appends whatever workers queued; the GUI thread calls it.
    void Flush();

    // The message as the console shows it: the tags turned into labels, the rest escaped.
    static QString ToHtml(const QString& strText);

    QString PlainText() const;
    bool SaveLog(const QString& strPath, QString& strError) const;
    void SetWordWrap(bool bWrap);
    bool IsWordWrap() const;
    void Clear();

private:
    void ShowMenu(const QPoint& point);

    QTextBrowser* m_pView = nullptr;
    std::mutex m_queueLock;
    QStringList m_astrQueued;
    bool m_bFlushPosted = false;
};
