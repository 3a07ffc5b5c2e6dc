#pragma once

#include "assets/SAssetMask.h"
#include "assets/SMaterialShaderConstants.h"
#include "assets/STextureChannelSettings.h"
#include "framework/SMessageReporterObject.h"
#include "framework/SVector3.h"
#include "framework/TCopyOnWrite.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelTexture.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CAssetsOwner;
class CTextureStreamerAPI;
struct STextureStreamRequest;
class ZelMasterXMLInterface;
struct SAssetImportMaps;
struct SImportOptions;
struct SSaveOptions;
struct SMeshInfo;
struct SMeshLodVertex;
struct SMeshVertex;
struct SMeshVertexExtra;

// The asset library of one tree model: materials (and material groups), meshes, displacement maps
// and masks in four ordered lists, each with an id-to-index map. Everything else refers to assets
// by id. Queries only read, so OpenMP workers of a compute may call them; every change happens on
// the GUI thread between compute slices.
class CAssets : public ZelDisplayObject
{
public:
    static constexpr int c_nTextureSlots = 12;
    static constexpr int c_nCombinedTextures = 6;

    // Slot indices of SMaterial::Maps. Combined texture k is built from the slot pair
    // (0, 1), (2, 3), (4, 5), (6, 7), (10, 8), (11, 9): colour channels first, alpha second.
    enum ESlot : int
    {
        SLOT_COLOR = 0,
        SLOT_OPACITY = 1,
        SLOT_NORMAL = 2,
        SLOT_GLOSS = 3,
        SLOT_SPECULAR = 4,
        SLOT_METALLIC = 5,
        SLOT_SUBSURFACE_COLOR = 6,
        SLOT_SUBSURFACE_AMOUNT = 7,
        SLOT_AO = 8,
        SLOT_HEIGHT = 9,
        SLOT_CUSTOM = 10,
        SLOT_CUSTOM2 = 11,
    };

    // One level of detail of a mesh asset; defined in assets/SMeshLod.h.
    struct SMeshLod;
    // One mesh asset; defined below, after SMeshInfo.
    struct SMesh;

    // A named quadrilateral of texture space; corner 0 is the pivot.
    struct SUvArea
    {
        std::string Name;
        float Corner0X = 0.0f;
        float Corner0Y = 0.0f;
        float Corner1X = 0.0f;
        float Corner1Y = 0.0f;
        float Corner2X = 0.0f;
        float Corner2Y = 0.0f;
        float Corner3X = 0.0f;
        float Corner3Y = 0.0f;
    };

    // One image channel of a material: its source, adjustments and tint.
    struct STextureSlot
    {
        float ColorX = 0.0f;
        float ColorY = 0.0f;
        float ColorZ = 0.0f;
        // UTF-8 path; empty: no file.
        std::string TexFilename;
        // Channel read when the slot fills an alpha channel: 0 colour, 1 red, 2 green, 3 blue,
        // 4 alpha, anything else grey.
        std::int32_t TexSource = 1;
        float TexBrightness = 0.0f;
        float TexContrast = 0.0f;
        float TexSaturation = 0.0f;
        float TexRed = 0.0f;
        float TexGreen = 0.0f;
        float TexBlue = 0.0f;
        float TexMin = 0.0f;
        float TexMax = 1.0f;

        // Flags
        bool TexEnabled : 1 = true;
        bool TexToLinear : 1 = false;
        bool Normalize : 1 = false;
        bool TexInvert : 1 = false;
        bool TexInvertRed : 1 = false;
        bool TexInvertGreen : 1 = false;
        bool TexInvertBlue : 1 = false;

        // Shared by copies of the slot until one of them changes its fill.
        TCopyOnWrite<STextureChannelSettings> Generate;

        // Load state: the combined texture must be rebuilt; the last load failed; load on the
        // drawing thread instead of through the streamer.
        bool m_bReload : 1 = true;
        bool m_bLoadFailed : 1 = false;
        bool m_bLoadImmediately : 1 = true;

        // Of the alpha channel last built from this slot.
        float m_fValueMin = 0.0f;
        float m_fValueMax = 1.0f;
        float m_fValueMean = 0.5f;
        // Pixels of the last loaded image, before scaling.
        float TexSizeX = 0.0f;
        float TexSizeY = 0.0f;
        // Carried with the slot for the material exporters; not stored in documents.
        std::string m_strSourceFilename;

        STextureSlot() = default;
        STextureSlot(const STextureSlot& other) = default;
        // Copies content, adjustments and statistics but not the image size; the target is marked
        // for reload with its failure and immediate-load marks cleared.
        STextureSlot& operator=(const STextureSlot& other);

        // Whether slot nSlot of a material supplies colour channels rather than one scalar.
        static bool IsColorSlot(int nSlot);
        // Points slot nSlot at a plain image file: adjustments, tint and procedural fill reset.
        void SetFile(int nSlot, const std::string& strFilename);
        // Whether the texture differs from its plain image file, so a bake must write a new one.
        bool HasAdjustments(int nSlot) const;
        // Whether both slots give the same adjusted texture; enabling, statistics and size ignored.
        bool SameAdjustments(const STextureSlot& other, int nSlot) const;
        // The adjustments for the shaders as a row-major 4 x 4 matrix; the identity unless the slot
        // is active. Entry 8 is 1 only when both switches are set.
        void GetColorMatrix(float afMatrix[16], bool bSwitchA, bool bSwitchB) const;
    };

    // A displacement map ("Displacement" to the user, "Roughness" in documents). The samples are
    // a new[] array that copies share; the library deletes it explicitly.
    struct SRoughness : SMessageReporterObject
    {
        std::string Name;
        std::int32_t ID = -1;
        std::string Filename;
        std::int32_t Channel = 0;
        float Smooth = 0.0f;
        float Brightness = 0.0f;
        float Contrast = 0.0f;
        bool Normalize = true;
        // Row-major, m_nWidth x m_nHeight.
        float* m_pSamples = nullptr;
        std::uint32_t m_nWidth = 0;
        std::uint32_t m_nHeight = 0;
    };

    // A placement mask. The samples are a new[] array that copies share; the library deletes it.
    using SMask = SAssetMask;

    // A material, or a material group (set) when IsGroup is on. Copies share the OpenGL texture
    // names; the library deletes those explicitly.
    struct SMaterial : SMessageReporterObject
    {
        // A member of a group with its weight.
        struct SMember
        {
            std::int32_t ID = -1;
            float Weight = 1.0f;
        };

        std::string Name;
        std::int32_t ID = -1;
        bool TwoSided = false;
        // R1, G1, B1, R2, G2, B2, R3, G3, B3.
        std::array<float, 9> Variations = {0.28f, 0.37f, 0.0f, 0.59f, 0.72f, 0.32f, 0.46f, 0.55f, 0.46f};
        float VariationAmount = 0.0f;
        float UnwrapScale = 1.0f;
        std::string UserData;
        // Weight over the season cycle.
        ZelBezierSpline SeasonCurve;
        std::int32_t CutoutMeshID = -1;
        // 0 or less: no back material.
        std::int32_t BackMaterialID = -1;
        float BackSpacing = 0.001f;
        std::vector<std::int32_t> SupplementalCutoutMeshIDs;
        std::int32_t UnwrapAction = 0;
        std::int32_t Resolution = 0;
        std::int32_t Atlas = 0;
        std::string AtlasName;
        std::vector<SUvArea> UVAreas;
        std::array<STextureSlot, c_nTextureSlots> Maps;
        // OpenGL names of the combined textures; 0: not created.
        std::array<std::uint32_t, c_nCombinedTextures> m_aCombinedTextures = {};
        // Width and height of each combined texture.
        std::array<std::array<float, 2>, c_nCombinedTextures> m_aCombinedTextureSizes = {};
        // Loads of each combined texture queued on the streamer and not taken back yet.
        std::array<int, c_nCombinedTextures> m_anStreamingLoads = {};
        // The bytes of a PNG file.
        std::vector<std::uint8_t> Preview;
        // Placeholder picture shown while textures stream in: SizeX x SizeY x 4 bytes.
        float SizeX = 0.0f;
        float SizeY = 0.0f;
        std::vector<std::uint8_t> Placeholder;
        // Placeholder values of the other combined textures, packed colours.
        std::uint32_t SpecularMetal = 0xFFFFFFFFu;
        std::uint32_t Subsurface = 0xFFFFFFFFu;
        std::uint32_t NormalGloss = 0xFF8080FFu;
        bool IsGroup = false;
        // Members use the group's SeasonCurve instead of their own.
        bool OverrideSeason = false;
        std::vector<SMember> Members;
        // Rebuilt from the "Height" slot; sampled as displacement id -3.
        SRoughness m_HeightMap;
        bool m_bRefreshHeightMap = true;

        // Atlas maker
        float Weight = 0.5f;
        bool FullHeight = false;
        bool UpdateMeshes = true;
        bool MakeUvArea = false;
        float TranslationX = 0.0f;
        float TranslationY = 0.0f;
        float ScaleX = 1.0f;
        float ScaleY = 1.0f;
        float Rotation = 0.0f;

        // The slot colours and options of a new material.
        SMaterial();
        SMaterial(const SMaterial& other) = default;
        // Copies what documents store; textures, their sizes and the height map stay the
        // target's, and every slot is marked for reload so textures follow the new content.
        SMaterial& operator=(const SMaterial& other);

        // Hands over the combined textures and their sizes, nothing else.
        static void CopyTextureHandles(SMaterial& target, const SMaterial& source);
        // Stores a copy of the source under the key as assignment to a new material would make
        // it, without building that new material first (a dozen slots of curves).
        template <typename TMap>
        static SMaterial& AssignInto(TMap& map, const typename TMap::key_type& key, const SMaterial& source)
        {
            const auto [it, bNew] = map.try_emplace(key, source);
            if (bNew)
                it->second.ForgetCopiedResources();
            else
                it->second = source;
            return it->second;
        }
        // After a copy construction: what assignment keeps as the target's own goes back to a new
        // material's, and every slot is marked for reload.
        void ForgetCopiedResources();
        // Whether both materials bake to the same result; procedural fills are not compared.
        bool IsBakeEquivalent(const SMaterial& other) const;
    };

    // One entry of GetMaterialGroupMembers.
    struct SGroupMemberEntry
    {
        std::int32_t ID = 0;
        float Weight = 1.0f;
        // Null when the member names no material.
        const ZelBezierSpline* SeasonCurve = nullptr;
    };

    using SNameList = std::vector<std::pair<std::string, int>>;

    // Holds no material, mesh or displacement and the one mask "Terrain".
    explicit CAssets(CAssetsOwner* pTreeModel);
    ~CAssets() override;

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;

    virtual bool IsContentLoaded() const;

    // Lifecycle
    // Empties the four lists and the id maps, releasing samples, LOD chains, ray-cast scenes and
    // textures.
    void Clear();
    // The library owns the streamer from now on and deletes the one it held.
    void SetTextureStreamer(std::unique_ptr<CTextureStreamerAPI> pStreamer);
    // Whether the streaming thread runs; *pfProgress gets the progress in [0, 1]. Without a
    // streamer nothing streams: false and progress 1.
    bool IsStreamingTextures(float* pfProgress = nullptr) const;

    // Adding: the index of the record that carries the id afterwards. Id -1 asks for an automatic
    // one. An existing record with the id is returned, renamed to the name (made unique) when its
    // name differs; otherwise a new record with the unique form of the name is appended.
    unsigned AddMaterial(std::string strName, int nId);
    unsigned AddMesh(std::string strName, int nId);
    unsigned AddRoughness(std::string strName, int nId);
    unsigned AddMask(std::string strName, int nId);

    // "X" becomes "X 2", "X 9" becomes "X 10", until no record of the list has the name.
    static std::string MakeUniqueMaterialName(const std::string& strName, const std::vector<SMaterial>& vList);
    static std::string MakeUniqueMeshName(const std::string& strName, const std::vector<SMesh>& vList);
    static std::string MakeUniqueRoughnessName(const std::string& strName, const std::vector<SRoughness>& vList);
    static std::string MakeUniqueMaskName(const std::string& strName, const std::vector<SMask>& vList);

    // Removing: an index at or past the end is ignored.
    void RemoveMaterial(unsigned nIndex);
    void RemoveMesh(unsigned nIndex);
    void RemoveRoughness(unsigned nIndex);
    void RemoveMask(unsigned nIndex);
    // Removes every record whose id is not in the set of its kind and tells the model.
    void PurgeUnused(const std::set<int>& setMaterials, const std::set<int>& setMeshes,
                     const std::set<int>& setRoughness, const std::set<int>& setMasks);
    void RebuildIndexMaps();

    // Queries: an id that names no record gives a neutral answer.
    const SMaterial& GetDefaultMaterial() const { return m_DefaultMaterial; }
    const SMaterial& GetErrorMaterial() const { return m_ErrorMaterial; }
    std::string GetMaterialName(int nId) const;
    void GetMaterialNames(SNameList& vOut) const;
    void GetMeshNames(SNameList& vOut) const;
    void GetRoughnessNames(SNameList& vOut) const;
    void GetMaskNames(SNameList& vOut) const;
    const SMask* GetMask(int nId) const;
    SMask* GetMask(int nId);
    // The back material's id (0 or less: none) and, through fSpacing, its distance; -1 and
    // fSpacing untouched for an unknown id.
    int GetBackMaterial(int nId, float& fSpacing) const;
    // Appends; an unknown id appends (0, 1, none), a plain material itself.
    void GetMaterialGroupMembers(int nId, std::vector<SGroupMemberEntry>& vOut) const;
    void GetMaterialUvAreas(int nId, std::vector<SUvArea>& vOut) const;
    // Width over height of the colour (or else opacity) texture, times the UV area's aspect.
    float GetMaterialAspectRatio(int nId, int nUvArea) const;
    // The largest slot image by width: (width, height), (0, 0) when none.
    std::pair<float, float> GetMaterialTextureSize(int nId) const;
    // "Color" ... "Custom2"; empty outside 0 to 11.
    static const char* GetTextureSlotName(int nSlot);

    // Materials from texture files.
    // A new material named after the colour image, with the image's suffixed siblings ("_NRM",
    // "_AO", ...) in their slots; its id, or -1.
    int AssignTexturesBySuffix(const std::string& strPath, bool bVertexDisplacement);
    // Whether the path's sibling with the suffix before the extension exists; with bAssign it
    // becomes the slot's file and the slot is marked for reload.
    static bool AssignSiblingTexture(const std::string& strPath, const std::string& strSuffix, SMaterial& material,
                                     int nSlot, bool bAssign);

    // Material textures in the viewport.
    // Marks all twelve slots of the material for reload and asks for a redraw.
    void InvalidateMaterialTextures(int nMaterialId);
    // After the user's largest texture size changed: marks every slot of the materials whose
    // Resolution takes that size for reload and asks for a redraw.
    void InvalidatePreferredSizeTextures();
    // The sRGB transfer function undone, per component.
    static void SrgbToLinear(float afOut[3], const float afIn[3]);
    // A 4 x 4 texture of one colour packed 0xRRGGBBAA, left bound; needs a current context.
    static std::uint32_t CreateSolidColorTexture(std::uint32_t nColor);
    // Rebuilds the combined textures whose slots carry the reload mark; the height texture always
    // at once, because geometry reads it.
    void RefreshMaterialTextures(SMaterial& material);
    // Builds combined texture nTexture from slots nSlotA (colour) and nSlotB (alpha) through the
    // streamer, with a placeholder meanwhile unless a slot loads at once. Without a streamer every
    // texture loads at once.
    void RequestCombinedTexture(SMaterial& material, int nTexture, int nSlotA, int nSlotB,
                                bool bImmediate = false);
    // Builds at once every combined texture of the material that is not current yet: one still
    // to load and one the streamer has not delivered. An export reads the sizes, which must not
    // depend on how far the viewport's streaming has come; needs a current context.
    void LoadMaterialTexturesNow(SMaterial& material);
    // The same for several materials, whose files are read side by side and reach the card in
    // the order of the list.
    void LoadMaterialTexturesNow(const std::vector<SMaterial*>& apMaterials);
    // Takes a finished request over: failure marks, sizes and statistics, then the OpenGL texture
    // from the request's mip levels, which a failed slot leaves as it was.
    void UploadCombinedTexture(SMaterial& material, const STextureStreamRequest& request);
    // Uploads what the streamer finished; results for removed materials, or for pairs that load
    // at once by now, are dropped.
    void ConsumeStreamedTextures();
    // Whether maps were asked of the streamer and not all taken up yet.
    bool HasOutstandingStreamedTextures() const;
    // Changes whenever a combined texture's content or name may have changed: what a picture drawn
    // before then showed of the materials' images may be out of date.
    std::uint64_t GetTextureRevision() const { return m_uTextureRevision; }
    // Makes a material current for drawing: its textures on units 0 to 5, face culling and the
    // material constants. An unknown id draws the default material on solid textures; a material
    // with a failed slot draws as the error material. afOut becomes (1, 1, 1, 1) and is returned.
    float* ApplyMaterial(float afOut[4], int nId);
    // The default material tinted violet for generator drawing, a quarter opaque when faded.
    float* ApplyTintedDefaultMaterial(float afOut[4], bool bFaded);
    // What the last ApplyMaterial or ApplyTintedDefaultMaterial wrote.
    const SMaterialShaderConstants& GetMaterialShaderConstants() const { return m_MaterialConstants; }
    // The solid textures and the lightmap grid; needs the context current.
    void CreateGLResources();
    // White, flat normal, white transparent, transparent, black, grey and white half alpha, in that
    // order; 0 before CreateGLResources.
    std::array<std::uint32_t, 7> GetSolidTextures() const;
    std::uint32_t GetAuxTextureName() const { return m_nAuxTextureName; }
    // Largest side of a material's textures from its Resolution: 1 the OpenGL limit, 2 to 6 from
    // 4096 down to 256, anything else the user's preference.
    static int GetTextureSizeLimit(int nResolution);
    // The request that builds the material's combined texture nTexture from slots A and B (a
    // disabled slot contributes nothing), to be loaded by LoadTextureRequest.
    static STextureStreamRequest CombinedTextureRequest(const SMaterial& material, int nTexture, int nSlotA,
                                                        int nSlotB);

    // Appends "mesh name: file" for every level whose last load failed and whose file is gone.
    void ListMissingMeshFiles(std::vector<std::string>& vOut) const;

    // The lists in library order. Edit records in place; add and remove only through the
    // operations above, and never change an id here.
    const std::vector<SMaterial>& GetMaterials() const { return m_vMaterials; }
    std::vector<SMaterial>& GetMaterials() { return m_vMaterials; }
    const std::vector<SMesh>& GetMeshes() const;
    std::vector<SMesh>& GetMeshes();
    const std::vector<SRoughness>& GetRoughnesses() const { return m_vRoughness; }
    std::vector<SRoughness>& GetRoughnesses() { return m_vRoughness; }
    const std::vector<SMask>& GetMasks() const { return m_vMasks; }
    std::vector<SMask>& GetMasks() { return m_vMasks; }
    // Index of the id in its list, or -1.
    int FindMaterialIndex(int nId) const;
    int FindMeshIndex(int nId) const;
    int FindRoughnessIndex(int nId) const;
    int FindMaskIndex(int nId) const;

    // The next automatic id of each kind, shared by every library of the process.
    static int GetNextMaterialId() { return s_nNextMaterialId; }
    static int GetNextMeshId() { return s_nNextMeshId; }
    static int GetNextRoughnessId() { return s_nNextRoughnessId; }
    static int GetNextMaskId() { return s_nNextMaskId; }

    // Mesh loading. LoadMesh rebuilds levels 0 to 2 (nLod -1: all three in order) from the
    // document's embedded geometry (always true) or from their files (true when the last level
    // processed loaded).
    static bool LoadMesh(SMesh& mesh, int nLod);

    // Sample grids of masks and displacement maps from their image files, and a material's height
    // map rebuilt from its texture. Each replaces the record's grid and leaves it empty on failure;
    // none prints, since samplers fall back by themselves. A displacement's settings are only read,
    // so loading again gives the same samples. The height map needs the OpenGL context current.
    static bool LoadMaskImage(SMask& mask);
    static bool LoadRoughnessImage(SRoughness& roughness);
    static bool ReadBackHeightMap(std::uint32_t nTexture, const STextureSlot& slot, SRoughness& heightMap);
    // Rebuilds the height map of every material marked for it from its "Height" texture; the
    // compute runs it before the generators sample displacement.
    void UpdateMaterialHeightMaps();
    // Positions and Extents of the level times level 0's OrigScale, and back (1 / OrigScale, 0 for
    // a scale of 0).
    static void RestoreLodScale(const SMeshInfo& mesh, SMeshLod& lod);
    static void NormalizeLodScale(const SMeshInfo& mesh, SMeshLod& lod);
    // A frame for a vertex whose tangent or binormal is shorter than 0.1; true when it changed.
    static bool RepairVertexFrame(SMeshLodVertex& vertex);
    // Writes one level in file units: the text mesh format when the name ends in ".avm", else
    // OBJ, whose faces are the quads when bLeafQuads (the tree model's leaf geometry setting).
    // False, with a message, when the file could not be written; an earlier file is then unchanged.
    static bool ExportMeshToObj(const SMeshInfo& mesh, const SMeshLod& lod, const std::string& strPath,
                                bool bLeafQuads);

    // Mesh topology and surface data derived after loading.
    // Makes both face lists cover every face; with bKeepLists a list that exists is kept.
    static void BuildQuadAndTriangleLists(SMeshLod& lod, bool bKeepLists);
    // Pairs triangles into quads; unpaired triangles become (a, b, c, c).
    static void BuildQuadsFromTriangles(SMeshLod& lod);
    static void ComputeVertexDistances(SMeshLod& lod);
    // Clears mesh.m_bNoOverlappingUVs when a vertex's UV lies inside a triangle it is no corner
    // of, and copies TexCoord to LoadedTexCoord.
    static void CheckUVOverlap(SMeshInfo& mesh, SMeshLod& lod);

    // Mesh assets, cutout selection and map sampling. Cutout-mesh selectors: -8 one of the
    // material's supplemental cutout meshes, -9 its cutout mesh, -10 either; any other value
    // names a mesh.
    static constexpr int c_nCutoutSupplemental = -8;
    static constexpr int c_nCutoutMain = -9;
    static constexpr int c_nCutoutAny = -10;
    // Displacement ids that name no map: the built-in noise and the material's own height map.
    static constexpr int c_nDisplacementNoise = -2;
    static constexpr int c_nDisplacementHeightMap = -3;
    // The mesh's level-of-detail chain when it has one, else the mesh; null for an unknown id.
    // Levels whose vertex distances are missing get them here, under a lock, so workers may call
    // it; loading computes them already.
    SMeshInfo* GetMesh(int nId);
    bool IsMeshCollection(int nId) const;
    // Off reloads the levels from their files; on empties them.
    static void SetMeshCollection(SMesh& mesh, bool bCollection);
    // Removes every collection mesh and tells the model; true when any was removed.
    bool RemoveCollectionMeshes();
    // Every mesh naming a further mesh gets a chain of its own usable levels, then those of the
    // meshes named in turn (scaled to its level 0), padded to three levels.
    void RebuildLodChains();
    // With bAdjustMesh the mesh's Y axis is negated, its wind axis becomes +Y and it reloads.
    void SetCutoutMesh(int nMaterialId, int nMeshId, bool bAdjustMesh);
    // The default cutout for every level that has none yet.
    static void ResetMeshCutouts(SMesh& mesh);
    // Appends the mesh ids the selector can give; -3 when it would otherwise leave vOut empty.
    void GetCutoutMeshCandidates(int nMaterialId, int nSelector, std::vector<int>& vOut) const;
    // The one mesh id chosen by a per-node number.
    int ResolveCutoutMesh(int nMaterialId, int nSelector, unsigned uPick) const;
    void GetCutoutMeshNames(int nMaterialId, std::vector<std::string>& vNames, std::vector<int>& vIds) const;
    // Min x, y, z, max x, y, z around the level-0 file boxes of the material's cutout meshes;
    // the empty box when there is none.
    std::array<float, 6> GetMeshBounds(int nMaterialId) const;
    // 0.5 when the id names no map with samples.
    float SampleDisplacement(int nId, int nMaterialId, float u, float v) const;
    // 0 for a mask without an image.
    static float SampleMask(const SMask& mask, float u, float v);
    // Bilinear in a row-major grid that tiles in both directions; 0 for an empty grid.
    static float SampleBilinear(const float* pSamples, std::uint32_t nWidth, std::uint32_t nHeight, float u,
                                float v);

    // Model document. The cursor is on the section element ("Assets") for both. Writing appends the
    // section; reading empties the library first on a load, updates records by id on an undo
    // re-read (the application is applying undo) and adds under new ids on an import (maps and
    // options given; the maps get file id -> new id). Damaged records are reported and left out.
    using SCopyMap = std::map<std::string, std::string>;
    virtual void WriteXml(ZelMasterXMLInterface& xml, const SSaveOptions& options) const;
    virtual void ReadXml(ZelMasterXMLInterface& xml, SAssetImportMaps* pMaps, const SImportOptions* pOptions);
    // What a document refers to a file as. A package save copies a file only when it loads as that,
    // so a document naming some private file as a texture cannot gather it into the package.
    enum class EAssetFileKind
    {
        Image,
        Mesh,
        ImageOrMesh,   // a plain file property, which may name either
    };
    // Empty when strPath is a regular file that loads as eKind, else why it does not. A mesh path's
    // "#name" suffix is not part of the file.
    static QString CheckPackageFile(const QString& strPath, EAssetFileKind eKind);
    // The name a document stores for an asset file; copies the file beside the saved document when
    // bCopy says so (once per source through mCopies), and only when it loads as eKind: a refused
    // file is reported and keeps its path. Every copy is listed. Never replaces a different file.
    static std::string ExportAssetPath(const std::string& strPath, bool bCopy, SCopyMap& mCopies,
                                       const SSaveOptions& options, EAssetFileKind eKind);
    // A stored file name made absolute against the document's folder; empty stays empty.
    static std::string ImportAssetPath(const std::string& strName);
    // A slot's "Generate" element under the cursor ("Map").
    static void WriteGenerateXml(const STextureSlot& slot, ZelMasterXMLInterface& xml);
    static void ReadGenerateXml(STextureSlot& slot, ZelMasterXMLInterface& xml);
    // Hex digits of a packed colour; any other character counts as digit 0.
    static std::uint32_t ParseHexColor(const std::string& strText);
    // Layers of the older material element: "Diffuse" ... "DetailNormal"; empty outside 0 to 4.
    static const char* GetLegacyTextureLayerName(int nLayer);

    // Per-read state of ReadXml and its checks; defined in assets/CAssetsXmlReadState.h.
    struct SXmlReadState;

private:
    void ReadMaterialXml(ZelMasterXMLInterface& xml, SXmlReadState& state);
    void ReadMeshXml(ZelMasterXMLInterface& xml, SXmlReadState& state);
    void ReadRoughnessXml(ZelMasterXMLInterface& xml, SXmlReadState& state);
    void ReadMaskXml(ZelMasterXMLInterface& xml, SXmlReadState& state);
    void ReadLegacyColorSetXml(ZelMasterXMLInterface& xml, SXmlReadState& state);
    void ReadLegacyMaterialXml(ZelMasterXMLInterface& xml, SXmlReadState& state);
    void ApplyReadFixUps(SXmlReadState& state);
    static void WriteMaterialXml(const SMaterial& material, ZelMasterXMLInterface& xml, const SSaveOptions& options,
                                 SCopyMap& mCopies);
    static void WriteMeshXml(const SMesh& mesh, ZelMasterXMLInterface& xml, const SSaveOptions& options,
                             SCopyMap& mCopies);
    static void WriteRoughnessXml(const SRoughness& roughness, ZelMasterXMLInterface& xml,
                                  const SSaveOptions& options, SCopyMap& mCopies);
    static void WriteMaskXml(const SMask& mask, ZelMasterXMLInterface& xml, const SSaveOptions& options,
                             SCopyMap& mCopies);

    // The part of a request after its load: the texture uploaded, unless a placeholder would
    // replace one that is there, and the request's pixels freed.
    void TakeLoadedCombinedTexture(SMaterial& material, STextureStreamRequest& request, bool bImmediate);
    // Deletes the material's combined textures (context made current first) and zeroes the names.
    void DeleteCombinedTextures(SMaterial& material, bool bFinish);
    // The OpenGL part of the above; nothing without a usable context.
    static void DeleteGLTextures(const std::uint32_t* pNames, int nCount, bool bFinish);
    // Releases what a mesh record holds but its destructor does not.
    static void ReleaseMeshData(SMesh& mesh);
    // The built-in materials' textures and the solid textures, at destruction.
    void ReleaseGLResources();
    // Whether the request's pair may still take a streamed result.
    bool AcceptsStreamedTexture(const SMaterial& material, const STextureStreamRequest& request) const;

    CAssetsOwner* m_pTreeModel = nullptr;
    bool m_bContentLoaded = false;
    std::unique_ptr<CTextureStreamerAPI> m_pTextureStreamer;
    std::uint64_t m_uTextureRevision = 0;
    std::vector<SMaterial> m_vMaterials;
    std::map<int, int> m_mMaterialIndex;
    // Solid-colour textures, made with the library's OpenGL resources.
    std::uint32_t m_nWhiteTexture = 0;
    std::uint32_t m_nFlatNormalTexture = 0;
    std::uint32_t m_nWhiteTransparentTexture = 0;
    std::uint32_t m_nTransparentTexture = 0;
    std::uint32_t m_nBlackTexture = 0;
    std::uint32_t m_nGreyTexture = 0;
    std::uint32_t m_nWhiteHalfAlphaTexture = 0;
    // Drawn in place of a material whose texture failed to load.
    SMaterial m_ErrorMaterial;
    // "Default", for export, atlas and preview code; neither built-in material has an id.
    SMaterial m_DefaultMaterial;
    std::vector<SMesh> m_vMeshes;
    std::map<int, int> m_mMeshIndex;
    std::vector<SRoughness> m_vRoughness;
    std::map<int, int> m_mRoughnessIndex;
    std::vector<SMask> m_vMasks;
    std::map<int, int> m_mMaskIndex;
    ZelTexture m_AuxTexture;
    std::uint32_t m_nAuxTextureName = 0;
    SMaterialShaderConstants m_MaterialConstants;

    // Only grow: the same document opened twice may get other automatic ids.
    static int s_nNextMaterialId;
    static int s_nNextRoughnessId;
    static int s_nNextMeshId;
    static int s_nNextMaskId;
};

// The descriptive part of a mesh asset, also used on its own as a mesh's level-of-detail chain.
// Its special members are defined where CAssets::SMeshLod is complete (include assets/SMeshLod.h
// to reach the levels).
struct SMeshInfo
{
    // Mesh axis that aligns with the wind direction.
    float WindX = 0.0f;
    float WindY = 0.0f;
    float WindZ = 0.0f;
    bool RippleDirectionIsNormal = false;
    float RippleDirX = 0.0f;
    float RippleDirY = 0.0f;
    float RippleDirZ = 0.0f;
    // Axes negated on loading: 0 "X Y Z" ... 7 "-X -Y -Z".
    std::int32_t Flip = 0;
    // Axis order applied on loading.
    std::int32_t Orient = 6;
    std::int32_t SpineStyle = 0;
    std::int32_t PivotStyle = 0;
    std::string Name;
    float Weight = 1.0f;
    float CollisionScale = 1.0f;
    bool Unitized = false;
    // Cleared by loading when a texture coordinate lies inside another triangle's; not stored.
    bool m_bNoOverlappingUVs = true;
    // Not stored in documents.
    bool DraftIsSimple = true;
    float Scale = 1.0f;
    // Levels 0, 1 and 2.
    std::vector<CAssets::SMeshLod> m_vLods;

    SMeshInfo();
    // Copies start their levels without picking meshes; assignment assigns the levels one by one.
    SMeshInfo(const SMeshInfo& other);
    SMeshInfo& operator=(const SMeshInfo& other);
    // Moves take the levels as they are, picking meshes and ray-cast scenes included.
    SMeshInfo(SMeshInfo&& other) noexcept;
    SMeshInfo& operator=(SMeshInfo&& other) noexcept;
    ~SMeshInfo();

    // Builds level nLod's picking mesh at file scale when it has none, and its ray-cast scene.
    void BuildPickingMesh(int nLod);
    // The first hit of the ray on level 0's picking mesh, with the interpolated vertex and extra
    // record; false without a picking mesh.
    bool IntersectRay(const SVector3& vOrigin, const SVector3& vDirection, SMeshVertex& sHit,
                      SMeshVertexExtra& sExtra) const;
};

// One mesh asset. Copies share the LOD-chain record; the library deletes it explicitly.
struct CAssets::SMesh : SMessageReporterObject, SMeshInfo
{
    std::int32_t ID = -1;
    // Winding repaired on loading.
    bool FixWinding = false;
    // Normals reversed on loading.
    bool FlipNormals = false;
    // The geometry lives in the document rather than in files.
    bool Embedded = false;
    // The geometry is collected from the model's own generated geometry.
    bool Collection = false;
    std::int32_t m_nCollectionCount = 0;
    SVector3 m_vCollectionPoint;
    // Material whose cutouts this mesh's cutout data belongs to.
    std::int32_t MaterialID = -1;
    // A further mesh whose levels continue this one's chain.
    std::int32_t MoreLodsMeshID = -1;
    SMeshInfo* m_pLodChain = nullptr;
};

inline const std::vector<CAssets::SMesh>& CAssets::GetMeshes() const
{
    return m_vMeshes;
}

inline std::vector<CAssets::SMesh>& CAssets::GetMeshes()
{
    return m_vMeshes;
}
