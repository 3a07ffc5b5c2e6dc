#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class CNode;

// Centre, start frame and radius of one leaf-like node, listed under its generator's or material's name.
struct SLeafInstanceRecord
{
    SVector3 m_vecCentre;
    SMatrix3x3 m_matFrame;
    float m_fRadius = 0.0f;
};

using LeafInstanceMap = std::map<QString, std::vector<SLeafInstanceRecord>>;

// Appends the node's instance (its start frame with the given sphere) to the list named after
// its generator, or after material nMaterial in the model's library when nMaterial is not 0.
void CollectLeafInstance(const CNode& node, const SVector3& vecCentre, float fRadius, std::int32_t nMaterial,
                         LeafInstanceMap& mapInstances);
