/*
 * Combines a plain-text editor with a child gutter that shows line numbers. Key and mouse handlers
 * deal with their own cases first and leave the rest to QPlainTextEdit. LineNumberAreaWidth feeds
 * the viewport margin, the gutter's geometry and the number column alike, so the three agree.
 * Changes in line count and scrolling arrive through Qt signals and keep margin and gutter in
 * step. A Ctrl+click leaves m_ptPress and m_bWordSelected for the next mouse move, which may have
 * to turn the selection round.
 */
#include "gui/rules/CCodeEdit.h"

#include "gui/kit/CScrollableToolbox.h"
#include "gui/rules/CLineNumberArea.h"
#include "gui/rules/CLuaHighlighter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

CCodeEdit::CCodeEdit(QWidget* pParent) : QPlainTextEdit(pParent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    setTabStopDistance(40);
    // resizeEvent and UpdateLineNumberArea use the gutter without a null check, so it has to exist
    // before the signals are connected and the margin is set.
    m_pLineNumberArea = new CLineNumberArea(this);
    m_pHighlighter = new CLuaHighlighter(document());
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CCodeEdit::UpdateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CCodeEdit::UpdateLineNumberArea);
    SetLeftMargin();
}

// Room for the digits of the highest line number plus one spare character: 120 lines go through
// the loop as 120 and 12, which gives 3 digits and 4 average character widths.
int CCodeEdit::LineNumberAreaWidth() const
{
    int nDigits = 1;
    for (int nCount = std::max(1, blockCount()); nCount >= 10; nCount /= 10)
        ++nDigits;
    return int((nDigits + 1) * fontMetrics().averageCharWidth());
}

void CCodeEdit::SetLeftMargin()
{
    // The margin exceeds the gutter's width by a small scaled gap, which keeps the text off the
    // numbers.
    setViewportMargins(CScrollableToolbox::Scaled(4) + LineNumberAreaWidth(), 0, 0, 0);
}

void CCodeEdit::UpdateLineNumberAreaWidth(int /*nBlockCount*/)
{
    SetLeftMargin();
}

void CCodeEdit::UpdateLineNumberArea(const QRect& rect, int nDy)
{
    // A scroll moves the pixels already drawn and repaints the uncovered strip; without a scroll
    // the changed band is redrawn over the gutter's full width.
    if (nDy != 0)
        m_pLineNumberArea->scroll(0, nDy);
    else
        m_pLineNumberArea->update(0, rect.y(), m_pLineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        SetLeftMargin();
}

void CCodeEdit::resizeEvent(QResizeEvent* pEvent)
{
    QPlainTextEdit::resizeEvent(pEvent);
    const QRect contents = contentsRect();
    m_pLineNumberArea->setGeometry(QRect(contents.left(), contents.top(), LineNumberAreaWidth(), contents.height()));
}

void CCodeEdit::LineNumberAreaPaintEvent(QPaintEvent* pEvent)
{
    QPainter painter(m_pLineNumberArea);
    painter.fillRect(pEvent->rect(), QColor(QStringLiteral("#292929")).darker(120));
    painter.setPen(QColor(150, 150, 150, 255));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in content coordinates; contentOffset turns it into viewport coordinates,
    // which the gutter shares vertically.
    int nTop = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int nBottom = nTop + int(blockBoundingRect(block).height());
    const int nWidth = LineNumberAreaWidth() - CScrollableToolbox::Scaled(2);
    const int nHeight = fontMetrics().height() + 1;
    while (block.isValid() && nTop <= pEvent->rect().bottom())
    {
        if (block.isVisible() && nBottom >= pEvent->rect().top())
            painter.drawText(0, nTop, nWidth, nHeight, Qt::AlignRight | Qt::AlignBottom,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        nTop = nBottom;
        nBottom = nTop + int(blockBoundingRect(block).height());
    }
}

// Works by line number, since inserted or removed characters shift the positions behind them while
// the number of lines stays the same. The edit block joins the changes into one undo step. A
// selection that ends at the start of a line includes that line.
void CCodeEdit::IndentLines(bool bUnindent)
{
    QTextCursor cursor = textCursor();
    QTextDocument* pDocument = document();
    const int nFirst = pDocument->findBlock(cursor.selectionStart()).blockNumber();
    const int nLast = pDocument->findBlock(cursor.selectionEnd()).blockNumber();
    QTextCursor edit(pDocument);
    edit.beginEditBlock();
    for (int nLine = nFirst; nLine <= nLast; ++nLine)
    {
        const QTextBlock block = pDocument->findBlockByNumber(nLine);
        edit.setPosition(block.position());
        if (!bUnindent)
        {
            edit.insertText(QStringLiteral("\t"));
        }
        else if (!block.text().isEmpty() && (block.text().front() == u'\t' || block.text().front() == u' '))
        {
            edit.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
    }
    edit.endEditBlock();
    const QTextBlock first = pDocument->findBlockByNumber(nFirst);
    const QTextBlock last = pDocument->findBlockByNumber(nLast);
    cursor.setPosition(first.position());
    // A block's length counts its line separator, so 1 is taken off: a last line "ab" at position
    // 10 has length 3, and the selection ends at 12.
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CCodeEdit::keyPressEvent(QKeyEvent* pEvent)
{
    QTextCursor cursor = textCursor();
    const bool bControl = (pEvent->modifiers() & Qt::ControlModifier) != 0;
    switch (pEvent->key())
    {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (cursor.hasSelection() &&
            document()->findBlock(cursor.selectionStart()) != document()->findBlock(cursor.selectionEnd()))
        {
            IndentLines(pEvent->key() == Qt::Key_Backtab);
            pEvent->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    {
        if (bControl)
        {
            emit Apply();
            pEvent->accept();
            return;
        }
        // Read before the break goes in, which would cut the line at the caret.
        const QString strLine = document()->findBlock(cursor.selectionStart()).text();
        int nBlanks = 0;
        while (nBlanks < strLine.size() && strLine.at(nBlanks).isSpace())
            ++nBlanks;
        QPlainTextEdit::keyPressEvent(pEvent);
        if (nBlanks > 0)
            textCursor().insertText(strLine.left(nBlanks));
        pEvent->accept();
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (cursor.hasSelection())
        {
            const int nPosition = pEvent->key() == Qt::Key_Left ? cursor.selectionStart() : cursor.selectionEnd();
            cursor.setPosition(nPosition);
            setTextCursor(cursor);
            pEvent->accept();
            return;
        }
        break;
    case Qt::Key_F3:
        // The search starts from the current selection and runs towards the document's end, or its
        // start with Ctrl; with no further match the selection stays.
        if (cursor.hasSelection())
            find(cursor.selectedText(), bControl ? QTextDocument::FindBackward : QTextDocument::FindFlags());
        pEvent->accept();
        return;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(pEvent);
}

void CCodeEdit::mousePressEvent(QMouseEvent* pEvent)
{
    m_bWordSelected = false;
    m_ptPress = pEvent->position().toPoint();
    // The base class places the caret under the click, and SelectWordAt starts from that caret.
    QPlainTextEdit::mousePressEvent(pEvent);
    if ((pEvent->modifiers() & Qt::ControlModifier) != 0)
        SelectWordAt(m_ptPress);
}

void CCodeEdit::SelectWordAt(const QPoint& position)
{
    QTextCursor cursor = textCursor();
    const QString strLine = cursor.block().text();
    const int nLineStart = cursor.block().position();
    const int i = cursor.positionInBlock();
    const auto blank = [&strLine](int n) { return n >= 0 && n < strLine.size() && strLine.at(n).isSpace(); };
    // The caret lands on the nearest gap between characters, so a click on the right half of a
    // blank has that blank at i - 1.
    const bool bLeftOfCursor = position.x() < cursorRect(cursor).left();
    if (blank(i) || (bLeftOfCursor && blank(i - 1)))
    {
        int nEnd = i;
        while (nEnd < strLine.size() && strLine.at(nEnd).isSpace())
            ++nEnd;
        // Back from the character before the click over blanks; where the scan stops belongs to the run.
        int nStart = std::max(0, i - 1);
        while (nStart > 0 && blank(nStart))
            --nStart;
        cursor.setPosition(nLineStart + nStart);
        cursor.setPosition(nLineStart + nEnd, QTextCursor::KeepAnchor);
    }
    else
    {
        cursor.select(QTextCursor::WordUnderCursor);
    }
    m_bWordSelected = true;
    setTextCursor(cursor);
}

void CCodeEdit::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bWordSelected)
    {
        const QPoint point = pEvent->position().toPoint();
        // Dragging extends from the anchor. For a drag to the left or up the anchor moves to the
        // word's end: with 4 to 8 selected it becomes 8, and the word stays selected as the drag
        // goes back.
        if (point.x() < m_ptPress.x() || point.y() < m_ptPress.y())
        {
            QTextCursor cursor = textCursor();
            const int nStart = cursor.selectionStart();
            const int nEnd = cursor.selectionEnd();
            cursor.setPosition(nEnd);
            cursor.setPosition(nStart, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
        m_bWordSelected = false;
    }
    QPlainTextEdit::mouseMoveEvent(pEvent);
}
