#pragma once

#include <cstdio>
#include <vector>

// Reads a line-oriented text file (mesh and icon files, OBJ) line by line and word by word. Words
// are separated by commas, tabs and line ends, and by blanks when asked; each word can be classed
// as a string, integer, real number or colour.
class ZelTextScanner
{
public:
    // Sizes of the file blocks read at once and of the longest word.
    static constexpr int kBlockSize = 4096;
    static constexpr int kMaxWordSize = 1024;

    ZelTextScanner();
    virtual ~ZelTextScanner();
    ZelTextScanner(const ZelTextScanner&) = delete;
    ZelTextScanner& operator=(const ZelTextScanner&) = delete;

    // pPath is UTF-8. Closes a file that is open; the options stay.
    bool Open(const char* pPath);
    // False when no file was open or closing failed.
    bool Close();

    void SetQuotedStrings(bool bQuoted) { m_bQuotedStrings = bQuoted; }
    void SetNumbersAsReal(bool bReal) { m_bNumbersAsReal = bReal; }
    void SetSpaceSeparates(bool bSeparates) { m_bSpaceSeparates = bSeparates; }

    // The next line with its line feed, valid until the next read; null at the end of the file.
    const char* ReadLine();
    // The next word of the line (valid until the next call), or null when the line has none left
    // and bReadNextLine is off or the file has ended. nType is the property type code: string,
    // colour, integer or real when bClassify is on, else string.
    const char* NextToken(int& nType, bool bReadNextLine, bool bClassify);
    const char* NextWord(bool bReadNextLine);
    // Moves over separators, and over at most one comma when bComma is on.
    void SkipBlanks(bool bComma);

private:
    bool IsSeparator(char ch) const;
    const char* TakeQuotedWord(int& nType);
    const char* TakeWord(int& nType, bool bClassify);
    int Classify() const;

    FILE* m_pFile = nullptr;

    char m_acBlock[kBlockSize];
    int m_nBlockBytes = -1;
    int m_nBlockPos = 0;

    std::vector<char> m_acLine;
    const char* m_pCursor = nullptr; // null before the first line
    // The empty first field of a line that begins with a comma is still to be handed out.
    bool m_bLeadingFieldPending = false;
    int m_nLine = -1;

    char m_acToken[kMaxWordSize + 1];

    bool m_bNumbersAsReal = false;
    bool m_bCommaSeparates = true;
    bool m_bSpaceSeparates = false;
    bool m_bQuotedStrings = false;
};
