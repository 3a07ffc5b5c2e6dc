#pragma once

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CCollisionObjectWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeInfoWriter.h"
#include "export/ArborvaneDataBuffer/CWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine8/CLodWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine8/CMaterialWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine8/SBone.h"
#include "export/ArborvaneDataBuffer/GameEngine8/SWindParameters.h"

#include <cstdint>
#include <vector>

namespace ArborvaneDataBuffer::GameEngine8
{

// The top table of a game engine 8 tree file (.av). The collision objects and tree information are
// the runtime SDK file's tables.
class CTreeWriter : public CWriter
{
public:
    void Write() override;
    const char* Signature() const override { return "Arborvane___"; }

    std::uint32_t m_nVersionMajor = 0;
    std::uint32_t m_nVersionMinor = 0;
    bool m_bHasBillboards = false;
    std::vector<CLodWriter> m_aLods;
    std::vector<ArborvaneSDK::CCollisionObjectWriter> m_aCollisionObjects;
    std::vector<CMaterialWriter> m_aMaterials;
    std::uint32_t m_nLightmapResolution = 0;
    SWindParameters m_sWind;
    std::vector<SBone> m_aBones;
    ArborvaneSDK::CTreeInfoWriter m_cTreeInfo;
};

} // namespace ArborvaneDataBuffer::GameEngine8
