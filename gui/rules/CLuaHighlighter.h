#pragma once

#include <QColor>
#include <QRegularExpression>
#include <QSyntaxHighlighter>

#include <vector>

class QTextDocument;

// Colours Lua rule scripts: numbers, keywords, the rule functions, types, comments and strings.
// Block comments and long strings span lines: while one is open at a line's end the block state is
// its 1-based position in the rule list.
class CLuaHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    struct SHighlightRule
    {
        QRegularExpression m_start;
        QRegularExpression m_end; // empty pattern: the rule ends on its line
        QColor m_colour;
        bool m_bItalic = false;
    };

    explicit CLuaHighlighter(QTextDocument* pDocument);

    const std::vector<SHighlightRule>& GetRules() const { return m_aRules; }

protected:
    void highlightBlock(const QString& strText) override;

private:
    void Format(int nStart, int nLength, const SHighlightRule& rule);

    std::vector<SHighlightRule> m_aRules;
};
