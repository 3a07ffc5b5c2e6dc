/*
 * Appends one detail level as three array fields; their order fixes their indexes.
 */
#include "export/ArborvaneDataBuffer/GameEngine8/CLodWriter.h"

namespace ArborvaneDataBuffer::GameEngine8
{

void CLodWriter::Write()
{
    AddArray(m_aVertices);
    AddArray(m_aIndices);
    AddArray(m_aDrawCalls);
}

} // namespace ArborvaneDataBuffer::GameEngine8
