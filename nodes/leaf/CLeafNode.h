#pragma once

#include "framework/SAxisAngle.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/CNode.h"
#include "nodes/LeafInstances.h"
#include "nodes/NodeTypes.h"
#include "nodes/leaf/SLeafLodRecord.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CTreeModel;
struct SMeshInfo;

// The legacy node of type "Leaf": one card or one leaf mesh placed on its parent by a distance and
// angle rule, or welded onto the parent's surface. The type is superseded (every compute says so),
// but documents still hold it, so it loads, computes, exports and saves.
class CLeafNode : public TNodeType<CLeafNode, NODE_TYPE_LEAF>
{
public:
    // Template indices, in record order.
    enum ERecord
    {
        R_LEAVES_SIZE,
        R_LEAVES_FLIP,
        R_CARDS_ASPECT_RATIO,
        R_CARDS_X_PIVOT_OFFSET,
        R_CARDS_Y_PIVOT_OFFSET,
        R_CARDS_JITTER,
        R_CARDS_OFFSET_A,
        R_CARDS_OFFSET_B,
        R_CARDS_OFFSET_C,
        R_CARDS_OFFSET_D,
        R_MESHES_ALIGNMENT,
        R_MESHES_HANG,
        R_MESHES_UP_ROTATION,
        R_MESHES_OUT_ROTATION,
        R_MESHES_RIGHT_ROTATION,
        R_PLACEMENT_MAX_DISTANCE,
        R_PLACEMENT_MIN_DISTANCE,
        R_PLACEMENT_EXPONENT,
        R_PLACEMENT_DISTANCE,
        R_PLACEMENT_ANGLE,
        R_LEAVES_TYPE,
        R_LIGHTING_LOCAL_SMOOTHING,
        R_LIGHTING_GLOBAL_REFERENCE,
        R_LIGHTING_GLOBAL_SMOOTHING,
        R_LIGHTING_CARD_SMOOTHING,
        R_AMBIENT_OCCLUSION_DIMMING,
        R_LOD_KEEP_OVERRIDE,
        R_LOD_SIZE_SCALE,
        R_LOD_KEEP,
        R_LOD_POSITION_INFLUENCE,
        R_LOD_SIZE_INFLUENCE,
        R_LOD_FUZZINESS,
        R_LIGHTING_RANGE,
        R_PLACEMENT_SPREAD_SCALAR,
        R_PLACEMENT_CULL_SCALAR,
        R_PLACEMENT_EDIT_LEAF_COLLISION,
        R_PLACEMENT_IGNORE_SPREAD,
        R_WIND_SCALAR,
        R_WIND_GROUP,
        R_LOD_MESH_INDEX,
        R_WIND_EDIT_GLOBAL_WIND,
        R_PLACEMENT_WELD,
        R_PLACEMENT_SURFACE_ADHESION,
        R_MESHES_FACE_CAMERA,
        R_MESHES_JITTER,
        R_MESHES_ORIENTATION,
        R_MESHES_SENSITIVITY_PARENT,
        R_MESHES_SENSITIVITY_SKY,
        R_MESHES_SENSITIVITY_ANGLE,
        R_MESHES_SENSITIVITY_PARENT_AMOUNT,
        R_LEAVES_USE_ACTUAL_SIZE,
        R_GROWTH_SPEED_SCALE,
        R_GROWTH_START_ROTATION,
        R_GROWTH_START_ORIENTATION,
        R_GROWTH_ORIENTATION_TIME,
        R_GROWTH_START_PCT,
        R_GROWTH_SYNC_WITH,
        R_GROWTH_OFFSET,
        R_GROWTH_START_SIZE,
        R_SEASON_START_DISTANCE,
        R_SEASON_ANATOMICAL_SENSITIVITY,
        R_SEASON_CHANGE_DURATION,
        R_SEASON_LIFE_DURATION,
        R_SEASON_VISIBILITY,
        R_SEASON_VISIBILITY_STYLE,
        R_LIGHTING_GLOBAL_STYLE,
        R_LIGHTING_GLOBAL_ANCHOR,
        R_LIGHTING_PER_VERTEX_SMOOTHING,
        R_LOD_COLLAPSE_POINT,
        R_LOD_COLLAPSE_LINE,
        R_LOD_GROW_POINT,
        R_LOD_GROW_SCALE_X,
        R_LOD_GROW_SCALE_Y,
        R_LOD_GROW_SCALE_Z,
        R_LIGHTING_PUFFINESS,
        R_LIGHTMAP_WEIGHT,
        R_PLACEMENT_UNIFY_ORIENTATION,
        RECORD_COUNT
    };

    // Bits of m_uLeafState.
    enum ELeafState : std::uint8_t
    {
        LS_FLIPPED = 0x01,
        LS_WELDED = 0x02,
        LS_CAMERA_FACING = 0x04,
    };

    // "Meshes:Orientation".
    enum EOrientation : std::int32_t
    {
        ORIENT_DEFAULT = 0,
        ORIENT_SKY_SENSITIVE = 1,
        ORIENT_CAMERA_FACING = 2,
    };

    // Geometry id of the tree model's built-in leaf mesh; 0 is a card.
    static constexpr std::int32_t knBuiltInMesh = -3;
    // Catalogue message every compute posts.
    static constexpr int knMessageNoLongerSupported = 105;

    // The largest and the smallest leaf size of one generator, the basis of the LOD ranking.
    struct SLodBasis
    {
        float m_fLargest = 0.0f;
        float m_fSmallest = 0.0f;
    };

    CLeafNode();
    ~CLeafNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // ---- Display-object interface ----
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // Reactions to the node's own edited properties: re-place, rebuild, refresh the property bar.
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    // Which of the node's own edit properties the property bar shows.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;

    // ---- Node interface ----
    bool IsLeafLike() const override { return true; }
    bool IsFoliage() const override { return true; }
    bool IsLeafNode() const override { return true; }
    bool IsWindWizardLeaf(const PropertyList& /*aGeneratorProperties*/) const override { return true; }
    int GetWindCurveIndex() const override { return R_WIND_SCALAR; }
    int GetWindWeightPropertyIndex() const override { return R_WIND_SCALAR; }
    // Leaves carry nothing.
    bool AcceptsChildGenerators() const override { return false; }
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // Column 0 of "Leaves:Type": the generated geometry id and the node's override of it.
    void SetCustomValue(int nId, std::int32_t nValue) override;
    void SetCustomFloat(int nId, float fValue) override;
    std::int32_t GetCustomValue(int nId) const override;
    float GetCustomFloat(int nId) const override;
    bool IsEditExempt(int nId) const override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;

    // ---- Placement (CLeafNodePlacement.cpp) ----
    void ComputeSpine() override;
    void PlaceLeaf();
    void UpdateLeafBounds();
    void FreeLodMeshes();

    // ---- Geometry pass and cards (CLeafNodeCards.cpp) ----
    void BuildGeometry(std::uint8_t uState) override;
    void ComputeCardFrame(SVector3& vecNormal, SVector3& vecBinormal, SVector3& vecTangent);
    void BuildCardMesh(SLeafLodRecord& record, float fLod, SVector3 vecNormal, const SVector3& vecBinormal,
                       const SVector3& vecTangent);
    bool IsFlipped() const;
    bool IsDroppedAtLod(float fLod) const;
    // The vertical component of a normal mapped through the "Lighting:Range" curve.
    SVector3 RemapNormalRange(const SVector3& vecNormal) const;
    // Records the generator's largest and smallest leaf size before its nodes compute.
    void PrepareGeneratorCompute(CGenerator* pGenerator, PropertyList& aGeneratorProperties) override;
    SVector3 GetAnatomicalAnchor(float fFraction) const;
    bool GetGlobalLightingPoint(SVector3& vecPoint) const;

    // ---- Mesh leaves (CLeafNodeMeshes.cpp) ----
    void ComputeMeshFrame(std::int32_t nGeometry, SMatrix3x3& matFrame, SVector3& vecNormal, SVector3& vecBinormal,
                          SVector3& vecTangent);
    void OrientSkySensitive(SMatrix3x3& matFrame, const SVector3& vecPosition) const;
    void BuildLeafMesh(std::int32_t nGeometry, SLeafLodRecord& record, float fLod, const SMatrix3x3& matFrame);
    // The mesh of a geometry id: the model's built-in leaf for knBuiltInMesh, null when the library
    // has none.
    virtual const SMeshInfo* ResolveLeafMesh(std::int32_t nGeometry) const;

    // ---- Export, collision, wind and lightmaps (CLeafNodeExport.cpp) ----
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    void GetCollisionSphere(SVector3& vecCentre, float& fRadius, bool bPlacedPosition, bool bMesh) override;
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void DrawLodPoints(int nLevel) override;
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    // Three handles, "Size", "Position" and "Rotation", after the ones already listed; none while
    // the leaf has no level records.
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override { PlaceManipulators(); }
    int GetManipulatorKind() const override { return 2; }
    void PlaceManipulators();
    void ApplyWindSettings(PropertyList& aGeneratorProperties, float fChoice, float fReset) override;
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    // Asked of the template node; null, with an error, for a generator that never prepared a compute.
    const SLodBasis* GetLodBasisData(const CGenerator* pGenerator) const;
    using SInstance = SLeafInstanceRecord;
    void CollectInstances(LeafInstanceMap& mapInstances) const;
    void SetCulled(bool bCulled) { SetState(NS_CULLED, bCulled); }
    // A legacy leaf has no collision settings of its own: it meets the other leaves of its
    // cluster as an ordinary member of weight 1, by its sphere, and loses its full-detail mesh
    // when the pass removes it.
    bool UsesLeafClusters() const override { return true; }
    void AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore) override;
    void RemoveCollisionMember(int nCount, int nIndex, bool bFlag) override;
    // Moves the leaf where the leaf-collision pass put it; welded and edited leaves stay.
    void ApplyCollisionPosition(const SVector3& vecPosition);
    void RestoreLeafPosition();
    void ResetWindScalarCurve(PropertyList& aGeneratorProperties) const;
    // Drops the node's own wind-scalar edit, then passes the reset on to the children.
    void ResetWindParameter(int nWindMode) override;
    float GetCullScalar() const { return ParamFloat(R_PLACEMENT_CULL_SCALAR); }
    float GetSpreadScalar() const { return ParamFloat(R_PLACEMENT_SPREAD_SCALAR); }
    // 1 + (max - min) distance when the maximum is the larger, else 1; asked of the template node.
    float GetStepLengthScale(const PropertyList& aGeneratorProperties) const;

    // ---- State ----
    // The geometry id in force: the generated one unless the node's override replaces it.
    std::int32_t GetGeometryId() const;
    // The material of property "Leaves:Type" with the node's own choice applied.
    std::int32_t GetMaterialChoice() const;
    const SVector3& GetLeafPosition() const { return m_vecLeafPos; }
    const SVector3& GetPlacedPosition() const { return m_vecPlacedPos; }
    const SVector3& GetLeafDirection() const { return m_vecLeafDir; }
    const SVector3& GetCollisionOffset() const { return m_vecCollisionOffset; }
    float GetLeafWidth() const { return m_fWidth; }
    float GetLeafHeight() const { return m_fHeight; }
    float GetPivotX() const { return m_fPivotX; }
    float GetPivotY() const { return m_fPivotY; }
    const SAxisAngle& GetAxisAngle() const { return m_vecAxisAngle; }
    std::uint8_t GetLeafState() const { return m_uLeafState; }
    bool HasWeldRecord() const { return m_pWeld != nullptr; }
    const std::vector<SLeafLodRecord>& GetLodRecords() const { return m_aLodMeshes; }
    // Companion floats 9-11 of mesh leaves; zero unless set.
    void SetMeshExtra(const SVector3& vecExtra) { m_vecMeshExtra = vecExtra; }

protected:
    // ---- Parameter reads ----
    float ParamFloat(int nRecord) const { return m_aLeafParameters[size_t(nRecord)].GetFloat(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aLeafParameters[size_t(nRecord)].GetBool(m_vecEdits); }
    std::int32_t ParamEnum(int nRecord) const
    {
        return m_aLeafParameters[size_t(nRecord)].GetEnum(m_vecEdits, false);
    }
    // The generated value alone and the node's edit offset alone.
    float ParamBase(int nRecord) const { return m_aLeafParameters[size_t(nRecord)].GetBaseFloat(); }
    float ParamEdit(int nRecord) const;
    std::int32_t ParamEditCode(int nRecord) const;
    // The generator's curve of the property at x (clamped to [0, 1]) plus the node's own edit
    // curve; fMissing where the generator keeps no curve.
    float ParamCurve(int nRecord, float fX, float fMissing = 1.0f) const;
    CTreeModel* LeafModel() const;
    // Bends the vertex's normal frame toward vecDirection by fAmount of the angle between them.
    void BendLeafVertex(SMeshVertex& vertex, const SVector3& vecDirection, float fAmount) const;
    // The force deltas of the node's force entries at the start position, summed onto vecDirection.
    bool AddForceDeltas(const SMatrix3x3& matFrame, SVector3& vecDirection) const;

    std::array<SNodeParameter, RECORD_COUNT> m_aLeafParameters;
    std::int32_t m_nGeometryId = 0;
    std::int32_t m_nGeometryOverride = 0;
    std::vector<SLeafLodRecord> m_aLodMeshes;
    SVector3 m_vecLeafPos;
    SVector3 m_vecPlacedPos;
    SVector3 m_vecLeafDir;
    SVector3 m_vecCollisionOffset;
    float m_fPivotX = 0.0f;
    float m_fPivotY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    SAxisAngle m_vecAxisAngle;
    // Room for the attachment details a parent writes back; made by the first welded placement.
    std::unique_ptr<std::array<std::uint8_t, 256>> m_pWeld;
    SVector3 m_vecMeshExtra;
    std::uint8_t m_uLeafState = 0;
    // The node manipulator's list the handles were added to; not owned.
    SManipulatorHandleList* m_pHandles = nullptr;

    // Kept on the template node for the generators that use it.
    mutable std::mutex m_lodBasisLock;
    std::map<const CGenerator*, SLodBasis> m_mapLodBasis;
};
