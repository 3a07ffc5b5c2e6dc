/*
 * Builds the stitch's geometry late in the tree's computation and hands it to the level-of-detail,
 * render and export stages. ComputeExtraPass makes the full-detail record once the parent and
 * child have surfaces to cut, and BuildLodGeometry makes the coarser records, each depending on
 * the one before it. The builders report failure by clearing NS_VALID_POSITION, so both callers
 * test that state afterwards and put back what was cut. The collecting and batching methods then
 * read the records, choosing meshes and materials by style.
 */
#include "nodes/stitch/CStitchNode.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "mesh/STexCoordSet.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
constexpr int knStitchMightHaveProblems = 84;
constexpr int knStitchLodFailed = 81;
// "Band Region:Band Material:Material" as the render map keys the band's material.
constexpr std::int32_t knStitchBandMaterialKey = 27;

// A triangle whose three indices are all zero counts as cut away, and one is enough. Adding 2 to
// i, rather than subtracting from the unsigned count, keeps an empty mesh from wrapping around and
// skips an incomplete last triangle.
bool StitchMeshWasCut(const SSkinMesh& mesh)
{
    for (std::uint32_t i = 0; i + 2 < mesh.m_uiNumIndices; i += 3)
    {
        if (mesh.m_pIndices[i] == 0 && mesh.m_pIndices[i + 1] == 0 && mesh.m_pIndices[i + 2] == 0)
            return true;
    }
    return false;
}

// Where each vertex sits at the next coarser level: where it is.
void StitchKeepLodPositions(SSkinMesh& mesh)
{
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = mesh.m_pVertices[i];
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
    }
}

// Gives every vertex the same target, so the mesh shrinks to vecPoint on its way to the next
// level.
void StitchCollapseLodPositions(SSkinMesh& mesh, const SVector3& vecPoint)
{
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = mesh.m_pVertices[i];
        vertex.m_afLodData[0] = vecPoint.x;
        vertex.m_afLodData[1] = vecPoint.y;
        vertex.m_afLodData[2] = vecPoint.z;
    }
}
} // namespace

// ---- Extra pass ----

void CStitchNode::ComputeExtraPass(int nPass)
{
    // Leaving here also skips the base class pass. A generator that is merely hidden goes on, but
    // its pending build waits until it is shown.
    if ((m_pGenerator != nullptr && m_pGenerator->IsFullyHidden()) || !TestState(NS_VALID_POSITION))
        return;
    CNode* pParent = GetParentNode();
    if (m_pGenerator == nullptr || !m_pGenerator->IsHidden())
    {
        // A child rebuilt on its own since the last cut needs its base cut again.
        if (!m_bPendingExtraPass && m_eStyle == STYLE_BAND && UsesNewBandMaps() && m_sLod0.m_sChildMesh.m_uiNumIndices > 0)
        {
            const SSkinMesh* pSource = nullptr;
            SSkinMesh* pMesh = nullptr;
            CNode* pChild = GetChildLimb();
            // No cut triangle in the child's working mesh means it was rebuilt after the last cut.
            // A child that offers no meshes leaves the flag as it is.
            if (pChild != nullptr && pChild->GetStitchMeshes(0, pSource, pMesh) && !StitchMeshWasCut(*pMesh))
                m_bPendingExtraPass = true;
        }
        if (m_bPendingExtraPass)
        {
            // Cleared before the build, so a failed build is not repeated on the next pass unless
            // something raises the flag again.
            m_bPendingExtraPass = false;
            m_fBandMaxV = 0.0f;
            switch (m_eStyle)
            {
            case STYLE_WRAP:
            case STYLE_CUT:
                if (pParent != nullptr && pParent->HasStitchableGeometry())
                {
                    BuildWrapOrCutGeometry(m_sLod0, 0, *pParent);
                    // Shapes the vertices the build has just written, so it has to come second.
                    // Cut shares the build but takes no shaping.
                    if (m_eStyle == STYLE_WRAP)
                        ShapeWrapVertices(m_sLod0.m_sParentMesh, 0);
                }
                break;
            case STYLE_BAND:
                if (UsesNewBandMaps())
                {
                    // The old record goes first, so the band is built into an empty one. A Band on
                    // existing maps builds nothing here.
                    m_sLod0.Reset();
                    BuildBandGeometry(m_sLod0, 0);
                }
                break;
            case STYLE_BAKE:
                BuildBakeMeshes();
                BuildBakeTangentMesh();
                // The region loses the cut marks that found its loop.
                m_sLod0.m_sParentMesh.SetVertexField(1.0f);
                break;
            default:
                break;
            }
            // A failed build may already have cut the neighbouring meshes, so the cuts are taken
            // back.
            if (!TestState(NS_VALID_POSITION))
                UndoStitchCuts();
        }
    }
    // The band's texture into the UV area its material row names.
    if (m_eStyle == STYLE_BAND && ParamBool(R_BAND_ALLOW_UV_AREAS) && m_nBandUvArea != -10)
    {
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        std::vector<CAssets::SUvArea> aAreas;
        if (pModel != nullptr && pModel->GetAssets() != nullptr)
            pModel->GetAssets()->GetMaterialUvAreas(m_nBandMaterial, aAreas);
        // An index outside the material's list leaves the blend mesh's coordinates as they are, as
        // does a missing model or asset store, because the list is then empty.
        if (m_nBandUvArea >= 0 && std::size_t(m_nBandUvArea) < aAreas.size())
        {
            const CAssets::SUvArea& area = aAreas[std::size_t(m_nBandUvArea)];
            STexCoordSet::MapToPatch(m_sLod0.m_sBlendMesh, {area.Corner0X, area.Corner0Y},
                                     {area.Corner1X, area.Corner1Y}, {area.Corner2X, area.Corner2Y},
                                     {area.Corner3X, area.Corner3Y});
        }
    }
    CNode::ComputeExtraPass(nPass);
    // The stitch stands but some of its rays found nothing. An invalid stitch gets no such message
    // here.
    if (!m_vProblemSegments.empty() && TestState(NS_VALID_POSITION))
        ReportMessage(knStitchMightHaveProblems);
}

// ---- Levels of detail ----

void CStitchNode::BuildLodGeometry(int nLod, float /*fFraction*/, bool bCulled, const SAmbientOcclusionStats& /*frame*/,
                                   float /*fScale*/, float /*fNextScale*/, bool bFirstPass)
{
    // A band needs its child's reduced skin, built in the main phase: it is built in the late one.
    const bool bLatePhase = m_bInPlace || m_eStyle == STYLE_BAND;
    // The generator's two phases both call this, and each stitch acts in one of them. A Band has
    // bLatePhase true, so it returns when bFirstPass is true and builds when it is false; a Wrap
    // that is not in place does the opposite.
    if (bLatePhase == bFirstPass)
        return;
    // Taken before any build, so that a stitch already invalid on entry is not built at the
    // reduced levels.
    const bool bWasValid = TestState(NS_VALID_POSITION);
    SStitchLodGeometry* pRecord = LodRecord(nLod);
    if (pRecord == nullptr)
        return;
    // The meshes that morph between levels, by style. Cut and Disabled have none, so the loops
    // below do nothing for them.
    const auto styleMeshes = [this](SStitchLodGeometry& record) {
        std::vector<SSkinMesh*> apMeshes;
        if (m_eStyle == STYLE_WRAP || m_eStyle == STYLE_BAKE || m_eStyle == STYLE_BAND)
            apMeshes = {&record.m_sParentMesh, &record.m_sBlendMesh};
        if (m_eStyle == STYLE_BAND)
            apMeshes.push_back(&record.m_sChildMesh);
        return apMeshes;
    };
    pRecord->SetRemoved(false);
    if (nLod >= 1)
    {
        // Full detail keeps its geometry from ComputeExtraPass; the coarser levels start empty.
        pRecord->Reset();
        SStitchLodGeometry* pPrevious = LodRecord(nLod - 1);
        if (pPrevious == nullptr || pPrevious->IsRemoved())
        {
            // Removal carries down the chain: once level 1 is gone, levels 2 and 3 go too. Levels
            // therefore have to be built in rising order.
            pRecord->SetRemoved(true);
            return;
        }
        if (bCulled)
        {
            // The loop below overwrites the targets that the previous level's own call set to its
            // resting positions, another reason for the rising order.
            pRecord->SetRemoved(true);
            // The previous level shrinks into the stitch.
            for (SSkinMesh* pMesh : styleMeshes(*pPrevious))
                StitchCollapseLodPositions(*pMesh, m_vecParentPoint);
        }
        else if (bWasValid && m_eStyle == STYLE_BAND && !BuildsBandInPlace() && !HasChildAtLevel(nLod))
        {
            // The limb left this level: so does the stitch, and the parent keeps its surface.
            pRecord->SetRemoved(true);
        }
        else if (bWasValid)
        {
            CNode* pParent = GetParentNode();
            // What the build cuts out of the level's meshes, kept in case it fails.
            std::vector<std::pair<SSkinMesh*, std::vector<std::uint32_t>>> aKept;
            // Both neighbours are copied because a Band cuts the limb as well as the parent. Only
            // the indices are kept, since they are what the restore below puts back.
            for (CNode* pNode : {pParent, GetChildLimb()})
            {
                const SSkinMesh* pSource = nullptr;
                SSkinMesh* pMesh = nullptr;
                if (pNode != nullptr && pNode->GetStitchMeshes(nLod, pSource, pMesh))
                    aKept.emplace_back(pMesh, std::vector<std::uint32_t>(pMesh->m_pIndices,
                                                                          pMesh->m_pIndices + pMesh->m_uiNumIndices));
            }
            if (m_eStyle == STYLE_WRAP && pParent != nullptr)
            {
                BuildWrapOrCutGeometry(*pRecord, nLod, *pParent);
                // Runs even if the build above failed; the validity test further down then
                // discards the record.
                ShapeWrapVertices(pRecord->m_sParentMesh, nLod);
            }
            else if (BuildsBandInPlace())
                BuildBandGeometryInPlace(*pRecord, nLod);
            else if (m_eStyle == STYLE_BAND)
                BuildBandGeometry(*pRecord, nLod);
            else if (m_eStyle == STYLE_BAKE && pParent != nullptr)
            {
                // The region has to exist before its cut loop can be found, and the loop before it
                // can be ordered.
                BuildBakeRegion(*pRecord, nLod, *pParent);
                DetectCutLoop(pRecord->m_vChildCutPoints, pRecord->m_sParentMesh, pRecord->m_vChildLoop);
                // The ring is a copy, so dropping its last entry leaves m_vChildLoop whole. The
                // test for empty is needed because pop_back on an empty vector is undefined.
                pRecord->m_vBakeLoop = pRecord->m_vChildLoop;
                if (!pRecord->m_vBakeLoop.empty())
                {
                    pRecord->m_vBakeLoop.pop_back();
                    OrderBakeLoop(*pRecord);
                }
                // Has to follow DetectCutLoop, which reads the cut marks this call wipes.
                pRecord->m_sParentMesh.SetVertexField(1.0f);
            }
            if (!TestState(NS_VALID_POSITION))
            {
                // A level that cannot be joined drops the stitch there and leaves the parent and
                // the limb whole; the full-detail stitch stays as it was built.
                for (auto& [pMesh, auIndices] : aKept)
                {
                    // The copy goes back only if the mesh still has as many indices as when it was
                    // taken, so it cannot write past the end of the buffer.
                    if (pMesh->m_uiNumIndices == auIndices.size())
                        std::copy(auIndices.begin(), auIndices.end(), pMesh->m_pIndices);
                }
                pRecord->Reset();
                pRecord->SetRemoved(true);
                ReportMessage(knStitchLodFailed);
                // The state belongs to the whole stitch, not to this level. Left cleared, it would
                // invalidate the full-detail stitch too; the removed flag alone tells the next
                // level to drop out.
                SetState(NS_VALID_POSITION, true);
                return;
            }
        }
    }
    else if (bCulled)
    {
        pRecord->SetRemoved(true);
    }
    if (!pRecord->IsRemoved())
    {
        // By default a vertex does not move towards the next level. If that level turns out to be
        // culled, its call replaces these targets with the collapse point.
        for (SSkinMesh* pMesh : styleMeshes(*pRecord))
            StitchKeepLodPositions(*pMesh);
    }
    if (bWasValid && !TestState(NS_VALID_POSITION))
        ReportMessage(knStitchLodFailed);
}

void CStitchNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    // A level without a record adds nothing. Parts go in as parent, child, blend, with no child
    // part for Wrap and no parts at all for the other styles.
    SStitchLodGeometry* pRecord = LodRecord(nLod);
    if (pRecord == nullptr)
        return;
    if (m_eStyle == STYLE_WRAP || m_eStyle == STYLE_BAND)
        apParts.push_back(&pRecord->m_sParentMesh);
    if (m_eStyle == STYLE_BAND)
        apParts.push_back(&pRecord->m_sChildMesh);
    if (m_eStyle == STYLE_WRAP || m_eStyle == STYLE_BAND)
        apParts.push_back(&pRecord->m_sBlendMesh);
}

float CStitchNode::GetLodSize() const
{
    if (m_eStyle != STYLE_WRAP && m_eStyle != STYLE_BAND)
        return 0.0f;
    // Sums the full-detail areas of the same meshes CollectLodParts lists, so a style that lists
    // none has size zero.
    float fArea = m_sLod0.m_sParentMesh.ComputeSurfaceArea() + m_sLod0.m_sBlendMesh.ComputeSurfaceArea();
    if (m_eStyle == STYLE_BAND)
        fArea += m_sLod0.m_sChildMesh.ComputeSurfaceArea();
    return fArea;
}

bool CStitchNode::HasChildAtLevel(int nLod) const
{
    CNode* pChild = GetChildLimb();
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    // The limb must exist, have geometry to stitch and offer a mesh at this level.
    // BuildLodGeometry drops a Band from the level when this is false.
    return pChild != nullptr && pChild->HasStitchableGeometry() && pChild->GetStitchMeshes(nLod, pSource, pMesh);
}

// ---- Render and export ----

void CStitchNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_DELETED) || IsRemoved() || IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden()))
        return;
    // The parent part is added for every style, even when its mesh is empty. Disabled is treated
    // like Band here and in SubmitRenderBatches, so the two agree on the meshes.
    apParts.push_back(&m_sLod0.m_sParentMesh);
    if (m_eStyle == STYLE_BAND || m_eStyle == STYLE_DISABLED)
    {
        apParts.push_back(&m_sLod0.m_sChildMesh);
        apParts.push_back(&m_sLod0.m_sBlendMesh);
    }
}

void CStitchNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // The flag covers the whole stitch, not one row: after one row has gone in, another needs
    // bForce or a cleared flag.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_DELETED) || IsRemoved() || IsCulled() || !IsDrawable(false) || IsHidden() ||
        m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    // Each stitch belongs to one bucket: a random value of 7 with 4 buckets lands in bucket 3. The
    // max keeps a count of zero from dividing by zero. Leaving here does not set the submitted
    // flag, so the call for the right bucket still gets through.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    SStitchLodGeometry* pRecord = LodRecord(nRow);
    if (pRecord == nullptr)
        return;
    SBox box;
    GetBoundingBox(box);
    // Each mesh gets the bounds of the whole stitch rather than its own.
    const auto submit = [&](std::int32_t nShader, std::int32_t nKeyValue, std::int32_t nMaterial, SSkinMesh& mesh) {
        mesh.SetBounds(box);
        m_pGenerator->AddRenderBatch(nShader, nKey, nKeyValue, nRow, nBucket, std::uint32_t(nMaterial), &mesh, 0, 0, 0);
    };
    if (m_eStyle == STYLE_BAND || m_eStyle == STYLE_DISABLED)
    {
        submit(0, -1, m_nParentMaterial, pRecord->m_sParentMesh);
        submit(0, -1, m_nChildMaterial, pRecord->m_sChildMesh);
        // A band without a material sends 0. Without that, a negative id such as -1 would become
        // 4294967295 in the unsigned cast.
        submit(0, knStitchBandMaterialKey, m_nBandMaterial > 0 ? m_nBandMaterial : 0, pRecord->m_sBlendMesh);
    }
    else
    {
        submit(m_eStyle == STYLE_WRAP ? 1 : 0, -1, m_nParentMaterial, pRecord->m_sParentMesh);
    }
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CStitchNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    // When only the selection is exported, selecting the generator counts as selecting its
    // stitches.
    if ((options.m_bGroupingOnlySelected && !bSelected) || !IsActiveInHierarchy(false))
        return;
    SStitchLodGeometry* pRecord = LodRecord(options.m_nCurrentLod);
    // A reduced level that failed leaves the full-detail level as it was built.
    if (pRecord == nullptr)
        return;
    // One batch is reused for every mesh: add changes only the mesh and the material, so blend
    // fields set before a call travel with it and stay set for later calls.
    SGeometryBatch batch;
    batch.m_pNode = this;
    batch.m_pGenerator = m_pGenerator;
    batch.m_eGeometryType = SGeometryBatch::Branches;
    batch.m_nPartIndex = 0;
    batch.m_nLod = options.m_nCurrentLod;
    batch.m_fLightmapScale = ParamFloat(R_LIGHTMAP_WEIGHT);
    CNode* pParent = GetParentNode();
    const std::int32_t nBone = pParent != nullptr ? std::int32_t(pParent->GetBoneIdAt(1.0f)) : 0;
    const auto add = [&](SSkinMesh& mesh, std::int32_t nMaterial) {
        if (mesh.m_uiNumIndices == 0)
            return;
        // The bone is written into the vertices before the batch is handed over, so the whole
        // stitch moves with one bone of the parent.
        mesh.SetVertexId(nBone);
        batch.m_pMesh = &mesh;
        batch.m_nMaterialId = nMaterial;
        geometry.AddBatch(batch);
    };
    switch (m_eStyle)
    {
    case STYLE_WRAP:
    case STYLE_CUT:
        // The blend mesh rides on the parent part's batch, so it is attached only when both have
        // triangles, and before add sends that batch.
        if (pRecord->m_sParentMesh.m_uiNumIndices > 0 && pRecord->m_sBlendMesh.m_uiNumIndices > 0)
        {
            pRecord->m_sBlendMesh.SetVertexId(nBone);
            batch.m_pBlendMesh = &pRecord->m_sBlendMesh;
            batch.m_nBlendMaterialId = m_nParentMaterial;
        }
        add(pRecord->m_sParentMesh, m_nParentMaterial);
        break;
    case STYLE_BAND:
        // While textures are baked, even a band that has its material takes the other branch, so
        // the bake reads the child's and parent's own materials and not the band's.
        if (m_nBandMaterial > 0 && !m_bBakingTextures)
        {
            add(pRecord->m_sBlendMesh, m_nBandMaterial);
            add(pRecord->m_sParentMesh, m_nParentMaterial);
            add(pRecord->m_sChildMesh, m_nChildMaterial);
        }
        else if (pRecord->m_sBlendMesh.m_uiNumIndices > 0)
        {
            // Until the band has its material, the child's cut base shows over the parent's surface.
            if (m_sBlendTextureMesh.m_uiNumIndices > 0)
            {
                // The two meshes used in this branch belong to the node, not to the level's
                // record, so every level that has a blend mesh gets the same pair.
                m_sBlendTextureMesh.SetVertexId(nBone);
                batch.m_pBlendMesh = &m_sBlendTextureMesh;
                batch.m_nBlendMaterialId = m_nParentBlendMaterial;
                // The bake blends the parent in through the band's mask.
                if (m_bBakingTextures)
                {
                    // Both texture slots get the same mask. Outside a bake they keep their
                    // defaults and the blend goes out unmasked.
                    batch.m_nBlendTexture0 = batch.m_nBlendTexture1 = ParamInt(R_BAND_MASK);
                    batch.m_bBlendMask = true;
                }
            }
            add(m_sChildCutMesh, m_nChildMaterial);
        }
        break;
    case STYLE_BAKE:
        // The flag switches between ordinary output, which sends the cut region at the current
        // level, and the bake, which sends the overlay. In a bake with an empty tangent mesh
        // nothing is added.
        if (!m_bUseBakeTangentMesh)
        {
            add(pRecord->m_sParentMesh, m_nParentMaterial);
        }
        else if (m_sBakeTangentMesh.m_uiNumIndices > 0)
        {
            // The parent's stitch bake lays the child's surface over the parent's level-0 mesh
            // through the Bake mask.
            m_sBakeTangentMesh.SetVertexId(nBone);
            batch.m_pMesh = &m_sLod0.m_sParentMesh;
            batch.m_nMaterialId = m_nParentMaterial;
            batch.m_pBlendMesh = &m_sBakeTangentMesh;
            batch.m_nBlendMaterialId = m_nChildMaterial;
            batch.m_nBlendTexture0 = batch.m_nBlendTexture1 = ParamInt(R_BAKE_BLEND_MASK);
            batch.m_bBlendMask = true;
            geometry.AddBatch(batch);
        }
        break;
    default:
        break;
    }
}

int CStitchNode::GetSkinCount() const
{
    // Matches the part numbers 0 to 2 that the two methods below accept.
    return 3;
}

QString CStitchNode::GetGeometryPartName(int nPart) const
{
    switch (nPart)
    {
    case 0:
        return QStringLiteral("Parent");
    case 1:
        return QStringLiteral("Band");
    case 2:
        return QStringLiteral("Child");
    default:
        return QStringLiteral("Error");
    }
}

SSkinMesh* CStitchNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SStitchLodGeometry* pRecord = LodRecord(nLod);
    // The band part is one mesh shared by all levels, so it is returned before the record is
    // checked and even where the level has none. Parts 0 and 2 come from the record; any other
    // number gives null.
    if (nPart == 1)
        return &m_sBandMesh;
    if (pRecord == nullptr)
        return nullptr;
    return nPart == 0 ? &pRecord->m_sParentMesh : nPart == 2 ? &pRecord->m_sChildMesh : nullptr;
}
