#include "export/ArborvaneDataBuffer/GameEngine9/CWindConfigSDKWriter.h"

namespace ArborvaneDataBuffer::GameEngine9
{

void CWindConfigSDKWriter::AddCommonTable()
{
    CWindConfigCommonWriter common;
    static_cast<ArborvaneSDK::CWindConfigCommonWriter&>(common) = m_cCommon;
    common.m_fStrength = m_fStrength;
    AddTable(common);
}

} // namespace ArborvaneDataBuffer::GameEngine9
