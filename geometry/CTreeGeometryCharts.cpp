/*
 * Decides which baked material a geometry batch belongs to and names the texture files of a bake.
 * Batches whose keys are equal gather in one chart of m_mapBakedMaterials, so every field set in
 * the key splits charts further. User adjustments reach those charts later through the key's text
 * form, so batches have to be registered first.
 */
#include "geometry/CTreeGeometry.h"

#include "geometry/textures/IUnwrapSettings.h"
#include "model/CTreeModel.h"

#include <cstdint>

// Without bRegister this only computes the key. Registering stores the address of b, so the batch
// must stay in place while the chart is used, and registering it twice lists it twice. The weight
// is that of the last batch registered under the key.
SBatchMaterialKey CTreeGeometry::MakeBatchMaterialKey(SGeometryBatch& b, bool bRegister, bool bGame, int nKind)
{
    float fWeight = 1.0f;
    const SBatchMaterialKey key = BatchMaterialKey(b, bGame, nKind, fWeight);
    if (bRegister)
    {
        SUnwrapChart& chart = m_mapBakedMaterials[key];
        chart.m_fWeight = fWeight;
        chart.m_bUnwrapped = m_bObjectImageMode || key.m_uObject != 0;
        chart.m_aBatches.push_back(&b);
    }
    return key;
}

SBatchMaterialKey CTreeGeometry::BatchMaterialKey(const SGeometryBatch& b, bool bGame, int nKind, float& fWeight) const
{
    const IUnwrapSettings* pSettings = m_pUnwrapSettings;
    const int nMode = pSettings != nullptr ? pSettings->GetControlMode() : 0;
    // A game export uses the texture rules below only when the favor area is exactly 100.
    const bool bFavorTexture = bGame && pSettings != nullptr && pSettings->GetFavorArea() == 100;
    auto isUnwrapped = [&](int nRow) { return pSettings != nullptr && pSettings->IsRowUnwrapped(nRow); };
    auto rowScale = [&](int nRow) { return pSettings != nullptr ? pSettings->GetRowScale(nRow) : 1.0f; };

    SBatchMaterialKey key;
    key.m_nKind = nKind;
    key.m_nMaterialId = b.m_nMaterialId;
    // Ids above 999 are reduced to their last three digits: 2005 gives 5, 999 stays 999 and 1000
    // gives 0. A base of 0 gets neither an atlas nor an instance.
    const int nBase = b.m_nMaterialId > 999 ? b.m_nMaterialId % 1000 : b.m_nMaterialId;
    int nRow = nBase;
    if (nBase > 0)
    {
        // The row is the base id itself unless assets are consulted; a negative index from them
        // becomes row 0.
        if ((!bGame || bFavorTexture) && m_pTreeModel != nullptr && m_pTreeModel->GetAssets() != nullptr)
            nRow = std::max(0, m_pTreeModel->GetAssets()->FindMaterialIndex(nBase));
        if (!m_bObjectImageMode && !m_bMultiObjectImage)
        {
            // Looked up by the full id, not the base, so 5 and 2005 can lie in different atlases.
            const auto itName = m_mapMaterialAtlasNames.find(b.m_nMaterialId);
            if (itName != m_mapMaterialAtlasNames.end())
            {
                const auto itIndex = m_mapAtlasIndices.find(itName->second);
                if (itIndex != m_mapAtlasIndices.end())
                    key.m_nAtlas = itIndex->second;
            }
        }
    }
    fWeight = 1.0f;
    // When this is skipped, source and object keep their defaults and the weight stays 1.
    if (!bGame || bFavorTexture)
    {
        const auto uNamed = std::uint64_t(reinterpret_cast<std::uintptr_t>(b.m_pNamedObject));
        if (b.m_pNamedObject != nullptr)
        {
            if (nMode == 0)
            {
                key.m_uSource = std::uint64_t(std::int64_t(b.m_eGeometryType));
                key.m_uObject = isUnwrapped(b.m_eGeometryType) ? uNamed : 0;
                fWeight = rowScale(b.m_eGeometryType);
            }
            else if (nMode == 2)
            {
                // In this mode a named object is its own source and object without asking for a
                // row, and its weight stays 1.
                key.m_uSource = key.m_uObject = uNamed;
            }
            else
            {
                key.m_uObject = isUnwrapped(nRow) ? uNamed : 0;
                fWeight = rowScale(nRow);
            }
        }
        else
        {
            int nChartRow = nRow;
            if (nMode == 0)
            {
                nChartRow = b.m_eGeometryType;
                key.m_uSource = std::uint64_t(std::int64_t(b.m_eGeometryType));
            }
            else if (nMode == 2)
            {
                nChartRow = pSettings != nullptr ? pSettings->GetGeneratorRow(b.m_pGenerator) : -1;
                key.m_uSource = std::uint64_t(reinterpret_cast<std::uintptr_t>(b.m_pGenerator));
            }
            // Adding the part index separates the parts of one node: a node at address 4096 gives
            // 4099 for part 3.
            if (isUnwrapped(nChartRow))
                key.m_uObject = std::uint64_t(reinterpret_cast<std::uintptr_t>(b.m_pNode))
                              + std::uint64_t(std::int64_t(b.m_nPartIndex));
            fWeight = rowScale(nChartRow);
        }
    }
    int nUnwrapAction = 0;
    // A map with entries replaces the material table entirely: an id it lacks gets action 0, not
    // the table's value.
    if (!m_mapMaterialUnwrapActions.empty())
    {
        const auto it = m_mapMaterialUnwrapActions.find(b.m_nMaterialId);
        nUnwrapAction = it != m_mapMaterialUnwrapActions.end() ? it->second : 0;
    }
    else
    {
        const auto it = m_mapMaterials.find(b.m_nMaterialId);
        nUnwrapAction = it != m_mapMaterials.end() ? it->second.UnwrapAction : 0;
    }
    // Action 1 gives each instance its own key. A bake instance of -1 means none is set, and the
    // plain instance is used.
    if (nBase > 0 && nUnwrapAction == 1)
        key.m_nInstance = b.m_nBakeInstance != -1 ? b.m_nBakeInstance : b.m_nInstance;
    return key;
}

void CTreeGeometry::ApplyAtlasAdjustments(const std::map<std::string, SAtlasAdjustment>& mapAdjustments)
{
    for (auto& [key, chart] : m_mapBakedMaterials)
    {
        const auto it = mapAdjustments.find(key.ToString());
        // Charts without an entry keep the values they have.
        if (it == mapAdjustments.end())
            continue;
        chart.m_vUserTranslate[0] = it->second.m_vTranslate[0];
        chart.m_vUserTranslate[1] = it->second.m_vTranslate[1];
        chart.m_vUserScale[0] = it->second.m_vScale[0];
        chart.m_vUserScale[1] = it->second.m_vScale[1];
        chart.m_fUserRotation = it->second.m_fRotation;
    }
}

std::string CTreeGeometry::GetBakedTextureFileName(const CAssets::SMaterial& material, int nChannel, int nTile) const
{
    if (m_strBakeBaseName.empty())
        return {};
    // After a layout, the atlas its charts were placed in (the unnamed one unless atlases are separate).
    std::string strAtlas = material.AtlasName;
    if (!m_mapAtlasIndices.empty())
    {
        const auto it = m_mapMaterialAtlasNames.find(material.ID);
        strAtlas = it != m_mapMaterialAtlasNames.end() ? it->second : std::string();
    }
    // With base "Oak", an atlas stem "Bark", channel 2 and tile 1001 this gives
    // "OakBark_2.1001.tif" in a UDIM layout and "OakBark_2.tif" otherwise. Channel 0 adds no
    // suffix, and tile -1 leaves the UDIM placeholder in the name.
    std::string strName = m_strBakeBaseName + (strAtlas.empty() ? std::string() : MakeSafeFileStem(strAtlas));
    if (nChannel != 0)
        strName += "_" + std::to_string(nChannel);
    if (m_pUnwrapSettings != nullptr && m_pUnwrapSettings->UsesUdimLayout())
        strName += nTile == -1 ? std::string(".<UDIM>") : "." + std::to_string(nTile);
    return strName + ".tif";
}
