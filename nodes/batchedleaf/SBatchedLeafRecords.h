#pragma once

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelBezierSpline.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

class CNode;
class CSplineProperty;
struct SLeafBuildSettings;
struct SMeshInfo;

// The records a batched-leaf batch keeps its leaves in: placements in work buckets, and per bucket
// one shared mesh pair per leaf type.

// One leaf as the batch's placement step left it.
struct SLeafPlacement
{
    // Bits of m_uFlags.
    static constexpr std::uint8_t kuSkip = 0x01;        // not built
    static constexpr std::uint8_t kuAlignForced = 0x02; // Align counts as 1
    static constexpr std::uint8_t kuDropped = 0x04;     // fallen off in the season
    static constexpr std::uint8_t kuGone = 0x08;        // fallen and past its time on the ground

    bool Has(std::uint8_t uFlag) const { return (m_uFlags & uFlag) != 0; }
    void Set(std::uint8_t uFlag, bool bSet)
    {
        m_uFlags = bSet ? std::uint8_t(m_uFlags | uFlag) : std::uint8_t(m_uFlags & ~uFlag);
    }

    float m_fPositionAlong = 0.0f;
    float m_fCurvePosition = 0.0f;
    float m_fTurn = 0.0f; // fraction of a turn
    float m_fScale = 1.0f;
    CNode* m_pParent = nullptr; // not owned
    float m_fSink = 0.0f;
    std::int32_t m_nLeafType = 0;
    std::int32_t m_nFacing = 0; // 0, 1 or 2
    float m_fSeasonTime = 0.0f;
    std::int32_t m_nSeedBase = 0;
    std::int32_t m_nAnchorIndex = -1;
    std::uint8_t m_uFlags = 0;
};

// A mesh with the render buffer it is drawn from.
struct SBatchedLeafMesh
{
    SSkinMesh m_mesh;
    std::unique_ptr<CTreeBuffer> m_pBuffer;

    bool HasGeometry() const { return m_mesh.m_uiNumVertices > 0 && m_mesh.m_uiNumIndices > 0; }
};

// The leaves of one leaf type in one bucket.
struct SLeafTypeBatch
{
    SLeafTypeBatch() = default;
    SLeafTypeBatch(const SLeafTypeBatch&) = delete;
    SLeafTypeBatch& operator=(const SLeafTypeBatch&) = delete;
    SLeafTypeBatch(SLeafTypeBatch&&) noexcept = default;
    SLeafTypeBatch& operator=(SLeafTypeBatch&&) noexcept = default;

    SBatchedLeafMesh m_main;
    SBatchedLeafMesh m_back;
    std::int32_t m_nLeafCount = 0;
    std::int32_t m_nPlacedCount = 0;
    std::int32_t m_nFailedCount = 0;
    SVector3 m_vecSensitivityPoint;
    SVector3 m_vecPuffinessPoint;
    SBox m_bounds;
    // Ordinals within the bucket of the leaves the last build placed, in vertex order.
    std::vector<std::uint32_t> m_auPlacedOrdinals;
};

// One work bucket: the placements of the parent nodes given to it, and its type batches in
// leaf-type order.
struct SLeafBucket
{
    SLeafBucket() = default;
    SLeafBucket(const SLeafBucket&) = delete;
    SLeafBucket& operator=(const SLeafBucket&) = delete;
    SLeafBucket(SLeafBucket&&) = default;
    SLeafBucket& operator=(SLeafBucket&&) = default;

    // Appended at the end only; records stay where they are.
    std::deque<SLeafPlacement> m_aPlacements;
    std::vector<SLeafTypeBatch> m_aTypeBatches;
};

// A material and mesh pair that leaves are built from.
struct SLeafType
{
    std::int32_t m_nMaterial = -1;
    std::int32_t m_nMesh = -3; // -3: the built-in leaf mesh
    CSplineProperty* m_pWeight = nullptr; // the type row's weight; not owned
    std::int32_t m_nBackMaterial = -1;
    std::int32_t m_nLodVertexCount = 0;
    std::int32_t m_anReserved[2] = {0, 0};
    float m_fBackSpacing = 0.0f;
    ZelBezierSpline m_constantCurve;
    ZelBezierSpline m_seasonCurve;
    float m_fMemberWeight = 1.0f;
};

// One built leaf as an export sees it.
struct SLeafInstance
{
    const SLeafPlacement* m_pPlacement = nullptr;
    SLeafTypeBatch* m_pTypeBatch = nullptr;
    const SLeafType* m_pLeafType = nullptr;
    SVector3 m_vecPosition;
    SMatrix3x3 m_matFrame; // rows are the axes
    float m_fSize = 0.0f;
    std::int32_t m_nFirstVertex = 0;
    std::int32_t m_nVertexCount = 0;
    std::int32_t m_nFirstIndex = 0;
    std::int32_t m_nIndexCount = 0;
    std::int32_t m_nFirstQuadIndex = 0;
    std::int32_t m_nQuadIndexCount = 0;
    std::int32_t m_nLod = 0;
    std::int32_t m_nMesh = -3;
    std::int32_t m_nMeshLod = 0;
};
// Copied into raw storage with memcpy.
static_assert(std::is_trivially_copyable_v<SLeafInstance> && std::is_trivially_destructible_v<SLeafInstance>);

// The instances of the batch's last build with the settings it read and the model compute it ran
// in. A copy starts empty: its instances would name the original's placements and meshes.
struct SBuiltLeafInstances
{
    SBuiltLeafInstances() = default;
    SBuiltLeafInstances(const SBuiltLeafInstances& /*other*/) {}
    SBuiltLeafInstances& operator=(const SBuiltLeafInstances& other)
    {
        if (this != &other)
            Clear();
        return *this;
    }
    void Clear()
    {
        m_pInstances.reset();
        m_nInstances = 0;
        m_pSettings.reset();
        m_uComputeCount = 0;
    }
    std::span<const SLeafInstance> Instances() const { return {m_pInstances.get(), m_nInstances}; }

    struct SFreeInstances
    {
        void operator()(SLeafInstance* pInstances) const { ::operator delete(static_cast<void*>(pInstances)); }
    };
    // Raw storage that the buckets' lists are copied into side by side, each on its own thread:
    // a vector would construct (and first touch) every instance on one thread.
    std::unique_ptr<SLeafInstance, SFreeInstances> m_pInstances;
    std::size_t m_nInstances = 0;
    std::shared_ptr<const SLeafBuildSettings> m_pSettings;
    std::uint32_t m_uComputeCount = 0;
};

// What a build reads of one leaf type in one bucket before the bucket's leaves are built.
struct SLeafTypeBuild
{
    const SMeshInfo* m_pMesh = nullptr;
    int m_nLod = 0;
    bool m_bBuiltIn = false;
    float m_fAspect = 1.0f;
    // A leaf's vertices; 0 when the type builds nothing in the bucket.
    std::uint32_t m_uiVertices = 0;
    // The main mesh's places from here on are filled by the ranges that build them.
    std::uint32_t m_uiFirstUnfilled = 0;
    // An export build's zero-normal marks of the last build, with the leaves they belonged to.
    std::vector<std::uint32_t> m_auPreviousPlaced;
    std::vector<std::uint32_t> m_auPreviousMarked;
    std::uint32_t m_uiPreviousVertices = 0;
};

// One leaf type's leaves of a range of a bucket's placements, as one thread built them. Their
// vertices and instances start where they would if every leaf before the range were built; the
// gaps that leaves not built leave are closed once all ranges are built.
struct SLeafRangeTypeBuild
{
    // Leaves the range would build if every one were.
    std::uint32_t m_uiLeaves = 0;
    std::uint32_t m_uiFirstVertex = 0;
    std::size_t m_uFirstInstance = 0;
    // One per placed leaf, in vertex order.
    SLeafInstance* m_pInstances = nullptr;
    std::int32_t m_nPlacedCount = 0;
    std::int32_t m_nFailedCount = 0;
    std::vector<std::uint32_t> m_auPlacedOrdinals;
    std::vector<bool> m_abFlipBits;
    SBox m_bounds;
    // The last anchor points a leaf of the range took, for the batch's own drawing.
    SVector3 m_vecSensitivityPoint;
    SVector3 m_vecPuffinessPoint;
    bool m_bSensitivityPoint = false;
    bool m_bPuffinessPoint = false;
};

// Consecutive placements of one bucket whose parents no other range shares, built on one thread.
struct SLeafRange
{
    std::size_t m_uBucket = 0;
    std::size_t m_uFirst = 0;
    std::size_t m_uEnd = 0;
    float m_fLargest = 0.0f;
    std::vector<SLeafRangeTypeBuild> m_aTypes;
};
