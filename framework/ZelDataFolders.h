#pragma once

#include <QString>

// Finds an installed data folder ("app_data", "templates", ...): first in the parent of the
// executable's folder, then in the executable's folder itself. Returns the absolute path of the
// first that exists, or an empty text when neither does.
QString ZelFindDataFolder(const QString& strName);

// As ZelFindDataFolder, but only in the parent of the executable's folder (for folders that are
// never installed beside the executable).
QString ZelFindParentDataFolder(const QString& strName);
