#pragma once

#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SCageFace.h"
#include "nodes/cap/SCapNodeGeometry.h"
#include "nodes/cap/SCapRing.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct SSpinePoint;

// The node of type "Cap": closes the open end of its parent branch with a disc of concentric
// rings and a lip joining the branch's last skin ring to the disc's rim, at every level of detail.
// On any parent that offers no skin it makes no geometry.
class CCapNode : public TNodeType<CCapNode, NODE_TYPE_CAP>
{
public:
    // Template records in record order.
    enum ERecord
    {
        R_CAP_MATERIAL,                 // "Cap:Material"
        R_CAP_ANGLE,                    // "Cap:Angle"
        R_CAP_SCALE,                    // "Cap:Scale"
        R_CAP_OFFSET,                   // "Cap:Offset"
        R_CAP_SLOPE,                    // "Cap:Slope"
        R_CAP_SPREAD,                   // "Cap:Spread"
        R_CAP_LIP_THICKNESS,            // "Cap:Lip:Thickness"
        R_CAP_LIP_HEIGHT,               // "Cap:Lip:Height"
        R_SEGMENTS_RINGS,               // "Segments:Rings"
        R_SEGMENTS_LIP,                 // "Segments:Lip"
        R_DISPLACEMENT_SOURCE,          // "Displacement:Source"
        R_DISPLACEMENT_AMOUNT,          // "Displacement:Amount"
        R_DISPLACEMENT_U_OFFSET,        // "Displacement:U offset"
        R_DISPLACEMENT_V_OFFSET,        // "Displacement:V offset"
        R_DISPLACEMENT_UV_TILE,         // "Displacement:UV tile"
        R_DISPLACEMENT_ANGLE,           // "Displacement:Angle"
        R_DYNAMIC_LOD_WEIGHT,           // "Dynamic LOD:Weight"
        R_DYNAMIC_LOD_RING_SEGMENTS,    // "Dynamic LOD:Ring segments"
        R_DYNAMIC_LOD_LIP_SEGMENTS,     // "Dynamic LOD:Lip segments"
        R_LIGHTMAP_BRANCH_WEIGHT,       // "Lightmap:Branch weight"
        R_LIGHTMAP_CAP_WEIGHT,          // "Lightmap:Cap weight"
        R_SEGMENTS_RINGS_RESOLUTION,    // "Segments:Rings resolution"
        R_SEGMENTS_LIP_RESOLUTION,      // "Segments:Lip resolution"
        R_CAP_VARIATION_SEED,           // "Cap:Variation seed"
        RECORD_COUNT
    };

    // Geometry parts: the lip wears the branch's material, the disc its own.
    enum EPart
    {
        PART_LIP,
        PART_DISC
    };

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    CCapNode();
    ~CCapNode() override;

    // ---- Identity and properties ----
    int GetSeedInsertIndex() const override;
    // "Gen" while generators are edited, then Geometry, Displacement, Material, Segments and LOD.
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bModelFlag) const override;
    // Value 0 is the UV patch of the chosen "Cap:Material" row; its marker says a node edit set it.
    void SetCustomValue(int nId, std::int32_t nValue) override;
    std::int32_t GetCustomValue(int nId) const override;
    void SetCustomFloat(int nId, float fValue) override;
    float GetCustomFloat(int nId) const override;
    bool IsEditExempt(int nId) const override;
    QString GetGeometryPartName(int nPart) const override;
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;

    // ---- Queries forwarded to the branch ----
    float GetLength() const override;
    float GetRadius() const override;
    // pi r^2 of the skin owner's last full-detail sample; 0 without one. An area: level-of-detail
    // tests compare it with a squared distance, never with a distance.
    float GetEndArea() const;

    // ---- Passes ----
    // Marks the node for geometry and decides whether the cap faces inward.
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    void PostPass() override;
    void SetLodCount(int nCount) override;
    using CNode::BuildLodGeometry;
    void BuildLodGeometry(int nLod) override;
    // Level nLevel >= 1 at fraction fX (0 the most detailed); bCollapse drops the level so that the
    // finer level shrinks into the branch tip.
    void BuildLodGeometry(int nLevel, float fX, bool bCollapse);
    int LodKind() const override;
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    // The full-detail disc and lip, for polygon counts and selection outlines.
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    // Caps give their children no frame.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    bool AcceptsChildGenerators() const override { return false; }

    // ---- Subdivision ----
    bool IsSubdivisionParticipant() const override;
    bool CanJoinSubdivisionCage() const override { return true; }
    bool HasFailedAttachment() const override;
    const std::vector<SCageFace>* GetCageRecords() const override;
    // Channel PART_LIP and PART_DISC receive the smoothed lip and disc.
    SSkinMesh* GetSubdivisionSkin(int nChannel) override;
    void GetSubdivisionAttributes(SVertexAttributes& attributes) const override;
    int GetWindWeightCount() const override;
    bool IsInsideOut() const override { return m_bInsideOut; }

    // ---- Drawing ----
    // The level's disc (shader class 4) and lip or lip tiles (class 0), once per change.
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    // A selected cap's start point, and its disc's and lip's vertex frames under "Normals".
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // Node editing may drive the cap's own values through handles.
    int GetManipulatorKind() const override { return 0; }
    // Seven arcs about the disc's centre: angle, slope (two), displacement, offset, lip thickness
    // and lip height.
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;

    // ---- Export and lightmaps ----
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;

    // ---- State ----
    // Level 0, or record nLevel - 1 of the level array; null outside.
    SCapNodeGeometry* GetLevel(int nLevel);
    const SCapNodeGeometry* GetLevel(int nLevel) const;
    int GetLevelCount() const { return 1 + int(m_vecLods.size()); }
    std::int32_t GetCapMaterial() const { return m_nCapMaterial; }
    std::int32_t GetLipMaterial() const { return m_nLipMaterial; }
    std::int32_t GetCapUvArea() const { return m_nCapUvArea; }
    std::int32_t GetLipUvArea() const { return m_nLipUvArea; }
    float GetHandleSize() const { return m_fHandleSize; }
    bool IsGeometryBuilt() const { return m_bGeometryBuilt; }

    float GetFloatSetting(int nRecord) const;
    std::int32_t GetIntSetting(int nRecord) const;
    // The profile curve of a record at fX with the node's edit; the template's preset curve when
    // the node has no generator.
    float EvaluateCapCurve(int nRecord, float fX) const;

private:
    // What the build of one level reads from the branch end.
    struct SEndGeometry
    {
        const std::vector<SSpinePoint>* m_pSamples = nullptr;
        const SSkinMesh* m_pSkin = nullptr;
    };

    // The full-detail cap; a subdivision participant's goes to its cage only with bToCage.
    void BuildCap(bool bToCage);
    // False when the level was removed (no skin owner, no spine, no skin, failed attachment).
    bool BuildCapDisc(SCapNodeGeometry& level, int nLevel, float fX);
    void ComputeCapDiscFrames(SCapNodeGeometry& level, const SSpinePoint& sEnd, int nRings);
    void BuildCapDiscQuads(SCapNodeGeometry& level, int nRings, bool bForcedFan);
    void BuildCapLip(SCapNodeGeometry& level, int nLevel, float fX);
    void ApplyCapSpread(SCapNodeGeometry& level, int nLevel);
    void FinishCapVertices(SCapNodeGeometry& level) const;
    void SubmitCapToCage();
    // The skin owner's end geometry for this level; false when it offers none.
    bool GetEndGeometry(int nLevel, SEndGeometry& end) const;
    CNode* GetCapSkinOwner() const;
    // The index of the end sample the lip and the spread work from: the last sample, or the last
    // one that moved away from its predecessor.
    static int FindLipEndSample(const std::vector<SSpinePoint>& aSamples);
    void MapIntoUvArea(SSkinMesh& mesh, std::int32_t nMaterial, std::int32_t nUvArea) const;
    void FreeLevels();
    void PlaceManipulators(SManipulatorHandleList& handles);

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;

    // Geometry
    SCapNodeGeometry m_sLod0;
    std::vector<std::unique_ptr<SCapNodeGeometry>> m_vecLods;
    std::vector<SCapRing> m_vecDiscGrid;
    std::vector<SCageFace> m_vecCageRecords;

    // Materials and handles
    std::int32_t m_nMaterialUvArea = 0;
    std::int32_t m_nMaterialEdited = 0;
    std::int32_t m_nCapMaterial = 0;
    std::int32_t m_nLipMaterial = 0;
    std::int32_t m_nLipUvArea = -10;
    std::int32_t m_nCapUvArea = -10;
    float m_fHandleSize = 1.0f;
    SManipulatorHandleList* m_pHandles = nullptr; // the manipulator's list, not owned

    // State
    bool m_bGeometryWanted = false;
    bool m_bGeometryBuilt = false;
    bool m_bInsideOut = false;
};
