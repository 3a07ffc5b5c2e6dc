/*
 * Cuts a branch skin into texture tiles along its length, gives each tile a material and hands the
 * tiles to the generator for drawing. ApplyUvTiling sets the V coordinates of the spine and, with
 * a tiling style on, puts a spine point on the tile boundaries while drawing weighted random
 * materials. BuildUvTileMeshes later splits the finished skins and pairs tile j with choice j, and
 * the submit methods turn those pairs into render batches. SUvTileState carries the choices and
 * aspects between these steps. Level 0 has to be processed first, since it resets that state and
 * reduced levels replay the aspects it recorded.
 */
#include "nodes/branch/CBranchNode.h"

#include "assets/CAssets.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/STexCoordSet.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/SDisplacementSettings.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "nodes/branch/SUvTileState.h"
#include "nodes/branch/SVertexDisplacementInput.h"
#include "nodes/branch/SWeldBand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
// More tiles than any bark texture shows along one branch. A branch far thinner than its length
// would otherwise cut its skin into millions of tiles: the rest of the spine takes the last tile.
constexpr int knMaxUvTileBoundaries = 128;

// A V within this of a whole number lies on a tile boundary.
constexpr float kfUvTileWholeTolerance = 1.0e-5f;

// One weighted draw: the first entry whose running weight reaches the drawn share of the total;
// none (an empty list, or weights that never reach it) is the whole texture of material 0.
SUvTileState::STileChoice DrawUvTileChoice(std::uint32_t& uiCursor, const std::vector<SUvTileState::STileChoice>& aList,
                                           float fTotalWeight)
{
    // With weights 1 and 3 the total is 4; a draw of 0.5 gives x = 2, the running sum goes 1, 4,
    // and the second entry is taken.
    const float x = DrawRandom(uiCursor) * fTotalWeight;
    float fSum = 0.0f;
    for (const SUvTileState::STileChoice& entry : aList)
    {
        fSum += entry.m_fFactor;
        if (fSum >= x)
            return entry;
    }
    return SUvTileState::STileChoice();
}

// Refills aList from the generator's candidates; the total comes from the generator as well and is
// not summed again here. The braces follow the member order of STileChoice: material, factor,
// area.
void FillUvTileMaterials(CGenerator& generator, int nRecord, CNode* pNode, bool bFirst,
                         std::vector<SUvTileState::STileChoice>& aList, float& fTotal)
{
    std::vector<CGenerator::SSeasonCandidate> aCandidates;
    fTotal = generator.GetSeasonMaterialForNode(nRecord, pNode, aCandidates, bFirst);
    aList.clear();
    for (const CGenerator::SSeasonCandidate& candidate : aCandidates)
        aList.push_back({candidate.m_nMaterial, candidate.m_fWeight, candidate.m_nArea});
}
} // namespace

// Brings the tiling state back to its start for a new build: lists emptied, random cursor reseeded
// from the setting, candidate materials gathered again. Reseeding makes the draws repeat from one
// build to the next while the seed and the candidates stay the same. The drops are left alone, as
// they are user data.
void CBranchNode::PrepareUvTiling()
{
    if (!m_pUvTileState)
        return;
    SUvTileState& state = *m_pUvTileState;
    state.m_aChoices.clear();
    state.m_afAspects.clear();
    state.m_nReplayCursor = 0;
    SeedRandomIndex(state.m_uiRandomCursor, std::uint32_t(GetIntSetting(R_UV_MAPPING_TILING_SEED)));
    state.m_aMaterials.clear();
    state.m_aFirstMaterials.clear();
    state.m_fTotalWeight = 0.0f;
    state.m_fFirstTotalWeight = 0.0f;

    // What the skinned parent wears now, for entries that inherit (material 0).
    SUvTileState::STileChoice parentChoice;
    CNode* pParent = GetParentNode();
    // A parent branch may wear the skin of another node, so the material is asked of the skin's
    // owner.
    if (auto* pParentBranch = dynamic_cast<CBranchNode*>(pParent))
        pParent = pParentBranch->GetSkinOwner();
    if (pParent != nullptr)
        parentChoice.m_iMaterial = pParent->GetInheritedMaterial(R_MATERIALS_BRANCH, parentChoice.m_iUvArea);

    // A record of -1 means that no material record is read and the parent's choice becomes the
    // only candidate. Extensions get it when the override setting is 0, otherwise they read their
    // own record.
    int nRecord = R_MATERIALS_BRANCH;
    if (TestState(NS_EXTENSION))
        nRecord = GetIntSetting(R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS) == 0 ? -1 : R_MATERIALS_EXTENSION;
    if (nRecord < 0)
    {
        // An automatic extension goes on with its parent's patch.
        state.m_aMaterials.push_back(parentChoice);
        state.m_fTotalWeight = 1.0f;
    }
    else if (m_pGenerator != nullptr)
    {
        FillUvTileMaterials(*m_pGenerator, nRecord, this, false, state.m_aMaterials, state.m_fTotalWeight);
        FillUvTileMaterials(*m_pGenerator, nRecord, this, true, state.m_aFirstMaterials, state.m_fFirstTotalWeight);
    }
    // Runs after both ways of filling the lists. Material and area are replaced together, because
    // an area index is meaningful just for the material it belongs to; the factor stays, so the
    // totals remain valid.
    for (std::vector<SUvTileState::STileChoice>* pList : {&state.m_aMaterials, &state.m_aFirstMaterials})
    {
        for (SUvTileState::STileChoice& entry : *pList)
        {
            if (entry.m_iMaterial == 0)
            {
                entry.m_iMaterial = parentChoice.m_iMaterial;
                entry.m_iUvArea = parentChoice.m_iUvArea;
            }
        }
    }
    state.m_bPatchChosen = false;
    state.m_bFixedArea = false;
    // The weld band takes the first tile, so a 'First' material no longer starts the skin.
    if ((m_uiBranchFlags & kuWelded) != 0 && state.m_bUseAllMaterials && !state.m_aFirstMaterials.empty())
        ReportMessage(m_pGenerator != nullptr && m_pGenerator->GetActiveAlgorithmIndex() == 1 ? 54 : 53);
}

// The order matters: the state must be reset before any tile is drawn, and the plain V coordinates
// come first because ResampleSpineForTiling overwrites them when a tiling style is set.
void CBranchNode::ApplyUvTiling(const SUvMappingSettings& settings, SBranchLodGeometry& record, int nLevel)
{
    if (!m_pUvTileState)
        return;
    if (nLevel == 0)
        PrepareUvTiling();
    ComputeVCoordinates(record, settings);
    if (GetIntSetting(R_UV_MAPPING_TILING_STYLE) > 0)
        ResampleSpineForTiling(record, nLevel, settings);
}

void CBranchNode::ComputeVCoordinates(SBranchLodGeometry& record, const SUvMappingSettings& settings)
{
    if (!m_pUvTileState)
        return;
    ComputeSpineVCoordinates(record.m_vSpinePoints, settings, true);
    for (SSpinePoint& point : record.m_vSpinePoints)
        point.m_fTexVStart = point.m_fBaseTexV;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    // Area -10 is also the value for which BuildUvTileMeshes leaves a tile's coordinates unmapped.
    float fAspect = pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_iMaterial, -10) : 1.0f;
    // Written as a negated comparison so that a NaN aspect also falls back to 1, as zero and
    // negative ones do.
    if (!(fAspect > 0.0f))
        fAspect = 1.0f;
    const float fTiles = settings.m_fUTileCount > 0.0f ? settings.m_fUTileCount : 1.0f;
    // Circumference divided by the tiles around it gives the tile width, and dividing by the
    // aspect gives its length. Radius 0.5 with 2 tiles and aspect 1 gives 3.14 / 2 = 1.57.
    m_pUvTileState->m_fTileScale = m_fRadius * 2.0f * std::numbers::pi_v<float> / fTiles / fAspect;
}

// Returns the width to length ratio of the next row of tiles. Outside replay it also makes the
// row's choices and records the aspect, so each call moves the state on and must match exactly one
// row. The caller has to make sure that m_pUvTileState exists.
float CBranchNode::PickTileAspect(bool bReplay, int nCount)
{
    SUvTileState& state = *m_pUvTileState;
    if (bReplay)
    {
        // Reduced levels repeat the tiles full detail drew, so every level shows the same bark.
        if (state.m_nReplayCursor < 0 || std::size_t(state.m_nReplayCursor) >= state.m_afAspects.size())
            return state.m_afAspects.empty() ? 1.0f : state.m_afAspects.back();
        return state.m_afAspects[std::size_t(state.m_nReplayCursor++)];
    }
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    auto aspectOf = [pAssets](std::int32_t nMaterial, std::int32_t nUvArea) {
        const float fAspect = pAssets != nullptr ? pAssets->GetMaterialAspectRatio(nMaterial, nUvArea) : 1.0f;
        return fAspect > 0.0f && std::isfinite(fAspect) ? fAspect : 1.0f;
    };
    nCount = std::max(nCount, 1);
    // Choices from this index on belong to the row being added; the drop loop below uses it to
    // tell them from earlier rows.
    const std::size_t nFirstNew = state.m_aChoices.size();
    float fResult = 1.0f;
    if (state.m_bUseAllMaterials)
    {
        state.m_nFirstIndex = 0;
        state.m_nLastIndex = nCount - 1;
        // The 'First' list serves just the first row drawn, recognised by the choices still being
        // empty.
        const bool bFirst = state.m_aChoices.empty() && !state.m_aFirstMaterials.empty();
        const SUvTileState::STileChoice pick =
            DrawUvTileChoice(state.m_uiRandomCursor, bFirst ? state.m_aFirstMaterials : state.m_aMaterials,
                             bFirst ? state.m_fFirstTotalWeight : state.m_fTotalWeight);
        fResult = aspectOf(pick.m_iMaterial, pick.m_iUvArea);
        // One draw covers the whole row: nCount equal entries are appended, one for each column
        // around the branch, so that choices and tiles can be matched by index.
        state.m_aChoices.insert(state.m_aChoices.end(), std::size_t(nCount), pick);
    }
    else
    {
        state.m_nFirstIndex = 0;
        state.m_nLastIndex = 0;
        // With a single patch the draw happens once, and later rows reuse its aspect. No choices
        // are appended here; BuildUvTileMeshes fills them from m_defaultChoice once the number of
        // tiles is known.
        if (state.m_bPatchChosen)
        {
            fResult = state.m_fFixedAspect;
        }
        else
        {
            state.m_defaultChoice = DrawUvTileChoice(state.m_uiRandomCursor, state.m_aMaterials, state.m_fTotalWeight);
            if (!state.m_aDrops.empty())
            {
                // The last drop in the list wins, whatever its index, since there is one patch for
                // the whole skin.
                const SUvTileState::SDrop& drop = state.m_aDrops.back();
                state.m_defaultChoice = {drop.m_iMaterial, drop.m_fWeight, drop.m_iUvArea};
            }
            // The aspect of the patch shown, the user's drop included, so its texture keeps its shape.
            fResult = aspectOf(state.m_defaultChoice.m_iMaterial, state.m_defaultChoice.m_iUvArea);
            state.m_fFixedAspect = fResult;
            state.m_bPatchChosen = true;
            // The whole skin wears one area, which is where its feature meshes sit.
            state.m_bFixedArea = true;
            state.m_iDropMaterial = state.m_defaultChoice.m_iMaterial;
            state.m_iFixedArea = state.m_defaultChoice.m_iUvArea;
        }
    }
    for (const SUvTileState::SDrop& drop : state.m_aDrops)
    {
        if (drop.m_nIndex < 0 || std::size_t(drop.m_nIndex) >= state.m_aChoices.size())
            continue;
        state.m_aChoices[std::size_t(drop.m_nIndex)] = {drop.m_iMaterial, drop.m_fWeight, drop.m_iUvArea};
        // Just a drop in the new row may change the returned aspect. With 3 columns the second row
        // starts at nFirstNew = 3, so a drop at index 4 counts and one at index 1 does not.
        if (std::size_t(drop.m_nIndex) >= nFirstNew)
            fResult = aspectOf(drop.m_iMaterial, drop.m_iUvArea);
    }
    // Recorded once per row in drawing order, which is the order the replay reads them in.
    state.m_afAspects.push_back(fResult);
    return fResult;
}

// Lays tile boundaries along the spine, rewrites the V of its points from them and inserts a point
// wherever a boundary falls between two points. V then changes by exactly 1 per tile.
void CBranchNode::ResampleSpineForTiling(SBranchLodGeometry& record, int nLevel, const SUvMappingSettings& settings)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    if (!m_pUvTileState || aPoints.empty())
        return;
    SUvTileState& state = *m_pUvTileState;
    state.m_nReplayCursor = 0;
    const float fTileCount = settings.m_fUTileCount > 0.0f ? settings.m_fUTileCount : 1.0f;
    // Columns of tiles around the branch, rounded to the nearest whole number. A fractional U
    // offset or a twist makes tiles straddle the seam, which takes one more column: 2 tiles with
    // offset 0.25 give 3.
    int nColumns = int(std::trunc(fTileCount + 0.5f));
    if (settings.m_fUOffset != std::trunc(settings.m_fUOffset) || settings.m_fUTwist != 0.0f)
        ++nColumns;
    // Width of one tile on the surface. Dividing it by a row's aspect gives the row's length, so
    // width 1.57 with aspect 2 gives 0.785.
    const float g = std::max(m_fRadius, 0.0f) * 2.0f * std::numbers::pi_v<float> / fTileCount;
    const float L = std::max(aPoints.back().m_fLength, 0.0f);
    auto nextLength = [&]() {
        const float fLength = g / PickTileAspect(nLevel > 0, nColumns);
        // Without a radius the tile has no size: one tile spans the whole spine.
        return fLength > 0.0f && std::isfinite(fLength) ? fLength : std::max(L, 1.0f);
    };

    // Boundaries as (position along the spine, V).
    std::vector<std::pair<float, float>> aBounds;
    const bool bFromTip = !TestState(NS_EXTENSION) && !settings.m_bVAnchoredAtStart;
    state.m_bBuiltFromTip = bFromTip;
    if (!bFromTip)
    {
        // The first tile begins at the base with V = 0, and the last one may reach past the tip.
        // The loop tests at the end, so even a spine of zero length gets one tile.
        aBounds.emplace_back(0.0f, 0.0f);
        float fSum = 0.0f;
        do
        {
            const float fLength = nextLength();
            fSum += fLength;
            aBounds.emplace_back(aBounds.back().first + fLength, aBounds.back().second + 1.0f);
        } while (fSum < L && int(aBounds.size()) < knMaxUvTileBoundaries);
    }
    else
    {
        // The last tile ends exactly at the tip with V = 1, and the cut tile lies at the base. For
        // L = 2.5 and tiles of length 1 the boundaries are 2.5, 1.5, 0.5 and -0.5 with V = 1, 0,
        // -1 and -2.
        aBounds.emplace_back(L, 1.0f);
        float fPosition = L;
        while (fPosition > 0.0f && int(aBounds.size()) < knMaxUvTileBoundaries)
        {
            fPosition -= nextLength();
            aBounds.emplace_back(fPosition, aBounds.back().second - 1.0f);
        }
        // Both the binary search in vAt and the merge below need ascending positions.
        std::reverse(aBounds.begin(), aBounds.end());
    }

    auto vAt = [&](float fDistance) {
        if (fDistance <= aBounds.front().first)
            return aBounds.front().second;
        if (fDistance >= aBounds.back().first)
            return aBounds.back().second;
        // The later pair wins on a tie: find the first boundary above the distance.
        const auto it = std::upper_bound(aBounds.begin(), aBounds.end(), fDistance,
                                         [](float f, const std::pair<float, float>& bound) { return f < bound.first; });
        // The two early returns guarantee that a boundary lies on each side, so it - 1 and it are
        // both valid. Between (0.5, -1) and (1.5, 0) a distance of 0.75 gives V = -0.75.
        const auto& [a, va] = *(it - 1);
        const auto& [b, vb] = *it;
        return b > a ? va + (vb - va) * (fDistance - a) / (b - a) : va;
    };
    for (SSpinePoint& point : aPoints)
        point.m_fBaseTexV = point.m_fTexVStart = vAt(point.m_fLength);

    // A point on every boundary that falls inside a segment.
    std::vector<SSpinePoint> aResampled;
    aResampled.reserve(aPoints.size() + aBounds.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        if (i > 0)
        {
            const SSpinePoint& lower = aPoints[i - 1];
            const SSpinePoint& upper = aPoints[i];
            const float fSpan = upper.m_fLength - lower.m_fLength;
            // k only moves forward, as points and boundaries both ascend. Boundaries at or before
            // the lower point are skipped, so one that coincides with an existing point adds no
            // duplicate.
            while (k < aBounds.size() && aBounds[k].first <= lower.m_fLength)
                ++k;
            // The span test also keeps the division below from dividing by zero when two points
            // coincide. Points at 0, 1 and 2.5 with boundaries at 0.5 and 1.5 become 0, 0.5, 1,
            // 1.5 and 2.5.
            while (fSpan > 0.0f && k < aBounds.size() && aBounds[k].first < upper.m_fLength)
            {
                SSpinePoint point = SSpinePoint::Lerp(lower, upper, (aBounds[k].first - lower.m_fLength) / fSpan, 0);
                // Takes the boundary's own V over the interpolated one, so it stays a whole number
                // and RemoveCrowdingRings can recognise it.
                point.m_fBaseTexV = point.m_fTexVStart = aBounds[k].second;
                aResampled.push_back(point);
                ++k;
            }
        }
        aResampled.push_back(aPoints[i]);
    }
    aPoints.swap(aResampled);
    state.m_bSpineResampled = true;
    // Reduced levels draw no choices, and reversing on them would turn the order back. A single
    // patch has nothing to reorder.
    if (nLevel == 0 && bFromTip && state.m_bUseAllMaterials)
    {
        // Picked from the tip down: in skin order, with the drops (skin-order tiles) laid over again.
        std::reverse(state.m_aChoices.begin(), state.m_aChoices.end());
        for (const SUvTileState::SDrop& drop : state.m_aDrops)
        {
            if (drop.m_nIndex >= 0 && std::size_t(drop.m_nIndex) < state.m_aChoices.size())
                state.m_aChoices[std::size_t(drop.m_nIndex)] = {drop.m_iMaterial, drop.m_fWeight, drop.m_iUvArea};
        }
    }
}

// Removes spine points whose V lies closer than the tolerance to a tile boundary, and keeps the
// boundary itself. With tolerance 0.1 and V values 0, 0.5, 0.95, 1, 1.5, 2 the point at 0.95 goes.
// A tolerance of zero or less turns this off.
void CBranchNode::RemoveCrowdingRings(SBranchLodGeometry& record)
{
    const float t = GetFloatSetting(R_UV_MAPPING_TILING_V_TOLERANCE);
    if (!(t > 0.0f))
        return;
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    // The weld rings and the ring after them must stay for the weld skin.
    const std::size_t nWeldRings =
        (m_uiBranchFlags & kuWelded) != 0 && m_pWeld ? std::size_t(std::max(m_pWeld->m_nWeldRing, 0)) : 0;
    // Starting at 2 and stopping two short of the end means that i - 1 and i + 1 never reach the
    // first or last point, so both ends of the spine survive.
    std::size_t i = 2;
    while (aPoints.size() >= 5 && i + 2 < aPoints.size())
    {
        if (nWeldRings > 0 && nWeldRings + 2 >= aPoints.size())
            break;
        const float v = aPoints[i].m_fBaseTexV;
        if (std::fabs(v - std::round(v)) > kfUvTileWholeTolerance)
        {
            ++i;
            continue;
        }
        // The dropped point's ring stays in the skin but no band reaches it.
        if (std::fabs(aPoints[i - 1].m_fBaseTexV - v) < t)
        {
            aPoints.erase(aPoints.begin() + std::ptrdiff_t(i - 1));
            // The erase moved the boundary down by one, so the index follows it and its next
            // neighbour is tested too.
            --i;
        }
        else if (std::fabs(aPoints[i + 1].m_fBaseTexV - v) < t)
        {
            aPoints.erase(aPoints.begin() + std::ptrdiff_t(i + 1));
        }
        else
        {
            ++i;
        }
        i = std::max<std::size_t>(i, 2);
    }
}

// Rounds a ring's count to a multiple of the tiles around it, plus one, so that tile edges fall on
// vertices.
int CBranchNode::SnapSegmentCount(int nCount, const SUvMappingSettings& settings) const
{
    if (TestState(NS_EXTENSION) || !m_pUvTileState || !GetBoolSetting(R_UV_MAPPING_TILING_OPTIMIZE_SEGMENTS))
        return nCount;
    const int b = int(std::floor(settings.m_fUTileCount + 0.5f));
    if (b <= 1)
        return nCount;
    // Rounded to whole tiles, but never below one segment per tile: a ring smaller than its tile
    // count would otherwise collapse to a single vertex.
    const int c = nCount + b / 2;
    // With b = 3, a count of 7 gives c = 8 and returns 7, a count of 8 gives c = 9 and returns 10,
    // and a count of 1 is lifted to 4.
    return std::max(c - c % b + 1, b + 1);
}

// Splits the finished skins of one level into tile meshes and applies to each main tile what
// depends on its material. It needs an existing m_pUvTileState and may destroy it, so callers must
// test the pointer again afterwards.
void CBranchNode::BuildUvTileMeshes(SBranchLodGeometry& record, int nLevel)
{
    SUvTileState& state = *m_pUvTileState;
    if (nLevel < 0)
        return;
    if (std::size_t(nLevel) >= state.m_aLevels.size())
        state.m_aLevels.resize(std::size_t(nLevel) + 1);
    // Taken after the resize, which may move the levels and would leave an earlier reference
    // dangling.
    SUvTileState::SLevel& entry = state.m_aLevels[std::size_t(nLevel)];
    const bool bDeferred = (m_uiBranchFlags2 & kuDisplacementDeferred) != 0;
    SDisplacementSettings displacement;
    if (bDeferred)
        GatherDisplacementSettings(displacement, TestState(NS_EXTENSION), 0);
    record.m_sMainSkin.SplitIntoUvTiles(0.00005f, 0, entry.m_apMainTiles);
    record.m_sWeldSkin.SplitIntoUvTiles(0.00005f, 0, entry.m_apWeldTiles);
    // Weld tiles take their parent's default tile until parents answer tile queries.
    entry.m_aWeldChoices.assign(entry.m_apWeldTiles.size(), SUvTileState::STileChoice());
    if (!state.m_bUseAllMaterials)
        state.m_aChoices.resize(entry.m_apMainTiles.size(), state.m_defaultChoice);
    // Every main tile needs a choice, as the loop below indexes m_aChoices without a check. With
    // too few, tiling is given up for this branch; state and entry refer to freed memory after the
    // reset, hence the immediate return.
    if (state.m_aChoices.size() < entry.m_apMainTiles.size())
    {
        ReportMessage(46);
        m_pUvTileState.reset();
        return;
    }
    if (state.m_bRestart && state.m_aChoices.size() > entry.m_apMainTiles.size())
        state.m_aChoices.erase(state.m_aChoices.begin());

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    std::vector<CAssets::SUvArea> aAreas;
    // Moves a tile's texture coordinates into the four corners of its chosen area. Without assets,
    // or with an area index the material does not have, the tile keeps its coordinates.
    auto mapToArea = [&](SSkinMesh& tile, const SUvTileState::STileChoice& choice) {
        if (choice.m_iUvArea == -10 || pAssets == nullptr)
            return;
        aAreas.clear();
        pAssets->GetMaterialUvAreas(choice.m_iMaterial, aAreas);
        if (choice.m_iUvArea < 0 || std::size_t(choice.m_iUvArea) >= aAreas.size())
            return;
        const CAssets::SUvArea& area = aAreas[std::size_t(choice.m_iUvArea)];
        STexCoordSet::MapToPatch(tile, {area.Corner0X, area.Corner0Y}, {area.Corner1X, area.Corner1Y},
                                 {area.Corner2X, area.Corner2Y}, {area.Corner3X, area.Corner3Y});
    };
    for (std::size_t j = 0; j < entry.m_apWeldTiles.size(); ++j)
        mapToArea(*entry.m_apWeldTiles[j], entry.m_aWeldChoices[j]);
    const float fSpineLength = record.m_vSpinePoints.empty() ? 0.0f : record.m_vSpinePoints.back().m_fLength;
    const SVector3 vecUp = GetStartFrame().GetRow(2);
    for (std::size_t j = 0; j < entry.m_apMainTiles.size(); ++j)
    {
        SSkinMesh& tile = *entry.m_apMainTiles[j];
        const SUvTileState::STileChoice& choice = state.m_aChoices[j];
        // Deferred displacement is applied here because it depends on the material, which is known
        // per tile only after the split.
        if (bDeferred && tile.m_pVertexExtras != nullptr)
        {
            for (std::uint32_t v = 0; v < tile.m_uiNumVertices; ++v)
            {
                const SMeshVertexExtra& extra = tile.m_pVertexExtras[v];
                SVertexDisplacementInput input;
                input.m_vecCentre = extra.m_vLodSource;
                input.m_fDistance = extra.m_afValues16[0];
                // The stored value is a fraction of the spine length: 0.25 on a spine of length 8
                // gives 2.
                input.m_fAbsoluteDistance = extra.m_afValues16[0] * fSpineLength;
                input.m_fAngle = extra.m_afValues24[0];
                input.m_vecDirection = vecUp;
                ApplyDisplacement(choice.m_iMaterial, tile.m_pVertices[v], displacement, input, GetFreehandData(),
                                  nullptr, nullptr, false, -1);
            }
        }
        mapToArea(tile, choice);
    }
}

// Adds this node's batches for one row and bucket. The submitted flag belongs to the node and not
// to a row, so a second call adds nothing unless it is forced or the flag has been cleared.
void CBranchNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    if (m_pGenerator == nullptr)
        return;
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    // Isolating others hides a node from drawing as hiding it does.
    if (IsHiddenOrIsolated() || TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED) ||
        m_pGenerator->IsHiddenOrIsolated())
        return;
    // Each node draws in one bucket: m_nRandomBucket 7 with 3 buckets gives bucket 1. The lower
    // limit of 1 avoids a modulo by zero. Returning here leaves the flag unset, so the call for
    // the right bucket still goes through.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    if (m_pUvTileState)
    {
        // A patch branch draws its tiles, one batch per material.
        SubmitUvPatchBatches(nKey, nRow, nBucket);
    }
    else
    {
        // The skin the render parts name at full detail, the level's own skin below it.
        SSkinMesh* pSkin = nullptr;
        if (nRow == 0)
            pSkin = IsSubdivisionParticipant() && m_pSubdivision ? &m_pSubdivision->m_sSkin : &m_sLod0.m_sMainSkin;
        else if (SBranchLodGeometry* pLevel = GetLevel(nRow); pLevel != nullptr && !pLevel->HasNoSkin())
            pSkin = &pLevel->m_sMainSkin;
        if (pSkin != nullptr && pSkin->m_uiNumVertices > 0)
        {
            SBox box;
            GetBoundingBox(box);
            pSkin->SetBounds(box);
            m_pGenerator->AddRenderBatch(0, nKey, R_MATERIALS_BRANCH, nRow, nBucket, std::uint32_t(m_iMaterial),
                                         pSkin, 0, 0, 1);
        }
    }
    // Set even when the skin was empty and no batch was added.
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CBranchNode::SubmitUvPatchBatches(int nKind, int nRow, int nBucket)
{
    // A level whose tiles have not been built has no entry in m_aLevels and draws nothing.
    const SBranchLodGeometry* pRecord = GetLevel(nRow);
    if (!m_pUvTileState || m_pGenerator == nullptr || pRecord == nullptr || pRecord->HasNoSkin() || nRow < 0 ||
        std::size_t(nRow) >= m_pUvTileState->m_aLevels.size())
        return;
    SUvTileState& state = *m_pUvTileState;
    SUvTileState::SLevel& entry = state.m_aLevels[std::size_t(nRow)];
    SBox box;
    GetBoundingBox(box);
    // One batch goes out per tile, so two tiles with the same material give two batches. All
    // levels read the same m_aChoices, which keeps their materials in step.
    for (std::size_t i = 0; i < entry.m_apMainTiles.size(); ++i)
    {
        SSkinMesh& tile = *entry.m_apMainTiles[i];
        tile.SetBounds(box);
        // A tile past the choices (never after a complete build) wears the branch's material.
        const std::int32_t nMaterial = i < state.m_aChoices.size() ? state.m_aChoices[i].m_iMaterial : m_iMaterial;
        m_pGenerator->AddRenderBatch(0, nKind, R_MATERIALS_BRANCH, nRow, nBucket, std::uint32_t(nMaterial), &tile, 0, 0,
                                     0);
    }
    // Weld tiles read their choices from the level's own entry, not from the shared m_aChoices.
    for (std::size_t i = 0; i < entry.m_apWeldTiles.size(); ++i)
    {
        SSkinMesh& tile = *entry.m_apWeldTiles[i];
        tile.SetBounds(box);
        const std::int32_t nMaterial =
            i < entry.m_aWeldChoices.size() ? entry.m_aWeldChoices[i].m_iMaterial : m_iMaterial;
        m_pGenerator->AddRenderBatch(1, nKind, R_MATERIALS_BRANCH, nRow, nBucket, std::uint32_t(nMaterial), &tile, 0, 0,
                                     0);
    }
}
