#pragma once

#include "framework/SVector3.h"

struct SExportVertex;
struct SExportVertexMotion;
struct SMatrix3x3;

namespace ArborvaneDataBuffer::GameEngine8
{

// A unit vector in one real: x in 17 steps (the whole part), y and z in 16 steps each (the first
// and second hexadecimal fraction digits).
float PackDirection(const SVector3& vecDirection);
// The inverse form the legacy wind words use: x, y, z from the fractions of v / 100, v and v * 100,
// normalised.
SVector3 UnpackDirection(float fValue);
// A direction in export axes, normalised unless it is zero.
SVector3 ExportDirection(const SVector3& vecDirection, const SMatrix3x3& matAxes);
// Words 0 to 24 that both game-engine vertex layouts share: anchor, offset, LOD offset, normal,
// tangent and binormal in export axes, texture and lightmap coordinates, colour.
void FillSharedVertexWords(const SExportVertex& vertex, const SExportVertexMotion& motion, const SMatrix3x3& matAxes,
                           float afWords[25]);

} // namespace ArborvaneDataBuffer::GameEngine8
