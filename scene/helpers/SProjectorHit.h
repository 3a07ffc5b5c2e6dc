#pragma once

#include "framework/SVector3.h"

#include <cstdint>

class ZelDisplayObject;

// One ray of a projector as handed to a base generator: the generator keeps it as an anchor record,
// whose layout this matches field for field. All zero for a ray without a target hit.
struct SProjectorHit
{
    SVector3 m_vecPoint;
    SVector3 m_vecNormal;
    SVector3 m_vecBinormal;
    SVector3 m_vecTangent;
    // Normalised ray direction and face normal.
    SVector3 m_vecDirection;
    SVector3 m_vecFaceNormal;
    ZelDisplayObject* m_pNode = nullptr;      // not owned
    ZelDisplayObject* m_pFrameNode = nullptr; // not owned; projectors leave it null
    bool m_bHit = false;
    bool m_bFrameNode = false;
};

static_assert(sizeof(SProjectorHit) == 96);
