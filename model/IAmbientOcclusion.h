#pragma once

#include "framework/SVector3.h"

#include <vector>

struct SAmbientOcclusionStats;
struct SMeshVertex;
struct SSkinMesh;

// The tree's ambient-occlusion volumes. Computing them draws or casts the tree, so a layer above
// the model implements this and the model owns what it is given; without one every point counts
// as open.
class IAmbientOcclusion
{
public:
    virtual ~IAmbientOcclusion() = default;

    // Renders the volume of the quality kind (0 and 5 the model's own, 1 to 4 the light's
    // qualities); false when nothing could be rendered.
    virtual bool Compute(int nKind) = 0;
    // The same spread over several calls, so that a window stays responsive: BeginCompute places
    // the views (false when nothing can be drawn), each ContinueCompute draws up to nViews more,
    // and the calls after the last view build the volume, a share of its cells each; the volume
    // computed before stays until the last. With nParts above 1 a call draws only a share of one
    // view's geometry instead, the view done after nParts calls (a view begun in parts ends in the
    // parts it began with). It answers the share of the work done, 1 once the volume is built,
    // below 0 when drawing failed or nothing was begun. Begin drops an unfinished one.
    virtual bool BeginCompute(int nKind) = 0;
    virtual float ContinueCompute(int nViews, int nParts) = 0;
    // Whether the last ContinueCompute drew nothing, its views' scene still being built on another
    // thread: not ready yet, the next call goes on. Its answer then is the share done before.
    virtual bool IsComputeWaiting() const { return false; }
    // Writes the light-quality volume into every render vertex's occlusion value.
    virtual void Apply() = 0;
    // The occlusion value Apply gives a vertex of this position and normal (an export's copy of a
    // render vertex); the vertex's own value while the light-quality volume is empty.
    virtual float ShadeVertex(const SMeshVertex& vertex, bool bTwoSided) const = 0;
    // Sets every render vertex's occlusion value to 1.
    virtual void Clear() = 0;
    // Openness of the kind-5 volume at the point; 1 before it is computed.
    virtual float Sample(const SVector3& vecPoint) const = 0;
    // Openness statistics of the kind-0 volume over every vertex of the parts.
    // false, leaving the record alone, while that volume is empty.
    virtual bool ComputeStats(SAmbientOcclusionStats& stats, const std::vector<SSkinMesh*>& apParts) const = 0;
    // Whether computing draws through OpenGL, and so waits until the program allows it.
    virtual bool NeedsOpenGL() const { return true; }
};
