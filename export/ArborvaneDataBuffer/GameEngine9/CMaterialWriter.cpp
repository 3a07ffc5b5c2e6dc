/*
 * Appends one material as five fields found by position; each flag takes one byte plus three of
 * padding.
 */
#include "export/ArborvaneDataBuffer/GameEngine9/CMaterialWriter.h"

namespace ArborvaneDataBuffer::GameEngine9
{

void CMaterialWriter::Write()
{
    AddString(m_strName);
    AddValue(m_bTwoSided);
    AddValue(m_bFlipNormalsOnBackside);
    AddValue(m_bBillboard);
    AddTableArray(m_aMaps);
}

} // namespace ArborvaneDataBuffer::GameEngine9
