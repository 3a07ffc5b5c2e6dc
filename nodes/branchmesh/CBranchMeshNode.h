#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SPlane.h"
#include "framework/SVector3.h"
#include "framework/SVertexAttributes.h"
#include "assets/CAssets.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

struct SAssetMask;
struct SMeshAnchor;
struct SMeshInstance;
struct SMeshInfo;
struct SSpinePoint;
class CTreeModel;

// The node of type "BranchMesh": a modelled mesh asset placed as a limb, either rigidly at the
// node's start frame or bent along the spine of the branch it grows on. It can be welded onto its
// parent's surface, takes wind from hidden spine-only branches and offers its anchors and its
// surface to child generators. Without a usable mesh it shows a placeholder cube.
class CBranchMeshNode : public TNodeType<CBranchMeshNode, NODE_TYPE_BRANCH_MESH>
{
public:
    // Template indices, in record order.
    enum ERecord
    {
        R_MESH_MATERIAL,
        R_MESH_SCALE,
        R_LIGHTMAP_WEIGHT,
        R_DEFORMATION_START_ABSOLUTE,
        R_DEFORMATION_START_PERCENT_OF_PARENT,
        R_MESH_USE_ACTUAL_SIZE,
        R_MESH_PERCENT_OF_PARENT,
        R_ORIENTATION_ROTATE_X,
        R_ORIENTATION_ROTATE_Y,
        R_ORIENTATION_ROTATE_Z,
        R_WELD_ENABLED,
        R_WELD_START,
        R_WELD_DISTANCE,
        R_WELD_CLEARANCE,
        R_WELD_GEOMETRY_SEGMENTS,
        R_WELD_GEOMETRY_SPREAD,
        R_WELD_GEOMETRY_SPACING,
        R_WELD_GEOMETRY_STRETCH,
        R_WELD_GEOMETRY_SHIFT,
        R_MESH_ADJUST_SIZE_FOR_GROUP,
        R_MESH_GROUP_SIZE_SCALE,
        R_DEFORMATION_RADIAL_SCALE,
        R_DYNAMIC_LOD_TREAT_AS,
        R_DYNAMIC_LOD_WEIGHT,
        R_DYNAMIC_LOD_MESH_INDEX,
        R_MESH_RESOLUTION_MESH_LOD_OFFSET,
        R_MESH_RESOLUTION_MESH_LOD,
        R_VERTEX_COLOR_RED_STYLE,
        R_VERTEX_COLOR_RED_VALUE,
        R_VERTEX_COLOR_GREEN_STYLE,
        R_VERTEX_COLOR_GREEN_VALUE,
        R_VERTEX_COLOR_BLUE_STYLE,
        R_VERTEX_COLOR_BLUE_VALUE,
        R_VERTEX_COLOR_HIDDEN_GREEN_VALUE,
        R_WELD_KEEP,
        R_DEFORMATION_LOCK_TO_PARENT,
        R_MESH_RENDER_MATERIAL,
        R_BAKE_EXPORT_MAPS_ONLY,
        R_BAKE_CREATE_MATERIAL,
        R_TOOLS_RESOLUTION,
        R_WIND_APPLY,
        R_MESH_CHILD_RELATIVE_SCALE,
        R_WIND_COMPUTE_WEIGHTS_FROM_SPINES,
        R_VERTEX_COLOR_MESH_ASSET_STYLE,
        R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION,
        RECORD_COUNT
    };

    // Bits of the draw-state byte.
    enum EDrawState : std::uint8_t
    {
        DS_HAS_ANCHOR_SITES = 0x01,
        DS_WELD_COMPUTED = 0x02,
        DS_WELD_FAILED = 0x04,
        DS_BAKING = 0x08,
    };

    // "Wind:Compute weights from spines".
    enum ESpineWind : std::int32_t
    {
        SPINE_WIND_DISABLED = 0,
        SPINE_WIND_BEST_GUESS = 1,
        SPINE_WIND_MANUAL = 2,
    };

    // One level of detail: the placed mesh (or the placeholder), the welded band and a third part
    // that is reset with them.
    struct SLodGeometry
    {
        SSkinMesh m_main;
        SSkinMesh m_weld;
        SSkinMesh m_third;
        bool m_bCollapsed = false;

        SLodGeometry() = default;
        SLodGeometry(const SLodGeometry&) = delete;
        SLodGeometry& operator=(const SLodGeometry&) = delete;
        ~SLodGeometry() { ClearSkinTriple(*this); }
    };
    // Empties the three parts, the third first.
    static void ClearSkinTriple(SLodGeometry& record);

    // One triangle of the sampling mesh: its first index, area over the largest area, and area.
    struct SSurfaceRecord
    {
        std::uint32_t m_uFirstIndex = 0;
        float m_fWeight = 0.0f;
        float m_fArea = 0.0f;
    };

    CBranchMeshNode();
    ~CBranchMeshNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();
    // n nodes built in order; a failure destroys the ones already built.
    static std::vector<std::unique_ptr<CBranchMeshNode>> CloneArray(int nCount);

    // ---- Display-object interface ----
    void Update() override;
    // The two bake tools, then the base's own action.
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;

    // ---- Type answers ----
    bool IsBranchMeshNode() const override { return true; }
    // The collections switched on in the node's generator, then its children's.
    void CollectGeneratorIds(std::set<std::int32_t>& anIds) override;
    // A mesh is never a branch host itself.
    CNode* GetBranchHost() override { return nullptr; }
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    // The placement parameter runs over the whole mesh. Also while a failed weld has taken the mesh
    // out: its children keep their places (and edits) and only wait, unplaced, until it is back.
    float GetLength() const override { return 1.0f; }
    float GetSizeMeasure() const override;
    // "Mesh:Child relative scale" x a quarter of the smallest extent of the bounding box.
    float GetRadiusForChildren() const override;
    float GetSurfaceArea() const;
    float GetLodSize() const override { return GetSurfaceArea(); }
    float GetLodWeight() const override;
    // "Dynamic LOD:Treat as" as the model's level-of-detail class.
    int LodKind() const override;
    // Shape key for the render batches: 0 keeps the wind, 15 draws the mesh still.
    int GetShaderKey() const;
    std::int32_t GetRenderMaterialId() const { return m_nRenderMaterialId > 0 ? m_nRenderMaterialId : m_nMaterialId; }
    bool UsesBaseMaterial() const { return m_nRenderMaterialId <= 0; }
    // The override slots that the generator's season-material choice fills.
    void SetCustomValue(int nId, std::int32_t nValue) override;
    void SetCustomFloat(int nId, float fValue) override;
    std::int32_t GetCustomValue(int nId) const override;
    std::int32_t GetMeshOverride() const override { return m_nMeshOverride; }
    int GetMeshParameterIndex() const override { return R_MESH_MATERIAL; }

    // ---- Compute passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // After the whole tree: wind from the spines on the full-detail mesh, then the children.
    void ComputeExtraPass(int nPass) override;
    // A hosted mesh hangs each child from the host's bone at the child's place; a stitch child
    // from the host's last bone.
    void BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag) override;
    void ReleaseRayCaster() override;

    // ---- Frames for children ----
    // Anchor -1 samples the surface, any other index is an anchor of the placed mesh.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // Where in the bounding box's height a child at (a, b, anchor) sits, 0 to 1; a unchanged when
    // no frame is found.
    float GetRelativeHeight(float fPosition, float fAngle, int nAnchorIndex);
    // Children on the mesh's anchors when it has them.
    bool ProvidesChildPlacements() const override { return (m_uDrawState & DS_HAS_ANCHOR_SITES) != 0; }
    void GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                    float fFirst, float fLast, int nGroup) override;
    SVector3 GetSurfaceColor(float fPosition, int nAnchorIndex, bool bFlag,
                             const SVector3& vecChildStart) const override;
    // The wind block a child inherits at an anchor (-1: the mesh's first vertex) and its level.
    SVertexAttributes GetSiteWindAttributes(int nSiteIndex, int& nLevel) const;
    void GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int nAnchorIndex,
                               std::uint32_t uiSeedId, int& nCount, bool bFlag) const override;
    std::uint32_t GetBoneIdAt(float fPosition) override;
    // Anchors on the mesh are placed in its frame: its position, then its start frame's turn.
    void GetParentPlacement(SMatrix4x4& matInOut) const override;
    bool IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit) override;
    bool GetClosestSurfacePoint(const SVector3& vecPoint, SVector3& vecClosest, float& fDistance,
                                int& nTriangle) override;
    // Children weld to the placed mesh itself, as they do to a branch's skin.
    bool IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                          SMeshVertex& vertex, SMeshVertexExtra& extra, std::uint32_t uiKey, float fMaxDistance,
                          const void* pHint, std::int32_t& nTriangle) override;
    // Texture coordinates and normal at (u, v) of the sampling mesh's triangle from nFirstIndex.
    bool InterpolateSurface(std::uint32_t nFirstIndex, float fU, float fV, std::array<float, 2>& afTexCoords,
                            float& fWeight, SVector3& vecNormal) const;
    // 0.1 x the largest extent of the bounding box, 0 without a sampling mesh.
    float GetSizeBasis() const;

    // ---- Levels of detail ----
    void SetLodCount(int nCount) override;
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    void BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame, float fScale,
                          float fNextScale, bool bFirstPass) override;
    // Level i at LOD value x, or collapsed (toward vecCollapsePoint for kind 2).
    void BuildLodLevel(int nLod, float fValue, bool bCollapse, const SVector3& vecCollapsePoint);
    // The mesh level to place for value fValue; -2 for no mesh.
    int ChooseMeshLod(const SMeshInfo* pMesh, float fValue) const;
    SLodGeometry* GetLodRecord(int nLod);
    const SLodGeometry* GetLodRecord(int nLod) const;
    int GetLodRecordCount() const { return 1 + int(m_apLods.size()); }

    // ---- Geometry parts, drawing and export ----
    int GetSkinCount() const override { return 2; }
    QString GetGeometryPartName(int nPart) const override;
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;
    // Whether the property editor lets the property be changed.
    bool IsPropertyEnabled(const ZelProperty* pProperty) const;
    bool IsToolProperty(const ZelProperty* pProperty) const;
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;
    void SetBaking(bool bBaking);
    void SetRemovedTriangleCount(std::int32_t nCount) { m_nRemovedTriangles = nCount; }
    // Stitches cut level 0 choosing from the sampling mesh, which keeps every triangle.
    bool HasStitchableGeometry() const override;
    bool GetStitchMeshes(int nLod, const SSkinMesh*& pSource, SSkinMesh*& pMesh) override;
    std::int32_t GetStitchMaterial() const override { return GetRenderMaterialId(); }
    // Its Bake stitches are baked in once it renders with a material of its own.
    bool NeedsStitchBake() const override { return m_nRenderMaterialId <= 0; }
    void SetStitchedTriangleCount(std::int32_t nCount) override;

    // ---- Tools ----
    // Bakes this node and its stitches into maps; false when the bake was cancelled.
    bool BakeStitchMaps(QString& strPath);
    // Bakes, then makes a material of the maps; its id, or 0.
    std::int32_t CreateStitchMaterial();
    // Writes the painted layers as an image to strPath; false without layers or on a write error.
    bool ExportPaintLayers(const QString& strPath) const;

    // ---- State for callers and tests ----
    std::int32_t GetMaterialId() const { return m_nMaterialId; }
    std::int32_t GetMeshId() const { return m_nMeshId; }
    float GetMeshScale() const { return m_fMeshScale; }
    float GetStartOffset() const { return m_fStartOffset; }
    const SMatrix3x3& GetOrientation() const { return m_matOrientation; }
    CNode* GetHost() const { return m_pBranchHost; }
    const SSkinMesh& GetMeshCopy() const { return m_cMeshCopy; }
    const SSkinMesh& GetUvQuad() const { return m_cUvQuad; }
    std::uint8_t GetDrawState() const { return m_uDrawState; }
    std::int32_t GetRemovedTriangleCount() const { return m_nRemovedTriangles; }
    const std::vector<SSurfaceRecord>& GetSurfaceTable() const { return m_aSurfaceTable; }
    float GetSurfaceTableArea() const { return m_fSurfaceArea; }
    const std::vector<SVector3>& GetWeldMisses() const { return m_aWeldMisses; }
    const SVector3& GetWeldStart() const { return m_vWeldStart; }
    const SVector3& GetWeldEnd() const { return m_vWeldEnd; }
    float GetWeldRadius() const { return m_fWeldRadius; }
    float GetMinLocalZ() const { return m_fMinLocalZ; }
    float GetMaxLocalZ() const { return m_fMaxLocalZ; }

    // ---- Surface sampling ----
    void BuildSurfaceTable();
    // One area-weighted point of the mesh tested against the child generator's masks; the frame
    // stands on the surface. The position is written whenever the table is not empty.
    bool SampleSurfaceFrame(float fA, float fB, SVector3& vecPosition, SMatrix3x3& matFrame, std::uint32_t uiSeed,
                            CGenerator* pChildGenerator, bool bAlign) const;
    // nKind: 0 above the band or too steep, 1 below or too flat, 2 passed.
    bool PassesTerrainMask(const SVector3& vecPosition, const SVector3& vecNormal, const SVector3& vecReference,
                           const SAssetMask& mask, int* pKind, std::uint32_t* pCursor) const;

protected:
    // ---- Parameter reads ----
    float ParamFloat(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetInt(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetBool(m_vecEdits); }
    std::int32_t ParamEnum(int nRecord) const { return m_aParameters[std::size_t(nRecord)].GetEnum(m_vecEdits, false); }
    // The record's curve (the node's edit curve over the generator's) at x.
    float ParamCurve(float fX, int nRecord) const { return EvaluateParameterCurve(fX, nRecord); }
    CTreeModel* MeshModel() const;
    // The mesh asset of an id; null for -3 and for ids the library lacks.
    const SMeshInfo* FindMeshAsset(std::int32_t nMeshId) const;

    // ---- Compute ----
    // Resets the record's three parts and the weld misses.
    void ClearGeometry(SLodGeometry& record);
    void BuildPlaceholder();
    void RebuildUvQuad();
    // The colour each channel starts from: the parent's at the node for "Offset from parent", else 0.
    std::array<float, 3> GetColorBase() const;
    void BuildRigidInstance(SLodGeometry& record, int nLod, float fValue);
    void BuildHostedInstance(SLodGeometry& record, int nLod, float fValue);
    // The instance builders' shared start: the mesh level to place, or null when there is none.
    // Sets the anchor-sites bit when the level has anchors.
    const SMeshInfo* BeginInstance(SLodGeometry& record, float fValue, int& nMeshLod);
    // The level's triangle (and, for quad leaf geometry, quad) indices into the part, sized for its vertices.
    void CopyMeshLevel(const CAssets::SMeshLod& lod, SSkinMesh& main) const;
    void FinishInstance(SLodGeometry& record, int nLod, const SMeshInfo* pMesh, int nMeshLod, const SBox& box);
    // The host's full-detail spine samples; null without a host.
    const std::vector<SSpinePoint>* GetHostSamples() const;
    // Spine frame, point, attributes, relative position and colour at distance fDistance.
    bool SampleHostSpine(float fDistance, SMatrix3x3& matFrame, SVector3& vecPoint, SVertexAttributes* pAttributes,
                         float* pRelative, std::array<float, 3>* pafColor) const;
    bool GetAnchorFrame(int nAnchorIndex, SVector3& vecPosition, SMatrix3x3& matFrame);
    // An anchor of the placed level: the mesh file's frame anchors (anchor nodes) where the level
    // has them, else the cutout's point anchors.
    struct SPlacedSite
    {
        const CAssets::SMeshLod* m_pLevel = nullptr;
        std::size_t m_nFirst = 0;               // first index of its triangle
        SVector3 m_vecWeights;                  // barycentric on that triangle
        const SMeshInstance* m_pFrame = nullptr; // set for a frame anchor
        const SMeshAnchor* m_pPoint = nullptr;   // set for a point anchor
    };
    // False (with the message) when the index is too large, or its triangle lies outside the mesh.
    bool FindPlacedSite(int nAnchorIndex, SPlacedSite& site, bool bReport) const;
    void Weld(SLodGeometry& record);
    void UpdateSpineWind(int nLod);
    void ApplySpineWind(int nLod, SLodGeometry& record, int nMode, const std::vector<CNode*>& apSpines);

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    // The mesh choice the generator drew for the node, and the user's override of it.
    std::int32_t m_nMeshChoice = 0;
    std::int32_t m_nMeshOverride = 0;

    SLodGeometry m_cLod0;
    std::vector<std::unique_ptr<SLodGeometry>> m_apLods;
    // The full-detail main part as last built: the sampling mesh. Per-level builds never replace
    // it, so the surface table always indexes this mesh.
    SSkinMesh m_cMeshCopy;
    SSkinMesh m_cUvQuad;
    float m_fMeshScale = 1.0f;
    std::int32_t m_nMaterialId = -1;
    std::int32_t m_nRenderMaterialId = -1;
    std::int32_t m_nMeshId = -1;
    CNode* m_pBranchHost = nullptr; // not owned
    float m_fMinLocalZ = 0.0f;
    float m_fMaxLocalZ = 0.0f;
    float m_fStartOffset = 0.0f;
    float m_fGroupScale = 1.0f;
    SMatrix3x3 m_matOrientation;
    std::uint8_t m_uDrawState = 0;

    // Weld.
    SVector3 m_vWeldStart;
    SVector3 m_vWeldEnd;
    SPlane m_cWeldStartPlane;
    SPlane m_cWeldEndPlane;
    SVector3 m_vWeldStartCenter;
    SVector3 m_vWeldEndCenter;
    float m_fWeldRadius = 0.0f;
    std::vector<SVector3> m_aWeldMisses;
    std::int32_t m_nRemovedTriangles = 0;

    // Surface sampling.
    std::vector<SSurfaceRecord> m_aSurfaceTable;
    // The running sum of the table's areas in table order, searched for a sample's triangle.
    std::vector<float> m_afSurfaceRunning;
    // Each triangle's corners copied in table order when the table is built: a sample reads one
    // cache line beside its running sum instead of three vertices scattered over the mesh. Their
    // normals lie apart, read only for terrain masks and alignment; children aligned to the mesh
    // read the corners' binormals and tangents from the mesh itself.
    struct alignas(64) SSurfaceCorners
    {
        std::array<SVector3, 3> m_avPosition;
        std::array<std::array<float, 2>, 3> m_aafTexCoords;
    };
    std::vector<SSurfaceCorners> m_aSurfaceCorners;
    std::vector<std::array<SVector3, 3>> m_aavSurfaceNormals;
    // The last record's triangle named vertices the mesh lacks; only the last can be drawn with no area.
    bool m_bSurfaceLastMissing = false;
    // For equal stretches of the total area, the first record whose running sum passes the stretch's
    // start: a sample searches only its own stretch.
    std::vector<std::uint32_t> m_anSurfaceGuide;
    float m_fSurfaceArea = 0.0f;
    SPlane m_cHeightPlane;
};
