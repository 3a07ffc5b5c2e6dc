#pragma once

#include "nodes/SExportOptions.h"

#include <QSettings>
#include <QStringList>

#include <set>

class CTreeGeometryExporter;

// The export options as options files and presets store them: one key per option number, values by
// choice name or number. The command line and the export dialog read them through this one table.
namespace ExportOptionKeys
{
// The options an export shows for the exporter: what it declares, the two extras, and the grouping
// options of its target.
std::set<int> ShownOptions(const CTreeGeometryExporter& exporter, bool bGame);

// The record an export starts from: the defaults, with the game defaults for game exports.
SExportOptions DefaultOptions(bool bGame);

// Reads the shown options at the settings' current group into a fresh record; a missing key keeps
// the default, and an option its companions switch off (a hierarchy level without hierarchy
// grouping, wind settings without wind) keeps the default too. The vertex colour channels are read
// whatever the target. Keys the read did not take (unknown, not shown, switched off, a name no
// choice has) go to astrNotTaken.
SExportOptions Read(const QSettings& settings, const std::set<int>& setShown, bool bGame, QStringList& astrNotTaken);
} // namespace ExportOptionKeys
