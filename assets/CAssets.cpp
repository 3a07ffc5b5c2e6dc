/*
 * Adds, removes and purges the records of the library's four asset lists and frees what they hold
 * as raw pointers or OpenGL names. An addition settles id and name in ResolveAdd, then appends
 * only when no record carries the id. A removal frees the record's resources by hand before
 * erasing it and clears references to it that materials still hold. Both rebuild the id-to-index
 * maps after the list has changed, because lookups by id depend on current positions. PurgeUnused
 * is built on the single removals and afterwards notifies the tree model and the asset panes.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "assets/CTextureStreamerAPI.h"
#include "assets/SMeshLod.h"
#include "assets/UniqueAssetName.h"
#include "framework/ZelSysApp.h"

#include <QString>

#include <cstring>
#include <set>

// Counting starts at 1, which keeps automatic ids clear of -1 (asks for an automatic id) and of 0
// (no back material).
int CAssets::s_nNextMaterialId = 1;
int CAssets::s_nNextRoughnessId = 1;
int CAssets::s_nNextMeshId = 1;
int CAssets::s_nNextMaskId = 1;

namespace
{
template <class TRecord>
std::string MakeUniqueName(const std::string& strName, const std::vector<TRecord>& vList)
{
    return UniqueAssetName::Make(strName, vList);
}

// The first free id from the kind's counter on; the counter moves past it.
template <class TRecord>
int TakeAutomaticId(const std::vector<TRecord>& vList, int& rnCounter)
{
    int nCandidate = rnCounter;
    // The scan restarts after each clash because an earlier record may carry the new candidate.
    // With the counter at 1 and ids 2, 1 in the list, the second record turns 1 into 2, the
    // restart turns 2 into 3, and 3 is returned with the counter left at 4.
    for (size_t i = 0; i < vList.size();)
    {
        if (vList[i].ID == nCandidate)
        {
            ++nCandidate;
            i = 0;
        }
        else
            ++i;
    }
    rnCounter = nCandidate + 1;
    return nCandidate;
}

// The common part of the Add operations: the index of the record that already carries the id
// (renamed when its name differs), or -1 with the name made unique and the id resolved. The id is
// looked for in the whole list before names are compared, so a name clash can never lead to a
// second record with the same id.
template <class TRecord>
int ResolveAdd(std::vector<TRecord>& vList, std::string& strName, int& nId, int& rnCounter)
{
    // An automatic id is free by construction, so the search below finds a record only for an id
    // the caller chose. Chosen ids do not move the counter; TakeAutomaticId steps over them when
    // it reaches them.
    if (nId == -1)
        nId = TakeAutomaticId(vList, rnCounter);
    for (size_t i = 0; i < vList.size(); ++i)
    {
        if (vList[i].ID != nId)
            continue;
        if (vList[i].Name != strName)
            vList[i].Name = MakeUniqueName(strName, vList);
        return int(i);
    }
    strName = MakeUniqueName(strName, vList);
    return -1;
}

// Should two records carry the same id, the later one wins the map entry.
template <class TRecord>
void FillIndexMap(const std::vector<TRecord>& vList, std::map<int, int>& mIndex)
{
    mIndex.clear();
    for (size_t i = 0; i < vList.size(); ++i)
        mIndex[vList[i].ID] = int(i);
}

// Sample arrays are shared by copies, so each distinct one is deleted once.
void DeleteSamples(std::set<float*>& setDeleted, float*& pSamples)
{
    // The set remembers addresses only to compare them and never reads through them, so keeping
    // them after the delete is fine. Null is not entered.
    if (pSamples && setDeleted.insert(pSamples).second)
        delete[] pSamples;
    pSamples = nullptr;
}
} // namespace

CAssets::CAssets(CAssetsOwner* pTreeModel) : m_pTreeModel(pTreeModel)
{
    // The id comes from the process-wide counter, so the first library normally gives this mask id
    // 1 and a later library a higher one. Code that needs the mask cannot assume a fixed id.
    AddMask("Terrain", -1);
    if (m_vMaterials.capacity() < 32)
        m_vMaterials.reserve(32);

    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strAppFolder = pApp ? pApp->GetAppDirectory() : QString();
    m_ErrorMaterial.TwoSided = true;
    STextureSlot& errorColor = m_ErrorMaterial.Maps[SLOT_COLOR];
    errorColor.ColorX = 1.0f;
    errorColor.ColorY = 0.0f;
    errorColor.ColorZ = 0.0f;
    // The picture is looked for in app_data beside the application folder. toStdString yields
    // UTF-8, the encoding TexFilename uses.
    errorColor.TexFilename = (strAppFolder + "/../app_data/MaterialError.png").toStdString();
    STextureSlot& errorGloss = m_ErrorMaterial.Maps[SLOT_GLOSS];
    errorGloss.ColorX = 1.0f;
    errorGloss.ColorY = 0.0f;
    errorGloss.ColorZ = 0.0f;
    STextureSlot& errorSpecular = m_ErrorMaterial.Maps[SLOT_SPECULAR];
    errorSpecular.ColorX = 1.0f;
    errorSpecular.ColorY = 1.0f;
    errorSpecular.ColorZ = 0.0f;

    m_DefaultMaterial.Name = "Default";
    m_DefaultMaterial.TwoSided = true;
    STextureSlot& defaultColor = m_DefaultMaterial.Maps[SLOT_COLOR];
    defaultColor.ColorX = 0.8f;
    defaultColor.ColorY = 0.8f;
    defaultColor.ColorZ = 0.8f;
    STextureSlot& defaultGloss = m_DefaultMaterial.Maps[SLOT_GLOSS];
    defaultGloss.ColorX = 0.25f;
    defaultGloss.ColorY = 1.0f;
    defaultGloss.ColorZ = 1.0f;
}

CAssets::~CAssets()
{
    // Clear handles only records in the lists. The built-in materials are members outside them, so
    // their textures and the solid ones are left to ReleaseGLResources.
    Clear();
    ReleaseGLResources();
}

SGUID CAssets::GetClassId() const
{
    static constexpr std::uint8_t kaBytes[16] = {0xbd, 0x16, 0xcc, 0x34, 0x4f, 0xa5, 0x39, 0x49,
                                                 0xa3, 0xf5, 0x26, 0x57, 0x0d, 0xe5, 0x8f, 0xf1};
    SGUID guid;
    // The copy length is the size of SGUID, which therefore must not exceed the 16 bytes of the
    // array.
    std::memcpy(&guid, kaBytes, sizeof(guid));
    return guid;
}

QString CAssets::GetTypeKey() const
{
    return QStringLiteral("Assets");
}

bool CAssets::IsContentLoaded() const
{
    return m_bContentLoaded;
}

// Lifecycle

void CAssets::Clear()
{
    // One set serves all three loops, so an array reachable from two records is freed once even if
    // they sit in different lists.
    std::set<float*> setDeleted;
    for (SRoughness& roughness : m_vRoughness)
        DeleteSamples(setDeleted, roughness.m_pSamples);
    for (SMask& mask : m_vMasks)
        DeleteSamples(setDeleted, mask.m_pSamples);
    for (SMaterial& material : m_vMaterials)
        DeleteSamples(setDeleted, material.m_HeightMap.m_pSamples);

    // Mesh copies share the chain pointer as well, so chains get the same once-only treatment.
    // Picking data is released for every level of every mesh.
    std::set<SMeshInfo*> setChains;
    for (SMesh& mesh : m_vMeshes)
    {
        if (mesh.m_pLodChain && setChains.insert(mesh.m_pLodChain).second)
            delete mesh.m_pLodChain;
        mesh.m_pLodChain = nullptr;
        for (SMeshLod& lod : mesh.m_vLods)
            lod.ReleasePickingData();
    }

    // This has to precede the clearing of the list, since the records hold the texture names
    // needed for deletion.
    for (SMaterial& material : m_vMaterials)
        DeleteCombinedTextures(material, true);

    m_vMaterials.clear();
    m_vMeshes.clear();
    m_vRoughness.clear();
    m_vMasks.clear();
    // Stale entries would point lookups at records that no longer exist.
    RebuildIndexMaps();
}

void CAssets::SetTextureStreamer(std::unique_ptr<CTextureStreamerAPI> pStreamer)
{
    m_pTextureStreamer = std::move(pStreamer);
}

bool CAssets::IsStreamingTextures(float* pfProgress) const
{
    if (!m_pTextureStreamer)
    {
        if (pfProgress)
            *pfProgress = 1.0f;
        return false;
    }
    return m_pTextureStreamer->GetProgress(pfProgress);
}

// Adding

unsigned CAssets::AddMaterial(std::string strName, int nId)
{
    // ResolveAdd writes the final name and id back into the by-value parameters, and the new
    // record takes them from there. The returned index holds only until the list changes again.
    const int nExisting = ResolveAdd(m_vMaterials, strName, nId, s_nNextMaterialId);
    if (nExisting >= 0)
        return unsigned(nExisting);
    SMaterial material;
    material.Name = std::move(strName);
    material.ID = nId;
    m_vMaterials.push_back(std::move(material));
    RebuildIndexMaps();
    return unsigned(m_vMaterials.size() - 1);
}

unsigned CAssets::AddMesh(std::string strName, int nId)
{
    const int nExisting = ResolveAdd(m_vMeshes, strName, nId, s_nNextMeshId);
    if (nExisting >= 0)
        return unsigned(nExisting);
    SMesh mesh;
    mesh.Name = std::move(strName);
    mesh.ID = nId;
    // A new asset differs from a bare SMesh, whose wind and ripple vectors are zero: wind runs
    // along +Y, and ripple follows the normals with +Z as its stored direction.
    mesh.WindX = 0.0f;
    mesh.WindY = 1.0f;
    mesh.WindZ = 0.0f;
    mesh.RippleDirectionIsNormal = true;
    mesh.RippleDirX = 0.0f;
    mesh.RippleDirY = 0.0f;
    mesh.RippleDirZ = 1.0f;
    for (SMeshLod& lod : mesh.m_vLods)
    {
        lod.Extents.fill(0.0f);
        lod.OrigExtents.fill(0.0f);
    }
    m_vMeshes.push_back(std::move(mesh));
    RebuildIndexMaps();
    return unsigned(m_vMeshes.size() - 1);
}

unsigned CAssets::AddRoughness(std::string strName, int nId)
{
    const int nExisting = ResolveAdd(m_vRoughness, strName, nId, s_nNextRoughnessId);
    if (nExisting >= 0)
        return unsigned(nExisting);
    SRoughness roughness;
    roughness.Name = std::move(strName);
    roughness.ID = nId;
    m_vRoughness.push_back(std::move(roughness));
    RebuildIndexMaps();
    return unsigned(m_vRoughness.size() - 1);
}

unsigned CAssets::AddMask(std::string strName, int nId)
{
    const int nExisting = ResolveAdd(m_vMasks, strName, nId, s_nNextMaskId);
    if (nExisting >= 0)
        return unsigned(nExisting);
    SMask mask;
    mask.Name = std::move(strName);
    mask.ID = nId;
    m_vMasks.push_back(std::move(mask));
    RebuildIndexMaps();
    return unsigned(m_vMasks.size() - 1);
}

std::string CAssets::MakeUniqueMaterialName(const std::string& strName, const std::vector<SMaterial>& vList)
{
    return MakeUniqueName(strName, vList);
}

std::string CAssets::MakeUniqueMeshName(const std::string& strName, const std::vector<SMesh>& vList)
{
    return MakeUniqueName(strName, vList);
}

std::string CAssets::MakeUniqueRoughnessName(const std::string& strName, const std::vector<SRoughness>& vList)
{
    return MakeUniqueName(strName, vList);
}

std::string CAssets::MakeUniqueMaskName(const std::string& strName, const std::vector<SMask>& vList)
{
    return MakeUniqueName(strName, vList);
}

// Removing

void CAssets::RemoveMaterial(unsigned nIndex)
{
    if (nIndex >= m_vMaterials.size())
        return;
    // The id is read now because after the erase this index belongs to the next record or to none.
    const int nRemovedId = m_vMaterials[nIndex].ID;
    bool bBackChanged = false;
    for (SMaterial& material : m_vMaterials)
    {
        // A field of 0 already means no back material. Without the second test, removing a record
        // with id 0 would match such fields and report a change that did not happen.
        if (material.BackMaterialID == nRemovedId && nRemovedId != 0)
        {
            material.BackMaterialID = 0;
            bBackChanged = true;
        }
    }
    DeleteCombinedTextures(m_vMaterials[nIndex], false);

    // Assignment moves content down but each place keeps its own textures and height map, so the
    // textures and samples of the last place are the ones nobody holds afterwards.
    SMaterial& last = m_vMaterials.back();
    // Removing the first of A, B, C puts B's content in place 0 and C's in place 1, while place 2
    // is destroyed. Place 1 still holds the textures it had for B, so C's old ones in place 2 must
    // go here. When the removed record is itself the last, its textures are already deleted.
    if (&last != &m_vMaterials[nIndex])
        DeleteCombinedTextures(last, false);
    delete[] last.m_HeightMap.m_pSamples;
    last.m_HeightMap.m_pSamples = nullptr;

    m_vMaterials.erase(m_vMaterials.begin() + nIndex);
    RebuildIndexMaps();
    if (bBackChanged && m_pTreeModel)
        m_pTreeModel->OnMaterialAssetsChanged(true, true, true);
}

void CAssets::RemoveMesh(unsigned nIndex)
{
    if (nIndex >= m_vMeshes.size())
        return;
    ReleaseMeshData(m_vMeshes[nIndex]);
    m_vMeshes.erase(m_vMeshes.begin() + nIndex);
    // The maps must be current before the loop below, which asks them whether a mesh still exists;
    // a stale map would still contain the removed id.
    RebuildIndexMaps();

    for (SMaterial& material : m_vMaterials)
    {
        if (material.IsGroup)
            continue;
        // Negative values name no mesh and stay as they are. The test clears any id that is
        // missing from the library, not just the one removed.
        if (material.CutoutMeshID >= 0 && !m_mMeshIndex.contains(material.CutoutMeshID))
            material.CutoutMeshID = -1;
        // Entries are set to -1 rather than erased, so the list keeps its length and the order of
        // the others.
        for (std::int32_t& nMeshId : material.SupplementalCutoutMeshIDs)
            if (nMeshId >= 0 && !m_mMeshIndex.contains(nMeshId))
                nMeshId = -1;
    }
}

void CAssets::RemoveRoughness(unsigned nIndex)
{
    if (nIndex >= m_vRoughness.size())
        return;
    // Only the removed record's array is freed: the erase carries the later records' sample
    // pointers down with them, unlike the height maps of materials.
    delete[] m_vRoughness[nIndex].m_pSamples;
    m_vRoughness[nIndex].m_pSamples = nullptr;
    m_vRoughness.erase(m_vRoughness.begin() + nIndex);
    RebuildIndexMaps();
}

void CAssets::RemoveMask(unsigned nIndex)
{
    if (nIndex >= m_vMasks.size())
        return;
    delete[] m_vMasks[nIndex].m_pSamples;
    m_vMasks[nIndex].m_pSamples = nullptr;
    m_vMasks.erase(m_vMasks.begin() + nIndex);
    RebuildIndexMaps();
}

void CAssets::PurgeUnused(const std::set<int>& setMaterials, const std::set<int>& setMeshes,
                          const std::set<int>& setRoughness, const std::set<int>& setMasks)
{
    // The index advances only past a kept record, because a removal moves the next one into its
    // place. With ids 4, 5, 6 and the set {4, 6}, index 1 first removes 5 and then keeps 6. An
    // empty set removes every record of its kind.
    for (unsigned i = 0; i < m_vMaterials.size();)
    {
        if (setMaterials.contains(m_vMaterials[i].ID))
            ++i;
        else
            RemoveMaterial(i);
    }
    // Materials are already purged here, so RemoveMesh repairs cutouts only in those that stay. A
    // mesh used as a cutout but absent from the set is removed, and the cutout falls back to -1.
    for (unsigned i = 0; i < m_vMeshes.size();)
    {
        if (setMeshes.contains(m_vMeshes[i].ID))
            ++i;
        else
            RemoveMesh(i);
    }
    for (unsigned i = 0; i < m_vRoughness.size();)
    {
        if (setRoughness.contains(m_vRoughness[i].ID))
            ++i;
        else
            RemoveRoughness(i);
    }
    for (unsigned i = 0; i < m_vMasks.size();)
    {
        if (setMasks.contains(m_vMasks[i].ID))
            ++i;
        else
            RemoveMask(i);
    }
    RebuildIndexMaps();
    // The model hears of the purge even when nothing was removed, and only after all four lists
    // and maps are final.
    if (m_pTreeModel)
    {
        m_pTreeModel->MarkForRecompute();
        m_pTreeModel->OnMaterialListChanged(true, true, true);
        m_pTreeModel->OnMaterialAssetsChanged(true, true, true);
        m_pTreeModel->OnDisplacementAssetsChanged(true, true);
        m_pTreeModel->OnMaskAssetsChanged(true, true);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RefreshAssetPanes();
}

// Positions are stored, so this must run after anything that adds, erases or reorders records.
// Each map is refilled from scratch, whichever list changed.
void CAssets::RebuildIndexMaps()
{
    FillIndexMap(m_vMaterials, m_mMaterialIndex);
    FillIndexMap(m_vMeshes, m_mMeshIndex);
    FillIndexMap(m_vRoughness, m_mRoughnessIndex);
    FillIndexMap(m_vMasks, m_mMaskIndex);
}

// Resources

void CAssets::DeleteCombinedTextures(SMaterial& material, bool bFinish)
{
    bool bAny = false;
    for (std::uint32_t nName : material.m_aCombinedTextures)
        bAny = bAny || nName != 0;
    // A material without textures leaves the OpenGL context and the texture revision untouched.
    if (!bAny)
        return;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->MakeOpenGLCurrent();
    DeleteGLTextures(material.m_aCombinedTextures.data(), c_nCombinedTextures, bFinish);
    // Zero means not created, so a repeated call for the same material returns early instead of
    // deleting names that may by then belong to another texture.
    material.m_aCombinedTextures.fill(0);
    // A new texture may take a deleted one's name.
    ++m_uTextureRevision;
}

void CAssets::ReleaseMeshData(SMesh& mesh)
{
    // A mesh without a chain holds null, which delete ignores. The levels themselves stay in the
    // record and go with it when it is erased.
    delete mesh.m_pLodChain;
    mesh.m_pLodChain = nullptr;
    for (SMeshLod& lod : mesh.m_vLods)
        lod.ReleasePickingData();
}
