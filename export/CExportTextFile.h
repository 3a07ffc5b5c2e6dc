#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class CWriteBackThread;
class QSaveFile;

// A text file an exporter writes through a large buffer. It is written under a temporary name and
// takes the target's name only at Commit, so a failed or cancelled export never leaves half a file
// in place of an earlier one. Numbers are formatted without locale or stream state.
class CExportTextFile
{
public:
    CExportTextFile();
    CExportTextFile(const CExportTextFile&) = delete;
    CExportTextFile& operator=(const CExportTextFile&) = delete;
    // Discards a file that was not committed.
    ~CExportTextFile();

    // Reports and returns false when the file cannot be created.
    bool Open(const std::string& strPath);
    bool IsOpen() const { return m_pFile != nullptr; }
    // Writes what is buffered and waits until the file is on the disk, so that Commit has only its
    // name to change; a failure is kept for Commit to report.
    void Finish();
    // Puts the file in place; reports and returns false when any part could not be written.
    bool Commit();
    void Discard();

    void Write(const char* pText, std::size_t uLength)
    {
        if (uLength >= kuDirectSize)
        {
            WriteLarge(pText, uLength);
            return;
        }
        m_strBuffer.append(pText, uLength);
        if (m_strBuffer.size() >= kuFlushSize)
            Flush();
    }
    void Write(const std::string& strText) { Write(strText.data(), strText.size()); }
    // Large texts one after the other, handed to the system together.
    void WriteTogether(std::span<const std::string_view> aTexts);
    template <std::size_t N> void WriteLiteral(const char (&acText)[N]) { Write(acText, N - 1); }
    // printf's "%g": six significant digits.
    void WriteFloat(float fValue);
    void WriteInt(std::int64_t nValue);

private:
    static constexpr std::size_t kuFlushSize = std::size_t(1) << 20;
    // From this length on a text costs more to copy into the buffer than its own write call: the
    // blocks of formatted lines that exporters hand over go to the file as they are.
    static constexpr std::size_t kuDirectSize = std::size_t(32) << 10;
    // Written bytes are sent on to the disk in steps of this size while later text is formatted, by
    // a thread of the file's own.
    static constexpr std::int64_t knWriteBackStep = std::int64_t(8) << 20;
    void Flush();
    // A large text goes to the file without a copy into the buffer.
    void WriteLarge(const char* pText, std::size_t uLength);
    void WriteToFile(const char* pText, std::size_t uLength);
    void WriteToFile(std::span<const std::string_view> aTexts);
    // Waits for the write-back asked for so far; the file stays open.
    void StopWriteBack();

    std::unique_ptr<QSaveFile> m_pFile;
    // Made with the first write-back, for a file large enough to need one.
    std::unique_ptr<CWriteBackThread> m_pWriteBack;
    std::string m_strBuffer;
    std::string m_strPath;
    // Why the first failed write stopped; empty while every write was whole.
    std::string m_strWriteError;
    std::int64_t m_nWritten = 0;
    // Bytes before this offset are on their way to the disk.
    std::int64_t m_nWrittenBack = 0;
};
