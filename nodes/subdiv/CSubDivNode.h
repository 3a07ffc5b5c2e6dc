#pragma once

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SBoneRecord.h"
#include "nodes/SCageFace.h"
#include "nodes/SCageVertex.h"
#include "nodes/SFlare.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"
#include "nodes/subdiv/SHandDrawnCurve.h"
#include "nodes/subdiv/SQuadFace.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// The legacy limb type "SubDiv": it grows a spine on a cage node or on another subdivision limb,
// builds rings of control vertices with flares, a band into its parent's hole and a capped tip, and
// hands the quads to its cage, which smooths them and writes the surface back into its two skins.
// Every structure pass reports that the type is no longer supported; it still computes.
class CSubDivNode : public TNodeType<CSubDivNode, NODE_TYPE_SUBDIV>
{
public:
    enum ERecord
    {
        R_SEGMENTS_ACCURACY, // "Segments:Accuracy"
        R_SEGMENTS_LENGTH_STYLE, // "Segments:Length Style"
        R_SEGMENTS_RELATIVE_LENGTH, // "Segments:Relative length"
        R_SEGMENTS_ABSOLUTE_LENGTH, // "Segments:Absolute length"
        R_SEGMENTS_RADIAL, // "Segments:Radial"
        R_SEGMENTS_CAP_RINGS, // "Segments:Cap rings"
        R_SPINE_LENGTH_STYLE, // "Spine:Length style"
        R_SPINE_LENGTH, // "Spine:Length"
        R_SPINE_LENGTH_PERCENT, // "Spine:Length %"
        R_SPINE_START_ANGLE, // "Spine:Start angle"
        R_SPINE_ROLL, // "Spine:Roll"
        R_PERTURBANCE_ENABLED, // "Spine:Perturbance:Enabled"
        R_PERTURBANCE_DISTURBANCE, // "Spine:Perturbance:Disturbance"
        R_PERTURBANCE_SEED, // "Spine:Perturbance:Seed"
        R_PERTURBANCE_JINK_FREQUENCY, // "Spine:Perturbance:Jink frequency"
        R_PERTURBANCE_JINK_AMOUNT, // "Spine:Perturbance:Jink amount"
        R_PERTURBANCE_RETURN, // "Spine:Perturbance:Return"
        R_BRANCH_RADIUS_STYLE, // "Branch:Radius style"
        R_BRANCH_ABSOLUTE_RADIUS, // "Branch:Absolute radius"
        R_BRANCH_RELATIVE_RADIUS, // "Branch:Relative radius"
        R_BRANCH_INTERSECTION_SMOOTH, // "Branch:Intersection:Smooth"
        R_BRANCH_INTERSECTION_UPPER_SPREAD, // "Branch:Intersection:Upper spread"
        R_BRANCH_INTERSECTION_LOWER_SPREAD, // "Branch:Intersection:Lower spread"
        R_BRANCH_INTERSECTION_RELAX_SCALE, // "Branch:Intersection:Relax scale"
        R_BRANCH_INTERSECTION_TEXTURE_PULL, // "Branch:Intersection:Texture pull"
        R_BRANCH_INTERSECTION_TEXTURE_DENSITY, // "Branch:Intersection:Texture density"
        R_BRANCH_FLARES_STYLE, // "Branch:Flares:Style"
        R_BRANCH_FLARES_SEED, // "Branch:Flares:Seed"
        R_BRANCH_FLARES_NUMBER, // "Branch:Flares:Number"
        R_BRANCH_FLARES_BALANCE, // "Branch:Flares:Balance"
        R_BRANCH_FLARES_LENGTH, // "Branch:Flares:Length"
        R_BRANCH_FLARES_WIDTH, // "Branch:Flares:Width"
        R_BRANCH_FLARES_HEIGHT, // "Branch:Flares:Height"
        R_BRANCH_FLARES_PINCH, // "Branch:Flares:Pinch"
        R_BRANCH_FLARES_TWIST, // "Branch:Flares:Twist"
        R_BRANCH_FLARES_CONTRIBUTION, // "Branch:Flares:Contribution"
        R_CAP_BORDER, // "Cap:Border"
        R_CAP_OFFSET, // "Cap:Offset"
        R_CAP_LIP, // "Cap:Lip"
        R_CAP_LIP_SHARPNESS, // "Cap:Lip sharpness"
        R_CAP_ANGLE, // "Cap:Angle"
        R_CAP_SLOPE, // "Cap:Slope"
        R_TEX_BASE_STYLE, // "Texture Coordinates:Base:Style"
        R_TEX_BASE_U_TILE, // "Texture Coordinates:Base:U tile"
        R_TEX_BASE_V_TILE, // "Texture Coordinates:Base:V tile"
        R_TEX_BASE_U_OFFSET, // "Texture Coordinates:Base:U offset"
        R_TEX_BASE_V_OFFSET, // "Texture Coordinates:Base:V offset"
        R_TEX_BASE_TWIST, // "Texture Coordinates:Base:Twist"
        R_TEX_BASE_FLIP_TWIST, // "Texture Coordinates:Base:Flip twist"
        R_TEX_DETAIL_STYLE, // "Texture Coordinates:Detail:Style"
        R_TEX_DETAIL_U_TILE, // "Texture Coordinates:Detail:U tile"
        R_TEX_DETAIL_V_TILE, // "Texture Coordinates:Detail:V tile"
        R_TEX_DETAIL_U_OFFSET, // "Texture Coordinates:Detail:U offset"
        R_TEX_DETAIL_V_OFFSET, // "Texture Coordinates:Detail:V offset"
        R_TEX_DETAIL_TWIST, // "Texture Coordinates:Detail:Twist"
        R_TEX_DETAIL_FLIP_TWIST, // "Texture Coordinates:Detail:Flip twist"
        R_TEX_DETAIL_CLAMP_STYLE, // "Texture Coordinates:Detail:Clamp:Style"
        R_TEX_DETAIL_CLAMP_LEFT, // "Texture Coordinates:Detail:Clamp:Left"
        R_TEX_DETAIL_CLAMP_RIGHT, // "Texture Coordinates:Detail:Clamp:Right"
        R_TEX_DETAIL_CLAMP_BOTTOM, // "Texture Coordinates:Detail:Clamp:Bottom"
        R_TEX_DETAIL_CLAMP_TOP, // "Texture Coordinates:Detail:Clamp:Top"
        R_TEX_DETAIL_START, // "Texture Coordinates:Detail:Start"
        R_TEX_CAP_COVERAGE, // "Texture Coordinates:Cap:Coverage"
        R_TEX_CAP_ANGLE, // "Texture Coordinates:Cap:Angle"
        R_MATERIALS_BRANCH, // "Materials:Branch"
        R_MATERIALS_CAP, // "Materials:Cap"
        R_DISPLACEMENT_BRANCH_SOURCE, // "Displacement:Branch:Source"
        R_DISPLACEMENT_BRANCH_MAPPING, // "Displacement:Branch:Mapping"
        R_DISPLACEMENT_BRANCH_AMOUNT, // "Displacement:Branch:Amount"
        R_DISPLACEMENT_BRANCH_DIRECTION_OFFSET, // "Displacement:Branch:Direction offset"
        R_DISPLACEMENT_BRANCH_U_TILE, // "Displacement:Branch:U tile"
        R_DISPLACEMENT_BRANCH_V_TILE, // "Displacement:Branch:V tile"
        R_DISPLACEMENT_BRANCH_U_OFFSET, // "Displacement:Branch:U offset"
        R_DISPLACEMENT_BRANCH_V_OFFSET, // "Displacement:Branch:V offset"
        R_DISPLACEMENT_BRANCH_OFFSET, // "Displacement:Branch:Offset"
        R_DISPLACEMENT_CAP_SOURCE, // "Displacement:Cap:Source"
        R_DISPLACEMENT_CAP_AMOUNT, // "Displacement:Cap:Amount"
        R_DISPLACEMENT_CAP_U_OFFSET, // "Displacement:Cap:U offset"
        R_DISPLACEMENT_CAP_V_OFFSET, // "Displacement:Cap:V offset"
        R_DISPLACEMENT_CAP_UV_TILE, // "Displacement:Cap:UV tile"
        R_DISPLACEMENT_CAP_ANGLE, // "Displacement:Cap:Angle"
        R_WIND_APPLY, // "Wind:Apply"
        R_WIND_WEIGHT, // "Wind:Weight"
        R_WIND_ROTATION, // "Wind:Rotation"
        R_AMBIENT_OCCLUSION_OFFSET, // "Ambient Occlusion:Offset"
        R_AMBIENT_OCCLUSION_CONTRAST, // "Ambient Occlusion:Contrast"
        R_AMBIENT_OCCLUSION_MIN, // "Ambient Occlusion:Min"
        R_AMBIENT_OCCLUSION_MAX, // "Ambient Occlusion:Max"
        R_HAND_DRAWN_TOGGLE_HAND_DRAWN, // "Hand Drawn:Toggle hand drawn"
        R_HAND_DRAWN_NEW_CURVE_FIT, // "Hand Drawn:New:Curve fit"
        R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE, // "Hand Drawn:New:Control point style"
        R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR, // "Hand Drawn:Resample:Curve fit scalar"
        R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE, // "Hand Drawn:Resample:Control point style"
        R_PHYSICS_BONES, // "Physics:Bones"
        R_PHYSICS_BONE_STYLE, // "Physics:Bone style"
        R_PHYSICS_BREAKABLE_CHANCE, // "Physics:Breakable chance"
        R_PHYSICS_DENSITY, // "Physics:Density"
        R_PHYSICS_RADIUS_SCALAR, // "Physics:Radius scalar"
        R_PHYSICS_LENGTH_SCALAR, // "Physics:Length scalar"
        R_LIGHTMAP_WEIGHT, // "Lightmap:Weight"
        R_BRANCH_COLLISION_RADIUS_SCALE, // "Branch:Collision radius scale"
        R_BRANCH_SQUEEZE_AMOUNT, // "Branch:Squeeze:Amount"
        R_BRANCH_SQUEEZE_VERTICAL_DAMPENING, // "Branch:Squeeze:Vertical dampening"
        R_BRANCH_CONTRIBUTE_TO_COLLECTIONS, // "Branch:Contribute to collections"
        RECORD_COUNT
    };

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    CSubDivNode();
    ~CSubDivNode() override;

    // ---- Documents and edits ----
    void Update() override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    // The node's own "Hand Drawn:Toggle hand drawn" converts the node; the generator's toggles
    // the generator's nodes.
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsGeneratorActionProperty(const ZelProperty* pProperty) const override;
    void OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator) override;
    // "Spine:Length", or in the relative style "Spine:Length %" of the one parent generator's
    // nominal length; 0 with no or several parent generators.
    float GetNominalLength(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const;
    float GetParentLengthFactor(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const override
    {
        return GetNominalLength(pGenerator, aGeneratorProperties);
    }
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    bool CanBeHandDrawn() const override { return true; }
    // Drawn limbs keep no roll or placement edits; their perturbance goes off unless kept.
    void SetHandDrawn(bool bOn, const SVector3& vecStart, const SMatrix3x3& matBasis, float fCurveFit,
                      bool bKeepForces) override;
    bool ClearHandDrawn() override;
    // Builds or moves the "cp.%d" objects of the drawn chain; new ones join the tree model's list.
    void CreateControlPoints() override;
    void ReleaseControlPoints() override;
    const SHandDrawnCurve* GetHandDrawnCurve() const { return m_pHandDrawnCurve.get(); }
    bool HasWindLevels() const override { return true; }
    int GetWindWeightPropertyIndex() const override { return R_WIND_WEIGHT; }
    int GetWindLevel() const override { return m_nWindLevel; }
    void SetWindApply(bool bApply, PropertyList& aGeneratorProperties) override;
    // "Wind:Weight" back to 1 along a rising profile and the parent curve of "Spine:Length";
    // "Wind:Rotation" back to 0 with variance 1.
    void SetAutomaticWindWeights(PropertyList& aGeneratorProperties) override;
    // Drops the node's own edits of "Wind:Weight" and "Wind:Rotation".
    void UpdateWindParameters() override;
    // "Physics:Bones" is whole unless "Physics:Bone style" is "Relative"; its range 0 to unbounded.
    void AdaptGeneratorProperties(PropertyList& aGeneratorProperties) override;
    void OnGeneratorLoaded(CGenerator* pGenerator) override;
    // The node's own edit of "Physics:Bones" follows the node's own bone style.
    void UpdatePropertyModes();
    // "Physics:Bones" as a float, read in the form the generator loaded it.
    float GetBonesSetting() const;
    // A generator turned hand-drawn stops perturbing its limbs.
    void PrepareHandDrawnProperties(PropertyList& aGeneratorProperties) override;
    void ResetLightmapScalars() override;
    // "Lightmap:Weight" back to 1 with a "Max" parent curve and a "Droop" profile.
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    float GetNewCurveFit() const override;
    int GetNewControlPointStyle() const override;
    float GetResampleCurveFitScalar() const override;
    int GetResampleControlPointStyle() const override;

    // ---- Passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // Bones from the tree-wide counter; children hang from the bone their start passes.
    void BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag) override;
    void GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths) override;

    // ---- Queries of children, generators and the exporter ----
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    float GetLength() const override { return m_fSpineLength; }
    float GetRadius() const override { return m_fRadius; }
    // 0.85 x the ring radius at fPosition.
    float GetRadiusAt(float fPosition, std::uint32_t uiSeed, float& fOut) const override;
    std::uint32_t GetBoneIdAt(float fPosition) override;
    std::int32_t GetInheritedMaterial(int nPropertyIndex, std::int32_t& nUvArea) const override;
    // The rings' wind blocks around fPosition; nCount receives the node's wind level.
    void GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int nAnchorIndex,
                               std::uint32_t uiSeedId, int& nCount, bool bFlag) const override;
    bool GetSurfaceCoordinates(const SVector3& vecPoint, float& fPosition, float& fAngle, int& nKind,
                               const SVector3& vecAxis1, const SVector3& vecAxis2,
                               const SVector3& vecDirection) const override;
    void GetSpinePolyline(std::vector<SVector3>& aPoints) const override;
    void ExpandBounds(SBox& box) const override;
    // The collections of the cage's generator: the limb belongs to the surface the cage makes.
    void CollectGeneratorIds(std::set<std::int32_t>& anIds) override;
    bool IsDrawable(bool bWithAncestors) const override;
    // The limb's base radius: a fixed override, or the absolute or relative radius capped by the
    // parent's radius at the attachment.
    float GetBaseRadius() const;
    // "Spine:Start angle" in degrees, 0 to 180.
    float GetStartAngleDegrees() const;
    // The identity turned by the start angle.
    SMatrix3x3 GetStartRotation() const;
    // (position along, bend in degrees) per ring; the list is left alone below three rings.
    void GetSpineBendAngles(std::vector<std::pair<float, float>>& aAngles) const;
    void SetRadiusOverride(float fRadius) { m_nRadiusOverride = 0; m_fRadiusOverride = fRadius; }

    // ---- Subdivision ----
    bool IsSubdivisionParticipant() const override { return true; }
    bool CanJoinSubdivisionCage() const override { return true; }
    // Only a cage node above: the tree's own cage never takes a subdivision limb.
    CNode* FindOwningCage() const override;
    SSkinMesh* GetSubdivisionSkin(int nChannel) override;
    void GetSubdivisionAttributes(SVertexAttributes& attributes) const override { attributes = m_aWindAttributes; }
    void MarkFaultyQuads() override { m_bFaultyQuads = true; }
    bool HasFaultyQuads() const override { return m_bFaultyQuads; }
    bool HasFailedAttachment() const override { return m_bIntersectionFailed; }
    const std::vector<SCageFace>* GetCageRecords() const override { return &m_vecQuads; }
    // Cuts a child's hole into this limb's body quads around where the child's axis leaves it; the
    // child's earlier hole is handed back first.
    int AttachSubdivisionChild(SVector3& vecAttach, float& fRoll, float& fParentValue,
                               const SMatrix3x3& matChildFrame, float fChildRadius, float fUpper, float fLower,
                               std::vector<SCageVertex>& aRing, std::vector<std::int32_t>& aHole,
                               bool bRectangular) override;
    void ReleaseSubdivisionChild(const std::vector<std::int32_t>& aHole) override;

    // ---- Drawing and export ----
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    // The physics bones as lit double pyramids (plain ones when not lit).
    void DrawBones(bool bLit, bool bSelected) const;
    // A limb whose cut into its parent failed is picked by its control quads.
    void DrawForDepthPick() override;
    // The brush along the ring spine: the sphere list around the centre of the span fFrom to fTo,
    // or (without bSpheres) a line from the start through the rings before the centre, ending at
    // pEndNode's start when the limb goes on beyond it.
    void DrawSpineBrush(bool bSpheres, float fFrom, float fTo, float fCentre, float fWidth, float fHardness,
                        const CNode* pEndNode, std::uint32_t uiSphereList, bool bHighlight) const;

    // ---- State for callers and tests ----
    const std::vector<SSpinePoint>& GetSpine() const { return m_vecSpine; }
    const std::vector<SSpinePoint>& GetRings() const { return m_vecRings; }
    const std::vector<SCageVertex>& GetRingVertices() const { return m_vecRingVertices; }
    const std::vector<SCageVertex>& GetSeamVertices() const { return m_vecSeamVertices; }
    const std::vector<SCageVertex>& GetIntersectionRing() const { return m_vecIntersectionRing; }
    const std::vector<std::int32_t>& GetCoveredParentQuads() const { return m_vecCoveredParentQuads; }
    const std::vector<SQuadFace>& GetQuadFaces() const { return m_vecQuadFaces; }
    const std::vector<SFlare>& GetFlares() const { return m_vecFlares; }
    const std::vector<SBoneRecord>& GetBones() const { return m_vecBones; }
    const SSkinMesh& GetBranchSkin() const { return m_sBranchSkin; }
    const SSkinMesh& GetCapSkin() const { return m_sCapSkin; }
    float GetUTiles() const { return m_fUTiles; }
    int GetLastRowFirstQuad() const { return m_nLastRowFirstQuad; }

    // ---- Parameter access ----
    float ParamFloat(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetInt(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetBool(m_vecEdits); }
    std::int32_t ParamEnum(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetEnum(m_vecEdits, false); }
    // The record's curve at x (the node's curve edit on top); 1 without a generator curve.
    float ParamCurve(float fX, int nRecord) const;

private:
    // Base or detail texture settings of the ring vertices.
    struct STexSettings
    {
        bool m_bUFixed = false;
        bool m_bVByPosition = false;
        float m_fUTile = 1.0f;
        float m_fUOffset = 0.0f;
        float m_fVTile = 1.0f;
        float m_fVOffset = 0.0f;
        float m_fTwist = 0.0f;
        bool m_bClampU = false;
        bool m_bClampV = false;
        float m_fLeft = 0.0f;
        float m_fRight = 1.0f;
        float m_fBottom = 0.0f;
        float m_fTop = 1.0f;
    };
    STexSettings GetBaseTexCoordSettings() const;
    STexSettings GetDetailTexCoordSettings() const;
    static float ClampDetailV(const STexSettings& detail, float fV);

    // Sets the form of the generator's "Physics:Bones"; true when it changed.
    static bool UpdateBonesForm(PropertyList& aGeneratorProperties);

    // Spine.
    void GrowSpine();
    void GrowHandDrawnSpine();
    // Grows the drawn shape again from its first frame, turning by the drawn turns and by
    // perturbance and forces.
    void WalkHandDrawnFrames(const SMatrix3x3& matFirst, const std::vector<SMatrix3x3>& aTurns,
                             const std::vector<SVector3>& aPoints);
    void ResetSpine();
    // Takes the control-point objects off the model's list and frees the curve.
    void ForgetHandDrawnCurve();
    // The force sum at one step; false once the node has stopped reacting.
    SVector3 SumForces(const SVector3& vecDirection, const SMatrix3x3& matFrame, const SVector3& vecPosition,
                       float t) const;
    float RadiusCurve(float t) const;
    // A seed record's value plus the node's raw edit of it, in wrapping arithmetic.
    std::uint32_t SeedValue(int nRecord) const;
    // Rings, ring vertices and flares.
    void PlaceRings();
    void ComputeRingWind();
    void BuildRingVertices();
    void ComputeIntersectionTexCoords(const STexSettings& base, const STexSettings& detail);
    void LayoutFlares();
    float FlareSum(float fAngle, float fDistance, float t) const;
    float SampleDisplacement(std::int32_t nSource, std::int32_t nMaterial, float fU, float fV) const;
    // Quads and cap.
    void BuildQuads();
    void RelaxIntersectionRim(std::size_t uiRing);
    void BuildCap();
    // Finds the first ring whose position is not below t; false without one.
    bool FindRingSpan(float t, std::size_t& uiLower, std::size_t& uiUpper, float& fFactor) const;

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    // Spine.
    std::vector<SSpinePoint> m_vecSpine;
    std::unique_ptr<SHandDrawnCurve> m_pHandDrawnCurve;
    SBox m_boxBounds;
    float m_fSpineLength = 0.0f;
    float m_fRadius = 0.0f;
    // Skins the cage fills.
    SSkinMesh m_sBranchSkin;
    SSkinMesh m_sCapSkin;
    // Rings.
    std::vector<SSpinePoint> m_vecRings;
    std::vector<SCageVertex> m_vecIntersectionRing;
    std::vector<SVector3> m_vecIntersectionDisplacement;
    float m_fUTiles = 1.0f;
    float m_fDetailUTiles = 1.0f;
    float m_fParentUTiles = 1.0f;
    float m_fAttachRoll = 0.0f;
    std::array<float, 4> m_afWindData = {};
    std::int32_t m_nWindLevel = 0;
    std::vector<SFlare> m_vecFlares;
    SVector3 m_vecCapCenter;
    float m_fRingSpineLength = 0.0f;
    float m_fIntersectionV = 0.0f;
    float m_fIntersectionDetailV = 0.0f;
    std::vector<SCageVertex> m_vecRingVertices;
    std::vector<SCageVertex> m_vecSeamVertices;
    // Control quads.
    std::vector<SCageFace> m_vecQuads;
    std::vector<SQuadFace> m_vecQuadFaces;
    std::vector<std::int32_t> m_vecCoveredParentQuads;
    std::int32_t m_nLastRowFirstQuad = 0;
    std::int32_t m_nRadiusOverride = -1;
    float m_fRadiusOverride = 0.0f;
    SVertexAttributes m_aWindAttributes;
    bool m_bFaultyQuads = false;
    bool m_bIntersectionFailed = false;
    // Stops forces and collisions for the rest of a growing spine.
    bool m_bStoppedReacting = false;
    std::int32_t m_nBranchMaterial = 0;
    std::int32_t m_nCapMaterial = 0;
    std::vector<SBoneRecord> m_vecBones;
    // Held while a child cuts its hole into the quads or hands it back.
    mutable std::mutex m_quadLock;
};
