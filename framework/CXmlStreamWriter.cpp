/*
 * Builds XML text in a memory buffer that is passed to a QSaveFile whenever it reaches 64 KiB, and
 * commits the file in Close. A stack of open element names gives the indentation and the end tags.
 * BeginElement leaves its start tag unfinished, so attributes can still be added; the next child,
 * text or EndElement decides how the tag ends. The first write error is remembered and handed to
 * the commit, so callers need to check only the result of Close.
 */
#include "framework/CXmlStreamWriter.h"

#include "framework/FloatText.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace
{

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

} // namespace

CXmlStreamWriter::CXmlStreamWriter() = default;

CXmlStreamWriter::~CXmlStreamWriter()
{
    Close();
}

bool CXmlStreamWriter::Open(const char* pPath, const char* pComment, bool bSuppressDeclaration)
{
    // Runs before the path is checked, so even a call with a null path finishes and commits the
    // file that was open.
    Close();
    if (pPath == nullptr)
        return false;
    m_strPath = pPath;
    // Written beside the target and renamed over it at Close, so an interrupted export never
    // leaves a half file in place of the previous one.
    m_strBuffer.clear();
    m_strWriteError.clear();
    auto pFile = std::make_unique<QSaveFile>(QString::fromUtf8(pPath));
    // Unbuffered: the text is buffered here, and every write reports what reached the file.
    if (!pFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", pPath,
                                qPrintable(pFile->errorString()));
        return false;
    }
    m_pFile = std::move(pFile);
    Write(kByteOrderMark, 3);
    if (!bSuppressDeclaration)
    {
        Write(kDeclaration, sizeof(kDeclaration) - 1);
        WriteLineEnd();
    }
    if (pComment != nullptr && *pComment != 0)
    {
        Write("<!-- ", 5);
        WriteEscaped(pComment);
        Write(" -->", 4);
        WriteLineEnd();
    }
    return true;
}

bool CXmlStreamWriter::Close()
{
    if (!m_pFile)
        return false;
    // Must run while m_pFile is still set: EndElement returns early without a file and would pop
    // nothing, so this loop would never end. FlushBuffer needs the file as well.
    while (!m_astrOpenElements.empty())
        EndElement();
    FlushBuffer();
    // Moving the file out makes IsOpen false and destroys the QSaveFile on return, whether or not
    // the commit succeeds.
    const std::unique_ptr<QSaveFile> pFile = std::move(m_pFile);
    m_bStartTagOpen = false;
    m_bIndentEndTag = false;
    return ZelCommitSaveFile(*pFile, m_strPath, m_strWriteError);
}

void CXmlStreamWriter::Discard()
{
    if (!m_pFile)
        return;
    m_pFile->cancelWriting();
    m_pFile.reset();
    m_strBuffer.clear();
    m_astrOpenElements.clear();
    m_bStartTagOpen = false;
    m_bIndentEndTag = false;
}

bool CXmlStreamWriter::IsOpen() const
{
    return m_pFile != nullptr;
}

void CXmlStreamWriter::BeginElement(const char* pName)
{
    if (!m_pFile || pName == nullptr)
        return;
    // The parent's start tag is still unfinished when this is its first child; finish it and put
    // the child on a new line.
    if (m_bStartTagOpen)
    {
        Write(">", 1);
        WriteLineEnd();
    }
    // The depth is taken before the push, so the root gets no tab and its children get one.
    WriteTabs(m_astrOpenElements.size());
    Write("<", 1);
    Write(pName, std::strlen(pName));
    m_astrOpenElements.emplace_back(pName);
    m_bStartTagOpen = true;
    m_bIndentEndTag = false;
}

void CXmlStreamWriter::BeginElement(const std::string& strName)
{
    BeginElement(strName.c_str());
}

void CXmlStreamWriter::WriteAttribute(const char* pName, const char* pValue)
{
    if (!m_pFile || pName == nullptr)
        return;
    Write(" ", 1);
    Write(pName, std::strlen(pName));
    Write("=\"", 2);
    WriteEscaped(pValue);
    Write("\"", 1);
}

void CXmlStreamWriter::WriteAttribute(const char* pName, const std::string& strValue)
{
    WriteAttribute(pName, strValue.c_str());
}

void CXmlStreamWriter::WriteAttributeInt(const char* pName, int nValue)
{
    // The longest int, -2147483648, takes 11 characters, which leaves room for the terminator that
    // to_chars does not write.
    char achText[16];
    const std::to_chars_result result = std::to_chars(achText, achText + sizeof(achText), nValue);
    *result.ptr = 0;
    WriteAttribute(pName, achText);
}

void CXmlStreamWriter::WriteAttributeFloat(const char* pName, float fValue)
{
    // Formatted as printf does in the "C" locale, whatever locale Qt has set.
    char achText[32];
    *WriteFloatG6(achText, fValue) = 0;
    WriteAttribute(pName, achText);
}

void CXmlStreamWriter::WriteText(const char* pText)
{
    if (!m_pFile)
        return;
    // No line end here: the text has to follow the start tag directly, or the break would become
    // part of the content.
    if (m_bStartTagOpen)
    {
        Write(">", 1);
        m_bStartTagOpen = false;
    }
    WriteEscaped(pText);
}

void CXmlStreamWriter::WriteText(const std::string& strText)
{
    WriteText(strText.c_str());
}

void CXmlStreamWriter::WriteElement(const char* pName, const char* pText)
{
    const char* const apTexts[] = {pText};
    WriteElement(pName, apTexts);
}

void CXmlStreamWriter::WriteElement(const std::string& strName, const std::string& strText)
{
    WriteElement(strName.c_str(), strText.c_str());
}

void CXmlStreamWriter::WriteElement(const char* pName, std::span<const char* const> apTexts)
{
    if (!m_pFile || pName == nullptr)
        return;
    BeginElement(pName);
    // Closed even for an empty text, so the element reads <name></name>.
    Write(">", 1);
    m_bStartTagOpen = false;
    for (const char* pText : apTexts)
        WriteEscaped(pText);
    EndElement();
}

void CXmlStreamWriter::EndElement()
{
    if (!m_pFile || m_astrOpenElements.empty())
        return;
    // A start tag still unfinished means the element got no content, so it is closed in place as
    // <name />.
    if (m_bStartTagOpen)
    {
        Write(" />", 3);
    }
    else
    {
        const size_t nDepth = m_astrOpenElements.size();
        // The flag is set once a child element has ended inside this one, so the end tag stands on
        // its own line. At depth 3 it gets two tabs; the root, at depth 1, gets none. After text
        // alone the flag is false and the end tag follows the text directly.
        if (m_bIndentEndTag && nDepth >= 2)
            WriteTabs(nDepth - 1);
        Write("</", 2);
        Write(m_astrOpenElements.back());
        Write(">", 1);
    }
    WriteLineEnd();
    m_astrOpenElements.pop_back();
    m_bStartTagOpen = false;
    m_bIndentEndTag = true;
}

void CXmlStreamWriter::Write(const char* pData, size_t nLength)
{
    m_strBuffer.append(pData, nLength);
    if (m_strBuffer.size() >= (std::size_t(1) << 16))
        FlushBuffer();
}

void CXmlStreamWriter::FlushBuffer()
{
    // After a failed write nothing more is written: the file is never committed.
    if (m_pFile != nullptr && m_strWriteError.empty() && !m_strBuffer.empty() &&
        !ZelWriteAll(*m_pFile, m_strBuffer.data(), std::int64_t(m_strBuffer.size())))
        m_strWriteError = m_pFile->errorString().toStdString();
    // Cleared after a failure too, so a long export to a full disk does not keep growing in
    // memory.
    m_strBuffer.clear();
}

void CXmlStreamWriter::WriteEscaped(const char* pText)
{
    if (pText == nullptr)
        return;
    for (const char* p = pText;;)
    {
        // Long number lists have no character to escape: skip to the next one at once.
        const size_t nRun = std::strcspn(p, "&<>'\"");
        Write(p, nRun);
        p += nRun;
        const char* pEntity = nullptr;
        switch (*p)
        {
        case '&': pEntity = "&amp;"; break;
        case '<': pEntity = "&lt;"; break;
        case '>': pEntity = "&gt;"; break;
        case '\'': pEntity = "&apos;"; break;
        case '"': pEntity = "&quot;"; break;
        // strcspn stops at an escapable character or at the terminator, so reaching this case
        // means the end of the text. For "a<b" the loop writes "a", "&lt;" and "b", then returns
        // here.
        default: return;
        }
        Write(pEntity, std::strlen(pEntity));
        ++p;
    }
}

void CXmlStreamWriter::WriteLineEnd()
{
    Write("\r\n", 2);
}

void CXmlStreamWriter::WriteTabs(size_t nCount)
{
    static const std::string strTabs(64, '\t');
    while (nCount > 0)
    {
        // Deep nesting is written in pieces of at most 64 tabs: a count of 100 becomes 64 and then
        // 36.
        const size_t nPiece = std::min(nCount, strTabs.size());
        Write(strTabs.data(), nPiece);
        nCount -= nPiece;
    }
}
