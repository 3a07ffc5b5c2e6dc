/*
 * Connects materials with the meshes that serve as their cutouts. A material holds one main mesh
 * id and a list of supplemental ids; the queries turn these and a selector into candidates, a
 * single pick, display names or a joined bounding box. Ids are looked up afresh on each call, and
 * the names and bounds simply pass over an id with no mesh behind it. The other methods assign the
 * main cutout and give a mesh's first levels of detail a default one.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{

// The flip code that differs from the given one only in the negation of Y.
int FlipWithYNegated(int nFlip)
{
    // The table pairs 0 with 2, 1 with 4, 3 with 6 and 5 with 7, so applying it twice gives back
    // the first code. A code outside 0 to 7 passes through unchanged.
    static constexpr std::array<int, 8> kanFlipped = {2, 4, 0, 6, 1, 7, 3, 5};
    return nFlip >= 0 && nFlip < 8 ? kanFlipped[nFlip] : nFlip;
}

// Side length of the cutout editor's mask and colour grids.
constexpr std::size_t knCutoutGridSize = 256;

} // namespace

void CAssets::SetCutoutMesh(int nMaterialId, int nMeshId, bool bAdjustMesh)
{
    const int nMaterial = FindMaterialIndex(nMaterialId);
    if (nMaterial >= 0)
        m_vMaterials[nMaterial].CutoutMeshID = nMeshId;
    const int nMesh = FindMeshIndex(nMeshId);
    if (!bAdjustMesh || nMesh < 0)
        return;
    SMesh& mesh = m_vMeshes[nMesh];
    // The flip is toggled, not set, so a second adjusting call on the same mesh turns it back,
    // while the wind vector just gets the same values again. LoadMesh runs last, with the new
    // settings in place.
    mesh.Flip = FlipWithYNegated(mesh.Flip);
    mesh.WindX = 0.0f;
    mesh.WindY = 1.0f;
    mesh.WindZ = 0.0f;
    LoadMesh(mesh, -1);
}

void CAssets::ResetMeshCutouts(SMesh& mesh)
{
    for (std::size_t i = 0; i < mesh.m_vLods.size() && i < 3; ++i)
    {
        SMeshLod& lod = mesh.m_vLods[i];
        // A level already marked keeps its cutout; the flag set at the end makes a repeated call
        // leave it alone.
        if (lod.m_bCutout)
            continue;
        lod.EdgeTessellation = 0.0f;
        lod.CutoutStyle = 0;
        lod.Tessellation = 0.0f;
        lod.TwoSided = false;
        lod.PivotX = 0.5f;
        lod.PivotY = 0.25f;
        lod.Points.insert(lod.Points.end(), {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}});
        lod.Mask.assign(knCutoutGridSize * knCutoutGridSize, true);
        lod.Color.assign(knCutoutGridSize * knCutoutGridSize, 0xFFFFFFFFu);
        lod.CutoutLayers.clear();
        lod.CutoutAnchors.clear();
        lod.m_bCutout = true;
    }
}

// Appends to vOut without clearing it, so the -3 for no result is added only when the caller
// passed an empty list and nothing was found.
void CAssets::GetCutoutMeshCandidates(int nMaterialId, int nSelector, std::vector<int>& vOut) const
{
    const int nMaterial = FindMaterialIndex(nMaterialId);
    if (nMaterial >= 0)
    {
        const SMaterial& material = m_vMaterials[nMaterial];
        if (nSelector == c_nCutoutAny)
        {
            if (material.CutoutMeshID != -1)
                vOut.push_back(material.CutoutMeshID);
            vOut.insert(vOut.end(), material.SupplementalCutoutMeshIDs.begin(),
                        material.SupplementalCutoutMeshIDs.end());
        }
        else if (nSelector == c_nCutoutMain)
            vOut.push_back(material.CutoutMeshID);
        else if (nSelector == c_nCutoutSupplemental)
            vOut.insert(vOut.end(), material.SupplementalCutoutMeshIDs.begin(),
                        material.SupplementalCutoutMeshIDs.end());
        else
        {
            for (const int nId : material.SupplementalCutoutMeshIDs)
            {
                if (nId == nSelector)
                    vOut.push_back(nSelector);
            }
        }
    }
    if (vOut.empty())
        vOut.push_back(-3);
}

int CAssets::ResolveCutoutMesh(int nMaterialId, int nSelector, unsigned uPick) const
{
    const int nMaterial = FindMaterialIndex(nMaterialId);
    if (nMaterial < 0)
        return nSelector;
    const SMaterial& material = m_vMaterials[nMaterial];
    const std::vector<std::int32_t>& anSupplemental = material.SupplementalCutoutMeshIDs;
    if (nSelector == c_nCutoutAny)
    {
        // The main mesh counts as choice 0. With two supplemental ids, a pick of 7 gives 7 % 3 =
        // 1, the first supplemental id.
        const unsigned uChoice = uPick % unsigned(anSupplemental.size() + 1);
        return uChoice == 0 ? material.CutoutMeshID : anSupplemental[uChoice - 1];
    }
    if (nSelector == c_nCutoutMain)
        return material.CutoutMeshID;
    // The empty list is handled first, since a modulo by zero is undefined.
    if (nSelector == c_nCutoutSupplemental)
        return anSupplemental.empty() ? 0 : anSupplemental[uPick % unsigned(anSupplemental.size())];
    return nSelector;
}

void CAssets::GetCutoutMeshNames(int nMaterialId, std::vector<std::string>& vNames, std::vector<int>& vIds) const
{
    const int nMaterial = FindMaterialIndex(nMaterialId);
    if (nMaterial < 0)
        return;
    const SMaterial& material = m_vMaterials[nMaterial];
    std::vector<int> anIds = {material.CutoutMeshID};
    anIds.insert(anIds.end(), material.SupplementalCutoutMeshIDs.begin(), material.SupplementalCutoutMeshIDs.end());
    for (const int nId : anIds)
    {
        const int nMesh = FindMeshIndex(nId);
        // Names and ids are pushed together, so equal positions in the two outputs belong to one
        // mesh; an id without a mesh adds to neither.
        if (nMesh < 0)
            continue;
        vNames.push_back(m_vMeshes[nMesh].Name);
        vIds.push_back(nId);
    }
}

std::array<float, 6> CAssets::GetMeshBounds(int nMaterialId) const
{
    std::array<float, 6> afBounds = SMeshLod::EmptyExtents();
    const int nMaterial = FindMaterialIndex(nMaterialId);
    if (nMaterial < 0)
        return afBounds;
    const SMaterial& material = m_vMaterials[nMaterial];
    std::vector<int> anIds = {material.CutoutMeshID};
    anIds.insert(anIds.end(), material.SupplementalCutoutMeshIDs.begin(), material.SupplementalCutoutMeshIDs.end());
    for (const int nId : anIds)
    {
        const int nMesh = FindMeshIndex(nId);
        if (nMesh < 0)
            continue;
        const SMesh& mesh = m_vMeshes[nMesh];
        // A mesh with a LOD chain is measured by that chain's first level instead of its own.
        const SMeshInfo& info = mesh.m_pLodChain != nullptr ? *mesh.m_pLodChain : static_cast<const SMeshInfo&>(mesh);
        if (info.m_vLods.empty() || !CAssets::SMeshLod::IsValidBox(info.m_vLods[0].OrigExtents))
            continue;
        const std::array<float, 6>& afBox = info.m_vLods[0].OrigExtents;
        for (int k = 0; k < 3; ++k)
        {
            // The first three values are minima and the last three maxima. A material with no
            // usable mesh returns the empty extents unchanged.
            afBounds[k] = std::min(afBounds[k], afBox[k]);
            afBounds[k + 3] = std::max(afBounds[k + 3], afBox[k + 3]);
        }
    }
    return afBounds;
}
