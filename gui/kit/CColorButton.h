#pragma once

#include <QColor>
#include <QPushButton>

#include <cstdint>

class QMenu;

// A push button showing one colour. A right click offers "Copy color" and "Paste color" through one
// process-wide copied colour; a dropped colour is taken as if picked.
class CColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CColorButton(QWidget* pParent = nullptr, const QColor& colour = Qt::gray);

    void SetColor(const QColor& colour);
    // 0xAABBGGRR, as colour properties store it.
    void SetColorABGR(std::uint32_t uColour);
    std::uint32_t GetColorABGR() const;
    const QColor& GetColor() const { return m_colour; }

    // The context menu's actions.
    void CopyColor();
    void PasteColor();
    // The menu of a right click, built afresh each time; the caller owns it.
    QMenu* CreateContextMenu();

signals:
    void colorChanged(QColor colour);
    void pasteColor(QColor colour);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    QColor m_colour;
};
