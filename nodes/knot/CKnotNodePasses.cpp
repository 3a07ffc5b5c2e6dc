/*
 * Places a knot on its parent, builds its parts and prepares the morph between detail levels.
 * Placement comes first and sets the valid-position state, which every later step checks; losing
 * it empties the meshes. The full-detail build and the per-level builds share one routine that
 * sets up noise and rays for the lip, inner ring and core. When the timeline animates growth, a
 * later pass moves the knot along its parent and runs the full-detail build again.
 */
#include "nodes/knot/CKnotNode.h"

#include "framework/CNoiseGenerator.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "nodes/CSkinRayBatch.h"
#include "nodes/IGrowthSource.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace
{
// A null target stores each vertex's own position, so it does not move while morphing; a given
// target draws all vertices to that one point. The fourth value is left as it was.
void SetKnotLodTarget(SKnotGeometry& level, const SVector3* pTarget)
{
    for (SSkinMesh& skin : level.m_aSkins)
    {
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            SMeshVertex& vertex = skin.m_pVertices[i];
            const SVector3& vecTarget = pTarget != nullptr ? *pTarget : vertex.m_vecPosition;
            vertex.m_afLodData[0] = vecTarget.x;
            vertex.m_afLodData[1] = vecTarget.y;
            vertex.m_afLodData[2] = vecTarget.z;
        }
    }
}
} // namespace

void CKnotNode::ComputeSpine()
{
    // Cleared first, so the early return below leaves the knot marked as not placed.
    SetState(NS_VALID_POSITION, false);
    m_nPlacementMessage = -1;
    m_vecLods.clear();
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (pModel != nullptr && pModel->GetTimelineData().m_bGrowth)
    {
        if (!m_pGrowth)
            m_pGrowth = std::make_unique<SKnotGrowthState>();
    }
    else
    {
        // The growth state exists only while growth is on, and the later growth code uses its
        // presence as the switch.
        m_pGrowth.reset();
    }
    if (!ComputeStartFrame(nullptr, nullptr, 0.0f))
        return;
    // Remembers the original placement, because the growth pass overwrites the start percent and
    // must always measure from this value.
    if (m_pGrowth)
        m_pGrowth->m_fPlacedAlong = m_fAbsoluteStartPercent;
    SetState(NS_VALID_POSITION, true);
}

void CKnotNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);
    if (GetSurfaceSource() == nullptr)
        SetState(NS_VALID_POSITION, false);
    if (!TestState(NS_VALID_POSITION))
    {
        // A knot that is not placed shows nothing rather than its last shape, and still says why.
        m_sLod0.ResetSkins();
        SBox box;
        SetBoundingBox(box);
        // A negative message index means there is no reason to report.
        if (m_nPlacementMessage >= 0)
            ReportMessage(m_nPlacementMessage);
        return;
    }
    m_nPlacementMessage = -1;
    BuildParts(m_sLod0, 0, 0.0f);
    SBox box;
    for (const SSkinMesh& skin : m_sLod0.m_aSkins)
        skin.ExpandBounds(box);
    SetBoundingBox(box);
    SetState(NS_HAS_SKIN, true);
    // Skipped during a growth rebuild, so the pass that triggered it cannot change the flag that
    // lets it run on the next frame.
    if (m_pGrowth && !m_bGrowthRebuild)
        m_pGrowth->m_bDrawable = IsDrawable(false);
}

void CKnotNode::BuildParts(SKnotGeometry& level, int nLevel, float fLevelPosition)
{
    SKnotShape shape;
    ComputeShape(shape);
    level.ResetSkins();
    // Old tiles must go too, since drawing and export prefer tiles to the single meshes and would
    // keep showing the previous shape.
    for (auto* pTiles : {&level.m_pLipTiles, &level.m_pInnerTiles, &level.m_pCoreTiles})
    {
        if (*pTiles)
            (*pTiles)->clear();
    }
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(shape.m_fOuterRadius > 0.0f))
        return;

    // The seed may come from a crafted file: bring it into range before it becomes an integer.
    const std::int32_t nSeed =
        std::clamp(GetIntSetting(R_OUTER_NOISE_SEED), 0, std::numeric_limits<std::int32_t>::max());
    CNoiseGenerator noise;
    noise.m_nSeed = nSeed;
    noise.SetNoiseType(CNoiseGenerator::eValueCubic);
    noise.SetRotationType3D(CNoiseGenerator::eRotationNone);
    noise.m_eFractalType = CNoiseGenerator::eFractalNone;
    noise.m_fFrequency = 1.4f;
    noise.m_fAmplitude = 0.9f;
    std::uint32_t uiCursor = 0;
    // The cursor starts from the same seed as the noise, so one seed reproduces the same six draws
    // and the same shape at each level.
    SeedRandomIndex(uiCursor, std::uint32_t(nSeed));
    float afDraws[6];
    // Maps a draw of 0.25 to -50. The draws shift where the noise is sampled.
    for (float& fDraw : afDraws)
        fDraw = DrawRandom(uiCursor) * 200.0f - 100.0f;

    SRingContext context;
    context.m_nLevel = nLevel;
    context.m_fLevelPosition = fLevelPosition;
    context.m_pNoise = &noise;
    context.m_vecOffsetA = SVector3(afDraws[2], afDraws[1], afDraws[0]);
    context.m_vecOffsetB = SVector3(afDraws[5], afDraws[4], afDraws[3]);
    // Every sample of every part casts a ray at the parent's skin.
    std::optional<CSkinRayBatch> rays;
    if (CNode* pSource = GetSurfaceSource())
    {
        int nRings = 0;
        for (int nPart = 0; nPart < PART_COUNT; ++nPart)
            nRings += GetRingCount(nPart, fLevelPosition);
        // Room for one ray per slice and ring over all parts: 12 slices with 5, 4 and 3 rings need
        // 144. The batch is declared outside this block because the context points at it during
        // the builds below.
        rays.emplace(*pSource, std::uint32_t(GetSliceCount(fLevelPosition) * nRings));
        context.m_pRays = &*rays;
    }

    BuildOuterLip(shape, level, context);
    // Validity is tested again before each further part, so a placement lost along the way stops
    // the rest.
    if (TestState(NS_VALID_POSITION) && shape.m_fInnerRadius > 0.0f)
        BuildInnerRing(shape, level, context);
    if (TestState(NS_VALID_POSITION) && shape.m_fCoreRadius > 0.0f)
        BuildCore(shape, level, context);
    if (TestState(NS_VALID_POSITION))
        SetLodPositions(level);
}

void CKnotNode::SetLodPositions(SKnotGeometry& level) const
{
    if (TestState(NS_VALID_POSITION))
        SetKnotLodTarget(level, nullptr);
}

void CKnotNode::BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& /*frame*/,
                                 float /*fScale*/, float /*fNextScale*/, bool /*bFirstPass*/)
{
    // A level the driver has not made (yet) is simply absent.
    SKnotGeometry* pLevel = GetLevel(nLod);
    if (pLevel == nullptr)
        return;
    SKnotGeometry& level = *pLevel;
    if (!TestState(NS_VALID_POSITION))
    {
        level.m_bCollapsed = true;
        level.ResetSkins();
        return;
    }
    // Level 0 already comes from BuildGeometry; only coarser levels are built here.
    if (nLod > 0)
        BuildParts(level, nLod, fFraction);
    if (!TestState(NS_VALID_POSITION))
    {
        level.m_bCollapsed = true;
        level.ResetSkins();
        return;
    }
    const CNode* pSource = GetSurfaceSource();
    // The level stays if neither the caller nor the parent's own record drops it.
    if (!bCulled && !(pSource != nullptr && pSource->IsLodRecordMarked(nLod)))
    {
        level.m_bCollapsed = false;
        SetKnotLodTarget(level, nullptr);
        return;
    }
    // Gone at this level: the finer level sinks into the knot's top while this one fades in.
    level.m_bCollapsed = true;
    // Level 0 has no finer level to fade from.
    if (nLod == 0)
        return;
    SKnotGeometry* pFiner = GetLevel(nLod - 1);
    if (pFiner == nullptr || pFiner->m_bCollapsed)
        return;
    // Levels must be handled from fine to coarse: processing the finer level afterwards would
    // reset its targets to its own positions and undo this.
    SetKnotLodTarget(*pFiner, &m_vecTopPoint);
}

void CKnotNode::PostPass()
{
    ComputeGrowthPass();
}

void CKnotNode::ComputeGrowthPass()
{
    if (!m_pGrowth || !m_pGrowth->m_bDrawable)
        return;
    CNode* pSource = GetSurfaceSource();
    // The cast gives null both for a missing source and for one that cannot grow; the second kind
    // falls back to its ordinary attachment frame below.
    auto* pGrowthSource = dynamic_cast<IGrowthSource*>(pSource);
    const SGrowthState state = pGrowthSource != nullptr ? pGrowthSource->GetGrowthState() : SGrowthState();
    m_pGrowth->m_fGrowthScale = state.m_fGrownFraction;
    // A knot placed at 0.8 on a parent grown to 0.7 moves to 0.5; at full growth it is back at
    // 0.8.
    m_fAbsoluteStartPercent = m_pGrowth->m_fPlacedAlong - (1.0f - m_pGrowth->m_fGrowthScale);
    bool bFound = false;
    if (pGrowthSource != nullptr)
    {
        bFound = pGrowthSource->GetGrowthFrameAt(m_fAbsoluteStartPercent, m_fAngleStartPercent, -1, m_vecStartPosition,
                                                 m_matStartFrame, m_pGrowth->m_vecGrowthVector);
    }
    else if (pSource != nullptr)
    {
        SMatrix3x3 matParentFrame;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        bFound = pSource->GetAttachmentFrame(m_fAbsoluteStartPercent, m_fAngleStartPercent, -1, m_vecStartPosition,
                                             m_matStartFrame, matParentFrame, fValue, fRadius, nullptr, m_uiSeedId,
                                             m_pGenerator, true);
    }
    ApplyCommonTransform(m_vecStartPosition, m_matStartFrame);
    if (!bFound)
        return;
    SetState(NS_VALID_POSITION, true);
    // Raised only around the rebuild, so BuildGeometry leaves the drawable flag alone.
    m_bGrowthRebuild = true;
    BuildGeometry(0);
    m_bGrowthRebuild = false;
}
