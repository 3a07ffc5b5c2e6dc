#pragma once

#include "export/fbx/SFbxRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Reads the text form of an FBX file into the same record tree as the binary reader: numbers
// become L or D values, quoted text and bare words S values, and "*N { a: ... }" lists arrays
// (l, or d when any element has a fraction). Counts come from the file and are checked, never
// trusted for allocation.
class CFbxAsciiReader
{
public:
    // False with a reason when the text is not a complete FBX record tree.
    bool Read(const char* pData, std::size_t uSize);

    const SFbxRecord& GetRoot() const { return m_root; }
    // Hands the records over, leaving the reader empty.
    SFbxRecord TakeRoot() { return std::move(m_root); }
    const std::string& GetError() const { return m_strError; }
    void SetAllocationLimit(std::uint64_t uBytes) { m_uAllocationLimit = uBytes; }

private:
    enum class EToken
    {
        End,
        Key,
        String,
        Number,
        Word,
        Count,
        Comma,
        Open,
        Close,
    };

    EToken Next();
    EToken Peek();
    bool ReadList(SFbxRecord& parent, int nDepth, bool bTop);
    bool ReadArray(SFbxRecord& record, std::int64_t nCount);
    bool NumberValue(SFbxValue& value);
    bool Fail(const char* pReason);
    bool Allocate(std::uint64_t uBytes);

    const char* m_pData = nullptr;
    std::size_t m_uSize = 0;
    std::size_t m_uCursor = 0;
    // The last token read.
    std::string m_strToken;
    std::size_t m_uTokenStart = 0;
    bool m_bPeeked = false;
    EToken m_ePeeked = EToken::End;
    SFbxRecord m_root;
    std::string m_strError;
    std::uint64_t m_uAllocationLimit = std::uint64_t(1) << 31;
    std::uint64_t m_uAllocated = 0;
};
