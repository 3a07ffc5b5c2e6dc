#pragma once

#include "nodes/STriangleChunk.h"
#include "nodes/SLeafCluster.h"

#include <cstdint>
#include <mutex>
#include <vector>

// What one collision pass works on: the clusters and obstacles gathered on the model's thread, the
// marks the search leaves in them, and the hand-over of that result back to the model's thread.
class IAmbientOcclusion;

struct SCollisionPassData
{
    SLeafClusterMap m_mapEntries;
    // The model's settings as the pass was gathered, so that the search never reads the model.
    std::int32_t m_eQuality = 0;
    bool m_bShadePruning = false;
    bool m_bSphericalTests = false;
    float m_fClusterPlaneScale = 0.0f;
    // Shade pruning samples the model's whole-sphere occlusion volume, which is not rendered again
    // while the search runs; null samples 1 everywhere.
    const IAmbientOcclusion* m_pShade = nullptr;
    std::vector<STriangleChunk> m_aObstacles;
    // Guards the hand-over: the search publishes under it when it ends, the model's thread takes
    // the result (or discards it) under it.
    std::mutex m_ResultMutex;
    bool m_bResultReady = false;
    float m_fPassMs = 0.0f;
    float m_fWithinClusterMs = 0.0f;
    float m_fGatherMs = 0.0f;
};
