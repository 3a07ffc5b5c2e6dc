#pragma once

#include "assets/SAssetImportMaps.h"

#include <QString>

#include <map>
#include <vector>

class ZelProperty;

// A force-list text read during an import, set once every imported force has its final name.
struct SDeferredStringProperty
{
    ZelProperty* m_pProperty = nullptr;
    QString m_strText;
};

// The remapping state of one import: asset ids and force names as they were in the other file,
// translated to what they became in this model.
struct SImportContext
{
    // Filled by the asset library's reader.
    SAssetImportMaps m_assetMaps;
    // Force name in the file -> the force's name in the model.
    std::map<QString, QString> m_mapForceNames;
    // "Forces:" plus the old name -> "Forces:" plus the new name, for curve properties keyed by force.
    std::map<QString, QString> m_mapForceKeys;
    std::vector<SDeferredStringProperty> m_aDeferredStrings;
};

// Sets an integer property read during an import to the id its asset has in this model.
void RemapAssetReference(ZelProperty* pProperty, int nValue, const SImportContext& context);
