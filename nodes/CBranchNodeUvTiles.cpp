/*
 * Cuts a branch into bark tiles: it places tile boundaries along the spine, adds spine points on
 * them, and later splits the finished skins into one mesh per tile. ApplyUvTiling drives the spine
 * half, and BuildUvTileMeshes works on skins that were already built from that spine. Both halves
 * share the tile state, which holds the drawn aspects, the drops, the material choices and the
 * meshes of each level. Level 0 has to be resampled before the reduced levels, because they replay
 * its aspects.
 */
#include "nodes/CBranchNode.h"

#include "assets/CAssets.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/STexCoordSet.h"
#include "model/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/SDisplacementSettings.h"
#include "nodes/SUvMappingSettings.h"
#include "nodes/SUvTileState.h"
#include "nodes/SVertexDisplacementInput.h"

#include <algorithm>
#include <cmath>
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
} // namespace

// V is computed for every tiled branch, but the spine is resampled only when a tiling style is
// set. Resampling then replaces those V values with ones counted in tiles.
void CBranchNode::ApplyUvTiling(const SUvMappingSettings& settings, SBranchLodGeometry& record, int nLevel)
{
    if (!m_pUvTileState)
        return;
    ComputeVCoordinates(record, settings);
    if (GetIntSetting(R_UV_MAPPING_TILING_STYLE) > 0)
        ResampleSpineForTiling(record, nLevel, settings);
}

void CBranchNode::ComputeVCoordinates(SBranchLodGeometry& record, const SUvMappingSettings& settings)
{
    if (!m_pUvTileState)
        return;
    // Passes true because ComputeSkinTexCoords asks for no V while a tile state exists; this call
    // is what fills the spine.
    ComputeSpineVCoordinates(record.m_vSpinePoints, settings, true);
    for (SSpinePoint& point : record.m_vSpinePoints)
        point.m_fTexVStart = point.m_fBaseTexV;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    float fAspect = pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_iMaterial, -10) : 1.0f;
    // Written as a negation so that a NaN aspect also falls back to 1.
    if (!(fAspect > 0.0f))
        fAspect = 1.0f;
    const float fTiles = settings.m_fUTileCount > 0.0f ? settings.m_fUTileCount : 1.0f;
    // The spine length of one tile: the ring's circumference shared among its tiles, divided by
    // the aspect. Radius 1, 2 tiles and aspect 0.5 give about 6.28.
    m_pUvTileState->m_fTileScale = m_fRadius * 2.0f * std::numbers::pi_v<float> / fTiles / fAspect;
}

// Called once per row of tiles and returns the row's aspect ratio, which is above 0 at level 0, so
// the caller can divide by it. Needs a tile state. Level 0 records what it hands out; other levels
// read that record in the same order.
float CBranchNode::PickTileMaterial(int nLevel, int nColumns)
{
    SUvTileState& state = *m_pUvTileState;
    // Once the record is used up, its last aspect repeats, and an empty record gives 1, so a
    // reduced level that needs more rows than level 0 still gets a length.
    if (nLevel > 0)
    {
        // Reduced levels repeat the tiles level 0 drew, so every level shows the same bark.
        if (state.m_nReplayCursor < 0 || std::size_t(state.m_nReplayCursor) >= state.m_afAspects.size())
            return state.m_afAspects.empty() ? 1.0f : state.m_afAspects.back();
        return state.m_afAspects[std::size_t(state.m_nReplayCursor++)];
    }
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    float fAspect = pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_iMaterial, -10) : 1.0f;
    if (!(fAspect > 0.0f))
        fAspect = 1.0f;
    // Each column of the row gets its own drop, numbered by its place in the list, while the row
    // as a whole adds one aspect.
    for (int c = 0; c < nColumns; ++c)
        state.m_aDrops.push_back({m_iMaterial, -10, std::int32_t(state.m_aDrops.size())});
    state.m_afAspects.push_back(fAspect);
    return fAspect;
}

// Works in three steps: lay boundaries over the spine, give each existing point the V between its
// two boundaries, then insert a point at each boundary that falls inside a segment. Each tile
// spans exactly 1 in V, so whole values of V mark the boundaries.
void CBranchNode::ResampleSpineForTiling(SBranchLodGeometry& record, int nLevel, const SUvMappingSettings& settings)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    if (!m_pUvTileState || aPoints.empty())
        return;
    SUvTileState& state = *m_pUvTileState;
    // Each level replays from the start; only level 0 discards the earlier draw.
    state.m_nReplayCursor = 0;
    if (nLevel == 0)
    {
        state.m_aDrops.clear();
        state.m_afAspects.clear();
    }
    const float fTileCount = settings.m_fUTileCount > 0.0f ? settings.m_fUTileCount : 1.0f;
    // Rounds half up, so 2.5 tiles count as 3 columns.
    int nColumns = int(std::trunc(fTileCount + 0.5f));
    // A shifted or twisted grid cuts through a tile at the seam. With 3 tiles and offset 0.25, U
    // runs from 0.25 to 3.25 and touches four columns.
    if (settings.m_fUOffset != std::trunc(settings.m_fUOffset) || settings.m_fUTwist != 0.0f)
        ++nColumns;
    // The width of one tile around the ring. Divided by a row's aspect it gives that row's length
    // along the spine.
    const float g = std::max(m_fRadius, 0.0f) * 2.0f * std::numbers::pi_v<float> / fTileCount;
    const float L = std::max(aPoints.back().m_fLength, 0.0f);
    auto nextLength = [&]() {
        const float fLength = g / PickTileMaterial(nLevel, nColumns);
        // Without a radius the tile has no size: one tile spans the whole spine.
        return fLength > 0.0f && std::isfinite(fLength) ? fLength : std::max(L, 1.0f);
    };

    // Boundaries as (position along the spine, V).
    std::vector<std::pair<float, float>> aBounds;
    // An extension is laid from its base even when the settings anchor V at the tip.
    const bool bFromTip = !TestState(NS_EXTENSION) && !settings.m_bVAnchoredAtStart;
    state.m_bBuiltFromTip = bFromTip;
    if (!bFromTip)
    {
        aBounds.emplace_back(0.0f, 0.0f);
        float fSum = 0.0f;
        // Runs at least once, so even a spine of length 0 gets two boundaries. With L = 10 and
        // tiles 4 long, the boundaries are 0, 4, 8 and 12, and the tip ends at V 2.5.
        do
        {
            const float fLength = nextLength();
            fSum += fLength;
            aBounds.emplace_back(aBounds.back().first + fLength, aBounds.back().second + 1.0f);
        } while (fSum < L && int(aBounds.size()) < knMaxUvTileBoundaries);
    }
    else
    {
        // The tip is fixed at V 1 and the rows count down from it. With L = 10 and tiles 4 long,
        // the boundaries are 10, 6, 2 and -2 with V 1, 0, -1 and -2, so the base gets V -1.5.
        aBounds.emplace_back(L, 1.0f);
        float fPosition = L;
        while (fPosition > 0.0f && int(aBounds.size()) < knMaxUvTileBoundaries)
        {
            fPosition -= nextLength();
            aBounds.emplace_back(fPosition, aBounds.back().second - 1.0f);
        }
        // The search in vAt and the merge below both need boundaries in ascending order.
        std::reverse(aBounds.begin(), aBounds.end());
    }

    auto vAt = [&](float fDistance) {
        if (fDistance <= aBounds.front().first)
            return aBounds.front().second;
        // Together with the check above, this leaves only distances strictly inside the range, so
        // the search finds an element that is neither the first nor past the end, and it - 1 is
        // valid.
        if (fDistance >= aBounds.back().first)
            return aBounds.back().second;
        // The later pair wins on a tie: find the first boundary above the distance.
        const auto it = std::upper_bound(aBounds.begin(), aBounds.end(), fDistance,
                                         [](float f, const std::pair<float, float>& bound) { return f < bound.first; });
        const auto& [a, va] = *(it - 1);
        const auto& [b, vb] = *it;
        // Between boundaries at 4 with V 1 and 8 with V 2, distance 5 gives V 1.25.
        return b > a ? va + (vb - va) * (fDistance - a) / (b - a) : va;
    };
    for (SSpinePoint& point : aPoints)
        point.m_fBaseTexV = point.m_fTexVStart = vAt(point.m_fLength);

    // A point on every boundary that falls inside a segment.
    std::vector<SSpinePoint> aResampled;
    aResampled.reserve(aPoints.size() + aBounds.size());
    // Carries over from segment to segment: both lists ascend, so one pass over the boundaries is
    // enough and none is inserted twice.
    std::size_t k = 0;
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        if (i > 0)
        {
            const SSpinePoint& lower = aPoints[i - 1];
            const SSpinePoint& upper = aPoints[i];
            const float fSpan = upper.m_fLength - lower.m_fLength;
            // A boundary that coincides with an existing point is passed over here, since that
            // point already has its V and a second one would make an empty segment.
            while (k < aBounds.size() && aBounds[k].first <= lower.m_fLength)
                ++k;
            while (fSpan > 0.0f && k < aBounds.size() && aBounds[k].first < upper.m_fLength)
            {
                SSpinePoint point = SSpinePoint::Lerp(lower, upper, (aBounds[k].first - lower.m_fLength) / fSpan, 0);
                // Replaces the interpolated V with the exact whole number, which SnapRingsToTiles
                // looks for.
                point.m_fBaseTexV = point.m_fTexVStart = aBounds[k].second;
                aResampled.push_back(point);
                ++k;
            }
        }
        aResampled.push_back(aPoints[i]);
    }
    // Swapped in only now, because lower and upper refer to the old points during the loop.
    aPoints.swap(aResampled);
    state.m_bSpineResampled = true;
    // The rows were drawn from the tip, so the drops are turned around to run from the base. The
    // aspects keep their drawing order, because a reduced level also starts at the tip when it
    // replays them.
    if (nLevel == 0 && bFromTip)
        std::reverse(state.m_aDrops.begin(), state.m_aDrops.end());
}

// Removes spine points that lie within the tolerance in V of a tile boundary, which would leave
// thin bands next to it. The first two and last two places are never taken as a boundary, so the
// end points of the spine survive.
void CBranchNode::SnapRingsToTiles(SBranchLodGeometry& record)
{
    const float t = GetFloatSetting(R_UV_MAPPING_TILING_V_TOLERANCE);
    if (!(t > 0.0f))
        return;
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    std::size_t i = 2;
    while (aPoints.size() >= 5 && i + 2 < aPoints.size())
    {
        const float v = aPoints[i].m_fBaseTexV;
        // Not a boundary point, so its neighbours are left alone.
        if (std::fabs(v - std::round(v)) > kfUvTileWholeTolerance)
        {
            ++i;
            continue;
        }
        // The dropped point's ring stays in the skin but no band reaches it.
        if (std::fabs(aPoints[i - 1].m_fBaseTexV - v) < t)
        {
            aPoints.erase(aPoints.begin() + std::ptrdiff_t(i - 1));
            // The boundary point has moved down one place. Following it lets the next pass test
            // its new neighbours. With tolerance 0.1, the row 0, 0.5, 0.95, 1, 1.04, 1.6, 2 loses
            // 0.95 and then 1.04.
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
        // Following a boundary down can reach index 1; lifting it to 2 keeps the first point from
        // becoming a candidate for removal.
        i = std::max<std::size_t>(i, 2);
    }
}

// Returns a count that is a multiple of the tile count plus one, so that tile edges around the
// ring fall on vertices.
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
    // With 4 tiles, 9 gives c = 11 and returns 9, while 10 gives c = 12 and returns 13. A count of
    // 1 would round to 1 and is raised to 5.
    return std::max(c - c % b + 1, b + 1);
}

// Needs a tile state, and the deferral flag that ComputeSkinTexCoords set. Splits both skins,
// matches one material choice to each main tile, then finishes the tiles one by one.
void CBranchNode::BuildUvTileMeshes(SBranchLodGeometry& record, int nLevel)
{
    SUvTileState& state = *m_pUvTileState;
    if (nLevel < 0)
        return;
    if (std::size_t(nLevel) >= state.m_aLevels.size())
        state.m_aLevels.resize(std::size_t(nLevel) + 1);
    SUvTileState::SLevel& entry = state.m_aLevels[std::size_t(nLevel)];
    const bool bDeferred = (m_uiBranchFlags2 & kuDisplacementDeferred) != 0;
    SDisplacementSettings displacement;
    if (bDeferred)
        GatherDisplacementSettings(displacement, TestState(NS_EXTENSION), 0);
    record.m_sMainSkin.SplitIntoUvTiles(0.00005f, 0, entry.m_apMainTiles);
    record.m_sWeldSkin.SplitIntoUvTiles(0.00005f, 0, entry.m_apWeldTiles);
    // Weld tiles take their parent's default tile until parents answer tile queries.
    entry.m_aWeldChoices.assign(entry.m_apWeldTiles.size(), SUvTileState::STileChoice());
    // Without the use of all materials the list simply follows the tile count: spare choices are
    // cut off and new ones take the default.
    if (!state.m_bUseAllMaterials)
        state.m_aChoices.resize(entry.m_apMainTiles.size(), state.m_defaultChoice);
    if (state.m_aChoices.size() < entry.m_apMainTiles.size())
    {
        ReportMessage(46);
        // This destroys what state and entry refer to, so nothing may use them afterwards. The
        // branch is left without tiling.
        m_pUvTileState.reset();
        return;
    }
    // Drops a single leading choice, which moves the others down by one tile. There was at least
    // one more than needed, so every tile still has a choice.
    if (state.m_bRestart && state.m_aChoices.size() > entry.m_apMainTiles.size())
        state.m_aChoices.erase(state.m_aChoices.begin());

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    std::vector<CAssets::SUvArea> aAreas;
    auto mapToArea = [&](SSkinMesh& tile, const SUvTileState::STileChoice& choice) {
        // A tile without a chosen area, or with an index outside the material's list, keeps the
        // coordinates it got from the split.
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
        // Deferred displacement runs here because the material of each tile is known only now. It
        // comes before mapToArea, while the vertices still have their unmapped coordinates.
        if (bDeferred && tile.m_pVertexExtras != nullptr)
        {
            for (std::uint32_t v = 0; v < tile.m_uiNumVertices; ++v)
            {
                const SMeshVertexExtra& extra = tile.m_pVertexExtras[v];
                SVertexDisplacementInput input;
                input.m_vecCentre = extra.m_vLodSource;
                input.m_fDistance = extra.m_afValues16[0];
                // The extras keep the position as a fraction of the spine: 0.25 on a spine 8 long
                // gives distance 2.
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
