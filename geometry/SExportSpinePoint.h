#pragma once

#include "framework/SVector3.h"

// One exported branch spine sample.
struct SExportSpinePoint
{
    SVector3 m_vecPosition;
    float m_afUnused[3] = {};
    float m_fWidth = 0.0f;
    // The sample's attribute block regrouped from four triples into three quadruples.
    float m_afAttributes[12] = {};
};
