#pragma once

struct SMeshVertex;
struct SSkinMesh;

// Refines the mesh in place until its refinable triangles have grown by the fraction fAmount:
// triangles with an edge ratio above 1.25 have their longest edge halved (together with the
// triangles on the other side of it), others get a vertex at their centre, large elongated
// triangles first. Triangles none of whose vertices has field 22 above -0.5 stay as they are and
// come first in the rewritten index list. Quads, bounds, anchor and flags are left alone.
void BuildStitchMesh(SSkinMesh& cMesh, float fAmount);

// Positions, pivots, normals, binormals, tangents and base texture coordinates within 1e-5 per
// component, equal ids and equal colours.
bool SameVertex(const SMeshVertex& a, const SMeshVertex& b);
