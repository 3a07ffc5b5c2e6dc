/*
 * Answers what children ask of a mesh frond: where they may sit and which vertex attributes,
 * colour and wind level they take over. AnchorLevel picks the mesh level that the full-detail skin
 * was bent from, and FindAnchorCorners turns an anchor on that level into three vertices of the
 * skin. The attribute and colour queries then blend those vertices with the weights stored in the
 * anchor. All of this reads the full-detail skin, so the frond's geometry has to be built before a
 * child asks.
 */
#include "nodes/frond/CFrondNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/MeshAnchorPlacements.h"

#include <algorithm>

namespace
{
constexpr int knMessageFrondAnchorOutOfBounds = 62;
} // namespace

// Children's anchors live on the mesh level the full-detail frond was bent from.
const CAssets::SMeshLod* CFrondNode::AnchorLevel() const
{
    const SMeshInfo* pMesh = m_nMesh == knBuiltInLeafMesh ? nullptr : FrondMesh();
    // A non-null answer therefore also promises that the full-detail skin has at least one vertex;
    // GetVertexAttributesAt relies on that when it reads vertex 0.
    if (!TestState(NS_VALID_POSITION) || m_lod0.m_main.m_uiNumVertices == 0 || pMesh == nullptr)
        return nullptr;
    // The curve is read at 0, the scale of full detail, because anchor indices only fit the skin
    // if both come from the same mesh level. GetMeshLodIndex may answer knUseBuiltInFrondMesh
    // (-2), which the negative test below turns into "no anchors".
    const int nLod = GetMeshLodIndex(pMesh, ParamCurve(0.0f, R_DYNAMIC_LOD_MESH));
    if (nLod < 0 || std::size_t(nLod) >= pMesh->m_vLods.size())
        return nullptr;
    return &pMesh->m_vLods[std::size_t(nLod)];
}

bool CFrondNode::FindAnchorCorners(int nAnchorIndex, const SMeshAnchor*& pAnchor,
                                   std::array<std::uint32_t, 3>& auVertices) const
{
    // Cleared first and set only after the last check, so a failed call leaves null here. The
    // vertex array may be partly filled by then and must not be used after false.
    pAnchor = nullptr;
    const CAssets::SMeshLod* pLevel = AnchorLevel();
    if (pLevel == nullptr || nAnchorIndex < 0)
        return false;
    if (std::size_t(nAnchorIndex) >= pLevel->Anchors.size())
    {
        // Message lists are per thread, so a child computing on another thread may report here.
        const_cast<CFrondNode*>(this)->ReportMessage(knMessageFrondAnchorOutOfBounds);
        return false;
    }
    const SMeshAnchor& anchor = pLevel->Anchors[std::size_t(nAnchorIndex)];
    // A mirrored skin lists its triangles in the other winding.
    const std::int64_t f = (m_uFrondFlags & FF_MIRROR) != 0 ? 1 : 0;
    const std::int64_t k = anchor.FirstIndex;
    // The mirrored case swaps the last two corners to undo the reversed winding, so the anchor's
    // weights still meet their own corners. With k = 6 the plain skin reads indices 6, 7, 8 and
    // the mirrored one 6, 8, 7. The 64-bit sums cannot wrap, which keeps the range test below
    // valid.
    const std::int64_t anCorner[3] = {k, k + f + 1, k - f + 2};
    const SSkinMesh& skin = m_lod0.m_main;
    for (int c = 0; c < 3; ++c)
    {
        // A stale anchor must not read past the skin.
        if (anCorner[c] < 0 || anCorner[c] >= std::int64_t(skin.m_uiNumIndices))
            return false;
        auVertices[std::size_t(c)] = skin.m_pIndices[anCorner[c]];
        // The index value is checked as well as its place in the list, since callers use it on the
        // vertex array without another test.
        if (auVertices[std::size_t(c)] >= skin.m_uiNumVertices)
            return false;
    }
    pAnchor = &anchor;
    return true;
}

bool CFrondNode::ProvidesChildPlacements() const
{
    // A mesh without anchors leaves its children to the generation algorithms, as a blade does.
    const CAssets::SMeshLod* pLevel = AnchorLevel();
    return pLevel != nullptr && !pLevel->Anchors.empty();
}

void CFrondNode::GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                            float fFirst, float fLast, int nGroup)
{
    const CAssets::SMeshLod* pLevel = AnchorLevel();
    if (pLevel == nullptr || pChildGenerator == nullptr)
        return;
    std::vector<SMeshAnchorSite> aSites;
    aSites.reserve(pLevel->Anchors.size());
    // Sites keep the order of the level's anchors, and any non-zero RightSide becomes 1.
    for (const SMeshAnchor& anchor : pLevel->Anchors)
        aSites.push_back({anchor.Distance, anchor.Id, anchor.RightSide != 0 ? 1 : 0});
    AppendMeshAnchorPlacements(*this, aSites, aPlacements, pChildGenerator, nSeedOffset, fFirst, fLast, nGroup);
}

void CFrondNode::GetVertexAttributesAt(SVertexAttributes& attributes, float /*fPosition*/, int nAnchorIndex,
                                       std::uint32_t /*uiSeedId*/, int& nCount, bool /*bFlag*/) const
{
    const SSkinMesh& skin = m_lod0.m_main;
    if (AnchorLevel() == nullptr)
    {
        GetDefaultVertexAttributes(attributes);
        return;
    }
    // Anchor -1 means no particular anchor. This path and both default paths leave nCount as the
    // caller set it; only a successful blend writes it.
    if (nAnchorIndex < 0)
    {
        attributes = skin.m_pVertices[0].m_sAttributes;
        return;
    }
    const SMeshAnchor* pAnchor = nullptr;
    std::array<std::uint32_t, 3> auCorners{};
    if (!FindAnchorCorners(nAnchorIndex, pAnchor, auCorners))
    {
        GetDefaultVertexAttributes(attributes);
        return;
    }
    const CNode* pParent = GetParentNode();
    // The count comes from the parent's wind level, not the frond's own. A parent without one
    // answers -1, which is raised to 0.
    nCount = std::max(pParent != nullptr ? pParent->GetWindLevel() : 0, 0);
    // BasePoint is used as three corner weights here, not as a position.
    const float afWeights[3] = {pAnchor->BasePoint.x, pAnchor->BasePoint.y, pAnchor->BasePoint.z};
    attributes = SVertexAttributes::Blend3(skin.m_pVertices[auCorners[0]], skin.m_pVertices[auCorners[1]],
                                           skin.m_pVertices[auCorners[2]], afWeights, SVertexAttributes::CurrentMode());
}

// Modes other than 6 and 7, or a switched-off rib setting, give -1. In mode 6 a parent at level 1
// puts the frond at 2, while a parent at 2 would give 3, over the limit, so the frond stays at 2.
// A missing parent counts as -1, which puts the frond at 0.
int CFrondNode::GetWindLevel() const
{
    const int nMode = SVertexAttributes::CurrentMode();
    int nLimit = 0;
    if (nMode == 6 && ParamBool(R_WIND_GAMES_RIBS_APPLY_BRANCH_WIND))
        nLimit = 2;
    else if (nMode == 7 && ParamBool(R_WIND_VFX_RIBS_APPLY_BRANCH_WIND))
        nLimit = 4;
    else
        return -1;
    const CNode* pParent = GetParentNode();
    const int nLevel = (pParent != nullptr ? pParent->GetWindLevel() : -1) + 1;
    // At the kind's last level the frond shares its parent's.
    return nLevel <= nLimit ? nLevel : nLevel - 1;
}

int CFrondNode::GetAttachmentLevel() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetWindLevel() : -1;
}

float CFrondNode::GetSurfaceArea() const
{
    return m_lod0.m_main.ComputeSurfaceArea();
}

// Without a usable anchor, which includes anchor -1, the answer is black.
std::array<float, 3> CFrondNode::GetColorAt(float /*fPosition*/, int nAnchorIndex, bool /*bAtEnd*/,
                                            const SVector3& /*vecChildStart*/) const
{
    const SMeshAnchor* pAnchor = nullptr;
    std::array<std::uint32_t, 3> auCorners{};
    if (!FindAnchorCorners(nAnchorIndex, pAnchor, auCorners))
        return {0.0f, 0.0f, 0.0f};
    const float afWeights[3] = {pAnchor->BasePoint.x, pAnchor->BasePoint.y, pAnchor->BasePoint.z};
    std::array<float, 3> afColor{0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c)
    {
        const std::uint32_t uiColor = m_lod0.m_main.m_pVertices[auCorners[std::size_t(c)]].m_uiColor;
        // The channels are the three lowest bytes, lowest first; the top byte is ignored. With
        // weights 0.5, 0.25, 0.25 and low bytes 255, 0, 255, the first channel becomes 0.75.
        for (int k = 0; k < 3; ++k)
            afColor[std::size_t(k)] += afWeights[c] * float((uiColor >> (8 * k)) & 0xffu) / 255.0f;
    }
    return afColor;
}
