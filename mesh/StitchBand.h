#pragma once

#include <vector>

struct SMeshVertex;
struct SSkinMesh;
struct SSpinePoint;
struct SVector3;

// Entry k = length of the polyline from vertex 0 to vertex k (entry 0 = 0); fTotal = the length of
// the whole open polyline.
void ComputeLoopLengths(const std::vector<SMeshVertex>& aLoop, std::vector<float>& afLengths, float& fTotal);

// The point at fFraction x fTotal along the loop, interpolated between the vertices around it
// (steps of zero length skipped). A loop of fewer than two vertices, or a length at or past the
// total, gives the last vertex; an empty loop leaves vecPoint alone.
void SampleLoopAtFraction(SVector3& vecPoint, const std::vector<SMeshVertex>& aLoop, const std::vector<float>& afLengths,
                          float fTotal, float fFraction);

// Zips each pair of neighbouring band rings (the spine points' vertex ranges) into a strip of
// n_i + n_(i+1) - 2 triangles, advancing along whichever ring's unwrapped U has progressed less
// (the upper ring on ties), and records each strip's first index in its lower spine point. With
// fewer than two spine points, or a ring outside the mesh, the band gets no triangles.
void TriangulateBand(SSkinMesh& band, std::vector<SSpinePoint>& aSpine);

// Every band triangle whose U values reach both above 0.667 and below 0.33 straddles the texture
// seam: a copy over new vertices, each U below 0.667 raised by whole turns until it reaches
// 0.667, is appended and the source triangle becomes (0, 0, 0).
void SplitBandSeam(SSkinMesh& band);
