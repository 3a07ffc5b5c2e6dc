#pragma once

#include "assets/CAssets.h"
#include "framework/SSpinePoint.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SLodSkinPair.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"
#include "nodes/frond/SFrondPathPoint.h"
#include "nodes/frond/SFrondVertexRules.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CTreeModel;
struct SManipulatorHandleList;
struct SSkinMesh;
struct SMeshInfo;
struct SBoneRecord;
struct SMeshAnchor;

// The node of type "Frond": a stretch of its parent branch's spine becomes a path with two ribs
// per point, skinned as a blade (palm leaves, fern fronds) or bending a mesh asset along it.
class CFrondNode : public TNodeType<CFrondNode, NODE_TYPE_FROND>
{
public:
    // Template records; the value is the property index.
    enum ERecord
    {
        R_MATERIAL_FLIP,
        R_MATERIAL_TWO_SIDED,
        R_MATERIAL_FROND,
        R_SHAPE_BOUNDARY_START,
        R_SHAPE_BOUNDARY_END,
        R_SHAPE_SCALE_WIDTH,
        R_SHAPE_SCALE_HEIGHT,
        R_SHAPE_FOLD,
        R_SHAPE_CURL,
        R_SHAPE_LEFT_RIGHT_VARIANCE_AMOUNT,
        R_SHAPE_LEFT_RIGHT_VARIANCE_SEED,
        R_LIGHTING_ALIGNMENT,
        R_LIGHTING_SPREAD,
        R_SEGMENTS_ACCURACY,
        R_SEGMENTS_WIDTH_ABSOLUTE,
        R_SEGMENTS_WIDTH_RELATIVE,
        R_SEASON_START_OFFSET,
        R_SEASON_TIME_SCALE,
        R_MATERIAL_MESH_INDEX,
        R_MATERIAL_MESH_RESOLUTION,
        R_COLLISION_STYLE,
        R_COLLISION_WEIGHT,
        R_COLLISION_PIVOT_THRESHOLD,
        R_WIND_AMOUNT,
        R_WIND_CROSS,
        R_DYNAMIC_LOD_WEIGHT,
        R_DYNAMIC_LOD_MESH,
        R_VERTEX_COLOR_RED_STYLE,
        R_VERTEX_COLOR_RED_VALUE,
        R_VERTEX_COLOR_RED_CROSS,
        R_VERTEX_COLOR_GREEN_STYLE,
        R_VERTEX_COLOR_GREEN_VALUE,
        R_VERTEX_COLOR_GREEN_CROSS,
        R_VERTEX_COLOR_BLUE_STYLE,
        R_VERTEX_COLOR_BLUE_VALUE,
        R_VERTEX_COLOR_BLUE_CROSS,
        R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION,
        R_SHAPE_UNIFICATION,
        R_LIGHTMAP_WEIGHT,
        R_VERTEX_COLOR_MESH_ASSET_STYLE,
        R_GROWTH_SPEED_SCALE,
        R_GROWTH_TRANSITIONS_GRAVITY,
        R_GROWTH_TRANSITIONS_ROLL,
        R_GROWTH_TRANSITIONS_CURL,
        R_GROWTH_TRANSITIONS_FOLD,
        R_LIGHTING_SMOOTH,
        R_LIGHTING_PARENT_PUFFINESS_AMOUNT,
        R_LIGHTING_PARENT_PUFFINESS_ANCHOR,
        R_COLLISION_ALSO_REMOVE_DESCENDANTS,
        R_FORCES_ALIGN_AMOUNT,
        R_SHAPE_GRAVITY,
        R_SHAPE_ROLL,
        R_WIND_RIBS_APPLY_BRANCH_WIND,
        R_WIND_RIBS_AMOUNT,
        R_WIND_BOOST,
        R_WIND_VFX_WEIGHT,
        R_WIND_VFX_CROSS,
        R_WIND_VFX_RIBS_APPLY_BRANCH_WIND,
        R_WIND_VFX_RIBS_WEIGHT,
        R_WIND_VFX_BOOST,
        R_WIND_GAMES_WEIGHT,
        R_WIND_GAMES_CROSS,
        R_WIND_GAMES_RIBS_APPLY_BRANCH_WIND,
        R_WIND_GAMES_RIBS_WEIGHT,
        R_WIND_GAMES_BOOST,
        R_WIND_LEGACY_WEIGHT,
        R_WIND_LEGACY_CROSS,
        R_WIND_LEGACY_BOOST,
        R_WIND_LUMBERYARD_WEIGHT,
        R_WIND_LUMBERYARD_CROSS,
        R_LIGHTING_ADJUSTMENTS_UP,
        R_LIGHTING_ADJUSTMENTS_RIGHT,
        R_LIGHTING_ADJUSTMENTS_OUT,
        R_LIGHTING_STYLE,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_SMALL,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_MEDIUM,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_LARGE,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_HUGE,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS,
        R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS,
        R_SHAPE_HEIGHT_AMOUNT,
        R_SHAPE_HEIGHT_OFFSET,
        R_SHAPE_SECTION_VARIANCE_FOLD_AMOUNT,
        R_SHAPE_SECTION_VARIANCE_FOLD_OFFSET,
        R_SHAPE_SECTION_VARIANCE_GRAVITY_AMOUNT,
        R_SHAPE_SECTION_VARIANCE_GRAVITY_OFFSET,
        R_SHAPE_SECTION_VARIANCE_CURL_AMOUNT,
        R_SHAPE_SECTION_VARIANCE_CURL_OFFSET,
        R_SHAPE_SECTION_VARIANCE_ROLL_AMOUNT,
        R_SHAPE_SECTION_VARIANCE_ROLL_OFFSET,
        R_SHAPE_SECTION_VARIANCE_SEED,
        R_SHAPE_SECTION_VARIANCE_FAVOR_OUTLIERS,
        R_SHADE_PRUNING_STYLE,
        R_SHADE_PRUNING_THRESHOLD,
        R_SEASON_GRAVITY,
        R_SEASON_CURL,
        R_SEASON_FOLD,
        R_SEASON_DROP_TIME,
        RECORD_COUNT
    };

    // Bits of the frond flags.
    enum EFrondFlag : std::uint8_t
    {
        FF_MIRROR = 0x01,
        // Hidden by the growth timeline: not started yet, or its parent is not grown.
        FF_NOT_GROWN = 0x02,
        FF_BACK_MATERIAL = 0x04,
        FF_GROWING = 0x08,
    };

    CFrondNode();
    ~CFrondNode() override;

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // ---- Display-object interface ----
    void Update() override;
    // "Edit global settings..." selects the scene light and shows its global settings.
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    // The property bar hides the wind settings of the other wind modes, the generic wind settings,
    // and the lighting settings the "Lighting:Style" does not use.
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bShowVertexColors) const override;
    // The same rules for the node's own edit properties.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    // Presets on a generator's records: the wind mode's weight, cross, boost and rib settings (boost
    // held at its minimum on a parent with a skin, ribs on for wide flat fronds), rib branch wind,
    // growth transitions, and the lightmap weight.
    void ApplyFrondWindSettings(PropertyList& aGeneratorProperties, bool bParentHasSkin, bool bWideFlatFronds) override;
    void SetRibBranchWind(bool bOn, PropertyList& aGeneratorProperties) override;
    void ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bOption, int nLevel) override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    // Drops the node's own lightmap weight (one undo step) and passes the reset on.
    void ResetLightmapScalars() override;
    // Geometry, Forces, Segments, Lighting, Material, Post, Animation and LOD (no "Gen" group).
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    // The node's alternate material offset ("AltOffset") beside the node base's data.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // Column 0 of "Material:Frond": the value the generator drew for the node.
    void SetCustomValue(int nId, std::int32_t nValue) override;
    std::int32_t GetCustomValue(int nId) const override;

    // ---- Node interface ----
    bool IsFrond() const override { return true; }
    bool IsFoliage() const override { return true; }
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    float GetLength() const override;
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // The growth timeline's pass, level by level from the root.
    void PostPass() override;
    // Hides the frond while its parent has not grown, else rebuilds path and blade grown so far.
    void ComputeGrowthPass();
    bool IsNotGrown() const { return (m_uFrondFlags & FF_NOT_GROWN) != 0; }
    // The model's bone step: with bFlag, the first two attribute values of the full-detail skin
    // are divided by fValue; the pass then goes on to the children.
    void BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag) override;
    // The model's wind gather: a frond without a path (or removed) hands nothing on.
    void GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths) override;
    // The same, raising fFrondScale to half the widest rib span.
    void GatherWindScales(SVector3& vecSum, int& nCount, std::array<float, 4>& afScales, float& fFrondScale);
    // Copies the generic "Wind:Amount" and "Wind:Cross" curves into every wind mode's own.
    static void CopyGenericWindProperties(PropertyList& aGeneratorProperties);
    // The parent's bone at the position: fronds bend with the branch they hang on.
    std::uint32_t GetBoneIdAt(float fPosition) override;
    // Anchor -1 asks the parent; other anchors are the mesh's anchors on the built mesh frond.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // ---- What children ask of a mesh frond ----
    // A mesh frond whose mesh level has anchors hands them to child generators.
    bool ProvidesChildPlacements() const override;
    void GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                    float fFirst, float fLast, int nGroup) override;
    // The skin's attributes blended at a mesh anchor; anchor -1 answers vertex 0's and leaves nCount.
    void GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int nAnchorIndex,
                               std::uint32_t uiSeedId, int& nCount, bool bFlag) const override;
    // With rib branch wind the frond takes the level after its parent's, up to the wind kind's
    // last; -1 without rib wind.
    int GetWindLevel() const override;
    int GetAttachmentLevel() const override;
    float GetSurfaceArea() const;
    std::array<float, 3> GetColorAt(float fPosition, int nAnchorIndex, bool bAtEnd,
                                    const SVector3& vecChildStart) const override;
    // The collision pass took the frond away: both skins lose their vertices; the children only
    // when "Collision:Also remove descendants" is on.
    void ClearMeshVertexAttributes() override;
    bool IsAffectedByCollisions() const;
    bool UsesLeafClusters() const override { return true; }
    // Files the full-detail frond under its great-grandparent's start position.
    void AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore) override;
    // The collision pass removed the frond.
    void RemoveCollisionMember(int nCount, int nIndex, bool bFlag) override;

    // The season's progress for this frond in [0, 1]; bDropped once past "Season:Drop time".
    float ComputeSeasonState(bool& bDropped) const;
    // The material's season curves weigh the frond at its own progress; a dropped frond is blown away.
    float GetSeasonValue(bool& bBlownAway) const override;

    // ---- Levels of detail, parts and export ----
    int GetSkinCount() const override { return 2; }
    QString GetGeometryPartName(int nPart) const override;
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    void SetLodCount(int nCount) override;
    int LodKind() const override { return 3; }
    float GetLodWeight() const override;
    float GetLodSize() const override { return m_fLargestWidth * GetLength(); }
    using CNode::BuildLodGeometry;
    void BuildLodGeometry(int nLod, float fFraction, bool bDropped, const SAmbientOcclusionStats& frame,
                          float fScale, float fNextScale, bool bFirstPass) override;
    // Level nLod at LOD scale fX; a dropped level is not shown.
    void BuildFrondLod(int nLod, float fX, bool bDropped);
    // Level 0, or the level's pair; null for a level that does not exist (between passes too).
    SLodSkinPair* GetLodLevel(int nLod);
    const SLodSkinPair* GetLodLevel(int nLod) const;
    int GetLodLevelCount() const { return 1 + int(m_aLods.size()); }
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;

    // ---- Drawing and handles ----
    // A selected frond shows its normals ("Normals") and its anchor and ribs ("Hints") over the model.
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void DrawLodPoints(int nLevel) override;
    // "Roll", "Width scale", "Fold" and "Curl" around the frond's tip.
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    void PlaceManipulators(SManipulatorHandleList& handles);
    // Node editing drives the frond's own values through its handles.
    int GetManipulatorKind() const override { return 0; }
    // A "Front" batch, and a "Back" batch when the back material is in use, on the parent's bone.
    void AddGeometryBatches(IExportGeometrySink& geometry) override;

    // ---- Path and geometry ----
    // The path along the parent's spine with its ribs; false (with a message where one applies)
    // when there is no frond.
    bool BuildFrondPath(CNode* pParent, int nLevel);
    // Builds one pair of a blade frond at LOD scale fX (0 for full detail).
    void BuildBladeGeometry(SLodSkinPair& pair, int nLevel, float fX);
    // Bends the mesh of a mesh frond along the path into one pair at LOD scale fX.
    void BuildMeshGeometry(SLodSkinPair& pair, int nLevel, float fX);
    // Sizes the skin for level nLod of the mesh and copies its triangles and quads, with back
    // copies when two-sided.
    void PrepareMeshFrondSkin(SSkinMesh& skin, const SMeshInfo& mesh, int nLod, bool bTwoSided);
    // The mesh level to use at scale fX: 0, 1 or 2, or knUseBuiltInFrondMesh.
    int GetMeshLodIndex(const SMeshInfo* pMesh, float fX) const;
    static constexpr int knUseBuiltInFrondMesh = -2;
    // Turns the normals by "Lighting:Style": the fixed local turn of both skins, or the global
    // blend of the front skin's normals toward the tree's lighting targets.
    void ApplyLightingAdjustments(SLodSkinPair& pair);
    void ApplyLocalLightingAdjustments(SLodSkinPair& pair);
    void ApplyGlobalLightingAdjustments(SSkinMesh& skin) const;
    // Mesh fronds: normals leaned away from (or, for a negative amount, toward) an ancestor's anchor.
    void ApplyParentPuffiness(SSkinMesh& skin) const;
    // Empties both full-detail skins and drops the levels of detail.
    void ClearFrondGeometry();

    // ---- State ----
    const std::vector<SFrondPathPoint>& GetPath() const { return m_aPath; }
    const SLodSkinPair& GetFullDetail() const { return m_lod0; }
    std::uint8_t GetFrondFlags() const { return m_uFrondFlags; }
    std::int32_t GetMaterial() const { return m_nMaterial; }
    std::int32_t GetBackMaterial() const { return m_nBackMaterial; }
    std::int32_t GetMesh() const { return m_nMesh; }
    std::int32_t GetAltOffset() const { return m_nAltOffset; }
    void SetAltOffset(std::int32_t nOffset) { m_nAltOffset = nOffset; }
    float GetLargestWidth() const { return m_fLargestWidth; }
    float GetSeasonProgress() const override { return m_fSeasonProgress; }

    float ParamFloat(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetInt(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetBool(m_vecEdits); }
    std::int32_t ParamEnum(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetEnum(m_vecEdits, false); }
    // The profile curve of a record at x with the node's edit; fMissing without a generator.
    float ParamCurve(float fX, int nRecord, float fMissing = 1.0f) const;
    // The generator's first parent curve of a record at x; 1 without a generator.
    float ParentCurve(float fX, int nRecord) const;

private:
    // One rib grown out of a path point; false when a force removed the frond.
    bool BuildRib(std::vector<SSpinePoint>& aRib, int nPoints, const SVector3& vecStart, const SMatrix3x3& matStart,
                  float fStep, int nSide, float fSection, float fVariance, const SSpinePoint& pathPoint,
                  const std::array<float, 8>* pSectionVariance);
    // The parent's grown fraction; 1 for a parent that does not grow.
    float ParentGrownFraction() const;
    void AlignPathPointToForces(SSpinePoint& point);
    // Empties the path, keeping its rib storage for the next build.
    void ClearPath();
    // The generator's season choice of "Material:Frond" into the material id; the selector is the mesh's.
    void ResolveFrondMaterial(std::int32_t& nSelector);
    void WriteRibWind(std::vector<SSpinePoint>& aRib, float fStep);
    void DecideFlip();
    void BuildPair(SLodSkinPair& pair, int nLevel, float fX);
    void FinishBackMaterial(SLodSkinPair& pair);
    CTreeModel* FrondModel() const;
    // The template record a property stands for; -1 for none of the frond's.
    int RecordOfProperty(const ZelProperty* pProperty) const;
    bool IsRecordShown(int nRecord, int nLightingStyle) const;
    // The parent-puffiness anchor with spokes to the skin, and every rib, drawn over the model.
    void DrawHints(const SSkinMesh* pSkin);
    // The mesh the node's mesh id names; null for a blade or a missing library mesh.
    const SMeshInfo* FrondMesh() const;
    // The mesh level whose anchors children sit on; null for a blade, an empty or a failed frond.
    const CAssets::SMeshLod* AnchorLevel() const;
    // The full-detail skin's vertices of anchor nAnchorIndex's triangle, in the mesh's winding.
    bool FindAnchorCorners(int nAnchorIndex, const SMeshAnchor*& pAnchor,
                           std::array<std::uint32_t, 3>& auVertices) const;
    // Turns normal, tangent and binormal together so that the normal lands on vecNew.
    static void TurnNormal(const SVector3& vecNew, SVector3& vecNormal, SVector3& vecTangent, SVector3& vecBinormal);

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    std::int32_t m_nGeneratedValue = 0;
    std::int32_t m_nAltOffset = 0;
    std::vector<std::array<float, 8>> m_aSectionVariance;
    // Geometry
    SLodSkinPair m_lod0;
    std::vector<std::unique_ptr<SLodSkinPair>> m_aLods;
    std::int32_t m_nMaterial = -1;
    std::int32_t m_nBackMaterial = -1;
    std::int32_t m_nMesh = -1;
    // Path
    std::vector<SFrondPathPoint> m_aPath;
    // Rib vectors of earlier paths: rebuilds reuse them instead of allocating per path point.
    std::vector<std::vector<SSpinePoint>> m_aSpareRibs;
    // The curl and gravity profiles at each rib point, read once per path.
    std::vector<float> m_aRibCurl;
    std::vector<float> m_aRibGravity;
    // Per-column vertex settings of the last blade build.
    std::vector<SFrondVertexRules::SColumn> m_aColumns;
    float m_fLargestWidth = 0.0f;
    float m_fSeasonProgress = 0.0f;
    std::uint8_t m_uFrondFlags = 0;
    SManipulatorHandleList* m_pHandles = nullptr; // the manipulator's list, not owned
};
