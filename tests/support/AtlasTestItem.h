#pragma once

#include "geometry/SBatchMaterialKey.h"
#include "geometry/textures/SUnwrapChart.h"

// The key of a material's atlas item, its other parts zero.
inline SBatchMaterialKey AtlasTestKey(int nMaterial)
{
    SBatchMaterialKey key;
    key.m_nMaterialId = nMaterial;
    return key;
}

// A laid-out atlas item of box (x0, y0, w, h) over the whole texture.
inline SUnwrapChart AtlasTestItem(float x0, float y0, float w, float h, bool bFullHeight = false)
{
    SUnwrapChart c;
    c.m_vAtlasOffset[0] = x0;
    c.m_vAtlasOffset[1] = y0;
    c.m_vAtlasExtent[0] = w;
    c.m_vAtlasExtent[1] = h;
    c.m_vUvMin[0] = c.m_vUvMin[1] = 0.0f;
    c.m_vUvMax[0] = c.m_vUvMax[1] = 1.0f;
    c.m_bWrapV = bFullHeight;
    c.m_bFillBounds = true;
    return c;
}
