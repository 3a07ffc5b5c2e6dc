#include "export/sdk/CVertexValueStorer.h"

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CLodDataWriter.h"
#include "export/sdk/VertexPacking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Rows are stored a block at a time on another thread: a level of several blocks and a part block
// must come out as if every vertex had been stored in turn.
TEST(CVertexValueStorer, StoresEveryRowAsEachVertexInTurn)
{
    std::vector<SPackerStream> aStreams(2);
    aStreams[0].m_aAttributes = {{7, 3, false, "", 0}};
    aStreams[1].m_aAttributes = {{6, 2, false, "", 1}, {1, 4, true, "", 2}, {4, 1, false, "", 3}};
    for (SPackerStream& stream : aStreams)
        for (const SPackerAttribute& attribute : stream.m_aAttributes)
            stream.m_nStride += VertexPacking::TypeWidth(attribute.m_eType) * attribute.m_nCount;
    constexpr std::size_t kuRowValues = 16;
    constexpr std::size_t kuVertices = 5000;
    const auto Value = [](std::size_t i, std::size_t k)
    {
        SAttributeValue value;
        value.m_bFloating = k % 5 != 3;
        if (value.m_bFloating)
            value.m_dValue = double((i * 31 + k * 7) % 101) / 100.0 - 0.2;
        else
            value.m_nValue = std::int64_t(i * 13 + k) - 2000;
        return value;
    };

    ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter data;
    data.m_aStreams.resize(aStreams.size());
    for (std::size_t s = 0; s < aStreams.size(); ++s)
        data.m_aStreams[s].m_aData.assign(kuVertices * aStreams[s].m_nStride, 0xAB);
    {
        CVertexValueStorer storer(aStreams, data, kuRowValues);
        for (std::size_t i = 0; i < kuVertices; ++i)
        {
            SAttributeValue* pRow = storer.NextRow();
            // The row starts cleared; the last slot is left as a program that never sets it would.
            EXPECT_FALSE(pRow[kuRowValues - 1].m_bFloating);
            EXPECT_EQ(pRow[kuRowValues - 1].m_nValue, 0);
            for (std::size_t k = 0; k + 1 < kuRowValues; ++k)
                pRow[k] = Value(i, k);
        }
    }
    for (std::size_t s = 0; s < aStreams.size(); ++s)
    {
        std::vector<std::uint8_t> aExpected(kuVertices * aStreams[s].m_nStride);
        std::uint8_t* p = aExpected.data();
        for (std::size_t i = 0; i < kuVertices; ++i)
            for (const SPackerAttribute& attribute : aStreams[s].m_aAttributes)
                for (std::uint32_t c = 0; c < attribute.m_nCount; ++c, p += VertexPacking::TypeWidth(attribute.m_eType))
                {
                    const std::size_t k = 4 * attribute.m_nSlot + c;
                    VertexPacking::StoreComponent(attribute.m_eType,
                                                  k + 1 < kuRowValues ? Value(i, k) : SAttributeValue(), p);
                }
        EXPECT_EQ(data.m_aStreams[s].m_aData, aExpected) << "stream " << s;
    }
}

// A program may set a value for some vertices only: the others must read as never set, however
// many blocks before them held values in the same places.
TEST(CVertexValueStorer, EveryRowStartsClearedWhateverEarlierRowsHeld)
{
    std::vector<SPackerStream> aStreams(1);
    aStreams[0].m_aAttributes = {{7, 4, false, "", 0}};
    aStreams[0].m_nStride = 16;
    constexpr std::size_t kuRowValues = 4;
    constexpr std::size_t kuVertices = 7000;
    ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter data;
    data.m_aStreams.resize(1);
    data.m_aStreams[0].m_aData.assign(kuVertices * 16, 0xAB);
    std::size_t uDirty = 0;
    {
        CVertexValueStorer storer(aStreams, data, kuRowValues);
        for (std::size_t i = 0; i < kuVertices; ++i)
        {
            SAttributeValue* pRow = storer.NextRow();
            for (std::size_t k = 0; k < kuRowValues; ++k)
                if (pRow[k].m_bFloating || pRow[k].m_nValue != 0)
                    ++uDirty;
            if (i % 2 == 0)
                for (std::size_t k = 0; k < kuRowValues; ++k)
                {
                    pRow[k].m_bFloating = true;
                    pRow[k].m_dValue = double(i + k);
                }
        }
    }
    EXPECT_EQ(uDirty, 0u);
    std::vector<std::uint8_t> aExpected(kuVertices * 16);
    for (std::size_t i = 0; i < kuVertices; ++i)
        for (std::size_t k = 0; k < kuRowValues; ++k)
        {
            SAttributeValue value;
            if (i % 2 == 0)
            {
                value.m_bFloating = true;
                value.m_dValue = double(i + k);
            }
            VertexPacking::StoreComponent(7, value, aExpected.data() + 16 * i + 4 * k);
        }
    EXPECT_EQ(data.m_aStreams[0].m_aData, aExpected);
}
