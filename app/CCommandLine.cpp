/*
 * Turns the program's arguments into an SCommandLine, finds the tree file they name, and carries
 * out a run without a window. Parse checks the form and combination of the options but touches no
 * file; ResolveTreeFile does the looking up when RunHeadless starts. RunHeadless then loads one
 * document, makes it the application's active one and passes exports on to RunExport. Errors in
 * the arguments come back as text for the caller to print, while RunHeadless prints its own and
 * answers with an exit code.
 */
#include "app/CCommandLine.h"

#include "app/CHeadlessApp.h"
#include "app/CMainHeapWarmer.h"
#include "framework/ZelDataFolders.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <thread>

namespace
{

QString MissingValue(const QString& strOption, const char* pWhat)
{
    return QString("<arborvane error> Option '%1' must be followed by %2.\n").arg(strOption, QString::fromLatin1(pWhat));
}

} // namespace

bool CCommandLine::Parse(const QStringList& astrArguments, SCommandLine& sResult, QString& strError)
{
    // Options are gathered in a local record and copied out at the very end, so a failed parse
    // leaves sResult as it was.
    SCommandLine sParsed;
    const int nArguments = int(astrArguments.size());
    for (int i = 0; i < nArguments; ++i)
    {
        const QString& strArgument = astrArguments[i];
        const bool bHasValue = i + 1 < nArguments;
        // Captures i by reference and moves it onto the value, so the loop's next step passes over
        // it. "-export -h" fails here with a missing filename rather than exporting to a file
        // called "-h". For the same reason "-test_version -1" is refused, so the -1 a record
        // starts with can only mean that no version was given.
        auto TakeValue = [&](QString& strTarget, const char* pWhat)
        {
            // A following option is never taken as the value.
            if (!bHasValue || astrArguments[i + 1].startsWith('-'))
            {
                strError = MissingValue(strArgument, pWhat);
                return false;
            }
            strTarget = astrArguments[++i];
            return true;
        };

        if (strArgument == "-h")
        {
            sParsed.m_bHelp = true;
        }
        else if (strArgument == "-export" || strArgument == "-export_game")
        {
            if (!TakeValue(sParsed.m_strExportFile, "a filename"))
                return false;
            sParsed.m_bExportGame = strArgument == "-export_game";
        }
        else if (strArgument == "-export_options")
        {
            if (!TakeValue(sParsed.m_strExportOptions, "a filename"))
                return false;
        }
        else if (strArgument == "-test" || strArgument == "-testMT")
        {
            if (!TakeValue(sParsed.m_strTestFolder, "a folder"))
                return false;
            sParsed.m_bTestMultithreaded = strArgument == "-testMT";
        }
        else if (strArgument == "-test_version")
        {
            QString strVersion;
            if (!TakeValue(strVersion, "a number"))
                return false;
            bool bOk = false;
            sParsed.m_nTestVersion = strVersion.toInt(&bOk);
            if (!bOk)
            {
                strError = MissingValue(strArgument, "a number");
                return false;
            }
        }
        else if (strArgument == "-training")
        {
            if (!TakeValue(sParsed.m_strTrainingFile, "a filename"))
                return false;
        }
        else if (strArgument.startsWith('-'))
        {
            strError = QString("<arborvane error> Unknown option '%1'.\n").arg(strArgument);
            return false;
        }
        else if (!sParsed.m_strTreeFile.isEmpty())
        {
            strError = QString("<arborvane error> Only one tree file can be given ('%1' and '%2').\n")
                           .arg(sParsed.m_strTreeFile, strArgument);
            return false;
        }
        else
        {
            sParsed.m_strTreeFile = strArgument;
        }
    }

    const int nActions = int(sParsed.IsExport()) + int(sParsed.IsTest()) + int(sParsed.IsTraining());
    // With -h the rules on combinations are skipped: "-h -export out.x" parses although it names
    // no tree. Unknown options and missing values still fail, because the loop above has already
    // returned.
    if (!sParsed.m_bHelp)
    {
        if (nActions > 1)
        {
            strError = "<arborvane error> Only one of -export, -export_game, -test, -testMT and -training can be given.\n";
            return false;
        }
        if (nActions == 1 && sParsed.m_strTreeFile.isEmpty())
        {
            strError = "<arborvane error> A tree file must be given to export, test or render training images.\n";
            return false;
        }
        if (!sParsed.m_strExportOptions.isEmpty() && !sParsed.IsExport())
        {
            strError = "<arborvane error> Option '-export_options' needs '-export' or '-export_game'.\n";
            return false;
        }
    }

    sResult = sParsed;
    return true;
}

QString CCommandLine::UsageText()
{
    // This text is kept by hand beside the chain of comparisons in Parse; an option added or
    // renamed there needs its line here too.
    return QStringLiteral(
        "Usage: arborvane [tree file] [options]\n"
        "\n"
        "Without options the tree file opens in the main window. A name that is not a file names an\n"
        "installed sample model (for example Oak).\n"
        "\n"
        "Options:\n"
        "  -h                       Print this text.\n"
        "  -export <file>           Export the tree through the exporter for the file's extension.\n"
        "  -export_game <file>      Export the tree through the game exporter for the file's extension.\n"
        "  -export_options <file>   Apply an export options file before exporting.\n"
        "  -test <folder>           Write test data and images into the folder.\n"
        "  -testMT <folder>         As -test, computing with all processors.\n"
        "  -test_version <number>   Version number written with the test data.\n"
        "  -training <file.json>    Render the training images the JSON file describes.\n"
        "\n"
        "Export, test and training runs need no display and end with exit code 0 on success.\n");
}

QString CCommandLine::ResolveTreeFile(const QString& strName)
{
    // A real file wins over a sample of the same name, and its path is returned just as it was
    // given.
    if (QFileInfo(strName).isFile())
        return strName;
    const QString strSamples = ZelFindDataFolder(QStringLiteral("samples"));
    if (strSamples.isEmpty() || strName.isEmpty())
        return QString();
    // Brings the name into the form of the paths the iterator gives: forward slashes and the
    // suffix. "Oak" becomes "Oak.avp"; on Windows "Trees\Oak" becomes "Trees/Oak.avp".
    QString strWanted = QDir::fromNativeSeparators(strName);
    if (!strWanted.endsWith(QLatin1String(".avp"), Qt::CaseInsensitive))
        strWanted += QLatin1String(".avp");
    // Sorted, so that a name found in two folders always gives the same sample.
    QStringList astrFound;
    QDirIterator it(strSamples, {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString strPath = it.next();
        // Cuts off the samples folder and the slash after it: with "/x/samples" (10 characters),
        // "/x/samples/Trees/Oak.avp" is cut from position 11 and leaves "Trees/Oak.avp". This
        // counts on strSamples having no slash at its end.
        const QString strRelative = strPath.mid(strSamples.size() + 1);
        // Either the path below the samples folder or the bare file name may match, so both
        // "Trees/Oak" and "Oak" find that file, in any letter case.
        if (strRelative.compare(strWanted, Qt::CaseInsensitive) == 0 ||
            QFileInfo(strPath).fileName().compare(strWanted, Qt::CaseInsensitive) == 0)
            astrFound.append(strPath);
    }
    astrFound.sort();
    return astrFound.isEmpty() ? QString() : astrFound.front();
}

int CCommandLine::RunHeadless(const SCommandLine& sCommandLine, CHeadlessApp* pKeeper)
{
    // The name as the user typed it, for the messages. It stays in a local because printf is given
    // a pointer into its bytes. m_bHelp is not looked at in this method, so a help request has to
    // be answered before calling it.
    const QByteArray strTree = sCommandLine.m_strTreeFile.toUtf8();
    const QString strTreeFile = ResolveTreeFile(sCommandLine.m_strTreeFile);
    if (strTreeFile.isEmpty())
    {
        std::printf("<arborvane error> File [%s] cannot be found.\n", strTree.constData());
        std::fflush(stdout);
        return 1;
    }
    // The run works on one document; the application answers for it as the active one.
    auto pDocument = std::make_unique<CTreeDocument>();
    CTreeDocument& document = *pDocument;
    // The cast gives null when there is no application or it is of another type. The run then goes
    // on without an active document being set.
    auto* pApp = dynamic_cast<CDocumentConsoleApp*>(ZelSysApp::Get());
    if (pApp != nullptr)
        pApp->SetDocument(&document);
    bool bLoaded = false;
    {
        // An export's ray tracer starts while the document loads: made by the compute's first
        // cast, it kept every other thread of the compute waiting for it.
        std::thread rayTracerStart;
        if (ZelSysApp* pSysApp = ZelSysApp::Get(); pSysApp != nullptr && sCommandLine.IsExport())
            rayTracerStart = std::thread([pSysApp] { pSysApp->GetRayTracingDevice(); });
        const CMainHeapWarmer warmer(strTreeFile);
        bLoaded = document.LoadModel(strTreeFile, false);
        // A std::thread that is destroyed while still joinable ends the program, so the join must
        // come before the block closes. For runs other than exports no thread was started and
        // joinable() is false.
        if (rayTracerStart.joinable())
            rayTracerStart.join();
    }
    // Failure is the starting value and only RunExport can change it, so a failed load and a test
    // or training run both end with 1.
    int nExitCode = 1;
    std::unique_ptr<CTreeGeometry> pGeometry;
    if (!bLoaded)
    {
        std::printf("<arborvane error> The tree [%s] could not be loaded.\n", strTree.constData());
    }
    else if (sCommandLine.IsExport())
    {
        // RunExport is asked to hand over its geometry only when there is a keeper to take it. A
        // null pointer tells it to free the geometry itself.
        nExitCode = RunExport(sCommandLine, document, pKeeper != nullptr ? &pGeometry : nullptr);
    }
    else
    {
        // Test and training output come with the rendering of test images.
        const char* pWhat = sCommandLine.IsTest() ? "Test output" : "Training output";
        std::printf("<arborvane error> %s of [%s] cannot run: this build cannot render it yet.\n", pWhat,
                    strTree.constData());
    }
    std::fflush(stdout);
    // Freeing a large model (its nodes, meshes and generators) and its export's levels takes
    // milliseconds that a process ending next need not spend: both are left to the system.
    if (pKeeper != nullptr)
    {
        // Ownership of both moves to the keeper, and pGeometry may be empty here, as after a
        // failed load. The application still points at the document on this path, so the keeper
        // has to hold it for as long as anything may ask for the active one.
        pKeeper->KeepUntilExit(std::move(pDocument), std::move(pGeometry));
        return nExitCode;
    }
    // The document is freed when this method returns, so the application must let go of its
    // pointer first.
    if (pApp != nullptr)
        pApp->SetDocument(nullptr);
    return nExitCode;
}
