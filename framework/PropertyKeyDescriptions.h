#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>

// One property's help text by its key, for the objects whose rows describe themselves.
struct SPropertyKeyText
{
    const char* m_pKey;
    const char* m_pText;
};

// The text of the key in the table; empty when the table has none.
template <std::size_t N>
QString FindPropertyKeyText(const SPropertyKeyText (&aTable)[N], const QString& strKey)
{
    for (const SPropertyKeyText& entry : aTable)
    {
        if (strKey == QLatin1String(entry.m_pKey))
            return QString::fromLatin1(entry.m_pText);
    }
    return QString();
}
