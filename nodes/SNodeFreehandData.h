#pragma once

#include "framework/SSpinePoint.h"
#include "nodes/SClickSpot.h"
#include "nodes/SFreehandBend.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/SRamChunk.h"
#include "mesh/CRayCast.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What the freehand tools leave on a node: bends, painted layers, vertex edits, click spots and
// the trim. Created on first need and owned by the node.
struct SNodeFreehandData
{
    // The nine painted layers, in this order.
    enum ELayer
    {
        LAYER_DISPLACEMENT,
        LAYER_FEATURE_VERTICES,
        LAYER_RED,
        LAYER_GREEN,
        LAYER_BLUE,
        LAYER_RED_PAINT,
        LAYER_GREEN_PAINT,
        LAYER_BLUE_PAINT,
        LAYER_PAINT_ALPHA,
        LAYER_COUNT
    };

    static constexpr std::int32_t knTrimNone = 5;

    // Bends.
    std::vector<SFreehandBend> m_aBends;
    std::int32_t m_nCurrentBendIndex = 0; // 1-based; 0: no current bend
    // The spine as walked, before the bends; refilled by every compute that applies bends.
    std::vector<SSpinePoint> m_aUnbentSpine;

    // Painted layers.
    std::array<SRamChunk, LAYER_COUNT> m_aLayers;

    // Vertex edits: one row per skin, one slot per level of detail.
    std::vector<std::vector<std::unique_ptr<SNodeVertexEdits>>> m_aVertexEdits;

    // Click spots.
    std::vector<SClickSpot> m_aSpots;

    // Trim. The fraction is the pending length factor, applied once and then reset to -1.
    float m_fTrimDistance = -1.0f; // along the sampled spine
    float m_fTrimLengthScale = 1.0f;
    float m_fTrimFraction = -1.0f; // not saved
    std::int32_t m_nTrimStyle = knTrimNone;

    // Paint-mesh queries of the surface-distance brush.
    CRayCast m_rayCast;
    std::vector<std::uint32_t> m_auHitTriangles;

    static constexpr std::int32_t knLayerSize = 1024;

    // Makes the layers of a paint target (0 displacement, 1 feature vertices, 2 vertex colours)
    // knLayerSize square.
    void PrepareLayers(int nPaintTarget);
    // Adds the colour offsets to afColor and blends the painted colour over it by the paint alpha.
    // The colour's own alpha is untouched.
    void ApplyPaintedColor(float afColor[4], float fU, float fV) const;
    // Writes the colour offsets as a PNG to strPath, for looking at what was painted. False when
    // there is no red layer or the image cannot be written.
    bool ExportPaintImage(const QString& strPath) const;
    // Files from before 10.0.1 hold every layer transposed.
    void TransposeLayers();
};
