/*
 * Turns a name filter with wildcards, quotes and logical operators into one regular expression.
 * Characters gather in the current operand until an operator outside quotes ends it; the text is
 * then wrapped as a regex fragment and stacked, and the operator goes on a second stack. A closing
 * parenthesis or the end of the pattern reduces the stacks from the top, which is why '&' and '|'
 * group from the right.
 */
#include "framework/GlobToRegularExpression.h"

#include <QChar>

#include <vector>

namespace
{

// One pattern's conversion state: the operand being read and the two stacks of the reduction.
struct SGlobParser
{
    bool m_bWildcards = true;
    QString m_strOperand;
    std::vector<QString> m_astrOperands;
    std::vector<QChar> m_aOperators;
    bool m_bLiteral = false;

    void Escape(QChar c)
    {
        if (!m_bLiteral && m_bWildcards && c == u'*')
        {
            m_strOperand += QStringLiteral("[^/]*");
            return;
        }
        if (!m_bLiteral && m_bWildcards && c == u'?')
        {
            m_strOperand += QStringLiteral("[^/]");
            return;
        }
        static const QString strSpecial = QStringLiteral("()[{+.$^\\|*?");
        if (strSpecial.contains(c))
            m_strOperand += u'\\';
        m_strOperand += c;
    }

    // Takes the whole run of '!' off the top of the operator stack, so an even count cancels out.
    // An odd count wraps the newest operand: "!oak" becomes "^(?!.*(?i:oak)).", whose last dot
    // demands a character, so an empty text does not match.
    void ApplyNegations()
    {
        if (m_astrOperands.empty())
            return;
        int nCount = 0;
        while (!m_aOperators.empty() && m_aOperators.back() == u'!')
        {
            m_aOperators.pop_back();
            ++nCount;
        }
        if ((nCount & 1) != 0)
            m_astrOperands.back() = QStringLiteral("^(?!.*") + m_astrOperands.back() + QStringLiteral(").");
    }

    void Flush()
    {
        QString strText = m_strOperand.trimmed();
        m_strOperand.clear();
        int nExact = 0;
        while (strText.startsWith(u'='))
        {
            strText.remove(0, 1);
            ++nExact;
        }
        strText = strText.trimmed();
        // Leaving before ApplyNegations matters: in "a&!(b)" the '(' flushes no text, and the
        // waiting '!' would otherwise negate a.
        if (strText.isEmpty())
            return;
        // "oak" gives "(?i:oak)", found anywhere in a name, "=oak" gives "^(?i:oak)$", and "==Oak"
        // gives "^(?-i:Oak)$", whose inline flag overrides a case-insensitive option on the whole
        // expression.
        if (nExact == 0)
            m_astrOperands.push_back(QStringLiteral("(?i:") + strText + u')');
        else if (nExact == 1)
            m_astrOperands.push_back(QStringLiteral("^(?i:") + strText + QStringLiteral(")$"));
        else
            m_astrOperands.push_back(QStringLiteral("^(?-i:") + strText + QStringLiteral(")$"));
        ApplyNegations();
    }

    void Combine(QChar op)
    {
        // The caller has already popped the operator, so one that lacks an operand simply
        // disappears: "oak&" means "oak".
        if (m_astrOperands.size() < 2)
            return;
        const QString strA = m_astrOperands.back();
        m_astrOperands.pop_back();
        const QString strB = m_astrOperands.back();
        m_astrOperands.pop_back();
        // Lookaheads consume nothing, so the two sides of '&' may occur in either order or
        // overlap.
        if (op == u'&')
            m_astrOperands.push_back(QStringLiteral("(?=.*") + strA + QStringLiteral(")(?=.*") + strB + u')');
        else
            m_astrOperands.push_back(u'(' + strA + u'|' + strB + u')');
    }

    // Reduces up to the innermost open group. A group that brought no operand of its own stands
    // for "anything"; one that did means its content, so "!(oak)" reads as "!oak".
    void CloseGroup(std::size_t nOperandsBefore)
    {
        bool bGroup = false;
        while (!m_aOperators.empty())
        {
            const QChar op = m_aOperators.back();
            m_aOperators.pop_back();
            if (op == u'(')
            {
                bGroup = true;
                break;
            }
            if (op == u'&' || op == u'|')
                Combine(op);
        }
        if (bGroup && m_bWildcards && m_astrOperands.size() <= nOperandsBefore)
            m_astrOperands.push_back(QStringLiteral("[^/]*"));
        // Only with the '(' gone is a '!' in front of the group on top of the stack, so
        // "!(oak|elm)" negates the joined operand.
        ApplyNegations();
    }
};

} // namespace

QRegularExpression GlobToRegularExpression(const QString& strPattern, bool bCaseSensitive, bool bWildcards)
{
    SGlobParser parser;
    parser.m_bWildcards = bWildcards;
    // Operand counts when each still open '(' was read, to tell an empty group from a full one.
    std::vector<std::size_t> anGroupStarts;
    for (const QChar c : strPattern)
    {
        if (c == u'"')
        {
            parser.m_bLiteral = !parser.m_bLiteral;
            continue;
        }
        // Typographic quotes are dropped, even inside literal text, and do not switch literal
        // mode.
        const QChar::Category eCategory = c.category();
        if (eCategory == QChar::Punctuation_InitialQuote || eCategory == QChar::Punctuation_FinalQuote)
            continue;
        const bool bOperator = c == u'&' || c == u'|' || c == u'!' || c == u'(' || c == u')';
        if (parser.m_bLiteral || !bOperator)
        {
            parser.Escape(c);
            continue;
        }
        // The operand must be stacked before the new operator is pushed: Flush applies any '!' on
        // top of the stack, which has to be one read before the operand.
        parser.Flush();
        if (c == u')')
        {
            // A ')' without an open '(' uses the current count and reduces everything read so far.
            std::size_t nBefore = parser.m_astrOperands.size();
            if (!anGroupStarts.empty())
            {
                nBefore = anGroupStarts.back();
                anGroupStarts.pop_back();
            }
            parser.CloseGroup(nBefore);
        }
        else
        {
            if (c == u'(')
                anGroupStarts.push_back(parser.m_astrOperands.size());
            parser.m_aOperators.push_back(c);
        }
    }
    parser.Flush();
    // The final reduction stops at the first open group, as a ')' would.
    std::size_t nBefore = parser.m_astrOperands.size();
    bool bOpenGroup = false;
    for (auto it = parser.m_aOperators.rbegin(); it != parser.m_aOperators.rend(); ++it)
        bOpenGroup = bOpenGroup || *it == u'(';
    if (bOpenGroup && !anGroupStarts.empty())
        nBefore = anGroupStarts.back();
    if (bOpenGroup)
    {
        parser.CloseGroup(nBefore);
    }
    else
    {
        // For "a&b|c" this joins c with b first and the result with a, so a is required together
        // with either b or c.
        while (!parser.m_aOperators.empty())
        {
            const QChar op = parser.m_aOperators.back();
            parser.m_aOperators.pop_back();
            if (op == u'&' || op == u'|')
                parser.Combine(op);
        }
        parser.ApplyNegations();
    }

    if (parser.m_astrOperands.empty())
        return QRegularExpression();
    QRegularExpression expression(parser.m_astrOperands.front(), bCaseSensitive ? QRegularExpression::NoPatternOption
                                                                                : QRegularExpression::CaseInsensitiveOption);
    // Compiles the pattern now instead of at its first match.
    expression.optimize();
    return expression;
}
