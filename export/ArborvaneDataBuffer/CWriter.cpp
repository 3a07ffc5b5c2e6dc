#include "export/ArborvaneDataBuffer/CWriter.h"

#include "framework/ZelFileReplace.h"

#include <QSaveFile>
#include <QString>

#include <cstring>
#include <string>

namespace ArborvaneDataBuffer
{

CWriter::~CWriter() = default;

bool CWriter::Save(const char* szPath)
{
    if (szPath == nullptr || *szPath == '\0')
        return false;
    // Nothing is built for a file that cannot be made. Unbuffered, so every write reports what
    // reached the file.
    QSaveFile file(QString::fromUtf8(szPath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return ZelCommitSaveFile(file, szPath, file.errorString().toStdString());

    Reset();
    Write();
    Finish();

    const char* szSignature = Signature();
    const bool bWritten =
        ZelWriteAll(file, szSignature, std::int64_t(std::strlen(szSignature))) &&
        ZelWriteAll(file, reinterpret_cast<const char*>(m_aOffsets.data()), std::int64_t(m_aOffsets.size() * 4)) &&
        ZelWriteAll(file, reinterpret_cast<const char*>(m_aData.data()), std::int64_t(m_aData.size()));
    Reset();
    // Put in place whole or not at all; a failure names the file and the reason.
    return ZelCommitSaveFile(file, szPath, bWritten ? std::string() : file.errorString().toStdString());
}

} // namespace ArborvaneDataBuffer
