#pragma once

#include "export/raw/CRawListSet.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/ParallelIndices.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

// The lists of many items, filled in chunks of items on all threads and written as one set filled
// item by item would be: each list whole, its chunks' parts in turn, the lists in the order the
// items first filled them.
class CRawListChunks
{
public:
    // fill(set, i) fills item i into the set of its chunk; it must touch nothing else but what it
    // only reads. uItemBytes: about the text one item adds to each list.
    template <class FFill>
    void Fill(std::size_t uCount, std::size_t uItemBytes, FFill fill)
    {
        const std::size_t uChunks = (uCount + kuChunk - 1) / kuChunk;
        m_aSets.clear();
        m_aSets.reserve(uChunks);
        for (std::size_t c = 0; c < uChunks; ++c)
            m_aSets.emplace_back(std::min(kuChunk, uCount - c * kuChunk) * uItemBytes);
        ForEachIndexInParallel(std::ptrdiff_t(uChunks),
                               [&](std::ptrdiff_t c)
                               {
                                   const std::size_t uEnd = std::min(uCount, std::size_t(c + 1) * kuChunk);
                                   for (std::size_t i = std::size_t(c) * kuChunk; i < uEnd; ++i)
                                       fill(m_aSets[std::size_t(c)], i);
                               });
    }

    void Write(CXmlStreamWriter& writer) const
    {
        std::vector<const char*> apNames;
        for (const CRawListSet& set : m_aSets)
            for (const auto& [pName, strList] : set.Lists())
                if (std::none_of(apNames.begin(), apNames.end(),
                                 [pName = pName](const char* p) { return std::strcmp(p, pName) == 0; }))
                    apNames.push_back(pName);
        std::vector<const char*> apTexts;
        for (const char* pName : apNames)
        {
            apTexts.clear();
            for (const CRawListSet& set : m_aSets)
                for (const auto& [pListName, strList] : set.Lists())
                    if (std::strcmp(pListName, pName) == 0)
                        apTexts.push_back(strList.c_str());
            writer.WriteElement(pName, apTexts);
        }
    }

private:
    // Large enough that a chunk's lists outweigh handing it out, small enough to share the Oak's
    // biggest node among many threads.
    static constexpr std::size_t kuChunk = 8192;
    std::vector<CRawListSet> m_aSets;
};
