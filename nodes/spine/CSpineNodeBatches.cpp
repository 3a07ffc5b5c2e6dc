/*
 * Hands a spine's finished geometry to the generator's render batches, to the export sink and to
 * the GL overlays. The render and export paths pick one LOD record and walk its arms, slot 0 alone
 * when the spine is not forked, taking the skin, the cap and one frond mesh from each. An export
 * settles bone ids first: AddGeometryBatches brings the level 0 bones into the exported level, has
 * AssignExportBoneIds write ids into the vertices, and then sends batches and bones. BuildBones
 * fills those level 0 bones, so it has to run before an export that is to carry them. Meshes
 * travel as raw pointers while the LOD records keep ownership.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/BoneOctahedron.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SCapGeometry.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{
// Shader classes of the render batches.
constexpr std::int32_t knSpineSkinShader = 0;
constexpr std::int32_t knSpineCapShader = 4;
constexpr std::int32_t knSpineFrondShader = 6;
constexpr std::int32_t knSpineLeafFrondShader = 8;
constexpr std::int32_t knSpineLeafFrondGroupShader = 10;
// Bits of the model's draw-flag word that spines read.
constexpr std::uint32_t kuSpineDrawBones = 0x20;
constexpr std::uint32_t kuSpineDrawWire = 0x100;

// The arm's frond mesh: its mesh frond when that has geometry, else its blade.
SSkinMesh* SpineFrondMesh(const SSpineArmGeometry& arm)
{
    if (arm.m_pMeshFronds && arm.m_pMeshFronds->m_uiNumIndices > 0)
        return arm.m_pMeshFronds.get();
    // The result may be null or a blade without indices, so callers must test it before use.
    return arm.m_pBladeFronds.get();
}

// Walks the bones in order and stops at the first one that starts after fPosition, so the list
// must be sorted by start. With starts 0, 0.4 and 0.7, position 0.5 passes two bones and returns
// the second one's id. An empty list, or a position ahead of the first start, gives uiDefault.
std::uint32_t SpineBoneAt(const std::vector<SBoneRecord>& aBones, float fPosition, std::uint32_t uiDefault)
{
    std::uint32_t uiId = uiDefault;
    for (const SBoneRecord& bone : aBones)
    {
        if (bone.m_fPosition > fPosition)
            break;
        uiId = bone.m_uiID;
    }
    return uiId;
}

// Ties a run of vertices to one bone, clipped to the mesh: start 95 and count 10 in a mesh of 100
// vertices writes 95 to 99. AssignExportBoneIds relies on this clipping when it asks for a ring
// the skin may not have.
void SetSpineRingBone(SSkinMesh* pMesh, std::int32_t nFirst, std::int32_t nCount, std::uint32_t uiBone)
{
    if (pMesh == nullptr || pMesh->m_pVertexExtras == nullptr || nFirst < 0)
        return;
    for (std::int32_t k = 0; k < nCount; ++k)
    {
        const std::uint32_t v = std::uint32_t(nFirst + k);
        if (v < pMesh->m_uiNumVertices)
            pMesh->m_pVertexExtras[v].m_nBoneId = std::int32_t(uiBone);
    }
}
} // namespace

// Sends the level 0 meshes to the generator once, with NS_BATCHES_SUBMITTED as the latch. Each
// early return leaves the latch clear, so a spine that was hidden, dirty or in another bucket can
// still be sent by a later call.
void CSpineNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    // bForce overrides the latch alone; a culled, hidden or dirty spine sends nothing even when
    // forced.
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED) || IsHidden() ||
        TestState(NS_STRUCTURE_DIRTY) || TestState(NS_GEOMETRY_DIRTY))
        return;
    if (m_pGenerator == nullptr || m_pGenerator->IsHidden() || m_vecLodRecords.empty())
        return;
    // Spreads spines over the buckets so that each one answers to a single bucket number. A random
    // bucket of 10 with 4 buckets gives 2, so only the call with nBucket 2 goes on. The lower
    // limit of 1 avoids a division by zero.
    if (nBucket != GetRandomBucket() % std::max(nBucketCount, 1))
        return;
    SBox box;
    GetBoundingBox(box);
    const bool bLeafStyle = GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
    // Leaf style off gives 6; leaf style on gives 8 for wind group 0 and 10 for any other group.
    const std::int32_t nFrondShader =
        !bLeafStyle ? knSpineFrondShader
                    : (GetIntSetting(R_WIND_GROUP) == 0 ? knSpineLeafFrondShader : knSpineLeafFrondGroupShader);
    const SSpineLodRecord& record = m_vecLodRecords.front();
    for (int k = 0; k < (IsForked() ? int(ARM_COUNT) : 1); ++k)
    {
        SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
        if (pArm == nullptr)
            continue;
        const std::int32_t g = std::int32_t(pArm->m_vBones.size());
        bool bSkin = false;
        if (pArm->m_pSkin && pArm->m_pSkin->m_uiNumIndices > 0)
        {
            // The mesh gets the box of the whole node, not a tighter one of its own.
            pArm->m_pSkin->SetBounds(box);
            m_pGenerator->AddRenderBatch(knSpineSkinShader, nKey, R_MATERIALS_BRANCH, nRow, nBucket,
                                         std::uint32_t(m_nBranchMaterial), pArm->m_pSkin.get(), 0, g, 0);
            bSkin = true;
        }
        if (pArm->m_pCap && pArm->m_pCap->m_cMesh.m_uiNumIndices > 0)
        {
            pArm->m_pCap->m_cMesh.SetBounds(box);
            m_pGenerator->AddRenderBatch(knSpineCapShader, nKey, R_MATERIALS_CAP, nRow, nBucket,
                                         std::uint32_t(m_nCapMaterial), &pArm->m_pCap->m_cMesh, 0, 0, 0);
        }
        SSkinMesh* pFrond = SpineFrondMesh(*pArm);
        if (pFrond != nullptr && pFrond->m_uiNumIndices > 0)
        {
            pFrond->SetBounds(box);
            // The arm's bone count goes out with one batch at most: with 4 bones the skin reports
            // 4 and the fronds 0, and the fronds report 4 only when no skin was sent.
            m_pGenerator->AddRenderBatch(nFrondShader, nKey, R_MATERIALS_FROND, nRow, nBucket,
                                         std::uint32_t(m_nFrondMaterial), pFrond, 0, bSkin ? 0 : g, 0);
        }
    }
    // Reached even if every mesh was empty, so a spine with nothing to draw is not walked again
    // until the latch is cleared or the call is forced.
    SetState(NS_BATCHES_SUBMITTED, true);
}

// Forces the collection, so hidden spines contribute their level 0 parts as well.
void CSpineNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    CollectExportMeshes(0, apParts, true);
}

// Appends to apMeshes without clearing it, so one list can gather several nodes. bForce lifts the
// hidden tests only; removed, deleted and culled spines stay out, and a level outside the records
// adds nothing.
void CSpineNode::CollectExportMeshes(int nLevel, std::vector<SSkinMesh*>& apMeshes, bool bForce) const
{
    if (nLevel < 0 || nLevel >= int(m_vecLodRecords.size()))
        return;
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED))
        return;
    if (!bForce && (IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden())))
        return;
    const SSpineLodRecord& record = m_vecLodRecords[std::size_t(nLevel)];
    for (int k = 0; k < (IsForked() ? int(ARM_COUNT) : 1); ++k)
    {
        const SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
        if (pArm == nullptr)
            continue;
        // Skin and cap are tested for existence, not for content, so the list can hold meshes with
        // no indices.
        if (pArm->m_pSkin)
            apMeshes.push_back(pArm->m_pSkin.get());
        if (pArm->m_pCap)
            apMeshes.push_back(&pArm->m_pCap->m_cMesh);
        if (SSkinMesh* pFrond = SpineFrondMesh(*pArm))
            apMeshes.push_back(pFrond);
    }
}

// Adds up the bones stored in every arm of the level. BuildBones writes level 0, and a coarser
// level with arms of its own receives its copy in AddGeometryBatches, so counts for such a level
// can change with an export.
int CSpineNode::GetLodBoneCount(int nLevel) const
{
    if (TestState(NS_REMOVED) || IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden()) || nLevel < 0 ||
        nLevel >= int(m_vecLodRecords.size()))
        return 0;
    int nCount = 0;
    for (const auto& pArm : m_vecLodRecords[std::size_t(nLevel)].m_apArms)
    {
        if (pArm)
            nCount += int(pArm->m_vBones.size());
    }
    return nCount;
}

// Writes a bone id into the vertices of one arm. c is the bone the arm grows from: the parent's
// bone for the main arm, the main arm's last bone for a fork arm. The arm must exist, since its
// pointer is dereferenced untested.
void CSpineNode::AssignExportBoneIds(SSpineLodRecord& record, int nArm, std::uint32_t c)
{
    SSpineArmGeometry& arm = *record.m_apArms[std::size_t(nArm)];
    SSkinMesh* pCap = arm.m_pCap ? &arm.m_pCap->m_cMesh : nullptr;
    if (arm.m_vBones.empty())
    {
        // An arm without bones moves rigidly with c, so all of its meshes take that one id.
        for (SSkinMesh* pMesh : {arm.m_pSkin.get(), arm.m_pBladeFronds.get(), arm.m_pMeshFronds.get(), pCap})
        {
            if (pMesh != nullptr)
                pMesh->SetVertexId(std::int32_t(c));
        }
        return;
    }
    if (arm.m_pSkin || arm.m_pBladeFronds)
    {
        const std::uint32_t uiBladeCount = arm.m_pBladeFronds ? arm.m_pBladeFronds->m_uiNumVertices : 0;
        const int nFronds = std::max(1, arm.m_nFrondCount);
        for (std::size_t j = 0; j < arm.m_vSamples.size(); ++j)
        {
            const SSpinePoint& sample = arm.m_vSamples[j];
            // The main arm's first ring takes c although the arm's own first bone may start there
            // too, which keeps the base attached to what the spine grows from. Other rings take
            // the bone that covers their position.
            const std::uint32_t A =
                (nArm == ARM_MAIN && j == 0) ? c : SpineBoneAt(arm.m_vBones, sample.m_fPositionFraction, c);
            SetSpineRingBone(arm.m_pSkin.get(), sample.m_nFirstVertex, sample.m_nVertexCount, A);
            // Blade vertices lie in equal blocks, one per frond, and a sample's offset counts from
            // the start of a block. With 120 vertices, 3 fronds and offset 8, the runs start at 8,
            // 48 and 88. A negative offset means the sample has no frond vertices.
            if (arm.m_pBladeFronds && sample.m_nFrondFirstVertex >= 0)
                for (int k = 0; k < nFronds; ++k)
                    SetSpineRingBone(arm.m_pBladeFronds.get(),
                                     std::int32_t(std::uint32_t(k) * (uiBladeCount / std::uint32_t(nFronds))) +
                                         sample.m_nFrondFirstVertex,
                                     sample.m_nFrondVertexCount, A);
        }
    }
    if (arm.m_pMeshFronds && arm.m_pMeshFronds->m_pVertexExtras != nullptr)
    {
        // Mesh fronds have no rings, so each vertex is looked up by its own stored position. The
        // loop ends with the shorter of the two arrays.
        for (std::uint32_t v = 0; v < arm.m_pMeshFronds->m_uiNumVertices && v < arm.m_afMeshFrondPositions.size(); ++v)
            arm.m_pMeshFronds->m_pVertexExtras[v].m_nBoneId =
                std::int32_t(SpineBoneAt(arm.m_vBones, arm.m_afMeshFrondPositions[v], c));
    }
    if (pCap != nullptr)
    {
        const std::uint32_t uiLast = arm.m_vBones.back().m_uiID;
        pCap->SetVertexId(std::int32_t(uiLast));
        if (arm.m_pSkin && !arm.m_vSamples.empty())
        {
            const SSpinePoint& last = arm.m_vSamples.back();
            // The ring stored right after the last sample's ring belongs with the cap, so it takes
            // the last bone too. If the last ring starts at 90 with 10 vertices, this covers 100
            // to 109, and vertices past the end of the skin are skipped.
            SetSpineRingBone(arm.m_pSkin.get(), last.m_nFirstVertex + last.m_nVertexCount, last.m_nVertexCount, uiLast);
        }
    }
}

// Exports the sink's current LOD. With grouping limited to the selection, a spine counts as
// selected when either it or its generator is.
void CSpineNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    const int L = options.m_nCurrentLod;
    CGenerator* pGenerator = GetGenerator();
    const bool bSelected = IsSelected() || (pGenerator != nullptr && pGenerator->IsSelected());
    if ((options.m_bGroupingOnlySelected && !bSelected) || L < 0 || L >= int(m_vecLodRecords.size()) ||
        !IsActiveInHierarchy(false))
        return;
    // One batch object is reused for every part of every arm, so each block below must set all the
    // fields that differ between parts.
    SGeometryBatch batch;
    batch.m_nLod = L;
    batch.m_pNode = this;
    batch.m_pGenerator = pGenerator;
    batch.m_fLightmapScale = GetFloatSetting(R_LIGHTMAP_WEIGHT);
    batch.m_pLightmapParameter = &m_aParameters[R_LIGHTMAP_WEIGHT];
    batch.m_pLightmapCurve = pGenerator != nullptr ? pGenerator->GetPropertyCurve(R_LIGHTMAP_WEIGHT) : nullptr;

    SSpineLodRecord& record = m_vecLodRecords[std::size_t(L)];
    const bool bLeafStyle = GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
    CNode* pParent = GetParentNode();
    for (int i = 0; i < ARM_COUNT; ++i)
    {
        SSpineArmGeometry* pArm = record.m_apArms[std::size_t(i)].get();
        if (pArm == nullptr || (i > 0 && !IsForked()))
            continue;
        // Bones are taken from level 0 so that every level exports the same skeleton. The copy is
        // skipped when both levels share the same arm object or level 0 lacks the arm.
        if (L > 0 && pArm != m_vecLodRecords[0].m_apArms[std::size_t(i)].get() && m_vecLodRecords[0].m_apArms[std::size_t(i)])
            pArm->m_vBones = m_vecLodRecords[0].m_apArms[std::size_t(i)]->m_vBones;
        // A spine without a parent hangs from id 0.
        std::uint32_t c = pParent != nullptr ? pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId) : 0;
        // Fork arms continue from the end of the main arm, matching the parent that BuildBones
        // gave their bones. The main arm must therefore be handled first, so that its bones are
        // already in this record.
        if (i > 0 && record.m_apArms[ARM_MAIN] && !record.m_apArms[ARM_MAIN]->m_vBones.empty())
            c = record.m_apArms[ARM_MAIN]->m_vBones.back().m_uiID;
        AssignExportBoneIds(record, i, c);

        batch.m_pSpineData = &pArm->m_vSamples;
        if (!(record.m_uFlags & SSpineLodRecord::kuBranchSkinSuppressed) && pArm->m_pSkin &&
            pArm->m_pSkin->m_uiNumIndices > 0)
        {
            batch.m_eGeometryType = SGeometryBatch::Branches;
            batch.m_nMaterialId = m_nBranchMaterial;
            batch.m_pMesh = pArm->m_pSkin.get();
            // Part numbers advance by 5 per arm: skin 0, mesh frond 1, blade frond 2 and cap 3. In
            // arm 1 these become 5, 6, 7 and 8, so parts of different arms never share a number.
            batch.m_nPartIndex = 5 * i;
            batch.m_bWindLeaf2 = false;
            geometry.AddBatch(batch);
        }
        if (!(record.m_uFlags & SSpineLodRecord::kuFrondsSuppressed))
        {
            SSkinMesh* pFrond = nullptr;
            int nPart = 0;
            if (pArm->m_pMeshFronds && pArm->m_pMeshFronds->m_uiNumIndices > 0)
            {
                pFrond = pArm->m_pMeshFronds.get();
                nPart = 5 * i + 1;
            }
            else if (pArm->m_pBladeFronds && pArm->m_pBladeFronds->m_uiNumIndices > 0)
            {
                pFrond = pArm->m_pBladeFronds.get();
                nPart = 5 * i + 2;
            }
            if (pFrond != nullptr)
            {
                batch.m_eGeometryType = bLeafStyle ? SGeometryBatch::Leaves : SGeometryBatch::Fronds;
                batch.m_nMaterialId = m_nFrondMaterial;
                batch.m_pMesh = pFrond;
                batch.m_nPartIndex = nPart;
                batch.m_bWindLeaf2 = GetIntSetting(R_WIND_GROUP) == 1;
                geometry.AddBatch(batch);
            }
        }
        if (!(record.m_uFlags & SSpineLodRecord::kuCapSuppressed) && pArm->m_pCap &&
            pArm->m_pCap->m_cMesh.m_uiNumIndices > 0)
        {
            batch.m_eGeometryType = SGeometryBatch::Caps;
            batch.m_nMaterialId = m_nCapMaterial;
            batch.m_pMesh = &pArm->m_pCap->m_cMesh;
            batch.m_nPartIndex = 5 * i + 3;
            // Has to be reset, because the frond batch may have left it true.
            batch.m_bWindLeaf2 = false;
            geometry.AddBatch(batch);
        }
        // Bones are sent even when the suppression flags kept all of the arm's meshes back.
        for (const SBoneRecord& bone : pArm->m_vBones)
            geometry.AddBone(bone, this);
    }
}

// Draws the overlays of this spine only while it or its generator is selected and neither is
// hidden or isolated. Children are drawn whatever the outcome of that test.
void CSpineNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const bool bHidden = IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated());
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    if (pModel != nullptr && !bHidden && bSelected && nLevel >= 0 && nLevel < int(m_vecLodRecords.size()))
    {
        const SSpineLodRecord& record = m_vecLodRecords[std::size_t(nLevel)];
        const std::uint32_t uFlags = pModel->GetDrawFlags();
        const int nArms = IsForked() ? int(ARM_COUNT) : 1;
        if (uFlags & kuSpineDrawWire)
        {
            SBox box;
            GetBoundingBox(box);
            float fLargest = 0.0f;
            if (box.IsValid())
                for (int a = 0; a < 3; ++a)
                    fLargest = std::max(fLargest, box.m_vecMax[a] - box.m_vecMin[a]);
            for (int k = 0; k < nArms; ++k)
            {
                const SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
                if (pArm == nullptr)
                    continue;
                (void)fLargest;
                if (pArm->m_pSkin)
                    pArm->m_pSkin->DrawLines(false, nullptr, false, 1.0f);
                if (pArm->m_pCap)
                    pArm->m_pCap->m_cMesh.DrawLines(false, nullptr, false, 1.0f);
                if (SSkinMesh* pFrond = SpineFrondMesh(*pArm))
                    pFrond->DrawLines(false, nullptr, false, 1.0f);
            }
        }
        const SSpineArmGeometry* pMain = record.m_apArms[ARM_MAIN].get();
        if ((uFlags & kuSpineDrawBones) && pMain != nullptr && !pMain->m_vSamples.empty())
        {
            // All arms share the axis of the main arm's first sample, so the overlay needs a main
            // arm with samples even to show fork bones.
            const SVector3 vecFirstAxis = pMain->m_vSamples.front().m_mFrame.GetRow(0);
            for (int k = 0; k < nArms; ++k)
            {
                if (const SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get())
                    DrawBoneOverlay(pArm->m_vBones, vecFirstAxis);
            }
        }
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CSpineNode::DrawLodPoints(int nLevel)
{
    if (nLevel < 0 || nLevel >= int(m_vecLodRecords.size()))
        return;
    // Saves the point size so that the pop below restores it for later drawing; the two calls must
    // stay paired.
    glPushAttrib(GL_POINT_BIT);
    glPointSize(12.0f);
    for (const auto& pArm : m_vecLodRecords[std::size_t(nLevel)].m_apArms)
    {
        if (!pArm)
            continue;
        if (pArm->m_pSkin)
            pArm->m_pSkin->DrawPoints();
        if (pArm->m_pBladeFronds)
            pArm->m_pBladeFronds->DrawPoints();
        if (pArm->m_pCap)
            pArm->m_pCap->m_cMesh.DrawPoints();
    }
    glPopAttrib();
}
