#pragma once

struct SMeshVertex;
struct SGamesWindVertex;
struct SLegacyWindLevel;
struct SLegacyWindVertex;

// The sixteen wind values of a vertex as the per-vertex wind models read them, laid out by the wind
// kind (6 games, 7 visual effects, any other the legacy layout), with packed directions unpacked.
// Exports and the viewport's vertex stage both read them from here.
void FillWindVertexData(float afWind[16], const SMeshVertex& v, int nKind);
// The games model's per-vertex fields of a record from the sixteen values of the games layout.
void FillGamesWindData(SGamesWindVertex& r, const float afWind[16]);
// A legacy branch level from its two packed values: weight and phase offset, and the direction.
SLegacyWindLevel UnpackLegacyWindLevel(float fWeightAndPhase, float fDirection);
// The legacy model's frond and leaf fields of a record from the sixteen values of the legacy layout.
void FillLegacyFrondAndLeafWindData(SLegacyWindVertex& r, const float afWind[16]);
