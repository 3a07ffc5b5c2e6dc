#include "export/ArborvaneDataBuffer/CWriter.h"

#include "framework/ZelFileReplace.h"

#include <cstring>
#include <string>

namespace ArborvaneDataBuffer
{

CWriter::~CWriter() = default;

bool CWriter::Save(const char* szPath)
{
    if (szPath == nullptr || *szPath == '\0')
        return false;
    Reset();
    Write();
    Finish();

    const char* szSignature = Signature();
    std::string strBytes(szSignature);
    strBytes.append(reinterpret_cast<const char*>(m_aOffsets.data()), m_aOffsets.size() * 4);
    strBytes.append(reinterpret_cast<const char*>(m_aData.data()), m_aData.size());
    Reset();
    // Written whole under a temporary name, or not at all; a failure names the file and the reason.
    return ZelWriteFileReplacing(szPath, strBytes);
}

} // namespace ArborvaneDataBuffer
