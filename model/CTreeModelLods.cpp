/*
 * Makes the tree's bones and its reduced levels of detail. The bone pass can measure nodes in
 * parallel, but numbers and links their bones in a single walk from the start node. For the
 * levels, changed settings only mark the work as due, and BuildLodGeometry decides whether to run
 * it. GenerateLods then collects the drawable nodes by class, ranks four of the classes by size
 * and exposure, and has the nodes build their geometry level by level. Ranked lists are sorted
 * best first, so a single keep count tells which nodes a level drops.
 */
#include "model/CTreeModel.h"

#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/CNode.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SBoneList.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// Below this many, the bone pass makes the nodes' bones itself: a parallel region would cost more.
constexpr std::size_t kuParallelBoneNodes = 64;

// The nodes with bones of their own that the bone pass reaches: a node of a generator switched off
// keeps its children out.
void CollectBoneNodes(CNode* pNode, std::vector<CNode*>& apNodes)
{
    const CGenerator* pGenerator = pNode->GetGenerator();
    if (pGenerator != nullptr && !pGenerator->IsActive())
        return;
    if (pNode->HasBonesToMeasure())
        apNodes.push_back(pNode);
    // A node without bones of its own is left out of the list, but the walk still goes on to its
    // children. Children that are not nodes are skipped.
    for (ZelDisplayObject* pChild : pNode->GetChildList())
        if (CNode* pChildNode = CNode::AsNodeObject(pChild))
            CollectBoneNodes(pChildNode, apNodes);
}

// Level-of-detail classes that nodes answer.
enum ELodClass
{
    // The values are indices into the candidate lists of GenerateLods, so a new class must fit the
    // size of that array. The value 4 is passed over there.
    LOD_CLASS_BRANCH = 0,
    LOD_CLASS_DECORATION = 1,
    LOD_CLASS_LEAF = 2,
    LOD_CLASS_FROND = 3,
    LOD_CLASS_LEGACY = 5,
    LOD_CLASS_SPINE_ONLY = 6,
    LOD_CLASS_STITCH = 7,
    LOD_CLASS_MESH = 8,
};

struct SLodCandidate
{
    CNode* m_pNode = nullptr;
    // Of the generator that owns the node.
    int m_nLevel = 0;
    // The mean exposure field holds the node's score once it is scored.
    SAmbientOcclusionStats m_sStats;
};

// How many of nSize entries a level keeps: the curve's value squared, truncated.
int LodKeepCount(const ZelBezierSpline& curve, float fT, std::size_t nSize)
{
    // A curve value of 0.5 keeps 50 of 200 entries, and 0.7 keeps 4 of 10, since 4.9 is truncated.
    // A value above 1 gives more than nSize, which the callers' index test takes as keeping all.
    // Squaring rules out a negative count, so the result cannot be mistaken for the -1 that stands
    // for no culling.
    const float fValue = curve.Evaluate(fT);
    return int(fValue * fValue * float(nSize));
}

} // namespace

void CTreeModel::BuildBones()
{
    if (m_bDegradationActive)
        return;
    // Reset ahead of the start node test, so that a model without a start node does not hold on to
    // the bones of an earlier pass.
    m_pBones->ResetToRoot();
    if (m_pStartNode == nullptr)
        return;
    SBox box;
    GetBoundingBox(box);
    SBoneRecord& root = m_pBones->m_aBones.front();
    // Each node's bones are made side by side; the pass then numbers and links them in its order.
    std::vector<CNode*> apNodes;
    // The last pass's bone count serves as the guess for this one, so a small tree is spared even
    // the walk that gathers the nodes. The list then stays empty and the test below fails too.
    if (m_uiBonesOfLastPass >= kuParallelBoneNodes)
        CollectBoneNodes(m_pStartNode, apNodes);
    if (apNodes.size() >= kuParallelBoneNodes)
    {
#pragma omp parallel for schedule(dynamic, 16)
        // MeasureBones runs for different nodes at the same time, so it must not write anything
        // the nodes share. Chunks of 16 are handed out on demand because nodes differ in cost.
        for (int i = 0; i < int(apNodes.size()); ++i)
            apNodes[std::size_t(i)]->MeasureBones();
    }
    m_pStartNode->BuildBones(root, m_pBones->m_uiNextId, box.m_vecMax.z, false);
    // The walk above advances the next id. That id less one is the count the threshold test of the
    // next pass uses.
    m_uiBonesOfLastPass = m_pBones->m_uiNextId - 1;
    // These three go over the finished hierarchy, so they must follow the walk that links the
    // bones.
    root.AccumulateMass();
    root.CountChildren();
    root.SetDepth(0);
    // Stamps the bones with the compute they were made for. The early returns above leave the old
    // stamp in place.
    m_onBonesComputeCount = m_nComputeCount;
}

void CTreeModel::SetLodSettings(bool bEnabled, std::int32_t nCount, const std::array<ZelBezierSpline, 5>& aCurves,
                                float fGrowScale, std::int32_t nSeed, float fJumble)
{
    m_bLodEnabled = bEnabled;
    // The count is at least 1. Switched off, or given 0, it becomes 1, which makes both
    // BuildLodGeometry and GenerateLods return early.
    m_nLodCount = bEnabled ? std::max<std::int32_t>(1, nCount) : 1;
    m_aLodCurves = aCurves;
    m_fLodGrowScale = fGrowScale;
    m_nLodLeafSeed = nSeed;
    m_fLodLeafJumble = fJumble;
    m_bLodsDirty = true;
}

void CTreeModel::BuildLodGeometry(bool bForce)
{
    // Reduced levels are built lazily: only when one is previewed (or an export forces it) and the
    // tree has changed since.
    if ((m_fCurrentLod <= 0.0f && !bForce) || !m_bLodsDirty || !m_bLodEnabled || m_nLodCount <= 1)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The occlusion volume is rendered offscreen.
    if (pApp != nullptr)
        pApp->MakeOpenGLCurrent();
    GenerateLods();
    for (CGenerator* pGenerator : m_aGenerators)
    {
        // The rows must match the level count before the finish below, which fills them for every
        // level.
        if (pGenerator != nullptr && int(pGenerator->GetRenderRows().size()) != m_nLodCount)
            pGenerator->SetRenderRowCount(m_nLodCount);
    }
    // A final finish rebuilds the render data of every level at once.
    FinishCompute(0, true);
    m_bStatisticsDue = true;
}

void CTreeModel::GenerateLods()
{
    // The dirty mark is cleared even if the run stops just below, while the built mark stays false
    // until the very end.
    m_bLodsDirty = false;
    m_bLodsBuilt = false;
    m_bStatisticsDue = true;
    // Also protects fractionOf further down, which divides by the level count less one.
    if (m_nLodCount <= 1 || !m_bLodEnabled)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // Nodes rank by their exposure in the default-quality volume, rendered once per changed tree.
    if (!m_bOcclusionComputed && ComputeAmbientOcclusion(0))
        m_bOcclusionComputed = true;

    // Collection, by class.
    std::array<std::vector<SLodCandidate>, 9> aLists;
    bool bLegacy = false;
    int nMaxLevel = 0;
    int nMaxBranchLevel = 0;
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator == nullptr)
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode == nullptr)
                continue;
            // Nodes that are not drawn get the level count too, though they never join a list.
            pNode->SetLodCount(m_nLodCount);
            if (!pNode->IsDrawable(true))
                continue;
            const int nClass = pNode->LodKind();
            const int nLevel = int(pGenerator->GetLevel());
            nMaxLevel = std::max(nMaxLevel, nLevel);
            // Spine-only nodes count here as well, because this bound limits their own pass and
            // the final stitch pass.
            if (nClass == LOD_CLASS_BRANCH || nClass == LOD_CLASS_SPINE_ONLY)
                nMaxBranchLevel = std::max(nMaxBranchLevel, nLevel);
            // A legacy node joins no list and only raises the message below, which is printed once
            // however many there are. Class values outside the lists are dropped.
            if (nClass == LOD_CLASS_LEGACY)
                bLegacy = true;
            else if (nClass >= 0 && nClass < int(aLists.size()) && nClass != 4)
                aLists[size_t(nClass)].push_back(SLodCandidate{pNode, nLevel, SAmbientOcclusionStats()});
        }
    }
    if (bLegacy)
    {
        ZelSysApp::PrintMessage(pApp,
                                "<error>This model contains legacy generators that do not support LOD generation.  "
                                "Please consider upgrading these generators.\n");
    }

    // Scoring.
    std::uint32_t uiCursor = 0;
    // The cursor starts from the stored seed, so the same seed and the same order of leaves give
    // the same jumble.
    SeedRandomIndex(uiCursor, std::uint32_t(m_nLodLeafSeed));
    const float fJumble = m_fLodLeafJumble * 0.5f;
    // Start values that the first leaf replaces. With no leaves the range computed later is
    // negative, and the curve is not consulted.
    float fMinLeafScore = 3.4028235e38f;
    float fMaxLeafScore = -3.4028235e38f;
    std::vector<SSkinMesh*> apParts;
    apParts.reserve(5);
    // Only these four classes are ranked. Spine-only, mesh and stitch nodes stay in collection
    // order and are built without culling.
    for (int nClass : {LOD_CLASS_BRANCH, LOD_CLASS_DECORATION, LOD_CLASS_LEAF, LOD_CLASS_FROND})
    {
        std::vector<SLodCandidate>& aList = aLists[size_t(nClass)];
        std::vector<SLodCandidate> aScored;
        aScored.reserve(aList.size());
        for (SLodCandidate& candidate : aList)
        {
            apParts.clear();
            candidate.m_pNode->CollectLodParts(0, apParts);
            ComputeAmbientOcclusionStats(candidate.m_sStats, apParts);
            // Leaves and fronds with nothing to measure are not ranked (never culled or grown).
            if ((nClass == LOD_CLASS_LEAF || nClass == LOD_CLASS_FROND) && candidate.m_sStats.m_fMean < 0.0f)
                continue;
            // The mean of size and exposure, times the node's weight: size 0.8, exposure 0.4 and
            // weight 1 give 0.6.
            float fScore = (candidate.m_pNode->GetLodSize() + candidate.m_sStats.m_fMean) * 0.5f *
                           candidate.m_pNode->GetLodWeight();
            if (nClass == LOD_CLASS_LEAF)
            {
                // Drawn after the skip above, so a leaf with nothing to measure does not use up a
                // random number.
                const float fRandom = DrawRandom(uiCursor);
                // A jumble setting of 0.4 is halved to 0.2, so draws from 0 to 1 scale the score
                // by 0.8 to 1.2.
                fScore *= (1.0f - fJumble) + 2.0f * fJumble * fRandom;
                fMinLeafScore = std::min(fMinLeafScore, fScore);
                fMaxLeafScore = std::max(fMaxLeafScore, fScore);
            }
            candidate.m_sStats.m_fMean = fScore;
            aScored.push_back(candidate);
        }
        // Highest score first: from here on a node's index is its rank, and a level keeps the
        // indices below its count.
        std::sort(aScored.begin(), aScored.end(), [](const SLodCandidate& a, const SLodCandidate& b) {
            return a.m_sStats.m_fMean > b.m_sStats.m_fMean;
        });
        // Skipped leaves and fronds vanish from the list here, so the keep counts are shares of
        // the ranked nodes only.
        aList.swap(aScored);
    }

    const int nLods = m_nLodCount;
    const int nLast = nLods - 1;
    // Four levels give 0, 1/3, 2/3 and 1, so the full tree sits at 0 and the last level at 1.
    const auto fractionOf = [nLast](int j) { return float(j) / float(nLast); };
    const SAmbientOcclusionStats noFrame;
    const auto buildInLevelOrder = [&](const std::vector<SLodCandidate>& aList, int nLod, int nUpToLevel,
                                       int nKeep, bool bFirstPass) {
        // Lower generator levels are built before the ones above them, starting from 1. A negative
        // nKeep culls nothing.
        for (int nLevel = 1; nLevel <= nUpToLevel; ++nLevel)
        {
            for (size_t i = 0; i < aList.size(); ++i)
            {
                if (aList[i].m_nLevel == nLevel)
                    aList[i].m_pNode->BuildLodGeometry(nLod, fractionOf(nLod), nKeep >= 0 && int(i) >= nKeep,
                                                       noFrame, 0.0f, 0.0f, bFirstPass);
            }
        }
    };

    // Spines are built for all levels before any other class is built.
    for (int j = 0; j < nLods; ++j)
        buildInLevelOrder(aLists[LOD_CLASS_SPINE_ONLY], j, nMaxBranchLevel, -1, true);

    for (int j = 0; j < nLods; ++j)
    {
        const float fT = fractionOf(j);
        const int nBranches = LodKeepCount(m_aLodCurves[0], fT, aLists[LOD_CLASS_BRANCH].size());
        const int nDecorations = LodKeepCount(m_aLodCurves[1], fT, aLists[LOD_CLASS_DECORATION].size());
        const int nFronds = LodKeepCount(m_aLodCurves[3], fT, aLists[LOD_CLASS_FROND].size());
        for (int nLevel = 1; nLevel <= nMaxLevel; ++nLevel)
        {
            // Within a generator level the classes are built in the order of this table. A count
            // of -1 means that nothing of the class is culled.
            const std::pair<int, int> aOrder[] = {{LOD_CLASS_MESH, -1},
                                                  {LOD_CLASS_STITCH, -1},
                                                  {LOD_CLASS_BRANCH, nBranches},
                                                  {LOD_CLASS_DECORATION, nDecorations},
                                                  {LOD_CLASS_FROND, nFronds}};
            for (const auto& [nClass, nKeep] : aOrder)
            {
                const std::vector<SLodCandidate>& aList = aLists[size_t(nClass)];
                for (size_t i = 0; i < aList.size(); ++i)
                {
                    if (aList[i].m_nLevel == nLevel)
                        aList[i].m_pNode->BuildLodGeometry(j, fT, nKeep >= 0 && int(i) >= nKeep, noFrame, 0.0f,
                                                           0.0f, true);
                }
            }
        }
    }

    // Leaves: those that survive to the last level grow toward it to keep the crown's density.
    const std::vector<SLodCandidate>& aLeaves = aLists[LOD_CLASS_LEAF];
    // All counts are needed up front, since whether a leaf grows at an early level depends on the
    // last level's count.
    std::vector<int> anLeafKeep(size_t(nLods), 0);
    for (int j = 0; j < nLods; ++j)
        anLeafKeep[size_t(j)] = LodKeepCount(m_aLodCurves[2], fractionOf(j), aLeaves.size());
    const float fScoreRange = fMaxLeafScore - fMinLeafScore;
    for (size_t i = 0; i < aLeaves.size(); ++i)
    {
        const SLodCandidate& leaf = aLeaves[i];
        const bool bSurvives = int(i) < anLeafKeep[size_t(nLast)];
        float fGrow = m_fLodGrowScale;
        // The score is mapped to 0 for the lowest leaf and 1 for the highest before the curve is
        // read. If all scores are equal the division is skipped and the plain grow scale applies.
        if (bSurvives && fScoreRange > 0.0f)
            fGrow *= m_aLodCurves[4].Evaluate((leaf.m_sStats.m_fMean - fMinLeafScore) / fScoreRange);
        for (int j = 0; j < nLods; ++j)
        {
            float fScale = 1.0f;
            float fNextScale = 1.0f;
            if (bSurvives)
            {
                const float fNextT = j == nLast ? 1.0f : fractionOf(j + 1);
                // With three levels and a growth of 1.5 the scales are 1, 1.25 and 1.5, and the
                // next scales are 1.25, 1.5 and 1.5. Each level thus ends where the following one
                // starts. Leaves that do not survive stay at 1.
                fScale = fractionOf(j) * (fGrow - 1.0f) + 1.0f;
                fNextScale = fNextT * (fGrow - 1.0f) + 1.0f;
            }
            leaf.m_pNode->BuildLodGeometry(j, fractionOf(j), int(i) >= anLeafKeep[size_t(j)], leaf.m_sStats, fScale,
                                           fNextScale, true);
        }
    }

    // Stitches go a second time, marked as not the first pass, now that the other classes have
    // their geometry at every level.
    for (int j = 0; j < nLods; ++j)
        buildInLevelOrder(aLists[LOD_CLASS_STITCH], j, nMaxBranchLevel, -1, false);

    if (pApp != nullptr)
        pApp->MakeWindowContextCurrent();
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr)
            pGenerator->MarkLodRowsForRebuild();
    }
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce != nullptr)
            pForce->SetLodCount(m_nLodCount);
    }
    // The flag is dropped before the call, so one request leads to one application.
    if (m_bOcclusionApplyPending)
    {
        m_bOcclusionApplyPending = false;
        ApplyAmbientOcclusion();
    }

    // Each generator merges only its own queue.
    const int nGenerators = int(m_aGenerators.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nGenerators; ++i)
    {
        if (CGenerator* pGenerator = m_aGenerators[size_t(i)])
        {
            if (SGenerationMessageQueue* pQueue = pGenerator->GetMessageQueue())
                pQueue->Merge();
        }
    }

    // Set only when every level is complete, so the flag never vouches for a half-built set.
    m_bLodsBuilt = true;
    if (pApp != nullptr)
    {
        // Must follow the merge above, so that the refresh finds the merged messages.
        pApp->RefreshMessages();
        pApp->RequestRedraw();
        pApp->RequestGenerationEditorRefresh(false, false);
    }
}
