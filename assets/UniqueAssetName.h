#pragma once

#include <climits>
#include <string>
#include <vector>

// The unique-name rule of asset lists: while a record of the list has the name, a last word that
// reads as a base-10 int goes up by one, any other last word gets " 2" after it. Records are
// anything with a std::string Name.
namespace UniqueAssetName
{

// The last word as a base-10 int, when it is one.
inline bool ParseInteger(const std::string& strWord, long long& nValue)
{
    size_t nStart = 0;
    if (!strWord.empty() && (strWord[0] == '-' || strWord[0] == '+'))
        nStart = 1;
    if (nStart == strWord.size() || strWord.size() - nStart > 10)
        return false;
    long long nMagnitude = 0;
    for (size_t i = nStart; i < strWord.size(); ++i)
    {
        if (strWord[i] < '0' || strWord[i] > '9')
            return false;
        nMagnitude = nMagnitude * 10 + (strWord[i] - '0');
    }
    nValue = strWord[0] == '-' ? -nMagnitude : nMagnitude;
    return nValue >= INT_MIN && nValue <= INT_MAX;
}

template <class TRecord>
bool HasName(const std::vector<TRecord>& vList, const std::string& strName)
{
    for (const TRecord& record : vList)
        if (record.Name == strName)
            return true;
    return false;
}

template <class TRecord>
std::string Make(const std::string& strName, const std::vector<TRecord>& vList)
{
    // Split once at every single space, keeping empty words, so that joining gives the name back.
    std::vector<std::string> vWords(1);
    for (char ch : strName)
    {
        if (ch == ' ')
            vWords.emplace_back();
        else
            vWords.back() += ch;
    }
    std::string strCandidate = strName;
    while (HasName(vList, strCandidate))
    {
        long long nValue = 0;
        // A number past the int range is a plain word, so the text never overflows.
        if (ParseInteger(vWords.back(), nValue))
            vWords.back() = std::to_string(nValue + 1);
        else
            vWords.emplace_back("2");
        strCandidate.clear();
        for (size_t i = 0; i < vWords.size(); ++i)
        {
            if (i > 0)
                strCandidate += ' ';
            strCandidate += vWords[i];
        }
    }
    return strCandidate;
}

} // namespace UniqueAssetName
