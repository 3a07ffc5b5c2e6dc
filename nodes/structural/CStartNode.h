#pragma once

#include "framework/SPlane.h"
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

struct SManipulatorHandleList;

// The node of type "Tree" at the root of every tree: the disc on which the first generators place
// their nodes, and the holder of the tree-wide settings (levels of detail, billboards, dynamic LOD,
// leaf and proxy collision, lightmaps, file and output options, subdivision, vertex colours).
class CStartNode : public TNodeType<CStartNode, NODE_TYPE_START>
{
public:
    // Template indices of the settings, in record order.
    enum ERecord
    {
        R_RADIUS,                      // "Shape:Radius"
        R_SINK,                        // "Shape:Sink"
        R_ROLL,                        // "Shape:Roll"
        R_LOD_COUNT,                   // "Level of Detail:Count"
        R_LOD_NEAR,                    // "Level of Detail:Near"
        R_LOD_FAR,                     // "Level of Detail:Far"
        R_LOD_BILLBOARD_START,         // "Level of Detail:Billboard start"
        R_LOD_BILLBOARD_END,           // "Level of Detail:Billboard end"
        R_LOD_PREVIEW_STYLE,           // "Level of Detail:Preview style"
        R_LOD_TRANSITION_RANGE,        // "Level of Detail:Transition range"
        R_LOD_ENABLED,                 // "Level of Detail:Enabled"
        R_LEAF_CULL_TOLERANCE,         // "Leaf Collision:Cull tolerance"
        R_LEAF_CULL,                   // "Leaf Collision:Cull"
        R_LEAF_SPREAD_OUT,             // "Leaf Collision:Spread out"
        R_LEAF_RESTORE_CULLED,         // "Leaf Collision:Restore culled"
        R_LEAF_SPREAD_FACTOR,          // "Leaf Collision:Spread factor"
        R_LEAF_AUTOMATIC,              // "Leaf Collision:Automatic"
        R_LEAF_RESTORE_SPREAD,         // "Leaf Collision:Restore spread"
        R_LEAF_ENABLED,                // "Leaf Collision:Enabled"
        R_DEGRADATION_ENABLED,         // "Interactive Degradation:Enabled"
        R_LOW_DETAIL_NAVIGATION,       // "Interactive Degradation:Low detail navigation"
        R_FILE_COMPRESSION,            // "File:Use compression"
        R_FILE_EMBED_GEOMETRY,         // "File:Embed geometry"
        R_FILE_AO_ON_LOAD,             // "File:Compute AO on load"
        R_FILE_FIX_LEAF_WINDING,       // "File:Fix leaf winding"
        R_FILE_COMPATIBILITY,          // "File:Maximize compatibility"
        R_PROXY_AUTOMATIC,             // "Proxy Collision:Automatic"
        R_PROXY_CULL,                  // "Proxy Collision:Cull"
        R_PROXY_RESTORE_CULLED,        // "Proxy Collision:Restore culled"
        R_PROXY_SCALE,                 // "Proxy Collision:Scale"
        R_QUADS_BRANCHES,              // "Generation:Geometry:Branches/Caps"
        R_QUADS_LEAVES,                // "Generation:Geometry:Leaves/Fronds/Meshes"
        R_QUADS_SUBDIVISION,           // "Generation:Geometry:Subdivision"
        R_LEAF_STYLE,                  // "Leaf Collision:Style"
        R_MAKE_BILLBOARDS,             // "Compile:Make billboards"
        R_HORIZONTAL_BILLBOARD,        // "Compile:Horizontal billboard"
        R_ATLAS_SIZE,                  // "Compile:Billboard atlas size"
        R_LEAF_VIEW_BASED,             // "Leaf Collision:View based"
        R_LEAF_COLLISION_TEST,         // "Leaf Collision:Collision test"
        R_LOD_SCREEN_AREA_SCALE,       // "Level of Detail:Screen area scale"
        R_LIGHTMAP_RESOLUTION,         // "Lightmap:Target resolution"
        R_LIGHTMAP_MULTIPLIER,         // "Lightmap:Display multiplier"
        R_LIGHTMAP_WORLD_SCALE,        // "Lightmap:World units scale"
        R_RANDOMIZE_WITH_SEED,         // "Global:Randomize with seed"
        R_LEAF_CULL_SIBLINGS,          // "Leaf Collision:Cull siblings"
        R_SUBDIVISION_RELAX,           // "Subdivision:Relax"
        R_SUBDIVISION_LEVEL,           // "Subdivision:Level"
        R_DYNAMIC_LOD_NUMBER,          // "Dynamic LOD:Number"
        R_DYNAMIC_LOD_BRANCHES,        // "Dynamic LOD:Branches"
        R_DYNAMIC_LOD_LEAVES,          // "Dynamic LOD:Leaves"
        R_DYNAMIC_LOD_FRONDS,          // "Dynamic LOD:Fronds"
        R_DYNAMIC_LOD_ENABLED,         // "Dynamic LOD:Enabled"
        R_DYNAMIC_LOD_GROW_SCALE,      // "Dynamic LOD:Leaf Settings:Grow scale"
        R_DYNAMIC_LOD_DECORATIONS,     // "Dynamic LOD:Decorations"
        R_VERTEX_COLORS,               // "Compute Flags:Vertex colors"
        R_VERTEX_COLOR_RED,            // "Vertex Color:Red"
        R_VERTEX_COLOR_GREEN,          // "Vertex Color:Green"
        R_VERTEX_COLOR_BLUE,           // "Vertex Color:Blue"
        R_DYNAMIC_LOD_JUMBLE,          // "Dynamic LOD:Leaf Settings:Jumble"
        R_DYNAMIC_LOD_SEED,            // "Dynamic LOD:Leaf Settings:Seed"
        R_USER_DATA,                   // "Arborvane SDK:User data"
        R_EDIT_SCRIPT,                 // "Rules:Edit script..."
        R_UNIFY_CHILD_ORIENTATIONS,    // "Shape:Unify child orientations"
        RECORD_COUNT
    };

    // "Leaf Collision:Automatic" choices.
    enum ELeafCollisionMode
    {
        LEAF_NONE,
        LEAF_CULL,
        LEAF_SPREAD,
        LEAF_SPREAD_THEN_CULL,
        LEAF_CULL_THEN_SPREAD
    };

    // Shader classes of the disc's render batches.
    static constexpr std::int32_t knOutlineShaderClass = 16;
    static constexpr std::int32_t knFaceShaderClass = 17;
    // The draw-filter bit that lets points be projected back onto the disc.
    static constexpr std::uint32_t kuDiscProjectionFlag = 0x200;

    CStartNode();
    ~CStartNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // ---- Display-object interface ----
    // The root is never marked selected.
    void SetSelected(bool bSelected) override;
    // The node base's data, then the radius, copies of the level-of-detail settings and the tree
    // information pairs.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    // Reads back the radius and the tree information; the copied settings travel as generator
    // properties and are not read.
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // The buttons of the settings act on the tree model.
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;

    // ---- Own-property filter and toolbar groups ----
    // The root keeps no per-node sheet.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    // "Gen", "Shape", "LOD" and "Collision".
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;

    // ---- Node interface ----
    bool IsTreeRoot() const override;
    // A generator placed on the root was reset: the root places its nodes anew at the next pass.
    void OnGeneratorReset(CGenerator* pGenerator);
    // Children of the tree node take their radius share from its radius, not its length.
    float GetRadiusForChildren() const override;
    bool IsRootLike() const override;
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    // Draws the cage, then the node base's drawing.
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // The cage follows the root's generator.
    void SetGenerator(CGenerator* pGenerator) override;
    // Binding the icon texture belongs to the viewport's drawing code.
    // Store the value, then pass the change on to the tree model.
    void SetParameter(int nIndex, const SNodeParameter& parameter) override;
    void SetParameterValue(int nIndex, float fValue) override;
    // The disc radius, kept just above 0 so that children may attach to a root of radius 0.
    float GetLength() const override;
    float GetStrokeSpacingBase() const override;
    // The generator's "Shape:Radius".
    float GetParentLengthFactor(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const override;
    // Scales the size scalar, the sink and the level-of-detail distances, then the node edits.
    void SetCommonEdits(float fFactor, const QString& strUndoLabel) override;
    // The disc: radius, outline and face meshes, then the cage.
    void ComputeSpine() override;
    // A point of the disc at radial fraction fPosition and angular fraction fAngle, with a frame
    // whose X runs along the circle and whose Y points at the centre.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // "Shape:Unify child orientations": children take the root's own start frame.
    bool IsRootFrameShared() const override;
    // The ground plane ahead of the ray's origin.
    bool IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit) override;
    // The ground plane behind the ray's origin, else ahead of it.
    bool IntersectRayFrame(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecPosition,
                           SMatrix3x3& matFrame) override;
    bool ShowsGenerationProperties() const override;
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;
    bool IsDrawable(bool bWithAncestors) const override;
    // Three handles: "Radius", "Roll" and "Sink".
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    bool OwnsCage() const override;
    CNode* GetCage() const override;
    CNode* GetSubdivisionCage() const override;
    // The whole-tree cage's refined surface goes out with the root.
    void AddGeometryBatches(IExportGeometrySink& geometry) override;

    // ---- Settings read by the rest of the program ----
    // Pixels of "Lightmap:Target resolution"; 128 for anything outside the list.
    int GetLightmapResolution() const;
    int GetLightmapDisplayMultiplier() const;
    // Writes the billboard settings; true when billboards are compiled at all.
    bool GetCompileSettings(bool& bHorizontalBillboard, int& nAtlasSize) const;
    // The generator's "Arborvane SDK:User data"; empty without one.
    QString GetUserData() const;
    void SetDegradation(bool bOn);
    void SetLowDetailNavigation(bool bOn);
    void ToggleDegradation();
    void ToggleLowDetailNavigation();
    // False when the tree generator has no such property.
    bool ToggleDynamicLod();
    void ClearLeafCollision();
    bool UnifiesChildOrientations() const;

    // ---- Buttons and the generator's sheet ----
    bool IsButtonProperty(ZelProperty* pProperty) const;
    void OnButtonProperty(ZelProperty* pProperty);
    // Greys the settings that depend on a switch; aGeneratorProperties is indexed by record.
    void UpdatePropertyStates(const PropertyList& aGeneratorProperties) const;

    // ---- Disc queries ----
    // The position part of GetAttachmentFrame.
    SVector3 GetPositionAt(float fPosition, float fAngle) const;
    // Radial and angular fractions of a point strictly inside the disc; u = -1, v = 0 otherwise.
    bool ProjectToDisc(const SVector3& vecPoint, float& fU, float& fV, float& fAngle) const;
    // z = -"Shape:Sink".
    SPlane GetGroundPlane() const;
    std::array<float, 3> GetVertexColor() const;
    // Shaded rings on the disc between two radial fractions, most opaque around the focus.
    void DrawRangeHighlight(bool bDraw, float fStart, float fEnd, float fFocus, float fWidth, float fHardness,
                            bool bSkip) const;

    // The full-detail skins of every shown node that is not a leaf, as obstacles for the leaves of
    // the collision pass.
    void BuildTriangleChunks(std::vector<STriangleChunk>& aObstacles) override;

    float GetRadius() const { return m_fRadius; }
    const SSkinMesh& GetOutlineMesh() const { return m_outlineMesh; }
    const SSkinMesh& GetFaceMesh() const { return m_faceMesh; }
    const std::map<QString, QString>& GetTreeInformation() const { return m_mapTreeInformation; }
    const std::map<QString, QString>* FindTreeInformation() const override { return &m_mapTreeInformation; }
    std::map<QString, QString>& GetTreeInformation() { return m_mapTreeInformation; }

private:
    // Record index of a generator property by its key; -1 for none.
    int FindRecord(const ZelProperty* pProperty) const;
    float GetFloatSetting(int nRecord) const;
    std::int32_t GetIntSetting(int nRecord) const;
    bool GetBoolSetting(int nRecord) const;
    CTreeModel* GetModel() const;
    // The tree generator's property of that key; null without one.
    ZelProperty* FindGeneratorProperty(const char* szKey) const;
    bool SetGeneratorBool(const char* szKey, bool bValue, bool bToggle);
    // What a change of parameter nIndex asks of the tree model.
    void ReactToParameter(int nIndex);
    // Packed RGBA8 colour of the disc's vertices.
    std::uint32_t GetDiscColor() const;

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    // The ring of the disc and one radius line, as line segments.
    SSkinMesh m_outlineMesh;
    SSkinMesh m_faceMesh;
    // The whole-tree subdivision cage, made through the node-type registry.
    std::unique_ptr<CNode> m_pCage;
    float m_fRadius = 0.0f;
    // Free key and value pairs kept with the tree, ordered by key.
    std::map<QString, QString> m_mapTreeInformation;
    // The handle list the root filled last; not owned: the node manipulator keeps it while it is
    // attached to the root.
    SManipulatorHandleList* m_pHandles = nullptr;
};
