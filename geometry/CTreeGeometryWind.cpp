/*
 * Plays growth and wind for an animated export frame by frame, and turns a wind state into moved
 * positions. PrepareWindAnimation sets the starting state, so it comes before RebuildForFrame,
 * which rebuilds the grown geometry and steps the wind clock. EvaluateVertexAnimation reads the
 * stepped state and writes a node's positions without changing it. For a loop, m_sWindStateBlend
 * starts a fifth of the length earlier than m_sWindStateAnim, waits, and is mixed in over the last
 * fifth, so the end meets the start. The helpers copy export vertices into a wind model's record
 * and run the model over them.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/CSplineProperty.h"
#include "geometry/wind/SWindFrames.h"
#include "geometry/wind/WindMaths.h"
#include "geometry/wind/WindVertexData.h"
#include "geometry/wind/WindVertexModels.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "scene/wind/CFan.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// One value for the strength, its transition ends and its effective value, so no transition runs.
void SetWindExportStrength(SWindAnimationState& state, float fStrength)
{
    state.m_fStrength = fStrength;
    state.m_fTargetStrength = fStrength;
    state.m_fStrengthStart = fStrength;
    state.m_fEffectiveStrength = fStrength;
}

// Zeroes the gust, its target and both of its end times together, so that no rise or fall is left
// half played.
void ClearWindExportGust(SWindAnimationState& state)
{
    state.m_fGust = 0.0f;
    state.m_fGustTarget = 0.0f;
    state.m_fGustRiseEnd = 0.0f;
    state.m_fGustFallEnd = 0.0f;
}

// The same tree and options give the same file: the export takes the source's settings and the
// direction it is heading for, but the clock, gusts, gust generator, transitions and phases of a new
// state, never what the viewport has played so far.
void StartWindExportState(SWindAnimationState& state, const SWindAnimationState& source)
{
    // The assignment replaces the whole state, so the settings and directions have to be copied
    // after it.
    state = SWindAnimationState(source.m_nKind);
    state.m_sLegacy = source.m_sLegacy;
    state.m_sGames = source.m_sGames;
    state.m_sVfx = source.m_sVfx;
    state.m_sLumberyard = source.m_sLumberyard;
    // All four directions get the target, so no turn is under way: a source halfway from (1,0,0)
    // to (0,1,0) starts the export at (0,1,0).
    std::copy_n(source.m_vTargetDirection, 3, state.m_vDirection);
    std::copy_n(source.m_vTargetDirection, 3, state.m_vTargetDirection);
    std::copy_n(source.m_vTargetDirection, 3, state.m_vStartDirection);
    std::copy_n(source.m_vTargetDirection, 3, state.m_vMidDirection);
}

// True only when the option asks for the timeline, its wind is switched on and it has a curve.
// Callers rely on this to use pTimeline and its curve without a null test of their own.
bool WindExportFollowsTimeline(const SExportOptions& o, const STimelineData* pTimeline)
{
    return o.m_eAnimationWindStrengthFrom == 2 && pTimeline != nullptr && pTimeline->m_bWind &&
           pTimeline->m_pTimelineWindCurve != nullptr;
}

// An S-curve over 0 to 1 that eases in and out. It does not quite reach its ends: 0 gives about
// 0.0025, 0.5 gives 0.5 and 1 gives about 0.9975.
float WindExportLogistic(float f)
{
    return 1.0f / (1.0f + std::exp(-(12.0f * f - 6.0f)));
}

// The items a mode moves and where each rests.
int CountWindExportItems(int nMode, const SGeometryNode& node)
{
    // Mode 1 walks the position indices, mode 2 the spine points, and other modes the vertices
    // themselves. Output arrays are sized by this count and share its order.
    if (nMode == 1)
        return int(node.m_aPositionIndices.size());
    if (nMode == 2)
        return int(node.m_aSpinePoints.size());
    return int(node.m_aVertices.size());
}

// The vertex an item rests at, or -1 for none.
std::ptrdiff_t FindWindExportVertex(int nMode, const SGeometryNode& node, int i)
{
    if (nMode == 1)
    {
        const std::uint32_t u = node.m_aPositionIndices[std::size_t(i)];
        // An index past the vertex array becomes -1, which callers must test before they index
        // m_aVertices.
        return u < node.m_aVertices.size() ? std::ptrdiff_t(u) : -1;
    }
    return i;
}

// The unmoved position of an item. Spine points are handled first because FindWindExportVertex
// knows only vertices; an item without a vertex gets a default SVector3.
SVector3 GetWindExportRest(int nMode, const SGeometryNode& node, int i)
{
    if (nMode == 2)
        return node.m_aSpinePoints[std::size_t(i)].m_vecPosition;
    const std::ptrdiff_t nVertex = FindWindExportVertex(nMode, node, i);
    if (nVertex < 0)
        return SVector3();
    const SExportVertex& v = node.m_aVertices[std::size_t(nVertex)];
    return v.m_vecAnchor + v.m_vecOffset;
}

// Fills the per-vertex part of a VFX record; w must hold at least 16 floats. The frame data that
// came with the template is left alone.
void FillVfxWindRecord(SVfxWindVertex& r, const SExportVertex& e, const float* w)
{
    r.m_vecPosition = e.m_vecAnchor + e.m_vecOffset;
    r.m_fGeometryType = float(e.m_eGeometryType);
    r.m_vecAnchor = e.m_vecAnchor;
    r.m_vecNormal = e.m_vecNormal;
    r.m_vecBinormal = e.m_vecBinormal;
    r.m_vecTangent = e.m_vecTangent;
    r.m_vecTexCoord[0] = e.m_vecTexCoord[0];
    r.m_vecTexCoord[1] = e.m_vecTexCoord[1];
    std::copy_n(w, 16, r.m_afWind);
    // Slot 14 carries the second leaf group flag for this record, so it is written after the copy,
    // which would otherwise overwrite it.
    r.m_afWind[14] = e.m_bWindLeaf2 ? 1.0f : 0.0f;
}

// The fill's unpacked levels of the last branch and the model's memo, for one thread.
struct SLegacyExportMemo
{
    SLegacyWindMemo m_sModel;
    // The weight-and-phase and direction values last unpacked, one row for each of the two branch
    // levels.
    float m_aafPacked[2][2] = {};
    // False until a level has been unpacked once. Without it, a first vertex whose packed values
    // are both zero would match the initial zeros and leave its level unfilled.
    bool m_abUnpacked[2] = {};
};

// The vertices of one branch share its packed levels: each is unpacked once for a run of them.
void FillLegacyWindLevel(SLegacyWindVertex& r, int n, float fWeightAndPhase, float fDirection, SLegacyExportMemo& memo)
{
    float* pPacked = memo.m_aafPacked[n];
    // The bits are compared, not the values, so a NaN matches itself and 0.0 differs from -0.0. On
    // a match r.m_asLevel[n] is not touched, so the memo must stay paired with the one record it
    // was used with; a fresh record with an old memo would lack its levels.
    if (memo.m_abUnpacked[n] && std::memcmp(&pPacked[0], &fWeightAndPhase, sizeof(float)) == 0 &&
        std::memcmp(&pPacked[1], &fDirection, sizeof(float)) == 0)
        return;
    r.m_asLevel[n] = UnpackLegacyWindLevel(fWeightAndPhase, fDirection);
    pPacked[0] = fWeightAndPhase;
    pPacked[1] = fDirection;
    memo.m_abUnpacked[n] = true;
}

// Packed wind data is read from the start of w: slots 0 and 1 give the first branch level, 2 and 3
// the second. FillLegacyFrondAndLeafWindData takes the rest from the same array.
void FillLegacyWindRecord(SLegacyWindVertex& r, const SExportVertex& e, const float* w, SLegacyExportMemo& memo)
{
    r.m_vecPosition = e.m_vecAnchor + e.m_vecOffset;
    r.m_vecNormal = e.m_vecNormal;
    r.m_vecTangent = e.m_vecTangent;
    r.m_vecTexCoord[0] = e.m_vecTexCoord[0];
    r.m_vecTexCoord[1] = e.m_vecTexCoord[1];
    r.m_vecAnchor = e.m_vecAnchor;
    r.m_fGeometryType = float(e.m_eGeometryType);
    r.m_fLeafGroup2 = e.m_bWindLeaf2 ? 1.0f : 0.0f;
    // The record keeps the levels of the last vertex filled, as the memo says.
    FillLegacyWindLevel(r, 0, w[0], w[1], memo);
    FillLegacyWindLevel(r, 1, w[2], w[3], memo);
    FillLegacyFrondAndLeafWindData(r, w);
}

// This record gets no texture coordinates or anchor here; its wind values come from w through
// FillGamesWindData.
void FillGamesWindRecord(SGamesWindVertex& r, const SExportVertex& e, const float* w)
{
    r.m_vecPosition = e.m_vecAnchor + e.m_vecOffset;
    r.m_vecNormal = e.m_vecNormal;
    r.m_vecBinormal = e.m_vecBinormal;
    r.m_vecTangent = e.m_vecTangent;
    FillGamesWindData(r, w);
}

// This model takes no wind array: the vertex colour is passed in its place, first three components
// only.
void FillLumberyardWindRecord(SLumberyardWindVertex& r, const SExportVertex& e)
{
    r.m_vecPosition = e.m_vecAnchor + e.m_vecOffset;
    r.m_vecNormal = e.m_vecNormal;
    r.m_vecTangent = e.m_vecTangent;
    r.m_vecBinormal = e.m_vecBinormal;
    r.m_vecTexCoord[0] = e.m_vecTexCoord[0];
    r.m_vecTexCoord[1] = e.m_vecTexCoord[1];
    r.m_vecColor = SVector3(e.m_vecColor[0], e.m_vecColor[1], e.m_vecColor[2]);
}

// Evaluates every item, rest positions standing in for missing vertices. The fill writes every
// field a model reads per vertex and the models write no other, so each thread keeps one record
// and its memo from item to item. Items are handed out in runs, since a loaded machine leaves some
// threads behind and an even split waits for the slowest.
template <typename TRecord, typename TMemo, typename TFill, typename TEvaluate>
void EvaluateWindExportItems(int nMode, const SGeometryNode& node, int nItems, const TRecord& sTemplate, TFill fill,
                             TEvaluate evaluate, std::vector<SVector3>& aPositions)
{
    // Sized before the threads start, so each can write its own elements without a lock and
    // nothing reallocates meanwhile.
    aPositions.resize(std::size_t(nItems));
#pragma omp parallel if (nItems >= 512)
    {
        // Declared inside the parallel region, so every thread has its own copy of the template
        // with the frame data already in it.
        TRecord r = sTemplate;
        TMemo memo;
#pragma omp for schedule(dynamic, 4096)
        // With 10000 items the runs are 4096, 4096 and 1808 long. Below 512 items a single thread
        // does the work.
        for (int i = 0; i < nItems; ++i)
        {
            const std::ptrdiff_t nVertex = FindWindExportVertex(nMode, node, i);
            if (nVertex < 0)
            {
                aPositions[std::size_t(i)] = SVector3();
                continue;
            }
            const std::size_t u = std::size_t(nVertex);
            fill(r, node.m_aVertices[u], node.VertexMotion(u).m_afWind, memo);
            // The model overwrites the record's position with the moved one, so the fill must run
            // again before the next evaluation.
            evaluate(r, memo);
            aPositions[std::size_t(i)] = r.m_vecPosition;
        }
    }
}

// For models that keep nothing from one vertex to the next.
struct SNoWindMemo
{
};
} // namespace

// Sets the first growth frame and the wind state the export starts from, and returns whether there
// is anything to animate. A null pTimeline or pSource falls back to the tree model's own; a given
// pState takes precedence over pSource, pDirection and the warm-up.
bool CTreeGeometry::PrepareWindAnimation(float fStart, float fWarmUp, const float* pDirection,
                                         const SWindAnimationState* pState, const SWindAnimationState* pSource,
                                         const STimelineData* pTimeline)
{
    const SExportOptions& o = m_sOptions;
    if (pTimeline == nullptr && m_pTreeModel != nullptr)
        pTimeline = &m_pTreeModel->GetTimelineData();
    bool bResult = false;
    if (o.m_bAnimationGrowth && m_pTreeModel != nullptr)
    {
        // RebuildForFrame builds the model's current frame and only then moves on, so the first
        // call builds frame 0.
        m_pTreeModel->SetCurrentFrame(0);
        bResult = true;
    }
    if (!o.m_bAnimationWind)
        return bResult;

    // Seconds per frame: 25 frames per second give steps of 0.04.
    const float fStep = 1.0f / o.m_fAnimationFps;
    const float fLength = o.m_fAnimationLength;
    const bool bTimeline = WindExportFollowsTimeline(o, pTimeline);
    if (pState != nullptr)
    {
        // A supplied state is taken as it stands, with no reset or warm-up. The loop start and the
        // blend state are not set on this path.
        m_sWindStateAnim = *pState;
    }
    else
    {
        if (pSource == nullptr && m_pTreeModel != nullptr)
            pSource = &m_pTreeModel->GetWindState();
        if (pSource != nullptr)
            StartWindExportState(m_sWindStateAnim, *pSource);
        // The parameters are selected before the gust frequency is written through m_pActiveParams
        // further down.
        if (m_sWindStateAnim.m_pActiveParams == nullptr)
            m_sWindStateAnim.SelectActiveParams();
        m_sWindStateAnim.Reset();

        // Gust and strength are set after Reset and before any warm-up, so the warm-up already
        // plays with the export's own values.
        ClearWindExportGust(m_sWindStateAnim);
        if (bTimeline)
        {
            // The curve alone drives the strength here, so gusts are turned off and the start
            // value is read at the curve's beginning.
            m_sWindStateAnim.m_bGustsAllowed = 0;
            SetWindExportStrength(m_sWindStateAnim, pTimeline->m_pTimelineWindCurve->EvaluateProfile(0.0f));
        }
        else
        {
            SetWindExportStrength(m_sWindStateAnim, o.m_fAnimationWindStrength);
            if (!o.m_bAnimationWindGusting && m_sWindStateAnim.m_pActiveParams != nullptr)
                m_sWindStateAnim.m_pActiveParams->m_fGustFrequency = 0.0f;
        }

        if (pDirection != nullptr)
        {
            // An exact comparison: a direction equal to the current one starts no transition. A
            // new one starts turning before the warm-up, which therefore plays the first part of
            // the turn.
            const float* v = m_sWindStateAnim.m_vDirection;
            if (pDirection[0] != v[0] || pDirection[1] != v[1] || pDirection[2] != v[2])
                m_sWindStateAnim.StartDirectionTransition(pDirection);
        }

        const float fBase = fStart + fWarmUp;
        if (o.m_bAnimationWindLoop)
        {
            m_sWindStateAnim.WarmUp(0.0f, fBase, fStep);
            // The loop's zero point lies a fifth of the length past the warm-up. With fBase 5 and
            // a length of 10, the export starts at 7, while the blend state is copied at the
            // warm-up's end, near 5.
            m_fWindLoopStart = fBase + 0.2f * fLength;
            // The copy must be taken before the loop below runs the main state on; that head start
            // is what the blend state later replays at the end.
            m_sWindStateBlend = m_sWindStateAnim;
            const float fUntil = m_sWindStateAnim.m_fTime + 0.2f * fLength;
            // A step that does not move the clock would never get there.
            while (fStep > 0.0f && m_sWindStateAnim.m_fTime < fUntil)
                m_sWindStateAnim.Advance(m_sWindStateAnim.m_fTime + fStep, true);
        }
        else if (bTimeline)
        {
            // A timeline export that does not loop skips the warm-up, so fStart and fWarmUp have
            // no effect on it.
            m_fWindLoopStart = 0.0f;
        }
        else
        {
            m_fWindLoopStart = fBase;
            m_sWindStateAnim.WarmUp(0.0f, fBase, fStep);
        }
    }
    // Keeps m_sWindState in step with the starting state before the first frame is built.
    m_sWindState = m_sWindStateAnim;
    return true;
}

// Builds the current growth frame, then steps the wind, and returns whether more frames follow.
// With growth on, the timeline's end frame decides; with wind alone, the elapsed time does.
bool CTreeGeometry::RebuildForFrame()
{
    const SExportOptions& o = m_sOptions;
    ++m_nFramesBuilt;
    bool bResult = false;

    if (o.m_bAnimationGrowth && m_pTreeModel != nullptr)
    {
        CTreeModel& model = *m_pTreeModel;
        // The previous frame's geometry is cleared first, since PrepareForExport below fills this
        // object again from the recomputed model.
        Reset(false);
        model.RequestFullRecompute();
        model.Compute();
        model.IdleStep(true);
        // The model runs its own extra growth pass once the collision pass has merged.
        if (model.IsCollisionDue())
        {
            model.ComputeCollision();
            model.OnCollisionDone();
        }
        if (CFan* pFan = model.GetFan())
            pFan->Update();
        model.UpdateWindParameters();
        model.PrepareForExport(*this);
        BuildMaterials(nullptr);
        BuildLods();
        // The counters restart before FinishHierarchy walks the tree, so that totals do not add up
        // from frame to frame.
        m_nNodeCount = 0;
        m_nFaceCount = 0;
        FinishHierarchy(m_sRoot, SVector3());
        for (auto& [uId, bone] : m_mapBones)
        {
            // Each bone is moved into export space and entered in its parent's child list. The map
            // itself gains no entries here, so the iteration and the references stay valid.
            bone.m_vecStart = m_matTransform.Transform(bone.m_vecStart);
            bone.m_vecEnd = m_matTransform.Transform(bone.m_vecEnd);
            const auto itParent = m_mapBones.find(bone.m_uiParentId);
            // A bone whose parent is not in the map, or which names itself, becomes a root with
            // parent 0; this keeps a bone from being its own child.
            if (itParent != m_mapBones.end() && itParent->first != uId)
                itParent->second.m_aChildIds.push_back(uId);
            else
                bone.m_uiParentId = 0;
        }
        const std::uint32_t uFrame = model.GetTimelineData().m_uiCurrentFrame;
        // The end frame is included: with an end frame of 3, calls build frames 0, 1, 2 and 3 and
        // return true, true, true and false.
        if (uFrame < model.GetTimelineData().m_uiEndFrame)
        {
            model.SetCurrentFrame(int(uFrame + 1));
            bResult = true;
        }
    }

    if (o.m_bAnimationWind)
    {
        const float fStep = 1.0f / o.m_fAnimationFps;
        const float fLength = o.m_fAnimationLength;
        // Taken before the step, so m_sWindState holds the wind as it was at the start of this
        // call while m_sWindStateAnim moves on.
        m_sWindState = m_sWindStateAnim;
        const STimelineData* pTimeline = m_pTreeModel != nullptr ? &m_pTreeModel->GetTimelineData() : nullptr;
        if (WindExportFollowsTimeline(o, pTimeline))
        {
            // The curve is read over the whole length as 0 to 1: 2.5 seconds into 10 reads it at
            // 0.25. It is set before Advance so the step uses this strength.
            SetWindExportStrength(m_sWindStateAnim,
                                  pTimeline->m_pTimelineWindCurve->EvaluateProfile(GetWindElapsed() / fLength));
            ClearWindExportGust(m_sWindStateAnim);
        }
        if (o.m_bAnimationWindAdvance)
        {
            m_sWindStateAnim.Advance(m_sWindStateAnim.m_fTime + fStep, true);
            // The blend state stands still until the last fifth. With a length of 10 it starts
            // moving past 8 and covers about 2 seconds by the end, which brings it to where the
            // main state began the loop.
            if (o.m_bAnimationWindLoop && GetWindElapsed() > fLength - 0.2f * fLength)
                m_sWindStateBlend.Advance(m_sWindStateBlend.m_fTime + fStep, true);
        }
        if (!o.m_bAnimationGrowth)
            bResult = GetWindElapsed() < fLength;
    }
    return bResult;
}

// Evaluates the main state and, in the last fifth of a loop, mixes in the blend state. nCountOut
// reports the main evaluation only.
void CTreeGeometry::EvaluateVertexAnimation(int nMode, const SGeometryNode& node, int nThreads, int& nCountOut,
                                            const float afSceneFrame[12], std::vector<SVector3>& aPositions,
                                            std::vector<SWindNormalRecord>* pNormals, std::vector<SVector3>* pPrevious)
{
    EvaluateWindState(m_sWindStateAnim, nMode, node, nThreads, nCountOut, afSceneFrame, aPositions, pNormals,
                      pPrevious);
    const SExportOptions& o = m_sOptions;
    const float fLength = o.m_fAnimationLength;
    const float fElapsed = GetWindElapsed();
    // The same threshold as in RebuildForFrame, so mixing and the blend state's advance begin
    // together. Outside the tail the main positions are final.
    if (!o.m_bAnimationWindLoop || !(fElapsed > fLength - 0.2f * fLength))
        return;

    // Scratch members keep their memory between nodes and frames. Two calls at once on the same
    // object would overwrite each other's data here.
    m_aWindBlendPositions.resize(aPositions.size());
    m_aWindBlendPrevious.resize(aPositions.size());
    int nBlendCount = 0;
    EvaluateWindState(m_sWindStateBlend, nMode, node, nThreads, nBlendCount, afSceneFrame, m_aWindBlendPositions,
                      pNormals, pPrevious != nullptr ? &m_aWindBlendPrevious : nullptr);

    // For a length of 10, an elapsed time of 9 gives (9 - 8) / 2 = 0.5 and an even mix. The weight
    // starts near 0.0025 and ends near 0.9975, so neither edge shows a visible jump.
    const float w = WindExportLogistic((fElapsed - 0.8f * fLength) / (0.2f * fLength));
    const int nItems = int(std::min(aPositions.size(), m_aWindBlendPositions.size()));
    // EvaluateWindState does not fill the previous positions in every case, so both arrays are
    // checked for size before they are mixed.
    const bool bPrevious = pPrevious != nullptr &&
                           pPrevious->size() >= std::size_t(nItems) && m_aWindBlendPrevious.size() >= std::size_t(nItems);
#pragma omp parallel for schedule(static) if (nItems >= 4096)
    for (int i = 0; i < nItems; ++i)
    {
        aPositions[std::size_t(i)] = aPositions[std::size_t(i)] * (1.0f - w) + m_aWindBlendPositions[std::size_t(i)] * w;
        if (bPrevious)
            (*pPrevious)[std::size_t(i)] = (*pPrevious)[std::size_t(i)] * (1.0f - w) + m_aWindBlendPrevious[std::size_t(i)] * w;
    }
}

// Picks the wind model by the state's kind and writes one position per item. Items that no model
// moves get their rest position, so aPositions is filled on every path.
void CTreeGeometry::EvaluateWindState(const SWindAnimationState& state, int nMode, const SGeometryNode& node,
                                      int nThreads, int& nCountOut, const float afSceneFrame[12],
                                      std::vector<SVector3>& aPositions, std::vector<SWindNormalRecord>* pNormals,
                                      std::vector<SVector3>* pPrevious) const
{
    // Stays -1 unless the VFX model runs over vertices, which reports the thread count used for
    // the request.
    nCountOut = -1;
    if (nThreads < 1)
        nThreads = omp_get_num_procs();
    const SExportOptions& o = m_sOptions;
    const int nKind = state.m_nKind;
    const int nItems = CountWindExportItems(nMode, node);
    bool bMoved = false;

    // The Games, Lumberyard and legacy models move vertices only. Spine points under these kinds
    // fall through to the rest positions at the end.
    if (o.m_bAnimationWind && nKind != WIND_KIND_NONE && nMode != 2 && nKind >= WIND_KIND_LEGACY_CUSTOM &&
        nKind <= WIND_KIND_LUMBERYARD && nKind != WIND_KIND_VFX)
    {
        bMoved = true;
        if (nKind == WIND_KIND_GAMES)
        {
            SGamesWindVertex sTemplate;
            std::copy_n(afSceneFrame, 12, sTemplate.m_afSceneFrame);
            sTemplate.m_sFrame = GetWindGamesFrame(state);
            EvaluateWindExportItems<SGamesWindVertex, SGamesWindMemo>(
                nMode, node, nItems, sTemplate,
                [](SGamesWindVertex& r, const SExportVertex& e, const float* w, SGamesWindMemo&) {
                    FillGamesWindRecord(r, e, w);
                },
                [](SGamesWindVertex& r, SGamesWindMemo& memo) { GamesEvaluateVertex(r, memo); }, aPositions);
        }
        else if (nKind == WIND_KIND_LUMBERYARD)
        {
            SLumberyardWindVertex sTemplate;
            std::copy_n(afSceneFrame, 12, sTemplate.m_afSceneFrame);
            sTemplate.m_sFrame = GetWindLumberyardFrame(state);
            // The sway depends on the frame and not on the vertex, so it is computed once and the
            // threads only read it.
            const SLumberyardWindSway sway = LumberyardFrameSway(sTemplate);
            EvaluateWindExportItems<SLumberyardWindVertex, SNoWindMemo>(
                nMode, node, nItems, sTemplate,
                [](SLumberyardWindVertex& r, const SExportVertex& e, const float*, SNoWindMemo&) {
                    FillLumberyardWindRecord(r, e);
                },
                [&sway](SLumberyardWindVertex& r, SNoWindMemo&) { LumberyardEvaluateVertex(r, sway); }, aPositions);
        }
        else
        {
            SLegacyWindVertex sTemplate;
            std::copy_n(afSceneFrame, 12, sTemplate.m_afSceneFrame);
            for (int k = 0; k < knLegacyWindOptions; ++k)
                sTemplate.m_anOptions[k] = state.m_sLegacy.m_abFeature[k] != 0 ? 1 : 0;
            sTemplate.m_sFrame = GetWindLegacyFrame(state);
            EvaluateWindExportItems<SLegacyWindVertex, SLegacyExportMemo>(
                nMode, node, nItems, sTemplate, FillLegacyWindRecord,
                [](SLegacyWindVertex& r, SLegacyExportMemo& memo) { LegacyEvaluateVertex(r, memo.m_sModel); },
                aPositions);
        }
        // These models compute no earlier frame, so the previous positions equal the current ones.
        if (pPrevious != nullptr)
            *pPrevious = aPositions;
    }
    else if (o.m_bAnimationWind && nKind == WIND_KIND_VFX)
    {
        bMoved = true;
        const float fStep = 1.0f / o.m_fAnimationFps;
        // The previous frame comes from a copy, so the caller's state is left as it was.
        for (int nPass = pPrevious != nullptr ? 0 : 1; nPass < 2; ++nPass)
        {
            SWindAnimationState sPrevious(WIND_KIND_VFX);
            const SWindAnimationState* pState = &state;
            if (nPass == 0)
            {
                sPrevious = state;
                // Steps the copy back by one frame, so pass 0 writes where the items were and pass
                // 1 where they are now. Without pPrevious only pass 1 runs.
                sPrevious.Advance(sPrevious.m_fTime - fStep, true);
                pState = &sPrevious;
            }
            std::vector<SVector3>& aOut = nPass == 0 ? *pPrevious : aPositions;
            aOut.resize(std::size_t(nItems));
            // Normals belong to the current frame, so the previous pass leaves them out.
            std::vector<SWindNormalRecord>* pPassNormals = nPass == 1 ? pNormals : nullptr;
            if (pPassNormals != nullptr)
                pPassNormals->resize(std::size_t(nItems), SWindNormalRecord{});

            SVfxWindVertex sTemplate;
            std::copy_n(afSceneFrame, 12, sTemplate.m_afSceneFrame);
            sTemplate.m_bValueNoise = o.m_bAnimationWindExtra ? 1 : 0;
            sTemplate.m_fPlacementWeight = o.m_fAnimationWindPad;
            sTemplate.m_sFrame = GetWindVfxFrame(*pState);
            // Runs once the frame data and options are in the template and before it is copied
            // into records, so each record carries the prepared values.
            VfxPrepareFrame(sTemplate);

            if (nMode == 2)
            {
                SVfxWindVertex r = sTemplate;
                for (int i = 0; i < nItems; ++i)
                {
                    const SExportSpinePoint& point = node.m_aSpinePoints[std::size_t(i)];
                    r.m_vecPosition = point.m_vecPosition;
                    r.m_fGeometryType = 0.0f;
                    r.m_vecAnchor = r.m_vecNormal = r.m_vecBinormal = r.m_vecTangent = SVector3();
                    // A spine point has 12 attributes for 16 slots. Clearing first leaves slots 12
                    // to 15 at zero.
                    std::fill_n(r.m_afWind, 16, 0.0f);
                    std::copy_n(point.m_afAttributes, 12, r.m_afWind);
                    VfxEvaluateVertex(r);
                    aOut[std::size_t(i)] = r.m_vecPosition;
                }
                continue;
            }

            nCountOut = nThreads;
            // The team never exceeds what OpenMP allows: 16 requested with a maximum of 8 runs 8
            // threads, while nCountOut still reports 16.
            const int nTeam = std::min(nThreads, std::max(1, omp_get_max_threads()));
            // Leaves cost more than branches and come in runs: threads take runs of items, few
            // enough that handing them out costs nothing, and the vertices of a leaf mostly fall in
            // one run, where the thread's memo computes the leaf's motion once. A record on each
            // thread's own stack, since records side by side shared cache lines between threads;
            // the fill writes every field the model changes, so it serves the thread's whole run.
#pragma omp parallel num_threads(nTeam) if (nItems >= 512)
            {
                SVfxWindMemo memo;
                SVfxWindVertex r = sTemplate;
#pragma omp for schedule(dynamic, 1024)
                for (int i = 0; i < nItems; ++i)
                {
                    const std::ptrdiff_t nVertex = FindWindExportVertex(nMode, node, i);
                    if (nVertex < 0)
                    {
                        aOut[std::size_t(i)] = SVector3();
                        continue;
                    }
                    const std::size_t u = std::size_t(nVertex);
                    FillVfxWindRecord(r, node.m_aVertices[u], node.VertexMotion(u).m_afWind);
                    VfxEvaluateVertex(r, memo);
                    aOut[std::size_t(i)] = r.m_vecPosition;
                    if (pPassNormals != nullptr)
                    {
                        SWindNormalRecord& n = (*pPassNormals)[std::size_t(i)];
                        // Only the first three values of the normal record are written, and none
                        // for an item without a vertex.
                        n[0] = r.m_vecNormal.x;
                        n[1] = r.m_vecNormal.y;
                        n[2] = r.m_vecNormal.z;
                    }
                }
            }
        }
    }

    // Reached with wind off, with no wind kind, or for spine points of a model that moves only
    // vertices.
    if (!bMoved)
    {
        aPositions.resize(std::size_t(nItems));
        for (int i = 0; i < nItems; ++i)
            aPositions[std::size_t(i)] = GetWindExportRest(nMode, node, i);
        // For other kinds pPrevious is left as the caller passed it, so it must not be taken as
        // filled after an unmoved result.
        if (pPrevious != nullptr && nKind != WIND_KIND_VFX && nKind <= WIND_KIND_NONE)
            *pPrevious = aPositions;
    }
}
