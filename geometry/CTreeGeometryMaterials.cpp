#include "geometry/CTreeGeometry.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/IMaterialTextureRefresher.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace
{
CAssets::SMaterial* FindLibraryMaterial(CTreeModel* pModel, int nId)
{
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return nullptr;
    for (CAssets::SMaterial& material : pAssets->GetMaterials())
        if (material.ID == nId && !material.IsGroup)
            return &material;
    return nullptr;
}

void MarkMaterialSlotsForReload(CAssets::SMaterial& material)
{
    for (CAssets::STextureSlot& slot : material.Maps)
        slot.m_bReload = true;
}
} // namespace

std::string CTreeGeometry::MakeSafeMaterialName(const std::string& strName)
{
    // Plain ASCII names, nearly all of them, need no conversion: their letters and digits are
    // the ones QChar finds.
    if (std::all_of(strName.begin(), strName.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }))
    {
        std::string strSafe;
        strSafe.reserve(strName.size() + 4);
        for (const char c : strName)
        {
            if (std::isalnum(static_cast<unsigned char>(c)) != 0)
                strSafe += c;
            else if (strSafe.empty() || strSafe.back() != '_')
                strSafe += '_';
        }
        return strSafe + "_Mat";
    }
    const QString strText = QString::fromUtf8(strName.c_str(), int(strName.size()));
    QString strSafe;
    for (const QChar ch : strText)
    {
        if (ch.isLetterOrNumber())
            strSafe += ch;
        else if (strSafe.isEmpty() || !strSafe.endsWith(QLatin1Char('_')))
            strSafe += QLatin1Char('_');
    }
    strSafe += QStringLiteral("_Mat");
    return strSafe.toStdString();
}

std::string CTreeGeometry::MakeSafeFileStem(const std::string& strName)
{
    std::string strStem;
    for (char c : strName)
        strStem += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    // Leading dots would make "..", a hidden file or a parent folder.
    std::size_t uFirst = 0;
    while (uFirst < strStem.size() && (strStem[uFirst] == '.' || strStem[uFirst] == ' '))
        ++uFirst;
    strStem.erase(0, uFirst);
    return strStem.empty() ? std::string("_") : strStem;
}

std::set<const CAssets::SMaterial*> CTreeGeometry::RefreshSourceMaterials(const std::map<int, CAssets::SMaterial>* pOverrides)
{
    std::set<const CAssets::SMaterial*> setRefreshed;
    CAssets* pAssets = m_pTreeModel != nullptr ? m_pTreeModel->GetAssets() : nullptr;
    // An object image lowers the resolution of each material just before its copy.
    if (m_pTextureRefresher == nullptr || pAssets == nullptr || m_bObjectImageMode)
        return setRefreshed;
    // The ids BuildMaterials finds copied when it reaches each batch, variations included.
    std::set<int> setCopied;
    for (const auto& [nId, material] : m_mapMaterials)
        setCopied.insert(nId);
    std::vector<CAssets::SMaterial*> apSources;
    for (const SGeometryBatch& b : m_aBatches)
    {
        for (int nRef = 0; nRef < 2; ++nRef)
        {
            if (nRef == 1 && b.m_pBlendMesh == nullptr)
                continue;
            const int nId = nRef == 0 ? b.m_nMaterialId : b.m_nBlendMaterialId;
            if (!setCopied.insert(nId).second)
                continue;
            CAssets::SMaterial* pSource = nullptr;
            if (pOverrides != nullptr)
            {
                const auto it = pOverrides->find(nId);
                pSource = it != pOverrides->end() ? const_cast<CAssets::SMaterial*>(&it->second) : nullptr;
            }
            else
            {
                pSource = FindLibraryMaterial(m_pTreeModel, nId);
            }
            const float fVariation = pSource != nullptr ? pSource->VariationAmount
                                                        : pAssets->GetDefaultMaterial().VariationAmount;
            if (m_sOptions.m_bIncludeVariations && fVariation > 0.0f)
                for (int j = 0; j < 3; ++j)
                    setCopied.insert(nId + 1000 * (j + 1));
            // The default material is copied afresh for each id, and refreshed as it is.
            if (pSource != nullptr && setRefreshed.insert(pSource).second)
                apSources.push_back(pSource);
        }
    }
    m_pTextureRefresher->RefreshMaterialTextures(*pAssets, apSources);
    return setRefreshed;
}

bool CTreeGeometry::BuildMaterials(const std::map<int, CAssets::SMaterial>* pOverrides)
{
    bool bResult = true;
    CAssets* pAssets = m_pTreeModel != nullptr ? m_pTreeModel->GetAssets() : nullptr;
    // The materials' files are read side by side before any is copied.
    const std::set<const CAssets::SMaterial*> setRefreshed = RefreshSourceMaterials(pOverrides);
    // A tree's leaves are tens of thousands of batches in runs of one material: its copy is looked
    // up once for each run. The map's entries never move once made.
    bool bLastKnown = false;
    int nLastId = 0;
    std::map<int, CAssets::SMaterial>::iterator itLast;
    for (SGeometryBatch& b : m_aBatches)
    {
        for (int nRef = 0; nRef < 2; ++nRef)
        {
            if (nRef == 1 && b.m_pBlendMesh == nullptr)
                continue;
            int& nId = nRef == 0 ? b.m_nMaterialId : b.m_nBlendMaterialId;
            const bool bSameAsLast = bLastKnown && nId == nLastId;
            if (!bSameAsLast && !m_mapMaterials.count(nId))
            {
                // Built only when needed: a material costs a dozen slots of curves.
                std::optional<CAssets::SMaterial> oDefault;
                CAssets::SMaterial* pSource = nullptr;
                if (pOverrides != nullptr)
                {
                    const auto it = pOverrides->find(nId);
                    if (it == pOverrides->end())
                    {
                        // A bad override table is a reported error, not an exception.
                        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Export material %d is missing.\n", nId);
                        bResult = false;
                    }
                    else
                    {
                        pSource = const_cast<CAssets::SMaterial*>(&it->second);
                    }
                }
                else
                {
                    pSource = FindLibraryMaterial(m_pTreeModel, nId);
                }
                if (pSource == nullptr)
                {
                    oDefault.emplace();
                    if (pAssets != nullptr)
                        *oDefault = pAssets->GetDefaultMaterial();
                    pSource = &*oDefault;
                }
                if (m_bObjectImageMode && pSource->Resolution != 1 && !oDefault)
                {
                    m_mapSavedTextureResolutions[nId] = pSource->Resolution;
                    pSource->Resolution = 1;
                    MarkMaterialSlotsForReload(*pSource);
                }
                if (m_pTextureRefresher != nullptr && pAssets != nullptr && setRefreshed.count(pSource) == 0)
                    m_pTextureRefresher->RefreshMaterialTextures(*pAssets, {pSource});
                CAssets::SMaterial& copy = CAssets::SMaterial::AssignInto(m_mapMaterials, nId, *pSource);
                CAssets::SMaterial::CopyTextureHandles(copy, *pSource);
                if (!m_sOptions.m_bIncludeVariations)
                {
                    copy.VariationAmount = 0.0f;
                }
                else if (copy.VariationAmount > 0.0f)
                {
                    for (int j = 0; j < 3; ++j)
                    {
                        const int nVariation = nId + 1000 * (j + 1);
                        CAssets::SMaterial& variation = CAssets::SMaterial::AssignInto(m_mapMaterials, nVariation, copy);
                        CAssets::SMaterial::CopyTextureHandles(variation, copy);
                        variation.Name += "_v" + std::to_string(j + 2);
                        variation.ID = nVariation;
                        for (int k = 0; k < 3; ++k)
                            if (k != j)
                                for (int ch = 0; ch < 3; ++ch)
                                    variation.Variations[k * 3 + ch] = -1.0f;
                    }
                    copy.Variations.fill(-1.0f);
                }
            }
            if (!bSameAsLast)
            {
                bLastKnown = true;
                nLastId = nId;
                itLast = m_mapMaterials.find(nId);
            }
            const auto it = itLast;
            const SSkinMesh* pMesh = nRef == 0 ? b.m_pMesh : b.m_pBlendMesh;
            const int nIndex = nRef == 0 ? std::max(0, b.m_nFirstIndex) : 0;
            if (m_sOptions.m_bIncludeVariations && it != m_mapMaterials.end() && it->second.VariationAmount > 0.0f
                && pMesh != nullptr && std::uint32_t(nIndex) < pMesh->m_uiNumIndices)
            {
                const float w = pMesh->m_pVertices[pMesh->m_pIndices[nIndex]].m_fBinormalW;
                nId += 1000 * std::clamp(int(std::trunc(4.0f * w)), 0, 3);
            }
        }
    }
    MakeMaterialNamesSafe();
    return bResult;
}

void CTreeGeometry::MakeMaterialNamesSafe()
{
    m_mapMaterialsByName.clear();
    for (auto& [nId, material] : m_mapMaterials)
    {
        if (!material.IsGroup)
        {
            material.Name = MakeSafeMaterialName(material.Name);
            material.IsGroup = true;
        }
        // Two materials must never share a name: side files and textures are named after it.
        if (!m_mapMaterialsByName.try_emplace(material.Name, &material).second)
        {
            const std::string strStem = material.Name.substr(0, material.Name.size() - 4);
            for (int n = 2;; ++n)
            {
                std::string strTry = strStem + "_" + std::to_string(n) + "_Mat";
                if (m_mapMaterialsByName.try_emplace(strTry, &material).second)
                {
                    material.Name = std::move(strTry);
                    break;
                }
            }
        }
        if (!m_sOptions.m_bAtlasAllowSeparate)
            material.AtlasName.clear();
        for (CAssets::STextureSlot& slot : material.Maps)
            slot.m_strSourceFilename = slot.TexFilename;
    }
}

void CTreeGeometry::RestoreTextureResolutions()
{
    for (const auto& [nId, nResolution] : m_mapSavedTextureResolutions)
    {
        if (nId <= 0)
            continue;
        if (CAssets::SMaterial* pMaterial = FindLibraryMaterial(m_pTreeModel, nId))
        {
            pMaterial->Resolution = nResolution;
            pMaterial->Maps[0].m_bReload = true;
        }
    }
}
