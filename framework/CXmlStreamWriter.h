#pragma once

#include <deque>
#include <memory>
#include <span>
#include <string>

class QSaveFile;

// Writes an XML file element by element with no document in memory, in the layout the files read
// by other programs share: UTF-8 byte-order mark, tab indentation by depth, CR LF line ends.
// The file replaces an existing one only when Close has written all of it.
class CXmlStreamWriter
{
public:
    CXmlStreamWriter();
    CXmlStreamWriter(const CXmlStreamWriter&) = delete;
    CXmlStreamWriter& operator=(const CXmlStreamWriter&) = delete;
    // Closes the file as Close does.
    ~CXmlStreamWriter();

    // Closes what is open, then starts the file at the UTF-8 path with the byte-order mark, the
    // declaration unless suppressed, and the comment when not empty. False when it cannot be created.
    bool Open(const char* pPath, const char* pComment, bool bSuppressDeclaration);
    // Ends every open element, innermost first, and puts the file in place. False when nothing was
    // open, or (reported) when any part could not be written; the previous file then stays as it was.
    bool Close();
    // Drops what was written: the file at the path stays as it was before Open.
    void Discard();
    bool IsOpen() const;

    void BeginElement(const char* pName);
    void BeginElement(const std::string& strName);
    // Belong right after BeginElement, before any content.
    void WriteAttribute(const char* pName, const char* pValue);
    void WriteAttribute(const char* pName, const std::string& strValue);
    void WriteAttributeInt(const char* pName, int nValue);
    // Six significant digits, as printf's "%g".
    void WriteAttributeFloat(const char* pName, float fValue);
    void WriteText(const char* pText);
    void WriteText(const std::string& strText);
    // One line: the element with its text.
    void WriteElement(const char* pName, const char* pText);
    void WriteElement(const std::string& strName, const std::string& strText);
    // The same line with the texts written one after another as its one text.
    void WriteElement(const char* pName, std::span<const char* const> apTexts);
    void EndElement();

private:
    void Write(const char* pData, size_t nLength);
    void Write(const std::string& strText) { Write(strText.data(), strText.size()); }
    void WriteEscaped(const char* pText);
    void WriteLineEnd();
    void WriteTabs(size_t nCount);

    std::unique_ptr<QSaveFile> m_pFile;
    bool m_bStartTagOpen = false;
    bool m_bIndentEndTag = false;
    std::deque<std::string> m_astrOpenElements;
    std::string m_strPath; // for the message when the file cannot be written
    // Text not yet written to the file, and why the first failed write stopped.
    std::string m_strBuffer;
    std::string m_strWriteError;
    void FlushBuffer();
};
