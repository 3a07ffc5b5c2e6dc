#pragma once

#include "assets/CAssets.h"
#include "framework/ZelMasterXMLInterface.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A colour set of the older document form; kept only while the section is read.
struct SLegacyColorSet
{
    std::int32_t ID = -1;
    std::string Name;
    std::uint32_t Diffuse = 0xFFFFFFFFu;
    std::uint32_t Specular = 0xFF191919u;
    float Shininess = 13.7f;
    bool UseSpecular = true;
    std::uint32_t Transmission = 0xFF545454u;
    bool UseTransmission = true;
    std::int32_t Culling = 0;
};

// What one CAssets::ReadXml call keeps while it visits the section.
struct CAssets::SXmlReadState
{
    SAssetImportMaps* m_pMaps = nullptr;
    const SImportOptions* m_pOptions = nullptr;
    std::set<std::int32_t> m_setMaterials;
    std::set<std::int32_t> m_setMeshes;
    std::set<std::int32_t> m_setDisplacements;
    std::set<std::int32_t> m_setMasks;
    // Ids in the order the section lists them: a list updated in place (an undo step) takes it back.
    std::vector<std::int32_t> m_vDisplacementOrder;
    std::vector<std::int32_t> m_vMaskOrder;
    std::vector<SLegacyColorSet> m_vColorSets;
    // An older material element was met: displacement maps then default to no normalising.
    bool m_bLegacyMaterialRead = false;

    bool IsImport() const { return m_pMaps != nullptr; }

    // Counts read from the document size arrays only when the Base64 text of their child can fill
    // them: nCount records of nRecordSize bytes. A negative count never fits.
    static bool BinaryChildHolds(const ZelMasterXMLInterface& xml, const char* pName, std::int64_t nCount,
                                 std::size_t nRecordSize);
    // One "<error>" line naming the asset and what was wrong; the caller leaves that part unread.
    static void ReportDamaged(const char* pKind, const std::string& strName, const std::string& strWhat);
};

// The section's names of missing values.
inline constexpr const char* kUnknownAssetName = "&&Unknown&&";

