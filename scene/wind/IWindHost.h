#pragma once

#include <array>

class IWindGenerators;
struct SBox;
struct SWindAnimationState;

// What the wind object needs of the model that owns it; the tree model implements it, so that the
// wind code stays below the model.
class IWindHost
{
public:
    virtual ~IWindHost() = default;

    // The model's wind evaluation state; never null.
    virtual SWindAnimationState& GetWindState() = 0;
    // The bounding box of the whole tree (empty while nothing is computed).
    virtual void GetTreeBounds(SBox& boxOut) const = 0;
    // The wind object is shown and switched on.
    virtual bool IsWindEnabled() const = 0;
    // The wind strength the viewport shows; bAnimated tells whether the timeline drives it.
    virtual float GetWindStrength(bool& bAnimated) const = 0;
    // The application's time the wind was last evaluated at, in seconds.
    virtual double GetWindTime() const = 0;
    // The wind parameters are gathered again at the next compute.
    virtual void MarkWindParametersDirty() = 0;
    // The legacy wind features changed: the wind-dependent viewport data are rebuilt.
    virtual void OnWindFeaturesChanged() = 0;
    // The wind mode or preset changed: full recompute, shader reload and scene refresh.
    virtual void OnWindModeChanged() = 0;

    // The wind commands and the wind wizard reach the generators through these.
    // Null when the owner has no generators to offer.
    virtual IWindGenerators* GetWindGenerators() { return nullptr; }
    // Recomputes the whole tree now and gathers its wind parameters, so that sizes measured next
    // belong to the current tree.
    virtual void RecomputeForWind() {}
    // Re-derives the wind data of every generator.
    virtual void RefreshWind() {}
    // Rewrites the generators' wind weights for curve style nStyle (0: anatomical weights) and
    // gives the four wind-level lengths.
    virtual void ApplyWindPreset(int nStyle, std::array<float, 4>& afLengths) { afLengths.fill(0.0f); }
    // For wind level n, the largest length from a node of that level along its descendants.
    virtual void GetWindLevelLengths(std::array<float, 4>& afLengths) { afLengths.fill(0.0f); }
    // The largest leaf size the last wind-parameter update gathered.
    virtual float GetLargestLeafSize() { return 0.0f; }
};
