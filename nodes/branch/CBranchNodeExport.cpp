/*
 * Hands a branch's geometry to an export sink for one level of detail: at most one batch holding
 * the skin and its weld band, followed by the level's bones. When the sink reads vertex extras,
 * each skin vertex is first given the id of the last bone at or before its place along the spine,
 * with the parent's bone standing in near the base. The bone walks rely on bones sorted by
 * ascending position. The capsule functions work apart from this and read the full-detail record
 * only.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertexExtra.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/branch/SSubdivisionSkin.h"

namespace
{
// Where a skin vertex sits along the spine. The skin builders keep it in words 13, 16 and 25 of its
// companion record; every export writes its lightmap coordinates over words 12-13.
float BranchExportVertexFraction(const SMeshVertexExtra& extra)
{
    // Word 16 lies outside the pair that an export overwrites, so the fraction is still intact for
    // the next export.
    return extra.m_afValues16[0];
}
} // namespace

void CBranchNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    SubmitExportGeometry(geometry);
}

std::uint32_t CBranchNode::GetBoneIdAt(float fPosition)
{
    CNode* pParent = GetParentNode();
    if (GetBoolSetting(R_DECORATOR_ENABLED))
    {
        // A decorator has no bones of its own: it moves with the branch it decorates.
        auto* pBranch = dynamic_cast<CBranchNode*>(pParent);
        if (pBranch == nullptr || pBranch->m_fSampledLength <= 0.0f)
            return 0;
        // Rescales the position from this branch's length to the parent's: halfway along a
        // decorator of length 2 placed at 0.5 on a branch of length 8 is 0.5 * 2 / 8 + 0.5 =
        // 0.625. A parent that is itself a decorator passes the question on in the same way.
        const float fOnParent = fPosition * m_fSampledLength / pBranch->m_fSampledLength +
                                GetCommonEditValue(CE_POSITION);
        return pBranch->GetBoneIdAt(fOnParent);
    }
    std::uint32_t uiId = 0;
    // With bones at 0, 0.3 and 0.6, position 0.5 takes the bone at 0.3. Position 0 skips the walk
    // and falls through to the parent's bone.
    if (fPosition > 0.0f)
        for (const SBoneRecord& bone : m_sLod0.m_vBones)
        {
            if (fPosition < bone.m_fPosition)
                break;
            uiId = bone.m_uiID;
        }
    if (uiId != 0)
        return uiId;
    return pParent != nullptr ? pParent->GetChildBoneId(m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION), m_uiSeedId) : 0;
}

void CBranchNode::AssignVertexIds(const SBranchLodGeometry& record, SSkinMesh& mesh, SSkinMesh* pWeldMesh)
{
    CNode* pParent = GetParentNode();
    const std::uint32_t uiDefault =
        pParent != nullptr ? pParent->GetChildBoneId(m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION), m_uiSeedId) : 0;
    auto setAll = [uiDefault](SSkinMesh* pMesh) {
        if (pMesh == nullptr || pMesh->m_pVertexExtras == nullptr)
            return;
        for (std::uint32_t i = 0; i < pMesh->m_uiNumVertices; ++i)
            pMesh->m_pVertexExtras[i].m_nBoneId = std::int32_t(uiDefault);
    };
    if (record.m_vBones.empty())
    {
        setAll(&mesh);
        setAll(pWeldMesh);
        return;
    }
    if (mesh.m_pVertexExtras != nullptr)
        for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
        {
            SMeshVertexExtra& extra = mesh.m_pVertexExtras[i];
            const float fFraction = BranchExportVertexFraction(extra);
            std::uint32_t uiId = uiDefault;
            if (fFraction > 0.0f)
                for (const SBoneRecord& bone : record.m_vBones)
                {
                    if (bone.m_fPosition > fFraction)
                        break;
                    uiId = bone.m_uiID;
                }
            extra.m_nBoneId = std::int32_t(uiId);
        }
    // Weld vertex i copies main vertex i, so the main loop has to run first; weld vertices past
    // the main count get the parent's bone.
    if (pWeldMesh != nullptr && pWeldMesh->m_pVertexExtras != nullptr)
        for (std::uint32_t i = 0; i < pWeldMesh->m_uiNumVertices; ++i)
            pWeldMesh->m_pVertexExtras[i].m_nBoneId =
                i < mesh.m_uiNumVertices && mesh.m_pVertexExtras != nullptr ? mesh.m_pVertexExtras[i].m_nBoneId
                                                                             : std::int32_t(uiDefault);
}

void CBranchNode::SubmitExportGeometry(IExportGeometrySink& geometry)
{
    if (!IsActiveInHierarchy(false))
        return;
    const SExportOptions& options = geometry.GetExportOptions();
    const int nLevel = options.m_nCurrentLod;
    SBranchLodGeometry* pRecord = GetLevel(nLevel);
    if (pRecord == nullptr)
        return;
    SBranchLodGeometry& record = *pRecord;

    CGenerator* pGenerator = GetGenerator();
    const bool bSelected = IsSelected() || (pGenerator != nullptr && pGenerator->IsSelected());
    if (!options.m_bGroupingOnlySelected || bSelected)
    {
        const bool bDecorator = GetBoolSetting(R_DECORATOR_ENABLED);
        // Coarser levels take over the full-detail bones, so the branch keeps the same bone ids
        // there. This has to come before AssignVertexIds and the bone loop, which both read
        // record.m_vBones.
        if (nLevel > 0 && !bDecorator)
            record.m_vBones = m_sLod0.m_vBones;

        // The batch points into this node, its generator and the record without owning them, so
        // they must outlive its use by the sink.
        SGeometryBatch batch;
        batch.m_nLod = nLevel;
        batch.m_pNode = this;
        batch.m_pGenerator = pGenerator;
        batch.m_fLightmapScale = m_aParameters[std::size_t(R_LIGHTMAP_WEIGHT)].GetFloat(m_vecEdits);
        batch.m_pLightmapParameter = &m_aParameters[std::size_t(R_LIGHTMAP_WEIGHT)];
        batch.m_pLightmapCurve = pGenerator != nullptr ? pGenerator->GetPropertyCurve(R_LIGHTMAP_WEIGHT) : nullptr;
        batch.m_pSpineData = &record.m_vSpinePoints;

        const bool bSubdivision = IsSubdivisionParticipant() && m_pSubdivision != nullptr;
        SSkinMesh* pMain = bSubdivision ? &m_pSubdivision->m_sSkin : &record.m_sMainSkin;
        if (!record.HasNoSkin() && pMain->m_uiNumIndices > 0 && !IsSpineOnly())
        {
            batch.m_eGeometryType = bSubdivision ? SGeometryBatch::SubDivBranches : SGeometryBatch::Branches;
            batch.m_nMaterialId = m_iMaterial;
            batch.m_pMesh = pMain;
            SSkinMesh* pWeld = nullptr;
            CNode* pParent = GetParentNode();
            if (record.m_sWeldSkin.m_uiNumVertices > 0 && pParent != nullptr)
            {
                // The weld band wears the material in force where it meets its parent.
                std::int32_t nUvArea = -10;
                // Stays 0 when the parent names no skin owner.
                std::int32_t nMaterial = 0;
                if (CNode* pOwner = pParent->GetSkinOwner())
                    nMaterial = pOwner->GetInheritedMaterial(R_MATERIALS_BRANCH, nUvArea);
                pWeld = &record.m_sWeldSkin;
                batch.m_pBlendMesh = pWeld;
                batch.m_nBlendMaterialId = nMaterial;
            }
            // The bone numbers live only in the meshes' extras.
            if (geometry.ReadsMeshVertexExtras())
                AssignVertexIds(record, *pMain, pWeld);
            geometry.AddBatch(batch);
        }
    }
    // Bones go out even when no batch was added, as for a spine-only branch or one left out by the
    // selection filter.
    for (const SBoneRecord& bone : record.m_vBones)
        geometry.AddBone(bone, this);
}

float CBranchNode::GetSizeMeasure() const
{
    return m_fRadius * m_fSampledLength;
}

float CBranchNode::GetCollisionSize() const
{
    return GetSizeMeasure();
}

bool CBranchNode::FitCollisionCapsule(SVector3& vecStart, float& fRadius, std::uint8_t& uClipped, SVector3& vecEnd,
                                      float fFraction)
{
    bool bClipped = true;
    const bool bFitted = GetCollisionCapsule(vecStart, fRadius, bClipped, vecEnd, fFraction);
    uClipped = bClipped ? 1 : 0;
    return bFitted;
}

bool CBranchNode::GetCollisionCapsule(SVector3& vecStart, float& fRadius, bool& bClipped, SVector3& vecEnd,
                                      float fFractionLimit) const
{
    // The radius is cleared before the checks, but vecStart and vecEnd keep the caller's values
    // when one of these checks fails.
    bClipped = true;
    fRadius = 0.0f;
    const std::vector<SSpinePoint>& aSpine = m_sLod0.m_vSpinePoints;
    if (!IsActiveInHierarchy(false) || aSpine.empty() || m_sLod0.m_sMainSkin.m_uiNumIndices == 0 ||
        m_sLod0.HasNoSkin())
        return false;
    vecStart = aSpine.front().m_vecPosition;
    bool bAny = false;
    for (const SSpinePoint& point : aSpine)
    {
        // Relies on fractions that rise along the spine. A limit below the first point's fraction
        // leaves bAny false, and the call fails.
        if (point.m_fPositionFraction > fFractionLimit)
            break;
        vecEnd = point.m_vecPosition;
        // The widest doubled point radius wins: radii of 0.3 and 0.2 give 0.6.
        fRadius = std::max(fRadius, 2.0f * point.m_fRadius);
        bAny = true;
    }
    if (!bAny)
        return false;
    // A sunk branch starts below the parent's surface; so does its capsule.
    const SVector3 vecSink = aSpine.front().m_mFrame.GetRow(2) * m_fSink;
    // Both ends move by the same amount, so the capsule keeps its length and direction.
    vecStart -= vecSink;
    vecEnd -= vecSink;
    return true;
}
