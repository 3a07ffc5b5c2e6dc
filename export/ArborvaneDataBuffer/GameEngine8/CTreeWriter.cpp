/*
 * Lays out the tree's ten top-level fields in file order; CWriter::Save calls Write between Reset
 * and Finish, and nested writers run from here.
 */
#include "export/ArborvaneDataBuffer/GameEngine8/CTreeWriter.h"

namespace ArborvaneDataBuffer::GameEngine8
{

void CTreeWriter::Write()
{
    AddValue(m_nVersionMajor);
    AddValue(m_nVersionMinor);
    AddValue(m_bHasBillboards);
    AddTableArray(m_aLods);
    AddTableArray(m_aCollisionObjects);
    AddTableArray(m_aMaterials);
    AddValue(m_nLightmapResolution);
    AddValue(m_sWind);
    AddArray(m_aBones);
    AddTable(m_cTreeInfo);
}

} // namespace ArborvaneDataBuffer::GameEngine8
