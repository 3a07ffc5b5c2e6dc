/*
 * Finds members of leaf clusters that collide with each other or with other geometry, or fail a
 * shade test, and removes them from the model. The work has three steps in a fixed order:
 * GatherCollisionEntries fills the shared SCollisionPassData, SearchCollisions only marks the
 * losers in it, and ApplyCollisionResult changes the geometry. The search may run on a worker
 * thread, so gathering comes before the thread starts and applying happens on the thread that owns
 * the geometry. The pass data is handed over under its result mutex with a ready flag, while a
 * cancel request travels through a second mutex.
 */
#include "model/CTreeModel.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTimer.h"
#include "model/generators/CGenerator.h"
#include "model/SCollisionPassData.h"
#include "nodes/CNode.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{

using SCollisionMember = SLeafClusterMember;

bool CollisionBoxesOverlap(const float afMinA[3], const float afMaxA[3], const float afMinB[3], const float afMaxB[3])
{
    // Touching counts as overlap.
    for (int i = 0; i < 3; ++i)
    {
        // A gap on one axis is enough to part the boxes. On one axis, [0, 1] and [1, 2] still
        // overlap, while [0, 1] and [1.5, 2] do not.
        if (afMaxA[i] < afMinB[i] || afMaxB[i] < afMinA[i])
            return false;
    }
    return true;
}

bool CollisionClustersOverlap(const SLeafCluster& a, const SLeafCluster& b)
{
    const float afMinA[3] = {a.m_cBounds.m_vecMin.x, a.m_cBounds.m_vecMin.y, a.m_cBounds.m_vecMin.z};
    const float afMaxA[3] = {a.m_cBounds.m_vecMax.x, a.m_cBounds.m_vecMax.y, a.m_cBounds.m_vecMax.z};
    const float afMinB[3] = {b.m_cBounds.m_vecMin.x, b.m_cBounds.m_vecMin.y, b.m_cBounds.m_vecMin.z};
    const float afMaxB[3] = {b.m_cBounds.m_vecMax.x, b.m_cBounds.m_vecMax.y, b.m_cBounds.m_vecMax.z};
    return CollisionBoxesOverlap(afMinA, afMaxA, afMinB, afMaxB);
}

bool CollisionMembersOverlap(const SCollisionMember& a, const SCollisionMember& b)
{
    return CollisionBoxesOverlap(a.m_afMin, a.m_afMax, b.m_afMin, b.m_afMax);
}

SVector3 CollisionBoxCentre(const SCollisionMember& member)
{
    // A member without a valid box yields a default vector, so callers get a usable point but no
    // sign that the box was missing.
    if (!member.HasValidBox())
        return SVector3();
    return SVector3((member.m_afMin[0] + member.m_afMax[0]) * 0.5f, (member.m_afMin[1] + member.m_afMax[1]) * 0.5f,
                    (member.m_afMin[2] + member.m_afMax[2]) * 0.5f);
}

// Calls visit(a, b, c) with vertex indices for every triangle of a run of indices; a quad counts
// as two triangles.
template <typename VISIT>
void ForEachCollisionTriangle(const std::uint32_t* puiIndices, std::uint32_t uiFirst, std::uint32_t uiCount,
                              bool bQuads, VISIT&& visit)
{
    if (puiIndices == nullptr)
        return;
    const std::uint32_t* p = puiIndices + uiFirst;
    if (bQuads)
    {
        // Indices left over at the end are ignored: a count of 10 gives the quads at 0 and 4 and
        // drops the last two indices.
        for (std::uint32_t i = 0; i + 4 <= uiCount; i += 4)
        {
            // The quad is split along the diagonal from its first to its third corner. A visitor
            // that returns true ends the whole walk, and the second half is then not visited.
            if (visit(p[i], p[i + 1], p[i + 2]) || visit(p[i], p[i + 2], p[i + 3]))
                return;
        }
        return;
    }
    for (std::uint32_t i = 0; i + 3 <= uiCount; i += 3)
    {
        if (visit(p[i], p[i + 1], p[i + 2]))
            return;
    }
}

// Distance along the ray to the triangle, or a negative value when the ray misses it.
float IntersectCollisionRay(const SVector3& vecOrigin, const SVector3& vecDirection, const SVector3& a,
                            const SVector3& b, const SVector3& c)
{
    // Uses the Möller-Trumbore test: fU and fV are the hit's barycentric coordinates, and the hit
    // lies in the triangle when neither is negative and their sum is at most 1. The direction must
    // have unit length for the result to be a distance.
    const SVector3 vecEdge1 = b - a;
    const SVector3 vecEdge2 = c - a;
    const SVector3 vecP = vecDirection.Cross(vecEdge2);
    const float fDeterminant = vecEdge1.Dot(vecP);
    // A determinant near zero means that the ray runs parallel to the triangle or that the
    // triangle has no area; dividing by it would give useless coordinates. Taking the absolute
    // value lets triangles be hit from both sides.
    if (std::fabs(fDeterminant) < 1e-6f)
        return -1.0f;
    const float fInverse = 1.0f / fDeterminant;
    const SVector3 vecT = vecOrigin - a;
    const float fU = vecT.Dot(vecP) * fInverse;
    if (fU < 0.0f || fU > 1.0f)
        return -1.0f;
    const SVector3 vecQ = vecT.Cross(vecEdge1);
    const float fV = vecDirection.Dot(vecQ) * fInverse;
    if (fV < 0.0f || fU + fV > 1.0f)
        return -1.0f;
    // This is negative too when the triangle lies behind the origin, so a caller needs only one
    // sign check to reject both kinds of miss.
    return vecEdge2.Dot(vecQ) * fInverse;
}

// Whether an edge of a's triangles passes through a triangle of the other geometry farther than
// a's edge threshold from the anchor of the edge's first vertex (from the origin when the anchor
// is ignored).
bool EdgeIntersectsTriangles(const SCollisionMember& a, const SMeshVertex* pOtherVertices,
                             const std::uint32_t* puiOtherIndices, std::uint32_t uiOtherFirst,
                             std::uint32_t uiOtherCount, bool bOtherQuads, bool bIgnoreAnchor)
{
    if (a.m_pVertices == nullptr || pOtherVertices == nullptr)
        return false;
    bool bHit = false;
    ForEachCollisionTriangle(a.m_puiIndices, a.m_uiFirstIndex, a.m_uiIndexCount, a.m_uQuads != 0,
                             [&](std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        const std::uint32_t auiCorner[3] = {i0, i1, i2};
        // Corner e is joined to corner (e + 1) % 3, which gives the edges 0-1, 1-2 and 2-0. For
        // quads the splitting diagonal is tested as an edge as well.
        for (int e = 0; e < 3 && !bHit; ++e)
        {
            const SMeshVertex& from = a.m_pVertices[auiCorner[e]];
            const SVector3 vecP = from.m_vecPosition;
            const SVector3 vecEdge = a.m_pVertices[auiCorner[(e + 1) % 3]].m_vecPosition - vecP;
            const float fLength = vecEdge.Length();
            // Skips edges of zero length, which would cause a division by zero below; written this
            // way, the test also skips a length that is not a number.
            if (!(fLength > 0.0f))
                continue;
            const SVector3 vecDirection = vecEdge * (1.0f / fLength);
            ForEachCollisionTriangle(puiOtherIndices, uiOtherFirst, uiOtherCount, bOtherQuads,
                                     [&](std::uint32_t j0, std::uint32_t j1, std::uint32_t j2) {
                const float fT = IntersectCollisionRay(vecP, vecDirection, pOtherVertices[j0].m_vecPosition,
                                                       pOtherVertices[j1].m_vecPosition,
                                                       pOtherVertices[j2].m_vecPosition);
                // The ray goes on past the edge, so hits beyond its end are dropped. A hit exactly
                // at the end corner is left to the edge that starts there.
                if (fT < 0.0f || fT >= fLength)
                    return false;
                SVector3 vecHit = vecP + vecDirection * fT;
                if (!bIgnoreAnchor)
                    vecHit = vecHit - SVector3(from.m_afAnchor[0], from.m_afAnchor[1], from.m_afAnchor[2]);
                // A hit within the threshold does not count and the walk goes on to the next
                // triangle. With a threshold of 0.5, a hit 0.3 away is passed over and one 0.7
                // away ends both walks through the returned bHit.
                bHit = vecHit.Length() > a.m_fEdgeThreshold;
                return bHit;
            });
        }
        return bHit;
    });
    return bHit;
}

// Centre of the referenced vertices (each index counted once per occurrence) and the largest
// distance of one of them from that centre.
bool CollisionSphere(const SCollisionMember& member, SVector3& vecCentre, float& fRadius)
{
    // Rejecting an empty member here also keeps the average below from dividing by zero.
    if (member.m_uiIndexCount == 0 || member.m_pVertices == nullptr || member.m_puiIndices == nullptr)
        return false;
    const std::uint32_t* puiIndices = member.m_puiIndices + member.m_uiFirstIndex;
    SVector3 vecSum;
    for (std::uint32_t i = 0; i < member.m_uiIndexCount; ++i)
        vecSum = vecSum + member.m_pVertices[puiIndices[i]].m_vecPosition;
    vecCentre = vecSum * (1.0f / float(member.m_uiIndexCount));
    float fLargest = 0.0f;
    // Squared distances are enough to find the largest one, so a single square root at the end
    // gives the radius.
    for (std::uint32_t i = 0; i < member.m_uiIndexCount; ++i)
        fLargest = std::max(fLargest, (member.m_pVertices[puiIndices[i]].m_vecPosition - vecCentre).LengthSquared());
    fRadius = std::sqrt(fLargest);
    return true;
}

bool SpheresOverlap(const SCollisionMember& a, const SCollisionMember& b)
{
    SVector3 vecCentreA;
    SVector3 vecCentreB;
    float fRadiusA = 0.0f;
    float fRadiusB = 0.0f;
    if (!CollisionSphere(a, vecCentreA, fRadiusA) || !CollisionSphere(b, vecCentreB, fRadiusB))
        return false;
    // Only a's scale is used, so the order of the arguments can change the answer. Take two radii
    // of 1 and centres 1.5 apart: a scale of 0.5 on a gives a limit of 1 and no overlap, a scale
    // of 1 gives 2 and an overlap. Spheres that just touch do not overlap.
    return (vecCentreA - vecCentreB).Length() < (fRadiusA + fRadiusB) * a.m_fSphereScale;
}

// Sphere members meet each other by the sphere test and ordinary members by the edge test; the
// two kinds meet only while spherical tests are on.
bool CollideRecords(const SCollisionMember& p, const SCollisionMember& q, bool bSpherical)
{
    if (bSpherical || q.m_uSphereTest != 0)
        return (bSpherical || p.m_uSphereTest != 0) && SpheresOverlap(p, q);
    if (p.m_uSphereTest != 0)
        return false;
    // This tests p's edges against q's triangles and not the reverse. The callers loop over
    // ordered pairs, so the reverse is tried when the two change places, provided both are still
    // in play.
    return EdgeIntersectsTriangles(p, q.m_pVertices, q.m_puiIndices, q.m_uiFirstIndex, q.m_uiIndexCount,
                                   q.m_uQuads != 0, false);
}

// The skip rules that hold within and across clusters.
bool SkipCollisionPair(const SCollisionMember& a, const SCollisionMember& b)
{
    // A pair is skipped when both are protected, when one asks to skip its parent and the other's
    // node is that parent, or when both weights are exactly zero. The null checks matter: without
    // them, a member without a node would match a member without a parent.
    return (a.m_uProtected != 0 && b.m_uProtected != 0) ||
           (a.m_uSkipParent != 0 && b.m_pNode != nullptr && b.m_pNode == a.m_pParent) ||
           (b.m_uSkipParent != 0 && a.m_pNode != nullptr && a.m_pNode == b.m_pParent) ||
           (a.m_fWeight == 0.0f && b.m_fWeight == 0.0f);
}

// Which of two colliding members loses when only one may: never a protected one against an
// unprotected one, else the smaller weight; bFirstOnTie picks the first on equal weights.
SCollisionMember& CollisionLoser(SCollisionMember& a, SCollisionMember& b, bool bFirstOnTie)
{
    // Protection is compared before weight, so a protected member of weight 0.1 still beats an
    // unprotected one of weight 0.9.
    if ((a.m_uProtected != 0) != (b.m_uProtected != 0))
        return a.m_uProtected != 0 ? b : a;
    if (a.m_fWeight == b.m_fWeight)
        return bFirstOnTie ? a : b;
    return a.m_fWeight < b.m_fWeight ? a : b;
}

float CollisionAnchorHeight(const SCollisionMember& member)
{
    // The height is the anchor's z at the first indexed vertex; an empty member counts as height
    // 0. It serves only to order members of equal weight.
    if (member.m_pVertices == nullptr || member.m_puiIndices == nullptr || member.m_uiIndexCount == 0)
        return 0.0f;
    return member.m_pVertices[member.m_puiIndices[member.m_uiFirstIndex]].m_afAnchor[2];
}

// The pass's view of the cancel request: once seen it stays, and every loop ends early.
class CCollisionCancel
{
public:
    CCollisionCancel(QMutex& mutex, const std::atomic<bool>& bRequest) : m_Mutex(mutex), m_bRequest(bRequest) {}
    // Copies the request into the pass's own flag. The mutex is the one under which the owner's
    // thread sets and clears the request, and it is no longer taken once the cancel has been seen.
    bool Check()
    {
        if (!m_bCancelled.load(std::memory_order_relaxed))
        {
            QMutexLocker lock(&m_Mutex);
            if (m_bRequest.load())
                m_bCancelled.store(true);
        }
        return m_bCancelled.load(std::memory_order_relaxed);
    }
    // Reads only the pass's own flag and takes no lock, which suits inner loops. It does not look
    // at the request itself, so a loop relying on it needs a Check call somewhere to notice a new
    // one.
    bool IsCancelled() const { return m_bCancelled.load(std::memory_order_relaxed); }

private:
    QMutex& m_Mutex;
    const std::atomic<bool>& m_bRequest;
    // Atomic because the OpenMP workers of one search share this object and any of them may set
    // it.
    std::atomic<bool> m_bCancelled{false};
};

float SampleCollisionShade(const SCollisionPassData& pass, const SVector3& vecPoint)
{
    // Without shade data every point counts as 1.0.
    return pass.m_pShade != nullptr ? pass.m_pShade->Sample(vecPoint) : 1.0f;
}

} // namespace

void CTreeModel::StopCollisionThread()
{
    // Headless runs search on their own thread, so there is nothing to wait for there.
    if (m_pCollisionThread && m_pCollisionThread->isRunning())
    {
        {
            // The lock must be released before the wait below: the search takes the same mutex in
            // Check, so holding it here would leave both threads waiting for each other.
            QMutexLocker lock(&m_Mutex);
            m_bCancelCollision = true;
        }
        m_pCollisionThread->wait();
    }
    // Whoever stops the pass is about to change the geometry the result points into, so a result
    // not applied yet (even one whose merge is still queued) must not be applied any more.
    m_bCollisionPassPending = false;
    if (m_pCollisionPass)
    {
        std::lock_guard<std::mutex> lock(m_pCollisionPass->m_ResultMutex);
        // With this flag down ApplyCollisionResult returns false, and with the pending flag down
        // as well OnCollisionDone returns without touching anything.
        m_pCollisionPass->m_bResultReady = false;
        m_pCollisionPass->m_mapEntries.clear();
        m_pCollisionPass->m_aObstacles.clear();
    }
}

bool CTreeModel::IsCollisionThreadRunning() const
{
    return m_pCollisionThread && m_pCollisionThread->isRunning();
}

void CTreeModel::StartCollisionThread()
{
    if (!m_pCollisionThread || m_pCollisionThread->isRunning())
        return;
    // Gathering may move vertices back (restore), so it happens here; the thread only reads.
    GatherCollisionEntries();
    {
        QMutexLocker lock(&m_Mutex);
        // An earlier stop leaves the request set, and the new search would then cancel itself and
        // drop its result.
        m_bCancelCollision = false;
    }
    // Set before the thread starts, so that even a pass that finishes at once is found pending by
    // OnCollisionDone.
    m_bCollisionPassPending = true;
    m_pCollisionThread->start(QThread::InheritPriority);
}

// Blocks until the search ends and applies its result on the calling thread. The pending flag
// stays set, so an OnCollisionDone that follows finds no result left but still publishes the
// totals and asks for a redraw.
void CTreeModel::WaitForCollisionThread()
{
    if (m_pCollisionThread)
        m_pCollisionThread->wait();
    ApplyCollisionResult();
}

// Gathers and searches on the calling thread. The geometry keeps its culled members until
// ApplyCollisionResult is called.
void CTreeModel::ComputeCollision()
{
    GatherCollisionEntries();
    SearchCollisions();
}

void CTreeModel::GatherCollisionEntries()
{
    SCollisionPassData& pass = *m_pCollisionPass;
    // Held for the whole gathering, so no other holder of this mutex sees a half-filled pass.
    std::lock_guard<std::mutex> lock(pass.m_ResultMutex);
    pass.m_bResultReady = false;
    m_auRunningCollisionTotals[0] = 0;
    m_auRunningCollisionTotals[1] = 0;

    ZelTimer gatherTimer;
    gatherTimer.Start();
    pass.m_mapEntries.clear();
    pass.m_aObstacles.clear();
    // The settings are copied into the pass, and the search reads these copies: a setting changed
    // while it runs takes effect with the next gathering.
    pass.m_eQuality = m_eCollisionQuality;
    pass.m_bShadePruning = m_bShadePruning;
    pass.m_pShade = nullptr;
    if (m_bShadePruning)
    {
        ComputeAmbientOcclusion(5);
        // Taken after the computation above, so the pass points at the shade data as that call
        // left it.
        pass.m_pShade = m_pAmbientOcclusion.get();
    }
    pass.m_bSphericalTests = m_bSphericalTests;
    pass.m_fClusterPlaneScale = m_fClusterPlaneScale;
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator != nullptr)
            pGenerator->ForwardCollision(pass.m_mapEntries, true);
    }
    // Obstacles are built only for qualities above 1, the same condition under which the search
    // looks at them.
    if (m_eCollisionQuality > 1 && m_pStartNode != nullptr)
    {
        ZelTimer obstacleTimer;
        obstacleTimer.Start();
        pass.m_aObstacles.reserve(100000);
        m_pStartNode->BuildTriangleChunks(pass.m_aObstacles);
        obstacleTimer.Stop();
        m_afCollisionTimings[2] = obstacleTimer.GetElapsedMs();
    }
    gatherTimer.Stop();
    pass.m_fGatherMs = gatherTimer.GetElapsedMs();
}

// Marks members in up to four stages: shade pruning, hits within a cluster, hits across clusters,
// and circles in the XY plane. Quality 0 stops after the shade stage. Quality 1 tests members
// against each other, 2 adds obstacles, 3 also changes who loses across clusters, and higher
// values leave out the mesh test across clusters. A member marked in one stage is passed over in
// the later ones. No vertex is changed here.
void CTreeModel::SearchCollisions()
{
    SCollisionPassData& pass = *m_pCollisionPass;
    CCollisionCancel cancel(m_Mutex, m_bCancelCollision);
    ZelTimer passTimer;
    passTimer.Start();

    const bool bSpherical = pass.m_bSphericalTests;
    const std::int32_t eQuality = pass.m_eQuality;
    const float fPlaneScale = pass.m_fClusterPlaneScale;

    // The parallel loops need an index, which the map does not offer. The pointers stay good
    // because no cluster is added to or removed from the map during the search.
    std::vector<SLeafCluster*> apEntries;
    for (auto& [key, cluster] : pass.m_mapEntries)
    {
        if (cancel.IsCancelled())
            break;
        apEntries.push_back(&cluster);
    }

    if (pass.m_bShadePruning)
    {
        for (SLeafCluster* pEntry : apEntries)
        {
            // Both lists go through the shade test, but the collision stages below work on the
            // first list only.
            for (std::vector<SCollisionMember>* paList : {&pEntry->m_aFirstEntries, &pEntry->m_aSecondEntries})
            {
                for (SCollisionMember& member : *paList)
                {
                    const float fSample = SampleCollisionShade(pass, CollisionBoxCentre(member));
                    const float fThreshold = member.m_fShadeThreshold;
                    // The threshold's sign picks the direction. At 0.4 a sample of 0.3 is removed
                    // as too dark. At -0.4 a sample of 0.6 is removed as too bright, since -0.4 >
                    // -0.6, while 0.3 stays.
                    if (fThreshold >= 0.0f ? fThreshold > fSample : fThreshold > -fSample)
                        member.m_uRemoved = 1;
                }
            }
        }
    }

    ZelTimer phaseTimer;
    if (eQuality > 0 && !cancel.Check())
    {
        const int nEntries = int(apEntries.size());
        // Each iteration writes only its own cluster.
#pragma omp parallel for schedule(dynamic)
        for (int i = 0; i < nEntries; ++i)
        {
            // An OpenMP loop cannot be left with break, so after a cancel the remaining iterations
            // just pass through.
            if (cancel.IsCancelled())
                continue;
            SLeafCluster& entry = *apEntries[size_t(i)];
            for (const SCollisionMember& member : entry.m_aFirstEntries)
            {
                if (!member.HasValidBox())
                    continue;
                // Both corners of each valid box go in, so the cluster's bounds enclose them all.
                // The obstacle filter below and the test between clusters rely on these bounds.
                entry.m_cBounds.AddPoint(SVector3(member.m_afMin[0], member.m_afMin[1], member.m_afMin[2]));
                entry.m_cBounds.AddPoint(SVector3(member.m_afMax[0], member.m_afMax[1], member.m_afMax[2]));
            }
            // Heavier members come first, and among equal weights the higher anchor. The loop
            // within the cluster therefore starts with the strongest members, and the lighter ones
            // they remove need no search of their own.
            std::sort(entry.m_aFirstEntries.begin(), entry.m_aFirstEntries.end(),
                      [](const SCollisionMember& a, const SCollisionMember& b) {
                if (a.m_fWeight != b.m_fWeight)
                    return a.m_fWeight > b.m_fWeight;
                return CollisionAnchorHeight(a) > CollisionAnchorHeight(b);
            });
            if (eQuality > 1)
            {
                const float afMin[3] = {entry.m_cBounds.m_vecMin.x, entry.m_cBounds.m_vecMin.y,
                                        entry.m_cBounds.m_vecMin.z};
                const float afMax[3] = {entry.m_cBounds.m_vecMax.x, entry.m_cBounds.m_vecMax.y,
                                        entry.m_cBounds.m_vecMax.z};
                // Keeps a short list of the obstacles whose boxes meet the cluster's, so the next
                // loop need not try every obstacle for every member.
                for (const STriangleChunk& obstacle : pass.m_aObstacles)
                {
                    if (CollisionBoxesOverlap(afMin, afMax, obstacle.m_afMin, obstacle.m_afMax))
                        entry.AddOverlap(obstacle);
                }
            }
            cancel.Check();
        }

        phaseTimer.Start();
#pragma omp parallel for schedule(dynamic)
        for (int i = 0; i < nEntries; ++i)
        {
            if (cancel.IsCancelled())
                continue;
            // Each iteration marks members of its own cluster only, so the clusters can run in
            // parallel without locks.
            std::vector<SCollisionMember>& aMembers = apEntries[size_t(i)]->m_aFirstEntries;
            const std::vector<STriangleChunk>& aObstacles = apEntries[size_t(i)]->m_aOverlaps;
            for (size_t p = 0; p < aMembers.size() && !cancel.IsCancelled(); ++p)
            {
                SCollisionMember& memberP = aMembers[p];
                if (eQuality > 1 && memberP.m_uSecondTotal == 0 && memberP.m_uProtected == 0 &&
                    memberP.m_uRemoved == 0)
                {
                    for (const STriangleChunk& obstacle : aObstacles)
                    {
                        // With the skip flag set, a member may pass through geometry owned by its
                        // own parent.
                        if (memberP.m_uSkipParent != 0 && obstacle.m_pOwner != nullptr &&
                            obstacle.m_pOwner == memberP.m_pParent)
                            continue;
                        // Members that use the sphere test are not tested against obstacles.
                        if (memberP.m_uSphereTest != 0 ||
                            !CollisionBoxesOverlap(memberP.m_afMin, memberP.m_afMax, obstacle.m_afMin, obstacle.m_afMax))
                            continue;
                        // The indices are unsigned: a first index of 6 and an end of 4 would wrap
                        // to a huge count, so such a range counts as empty.
                        const std::uint32_t uiCount =
                            obstacle.m_uiEndIndex > obstacle.m_uiFirstIndex ? obstacle.m_uiEndIndex - obstacle.m_uiFirstIndex : 0;
                        if (EdgeIntersectsTriangles(memberP, obstacle.m_pVertices, obstacle.m_puiIndices,
                                                    obstacle.m_uiFirstIndex, uiCount, obstacle.m_uQuads != 0, true))
                        {
                            // The obstacle stays whatever the member's weight is, and one hit
                            // settles the matter.
                            memberP.m_uRemoved = 1;
                            break;
                        }
                    }
                }
                // Starts at 0 and not at p + 1, because the edge test and the sphere scale depend
                // on which member comes first. It ends as soon as memberP itself is removed.
                for (size_t q = 0; q < aMembers.size() && memberP.m_uRemoved == 0; ++q)
                {
                    SCollisionMember& memberQ = aMembers[q];
                    // A member already removed cannot remove others. The sibling rule looks at
                    // memberP's flag only, so it can hold for a pair in one order and not in the
                    // other.
                    if (q == p || memberQ.m_uRemoved != 0 || SkipCollisionPair(memberP, memberQ) ||
                        (memberP.m_uSkipSiblings != 0 && memberQ.m_pParent == memberP.m_pParent) ||
                        !CollisionMembersOverlap(memberP, memberQ))
                        continue;
                    if (CollideRecords(memberP, memberQ, bSpherical))
                    {
                        // If just one of the two is protected, the other loses. Otherwise the
                        // smaller weight loses, and on a tie it is memberP: 0.7 against 0.5
                        // removes memberQ, 0.5 against 0.5 removes memberP.
                        if ((memberP.m_uProtected != 0) != (memberQ.m_uProtected != 0))
                            (memberP.m_uProtected != 0 ? memberQ : memberP).m_uRemoved = 1;
                        else
                            (memberP.m_fWeight <= memberQ.m_fWeight ? memberP : memberQ).m_uRemoved = 1;
                    }
                }
                cancel.Check();
            }
        }
        phaseTimer.Stop();

        // The same test by which ApplyCollisionResult picks the members to remove.
        const auto isOpen = [](const SCollisionMember& member) { return !member.IsMarked(); };
        if ((eQuality == 1 || eQuality == 2 || eQuality == 3) && !cancel.IsCancelled())
        {
            // Across clusters: quality 1 and 2 mark both members of a hit, quality 3 only the loser.
            const bool bBoth = eQuality != 3;
            // Runs on one thread: a hit can mark members of two clusters, and earlier marks decide
            // which pairs are still tested.
            for (size_t e = 0; e < apEntries.size() && !cancel.IsCancelled(); ++e)
            {
                for (size_t f = 0; f < apEntries.size() && !cancel.IsCancelled(); ++f)
                {
                    if (e == f || !CollisionClustersOverlap(*apEntries[e], *apEntries[f]))
                        continue;
                    for (SCollisionMember& memberO : apEntries[e]->m_aFirstEntries)
                    {
                        if (!isOpen(memberO))
                            continue;
                        for (SCollisionMember& memberP : apEntries[f]->m_aFirstEntries)
                        {
                            // Once memberO has been marked by an earlier partner, the rest of this
                            // cluster need not be tried for it.
                            if (memberO.m_uRemovedAcross != 0)
                                break;
                            if (!isOpen(memberP) || SkipCollisionPair(memberO, memberP) ||
                                !CollisionMembersOverlap(memberO, memberP) ||
                                !CollideRecords(memberO, memberP, bSpherical))
                                continue;
                            if (bBoth)
                            {
                                // A protected member is never marked, so if one of the two is
                                // protected only the other goes. Pairs with both protected were
                                // skipped above.
                                if (memberO.m_uProtected == 0)
                                    memberO.m_uRemovedAcross = 1;
                                if (memberP.m_uProtected == 0)
                                    memberP.m_uRemovedAcross = 1;
                            }
                            else
                            {
                                // On equal weights memberO loses, the one from the outer loop.
                                CollisionLoser(memberO, memberP, true).m_uRemovedAcross = 1;
                            }
                        }
                        // Asked once per outer member, since Check takes a lock while no cancel
                        // has been seen.
                        if (cancel.Check())
                            break;
                    }
                }
            }
        }

        // This stage compares circles seen along z, so members far apart in height can still meet.
        // It also covers pairs within one cluster, which is why a member is kept from meeting
        // itself by address.
        if (fPlaneScale > 0.0f && !cancel.IsCancelled())
        {
            const auto planeCircle = [](const SCollisionMember& member, float& fX, float& fY, float& fRadius) {
                const SVector3 vecCentre = CollisionBoxCentre(member);
                fX = vecCentre.x;
                fY = vecCentre.y;
                // The radius runs from the centre to the box's far corner: a box from (0, 0) to
                // (6, 8) has its centre at (3, 4) and a radius of 5.
                fRadius = std::hypot(member.m_afMax[0] - fX, member.m_afMax[1] - fY);
            };
            for (size_t e = 0; e < apEntries.size() && !cancel.IsCancelled(); ++e)
            {
                for (size_t f = 0; f < apEntries.size() && !cancel.IsCancelled(); ++f)
                {
                    for (SCollisionMember& memberO : apEntries[e]->m_aFirstEntries)
                    {
                        for (SCollisionMember& memberP : apEntries[f]->m_aFirstEntries)
                        {
                            if (&memberO == &memberP || !isOpen(memberO) || !isOpen(memberP) ||
                                SkipCollisionPair(memberO, memberP))
                                continue;
                            float fXO = 0.0f;
                            float fYO = 0.0f;
                            float fRO = 0.0f;
                            float fXP = 0.0f;
                            float fYP = 0.0f;
                            float fRP = 0.0f;
                            planeCircle(memberO, fXO, fYO, fRO);
                            planeCircle(memberP, fXP, fYP, fRP);
                            // Only memberP's radius is scaled. With a scale of 0.5, fRO = 5 and
                            // fRP = 4 the limit is 7; with the roles swapped it is 6.5. A distance
                            // of 6.8 is thus a hit in one order only, and the loops visit both.
                            if (!(std::hypot(fXO - fXP, fYO - fYP) < fRP * fPlaneScale + fRO))
                                continue;
                            SCollisionMember* pLoser = nullptr;
                            // Protection decides first, then the smaller weight, then the lower
                            // box centre. If the heights are equal too, memberO loses.
                            if ((memberO.m_uProtected != 0) != (memberP.m_uProtected != 0))
                                pLoser = memberO.m_uProtected != 0 ? &memberP : &memberO;
                            else if (memberO.m_fWeight != memberP.m_fWeight)
                                pLoser = memberO.m_fWeight < memberP.m_fWeight ? &memberO : &memberP;
                            else
                                pLoser = CollisionBoxCentre(memberP).z < CollisionBoxCentre(memberO).z ? &memberP
                                                                                                      : &memberO;
                            pLoser->m_uRemovedAcross = 1;
                        }
                        if (cancel.Check())
                            break;
                    }
                }
            }
        }
    }
    passTimer.Stop();

    // Published last: everything above happens before the owner's thread takes the result.
    std::lock_guard<std::mutex> lock(pass.m_ResultMutex);
    pass.m_fWithinClusterMs = phaseTimer.GetElapsedMs();
    pass.m_fPassMs = passTimer.GetElapsedMs();
    // A cancelled search is dropped: the compute that cancelled it rebuilds the geometry anyway.
    pass.m_bResultReady = !cancel.Check();
}

// Removes the marked members and returns true, or returns false when no finished result is
// waiting.
bool CTreeModel::ApplyCollisionResult()
{
    SCollisionPassData& pass = *m_pCollisionPass;
    // Taken out under the lock, applied outside it: the nodes told below may call back.
    SLeafClusterMap mapEntries;
    {
        std::lock_guard<std::mutex> lock(pass.m_ResultMutex);
        if (!pass.m_bResultReady)
            return false;
        // Lowered at once, so a result is applied only once even if a direct call and a queued one
        // both arrive.
        pass.m_bResultReady = false;
        m_afCollisionTimings[0] = pass.m_fPassMs;
        m_afCollisionTimings[1] = pass.m_fWithinClusterMs;
        // The swap leaves the pass with an empty map and hands over the clusters without copying
        // them.
        mapEntries.swap(pass.m_mapEntries);
        pass.m_aObstacles.clear();
    }

    for (auto& [key, entry] : mapEntries)
    {
        for (std::vector<SCollisionMember>* paList : {&entry.m_aFirstEntries, &entry.m_aSecondEntries})
        {
            const int nCount = int(paList->size());
            for (int j = 0; j < nCount; ++j)
            {
                SCollisionMember& member = (*paList)[size_t(j)];
                if (!member.IsMarked())
                    continue;
                // Turns indices into polygons: 12 indices are 3 quads or 4 triangles.
                const std::uint32_t uiPolygons = member.m_uiIndexCount / (member.m_uQuads != 0 ? 4u : 3u);
                if (member.m_pNode != nullptr)
                {
                    // A member with a node of its own is removed through that node; one without is
                    // erased in the vertex data below.
                    member.m_pNode->RemoveCollisionMember(nCount, j, false);
                    member.m_pNode->DropCollisionGeometry(uiPolygons);
                }
                else if (member.m_pVertices != nullptr && member.m_puiIndices != nullptr)
                {
                    const std::uint32_t* puiIndices = member.m_puiIndices + member.m_uiFirstIndex;
                    for (std::uint32_t i = 0; i < member.m_uiIndexCount; ++i)
                    {
                        SMeshVertex& vertex = member.m_pVertices[puiIndices[i]];
                        // Moving every vertex to the same point leaves the polygons without area,
                        // so they vanish although the index data and its counts stay as they are.
                        vertex.m_vecPosition = SVector3();
                        vertex.m_vecNormal = SVector3();
                        vertex.m_afTexCoords[2] = 0.0f;
                        vertex.m_afTexCoords[3] = 0.0f;
                        vertex.m_afLodData[0] = vertex.m_afLodData[1] = vertex.m_afLodData[2] = 0.0f;
                        vertex.m_afAnchor[3] = 0.0f;
                        vertex.m_sAttributes.Clear();
                    }
                }
                // Slot 1 counts the members flagged for the second total, slot 0 all others.
                m_auRunningCollisionTotals[member.m_uSecondTotal != 0 ? 1 : 0] += uiPolygons;
                // The parent is told in addition to the member's own node, for members of the
                // second total and those that ask for it.
                if ((member.m_uSecondTotal != 0 || member.m_uNotifyParent != 0) && member.m_pParent != nullptr)
                    member.m_pParent->DropCollisionGeometry(uiPolygons);
            }
        }
    }
    return true;
}

void CTreeModel::OnCollisionDone()
{
    // The geometry changes here, on the thread that draws it and computes it.
    const bool bApplied = ApplyCollisionResult();
    // The queued merge of a pass that was stopped arrives after the compute that stopped it: it must
    // not clear that compute's request for a new pass.
    if (!bApplied && !m_bCollisionPassPending)
        return;
    m_bCollisionPassPending = false;

    // The pass that was due has now been dealt with, so only a later change should ask for
    // another.
    m_bCollisionDue = false;
    m_bGeometryChanged = true;
    if (m_sTimelineData.m_bGrowth)
        m_bNeedsCompute = true;
    // The published totals keep the previous pass's values until here, while gathering resets the
    // running ones and applying fills them.
    m_auPublishedCollisionTotals[0] = m_auRunningCollisionTotals[0];
    m_auPublishedCollisionTotals[1] = m_auRunningCollisionTotals[1];
    int nRows = 0;
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator == nullptr)
            continue;
        pGenerator->ClearNodeStateBit();
        // Culled batched leaves were zeroed in the batch's meshes; the drawing thread refills
        // the render buffers from them before it next draws.
        if (bApplied && pGenerator->GetBatchNode() != nullptr)
            pGenerator->MarkBatchBuffersDirty();
        // The other removed leaves were zeroed in their nodes' skins, which the render rows copied
        // before the pass: no compute follows to refill them, so the next draw fills them again.
        if (bApplied && pGenerator->GetBatchNode() == nullptr && !pGenerator->GetRenderRows().empty())
        {
            nRows = std::max(nRows, int(pGenerator->GetRenderRows().size()));
            pGenerator->DeferRenderRows();
        }
    }
    // Takes the maximum so that a larger number of rows still pending from before is not cut down.
    m_nPendingRenderRows = std::max(m_nPendingRenderRows, nRows);
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    m_bLodsDirty = true;
    RequestAppRedraw();
}

// The critical section is needed because push_back may move the whole array while another worker
// appends. The order of the records depends on thread timing.
void CTreeModel::AddCollisionRecord(const SCollisionRecord& record)
{
    // Branches of one generator add records from their compute workers.
#pragma omp critical(TreeModelCollisionRecords)
    m_aCollisionRecords.push_back(record);
}
