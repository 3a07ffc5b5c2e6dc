#include "export/cgf/CTreeGeometryCGFExporter.h"

#include "export/ExportLodSelection.h"
#include "export/ExportMaterialSteps.h"
#include "export/ExportPaths.h"
#include "export/cgf/SCgfMtlNameRecord.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>

namespace
{
constexpr std::uint16_t kuCgfMtlNameType = 0x1014;
constexpr std::uint16_t kuCgfMtlNameVersion = 0x0802;

bool CgfExportCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

void CgfProgress(const char* pText, float fFraction)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QString::fromLatin1(pText), fFraction);
}

SCgfMtlNameRecord CgfMaterialNameRecord(const std::string& strName)
{
    SCgfMtlNameRecord sRecord;
    std::strncpy(sRecord.m_acName, strName.c_str(), sizeof(sRecord.m_acName) - 1);
    return sRecord;
}
} // namespace

std::string CTreeGeometryCGFExporter::FindProjectDirectory(const std::string& strPath)
{
    const QString strFolder = QFileInfo(QString::fromStdString(strPath)).absolutePath();
    QDir dir(strFolder);
    while (!QFileInfo::exists(dir.absolutePath() + QStringLiteral("/project.json")))
    {
        if (!dir.cdUp())
            return std::string();
    }
    const QString strRelative = dir.relativeFilePath(strFolder);
    return strRelative == QStringLiteral(".") ? std::string() : (strRelative + QLatin1Char('/')).toStdString();
}

bool CTreeGeometryCGFExporter::WriteMaterials(CXmlStreamWriter& writer)
{
    CgfProgress("Packing textures", 0.0f);
    const std::string strBase = ExportPaths::BaseName(m_strPath);
    const int nLodMode = m_pGeometry->m_sOptions.m_eGroupingLod;

    SCgfMtlNameRecord sMain = CgfMaterialNameRecord(strBase);
    std::vector<std::int32_t> anPhysicalisation;
    std::string strNames;
    std::size_t uVisited = 0;
    const std::size_t uMaterials = m_pGeometry->m_mapMaterials.size();
    for (const auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        CgfProgress("Packing textures", float(uVisited++) / float(uMaterials));
        if (!ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            continue;
        anPhysicalisation.push_back(-1);
        strNames += material.Name;
        strNames += '\0';
        m_mapMaterialKeys[nId] = sMain.m_nSubMaterials++;
    }
    strNames += '\0';
    BeginChunk(kuCgfMtlNameType, kuCgfMtlNameVersion, &sMain, sizeof(sMain));
    AppendInts(anPhysicalisation);
    AppendBytes(strNames.data(), strNames.size());
    m_mapMaterialKeys[-1] = EndChunk();

    const SCgfMtlNameRecord sProxy = CgfMaterialNameRecord(strBase + "Proxy");
    BeginChunk(kuCgfMtlNameType, kuCgfMtlNameVersion, &sProxy, sizeof(sProxy));
    AppendInts({0x1100});
    m_mapMaterialKeys[-3] = EndChunk();
    const SCgfMtlNameRecord sCollide = CgfMaterialNameRecord(strBase + "Collide");
    BeginChunk(kuCgfMtlNameType, kuCgfMtlNameVersion, &sCollide, sizeof(sCollide));
    AppendInts({0x1001});
    m_mapMaterialKeys[-5] = EndChunk();

    const std::string strMaterialFile = ExportPaths::Folder(m_strPath) + strBase + ".mtl";
    if (!writer.Open(strMaterialFile.c_str(), "", true))
    {
        CgfProgress("Packing textures", 1.0f);
        return false;
    }
    writer.BeginElement("Material");
    writer.WriteAttribute("MtlFlags", "524544");
    writer.WriteAttribute("vertModifType", "0");
    // A sub-material's element describes its packed textures. The texture packer is not part of this
    // build, so no material is packed, and an unpacked material keeps its index but gets no element.
    writer.BeginElement("SubMaterials");
    writer.EndElement();
    writer.EndElement();
    CgfProgress("Packing textures", 1.0f);
    return true;
}

bool CTreeGeometryCGFExporter::ExportGeometry()
{
    Reset();
    for (float& f : m_pGeometry->m_matTransform.m_afData)
        f *= 100.0f;
    m_strProjectDirectory = FindProjectDirectory(m_strPath);
    const std::string strBase = ExportPaths::BaseName(m_strPath);
    const int nLodMode = m_pGeometry->m_sOptions.m_eGroupingLod;
    ExportLodSelection::WarnAboutBillboards(*m_pGeometry, m_strPath.c_str());

    CXmlStreamWriter materialWriter;
    bool bResult = false;
    if (!CgfExportCancelled() && WriteMaterials(materialWriter))
    {
        CgfProgress("Exporting geometry", 0.0f);
        const std::int32_t nGroup = AddNode(strBase + "_group", 0, 0, std::string());
        int k = 1;
        for (const SExportCollisionObject& object : m_pGeometry->m_aCollisionObjects)
        {
            char acName[64];
            std::snprintf(acName, sizeof(acName), "$physics_proxy_%d", k++);
            AddPhysicsProxy(acName, nGroup, object);
        }
        const std::vector<SGeometryNode*>& apLods = m_pGeometry->m_sRoot.m_aChildren;
        const int nLods = int(apLods.size());
        const int nStart = nLodMode == 3 && nLods != 0 ? nLods - 1 : 0;
        for (int i = nStart; i < nLods; ++i)
        {
            if (CgfExportCancelled())
                break;
            CgfProgress("Exporting geometry", float(i) / float(nLods));
            if (i == 0 || nStart != 0)
            {
                const std::int32_t nMesh = AddMeshChunk(*apLods[i]);
                AddNode(strBase, nMesh, nGroup, std::string());
            }
            else
            {
                const std::string strName = "$lod" + std::to_string(i) + "_" + strBase;
                const std::int32_t nLodGroup = AddNode(strName + "_group", 0, nGroup, std::string());
                const std::int32_t nMesh = AddMeshChunk(*apLods[i]);
                AddNode(strName, nMesh, nLodGroup, std::string());
            }
        }
        bResult = !CgfExportCancelled() && WriteFile();
        CgfProgress("Exporting geometry", 1.0f);
    }
    // The material file is put in place only with the chunk file.
    if (bResult)
        bResult = materialWriter.Close();
    else
        materialWriter.Discard();
    Reset();
    return bResult;
}
