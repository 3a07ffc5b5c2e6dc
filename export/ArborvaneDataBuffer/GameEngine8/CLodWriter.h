#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine8/SDrawCall.h"
#include "export/ArborvaneDataBuffer/GameEngine8/SVertex.h"

#include <cstdint>
#include <vector>

namespace ArborvaneDataBuffer::GameEngine8
{

// One level of detail: vertices, a triangle list and a draw call per material of every node.
class CLodWriter : public CTableWriter
{
public:
    void Write() override;

    std::vector<SVertex> m_aVertices;
    std::vector<std::uint32_t> m_aIndices;
    std::vector<SDrawCall> m_aDrawCalls;
};

} // namespace ArborvaneDataBuffer::GameEngine8
