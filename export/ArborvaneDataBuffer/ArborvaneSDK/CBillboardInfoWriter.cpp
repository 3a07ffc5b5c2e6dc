#include "export/ArborvaneDataBuffer/ArborvaneSDK/CBillboardInfoWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CBillboardInfoWriter::Write()
{
    AddValue(m_bHasBillboards);
    AddValue(m_bTopDown);
    AddValue(m_nFaces);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
