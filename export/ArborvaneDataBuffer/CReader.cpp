#include "export/ArborvaneDataBuffer/CReader.h"

#include <cstring>

namespace ArborvaneDataBuffer
{

CReader::~CReader()
{
    Release();
}

void CReader::Release()
{
    if (m_bOwnsBlock)
        delete[] m_pBlock;
    m_pBlock = nullptr;
    m_bOwnsBlock = false;
    SetView(nullptr, nullptr);
}

bool CReader::Attach(const std::uint8_t* pBlock, std::size_t uSize, bool bOwns)
{
    Release();
    m_pBlock = pBlock;
    m_bOwnsBlock = bOwns;
    const char* szSignature = Signature();
    const std::size_t uSignature = std::strlen(szSignature);
    if (pBlock != nullptr && uSignature < uSize && std::memcmp(pBlock, szSignature, uSignature) == 0)
    {
        SetView(pBlock + uSignature, pBlock + uSize);
        if (!IsEmpty())
            return true;
    }
    Release();
    return false;
}

} // namespace ArborvaneDataBuffer
