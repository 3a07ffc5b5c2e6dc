#include "export/ArborvaneDataBuffer/ArborvaneSDK/CLodInfoWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CLodInfoWriter::Write()
{
    AddTableArray(m_aStreams);
    AddArray(m_aBatches);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
