#include "gui/render/CExrFrameWriter.h"

#include "gui/render/ImageRenderRules.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfThreading.h>

#include <QFile>

#include <exception>
#include <utility>

struct CExrFrameWriter::SDef
{
    int m_nHeight;
    Imf::Header m_header;
    Imf::FrameBuffer m_frameBuffer;
    bool m_bEmpty = true;

    SDef(int nWidth, int nHeight)
        : m_nHeight(nHeight),
          m_header(nWidth, nHeight, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f, Imf::INCREASING_Y, Imf::ZIP_COMPRESSION)
    {
    }
};

CExrFrameWriter::CExrFrameWriter(int nWidth, int nHeight) : m_pDef(std::make_unique<SDef>(nWidth, nHeight)) {}

CExrFrameWriter::~CExrFrameWriter() = default;

void CExrFrameWriter::AddLayer(const QString& strSuffix, const void* pBits, std::size_t nPitch, bool bAlpha,
                               bool bLinear)
{
    char* pBase = static_cast<char*>(const_cast<void*>(pBits));
    const std::size_t nStride = bAlpha ? 8 : 6;
    const std::pair<char, int> aChannels[] = {{'B', 0}, {'G', 2}, {'R', 4}, {'A', 6}};
    for (const auto& [chChannel, nByte] : aChannels)
    {
        if (chChannel == 'A' && !bAlpha)
            continue;
        const std::string strName = ImageRenderRules::ExrChannelName(strSuffix, chChannel).toStdString();
        m_pDef->m_header.channels().insert(strName, Imf::Channel(Imf::HALF, 1, 1, bLinear && chChannel != 'A'));
        m_pDef->m_frameBuffer.insert(strName, Imf::Slice(Imf::HALF, pBase + nByte, nStride, nPitch));
    }
    m_pDef->m_bEmpty = false;
}

bool CExrFrameWriter::IsEmpty() const
{
    return m_pDef->m_bEmpty;
}

bool CExrFrameWriter::Write(const QString& strPath, QString& strError)
{
    try
    {
        Imf::OutputFile file(QFile::encodeName(strPath).constData(), m_pDef->m_header, Imf::globalThreadCount());
        file.setFrameBuffer(m_pDef->m_frameBuffer);
        file.writePixels(m_pDef->m_nHeight);
        return true;
    }
    catch (const std::exception& error)
    {
        strError = QString::fromUtf8(error.what());
        return false;
    }
}
