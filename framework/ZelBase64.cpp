// Base64 of byte blocks held in XML text (blobs, identifiers).
#include "framework/ZelMasterXMLInterface.h"

#include <array>
#include <cstring>

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kInvalid = -1;

// Six-bit value of each character; "=" counts as 0 so a short final group still decodes.
constexpr std::array<int, 256> MakeDecodeTable()
{
    std::array<int, 256> anTable{};
    for (int& n : anTable)
        n = kInvalid;
    for (int i = 0; i < 64; ++i)
        anTable[static_cast<unsigned char>(kAlphabet[i])] = i;
    anTable['='] = 0;
    return anTable;
}

constexpr std::array<int, 256> kDecode = MakeDecodeTable();

} // namespace

bool Base64Encode(const void* pBytes, size_t nLength, std::string& strText)
{
    const auto* pIn = static_cast<const unsigned char*>(pBytes);
    strText.clear();
    strText.reserve((nLength + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= nLength; i += 3)
    {
        const uint32_t nGroup = (uint32_t(pIn[i]) << 16) | (uint32_t(pIn[i + 1]) << 8) | pIn[i + 2];
        strText += kAlphabet[(nGroup >> 18) & 63];
        strText += kAlphabet[(nGroup >> 12) & 63];
        strText += kAlphabet[(nGroup >> 6) & 63];
        strText += kAlphabet[nGroup & 63];
    }
    const size_t nRest = nLength - i;
    if (nRest > 0)
    {
        uint32_t nGroup = uint32_t(pIn[i]) << 16;
        if (nRest == 2)
            nGroup |= uint32_t(pIn[i + 1]) << 8;
        strText += kAlphabet[(nGroup >> 18) & 63];
        strText += kAlphabet[(nGroup >> 12) & 63];
        strText += nRest == 2 ? kAlphabet[(nGroup >> 6) & 63] : '=';
        strText += '=';
    }
    return true;
}

bool Base64Decode(const char* pText, void* pBuffer, size_t nLength)
{
    if (pText == nullptr || (pBuffer == nullptr && nLength != 0))
        return false;
    // The wanted length comes from the caller, the text from the file: the text must hold the
    // bits before a single byte is written (lengths compared without multiplying them).
    const size_t nTextLength = std::strlen(pText);
    if (nTextLength / 4 * 3 + (nTextLength % 4) * 6 / 8 < nLength)
        return false;

    if (nLength == 0)
        return true;

    auto* pOut = static_cast<unsigned char*>(pBuffer);
    std::memset(pOut, 0, nLength);
    size_t nByte = 0;
    int nBit = 0; // bits of pOut[nByte] already filled
    for (size_t i = 0; nByte < nLength; ++i)
    {
        const int nValue = kDecode[static_cast<unsigned char>(pText[i])];
        if (nValue == kInvalid)
            return false;
        // Six bits, high first, spread over the current byte and possibly the next one.
        const int nFree = 8 - nBit;
        if (nFree >= 6)
        {
            pOut[nByte] = static_cast<unsigned char>(pOut[nByte] | (nValue << (nFree - 6)));
            nBit += 6;
        }
        else
        {
            pOut[nByte] = static_cast<unsigned char>(pOut[nByte] | (nValue >> (6 - nFree)));
            ++nByte;
            nBit = 6 - nFree;
            if (nByte < nLength)
                pOut[nByte] = static_cast<unsigned char>(nValue << (8 - nBit));
        }
        if (nBit == 8)
        {
            ++nByte;
            nBit = 0;
        }
    }
    return true;
}
