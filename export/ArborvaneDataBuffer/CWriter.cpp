#include "export/ArborvaneDataBuffer/CWriter.h"

#include <QSaveFile>
#include <QString>

#include <cstring>

namespace ArborvaneDataBuffer
{

CWriter::~CWriter() = default;

bool CWriter::Save(const char* szPath)
{
    if (szPath == nullptr || *szPath == '\0')
        return false;
    QSaveFile file(QString::fromUtf8(szPath));
    if (!file.open(QIODevice::WriteOnly))
        return false;

    Reset();
    Write();
    Finish();

    const char* szSignature = Signature();
    const qint64 nSignature = qint64(std::strlen(szSignature));
    const std::vector<std::uint32_t>& aOffsets = m_aOffsets;
    const auto& aData = m_aData;
    const qint64 nOffsets = qint64(aOffsets.size() * 4);
    const qint64 nData = qint64(aData.size());
    const bool bWritten = file.write(szSignature, nSignature) == nSignature &&
                          file.write(reinterpret_cast<const char*>(aOffsets.data()), nOffsets) == nOffsets &&
                          file.write(reinterpret_cast<const char*>(aData.data()), nData) == nData;
    Reset();
    if (!bWritten)
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace ArborvaneDataBuffer
