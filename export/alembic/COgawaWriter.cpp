/*
 * Appends length-prefixed data blocks and groups of references to a file through a memory buffer,
 * and returns each block's position for its parent to store. Children must therefore be written
 * before the group that refers to them. Open writes a header marked incomplete, and Commit fills
 * in the root and the completion mark. Any other ending goes through Discard, which leaves the
 * target path untouched.
 */
#include "export/alembic/COgawaWriter.h"

#include "export/alembic/CAbcError.h"
#include "framework/ZelFileReplace.h"

#include <QSaveFile>
#include <QString>

#include <cstring>

namespace
{
constexpr std::size_t kuBufferSize = std::size_t(1) << 20;
} // namespace

COgawaWriter::COgawaWriter() = default;

COgawaWriter::~COgawaWriter()
{
    Discard();
}

void COgawaWriter::Open(const std::string& strPath)
{
    Discard();
    auto pFile = std::make_unique<QSaveFile>(QString::fromStdString(strPath));
    // Unbuffered: the archive is buffered here, and every write reports what reached the file.
    if (!pFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw CAbcError("Could not create the archive [" + strPath + "]: " + pFile->errorString().toStdString());
    // Taken over only after a successful open, so a failed Open leaves the writer closed.
    m_pFile = std::move(pFile);
    m_strPath = strPath;
    m_aBuffer.clear();
    m_aBuffer.reserve(kuBufferSize);
    m_uSize = 0;
    // Not complete (byte 5 is 0) and no root until Commit.
    static constexpr unsigned char kaHeader[16] = {'O', 'g', 'a', 'w', 'a', 0x00, 0x00, 0x01};
    Append(kaHeader, sizeof(kaHeader));
}

void COgawaWriter::Append(const void* pData, std::size_t uSize)
{
    // From 256 KiB on, a block bypasses the buffer. The flush must come first, or earlier bytes
    // would land behind it in the file.
    if (uSize >= kuBufferSize / 4)
    {
        // Large payloads go to the file without a copy.
        Flush();
        if (!ZelWriteAll(*m_pFile, static_cast<const char*>(pData), std::int64_t(uSize)))
            throw CAbcError("Could not write the archive [" + m_strPath + "]: " + m_pFile->errorString().toStdString());
    }
    else
    {
        const auto* p = static_cast<const unsigned char*>(pData);
        m_aBuffer.insert(m_aBuffer.end(), p, p + uSize);
        if (m_aBuffer.size() >= kuBufferSize)
            Flush();
    }
    // Includes bytes still in the buffer, so it is the file position of the next block whether or
    // not a flush has happened.
    m_uSize += uSize;
}

void COgawaWriter::Flush()
{
    if (m_aBuffer.empty())
        return;
    if (!ZelWriteAll(*m_pFile, reinterpret_cast<const char*>(m_aBuffer.data()), std::int64_t(m_aBuffer.size())))
        throw CAbcError("Could not write the archive [" + m_strPath + "]: " + m_pFile->errorString().toStdString());
    m_aBuffer.clear();
}

std::uint64_t COgawaWriter::WriteData(const void* pFirst, std::size_t uFirst, const void* pSecond,
                                      std::size_t uSecond)
{
    const std::uint64_t uLength = std::uint64_t(uFirst) + uSecond;
    if (uLength == 0)
        return kuEmptyData;
    if (m_pFile == nullptr)
        throw CAbcError("The archive is not open");
    // The reference points at the length word, not at the payload, so it is taken before anything
    // is appended.
    const std::uint64_t uPosition = m_uSize;
    Append(&uLength, 8);
    if (uFirst > 0)
        Append(pFirst, uFirst);
    if (uSecond > 0)
        Append(pSecond, uSecond);
    // The top bit tells a data reference from a group reference. The first block after the 16-byte
    // header, if it is data, gets 0x8000000000000010.
    return uPosition | kuEmptyData;
}

std::uint64_t COgawaWriter::WriteGroup(const std::vector<std::uint64_t>& aChildren)
{
    if (aChildren.empty())
        return kuEmptyGroup;
    if (m_pFile == nullptr)
        throw CAbcError("The archive is not open");
    // A group is its child count followed by one 8-byte reference per child: three children take
    // 32 bytes.
    const std::uint64_t uPosition = m_uSize;
    const std::uint64_t uCount = aChildren.size();
    Append(&uCount, 8);
    Append(aChildren.data(), aChildren.size() * 8);
    return uPosition;
}

void COgawaWriter::Commit(std::uint64_t uRoot)
{
    if (m_pFile == nullptr)
        throw CAbcError("The archive is not open");
    // Buffered bytes must reach the file before the seeks below, or they would be written over the
    // header.
    Flush();
    const unsigned char ucFrozen = 0xFF;
    // The completion mark goes last: a file cut short before it is refused by readers.
    if (!m_pFile->seek(8) || m_pFile->write(reinterpret_cast<const char*>(&uRoot), 8) != 8 || !m_pFile->seek(5) ||
        m_pFile->write(reinterpret_cast<const char*>(&ucFrozen), 1) != 1 || !m_pFile->commit())
    {
        // The text is copied before Discard destroys the file object that holds it.
        const std::string strError = m_pFile->errorString().toStdString();
        Discard();
        throw CAbcError("Could not write the archive [" + m_strPath + "]: " + strError);
    }
    m_pFile.reset();
}

void COgawaWriter::Discard()
{
    // Cancelling makes the QSaveFile drop its temporary file instead of replacing the target.
    if (m_pFile != nullptr)
        m_pFile->cancelWriting();
    m_pFile.reset();
    m_aBuffer.clear();
}
