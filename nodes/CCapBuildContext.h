#pragma once

// What building a cap asks of the tree model and of the spine node that owns the cap. The spine
// node type answers it from its model, its parameters and its generator's curves.
class CCapBuildContext
{
public:
    virtual ~CCapBuildContext() = default;

    // The model's asset image of that source and kind at (u, v), a value in [0, 1].
    virtual float SampleAssetMap(int nSource, int nKind, float fU, float fV) const = 0;
    // The model scales cap displacement by the level factor.
    virtual bool ScalesByLevel() const = 0;
    // The model builds subdivision quads.
    virtual bool BuildsSubdivisionQuads() const = 0;
    // The owner's value of the node parameter with this template index.
    virtual float GetParameterFloat(int nParameter) const = 0;
    // The generator's curve of the parameter at fX, plus the owner's own edit curve of it when the
    // owner has one.
    virtual float EvaluateParameterCurve(int nParameter, float fX) const = 0;
};
