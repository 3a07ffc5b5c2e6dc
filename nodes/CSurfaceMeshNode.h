#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/SVertexAttributes.h"
#include "assets/CAssets.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/SNodeParameter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CTreeModel;
struct SGrowthState;
struct SMeshInfo;
struct STimelineData;

// What the two node types that lay a mesh asset onto their parent's surface share: the decal
// (projected onto the surface) and the mesh detail (sunk into or wrapped around it). Both place one
// mesh per node at the parent's surface, pick a level of the mesh, grow on the timeline, offer the
// mesh's anchors to their children, take part in the collision clusters and the season, and hand
// their meshes to the render batches and the export. The types differ in their records, in how they
// turn the mesh before building it and in how they join the built mesh to the surface.
class CSurfaceMeshNode : public CNode
{
public:
    // The records both types have, under their own template indices.
    enum ESharedRecord
    {
        SR_USE_ACTUAL_SIZE,
        SR_SCALE_ABSOLUTE,
        SR_SCALE_PERCENT,
        SR_MESH_LOD_OFFSET,
        SR_RESOLUTION,
        SR_MATERIAL,
        SR_LOD_WEIGHT,
        SR_LOD_MESH_INDEX,
        SR_GROWTH_SPEED,
        SR_GROWTH_START,
        SR_GROWTH_STYLE,
        SR_GROWTH_OFFSET,
        SR_GROWTH_SIZE,
        SR_GROWTH_HEIGHT,
        SR_COLLISION_STYLE,
        SR_COLLISION_WEIGHT,
        SR_COLLISION_PIVOT,
        SR_COLLISION_SPHERE,
        SR_SHADE_STYLE,
        SR_SHADE_THRESHOLD,
        SR_SEASON_START,
        SR_SEASON_SCALE,
        SR_SEASON_DROP,
        SR_COUNT
    };
    using SharedRecordMap = std::array<int, SR_COUNT>;

    // "Growth:Timing:Style".
    static constexpr std::int32_t knTimingInPlace = 0;
    static constexpr std::int32_t knTimingParent = 1;
    static constexpr std::int32_t knTimingParentStartEnd = 2;
    // The mesh-level choice for a mesh that is knocked out at this resolution.
    static constexpr int knKnockedOutLod = -2;

    // One level of detail: the placed mesh, the blend strips (the detail type's only) and the level
    // of the mesh asset they were built from.
    struct SLodGeometry
    {
        SSkinMesh m_mesh;
        SSkinMesh m_strip;
        std::int32_t m_nMeshLod = 0;
        bool m_bCollapsed = false;
    };

    // The state of a node while the timeline's growth mode is on.
    struct SGrowthPlacement
    {
        float m_fPositionAlong = 0.0f;
        float m_fAngle = 1.0f;
        float m_fStartFrame = 0.0f;
        float m_fFullScale = 0.0f;
        SVector3 m_vecGrownPosition;
        SMatrix3x3 m_matGrownFrame;
        float m_fGrowthFraction = 0.0f;
        float m_fGrownPositionAlong = 0.0f;
        bool m_bValid = false;
        SVector3 m_vecExtra;
        float m_fHeightTransition = 1.0f;
    };

    // How a template row is held: a plain property, a curve property with the facets named, or
    // the material rows.
    enum ERowKind : std::uint8_t
    {
        RK_PLAIN,
        RK_VALUE_PARENT,          // value, parent curve
        RK_SPLINE,                // value, variance, parent curve
        RK_PROFILE,               // profile curve only
        RK_VALUE_PROFILE,         // value, variance, profile curve
        RK_SPLINE_PROFILE,        // value, variance, parent and profile curve
        RK_MATERIAL_ROWS,
    };
    // What a change of the property does to the node.
    enum ERowReaction : std::uint8_t
    {
        RR_NONE,
        RR_GEOMETRY,
        RR_REPLACE,
        RR_REPLACE_FULL,
    };
    // One row of a template table.
    struct STemplateRow
    {
        int m_nRecord;
        const char* m_szKey;
        const char* m_szEditorName; // null: shown under the key
        char m_cType;               // 'B' boolean, 'I' integer, 'R' real
        const char* m_szItems;      // "|"-separated choices, or null
        float m_fDefault;
        float m_fVariance;
        float m_fMinimum;
        float m_fMaximum;
        ERowKind m_eKind;
        int m_nProfilePreset;
        int m_nSeed;                // -1 none, 0 Geometry, 1 LOD
        ERowReaction m_eReaction;
        bool m_bProfileClamp;
    };
    static void FillTemplateRow(const STemplateRow& row, SPropertyTemplate& record);

    CSurfaceMeshNode();
    ~CSurfaceMeshNode() override;

    // The template rows both types fill alike, at the indices the map gives.
    static void FillSharedRecords(std::vector<SPropertyTemplate>& aRecords, const SharedRecordMap& map);
    // The shared rows at the map's indices, then the type's own rows.
    static void FillTypeRecords(std::vector<SPropertyTemplate>& aRecords, const SharedRecordMap& map,
                                const STemplateRow* pFirst, const STemplateRow* pEnd);
    // Both types draw from two seeds: "Random Seeds:Geometry" and "Random Seeds:LOD".
    static std::vector<QString> SharedSeedNames();
    // The type's template index of a shared record.
    virtual const SharedRecordMap& SharedRecords() const = 0;

    // ---- Display-object interface ----
    void Update() override;
    // Every load places and builds the node afresh.
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;

    // ---- Type answers ----
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    float GetSizeMeasure() const override { return m_fScale; }
    float GetLength() const override { return TestState(NS_VALID_POSITION) ? 1.0f : 0.0f; }
    void SetCustomValue(int nId, std::int32_t nValue) override;
    void SetCustomFloat(int nId, float fValue) override;
    std::int32_t GetCustomValue(int nId) const override;
    std::int32_t GetMeshOverride() const override { return m_nMeshOverride; }
    int GetMeshParameterIndex() const override { return SharedRecords()[SR_MATERIAL]; }
    // Only the collision styles that can lose a collision depend on the collision results.
    bool IsCollisionDependent() const;

    // ---- Compute passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    void PostPass() override;

    // ---- Frames for children ----
    // Anchor -1 asks the surface below; any other index is an anchor of the built mesh.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    bool ProvidesChildPlacements() const override { return true; }
    void GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                    float fFirst, float fLast, int nGroup) override;

    // ---- Levels of detail ----
    void SetLodCount(int nCount) override;
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    void BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame, float fScale,
                          float fNextScale, bool bFirstPass) override;
    // Level nLod at LOD value fValue, or collapsed.
    void BuildLodLevel(int nLod, float fValue, bool bCollapse);
    float GetLodWeight() const override;
    int LodKind() const override { return 1; }
    // The mesh level to build for LOD value fValue; knKnockedOutLod when the mesh is knocked out.
    int PickMeshLod(const SMeshInfo* pMesh, float fValue) const;
    SLodGeometry* GetLodRecord(int nLod);
    const SLodGeometry* GetLodRecord(int nLod) const;
    int GetLodRecordCount() const { return 1 + int(m_apLods.size()); }

    // ---- Season, collisions ----
    // The season progress; bBlownAway once the node has dropped.
    float GetSeasonValue(bool& bBlownAway) const override;
    bool UsesLeafClusters() const override { return true; }
    void AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore) override;
    void RemoveCollisionMember(int nCount, int nIndex, bool bFlag) override;
    void ClearMeshVertexAttributes() override;

    // ---- Geometry parts, drawing and export ----
    int GetSkinCount() const override { return 1; }
    QString GetGeometryPartName(int nPart) const override;
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // One batch of the placed mesh of the export's level.
    void AddGeometryBatches(IExportGeometrySink& geometry) override;

    // ---- Growth ----
    // How far the node has grown at the timeline's growth frame under a parent in state parent.
    float ComputeGrowthFraction(const STimelineData& timeline, const SGrowthState& parent, bool& bInPlace,
                                bool& bParent);
    SGrowthPlacement* GetGrowthPlacement() const { return m_pGrowth.get(); }
    bool IsGrowthHidden() const { return m_bGrowthHidden; }

    // ---- State for callers and tests ----
    std::int32_t GetMaterialId() const { return m_nMaterialId; }
    std::int32_t GetMeshId() const { return m_nMeshId; }
    float GetScale() const { return m_fScale; }
    const SVector3& GetSavedStartPosition() const { return m_vecSavedStart; }
    const SMatrix3x3& GetSavedStartFrame() const { return m_matSavedFrame; }
    // The frame the mesh is built in: the start frame for the decal, the turned own frame for the detail.
    virtual const SMatrix3x3& GetMeshFrame() const { return m_matStartFrame; }
    // The node that children forwarded with anchor -1 and the growth pass ask.
    virtual CNode* GetSurfaceHost() const;
    // The node whose ray caster the placement and the build cast at.
    CNode* GetSurfaceNode() const;
    // Blend3's weights for the ray caster's (u, v): corner 0 takes 1 - u - v, corner 1 u, corner 2 v.
    static std::array<float, 3> HitWeights(float fU, float fV);

protected:
    // ---- Parameter reads through the shared map ----
    float SharedFloat(ESharedRecord eRecord) const;
    std::int32_t SharedInt(ESharedRecord eRecord) const;
    float SharedCurve(float fX, ESharedRecord eRecord) const;
    float ParamFloat(int nRecord) const { return m_pParameters[nRecord].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_pParameters[nRecord].GetInt(m_vecEdits); }
    std::int32_t ParamEnum(int nRecord) const { return m_pParameters[nRecord].GetEnum(m_vecEdits, false); }
    float ParamCurve(float fX, int nRecord) const { return EvaluateParameterCurve(fX, nRecord); }
    CTreeModel* SurfaceModel() const;
    const SMeshInfo* FindMeshAsset(std::int32_t nMeshId) const;

    // ---- What the types do differently ----
    // Turns the frames once the node sits on the surface; false leaves it without a valid position.
    virtual bool OrientPlacement() = 0;
    // The mesh to build when the library has none: the decal's grid, else null.
    virtual const SMeshInfo* FallbackMesh() const { return nullptr; }
    // Joins the built mesh to the surface; false when the node lost its place and its mesh.
    virtual bool FinishMesh(SLodGeometry& record, const SMeshInfo& mesh, int nMeshLod, float fScale,
                            const SVector3& vecPivot) = 0;
    // Per-vertex offset added to every built position (the detail's attach offset for "None").
    virtual SVector3 BuildOffset(float /*fScale*/) const { return SVector3(); }

    // ---- Shared pieces ----
    // The type's parameter block at its template defaults, read through m_pParameters.
    void BindParameters(SNodeParameter* pParameters, std::size_t nCount);
    void EmptyMeshes(SLodGeometry& record);
    void BuildMesh(SLodGeometry& record, int nLod, float fValue);
    void BuildPlaceholder(SLodGeometry& record);
    bool BuildsForGrowth() const { return m_bGrowthBuild && m_pGrowth; }

    std::int32_t m_nRowChoice = 0;
    std::int32_t m_nMeshOverride = 0;
    SLodGeometry m_cLod0;
    std::vector<std::unique_ptr<SLodGeometry>> m_apLods;
    std::int32_t m_nMaterialId = -1;
    std::int32_t m_nMeshId = -1;
    float m_fScale = 0.0f;
    // The scale from the properties, before the mesh's own factor: every build starts from it.
    float m_fPlacementScale = 0.0f;
    // Blend-alpha render key of the mesh and render key of the strips (the detail's).
    std::int32_t m_nMeshRenderKey = 0;
    std::int32_t m_nStripRenderKey = 0;
    SVector3 m_vecSavedStart;
    SMatrix3x3 m_matSavedFrame;
    std::unique_ptr<SGrowthPlacement> m_pGrowth;
    bool m_bGrowthBuild = false;
    bool m_bGrowthHidden = false;
    // The last placement found the surface along the outward axis.
    bool m_bSnapped = false;
    // Render batch kind: 9 for decals, 11 for details.
    std::int32_t m_nBatchKind = 9;
};
