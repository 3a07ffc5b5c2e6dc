#include "framework/ZelMasterXMLInterface.h"

#include "framework/ZelSysApp.h"
#include "framework/ZelXMLInterfaceDef.h"

#include <QSaveFile>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace
{

constexpr int kReadChunk = 0x20000;
constexpr std::string_view kEndMarker = "AVR 06.0.0";

struct SFreeBlock
{
    void operator()(char* pBlock) const { std::free(pBlock); }
};

gzFile OpenForReading(const char* pPath)
{
#ifdef _WIN32
    return gzopen_w(reinterpret_cast<const wchar_t*>(QString::fromUtf8(pPath).utf16()), "rb");
#else
    return gzopen(pPath, "rb");
#endif
}

// Hands the serialised document to the file as it comes; the first failed write stops all work.
class PlainXmlWriter : public pugi::xml_writer
{
public:
    explicit PlainXmlWriter(QSaveFile& file) : m_file(file) {}

    void write(const void* pData, size_t nSize) override
    {
        if (!m_bFailed && m_file.write(static_cast<const char*>(pData), qint64(nSize)) != qint64(nSize))
            m_bFailed = true;
    }
    bool Succeeded() const { return !m_bFailed; }

private:
    QSaveFile& m_file;
    bool m_bFailed = false;
};

// Compresses to the gzip format as the document is serialised, so no second copy is held.
class GzipXmlWriter : public pugi::xml_writer
{
public:
    explicit GzipXmlWriter(QSaveFile& file) : m_file(file), m_achOut(kReadChunk)
    {
        // 16 added to the window bits asks zlib for a gzip header and trailer.
        m_bInitialised =
            deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        m_bFailed = !m_bInitialised;
    }
    ~GzipXmlWriter() override
    {
        if (m_bInitialised)
            deflateEnd(&m_stream);
    }

    void write(const void* pData, size_t nSize) override
    {
        const auto* pIn = static_cast<const Bytef*>(pData);
        while (nSize > 0 && !m_bFailed)
        {
            const uInt nPiece = uInt(std::min<size_t>(nSize, kReadChunk));
            m_stream.next_in = const_cast<Bytef*>(pIn);
            m_stream.avail_in = nPiece;
            Deflate(Z_NO_FLUSH);
            pIn += nPiece;
            nSize -= nPiece;
        }
    }

    // Writes the end of the stream; true when every byte reached the file.
    bool Finish()
    {
        if (!m_bFailed)
        {
            m_stream.next_in = nullptr;
            m_stream.avail_in = 0;
            Deflate(Z_FINISH);
        }
        return !m_bFailed;
    }

private:
    void Deflate(int nFlush)
    {
        for (;;)
        {
            m_stream.next_out = reinterpret_cast<Bytef*>(m_achOut.data());
            m_stream.avail_out = uInt(m_achOut.size());
            const int nResult = deflate(&m_stream, nFlush);
            if (nResult == Z_STREAM_ERROR)
            {
                m_bFailed = true;
                return;
            }
            const qint64 nHave = qint64(m_achOut.size() - m_stream.avail_out);
            if (nHave > 0 && m_file.write(m_achOut.data(), nHave) != nHave)
            {
                m_bFailed = true;
                return;
            }
            // Output space left over means deflate has taken all input (and, finishing, ended).
            if (nFlush == Z_FINISH ? nResult == Z_STREAM_END : m_stream.avail_out != 0)
                return;
        }
    }

    QSaveFile& m_file;
    std::vector<char> m_achOut;
    z_stream m_stream{};
    bool m_bInitialised = false;
    bool m_bFailed = false;
};

void ReportUnwritten(const char* pPath, const QString& strReason)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", pPath,
                            qPrintable(strReason));
}

} // namespace

bool ZelMasterXMLInterface::Load(const char* pPath)
{
    return Load(pPath, std::string().max_size());
}

bool ZelMasterXMLInterface::Load(const char* pPath, size_t nMaxTextBytes)
{
    ZelXMLInterfaceDef& def = *m_pDef;
    def.Reset();
    if (pPath == nullptr)
        return false;
    // zlib passes a file that is not gzip through unchanged, so plain XML loads alike.
    gzFile file = OpenForReading(pPath);
    if (file == nullptr)
        return false;
    gzbuffer(file, kReadChunk);

    // The text grows by what was really read, never by a size the file claims. A block from malloc
    // grows in place (its own pages are remapped, not copied) and is parsed where it lies.
    std::unique_ptr<char, SFreeBlock> pText;
    size_t nCapacity = 0;
    size_t nLength = 0;
    int nError = Z_OK;
    for (;;)
    {
        // zlib inflates straight into a request of twice its buffer or more; a smaller one is
        // inflated into its own buffer and copied.
        if (nCapacity - nLength < size_t(2 * kReadChunk))
        {
            const size_t nGrown = std::max(2 * nCapacity, size_t(4 * kReadChunk));
            char* pGrown = static_cast<char*>(std::realloc(pText.get(), nGrown));
            if (pGrown == nullptr)
            {
                nError = Z_MEM_ERROR;
                break;
            }
            pText.release();
            pText.reset(pGrown);
            nCapacity = nGrown;
        }
        // One byte past the limit is enough to know the text is too large.
        const size_t nLeft = nMaxTextBytes - std::min(nLength, nMaxTextBytes);
        const size_t nLimit = nLeft == SIZE_MAX ? nLeft : nLeft + 1;
        const unsigned nWanted = unsigned(std::min({nCapacity - nLength, nLimit, size_t(INT_MAX)}));
        const int nRead = gzread(file, pText.get() + nLength, nWanted);
        nLength += size_t(std::max(nRead, 0));
        if (nLength > nMaxTextBytes)
        {
            nError = Z_MEM_ERROR;
            break;
        }
        if (nRead < 0 || unsigned(nRead) != nWanted)
            break;
    }
    if (nError == Z_OK)
        gzerror(file, &nError);
    gzclose(file);

    ZelSysApp* pApp = ZelSysApp::Get();
    if (nError != Z_OK)
    {
        if (nError == Z_BUF_ERROR || nError == Z_DATA_ERROR)
            ZelSysApp::PrintMessage(pApp, "<error>File [%s] is damaged or truncated.\n", pPath);
        else if (nError == Z_MEM_ERROR)
            ZelSysApp::PrintMessage(pApp, "<error>File [%s] is too large to load.\n", pPath);
        else
            ZelSysApp::PrintMessage(pApp, "<error>File [%s] could not be read.\n", pPath);
        return false;
    }

    // Whatever follows the marker belongs to another reader.
    const size_t nMarker = std::string_view(pText.get(), nLength).find(kEndMarker);
    if (nMarker != std::string_view::npos)
        nLength = nMarker;
    if (nLength == 0)
    {
        ZelSysApp::PrintMessage(pApp, "<error>File [%s] holds no XML.\n", pPath);
        return false;
    }

    const pugi::xml_parse_result result = def.ParseInPlace(pText.release(), nLength);
    if (!result)
    {
        ZelSysApp::PrintMessage(pApp, "<error>File [%s] is damaged or not XML (%s at byte %lld).\n", pPath,
                                result.description(), static_cast<long long>(result.offset));
        return false;
    }
    return true;
}

bool ZelMasterXMLInterface::Load(const std::string& strPath)
{
    return Load(strPath.c_str());
}

bool ZelMasterXMLInterface::Save(const char* pPath, bool bCompressed)
{
    if (!m_pDef->HasDocument() || pPath == nullptr)
        return false;
    // The previous file is replaced only after the whole new one is on disk.
    QSaveFile file(QString::fromUtf8(pPath));
    if (!file.open(QIODevice::WriteOnly))
    {
        ReportUnwritten(pPath, file.errorString());
        return false;
    }
    bool bWritten = false;
    if (bCompressed)
    {
        GzipXmlWriter writer(file);
        m_pDef->Serialize(writer);
        bWritten = writer.Finish();
    }
    else
    {
        PlainXmlWriter writer(file);
        m_pDef->Serialize(writer);
        bWritten = writer.Succeeded();
    }
    // A failed write is remembered by the file, which then refuses the commit with the reason.
    if (!bWritten && file.error() == QFileDevice::NoError)
    {
        file.cancelWriting();
        ReportUnwritten(pPath, QStringLiteral("compression failed"));
        return false;
    }
    // The last buffered bytes reach the disk only here; the file does not count a failure of this
    // flush against the commit, so a full disk would otherwise replace the old file with a cut one.
    if (bWritten && !file.flush())
    {
        const QString strReason = file.errorString();
        file.cancelWriting();
        ReportUnwritten(pPath, strReason);
        return false;
    }
    if (!file.commit())
    {
        ReportUnwritten(pPath, file.errorString());
        return false;
    }
    return true;
}

bool ZelMasterXMLInterface::Save(const std::string& strPath, bool bCompressed)
{
    return Save(strPath.c_str(), bCompressed);
}
