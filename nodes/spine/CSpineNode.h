#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SpineWalkSteps.h"
#include "nodes/TNodeType.h"
#include "nodes/spine/SHandDrawnFit.h"
#include "nodes/spine/SSpineBreak.h"
#include "nodes/spine/SSpineLodRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class IExportGeometrySink;
struct SManipulatorHandleList;
class ZelPropertyContainer;
struct SCameraView;
struct SMeshVertex;
struct SMeshVertexExtra;
struct SSkinMesh;

// The superseded node type "Spine" that older models still hold: a limb grown along a procedural
// or hand-drawn spine with forks, breaks and physics bones. It loads, computes, saves and reports
// itself as no longer supported at every structure pass, so that users upgrade it to a branch.
class CSpineNode : public TNodeType<CSpineNode, NODE_TYPE_SPINE>
{
public:
    // Template records in record order; node code and the random streams depend on it.
    enum ERecord
    {
        R_SEGMENTS_ACCURACY,
        R_SEGMENTS_LENGTH,
        R_SPINE_LENGTH,
        R_SPINE_START_ANGLE,
        R_SPINE_DISTURBANCE,
        R_SPINE_DISTURBANCE_SEED,
        R_SPINE_BREAK_CHANCE,
        R_SPINE_BROKEN,
        R_SPINE_BREAK_SPOT,
        R_SPINE_BREAK_SEED,
        R_SPINE_ALIGNMENT,
        R_SPINE_ROLL,
        R_GEOMETRY_TYPES_BRANCH,
        R_SEGMENTS_RADIAL,
        R_BRANCH_RADIUS,
        R_BRANCH_LIGHT_SEAM_REDUCTION,
        R_MATERIALS_BRANCH,
        R_TEXCOORDS_LAYER,
        R_TEXCOORDS_BASE_STYLE,
        R_TEXCOORDS_BASE_U_TILE,
        R_TEXCOORDS_BASE_V_TILE,
        R_TEXCOORDS_BASE_U_OFFSET,
        R_TEXCOORDS_BASE_V_OFFSET,
        R_TEXCOORDS_BASE_TWIST,
        R_TEXCOORDS_BASE_FLIP_TWIST,
        R_TEXCOORDS_DETAIL_STYLE,
        R_TEXCOORDS_DETAIL_U_TILE,
        R_TEXCOORDS_DETAIL_V_TILE,
        R_TEXCOORDS_DETAIL_U_OFFSET,
        R_TEXCOORDS_DETAIL_V_OFFSET,
        R_TEXCOORDS_DETAIL_TWIST,
        R_TEXCOORDS_DETAIL_FLIP_TWIST,
        R_TEXCOORDS_DETAIL_CLAMP_STYLE,
        R_TEXCOORDS_DETAIL_CLAMP_LEFT,
        R_TEXCOORDS_DETAIL_CLAMP_RIGHT,
        R_TEXCOORDS_DETAIL_CLAMP_BOTTOM,
        R_TEXCOORDS_DETAIL_CLAMP_TOP,
        R_DISPLACEMENT_BRANCH_SOURCE,
        R_DISPLACEMENT_BRANCH_MAPPING,
        R_DISPLACEMENT_BRANCH_AMOUNT,
        R_DISPLACEMENT_BRANCH_U_TILE,
        R_DISPLACEMENT_BRANCH_V_TILE,
        R_DISPLACEMENT_BRANCH_U_OFFSET,
        R_DISPLACEMENT_BRANCH_V_OFFSET,
        R_BRANCH_FLARES_SEED,
        R_BRANCH_FLARES_NUMBER,
        R_BRANCH_FLARES_BALANCE,
        R_BRANCH_FLARES_LENGTH,
        R_BRANCH_FLARES_WIDTH,
        R_BRANCH_FLARES_HEIGHT,
        R_MATERIALS_CAP,
        R_BRANCH_CAP_ANGLE,
        R_BRANCH_CAP_SCALE,
        R_BRANCH_CAP_BORDER,
        R_BRANCH_CAP_OFFSET,
        R_SEGMENTS_CAP,
        R_DISPLACEMENT_CAP_SOURCE,
        R_DISPLACEMENT_CAP_AMOUNT,
        R_DISPLACEMENT_CAP_U_OFFSET,
        R_DISPLACEMENT_CAP_V_OFFSET,
        R_DISPLACEMENT_CAP_UV_TILE,
        R_DISPLACEMENT_CAP_ANGLE,
        R_BRANCH_CAP_SLOPE,
        R_WELDING_ENABLED,
        R_WELDING_NORMAL_BLENDING,
        R_WELDING_TEXTURE_PULL,
        R_WELDING_BLEND_TEXTURE,
        R_SEGMENTS_WELD,
        R_WELDING_UPPER_SPREAD,
        R_WELDING_LOWER_SPREAD,
        R_WELDING_DISTANCE,
        R_GEOMETRY_TYPES_FROND,
        R_SEGMENTS_FROND_SHAPE,
        R_FROND_CONTOUR_STYLE,
        R_FROND_CONTOUR,
        R_FROND_WIDTH,
        R_FROND_HEIGHT,
        R_FROND_FLIP,
        R_FROND_LOCK_ASPECT_RATIO,
        R_MATERIALS_FROND,
        R_FROND_START,
        R_FROND_END,
        R_FROND_COUNT,
        R_FROND_SPACING,
        R_FROND_MAPPING,
        R_FROND_NORMALS_ALIGNMENT,
        R_FROND_NORMALS_SPREAD,
        R_BIFURCATION_ADJUST_FROND_START,
        R_FROND_ROLL,
        R_DISPLACEMENT_FROND_SOURCE,
        R_DISPLACEMENT_FROND_AMOUNT,
        R_DISPLACEMENT_FROND_U_TILE,
        R_DISPLACEMENT_FROND_V_TILE,
        R_DISPLACEMENT_FROND_U_OFFSET,
        R_DISPLACEMENT_FROND_V_OFFSET,
        R_SEGMENTS_STYLE,
        R_PHYSICS_BONES,
        R_LOD_LENGTH_SEGMENTS,
        R_LOD_RADIAL_SEGMENTS,
        R_LOD_CAP_RINGS,
        R_LOD_FROND_SHAPE_SEGMENTS,
        R_LOD_FROND_COUNT,
        R_LOD_BRANCH_VOLUME_THRESHOLD,
        R_LOD_CAP_THRESHOLD,
        R_LOD_FROND_AREA_THRESHOLD,
        R_LOD_BONES,
        R_BIFURCATION_SEED,
        R_BIFURCATION_CHANCE,
        R_BIFURCATION_BIFURCATED,
        R_BIFURCATION_SPOT,
        R_BIFURCATION_ANGLE,
        R_BIFURCATION_DISTANCE,
        R_BIFURCATION_WEB_ANGLE,
        R_BIFURCATION_WEB_THICKNESS,
        R_BIFURCATION_RADIUS_SCALE,
        R_BIFURCATION_WEB_SPREAD,
        R_BIFURCATION_LEFT_ANGLE,
        R_BIFURCATION_LEFT_RADIUS_SCALE,
        R_BIFURCATION_RIGHT_ANGLE,
        R_BIFURCATION_RIGHT_RADIUS_SCALE,
        R_BIFURCATION_LEFT_BREAK_SPOT,
        R_BIFURCATION_RIGHT_BREAK_SPOT,
        R_BIFURCATION_BREAK_CAP_VARIANCE,
        R_BIFURCATION_BREAK_STYLE,
        R_WIND_APPLY,
        R_WIND_WEIGHT,
        R_WIND_OFFSET,
        R_WIND_ROTATION,
        R_SEGMENTS_MULTIPLIER,
        R_SPINE_JINK_FREQUENCY,
        R_SPINE_JINK_AMOUNT,
        R_WIND_FRONDS_RIPPLE_U,
        R_WIND_FRONDS_RIPPLE_V,
        R_WIND_FRONDS_RIPPLE_SCALE,
        R_LOD_KEEP_OVERRIDE,
        R_LOD_SEGMENT_MULTIPLIER,
        R_PHYSICS_BONE_STYLE,
        R_PHYSICS_BREAKABLE_CHANCE,
        R_PHYSICS_CAP_OVERRIDE,
        R_PHYSICS_USE_FROND_GEOMETRY,
        R_PHYSICS_DENSITY,
        R_PHYSICS_RADIUS_SCALAR,
        R_PHYSICS_LENGTH_SCALAR,
        R_BIFURCATION_ADJUST_FREQUENCY,
        R_DISPLACEMENT_BRANCH_OFFSET,
        R_DISPLACEMENT_FROND_OFFSET,
        R_SEGMENTS_OPTIMIZATION,
        R_SEGMENTS_FROND_OPTIMIZATION,
        R_BRANCH_CLAMP_RADIUS,
        R_LOD_OPTIMIZATION,
        R_TEXCOORDS_BASE_U_CORRECTION,
        R_GEOMETRY_TYPES_CAP,
        R_DISPLACEMENT_BRANCH_JAGGEDNESS,
        R_DISPLACEMENT_BRANCH_JAGGEDNESS_TILE,
        R_FROND_MESH_NORMAL_BIAS,
        R_FROND_MESH_OFFSET_DIRECTION,
        R_FROND_MESH_Z_SCALE,
        R_HAND_DRAWN_NEW_CURVE_FIT,
        R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE,
        R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR,
        R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE,
        R_LOD_FROND_SIZE_SCALAR,
        R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS,
        R_WIND_GROUP,
        R_LOD_FROND_MESH_INDEX,
        R_WIND_EDIT_GLOBAL_WIND,
        R_SPINE_PERTURBANCE,
        R_HAND_DRAWN_TOGGLE_HAND_DRAWN,
        R_FROND_NORMALS_INVERT,
        R_FROND_NORMALS_TWO_SIDED,
        R_BRANCH_ROLL,
        R_WIND_FROND_STYLE_RIPPLE,
        R_TEXCOORDS_BASE_U_LOCK,
        R_TEXCOORDS_DETAIL_U_LOCK,
        R_SPINE_LENGTH_STYLE,
        R_SPINE_LENGTH_PERCENT,
        R_SPINE_LIMIT_LENGTH,
        R_BRANCH_RADIUS_STYLE,
        R_WELDING_INTERSECTION_OFFSET,
        R_MATERIALS_SYNC_INDEX,
        R_WELDING_INTERSECTION_STYLE,
        R_GROWTH_SPEED_SCALE,
        R_GROWTH_RADIUS,
        R_GROWTH_START_ANGLE,
        R_GROWTH_SMOOTHING,
        R_WELDING_RATIO,
        R_GROWTH_START_PERCENT,
        R_GROWTH_SYNC_WITH,
        R_GROWTH_OFFSET,
        R_GROWTH_START_SIZE,
        R_FROND_NORMALS_LIGHT_SEAM_REDUCTION,
        R_WELDING_STYLE,
        R_GROWTH_ANIMATE_DISPLACEMENT,
        R_GROWTH_PULL_TEXTURE,
        R_LIGHTMAP_WEIGHT,
        R_SPINE_UNIFY_ORIENTATION,
        RECORD_COUNT
    };

    // Arms in the order every pass visits them.
    enum EArm
    {
        ARM_MAIN,
        ARM_LEFT,
        ARM_RIGHT,
        ARM_COUNT
    };

    // Catalogue entry "Failed weld".
    static constexpr int knFailedWeldMessage = 98;

    // Bits of m_ucSpineFlags.
    static constexpr std::uint8_t kuSkinDirty = 0x01;
    static constexpr std::uint8_t kuFrondsDirty = 0x02;
    static constexpr std::uint8_t kuWeldActive = 0x04;
    static constexpr std::uint8_t kuForked = 0x08;
    static constexpr std::uint8_t kuForkDrawn = 0x10;
    static constexpr std::uint8_t kuGrown = 0x20;
    static constexpr std::uint8_t kuOrientationFlipped = 0x40;

    // More spine points than this per arm are never grown: "Segments:Accuracy" may ask for 100000,
    // which over three arms of a few thousand nodes would exhaust memory.
    static constexpr int knMaxSpinePoints = 10000;
    // Radial rings and frond guides are held to this many vertices, as the template's ranges allow.
    static constexpr int knMaxRingVertices = 10000;
    // All skin and frond vertices of one node together: radial x length x fronds could otherwise
    // ask for billions.
    static constexpr std::uint32_t kuMaxNodeVertices = 2000000;
    // Bit of SSpinePoint::m_ucFlags: the sample's frond ring was skipped.
    static constexpr std::uint8_t kuFrondRingSkipped = 0x01;

    // The generator-wide measures that level-of-detail tests compare against.
    struct SSpineLodBasis
    {
        float m_fVolume = 0.0f;
        float m_fRadius = 0.0f;
        float m_fFrondArea = 0.0f;
        float m_fLength = 0.0f;
    };

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    CSpineNode();
    ~CSpineNode() override;

    // ---- Identity, template and extra values ----
    int GetSeedInsertIndex() const override;
    // Extra value 0 the geometry column of the frond rows, 1 and 2 the fork variances.
    void SetCustomValue(int nId, std::int32_t nValue) override;
    void SetCustomFloat(int nId, float fValue) override;
    std::int32_t GetCustomValue(int nId) const override;
    float GetCustomFloat(int nId) const override;
    // Material rows of the enabled geometry types and, with bTextureCoordinates, the texture settings.
    void CopyAssetSettings(ZelPropertyContainer* pFrom, ZelPropertyContainer* pTo, bool bFlag) const override;
    static void CopyGeometrySettings(ZelPropertyContainer* pSource, ZelPropertyContainer* pDestination,
                                     int nCopyTextureCoordinates);

    // ---- Property reactions and actions ----
    void Update() override;
    // Gen, Spine, Branch, Frond, Cap, Material, Animation, LOD and Physics; the Branch and Frond
    // groups take their segment settings while that geometry type is on.
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    // The generator's "Wind:Edit global wind" and "Hand Drawn:Toggle hand drawn" buttons.
    bool IsGeneratorActionProperty(const ZelProperty* pProperty) const override;
    void OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator) override;
    bool ClearHandDrawn() override;
    // The drawn chain's "cp.%d" objects where the fit put its control points.
    void CreateControlPoints() override;
    void ReleaseControlPoints() override;
    // The skin's first vertex with its u and the first frame's side axis, which a conversion to
    // hand-drawn keeps so that the drawn spine does not roll.
    void GetSpineStartHint(SVector3& vecPosition, float& fValue, SVector3& vecDirection) const override;
    // Switching on clears the edits a drawn path replaces (roll, placement, and unless the forces
    // are kept, perturbance and forces); switching off drops the fitted path.
    void SetHandDrawn(bool bOn, const SVector3& vecStart, const SMatrix3x3& matBasis, float fCurveFit,
                      bool bKeepForces) override;
    // Lets a freshly drawn node set its generator's "Spine:Length".
    void ApplyDrawnLength();

    // ---- Passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    void BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag) override;
    void PrepareGeneratorCompute(CGenerator* pGenerator, PropertyList& aGeneratorProperties) override;
    // The basis the generator's template node prepared for this compute; null, with an internal
    // error, when none was prepared.
    const SSpineLodBasis* GetLodBasis() const;
    // Frees the skins and caps, or the fronds, of every arm of every record.
    void ClearSkins();
    void ClearFronds();

    // The nearest hit of the ray on any arm's skin of the first record.
    bool IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                          SMeshVertex& vertex, SMeshVertexExtra& extra, std::uint32_t uiKey, float fMaxDistance,
                          const void* pHint, std::int32_t& nTriangle) override;
    // As IntersectSkinRay; nArm receives the arm that was hit.
    bool IntersectSpineSkin(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                            float fMaxDistance, SMeshVertex& vertex, SMeshVertexExtra& extra, std::int32_t& nTriangle,
                            int& nArm) const;

    // ---- Render batches, export and overlays ----
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    // Skin, cap and frond mesh of every arm of record nLevel; unless bForce, nothing for a hidden node.
    void CollectExportMeshes(int nLevel, std::vector<SSkinMesh*>& apMeshes, bool bForce) const;
    int GetLodBoneCount(int nLevel) const;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void DrawLodPoints(int nLevel) override;
    // Six handles (start angle twice, roll, length, position, rotation) and one per force.
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    int GetManipulatorKind() const override { return 2; }
    void FillManipulators(SManipulatorHandleList& handles);
    // The node's settings for fitting drawn strokes.
    float GetNewCurveFit() const override;
    int GetNewControlPointStyle() const override;
    float GetResampleCurveFitScalar() const override;
    int GetResampleControlPointStyle() const override;

    // ---- Queries of children and the model ----
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    float GetLength() const override { return m_fLength; }
    float GetRadius() const override { return m_fBaseRadius; }
    // 0.85 x the skin radius at fPosition; fInner gets the inner radius there.
    float GetRadiusAt(float fPosition, std::uint32_t uiSeed, float& fInner) const override;
    void GetSegmentDefaults(int& nCount, float& fPosition) const override;
    std::uint32_t GetBoneIdAt(float fPosition) override;
    std::uint32_t GetChildBoneId(float fPosition, std::uint32_t uiSeedId) override;
    std::int32_t GetInheritedMaterial(int nPropertyIndex, std::int32_t& nUvArea) const override;
    void ExpandBounds(SBox& box) const override;
    void SetWindApply(bool bApply, PropertyList& aGeneratorProperties) override;
    // The wind wizard gives spines wind levels, and lists a spine generator of leaf-style fronds
    // among its leaves.
    bool HasWindLevels() const override { return true; }
    bool IsWindWizardLeaf(const PropertyList& aGeneratorProperties) const override;
    // The wizard's leaf kinds: groups 0 and 1 set "Wind:Group" (1, or bForce, also gives the
    // weight's profile "Max"); a still kind (above 2) takes the weight away.
    void ApplyWindSettings(PropertyList& aGeneratorProperties, float fGroup, float fForce) override;
    // "Wind:Weight", "Wind:Rotation" and "Wind:Fronds:Ripple scale" back to their automatic values.
    void SetAutomaticWindWeights(PropertyList& aGeneratorProperties) override;
    // Drops the node's own edits of those three records.
    void UpdateWindParameters() override;
    // Fronds drawn as leaves collide as leaves do.
    bool IsLeafStyleFrond() const override { return HasLeafStyleFronds(); }
    // Base radius times sampled length: what children sized as a percent of the spine measure.
    float GetSizeMeasure() const override { return m_fBaseRadius * m_fSampledLength; }
    bool LoadNodeIcon(const PropertyList* pGeneratorProperties) override;
    int GetWindWeightPropertyIndex() const override { return R_WIND_WEIGHT; }
    int GetWindLevel() const override { return m_nWindLevel; }
    // The wind values of the samples around fPosition on the arm the child's seed picks; nCount
    // receives the node's wind level.
    void GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int nAnchorIndex,
                               std::uint32_t uiSeedId, int& nCount, bool bFlag) const override;
    // The main arm's base and, for a fork, the middle of the three arms' ends at the fork.
    void CollectSpineStartPoints(std::vector<SVector3>& aPoints) override;
    void GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths) override;
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    bool GetSurfaceCoordinates(const SVector3& vecPoint, float& fPosition, float& fAngle, int& nKind,
                               const SVector3& vecAxis1, const SVector3& vecAxis2,
                               const SVector3& vecDirection) const override;
    bool CanBeHandDrawn() const override { return true; }
    // The main arm's grown points, from which a drawn path is fitted.
    void GetSpinePolyline(std::vector<SVector3>& aPoints) const override;

    // ---- Forms of the records that follow the style records ----
    void AdaptGeneratorProperties(PropertyList& aGeneratorProperties) override;
    // The node's own edit properties of those records take the forms of its own style values.
    void AdaptNodeProperties();
    void OnGeneratorLoaded(CGenerator* pGenerator) override;
    // A count record as a float, read in the form the generator loaded it (whole or real).
    float GetCountSetting(int nRecord) const;

    // ---- File data ----
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;

    // ---- The spine's own queries ----
    // The largest length nodes of the generator reach, for relative lengths further down.
    static float GetMaxLength(const CGenerator* pGenerator);
    // (V, degrees) between consecutive main-arm segments; empty for a forked or short spine.
    void GetBendAngles(std::vector<std::pair<float, float>>& aPairs) const;
    // V of the closest point; nArm receives 0 main, 1 left, 2 right.
    float FindNearestPosition(const SVector3& vecPoint, int& nArm) const;
    // Ry(roll x 180) . Rx(start angle x 180).
    SMatrix3x3 GetHandDrawnRotation() const;
    void CollectLodBones(int nLevel, std::vector<SBoneRecord>& aBones) const;
    bool HasLeafStyleFronds() const;

    // ---- State ----
    const std::vector<SSpinePoint>* GetArmPath(int nArm) const;
    const std::vector<SSpineLodRecord>& GetLodRecords() const { return m_vecLodRecords; }
    const SSpineBreak& GetBreak(int nArm) const { return m_asBreaks[std::size_t(nArm)]; }
    float GetStopFraction(int nArm) const { return m_afStopFraction[std::size_t(nArm)]; }
    float GetTotalLength() const override { return m_fTotalLength; }
    float GetBaseRadius() const { return m_fBaseRadius; }
    float GetInnerRadius() const { return m_fInnerRadius; }
    int GetForkIndex() const { return m_nForkIndex; }
    float GetForkSpot() const { return m_fForkSpot; }
    float GetForkRadius() const { return m_fForkRadius; }
    const std::array<float, 3>& GetForkCosines() const { return m_afForkCosines; }
    float GetWeldDistance() const { return m_fWeldDistance; }
    std::uint8_t GetSpineFlags() const { return m_ucSpineFlags; }
    bool IsForked() const { return (m_ucSpineFlags & kuForked) != 0; }
    const SHandDrawnFit* GetHandDrawnFit() const { return m_pHandDrawnFit.get(); }
    // Takes the chain's objects off the model's list and drops the fit.
    void ForgetHandDrawnFit();
    std::int32_t GetFrondMaterialOverride() const { return m_nFrondMaterialOverride; }

    // ---- Settings as the node holds them ----
    float GetFloatSetting(int nRecord) const;
    std::int32_t GetIntSetting(int nRecord) const;
    bool GetBoolSetting(int nRecord) const;
    // The raw edit word of a record: the per-node override of "Bifurcation:Bifurcated" and "Spine:Broken".
    std::int32_t GetOverrideSetting(int nRecord) const;
    // A seed record's value for the node, in unsigned arithmetic so that no sum overflows.
    std::uint32_t GetSeedSetting(int nRecord) const;
    // The generator's curve of a record plus the node's edit curve at fX; the template's preset
    // curve without a generator.
    float EvaluateSpineCurve(float fX, int nRecord) const;

private:
    // What one walk along a spine draws and reads at every step, the same for grown and drawn spines.
    struct SSpineWalk
    {
        float m_fDisturbance = 0.0f;   // degrees
        float m_fJinkAmount = 0.0f;    // degrees
        float m_fJinkChance = 0.0f;
        std::uint32_t m_uiDisturbanceCursor = 0;
        std::uint32_t m_uiJinkCursor = 0;
        SMatrix3x3 m_matInitial;
        SVector3 m_vecInitialDirection;
        SVector3 m_vecStartDirection;
        float m_fEndRadius = 0.0f;
    };

    // Walk steps shared by both growth paths.
    void BeginSpineWalk(SSpineWalk& walk, const SMatrix3x3& matInitial) const;
    float DrawJinkAngle(SSpineWalk& walk, float t) const;
    void DisturbFrame(SSpineWalk& walk, float fJink, float t, SMatrix3x3& matFrame) const;
    // D plus the force vectors of the active forces at t with frame matFrame.
    SVector3 SumSpineForces(const SSpineWalk& walk, const SVector3& D, const SMatrix3x3& matFrame,
                            const SVector3& vecPosition, float t) const;
    // Turns the frame so that its growth direction D follows the summed direction.
    static void TurnToForces(const SVector3& D, SVector3 vecSum, SMatrix3x3& matFrame);
    SSpineCollideOutcome TestCollideActions(const SSpineWalk& walk, const SVector3& vecPosition,
                                            const SVector3& vecDirection, float fStep, float fRadius) const;

    // Growth.
    void GrowSpine();
    float ComputeBaseLength() const;
    float ComputeBaseRadius();
    void ComputeWeldDistance();
    void ComputeBreaks(const std::array<int, 3>& anStopIndex, float fDrawA, float fDrawB);
    void ClearSpine();
    // Point count of an arm from "Segments:Accuracy": at least 2, at most knMaxSpinePoints.
    int GetArmPointCount();
    std::vector<SSpinePoint>& ArmPath(int nArm);
    // Parent radius and inner radius at the attachment; -1 when the parent reports none.
    float GetParentRadius() const;
    float GetParentInnerRadius() const { return m_fAttachRadius; }

    // Sets the generator's forms; the records whose form changed.
    static std::vector<int> AdaptSpineForms(PropertyList& aGeneratorProperties);

    // Hand-drawn path.
    void FitHandDrawnSpine();
    void GrowHandDrawnSpine(const std::vector<SMatrix3x3>& aRelativeFrames);
    void ComputeHandDrawnRoll();

    // One texture layer's settings as the skin and the caps read them.
    struct SSpineTexLayer
    {
        float m_fUTile = 1.0f;
        bool m_bUAbsolute = false;
        float m_fUOffset = 0.0f;
        float m_fVTile = 1.0f;
        bool m_bVAbsolute = false;
        float m_fVOffset = 0.0f; // negated
        float m_fTwist = 0.0f;
    };
    SSpineTexLayer GetTexLayer(bool bDetail) const;

    // Skin: rings, flares, optimisation, texture coordinates, normals and index lists.
    void BuildSpineSkin(SSpineLodRecord& record, float fLod);
    void BuildSpineRings(SSpineLodRecord& record, float fLod, int nArm);
    void BuildSpineFlares(SSpineLodRecord& record, int nArm);
    void OptimizeSpineRings(SSpineLodRecord& record, float fLod);
    void ComputeSpineSkinTexCoords(SSpineLodRecord& record, float fLod, int nArm);
    void ComputeSpineSkinNormals(SSpineLodRecord& record, int nArm);
    void BuildSpineSkinTriangles(SSpineLodRecord& record, int nArm);
    void BuildSpineSkinQuads(SSpineLodRecord& record, int nArm);
    void SampleSkinRing(const SSpineLodRecord& record, float f, int nRing, SMeshVertex& vertex,
                        SMeshVertexExtra& extra) const;
    // Forks.
    void BuildForkWebLine(SSpineLodRecord& record);
    void BlendForkRing(SSpineLodRecord& record);
    void ShapeLeftForkWeb(SSpineLodRecord& record);
    void ShapeRightForkWeb(SSpineLodRecord& record);
    void ShapeForkWeb(SSpineLodRecord& record, int nArm);
    void StitchForkSkins(SSpineLodRecord& record);
    // Welding onto the parent's skin.
    void WeldSpineSkinClassic(SSpineLodRecord& record, float fLod);
    void WeldSpineSkinGrowthFriendly(SSpineLodRecord& record, float fLod);
    bool WeldSpineSkin(SSpineLodRecord& record, bool bGrowthFriendly);
    // End caps.
    void PrepareSpineSkinCap(SSpineLodRecord& record, float fLod, int nArm);
    void BuildSpineSkinCap(SSpineLodRecord& record, float fLod, int nArm);
    // Fronds.
    void BuildSpineFronds(SSpineLodRecord& record, float fLod, int nArm);
    void BuildBladeFrond(SSpineLodRecord& record, float fLod, int nArm);
    void ComputeFrondNormals(SSpineLodRecord& record, int nArm);
    void BuildFrondIndices(SSpineLodRecord& record, int nArm);
    void CopyFrondsAroundSpine(SSpineLodRecord& record, float fLod, int nArm);
    // The frond material's mesh bent onto the arm's blade, which it then replaces.
    void BuildMeshFrond(std::int32_t nMaterial, SSpineLodRecord& record, float fLod, int nArm);
    // Per sample: running distances across its blade ring and the ring's width.
    void MeasureFrondGuides(const SSpineArmGeometry& arm, std::vector<float>& afTotals,
                            std::vector<std::vector<float>>& aafDistances) const;
    // Wind values of every sample.
    void FillWindAttributesFlat(SSpineLodRecord& record);
    void FillWindAttributesLayered(SSpineLodRecord& record);
    // Weld rings and frond range of the sample list.
    void InsertWeldRings(SSpineLodRecord& record, std::vector<float>& afEntries, int& e);
    void SetFrondRange(SSpineArmGeometry& arm, int a, int b, int c, float d, float e) const;
    // Vertices still free under kuMaxNodeVertices; warns once when a build asks for more.
    bool ReserveNodeVertices(std::uint32_t uiCount);
    void AssignExportBoneIds(SSpineLodRecord& record, int nArm, std::uint32_t uiParentBone);

    // Samples of the first geometry record, read by children, bones and queries.
    void BuildSpineSamples(SSpineLodRecord& record);
    void BuildArmSamples(SSpineLodRecord& record, int nArm, std::vector<float>& afEntries);
    // The arm a child at fPosition with seed id uiSeed lies on.
    int ChooseArm(const SSpineLodRecord& record, float fPosition, std::uint32_t uiSeed) const;
    bool LocateOnSpineSamples(const std::vector<SSpinePoint>& aSamples, float fPosition, int& nAfter, int& nBefore,
                              float& fFraction) const;
    void ClearLodRecords();

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    // Extra values: frond geometry column, fork angle variance, fork radius variance.
    std::array<std::int32_t, 3> m_anExtraValues{};

    // Geometry
    std::vector<SSpineLodRecord> m_vecLodRecords;
    std::array<std::unique_ptr<std::vector<SSpinePoint>>, 3> m_apArmPaths;

    // Growth results
    std::array<float, 3> m_afStopFraction{-1.0f, -1.0f, -1.0f};
    float m_fTotalLength = 0.0f;
    float m_fLength = 0.0f;
    float m_fSampledLength = 0.0f;
    float m_fBaseRadius = 0.0f;
    int m_nForkIndex = -1;
    float m_fForkSpot = 0.0f;
    float m_fForkRadius = 0.0f;
    std::int32_t m_nForkRingVertexCount = 0;
    std::array<float, 3> m_afForkCosines{};
    std::array<float, 2> m_afForkRadiusOffset{};
    float m_fWeldDistance = 0.0f;
    SVector3 m_vUp;

    // Hand drawn
    std::unique_ptr<SHandDrawnFit> m_pHandDrawnFit;

    // Breaks
    std::array<SSpineBreak, 3> m_asBreaks;

    std::int32_t m_nArmFrondCount = 0;
    // Filled by the parent's frame query when welding is on.
    std::unique_ptr<std::array<std::uint8_t, 12>> m_pWeldAnchor;

    // Materials
    std::int32_t m_nBranchMaterial = 0;
    std::int32_t m_nCapMaterial = 0;
    std::int32_t m_nFrondMaterial = 0;
    std::int32_t m_nUsedFrondMesh = 0;

    float m_fCapScale = 1.0f;
    float m_fInnerRadius = 0.0f;
    std::int32_t m_nWindLevel = 0;
    // 0 keeps the generator's frond material row; stored as "MeshOffset".
    std::int32_t m_nFrondMaterialOverride = 0;
    std::uint8_t m_ucSpineFlags = 0;
    // The point cap is reported once per node, not at every compute.
    bool m_bPointCapReported = false;
    // Of the generator's template node: prepared before every compute of the generator.
    SSpineLodBasis m_sLodBasis;
    bool m_bLodBasisPrepared = false;
    // Packed wind values of the flat layout.
    std::array<float, 4> m_afWindBlock{};
    // Vertices used by the geometry pass so far, against kuMaxNodeVertices.
    std::uint32_t m_uiPassVertices = 0;
    bool m_bVertexCapReported = false;
    // Not owned: the node manipulator's list the handles were made in.
    SManipulatorHandleList* m_pHandleList = nullptr;
};
