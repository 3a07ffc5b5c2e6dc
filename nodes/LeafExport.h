#pragma once

class CNode;
struct SExportOptions;
struct SGeometryBatch;
struct SMatrix3x3;
struct SVector3;

// What the one-leaf node types (card, leaf mesh) hand to the export alike.

// Whether the node's geometry goes into this export: it is active, and where the grouping takes only
// the selection, it or its generator is selected.
bool IsLeafInExportGrouping(const CNode& node, const SExportOptions& options);

// The batch fields both types fill alike: the level, owner and generator, the lightmap weight of
// record nLightmapRecord, and the leaf's pose, its bounding sphere turned by matFrame.
void FillSingleLeafBatch(CNode& node, const SExportOptions& options, int nLightmapRecord, const SVector3& vecCentre,
                         float fRadius, const SMatrix3x3& matFrame, SGeometryBatch& batch);
