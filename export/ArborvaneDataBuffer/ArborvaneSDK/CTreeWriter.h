#pragma once

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CBillboardInfoWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CCollisionObjectWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CLodDataWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CLodInfoWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CMaterialWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeInfoWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CVertexAttributeWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CWindConfigSDKWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/SBone.h"
#include "export/ArborvaneDataBuffer/CWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// The top table of a runtime SDK tree file: the whole tree for real-time use. The export fills the
// members; Write only serialises them, so the same members always give the same bytes.
class CTreeWriter : public CWriter
{
public:
    void Write() override;
    const char* Signature() const override { return "ArborvaneSDK____"; }

    std::uint32_t m_nVersionMajor = 0;
    std::uint32_t m_nVersionMinor = 0;
    std::string m_strUserData;
    // Minimum x, y, z, then maximum x, y, z, in export space.
    std::array<float, 6> m_sExportBox = {};
    CTreeInfoWriter m_cTreeInfo;
    std::uint32_t m_nLightmapResolution = 0;
    std::vector<CMaterialWriter> m_aMaterials;
    CWindConfigSDKWriter m_cWind;
    std::vector<CCollisionObjectWriter> m_aCollisionObjects;
    std::vector<SBone> m_aBones;
    // The packer of every level but the billboards.
    std::string m_strVertexPacking;
    std::string m_strVertexPackingDefinition;
    std::vector<CVertexAttributeWriter> m_aVertexAttributes;
    // Empty without billboards.
    std::string m_strBillboardVertexPacking;
    std::string m_strBillboardVertexPackingDefinition;
    std::vector<CVertexAttributeWriter> m_aBillboardVertexAttributes;
    std::string m_strTexturePacking;
    std::string m_strTexturePackingDefinition;
    CBillboardInfoWriter m_cBillboardInfo;
    std::vector<CLodInfoWriter> m_aLodInfo;
    std::vector<CLodDataWriter> m_aLodData;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
