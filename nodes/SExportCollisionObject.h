#pragma once

#include "framework/SVector3.h"

#include <string>

// A collision sphere (end equals centre) or capsule of the export.
struct SExportCollisionObject
{
    SVector3 m_vecCenter;
    SVector3 m_vecEnd;
    float m_fRadius = 0.0f;
    std::string m_strUserData;
};
