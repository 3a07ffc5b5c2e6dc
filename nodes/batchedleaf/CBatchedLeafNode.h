#pragma once

#include "assets/CAssets.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/batchedleaf/SBatchedLeafRecords.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

class CSplineProperty;
class CTreeModel;
struct SMeshInfo;
struct SLeafBuildSettings;

// The node type of "BatchedLeaf" generators. Its generator owns one such node, the batch, which
// holds every leaf the generator places on the nodes of its one parent generator as plain
// placement records, and builds all of them in one parallel pass into a few shared meshes (one
// per work bucket and leaf type). Leaves have no node, frame or mesh of their own, so they cannot
// be edited one by one and have no levels of detail.
class CBatchedLeafNode : public TNodeType<CBatchedLeafNode, NODE_TYPE_BATCHED_LEAF>
{
public:
    // Template indices, in record order.
    enum ERecord
    {
        R_LEAVES_USE_ACTUAL_SIZE,
        R_LEAVES_SIZE,
        R_LEAVES_FLIP,
        R_LEAVES_WELD,
        R_LEAVES_TYPE,
        R_LOCAL_ORIENTATION_SKY_INFLUENCE,
        R_LOCAL_ORIENTATION_FOLD,
        R_LOCAL_ORIENTATION_ALIGN,
        R_LOCAL_ORIENTATION_FACE,
        R_SENSITIVITY_PARENT_AMOUNT,
        R_SENSITIVITY_SKY,
        R_FINAL_ADJUSTMENTS_UP,
        R_FINAL_ADJUSTMENTS_RIGHT,
        R_FINAL_ADJUSTMENTS_OUT,
        R_DEFORMATION_FOLD,
        R_DEFORMATION_CURL,
        R_DEFORMATION_SCALE_X,
        R_DEFORMATION_SCALE_Y,
        R_DEFORMATION_SCALE_Z,
        R_DEFORMATION_VERTEX_AMOUNT,
        R_DEFORMATION_VERTEX_NOISE,
        R_LIGHTING_PARENT_PUFFINESS_AMOUNT,
        R_LIGHTING_PUFFINESS,
        R_LIGHTING_AO_BIAS,
        R_WIND_SCALAR,
        R_WIND_GROUP,
        R_SEASON_START_OFFSET,
        R_SEASON_TIME_SCALE,
        R_SEASON_DROP_TIME,
        R_SEASON_DROOP,
        R_SEASON_CURL,
        R_SEASON_FOLD,
        R_SEASON_FALLEN_GROUND_DURATION,
        R_SEASON_FALLEN_SPREAD,
        R_SEASON_FALLEN_FLATTEN,
        R_SEASON_FALLEN_SLOPE_LIMIT,
        R_SEASON_FALLEN_JUMBLE,
        R_LEAVES_RESOLUTION_MESH_LOD,
        R_COLLISION_WEIGHT,
        R_COLLISION_PIVOT_THRESHOLD,
        R_COLLISION_STYLE,
        R_COLLISION_TAKE_PARENT,
        R_LEAVES_CROSS,
        R_LEAVES_RESOLUTION_SIZE_INCREASE_PCT,
        R_VERTEX_COLOR_RED_STYLE,
        R_VERTEX_COLOR_RED_VALUE,
        R_VERTEX_COLOR_GREEN_STYLE,
        R_VERTEX_COLOR_GREEN_VALUE,
        R_VERTEX_COLOR_BLUE_STYLE,
        R_VERTEX_COLOR_BLUE_VALUE,
        R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION,
        R_DEFORMATION_TWIST,
        R_LIGHTMAP_WEIGHT,
        R_SENSITIVITY_PARENT_ANCHOR,
        R_LIGHTING_PARENT_PUFFINESS_ANCHOR,
        R_VERTEX_COLOR_MESH_ASSET_STYLE,
        R_LOCAL_ORIENTATION_UNIFICATION,
        R_LEAVES_FIX_WINDING,
        R_FORCES_ALIGN_AMOUNT,
        R_FORCES_ALIGN_STYLE,
        R_FORCES_ALIGN_MATCH_BRANCH_PARENT,
        R_FORCES_GEOMETRY_KILL_ACTION,
        R_FORCES_GEOMETRY_TOLERANCE,
        R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_POSITION,
        R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_AMOUNT,
        R_LEAVES_KEEP_FAILED_WELDS,
        R_WIND_VFX_WEIGHT,
        R_WIND_VFX_CROSS,
        R_WIND_VFX_GROUP,
        R_WIND_GAMES_WEIGHT,
        R_WIND_GAMES_CROSS,
        R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
        R_WIND_LEGACY_UE4_QUORVEL_CROSS,
        R_WIND_LUMBERYARD_WEIGHT,
        R_WIND_LUMBERYARD_CROSS,
        R_LEAVES_INITIAL_ORIENTATION,
        R_LOCAL_ORIENTATION_3D_ANCHOR_STYLE,
        R_LIGHTING_STYLE,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_SMALL,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_MEDIUM,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_LARGE,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_HUGE,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS,
        R_DEFORMATION_HEIGHT,
        R_LIGHTING_SMOOTH,
        R_SHADE_PRUNING_STYLE,
        R_SHADE_PRUNING_THRESHOLD,
        R_POST_COLLISION_IGNORE_PARENT,
        R_SEASON_SIZE,
        RECORD_COUNT
    };

    // "Lighting:Style".
    static constexpr std::int32_t knLightingGlobal = 0;
    static constexpr std::int32_t knLightingLocal = 1;
    // Mesh id of the built-in leaf mesh, and GetMeshLodIndex's answer for "use it instead".
    static constexpr std::int32_t knBuiltInMesh = -3;
    static constexpr std::int32_t knUseBuiltInLod = -2;
    // Generation messages.
    static constexpr int knMessageNoSeasonMaterial = 85;
    static constexpr int knMessageLodSystem = 86;
    static constexpr int knMessageEmptyMesh = 107;

    // An instance record as instancing exporters take it: position, frame rows, relative size.
    using InstanceRecord = std::array<float, 13>;
    using InstanceMap = std::map<std::string, std::vector<InstanceRecord>>;

    CBatchedLeafNode();
    ~CBatchedLeafNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();
    static const char* const* RecordKeys();

    // ---- Display-object and node interface ----
    // Ignored while updates are suspended.
    void Update() override;
    // The batch keeps nothing of its own in documents: it is recomputed.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // "Edit global settings..." selects the scene light and shows its global settings.
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups, const PropertyList* pGeneratorProperties) override;
    // The eleven rotation arcs of the generator's orientation and shape properties, from the node's
    // first handle on; the batch appends none itself, the node manipulator sizes the list.
    void LayoutManipulators(SManipulatorHandleList& handles);
    // Answers true and writes nothing: nothing grows on a batch.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    bool IsLeafLike() const override { return true; }
    bool IsLeafNode() const override { return true; }
    bool IsWindWizardLeaf(const PropertyList& /*aGeneratorProperties*/) const override { return true; }
    int GetWindCurveIndex() const override { return R_WIND_SCALAR; }
    int GetWindWeightPropertyIndex() const override { return R_WIND_SCALAR; }
    bool IsFoliage() const override { return true; }
    bool IsBatchedLeaf() const override { return true; }
    // Like the base, but a batch has no skin of its own to ask for.
    bool IsDrawable(bool bWithAncestors) const override;
    // Overlays: the selected generator's leaf wireframe and anchor markers, and the lighting normals.
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bShowAll) const override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    // Drops the node's own edit of "Lightmap:Weight", with an undo step when there was one.
    void ResetLightmapScalars() override;
    // Carries a legacy file's single wind value into the per-mode wind properties.
    void OnGeneratorLoaded(CGenerator* pGenerator) override;
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    std::int32_t GetBatchLeafCount() const override;
    void SetAllLeafMeshes(std::int32_t nMesh) override;
    void SetAllLeafMaterials(std::int32_t nMaterial) override;

    // ---- Batch compute ----
    void ComputeBatch() override;
    // The growth animation's pass, after the parents' own: they were moved and cut since the batch
    // was built, so the leaves are placed again on the parents as they have grown.
    void PostPass() override;
    void BuildLeafTypes();
    // Builds every placed leaf; with pInstances, as an export build, also reports one instance per
    // built leaf and keeps the leaves the collision pass took out.
    void BuildBatches(std::vector<SLeafInstance>* pInstances);
    // Generator property nIndex for one leaf at curve position u and turn v on pParent, drawing
    // variance from pCursor (null: none); pOverride is evaluated instead of the generator's.
    float EvaluateLeafProperty(int nIndex, std::uint32_t* pCursor, float fCurvePosition, float fTurn,
                               const CNode* pParent, CSplineProperty* pOverride = nullptr) const;
    // The placement's season time in [0, 1] with whether it has fallen and whether it is gone.
    float ComputeSeasonTime(const SLeafPlacement& placement, std::uint32_t* pCursor, bool& bFallen,
                            bool& bGone) const;
    // 0, 1 or 2, or knUseBuiltInLod (only when bAllowCollectionSwitch).
    int GetMeshLodIndex(bool bAllowCollectionSwitch) const;
    // Bends the normals of the leaf's vertices for the canopy's soft volume lighting.
    void ApplyGlobalLighting(SSkinMesh& mesh, std::uint32_t uiFirst, std::uint32_t uiCount, std::uint32_t* pCursor,
                             const SLeafPlacement& placement) const;
    // One copy of the level's indices per leaf, flipped leaves reversed.
    static void BuildLeafIndices(const CAssets::SMeshLod& lod, SSkinMesh& mesh, int nLeaves, bool bFlip,
                                 const std::vector<bool>& abFlipBits, bool bFixWinding, bool bQuads);

    // ---- Outputs ----
    // Refills the render buffers; uploads happen on the calling thread.
    void RefreshBatchBuffers() override;
    // Raises fLargest to the largest leaf of the last build.
    void ExpandLeafSize(float& fLargest) const;
    // The leaf count with "," between groups of three digits.
    QString GetBatchCountText() const override;
    void AccumulateDrawStatistics(std::uint64_t& uAll, std::uint64_t& uSelection, int& nKindAll, int& nKindSelection,
                                  SBox& boxAll, SBox& boxSelection) const override;
    // The row is not consulted: a batch has one set of buffers. The ids are the ones the picking
    // pass gave the buffers.
    bool FindPickedMaterial(int nRow, std::uint32_t uiId, std::int32_t& nMaterial, std::int32_t& nKind) const override;
    void RefreshVertexBuffers() override;
    void AddInstanceRecord(InstanceMap& mapInstances);
    // Main and back-side buffers with their material ids.
    void GatherRenderBuffers(std::vector<CTreeBuffer*>& apBuffers, std::vector<std::int32_t>& anMaterials,
                             std::vector<bool>& abLeafFlags) const override;
    void GatherRenderSkins(std::vector<const SSkinMesh*>& apSkins, std::vector<std::int32_t>& anMaterials) const override;
    bool IsCollisionSensitive() const;
    bool UsesLeafClusters() const override { return true; }
    // Files every built leaf under the start position of its parent's parent; the collision pass
    // collapses the leaves it removes itself, since they have no node.
    void AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore) override;
    // The wind wizard's leaf kind (fFirst: 0 leaves, 1 a second group, 2 or more still); only
    // visual-effects wind has settings for it.
    void ApplyWindSettings(PropertyList& aGeneratorProperties, float fFirst, float fSecond) override;

    // ---- State ----
    const std::vector<SLeafBucket>& GetBuckets() const { return m_vecBuckets; }
    std::vector<SLeafBucket>& GetBuckets() { return m_vecBuckets; }
    const std::vector<SLeafType>& GetLeafTypes() const { return m_vecLeafTypes; }
    std::vector<SLeafType>& GetLeafTypes() { return m_vecLeafTypes; }
    bool AreBuffersDirty() const { return m_bBuffersDirty; }
    float GetLeafSize() const { return m_fLeafSize; }
    float GetLargestLeafSize() const { return m_fLargestLeafSize; }
    // Buckets per OpenMP thread and the bucket count for nThreads threads.
    static void BucketLayout(int nThreads, int& nPerThread, int& nBuckets);

private:
    CTreeModel* BatchModel() const;
    float GeneratorFloat(int nRecord) const;
    std::int32_t GeneratorInt(int nRecord) const;
    CSplineProperty* GeneratorSpline(int nRecord) const;
    const ZelBezierSpline* GeneratorCurve(int nRecord) const;
    const SMeshInfo* ResolveBatchMesh(std::int32_t nMesh) const;
    // What a build reads from the generator, the model and the forces before its threads start.
    void ReadBuildSettings(SLeafBuildSettings& settings) const;
    void BuildLeafMeshes(bool bExportBuild);
    // The last build's instances while nothing that build read has changed, so that an export takes
    // the meshes the compute built as they are; otherwise the leaves are built again first.
    std::span<const SLeafInstance> CurrentInstances();
    // The mesh and level a type's leaves are built from (pMesh may turn to the built-in mesh);
    // nullptr when that level does not exist.
    const CAssets::SMeshLod* ChooseLeafMeshLod(const SLeafType& type, const CAssets* pAssets, const SMeshInfo*& pMesh,
                                               int& nLod, bool& bBuiltIn) const;
    // A bucket's type batches readied for its ranges: counts cleared, meshes chosen, vertices sized.
    void PrepareBucket(SLeafBucket& bucket, const SLeafBuildSettings& settings, bool bExportBuild,
                       std::vector<SLeafTypeBuild>& aTypes);
    // Cuts the buckets' placements into ranges at parent boundaries, about uLength placements each,
    // and gives each range's leaves of every type their first vertex and instance; answers the
    // instances there would be if every leaf were built.
    std::size_t CutLeafRanges(const std::vector<std::vector<SLeafTypeBuild>>& aaTypes, bool bExportBuild,
                              std::size_t uLength, std::vector<SLeafRange>& aRanges) const;
    void BuildLeafRange(SLeafRange& range, const std::vector<SLeafTypeBuild>& aTypes,
                        const SLeafBuildSettings& settings, bool bExportBuild);
    // Moves the bucket's ranges' leaves together in order and finishes its meshes from them.
    void FinishBucket(SLeafBucket& bucket, std::span<SLeafRange> aRanges, const std::vector<SLeafTypeBuild>& aTypes,
                      const SLeafBuildSettings& settings, bool bExportBuild);
    // Turns the frame toward the forces' align pull; F0 is F itself, or for a group the parent's
    // frame at turn 0, which turns as well.
    void AlignLeafToForces(bool bGroup, const SVector3& X, const SLeafPlacement& placement, SMatrix3x3& F,
                           SMatrix3x3& F0, const SLeafBuildSettings& settings) const;
    // An edge of the built leaf meets a geometry force farther than fThreshold from X.
    bool IsLeafCutByGeometry(const SSkinMesh& mesh, std::uint32_t uiFirst, const CAssets::SMeshLod& lod,
                             const SVector3& X, float fThreshold, const SLeafBuildSettings& settings) const;
    // Builds one leaf into the vertices from i0 on, and its instance into the range's next: 1 built,
    // 0 not built (a fallen leaf with nowhere to land), -1 its parent gave no frame.
    int BuildLeaf(SLeafPlacement& placement, std::uint32_t uiOrdinal, const SLeafType& type,
                  SLeafTypeBatch& typeBatch, SLeafRangeTypeBuild& range, const SMeshInfo& mesh, int nLod,
                  float fAspect, bool bBuiltIn, const SLeafBuildSettings& settings, std::uint32_t i0,
                  float& fLargest, bool& bFlipBit);
    // Appends the placements of one parent node with their season and type.
    void DistributeParent(CNode* pParent, std::vector<SLeafPlacement>& aPlacements);

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    std::vector<SLeafBucket> m_vecBuckets;
    std::vector<SLeafType> m_vecLeafTypes;
    SBuiltLeafInstances m_built;
    bool m_bBuffersDirty = false;
    // Every how many placements of a bucket the viewport build keeps: 10 during low-detail
    // navigation, else 1. Export builds keep them all.
    std::uint32_t m_uiPreviewStride = 1;
    float m_fLeafSize = 1.0f;
    float m_fLargestLeafSize = 0.0f;
};
