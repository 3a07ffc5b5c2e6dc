#pragma once

#include <vector>

struct SMeshVertex;
struct SSkinMesh;
struct SVector3;

// Angle in degrees between two directions; 0 when either has no length.
float StitchAngleDegrees(const SVector3& a, const SVector3& b);

// Recovers the closed loop along which a marking plane cut the mesh (vertices with opacity below
// -1.5, near the cut points the clipper listed) as an ordered ring with its first vertex repeated
// at the end. The ring starts at the vertex whose direction from vecReferenceCentre is closest to
// vecReferenceAxis and runs counter-clockwise seen from the tip of vecAxisZ. Up to six tolerances
// are tried, all fractions of the longest marked edge. bValid false answers false at once; an
// attempt finding fewer than three edges clears it, a later closed loop sets it again and writes
// its tolerance to fLoopTolerance. False when no attempt closes a loop.
bool DetectCutLoop(const std::vector<SVector3>& aCutPoints, const SSkinMesh& mesh, const SVector3& vecReferenceAxis,
                   const SVector3& vecReferenceCentre, const SVector3& vecAxisZ, bool& bValid, float& fLoopTolerance,
                   std::vector<SMeshVertex>& aLoop);

// Reverses the loop when asked and rotates it (nRotate < 0 moves the first vertex to the end that
// many times, > 0 the last to the front); loops of two vertices or fewer stay as they are. Then
// afLoopAngles gets the running angle in radians of each vertex around vecPosition, signed by
// vecAxisZ, and 2 pi as its last entry. Returns how many steps did not increase the angle.
int OrderBakeLoop(std::vector<SMeshVertex>& aBakeLoop, std::vector<float>& afLoopAngles, bool bReverse, int nRotate,
                  const SVector3& vecPosition, const SVector3& vecAxisZ);
