#pragma once

#include "framework/SVector3.h"
#include "geometry/wind/SWindFrames.h"
#include "geometry/wind/WindMaths.h"

#include <cstdint>

// Evaluation records of the per-vertex wind models: everything one vertex needs for one frame.
// Each model reads only its record and writes the moved position (and, for VFX, the frame) back.

struct SVfxWindVertex
{
    SVector3 m_vecPosition;
    float m_fGeometryType = 0.0f;
    SVector3 m_vecAnchor;
    SVector3 m_vecNormal;
    SVector3 m_vecBinormal;
    SVector3 m_vecTangent;
    float m_vecTexCoord[2] = {};
    // Slot 14 holds 1 for the second leaf group.
    float m_afWind[16] = {};
    float m_afSceneFrame[12] = {};
    std::uint8_t m_bValueNoise = 0;
    float m_fPlacementWeight = 0.0f;
    SWindVfxFrame m_sFrame;
    // The whole tree's sway noise and tilt read only the frame, so they are the same for every
    // vertex of it: VfxPrepareFrame computes them once for a record that serves each vertex.
    float m_afSharedNoise[2] = {};
    // The wind's angle from the vertical and the root of its distance from it.
    float m_afSharedTilt[2] = {};
    std::uint8_t m_bSharedNoise = 0;
};

struct SLegacyWindLevel
{
    float m_fWeight = 0.0f;
    SVector3 m_vecDirection;
    float m_fCode = 0.0f;
    float m_fPhaseOffset = 0.0f;
};

inline constexpr int knLegacyWindOptions = 27;

// Option indices of the Legacy block, in its order.
enum ELegacyWindOption : int
{
    LEGACY_GLOBAL_WIND = 0,
    LEGACY_GLOBAL_PRESERVE_SHAPE = 1,
    // Branch level n (0 or 1) adds 6·n to these.
    LEGACY_BRANCH_SIMPLE = 2,
    LEGACY_BRANCH_DIRECTIONAL = 3,
    LEGACY_BRANCH_DIRECTIONAL_FROND = 4,
    LEGACY_BRANCH_TURBULENCE = 5,
    LEGACY_BRANCH_WHIP = 6,
    LEGACY_BRANCH_OSC_COMPLEX = 7,
    // Leaf group g (0 or 1) adds 5·g to these.
    LEGACY_LEAF_RIPPLE_VERTEX_NORMAL = 14,
    LEGACY_LEAF_RIPPLE_COMPUTED = 15,
    LEGACY_LEAF_TUMBLE = 16,
    LEGACY_LEAF_TWITCH = 17,
    LEGACY_LEAF_OCCLUSION = 18,
    LEGACY_FROND_RIPPLE_ONE_SIDED = 24,
    LEGACY_FROND_RIPPLE_TWO_SIDED = 25,
    LEGACY_FROND_RIPPLE_ADJUST_LIGHTING = 26,
};

struct SLegacyWindVertex
{
    SVector3 m_vecPosition;
    SVector3 m_vecNormal;
    SVector3 m_vecTangent;
    float m_vecTexCoord[2] = {};
    SVector3 m_vecAnchor;
    float m_fGeometryType = 0.0f;
    float m_fLeafGroup2 = 0.0f;
    SLegacyWindLevel m_asLevel[2];
    SVector3 m_vecFrondDirection;
    float m_fFrondWeight = 0.0f;
    float m_fFrondCoordinate = 0.0f;
    float m_fLeafWeight = 0.0f;
    SVector3 m_vecLeafAxis;
    SVector3 m_vecLeafRippleDirection;
    float m_afSceneFrame[12] = {};
    int m_anOptions[knLegacyWindOptions] = {};
    SWindLegacyFrame m_sFrame;
};

struct SGamesWindVertex
{
    SVector3 m_vecPosition;
    SVector3 m_vecNormal;
    SVector3 m_vecBinormal;
    SVector3 m_vecTangent;
    float m_fRippleWeight = 0.0f;
    SVector3 m_vecDirection1;
    float m_fWeight1 = 0.0f;
    SVector3 m_vecNoisePoint1;
    SVector3 m_vecDirection2;
    float m_fWeight2 = 0.0f;
    SVector3 m_vecNoisePoint2;
    float m_afSceneFrame[12] = {};
    std::uint8_t m_bShared = 1;
    std::uint8_t m_bLevel1 = 1;
    std::uint8_t m_bLevel2 = 1;
    std::uint8_t m_bRipple = 1;
    std::uint8_t m_bShimmer = 1;
    float m_fPlacementWeight = 1.0f;
    SWindGamesFrame m_sFrame;
};

struct SLumberyardWindVertex
{
    SVector3 m_vecPosition;
    SVector3 m_vecNormal;
    SVector3 m_vecTangent;
    SVector3 m_vecBinormal;
    float m_vecTexCoord[2] = {};
    // Red, green and blue, each 0 to 1.
    SVector3 m_vecColor;
    float m_afSceneFrame[12] = {};
    SWindLumberyardFrame m_sFrame;
};

// What the Games model keeps from one vertex to the next of one frame: the lattice cells it read,
// and per branch level the bend of the last segment, which reads only the segment's direction,
// weight and noise point and so is the same for the vertices of one segment.
struct SGamesWindMemo
{
    struct SLevel
    {
        float m_afKey[7] = {};
        SVector3 m_vecOffset;
        bool m_bValid = false;
    };
    SGamesLatticeCache m_sLattice;
    SLevel m_asLevel[2];
};

// What the Legacy model keeps from one vertex to the next of one frame: the tree's sway distance,
// and the waves of the last branch of each level and of the last leaf.
struct SLegacyWindMemo
{
    struct SLevel
    {
        float m_fWeight = 0.0f;
        float m_fPhaseOffset = 0.0f;
        float m_fValue = 0.0f;
        float m_afWave[4] = {};
        bool m_bValid = false;
    };
    struct SLeaf
    {
        float m_fPhase = 0.0f;
        int m_nGroup = 0;
        float m_afTumble[4] = {};
        float m_fTwitch = 0.0f;
        bool m_bValid = false;
    };
    float m_fGlobalDistance = 0.0f;
    bool m_bGlobal = false;
    SLevel m_asLevel[2];
    SLeaf m_sLeaf;
};

// What every vertex of one Lumberyard frame shares: the tree's main and cross sway.
struct SLumberyardWindSway
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fLength = 0.0f;
    float m_fMainScaled = 0.0f;
    float m_fCrossScaled = 0.0f;
    float m_fDetailScale = 0.0f;
    float m_fPlacementPhase = 0.0f;
};

// What a thread keeps from the vertices it evaluated last. The vertices of one branch share the
// packed levels in slots 0 to 7, which take eight sines and cosines to unpack. The corners of one
// leaf share its anchor and most wind data, and with them its whole motion but the turn of each
// corner's own offset.
struct SVfxWindMemo
{
    float m_afPackedLevels[8] = {};
    SVector3 m_avecLevelOrigin[4];
    SVector3 m_avecLevelDirection[4];
    float m_afLevelPhase[4] = {};
    bool m_bLevelsValid = false;

    SVector3 m_vecAnchor;
    float m_afWind[16] = {};
    SVector3 m_vecMovedAnchor;
    SWindMatrix m_matTurn;
    float m_afNoise[3] = {};
    bool m_bValid = false;
};

// Each moves m_vecPosition in place; the VFX model also turns the normal, binormal and tangent.
void VfxEvaluateVertex(SVfxWindVertex& v);
// Reuses the memo's unpacked levels where the vertex has the same ones, and its leaf motion where
// the vertex belongs to the same leaf, for a memo of the same frame.
void VfxEvaluateVertex(SVfxWindVertex& v, SVfxWindMemo& memo);
// Fills what every vertex of the record's frame shares; the results stay those of an unprepared record.
void VfxPrepareFrame(SVfxWindVertex& v);
void LegacyEvaluateVertex(SLegacyWindVertex& v);
// Reuses what the memo kept where the vertex shares it, for a memo of the same record's frame and options.
void LegacyEvaluateVertex(SLegacyWindVertex& v, SLegacyWindMemo& memo);
void GamesEvaluateVertex(SGamesWindVertex& v);
// Reuses what the memo kept where the vertex shares it, for a memo of the same record's frame.
void GamesEvaluateVertex(SGamesWindVertex& v, SGamesWindMemo& memo);
void LumberyardEvaluateVertex(SLumberyardWindVertex& v);
// The sway reads only the frame and the placement, so a frame's vertices can share one.
SLumberyardWindSway LumberyardFrameSway(const SLumberyardWindVertex& v);
void LumberyardEvaluateVertex(SLumberyardWindVertex& v, const SLumberyardWindSway& sway);
