#pragma once

#include "framework/SVector3.h"

// The wind values of one export vertex. A node keeps them beside its vertices, one for each, only
// for an export that reads them; the others never fill nor hold them.
struct SExportVertexWind
{
    float m_afWind[16] = {};
    SVector3 m_vecWindBranch1Origin;
    SVector3 m_vecWindBranch2Origin;
};
