#include "export/CExportTextFile.h"

#include "framework/FloatText.h"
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
    auto pFile = std::make_unique<QSaveFile>(QString::fromStdString(strPath));
    if (!pFile->open(QIODevice::WriteOnly))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strPath.c_str(),
                                qPrintable(pFile->errorString()));
        return false;
    }
    m_pFile = std::move(pFile);
    m_strBuffer.clear();
    m_strBuffer.reserve(kuFlushSize + 4096);
    return true;
}

void CExportTextFile::Flush()
{
    if (m_pFile && !m_strBuffer.empty())
        m_pFile->write(m_strBuffer.data(), qint64(m_strBuffer.size()));
    m_strBuffer.clear();
}

void CExportTextFile::WriteLarge(const char* pText, std::size_t uLength)
{
    Flush();
    if (m_pFile)
        m_pFile->write(pText, qint64(uLength));
}

bool CExportTextFile::Commit()
{
    if (!m_pFile)
        return false;
    Flush();
    const std::unique_ptr<QSaveFile> pFile = std::move(m_pFile);
    // A failed write is remembered by the file and makes the commit fail.
    if (!pFile->commit())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", m_strPath.c_str(),
                                qPrintable(pFile->errorString()));
        return false;
    }
    return true;
}

void CExportTextFile::Discard()
{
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
    char acText[24];
    const std::to_chars_result result = std::to_chars(acText, acText + sizeof(acText), nValue);
    Write(acText, std::size_t(result.ptr - acText));
}
