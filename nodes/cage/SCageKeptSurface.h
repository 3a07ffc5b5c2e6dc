#pragma once

#include "framework/SVector3.h"
#include "nodes/SCageFace.h"
#include "nodes/cage/SSubdivisionParticipant.h"

#include <vector>

class CNode;

// The smooth surface a cage last wrote back, and what it was made from. A compute in which no
// participant computed again, whose participants hand over the same faces and whose level and
// relaxation are the same, keeps that surface: the participants' skins still hold it.
struct SCageKeptSurface
{
    // Set by a refinement that wrote every participant's share back.
    bool m_bValid = false;
    std::vector<CNode*> m_apParticipants;
    std::vector<SCageFace> m_aFaces; // every participant's faces, in participant order
    std::vector<float> m_afWeights;  // the relax weights as the curve mapped them
    int m_nLevel = -1;
    float m_fRelaxAmount = 0.0f;

    // The output lists and the relaxed cage positions, which the cage's reset hands over.
    std::vector<SSubdivisionParticipant> m_aParticipants;
    std::vector<SVector3> m_aCagePositions;
};
