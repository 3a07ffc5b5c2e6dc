#pragma once

#include <clocale>
#include <string>

// Decimal points must be '.' in files and snapshots whatever the user's locale; the previous locale
// comes back on every way out.
class CNumericLocaleScope
{
public:
    CNumericLocaleScope()
    {
        const char* pOld = std::setlocale(LC_NUMERIC, nullptr);
        m_strOld = pOld != nullptr ? pOld : "C";
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocaleScope() { std::setlocale(LC_NUMERIC, m_strOld.c_str()); }
    CNumericLocaleScope(const CNumericLocaleScope&) = delete;
    CNumericLocaleScope& operator=(const CNumericLocaleScope&) = delete;

private:
    std::string m_strOld;
};
