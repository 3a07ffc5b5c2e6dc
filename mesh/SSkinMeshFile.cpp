/*
 * Saves a mesh as an XML element of Base64 streams, one stream per vertex field, and loads it from
 * such an element or from a raw binary file. Both loaders check counts, lengths and indices on
 * local copies first and touch the mesh only when everything fits. The compact XML form holds just
 * one occlusion byte per vertex, which is staged in m_vAmbientOcclusion until geometry exists to
 * receive it. Writer and reader share the record sizes below, so a stream's layout has to change
 * in both together.
 */
#include "mesh/SSkinMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// The streams are the values' in-memory bytes.
static_assert(std::endian::native == std::endian::little);

namespace
{

// Bytes per vertex of each stream.
constexpr size_t knPositionBytes = 12;
constexpr size_t knTexCoordBytes = 8;
constexpr size_t knOcclusionBytes = 16;
constexpr size_t knBoneBytes = 4;
constexpr size_t knWindDataBytes = 16;
// The attribute block past the four "WindData" fields.
constexpr int knWindAttributeFirst = 4;
// The attribute block has 12 floats: the first 4 go to "WindData", the other 8 to
// "WindAttributes".
constexpr int knWindAttributeCount = 8;
constexpr size_t knWindAttributeBytes = knWindAttributeCount * 4;
// Three floats: texture coordinates 2 and 3, then the fourth anchor component.
constexpr size_t knWindExtraBytes = 12;

// Ties a child's name to its record size, so that ReadXml can check every stream in one loop
// before decoding.
struct SStreamSize
{
    const char* m_pName;
    size_t m_nBytesPerVertex;
};

// Every per-vertex stream either form may hold; each present one must hold exactly n records.
constexpr SStreamSize kaVertexStreams[] = {
    {"Positions", knPositionBytes},      {"Normals", knPositionBytes},
    {"Binormals", knPositionBytes},      {"Tangents", knPositionBytes},
    {"BaseTexCoords", knTexCoordBytes},  {"DetailTexCoords", knTexCoordBytes},
    {"LodPositions", knPositionBytes},   {"AmbientOcclusion", knOcclusionBytes},
    {"BoneIDs", knBoneBytes},            {"WindData", knWindDataBytes},
    {"WindAttributes", knWindAttributeBytes}, {"WindExtra", knWindExtraBytes},
    {"CompressedAO", 1},
};

// Bytes that a Base64 text decodes to; characters of fewer than eight bits at the end do not count.
std::uint64_t DecodedLength(const std::string& strText)
{
    // At most two padding signs are taken off, then each character counts six bits. "AAECAw=="
    // leaves 6 characters, 36 bits, hence 4 bytes. Line breaks count as characters too, so wrapped
    // text can come out too long and be refused.
    size_t nLength = strText.size();
    for (int i = 0; i < 2 && nLength > 0 && strText[nLength - 1] == '='; ++i)
        --nLength;
    return std::uint64_t(nLength) * 6 / 8;
}

bool HasChild(const ZelMasterXMLInterface& xml, const char* pName)
{
    return xml.CountChildren(pName) > 0;
}

// A count from the file: decimal digits only, within 32 bits. An absent child counts 0.
bool ReadCount(const ZelMasterXMLInterface& xml, const char* pName, std::uint32_t& uiCount)
{
    // Set first, so an absent child and every failure leave 0. A child that is present but blank
    // is a failure, not a zero.
    uiCount = 0;
    if (!HasChild(xml, pName))
        return true;
    const std::string strText = xml.GetChildString(pName, "");
    const size_t nFirst = strText.find_first_not_of(" \t\r\n");
    const size_t nLast = strText.find_last_not_of(" \t\r\n");
    if (nFirst == std::string::npos)
        return false;
    std::uint64_t nValue = 0;
    for (size_t i = nFirst; i <= nLast; ++i)
    {
        const char ch = strText[i];
        // Refuses signs, decimal points and spaces between digits, so "-1" and "3.0" both fail.
        if (ch < '0' || ch > '9')
            return false;
        // Testing after each digit keeps the 64-bit value from overflowing however long the text
        // is. "4294967296" fails on its last digit, one above the largest 32-bit value.
        nValue = nValue * 10 + std::uint64_t(ch - '0');
        if (nValue > 0xFFFFFFFFu)
            return false;
    }
    uiCount = std::uint32_t(nValue);
    return true;
}

// Decodes a stream of exactly nBytes into aBytes; false when it is not Base64.
bool DecodeStream(const ZelMasterXMLInterface& xml, const char* pName, size_t nBytes, std::vector<char>& aBytes)
{
    // The caller has already matched nBytes against the length of the text, so this allocation
    // cannot be larger than the data in the file.
    aBytes.assign(nBytes, 0);
    return xml.GetChildBinary(pName, aBytes.data(), nBytes);
}

template <class T>
T ReadValue(const std::vector<char>& aBytes, size_t nIndex)
{
    // Copied rather than cast, because a char buffer may not be read through a pointer to another
    // type. nIndex counts values of T, not vertices.
    T value;
    std::memcpy(&value, aBytes.data() + nIndex * sizeof(T), sizeof(T));
    return value;
}

SVector3 ReadVector(const std::vector<char>& aBytes, size_t nVertex)
{
    // Relies on SVector3 holding its three floats without gaps, 12 bytes in all.
    SVector3 v;
    std::memcpy(&v, aBytes.data() + nVertex * knPositionBytes, knPositionBytes);
    return v;
}

void WriteFloats(std::vector<float>& aStream, std::initializer_list<float> afValues)
{
    aStream.insert(aStream.end(), afValues);
}

} // namespace

// XML

void SSkinMesh::WriteXml(bool bFull, ZelMasterXMLInterface& xml, const std::string& strPrefix, int nMaterial,
                         bool bWithWindExtra) const
{
    // The compact form carries neither nMaterial nor the wind values, so those arguments have no
    // effect here.
    if (!bFull)
    {
        WriteCompactXml(xml, strPrefix);
        return;
    }
    if (!xml.BeginChild(strPrefix + "Skin"))
        return;
    xml.SetChildInt("Material", nMaterial);
    // The positions written below already contain a valid anchor, so ReadXml restores the geometry
    // without these three values.
    xml.SetChildFloat("AnchorX", m_vAnchor.x);
    xml.SetChildFloat("AnchorY", m_vAnchor.y);
    xml.SetChildFloat("AnchorZ", m_vAnchor.z);
    const std::uint32_t n = m_uiNumVertices;
    xml.SetChildInt("m_uiNumVertices", int(n));

    if (n > 0)
    {
        // Positions are stored absolute.
        const SVector3 vOffset = m_bAnchorValid ? m_vAnchor : SVector3();
        // The vertex records are split into one array per field. Each must grow by exactly its
        // bytes per vertex in every pass, since the sizes written below are computed from n and
        // not from the arrays.
        std::vector<float> aPositions, aNormals, aBinormals, aTangents, aTexCoords, aLodPositions, aOcclusion,
            aWindData, aWindAttributes, aWindExtra;
        std::vector<std::int32_t> aBones;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const SMeshVertex& v = m_pVertices[i];
            const SMeshVertexExtra& e = m_pVertexExtras[i];
            const SVector3 vPosition = v.m_vecPosition + vOffset;
            WriteFloats(aPositions, {vPosition.x, vPosition.y, vPosition.z});
            WriteFloats(aNormals, {v.m_vecNormal.x, v.m_vecNormal.y, v.m_vecNormal.z});
            WriteFloats(aBinormals, {v.m_vecBinormal.x, v.m_vecBinormal.y, v.m_vecBinormal.z});
            WriteFloats(aTangents, {v.m_vecTangent.x, v.m_vecTangent.y, v.m_vecTangent.z});
            WriteFloats(aTexCoords, {v.m_afTexCoords[0], v.m_afTexCoords[1]});
            // LOD positions are relative to the same anchor as the positions and need the same
            // offset.
            WriteFloats(aLodPositions, {v.m_afLodData[0] + vOffset.x, v.m_afLodData[1] + vOffset.y,
                                        v.m_afLodData[2] + vOffset.z});
            aOcclusion.insert(aOcclusion.end(), e.m_vAmbientOcclusion, e.m_vAmbientOcclusion + 4);
            aBones.push_back(e.m_nBoneId);
            // The whole attribute block as it is, so that wind data survives a reload.
            const float* pAttributes = v.m_sAttributes.m_afValues;
            aWindData.insert(aWindData.end(), pAttributes, pAttributes + knWindAttributeFirst);
            aWindAttributes.insert(aWindAttributes.end(), pAttributes + knWindAttributeFirst,
                                   pAttributes + knWindAttributeFirst + knWindAttributeCount);
            // Gathered for every vertex, but written only when bWithWindExtra is set.
            WriteFloats(aWindExtra, {v.m_afTexCoords[2], v.m_afTexCoords[3], v.m_afAnchor[3]});
        }
        // Sizes are in bytes, not values: 1000 vertices give 3000 floats and 12000 bytes.
        xml.SetChildBinary("Positions", aPositions.data(), n * knPositionBytes);
        xml.SetChildBinary("Normals", aNormals.data(), n * knPositionBytes);
        xml.SetChildBinary("Binormals", aBinormals.data(), n * knPositionBytes);
        xml.SetChildBinary("Tangents", aTangents.data(), n * knPositionBytes);
        xml.SetChildBinary("BaseTexCoords", aTexCoords.data(), n * knTexCoordBytes);
        xml.SetChildBinary("LodPositions", aLodPositions.data(), n * knPositionBytes);
        xml.SetChildBinary("AmbientOcclusion", aOcclusion.data(), n * knOcclusionBytes);
        xml.SetChildBinary("BoneIDs", aBones.data(), n * knBoneBytes);
        xml.SetChildBinary("WindData", aWindData.data(), n * knWindDataBytes);
        xml.SetChildBinary("WindAttributes", aWindAttributes.data(), n * knWindAttributeBytes);
        if (bWithWindExtra)
            xml.SetChildBinary("WindExtra", aWindExtra.data(), n * knWindExtraBytes);
    }

    // Written even when it is 0; the index list itself is then left out, which the reader accepts.
    xml.SetChildInt("m_uiNumIndices", int(m_uiNumIndices));
    if (m_uiNumIndices > 0)
        xml.SetChildBinary("m_pIndices", m_pIndices, size_t(m_uiNumIndices) * sizeof(std::uint32_t));
    xml.ExitChild();
}

// Keeps only the fourth occlusion value of each vertex, in one byte. The other three come back as
// zero when ReadXml loads it.
void SSkinMesh::WriteCompactXml(ZelMasterXMLInterface& xml, const std::string& strPrefix) const
{
    if (!xml.BeginChild(strPrefix + "Skin"))
        return;
    const std::uint32_t n = m_uiNumVertices;
    xml.SetChildInt("m_uiNumVertices", int(n));
    if (n > 0)
    {
        std::vector<std::uint8_t> aBytes(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            float fOpenness = m_pVertexExtras[i].m_vAmbientOcclusion[3];
            // A NaN fails the comparison and so ends at 0 with the negatives. The clamp is needed
            // because converting a float outside the byte's range is undefined.
            fOpenness = fOpenness >= 0.0f ? std::min(fOpenness, 1.0f) : 0.0f;  // NaN stored as 0
            // The fraction is cut off, not rounded: 0.5 becomes 127 and reads back as about 0.498,
            // while 0 and 1 come back exactly.
            aBytes[i] = std::uint8_t(255.0f * fOpenness);
        }
        xml.SetChildBinary("CompressedAO", aBytes.data(), n);
    }
    xml.ExitChild();
}

bool SSkinMesh::ReadXml(ZelMasterXMLInterface& xml, const std::string& strPrefix,
                        const std::string& strAlternatePrefix, bool bFull)
{
    // Holds the name of the element that was really entered, for the error message. The alternate
    // is tried only when its prefix is not empty, so a bare "Skin" is never looked up through it.
    std::string strName = strPrefix + "Skin";
    if (!xml.EnterChild(strName))
    {
        strName = strAlternatePrefix + "Skin";
        if (strAlternatePrefix.empty() || !xml.EnterChild(strName))
            return true;
    }

    // Everything is checked and read into locals first: a damaged element changes nothing.
    const char* pProblem = nullptr;
    // Keeps only the pointer, so it must be given string literals. It returns false so that a
    // check can report and leave in one statement.
    auto fail = [&](const char* pWhat) {
        pProblem = pWhat;
        return false;
    };

    std::uint32_t n = 0;
    std::uint32_t m = 0;
    // Starts from the records already staged: an element without an occlusion stream keeps them,
    // cut or padded to the new vertex count.
    std::vector<std::array<float, 4>> aStaged = m_vAmbientOcclusion;
    std::vector<char> aOcclusion, aCompressed, aIndices;
    std::vector<char> aPositions, aNormals, aBinormals, aTangents, aTexCoords, aLodPositions, aWindData,
        aWindAttributes, aBones, aWindExtra;
    bool bHasWindAttributes = false;
    bool bHasWindExtra = false;

    const auto readAll = [&]() -> bool {
        if (!ReadCount(xml, "m_uiNumVertices", n))
            return fail("the vertex count is not a count");

        // Sizes are compared with the text before anything is sized by them.
        bool bAnyStream = false;
        // All streams are checked even for a compact read, so damaged geometry also refuses the
        // occlusion.
        for (const SStreamSize& sStream : kaVertexStreams)
        {
            if (!HasChild(xml, sStream.m_pName))
                continue;
            bAnyStream = true;
            // Computed in 64 bits so that a huge count cannot wrap to a small size. A count of
            // 4000000000 beside a short text fails here, before any memory is requested for it.
            const std::uint64_t nExpected = std::uint64_t(n) * sStream.m_nBytesPerVertex;
            if (DecodedLength(xml.GetChildString(sStream.m_pName, "")) != nExpected)
                return fail("a vertex stream does not match the vertex count");
        }
        // A count without streams is treated as truncation. The opposite case, a count of 0 beside
        // a filled stream, has already failed in the loop.
        if (n > 0 && !bAnyStream)
            return fail("the vertex count has no vertex data");
        if (n == 0)
            return true;

        // Decoded lengths are checked above: a failure here is a character outside the alphabet.
        const auto decode = [&](const char* pName, size_t nBytesPerVertex, std::vector<char>& aBytes) {
            // An absent stream succeeds and leaves its vector empty. As n is above 0 here, an
            // empty vector means "absent" in all the code that follows.
            return !HasChild(xml, pName) || DecodeStream(xml, pName, size_t(n) * nBytesPerVertex, aBytes);
        };
        // Occlusion is decoded before the bFull exit because both kinds of read need it.
        if (!decode("AmbientOcclusion", knOcclusionBytes, aOcclusion) || !decode("CompressedAO", 1, aCompressed))
            return fail("an occlusion stream is not Base64");
        if (!bFull)
            return true;

        if (!decode("Positions", knPositionBytes, aPositions) || !decode("Normals", knPositionBytes, aNormals) ||
            !decode("Binormals", knPositionBytes, aBinormals) || !decode("Tangents", knPositionBytes, aTangents) ||
            !decode("BaseTexCoords", knTexCoordBytes, aTexCoords) ||
            !decode("LodPositions", knPositionBytes, aLodPositions) ||
            !decode("WindData", knWindDataBytes, aWindData) ||
            !decode("WindAttributes", knWindAttributeBytes, aWindAttributes) ||
            !decode("BoneIDs", knBoneBytes, aBones) || !decode("WindExtra", knWindExtraBytes, aWindExtra))
            return fail("a vertex stream is not Base64");
        bHasWindAttributes = !aWindAttributes.empty();
        bHasWindExtra = !aWindExtra.empty();
        return true;
    };

    const auto readIndices = [&]() -> bool {
        if (!ReadCount(xml, "m_uiNumIndices", m))
            return fail("the index count is not a count");
        if (m % 3 != 0)
            return fail("the index count is not a whole number of triangles");
        const bool bHasIndices = HasChild(xml, "m_pIndices");
        const std::uint64_t nExpected = std::uint64_t(m) * sizeof(std::uint32_t);
        // The list may be missing only when the count is 0, and a list that is present must match
        // the count even then.
        if ((m > 0 || bHasIndices) && (!bHasIndices || DecodedLength(xml.GetChildString("m_pIndices", "")) != nExpected))
            return fail("the index list does not match the index count");
        if (m == 0)
            return true;
        if (!DecodeStream(xml, "m_pIndices", size_t(nExpected), aIndices))
            return fail("the index list is not Base64");
        // The largest valid index is n - 1. With no vertices every index fails. The drawing
        // methods index m_pVertices without a test of their own and depend on this one.
        for (std::uint32_t i = 0; i < m; ++i)
            if (ReadValue<std::uint32_t>(aIndices, i) >= n)
                return fail("an index lies outside the vertices");
        return true;
    };

    // readAll must run first, since readIndices compares against the n it reads. The element is
    // left on success and failure alike, before anything is reported, so the caller's cursor is
    // back where it was.
    const bool bRead = readAll() && (!bFull || readIndices());
    xml.ExitChild();
    if (!bRead)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>The skin data [%s] is damaged or truncated: %s.\n",
                                strName.c_str(), pProblem);
        return false;
    }

    // From here on nothing can be refused. The resize has to come before the copy below, which
    // fills n records of 16 bytes.
    aStaged.resize(n, {0.0f, 0.0f, 0.0f, 0.0f});
    // The full-precision stream wins when both are present. A compressed byte fills only the
    // fourth value, so 127 gives {0, 0, 0, 0.498}.
    if (!aOcclusion.empty())
        std::memcpy(aStaged.data(), aOcclusion.data(), aOcclusion.size());
    else if (!aCompressed.empty())
        for (std::uint32_t i = 0; i < n; ++i)
            aStaged[i] = {0.0f, 0.0f, 0.0f, float(std::uint8_t(aCompressed[i])) / 255.0f};
    // A compact read ends here: the geometry is untouched and the records wait for
    // ApplyAmbientOcclusion.
    m_vAmbientOcclusion.swap(aStaged);
    if (!bFull)
        return true;

    // Absent streams read as zero.
    const auto zeroIfAbsent = [&](std::vector<char>& aBytes, size_t nBytesPerVertex) {
        // Gives the loop below a full-sized buffer for these streams, so it can read them without
        // asking which were present. WindAttributes and WindExtra are not filled this way; when
        // absent, their fields stay as ResizeVertices left them.
        if (aBytes.empty())
            aBytes.assign(size_t(n) * nBytesPerVertex, 0);
    };
    zeroIfAbsent(aPositions, knPositionBytes);
    zeroIfAbsent(aNormals, knPositionBytes);
    zeroIfAbsent(aBinormals, knPositionBytes);
    zeroIfAbsent(aTangents, knPositionBytes);
    zeroIfAbsent(aTexCoords, knTexCoordBytes);
    zeroIfAbsent(aLodPositions, knPositionBytes);
    zeroIfAbsent(aWindData, knWindDataBytes);
    zeroIfAbsent(aBones, knBoneBytes);

    // May replace the vertex block and the extra records, so their addresses are taken only after
    // this call.
    ResizeVertices(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        SMeshVertex& v = m_pVertices[i];
        SMeshVertexExtra& e = m_pVertexExtras[i];
        v.m_vecPosition = ReadVector(aPositions, i);
        v.m_vecNormal = ReadVector(aNormals, i);
        v.m_vecBinormal = ReadVector(aBinormals, i);
        v.m_vecTangent = ReadVector(aTangents, i);
        // Indices count floats, two per vertex: vertex 3 reads places 6 and 7.
        v.m_afTexCoords[0] = ReadValue<float>(aTexCoords, 2 * size_t(i));
        v.m_afTexCoords[1] = ReadValue<float>(aTexCoords, 2 * size_t(i) + 1);
        const SVector3 vLod = ReadVector(aLodPositions, i);
        v.m_afLodData[0] = vLod.x;
        v.m_afLodData[1] = vLod.y;
        v.m_afLodData[2] = vLod.z;
        for (int k = 0; k < knWindAttributeFirst; ++k)
            v.m_sAttributes.m_afValues[k] = ReadValue<float>(aWindData, 4 * size_t(i) + k);
        // Eight floats per vertex, stored behind the four above: for vertex 2 and k = 1, place 17
        // goes to attribute value 5.
        if (bHasWindAttributes)
            for (int k = 0; k < knWindAttributeCount; ++k)
                v.m_sAttributes.m_afValues[knWindAttributeFirst + k] =
                    ReadValue<float>(aWindAttributes, knWindAttributeCount * size_t(i) + k);
        // The staging list has exactly n records after the resize above, so the index is in range.
        // The staged records are copied, not consumed.
        std::copy(m_vAmbientOcclusion[i].begin(), m_vAmbientOcclusion[i].end(), e.m_vAmbientOcclusion);
        e.m_nBoneId = ReadValue<std::int32_t>(aBones, i);
        if (bHasWindExtra)
        {
            v.m_afTexCoords[2] = ReadValue<float>(aWindExtra, 3 * size_t(i));
            v.m_afTexCoords[3] = ReadValue<float>(aWindExtra, 3 * size_t(i) + 1);
            v.m_afAnchor[3] = ReadValue<float>(aWindExtra, 3 * size_t(i) + 2);
        }
    }
    // The presence of the stream is what sets the flag; a file without it clears the flag on a
    // reused mesh.
    m_bHasWindExtra = bHasWindExtra;
    m_uiNumVertices = n;

    // The test on m below keeps memcpy from being called with a null pointer when there are no
    // indices. Unlike LoadBinary, this method does not recompute the bounds.
    ResizeIndices(m);
    if (m > 0)
        std::memcpy(m_pIndices, aIndices.data(), size_t(m) * sizeof(std::uint32_t));
    return true;
}

// Raw binary mesh

bool SSkinMesh::LoadBinary(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Could not open the mesh file [%s].\n",
                                qPrintable(strPath));
        return false;
    }

    // Counts come from the file: each must be backed by the bytes that follow it, and together
    // they must account for the whole file.
    const auto readU32 = [&file](std::uint32_t& uiValue) {
        // A short read near the end of the file counts as a failure, not as a partial value.
        return file.read(reinterpret_cast<char*>(&uiValue), sizeof(uiValue)) == qint64(sizeof(uiValue));
    };
    const qint64 nSize = file.size();
    std::uint32_t n = 0;
    std::uint32_t m = 0;
    std::vector<SMeshVertex> aVertices;
    std::vector<std::uint32_t> aIndices;
    // The count must be read before file.pos() is taken, which && guarantees. It is then limited
    // by the records that the remaining bytes can hold, so a damaged count cannot cause a huge
    // allocation.
    bool bValid = readU32(n) && n <= (nSize - file.pos()) / qint64(sizeof(SMeshVertex));
    if (bValid)
    {
        aVertices.resize(n);
        const qint64 nBytes = qint64(n) * qint64(sizeof(SMeshVertex));
        // Again the order matters: the position is compared after the vertices and the index count
        // have been read. The remainder must match exactly, so 6 indices need 24 bytes left, and
        // extra bytes at the end are refused too.
        bValid = file.read(reinterpret_cast<char*>(aVertices.data()), nBytes) == nBytes && readU32(m) &&
                 m % 3 == 0 && qint64(m) * qint64(sizeof(std::uint32_t)) == nSize - file.pos();
    }
    if (bValid)
    {
        aIndices.resize(m);
        const qint64 nBytes = qint64(m) * qint64(sizeof(std::uint32_t));
        // Every index is tested against n, so a list of indices without vertices fails.
        bValid = file.read(reinterpret_cast<char*>(aIndices.data()), nBytes) == nBytes &&
                 std::all_of(aIndices.begin(), aIndices.end(), [n](std::uint32_t i) { return i < n; });
    }
    file.close();
    if (!bValid)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>The mesh file [%s] is damaged or truncated.\n",
                                qPrintable(strPath));
        return false;
    }

    // The counts and render-buffer ranges describe the previous geometry and go before the new one
    // is sized.
    ResetCounts();
    ResizeVertices(n);
    // The records are copied as they lie in memory, which ties the file format to the layout of
    // SMeshVertex.
    if (n > 0)
        std::memcpy(static_cast<void*>(m_pVertices), aVertices.data(), size_t(n) * sizeof(SMeshVertex));
    ResizeIndices(m);
    if (m > 0)
        std::memcpy(m_pIndices, aIndices.data(), size_t(m) * sizeof(std::uint32_t));

    // The box covers every vertex, including those no index refers to, and without the anchor. An
    // empty file leaves it as Reset made it.
    m_cBounds.Reset();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Storage may be reused, so the extra record is cleared completely before its single known
        // value is set; otherwise data of the previous mesh could remain in it.
        m_cBounds.AddPoint(m_pVertices[i].m_vecPosition);
        // Only the openness survives in the file, in the position's fourth component.
        std::memset(static_cast<void*>(&m_pVertexExtras[i]), 0, sizeof(SMeshVertexExtra));
        m_pVertexExtras[i].m_vAmbientOcclusion[3] = m_pVertices[i].m_fPositionW;
    }
    return true;
}
