/*
 * Places the leaves of one generator over its parent nodes and sorts them into buckets from which
 * the batches are built. ComputeBatch drives it: it rebuilds the leaf types, lets DistributeParent
 * turn each parent into a list of placements, deals those lists out to the buckets and then calls
 * BuildBatches. For each leaf, DistributeParent first asks ComputeSeasonTime whether the leaf has
 * dropped or gone, then picks a type by weighted chance. The property values behind both steps
 * come from EvaluateLeafProperty, and one random cursor per leaf runs through them. The type list
 * has to be complete before any parent is distributed, because placements refer to types by index.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/LeafSeasonLight.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace
{
// Runs of parents that fill the leaf buckets: the layout of eight threads, whatever the thread count.
constexpr int knLeafBucketRuns = 8;
} // namespace

// Rounds 12 buckets up to a whole number per thread, so there are never fewer than 12. With 8
// threads, 12 / 8 gives 1, and as 8 * 1 is below 12 this becomes 2 per thread and 16 buckets. With
// 16 threads the division gives 0, which becomes 1 per thread and again 16 buckets. A count of
// zero or less is treated as one thread, which also keeps the division valid.
void CBatchedLeafNode::BucketLayout(int nThreads, int& nPerThread, int& nBuckets)
{
    nThreads = std::max(nThreads, 1);
    nPerThread = 12 / nThreads;
    if (nThreads * nPerThread < 12)
        ++nPerThread;
    nBuckets = nPerThread * nThreads;
}

void CBatchedLeafNode::ComputeBatch()
{
    ReportMessage(-1);
    CTreeModel* pModel = BatchModel();
    if (pModel != nullptr && pModel->IsLodEnabled() && pModel->GetLodCount() > 1)
        ReportMessage(knMessageLodSystem);
    m_bBuffersDirty = true;
    m_uiPreviewStride = pModel != nullptr && pModel->IsLowDetailNavigationInForce() ? 10u : 1u;

    std::vector<CGenerator*> apParents;
    if (pModel != nullptr && m_pGenerator != nullptr)
        pModel->GetParentGenerators(m_pGenerator, apParents);
    // Work goes on only with exactly one parent generator that has nodes. A null model or
    // generator leaves the list empty and ends here too. The buckets, leaf size and bounding box
    // are reset so that nothing of an earlier result remains, and neither NS_VALID_POSITION nor
    // BuildBatches is reached.
    if (apParents.size() != 1 || apParents.front() == nullptr || apParents.front()->GetNodes().empty())
    {
        m_vecBuckets.clear();
        m_fLargestLeafSize = 0.0f;
        SetBoundingBox(SBox());
        return;
    }
    const std::vector<CNode*>& apParentNodes = apParents.front()->GetNodes();

    // Must come before the buckets are prepared and the parents distributed: the number of types
    // sets the size of each bucket's batch list, and m_nLeafType indexes both lists.
    BuildLeafTypes();
    int nPerThread = 1;
    int nBuckets = 12;
    BucketLayout(knLeafBucketRuns, nPerThread, nBuckets);
    if (int(m_vecBuckets.size()) != nBuckets)
        m_vecBuckets.resize(std::size_t(nBuckets));
    // Resizing keeps the buckets that already exist, together with their meshes, so the counts,
    // buffers and bounds of the last run have to be reset by hand here.
    for (SLeafBucket& bucket : m_vecBuckets)
    {
        bucket.m_aPlacements.clear();
        bucket.m_aTypeBatches.resize(m_vecLeafTypes.size());
        for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
        {
            for (SBatchedLeafMesh* pMesh : {&typeBatch.m_main, &typeBatch.m_back})
            {
                pMesh->m_mesh.m_uiNumVertices = 0;
                pMesh->m_mesh.m_uiNumIndices = 0;
                pMesh->m_mesh.m_uiNumQuadIndices = 0;
                if (pMesh->m_pBuffer)
                    pMesh->m_pBuffer->Clear();
            }
            typeBatch.m_nLeafCount = 0;
            typeBatch.m_nPlacedCount = 0;
            typeBatch.m_nFailedCount = 0;
            typeBatch.m_vecSensitivityPoint = SVector3();
            typeBatch.m_bounds = SBox();
        }
    }

    // The parents are cut into a fixed number of contiguous runs, each filling only its own buckets in
    // rotation, so that the leaves land in the same buckets, in the same order, on any number of
    // threads. Each parent's leaves are placed on whichever thread is free; each bucket then takes
    // its parents' leaves in their order.
    const int nParents = int(apParentNodes.size());
    // With 20 parents and 8 runs, the run length is 2 with 4 left over, so runs 0 to 3 take 3
    // parents and runs 4 to 7 take 2. Run 5 then starts at 5 * 2 + 4 = 14 and ends before 16.
    const int nRunLength = nParents / knLeafBucketRuns;
    const int nLongerRuns = nParents % knLeafBucketRuns;
    // One list per parent, sized up front: each iteration writes only its own element, so the
    // threads need no lock and the outer vector never moves under them.
    std::vector<std::vector<SLeafPlacement>> aaPlaced(static_cast<std::size_t>(nParents));
#pragma omp parallel for schedule(dynamic, 8)
    for (int i = 0; i < nParents; ++i)
        DistributeParent(apParentNodes[std::size_t(i)], aaPlaced[std::size_t(i)]);
#pragma omp parallel for schedule(dynamic, 1)
    for (int b = 0; b < nBuckets; ++b)
    {
        const int r = b / nPerThread;
        const int nFirst = r * nRunLength + std::min(r, nLongerRuns);
        // With fewer parents than runs, the later runs have length zero, so their buckets receive
        // nothing.
        const int nEnd = nFirst + nRunLength + (r < nLongerRuns ? 1 : 0);
        // The run's k-th parent (from 0) goes to its bucket (k + 1) % nPerThread.
        const int nFirstOwn = nFirst + (b % nPerThread + nPerThread - 1) % nPerThread;
        SLeafBucket& bucket = m_vecBuckets[std::size_t(b)];
        for (int i = nFirstOwn; i < nEnd; i += nPerThread)
        {
            for (const SLeafPlacement& placement : aaPlaced[std::size_t(i)])
            {
                // Skipped placements stay in the bucket's list but are not counted. They may carry
                // no chosen type, so their m_nLeafType must not be used as an index.
                if (!placement.Has(SLeafPlacement::kuSkip))
                    ++bucket.m_aTypeBatches[std::size_t(placement.m_nLeafType)].m_nLeafCount;
                bucket.m_aPlacements.push_back(placement);
            }
            // Swapping with an empty temporary releases the memory at once, where clear() would
            // keep the capacity. This is possible because each parent belongs to a single bucket,
            // so no other thread reads the list.
            std::vector<SLeafPlacement>().swap(aaPlaced[std::size_t(i)]);
        }
    }

    SetState(NS_VALID_POSITION, true);
    BuildBatches(nullptr);
}

// Runs the whole distribution again, including the type list and the buckets, rather than updating
// the existing result.
void CBatchedLeafNode::PostPass()
{
    ComputeBatch();
}

// Appends one placement for each one the generator yields, including those marked to be skipped.
// It is called from several threads at once, so placements go only into the caller's list, and the
// type list is just read. A parent that is null, not placed and alive, or hidden adds nothing.
void CBatchedLeafNode::DistributeParent(CNode* pParent, std::vector<SLeafPlacement>& aPlacements)
{
    if (pParent == nullptr || !pParent->IsPlacedAndAlive() || pParent->IsHiddenOrIsolated())
        return;
    const std::uint32_t uiKey = pParent->GetHierarchyKey();
    const float fScalar = pParent->GetSizeScalar();
    // The generator receives the length with the node's size scalar divided out: length 6 at
    // scalar 2 is passed as 3. A zero scalar gives length 0 instead of a division by zero.
    const float fLength = fScalar != 0.0f ? pParent->GetLength() / fScalar : 0.0f;
    std::deque<SChildPlacement> aGenerated;
    m_pGenerator->GeneratePlacements(int(uiKey), aGenerated, fLength, pParent, true);

    const int nTypes = int(m_vecLeafTypes.size());
    std::vector<float> afCumulative(static_cast<std::size_t>(nTypes), 0.0f);
    for (const SChildPlacement& generated : aGenerated)
    {
        SLeafPlacement placement;
        placement.m_fPositionAlong = generated.m_fPosition;
        placement.m_fCurvePosition = generated.m_fCurveCoordinate;
        placement.m_fTurn = generated.m_fRoll;
        placement.m_fScale = generated.m_fSizeScalar;
        placement.m_pParent = pParent;
        placement.m_fSink = generated.m_fSink;
        placement.m_nFacing = generated.m_nAttachmentLevel;
        placement.m_nSeedBase = generated.m_nRandomId;
        placement.m_nAnchorIndex = generated.m_nAnchorIndex;
        placement.Set(SLeafPlacement::kuSkip, generated.IsRemoved());

        std::uint32_t uiCursor = 0;
        // The seed depends only on the parent's key and the leaf's own position and turn, so a
        // leaf's random values do not depend on which thread handles it. Position 0.25 with turn
        // 90 adds 9025 to the key. Going through a signed integer lets a negative sum wrap in the
        // addition, since converting a negative float straight to unsigned is undefined.
        const auto iOffset = std::int32_t(100.0f * (placement.m_fPositionAlong + placement.m_fTurn));
        SeedRandomIndex(uiCursor, uiKey + std::uint32_t(iOffset));
        bool bFallen = false;
        bool bGone = false;
        // The same cursor passes through the season values, then the type weights, then the final
        // pick. Changing this order, or adding a draw in between, can change the type of existing
        // leaves.
        placement.m_fSeasonTime = ComputeSeasonTime(placement, &uiCursor, bFallen, bGone);
        placement.Set(SLeafPlacement::kuDropped, bFallen);
        placement.Set(SLeafPlacement::kuGone, bGone);
        if (bGone)
            placement.Set(SLeafPlacement::kuSkip, true);
        if (!placement.Has(SLeafPlacement::kuSkip))
        {
            // Running sums for a weighted pick. Weights 1, 0 and 3 give 1, 1 and 4; a draw of 0.5
            // makes the target 2, which the loop below first reaches at type 2. Negative weights
            // count as zero, so the sums never fall.
            float fSum = 0.0f;
            for (int j = 0; j < nTypes; ++j)
            {
                const SLeafType& type = m_vecLeafTypes[std::size_t(j)];
                const float h = EvaluateLeafProperty(R_LEAVES_TYPE, &uiCursor, placement.m_fCurvePosition,
                                                     placement.m_fTurn, pParent, type.m_pWeight);
                const float w =
                    type.m_fMemberWeight * std::max(h, 0.0f) * type.m_seasonCurve.Evaluate(placement.m_fSeasonTime);
                fSum += std::max(w, 0.0f);
                afCumulative[std::size_t(j)] = fSum;
            }
            // Reached when every type weighs nothing at this season time, and also when the type
            // list is empty, so the pick below can rely on at least one type.
            if (fSum <= 0.0f)
            {
                placement.Set(SLeafPlacement::kuSkip, true);
                ReportMessage(knMessageNoSeasonMaterial);
            }
            else
            {
                const float fTarget = fSum * DrawRandom(uiCursor);
                int j = 0;
                // Stops at the last type without testing its sum, so rounding in the target cannot
                // push the index past the end.
                while (j < nTypes - 1 && afCumulative[std::size_t(j)] < fTarget)
                    ++j;
                placement.m_nLeafType = j;
            }
        }
        aPlacements.push_back(placement);
    }
}

float CBatchedLeafNode::ComputeSeasonTime(const SLeafPlacement& placement, std::uint32_t* pCursor, bool& bFallen,
                                          bool& bGone) const
{
    const CNode* pParent = placement.m_pParent;
    const auto evaluate = [&](int nRecord) {
        return EvaluateLeafProperty(nRecord, pCursor, placement.m_fCurvePosition, placement.m_fTurn, pParent);
    };
    float fBase = evaluate(R_SEASON_START_OFFSET);
    if (pParent != nullptr)
        fBase += pParent->GetAccumulatedOffset();

    // Season-light forces bring the leaves on their side forward.
    const float fLight = m_pGenerator != nullptr && pParent != nullptr
                             ? ComputeLeafSeasonLight(*m_pGenerator, pParent, GetAbsoluteStartPercent(),
                                                      pParent->GetStartPosition(), true)
                             : 0.0f;

    const CTreeModel* pModel = BatchModel();
    const float fSeason = pModel != nullptr ? pModel->GetTimelineData().m_fSeason : 0.0f;
    const float fTime = std::clamp(evaluate(R_SEASON_TIME_SCALE) * fSeason + fBase + fLight, 0.0f, 1.0f);
    const float d = std::fabs(evaluate(R_SEASON_DROP_TIME));
    const float g = std::fabs(evaluate(R_SEASON_FALLEN_GROUND_DURATION));
    bFallen = fTime > d;
    bGone = fTime > d + g;
    // When dropped leaves are not shown, or there is no model to ask, a fallen leaf is gone at
    // once, whatever its ground duration.
    if (bFallen && (pModel == nullptr || !pModel->GetTimelineData().m_bSeasonShowDroppedLeaves))
        bGone = true;
    return fTime;
}

// Uses pOverride if given, otherwise the generator's spline for the record. Without either, the
// plain parameter is returned, or 0 for an index out of range. A spline without parent curves, or
// a call without a parent, gives just the base value, and the cursor is not used.
float CBatchedLeafNode::EvaluateLeafProperty(int nIndex, std::uint32_t* pCursor, float fCurvePosition, float fTurn,
                                             const CNode* pParent, CSplineProperty* pOverride) const
{
    CSplineProperty* pProperty = pOverride != nullptr ? pOverride : GeneratorSpline(nIndex);
    if (pProperty == nullptr)
    {
        if (nIndex >= 0 && nIndex < RECORD_COUNT)
            return m_aParameters[std::size_t(nIndex)].m_base.GetFloat();
        return 0.0f;
    }
    const std::vector<ZelBezierSpline>& aCurves = pProperty->GetParentCurves();
    if (aCurves.empty() || pParent == nullptr)
        return pProperty->GetBaseValue();
    float fFactor = 1.0f;
    const CNode* pNode = pParent;
    // Curve 0 is read at the leaf's place on its parent, curve 1 at the parent's place on its own
    // parent, curve 2 one level higher, and so on until the curves or the ancestors run out. The
    // results multiply: 0.5 and 0.8 give a factor of 0.4.
    for (std::size_t k = 0; k < aCurves.size() && pNode != nullptr; ++k)
    {
        if (k == 0)
        {
            fFactor *= aCurves[0].Evaluate(fCurvePosition);
            continue;
        }
        fFactor *= aCurves[k].Evaluate(pNode->GetRelativeStartPercent());
        pNode = pNode->GetParentNode();
    }
    float fSeed = 0.0f;
    // The seed is the same for all leaves of one parent but differs between records: key 2500,
    // record 7 and generation seed 3000 give 2.5 + 7 + 3 = 12.5. It stays 0 when the property has
    // no cohesion.
    if (pProperty->GetCohesion() != 0.0f && m_pGenerator != nullptr)
        fSeed = float(pParent->GetHierarchyKey()) / 1000.0f + float(nIndex) +
                float(m_pGenerator->GetGenerationSeed()) / 1000.0f;
    const CNoiseGenerator* pNoise = m_pGenerator != nullptr ? &m_pGenerator->GetCohesionNoise() : nullptr;
    if (pNoise == nullptr)
        return pProperty->GetBaseValue();
    return pProperty->Evaluate(fFactor, fCurvePosition, fTurn, fSeed, pCursor, *pNoise);
}

int CBatchedLeafNode::GetMeshLodIndex(bool bAllowCollectionSwitch) const
{
    const CTreeModel* pModel = BatchModel();
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    CSplineProperty* pProperty = GeneratorSpline(R_LEAVES_RESOLUTION_MESH_LOD);
    float v = 1.0f;
    if (pProperty != nullptr)
    {
        pProperty->EnsureProfileCurve();
        v = pProperty->GetProfileCurve()->Evaluate(fResolution);
    }
    if (v <= 0.0f && bAllowCollectionSwitch)
        return knUseBuiltInLod;
    // Truncation sets the steps: v above 0.875 gives level 0, above 0.375 level 1, and anything
    // lower level 2. So v = 1 gives 0.75 and level 0, and v = 0.5 gives 1.75 and level 1. Without
    // a resolution property v stays 1.
    return std::clamp(int(2.75f - 2.0f * v), 0, 2);
}

// Expands each row into one type per group member and candidate mesh: a row with 2 members of 3
// meshes each makes 6 types. Each type carries its member's full weight, so the number of meshes
// affects how often a member is picked. If the record is not a multi-property the list stays
// empty, and DistributeParent then skips every leaf.
void CBatchedLeafNode::BuildLeafTypes()
{
    m_vecLeafTypes.clear();
    auto* pRows = m_pGenerator != nullptr ? dynamic_cast<ZelMultiProperty*>(m_pGenerator->GetPropertyByIndex(R_LEAVES_TYPE))
                                          : nullptr;
    if (pRows == nullptr)
        return;
    const CTreeModel* pModel = BatchModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    std::vector<CAssets::SGroupMemberEntry> aMembers;
    std::vector<int> anMeshes;
    for (int nRow = 0; nRow < pRows->GetRowCount(); ++nRow)
    {
        ZelProperty* pMaterial = pRows->GetChild(nRow, 0);
        ZelProperty* pSelector = pRows->GetChild(nRow, 1);
        ZelProperty* pWeight = pRows->GetChild(nRow, 2);
        const std::int32_t nMaterial = pMaterial != nullptr ? pMaterial->GetInt() : 0;
        const std::int32_t nSelector = pSelector != nullptr ? pSelector->GetInt() : 0;
        // Stays null when the row's weight is no spline; EvaluateLeafProperty then falls back to
        // the generator's own spline for R_LEAVES_TYPE.
        auto* pWeightSpline =
            pWeight != nullptr && pWeight->IsSplineProperty() ? static_cast<CSplineProperty*>(pWeight) : nullptr;
        aMembers.clear();
        if (pAssets != nullptr)
            pAssets->GetMaterialGroupMembers(nMaterial, aMembers);
        else
            aMembers.push_back({nMaterial, 1.0f, nullptr});
        for (const CAssets::SGroupMemberEntry& member : aMembers)
        {
            anMeshes.clear();
            if (pAssets != nullptr)
                pAssets->GetCutoutMeshCandidates(member.ID, nSelector, anMeshes);
            // Guarantees that each member gives at least one type, even without assets or cutout
            // meshes.
            if (anMeshes.empty())
                anMeshes.push_back(knBuiltInMesh);
            for (const int nMesh : anMeshes)
            {
                SLeafType type;
                type.m_nMaterial = member.ID;
                type.m_nMesh = nMesh;
                type.m_pWeight = pWeightSpline;
                type.m_nBackMaterial =
                    pAssets != nullptr ? pAssets->GetBackMaterial(member.ID, type.m_fBackSpacing) : -1;
                type.m_constantCurve.SetPreset(1);
                if (member.SeasonCurve != nullptr)
                    type.m_seasonCurve = *member.SeasonCurve;
                // A season curve with fewer than two control points is treated like a missing one
                // and replaced by the preset.
                if (member.SeasonCurve == nullptr || type.m_seasonCurve.GetControlPoints().size() < 2)
                    type.m_seasonCurve.SetPreset(1);
                type.m_fMemberWeight = member.Weight;
                m_vecLeafTypes.push_back(type);
            }
        }
    }
}
