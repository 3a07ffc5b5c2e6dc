#pragma once

#include "framework/SSpinePoint.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SBoneRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

// The geometry of a branch at one level of detail: the level's sampled spine, its skin, its bones,
// the band that welds it to the parent, and the spines of a split skin. Level 0 lives in the node;
// the other levels in an array the node frees when the levels change.
struct SBranchLodGeometry
{
    // Bits of m_uiFlags.
    static constexpr std::uint8_t kuNoSkin = 0x01;           // hidden, or the level's geometry failed
    static constexpr std::uint8_t kuFeatureVertices = 0x04;  // the skin was re-meshed around feature vertices

    std::vector<SSpinePoint> m_vSpinePoints;
    float m_fSampledLength = 0.0f;
    SSkinMesh m_sMainSkin;
    std::vector<SBoneRecord> m_vBones;
    SSkinMesh m_sWeldSkin;
    // One spine per skin part; null while the skin is not split.
    std::unique_ptr<std::vector<std::vector<SSpinePoint>>> m_pSplitSpines;
    // The spine reversed for children of root-like parents; null until built.
    std::unique_ptr<std::vector<SSpinePoint>> m_pReversedSpine;
    std::uint8_t m_uiFlags = 0;

    bool HasNoSkin() const { return (m_uiFlags & kuNoSkin) != 0; }
};

// The same record as the skin-spine sampling and its callers name it.
using SBranchLodRecord = SBranchLodGeometry;
