#pragma once

#include "export/sdk/SAttributeValue.h"
#include "export/sdk/SPackerStream.h"

#include <cstddef>
#include <future>
#include <vector>

namespace ArborvaneDataBuffer::ArborvaneSDK
{
class CLodDataWriter;
}

// Stores the values a vertex packer program gave one level's vertices into the level's streams, a
// block of vertices at a time on a thread of its own: the program, which runs in one interpreter
// vertex after vertex, meanwhile goes on with the next block.
class CVertexValueStorer
{
public:
    // The streams of data are sized for every vertex of the level beforehand; uRowValues is four
    // times the packer's attributes. The first row is the level's vertex uFirst.
    CVertexValueStorer(const std::vector<SPackerStream>& aStreams,
                       ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter& data, std::size_t uRowValues,
                       std::size_t uFirst = 0);
    CVertexValueStorer(const CVertexValueStorer&) = delete;
    CVertexValueStorer& operator=(const CVertexValueStorer&) = delete;
    // Stores what is left.
    ~CVertexValueStorer();

    // The cleared values of the level's next vertex, valid until the next call.
    SAttributeValue* NextRow();

private:
    // Hands the filled rows to the storing thread once it is done with the ones before.
    void Flush();
    // Stores the rows, then clears them for their next filling.
    void Store(std::size_t uFirst, std::size_t uRows);

    const std::vector<SPackerStream>& m_aStreams;
    ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter& m_data;
    std::size_t m_uRowValues = 0;
    std::vector<SAttributeValue> m_aFilling;
    std::vector<SAttributeValue> m_aStoring;
    // The level's number of the first vertex being filled, and rows filled so far.
    std::size_t m_uFirst = 0;
    std::size_t m_uFilled = 0;
    std::future<void> m_stored;
};
