#pragma once

#include <array>

// What the asset library tells the model that owns it. The tree model implements it; every
// default does nothing, so a library works on its own (tests, tools).
class CAssetsOwner
{
public:
    virtual ~CAssetsOwner() = default;

    // The flags say whom to tell: the generators, the root node; the third is not read.
    virtual void OnMaterialListChanged(bool bGenerators, bool bRoot, bool bUnused) {}
    // Rebuilds the mesh level-of-detail chains and hands the mesh names on, despite its name.
    virtual void OnMaterialAssetsChanged(bool bGenerators, bool bRoot, bool bUnused) {}
    virtual void OnDisplacementAssetsChanged(bool bGenerators, bool bRoot) {}
    virtual void OnMaskAssetsChanged(bool bGenerators, bool bUnused) {}
    // Sets the model's two recompute marks without telling anyone.
    virtual void MarkForRecompute() {}

    // What material drawing reads of the model and its scene light. The scene light's
    // ambient-occlusion settings: brightness, contrast factor, minimum, maximum.
    virtual std::array<float, 4> GetAmbientOcclusionSettings() const { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    // The scene light's ground effect: value, ground height, fade start, fade width; a value of 1
    // leaves the ground's side as bright as the rest.
    virtual std::array<float, 4> GetGroundEffect() const { return {1.0f, 0.0f, 0.0f, 0.0f}; }
    // The scene light's "Rendering:Flip backside normals".
    virtual bool GetFlipBacksideNormals() const { return false; }
    // While set every material culls back faces, two-sided or not.
    virtual bool IsForceCulling() const { return false; }
    // The model's drawing switch, passed on to the shaders.
    virtual bool GetDrawSwitch() const { return false; }
};
