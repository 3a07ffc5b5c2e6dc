/*
 * Colours one line at a time by looking for the leftmost match among the rules, painting it and
 * going on behind it. A rule with an end pattern leaves its number as the block state, so the next
 * line resumes inside the open comment or string. The constructor fills in the rules, and their
 * order decides ties.
 */
#include "gui/rules/CLuaHighlighter.h"

#include <QTextCharFormat>

#include <algorithm>

CLuaHighlighter::CLuaHighlighter(QTextDocument* pDocument) : QSyntaxHighlighter(pDocument)
{
    // A null szEnd leaves m_end with an empty pattern, which highlightBlock reads as a rule
    // without a continuation.
    const auto add = [this](const char* szStart, const char* szEnd, const char* szColour, bool bItalic) {
        SHighlightRule rule;
        rule.m_start = QRegularExpression(QString::fromLatin1(szStart));
        if (szEnd != nullptr)
            rule.m_end = QRegularExpression(QString::fromLatin1(szEnd));
        rule.m_colour = QColor(QString::fromLatin1(szColour));
        rule.m_bItalic = bItalic;
        m_aRules.push_back(rule);
    };
    add(R"(\b(0b|0x){0,1}[\d.']+\b)", nullptr, "#4b9696", false);
    add(R"(\b\s{0,1}(break|do|else|elseif|end|true|false|for|function|require|if|in|repeat|return|then|until|while)\s{0,1}\b)",
        nullptr, "#b4b464", false);
    add(R"(\b\s{0,1}(print|rule|rule_int|rule_check|rule_combo|rule_seed|season|set_season|timeline|timeline_frame|set_visible|set_property_value|set_property_variance|set_property_profile|set_property_parent|set_property_enable)\s{0,1}\b)",
        nullptr, "#c89632", false);
    add(R"(\b\s{0,1}(local|nil|boolean|number|string|userdata|table|thread)\s{0,1}\b)", nullptr, "#c8c832", false);
    // The lookahead leaves "--[[" to the next rule; otherwise this one, being earlier, would win
    // the tie and end the comment on its line.
    add(R"(--(?!\[\[)[^\n]*)", nullptr, "#647d64", true);
    add(R"(--\[\[)", R"(\]\])", "#647d64", true);
    // A quote, the shortest run in which a backslash escapes the next character, the same quote.
    add(R"((["'])(?:(?!\1)[^\\]|\\.)*?\1)", nullptr, "#4b9696", false);
    add(R"(\[\[)", R"(\]\])", "#4b9696", false);
}

void CLuaHighlighter::Format(int nStart, int nLength, const SHighlightRule& rule)
{
    QTextCharFormat format;
    format.setForeground(rule.m_colour);
    format.setFontItalic(rule.m_bItalic);
    setFormat(nStart, nLength, format);
}

void CLuaHighlighter::highlightBlock(const QString& strText)
{
    int nState = previousBlockState();
    // Carried over at once, so an empty line, which skips the loop, stays inside an open comment.
    setCurrentBlockState(nState);
    const int nLength = int(strText.size());
    int nPos = 0;
    while (nPos < nLength)
    {
        // State 6 means that the sixth rule, index 5, is open. On "a ]] b" its end is found at 4,
        // so 0 to 4 are coloured and the search resumes there in state 0.
        if (nState > 0 && nState <= int(m_aRules.size()))
        {
            const SHighlightRule& open = m_aRules[size_t(nState - 1)];
            const QRegularExpressionMatch end = open.m_end.match(strText, nPos);
            if (!end.hasMatch())
            {
                Format(nPos, nLength - nPos, open);
                return;
            }
            Format(nPos, int(end.capturedEnd()) - nPos, open);
            nPos = int(end.capturedEnd());
            nState = 0;
            setCurrentBlockState(0);
            continue;
        }
        int nWinner = -1;
        QRegularExpressionMatch best;
        // The comparison is strict, so at equal starts the earlier rule keeps its win.
        for (size_t i = 0; i < m_aRules.size(); ++i)
        {
            const QRegularExpressionMatch match = m_aRules[i].m_start.match(strText, nPos);
            if (match.hasMatch() && (nWinner < 0 || match.capturedStart() < best.capturedStart()))
            {
                nWinner = int(i);
                best = match;
            }
        }
        if (nWinner < 0)
            return;
        const SHighlightRule& rule = m_aRules[size_t(nWinner)];
        Format(int(best.capturedStart()), int(best.capturedLength()), rule);
        // An empty match cannot move on; it cannot happen with these patterns, but must not hang.
        nPos = std::max(int(best.capturedEnd()), nPos + 1);
        if (!rule.m_end.pattern().isEmpty())
        {
            nState = nWinner + 1;
            setCurrentBlockState(nState);
        }
    }
}
