/*
 * Exports a tree to the SDK's runtime format in two halves, so that levels can be packed while
 * textures are still being made. BeginRuntimeSdk loads the packers, settles the list of levels and
 * starts a thread that packs all but the billboard level; FinishRuntimeSdk packs textures,
 * collects the finished levels, adds the billboard level and saves. Export runs both halves in one
 * call, while BeginExport must be followed by FinishExport or AbandonExport. The halves share the
 * writer, the Lua state and the level flags as members, so one object handles one export at a
 * time.
 */
#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/ExportLodSelection.h"
#include "export/runtime/PackerScripts.h"
#include "export/runtime/RuntimeExportSteps.h"
#include "framework/CAppPreferences.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"

#include <QString>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>
#include <limits>
#include <map>

using namespace ArborvaneDataBuffer::ArborvaneSDK;

namespace
{
// Constructing this object registers the format at program start, and its destructor takes the
// entry out again.
CTreeGeometryCustomGameExporter g_sdkExporter;

// Serves as the minimum corner, with its negative as the maximum, giving an inverted box that the
// first real point replaces.
constexpr float kfEmptyBox = std::numeric_limits<float>::max();

} // namespace

CTreeGeometryCustomGameExporter::CTreeGeometryCustomGameExporter()
{
    RegisterGeometryExporter("avsdk", this, true);
}

CTreeGeometryCustomGameExporter::~CTreeGeometryCustomGameExporter()
{
    UnregisterGeometryExporter("avsdk", this);
}

void CTreeGeometryCustomGameExporter::DeclareOptions(std::set<int>& setOptions) const
{
    RuntimeExportSteps::DeclareOptions(setOptions);
    setOptions.insert(57);
    setOptions.insert(58);
}

// FinishExport runs even if the beginning failed, because it prints the script's error and cleans
// up.
bool CTreeGeometryCustomGameExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    m_bBegun = BeginRuntimeSdk(false);
    return FinishExport();
}

bool CTreeGeometryCustomGameExporter::BeginsBeforeBake(const SExportOptions& sOptions) const
{
    // Billboards are drawn from the baked materials and add a level that bounds the others.
    return !ExportLodSelection::AsksForBillboards(sOptions);
}

// From here on the levels' thread may be reading the geometry, so the geometry must stay alive and
// its list of levels unchanged until the export is finished or abandoned.
bool CTreeGeometryCustomGameExporter::BeginExport(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    m_bBegun = BeginRuntimeSdk(true);
    return m_bBegun;
}

bool CTreeGeometryCustomGameExporter::FinishExport()
{
    // However the finish ends, the levels stop before it is left.
    struct SStopLevels
    {
        CTreeGeometryCustomGameExporter& m_exporter;
        ~SStopLevels() { m_exporter.StopLevels(); }
    } stopLevels{*this};
    // A failed beginning skips the second half and goes straight to messages and clean-up. The
    // levels are stopped before the error text is read and before EndRuntimeSdk empties the writer
    // they fill.
    const bool bResult = m_bBegun && FinishRuntimeSdk();
    StopLevels();
    // A beginning that failed shows what its script printed before the script's message.
    if (!m_bBegun)
        for (const std::string& strLine : m_astrHeldLines)
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "%s", strLine.c_str());
    if (m_bLuaError)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> LUA: %s\n", m_strLuaError.c_str());
    EndRuntimeSdk();
    return bResult;
}

// Ends a begun export without writing a file; script lines still held are dropped unseen.
void CTreeGeometryCustomGameExporter::AbandonExport()
{
    StopLevels();
    EndRuntimeSdk();
}

// The folder goes first, so a dot in it does no harm: "v1.0/oak" gives "oak". Only the last
// extension is cut, so "out/oak.v2.avsdk" gives "oak.v2".
std::string CTreeGeometryCustomGameExporter::BaseName(const std::string& strPath)
{
    const std::size_t uSlash = strPath.find_last_of("/\\");
    std::string strName = uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1);
    const std::size_t uDot = strName.find_last_of('.');
    if (uDot != std::string::npos)
        strName.erase(uDot);
    return strName;
}

// The writer outlives an export, so every list must be emptied here or the next file would contain
// the last tree's data. The version numbers are placeholders until BeginRuntimeSdk sets 10 and 1.
void CTreeGeometryCustomGameExporter::ResetWriter()
{
    CTreeWriter& w = m_cTreeWriter;
    w.m_nVersionMajor = 8;
    w.m_nVersionMinor = 2;
    w.m_strUserData.clear();
    w.m_sExportBox = {};
    w.m_cTreeInfo.m_nSwapYZ = 0;
    w.m_cTreeInfo.m_fUnitFactor = 1.0f;
    w.m_cTreeInfo.m_aItems.clear();
    w.m_nLightmapResolution = 0;
    w.m_aMaterials.clear();
    w.m_aCollisionObjects.clear();
    w.m_aBones.clear();
    w.m_strVertexPacking.clear();
    w.m_strVertexPackingDefinition.clear();
    w.m_aVertexAttributes.clear();
    w.m_strBillboardVertexPacking.clear();
    w.m_strBillboardVertexPackingDefinition.clear();
    w.m_aBillboardVertexAttributes.clear();
    w.m_strTexturePacking.clear();
    w.m_strTexturePackingDefinition.clear();
    w.m_cBillboardInfo = CBillboardInfoWriter();
    w.m_aLodInfo.clear();
    w.m_aLodData.clear();
    m_mapMaterialIndices.clear();
    m_boxExport = {kfEmptyBox, kfEmptyBox, kfEmptyBox, -kfEmptyBox, -kfEmptyBox, -kfEmptyBox};
    m_aStreams.clear();
    m_aBatchInfo.clear();
    m_bLuaError = false;
    m_strLuaError.clear();
    m_bForce32bitIndices = false;
}

// Asks the levels' thread to stop and waits for it. Does no more than reset members when no thread
// is running, so repeated calls are harmless. Unlike get, wait does not rethrow an exception from
// the thread, which lets the destructor in FinishExport call this.
void CTreeGeometryCustomGameExporter::StopLevels()
{
    if (m_levels.valid())
    {
        {
            // Setting the flag under the mutex keeps the thread from missing the wake-up between
            // testing the flag and going to sleep.
            const std::lock_guard<std::mutex> lock(m_levelsMutex);
            m_bStopLevels = true;
        }
        m_levelsChanged.notify_all();
        m_levels.wait();
    }
    m_levels = {};
    m_bLevelsAside = false;
}

// Call this only after StopLevels, since it closes the Lua state and clears the lists that the
// levels' thread uses.
void CTreeGeometryCustomGameExporter::EndRuntimeSdk()
{
    CloseLuaState();
    ResetWriter();
    m_astrHeldLines.clear();
    m_uHeldBytes = 0;
    m_bBegun = false;
    m_pGeometry = nullptr;
}

// Prepares everything the levels need, then starts their thread. Returns false if a packer fails
// to load or a cancel comes before the levels are measured. A cancel seen later still returns true
// but sets m_bCancelledAtStart, which makes FinishRuntimeSdk fail.
bool CTreeGeometryCustomGameExporter::BeginRuntimeSdk(bool bHoldLines)
{
    ResetWriter();
    m_bStopLevels = false;
    m_uLevelsPacked = 0;
    m_aaLevelBatchInfo.clear();
    m_bLevelsDone = false;
    m_astrHeldLines.clear();
    m_uHeldBytes = 0;
    m_beginThread = std::this_thread::get_id();
    // Begun ahead of the bake, the export may yet be abandoned: the script's lines wait for its finish.
    m_bLevelsAside = bHoldLines;
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;

    // The texture packer must exist before anything else is set up.
    const std::string strTexturePacker = o.m_strTexturePacking.empty() ? kszDefaultTexturePacker : o.m_strTexturePacking;
    ZelMasterXMLInterface texturePacker;
    const std::string strTextureFolder = pApp != nullptr ? pApp->GetTexturePackingFolder().toStdString() : std::string();
    // The name is checked before it is used in a path, and it is joined to the folder directly, so
    // the folder must end in a separator. Without an application object the folder is empty and
    // the export stops here.
    if (strTextureFolder.empty() || strTexturePacker.find_first_of("/\\") != std::string::npos ||
        !texturePacker.Load(strTextureFolder + strTexturePacker + ".xml") ||
        texturePacker.GetRootName() != "ArborvaneTexturePacker")
    {
        ZelSysApp::PrintMessage(pApp, "<error>Could not load texture packer %s\n", strTexturePacker.c_str());
        return false;
    }

    CTreeWriter& w = m_cTreeWriter;
    w.m_nVersionMajor = 10;
    w.m_nVersionMinor = 1;
    CTreeModel* pModel = geometry.m_pTreeModel;
    w.m_strUserData = pModel != nullptr ? pModel->GetUserData().toStdString() : std::string();
    RuntimeExportSteps::FillTreeInfo(w.m_cTreeInfo, geometry);
    // Only the name stored in the file loses its leading underscores; the packer was loaded under
    // its full name.
    w.m_strTexturePacking = RuntimeExportSteps::WithoutLeadingUnderscores(strTexturePacker);
    w.m_strTexturePackingDefinition = texturePacker.SaveToString();

    // The main and the billboard packer share one limit for the whole export.
    m_lua.SetTimeLimit(PackerScripts::ScriptTimeLimit(geometry));
    if (!LoadVertexPacker(0))
        return false;
    // These calls change the list of levels, so they come before the list is counted, reserved for
    // and handed to the thread by reference.
    ExportLodSelection::AddBillboards(geometry, m_strPath);
    ExportLodSelection::FillBillboardInfo(w.m_cBillboardInfo, geometry);
    ExportLodSelection::TrimLodRoots(geometry);
    if (RuntimeExportSteps::IsCancelled())
        return false;

    const std::vector<SGeometryNode*>& apLods = geometry.m_sRoot.m_aChildren;
    // Reserved whole: the main thread finishes a packed level while the levels' thread adds the next.
    w.m_aLodInfo.reserve(apLods.size());
    w.m_aLodData.reserve(apLods.size());
    SBox box;
    PackerScripts::MergeNodeBounds(geometry.m_sRoot, box, true);
    if (box.IsValid())
        box.Transform3x3(geometry.m_matTransform);
    m_boxExport = {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z, box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
    // The billboard level, always the last, is packed by the billboard packer; a file without
    // it would pass for a whole one, so a packer that fails fails the export.
    m_uMainLevels = apLods.size() - (w.m_cBillboardInfo.m_bHasBillboards && !apLods.empty() ? 1 : 0);
    // The main packer's levels read nothing that the textures or the bake write: they are packed on
    // a thread of their own while those are made here. A cancelled export writes nothing: a file
    // missing levels would pass for a whole one.
    m_aaLevelBatchInfo.assign(m_uMainLevels, {});
    // Read after the bounds walk, because a cancel may have ended that walk early and left the box
    // too small.
    m_bCancelledAtStart = RuntimeExportSteps::IsCancelled();
    // The levels' thread is no OpenMP thread: the program's thread count is read here.
    m_nLevelThreads = omp_get_max_threads();
    if (!m_bCancelledAtStart && m_uMainLevels > 0)
    {
        // Set before the thread starts, so that it holds from the first script line on. The async
        // policy forces a real thread; a deferred call would not run until somebody waited for it.
        m_bLevelsAside = true;
        m_levels = std::async(std::launch::async, &CTreeGeometryCustomGameExporter::PackLevels, this,
                              std::cref(apLods), m_uMainLevels);
    }
    return true;
}

// Runs after a successful beginning. Textures come first, so they overlap with the levels' thread,
// and nothing is saved unless all levels were packed.
bool CTreeGeometryCustomGameExporter::FinishRuntimeSdk()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;
    CTreeWriter& w = m_cTreeWriter;
    CTreeModel* pModel = geometry.m_pTreeModel;
    const std::vector<SGeometryNode*>& apLods = geometry.m_sRoot.m_aChildren;
    // Without the levels' thread nobody else shows what the script printed while the export began.
    if (!m_levels.valid())
    {
        m_bLevelsAside = false;
        for (const std::string& strLine : m_astrHeldLines)
            ZelSysApp::PrintMessage(pApp, "%s", strLine.c_str());
        m_astrHeldLines.clear();
        m_uHeldBytes = 0;
    }

    PackTextures();
    // A negative resolution becomes 0; converted directly, -1 would turn into 4294967295.
    w.m_nLightmapResolution = std::uint32_t(std::max(geometry.GetLightmapParameter(), 0));
    if (pModel != nullptr)
        FillWindConfigSdk(pModel->GetWindState(), w.m_cWind, o.m_fScale);
    RuntimeExportSteps::Progress("Exporting geometry", 0.0f);

    bool bResult = !m_bCancelledAtStart;
    if (m_levels.valid())
    {
        // Some levels are finished during the wait and the loop below handles the rest: with 1
        // finished and 3 packed it takes levels 1 and 2. get rethrows what the thread threw and
        // proves that it has ended, so its results can be read without the lock.
        const std::size_t uFinished = WaitForLevels(apLods.size());
        m_levels.get();
        m_bLevelsAside = false;
        bResult = !m_bStopLevels && !m_bLuaError;
        for (std::size_t j = uFinished; j < m_uLevelsPacked && bResult; ++j)
            FinishPackedLod(j, m_aaLevelBatchInfo[j]);
    }
    // With four levels, the last a billboard, m_uMainLevels is 3 and level 3 is packed here. This
    // has to wait until the levels' thread is done, as both packers run in m_lua.
    if (bResult && m_uMainLevels < apLods.size())
    {
        if (RuntimeExportSteps::IsCancelled())
            bResult = false;
        else
        {
            RuntimeExportSteps::Progress("Exporting geometry", float(m_uMainLevels) / float(apLods.size()));
            m_lua.TimeOnThisThread();
            bResult = LoadVertexPacker(1);
            if (bResult)
            {
                AddLod(*apLods.back());
                bResult = !m_bLuaError;
            }
        }
    }
    // Leaves before the save, so a cancelled or failed export does not write a file.
    if (!bResult)
        return false;
    w.m_sExportBox = m_boxExport;
    RuntimeExportSteps::FillCollisionObjects(w.m_aCollisionObjects, geometry);
    // Filled here and not through RuntimeExportSteps::FillBones because this format's bone also
    // stores a mass.
    for (const auto& [uId, bone] : geometry.m_mapBones)
    {
        SBone& b = w.m_aBones.emplace_back();
        b.m_uiId = bone.m_uiId;
        b.m_nParentId = std::int32_t(bone.m_uiParentId);
        b.m_afStart[0] = bone.m_vecStart.x;
        b.m_afStart[1] = bone.m_vecStart.y;
        b.m_afStart[2] = bone.m_vecStart.z;
        b.m_afEnd[0] = bone.m_vecEnd.x;
        b.m_afEnd[1] = bone.m_vecEnd.y;
        b.m_afEnd[2] = bone.m_vecEnd.z;
        b.m_fRadius = bone.m_fRadius;
        b.m_fMass = bone.m_fMass;
    }
    bResult = w.Save(m_strPath.c_str());
    if (!bResult)
        ZelSysApp::PrintMessage(pApp, "<error>Could not write [%s].\n", m_strPath.c_str());
    // Reported even after a failed save, so the progress display reaches its end either way.
    RuntimeExportSteps::Progress("Exporting geometry", 1.0f);
    return bResult;
}
