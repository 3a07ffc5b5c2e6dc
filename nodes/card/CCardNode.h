#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CTreeModel;
class IGrowthSource;
struct SLeafCurvePair;
struct SMeshAnchor;
struct SMeshInfo;

// The node of type "Card": one flat leaf card on a point of its parent. Its shape is the cutout
// mesh of its material, or the built-in card stretched by the texture's aspect ratio. Unlike the
// leaf mesh it keeps no orientation from its parent: its frame is the identity turned by its own
// adjustment angles, and every vertex carries the card's centre.
class CCardNode : public TNodeType<CCardNode, NODE_TYPE_CARD>
{
public:
    // Template indices, in record order.
    enum ERecord
    {
        R_LEAVES_SIZE,
        R_LEAVES_FLIP,
        R_LEAVES_WELD,
        R_LEAVES_TYPE,
        R_FINAL_ADJUSTMENTS_UP,
        R_FINAL_ADJUSTMENTS_RIGHT,
        R_FINAL_ADJUSTMENTS_OUT,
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
        R_SEASON_START_OFFSET,
        R_SEASON_TIME_SCALE,
        R_SEASON_DROP_TIME,
        R_LIGHTMAP_WEIGHT,
        R_WIND_SEED,
        R_LEAVES_RESOLUTION_MESH_LOD_OFFSET,
        R_LEAVES_RESOLUTION_MESH_LOD,
        R_COLLISION_STYLE,
        R_COLLISION_TAKE_PARENT,
        R_COLLISION_WEIGHT,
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
        R_COLLISION_SPHERE_THRESHOLD,
        R_LIGHTING_ADJUSTMENTS_UP,
        R_LIGHTING_ADJUSTMENTS_OUT,
        R_LIGHTING_ADJUSTMENTS_RIGHT,
        R_LEAVES_FIX_WINDING,
        R_LIGHTING_PARENT_PUFFINESS_ANCHOR,
        R_VERTEX_COLOR_MESH_ASSET_STYLE,
        R_SHADE_PRUNING_STYLE,
        R_SHADE_PRUNING_THRESHOLD,
        RECORD_COUNT
    };

    // Bits of m_uiCardFlags.
    enum ECardFlag : std::uint8_t
    {
        CF_MIRRORED = 0x01,
        CF_WELD = 0x02,
    };

    // Mesh id of the built-in card; ChooseMeshLod's answer for "use the built-in card".
    static constexpr std::int32_t knBuiltInCard = -3;
    static constexpr std::int32_t knUseBuiltInLod = -2;
    // Geometry type of a card's export batch.
    static constexpr int knExportGeometryType = 5;

    // One level of detail: the skin and whether the level shows nothing.
    struct SCardLodGeometry
    {
        SSkinMesh m_sSkin;
        bool m_bEmpty = false;
    };

    // What the parent's weld query keeps per card; the card only hands it over.
    struct SWeldRecord
    {
        std::uint64_t m_uiFirst = 0;
        std::uint32_t m_uiSecond = 0;
    };

    CCardNode();
    ~CCardNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();
    static const char* const* RecordKeys();

    // ---- Display-object interface ----
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // Reactions to the node's own edited properties: re-place, rebuild, refresh the property bar.
    void Update() override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;

    // ---- Manipulators ----
    // Six handles: the three final-adjustment arcs, the size arc, position and rotation.
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    void LayoutManipulators(SManipulatorHandleList& handles);

    // ---- Node interface ----
    bool IsLeafLike() const override { return true; }
    bool IsLeafNode() const override { return true; }
    bool IsWindWizardLeaf(const PropertyList& /*aGeneratorProperties*/) const override { return true; }
    bool IsFoliage() const override { return true; }
    float GetLength() const override { return m_fSize; }
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    // Placement: start frame and weld record.
    void ComputeSpine() override;
    // Full-detail geometry: material, season, placement and level-0 mesh.
    void BuildGeometry(std::uint8_t uState) override;
    // The growth animation's pass: a card has no growth of its own and rides on its growing parent,
    // hidden until the parent has grown to where the card sits.
    void PostPass() override;
    float GetSeasonValue(bool& bBlownAway) const override;
    // The blend of the anchor triangle's vertex colours on the built card; black without one.
    SVector3 GetSurfaceColor(float fPosition, int nAnchorIndex, bool bFlag,
                             const SVector3& vecChildStart) const override;
    // A child at a mesh anchor of the card; anchor -1 asks the card's parent.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bShowAll) const override;
    // Children sit on the anchors of the card's mesh: one candidate per anchor of group nGroup (any
    // for 0) whose place along the card lies in [fFirst, fLast].
    bool ProvidesChildPlacements() const override { return true; }
    void GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                    float fFirst, float fLast, int nGroup) override;
    // Wind, lightmap and presets, on the generator's records or the node's own parameters.
    void SetWindApply(bool bApply, PropertyList& aGeneratorProperties) override;
    void UpdateWindParameters() override;
    void ApplyWindSettings(PropertyList& aGeneratorProperties, float fFirst, float fSecond) override;
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    int GetWindWeightPropertyIndex() const override { return R_WIND_SCALAR; }
    int GetWindCurveIndex() const override { return R_WIND_SCALAR; }
    int GetMeshParameterIndex() const override { return R_LEAVES_TYPE; }

    // ---- Levels of detail, drawing and export ----
    int GetSkinCount() const override { return 1; }
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void DrawLodPoints(int nLevel) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    // Discards the levels above 0 and makes nCount - 1 fresh ones; every level starts not empty.
    void SetLodCount(int nCount) override;
    int LodKind() const override { return 2; }
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    // Zeroes the level-0 vertices of a card the collision pass removed; the children follow.
    void ClearMeshVertexAttributes() override;

    // ---- Collision and shade pruning ----
    bool UsesLeafClusters() const override { return true; }
    // Files the level-0 card under its grandparent's start position.
    void AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore) override;
    // Marks the card removed and clears its geometry.
    void RemoveCollisionMember(int nCount, int nIndex, bool bFlag) override;
    // Builds level nLod at LOD fraction fFraction, or collapses it toward vecCollapsePoint; the
    // size factors scale the level about the collapse point.
    void BuildLodGeometry(int nLod, float fFraction, bool bCollapse, const SVector3& vecCollapsePoint,
                          float fCurrentSize, float fNextSize);
    void CollectLodZeroGeometry(std::vector<SCardLodGeometry*>& apLevels) { apLevels.push_back(&m_sLod0); }
    float GetLodWeight() const;
    const SCardLodGeometry* GetLodLevel(int nLod) const;
    int GetLodLevelCount() const { return 1 + int(m_aLods.size()); }

    // ---- Placement and shape ----
    // Positions, sizes, mirrors, turns and welds the card; always true.
    bool PlaceCard(SMatrix3x3& matFrame, float fSeasonValue);
    // The season state in [0, 1]; bDropped when the card has dropped.
    float GetSeasonPhase(bool& bDropped) const;
    // Builds the skin of one level from mesh nMesh at LOD fraction fFraction.
    void BuildCardMesh(std::int32_t nMesh, int nLod, float fFraction, const SMatrix3x3& matFrame);
    // The mesh level to build at LOD value fValue; knUseBuiltInLod for the built-in card.
    int ChooseMeshLod(const SMeshInfo* pMesh, bool bFallbackAllowed, float fValue) const;
    void UpdateBounds();
    // Centre and radius of the card's bounding sphere.
    void GetBoundingSphere(SVector3& vecCentre, float& fRadius) const;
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
    // The material offset the card reports: 0 unset, -1 explicit 0, others as they are.
    std::int32_t GetCurrentAltOffset() const;
    std::int32_t GetAltOffset() const { return m_nAltOffset; }
    void SetAltOffset(std::int32_t nOffset) { m_nAltOffset = nOffset; }

    // ---- State ----
    const SVector3& GetCardPosition() const { return m_vecPosition; }
    float GetCardSize() const { return m_fSize; }
    const SMatrix3x3& GetCardFrame() const { return m_matFrame; }
    std::uint8_t GetCardFlags() const { return m_uiCardFlags; }
    std::int32_t GetMaterial() const { return m_nMaterialId; }
    std::int32_t GetMesh() const { return m_nMeshId; }
    float GetStoredSeasonValue() const { return m_fSeasonValue; }
    const SVector3& GetParentColor() const { return m_vecParentColor; }
    const SCardLodGeometry& GetLod0() const { return m_sLod0; }
    bool HasWeldRecord() const { return m_pWeldRecord != nullptr; }

protected:
    float ParamFloat(int nRecord) const { return m_aParameters[size_t(nRecord)].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_aParameters[size_t(nRecord)].GetInt(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aParameters[size_t(nRecord)].GetBool(m_vecEdits); }
    std::int32_t ParamEnum(int nRecord) const { return m_aParameters[size_t(nRecord)].GetEnum(m_vecEdits, false); }
    float ParamCurve(float fX, int nRecord, float fMissing = 1.0f) const;
    SLeafCurvePair ParamCurvePair(int nRecord) const;
    CTreeModel* CardModel() const;
    // The mesh of an id: the built-in card for knBuiltInCard, null when the library has none.
    virtual const SMeshInfo* ResolveCardMesh(std::int32_t nMesh) const;
    // Anchor nAnchorIndex of the mesh level the built card uses; null (reporting an index beyond
    // the anchors) without one.
    const SMeshAnchor* FindAnchor(int nAnchorIndex) const;
    // The material's width over its height; 1 without a library.
    virtual float MaterialAspectRatio() const;
    SCardLodGeometry* GetLodLevelForWrite(int nLod);
    void InvalidateCard();
    // The card's place along its parent, as the parent's growth frames take it, and the point of
    // the growing parent the card sits at there.
    float GrowthPositionAlong() const;
    bool ParentGrowthPoint(IGrowthSource* pSource, SVector3& vecPoint) const;

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    // Reported as the current offset while none is set; never changed.
    std::int32_t m_nAltOffsetBase = 0;
    std::int32_t m_nAltOffset = 0;
    SCardLodGeometry m_sLod0;
    std::vector<std::unique_ptr<SCardLodGeometry>> m_aLods;
    SMatrix3x3 m_matFrame;
    float m_fSeasonValue = 0.0f;
    SVector3 m_vecPosition;
    SVector3 m_vecParentColor;
    float m_fSize = 1.0f;
    std::int32_t m_nMaterialId = -1;
    std::int32_t m_nMeshId = -1;
    std::unique_ptr<SWeldRecord> m_pWeldRecord;
    std::uint8_t m_uiCardFlags = 0;
    SManipulatorHandleList* m_pHandles = nullptr; // the manipulator's list, not owned
    // While the growth animation runs: the card's centre less the grown parent's point it sits at,
    // taken when the parent was whole, and whether that point was found.
    SVector3 m_vecGrowthOffset;
    bool m_bGrowthOffsetValid = false;
};
