/*
 * Drives the code editor with real key and mouse events and checks the text, cursor, signals and
 * geometry that result, then checks its Lua highlighter. Each test makes its own SEditor, which
 * brings up the application and a shown editor. The highlighter is tested through what it leaves
 * on the text blocks, namely format ranges and a state number that carries open comments and
 * strings to the next line. The last test looks at the pixels of a grabbed image instead.
 */
#include "gui/kit/CScrollableToolbox.h"
#include "gui/rules/CCodeEdit.h"
#include "gui/rules/CLineNumberArea.h"
#include "gui/rules/CLuaHighlighter.h"
#include "tests/support/WidgetTestApp.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{

// Fixture holding one visible editor of a fixed size, with helpers that speak in document
// positions and zero-based line and column numbers.
struct SEditor
{
    SEditor()
    {
        m_editor.resize(400, 300);
        m_editor.show();
    }
    void Type(int nKey, Qt::KeyboardModifiers eModifiers = Qt::NoModifier)
    {
        QTest::keyClick(&m_editor, Qt::Key(nKey), eModifiers);
    }
    // The anchor goes to nStart and the cursor to nEnd, so a start greater than the end makes a
    // backward selection, as in Select(4, 1).
    void Select(int nStart, int nEnd)
    {
        QTextCursor cursor = m_editor.textCursor();
        cursor.setPosition(nStart);
        cursor.setPosition(nEnd, QTextCursor::KeepAnchor);
        m_editor.setTextCursor(cursor);
    }
    // The format the highlighter gave the character of the line.
    QTextCharFormat FormatAt(int nLine, int nColumn)
    {
        const QTextBlock block = m_editor.document()->findBlockByNumber(nLine);
        // A QSyntaxHighlighter puts its formats on the block's layout and leaves the document's
        // own character formats alone, so they have to be read here. A range covers start up to,
        // but not including, start + length.
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (nColumn >= range.start && nColumn < range.start + range.length)
                return range.format;
        return QTextCharFormat();
    }
    // The number the highlighter left on the block when it finished the line; Qt gives -1 for a
    // block that never had one set.
    int State(int nLine) { return m_editor.document()->findBlockByNumber(nLine).userState(); }

    // Must stay above m_editor: members are initialised in the order of declaration, and a widget
    // cannot be constructed before the QApplication exists. The comma expression is there to make
    // the call part of the initialiser.
    bool m_bApplication = (WidgetTestApp(), true);
    CCodeEdit m_editor;
};

} // namespace

TEST(CCodeEdit, GutterGrowsWithTheDigitsOfTheLineCount)
{
    SEditor edit;
    const int nAverage = edit.m_editor.fontMetrics().averageCharWidth();
    const struct
    {
        int nLines;
        // The gutter is one average character wider than its digits, so 10 lines need (2 + 1)
        // widths. The cases sit on both sides of each step, 9 to 10 and 99 to 100.
        int nDigits;
    } aCases[] = {{1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}};
    for (const auto& c : aCases)
    {
        QStringList astrLines;
        for (int i = 0; i < c.nLines; ++i)
            astrLines.push_back(QStringLiteral("x = %1").arg(i));
        edit.m_editor.setPlainText(astrLines.join(u'\n'));
        EXPECT_EQ(edit.m_editor.LineNumberAreaWidth(), (c.nDigits + 1) * nAverage) << c.nLines;
        EXPECT_EQ(edit.m_editor.GetLineNumberArea()->sizeHint(), QSize((c.nDigits + 1) * nAverage, 0));
        // The text starts right of the gutter and a small gap.
        EXPECT_EQ(edit.m_editor.viewport()->geometry().left() - edit.m_editor.contentsRect().left(),
                  CScrollableToolbox::Scaled(4) + (c.nDigits + 1) * nAverage)
            << c.nLines;
    }
    // Lets pending events run first, so that the gutter widget has been laid out before its real
    // width is compared.
    QTest::qWait(0);
    EXPECT_EQ(edit.m_editor.GetLineNumberArea()->width(), edit.m_editor.LineNumberAreaWidth());
}

TEST(CCodeEdit, TabIndentsAndShiftTabUnindentsWholeLines)
{
    SEditor edit;
    edit.m_editor.setPlainText(QStringLiteral("a = 1\nb = 2\n c = 3\nd"));
    // From inside the first line to the start of the third: three lines.
    edit.Select(2, 12);
    edit.Type(Qt::Key_Tab);
    EXPECT_EQ(edit.m_editor.toPlainText(), QStringLiteral("\ta = 1\n\tb = 2\n\t c = 3\nd"));
    // selectedText() writes line breaks as U+2029. The selection has grown to whole lines, tabs
    // included, so the next key acts on the same three lines.
    EXPECT_EQ(edit.m_editor.textCursor().selectedText(), QStringLiteral("\ta = 1\u2029\tb = 2\u2029\t c = 3"));
    edit.Type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(edit.m_editor.toPlainText(), QStringLiteral("a = 1\nb = 2\n c = 3\nd"));
    // With the tabs gone, another step takes the single blank before "c" and leaves the lines
    // without an indent as they are.
    edit.Type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(edit.m_editor.toPlainText(), QStringLiteral("a = 1\nb = 2\nc = 3\nd"));
    // One edit: one undo takes all three tabs back.
    edit.m_editor.setPlainText(QStringLiteral("a\nb\nc"));
    edit.Select(0, 5);
    edit.Type(Qt::Key_Tab);
    edit.m_editor.undo();
    EXPECT_EQ(edit.m_editor.toPlainText(), QStringLiteral("a\nb\nc"));
    // Within one line the selection becomes a tab, as in any editor.
    edit.m_editor.setPlainText(QStringLiteral("abc"));
    edit.Select(1, 2);
    edit.Type(Qt::Key_Tab);
    EXPECT_EQ(edit.m_editor.toPlainText(), QStringLiteral("a\tc"));
}

TEST(CCodeEdit, ReturnKeepsTheIndentCtrlReturnAppliesAndArrowsCollapse)
{
    SEditor edit;
    QSignalSpy apply(&edit.m_editor, &CCodeEdit::Apply);
    edit.m_editor.setPlainText(QStringLiteral("\t\tx = 1"));
    edit.m_editor.moveCursor(QTextCursor::End);
    // The new line repeats the two leading tabs of the line it was split from.
    edit.Type(Qt::Key_Return);
    EXPECT_EQ(edit.m_editor.toPlainText(), QStringLiteral("\t\tx = 1\n\t\t"));
    edit.Type(Qt::Key_Return, Qt::ControlModifier);
    // Enter on the number pad arrives as Key_Enter with KeypadModifier added, so the shortcut must
    // not depend on Ctrl being the only modifier.
    edit.Type(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(apply.count(), 2);
    EXPECT_EQ(edit.m_editor.toPlainText(), QStringLiteral("\t\tx = 1\n\t\t"));

    edit.m_editor.setPlainText(QStringLiteral("abcdef"));
    edit.Select(1, 4);
    // Shift+Left would normally shrink this selection by one character; here it drops the
    // selection and goes to its left end.
    edit.Type(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(edit.m_editor.textCursor().hasSelection());
    EXPECT_EQ(edit.m_editor.textCursor().position(), 1);
    // A backward selection, with the cursor already at 1: Right must go to the right end, 4, and
    // not one step on to 2. Without a selection the next Right moves by one as usual.
    edit.Select(4, 1);
    edit.Type(Qt::Key_Right);
    EXPECT_EQ(edit.m_editor.textCursor().position(), 4);
    edit.Type(Qt::Key_Right);
    EXPECT_EQ(edit.m_editor.textCursor().position(), 5);
}

TEST(CCodeEdit, F3FindsTheSelectedTextForwardAndWithCtrlBackward)
{
    SEditor edit;
    edit.m_editor.setPlainText(QStringLiteral("ab x ab y ab"));
    edit.m_editor.moveCursor(QTextCursor::Start);
    // With nothing selected there is nothing to look for, so the cursor stays where it is.
    edit.Type(Qt::Key_F3);
    EXPECT_EQ(edit.m_editor.textCursor().position(), 0);
    EXPECT_FALSE(edit.m_editor.textCursor().hasSelection());
    // Selects the middle "ab" of the three, at 0, 5 and 10, so there is a match on either side.
    edit.Select(5, 7);
    edit.Type(Qt::Key_F3);
    EXPECT_EQ(edit.m_editor.textCursor().selectionStart(), 10);
    edit.Type(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(edit.m_editor.textCursor().selectionStart(), 5);
}

TEST(CCodeEdit, CtrlClickSelectsTheWordUnderThePointer)
{
    SEditor edit;
    edit.m_editor.setPlainText(QStringLiteral("local length = 3"));
    QTextCursor cursor = edit.m_editor.textCursor();
    cursor.setPosition(8);
    // Position 8 lies before the "n" of "length"; two pixels further right the point is inside a
    // letter and not on the edge between two. cursorRect() is in viewport coordinates, which is
    // why the click goes to the viewport.
    const QPoint point = edit.m_editor.cursorRect(cursor).center() + QPoint(2, 0);
    QTest::mouseClick(edit.m_editor.viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    EXPECT_EQ(edit.m_editor.textCursor().selectedText(), QStringLiteral("length"));
}

TEST(CLuaHighlighter, ColoursEachKindAsWritten)
{
    SEditor edit;
    // Strings in quotes and long strings are expected in this same colour.
    const QColor number(QStringLiteral("#4b9696"));
    const QColor keyword(QStringLiteral("#b4b464"));
    const QColor function(QStringLiteral("#c89632"));
    const QColor type(QStringLiteral("#c8c832"));
    const QColor comment(QStringLiteral("#647d64"));
    // Columns count from 0 in the unescaped text. In s = 'a\'b' .. "c" column 7 is the escaped
    // quote, which must not end the string, and column 11 is a dot between the two strings. In the
    // comment line column 14 is the 2, which must take the comment's colour even after the
    // apostrophe.
    const struct
    {
        const char* szLine;
        int nColumn;
        QColor colour; // invalid: not coloured
        bool bItalic;
    } aCases[] = {
        {"x = 12.5", 5, number, false},
        {"x = 1'000", 6, number, false},
        {"x = 0xff", 5, QColor(), false},
        {"if a then", 0, keyword, false},
        {"if a then", 2, keyword, false}, // the blank after the word is taken in
        {"rule('Length', 1)", 1, function, false},
        {"set_property_variance_distribution(x)", 3, QColor(), false},
        {"local n", 1, type, false},
        {"x = 1 -- it's 2 end", 8, comment, true},
        {"x = 1 -- it's 2 end", 14, comment, true},
        {"s = 'a\\'b' .. \"c\"", 7, number, false},
        {"s = 'a\\'b' .. \"c\"", 15, number, false},
        {"s = 'a\\'b' .. \"c\"", 11, QColor(), false},
    };
    for (const auto& c : aCases)
    {
        edit.m_editor.setPlainText(QString::fromLatin1(c.szLine));
        const QTextCharFormat format = edit.FormatAt(0, c.nColumn);
        if (!c.colour.isValid())
        {
            // Tests for the property and not for a colour, because an unset foreground still
            // returns a brush with a valid colour.
            EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << c.szLine << " at " << c.nColumn;
            continue;
        }
        EXPECT_EQ(format.foreground().color(), c.colour) << c.szLine << " at " << c.nColumn;
        EXPECT_EQ(format.fontItalic(), c.bItalic) << c.szLine << " at " << c.nColumn;
    }
}

TEST(CLuaHighlighter, BlockCommentsAndLongStringsSpanLines)
{
    SEditor edit;
    edit.m_editor.setPlainText(QStringLiteral("x = 1 --[[ start\nif 2\nend ]] y = 3\ns = [[ long\ntext ]]\n\nz"));
    EXPECT_EQ(edit.State(0), 6);
    EXPECT_EQ(edit.State(1), 6);
    EXPECT_TRUE(edit.FormatAt(1, 0).fontItalic());
    // Column 3 is the digit 2, which would have the number's colour outside the comment.
    EXPECT_EQ(edit.FormatAt(1, 3).foreground().color(), QColor(QStringLiteral("#647d64")));
    EXPECT_EQ(edit.State(2), 0);
    // After the close the line is highlighted as usual.
    EXPECT_EQ(edit.FormatAt(2, 11).foreground().color(), QColor(QStringLiteral("#4b9696")));
    EXPECT_FALSE(edit.FormatAt(2, 11).fontItalic());
    EXPECT_EQ(edit.State(3), 8);
    EXPECT_EQ(edit.FormatAt(4, 0).foreground().color(), QColor(QStringLiteral("#4b9696")));
    EXPECT_EQ(edit.State(4), 0);
    // The blank line after the closed string must not inherit an open state.
    EXPECT_EQ(edit.State(5), 0);
    ASSERT_EQ(edit.m_editor.GetHighlighter()->GetRules().size(), 8u);
}

TEST(CCodeEdit, AGrabShowsLineNumbersInTheGutterAndAColouredKeyword)
{
    SEditor edit;
    QFont font = edit.m_editor.font();
    // Larger glyphs have more pixels in their full colour, where small ones are mostly blended
    // edges.
    font.setPointSize(14);
    edit.m_editor.setFont(font);
    edit.m_editor.setPlainText(QStringLiteral("while true do\nx = 1\nend"));
    QTest::qWait(0);
    const QImage image = edit.m_editor.grab().toImage();
    const QRect gutter = edit.m_editor.GetLineNumberArea()->geometry();
    // Counts the pixels of an area that satisfy a condition. QRect's right() and bottom() are the
    // last column and row inside it, hence the <= in both loops.
    const auto count = [&image](const QRect& area, const std::function<bool(QColor)>& accept) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += accept(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    const int nLineHeight = edit.m_editor.fontMetrics().height();
    const QRect firstNumber(gutter.left(), gutter.top(), gutter.width(), nLineHeight + 4);
    // The digits are light grey on the dark gutter.
    EXPECT_GT(count(firstNumber, [](QColor c) { return c.red() > 90 && std::abs(c.red() - c.blue()) < 10; }), 5);
    // The dark background must be there as well, or a plain grey area could pass for digits.
    EXPECT_GT(count(firstNumber, [](QColor c) { return c.red() < 40; }), 20);
    // "while" is drawn in the keyword's yellow.
    const QRect keyword(edit.m_editor.viewport()->geometry().left(), gutter.top(),
                        6 * edit.m_editor.fontMetrics().averageCharWidth(), nLineHeight + 4);
    // The keyword's #b4b464 is 180, 180, 100: red and green exceed 120, and blue is below 180 - 40
    // = 140. Grey or white text fails, as its blue is about equal to its red.
    EXPECT_GT(count(keyword, [](QColor c) { return c.red() > 120 && c.green() > 120 && c.blue() < c.red() - 40; }),
              5);
}
