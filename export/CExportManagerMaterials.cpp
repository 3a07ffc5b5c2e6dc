#include "export/CExportManager.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/ZelStringUtils.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"


#include <algorithm>
#include <charconv>
#include <cfloat>
#include <set>
#include <utility>

namespace
{
using ModelKey = std::pair<const CTreeModel*, int>;

int FindOr0(const std::map<ModelKey, int>& mapKeys, const ModelKey& key)
{
    const auto it = mapKeys.find(key);
    return it != mapKeys.end() ? it->second : 0;
}

// Variation copies sit this far above their material's shared id, one step per variation colour.
constexpr int knVariationIdStep = 1000;

std::string TextureFilesKey(const CAssets::SMaterial& material)
{
    std::string strKey;
    for (const CAssets::STextureSlot& slot : material.Maps)
    {
        strKey += slot.TexFilename;
        strKey += '\n';
    }
    return strKey;
}

void UnsetVariationColour(CAssets::SMaterial& material, int nColour)
{
    for (int i = 0; i < 3; ++i)
        material.Variations[std::size_t(nColour * 3 + i)] = -1.0f;
}

// The name tried after a taken one: its last number counted up, or " 2" appended. The last word
// is what follows the last space, so the name's own spacing survives.
std::string NextSharedNameCandidate(const std::string& strCandidate)
{
    const std::size_t uSpace = strCandidate.rfind(' ');
    const std::size_t uLast = uSpace == std::string::npos ? 0 : uSpace + 1;
    const char* pFirst = strCandidate.data() + uLast;
    const char* pEnd = strCandidate.data() + strCandidate.size();
    unsigned long long uNumber = 0;
    const bool bDigits = pFirst != pEnd && std::all_of(pFirst, pEnd, [](char c) { return c >= '0' && c <= '9'; });
    // A number too long to count up is a word like any other.
    if (bDigits && std::from_chars(pFirst, pEnd, uNumber).ec == std::errc() && uNumber < ~0ull)
        return strCandidate.substr(0, uLast) + std::to_string(uNumber + 1);
    return strCandidate + " 2";
}

// Many trees share a material name: each new copy resumes counting where the last one stopped
// instead of walking "Bark", "Bark 2", ... again. Valid while names are only added.
class CSharedNameCounter
{
public:
    std::string MakeUnique(const std::string& strName, const std::multiset<std::string>& setNames)
    {
        const auto [it, bNew] = m_mapResume.try_emplace(strName, strName);
        std::string strCandidate = it->second;
        while (setNames.find(strCandidate) != setNames.end())
            strCandidate = NextSharedNameCandidate(strCandidate);
        it->second = strCandidate;
        return strCandidate;
    }
    // A name left the table, so an earlier candidate may be free again.
    void Forget() { m_mapResume.clear(); }

private:
    // Per name, the first candidate not yet known to be taken.
    std::map<std::string, std::string> m_mapResume;
};

// Stores a copy of the source under the id, replacing an earlier entry there (and its name and
// bucket), and lets fnAdjust give it its name and variation colours. The copy is made in its place
// in the table: a material is a dozen slots of curves.
template <typename TAdjust>
void AddShared(std::map<int, CAssets::SMaterial>& mapShared, std::multiset<std::string>& setNames,
               CSharedNameCounter& names, std::map<std::string, std::set<int>>& mapBuckets, int nId,
               const CAssets::SMaterial& source, const TAdjust& fnAdjust)
{
    if (const auto it = mapShared.find(nId); it != mapShared.end())
    {
        setNames.erase(setNames.find(it->second.Name));
        names.Forget();
        mapBuckets[TextureFilesKey(it->second)].erase(nId);
    }
    CAssets::SMaterial& material = CAssets::SMaterial::AssignInto(mapShared, nId, source);
    fnAdjust(material);
    material.ID = nId;
    setNames.insert(material.Name);
    mapBuckets[TextureFilesKey(material)].insert(nId);
}
} // namespace

std::string CExportManager::MakeUniqueSharedName(const std::string& strName,
                                                 const std::map<int, CAssets::SMaterial>& mapShared)
{
    std::multiset<std::string> setNames;
    for (const auto& [nId, material] : mapShared)
        setNames.insert(material.Name);
    return MakeUniqueSharedName(strName, setNames);
}

std::string CExportManager::MakeUniqueSharedName(const std::string& strName, const std::multiset<std::string>& setNames)
{
    std::string strCandidate = strName;
    while (setNames.find(strCandidate) != setNames.end())
        strCandidate = NextSharedNameCandidate(strCandidate);
    return strCandidate;
}

void CExportManager::MergeMaterials(CTreeGeometry& target, const std::vector<CTreeGeometry*>& apGeometries,
                                    const SExportOptions& sOptions)
{
    std::map<ModelKey, int> mapMaterialKeys;
    std::map<int, CAssets::SMaterial> mapShared;
    std::multiset<std::string> setSharedNames;
    CSharedNameCounter sharedNames;
    // Bake-equivalent materials name the same texture files: only those of one bucket are compared,
    // each bucket in ascending shared id as the whole table would be.
    std::map<std::string, std::set<int>> mapBuckets;
    std::map<MeshBounds, int, LessByFirstFloat> mapMeshBounds;
    std::map<ModelKey, int> mapMeshKeys;
    int nNextMaterial = 1;
    const CAssets::SMaterial noLibraryDefault;

    const auto fnShareMaterial = [&](const CTreeModel* pModel, int nId)
    {
        if (mapMaterialKeys.count({pModel, nId}) != 0)
            return;
        const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
        const int nIndex = pAssets != nullptr ? pAssets->FindMaterialIndex(nId) : -1;
        const CAssets::SMaterial& library = pAssets == nullptr ? noLibraryDefault
                                            : nIndex >= 0      ? pAssets->GetMaterials()[std::size_t(nIndex)]
                                                               : pAssets->GetDefaultMaterial();
        std::set<int>& setBucket = mapBuckets[TextureFilesKey(library)];
        for (const int nShared : setBucket)
        {
            if (mapShared.at(nShared).IsBakeEquivalent(library))
            {
                mapMaterialKeys[{pModel, nId}] = nShared;
                return;
            }
        }
        const int nShared = nNextMaterial++;
        const std::string strName = sharedNames.MakeUnique(library.Name, setSharedNames);
        mapMaterialKeys[{pModel, nId}] = nShared;
        const bool bVariations = sOptions.m_bIncludeVariations && library.VariationAmount > 0.0f;
        if (bVariations)
        {
            for (int nColour = 0; nColour < 3; ++nColour)
            {
                AddShared(mapShared, setSharedNames, sharedNames, mapBuckets,
                          nShared + knVariationIdStep * (nColour + 1), library,
                          [&](CAssets::SMaterial& variation)
                          {
                              variation.Name = strName + FormatString("_v%d", nColour + 2);
                              for (int nOther = 0; nOther < 3; ++nOther)
                                  if (nOther != nColour)
                                      UnsetVariationColour(variation, nOther);
                          });
            }
        }
        AddShared(mapShared, setSharedNames, sharedNames, mapBuckets, nShared, library,
                  [&](CAssets::SMaterial& shared)
                  {
                      shared.Name = strName;
                      if (bVariations)
                          for (int nColour = 0; nColour < 3; ++nColour)
                              UnsetVariationColour(shared, nColour);
                  });
    };

    for (CTreeGeometry* pGeometry : apGeometries)
    {
        for (const SGeometryBatch& batch : pGeometry->m_aBatches)
        {
            fnShareMaterial(pGeometry->m_pTreeModel, batch.m_nMaterialId);
            if (batch.m_pBlendMesh != nullptr)
                fnShareMaterial(pGeometry->m_pTreeModel, batch.m_nBlendMaterialId);
        }
    }

    int nNextMesh = 1;
    for (CTreeGeometry* pGeometry : apGeometries)
    {
        const CAssets* pAssets = pGeometry->m_pTreeModel != nullptr ? pGeometry->m_pTreeModel->GetAssets() : nullptr;
        if (pAssets == nullptr)
            continue;
        for (const CAssets::SMesh& mesh : pAssets->GetMeshes())
        {
            MeshBounds bounds = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
            if (!mesh.m_vLods.empty())
            {
                for (const SMeshLodVertex& vertex : mesh.m_vLods.front().Vertices)
                {
                    bounds[0] = std::min(bounds[0], vertex.TexCoord[0]);
                    bounds[1] = std::min(bounds[1], vertex.TexCoord[1]);
                    bounds[2] = std::max(bounds[2], vertex.TexCoord[0]);
                    bounds[3] = std::max(bounds[3], vertex.TexCoord[1]);
                }
            }
            const auto [it, bNew] = mapMeshBounds.emplace(bounds, nNextMesh);
            if (bNew)
                ++nNextMesh;
            mapMeshKeys[{pGeometry->m_pTreeModel, mesh.ID}] = it->second;
        }
    }

    for (CTreeGeometry* pGeometry : apGeometries)
    {
        const CTreeModel* pModel = pGeometry->m_pTreeModel;
        for (SGeometryBatch& batch : pGeometry->m_aBatches)
        {
            batch.m_nMaterialId = FindOr0(mapMaterialKeys, {pModel, batch.m_nMaterialId});
            batch.m_nBlendMaterialId =
                batch.m_pBlendMesh != nullptr ? FindOr0(mapMaterialKeys, {pModel, batch.m_nBlendMaterialId}) : 0;
            batch.m_nSharedMeshId = FindOr0(mapMeshKeys, {pModel, batch.m_nMeshAssetId});
        }
        pGeometry->BuildMaterials(&mapShared);
    }

    // The shared table is not needed after this: the target takes it whole.
    target.m_mapMaterials = std::move(mapShared);
    target.m_mapMaterialsByName.clear();
    for (auto& [nId, material] : target.m_mapMaterials)
        target.m_mapMaterialsByName[material.Name] = &material;
}
