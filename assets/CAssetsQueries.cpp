/*
 * Looks up asset records and facts derived from them: names, masks, season curves of group
 * members, texture proportions and mesh files absent from disk. An id goes through a Find...Index
 * method to a position in the matching record vector, so the index maps must agree with the
 * vectors while a query runs. An unknown id gives a neutral result rather than an error. Pointers
 * handed out refer into the library's own vectors and go stale once such a vector reallocates.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"

#include <QFileInfo>
#include <QString>

#include <cmath>

namespace
{
// Queries run on OpenMP workers: find only, never operator[], which would insert.
int FindIndex(const std::map<int, int>& mIndex, int nId)
{
    const auto it = mIndex.find(nId);
    return it == mIndex.end() ? -1 : it->second;
}

template <class TRecord>
void FillNames(const std::vector<TRecord>& vList, CAssets::SNameList& vOut)
{
    // Whatever the caller left in the list is replaced, and entry i then describes record i.
    vOut.resize(vList.size());
    for (size_t i = 0; i < vList.size(); ++i)
        vOut[i] = {vList[i].Name, vList[i].ID};
}

// Width over height of a slot's last image, when it is enabled and did not fail.
bool SlotAspect(const CAssets::STextureSlot& slot, float& fRatio)
{
    if (!slot.TexEnabled || slot.m_bLoadFailed)
        return false;
    // A height of zero counts as square and still succeeds, so a slot without a known size gives 1
    // instead of a division by zero.
    fRatio = slot.TexSizeY == 0.0f ? 1.0f : slot.TexSizeX / slot.TexSizeY;
    return true;
}
} // namespace

std::string CAssets::GetMaterialName(int nId) const
{
    const int nIndex = FindMaterialIndex(nId);
    return nIndex < 0 ? std::string() : m_vMaterials[nIndex].Name;
}

void CAssets::GetMaterialNames(SNameList& vOut) const
{
    FillNames(m_vMaterials, vOut);
}

void CAssets::GetMeshNames(SNameList& vOut) const
{
    FillNames(m_vMeshes, vOut);
}

void CAssets::GetRoughnessNames(SNameList& vOut) const
{
    FillNames(m_vRoughness, vOut);
}

void CAssets::GetMaskNames(SNameList& vOut) const
{
    FillNames(m_vMasks, vOut);
}

const CAssets::SMask* CAssets::GetMask(int nId) const
{
    const int nIndex = FindMaskIndex(nId);
    return nIndex < 0 ? nullptr : &m_vMasks[nIndex];
}

CAssets::SMask* CAssets::GetMask(int nId)
{
    const int nIndex = FindMaskIndex(nId);
    return nIndex < 0 ? nullptr : &m_vMasks[nIndex];
}

int CAssets::GetBackMaterial(int nId, float& fSpacing) const
{
    const int nIndex = FindMaterialIndex(nId);
    if (nIndex < 0)
        return -1;
    // fSpacing is written only for a known id; for the others the caller keeps the value it passed
    // in.
    fSpacing = m_vMaterials[nIndex].BackSpacing;
    return m_vMaterials[nIndex].BackMaterialID;
}

void CAssets::GetMaterialGroupMembers(int nId, std::vector<SGroupMemberEntry>& vOut) const
{
    const int nIndex = FindMaterialIndex(nId);
    if (nIndex < 0)
    {
        // Entries are appended, never replaced. An unknown id still adds one entry of full weight,
        // with id 0 and no curve, whereas a group without members adds nothing.
        vOut.push_back({0, 1.0f, nullptr});
        return;
    }
    const SMaterial& material = m_vMaterials[nIndex];
    if (!material.IsGroup)
    {
        vOut.push_back({material.ID, 1.0f, &material.SeasonCurve});
        return;
    }
    for (const SMaterial::SMember& member : material.Members)
    {
        // The group's curve wins when it overrides. Otherwise each member brings its own, and a
        // member id that is not found keeps its entry and weight with a null curve, so readers
        // must test the pointer.
        const ZelBezierSpline* pCurve = nullptr;
        if (material.OverrideSeason)
            pCurve = &material.SeasonCurve;
        else if (const int nMember = FindMaterialIndex(member.ID); nMember >= 0)
            pCurve = &m_vMaterials[nMember].SeasonCurve;
        vOut.push_back({member.ID, member.Weight, pCurve});
    }
}

void CAssets::GetMaterialUvAreas(int nId, std::vector<SUvArea>& vOut) const
{
    const int nIndex = FindMaterialIndex(nId);
    if (nIndex < 0)
        return;
    const std::vector<SUvArea>& vAreas = m_vMaterials[nIndex].UVAreas;
    vOut.insert(vOut.end(), vAreas.begin(), vAreas.end());
}

float CAssets::GetMaterialAspectRatio(int nId, int nUvArea) const
{
    const int nIndex = FindMaterialIndex(nId);
    if (nIndex < 0)
        return 1.0f;
    const SMaterial& material = m_vMaterials[nIndex];
    float fRatio = 1.0f;
    // The opacity image is asked only when the colour slot is disabled or failed. If neither
    // serves, fRatio stays 1, because SlotAspect writes it only on success.
    if (!SlotAspect(material.Maps[SLOT_COLOR], fRatio))
        SlotAspect(material.Maps[SLOT_OPACITY], fRatio);
    if (nUvArea >= 0 && nUvArea < int(material.UVAreas.size()))
    {
        const SUvArea& area = material.UVAreas[nUvArea];
        // Corner 0 to 1 is the width, corner 1 to 2 the height. A 2048 by 1024 image with an area
        // from (0, 0) over (0.5, 0) to (0.5, 1) gives 2 * 0.5 / 1 = 1.
        const float fWidth = std::hypot(area.Corner0X - area.Corner1X, area.Corner0Y - area.Corner1Y);
        const float fHeight = std::hypot(area.Corner1X - area.Corner2X, area.Corner1Y - area.Corner2Y);
        if (fHeight > 0.0f)
            fRatio *= fWidth / fHeight;
    }
    return fRatio;
}

std::pair<float, float> CAssets::GetMaterialTextureSize(int nId) const
{
    std::pair<float, float> size(0.0f, 0.0f);
    const int nIndex = FindMaterialIndex(nId);
    if (nIndex < 0)
        return size;
    // Only widths compete; the first slot with the largest one wins.
    float fBestWidth = 0.0f;
    for (const STextureSlot& slot : m_vMaterials[nIndex].Maps)
    {
        if (slot.TexSizeX > fBestWidth)
        {
            fBestWidth = slot.TexSizeX;
            // Both numbers come from the same slot: 1024 x 1024 and 2048 x 512 give 2048 x 512.
            size = {slot.TexSizeX, slot.TexSizeY};
        }
    }
    return size;
}

const char* CAssets::GetTextureSlotName(int nSlot)
{
    static constexpr const char* kapNames[c_nTextureSlots] = {
        "Color", "Opacity", "Normal", "Gloss", "Specular", "Metallic", "SubsurfaceColor", "SubsurfaceAmount",
        "AO", "Height", "Custom", "Custom2"};
    return nSlot >= 0 && nSlot < c_nTextureSlots ? kapNames[nSlot] : "";
}

void CAssets::ListMissingMeshFiles(std::vector<std::string>& vOut) const
{
    for (const SMesh& mesh : m_vMeshes)
    {
        if (mesh.Embedded)
            continue;
        for (const SMeshLod& lod : mesh.m_vLods)
        {
            // Only levels that are not loaded cost a disk lookup. Two levels naming the same
            // absent file give two entries.
            if (lod.m_bLoaded || lod.Filename.empty())
                continue;
            // A "#name" suffix picks a part of the file; the file itself is the text before it.
            const size_t nHash = lod.Filename.rfind('#');
            const std::string strPath = nHash == std::string::npos ? lod.Filename : lod.Filename.substr(0, nHash);
            if (!QFileInfo::exists(QString::fromStdString(strPath)))
                vOut.push_back(mesh.Name + ": " + lod.Filename);
        }
    }
}

int CAssets::FindMaterialIndex(int nId) const
{
    return FindIndex(m_mMaterialIndex, nId);
}

int CAssets::FindMeshIndex(int nId) const
{
    return FindIndex(m_mMeshIndex, nId);
}

int CAssets::FindRoughnessIndex(int nId) const
{
    return FindIndex(m_mRoughnessIndex, nId);
}

int CAssets::FindMaskIndex(int nId) const
{
    return FindIndex(m_mMaskIndex, nId);
}
