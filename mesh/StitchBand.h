#pragma once

#include <vector>

struct SBandRingSettings;
struct SBlendTextureSettings;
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

enum class EBandRingResult
{
    Built,
    // Fewer than two spine points.
    SpineTooShort,
    // A ray found the child's cut base in none of its ten tries.
    ChildMissed,
    // A ray found no parent surface.
    ParentMissed,
};

// Fills the band with one ring per spine point (the points' vertex counts; their first vertices
// are written), each vertex cast from its spine point outward: ring 0 towards the parent loop and
// the last ring towards the child loop, the rings between along directions blended by the spine
// parameter (m_fPositionFraction). A vertex lies between the parent region's hit and the child cut
// base's hit by the overlap profile, takes its texture coordinates from the child hit's first two
// extra values (or from the band's cylinder when self-mapped), and ring 0 and the last ring sit on
// their loops. A ray that misses the child base is retried from nine offsets drawn from the shared
// random table at 444. On a miss the band is emptied and the ray's segment appended (start, end).
EBandRingResult BuildBandRings(const SBandRingSettings& settings, const std::vector<SMeshVertex>& aParentLoop,
                               const std::vector<SMeshVertex>& aChildLoop, const SSkinMesh& childCutMesh,
                               const SSkinMesh& parentRegionMesh, std::vector<SSpinePoint>& aSpine, SSkinMesh& band,
                               std::vector<SVector3>& aProblemSegments, float& fBandMaxV);

// The same without a child: one cast per vertex onto the parent region, the hit kept on every
// ring (ring 0 on the parent loop), texture coordinates always from the band's cylinder with U
// running from 0 to 1 round every ring, and each spine point's V start at its share of the band.
EBandRingResult BuildBandRingsInPlace(const SBandRingSettings& settings, const std::vector<SMeshVertex>& aParentLoop,
                                      const std::vector<SMeshVertex>& aChildLoop, const SSkinMesh& parentRegionMesh,
                                      std::vector<SSpinePoint>& aSpine, SSkinMesh& band,
                                      std::vector<SVector3>& aProblemSegments, float& fBandMaxV);

// Zips each pair of neighbouring band rings (the spine points' vertex ranges) into a strip of
// n_i + n_(i+1) - 2 triangles, advancing along whichever ring's unwrapped U has progressed less
// (the upper ring on ties), and records each strip's first index in its lower spine point. With
// fewer than two spine points, or a ring outside the mesh, the band gets no triangles.
void TriangulateBand(SSkinMesh& band, std::vector<SSpinePoint>& aSpine);

// Every band triangle whose U values reach both above 0.667 and below 0.33 straddles the texture
// seam: a copy over new vertices, each U below 0.667 raised by whole turns until it reaches
// 0.667, is appended and the source triangle becomes (0, 0, 0).
void SplitBandSeam(SSkinMesh& band);

// Turns the parent's surface round the stitch (blendMesh) into the blend layer of the band
// texture: each vertex gets band texture coordinates in its first two extra values (from the band
// where a ray from the axis meets it, else U round the axis and V as height over the blend
// height), an opacity fading with height by the profile, the texture-blend values in the first two
// attribute values and a place on a cylinder of 1.17 times the scale round the axis. Triangles
// across the U seam get copies on the other side. Rays that miss the band after ten offsets from
// the shared random table at 444 append their segment (start, end); returns how many did.
int PrepareBlendTextureMesh(const SBlendTextureSettings& settings, const SSkinMesh& band, SSkinMesh& blendMesh,
                            std::vector<SVector3>& aProblemSegments);
