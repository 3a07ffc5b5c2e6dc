#pragma once

#include "geometry/textures/SAtlasRect.h"

#include <cfloat>
#include <vector>

struct SGeometryBatch;

// One rectangle of UV space shared by the batches of one bake key; the atlas packer places it.
struct SUnwrapChart : SAtlasRect
{
    float m_vUserTranslate[2] = {0.0f, 0.0f};
    float m_vUserScale[2] = {1.0f, 1.0f};
    float m_fUserRotation = 0.0f;
    // Pointers into the geometry's batch list.
    std::vector<SGeometryBatch*> m_aBatches;
    float m_vUvMin[2] = {FLT_MAX, FLT_MAX};
    float m_vUvMax[2] = {-FLT_MAX, -FLT_MAX};
    float m_fLightmapScale = 1.0f;
    float m_fWeight = 1.0f;
    float m_fArea = 0.0f;
    float m_fAngle = 0.0f;
    int m_nTile = 0;
    bool m_bUnwrapped = false;
    bool m_bFillBounds = false;
};
