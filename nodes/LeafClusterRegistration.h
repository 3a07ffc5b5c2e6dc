#pragma once

#include "framework/SVector3.h"
#include "nodes/SLeafCluster.h"
#include "nodes/SNodeParameter.h"

#include <cstdint>

class CNode;
struct SSkinMesh;

// What the leaf node types share when they file their leaves into the collision clusters.

// "Collision:Style" and "Shade Pruning:Style" as every leaf type numbers them.
inline constexpr std::int32_t knCollisionIgnoreSiblings = 1;
inline constexpr std::int32_t knCollisionKnockOutOthersOnly = 2;
inline constexpr std::int32_t knCollisionNothing = SLeafCluster::knSecondListKind;
inline constexpr std::int32_t knShadePruningExterior = 2;

// The threshold as members carry it: a negative one prunes the leaves that are lit, not shaded.
float SignedShadeThreshold(std::int32_t nShadeStyle, float fThreshold);

// The cluster of the leaves on pParent: the start position of pParent's own parent, so that
// leaves on the twigs of one limb meet; (0, 0, 0) when there is none.
SLeafClusterKey LeafClusterKey(const CNode* pParent);

// Grows the member's box over the vertices its index range names.
void FitLeafClusterBox(SLeafClusterMember& member);
// The longest edge of the member's box; 0 while the box is not valid.
float LargestBoxEdge(const SLeafClusterMember& member);
// A leaf that meets others by its sphere: the box, a cube about vecCentre as large as the fitted
// box's longest edge, only sorts it.
void FitLeafClusterSphereBox(SLeafClusterMember& member, const SVector3& vecCentre);

// The settings of a node that is one leaf (card, leaf mesh), read from its parameters.
struct SSingleLeafCollision
{
    std::int32_t m_nStyle = 0;
    std::int32_t m_nShadeStyle = 0;
    float m_fShadeThreshold = 0.0f;
    bool m_bTakeParent = false;
    float m_fWeight = 1.0f;
    float m_fSphereThreshold = 0.0f;
};

// The settings from the records of a one-leaf node type, which names them alike.
template <typename TLeaf>
SSingleLeafCollision ReadSingleLeafCollision(const TLeaf& leaf)
{
    const SNodeParameter* pParameters = leaf.GetParameters();
    const auto& aEdits = leaf.GetEdits();
    SSingleLeafCollision settings;
    settings.m_nStyle = pParameters[TLeaf::R_COLLISION_STYLE].GetEnum(aEdits, false);
    settings.m_nShadeStyle = pParameters[TLeaf::R_SHADE_PRUNING_STYLE].GetEnum(aEdits, false);
    if (settings.m_nShadeStyle != 0)
        settings.m_fShadeThreshold = pParameters[TLeaf::R_SHADE_PRUNING_THRESHOLD].GetFloat(aEdits);
    settings.m_bTakeParent = pParameters[TLeaf::R_COLLISION_TAKE_PARENT].GetBool(aEdits);
    settings.m_fWeight = pParameters[TLeaf::R_COLLISION_WEIGHT].GetFloat(aEdits);
    settings.m_fSphereThreshold = pParameters[TLeaf::R_COLLISION_SPHERE_THRESHOLD].GetFloat(aEdits);
    return settings;
}

// Hidden, isolated, removed, culled and deleted nodes and those of hidden generators take no part.
bool IsShownForLeafClusters(const CNode& node);

// Whether leaves of this "Collision:Style" can be knocked out: not those that only knock out
// others, nor those that take no part.
bool IsCollisionSensitiveStyle(std::int32_t nStyle);

// Whether a leaf of this style is filed at all: "Nothing" only while shade pruning may remove it.
bool TakesPartInLeafClusters(const SSingleLeafCollision& settings, bool bShadePruning);

// The member of a one-leaf node for the whole skin, with the fields both such types fill alike;
// false when the skin has no vertices. With bRestore the skin first takes back the world
// positions the collision pass works in. The weight draw is seeded from the node's start
// position and angle, so a leaf keeps its weight while it stays where it is.
bool MakeSingleLeafMember(CNode& node, SSkinMesh& skin, const SSingleLeafCollision& settings, bool bRestore,
                          SLeafClusterMember& member);
