#pragma once

#include "framework/SVector3.h"

// Where one export vertex moves: to its place at the next level of detail, and in the wind. A node
// keeps these beside its vertices, one for each, only for an export that reads them (the engines'
// layouts, the packing scripts, a wind animation); the others never fill nor hold them.
struct SExportVertexMotion
{
    SVector3 m_vecLodOffset;
    float m_afWind[16] = {};
    SVector3 m_vecWindBranch1Origin;
    SVector3 m_vecWindBranch2Origin;
};
