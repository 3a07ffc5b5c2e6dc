#pragma once

#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/ZelPropertyContainer.h"

#include <QString>

// Makes the spline and UV patch columns of asset rows, as the application does; null for any other
// kind, and for a key the container already holds.
inline ZelProperty* CreateAssetRowColumn(int nKind, ZelPropertyContainer* pContainer, const QString& strKey)
{
    ZelProperty* pProperty = nullptr;
    if (nKind == PT_SPLINE)
        pProperty = new CSplineProperty(strKey, pContainer);
    else if (nKind == PT_UV_PATCH)
        pProperty = new CUvPatchProperty(strKey, pContainer);
    if (pProperty == nullptr)
        return nullptr;
    if (!pContainer->AddProperty(pProperty))
    {
        delete pProperty;
        return nullptr;
    }
    pProperty->SetRowProperty(true);
    return pProperty;
}
