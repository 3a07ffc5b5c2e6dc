#pragma once

#include "scene/helpers/SGlobalLighting.h"

#include <cstdint>

struct SBox;

// What the scene light needs of the tree model that owns it. The model implements it; the light
// never sees the model's class.
class CLightOwner
{
public:
    virtual ~CLightOwner() = default;

    virtual const SGlobalLighting& GetGlobalLighting() const = 0;
    // Stores the record and recomputes what uses global lighting.
    virtual void SetGlobalLighting(const SGlobalLighting& lighting) = 0;
    // Normal visualisation only: no recompute.
    virtual void SetNormalVisualisation(std::int32_t nStep, std::int32_t nShow, float fScale) = 0;
    // Force objects whose normals projection feeds global lighting.
    virtual std::uint32_t CountLightProjectingForces() const = 0;
    // "Lighting:Style" to "Global" on every leaf (and/or frond) generator.
    virtual void SetLightingStyle(bool bLeaves, bool bFronds) = 0;
    // The computed tree's bounds; invalid when nothing was computed.
    virtual void GetLightingBounds(SBox& box) const = 0;
    // The tone mapper changed: viewport shaders must be rebuilt with the new define.
    virtual void RequestShaderReload() = 0;
};
