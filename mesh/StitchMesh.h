#pragma once

struct SMeshVertex;
struct SSkinMesh;

// Positions, pivots, normals, binormals, tangents and base texture coordinates within 1e-5 per
// component, equal ids and equal colours.
bool SameVertex(const SMeshVertex& a, const SMeshVertex& b);
