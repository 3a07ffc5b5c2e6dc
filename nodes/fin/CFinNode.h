#pragma once

#include "framework/SVector3.h"
#include "nodes/CNode.h"
#include "nodes/LeafInstances.h"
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
struct SBox;
struct SFinBuildParams;
struct SFinGrowthRecord;
struct SGrowthState;
struct SLeafCurvePair;
struct SMeshInfo;
struct STimelineData;

// The node of type "Fin": one copy of a library mesh laid onto its parent's bark, standing off it
// as a protrusion or lying along it as peeling bark. The mesh's X runs around the parent, its Z
// along it and its Y away from the bark; every vertex is seated on the bark by a ray.
class CFinNode : public TNodeType<CFinNode, NODE_TYPE_FIN>
{
public:
    // Template indices, in record order.
    enum ERecord
    {
        R_FINS_SIZE,
        R_FINS_BLEND,
        R_FINS_FLIP,
        R_FINS_TYPE,
        R_ORIENTATION_STYLE,
        R_ORIENTATION_START_ANGLE,
        R_ORIENTATION_ROLL,
        R_DEFORMATION_FOLD,
        R_DEFORMATION_CURL,
        R_DEFORMATION_SCALE_X,
        R_DEFORMATION_SCALE_Y,
        R_DEFORMATION_SCALE_Z,
        R_DEFORMATION_VERTEX_AMOUNT,
        R_DEFORMATION_VERTEX_NOISE,
        R_DEFORMATION_VERTEX_SEED,
        R_LIGHTING_PUFFINESS,
        R_WIND_RIPPLE_SCALE,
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
        R_SEASON_CURL,
        R_SEASON_FOLD,
        R_LIGHTMAP_WEIGHT,
        R_FINS_RESOLUTION_MESH_LOD_OFFSET,
        R_FINS_RESOLUTION_MESH_LOD,
        R_COLLISION_STYLE,
        R_COLLISION_WEIGHT,
        R_COLLISION_PIVOT_THRESHOLD,
        R_LIGHTING_MATCH_SURFACE,
        R_DYNAMIC_LOD_WEIGHT,
        R_DYNAMIC_LOD_MESH_INDEX,
        R_VERTEX_COLOR_RED_STYLE,
        R_VERTEX_COLOR_RED_VALUE,
        R_VERTEX_COLOR_GREEN_STYLE,
        R_VERTEX_COLOR_GREEN_VALUE,
        R_VERTEX_COLOR_BLUE_STYLE,
        R_VERTEX_COLOR_BLUE_VALUE,
        R_VERTEX_COLOR_MESH_CONTRIBUTION,
        RECORD_COUNT
    };

    // "Orientation:Style".
    enum EStyle : std::int32_t
    {
        STYLE_PROTRUSION,
        STYLE_PEELING_UP,
        STYLE_PEELING_DOWN,
        STYLE_PEELING_UP_AND_DOWN
    };

    // Bits of m_uiFinFlags.
    enum EFinFlag : std::uint8_t
    {
        FF_FLIPPED = 0x01,
        // Hidden by the growth timeline: not started yet, or its parent is not grown.
        FF_NOT_GROWN = 0x02,
        FF_GROWTH_BUILD = 0x08,
    };

    static constexpr std::int32_t knBuiltInMesh = -3;
    // GetMeshLodIndex's answer for "use the built-in mesh".
    static constexpr int knUseBuiltInLod = -2;
    // Generation messages.
    static constexpr int knMessageFailedToAttach = 56;

    CFinNode();
    ~CFinNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // ---- Display-object interface ----
    void Update() override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    // The node's mesh override ("AltOffset") beside the node base's data.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;

    // ---- Properties ----
    // Never shown: "Fins:Blend", "Forces:*" and the growth orientation style; the vertex colours
    // only while the model computes them.
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bShowVertexColors) const override;
    // The node's own edits: not the child count, "Fins:Blend", "Forces:*" or the growth
    // orientation style.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    // Sets the eight growth properties to the grow (in place) or the reveal (by the parent) preset.
    void ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bReveal, int nLevel) override;

    // ---- Mesh choice ----
    std::int32_t GetMeshOverride() const override { return m_nMeshOverride; }
    void SetMeshOverride(std::int32_t nOverride) { m_nMeshOverride = nOverride; }
    std::int32_t GetGeneratedMesh() const { return m_nGeneratedMesh; }
    // The generated mesh selector with the node's override on top: -2 stays -2, -1 means 0.
    std::int32_t GetGeometryId() const;
    std::int32_t GetMaterialId() const { return m_nMaterialId; }
    std::int32_t GetMeshId() const { return m_nMeshId; }

    // ---- Compute passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // The growth timeline's pass: hides the fin until it starts, else rebuilds it grown so far.
    void PostPass() override;
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    // No child is placed on a fin.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    bool AcceptsChildGenerators() const override { return false; }
    // The season amount in [0, 1]; a fin is never blown away.
    float GetSeasonValue(bool& bBlownAway) const override;
    float ComputeSeasonState() const;

    // Builds one level into skin from mesh nMesh at level fraction fFraction; a failure is
    // reported and leaves the skin empty.
    void BuildFinMesh(std::int32_t nMesh, SLodSkinPair& target, int nLod, float fFraction, float fSeason);
    // The mesh level to build at mesh-index value fValue; knUseBuiltInLod for the built-in mesh.
    int GetMeshLodIndex(const SMeshInfo* pMesh, float fValue) const;
    // Lays level nLod of the mesh onto the parent into target's main skin and grows box over it;
    // true on failure, with every vertex reset.
    bool WrapMeshOntoParent(const SMeshInfo& mesh, CNode& parent, float fRadius, SSkinMesh& skin, float fFraction,
                            int nLod, const SFinBuildParams& params, SBox& box, bool bVertexColors, int nWindMode,
                            bool bGrowthBuild, float fGrowth);

    // ---- Growth ----
    // How far the fin has grown at the timeline's time; -1 before it starts, 0 or less hides it.
    float EvaluateGrowth(const STimelineData& timeline, const SGrowthState& parent, bool& bInPlace,
                         bool& bParentTiming);
    const SFinGrowthRecord* GetGrowthRecord() const { return m_pGrowth.get(); }
    bool IsNotGrown() const { return (m_uiFinFlags & FF_NOT_GROWN) != 0; }

    // ---- Levels of detail ----
    int GetSkinCount() const override { return 1; }
    QString GetGeometryPartName(int nPart) const override;
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    void SetLodCount(int nCount) override;
    int LodKind() const override { return 1; }
    float GetLodWeight() const override;
    float GetLodSize() const override;
    void BuildLodGeometry(int nLod, float fFraction, bool bCollapse, const SAmbientOcclusionStats& frame,
                          float fScale, float fNextScale, bool bFirstPass) override;
    // Level nLod; null for a level that does not exist (yet), which readers treat as collapsed.
    const SLodSkinPair* GetLodLevel(int nLod) const;
    SLodSkinPair* GetLodLevel(int nLod);
    int GetLodLevelCount() const { return 1 + int(m_aLodGeometry.size()); }
    const SVector3& GetAnchor() const { return m_vecAnchor; }
    float GetSurfaceArea() const;

    // ---- Collision ----
    bool UsesLeafClusters() const override { return true; }
    void AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore) override;
    void RemoveCollisionMember(int nCount, int nIndex, bool bFlag) override;
    // Clears the full-detail vertices a collision knocked out.
    void ClearMeshVertexAttributes() override;
    // Styles "Everything" and "Ignore siblings": the collision pass may change the fin.
    bool IsAffectedByCollisions() const;
    bool WantsInvalidation() const override { return IsAffectedByCollisions(); }
    void GetCollisionSphere(SVector3& vecCentre, float& fRadius, bool bFirst, bool bSecond) override;
    // Lists the fin as an instance of its generator, or of its material when it chose one.
    void CollectInstances(LeafInstanceMap& mapInstances);

    // ---- Drawing, handles and export ----
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void DrawLodPoints(int nLevel) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    // Seven handles: start angle, roll, size, fold, curl, position and rotation.
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    void PlaceManipulators(SManipulatorHandleList& handles);
    // Node editing drives the fin's own values through its handles.
    int GetManipulatorKind() const override { return 0; }

    // ---- State ----
    std::uint8_t GetFinFlags() const { return m_uiFinFlags; }
    const SLodSkinPair& GetFullGeometry() const { return m_FullGeometry; }

private:
    float ParamFloat(int nRecord) const { return m_aFinParameters[std::size_t(nRecord)].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_aFinParameters[std::size_t(nRecord)].GetInt(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aFinParameters[std::size_t(nRecord)].GetBool(m_vecEdits); }
    std::int32_t ParamEnum(int nRecord) const
    {
        return m_aFinParameters[std::size_t(nRecord)].GetEnum(m_vecEdits, false);
    }
    // The property's curve at x; fMissing where the generator keeps no curve for it.
    float ParamCurve(float fX, int nRecord, float fMissing = 1.0f) const;
    SLeafCurvePair ParamCurvePair(int nRecord) const;
    CTreeModel* FinModel() const;
    const SMeshInfo* ResolveFinMesh(std::int32_t nMesh) const;
    void EmptyFullGeometry();

    std::array<SNodeParameter, RECORD_COUNT> m_aFinParameters;
    std::int32_t m_nGeneratedMesh = 0;
    std::int32_t m_nMeshOverride = 0;
    SLodSkinPair m_FullGeometry;
    std::vector<std::unique_ptr<SLodSkinPair>> m_aLodGeometry;
    SVector3 m_vecAnchor;
    std::int32_t m_nMaterialId = -1;
    std::int32_t m_nMeshId = -1;
    // Handed to the parent's attachment queries; a zeroed block any parent's details fit in.
    std::unique_ptr<std::array<std::uint64_t, 16>> m_pStartRecord;
    std::unique_ptr<SFinGrowthRecord> m_pGrowth;
    std::uint8_t m_uiFinFlags = 0;
    // Set while the fin could not be wrapped onto its parent. The node base withdraws a node's
    // warnings before every pass, so a geometry pass that skips the unplaced fin posts it again.
    bool m_bAttachFailed = false;
    SManipulatorHandleList* m_pHandles = nullptr; // the manipulator's list, not owned
};
