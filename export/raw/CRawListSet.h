/*
 * Collects named text lists in memory and writes each one as an XML element, in the order the
 * names first appeared. Every append goes through operator[], which finds or creates the string
 * for a name. CRawListChunks fills one set per chunk and joins them through Lists().
 */
#pragma once

#include "export/raw/SRawXmlStream.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/SVector3.h"

#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// One text element per list, each item followed by a blank.
class CRawListSet
{
public:
    explicit CRawListSet(std::size_t uReserve) : m_uReserve(uReserve) {}
    // The returned reference holds only until a new name is added, since growing the vector may
    // move the strings. The name pointer is stored, not copied, so its text must outlive the set.
    std::string& operator[](const char* pName)
    {
        // Lists are filled in the same order for every vertex: the one after the last is asked next.
        if (m_uNext < m_aLists.size() &&
            (m_aLists[m_uNext].first == pName || std::strcmp(m_aLists[m_uNext].first, pName) == 0))
        {
            std::string& strList = m_aLists[m_uNext].second;
            m_uNext = m_uNext + 1 < m_aLists.size() ? m_uNext + 1 : 0;
            return strList;
        }
        for (std::size_t u = 0; u < m_aLists.size(); ++u)
            if (std::strcmp(m_aLists[u].first, pName) == 0)
            {
                m_uNext = u + 1 < m_aLists.size() ? u + 1 : 0;
                return m_aLists[u].second;
            }
        m_aLists.emplace_back(pName, std::string());
        m_aLists.back().second.reserve(m_uReserve);
        // The next name is either the first list again, for the next item, or another new one that
        // the search misses.
        m_uNext = 0;
        return m_aLists.back().second;
    }
    void Float(const char* pName, float f) { SRawXmlStream::AppendListFloat((*this)[pName], f); }
    void Int(const char* pName, long long n)
    {
        // A 64-bit value needs at most 20 characters with its sign; to_chars adds no terminator,
        // hence the explicit length.
        char acText[24];
        const std::to_chars_result result = std::to_chars(acText, acText + sizeof(acText), n);
        std::string& strList = (*this)[pName];
        strList.append(acText, std::size_t(result.ptr - acText));
        strList += ' ';
    }
    void Vector(const char* pX, const char* pY, const char* pZ, const SVector3& v)
    {
        Float(pX, v.x);
        Float(pY, v.y);
        Float(pZ, v.z);
    }
    void Write(CXmlStreamWriter& writer) const
    {
        for (const auto& [pName, strList] : m_aLists)
            writer.WriteElement(pName, strList.c_str());
    }
    // Each list with its name, in the order first filled.
    const std::vector<std::pair<const char*, std::string>>& Lists() const { return m_aLists; }

private:
    std::size_t m_uReserve;
    // Index of the list expected next; with three lists it runs 0, 1, 2, 0.
    std::size_t m_uNext = 0;
    std::vector<std::pair<const char*, std::string>> m_aLists;
};
