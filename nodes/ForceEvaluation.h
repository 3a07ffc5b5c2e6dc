#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <cstdint>

class CForceObject;

// What node code asks of the scene's force objects: their switches and settings, read from their
// properties, and the force vector at a point. The vector is the forces' own law, which the tree model
// installs (SetForceEvaluator) when it takes a force; until then every force acts with a zero vector.

constexpr std::int32_t knForceTypeGeometry = 6;
constexpr std::int32_t knForceTypeKnockout = 10;

// One evaluation of a force for a node.
struct SForceQuery
{
    int m_nMode = 2;            // which frame row the force aligns, as the node type reports it
    bool m_bAlign = false;      // orienting by the forces' align laws rather than growing
    float m_fStrength = 0.0f;   // a force acts only above 0
    SVector3 m_vecPosition;     // the node's start position
    SMatrix3x3 m_matFrame;      // the frame the force acts on
    SVector3 m_vecSide;         // the node's side direction
    SVector3 m_vecDirection;    // the node's growth direction
    std::int32_t m_nBehaviorIndex = 0; // the generator's behaviour record of the force
    // Set by a spine walk: the point along the spine the force is felt at and the walk's start frame.
    bool m_bAlongSpine = false;
    SVector3 m_vecSamplePosition;
    SMatrix3x3 m_matWalkStart;
};

// Writes the force vector into vecOut; bPostForce asks the node for its post-force hook.
using FForceEvaluator = void (*)(const CForceObject& force, const SForceQuery& query, SVector3& vecOut,
                                 bool& bPostForce);

// Null restores the zero vector.
void SetForceEvaluator(FForceEvaluator pEvaluator);
// The vector of one force; zero for a strength of 0 or less.
SVector3 EvaluateForce(const CForceObject& force, const SForceQuery& query, bool& bPostForce);

// "Force:Enabled", refreshed; off when the force has no such property.
bool IsForceSwitchedOn(CForceObject& force);
// "Force:Align strength"; 0 without the property.
float GetForceAlignStrength(CForceObject& force);
// "Mesh:Mesh" of a Geometry force; -1 for any other force.
std::int32_t GetForceMeshIndex(CForceObject& force);
// The "Animation:Profile" curve at fTime; 1 while the force has no such curve.
float EvaluateForceAnimationProfile(CForceObject& force, float fTime);
