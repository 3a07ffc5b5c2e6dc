#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct RTCGeometryTy;
struct RTCSceneTy;
struct SMeshVertex;
struct SMeshVertexExtra;
struct SRayHit;
struct SSkinMesh;
struct SVector3;

// Ray, closest-point and radius queries against one triangle mesh (a geometry part of a node or a
// mesh asset's level of detail), through a scene on the program's one ray-tracing device.
//
// Ownership: the scene shares the source's vertex, extra and index arrays without copying them,
// and the point-query callbacks read the source record itself. The SSkinMesh and its arrays must
// therefore stay where they are, unchanged, until Release (or destruction); after a change,
// Release and Build again. A copy of a caster starts empty, since the original's scene belongs to
// the original's arrays.
//
// Build and Release share one process-wide critical section, so the workers of a parallel loop may
// build or release casters, the same one included. Queries take no lock: any number of threads may
// query a built caster at once, but none may build or release it meanwhile.
class CRayCast
{
public:
    // Which point-query callback the geometry carries; any other kind carries none.
    static constexpr int knClosestPoint = 1;
    static constexpr int knCollectInRadius = 2;

    CRayCast();
    CRayCast(const CRayCast& cOther);
    CRayCast& operator=(const CRayCast& cOther);
    virtual ~CRayCast();

    // Builds the scene once. While a scene exists a build of the same kind does nothing, even
    // for another source: release first to rebuild. Another kind releases and builds anew. A
    // source without triangles leaves the caster created but not committed. Without a device the
    // caster stays empty.
    void Build(const SSkinMesh* pSource, int nKind);
    // Nothing when nothing is built.
    void Release();

    bool IsCreated() const;
    // The mesh the scene was built from; null before a build.
    const SSkinMesh* GetSource() const { return IsCreated() ? m_pSource : nullptr; }
    // Created with a mesh attached: ray queries work only then.
    bool IsCommitted() const;

    // The first hit within fFar (in units of the direction, which need not be unit length).
    bool Intersect(const SVector3& vOrigin, const SVector3& vDirection, SRayHit& sHit, float fFar) const;
    // As Intersect; also writes the hit point and the interpolated normal, binormal, tangent and
    // texture coordinates into sVertex, and the interpolated pair of extra words 7 and 8 into
    // *pExtra when given. Nothing is normalised; other fields keep what the caller put there.
    bool IntersectInterpolated(const SVector3& vOrigin, const SVector3& vDirection, SRayHit& sHit,
                               SMeshVertex& sVertex, SMeshVertexExtra* pExtra, float fFar) const;
    // The mesh point nearest to vPoint within fRadius and 3 x its triangle's number. Answers only
    // on a caster built with knClosestPoint.
    bool ClosestPoint(const SVector3& vPoint, SVector3& vClosest, int& nFirstIndex, float fRadius) const;
    // Appends 3 x the number of every triangle nearer than fRadius to aList, in the ray tracer's
    // order, without clearing it. True whenever the caster is created, found or not; false on a
    // caster built with knClosestPoint, whose callback cannot collect.
    bool CollectInRadius(const SVector3& vCentre, float fRadius, std::vector<std::uint32_t>& aList) const;

private:
    static constexpr std::uint8_t kuiCreated = 0x01;
    static constexpr std::uint8_t kuiCommitted = 0x02;

    // Runs inside the critical section with a new scene and geometry.
    void SetGeometryBuffers(const SSkinMesh* pSource, int nKind);
    // Created and committed, seen after the build that set them.
    bool IsReady() const;

    RTCSceneTy* m_pScene = nullptr;
    // Held only while a build is in progress; the committed scene keeps the geometry alive.
    RTCGeometryTy* m_pGeometry = nullptr;
    const SSkinMesh* m_pSource = nullptr;
    // Read before the critical section by Build, hence atomic like the flags.
    std::atomic<std::int32_t> m_nKind{0};
    std::atomic<std::uint8_t> m_uiFlags{0};
};
