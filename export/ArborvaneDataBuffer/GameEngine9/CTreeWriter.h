#pragma once

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CBillboardInfoWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CCollisionObjectWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeInfoWriter.h"
#include "export/ArborvaneDataBuffer/CWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine8/SBone.h"
#include "export/ArborvaneDataBuffer/GameEngine9/CLodWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine9/CMaterialWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine9/CWindConfigSDKWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ArborvaneDataBuffer::GameEngine9
{

// The top table of a game engine 9 tree file (.av9). Tree information, billboard information and
// collision objects are the runtime SDK file's tables; bones are the game engine 8 records.
class CTreeWriter : public CWriter
{
public:
    void Write() override;
    const char* Signature() const override { return "Arborvane9______"; }

    std::uint32_t m_nVersionMajor = 9;
    std::uint32_t m_nVersionMinor = 0;
    // Minimum x, y, z, then maximum x, y, z, in export axes.
    std::array<float, 6> m_boxExtents = {};
    ArborvaneSDK::CTreeInfoWriter m_cTreeInfo;
    ArborvaneSDK::CBillboardInfoWriter m_cBillboardInfo;
    std::vector<CLodWriter> m_aLods;
    std::vector<ArborvaneSDK::CCollisionObjectWriter> m_aCollisionObjects;
    std::vector<CMaterialWriter> m_aMaterials;
    std::uint32_t m_nLightmapResolution = 0;
    std::string m_strTexturePacking;
    CWindConfigSDKWriter m_cWind;
    std::vector<GameEngine8::SBone> m_aBones;
};

} // namespace ArborvaneDataBuffer::GameEngine9
