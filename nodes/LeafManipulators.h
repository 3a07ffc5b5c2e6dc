#pragma once

#include <cstdint>

class CNode;
struct SManipulatorHandleList;
struct SMatrix3x3;
struct SVector3;

// One property arc a leaf node lays out around its leaf: label, the template record it edits, which
// of the caller's base frames it starts from and its turn about that frame's X axis, its band (in
// multiples of the caller's radius unit), half span, segments, drag factor and the handle's second flag.
struct SLeafArcHandle
{
    const char* m_szLabel;
    int m_nRecord;
    int m_nFrame;
    float m_fTurn;      // degrees
    float m_afBand[2];  // inner and outer radius
    float m_fHalfSpan;  // degrees
    std::int32_t m_nSegments;
    float m_fDrag;
    std::int32_t m_nTarget; // property index the handle reports; -1 none
    std::uint8_t m_uFlag;
};

// Shared sizes of one leaf layout: handle size, radius unit of the bands and the handle-size value.
struct SLeafHandleScale
{
    float m_fSize;
    float m_fRadiusUnit;
    float m_fThickness;
};

// Fills arcs [0, nArcs) into handles nFirst onward, centred at vecCentre; each edits the node's own
// edit property of its record. A list that ends early is reported once, at the first missing index
// ("[index of count]"); the handles before it keep their values. Answers the number filled.
int LayoutLeafArcHandles(CNode& node, SManipulatorHandleList& handles, int nFirst, const SLeafArcHandle* pArcs,
                         int nArcs, const SMatrix3x3* pFrames, const SVector3& vecCentre,
                         const SLeafHandleScale& scale);

// Fills the two handles of the common edits at nFirst and nFirst + 1: "Position" (a drag along the
// parent) and "Rotation" (an arc about the parent), both at the parent's attachment point, or at
// vecAway when the parent gives none. fUnit is the leaf's handle unit. A list that ends early is
// reported with the node's name; answers false then.
bool LayoutLeafPlacementHandles(CNode& node, SManipulatorHandleList& handles, int nFirst, float fUnit,
                                float fThickness, const SVector3& vecAway);
