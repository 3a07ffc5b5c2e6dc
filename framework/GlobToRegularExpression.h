#pragma once

#include <QRegularExpression>
#include <QString>

// The search-pattern language of name filters: wildcard operands ('*', '?' never cross a '/'),
// "=" for a whole-name match and "==" for a case-sensitive one, double quotes for literal text,
// '!' negation, '&' and '|' binding right to left with equal strength, and parentheses. A pattern
// without operands gives the empty expression, which matches every text.
QRegularExpression GlobToRegularExpression(const QString& strPattern, bool bCaseSensitive, bool bWildcards);
