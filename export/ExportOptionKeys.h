#pragma once

#include "nodes/SExportOptions.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <set>

class CTreeGeometryExporter;

// The export options as options files and presets store them: one key per option number, values by
// choice name or number. The command line and the export dialog read them through this one table.
namespace ExportOptionKeys
{
// The export dialog's options, numbered 0 to 61 in this fixed order; exporters declare theirs by number.
constexpr int kOptionCount = 62;

struct SOption
{
    int m_nNumber = 0;
    // "Group:Label".
    QString m_strName;
    // PT_BOOLEAN, PT_INTEGER, PT_REAL or PT_STRING.
    int m_nType = 0;
    // Empty for the display rows that are never stored.
    QString m_strKey;
    // The fixed choices; empty for plain values and for lists built from folders.
    QStringList m_astrChoices;
    // Empty when a choice's value is its position.
    QList<qint32> m_anValues;
    // The record carries the chosen name (packings, image format), not the value.
    bool m_bCarriedAsName = false;
    bool m_bHasRange = false;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
};

// nNumber in 0 to 61; option 12 offers "Separate" only outside games.
SOption Option(int nNumber, bool bGame);
// The record field behind the option: bool, int, float or text.
QVariant GetField(int nNumber, const SExportOptions& sOptions);
void SetField(int nNumber, SExportOptions& sOptions, const QVariant& value);
// The field as text: a choice's name, "true"/"false", a decimal, "%g" for reals, or the text.
QString ValueText(int nNumber, const SExportOptions& sOptions, bool bGame);
// Writes the options of setWritten that have keys at the settings' current group, choices by name,
// and the four vertex colour channels for games.
void Write(QSettings& settings, const SExportOptions& sOptions, const std::set<int>& setWritten, bool bGame);
// "VertexColorRed" ... "VertexColorAlpha".
const char* ChannelKey(int nChannel);
// Whether an export can work with the value: finite, a frame rate above 0, at most 1000 frames a
// second for at most an hour.
bool IsUsableReal(int nNumber, float fValue);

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
