/*
 * Carries out the export steps that do not depend on one runtime format. PackMaterials decides
 * which materials are written and records their positions, which MaterialIndex then looks up for
 * the draw calls made from AppendMaterialRuns, so materials are packed before levels are
 * converted. AddLods drives the levels and SaveFile adds collision objects and bones before
 * writing. Progress, cancellation and messages go through ZelSysApp; the lists and maps belong to
 * the caller.
 */
#include "export/runtime/RuntimeExportSteps.h"

#include "export/ArborvaneDataBuffer/CWriter.h"
#include "export/ExportMaterialSteps.h"
#include "framework/CAppPreferences.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SGeometryNode.h"
#include "geometry/textures/SPackedTexture.h"
#include "model/CTreeModel.h"

#include <QString>

#include <algorithm>

namespace ADB = ArborvaneDataBuffer;

// Without an application object nothing can cancel, so the export runs through.
bool RuntimeExportSteps::IsCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

void RuntimeExportSteps::Progress(const char* szText, float fFraction)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QString::fromLatin1(szText), fFraction);
}

// Adds to the set without clearing it, so an exporter can put its own ids beside these.
void RuntimeExportSteps::DeclareOptions(std::set<int>& setOptions)
{
    setOptions.insert(5);
    for (int nId = 11; nId <= 26; ++nId)
        setOptions.insert(nId);
    setOptions.insert(28);
    for (int nId = 31; nId <= 38; ++nId)
        setOptions.insert(nId);
}

// "__Oak_Bark" becomes "Oak_Bark"; a name made of underscores alone becomes empty.
std::string RuntimeExportSteps::WithoutLeadingUnderscores(const std::string& strName)
{
    const std::size_t uFirst = strName.find_first_not_of('_');
    return uFirst == std::string::npos ? std::string() : strName.substr(uFirst);
}

// Setting 0 picks the unit nearest to the scene's scale. Other settings are one above the unit's
// index, so 3 asks for unit 2.
float RuntimeExportSteps::UnitFactor(int eConvertToUnit, float fSceneUnitsScale)
{
    const int nUnit = eConvertToUnit == 0 ? CAppPreferences::NearestSceneUnit(fSceneUnitsScale) : eConvertToUnit - 1;
    return CAppPreferences::SceneUnitFactor(nUnit);
}

void RuntimeExportSteps::FillTreeInfo(ADB::ArborvaneSDK::CTreeInfoWriter& info, const CTreeGeometry& geometry)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const SExportOptions& o = geometry.m_sOptions;
    info.m_fUnitFactor = UnitFactor(o.m_eConvertToUnit, pApp != nullptr ? pApp->GetSceneUnitsScale() : 6.0f);
    info.m_nSwapYZ = o.m_bSwapYZ ? 1 : 0;
    info.m_aItems.clear();
    // Without a model the list stays empty, but the swap flag and unit factor above are already
    // valid.
    if (geometry.m_pTreeModel == nullptr)
        return;
    // The file lists the entries in byte order of their UTF-8 keys.
    std::map<std::string, std::string> mapInformation;
    for (const auto& [strKey, strValue] : geometry.m_pTreeModel->GetTreeInformation())
        mapInformation[strKey.toStdString()] = strValue.toStdString();
    for (const auto& [strKey, strValue] : mapInformation)
    {
        ADB::ArborvaneSDK::CTreeInfoItemWriter& item = info.m_aItems.emplace_back();
        item.m_strKey = strKey;
        item.m_strValue = strValue;
    }
}

// Appends without clearing, so a list that already holds these objects would get them twice.
void RuntimeExportSteps::FillCollisionObjects(std::vector<ADB::ArborvaneSDK::CCollisionObjectWriter>& aObjects,
                                              const CTreeGeometry& geometry)
{
    for (const SExportCollisionObject& object : geometry.m_aCollisionObjects)
    {
        // Already in export space: the export entry transformed them with the geometry.
        ADB::ArborvaneSDK::CCollisionObjectWriter& c = aObjects.emplace_back();
        c.m_vCenter = {object.m_vecCenter.x, object.m_vecCenter.y, object.m_vecCenter.z};
        c.m_vEnd = {object.m_vecEnd.x, object.m_vecEnd.y, object.m_vecEnd.z};
        c.m_fRadius = object.m_fRadius;
        c.m_strUserData = object.m_strUserData;
    }
}

void RuntimeExportSteps::FillBones(std::vector<ADB::GameEngine8::SBone>& aBones, const CTreeGeometry& geometry)
{
    for (const auto& [uId, bone] : geometry.m_mapBones)
    {
        ADB::GameEngine8::SBone& b = aBones.emplace_back();
        b.m_uiId = bone.m_uiId;
        // The file stores the parent id signed, so 0xFFFFFFFF is written as -1.
        b.m_nParentId = std::int32_t(bone.m_uiParentId);
        for (int k = 0; k < 3; ++k)
        {
            b.m_afStart[k] = bone.m_vecStart[k];
            b.m_afEnd[k] = bone.m_vecEnd[k];
        }
        b.m_fRadius = bone.m_fRadius;
    }
}

// Links material ids to positions in the file. With ids 2, 5 and 9, of which 5 is not exported,
// the map gets 2 -> 0 and 9 -> 1. This holds only if fnWrite appends exactly one material per
// call, and if the map comes in empty, as old entries are not removed.
void RuntimeExportSteps::PackMaterials(CTreeGeometry& geometry, const std::string& strPath, int nLodMode,
                                       const FMaterialWrite& fnWrite,
                                       std::map<std::uint32_t, std::uint32_t>& mapMaterialIndex)
{
    Progress("Packing textures", 0.0f);
    const std::size_t uMaterials = geometry.m_mapMaterials.size();
    std::size_t k = 0;
    std::uint32_t uWritten = 0;
    for (const auto& [nId, material] : geometry.m_mapMaterials)
    {
        // The fraction counts skipped materials too, so it rises evenly: with four materials 0,
        // 0.25, 0.5, 0.75. An empty map never reaches the division.
        Progress("Packing textures", float(k++) / float(uMaterials));
        if (!ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            continue;
        // Without a renderer for the packer (no graphics context) the material lists no maps.
        std::vector<ADB::ArborvaneSDK::CMaterialMapWriter> aMaps;
        std::vector<SPackedTexture> aOutputs;
        // If packing fails, the material is still written, only without maps; leaving it out would
        // make its faces fall back to the first material.
        if (geometry.m_pTexturePackRenderer != nullptr &&
            geometry.PackTextures(material, strPath, aOutputs, false, nullptr))
            for (const SPackedTexture& output : aOutputs)
            {
                ADB::ArborvaneSDK::CMaterialMapWriter& map = aMaps.emplace_back();
                map.m_bUsed = output.m_bUsed;
                map.m_strFile = output.m_strFile;
                map.m_afColor = output.m_afColor;
            }
        // Billboard materials are told apart by name alone.
        fnWrite(material, material.Name.find("_Billboard_Mat") != std::string::npos, std::move(aMaps));
        mapMaterialIndex[std::uint32_t(nId)] = uWritten++;
    }
    Progress("Packing textures", 1.0f);
}

// bWarned belongs to the caller and must last for the whole export, or the message would appear
// again for each run of faces.
std::uint32_t RuntimeExportSteps::MaterialIndex(const std::map<std::uint32_t, std::uint32_t>& mapMaterialIndex,
                                                std::uint32_t uId, bool& bWarned, const std::string& strPath)
{
    const auto it = mapMaterialIndex.find(uId);
    if (it != mapMaterialIndex.end())
        return it->second;
    if (!bWarned)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>[%s]: faces of material %d, which is not exported, use the first material.\n",
                                strPath.c_str(), int(uId));
    bWarned = true;
    return 0;
}

// Polls for a cancel before each level, while fnAddLod answers for the time inside one. After
// false the writer holds only some of the levels. A geometry without levels returns true.
bool RuntimeExportSteps::AddLods(const CTreeGeometry& geometry, const std::function<bool(const SGeometryNode&)>& fnAddLod)
{
    Progress("Exporting geometry", 0.0f);
    const std::vector<SGeometryNode*>& apLods = geometry.m_sRoot.m_aChildren;
    for (std::size_t i = 0; i < apLods.size(); ++i)
    {
        if (IsCancelled())
            return false;
        Progress("Exporting geometry", float(i) / float(apLods.size()));
        if (!fnAddLod(*apLods[i]))
            return false;
    }
    return true;
}

// aObjects and aBones must be the lists of this same writer, since Save receives nothing but the
// path. Both are appended to, so they should be empty on entry.
bool RuntimeExportSteps::SaveFile(ADB::CWriter& writer, std::vector<ADB::ArborvaneSDK::CCollisionObjectWriter>& aObjects,
                                  std::vector<ADB::GameEngine8::SBone>& aBones, const CTreeGeometry& geometry,
                                  const std::string& strPath)
{
    FillCollisionObjects(aObjects, geometry);
    FillBones(aBones, geometry);
    if (writer.Save(strPath.c_str()))
        return true;
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Could not write [%s].\n", strPath.c_str());
    return false;
}

void RuntimeExportSteps::AppendMaterialRuns(
    const SGeometryNode& node, std::uint32_t uBase, std::vector<std::uint32_t>& aIndices,
    const std::function<void(std::uint32_t uMaterial, std::uint32_t uFirst, std::uint32_t uCount)>& fnRun)
{
    // Corners are checked against this count in the node's own numbering, before uBase is added.
    const std::uint32_t uVertices = std::uint32_t(node.m_aVertices.size());
    // Room for the whole node at once, growing by doubling so that a level of many nodes is not
    // copied once per node.
    const std::size_t uNeeded = aIndices.size() + 3 * (std::size_t(node.m_nTriangleCount) + 2 * node.m_nQuadCount);
    // Ten triangles and five quads need 3 * (10 + 2 * 5) = 60 more indices. If that makes 130 with
    // a capacity of 100, room for 200 is reserved.
    if (uNeeded > aIndices.capacity())
        aIndices.reserve(std::max(uNeeded, 2 * aIndices.capacity()));
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
    {
        const std::uint32_t uFirst = std::uint32_t(aIndices.size());
        for (const SExportFace& face : aFaces)
        {
            const int nTriangles = face.IsTriangle() ? 1 : 2;
            for (int t = 0; t < nTriangles; ++t)
            {
                // A quad 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3. The range check below works per
                // triangle, so a quad with a bad fourth corner keeps its first half.
                const std::uint32_t auCorners[3] = {face.m_aiVertices[0], face.m_aiVertices[1 + t],
                                                    face.m_aiVertices[2 + t]};
                if (auCorners[0] >= uVertices || auCorners[1] >= uVertices || auCorners[2] >= uVertices)
                    continue;
                for (const std::uint32_t uCorner : auCorners)
                    aIndices.push_back(uBase + uCorner);
            }
        }
        // Called once the run's indices are in place. A material whose triangles were all dropped
        // still gets a call, with a count of 0.
        fnRun(uMaterial, uFirst, std::uint32_t(aIndices.size()) - uFirst);
    }
}
