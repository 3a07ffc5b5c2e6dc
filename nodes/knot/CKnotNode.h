#pragma once

#include "framework/SVector3.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"
#include "nodes/knot/SKnotGeometry.h"
#include "nodes/knot/SKnotGrowthState.h"
#include "nodes/knot/SKnotRingRow.h"
#include "nodes/knot/SKnotShape.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CNoiseGenerator;
class CSkinRayBatch;

// The node of type "Knot": a knot hole laid into its parent's bark as three skins, an outer lip
// that takes the bark's own surface, an inner ring running down into the hole and a core closing
// it. Every vertex is found by a ray at the parent's skin, so the knot follows the bark exactly.
class CKnotNode : public TNodeType<CKnotNode, NODE_TYPE_KNOT>
{
public:
    // Template records in record order.
    enum ERecord
    {
        R_MATERIAL_INNER,             // "Material:Inner"
        R_MATERIAL_CORE,              // "Material:Core"
        R_OUTER_SIZE,                 // "Outer:Size"
        R_OUTER_OFFSET,               // "Outer:Offset"
        R_OUTER_SCALE,                // "Outer:Scale"
        R_OUTER_LIP,                  // "Outer:Lip"
        R_OUTER_ROTATION,             // "Outer:Rotation"
        R_OUTER_NOISE_SHAPE_AMOUNT,   // "Outer:Noise:Shape:Amount"
        R_OUTER_NOISE_SHAPE_SCALE,    // "Outer:Noise:Shape:Scale"
        R_OUTER_NOISE_OFFSET_AMOUNT,  // "Outer:Noise:Offset:Amount"
        R_OUTER_NOISE_OFFSET_SCALE,   // "Outer:Noise:Offset:Scale"
        R_OUTER_NOISE_SEED,           // "Outer:Noise:Seed"
        R_INNER_SIZE,                 // "Inner:Size %"
        R_INNER_SCALE,                // "Inner:Scale"
        R_INNER_CURVATURE,            // "Inner:Curvature"
        R_INNER_OVERLAP,              // "Inner:Overlap"
        R_INNER_UV_STYLE,             // "Inner:UV:Style"
        R_INNER_UV_SCALE,             // "Inner:UV:Scale"
        R_INNER_UV_U_OFFSET,          // "Inner:UV:U offset"
        R_INNER_UV_V_OFFSET,          // "Inner:UV:V offset"
        R_INNER_NOISE_SHAPE_AMOUNT,   // "Inner:Noise:Shape:Amount"
        R_INNER_NOISE_SHAPE_SCALE,    // "Inner:Noise:Shape:Scale"
        R_CORE_SIZE,                  // "Core:Size %"
        R_CORE_OFFSET,                // "Core:Offset"
        R_CORE_UV_STYLE,              // "Core:UV:Style"
        R_CORE_UV_SCALE,              // "Core:UV:Scale"
        R_CORE_UV_U_OFFSET,           // "Core:UV:U offset"
        R_CORE_UV_V_OFFSET,           // "Core:UV:V offset"
        R_CORE_NOISE_SHAPE_AMOUNT,    // "Core:Noise:Shape:Amount"
        R_CORE_NOISE_SHAPE_SCALE,     // "Core:Noise:Shape:Scale"
        R_CORE_NOISE_OFFSET_AMOUNT,   // "Core:Noise:Offset:Amount"
        R_CORE_NOISE_OFFSET_SCALE,    // "Core:Noise:Offset:Scale"
        R_SEGMENTS_RINGS_OUTER,       // "Segments:Rings:Outer"
        R_SEGMENTS_RINGS_INNER,       // "Segments:Rings:Inner"
        R_SEGMENTS_RINGS_CORE,        // "Segments:Rings:Core"
        R_SEGMENTS_SLICES,            // "Segments:Slices"
        R_SEGMENTS_RESOLUTION,        // "Segments:Resolution"
        R_DYNAMIC_LOD_WEIGHT,         // "Dynamic LOD:Weight"
        R_DYNAMIC_LOD_SLICE_SEGMENTS, // "Dynamic LOD:Slice segments"
        R_DYNAMIC_LOD_RING_SEGMENTS,  // "Dynamic LOD:Ring segments"
        R_LIGHTMAP_OUTER_WEIGHT,      // "Lightmap:Outer weight"
        R_LIGHTMAP_INNER_WEIGHT,      // "Lightmap:Inner weight"
        R_LIGHTMAP_CORE_WEIGHT,       // "Lightmap:Core weight"
        RECORD_COUNT
    };

    // Geometry parts, also the skins of a level.
    enum EPart
    {
        PART_OUTER,
        PART_INNER,
        PART_CORE,
        PART_COUNT
    };

    // The two UV styles of the inner ring and the core.
    enum EUvStyle
    {
        UV_MATCH_TRUNK,
        UV_RING
    };

    // Options of BuildRingMesh.
    struct SRingMeshOptions
    {
        // Row 0 keeps the frames sampled from the bark.
        bool m_bSkipFirstRow = false;
        // U is brought into m_afURange by one bark repeat.
        bool m_bWrapU = false;
        // Tangents follow the rows, binormals the slices.
        bool m_bRingTangents = false;
        // The last row takes the mean frame of the row before it.
        bool m_bAverageLastRow = false;
        std::array<float, 2> m_afURange = {0.0f, 0.0f};
        bool m_bQuads = false;
    };

    // What the three part builders share within one build.
    struct SRingContext
    {
        int m_nLevel = 0;
        float m_fLevelPosition = 0.0f;
        const CNoiseGenerator* m_pNoise = nullptr;
        SVector3 m_vecOffsetA;
        SVector3 m_vecOffsetB;
        // Written by the lip for the inner ring and the core.
        std::array<float, 2> m_afURange = {0.0f, 0.0f};
        SVector3 m_vecCoreCentre;
        float m_fTextureSpan = 0.0f;
        // The rays at the parent's skin.
        const CSkinRayBatch* m_pRays = nullptr;
    };

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    CKnotNode();
    ~CKnotNode() override;

    // ---- Identity, properties and documents ----
    // The node base's data only, then the inner and core UV-area overrides when set.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;
    // Hides "Common:Number of children" and every "Forces:" property.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    // Slot 0 is "Material:Inner", slot 1 "Material:Core": the generator's UV-area choice goes in
    // as the value, the node's own edit as the float.
    void SetCustomValue(int nId, std::int32_t nValue) override;
    std::int32_t GetCustomValue(int nId) const override;
    void SetCustomFloat(int nId, float fValue) override;
    float GetCustomFloat(int nId) const override;
    bool IsEditExempt(int nId) const override;
    QString GetGeometryPartName(int nPart) const override;
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    int GetSkinCount() const override { return PART_COUNT; }

    // ---- Queries ----
    // The handle radius: what a knot measures along itself.
    float GetLength() const override;
    float GetRadius() const override;
    // Knots give their children no frame.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    bool AcceptsChildGenerators() const override { return false; }
    // Level 0's core, lip and inner ring.
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    // The skins of levels 1 and above sink into the knot's top point.
    bool DependsOnParentGeometry() const override { return true; }
    // Sum of the areas of level 0's three skins.
    float GetSurfaceArea() const;

    // ---- Passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // The growth pass while the growth animation is on.
    void PostPass() override;
    void ComputeGrowthPass();
    void SetLodCount(int nCount) override;
    using CNode::BuildLodGeometry;
    void BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame, float fScale,
                          float fNextScale, bool bFirstPass) override;
    int LodKind() const override { return 1; }
    float GetLodWeight() const override;
    // The level's lip, inner ring and core, unless the level is collapsed or the node not shown.
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    bool IsLodRecordMarked(int nLevel) const override;

    // ---- Drawing, export and handles ----
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    // Node editing drives the knot's own values through its handles.
    int GetManipulatorKind() const override { return 0; }
    // Fills the seven handles from the node's first one; the list may be shorter.
    void SetManipulators(SManipulatorHandleList& handles);

    // ---- Lightmaps ----
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;

    // ---- Ring geometry ----
    void ComputeShape(SKnotShape& shape) const;
    void BuildOuterLip(const SKnotShape& shape, SKnotGeometry& level, SRingContext& context);
    void BuildInnerRing(const SKnotShape& shape, SKnotGeometry& level, const SRingContext& context);
    void BuildCore(const SKnotShape& shape, SKnotGeometry& level, const SRingContext& context);
    // Frames, seam, U wrap and the repair of collapsed rows in the grid, then the grid's vertices
    // and strip indices (and quads when asked) into the skin. Rows of at least 4 vertices, at
    // least 2 rows.
    static void BuildRingMesh(SSkinMesh& skin, std::vector<SKnotRingRow>& aGrid, const SRingMeshOptions& options);
    // LOD position = position for the level's three skins while the node is placed.
    void SetLodPositions(SKnotGeometry& level) const;

    // ---- State ----
    // Level 0, or record nLevel - 1 of the level array; null outside, which counts as collapsed.
    SKnotGeometry* GetLevel(int nLevel);
    const SKnotGeometry* GetLevel(int nLevel) const;
    int GetLevelCount() const { return 1 + int(m_vecLods.size()); }
    std::int32_t GetPartMaterial(int nPart) const { return m_anMaterials[std::size_t(nPart)]; }
    // The UV area the inner ring (0) or the core (1) was last built with; -10 for none.
    std::int32_t GetBuiltUvArea(int nSlot) const { return m_anBuiltUvArea[std::size_t(nSlot)]; }
    // The generator's choice and the node's own override of a slot's UV area.
    std::int32_t GetGeneratedUvArea(int nSlot) const { return m_anGeneratedUvArea[std::size_t(nSlot)]; }
    std::int32_t GetUvAreaOverride(int nSlot) const { return m_anUvAreaOverride[std::size_t(nSlot)]; }
    const SVector3& GetTopPoint() const { return m_vecTopPoint; }
    float GetHandleRadius() const { return m_fHandleRadius; }
    const SKnotGrowthState* GetGrowthState() const { return m_pGrowth.get(); }
    float GetFloatSetting(int nRecord) const;
    std::int32_t GetIntSetting(int nRecord) const;
    // The record's profile curve at fX with the node's edit curve; the template's preset without a
    // generator.
    float EvaluateKnotCurve(int nRecord, float fX) const;
    // Slices and rings of a part (0 lip, 1 inner ring, 2 core) at a level position.
    int GetSliceCount(float fLevelPosition) const;
    int GetRingCount(int nPart, float fLevelPosition) const;

private:
    // A grid vertex at local outline offset (x, y): the attachment frame's ray at the parent's
    // skin. False when the frame or the ray fails. vecUp receives the direction back off the skin.
    bool SampleSurface(float x, float y, float fRotation, float fAlongPerAround, const SRingContext& context,
                       SMeshVertex& vertex, SMeshVertexExtra& extra, SVector3& vecUp) const;
    // The node's placement failed while sampling: the message by its position along the parent.
    void FailSampling(SKnotGeometry& level);
    // Marks the knot unplaced and posts the warning that says why.
    void ReportPlacementFailure(std::int32_t nMessage);
    // Builds every part of a level from the node's settings, with noise and offsets set up.
    void BuildParts(SKnotGeometry& level, int nLevel, float fLevelPosition);
    // The inner ring's or the core's start: tiles cleared, material and UV area resolved, grid
    // sized; false when there is no surface to sample.
    bool BeginWallPart(int nPart, SKnotGeometry& level, float fLevelPosition);
    // The part's grid into its skin with its vertex edits, then cut into the bark's tiles.
    void FinishWallPart(int nPart, SKnotGeometry& level, SRingMeshOptions options, int nLevel);
    void ApplyVertexEdits(SSkinMesh& skin, int nSkin, int nLevel);
    void MapIntoUvArea(SSkinMesh& mesh, std::int32_t nMaterial, std::int32_t nUvArea) const;
    // Cut into the bark's texture tiles when the parent has them, each piece (or the whole skin)
    // mapped into the UV area.
    void SplitPartIntoTiles(SSkinMesh& skin, std::unique_ptr<SKnotGeometry::TileList>& pTiles,
                            std::int32_t nMaterial, std::int32_t nUvArea) const;
    // The UV area of a slot with the node's override laid over the generator's choice.
    std::int32_t ResolveUvArea(int nSlot) const;
    CNode* GetSurfaceSource() const;
    float GrowthScale() const { return m_pGrowth ? m_pGrowth->m_fGrowthScale : 1.0f; }

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    std::array<std::int32_t, 2> m_anGeneratedUvArea = {0, 0};
    std::array<std::int32_t, 2> m_anUvAreaOverride = {0, 0};

    // Geometry
    std::array<std::vector<SKnotRingRow>, PART_COUNT> m_aGrids;
    SKnotGeometry m_sLod0;
    std::vector<std::unique_ptr<SKnotGeometry>> m_vecLods;

    // Results of the part builders
    std::array<std::int32_t, PART_COUNT> m_anMaterials = {0, 0, 0};
    SVector3 m_vecTopPoint;
    float m_fHandleRadius = 0.0f;
    std::array<std::int32_t, 2> m_anBuiltUvArea = {-10, -10};

    // State
    std::unique_ptr<SKnotGrowthState> m_pGrowth;
    bool m_bGrowthRebuild = false;
    // The warning of the failed placement, -1 while placed. The node base withdraws a node's
    // warnings before every pass, so a geometry pass that skips the unplaced knot posts it again.
    std::int32_t m_nPlacementMessage = -1;
    SManipulatorHandleList* m_pHandles = nullptr; // not owned; the manipulator's list
};
