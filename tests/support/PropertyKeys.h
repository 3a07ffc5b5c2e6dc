#pragma once

#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"

#include <QStringList>

#include <vector>

// The names of the container's properties in its order.
inline QStringList Keys(const ZelPropertyContainer& container)
{
    std::vector<ZelProperty*> apProperties;
    container.GetProperties(apProperties, false);
    QStringList astrKeys;
    for (const ZelProperty* pProperty : apProperties)
        astrKeys << pProperty->GetName();
    return astrKeys;
}
