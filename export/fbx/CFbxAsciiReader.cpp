/*
 * Turns FBX text into a tree of records by recursive descent over a tokenizer with one token of
 * lookahead. Read starts ReadList at depth 0; ReadList takes records one by one, calls itself for
 * a nested block and hands a counted block to ReadArray, and both leave number text to
 * NumberValue. Next and Peek share a single token buffer, so a token's text has to be used or
 * copied before the following token is scanned. A failure stores its reason through Fail and
 * travels up as false.
 */
#include "export/fbx/CFbxAsciiReader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{
// A nested block costs one more level of recursion, so this bounds the stack: depths 0 to 64 are
// read, 65 fails.
constexpr int knFbxAsciiMaxDepth = 64;

// The characters that end an unquoted word, number or count. '*' is not among them, so it starts a
// count only at the beginning of a token.
bool AsciiIsDelimiter(char c)
{
    return c == ',' || c == '{' || c == '}' || c == ';' || c == ':' || c == '"' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n';
}

// "&quot;", "&cr;" and "&lf;" stand for the characters a quoted text cannot hold.
std::string AsciiUnescape(const std::string& str)
{
    std::string strOut;
    strOut.reserve(str.size());
    for (std::size_t i = 0; i < str.size(); ++i)
    {
        // Decoded in one pass, without looking at the output again; an '&' that starts none of the
        // three is copied as it stands. The loop's own ++i steps over the last character, so the
        // six of "&quot;" need a skip of 5.
        if (str[i] == '&')
        {
            if (str.compare(i, 6, "&quot;") == 0)
            {
                strOut += '"';
                i += 5;
                continue;
            }
            if (str.compare(i, 4, "&cr;") == 0)
            {
                strOut += '\r';
                i += 3;
                continue;
            }
            if (str.compare(i, 4, "&lf;") == 0)
            {
                strOut += '\n';
                i += 3;
                continue;
            }
        }
        strOut += str[i];
    }
    return strOut;
}
} // namespace

bool CFbxAsciiReader::Fail(const char* pReason)
{
    std::size_t uLine = 1;
    for (std::size_t i = 0; i < m_uTokenStart && i < m_uSize; ++i)
        uLine += m_pData[i] == '\n' ? 1 : 0;
    m_strError = std::string(pReason) + " on line " + std::to_string(uLine);
    return false;
}

bool CFbxAsciiReader::Allocate(std::uint64_t uBytes)
{
    // Compared with what is left of the limit, because adding uBytes to the total first could
    // overflow.
    if (uBytes > m_uAllocationLimit - m_uAllocated)
        return Fail("more data than a file may unpack");
    m_uAllocated += uBytes;
    return true;
}

bool CFbxAsciiReader::Read(const char* pData, std::size_t uSize)
{
    m_pData = pData;
    m_uSize = uSize;
    m_uCursor = 0;
    m_uAllocated = 0;
    m_bPeeked = false;
    m_root = SFbxRecord();
    m_strError.clear();
    // Built apart from m_root, so a failed read leaves the reader with an empty tree instead of
    // half of one.
    SFbxRecord root;
    if (!ReadList(root, 0, true))
        return false;
    m_root = std::move(root);
    return true;
}

CFbxAsciiReader::EToken CFbxAsciiReader::Peek()
{
    if (!m_bPeeked)
    {
        // Scanning replaces m_strToken and m_uTokenStart, so after a Peek they describe the token
        // ahead, no longer the one before it.
        m_ePeeked = Next();
        m_bPeeked = true;
    }
    return m_ePeeked;
}

CFbxAsciiReader::EToken CFbxAsciiReader::Next()
{
    // The peeked token is handed out without scanning again; its text is still in m_strToken.
    if (m_bPeeked)
    {
        m_bPeeked = false;
        return m_ePeeked;
    }
    while (m_uCursor < m_uSize)
    {
        const char c = m_pData[m_uCursor];
        if (c == ';')
        {
            // Stops at the newline, which the next turn skips as white space. A ';' within quotes
            // does not get here, as quoted text is taken whole below.
            while (m_uCursor < m_uSize && m_pData[m_uCursor] != '\n')
                ++m_uCursor;
        }
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++m_uCursor;
        else
            break;
    }
    m_uTokenStart = m_uCursor;
    m_strToken.clear();
    if (m_uCursor >= m_uSize)
        return EToken::End;
    const char c = m_pData[m_uCursor++];
    switch (c)
    {
    case ',':
        return EToken::Comma;
    case '{':
        return EToken::Open;
    case '}':
        return EToken::Close;
    case '"':
    {
        const std::size_t uStart = m_uCursor;
        while (m_uCursor < m_uSize && m_pData[m_uCursor] != '"')
            ++m_uCursor;
        if (m_uCursor >= m_uSize)
        {
            m_strToken = "\"";
            return EToken::Word;
        }
        // Entities are decoded after the closing quote is found, so a "&quot;" cannot end the text
        // early.
        m_strToken = AsciiUnescape(std::string(m_pData + uStart, m_uCursor - uStart));
        ++m_uCursor;
        return EToken::String;
    }
    case '*':
    {
        const std::size_t uStart = m_uCursor;
        while (m_uCursor < m_uSize && !AsciiIsDelimiter(m_pData[m_uCursor]))
            ++m_uCursor;
        m_strToken.assign(m_pData + uStart, m_uCursor - uStart);
        return EToken::Count;
    }
    default:
        break;
    }
    // One step back, since the first character was consumed before the switch.
    const std::size_t uStart = m_uCursor - 1;
    while (m_uCursor < m_uSize && !AsciiIsDelimiter(m_pData[m_uCursor]))
        ++m_uCursor;
    m_strToken.assign(m_pData + uStart, m_uCursor - uStart);
    // Only a colon directly after the word makes it a key, and it is consumed here: "Version:
    // 7400" gives the key "Version", then the number "7400".
    if (m_uCursor < m_uSize && m_pData[m_uCursor] == ':')
    {
        ++m_uCursor;
        return EToken::Key;
    }
    if (m_uCursor == uStart)
    {
        // A lone ':' or similar: a word of its own so the parser can refuse it.
        m_strToken.assign(1, c);
        ++m_uCursor;
        return EToken::Word;
    }
    // The first character alone decides: "-x" counts as a number, which NumberValue then refuses,
    // while a bare T is a word.
    const bool bNumber = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    return bNumber ? EToken::Number : EToken::Word;
}

bool CFbxAsciiReader::NumberValue(SFbxValue& value)
{
    const char* pBegin = m_strToken.data();
    const char* pEnd = pBegin + m_strToken.size();
    // std::from_chars takes a leading minus but no plus.
    if (*pBegin == '+')
        ++pBegin;
    // The spelling picks the type, not the value: "5" becomes L, "5.0" and "5e0" become D.
    const bool bReal = m_strToken.find_first_of(".eE#") != std::string::npos;
    if (!bReal)
    {
        std::int64_t n = 0;
        const auto result = std::from_chars(pBegin, pEnd, n);
        // Refuses an integer outside 64 bits as well as characters left over after the digits.
        if (result.ec != std::errc() || result.ptr != pEnd)
            return Fail("bad number");
        value.m_cType = 'L';
        value.m_nInt = n;
        return true;
    }
    double d = 0.0;
    const auto result = std::from_chars(pBegin, pEnd, d);
    if (result.ec != std::errc() || result.ptr == pBegin)
        return Fail("bad number");
    if (result.ptr != pEnd)
    {
        // Some writers print infinities and undefined values as "1.#INF" and "-1.#IND".
        const std::string strRest(result.ptr, pEnd);
        // For "-1.#INF" from_chars stops at '#' with -1.0, which lends its sign to the infinity.
        // Only the start of the rest is compared, so digits after it do no harm.
        if (strRest.rfind("#INF", 0) == 0)
            d = std::copysign(std::numeric_limits<double>::infinity(), d);
        else if (strRest.rfind("#IND", 0) == 0 || strRest.rfind("#QNAN", 0) == 0 || strRest.rfind("#NAN", 0) == 0)
            d = std::numeric_limits<double>::quiet_NaN();
        else
            return Fail("bad number");
    }
    value.m_cType = 'D';
    value.m_dFloat = d;
    return true;
}

bool CFbxAsciiReader::ReadArray(SFbxRecord& record, std::int64_t nCount)
{
    // "{ a: v, v, ... }"; the elements are counted as they come, the stated count only checked.
    if (Next() != EToken::Key || m_strToken != "a")
        return Fail("array without its elements");
    SFbxValue array;
    std::vector<double> adValues;
    bool bReal = false;
    EToken eToken = Peek();
    while (eToken == EToken::Number)
    {
        Next();
        SFbxValue element;
        if (!NumberValue(element) || !Allocate(16))
            return false;
        bReal = bReal || element.m_cType == 'D';
        // Both forms are kept, hence the 16 bytes charged per element, because a later element may
        // still turn the array real. Until then m_anInts holds integers beyond 2^53 exactly, which
        // a double could not.
        adValues.push_back(element.m_cType == 'D' ? element.m_dFloat : double(element.m_nInt));
        array.m_anInts.push_back(element.m_nInt);
        if (Peek() != EToken::Comma)
            break;
        Next();
        // A comma before the '}' is accepted: the loop sees Close here and ends.
        eToken = Peek();
    }
    if (Next() != EToken::Close)
        return Fail("array not closed");
    if (std::int64_t(adValues.size()) != nCount)
        return Fail("array with another number of elements than stated");
    // One real element makes the whole array real: "1, 2.5" is stored as 1.0 and 2.5. An empty
    // array, stated as "*0", becomes 'l'.
    if (bReal)
    {
        array.m_cType = 'd';
        array.m_adFloats = std::move(adValues);
        array.m_anInts.clear();
    }
    else
        array.m_cType = 'l';
    record.m_aValues.push_back(std::move(array));
    return true;
}

bool CFbxAsciiReader::ReadList(SFbxRecord& parent, int nDepth, bool bTop)
{
    if (nDepth > knFbxAsciiMaxDepth)
        return Fail("records nested too deeply");
    while (true)
    {
        const EToken eToken = Next();
        // The end of the text may close only the top list, and a '}' only a nested one.
        if (eToken == EToken::End)
            return bTop ? true : Fail("record list without its end");
        if (eToken == EToken::Close)
            return bTop ? Fail("unexpected '}'") : true;
        if (eToken != EToken::Key)
            return Fail("record name expected");
        if (!Allocate(sizeof(SFbxRecord)))
            return false;
        SFbxRecord record;
        // Copied before the Peek below overwrites the token text.
        record.m_strName = m_strToken;
        // -1 means that no count was seen; 0 cannot serve, being the count of an empty array.
        std::int64_t nArrayCount = -1;
        EToken eValue = Peek();
        while (eValue == EToken::Number || eValue == EToken::String || eValue == EToken::Word ||
               eValue == EToken::Count)
        {
            Next();
            if (!Allocate(sizeof(SFbxValue)))
                return false;
            if (eValue == EToken::Count)
            {
                const char* pEnd = m_strToken.data() + m_strToken.size();
                const auto result = std::from_chars(m_strToken.data(), pEnd, nArrayCount);
                // A count has to come before any value of its record, and is not stored as a value
                // itself.
                if (result.ec != std::errc() || result.ptr != pEnd || nArrayCount < 0 || !record.m_aValues.empty())
                    return Fail("bad array count");
            }
            else
            {
                SFbxValue value;
                if (eValue == EToken::Number)
                {
                    if (!NumberValue(value))
                        return false;
                }
                else
                {
                    value.m_cType = 'S';
                    value.m_strBytes = m_strToken;
                }
                record.m_aValues.push_back(std::move(value));
            }
            // Values continue only after a comma, so a list may run over several lines. Without
            // one, the next token opens this record's block or belongs to the list around it.
            if (Peek() != EToken::Comma)
                break;
            Next();
            eValue = Peek();
        }
        if (Peek() == EToken::Open)
        {
            Next();
            // The count decides how the block is read: as array elements if there was one, else as
            // child records.
            if (nArrayCount >= 0)
            {
                if (!ReadArray(record, nArrayCount))
                    return false;
            }
            else if (!ReadList(record, nDepth + 1, false))
                return false;
        }
        else if (nArrayCount >= 0)
            return Fail("array without its elements");
        parent.m_aChildren.push_back(std::move(record));
    }
}
