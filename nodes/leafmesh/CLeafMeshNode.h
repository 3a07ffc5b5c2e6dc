#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SLodSkinPair.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CTreeModel;
struct SGrowthState;
struct SLeafCurvePair;
struct SLeafGrowthRecord;
struct SMeshAnchor;
struct SMeshInfo;
struct STimelineData;

// The node of type "Leaf Mesh": one leaf built from a mesh asset on a point of its parent. It
// takes a material and a mesh from its type table, is sized, flipped, oriented, deformed and
// coloured, drops and falls in its season, grows along the timeline's growth animation and keeps
// coarser copies of itself for the levels of detail.
class CLeafMeshNode : public TNodeType<CLeafMeshNode, NODE_TYPE_LEAF_MESH>
{
public:
    // Template indices, in record order.
    enum ERecord
    {
        R_LEAVES_SIZE,
        R_LEAVES_USE_ACTUAL_SIZE,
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
        R_DEFORMATION_VERTEX_SEED,
        R_LIGHTING_PARENT_PUFFINESS_AMOUNT,
        R_LIGHTING_PUFFINESS,
        R_WIND_SCALAR,
        R_WIND_GROUP,
        R_GROWTH_SPEED_SCALE,
        R_GROWTH_TRANSITIONS_ORIENTATION_STYLE,
        R_GROWTH_TRANSITIONS_ORIENTATION,
        R_GROWTH_TRANSITIONS_CURL,
        R_GROWTH_TRANSITIONS_FOLD,
        R_GROWTH_TIMING_START_PCT,
        R_GROWTH_TIMING_STYLE,
        R_GROWTH_TIMING_OFFSET,
        R_GROWTH_TRANSITIONS_SIZE,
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
        R_LIGHTMAP_WEIGHT,
        R_WIND_SEED,
        R_LEAVES_RESOLUTION_MESH_LOD_OFFSET,
        R_LEAVES_RESOLUTION_MESH_LOD,
        R_COLLISION_STYLE,
        R_COLLISION_TAKE_PARENT,
        R_COLLISION_WEIGHT,
        R_COLLISION_PIVOT_THRESHOLD,
        R_LEAVES_CROSS,
        R_LEAVES_RESOLUTION_SIZE_INCREASE_PCT,
        R_DYNAMIC_LOD_MESH_INDEX,
        R_DYNAMIC_LOD_WEIGHT,
        R_DYNAMIC_LOD_SCALE_FACTOR,
        R_VERTEX_COLOR_RED_STYLE,
        R_VERTEX_COLOR_RED_VALUE,
        R_VERTEX_COLOR_GREEN_STYLE,
        R_VERTEX_COLOR_GREEN_VALUE,
        R_VERTEX_COLOR_BLUE_STYLE,
        R_VERTEX_COLOR_BLUE_VALUE,
        R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION,
        R_DEFORMATION_TWIST,
        R_COLLISION_SPHERE_THRESHOLD,
        R_LIGHTING_ADJUSTMENTS_UP,
        R_LIGHTING_ADJUSTMENTS_OUT,
        R_LIGHTING_ADJUSTMENTS_RIGHT,
        R_LEAVES_FIX_WINDING,
        R_LIGHTING_UNIFY,
        R_LOCAL_ORIENTATION_UNIFICATION,
        R_SENSITIVITY_PARENT_ANCHOR,
        R_LIGHTING_PARENT_PUFFINESS_ANCHOR,
        R_VERTEX_COLOR_MESH_ASSET_STYLE,
        R_GROWTH_NOISE_WOBBLE_AMOUNT,
        R_GROWTH_NOISE_WOBBLE_FREQUENCY,
        R_GROWTH_NOISE_SEED,
        R_GROWTH_NOISE_SPEED_AMOUNT,
        R_GROWTH_NOISE_SPEED_FREQUENCY,
        R_GROWTH_SMOOTHING,
        R_LIGHTING_SMOOTH,
        R_COLLISION_ALSO_REMOVE_DESCENDANTS,
        R_COLLISION_IGNORE_PARENT,
        R_LEAVES_PLUS_PCT_OF_PARENT,
        R_WIND_LOCK_TO_PARENT,
        R_WIND_CROSS,
        R_FORCES_ALIGN_AMOUNT,
        R_FORCES_ALIGN_STYLE,
        R_FORCES_ALIGN_MATCH_BRANCH_PARENT,
        R_FORCES_GEOMETRY_KILL_ACTION,
        R_FORCES_GEOMETRY_TOLERANCE,
        R_LIGHTING_WORLD_UP,
        R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_POSITION,
        R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_AMOUNT,
        R_LEAVES_KEEP_FAILED_WELDS,
        R_WIND_VFX_WEIGHT,
        R_WIND_VFX_CROSS,
        R_WIND_VFX_GROUP,
        R_WIND_VFX_LOCK_TO_PARENT,
        R_WIND_GAMES_WEIGHT,
        R_WIND_GAMES_CROSS,
        R_WIND_GAMES_LOCK_TO_PARENT,
        R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
        R_WIND_LEGACY_UE4_QUORVEL_CROSS,
        R_WIND_LEGACY_UE4_QUORVEL_LOCK_TO_PARENT,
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
        R_SHADE_PRUNING_STYLE,
        R_SHADE_PRUNING_THRESHOLD,
        R_SEASON_SIZE,
        RECORD_COUNT
    };

    // Bits of m_uLeafFlags.
    enum ELeafFlag : std::uint8_t
    {
        LF_FLIPPED = 0x01,
        LF_WELD = 0x02,
        LF_BACK_SIDE = 0x04,
        LF_MIRRORED = 0x08,
        LF_DROPPED = 0x10,
        LF_WINDING_FIXED = 0x20,
        LF_GROWTH_BUILD = 0x40,
    };

    // "Forces:Geometry:Kill action".
    static constexpr std::int32_t knKillQuick = 1;
    static constexpr std::int32_t knKillAccurate = 2;
    // Mesh id of the built-in leaf mesh; ChooseMeshLod's answer for "use the built-in mesh".
    static constexpr std::int32_t knBuiltInMesh = knBuiltInLeafMesh;
    static constexpr std::int32_t knUseBuiltInLod = -2;

    CLeafMeshNode();
    ~CLeafMeshNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();
    // The template keys in record order.
    static const char* const* RecordKeys();

    // A square leaf of unit length standing on its base along +Y, facing +Z: the mesh of leaves
    // whose type names no mesh of their own.
    static const SMeshInfo& BuiltInLeafMesh();
    // The mesh a leaf type names by id: the built-in leaf for knBuiltInMesh, otherwise the model's
    // library mesh; null without a model, a library or such a mesh.
    static const SMeshInfo* LeafMeshOfId(const CTreeModel* pModel, std::int32_t nMesh);

    // ---- Display-object interface ----
    // Reactions to the node's own edited properties: re-place, rebuild, refresh the property bar.
    void Update() override;
    // "Edit global settings..." selects the scene light and shows its global settings.
    void OnPropertyAction(ZelProperty* pProperty) override;
    // Only the node's "Edit global settings..." (and, without properties, no property at all).
    bool IsActionProperty(ZelProperty* pProperty) override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    // The node's material offset ("AltOffset") beside the node base's data.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;

    // ---- Manipulators ----
    // Eight handles: the three final-adjustment arcs, size, fold, curl, position and rotation.
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    void LayoutManipulators(SManipulatorHandleList& handles);

    // ---- Node interface ----
    bool IsLeafLike() const override { return true; }
    bool IsLeafNode() const override { return true; }
    bool IsWindWizardLeaf(const PropertyList& /*aGeneratorProperties*/) const override { return true; }
    bool IsFoliage() const override { return true; }
    // The leaf's size.
    float GetLength() const override { return m_fSize; }
    // Placement: start frame, growth and weld records.
    void ComputeSpine() override;
    // Full-detail geometry: material, season, frame and level-0 mesh.
    void BuildGeometry(std::uint8_t uState) override;
    // Re-places and rebuilds the leaf for the model's current growth time.
    void PostPass() override;
    // The season phase; bBlownAway when the leaf is gone.
    float GetSeasonValue(bool& bBlownAway) const override;
    // The framed anchor's orientation carried by the leaf's start frame (legacy anchor style).
    void MatchAnchorFrame(SMatrix3x3& matFrame, int nAnchorIndex) override;
    // A child at an anchor of the leaf's mesh asset, on the built leaf; anchor -1 asks the parent.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // The blend of the anchor triangle's vertex colours on the built leaf; black without geometry.
    SVector3 GetSurfaceColor(float fPosition, int nAnchorIndex, bool bFlag,
                             const SVector3& vecChildStart) const override;
    // A child locked to the leaf sways with it: the anchor triangle's wind weight and the leaf's
    // random value; the anchor and key come from the first leaf up the chain that is not on a leaf.
    bool GetChildWindAnchor(int nAnchorIndex, bool bUseAnchor, SVector3& vecAnchor, float& fWeight, float& fKey,
                            float& fRandom) const override;
    // Zeroes the level-0 vertices of a leaf the collision pass removed; reaches the children only
    // when "Collision:Also remove descendants" is on.
    void ClearMeshVertexAttributes() override;
    bool UsesLeafClusters() const override { return true; }
    // Files the level-0 leaf under its grandparent's start position.
    void AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore) override;
    // Marks the leaf removed and clears its geometry.
    void RemoveCollisionMember(int nCount, int nIndex, bool bFlag) override;
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    int GetWindWeightPropertyIndex() const override { return R_WIND_SCALAR; }
    int GetWindCurveIndex() const override { return R_WIND_SCALAR; }
    // Children sit on the anchors (or anchor points) of the leaf's mesh: one candidate per anchor of
    // group nGroup (any for 0) whose place along the leaf lies in [fFirst, fLast].
    bool ProvidesChildPlacements() const override { return true; }
    void GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                    float fFirst, float fLast, int nGroup) override;
    int MapLegacyTemplateIndex(int nIndex) const override;

    // ---- Property rules and presets (generator records or the node's own parameters) ----
    // bShowVertexColors: rows of "Vertex Color:" are shown.
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bShowVertexColors) const override;
    // Automatic wind weights for the wind mode in force.
    void SetWindApply(bool bApply, PropertyList& aGeneratorProperties) override;
    // Reloads the weight and cross of the wind mode in force, then the children's.
    void UpdateWindParameters() override;
    // Visual-effects wind only: fFirst above 1 silences the weight, else it is the group.
    void ApplyWindSettings(PropertyList& aGeneratorProperties, float fFirst, float fSecond) override;
    void ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bInPlace, int nLevel) override;
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    // Older files kept single wind settings: they become the per-mode ones unless the file has those.
    void OnGeneratorLoaded(CGenerator* pGenerator) override;

    // ---- Drawing and export ----
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void DrawLodPoints(int nLevel) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    // A batch of the main skin of the export's level, and one of the back skin when it has one.
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    void GetBoundingSphere(SVector3& vecCentre, float& fRadius) const;
    // 2 in visual-effects wind with the second group, else 1.
    int GetWindGroupCount() const;
    // The mesh the leaf uses, for the asset-usage scan.
    std::int32_t GetCurrentAltOffset() const { return m_nMesh; }
    std::int32_t GetAltOffset() const { return m_nAltOffset; }
    void SetAltOffset(std::int32_t nOffset) { m_nAltOffset = nOffset; }

    // ---- Geometry parts and levels of detail ----
    int GetSkinCount() const override { return 2; }
    QString GetGeometryPartName(int nPart) const override;
    // Part 0 the main skin, part 1 the back skin of level nLod; null for any other.
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    // Discards the levels above 0 and makes nCount - 1 fresh ones.
    void SetLodCount(int nCount) override;
    int LodKind() const override { return 2; }
    // Builds level nLod at LOD fraction fFraction, or collapses it toward vecCollapsePoint; the
    // size factors shrink the level about the collapse point.
    void BuildLodGeometry(int nLod, float fFraction, bool bCollapse, const SVector3& vecCollapsePoint,
                          float fCurrentSize, float fNextSize);
    void CollectLodZeroGeometry(std::vector<SLodSkinPair*>& apLevels) { apLevels.push_back(&m_aLod0); }
    float GetLeafArea() const;
    // The model's level pass: a leaf ranks by its area, and a culled one collapses toward the
    // centre of its exposure.
    float GetLodSize() const override { return GetLeafArea(); }
    // Collision primitives: the leaf's position with a third of its size.
    void GetCollisionSphere(SVector3& vecCentre, float& fRadius, bool /*bFirst*/, bool /*bSecond*/) override
    {
        vecCentre = m_vecPosition;
        fRadius = m_fSize / 3.0f;
    }
    void BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame, float fScale,
                          float fNextScale, bool bFirstPass) override;
    float GetLodWeight() const;
    int GetLodLevelCount() const { return 1 + int(m_aExtraLods.size()); }
    const SLodSkinPair* GetLodLevel(int nLod) const;

    // ---- Season and frame ----
    // The season phase in [0, 1] with whether the leaf has dropped and whether it is gone.
    float GetSeasonPhase(bool& bDropped, bool& bGone) const;
    // Positions, sizes and orients the leaf into matFrame; false when it must not be built.
    // The summed vectors of the node's active forces at its start: season-wind forces only, or
    // Anchor nAnchorIndex of the mesh level the built leaf uses; null without one.
    const SMeshAnchor* FindBuiltAnchor(int nAnchorIndex) const;
    // every other force but season light.
    SVector3 SumForces(bool bSeasonWind) const;
    // A geometry force blocks the leaf at its start, or (kill action "Quick") cuts across it.
    bool IsKilledByGeometry(const SMatrix3x3& matFrame) const;
    bool ComputeLeafFrame(SMatrix3x3& matFrame, float fSeasonPhase, SVector3& vecHitNormal);
    // Not fallen into "Knock out others only" or "Nothing".
    bool IsCollisionSensitive() const;

    // ---- Build ----
    // Builds one level of the leaf into target from mesh nMesh; an empty target means no leaf.
    void BuildLeafMesh(std::int32_t nMesh, SLodSkinPair& target, float fFraction, const SMatrix3x3& matFrame,
                       float fSeasonPhase, const SVector3& vecGroundNormal, const SVector3& vecExtra);
    // The mesh level to build at LOD value fValue; knUseBuiltInLod for the built-in mesh.
    int ChooseMeshLod(const SMeshInfo* pMesh, bool bFallbackAllowed, float fValue) const;
    void UpdateBounds();
    // The "Accurate" geometry kill test: an edge of the built leaf meets a geometry force too far out.
    bool IsLeafCutByGeometry() const;
    // Re-aims the normals by the leaf's and the tree's global lighting weights.
    void ApplyGlobalLightingAdjustments(SSkinMesh& skin) const;

    // ---- Growth ----
    // How far the leaf has grown, 0 to 1, at the timeline's growth time under a parent in state
    // parent; bInPlace and bParent tell the timing style.
    float GrowthFraction(const STimelineData& timeline, const SGrowthState& parent, bool& bInPlace, bool& bParent);
    SLeafGrowthRecord* GetGrowthRecord() const { return m_pGrowth.get(); }
    // Hidden at the current growth time: not started, no frame on the grown parent, or invalid.
    bool IsGrowthHidden() const { return m_bGrowthHidden; }

    // ---- State ----
    const SVector3& GetLeafPosition() const { return m_vecPosition; }
    float GetLeafSize() const { return m_fSize; }
    const SMatrix3x3& GetLeafFrame() const { return m_matFrame; }
    std::uint8_t GetLeafFlags() const { return m_uLeafFlags; }
    std::int32_t GetMaterial() const { return m_nMaterial; }
    std::int32_t GetMesh() const { return m_nMesh; }
    std::int32_t GetBackMaterial() const { return m_nBackMaterial; }
    float GetStoredSeasonPhase() const { return m_fSeasonPhase; }
    const SLodSkinPair& GetLod0() const { return m_aLod0; }
    bool HasWeldRecord() const { return m_pWeldTarget != nullptr; }

protected:
    // ---- Parameter reads ----
    float ParamFloat(int nRecord) const { return m_aParameters[size_t(nRecord)].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_aParameters[size_t(nRecord)].GetInt(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aParameters[size_t(nRecord)].GetBool(m_vecEdits); }
    std::int32_t ParamEnum(int nRecord) const { return m_aParameters[size_t(nRecord)].GetEnum(m_vecEdits, false); }
    // The property's curve at x; fMissing where the generator keeps no curve for it.
    float ParamCurve(float fX, int nRecord, float fMissing = 1.0f) const;
    SLeafCurvePair ParamCurvePair(int nRecord) const;
    CTreeModel* LeafModel() const;
    // The mesh of an id: the built-in one for knBuiltInMesh, null when the library has none.
    virtual const SMeshInfo* ResolveLeafMesh(std::int32_t nMesh) const;
    void DiscardLeaf();

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    std::int32_t m_nTypeRow = 0;
    std::int32_t m_nAltOffset = 0;
    SLodSkinPair m_aLod0;
    std::vector<std::unique_ptr<SLodSkinPair>> m_aExtraLods;
    SMatrix3x3 m_matLeaf;
    SMatrix3x3 m_matFrame;
    SVector3 m_vecHitNormal;
    float m_fSeasonPhase = 0.0f;
    SVector3 m_vecPosition;
    SVector3 m_vecParentColor;
    float m_fSize = 1.0f;
    std::int32_t m_nMaterial = -1;
    std::int32_t m_nMesh = -1;
    std::int32_t m_nBackMaterial = -1;
    std::unique_ptr<SLeafGrowthRecord> m_pGrowth;
    // Where the weld met the parent's surface.
    std::unique_ptr<SVector3> m_pWeldTarget;
    std::uint8_t m_uLeafFlags = 0;
    bool m_bGrowthHidden = false;
    SManipulatorHandleList* m_pHandles = nullptr; // the manipulator's list, not owned
};
