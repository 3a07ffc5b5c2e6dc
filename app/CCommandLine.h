#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <set>

class CHeadlessApp;
class CTreeDocument;
class CTreeGeometry;
struct SExportOptions;

// What the command line asks of one run of the program.
struct SCommandLine
{
    bool m_bHelp = false;
    QString m_strTreeFile;
    QString m_strExportFile;
    bool m_bExportGame = false;
    QString m_strExportOptions;
    QString m_strTestFolder;
    bool m_bTestMultithreaded = false;
    int m_nTestVersion = -1;
    QString m_strTrainingFile;

    bool IsExport() const { return !m_strExportFile.isEmpty(); }
    bool IsTest() const { return !m_strTestFolder.isEmpty(); }
    bool IsTraining() const { return !m_strTrainingFile.isEmpty(); }
    // Export, test and training runs need no window.
    bool IsHeadless() const { return m_bHelp || IsExport() || IsTest() || IsTraining(); }
};

// Parses and reports the program's options.
class CCommandLine
{
public:
    // Parses the arguments after the program name. On failure returns false and sets the
    // message to print, a line beginning "<arborvane error> ".
    static bool Parse(const QStringList& astrArguments, SCommandLine& sResult, QString& strError);

    static QString UsageText();

    // The tree file the command line names: the file itself when it exists, else the installed
    // sample of that name (with or without ".avp", with or without its folder below "samples").
    // Empty when neither exists.
    static QString ResolveTreeFile(const QString& strName);

    // Runs an export, test or training run without a window; returns the exit code. With pKeeper
    // the process ends right after the run: the document and a written export's geometry, their
    // files closed or removed, are handed to it instead of being freed.
    static int RunHeadless(const SCommandLine& sCommandLine, CHeadlessApp* pKeeper = nullptr);
    // Exports the loaded tree as the command line asks; returns the exit code. With pKeptGeometry
    // a written export's geometry is handed over there instead of being freed.
    static int RunExport(const SCommandLine& sCommandLine, CTreeDocument& document,
                         std::unique_ptr<CTreeGeometry>* pKeptGeometry = nullptr);
    // Reads the [Options] section of an export options file: the shown options into a fresh record,
    // the keys it did not take into astrNotTaken. Returns false with a message when the file is
    // missing or cannot be read.
    // The file of the export target's first preset in the export dialog's list; empty when it has none.
    static QString FirstExportPreset(bool bGame);
    static bool ReadExportOptionsFile(const QString& strPath, const std::set<int>& setShown, bool bGame,
                                      SExportOptions& sOptions, QStringList& astrNotTaken, QString& strError);
};
