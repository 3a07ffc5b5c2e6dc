#pragma once

#include "gui/generation/STemplateEntry.h"

#include <QString>

#include <vector>

// One folder of the template picker: the templates folder itself (no name) or a direct subfolder.
struct STemplateCategory
{
    QString m_strName;
    std::vector<STemplateEntry> m_aEntries;
};
