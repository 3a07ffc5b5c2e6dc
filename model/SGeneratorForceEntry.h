#pragma once

#include "framework/SGUID.h"

#include <QString>

#include <cstdint>

class CForceObject;
class CSplineProperty;

// A generator's record for one scene force that can act on it: the force, its identity and name,
// and the generator's property ("Forces:" + the force's name) that weighs it.
struct SGeneratorForceEntry
{
    CForceObject* m_pForce = nullptr; // not owned
    SGUID m_guid;
    QString m_strName;
    CSplineProperty* m_pProperty = nullptr; // owned by the generator's property container
    std::int32_t m_nBehaviorIndex = 0;

    // The property is switched on: it exists and its enable toggle is set.
    bool IsSwitchedOn() const;
};
