#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

namespace
{
constexpr std::uint32_t kuZero = 0;
} // namespace

void CTreeWriter::Write()
{
    AddValue(m_nVersionMajor);
    AddValue(m_nVersionMinor);
    AddString(m_strUserData);
    AddValue(m_sExportBox);
    AddTable(m_cTreeInfo);
    AddValue(m_nLightmapResolution);
    AddTableArray(m_aMaterials);
    for (int i = 0; i < 3; ++i)
        AddValue(kuZero);
    AddTable(m_cWind);
    for (int i = 0; i < 4; ++i)
        AddValue(kuZero);
    AddTableArray(m_aCollisionObjects);
    AddArray(m_aBones);
    for (int i = 0; i < 3; ++i)
        AddValue(kuZero);
    AddString(m_strVertexPacking);
    AddString(m_strVertexPackingDefinition);
    AddTableArray(m_aVertexAttributes);
    AddString(m_strBillboardVertexPacking);
    AddString(m_strBillboardVertexPackingDefinition);
    AddTableArray(m_aBillboardVertexAttributes);
    AddString(m_strTexturePacking);
    AddString(m_strTexturePackingDefinition);
    AddValue(kuZero);
    AddValue(kuZero);
    AddTable(m_cBillboardInfo);
    AddTableArray(m_aLodInfo);
    for (int i = 0; i < 8; ++i)
        AddValue(kuZero);
    AddTableArray(m_aLodData);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
