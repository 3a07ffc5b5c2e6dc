/*
 * Appends one detail level as vertices, indices and draw calls, in that fixed order.
 */
#include "export/ArborvaneDataBuffer/GameEngine9/CLodWriter.h"

namespace ArborvaneDataBuffer::GameEngine9
{

void CLodWriter::Write()
{
    AddArray(m_aVertices);
    AddArray(m_aIndices);
    AddArray(m_aDrawCalls);
}

} // namespace ArborvaneDataBuffer::GameEngine9
