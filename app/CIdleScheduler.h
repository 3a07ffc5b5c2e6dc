#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>

// The main loop's two single-shot timers: idle work and drawing. Requests re-arm a timer only
// when it is not running; requests from OpenMP workers only count and are served on the GUI
// thread, since workers may not touch timers.
class CIdleScheduler : public QObject
{
    Q_OBJECT

public:
    // While the program is busy the draw timer waits this long.
    static constexpr int knBusyDrawDelay = 500;

    explicit CIdleScheduler(QObject* pParent = nullptr);

    void RequestIdle(float fMilliseconds);
    void RequestRedraw();
    // Nothing is scheduled any more once closing starts.
    void SetClosing(bool bClosing) { m_bClosing = bClosing; }
    bool IsClosing() const { return m_bClosing; }
    void SetBusy(bool bBusy) { m_bBusy = bBusy; }
    bool IsRedrawRequested() const { return m_bRedraw; }

    bool IsIdleArmed() const { return m_idleTimer.isActive(); }
    bool IsDrawArmed() const { return m_drawTimer.isActive(); }
    int IdleInterval() const { return m_idleTimer.interval(); }
    int DrawInterval() const { return m_drawTimer.interval(); }
    // Requests counted from workers and not served yet.
    int PendingWorkerRequests() const { return m_nWorkerIdle.load() + m_nWorkerDraw.load(); }
    // Arms the timers for what workers asked for; the owner calls it once their region ended.
    void ServeWorkerRequests();

signals:
    void Idle();
    void Draw();

private:
    static bool OnWorkerThread();
    void OnDrawTimer();

    QTimer m_idleTimer;
    QTimer m_drawTimer;
    std::atomic<int> m_nWorkerIdle{0};
    std::atomic<int> m_nWorkerDraw{0};
    bool m_bClosing = false;
    bool m_bBusy = false;
    bool m_bRedraw = false;
};
