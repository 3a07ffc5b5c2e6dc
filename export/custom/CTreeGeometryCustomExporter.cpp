#include "export/custom/CTreeGeometryCustomExporter.h"

#include "export/ExportPaths.h"
#include "framework/ZelDataFolders.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "geometry/GeometryExporterRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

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

std::string CTreeGeometryCustomExporter::MakeHandOffPath(const std::string& strPath)
{
    // Never the name of a file the user has: that file would be overwritten and then deleted.
    const std::string strStem = ExportPaths::Stem(strPath);
    std::string strHandOff = strStem + ".xml";
    for (int n = 1; QFileInfo::exists(QString::fromStdString(strHandOff)); ++n)
        strHandOff = strStem + "_" + std::to_string(n) + ".xml";
    return strHandOff;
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
    const std::string strHandOff = MakeHandOffPath(strPath);
    CTreeGeometryExporter* pRaw = m_bGameExporter ? FindGameGeometryExporter(strHandOff) : FindGeometryExporter(strHandOff);
    if (pRaw == nullptr || pRaw == this || !pRaw->Export(geometry, strHandOff))
        return false;

    // An argument list, never a shell: no text of the descriptor or the path is interpreted.
    QStringList astrArguments = QProcess::splitCommand(QString::fromStdString(m_strExtraArguments));
    astrArguments.append(QString::fromStdString(strHandOff));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(ResolveProgram(), astrArguments);
    bool bResult = true;
    if (!process.waitForStarted(5000))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The custom exporter application could not be started.\n");
        bResult = false;
    }
    else
    {
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>There may have been a problem with the custom exporter application.\n");
            bResult = false;
        }
        else if (process.exitCode() != 0)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The custom exporter application ended with exit code %d.\n",
                                    process.exitCode());
            bResult = false;
        }
    }
    QFile::remove(QString::fromStdString(strHandOff));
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
        ZelMasterXMLInterface xml;
        if (!xml.Load(entry.absoluteFilePath().toStdString()) || xml.GetRootName() != "ArborvaneMeshExporter")
            continue;
        auto pExporter = std::make_unique<CTreeGeometryCustomExporter>();
        pExporter->m_strMenuName = xml.GetChildString("Name", "");
        pExporter->m_strExtension = xml.GetChildString("Extension", "");
        pExporter->m_strExecutable = xml.GetChildString("Executable", "");
        pExporter->m_strExtraArguments = xml.GetChildString("ExtraArguments", "");
        pExporter->m_bGameExporter = xml.GetChildBool("GameExporter", false);
        pExporter->m_strFolder = dir.absolutePath();
        if (pExporter->m_strExtension.empty())
            continue;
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
