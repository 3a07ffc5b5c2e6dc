/*
 * Pins down the translation of name filters into regular expressions from two sides. The first
 * test compares the generated text exactly, so a change of form fails even if it matches the same
 * names; the second runs the expressions on sample names and judges only what they find. A change
 * to the syntax usually needs rows in both.
 */
#include "framework/GlobToRegularExpression.h"

#include <QString>

#include <gtest/gtest.h>

TEST(GlobToRegularExpression, PatternsBecomeTheseExpressions)
{
    struct SCase
    {
        const char* m_pszPattern;
        const char* m_pszExpression;
    };
    // Operands come out last first: "bark & moss" puts the lookahead for moss before the one for
    // bark. Quotes turn the star into a literal, and an operator or group left without content
    // drops out.
    const SCase aCases[] = {
        {"oak", "(?i:oak)"},
        {"=oak", "^(?i:oak)$"},
        {"==Oak", "^(?-i:Oak)$"},
        {"leaf*", "(?i:leaf[^/]*)"},
        {"b?rk", "(?i:b[^/]rk)"},
        {"\"1.5*\"", "(?i:1\\.5\\*)"},
        {"!twig", "^(?!.*(?i:twig))."},
        {"bark & moss", "(?=.*(?i:moss))(?=.*(?i:bark))"},
        {"bark | moss", "((?i:moss)|(?i:bark))"},
        {"(a | b) & c", "(?=.*(?i:c))(?=.*((?i:b)|(?i:a)))"},
        {"()", "[^/]*"},
        {"", ""},
        {"   ", ""},
        {"!", ""},
        // A group with content means its content.
        {"!(oak)", "^(?!.*(?i:oak))."},
        {"x & (oak)", "(?=.*(?i:oak))(?=.*(?i:x))"},
        {"oak & (", "(?i:oak)"},
        // A stray closing parenthesis pops nothing.
        {"oak)", "(?i:oak)"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pszPattern);
        EXPECT_EQ(GlobToRegularExpression(QString::fromUtf8(c.m_pszPattern), false, true).pattern(),
                  QString::fromUtf8(c.m_pszExpression));
    }
    EXPECT_EQ(GlobToRegularExpression(QStringLiteral("oak"), false, true).patternOptions(),
              QRegularExpression::CaseInsensitiveOption);
    EXPECT_EQ(GlobToRegularExpression(QStringLiteral("oak"), true, true).patternOptions(),
              QRegularExpression::NoPatternOption);
    // With the last argument false the star is escaped and stands for itself, even outside quotes.
    EXPECT_EQ(GlobToRegularExpression(QStringLiteral("leaf*"), false, false).pattern(), QStringLiteral("(?i:leaf\\*)"));
}

TEST(GlobToRegularExpression, NamesFoundByPatterns)
{
    struct SCase
    {
        const char* m_pszPattern;
        const char* m_pszName;
        bool m_bFound;
    };
    // The unanchored "leaf*" finds "leaf/01" because its star may match nothing, but "=leaf*" must
    // span the whole name and its star cannot cross the slash. "!twig" rejects the empty name
    // because the expression ends in a dot, which needs one character.
    const SCase aCases[] = {
        {"Oak", "oak tree", true},
        {"oak", "Oak", true},
        {"==Oak", "Oak", true},
        {"==Oak", "oak", false},
        {"=leaf*", "leaf_01", true},
        {"=leaf*", "leaf/01", false},
        {"leaf*", "leaf/01", true},
        {"b?rk", "bark", true},
        {"b?rk", "b/rk", false},
        {"!twig", "", false},
        {"!twig", "branch", true},
        {"!twig", "Twig 2", false},
        {"\"a|b\"", "xa|by", true},
        {"\"a|b\"", "a", false},
        {"  inner text ", "the inner text here", true},
        {"  inner text ", "innertext", false},
        {"\"=Oak\"", "Oak", true},
        {"\"=Oak\"", "Oaks", false},
        {"\u201coak\u201d", "oak", true},
        {"!(oak)", "oak tree", false},
        {"!(oak)", "pine", true},
        {"Spine: & !Noise", "Spine:Length", true},
        {"Spine: & !Noise", "Spine:Noise:Scale", false},
        {"Forces:|Crawling:", "Crawling:Amount", true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_pszPattern) + " / " + c.m_pszName);
        const QRegularExpression expression = GlobToRegularExpression(QString::fromUtf8(c.m_pszPattern), false, true);
        // An invalid expression matches nothing, which would let the rows expecting false pass for
        // the wrong reason.
        ASSERT_TRUE(expression.isValid());
        EXPECT_EQ(expression.match(QString::fromUtf8(c.m_pszName)).hasMatch(), c.m_bFound);
    }
}
