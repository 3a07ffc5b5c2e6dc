#include "export/custom/CTreeGeometryCustomExporter.h"

#include "framework/ZelDataFolders.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "geometry/GeometryExporterRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace
{
std::vector<std::unique_ptr<CTreeGeometryCustomExporter>>& CustomExporterList()
{
    static std::vector<std::unique_ptr<CTreeGeometryCustomExporter>> s_apExporters;
    return s_apExporters;
}

// Whether the program's own exporter, in either registry, handles the extension.
bool IsBuiltInExtension(const std::string& strExtension)
{
    for (const bool bGame : {false, true})
    {
        const GeometryExporterMap& map = GetGeometryExporters(bGame);
        const auto it = map.find(strExtension);
        if (it == map.end())
            continue;
        bool bCustom = false;
        for (const auto& pCustom : CustomExporterList())
            bCustom = bCustom || pCustom.get() == it->second;
        if (!bCustom)
            return true;
    }
    return false;
}
} // namespace

CTreeGeometryCustomExporter::~CTreeGeometryCustomExporter()
{
    if (m_bRegistered)
        UnregisterGeometryExporter(m_strExtension, this);
}

QString CTreeGeometryCustomExporter::ResolveProgram() const
{
    const QString strExecutable = QString::fromStdString(m_strExecutable);
    if (!m_strFolder.isEmpty() && !strExecutable.isEmpty())
    {
        const QFileInfo inFolder(QDir(m_strFolder).filePath(strExecutable));
        if (inFolder.exists() && !inFolder.isDir())
            return inFolder.absoluteFilePath();
    }
    return strExecutable;
}

bool CTreeGeometryCustomExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    // The program writes beside its hand-off file under the hand-off's base name, and the file the
    // user asked for is the one to write. A private folder beside the target gives the hand-off
    // that name without touching a file the user has, and the program's files are moved into place
    // only once it has succeeded.
    const QFileInfo target(QString::fromStdString(strPath));
    QTemporaryDir work(target.absolutePath() + "/.export-XXXXXX");
    if (!work.isValid())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strPath.c_str(),
                                qPrintable(work.errorString()));
        return false;
    }
    const QString strHandOffName = target.completeBaseName() + ".xml";
    const std::string strHandOff = work.filePath(strHandOffName).toStdString();
    CTreeGeometryExporter* pRaw = m_bGameExporter ? FindGameGeometryExporter(strHandOff) : FindGeometryExporter(strHandOff);
    if (pRaw == nullptr || pRaw == this || !pRaw->Export(geometry, strHandOff))
        return false;

    // An argument list, never a shell: no text of the descriptor or the path is interpreted.
    QStringList astrArguments = QProcess::splitCommand(QString::fromStdString(m_strExtraArguments));
    astrArguments.append(QString::fromStdString(strHandOff));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(ResolveProgram(), astrArguments);
    if (!process.waitForStarted(5000))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The custom exporter application could not be started.\n");
        return false;
    }
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>There may have been a problem with the custom exporter application.\n");
        return false;
    }
    if (process.exitCode() != 0)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The custom exporter application ended with exit code %d.\n",
                                process.exitCode());
        return false;
    }

    QFile::remove(QString::fromStdString(strHandOff));
    const QFileInfoList aWritten = QDir(work.path()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    const auto itTarget = std::find_if(aWritten.begin(), aWritten.end(), [&](const QFileInfo& file)
                                       { return file.fileName().compare(target.fileName(), Qt::CaseInsensitive) == 0; });
    if (itTarget == aWritten.end())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>The custom exporter application did not write [%s].\n",
                                strPath.c_str());
        return false;
    }
    if (!ZelMoveFileReplacing(itTarget->absoluteFilePath().toStdString(), strPath))
        return false;
    // Files the program writes besides the target (material libraries, textures) go beside it.
    bool bResult = true;
    for (const QFileInfo& file : aWritten)
        if (file.fileName() != itTarget->fileName())
            bResult = ZelMoveFileReplacing(file.absoluteFilePath().toStdString(),
                                           target.dir().filePath(file.fileName()).toStdString())
                      && bResult;
    return bResult;
}

void ScanCustomExporters()
{
    const QString strFolder = ZelFindDataFolder(QStringLiteral("custom_exporters"));
    if (strFolder.isEmpty())
    {
        CustomExporterList().clear();
        return;
    }
    ScanCustomExportersIn(strFolder);
}

void ScanCustomExportersIn(const QString& strFolder)
{
    CustomExporterList().clear();
    const QDir dir(strFolder);
    if (!dir.exists())
        return;
    const QFileInfoList aEntries = dir.entryInfoList({QStringLiteral("*.avme")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& entry : aEntries)
    {
        // A descriptor that cannot be used is named, so its author learns why no exporter appeared.
        const auto Refuse = [&entry](const char* pReason) {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The custom exporter [%s] was not added: %s.\n",
                                    entry.fileName().toUtf8().constData(), pReason);
        };
        ZelMasterXMLInterface xml;
        if (!xml.Load(entry.absoluteFilePath().toStdString()) || xml.GetRootName() != "ArborvaneMeshExporter")
        {
            Refuse("the file is not an exporter descriptor");
            continue;
        }
        auto pExporter = std::make_unique<CTreeGeometryCustomExporter>();
        pExporter->m_strMenuName = xml.GetChildString("Name", "");
        pExporter->m_strExtension = xml.GetChildString("Extension", "");
        pExporter->m_strExecutable = xml.GetChildString("Executable", "");
        pExporter->m_strExtraArguments = xml.GetChildString("ExtraArguments", "");
        pExporter->m_bGameExporter = xml.GetChildBool("GameExporter", false);
        pExporter->m_strFolder = dir.absolutePath();
        if (pExporter->m_strExtension.empty())
        {
            Refuse("it names no file extension");
            continue;
        }
        // Files are matched to exporters by their lower-case extension, which is one word.
        std::string& strExtension = pExporter->m_strExtension;
        if (!std::all_of(strExtension.begin(), strExtension.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
            }))
        {
            Refuse("its extension is not a file extension");
            continue;
        }
        std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                       [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
        // Every custom export needs the raw XML exporter for its hand-off file, and the program's
        // own formats stay with the program.
        if (GetExporterExtension("." + pExporter->m_strExtension) == "xml" || IsBuiltInExtension(pExporter->m_strExtension))
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>The custom exporter [%s] was not added: '.%s' files are written by the program itself.\n",
                                    entry.fileName().toUtf8().constData(), pExporter->m_strExtension.c_str());
            continue;
        }
        pExporter->m_bRegistered = RegisterGeometryExporter(pExporter->m_strExtension, pExporter.get());
        if (pExporter->m_bRegistered)
        {
            // A later descriptor of the same flavour and extension replaces an earlier one.
            auto& apExporters = CustomExporterList();
            for (auto& pOld : apExporters)
                if (pOld->m_bRegistered && pOld->m_strExtension == pExporter->m_strExtension &&
                    pOld->m_bGameExporter == pExporter->m_bGameExporter)
                    pOld->m_bRegistered = false;
            apExporters.push_back(std::move(pExporter));
        }
    }
}
