#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SMeshChoiceSlot.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"
#include "nodes/zone/SZoneCandidate.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct SAssetMask;
struct SMeshInfo;
class CTreeModel;

// The node of type "Zone": a placement region carried out from its parent. Its children land on
// its disc, or, with "Meshes:Enable", on a mesh asset laid into the zone's frame, filtered by the
// children's masks and ranked by the forces acting on the zone. The zone mesh can be drawn,
// exported and saved with the document.
class CZoneNode : public TNodeType<CZoneNode, NODE_TYPE_ZONE>
{
public:
    enum ERecord
    {
        R_MESHES_SIZE,
        R_MESHES_USE_ACTUAL_SIZE,
        R_ALIGNMENT,
        R_HANG,
        R_UP_ROTATION,
        R_OUT_ROTATION,
        R_RIGHT_ROTATION,
        R_MAX_DISTANCE,
        R_MIN_DISTANCE,
        R_EXPONENT,
        R_DISTANCE,
        R_ANGLE,
        R_MESHES_ENABLE,
        R_INCLUDE_IN_MODEL,
        R_MESHES,
        R_AO_OFFSET,
        R_AO_CONTRAST,
        R_AO_MIN,
        R_AO_MAX,
        R_RADIUS,
        R_INFLUENCE_OF_FORCES,
        R_ITERATION_SCALE,
        R_ADAPT_TO_MASKS,
        R_SURFACE_ADHESION,
        R_CONSTANT_SINK,
        R_SLOPE_SINK,
        R_LEVEL_OF_DETAIL,
        R_APPLY_WIND,
        R_AREA_INFLUENCE,
        R_PLACE_AT_ORIGIN,
        R_LIGHTMAP_WEIGHT,
        R_FAN_OUT_CHILDREN,
        R_ALIGN_AMOUNT,
        R_ALIGN_STYLE,
        RECORD_COUNT
    };

    // The pair a generator's LOD curve spans: base x curve maximum + |variance| and the minimum's.
    struct SLodBasis
    {
        float m_fHigh = 0.0f;
        float m_fLow = 0.0f;
    };

    CZoneNode();
    ~CZoneNode() override;

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // ---- Display-object interface, documents and the property bar ----
    void Update() override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;
    // False for the four "Ambient Occlusion:" properties.
    bool IsPropertyEnabled(const ZelProperty* pProperty) const;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    bool LoadNodeIcon(const PropertyList* pGeneratorProperties) override;

    // ---- Override slots: 0 is the generator's mesh choice (value) and the node's override (float) ----
    // A different mesh in use invalidates the structure: the zone mesh is built there.
    void SetCustomValue(int nId, std::int32_t nValue) override;
    void SetCustomFloat(int nId, float fValue) override;
    std::int32_t GetCustomValue(int nId) const override { return m_meshChoice.GetValue(nId); }
    float GetCustomFloat(int nId) const override { return m_meshChoice.GetFloat(nId); }
    std::int32_t GetMeshOverride() const override { return m_meshChoice.m_nOverride; }
    int GetMeshParameterIndex() const override { return R_MESHES; }
    // The chosen mesh with the node's override laid over it.
    std::int32_t GetMeshId() const { return m_meshChoice.Resolve(); }

    // ---- Type answers ----
    bool IsRootLike() const override { return true; }
    bool IsZone() const override { return true; }
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    float GetLength() const override { return TestState(NS_VALID_POSITION) ? 1.0f : 0.0f; }
    float GetSizeMeasure() const override;
    int LodKind() const override { return 9; }
    int GetForceFrameMode() const override;
    float GetForceFrameWeight() const override;
    // Forwarded to the parent; a zone without one answers what a node without colours answers.
    SVector3 GetSurfaceColor(float fPosition, int nAnchorIndex, bool bFlag,
                             const SVector3& vecChildStart) const override;
    bool IsDrawable(bool bWithAncestors) const override;
    void ClearAssetCaches() override;

    // Asked of a generator's template node by the placing code: what a zone of the generator measures.
    float GetTypicalSize(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const override;
    // 1 + |max(min, max) - min| of the generator's distances.
    float GetDistanceSpan(const PropertyList& aGeneratorProperties) const;
    // Zones spread over their distance span, so the algorithms place them as on a longer parent.
    float GetGenerationLengthFactor(const PropertyList& aGeneratorProperties) const override;
    // Records the generator's level-of-detail basis from its first record.
    void PrepareGeneratorCompute(CGenerator* pGenerator, PropertyList& aGeneratorProperties) override;
    // Part 0 of level nLod is the zone mesh there, which surface children cast their rays on; a
    // zone without zone meshes has no surface.
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    void RecordLodBasis(CGenerator* pGenerator, const PropertyList& aProperties);
    // The recorded pair; null, with an error, when the generator has none.
    const SLodBasis* FindLodBasis(const CGenerator* pGenerator) const;

    // ---- Passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // Only a valid zone gives a frame: on its mesh, or on its disc.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // The nearest hit on zone mesh 0 within 20 x fTolerance; no hit without a zone mesh.
    bool IntersectSurfaceRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fTolerance,
                             SVector3& vecHit) const;

    // ---- Zone mesh ----
    void BuildZoneMesh();
    void BuildCandidateTriangles();
    // A point for a child on zone mesh 0; the position is written in any case.
    bool FindPointOnZoneMesh(float fA, float fB, SVector3& vecPosition, SMatrix3x3& matFrame, std::uint32_t uiSeedId,
                             CGenerator* pChildGenerator);
    // The candidates (as positions in the full list) that may pass every mask of the list.
    void FilterCandidatesByMasks(const std::vector<std::int32_t>& anMaskIds,
                                 std::vector<const SAssetMask*>& apMasks, std::vector<std::uint32_t>& auKept) const;
    bool TriangleMayPassMask(const SZoneCandidate& candidate, const SVector3& vecUp, const SAssetMask& mask) const;
    // nClass: 0 above the band or too steep, 1 below or too flat, 2 passed.
    bool TestTerrainMask(const SVector3& vecPoint, const SVector3& vecNormal, const SVector3& vecUp,
                         const SAssetMask& mask, int* pClass, std::uint32_t* pNoiseCursor, bool bAddCentre) const;

    // ---- Drawing, export and handles ----
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    // The outline among the parts is lines.
    std::uint64_t CountRenderTriangles() override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    void CollectWorldBuildingData(SWorldBuildingData& data, std::int32_t nNameSource,
                                  const QString& strFolder) override;
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    int GetManipulatorKind() const override { return 0; }
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;

    // ---- State for callers and tests ----
    const SVector3& GetZoneCentre() const { return m_vecCentre; }
    float GetZoneRadius() const { return m_fRadius; }
    float GetZoneArea() const { return m_fArea; }
    float GetZoneDistance() const { return m_fDistance; }
    bool HasNoZoneMeshes() const { return !m_bZoneMeshMode; }
    bool IsMeshCollection() const { return m_bMeshIsCollection; }
    const std::vector<SSkinMesh>& GetZoneMeshes() const { return m_aZoneMeshes; }
    const SSkinMesh& GetOutline() const { return m_outline; }
    const SSkinMesh& GetDisc() const { return m_disc; }
    const std::vector<SZoneCandidate>& GetCandidates() const { return m_aCandidates; }
    float GetLowestHeight() const { return m_fLowestHeight; }
    float GetHighestHeight() const { return m_fHighestHeight; }
    // Offset, contrast, minimum and maximum of the occlusion the document's meshes were written with.
    const std::array<float, 4>& GetReadOcclusion() const { return m_afOcclusion; }

protected:
    float ParamFloat(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetBool(m_vecEdits); }
    CTreeModel* ZoneModel() const;
    const SMeshInfo* FindMeshAsset(std::int32_t nMeshId) const;
    void ComputeZoneFrame();
    void BuildOutline();
    void UpdateBoundingBox();
    // The row's material of "Meshes:Meshes".
    std::int32_t GetMaterialId() const { return m_aParameters[R_MESHES].GetInt(m_vecEdits); }

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    SMeshChoiceSlot m_meshChoice;

    SVector3 m_vecCentre;
    float m_fDistance = 0.0f;
    float m_fRadius = 0.0f;
    float m_fArea = 0.0f;
    bool m_bZoneMeshMode = false;
    bool m_bMeshIsCollection = false;
    std::vector<SSkinMesh> m_aZoneMeshes;
    SSkinMesh m_outline;
    SSkinMesh m_disc;

    // Zone mesh placement.
    SVector3 m_vecPlaneNormal;
    float m_fPlaneOffset = 0.0f;
    float m_fLowestHeight = 3.4028235e38f;
    float m_fHighestHeight = -3.4028235e38f;
    std::vector<SZoneCandidate> m_aCandidates;
    // Names this build's entries in the model's mask cache; 0 before the first build.
    std::uint64_t m_uMaskBuildKey = 0;
    std::array<float, 4> m_afOcclusion = {0.5f, 1.0f, 0.3f, 1.0f};

    std::map<const CGenerator*, SLodBasis> m_mapLodBasis;
    SManipulatorHandleList* m_pHandles = nullptr; // not owned; the manipulator's list
};
