#include "export/ArborvaneDataBuffer/ArborvaneSDK/CLodDataWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CLodDataWriter::Write()
{
    if (!m_bPrepared)
    {
        WriteFields();
        return;
    }
    // Write follows a Reset, as the prepared table did.
    SwapFields(m_cPrepared);
    m_cPrepared = CTableWriter();
    m_bPrepared = false;
}

void CLodDataWriter::Prepare()
{
    Reset();
    WriteFields();
    SwapFields(m_cPrepared);
    Reset();
    m_bPrepared = true;
}

void CLodDataWriter::WriteFields()
{
    AddTableArray(m_aStreams);
    const std::size_t uIndices = m_nIndexSize > 0 ? m_aIndices.size() / m_nIndexSize : m_aIndices.size();
    AddSizedBlock(std::uint32_t(uIndices), m_nIndexSize, m_aIndices.data(), uIndices * m_nIndexSize);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
