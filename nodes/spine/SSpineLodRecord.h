#pragma once

#include "framework/SSpinePoint.h"
#include "nodes/SBoneRecord.h"
#include "nodes/SFlare.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct SCapGeometry;
struct SSkinMesh;

// The geometry of one arm of a spine (main, left or right): its samples, the meshes hung on them
// and its physics bones. Owns every mesh it points to.
struct SSpineArmGeometry
{
    SSpineArmGeometry();
    ~SSpineArmGeometry();
    SSpineArmGeometry(const SSpineArmGeometry&) = delete;
    SSpineArmGeometry& operator=(const SSpineArmGeometry&) = delete;

    std::vector<SSpinePoint> m_vSamples;
    std::vector<SSpinePoint> m_vSecondSamples;
    float m_fArmLength = 0.0f;
    float m_fSkinLength = 0.0f;
    SSpinePoint m_sSpareSample;
    std::unique_ptr<SSkinMesh> m_pSkin;
    std::vector<SFlare> m_vFlares;
    std::unique_ptr<SCapGeometry> m_pCap;
    std::unique_ptr<SSkinMesh> m_pBladeFronds;
    std::unique_ptr<SSkinMesh> m_pMeshFronds;
    std::vector<float> m_afMeshFrondPositions;
    std::int32_t m_nFrondCount = 0;
    std::int32_t m_nFrondStart = -1;
    std::int32_t m_nFrondEnd = -1;
    float m_fFrondStartDistance = 0.0f;
    float m_fFrondLength = 0.0f;
    float m_fFrondLengthCopy = 0.0f;
    std::vector<SBoneRecord> m_vBones;
    // Blade frond layout: guide vertices across, indices of one frond, rings skipped.
    std::int32_t m_nFrondGuideCount = 0;
    std::int32_t m_nFrondIndexCount = 0;
    std::int32_t m_nSkippedFrondRings = 0;
    // Bit kuMappingFlip: the fronds' U runs the other way.
    static constexpr std::uint8_t kuMappingFlip = 0x01;
    std::uint8_t m_uFlags = 0;
};

// The geometry record of a spine node: up to three arms and what the fork and welding share.
struct SSpineLodRecord
{
    static constexpr std::uint8_t kuBranchSkinSuppressed = 0x01;
    static constexpr std::uint8_t kuCapSuppressed = 0x02;
    static constexpr std::uint8_t kuFrondsSuppressed = 0x04;
    static constexpr std::uint8_t kuWelded = 0x08;

    SSpineLodRecord();
    ~SSpineLodRecord();
    SSpineLodRecord(const SSpineLodRecord&) = delete;
    SSpineLodRecord& operator=(const SSpineLodRecord&) = delete;
    SSpineLodRecord(SSpineLodRecord&&) noexcept;
    SSpineLodRecord& operator=(SSpineLodRecord&&) noexcept;

    // Main, left and right arm; the fork arms exist only for a bifurcated node.
    std::array<std::unique_ptr<SSpineArmGeometry>, 3> m_apArms;
    std::int32_t m_nWeldRingCount = 1;
    SVector3 m_vecForkDirection;
    float m_fForkRadius = 0.0f;
    SVector3 m_vecForkCentre;
    SVector3 m_vecWebStart;
    SVector3 m_vecWebEnd;
    float m_fFrondReach = 0.0f;
    std::uint8_t m_uFlags = 0;
    std::map<std::uint32_t, std::vector<std::unique_ptr<SSkinMesh>>> m_mapExtraMeshes;
};
