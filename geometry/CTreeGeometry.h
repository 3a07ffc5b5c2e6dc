#pragma once

#include "assets/CAssets.h"
#include "framework/SMatrix3x3.h"
#include "framework/TDeferredAllocator.h"
#include "geometry/SBatchMaterialKey.h"
#include "geometry/SExportBone.h"
#include "nodes/SExportCollisionObject.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "geometry/SGeometryNode.h"
#include "geometry/textures/SHeldBake.h"
#include "geometry/textures/STextureExportRecord.h"
#include "geometry/textures/SUnwrapChart.h"
#include "nodes/IExportGeometrySink.h"
#include "scene/wind/SWindAnimationState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CMapSourcePreload;
class CNode;
class CTreeModel;
class CTreeGeometryExporter;
class CXmlStreamWriter;
class IBillboardRenderer;
class IMaterialTextureRefresher;
class ITexturePackRenderer;
class IUnwrapBakeRenderer;
class IUnwrapSettings;
class QByteArray;
struct SAtlasNodePool;
struct SBillboardPass;
struct SBillboardView;
struct SBoneRecord;
struct SChannelFileBytes;
struct SFloatImage;
struct SPackedTexture;
struct STextureOutputSettings;
struct SMeshVertex;
struct SMeshVertexExtra;
struct SSkinMesh;
struct SSpinePoint;
struct STimelineData;

// The export geometry of one tree model under one set of export options: the batches the node
// types submitted, bones, collision objects, the per-LOD object hierarchy the exporters walk and the
// export material table. A large value object, built by whoever needs the tree as export data.
class CTreeGeometry : public IExportGeometrySink
{
public:
    CTreeGeometry(CTreeModel& model, const SExportOptions& sOptions);
    CTreeGeometry(const CTreeGeometry&) = delete;
    CTreeGeometry& operator=(const CTreeGeometry&) = delete;
    ~CTreeGeometry() override;

    // ---- Gathering ----
    const SExportOptions& GetExportOptions() const override { return m_sOptions; }
    void SetCurrentLod(int nLod) override { m_sOptions.m_nCurrentLod = nLod; }
    bool ReadsMeshVertexExtras() const override { return !m_bReleaseMeshVertexExtras; }
    void AddBatch(const SGeometryBatch& sBatch) override;
    void ReserveBatches(std::size_t uMore) override;
    void AddItemBatches(std::size_t uItems, const ItemBatchMaker& make) override;
    void AddBone(const SBoneRecord& sBone, CNode* pNode) override;
    void AddCollisionObject(const SExportCollisionObject& sObject) override;
    void Reset(bool bAlsoMaterials);
    // The images written under temporary names and their folder: what Reset and the destructor
    // remove besides memory, for a caller that leaves the memory to the end of the process.
    void RemoveTemporaryFiles();

    // ---- Hierarchy ----
    void BuildLods();
    void FinishHierarchy(SGeometryNode& node, const SVector3& vecParentPivot);
    void CountGeometryNodes();
    static std::string MakeUniqueName(const std::string& strName, std::set<std::string>& setUsed);

    // ---- Bake charts ----
    // The key of a batch's chart; with bRegister the batch joins that chart (created when absent).
    SBatchMaterialKey MakeBatchMaterialKey(SGeometryBatch& sBatch, bool bRegister, bool bGame, int nKind);
    // The key alone, with the weight its chart is given.
    SBatchMaterialKey BatchMaterialKey(const SGeometryBatch& sBatch, bool bGame, int nKind, float& fWeight) const;
    // Moves texture coordinates into the chart's place: its UDIM tile or its atlas rectangle.
    static void PlaceInChart(const SUnwrapChart& chart, float& u, float& v);
    // The chart a batch's texture coordinates are placed in, when the export bakes charts; null
    // otherwise or when the batch has none.
    const SUnwrapChart* FindBatchChart(const SGeometryBatch& sBatch) const;
    // A leaf mesh vertex's texture coordinates in the place of its batch: shifted by the batch's
    // tile, then moved into the chart; unchanged without a chart.
    static void PlaceBatchTexCoord(const SUnwrapChart* pChart, const SGeometryBatch& sBatch, float& u, float& v);
    struct SAtlasAdjustment
    {
        float m_vTranslate[2] = {0.0f, 0.0f};
        float m_vScale[2] = {1.0f, 1.0f};
        float m_fRotation = 0.0f;
    };
    // Manual atlas placements by key text, as the atlas maker keeps them.
    void ApplyAtlasAdjustments(const std::map<std::string, SAtlasAdjustment>& mapAdjustments);
    // The baked map of one material's texture slot (0-11) for a UDIM tile, or "<UDIM>" for tile -1;
    // empty while no bake base name is set.
    std::string GetBakedTextureFileName(const CAssets::SMaterial& material, int nChannel, int nTile) const;
    // Groups the batches into charts and lays them out, one atlas per atlas name or one UDIM
    // tile per chart, sized by the unwrap settings. pOthers' batches join this geometry's charts.
    // False when cancelled.
    bool UnwrapGeometry(const std::string& strFile, const std::vector<CTreeGeometry*>* pOthers, bool bDisplacement,
                        bool bLayoutOnly, const std::map<std::string, SAtlasAdjustment>* pAdjustments);
    // Draws every channel of the charts of atlas nAtlas from their materials' source maps (UDIM:
    // one tile per chart) and writes the images named after strFile into the temporary folder.
    // False when nothing could be drawn.
    bool RenderUnwrapped(bool bAtlas, const float afCanvas[2], const std::string& strFile, int nAtlas,
                         bool bDisplacement);
    // The image of several objects stacked in their own texture space: every batch keeps its
    // texture coordinates and all are drawn into one image of m_vObjectImageSize at strFile, every
    // channel beside it. False when nothing could be drawn.
    bool RenderObjectImage(const std::string& strFile);
    // Writes the atlas each baked material went into (its index and name) back into the tree's
    // library material.
    void ApplyAtlasToLibrary();
    // The index range of a batch's triangles; false for a batch without mesh data.
    static bool GetBatchIndexRange(const SGeometryBatch& b, int& nBegin, int& nEnd);
    // A vertex's texture coordinate with a branch skin's U shift removed.
    static void GetUnshiftedUV(const SGeometryBatch& sBatch, std::uint32_t uVertex, float afUV[2]);
    // The first three of the wind object's engine settings (detail frequency, branch and edge
    // amplitudes); zeros without a wind object.
    void GetLumberyardWindSettings(float& fDetailFrequency, float& fBranchAmplitude, float& fEdgesAmplitude) const;

    // ---- Materials ----
    // A missing id in pOverrides is reported and that batch keeps the "Default" material.
    bool BuildMaterials(const std::map<int, CAssets::SMaterial>* pOverrides);
    void MakeMaterialNamesSafe();
    void RestoreTextureResolutions();
    static std::string MakeSafeMaterialName(const std::string& strName);
    // A file-name stem that cannot leave its folder: no separators, no "..", never empty.
    static std::string MakeSafeFileStem(const std::string& strName);

    // ---- Export driver ----
    // Builds, finishes and hands the geometry to the exporter for the path's extension.
    // Reports and returns false when no exporter handles the extension.
    bool Export(const std::string& strPath);
    // Has the next UnwrapGeometry build the levels and begin the export to strPath through the
    // exporter once the charts are laid out, so that it works on them while the charts are drawn;
    // Export then finishes it. Dropped where the drawing could change what the levels read.
    void BeginExportBeforeBake(CTreeGeometryExporter& exporter, const std::string& strPath);
    // Levels, hierarchy, vertex colours, bones and collision objects as the exporters read them.
    void BuildExportHierarchy();
    void ApplyVertexColorPacking(SGeometryNode& node);
    static float GetVertexColorSource(const SExportVertex& vertex, int nCode);
    bool WriteGameMaterialFile(CXmlStreamWriter& writer, const std::string& strPath);
    // One complete "Material" element of the game material file, with a "Map" per used packer output.
    void WriteGameMaterial(CXmlStreamWriter& writer, const CAssets::SMaterial& material,
                           const std::vector<SPackedTexture>& aOutputs, bool bBillboard);
    // One "Map" per packer output in use: its file, or its constant colour.
    static void WritePackedMaps(CXmlStreamWriter& writer, const std::vector<SPackedTexture>& aOutputs);
    // The material side file (or, with a writer, its "Materials" element) and the maps beside
    // strExportPath. bRebuild fills the table from the whole library first. Without bReportProgress
    // it tells the application nothing, as on a thread other than the export's own.
    bool ExportMaterials(const std::string& strXmlPath, const std::string& strExportPath, CXmlStreamWriter* pWriter,
                         bool bRebuild, bool bReportProgress = true);
    // Names slot nSlot's map, repoints the slot at it and writes it unless writing is skipped.
    bool ExportMaterialMap(CAssets::SMaterial& material, int nSlot, const std::string& strFolder,
                           STextureExportRecord& record);
    // Whether the material's maps were baked into charts, so its slots already name baked files.
    bool IsBakedMaterial(int nId) const;
    static bool WriteUsdStub(const std::string& strPath, CTreeModel* pModel);
    // A folder-less path resolved beside the working folder.
    static std::string ResolveExportPath(const std::string& strPath);
    // The folder an export's texture maps go to, without a trailing separator: the path's own
    // folder, or the working folder for a bare file name (never the file system's root).
    static std::string ExportFolderOf(const std::string& strPath);

    // ---- Textures ----
    // Converts the image to a bitmap of the path's format and writes it; false for a format that
    // cannot be written.
    static bool WriteFloatImage(const std::string& strPath, bool bSingleChannel, const SFloatImage& image, bool bSrgb,
                                STextureExportRecord& record, int nUsage, const STextureOutputSettings* pSettings);
    // The same for an image no longer needed: its pixels go once converted, before the encoding, so
    // that maps written side by side do not each hold theirs while they are compressed.
    static bool WriteFloatImage(const std::string& strPath, bool bSingleChannel, SFloatImage&& image, bool bSrgb,
                                STextureExportRecord& record, int nUsage, const STextureOutputSettings* pSettings);
    // The listed slots with every adjustment applied, all at one common size. False when a slot has
    // no image and bAllowMissing is off; every other slot is still processed. With pabFlat, a slot
    // of one colour everywhere keeps its size but holds only that pixel, and is marked there. With
    // pBytes, a single slot read from an 8-bit image may instead go straight to file bytes there.
    bool LoadAdjustedChannels(const CAssets::SMaterial& material, const std::vector<int>& anSlots, bool bAllowMissing,
                              const std::vector<SFloatImage*>& apOutputs, std::vector<char>* pabFlat = nullptr,
                              SChannelFileBytes* pBytes = nullptr) const;
    // One slot loaded, adjusted and written to strPath as LoadAdjustedChannel and WriteFloatImage
    // would, without the float image where its bytes can be had directly. bRead false when the map
    // could not be read (nothing written).
    bool WriteAdjustedChannel(const CAssets::SMaterial& material, int nSlot, const std::string& strPath, bool bSrgb,
                              STextureExportRecord& record, bool& bRead) const;
    bool LoadAdjustedChannel(const CAssets::SMaterial& material, int nSlot, bool bAllowMissing, SFloatImage& output) const;
    // The held bake of a map file; without a bitmap when there is none.
    SHeldBake FindHeldBake(const std::string& strPath) const;
    // Once packed, a material's held bakes that no other material names are no longer needed.
    void ReleaseHeldBakesReadBy(const CAssets::SMaterial& material);
    // RGB from the colour slot, alpha from the alpha slot's first component. With bFlatAsOnePixel, a
    // pair of one colour everywhere keeps its size but holds only that pixel.
    bool LoadAdjustedChannelPair(const CAssets::SMaterial& material, int nColorSlot, int nAlphaSlot, bool bAllowMissing,
                                 SFloatImage& output, bool bFlatAsOnePixel = false) const;
    // Hue, saturation and value in [0, 1]; red wins ties for the hue.
    static void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);
    static void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);
    // Writes every adjusted slot of the library into a PNG in strFolder and points the slot at it.
    void BakeTextureAdjustments(const std::string& strFolder, const STextureOutputSettings* pSettings);
    // Runs the export's texture packer definition on one material; needs m_pTexturePackRenderer.
    bool PackTextures(const CAssets::SMaterial& material, const std::string& strExportPath,
                      std::vector<SPackedTexture>& aOutputs, bool bForceTextures, std::vector<std::string>* pSuffixes);

    // ---- Billboards ----
    // Lays out the cards, renders every listed channel (0-11; opacity always, first) into one atlas
    // and fills the billboard material and the views. False when cancelled before the start, when
    // the tree has no extent or nothing can draw.
    bool GenerateBillboards(const std::string& strBaseName, std::vector<int> anChannels, CAssets::SMaterial& material,
                            std::vector<SBillboardView>& aViews);
    // Renders the billboards and adds their material and their level under the root.
    void ExportBillboards(const std::string& strBaseName, const std::vector<int>& anChannels);
    // The cutout polygon of a bit mask (one byte per pixel, row 0 at the bottom): nPoints points up
    // each side, pulled in towards the set pixels, and its triangles. aIndices is replaced only
    // when points come out.
    static void ComputeBillboardCutout(const std::vector<std::uint8_t>& aMask, int nWidth, int nHeight, int nPoints,
                                       std::vector<SVector3>& aPoints, std::vector<int>& aIndices);
    // Side views, then the view from above; card sizes and the atlas cells. False without vertices.
    bool LayOutBillboardViews(std::vector<SBillboardView>& aViews) const;
    // The atlas passes of the channels (0 to 11), in their order.
    std::vector<SBillboardPass> MakeBillboardPasses(const std::vector<int>& anChannels) const;
    // The export's own temporary folder, made on first use and removed with the geometry; empty
    // when none can be made.
    std::string GetTemporaryFolder();

    // ---- Lightmaps and atlases ----
    // Lays every vertex out in a square lightmap; raises *pnResolution when the charts do not fit.
    void GenerateLightmapUVs(int* pnResolution);
    // Places the charts of one atlas; afCanvasScale receives (1, 1).
    void PackAtlasCharts(float afCanvasScale[2], int nAtlas);

    int GetLightmapParameter() const { return m_nLightmapParameter; }
    SExportOptions& GetOptions() { return m_sOptions; }
    const SExportOptions& GetOptions() const { return m_sOptions; }

    // The running wind state's kind, which picks the wind attribute layout and the wind groups.
    int GetWindStateKind() const { return m_sWindStateAnim.m_nKind; }
    void SetWindStateKind(int nKind) { m_sWindStateAnim.m_nKind = nKind; }

    // ---- Animated export frames ----
    // Once before the frame loop. Null arguments take the model's wind state and timeline.
    bool PrepareWindAnimation(float fStart, float fWarmUp, const float* pDirection = nullptr,
                              const SWindAnimationState* pState = nullptr,
                              const SWindAnimationState* pSource = nullptr, const STimelineData* pTimeline = nullptr);
    // Before every frame: steps growth and wind; false when the frame is past the animation's end.
    bool RebuildForFrame();
    // One nine-float record per item; the wind writes the first three (the deformed normal).
    using SWindNormalRecord = std::array<float, 9>;
    // Item positions of one node for the current frame. Mode 0: every vertex; 1: the shared
    // positions; 2: the branch spine points. nThreads below 1 means every processor.
    void EvaluateVertexAnimation(int nMode, const SGeometryNode& node, int nThreads, int& nCountOut,
                                 const float afSceneFrame[12], std::vector<SVector3>& aPositions,
                                 std::vector<SWindNormalRecord>* pNormals, std::vector<SVector3>* pPrevious);
    void EvaluateWindState(const SWindAnimationState& state, int nMode, const SGeometryNode& node, int nThreads,
                           int& nCountOut, const float afSceneFrame[12], std::vector<SVector3>& aPositions,
                           std::vector<SWindNormalRecord>* pNormals, std::vector<SVector3>* pPrevious) const;

    SExportOptions m_sOptions;
    SMatrix3x3 m_matTransform;
    std::uint32_t m_nNodeCount = 0;
    std::uint32_t m_nFaceCount = 0;
    int m_nFramesBuilt = 0;
    int m_nFrameCount = 1;
    SGeometryNode m_sRoot;
    std::map<int, CAssets::SMaterial> m_mapMaterials;
    std::map<std::string, CAssets::SMaterial*> m_mapMaterialsByName;
    std::map<std::uint32_t, SExportBone> m_mapBones;
    std::vector<SExportCollisionObject> m_aCollisionObjects;
    CTreeModel* m_pTreeModel = nullptr;
    // Its allocator lets a great many batches be built side by side where they are filled.
    std::vector<SGeometryBatch, TDeferredAllocator<SGeometryBatch>> m_aBatches;
    // Snapshot, loop-blend and running wind states of an animated export.
    SWindAnimationState m_sWindState;
    SWindAnimationState m_sWindStateBlend;
    SWindAnimationState m_sWindStateAnim;
    float m_fWindLoopStart = 0.0f;
    std::map<SBatchMaterialKey, SUnwrapChart> m_mapBakedMaterials;
    std::map<int, bool> m_mapAtlasedMaterials;
    std::string m_strBakeBaseName;
    std::vector<std::string> m_aTemporaryFiles;
    // A game export's baked channels by the temporary file each would have been: only the texture
    // packing reads them back, so they stay in memory.
    std::map<std::string, SHeldBake> m_mapHeldBakes;
    bool m_bPackingInSrgb = false;
    int m_nLightmapParameter = 0;
    float m_avLightmapReferenceUVs[3][2] = {};
    bool m_bObjectImageMode = false;
    bool m_bMultiObjectImage = false;
    bool m_bAtlasMakerMode = false;
    float m_vObjectImageSize[2] = {};
    int m_nMaxUdimTiles = 0;
    // Pixels of the last atlas canvas laid out; 0 in UDIM layout.
    float m_vBakeCanvas[2] = {0.0f, 0.0f};
    std::map<std::string, int> m_mapAtlasIndices;
    std::map<int, int> m_mapGameMaterialRemap;
    std::array<float, 4> m_vecAoSettings = {0.0f, 1.0f, 0.0f, 1.0f};
    std::array<float, 4> m_vecAoGroundEffect = {1.0f, 0.0f, 0.0f, 1.0f};
    std::map<int, int> m_mapSavedTextureResolutions;
    std::map<int, std::string> m_mapMaterialAtlasNames;
    std::map<int, int> m_mapMaterialUnwrapActions;
    // Every texture file this export wrote, for the summary.
    std::vector<STextureExportRecord> m_aWrittenTextures;

private:
    // What AddBatch does to a batch it keeps: its level, wind origins, placed mesh asset and whole
    // index ranges; false when it has too few indices to keep.
    bool SettleBatch(SGeometryBatch& b) const;
    // Has the refresher make current, at once, the textures of every source material that
    // BuildMaterials is about to copy; returns those it refreshed.
    std::set<const CAssets::SMaterial*> RefreshSourceMaterials(const std::map<int, CAssets::SMaterial>* pOverrides);
    // One pass of a batch over one of its meshes: the index range to visit and where its faces go.
    struct SAppendPass
    {
        const SSkinMesh* m_pMesh = nullptr;
        const std::uint32_t* m_pIndices = nullptr;
        int m_nBegin = 0;
        int m_nEnd = 0;
        int m_nFaceSize = 3;
        std::uint32_t m_uMaterial = 0;
        bool m_bTwoSided = false;
    };
    // Fewer items than this add their batches one after another on the calling thread.
    static constexpr std::size_t kuParallelItems = 4096;
    // Nodes with fewer mesh vertices than this append batch after batch.
    static constexpr std::size_t kuParallelAppendVertices = 65536;
    // What the batch before in the same node looked up: a tree's leaves come as tens of thousands
    // of batches in runs of one material.
    struct SAppendPassMemo
    {
        bool m_bTwoSidedKnown = false;
        int m_nTwoSidedMaterial = 0;
        bool m_bTwoSided = false;
        bool m_bListKnown = false;
        std::uint32_t m_uListedMaterial = 0;
    };
    // The passes of the batch that have faces to visit, and its chart; sets the node's pivot and
    // makes the passes' material lists as appending them does. memo serves one node's batches in order.
    int ResolveAppendPasses(SGeometryNode& node, const SGeometryBatch& sBatch, SAppendPass aPasses[2],
                            const SUnwrapChart*& pChart, SAppendPassMemo& memo);
    // The passes and chart alone, on any thread; bMainFirst when the first pass is over the batch's
    // own mesh rather than its blend mesh.
    int FindAppendPasses(const SGeometryBatch& sBatch, SAppendPass aPasses[2], const SUnwrapChart*& pChart,
                         SAppendPassMemo& memo, bool& bMainFirst) const;
    // What resolving the found passes does to the node, batch after batch in order.
    void NoteAppendPasses(SGeometryNode& node, const SGeometryBatch& sBatch, const SAppendPass* aPasses, int nPasses,
                          bool bMainFirst, SAppendPassMemo& memo) const;
    void AppendBatch(SGeometryNode& node, const SGeometryBatch& sBatch);
    // AppendBatch for each batch in order; a large node converts its batches side by side.
    void AppendBatches(SGeometryNode& node, const std::vector<const SGeometryBatch*>& apBatches,
                       std::size_t uMeshVertices);
    // A remap table of -1 for the pass's index range; returns the range's lowest index.
    static std::uint32_t AssignAppendRemap(const SAppendPass& pass, std::vector<std::int32_t>& aRemap);
    static void CountAppendFace(SGeometryNode& node, int nCorners);
    // Places the vertices [uFirst, uEnd) of a mesh object's batch by the object's world matrix.
    static void PlaceMeshObjectVertices(SGeometryNode& node, const SGeometryBatch& sBatch, std::size_t uFirst,
                                        std::size_t uEnd);
    // pMotion: where the vertex moves, or null where the node keeps no such record.
    // uObjectKeyIndex: the node's entry for the batch's object (AddObjectKey).
    void FillExportVertex(SExportVertex& e, SExportVertexMotion* pMotion, std::uint32_t uObjectKeyIndex,
                          std::uint32_t uIndex, const SSkinMesh& mesh, const SGeometryBatch& sBatch,
                          const SUnwrapChart* pChart, bool bTwoSided, bool bNoLightmap) const;
    std::uint32_t AddExportVertex(SGeometryNode& node, std::uint32_t uObjectKeyIndex, std::uint32_t uIndex,
                                  const SSkinMesh& mesh, const SGeometryBatch& sBatch,
                                  std::vector<std::int32_t>& aRemap, std::uint32_t uRemapBase,
                                  const SUnwrapChart* pChart, bool bTwoSided, bool bNoLightmap);
    // The node's entry for the object the batch's vertices belong to: its named object, else its
    // node and part; a batch of the same object as the last one added shares its entry.
    static std::uint32_t AddObjectKey(SGeometryNode& node, const SGeometryBatch& sBatch);
    void CopySpinePoints(SGeometryNode& node, const std::vector<SSpinePoint>* pSpineData);
    // With m_bReleaseConvertedMeshes: counts the appends of every batch mesh that nothing else reads.
    void CountMeshAppends(const std::vector<std::pair<SGeometryNode*, SGeometryBatch*>>& aAppends);
    // Releases the batch's meshes whose last append this was; safe from parallel appends.
    void ReleaseConvertedMeshes(const SGeometryBatch& sBatch);
    // Clears the small meshes that ReleaseConvertedMeshes has set aside so far.
    void ClearSetAsideMeshes();
    // With m_bReleaseBuiltBatches, once BuildLods converted them: the batches and every node's list
    // of them.
    void ReleaseBuiltBatches();
    bool IsTwoSidedMaterial(int nBaseId) const;
    // Billboard and atlas materials keep their maps' own size.
    static bool IsBillboardOrAtlasMaterial(const CAssets::SMaterial& material);
    // A map file this export wrote, with what its bytes were made from.
    struct SWrittenMap
    {
        int m_nSlot = 0;
        CAssets::STextureSlot m_slot;
        float m_fVariationAmount = 0.0f;
        std::array<float, 9> m_afVariations = {};
        bool m_bBillboardOrAtlas = false;
        bool m_bPackingInSrgb = false;
        STextureExportRecord m_record;
    };
    // A map of aMaps that the slot of the material would write again byte for byte.
    const SWrittenMap* FindWrittenMap(const std::vector<SWrittenMap>& aMaps, const CAssets::SMaterial& material,
                                      int nSlot) const;
    void RememberWrittenMap(const CAssets::SMaterial& material, int nSlot, const STextureExportRecord& record);
    // Writes the earlier file's bytes at strPath; false, writing nothing, when they cannot be read.
    static bool CopyWrittenMap(const SWrittenMap& written, const std::string& strPath, STextureExportRecord& record);
    // CopyWrittenMap's two steps: the earlier file's bytes (none when it cannot be read), and
    // their copy at strPath, which reports a failure.
    static QByteArray ReadWrittenMap(const SWrittenMap& written);
    static bool WriteMapCopy(const SWrittenMap& written, const QByteArray& bytes, const std::string& strPath,
                             STextureExportRecord& record);
    // A plain material's map loaded, adjusted and written ahead of ExportMaterials' own pass, or
    // (m_bCopy) the copy that pass would make of an earlier one of them.
    struct SPreparedMap
    {
        bool m_bLoaded = false;
        bool m_bWritten = false;
        bool m_bCopy = false;
        STextureExportRecord m_record;
    };
    // Writes side by side the maps that ExportMaterials would load, adjust and encode one by one:
    // the files of plain materials that copy no earlier map and are small enough to hold together;
    // then, side by side as well, the copies that pass would make of them.
    void PrepareMaterialMaps(const std::string& strFolder);
    // The export material of a chart, the library's default for ids 0 and below; a missing one is
    // made with default contents.
    const CAssets::SMaterial* FindUnwrapMaterial(int nId, const std::vector<CTreeGeometry*>& apTrees);
    // Points every slot of the materials with charts at the baked images, or with atlas materials
    // replaces the baked materials by the atlases' own, named after strOutputStem. Without
    // bPointSlots only the table changes, as the levels read it: the slots stay as they are.
    void RepointBakedMaterials(const std::vector<CTreeGeometry*>& apTrees, bool bUdim, const std::string& strOutputStem,
                               bool bPointSlots = true);
    // The atlased-material table the drawing of the laid-out charts will leave: every source it
    // hands the renderer, blend layers included, marked in its order.
    std::map<int, bool> PredictAtlasedMaterials(bool bUdim,
                                                const std::map<int, std::array<float, 2>>& mapCanvases) const;
    // With an exporter asked to begin before the bake: builds the levels on the table the bake
    // will leave and begins the export, the drawing still to read the materials as they are.
    void BeginAskedExport(const std::vector<CTreeGeometry*>& apTrees, bool bUdim, const std::string& strOutputStem,
                          const std::map<int, std::array<float, 2>>& mapCanvases);
    // After the drawing: keeps the begun export when the drawing left what its levels were built
    // on, or else abandons it and puts the geometry back for the export to build again.
    void CheckBegunExport(bool bBaked, bool bCancelled);
    void AbandonBegunExport();
    // Without a bake renderer nothing can be baked: says so for the export file strFile.
    static void WarnUnwrapNeedsOpenGL(const std::string& strFile);
    // One material's source maps as pairs, adjusted as the viewport shows them (its variation
    // colour only with bIncludeVariations); none for a missing material. The options read the maps
    // as sources while it runs. Touches nothing but its result, so that it may run beside an upload.
    std::array<SFloatImage, 6> LoadBakeMaterialPairs(const CAssets::SMaterial* pMaterial, bool bIncludeVariations) const;
    // Hands the renderer one material's pairs, letting their pixels go, and records its sidedness
    // for the atlas materials.
    void SetBakeMaterialConstants(int nMaterial, const CAssets::SMaterial* pMaterial, std::array<SFloatImage, 6>& aPairs,
                                  IUnwrapBakeRenderer& renderer);
    // Elapsed time of the running wind state since the exported loop's start.
    float GetWindElapsed() const { return m_sWindStateAnim.m_fTime - m_fWindLoopStart; }
    void PackLightmapCharts(int& nResolution);
    static void TraceBillboardCutouts(const std::vector<std::uint8_t>& aOpacity, int nResolution,
                                      std::vector<SBillboardView>& aViews);
    bool TryPackLightmapCharts(SAtlasNodePool& pool, const std::vector<SUnwrapChart*>& apCharts, int nResolution,
                               float fExponent);

    // The loop blend's second pose, kept from frame to frame.
    std::vector<SVector3> m_aWindBlendPositions;
    std::vector<SVector3> m_aWindBlendPrevious;
    std::string m_strTemporaryFolder;
    // Trees unwrapped together, while their charts are baked.
    std::vector<CTreeGeometry*> m_apUnwrapTrees;
    // Baked images left unwritten because every pixel held this colour, by file name.
    std::map<std::string, std::array<float, 3>> m_mapUniformBakedColors;
    int m_nBakeProgressStep = 0;
    int m_nBakeProgressTotal = 0;
    // The maps written by the running ExportMaterials.
    std::vector<SWrittenMap> m_aWrittenMaps;
    // The maps PrepareMaterialMaps made for the running ExportMaterials, by material and slot.
    std::map<std::pair<const CAssets::SMaterial*, int>, SPreparedMap> m_mapPreparedMaps;
    // Appends left per releasable mesh while BuildLods runs; filled before its parallel part.
    std::unordered_map<SSkinMesh*, std::atomic<int>> m_mapMeshAppendsLeft;
    // Converted meshes in small blocks, cleared a few megabytes at a time with their pages.
    std::mutex m_setAsideLock;
    std::vector<SSkinMesh*> m_apSetAsideMeshes;
    std::size_t m_uSetAsideBytes = 0;
    // An export begun before the bake's drawing: its exporter and path, whether BeginExport ran,
    // what the levels were built on and what to put back should the drawing leave something else.
    struct SBegunExport
    {
        CTreeGeometryExporter* m_pExporter = nullptr;
        std::string m_strPath;
        bool m_bBegun = false;
        bool m_bBeginFailed = false;
        std::map<int, bool> m_mapAtlasedMaterials;
        std::size_t m_uMaterials = 0;
        std::map<int, int> m_mapGameMaterialRemap;
        std::map<std::uint32_t, SExportBone> m_mapBones;
        std::vector<SExportCollisionObject> m_aCollisionObjects;
    };
    SBegunExport m_sBegunExport;

public:
    // Set by a caller with an OpenGL context; null refreshes no textures.
    IMaterialTextureRefresher* m_pTextureRefresher = nullptr;
    // Set by a caller with the unwrapped-mesh settings; null uses their defaults.
    const IUnwrapSettings* m_pUnwrapSettings = nullptr;
    // Set by a caller that began reading the maps' files ahead; null reads each when it is needed.
    CMapSourcePreload* m_pMapSources = nullptr;
    // Set by a caller with an OpenGL context; without it PackTextures fails.
    ITexturePackRenderer* m_pTexturePackRenderer = nullptr;
    // Set by a caller with an OpenGL context; without it no billboards are rendered.
    IBillboardRenderer* m_pBillboardRenderer = nullptr;
    // Set by a caller with an OpenGL context; without it unwrapped textures are laid out, not baked.
    IUnwrapBakeRenderer* m_pUnwrapBakeRenderer = nullptr;
    // Set by a caller that reads the model's meshes no more once this geometry is built and whose
    // exporter does not either (a headless export): each mesh is released as soon as its vertices
    // are converted, so the model's meshes and the export vertices never peak together.
    bool m_bReleaseConvertedMeshes = false;
    // Set by a caller that reads the batches no more once the levels are built and whose exporter
    // does not either (a headless OBJ export): they go once converted, unless a node or a chart
    // still names them (leaf references, baked charts).
    bool m_bReleaseBuiltBatches = false;
    // Set with m_bReleaseConvertedMeshes by a caller whose exporter writes nothing the meshes'
    // extra records give (a headless OBJ export): BuildLods hands back the pages of those of the
    // meshes it releases, and the export vertices take none of their values.
    bool m_bReleaseMeshVertexExtras = false;
    // Set by a caller whose exporter writes neither the vertices' wind values nor their offsets to
    // the next level (an OBJ export; FBX, USD and Alembic without wind animation): the export
    // nodes keep no record of where their vertices move, some two fifths of their memory.
    bool m_bOmitVertexMotion = false;
    // Set by a caller that unwrapped and baked the charts itself (with atlas adjustments, or one
    // atlas over several trees): Export places texture coordinates in them without unwrapping again.
    bool m_bChartsReady = false;
};
