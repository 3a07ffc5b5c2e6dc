/*
 * Turns the anchors of a mesh level into child placements. One step reduces the level's anchors to
 * plain sites, the other filters those sites by group and distance and evaluates the child
 * generator's properties at each one that is left. List order matters throughout, since a
 * placement refers back to its anchor by position in the site list.
 */
#include "nodes/MeshAnchorPlacements.h"

#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"

#include <algorithm>

void AppendMeshAnchorPlacements(const CNode& parent, const std::vector<SMeshAnchorSite>& aSites,
                                CNode::PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                float fFirst, float fLast, int nGroup)
{
    if (pChildGenerator == nullptr)
        return;
    ZelProperty* pSeed = pChildGenerator->FindProperty(u"Random Seeds:Generation");
    const std::uint32_t uiSeed = std::uint32_t(pSeed != nullptr ? pSeed->GetInt() : 0);
    std::uint32_t auCursors[3] = {0, 0, 0};
    // Size, sink and pruning get separate cursors, so drawing for one does not shift the others.
    // The arithmetic is unsigned and wraps; an offset of 0 starts all three from the same seed.
    SeedRandomIndex(auCursors[0], uiSeed + std::uint32_t(nSeedOffset));
    SeedRandomIndex(auCursors[1], uiSeed - std::uint32_t(nSeedOffset));
    SeedRandomIndex(auCursors[2], uiSeed + 2u * std::uint32_t(nSeedOffset));
    // A property that is absent or not a spline property ends up null here, and the loop then uses
    // size 1, sink 0 and no pruning.
    auto* pSize = dynamic_cast<CSplineProperty*>(pChildGenerator->FindProperty(u"Generation:Size scalar"));
    auto* pSink = dynamic_cast<CSplineProperty*>(pChildGenerator->FindProperty(u"Generation:Sink"));
    auto* pPruning = dynamic_cast<CSplineProperty*>(pChildGenerator->FindProperty(u"Generation:Pruning"));
    for (std::size_t i = 0; i < aSites.size(); ++i)
    {
        const float h = aSites[i].m_fDistance;
        if ((nGroup != 0 && aSites[i].m_nGroup != nGroup) || h < fFirst || h > fLast)
            continue;
        // Maps the range to [0, 1] for the property curves: with fFirst 2 and fLast 6, a site at 3
        // gets 0.25. An empty span would divide by zero, so the distance itself is used.
        const float t = fLast == fFirst ? h : std::clamp((h - fFirst) / (fLast - fFirst), 0.0f, 1.0f);
        SChildPlacement placement;
        placement.m_fPosition = h;
        placement.m_fCurveCoordinate = t;
        // The index counts skipped sites too, so it stays valid for the full site list.
        placement.m_nAnchorIndex = std::int32_t(i);
        placement.m_pGenerator = pChildGenerator;
        if (aSites[i].m_nSide >= 0)
            placement.m_nAttachmentLevel = aSites[i].m_nSide;
        placement.m_fSizeScalar = pSize != nullptr ? pChildGenerator->EvaluateHierarchyProperty(
                                                         &parent, pSize, &auCursors[0], t, 0.0f, 22.0f)
                                                   : 1.0f;
        placement.m_fSink = pSink != nullptr ? pChildGenerator->EvaluateHierarchyProperty(&parent, pSink,
                                                                                          &auCursors[1], t, 0.0f, 25.0f)
                                             : 0.0f;
        const float fKeep = pPruning != nullptr ? EvaluateHierarchyCurve(pChildGenerator, &parent, pPruning, t) : 1.0f;
        // A pruned site is still appended, only marked as removed. With fKeep 0.7 a draw of 0.8
        // removes it and a draw of 0.7 does not.
        placement.SetRemoved(DrawRandom(auCursors[2]) > fKeep);
        aPlacements.push_back(placement);
    }
}

// The two kinds of anchor are not mixed: a single instance is enough for the point anchors to be
// ignored. Sites keep the order of their source list and the default side of -1.
std::vector<SMeshAnchorSite> MeshLevelAnchorSites(const CAssets::SMeshLod& lod)
{
    std::vector<SMeshAnchorSite> aSites;
    if (!lod.m_vInstances.empty())
    {
        for (const SMeshInstance& instance : lod.m_vInstances)
            aSites.push_back({instance.m_fDistance, instance.m_nGroup});
    }
    else
    {
        for (const SMeshAnchor& anchor : lod.Anchors)
            aSites.push_back({anchor.Distance, anchor.Id});
    }
    return aSites;
}
