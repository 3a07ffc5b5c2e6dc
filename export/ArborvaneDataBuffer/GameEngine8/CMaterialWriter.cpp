/*
 * Appends one material as four fields found by position, so reordering them changes the format.
 */
#include "export/ArborvaneDataBuffer/GameEngine8/CMaterialWriter.h"

namespace ArborvaneDataBuffer::GameEngine8
{

void CMaterialWriter::Write()
{
    AddString(m_strName);
    AddValue(m_bTwoSided);
    AddValue(m_bBillboard);
    AddTableArray(m_aMaps);
}

} // namespace ArborvaneDataBuffer::GameEngine8
