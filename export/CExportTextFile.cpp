/*
 * Text gathers in a buffer and reaches a QSaveFile in large blocks, and the first write error
 * stops all later writes. A successful Open comes first; then the Write calls fill m_strBuffer,
 * Flush passes it to WriteToFile, and Commit or Discard ends the file. Texts that bypass the
 * buffer flush it first, so bytes reach the file in call order. The write-back thread works on the
 * file's own handle, so it is stopped before the file is committed or released.
 */
#include "export/CExportTextFile.h"

#include "export/CWriteBackThread.h"

#include "framework/FloatText.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"

#include <QSaveFile>
#include <QString>

#include <charconv>

CExportTextFile::CExportTextFile() = default;

CExportTextFile::~CExportTextFile()
{
    Discard();
}

bool CExportTextFile::Open(const std::string& strPath)
{
    Discard();
    m_strPath = strPath;
    m_strWriteError.clear();
    m_nWritten = m_nWrittenBack = 0;
    auto pFile = std::make_unique<QSaveFile>(QString::fromStdString(strPath));
    // Unbuffered: the text is buffered here, and every write reports what reached the file.
    if (!pFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strPath.c_str(),
                                qPrintable(pFile->errorString()));
        return false;
    }
    // Only a file that opened is kept, so after a failure IsOpen stays false and WriteToFile drops
    // what is written.
    m_pFile = std::move(pFile);
    m_strBuffer.clear();
    // Write flushes after the append that reaches kuFlushSize, so the buffer can pass that size;
    // the extra bytes take a small overshoot without a reallocation.
    m_strBuffer.reserve(kuFlushSize + 4096);
    return true;
}

void CExportTextFile::Flush()
{
    if (!m_strBuffer.empty())
        WriteToFile(m_strBuffer.data(), m_strBuffer.size());
    // Cleared after a failed write as well, so the buffer does not grow while an exporter carries
    // on.
    m_strBuffer.clear();
}

void CExportTextFile::WriteLarge(const char* pText, std::size_t uLength)
{
    Flush();
    WriteToFile(pText, uLength);
}

void CExportTextFile::WriteTogether(std::span<const std::string_view> aTexts)
{
    Flush();
    WriteToFile(aTexts);
}

void CExportTextFile::WriteToFile(const char* pText, std::size_t uLength)
{
    const std::string_view text(pText, uLength);
    WriteToFile(std::span(&text, 1));
}

void CExportTextFile::WriteToFile(std::span<const std::string_view> aTexts)
{
    // After a failed write nothing more is written: the file is never committed.
    if (m_pFile == nullptr || !m_strWriteError.empty())
        return;
    if (!ZelWriteAll(*m_pFile, aTexts))
    {
        m_strWriteError = m_pFile->errorString().toStdString();
        return;
    }
    for (const std::string_view text : aTexts)
        m_nWritten += std::int64_t(text.size());
    // A large file's sync at commit would otherwise wait for all of it at once.
    if (m_nWritten - m_nWrittenBack >= knWriteBackStep)
    {
        if (m_pWriteBack == nullptr)
            m_pWriteBack = std::make_unique<CWriteBackThread>(m_pFile->handle());
        m_pWriteBack->SendBefore(m_nWritten);
        // The next step counts from here: with writes of 3 MiB each, the first request goes out at
        // 9 MiB and the second at 18 MiB.
        m_nWrittenBack = m_nWritten;
    }
}

void CExportTextFile::Finish()
{
    if (!m_pFile)
        return;
    Flush();
    StopWriteBack();
    if (m_strWriteError.empty())
        ZelSyncWrittenData(*m_pFile, m_strWriteError);
}

bool CExportTextFile::Commit()
{
    if (!m_pFile)
        return false;
    Flush();
    StopWriteBack();
    // The member is empty from here on whatever the commit returns, so a second Commit returns
    // false.
    const std::unique_ptr<QSaveFile> pFile = std::move(m_pFile);
    return ZelCommitSaveFile(*pFile, m_strPath, m_strWriteError);
}

void CExportTextFile::StopWriteBack()
{
    if (m_pWriteBack != nullptr)
        m_pWriteBack->Stop();
    m_pWriteBack.reset();
}

void CExportTextFile::Discard()
{
    StopWriteBack();
    if (m_pFile)
        m_pFile->cancelWriting();
    m_pFile.reset();
    m_strBuffer.clear();
}

void CExportTextFile::WriteFloat(float fValue)
{
    char acText[32];
    Write(acText, std::size_t(WriteFloatG6(acText, fValue) - acText));
}

void CExportTextFile::WriteInt(std::int64_t nValue)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char acText[24];
    const std::to_chars_result result = std::to_chars(acText, acText + sizeof(acText), nValue);
    Write(acText, std::size_t(result.ptr - acText));
}
