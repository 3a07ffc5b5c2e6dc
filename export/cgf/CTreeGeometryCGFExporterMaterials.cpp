/*
 * Runs the export from start to end and produces the material data. ExportGeometry has
 * WriteMaterials add the name chunks and fill the material file, then adds the group node, the
 * collision proxies and the levels of detail, and writes the chunk file before the material file
 * is closed. Materials come first because they fill m_mapMaterialKeys, which the mesh and node
 * code reads. Cancellation is polled between these steps; once seen, no chunk file is written and
 * the material file is discarded.
 */
#include "export/cgf/CTreeGeometryCGFExporter.h"

#include "export/ExportLodSelection.h"
#include "export/ExportMaterialSteps.h"
#include "export/ExportPaths.h"
#include "export/cgf/SCgfMtlNameRecord.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/textures/SPackedTexture.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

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

// Joins the values with commas and no spaces, each with at most six significant digits: {0.25, 1,
// 0} gives "0.25,1,0".
std::string CgfNumbers(std::initializer_list<float> afValues)
{
    std::string strText;
    for (float f : afValues)
    {
        char szValue[32];
        std::snprintf(szValue, sizeof(szValue), "%g", double(f));
        strText += (strText.empty() ? "" : ",") + std::string(szValue);
    }
    return strText;
}

SCgfMtlNameRecord CgfMaterialNameRecord(const std::string& strName)
{
    SCgfMtlNameRecord sRecord;
    std::strncpy(sRecord.m_acName, strName.c_str(), sizeof(sRecord.m_acName) - 1);
    return sRecord;
}
} // namespace

// Climbs from the output folder, made absolute first, until project.json turns up or cdUp fails at
// the root. With that file in /work/game, an export to /work/game/objects/trees/oak.cgf gives
// "objects/trees/".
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
    // An output placed directly in the project folder yields ".", which is returned as empty so
    // that no "./" ends up in the texture paths.
    return strRelative == QStringLiteral(".") ? std::string() : (strRelative + QLatin1Char('/')).toStdString();
}

void CTreeGeometryCGFExporter::WriteSubMaterial(CXmlStreamWriter& writer, const CAssets::SMaterial& material,
                                                const std::vector<SPackedTexture>& aOutputs, const float afBend[3])
{
    const bool bBillboard = material.Name.find("_Billboard_Mat") != std::string::npos;
    // Billboards are written as one-sided whatever the material says, yet still get the alpha test
    // below.
    const bool bTwoSided = material.TwoSided && !bBillboard;
    const SPackedTexture& diffuse = aOutputs[0];
    const SPackedTexture& bump = aOutputs[1];
    const SPackedTexture& opacity = aOutputs[2];
    const auto HasFile = [](const SPackedTexture& t) { return !t.m_strFile.empty(); };
    writer.BeginElement("Material");
    writer.WriteAttribute("Name", material.Name.c_str());
    writer.WriteAttribute("MtlFlags", bTwoSided ? "524418" : "524416");
    writer.WriteAttribute("GenMask", bBillboard ? "1002410800000" : "2410801000");
    // A diffuse map is paired with white; without one the packed constant colour is written. The
    // temporary strings live until the call ends.
    writer.WriteAttribute("Diffuse", HasFile(diffuse) ? std::string("1,1,1").c_str()
                                                      : CgfNumbers({diffuse.m_afColor[0], diffuse.m_afColor[1],
                                                                    diffuse.m_afColor[2]}).c_str());
    writer.WriteAttribute("Opacity", "1.0");
    writer.WriteAttribute("Specular", "0.06,0.06,0.06");
    writer.WriteAttribute("Emissive", "0,0,0");
    writer.WriteAttribute("Shininess", HasFile(bump) ? std::string("255").c_str()
                                                     : std::to_string(int(diffuse.m_afColor[0])).c_str());
    writer.WriteAttribute("LayerAct", "1");
    writer.WriteAttribute("Shader", "Vegetation");
    writer.WriteAttribute("StringGenMask", bBillboard ? "%LEAVES%ARBORVANE_BILLBOARD%TEMP_VEGETATION%VERTCOLORS"
                                                      : "%LEAVES%DETAIL_BENDING%NORMAL_MAP%TEMP_VEGETATION%VERTCOLORS");
    if (bBillboard || material.TwoSided)
        writer.WriteAttribute("AlphaTest", "0.3");
    writer.BeginElement("Textures");
    const std::pair<const char*, const SPackedTexture*> aMaps[] = {
        {"Diffuse", &diffuse}, {"Bumpmap", &bump}, {"Opacity", &opacity}};
    for (const auto& [pMap, pTexture] : aMaps)
    {
        if (!HasFile(*pTexture))
            continue;
        // The extension is swapped: "oak.png" under "objects/trees/" becomes
        // "objects/trees/oak.dds". A name without a dot is kept whole, as substr accepts npos.
        const std::size_t uDot = pTexture->m_strFile.rfind('.');
        const std::string strFile = m_strProjectDirectory + pTexture->m_strFile.substr(0, uDot) + ".dds";
        writer.BeginElement("Texture");
        writer.WriteAttribute("Map", pMap);
        writer.WriteAttribute("File", strFile.c_str());
        writer.EndElement();
    }
    writer.EndElement();
    writer.BeginElement("PublicParams");
    writer.WriteAttribute("IndirectColor", "0.25,0.25,0.25");
    // Three cases: a file in the third packed map gives white and 1; a two-sided material with
    // only a constant there gives that colour and the subsurface amount; otherwise the multiplier
    // stays 0 and no TransmittanceColor is written.
    float fBackDiffuse = 0.0f;
    if (HasFile(opacity))
    {
        writer.WriteAttribute("TransmittanceColor", "1,1,1");
        fBackDiffuse = 1.0f;
    }
    else if (material.TwoSided && opacity.m_bUsed)
    {
        writer.WriteAttribute("TransmittanceColor",
                              CgfNumbers({opacity.m_afColor[0], opacity.m_afColor[1], opacity.m_afColor[2]}).c_str());
        fBackDiffuse = material.Maps[CAssets::SLOT_SUBSURFACE_AMOUNT].ColorX;
    }
    writer.WriteAttribute("BackDiffuseMultiplier", CgfNumbers({fBackDiffuse}).c_str());
    writer.WriteAttribute("bendDetailFrequency", CgfNumbers({afBend[0]}).c_str());
    writer.WriteAttribute("bendDetailBranchAmplitude", CgfNumbers({afBend[1]}).c_str());
    writer.WriteAttribute("bendDetailLeafAmplitude", CgfNumbers({afBend[2]}).c_str());
    writer.EndElement();
    writer.EndElement();
}

// Goes over the materials twice with the same filter: first to number them and collect their names
// for the chunk, then to write their elements.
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
        // The record's own counter hands out indices 0, 1, 2 and ends as the count, so the chunk
        // must not be begun before this loop is done.
        m_mapMaterialKeys[nId] = sMain.m_nSubMaterials++;
    }
    // An extra zero ends the list: "Bark" and "Leaf" give 11 bytes, two names with a zero each
    // plus this one.
    strNames += '\0';
    BeginChunk(kuCgfMtlNameType, kuCgfMtlNameVersion, &sMain, sizeof(sMain));
    AppendInts(anPhysicalisation);
    AppendBytes(strNames.data(), strNames.size());
    // Negative keys hold chunk ids, not sub-material indices, so material ids must stay clear of
    // them. AddNodeChunk reads this one as the default.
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
    // A material whose textures cannot be packed keeps its index but gets no element.
    float afBend[3] = {0.0f, 0.0f, 0.0f};
    m_pGeometry->GetLumberyardWindSettings(afBend[0], afBend[1], afBend[2]);
    writer.BeginElement("SubMaterials");
    for (const auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        if (!ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            continue;
        std::vector<SPackedTexture> aOutputs;
        // Without a renderer each material is passed over, and the file still gets an empty
        // SubMaterials element.
        if (m_pGeometry->m_pTexturePackRenderer == nullptr ||
            !m_pGeometry->PackTextures(material, m_strPath, aOutputs, false, nullptr))
            continue;
        // Pads a short result, because WriteSubMaterial indexes the first three entries without
        // checking.
        aOutputs.resize(5);
        WriteSubMaterial(writer, material, aOutputs, afBend);
    }
    writer.EndElement();
    writer.EndElement();
    CgfProgress("Packing textures", 1.0f);
    return true;
}

bool CTreeGeometryCGFExporter::ExportGeometry()
{
    Reset();
    // Scales in place before AddMeshChunk reads the matrix; normals are brought back to unit
    // length there.
    for (float& f : m_pGeometry->m_matTransform.m_afData)
        f *= 100.0f;
    m_strProjectDirectory = FindProjectDirectory(m_strPath);
    const std::string strBase = ExportPaths::BaseName(m_strPath);
    const int nLodMode = m_pGeometry->m_sOptions.m_eGroupingLod;
    // Runs before the materials and levels are read, so anything it adds to the geometry is
    // exported too.
    ExportLodSelection::AddBillboards(*m_pGeometry, m_strPath);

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
        // Mode 3 exports just the last level: with 4 levels the loop starts at 3. The test for an
        // empty list keeps the start from becoming -1.
        const int nStart = nLodMode == 3 && nLods != 0 ? nLods - 1 : 0;
        for (int i = nStart; i < nLods; ++i)
        {
            if (CgfExportCancelled())
                break;
            CgfProgress("Exporting geometry", float(i) / float(nLods));
            if (i == 0 || nStart != 0)
            {
                // The mesh comes first because the node needs its id. For a level without faces
                // that id is -1, and the node is written all the same.
                const std::int32_t nMesh = AddMeshChunk(*apLods[i]);
                AddNode(strBase, nMesh, nGroup, std::string());
            }
            else
            {
                // Level 1 of "oak" becomes "$lod1_oak" inside "$lod1_oak_group", itself inside
                // "oak_group".
                const std::string strName = "$lod" + std::to_string(i) + "_" + strBase;
                const std::int32_t nLodGroup = AddNode(strName + "_group", 0, nGroup, std::string());
                const std::int32_t nMesh = AddMeshChunk(*apLods[i]);
                AddNode(strName, nMesh, nLodGroup, std::string());
            }
        }
        // Cancellation is tested again because the loop above may have stopped early, and a
        // partial file must not be written.
        bResult = !CgfExportCancelled() && WriteFile();
        CgfProgress("Exporting geometry", 1.0f);
    }
    // The material file is put in place only with the chunk file.
    if (bResult)
        bResult = materialWriter.Close();
    else
        materialWriter.Discard();
    // The exporter is a global that outlives the call, so this export's chunks and keys are
    // dropped.
    Reset();
    return bResult;
}
