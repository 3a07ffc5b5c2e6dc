/*
 * Stores option sets as INI files and reads them back, both for named presets and for options
 * files at a path the caller picks. Both kinds share WriteSettings and ReadSettings; a preset
 * keeps its keys at the top level beside a description, an options file keeps them in an "Options"
 * group. Saving goes through a scratch file, so a failed save leaves the earlier file as it was.
 * Presets come from an installed folder and a user folder, each split by game and VFX.
 */
#include "export/CCombinedExportOptions.h"

#include "export/ExportOptionKeys.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelProperty.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

namespace
{
// Case does not count and "_" sorts as "#", before digits and letters.
QString PresetSortKey(const QString& strFileName)
{
    QString strKey = strFileName.toLower();
    strKey.replace(u'_', u'#');
    return strKey;
}

QFileInfoList SortedPresetFiles(const QString& strFolder)
{
    // Symbolic links are skipped. The folder is read unsorted because the order comes from the
    // sort below, which is stable: names with equal keys, such as "A_b.ini" and "a#b.ini", stay in
    // the order the folder gave them.
    QFileInfoList aFiles =
        QDir(strFolder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    std::stable_sort(aFiles.begin(), aFiles.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return PresetSortKey(a.fileName()) < PresetSortKey(b.fileName());
    });
    return aFiles;
}

// Composes the file through a settings object in a scratch folder, then writes it whole over the
// target, which keeps its earlier content when that fails.
bool WriteIniReplacing(const QString& strPath, const std::function<void(QSettings&)>& fnWrite)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString strScratch = scratch.filePath(QStringLiteral("options.ini"));
    {
        // The inner block ends the settings object before the file is read back. The explicit sync
        // writes the keys out first, so that status can report a write error while there is still
        // time to give up.
        QSettings settings(strScratch, QSettings::IniFormat);
        fnWrite(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    QFile file(strScratch);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ZelWriteFileReplacing(strPath.toStdString(), file.readAll().toStdString());
}
} // namespace

void CCombinedExportOptions::WriteSettings(QSettings& settings) const
{
    SExportOptions sOptions;
    GatherOptions(sOptions);
    settings.setValue(QStringLiteral("Type"), m_bGame ? QStringLiteral("Game") : QStringLiteral("VFX"));
    settings.setValue(QStringLiteral("Filetype"), m_strFileType);
    std::set<int> setWritten;
    // Options that are hidden or disabled get no key in the file, although the gathered record
    // holds defaults for them.
    for (int nNumber : m_setShown)
        if (m_apOptions[std::size_t(nNumber)]->IsEnabled())
            setWritten.insert(nNumber);
    ExportOptionKeys::Write(settings, sOptions, setWritten, m_bGame);
}

QStringList CCombinedExportOptions::ReadSettings(QSettings& settings, bool bWithFileType)
{
    // The file type is settled before m_setShown is handed to the reader below. FiletypeChange is
    // called here just when SetFileType answers false.
    if (bWithFileType && !SetFileType(settings.value(QStringLiteral("Filetype")).toString()))
        FiletypeChange();
    QStringList astrNotTaken;
    ApplyOptions(ExportOptionKeys::Read(settings, m_setShown, m_bGame, astrNotTaken));
    return astrNotTaken;
}

QString CCombinedExportOptions::PresetFolder(bool bGame, bool bUser)
{
    const QString strTarget = bGame ? QStringLiteral("Games/") : QStringLiteral("VFX/");
    if (bUser)
    {
        // An unknown base folder gives an empty path instead of a relative one such as
        // "export_presets/Games/"; ListPresets and SavePreset both test for that.
        const QString strUser = UserFolder();
        return strUser.isEmpty() ? QString() : strUser + QStringLiteral("export_presets/") + strTarget;
    }
    const QString strInstalled = InstalledFolder(QStringLiteral("export_presets"));
    return strInstalled.isEmpty() ? QString() : strInstalled + QLatin1Char('/') + strTarget;
}

QString CCombinedExportOptions::ReadPresetDescription(const QString& strPath)
{
    return QSettings(strPath, QSettings::IniFormat).value(QStringLiteral("Description")).toString();
}

std::vector<CCombinedExportOptions::SPresetRow> CCombinedExportOptions::ListPresets(bool bGame)
{
    // The list opens with "Custom" and a "-" row, neither of which has a path. Installed presets
    // come next, then the user's own.
    std::vector<SPresetRow> aRows = {{QStringLiteral("Custom"), QString(), QString()}, {QStringLiteral("-"), QString(), QString()}};
    auto addFolder = [&](const QString& strFolder, bool bUser) {
        int nAdded = 0;
        if (strFolder.isEmpty())
            return nAdded;
        for (const QFileInfo& file : SortedPresetFiles(strFolder))
        {
            SPresetRow row;
            row.m_strText = file.completeBaseName().replace(u'_', u' ').trimmed();
            // The leading "&" marks a user preset, so it must be taken off before the rest is used
            // as a path. A user file "Old_oak.ini" is listed as "Old oak" with its absolute path
            // behind the "&".
            row.m_strData = (bUser ? QStringLiteral("&") : QString()) + file.absoluteFilePath();
            row.m_strDescription = ReadPresetDescription(file.absoluteFilePath());
            aRows.push_back(row);
            ++nAdded;
        }
        return nAdded;
    };
    const int nInstalled = addFolder(PresetFolder(bGame, false), false);
    const QString strUser = PresetFolder(bGame, true);
    // The second "-" row is added just when there are presets on both sides of it, so the list
    // never ends in one for want of user presets.
    if (nInstalled > 0 && !strUser.isEmpty() && !SortedPresetFiles(strUser).isEmpty())
        aRows.push_back({QStringLiteral("-"), QString(), QString()});
    addFolder(strUser, true);
    return aRows;
}

// Accepts a name that can be put between a folder and ".ini" without leaving that folder. Two dots
// are refused anywhere, so "a..b" fails as well as "..", and so do blanks at either end and
// invisible format characters.
bool CCombinedExportOptions::IsPresetNameUsable(const QString& strName)
{
    if (strName.isEmpty() || strName != strName.trimmed() || strName.contains(QStringLiteral("..")))
        return false;
    return std::none_of(strName.begin(), strName.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

// Answers the path written, or an empty string with strError set. strReplaced is the file of the
// preset being edited and strReplacedText the name it was listed under; both matter for deciding
// between overwriting and renaming.
QString CCombinedExportOptions::SavePreset(const QString& strName, const QString& strDescription,
                                           const QString& strReplaced, const QString& strReplacedText,
                                           QString& strError) const
{
    if (!IsPresetNameUsable(strName))
    {
        strError = QStringLiteral("The preset name [%1] cannot be used: a name has no separators, \"..\" or control "
                                  "characters.")
                       .arg(strName);
        return QString();
    }
    const QString strFolder = GetPresetFolder(true);
    if (strFolder.isEmpty() || !QDir().mkpath(strFolder))
    {
        strError = QStringLiteral("The preset folder [%1] cannot be made.").arg(QDir::toNativeSeparators(strFolder));
        return QString();
    }
    // An unchanged name keeps the file it was read from, underscores and all.
    const QString strPath = !strReplaced.isEmpty() && strName == strReplacedText ? strReplaced
                                                                                 : strFolder + strName + QStringLiteral(".ini");
    // The description and the options go out in one replacement, so a reader never finds one
    // without the other.
    const bool bWritten = WriteIniReplacing(strPath, [&](QSettings& settings) {
        settings.setValue(QStringLiteral("Description"), strDescription);
        WriteSettings(settings);
    });
    if (!bWritten)
    {
        strError = QStringLiteral("The preset [%1] could not be written.").arg(QDir::toNativeSeparators(strPath));
        return QString();
    }
    // A renamed preset loses its old file after the new one has been written, so a failed save
    // still leaves the old preset. Absolute paths are compared because the two strings may spell
    // one file differently.
    if (!strReplaced.isEmpty() && QFileInfo(strReplaced).absoluteFilePath() != QFileInfo(strPath).absoluteFilePath())
        QFile::remove(strReplaced);
    return strPath;
}

// Answers false just for a path that is no file. Options the current export does not take are
// passed over without a message, unlike in LoadOptionsFile.
bool CCombinedExportOptions::ApplyPresetFile(const QString& strPath)
{
    if (!QFileInfo(strPath).isFile())
        return false;
    QSettings settings(strPath, QSettings::IniFormat);
    // Refresh belongs between the two calls: it runs once for the whole preset, while the
    // connections are still suspended.
    SuspendConnections();
    ReadSettings(settings, true);
    Refresh();
    ResumeConnections();
    return true;
}

// strError is set when the answer is false. strWarning is cleared first and may be filled on
// success, so a caller has to look at it even then.
bool CCombinedExportOptions::LoadOptionsFile(const QString& strPath, QString& strError, QString& strWarning)
{
    strWarning.clear();
    if (!QFileInfo(strPath).isFile())
    {
        strError = QStringLiteral("The options file [%1] cannot be found.").arg(QDir::toNativeSeparators(strPath));
        return false;
    }
    QSettings settings(strPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
    {
        strError = QStringLiteral("The options file [%1] cannot be read.").arg(QDir::toNativeSeparators(strPath));
        return false;
    }
    // Has to match the group SaveOptionsFile writes; without it the keys would be looked up at the
    // top level, where presets keep theirs.
    settings.beginGroup(QStringLiteral("Options"));
    // Nothing in the file is dropped without a word, as on the command line.
    const QStringList astrNotTaken = ReadSettings(settings, true);
    if (!astrNotTaken.isEmpty())
        strWarning = QStringLiteral("This export does not take [%1] of the options file [%2]; they are left out.")
                         .arg(astrNotTaken.join(QStringLiteral(", ")), QDir::toNativeSeparators(strPath));
    return true;
}

bool CCombinedExportOptions::SaveOptionsFile(const QString& strPath, QString& strError) const
{
    const bool bWritten = WriteIniReplacing(strPath, [&](QSettings& settings) {
        settings.beginGroup(QStringLiteral("Options"));
        WriteSettings(settings);
        settings.endGroup();
    });
    if (!bWritten)
        strError = QStringLiteral("The options file [%1] could not be written.").arg(QDir::toNativeSeparators(strPath));
    return bWritten;
}
