#pragma once

#include "framework/SGUID.h"

#include <QString>

#include <cstdint>

class CForceObject;
class CGenerator;
class CSplineProperty;

// A generator's record for one scene force that can act on it: the force, its identity and name,
// and the generator's property ("Forces:" + the force's name) that weighs it. Kept by value in the
// generator's list, in the order of the model's forces.
struct SGeneratorForceEntry
{
    CGenerator* m_pGenerator = nullptr;     // owns the property
    CSplineProperty* m_pProperty = nullptr; // owned by the generator's property container
    CForceObject* m_pForce = nullptr;       // not owned
    SGUID m_guid;
    QString m_strName;
    QString m_strKeyPrefix;
    // The property's "Enabled" state as last read by RefreshEnabled.
    bool m_bEnabled = false;
    std::int32_t m_nBehaviorIndex = 0;

    // Takes the force, its identity and its present name.
    void SetForce(CForceObject* pForce);
    // Creates and labels the generator's property for the force. A key that another property of
    // the generator holds (two forces of one name) gets a number, so each force keeps its own.
    void Bind(CGenerator* pGenerator, const QString& strKeyPrefix, const QString& strForceName, bool bKnockout);
    // Follows a renamed force; true when the name changed.
    bool Refresh();
    // True when the property's "Enabled" state differs from the one last read.
    bool RefreshEnabled();
    bool IsPropertyChanged() const;
    void ResolveBehaviorIndex();
    // The property is switched on: it exists and its enable toggle is set.
    bool IsSwitchedOn() const;
    bool IsEnabledWithAlignment() const;
    bool IsEnabledWithoutAlignment() const;
    // Makes the next RefreshEnabled report a change after the force edited the generator for itself.
    void FlipEnabledState();
    void RemoveProperty();
};
