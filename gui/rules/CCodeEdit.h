#pragma once

#include <QPlainTextEdit>
#include <QPoint>

class CLineNumberArea;
class CLuaHighlighter;

// The plain-text editor of rule scripts: a line-number gutter, Lua colouring, Tab and Shift+Tab
// indenting whole lines, automatic indentation, Ctrl+Return to apply, F3 to find the selected text
// again and Ctrl+click to select a word.
class CCodeEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CCodeEdit(QWidget* pParent = nullptr);

    int LineNumberAreaWidth() const;
    void LineNumberAreaPaintEvent(QPaintEvent* pEvent);
    void SelectWordAt(const QPoint& position);

    CLineNumberArea* GetLineNumberArea() const { return m_pLineNumberArea; }
    CLuaHighlighter* GetHighlighter() const { return m_pHighlighter; }

signals:
    void Apply();

public slots:
    void UpdateLineNumberAreaWidth(int nBlockCount);
    void UpdateLineNumberArea(const QRect& rect, int nDy);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void SetLeftMargin();
    void IndentLines(bool bUnindent);

    CLineNumberArea* m_pLineNumberArea = nullptr; // child
    QPoint m_ptPress;
    bool m_bWordSelected = false;
    CLuaHighlighter* m_pHighlighter = nullptr; // owned by the document
};
