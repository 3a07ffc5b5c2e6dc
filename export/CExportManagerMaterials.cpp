#include "export/CExportManager.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using ModelKey = std::pair<const CTreeModel*, int>;
struct SModelKeyHash
{
    std::size_t operator()(const ModelKey& key) const
    {
        return std::hash<const void*>()(key.first) * 31u + std::hash<int>()(key.second);
    }
};
// Only looked up, never walked in order.
using ModelKeyMap = std::unordered_map<ModelKey, int, SModelKeyHash>;

int FindOr0(const ModelKeyMap& mapKeys, const ModelKey& key)
{
    const auto it = mapKeys.find(key);
    return it != mapKeys.end() ? it->second : 0;
}

// Variation copies sit this far above their material's shared id, one step per variation colour.
constexpr int knVariationIdStep = 1000;

// Bake-equivalent materials name the same texture files, so only materials of one hash of those
// names are ever compared; a collision only adds a comparison.
std::size_t TextureFilesHash(const CAssets::SMaterial& material)
{
    std::size_t uHash = 0;
    for (const CAssets::STextureSlot& slot : material.Maps)
        uHash = uHash * 1000003u ^ std::hash<std::string_view>()(slot.TexFilename);
    return uHash;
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

// The names of the shared table. Many trees share material names, and every candidate leads to
// the same next one, so a walk jumps over the run of candidates an earlier walk found taken
// instead of trying "Bark", "Bark 2", ... again. Jumps hold while names are only added.
class CSharedNames
{
public:
    std::string MakeUnique(const std::string& strName)
    {
        std::string strCandidate = strName;
        m_astrWalked.clear();
        while (m_mapTaken.find(strCandidate) != m_mapTaken.end())
        {
            const auto it = m_mapJumps.find(strCandidate);
            std::string strNext = it != m_mapJumps.end() ? it->second : NextSharedNameCandidate(strCandidate);
            m_astrWalked.push_back(std::move(strCandidate));
            strCandidate = std::move(strNext);
        }
        for (std::string& strWalked : m_astrWalked)
            m_mapJumps.insert_or_assign(std::move(strWalked), strCandidate);
        return strCandidate;
    }
    void Reserve(std::size_t uNames)
    {
        m_mapTaken.reserve(uNames);
        m_mapJumps.reserve(uNames);
    }
    void Add(const std::string& strName) { ++m_mapTaken[strName]; }
    // A name left the table, so a candidate jumped over may be free again.
    void Remove(const std::string& strName)
    {
        if (const auto it = m_mapTaken.find(strName); it != m_mapTaken.end() && --it->second == 0)
            m_mapTaken.erase(it);
        m_mapJumps.clear();
    }

private:
    // How many shared materials carry each name.
    std::unordered_map<std::string, int> m_mapTaken;
    // From a taken candidate to the first later one not known to be taken.
    std::unordered_map<std::string, std::string> m_mapJumps;
    std::vector<std::string> m_astrWalked;
};

// Shared entries by texture-file hash, each bucket in ascending id as the whole table would be
// walked; entries of a map stay where they are, so the bucket holds them, not only their ids.
using MaterialBucket = std::vector<std::pair<int, const CAssets::SMaterial*>>;
using MaterialBuckets = std::unordered_map<std::size_t, MaterialBucket>;

bool LessById(const MaterialBucket::value_type& entry, int nId)
{
    return entry.first < nId;
}

// Stores a copy of the source under the id, replacing an earlier entry there (and its name and
// bucket), and lets fnAdjust give it its name and variation colours. The copy is made in its place
// in the table: a material is a dozen slots of curves. uFilesHash is the source's; adjusting
// leaves the files alone.
template <typename TAdjust>
void AddShared(std::map<int, CAssets::SMaterial>& mapShared, CSharedNames& names, MaterialBuckets& mapBuckets,
               int nId, const CAssets::SMaterial& source, std::size_t uFilesHash, const TAdjust& fnAdjust)
{
    if (const auto it = mapShared.find(nId); it != mapShared.end())
    {
        names.Remove(it->second.Name);
        MaterialBucket& old = mapBuckets[TextureFilesHash(it->second)];
        if (const auto itOld = std::lower_bound(old.begin(), old.end(), nId, LessById);
            itOld != old.end() && itOld->first == nId)
            old.erase(itOld);
    }
    CAssets::SMaterial& material = CAssets::SMaterial::AssignInto(mapShared, nId, source);
    fnAdjust(material);
    material.ID = nId;
    names.Add(material.Name);
    MaterialBucket& bucket = mapBuckets[uFilesHash];
    bucket.emplace(std::lower_bound(bucket.begin(), bucket.end(), nId, LessById), nId, &material);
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
    ModelKeyMap mapMaterialKeys;
    std::map<int, CAssets::SMaterial> mapShared;
    CSharedNames sharedNames;
    MaterialBuckets mapBuckets;
    std::map<MeshBounds, int, LessByFirstFloat> mapMeshBounds;
    ModelKeyMap mapMeshKeys;
    int nNextMaterial = 1;
    const CAssets::SMaterial noLibraryDefault;
    // Nearly always every batch names a library material: at most the libraries' materials and a
    // default per tree become shared, each with up to three variation copies.
    std::size_t uMaterials = 0;
    for (const CTreeGeometry* pGeometry : apGeometries)
    {
        const CAssets* pAssets = pGeometry->m_pTreeModel != nullptr ? pGeometry->m_pTreeModel->GetAssets() : nullptr;
        uMaterials += (pAssets != nullptr ? pAssets->GetMaterials().size() : 0) + 1;
    }
    mapMaterialKeys.reserve(uMaterials);
    sharedNames.Reserve(4 * uMaterials);
    mapBuckets.reserve(uMaterials);

    const auto fnShareMaterial = [&](const CTreeModel* pModel, int nId)
    {
        const auto [itKey, bNewKey] = mapMaterialKeys.try_emplace({pModel, nId}, 0);
        if (!bNewKey)
            return;
        const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
        const int nIndex = pAssets != nullptr ? pAssets->FindMaterialIndex(nId) : -1;
        const CAssets::SMaterial& library = pAssets == nullptr ? noLibraryDefault
                                            : nIndex >= 0      ? pAssets->GetMaterials()[std::size_t(nIndex)]
                                                               : pAssets->GetDefaultMaterial();
        const std::size_t uFilesHash = TextureFilesHash(library);
        if (const auto itBucket = mapBuckets.find(uFilesHash); itBucket != mapBuckets.end())
        {
            for (const auto& [nShared, pShared] : itBucket->second)
            {
                if (pShared->IsBakeEquivalent(library))
                {
                    itKey->second = nShared;
                    return;
                }
            }
        }
        const int nShared = nNextMaterial++;
        const std::string strName = sharedNames.MakeUnique(library.Name);
        itKey->second = nShared;
        const bool bVariations = sOptions.m_bIncludeVariations && library.VariationAmount > 0.0f;
        if (bVariations)
        {
            for (int nColour = 0; nColour < 3; ++nColour)
            {
                AddShared(mapShared, sharedNames, mapBuckets, nShared + knVariationIdStep * (nColour + 1), library,
                          uFilesHash,
                          [&](CAssets::SMaterial& variation)
                          {
                              variation.Name = strName + "_v" + std::to_string(nColour + 2);
                              for (int nOther = 0; nOther < 3; ++nOther)
                                  if (nOther != nColour)
                                      UnsetVariationColour(variation, nOther);
                          });
            }
        }
        AddShared(mapShared, sharedNames, mapBuckets, nShared, library, uFilesHash,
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
