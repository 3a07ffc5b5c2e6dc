/*
 * Builds an FBX scene from a tree geometry and puts it on disk together with a material side file.
 * Export holds the state of one run and clears it afterwards; ExportGeometry takes the steps in
 * order: scene settings, materials, bones, nodes, bind pose, axis conversion, writing. Output goes
 * to staged temporary names, and the targets are replaced by the Commit at the very end. A step
 * that fails or throws a standard exception before then leads back to Export, which discards the
 * staged files.
 */
#include "export/fbx/CTreeGeometryFBXExporter.h"

#include "export/ExportPaths.h"
#include "export/fbx/CFbxRecordWriter.h"
#include "export/fbx/CFbxScene.h"
#include "export/raw/CTreeGeometryRawExporter.h"
#include "framework/CAppPreferences.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
// Constructing this object registers the plain exporter during static initialization, with no
// explicit call elsewhere in this code.
CTreeGeometryFBXExporter g_fbxPlainExporter;

// Centimetres per unit: Kilometer, Meter, Centimeter, Mile, Yard, Foot, Inch.
constexpr double kadFbxUnitCentimetres[] = {100000.0, 100.0, 1.0, 160934.4, 91.44, 30.48, 2.54};
// The tree-information keys the file's comment lists, in this order.
constexpr const char* kapszFbxInfoKeys[] = {"Names", "ScientificNames", "SpeciesCategories", "FileCategories",
                                            "Biome", "Size", "Tags", "Description"};
} // namespace

CTreeGeometryFBXExporter::CTreeGeometryFBXExporter() : CTreeGeometryFBXExporter(true)
{
}

CTreeGeometryFBXExporter::CTreeGeometryFBXExporter(bool bRegisterAsPlain) : m_bRegisteredAsPlain(bRegisterAsPlain)
{
    // A derived flavour is not yet itself here, so it registers in its own constructor.
    if (bRegisterAsPlain)
        RegisterGeometryExporter("fbx", this, true);
}

CTreeGeometryFBXExporter::~CTreeGeometryFBXExporter()
{
    // The flag repeats the constructor's choice, so a derived flavour does not try to remove a
    // "fbx" entry it never made.
    if (m_bRegisteredAsPlain)
        UnregisterGeometryExporter("fbx", this);
}

bool CTreeGeometryFBXExporter::ReadsVertexMotion(const SExportOptions& sOptions) const
{
    return sOptions.m_bAnimationWind;
}

// Adds to the ids already in the set. Both ranges include their upper bound, so 47 and 55 are
// declared too.
void CTreeGeometryFBXExporter::DeclareOptions(std::set<int>& setOptions) const
{
    for (int nId : {4, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29, 30})
        setOptions.insert(nId);
    for (int nId = 39; nId <= 47; ++nId)
        setOptions.insert(nId);
    for (int nId = 51; nId <= 55; ++nId)
        setOptions.insert(nId);
}

// The geometry is borrowed for the duration of the call; m_pGeometry is null again once it
// returns. Standard exceptions from the steps below end here as a message and a false result.
bool CTreeGeometryFBXExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    bool bResult = false;
    try
    {
        bResult = ExportGeometry();
    }
    catch (const std::exception& error)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>The FBX file [%s] could not be written: %s.\n",
                                strPath.c_str(), error.what());
        bResult = false;
    }
    // After a Commit the list is already empty and this does nothing; after a failure or cancel it
    // deletes the temporaries.
    m_files.Discard();
    m_pScene.reset();
    m_mapMaterials.clear();
    m_mapBones.clear();
    // Points into the scene released above, so it must not outlive it.
    m_pRootBoneNode = nullptr;
    m_pGeometry = nullptr;
    return bResult;
}

// Has to run after bones and nodes have filled m_apPoseNodes. With nothing collected, no pose
// object is added.
void CTreeGeometryFBXExporter::WriteBindPose()
{
    // Skinned meshes and their bones, once each, at their transforms when the file is written.
    std::vector<const SFbxObject*> apNodes;
    for (const SFbxObject* pNode : m_apPoseNodes)
        if (std::find(apNodes.begin(), apNodes.end(), pNode) == apNodes.end())
            apNodes.push_back(pNode);
    m_apPoseNodes.clear();
    if (apNodes.empty())
        return;
    SFbxObject& pose = m_pScene->AddObject("Pose", "Pose", "BindPose", "BindPose");
    // The list is captured by value because the body runs when the scene is written, long after
    // this function has returned. The nodes themselves must live until then. Reading the matrices
    // that late also lets them include the axis conversion, which happens after this call.
    pose.m_fnBody = [apNodes](CFbxRecordWriter& w)
    {
        w.BeginRecord("Type");
        w.AddString("BindPose");
        w.EndRecord();
        w.BeginRecord("Version");
        w.AddInt32(100);
        w.EndRecord();
        w.BeginRecord("NbPoseNodes");
        w.AddInt32(std::int32_t(apNodes.size()));
        w.EndRecord();
        for (const SFbxObject* pNode : apNodes)
        {
            w.BeginRecord("PoseNode");
            w.BeginRecord("Node");
            w.AddInt64(pNode->m_nId);
            w.EndRecord();
            const SFbxMatrix global = CFbxScene::GlobalMatrix(*pNode);
            w.BeginRecord("Matrix");
            w.AddArray(global.m_ad.data(), 16);
            w.EndRecord();
            w.EndRecord(true);
        }
    };
}

// The same condition sets m_bAnimated in ExportGeometry; change the two together.
bool CTreeGeometryFBXExporter::WritesInPlace(const SExportOptions& sOptions) const
{
    return !IsGameExporter() && (sOptions.m_bAnimationGrowth || sOptions.m_bAnimationWind);
}

// The material data goes to a staged name, so the side file appears beside the target together
// with the FBX file. The scene's materials are created only once that export has succeeded.
bool CTreeGeometryFBXExporter::WriteMaterials()
{
    const std::string strSidePath = ExportPaths::Stem(m_strPath) + ".avmat";
    if (!m_pGeometry->ExportMaterials(m_files.Stage(strSidePath), m_strPath, nullptr, false))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>The material file [%s] could not be written.\n",
                                strSidePath.c_str());
        return false;
    }
    CreateMaterials();
    return true;
}

bool CTreeGeometryFBXExporter::ExportGeometry()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const SExportOptions& o = m_pGeometry->m_sOptions;
    const bool bGame = IsGameExporter();
    if (!BeginExport())
        return false;
    m_bAnimated = !bGame && (o.m_bAnimationGrowth || o.m_bAnimationWind);
    m_nProgressStep = 0;
    // At least 1, so progress can be divided by it even when there are no frames or nodes.
    m_nProgressTotal = std::max(1, m_pGeometry->m_nFrameCount * int(m_pGeometry->m_nNodeCount));
    m_bWarnedBoneChain = false;
    m_bCancelled = false;
    // A run that stopped before WriteBindPose leaves pointers to its released scene in this list.
    m_apPoseNodes.clear();
    m_files.Discard();
    m_pScene = std::make_unique<CFbxScene>();

    // The tolerance lets a rate such as 30.0005 count as 30 and take mode 6; 24 takes mode 14 with
    // the rate passed along.
    const float fRate = o.m_fAnimationFps;
    // A game file holds one static frame: its time mode stays the default.
    if (!bGame && std::fabs(fRate - 30.0f) < 0.001f)
        m_pScene->SetTimeMode(6, 0.0);
    else if (!bGame)
        m_pScene->SetTimeMode(14, double(fRate));
    m_pScene->SetAxisSystem(CFbxScene::ZUpRightHanded());
    // The option is one-based over the unit table, with 0 meaning the unit nearest to the scene's
    // scale: 3 becomes index 2, a factor of 1.0 for centimetres. An index outside the table falls
    // back to 30.48, the factor for feet.
    int nUnit = o.m_eConvertToUnit - 1;
    if (o.m_eConvertToUnit == 0)
        nUnit = CAppPreferences::NearestSceneUnit(pApp != nullptr ? pApp->GetSceneUnitsScale() : 6.0f);
    m_pScene->SetUnitScaleFactor(nUnit >= 0 && nUnit < 7 ? kadFbxUnitCentimetres[nUnit] : 30.48);

    CFbxScene::SSceneInfo info;
    info.m_strApplicationName = "Arborvane Rudedov";
    info.m_strApplicationVersion = "10.1.0 ";
    info.m_strFileName = CTreeGeometryRawExporter::DocumentPathOf(*m_pGeometry);
    info.m_strKeywords = "arborvane";
    if (m_pGeometry->m_pTreeModel != nullptr)
    {
        const std::map<QString, QString> mapInfo = m_pGeometry->m_pTreeModel->GetTreeInformation();
        // Walking the key list rather than the map fixes the order of the comment lines; keys the
        // tree lacks are left out.
        for (const char* pKey : kapszFbxInfoKeys)
        {
            const auto it = mapInfo.find(QString::fromLatin1(pKey));
            if (it != mapInfo.end())
                info.m_strComment += std::string(pKey) + ": " + it->second.toStdString() + "\n";
        }
    }
    m_pScene->SetSceneInfo(info);
    const std::uint32_t uVersion = bGame || o.m_bFbxCacheCompatible ? 7300 : 7400;

    // The file must be creatable before anything is written beside it.
    if (!m_files.WriteFile(m_strPath, nullptr, 0))
        return false;

    // The main file was staged just before, which makes it the first entry, the one Commit moves
    // last. Staging the material file earlier would reverse that.
    if (!WriteMaterials())
        return false;
    if (pApp != nullptr)
        pApp->ReportExportProgress(QStringLiteral("Exporting geometry"), 0.0f);

    if (o.m_bIncludeBones)
    {
        int nRoots = 0;
        for (const auto& [uId, bone] : m_pGeometry->m_mapBones)
            nRoots += bone.m_uiParentId == 0 ? 1 : 0;
        // Several root bones are gathered under one extra node; with a single root m_pRootBoneNode
        // stays null.
        if (nRoots >= 2)
        {
            SFbxObject& skeleton = m_pScene->AddObject("NodeAttribute", "NodeAttribute", "", "Root");
            skeleton.SetDouble("Size", "double", "Number", 100.0);
            skeleton.m_fnBody = [](CFbxRecordWriter& w)
            {
                w.BeginRecord("TypeFlags");
                w.AddString("Null");
                w.AddString("Skeleton");
                w.AddString("Root");
                w.EndRecord();
            };
            m_pRootBoneNode = &m_pScene->AddModel("Root", "Root", nullptr);
            m_pScene->SetAttribute(*m_pRootBoneNode, skeleton);
        }
        // Copies: a missing child id inserts into the table while the writer walks it.
        std::vector<SExportBone> aRoots;
        for (const auto& [uId, bone] : m_pGeometry->m_mapBones)
            if (bone.m_uiParentId == 0)
                aRoots.push_back(bone);
        for (const SExportBone& bone : aRoots)
            WriteBone(bone, nullptr, nullptr, nullptr);
    }

    WriteNode(m_pGeometry->m_sRoot, nullptr);
    if (!FinishNodes())
        return false;
    // Checked before the scene is streamed. Up to here the export has put its own files under
    // staged names, so returning leaves the earlier targets in place.
    if (m_bCancelled || (pApp != nullptr && pApp->IsExportCancelled()))
    {
        ZelSysApp::PrintMessage(pApp, "<note>The export to [%s] was cancelled; nothing was written.\n",
                                m_strPath.c_str());
        return false;
    }

    WriteBindPose();
    // The scene was built Z up and right-handed, so case 1 asks for the system it already has, and
    // 2 or an unlisted value leaves it as it is.
    switch (o.m_eFbxAxis)
    {
    case 0:
    case 4:
    case 5:
        m_pScene->ConvertAxisSystem(CFbxScene::YUpRightHanded());
        break;
    case 1:
        m_pScene->ConvertAxisSystem(CFbxScene::ZUpRightHanded());
        break;
    case 3:
    case 6:
        m_pScene->ConvertAxisSystem(CFbxScene::YUpLeftHanded());
        break;
    default:
        break;
    }

    // The file is streamed under its temporary name.
    CFbxRecordWriter writer(uVersion);
    // Stage returns the name already given to the empty file created earlier, so the scene
    // replaces that file's content and no second entry is added.
    bool bWritten = writer.OpenFile(m_files.Stage(m_strPath));
    if (bWritten)
    {
        m_pScene->Write(writer);
        // The result of Close decides, since buffered data may fail to reach the disk as late as
        // this.
        bWritten = writer.Close();
    }
    if (!bWritten)
        ZelSysApp::PrintMessage(pApp, "<error>File [%s] could not be written.\n", m_strPath.c_str());
    if (pApp != nullptr)
        pApp->ReportExportProgress(QStringLiteral("Exporting geometry"), 1.0f);
    // A failed write skips Commit, so an incomplete file never replaces an earlier export.
    return bWritten && m_files.Commit();
}
