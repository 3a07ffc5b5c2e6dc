/*
 * Rebuilds a placed mesh in passes that must run in order. ComputeSpine fixes position and
 * orientation, BuildGeometry then picks material, mesh and scale and fills level 0, and
 * BuildLodLevel later fills the coarser levels or collapses them. The passes communicate through
 * state: an invalid position stops BuildGeometry after its resets and makes GetAttachmentFrame
 * refuse children, and a level's collapsed flag keeps it out of CollectLodParts. Without a usable
 * material or mesh, a placeholder box goes through the same surface table, so children can still
 * be placed on it.
 */
#include "nodes/branchmesh/CBranchMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SBoneRecord.h"

#include <algorithm>

namespace
{
// Catalogue entry for a material whose row names no mesh.
constexpr int knBranchMeshNoMesh = 67;
// The material the season choice gives when no material passed.
constexpr std::int32_t knBranchMeshNoSeasonMaterial = -9;
// "Dynamic LOD:Treat as" values and the model's level-of-detail classes they stand for.
constexpr int knBranchMeshLodBranch = 0;
constexpr int knBranchMeshLodLeaf = 2;
} // namespace

// ---- Structure pass ----

void CBranchMeshNode::ComputeSpine()
{
    ClearGeometry(m_cLod0);
    // Only this pass drops DS_WELD_FAILED; BuildGeometry leaves it set. The anchor-sites bit is
    // the reverse: it survives here and is cleared by BuildGeometry.
    m_uDrawState &= std::uint8_t(~(DS_WELD_COMPUTED | DS_WELD_FAILED));
    // Cleared before the frame is computed, so the early return on failure below leaves the node
    // marked unplaced.
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    m_fMeshScale = 0.0f;
    m_fStartOffset = 0.0f;
    m_nRemovedTriangles = 0;
    m_rayCast.Release();

    CNode* pParent = GetParentNode();
    m_pBranchHost = pParent != nullptr ? pParent->GetBranchHost() : nullptr;
    if (m_pBranchHost != nullptr)
    {
        // The mesh follows the host's spine from its start; sink and rotation do not apply.
        m_vecStartPosition = m_pBranchHost->GetStartPosition();
        m_matStartFrame = m_pBranchHost->GetStartFrame();
        m_matOrientation = m_matStartFrame;
        SetState(NS_VALID_POSITION, true);
        return;
    }
    if (!ComputeStartFrame(nullptr, nullptr, 0.0f))
        return;
    // Sunk into the parent: along the frame's second axis on an anchor, else along its third.
    const float fSink = GetSink();
    // Subtracting moves the mesh against the axis, into the parent; a negative sink would lift it
    // out. It needs the start frame as ComputeStartFrame left it.
    m_vecStartPosition = m_vecStartPosition - m_matStartFrame.GetRow(m_nAnchorIndex >= 0 ? 1 : 2) * fSink;
    SetState(NS_VALID_POSITION, true);
    // Turning a copy keeps the start frame itself unrotated. A value of 0.25 becomes 90 degrees.
    // The turns go X, Y, Z, and since rotations do not commute, changing the order changes the
    // pose.
    m_matOrientation = m_matStartFrame;
    // "Orientation:Rotate" values are turns.
    m_matOrientation.RotateX(ParamFloat(R_ORIENTATION_ROTATE_X) * 360.0f);
    m_matOrientation.RotateY(ParamFloat(R_ORIENTATION_ROTATE_Y) * 360.0f);
    m_matOrientation.RotateZ(ParamFloat(R_ORIENTATION_ROTATE_Z) * 360.0f);
}

// The weld misses belong to the node, not to one level, so clearing any record forgets them all.
// The record's collapsed flag is left alone and has to be set by the caller.
void CBranchMeshNode::ClearGeometry(SLodGeometry& record)
{
    record.m_main.ResetCounts();
    record.m_weld.ResetCounts();
    record.m_third.ResetCounts();
    m_aWeldMisses.clear();
}

void CBranchMeshNode::ReleaseRayCaster()
{
    m_rayCast.Release();
}

// ---- Full-geometry pass ----

void CBranchMeshNode::BuildGeometry(std::uint8_t /*uState*/)
{
    m_cMeshCopy.ResetCounts();
    m_cUvQuad.ResetCounts();
    SetState(NS_HAS_SKIN, false);
    m_nRemovedTriangles = 0;
    m_uDrawState &= std::uint8_t(~(DS_HAS_ANCHOR_SITES | DS_WELD_COMPUTED));
    // Drops the coarser levels along with their buffers. GetLodRecord answers null for them until
    // SetLodCount creates records again.
    m_apLods.clear();
    m_aSurfaceTable.clear();
    m_afSurfaceRunning.clear();
    m_aSurfaceCorners.clear();
    m_anSurfaceGuide.clear();
    m_fSurfaceArea = 0.0f;
    m_rayCast.Release();
    // Stands after the resets, so an unplaced node keeps no sampling mesh or surface table from an
    // earlier build.
    if (!TestState(NS_VALID_POSITION))
        return;

    // Material and mesh: the season choice of the row, then the node's override of the mesh.
    std::int32_t nChoice = 0;
    m_aParameters[R_MESH_MATERIAL].ResolveMaterial(this, R_MESH_MATERIAL, m_vecEdits, 0, m_nMaterialId, nChoice,
                                                   false, nullptr);
    m_nMeshId = ResolveOverrideValue(nChoice, m_nMeshOverride);
    std::int32_t nUnused = 0;
    m_aParameters[R_MESH_RENDER_MATERIAL].ResolveMaterial(this, R_MESH_RENDER_MATERIAL, m_vecEdits, 0,
                                                          m_nRenderMaterialId, nUnused, true, nullptr);

    CTreeModel* pModel = MeshModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    std::uint32_t uiCursor = 0;
    // Seeding from the node's own key and seed id makes the draw repeatable: the same node picks
    // the same mesh on every rebuild. The draw is cut to a whole number, so 0.4237 gives 423.
    SeedRandomIndex(uiCursor, GetHierarchyKey() + GetSeedId());
    const unsigned uPick = unsigned(DrawRandom(uiCursor) * 1000.0f);
    if (pAssets != nullptr && m_nMaterialId > 0)
        m_nMeshId = pAssets->ResolveCutoutMesh(m_nMaterialId, m_nMeshId, uPick);

    // Meshes of one material sized by their height against the tallest.
    m_fGroupScale = 1.0f;
    if (ParamBool(R_MESH_ADJUST_SIZE_FOR_GROUP) && pAssets != nullptr)
    {
        const std::array<float, 6> afBounds = pAssets->GetMeshBounds(m_nMaterialId);
        const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
        // The bounds test also guards the division below. A mesh 2 high in a group whose tallest
        // is 4 reads the curve at 0.5; with no mesh, no levels or a zero bound the scale stays 1.
        if (pMesh != nullptr && !pMesh->m_vLods.empty() && afBounds[4] > 0.0f)
            m_fGroupScale = ParamCurve(pMesh->m_vLods[0].OrigExtents[4] / afBounds[4], R_MESH_GROUP_SIZE_SCALE);
    }
    const CNode* pParent = GetParentNode();
    // The absolute and parent-relative sizes add up before the group scale applies: scale 2 with
    // size scalar 1, plus 0.5 of a parent measuring 4, times a group scale of 0.5, gives 2. It is
    // set before the early exits because the placeholder is sized by it.
    m_fMeshScale = (ParamFloat(R_MESH_SCALE) * GetSizeScalar() +
                    ParamFloat(R_MESH_PERCENT_OF_PARENT) * (pParent != nullptr ? pParent->GetSizeMeasure() : 0.0f)) *
                   m_fGroupScale;

    // A material the library does not hold (a new generator's row) counts as none.
    if (m_nMaterialId == 0 || (m_nMaterialId < 0 && m_nMaterialId != knBranchMeshNoSeasonMaterial))
    {
        BuildPlaceholder();
        return;
    }
    if (m_nMeshId == 0 || m_nMeshId == -1)
    {
        ReportMessage(knBranchMeshNoMesh);
        BuildPlaceholder();
        return;
    }
    if (m_nMaterialId == knBranchMeshNoSeasonMaterial)
    {
        // The season choice has reported it already.
        SetState(NS_VALID_POSITION, false);
        // No placeholder here: the node disappears entirely, and with its position invalid its
        // children find no frame on it either.
        ClearGeometry(m_cLod0);
        m_cLod0.m_bCollapsed = true;
        return;
    }

    if (m_pBranchHost != nullptr)
        BuildHostedInstance(m_cLod0, 0, 0.0f);
    else
        BuildRigidInstance(m_cLod0, 0, 0.0f);
    BuildSurfaceTable();
    SetState(NS_HAS_SKIN, m_cLod0.m_main.m_uiNumVertices > 0);
    m_cLod0.m_bCollapsed = false;
    RebuildUvQuad();
    if (pModel != nullptr && pModel->IsComputingVertexColors())
        m_cLod0.m_main.BuildTriangleNormals();
    // Welding comes last, so the surface table and the skin flag above describe the mesh as it was
    // placed, before the weld.
    if (ParamBool(R_WELD_ENABLED))
        Weld(m_cLod0);
}

void CBranchMeshNode::BuildPlaceholder()
{
    SBox box;
    m_cLod0.m_main.BuildPlaceholderBox(m_fMeshScale, m_vecStartPosition, m_matOrientation, box);
    m_cLod0.m_weld.ResetCounts();
    m_cLod0.m_third.ResetCounts();
    SetBoundingBox(box);
    // The copy must precede BuildSurfaceTable, which indexes m_cMeshCopy and not the main part.
    m_cMeshCopy.CopyFrom(m_cLod0.m_main);
    BuildSurfaceTable();
    SetState(NS_HAS_SKIN, true);
    m_cLod0.m_bCollapsed = false;
}

// Builds a unit square in texture space, its corners written to both the vertex and the extra
// coordinates. Only the path that places a real mesh calls it, so a placeholder leaves the quad
// empty.
void CBranchMeshNode::RebuildUvQuad()
{
    m_cUvQuad.ResetCounts();
    m_cUvQuad.ResizeVertices(4);
    m_cUvQuad.ResizeIndices(6);
    const float aafCorners[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        m_cUvQuad.m_pVertices[i].Init();
        m_cUvQuad.m_pVertexExtras[i].Init();
        m_cUvQuad.m_pVertices[i].m_afTexCoords[0] = aafCorners[i][0];
        m_cUvQuad.m_pVertices[i].m_afTexCoords[1] = aafCorners[i][1];
        m_cUvQuad.m_pVertexExtras[i].m_afValues0[0] = aafCorners[i][0];
        m_cUvQuad.m_pVertexExtras[i].m_afValues0[1] = aafCorners[i][1];
    }
    // Two triangles share the diagonal from corner 0 at (1,1) to corner 2 at (0,0), both wound
    // counter-clockwise in texture space.
    const std::uint32_t auIndices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(std::begin(auIndices), std::end(auIndices), m_cUvQuad.m_pIndices);
}

// ---- Extra pass ----

void CBranchMeshNode::BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag)
{
    // Without a host, or with a host that has no bone records, the base class handles the
    // children.
    std::vector<SBoneRecord>* pBones = m_pBranchHost != nullptr ? m_pBranchHost->GetBoneRecords() : nullptr;
    if (pBones == nullptr)
    {
        CNode::BuildBones(parentBone, uiNextId, fValue, bFlag);
        return;
    }
    for (ZelDisplayObject* pChild : GetChildList())
    {
        CNode* pNode = CNode::AsNodeObject(pChild);
        if (pNode == nullptr)
            continue;
        const float t = pNode->IsStitch() ? 1.0f : pNode->GetPositionAlong();
        SBoneRecord* pKept = &parentBone;
        for (SBoneRecord& bone : *pBones)
        {
            // Stopping at the first bone past t relies on records sorted by rising position. With
            // bones at 0, 0.4 and 0.8, a child at 0.5 keeps the one at 0.4 and a stitch, taken as
            // 1, the one at 0.8. If no bone starts at or before t, the parent bone stays.
            if (bone.m_fPosition > t)
                break;
            pKept = &bone;
        }
        // The id counter is passed by reference, so the next child carries on from where this one
        // left it.
        pNode->BuildBones(*pKept, uiNextId, fValue, bFlag);
    }
}

void CBranchMeshNode::ComputeExtraPass(int nPass)
{
    // Returning here skips the base pass too, so the children get no extra pass either.
    if (m_pGenerator == nullptr || !m_pGenerator->IsActive())
        return;
    UpdateSpineWind(0);
    CNode::ComputeExtraPass(nPass);
}

// ---- Levels of detail ----

CBranchMeshNode::SLodGeometry* CBranchMeshNode::GetLodRecord(int nLod)
{
    if (nLod == 0)
        return &m_cLod0;
    // Level n lives at index n - 1. With two records, levels 1 and 2 exist and level 3 gives null.
    if (nLod < 0 || std::size_t(nLod) > m_apLods.size())
        return nullptr;
    return m_apLods[std::size_t(nLod - 1)].get();
}

const CBranchMeshNode::SLodGeometry* CBranchMeshNode::GetLodRecord(int nLod) const
{
    return const_cast<CBranchMeshNode*>(this)->GetLodRecord(nLod);
}

void CBranchMeshNode::SetLodCount(int nCount)
{
    // The count includes level 0, so 3 creates two empty records and 0 or 1 none. Pointers handed
    // out earlier by GetLodRecord or CollectLodParts for coarser levels become invalid.
    m_apLods.clear();
    for (int i = 1; i < nCount; ++i)
        m_apLods.push_back(std::make_unique<SLodGeometry>());
    m_cLod0.m_bCollapsed = false;
}

int CBranchMeshNode::LodKind() const
{
    // The option's values do not match the class numbers: option 1 is class 2, option 3 is class
    // 1. Code comparing against LodKind must use the class, not the option.
    switch (ParamInt(R_DYNAMIC_LOD_TREAT_AS))
    {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 8;
    default:
        return 4;
    }
}

float CBranchMeshNode::GetLodWeight() const
{
    return ParamFloat(R_DYNAMIC_LOD_WEIGHT);
}

void CBranchMeshNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    SLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr || pRecord->m_bCollapsed || IsRemoved() || TestState(NS_DELETED))
        return;
    // The third part is not offered. The pointers remain owned by the node.
    for (SSkinMesh* pPart : {&pRecord->m_main, &pRecord->m_weld})
    {
        if (pPart->m_uiNumVertices > 0 && pPart->m_uiNumIndices > 0)
            apParts.push_back(pPart);
    }
}

void CBranchMeshNode::BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame,
                                       float /*fScale*/, float /*fNextScale*/, bool /*bFirstPass*/)
{
    BuildLodLevel(nLod, fFraction, bCulled, frame.m_vecCentre);
}

void CBranchMeshNode::BuildLodLevel(int nLod, float fValue, bool bCollapse, const SVector3& vecCollapsePoint)
{
    const int nKind = LodKind();
    const SSkinMesh& lod0 = m_cLod0.m_main;
    // Level 0 counts as usable when it has vertices and its first normal is not zero; that one
    // vertex stands for the whole mesh.
    const bool bUsable = lod0.m_uiNumVertices > 0 && lod0.m_pVertices[0].m_vecNormal.LengthSquared() > 0.0f;
    SLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return;
    if (!bUsable)
    {
        pRecord->m_bCollapsed = true;
        return;
    }
    // Level 0 is left as BuildGeometry made it. Coarser levels are placed afresh at fValue, and
    // this happens before the collapse test, so a collapsed level may still hold geometry that
    // only its flag hides.
    if (nLod != 0)
    {
        if (m_pBranchHost != nullptr)
        {
            BuildHostedInstance(*pRecord, nLod, fValue);
            if (ParamBool(R_WELD_ENABLED))
                Weld(*pRecord);
        }
        else
        {
            BuildRigidInstance(*pRecord, nLod, fValue);
        }
        UpdateSpineWind(nLod);
    }
    if (bCollapse)
    {
        pRecord->m_bCollapsed = true;
        // Level 0 needs new morph targets only when the level directly after it collapses, and
        // none if it is collapsed itself.
        if (nLod != 1 || m_cLod0.m_bCollapsed)
            return;
        // The full-detail mesh morphs toward where it collapses.
        SSkinMesh& main = m_cLod0.m_main;
        for (std::uint32_t i = 0; i < main.m_uiNumVertices; ++i)
        {
            // Class 2 shrinks every vertex onto one common point; other classes send each vertex
            // to its own stored source.
            const SVector3 vecTarget =
                nKind == knBranchMeshLodLeaf ? vecCollapsePoint : main.m_pVertexExtras[i].m_vLodSource;
            main.m_pVertices[i].m_afLodData[0] = vecTarget.x;
            main.m_pVertices[i].m_afLodData[1] = vecTarget.y;
            main.m_pVertices[i].m_afLodData[2] = vecTarget.z;
        }
        // The welded band gets targets only on a hosted mesh of class 0, and always from its own
        // sources, never the common point.
        if (m_pBranchHost != nullptr && nKind == knBranchMeshLodBranch)
        {
            SSkinMesh& weld = m_cLod0.m_weld;
            for (std::uint32_t i = 0; i < weld.m_uiNumVertices; ++i)
            {
                const SVector3& vecTarget = weld.m_pVertexExtras[i].m_vLodSource;
                weld.m_pVertices[i].m_afLodData[0] = vecTarget.x;
                weld.m_pVertices[i].m_afLodData[1] = vecTarget.y;
                weld.m_pVertices[i].m_afLodData[2] = vecTarget.z;
            }
        }
        return;
    }
    pRecord->m_bCollapsed = false;
    pRecord->m_main.SaveRestPositions();
    pRecord->m_weld.SaveRestPositions();
}

// ---- Frames for children ----

bool CBranchMeshNode::GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                                         SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                         float& fAttachRadius, void* /*pDetails*/, std::uint32_t uiSeedId,
                                         CGenerator* pGenerator, bool bFlag)
{
    if (!TestState(NS_VALID_POSITION))
        return false;
    // On the surface the two numbers are sampling coordinates, not a distance and an angle.
    // vecPosition may be written even when the result is false, so callers must check the result
    // first.
    const bool bFound = nAnchorIndex == -1
                            ? SampleSurfaceFrame(fPosition, fAngle, vecPosition, matFrame, uiSeedId, pGenerator, bFlag)
                            : GetAnchorFrame(nAnchorIndex, vecPosition, matFrame);
    if (bFound)
    {
        matParentFrame = matFrame;
        // The straight distance from the mesh's start, plus the offset the node itself carries: a
        // child 3 away on a node with offset 2 gets 5.
        fAttachValue = (vecPosition - m_vecStartPosition).Length() + GetDistanceOffset();
        fAttachRadius = GetRadiusForChildren();
    }
    return bFound;
}

float CBranchMeshNode::GetRelativeHeight(float fPosition, float fAngle, int nAnchorIndex)
{
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matCopy;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    if (!GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr,
                            0, nullptr, false))
        return fPosition;
    SBox box;
    GetBoundingBox(box);
    const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
    // Written as a negation so that a NaN height is caught as well as a flat box; both answer 1
    // and avoid the division.
    if (!(fHeight > 0.0f))
        return 1.0f;
    // In a box from z 2 to 6, a child at z 3 gives 0.25. Clamping covers points outside the box.
    return std::max(std::min((vecPosition.z - box.m_vecMin.z) / fHeight, 1.0f), 0.0f);
}
