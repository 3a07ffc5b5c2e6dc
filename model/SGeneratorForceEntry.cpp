/*
 * Treats a force without a property as switched off, testing the pointer before the toggle.
 */
#include "model/SGeneratorForceEntry.h"

#include "framework/CSplineProperty.h"

bool SGeneratorForceEntry::IsSwitchedOn() const
{
    return m_pProperty != nullptr && m_pProperty->HasOption(CSplineProperty::kEnableState);
}
