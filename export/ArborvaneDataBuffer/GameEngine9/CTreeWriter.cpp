/*
 * Lays out the tree's 21 top-level fields in file order, with zero words holding the places
 * between the filled ones.
 */
#include "export/ArborvaneDataBuffer/GameEngine9/CTreeWriter.h"

namespace ArborvaneDataBuffer::GameEngine9
{

namespace
{
// Four zero bytes, which CTable reads as the number 0, an empty array or a table without fields.
constexpr std::uint32_t kuZero = 0;
} // namespace

void CTreeWriter::Write()
{
    AddValue(m_nVersionMajor);
    AddValue(m_nVersionMinor);
    AddValue(m_boxExtents);
    AddTable(m_cTreeInfo);
    AddValue(kuZero);
    AddTableArray(m_aLods);
    AddTable(m_cBillboardInfo);
    AddTableArray(m_aCollisionObjects);
    AddValue(kuZero);
    AddValue(kuZero);
    AddTableArray(m_aMaterials);
    AddValue(m_nLightmapResolution);
    AddString(m_strTexturePacking);
    AddValue(kuZero);
    AddValue(kuZero);
    AddTable(m_cWind);
    // Fields 16 to 19, which put the bones at index 20.
    for (int i = 0; i < 4; ++i)
        AddValue(kuZero);
    AddArray(m_aBones);
}

} // namespace ArborvaneDataBuffer::GameEngine9
