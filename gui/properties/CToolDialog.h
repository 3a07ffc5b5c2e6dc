#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QToolButton;

// A frameless tool window that draws its own title between engraved grip lines, with a close
// button in its top right corner; a drag moves it, a drag at an edge or corner resizes it, and
// Return, Enter and Escape hide it.
class CToolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CToolDialog(QWidget* pParent = nullptr);

    void SetHideOnReturn(bool bHide) { m_bHideOnReturn = bHide; }
    // The part under a point of the dialog: 0 inside, 1 left edge, then clockwise to 8 bottom-left.
    int ZoneAt(const QPoint& point) const;
    int GetZone() const { return m_nZone; }
    QToolButton* GetCloseButton() const { return m_pCloseButton; }

protected:
    bool event(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    void PlaceCloseButton();
    // The edge width: 4 pixels at the display scale.
    static int EdgeWidth();

    QPoint m_pressPosition{-1, -1};
    QRect m_startGeometry;
    QSize m_minimumSize{0, 0};
    int m_nZone = 0;
    bool m_bHideOnReturn = true;
    QToolButton* m_pCloseButton = nullptr;
};
