/*
 * Reads the file as nested tables, each a count word, one offset word per field and then the
 * fields. Check goes from the top table down through materials, attributes and LODs, testing a
 * table with IsSoundTable before it relies on its fields, and a counted block with FillsField
 * before it walks the entries. It stops at the first problem and returns its text. What it learns
 * early, the material count and the stream strides, bounds what the LODs may say later.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Walks a runtime SDK tree file by the format's own rules, without the program's reader: every table
// and field must lie inside its parent, and the geometry must be self-consistent.
namespace RuntimeSdkFileCheck
{
// A table as a byte range of the file.
struct STable
{
    // Borrowed: the file's bytes must outlive the table and every Sub made from it.
    const std::vector<std::uint8_t>* m_pFile = nullptr;
    std::size_t m_uStart = 0;
    // One past the last byte.
    std::size_t m_uEnd = 0;

    // Reads past the file give 0 instead of failing. The copy lets uAt have any alignment.
    std::uint32_t Word(std::size_t uAt) const
    {
        std::uint32_t u = 0;
        if (uAt + 4 <= m_pFile->size())
            std::memcpy(&u, m_pFile->data() + uAt, 4);
        return u;
    }
    std::uint32_t Count() const { return Word(m_uStart); }
    // Offsets count from the table's own start: in a table at 100, an offset word of 12 puts the
    // field at 112.
    std::size_t FieldStart(std::uint32_t i) const { return m_uStart + Word(m_uStart + 4 + 4 * std::size_t(i)); }
    // No sizes are stored. A field runs to the start of the next one, the last to the end of the
    // table, so a size includes the padding.
    std::size_t FieldEnd(std::uint32_t i) const { return i + 1 < Count() ? FieldStart(i + 1) : m_uEnd; }
    std::size_t FieldSize(std::uint32_t i) const { return FieldEnd(i) - FieldStart(i); }
    std::uint32_t U32(std::uint32_t i) const { return Word(FieldStart(i)); }
    STable Sub(std::uint32_t i) const { return {m_pFile, FieldStart(i), FieldEnd(i)}; }
};

// Rounds up to a multiple of 4: 9 becomes 12, 8 stays 8.
inline std::size_t Align4(std::size_t u)
{
    return (u + 3) / 4 * 4;
}

// The table's count, offsets and field ranges fit inside it, 4-aligned and ascending.
inline bool IsSoundTable(const STable& t, std::uint32_t uExpectedCount, std::string& strProblem, const char* szName)
{
    // The order matters: the count word must fit before the count is used to measure the offsets.
    // The size_t product keeps a huge count from wrapping to a small one.
    if (t.m_uEnd > t.m_pFile->size() || t.m_uStart + 4 > t.m_uEnd ||
        t.m_uStart + 4 + 4 * std::size_t(t.Count()) > t.m_uEnd)
    {
        strProblem = std::string(szName) + ": table outside its range";
        return false;
    }
    // 0xFFFFFFFF accepts any count, for tables whose length the file itself decides.
    if (uExpectedCount != 0xFFFFFFFFu && t.Count() != uExpectedCount)
    {
        strProblem = std::string(szName) + ": " + std::to_string(t.Count()) + " fields instead of " +
                     std::to_string(uExpectedCount);
        return false;
    }
    // The first field must start right behind the offsets: for a table at 16 with 41 fields, at 16
    // + 4 + 164 = 184.
    std::size_t uPrevious = t.m_uStart + 4 + 4 * std::size_t(t.Count());
    for (std::uint32_t i = 0; i < t.Count(); ++i)
    {
        const std::size_t uField = t.FieldStart(i);
        if (uField != uPrevious || uField % 4 != 0 || uField > t.m_uEnd)
        {
            strProblem = std::string(szName) + ": field " + std::to_string(i) + " misplaced";
            return false;
        }
        uPrevious = uField + (i + 1 < t.Count() ? t.FieldSize(i) : 0);
    }
    return true;
}

// A counted block (array, string, index or vertex block) exactly fills its field.
inline bool FillsField(const STable& t, std::uint32_t i, std::size_t uBytes, std::string& strProblem,
                       const std::string& strName)
{
    // The field size includes padding, so the counted bytes are rounded before comparing: a count
    // word and 5 characters make 9 bytes and need a field of 12.
    if (Align4(uBytes) != t.FieldSize(i))
    {
        strProblem = strName + ": field " + std::to_string(i) + " holds " + std::to_string(t.FieldSize(i)) +
                     " bytes, its counts say " + std::to_string(Align4(uBytes));
        return false;
    }
    return true;
}

// Bytes per component. An unknown type gives 0 and so adds nothing to its stream's stride.
inline std::uint32_t TypeWidth(std::uint32_t eType)
{
    const std::uint32_t auWidths[] = {1, 1, 2, 2, 4, 4, 2, 4, 8};
    return eType < 9 ? auWidths[eType] : 0;
}

// Totals over all LODs. Vertices count once per LOD, however many streams they are split into.
struct SSummary
{
    std::uint32_t m_uLods = 0;
    std::uint64_t m_uTriangles = 0;
    std::uint64_t m_uVertices = 0;
    std::uint32_t m_uMaterials = 0;
};

// "" when the file is sound; otherwise what is wrong.
inline std::string Check(const std::vector<std::uint8_t>& aFile, SSummary* pSummary = nullptr)
{
    std::string strProblem;
    const std::string strSignature = "ArborvaneSDK____";
    // 16 bytes of signature and at least the top table's count word.
    if (aFile.size() < 20 || std::string(aFile.begin(), aFile.begin() + 16) != strSignature)
        return "no runtime SDK signature";
    const STable top{&aFile, 16, aFile.size()};
    // The fixed count makes the field numbers used below, up to 40, valid.
    if (!IsSoundTable(top, 41, strProblem, "top"))
        return strProblem;
    // Each of these is a length word followed by that many bytes.
    for (const std::uint32_t i : {2u, 20u, 21u, 23u, 24u, 26u, 27u})
        if (!FillsField(top, i, 4 + top.U32(i), strProblem, "top string"))
            return strProblem;
    // A count word, then 40 bytes for each entry.
    if (!FillsField(top, 16, 4 + 40 * std::size_t(top.U32(16)), strProblem, "bones"))
        return strProblem;
    const STable materials = top.Sub(6);
    if (!IsSoundTable(materials, 0xFFFFFFFFu, strProblem, "materials"))
        return strProblem;
    for (std::uint32_t m = 0; m < materials.Count(); ++m)
        if (!IsSoundTable(materials.Sub(m), 3, strProblem, "material"))
            return strProblem;

    // The main packer's attributes add up to each stream's stride.
    const STable attributes = top.Sub(22);
    if (!IsSoundTable(attributes, 0xFFFFFFFFu, strProblem, "attributes"))
        return strProblem;
    std::vector<std::uint32_t> auStrides;
    for (std::uint32_t a = 0; a < attributes.Count(); ++a)
    {
        const STable attribute = attributes.Sub(a);
        if (!IsSoundTable(attribute, 6, strProblem, "attribute"))
            return strProblem;
        const std::uint32_t uStream = attribute.U32(3);
        // Attributes may name streams in any order; a stream that no attribute names keeps a
        // stride of 0.
        if (uStream >= auStrides.size())
            auStrides.resize(uStream + 1, 0);
        // Width times component count: type 6 with 3 components adds 2 * 3 = 6 bytes.
        auStrides[uStream] += TypeWidth(attribute.U32(0)) * attribute.U32(1);
    }

    // Information and data are parallel tables: entry l of both describes the same LOD, so their
    // counts must agree.
    const STable infos = top.Sub(31);
    const STable datas = top.Sub(40);
    if (!IsSoundTable(infos, 0xFFFFFFFFu, strProblem, "LOD information") ||
        !IsSoundTable(datas, infos.Count(), strProblem, "LOD data"))
        return strProblem;
    SSummary sSummary;
    sSummary.m_uLods = infos.Count();
    sSummary.m_uMaterials = materials.Count();
    for (std::uint32_t l = 0; l < infos.Count(); ++l)
    {
        const std::string strLod = "LOD " + std::to_string(l);
        const STable info = infos.Sub(l);
        const STable data = datas.Sub(l);
        if (!IsSoundTable(info, 2, strProblem, strLod.c_str()) || !IsSoundTable(data, 2, strProblem, strLod.c_str()))
            return strProblem;
        const STable infoStreams = info.Sub(0);
        const STable dataStreams = data.Sub(0);
        if (!IsSoundTable(infoStreams, 0xFFFFFFFFu, strProblem, "streams") ||
            !IsSoundTable(dataStreams, infoStreams.Count(), strProblem, "stream data"))
            return strProblem;
        // Stays 0 for a LOD without streams, which makes any index out of range below.
        std::uint32_t uVertexCount = 0;
        for (std::uint32_t s = 0; s < infoStreams.Count(); ++s)
        {
            const STable streamInfo = infoStreams.Sub(s);
            const STable streamData = dataStreams.Sub(s);
            if (!IsSoundTable(streamInfo, 3, strProblem, "stream") ||
                !IsSoundTable(streamData, 2, strProblem, "stream data"))
                return strProblem;
            const std::uint32_t uVertices = streamData.U32(1);
            // The vertex block is a count word, a stride word and then the vertices: 100 vertices
            // of stride 28 take 8 + 2800 bytes.
            const std::uint32_t uStride = streamData.Word(streamData.FieldStart(1) + 4);
            if (!FillsField(streamData, 1, 8 + std::size_t(uVertices) * uStride, strProblem, strLod + " vertices"))
                return strProblem;
            // The billboard level, last when there are billboards, follows the billboard packer.
            const bool bMainPacker = l + 1 < infos.Count() || (top.Sub(30).U32(0) & 0xFFu) == 0;
            // Stride and count are stored in both tables and must match. The attribute strides are
            // compared only where the main packer made the LOD.
            if (streamInfo.U32(1) != uStride || streamInfo.U32(2) != uVertices ||
                (bMainPacker && (s >= auStrides.size() || uStride != auStrides[s])))
                return strLod + ": stream " + std::to_string(s) + " disagrees with its information";
            if (s == 0)
                uVertexCount = uVertices;
            else if (uVertices != uVertexCount)
                return strLod + ": streams of different vertex counts";
        }
        const std::uint32_t uIndices = data.U32(1);
        const std::uint32_t uIndexSize = data.Word(data.FieldStart(1) + 4);
        // With size 0 the block is just its two header words, and the index loop below is skipped.
        if (uIndexSize != 0 && uIndexSize != 2 && uIndexSize != 4)
            return strLod + ": index size " + std::to_string(uIndexSize);
        if (!FillsField(data, 1, 8 + std::size_t(uIndices) * uIndexSize, strProblem, strLod + " indices"))
            return strProblem;
        const std::size_t uIndexStart = data.FieldStart(1) + 8;
        for (std::uint32_t i = 0; i < uIndices && uIndexSize != 0; ++i)
        {
            // Zeroed first because a 2-byte index overwrites only half of the word. The size check
            // above keeps the reads inside the field.
            std::uint32_t uIndex = 0;
            std::memcpy(&uIndex, aFile.data() + uIndexStart + std::size_t(i) * uIndexSize, uIndexSize);
            if (uIndex >= uVertexCount)
                return strLod + ": index " + std::to_string(uIndex) + " past " + std::to_string(uVertexCount) + " vertices";
        }
        const std::uint32_t uBatches = info.U32(1);
        if (!FillsField(info, 1, 4 + 16 * std::size_t(uBatches), strProblem, strLod + " batches"))
            return strProblem;
        // Batches must tile the index block without gap or overlap: with counts 300 and 150 they
        // start at 0 and 300, and the sum 450 must equal uIndices.
        std::uint32_t uNext = 0;
        std::uint64_t uPreviousKey = 0;
        for (std::uint32_t b = 0; b < uBatches; ++b)
        {
            const std::size_t uAt = info.FieldStart(1) + 4 + 16 * std::size_t(b);
            const std::uint32_t uMaterial = info.Word(uAt);
            // The material sits in the high half, so batches sort by material first and by the
            // second word within it. Equal pairs are refused too.
            const std::uint64_t uKey = (std::uint64_t(uMaterial) << 32) | info.Word(uAt + 4);
            if (info.Word(uAt + 8) != uNext || info.Word(uAt + 12) % 3 != 0 || (b > 0 && uKey <= uPreviousKey))
                return strLod + ": batch " + std::to_string(b) + " does not follow the one before";
            if (uMaterial >= materials.Count())
                return strLod + ": batch material " + std::to_string(uMaterial) + " out of range";
            uNext += info.Word(uAt + 12);
            uPreviousKey = uKey;
        }
        if (uNext != uIndices)
            return strLod + ": batches cover " + std::to_string(uNext) + " of " + std::to_string(uIndices) + " indices";
        // Exact, as every batch count is a multiple of 3 and they add up to uIndices.
        sSummary.m_uTriangles += uIndices / 3;
        sSummary.m_uVertices += uVertexCount;
    }
    // Written only for a sound file; after a problem the caller's summary is unchanged.
    if (pSummary != nullptr)
        *pSummary = sSummary;
    return std::string();
}
} // namespace RuntimeSdkFileCheck
