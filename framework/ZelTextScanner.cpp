/*
 * Reads a text file in blocks, gathers one line at a time in a growing buffer and cuts words from
 * that line through a cursor. ReadLine fills the line and puts the cursor at its start; NextToken
 * moves the cursor on and copies the word into a single token buffer that the next word
 * overwrites. Open comes first, then ReadLine, or NextToken with leave to read a line itself. The
 * options are looked at while a word is cut, so they may change between two words.
 */
#include "framework/ZelTextScanner.h"

#include "framework/TextCharacters.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"

#include <cstring>

namespace
{

constexpr size_t kInitialLineSize = 1024;

bool IsHexDigit(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool IsLetter(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

} // namespace

ZelTextScanner::ZelTextScanner()
    : m_acLine(kInitialLineSize, '\0')
{
    m_acToken[0] = '\0';
}

ZelTextScanner::~ZelTextScanner()
{
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
}

bool ZelTextScanner::Open(const char* pPath)
{
    // The line buffer starts at this size and never shrinks, so clearing this many bytes stays
    // inside it.
    std::memset(m_acLine.data(), 0, kInitialLineSize);
    if (pPath == nullptr || pPath[0] == '\0')
        return false;
    if (m_pFile != nullptr)
    {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    // Reset before opening, so that a failed open leaves nothing of the old file to scan.
    m_nBlockBytes = 0;
    m_nBlockPos = 0;
    m_pCursor = nullptr;
    m_bLeadingFieldPending = false;
    // File names are bytes here, so the UTF-8 path opens as it is.
    m_pFile = std::fopen(pPath, "r");
    if (m_pFile == nullptr)
        return false;
    // ReadLine counts up before its words are taken, so warnings name the first line as 1.
    m_nLine = 0;
    return true;
}

bool ZelTextScanner::Close()
{
    if (m_pFile == nullptr)
        return false;
    // The line and its cursor stay as they are, so words left on the last line can still be taken
    // after closing.
    const int nResult = std::fclose(m_pFile);
    m_pFile = nullptr;
    return nResult == 0;
}

const char* ZelTextScanner::ReadLine()
{
    if (m_pFile == nullptr)
        return nullptr;

    size_t nLength = 0;
    for (;;)
    {
        if (m_nBlockPos >= m_nBlockBytes)
        {
            const size_t nRead = std::fread(m_acBlock, 1, sizeof(m_acBlock), m_pFile);
            // The end of the file ends the line as well: a last line without a line feed is still
            // returned, and the next call finds nothing and returns null.
            if (nRead == 0)
                break;
            // Lines of files written with CR LF read alike whatever the platform's text mode does.
            for (size_t i = 0; i < nRead; ++i)
            {
                if (m_acBlock[i] == '\r')
                    m_acBlock[i] = ' ';
            }
            m_nBlockBytes = int(nRead);
            m_nBlockPos = 0;
        }

        const char ch = m_acBlock[m_nBlockPos++];
        // Keeps room for this character and the closing zero. With 1024 bytes the buffer doubles
        // at nLength 1023, where the character would still fit but the zero would land at index
        // 1024.
        if (nLength + 2 > m_acLine.size())
            m_acLine.resize(2 * m_acLine.size());
        m_acLine[nLength++] = ch;
        if (ch == '\0' || ch == '\n')
            break;
    }

    if (nLength == 0)
        return nullptr;
    m_acLine[nLength] = '\0';
    ++m_nLine;
    // Set only after the line is complete, because a resize in the loop can move the buffer.
    m_pCursor = m_acLine.data();
    m_bLeadingFieldPending = true;
    return m_acLine.data();
}

bool ZelTextScanner::IsSeparator(char ch) const
{
    // The closing zero counts as a separator, which is what stops TakeWord at the end of the line.
    return ch == '\t' || ch == '\n' || ch == '\r' || ch == '\0' || (ch == ' ' && m_bSpaceSeparates) ||
           (ch == ',' && m_bCommaSeparates);
}

void ZelTextScanner::SkipBlanks(bool bComma)
{
    if (m_pCursor == nullptr)
        return;
    // One comma is the border between two fields, so a second one must stay. In "a,,b" the call
    // after "a" passes the first comma, stops at the second and yields an empty word, and the call
    // after that yields "b".
    bool bCommaLeft = bComma && m_bCommaSeparates;
    for (;;)
    {
        const char ch = *m_pCursor;
        if (ch == '\t' || ch == '\n' || ch == '\r' || (ch == ' ' && m_bSpaceSeparates))
            ++m_pCursor;
        else if (ch == ',' && bCommaLeft)
        {
            bCommaLeft = false;
            ++m_pCursor;
        }
        else
            break;
    }
}

const char* ZelTextScanner::NextToken(int& nType, bool bReadNextLine, bool bClassify)
{
    if (m_pCursor == nullptr || *m_pCursor == '\0')
    {
        // The inner call may not read again, so one call reads at most one line.
        if (bReadNextLine && ReadLine() != nullptr)
            return NextToken(nType, false, true);
        return nullptr;
    }

    // A line that begins with a comma begins with an empty field. The comma stays under the cursor
    // as that field's separator, so that ",,x" still has three fields.
    if (m_bLeadingFieldPending)
    {
        m_bLeadingFieldPending = false;
        if (m_pCursor == m_acLine.data() && *m_pCursor == ',' && m_bCommaSeparates)
        {
            m_acToken[0] = '\0';
            nType = PT_STRING;
            return m_acToken;
        }
    }

    SkipBlanks(true);
    // Reached when a comma or blanks were all that was left. "a," gives "a", then this empty word,
    // then null; an empty line gives one empty word.
    if (*m_pCursor == '\0')
    {
        m_acToken[0] = '\0';
        nType = PT_STRING;
        return m_acToken;
    }

    const char* pToken = (m_bQuotedStrings && *m_pCursor == '"') ? TakeQuotedWord(nType) : TakeWord(nType, bClassify);
    // Takes the blanks after the word but leaves a comma. After the last word the cursor thus
    // rests on the closing zero, and the next call sees a finished line instead of an extra empty
    // word.
    SkipBlanks(false);
    return pToken;
}

const char* ZelTextScanner::NextWord(bool bReadNextLine)
{
    int nType = PT_STRING;
    return NextToken(nType, bReadNextLine, false);
}

const char* ZelTextScanner::TakeQuotedWord(int& nType)
{
    ++m_pCursor;
    int nLength = 0;
    while (nLength < kMaxWordSize)
    {
        const char ch = *m_pCursor;
        // Commas, tabs and spaces are plain text between quotes, and a quote cannot be escaped.
        if (ch == '"' || ch == '\0' || ch == '\n' || ch == '\r')
            break;
        m_acToken[nLength++] = ch;
        ++m_pCursor;
    }
    m_acToken[nLength] = '\0';
    if (nLength == kMaxWordSize)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> Max word size of %d reached\n", kMaxWordSize);

    const char chEnd = *m_pCursor;
    if (chEnd == '"')
        ++m_pCursor;
    else if (chEnd == '\0' || chEnd == '\n' || chEnd == '\r')
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> string \"%s\" on line %d missing closing double quotes\n",
                                m_acToken, m_nLine);
    // A word cut at the size limit leaves the rest under the cursor.
    nType = PT_STRING;
    return m_acToken;
}

const char* ZelTextScanner::TakeWord(int& nType, bool bClassify)
{
    int nLength = 0;
    // Starting on a separator gives an empty word. A word cut at the size limit continues as the
    // next word, since the cursor is not on a separator then.
    while (nLength < kMaxWordSize && !IsSeparator(*m_pCursor))
        m_acToken[nLength++] = *m_pCursor++;
    m_acToken[nLength] = '\0';
    if (nLength == kMaxWordSize)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> Max word size of %d reached\n", kMaxWordSize);
    nType = bClassify ? Classify() : int(PT_STRING);
    return m_acToken;
}

int ZelTextScanner::Classify() const
{
    const char* pToken = m_acToken;
    const size_t nLength = std::strlen(pToken);
    if (nLength == 0)
        return PT_STRING;

    // A colour is '#' with six or eight hexadecimal digits, such as "#12AB3F".
    if ((nLength == 7 || nLength == 9) && pToken[0] == '#')
    {
        bool bHex = true;
        for (size_t i = 1; i < nLength && bHex; ++i)
            bHex = IsHexDigit(pToken[i]);
        if (bHex)
            return PT_COLOR;
    }
    if (IsLetter(pToken[0]))
        return PT_STRING;
    if (m_bNumbersAsReal)
        return PT_REAL;

    // Whether the text is a valid number is left to whoever converts it.
    const size_t nFirstDigit = pToken[0] == '-' ? 1 : 0;
    if (nFirstDigit == nLength)
        return PT_REAL;
    for (size_t i = nFirstDigit; i < nLength; ++i)
    {
        if (!IsAsciiDigit(pToken[i]))
            return PT_REAL;
    }
    return PT_INTEGER;
}
