#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

// The frameless pop-up base of most dialogs: it closes when it loses activation unless it runs
// modally, closes on Escape, Space, Enter and Return, draws its own frame and can be moved and
// resized by its edges.
class CClickAwayDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CClickAwayDialog(QWidget* pParent = nullptr);

    // Runs the pop-up modally; 1 when accepted.
    int exec() override;
    bool IsRunningModally() const { return m_bRunningModally; }

    // Off while a child dialog or message box of the pop-up is open.
    void SetCloseOnDeactivate(bool bClose) { m_bCloseOnDeactivate = bClose; }
    bool GetCloseOnDeactivate() const { return m_bCloseOnDeactivate; }
    void SetReturnCloses(bool bCloses) { m_bReturnCloses = bCloses; }
    // The next n closing key presses are swallowed.
    void GuardCloseKeys(int nCount) { m_nCloseKeyGuard = nCount; }
    void SetFrameWidth(int nWidth) { m_nFrameWidth = nWidth; }
    // Adds the "m_pClose" button in the top right corner, once.
    void AddCloseButton();
    // Runs a message box or child dialog over the pop-up and the pop-ups it was opened from, and
    // returns its answer. Qt closes every pop-up window when another window shows, so for the while
    // they become plain frameless windows in place that stay open when they lose activation.
    int RunOverPopups(const std::function<int()>& fnRun);
    // Set while RunOverPopups turns the pop-up into a plain window or back: that hide and show are
    // not the user's.
    bool IsChangingWindowKind() const { return m_bChangingWindowKind; }

protected:
    bool event(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    int EdgesAt(const QPoint& point) const;
    void SetWindowKind(Qt::WindowType eType);

    int m_nFrameWidth = 2;
    int m_nCloseKeyGuard = 0;
    bool m_bCloseOnDeactivate = true;
    bool m_bReturnCloses = true;
    bool m_bRunningModally = false;
    bool m_bChangingWindowKind = false;
    QPushButton* m_pClose = nullptr;
    // Dragging: the edges taken (0 moves the whole pop-up), where the drag began and the geometry then.
    int m_nDragEdges = -1;
    QPoint m_dragStart;
    QRect m_dragGeometry;
};
