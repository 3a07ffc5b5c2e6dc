#pragma once

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeWriter.h"
#include "export/runtime/CProcessVertexArguments.h"
#include "export/sdk/SAttributeValue.h"
#include "export/sdk/SPackerCallTarget.h"
#include "export/sdk/SPackerStream.h"
#include "export/sdk/SVertexBatchInfo.h"
#include "export/sdk/VertexPacking.h"
#include "framework/CLuaSandbox.h"
#include "geometry/CTreeGeometryExporter.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CTreeGeometry;
class CVertexValueStorer;
struct SExportVertex;
struct SExportVertexMotion;
struct SGeometryNode;
struct SWindAnimationState;
struct lua_State;
struct luaL_Reg;

// The runtime SDK tree file (.avsdk): the whole tree for an engine runtime, with the vertex layout
// chosen by the user's vertex packer (an XML definition and a Lua program run once per vertex).
class CTreeGeometryCustomGameExporter : public CTreeGeometryExporter
{
public:
    // Installed packers used when an export names none.
    static constexpr const char* kszDefaultTexturePacker = "Default";
    static constexpr const char* kszDefaultVertexPacker = "Default";
    static constexpr const char* kszDefaultBillboardVertexPacker = "Default Billboard";

    CTreeGeometryCustomGameExporter();
    ~CTreeGeometryCustomGameExporter() override;

    bool IsGameExporter() const override { return true; }
    std::string GetExtension() const override { return "avsdk"; }
    int GetWindMode() const override { return 1; }
    std::string GetMenuName() const override { return "   Arborvane Runtime SDK"; }
    bool UsesRuntimeGrouping() const override { return true; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    bool BeginsBeforeBake(const SExportOptions& sOptions) const override;
    bool BeginExport(CTreeGeometry& geometry, const std::string& strPath) override;
    bool FinishExport() override;
    void AbandonExport() override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    // ---- Driver ----
    void ResetWriter();
    // The file name without folder, cut before its last dot.
    static std::string BaseName(const std::string& strPath);

    // ---- Wind ----
    // Copies the model's runtime wind values, scaled by the export scale; every value stays finite.
    static void FillWindConfigSdk(const SWindAnimationState& state,
                                  ArborvaneDataBuffer::ArborvaneSDK::CWindConfigSDKWriter& wind, float fScale);
    // The same table with the speed curves times fSpeedFactor and, unless bScaleIndependence, the
    // independences and the shimmer as the model holds them.
    static void FillWindConfig(const SWindAnimationState& state,
                               ArborvaneDataBuffer::ArborvaneSDK::CWindConfigSDKWriter& wind, float fScale,
                               float fSpeedFactor, bool bScaleIndependence);
    static void CopyScaledCurve(const float* pafSamples, std::vector<float>& afCurve, float fFactor);

    // ---- Textures ----
    bool PackTextures();

    // ---- Vertex packer ----
    // Loads packer 0 (main) or 1 (billboards): definition, attributes and program.
    bool LoadVertexPacker(int nIndex);
    void CloseLuaState();

    // ---- Levels of detail ----
    // Packs and finishes one level.
    void AddLod(const SGeometryNode& lodRoot);
    void AppendGeometryNode(const SGeometryNode& node, ArborvaneDataBuffer::ArborvaneSDK::CLodInfoWriter& info,
                            ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter& data);

    const ArborvaneDataBuffer::ArborvaneSDK::CTreeWriter& GetTreeWriter() const { return m_cTreeWriter; }

private:
    // Everything up to the levels packed aside; with bHoldLines the script's lines wait for the
    // finish from the start, since the export may yet be abandoned. False when it failed.
    bool BeginRuntimeSdk(bool bHoldLines);
    // Textures, the last levels and the file, once the levels' thread is running or done.
    bool FinishRuntimeSdk();
    // Stops the levels' thread, if any, and waits for it.
    void StopLevels();
    // Closes the script and empties the writer for the next export.
    void EndRuntimeSdk();
    // The packer's registered functions; the exporter is the sandbox's owner.
    static int LuaSetAttribute(lua_State* pState);
    static int LuaSetAttributeInteger(lua_State* pState);
    static int LuaSetBatchType(lua_State* pState);
    static int LuaSetBatchPriority(lua_State* pState);
    static int LuaKill(lua_State* pState);
    static int LuaPrint(lua_State* pState);
    // The registered functions but print, ending with a null entry.
    static const luaL_Reg* PackerFunctions();
    static void RaisePackerError(lua_State* pState, const char* szMessage);
    // Raises naming the function and the program unless the argument is a finite number: NaN or an
    // infinity would be packed into the file unseen, and would break the batch order.
    static void CheckFinite(lua_State* pState, int nArgument, const char* szFunction);
    // The slot and value of a set_attribute or set_attribute_integer call (szFunction) that the plain
    // reading refused; a call that fails the checks raises the last failing check's message from
    // apszMessages.
    static void ReadAttributeCall(lua_State* pState, const char* const apszMessages[4], int nMaxAttribute,
                                  const char* szFunction, std::size_t& uIndex, double& dValue);
    bool CallProcessVertex(const SExportVertex& vertex, const SExportVertexMotion& motion, int nRenderGroup);
    // Runs the packer over one level into new writers, the batches naming material ids; the
    // vertices' batch information stays in m_aBatchInfo. With bAside the level may be packed by
    // several interpreters at once.
    void PackLod(const SGeometryNode& lodRoot, bool bAside = false);
    // Streams of data sized for uVertices vertices, zeroed.
    void SizeStreams(ArborvaneDataBuffer::ArborvaneSDK::CLodInfoWriter& info,
                     ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter& data, std::size_t uVertices) const;
    // The node's faces as triangles of the level's vertices numbered from uBase, a batch a material.
    void AppendNodeFaces(const SGeometryNode& node, std::size_t uBase,
                         ArborvaneDataBuffer::ArborvaneSDK::CLodInfoWriter& info,
                         ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter& data) const;
    // Packs the level's vertices on several interpreters side by side when none of the calls could
    // see what another one did or left; false, with nothing packed, when it cannot show that, when a
    // call failed or when the time left is not enough: the level is then packed in order as always.
    bool PackLodInParallel(const SGeometryNode& lodRoot, ArborvaneDataBuffer::ArborvaneSDK::CLodInfoWriter& info,
                           ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter& data, std::size_t uVertices);
    // Runs the calls of the levels packed side by side on the export's interpreter again, their
    // values thrown away, so that it holds what packing them in order would have left in it.
    void ReplayParallelLevels();
    // The first uLevels levels packed one after another (on a thread of its own while the charts
    // are drawn and the textures packed), each level's batch information into m_aaLevelBatchInfo
    // before it is counted in m_uLevelsPacked; stops at a script error or a stop.
    void PackLevels(const std::vector<SGeometryNode*>& apLods, std::size_t uLevels);
    // Shows what the levels' thread held back, finishes the levels it packed, polls the cancel and
    // reports progress until it ends. Answers the levels finished.
    std::size_t WaitForLevels(std::size_t uLevels);
    // Prints a line of the script's, or holds it for the main thread while the levels are packed aside.
    void PrintScriptLine(const std::string& strLine);
    // Turns level uLod's material ids into material indices, then regroups it; the batch
    // information is released.
    void FinishPackedLod(std::size_t uLod, std::vector<SVertexBatchInfo>& aBatchInfo);
    // Regroups, compacts and narrows one finished level.
    void FinishLod(ArborvaneDataBuffer::ArborvaneSDK::CLodInfoWriter& info,
                   ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter& data,
                   const std::vector<SVertexBatchInfo>& aBatchInfo) const;

    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    ArborvaneDataBuffer::ArborvaneSDK::CTreeWriter m_cTreeWriter;
    std::map<std::uint32_t, std::uint32_t> m_mapMaterialIndices;
    CLuaSandbox m_lua;
    bool m_bLuaError = false;
    std::string m_strLuaError;
    // The program file of the packer loaded last, for messages.
    std::string m_strProgramName;
    bool m_bForce32bitIndices = false;
    std::array<float, 6> m_boxExport = {};
    std::vector<SPackerStream> m_aStreams;
    // The export's interpreter's registered functions write through this.
    SPackerCallTarget m_target;
    std::size_t m_uRowValues = 0;
    // The chunk the export's interpreter loaded and the script's own text, for interpreters beside it.
    std::string m_strChunk;
    std::string m_strBody;
    // The main levels packed side by side so far, in order, and the time their interpreters took;
    // once a level could not be, the rest are packed in order.
    std::vector<const SGeometryNode*> m_apParallelLevels;
    std::int64_t m_nParallelTime = 0;
    bool m_bLevelsInOrder = false;
    // The program's thread count where the export began.
    int m_nLevelThreads = 1;
    // While a level is packed: its vertices so far, and what stores their values into its streams.
    std::size_t m_uLevelVertices = 0;
    CVertexValueStorer* m_pStorer = nullptr;
    std::vector<SVertexBatchInfo> m_aBatchInfo;
    CProcessVertexArguments m_arguments;
    // While the levels are packed on their own thread: the main thread's cancel reaches them through
    // m_bStopLevels, and the script's lines wait in m_astrHeldLines so that only the main thread prints.
    bool m_bLevelsAside = false;
    std::atomic<bool> m_bStopLevels = false;
    std::size_t m_uLevelsPacked = 0;
    std::vector<std::vector<SVertexBatchInfo>> m_aaLevelBatchInfo;
    std::mutex m_levelsMutex;
    std::condition_variable m_levelsChanged;
    bool m_bLevelsDone = false;
    std::vector<std::string> m_astrHeldLines;
    std::size_t m_uHeldBytes = 0;
    // Between BeginExport and its finish: whether the beginning succeeded, the levels' thread, the
    // levels the main packer packs and whether a cancel was seen before they started.
    bool m_bBegun = false;
    std::future<void> m_levels;
    std::size_t m_uMainLevels = 0;
    bool m_bCancelledAtStart = false;
    // The thread that began the export shows the held lines; it never waits for room among them.
    std::thread::id m_beginThread;
};
