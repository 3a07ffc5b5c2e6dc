#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SPlane.h"
#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "mesh/CRayCast.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SRegionSpinePoint.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"
#include "nodes/stitch/SStitchLodGeometry.h"

#include <QString>

#include <array>
#include <cfloat>
#include <cstdint>
#include <vector>

struct SBandRingSettings;
enum class EBandRingResult;

// The node of type "Stitch": it sits inside a limb of its parent branch mesh and joins the limbs
// that grow from it onto that mesh. It measures the limb around its point, offers its children the
// point, the spine and the shaping of their base, and is placed with anchor edits by its tools.
class CStitchNode : public TNodeType<CStitchNode, NODE_TYPE_STITCH>
{
public:
    // Template records; the number is the stored index, so the order is fixed.
    enum ERecord
    {
        R_WRAP_CHILD_SHAPING,         // "Blend Region:Geometry:Child shaping"
        R_HEIGHT,                     // "Blend Region:Height"
        R_CLEARANCE,                  // "Blend Region:Clearance"
        R_WRAP_NOISE_AMOUNT,          // "Blend Region:Opacity:Noise:Amount"
        R_WRAP_NOISE_SCALE,           // "Blend Region:Opacity:Noise:Scale"
        R_WRAP_NOISE_CONTRAST,        // "Blend Region:Opacity:Noise:Contrast"
        R_WRAP_OPACITY_FADE,          // "Blend Region:Opacity:Fade"
        R_TOOL_CENTER,                // "Settings:Tools:Center"
        R_TOOL_ORIENT,                // "Settings:Tools:Orient to look vector"
        R_WRAP_OPACITY_ENABLE,        // "Blend Region:Opacity:Enable"
        R_WRAP_SEAL,                  // "Blend Region:Geometry:Seal"
        R_WRAP_TESSELATE,             // "Blend Region:Geometry:Tesselate"
        R_WRAP_NOISE_SEED,            // "Blend Region:Opacity:Noise:Seed"
        R_WRAP_MINIMUM_GAP,           // "Blend Region:Geometry:Minimum gap"
        R_LIGHTMAP_WEIGHT,            // "Lightmap:Weight"
        R_WRAP_SEGMENTS,              // "Blend Region:Geometry:Segments"
        R_STYLE,                      // "Settings:Style"
        R_WELD_SPREAD_AMOUNT,         // "Weld:Spread:Amount"
        R_WELD_SPREAD_UPPER,          // "Weld:Spread:+ Upper"
        R_WELD_SPREAD_LOWER,          // "Weld:Spread:+ Lower"
        R_WELD_ENABLED,               // "Weld:Enabled"
        R_WELD_OFFSET,                // "Weld:Geometry:Offset"
        R_WELD_STRETCH,               // "Weld:Geometry:Stretch"
        R_WELD_BLEND_AMOUNT,          // "Weld:Blend:Amount"
        R_WELD_BLEND_CONTRAST,        // "Weld:Blend:Contrast"
        R_WELD_BLEND_NOISE,           // "Weld:Blend:Noise"
        R_WELD_BLEND_ENABLED,         // "Weld:Blend:Enabled"
        R_BAND_MATERIAL,              // "Band Region:Band Material:Material"
        R_BAND_TESSELATE,             // "Band Region:Geometry:Tesselate"
        R_BAND_GENERATE_TEXTURES,     // "Band Region:Band Material:Generate textures..."
        R_BAND_SHOW,                  // "Band Region:Texture Blend:Show"
        R_BAND_PINCH_V_LOW,           // "Band Region:Geometry:Pinch V:Low"
        R_BAND_PINCH_V_HIGH,          // "Band Region:Geometry:Pinch V:High"
        R_BAND_SEGMENTS,              // "Band Region:Geometry:Segments"
        R_WRAP_BLEND_NOISE_SCALE,     // "Blend Region:Texture Blend:Noise scale"
        R_WRAP_BLEND_PINCH,           // "Blend Region:Texture Blend:Pinch"
        R_WRAP_BLEND_NORMAL_AMOUNT,   // "Blend Region:Texture Blend:Normal map amount"
        R_WRAP_BLEND_NORMAL_SHARPNESS, // "Blend Region:Texture Blend:Normal map sharpness"
        R_WRAP_BLEND_CUSTOM_AMOUNT,   // "Blend Region:Texture Blend:Custom map amount"
        R_WRAP_BLEND_5,               // "Blend Region:Texture Blend:5"
        R_WRAP_BLEND_SHARPNESS,       // "Blend Region:Texture Blend:Sharpness"
        R_WRAP_BLEND_RANDOMIZE,       // "Blend Region:Texture Blend:Randomize"
        R_BAND_TEXTURE_SIZE,          // "Band Region:Band Material:Texture size"
        R_BAND_ENABLE,                // "Band Region:Enable"
        R_BAND_OVERLAP,               // "Band Region:Geometry:Overlap"
        R_LOD_WEIGHT,                 // "Dynamic LOD:Weight"
        R_LOD_RESTITCH,               // "Dynamic LOD:Restitch lower LODs"
        R_LOD_SEGMENTS,               // "Dynamic LOD:Segments"
        R_LOD_TESSELATION,            // "Dynamic LOD:Tesselation"
        R_BAKE_REVERSE,               // "Snap Region:Reverse"
        R_BAKE_ROTATE,                // "Snap Region:Rotate"
        R_BAKE_FALLOFF,               // "Snap Region:Falloff"
        R_BAND_MASK,                  // "Band Region:Texture Blend:Mask"
        R_BAND_STRETCH,               // "Band Region:Texture Blend:Stretch"
        R_BAND_SHIFT,                 // "Band Region:Texture Blend:Shift"
        R_BAND_REPEAT,                // "Band Region:Texture Blend:Repeat"
        R_TOOL_ALIGN_SHORT,           // "Settings:Tools:Align with parent (short branch)"
        R_TOOL_RESET,                 // "Settings:Tools:Reset"
        R_TOOL_ALIGN_LENGTH_SCALE,    // "Settings:Tools:Align length scale"
        R_TOOL_COPY_PLACEMENT,        // "Settings:Tools:Copy placement"
        R_TOOL_PASTE_PLACEMENT,       // "Settings:Tools:Paste placement"
        R_BAND_UV_STYLE,              // "Band Region:Geometry:UV style"
        R_BAND_U_SHIFT,               // "Band Region:Geometry:U shift"
        R_BAND_V_SCALE,               // "Band Region:Geometry:V Scale"
        R_IN_PLACE,                   // "Settings:In place"
        R_CLEARANCE_SPREAD,           // "Blend Region:Clearance spread"
        R_BAKE_BLEND_RANGE,           // "Snap Region:Blend:Range"
        R_BAKE_BLEND_MASK,            // "Snap Region:Blend:Mask"
        R_BAKE_BLEND_STRETCH,         // "Snap Region:Blend:Stretch"
        R_BAKE_BLEND_SHIFT,           // "Snap Region:Blend:Shift"
        R_BAKE_BLEND_REPEAT,          // "Snap Region:Blend:Repeat"
        R_WELD_THRESHOLD,             // "Settings:Weld threshold"
        R_TOOL_ALIGN_MEDIUM,          // "Settings:Tools:Align with parent (medium branch)"
        R_TOOL_ALIGN_LONG,            // "Settings:Tools:Align with parent (long branch)"
        R_WELD_SCALE_POSITION,        // "Settings:Weld Scale:Position"
        R_WELD_SCALE_UV,              // "Settings:Weld Scale:UV"
        R_BAND_CHILD_RADIUS_SCALE,    // "Band Region:Geometry:Child radius scale"
        R_BAKE_BLEND_RELAX,           // "Snap Region:Blend:Relax"
        R_BAND_ALLOW_UV_AREAS,        // "Band Region:Band Material:Allow UV areas"
        R_ENABLED,                    // "Settings:Enabled"
        R_BAND_CREATE_MATERIAL,       // "Band:Band Material:Create/Apply material..."
        R_LOOP_TOLERANCE_SCALE,       // "Settings:Loop tolerance scale"
        R_LOCKED,                     // "Settings:Locked"
        RECORD_COUNT
    };

    // What the stitch builds at the joint; the values are the stored ones (4 is not used).
    enum EStitchStyle : std::int32_t
    {
        STYLE_WRAP = 0,
        STYLE_BAND = 1,
        STYLE_CUT = 2,
        STYLE_DISABLED = 3,
        STYLE_BAKE = 5
    };

    // Band UV styles.
    enum EBandUvStyle : std::int32_t
    {
        UV_MAKE_NEW_MAPS = 0,
        UV_USE_EXISTING_MAPS = 1
    };

    static constexpr int knProbeRays = 32;

    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    CStitchNode();
    ~CStitchNode() override;

    // ---- Display object, identity and property reactions ----
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    // The generator sheet shows what the row's style uses.
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bDisplayFlag) const override;
    bool LoadNodeIcon(const PropertyList* pGeneratorProperties) override;
    // The sheet's tabs: the style's own groups, from the row's style or the node's.
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups, const PropertyList* pGeneratorProperties) override;
    bool IsStitch() const override { return true; }
    bool IsStitchType() const override { return true; }
    bool HasBandMesh() const override { return m_sBandMesh.m_uiNumIndices > 0; }
    void SetUseBakeTangentMesh(bool bUse) override { m_bUseBakeTangentMesh = bUse; }
    bool IsConversionOrStitch() const override { return true; }
    // The start frame is the parent's, moved and turned by the anchor edits alone.
    bool IsSurfaceCopyNode() const override { return true; }
    bool SupportsClickPlace() const override { return false; }
    // A stitch generator computes its nodes one after another, and so do the generators on it.
    bool RequiresOrderedCompute() const override { return true; }
    bool OrdersChildCompute() const override { return true; }
    // Whether the freehand panel and the node manipulators may edit the node's vertices.
    bool TakesFreehandEdits() const;

    // The gizmo offset is saved with the node.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // Scaling the node's edits scales the gizmo offset with them.
    void SetCommonEdits(float fFactor, const QString& strUndoLabel) override;
    // The start sits the gizmo offset along the parent's axis, before the anchor edits move it.
    SVector3 GetSurfaceCopyOffset() const override { return SVector3(0.0f, 0.0f, m_fGizmoOffset); }
    // A stitch linked under a new parent puts its gizmo at the parent's default offset.
    void LinkTo(ZelDisplayObject* pNewParent, bool bUpdateLists) override;

    // ---- Passes ----
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    void SetLodCount(int nCount) override;
    float GetLodWeight() const override;
    int LodKind() const override { return 7; }
    // The placement probe: 32 rays round the stitch point across its axis against the surface node.
    void MeasureStitchRing(CNode& surface);

    void ComputeExtraPass(int nPass) override;
    void BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame, float fScale,
                          float fNextScale, bool bFirstPass) override;
    // The placing aids: probe spokes while unplaced, clearance bands and failed rays while selected.
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    void DrawClearanceBands() const;
    void DrawProbeSpokes(const SCameraView& view) const;
    // A camera-facing icon over the stitch point: whether the stitch found its place in the limb.
    void DrawStatusIcon(const SCameraView& view) const;
    // A flat panel at the window's foot: the child's cut base in the band's texture space with the
    // parent blended over it, as the band texture bake will draw them.
    void DrawTextureBlendPreview(CTreeModel& model, const SCameraView& view) const;
    // The meshes of the style at a level, and their area for ranking.
    void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts) override;
    float GetLodSize() const override;
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    // Parts "Parent" (0), "Band" (1) and "Child" (2).
    int GetSkinCount() const override;
    QString GetGeometryPartName(int nPart) const override;
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;

    // ---- Style builders ----
    // Band: cuts the parent and the child apart round the axis and joins their cut loops with a
    // band of rings along the stitch spine, one level into record.
    void BuildBandGeometry(SStitchLodGeometry& record, int nLevel);
    // "Band Region:Band Material:Material" into the band's material and UV area.
    void ResolveBandMaterial();
    // Band without a child: from the parent's cut loop to a circle round the child point.
    void BuildBandGeometryInPlace(SStitchLodGeometry& record, int nLevel);
    // The two-point stitch spine into one point per band ring.
    void ResampleSpine(const SStitchLodGeometry& record);
    // Wrap and Cut: the parent's surface round the axis, cut at the parent cut plane (Cut keeps
    // what lies below it) or between it and the top plane, sliced into rings (Wrap).
    void BuildWrapOrCutGeometry(SStitchLodGeometry& record, int nLevel, CNode& parent);
    // Wrap: fades the wrap with height and seals it onto the child's skin of the level.
    void ShapeWrapVertices(SSkinMesh& mesh, int nLevel);
    void BuildChildCutMesh(CNode& child, int nLevel);
    void CutParentRegion(SStitchLodGeometry& record, CNode& parent, int nLevel);
    void CutChildRegion(SStitchLodGeometry& record, CNode& child, int nLevel);
    void BuildBlendRegion(CNode& parent);
    // Bake: the parent's triangles near the capture behind the stitch and in the clearance cone
    // above the top plane leave the parent; those near the capture or crossing the plane, cut at it,
    // become the record's parent mesh with the cut points of the loop.
    void BuildBakeRegion(SStitchLodGeometry& record, int nLevel, CNode& parent);
    // Take (near the capture, or crossing the top plane in the clearance cone) and drop (wholly
    // above it in the cone) flags of the parent's triangles.
    void ClassifyBakeTriangles(std::vector<std::int32_t>& anTake, std::vector<std::int32_t>& anDrop, int nTriangles,
                               float R, float k, float c, const SSkinMesh& source, const SSkinMesh& mesh) const;
    // Bake: the region mapped like the child (band mesh) and plain (bake parent mesh).
    void BuildBakeMeshes();
    // The band mesh's frames in the parent's tangent space.
    void BuildBakeTangentMesh();
    // Whether the point lies between two successive capture planes, within fFactor of a radius.
    bool IsNearCapture(const SVector3& vecPoint, float fFactor) const;
    // The closed loop the last marking cut left in mesh; false, clearing the valid flag, without one.
    bool DetectCutLoop(const std::vector<SVector3>& aCutPoints, const SSkinMesh& mesh,
                       std::vector<SMeshVertex>& aLoop);
    void OrderBakeLoop(SStitchLodGeometry& record);
    // Turns the spine's frames about its axis so their X axes point at the loop's first vertex.
    void AlignFramesToLoop(const SStitchLodGeometry& record);

    // ---- Services to the children ----
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue, float& fAttachRadius,
                            void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator, bool bFlag) override;
    // The child's surface: the level-0 blend mesh and the stitch spine (slot -5 leaves the spine).
    void GetSegment(int nSegment, int nSpineLevel, const std::vector<SSpinePoint>*& pSamples, const SSkinMesh*& pSkin,
                    const SSkinMesh*& pWeldSkin, bool& bSkinny, bool& bBreak, bool bForward) const override;
    bool GetChildBlendSettings(float& fInset, float& fLength, float& fReach) const override;
    float GetChildShapingValue(float fPosition) const override;
    // Wrap, Bake, and Band on existing maps: the child's first rings are shaped onto the parent.
    bool ShapesChildStart() const override;
    // Wrap, and Band making new maps: the child's base conforms to the parent's surface.
    bool ConformsChildren(float& fInset, float& fBandLength, float& fReach) const override;
    float GetConformWeight(float fFraction) const override;
    bool UsesNewBandMaps() const;
    // A band on the existing maps is built in place at every level, one on new maps in full: the
    // same rule chooses the builder at full detail and at the reduced levels.
    bool BuildsBandInPlace() const { return m_eStyle == STYLE_BAND && !UsesNewBandMaps(); }
    bool HasStitchRing() const override;
    void GetStitchRing(int nLevel, std::vector<SMeshVertex>& aRing) const override;
    float GetStitchRingAngle(int nLevel, int k, float fFraction, int n) const override;
    void PrepareStitchRays() override;
    float CastStitchRay(const SVector3& vecOrigin, const SVector3& vecDirection, const SVector3& vecSecond,
                        SMeshVertex& hit) override;
    // How much a child at fDistance along it takes of the Bake region.
    float GetStitchBlend(float fDistance) const override;
    bool IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit) override;
    // The parent's length.
    float GetLength() const override;
    float GetRadius() const override;
    float GetSizeMeasure() const override;
    std::uint32_t GetBoneIdAt(float fPosition) override;
    bool IsLodRecordMarked(int nLevel) const override;

    // ---- Placement tools ----
    // Places the stitch in the limb at a point picked along vecViewDirection (the anchor object's drag).
    void ApplyAnchorToNode(const SVector3& vecPoint, const SVector3& vecViewDirection) override;
    // As above; false when the stitch was not moved.
    bool PlaceAtPickedPoint(const SVector3& vecPoint, const SVector3& vecViewDirection);
    void CenterStitch();
    void AlignWithParent(float fFraction, int nSteps, const SVector3& vecDirection);
    bool TraceParentAxis(float fFraction, int nSteps, const SVector3& vecStart, SVector3& vecAxis) const;
    void CopyPlacement() const;
    void PastePlacement();
    bool ApplyConversionPlacement(const SVector3& vecPosition, const SMatrix3x3& matOrientation) override;
    // Turns the stitch's axis against the active view's look direction.
    void OrientToLookVector();
    // Clears the anchor edits and puts the gizmo back at its default offset.
    void ResetStitchPlacement();
    // The band bake through the application: image files, or also a material the band then wears.
    // Both refuse with an alert while there is no single band to bake.
    void GenerateBandTextures();
    void CreateBandMaterial();
    // The generator sheet's band bake buttons reach the generator's one stitch, or its selected one.
    bool IsGeneratorActionProperty(const ZelProperty* pProperty) const override;
    void OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator) override;
    // "Lightmap:Weight" back from the generator (one undo step), or back to its default curves.
    void ResetLightmapScalars() override;
    void ResetLightmapWeights(PropertyList& aGeneratorProperties) override;

    // ---- State for callers and tests ----
    std::int32_t GetStyle() const { return m_eStyle; }
    bool IsInPlace() const { return m_bInPlace; }
    bool IsPlacementValid() const { return TestState(NS_VALID_POSITION); }
    const SVector3& GetStitchPoint() const { return m_vecPosition; }
    const SMatrix3x3& GetStitchFrame() const { return m_matOrientation; }
    float GetScale() const { return m_fScale; }
    float GetMinRadius() const { return m_fMinRadius; }
    float GetProbeRadius() const { return m_fProbeRadius; }
    const std::array<float, 4>& GetProbeColor() const { return m_colorProbe; }
    int GetProbeMisses() const { return m_nProbeMisses; }
    const std::vector<SSpinePoint>& GetPlacementSpine() const { return m_vPlacementSpine; }
    const std::vector<SSpinePoint>& GetSpine() const { return m_vSpine; }
    const SPlane& GetPlane(int nIndex) const { return m_aPlanes[std::size_t(nIndex)]; }
    const SVector3& GetParentPoint() const { return m_vecParentPoint; }
    const SVector3& GetChildPoint() const { return m_vecChildPoint; }
    int GetLodRecordCount() const { return 1 + int(m_aLods.size()); }
    const SStitchLodGeometry* GetLodRecord(int nLevel) const;
    float GetBandAspect() const { return m_fBandAspect; }
    // How far along the stitch axis the gizmo handle sits.
    float GetGizmoOffset() const { return m_fGizmoOffset; }
    float GetLoopTolerance() const { return m_fLoopTolerance; }
    const std::vector<SVector3>& GetProblemSegments() const { return m_vProblemSegments; }
    const SSkinMesh& GetChildCutMesh() const { return m_sChildCutMesh; }
    const SSkinMesh& GetParentRegionMesh() const { return m_sParentRegionMesh; }
    const SSkinMesh& GetBandMesh() const { return m_sBandMesh; }
    const SSkinMesh& GetBakeTangentMesh() const { return m_sBakeTangentMesh; }

private:
    // A probe record: where the ray met the parent, or its fallback point, and whether it met it.
    struct SProbeRecord
    {
        SVector3 m_vecPoint;
        bool m_bHit = false;
    };

    // The document or an undo step is being read: tools must not fire.
    static bool AreActionsBlocked();
    float ParamFloat(int nRecord) const { return m_aParams[std::size_t(nRecord)].GetFloat(m_vecEdits); }
    std::int32_t ParamInt(int nRecord) const { return m_aParams[std::size_t(nRecord)].GetInt(m_vecEdits); }
    bool ParamBool(int nRecord) const { return m_aParams[std::size_t(nRecord)].GetBool(m_vecEdits); }
    // The parent when it is a branch mesh: the surface the stitch sits in.
    CNode* GetSurfaceNode() const;
    SStitchLodGeometry* LodRecord(int nLevel);
    // The anchor writes of the tools.
    void EnsureAnchorProperties();
    void MoveAnchorBy(const SVector3& vecDisplacement);
    void TurnAnchorTowards(const SVector3& vecDirection);
    void TurnAnchorTo(const SMatrix3x3& matTarget);
    bool IsReadyForBandTextures() const;
    // The chosen image path; empty when cancelled.
    QString BakeBandTextures();
    // Re-places the node and its parent and shows the new anchor.
    void FinishAnchorChange();
    // The common start of every cut: the source's meshes of the level, or false (valid flag cleared,
    // message 79 when it has no stitchable geometry). bHeight refuses a negative blend height too.
    bool OpenStitchSource(CNode& source, int nLevel, bool bHeight, const SSkinMesh*& pSource, SSkinMesh*& pMesh);
    // Triangles cut out of a level mesh: their original corners come back from the source before the
    // next cut, so a stitch recomputed without its parent does not cut a second hole.
    void RestoreCutTriangles(const SSkinMesh& source, SSkinMesh& mesh, std::vector<std::uint32_t>& aCut) const;
    // Takes the parent's triangles in the clearance cylinder and cone above the parent cut out of
    // mesh, choosing from source; the cylinder's, unless wholly above the top plane, become the
    // working mesh. Returns how many were cut out.
    std::int32_t TakeParentRegion(const SSkinMesh& source, SSkinMesh& mesh, int nLevel,
                                  std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& aIndices,
                                  bool bResetAttributes);
    // A stitch that ends up invalid gives the parent and the child back what it cut out of them.
    void UndoStitchCuts();
    // Splits every working triangle at the plane, then drops the removed entries.
    void ClipWorkingMesh(const SPlane& plane, std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& aIndices,
                         bool bRemoveAbove, bool bMarkCut, std::vector<SVector3>* pCutPoints,
                         std::vector<std::int32_t>* pCutIndices) const;
    // Half the smallest vertex gap times "Settings:Weld Scale:Position", and the UV tolerance.
    void GetWeldTolerances(const std::vector<SMeshVertex>& aVertices, float& fPosition, float& fUv) const;
    // The vertex edits of skin nSkin at the level applied to mesh; message 104 when they were reset.
    void ApplyStitchVertexEdits(SSkinMesh& mesh, int nSkin, int nLevel);
    void FillBandRingSettings(SBandRingSettings& settings) const;
    // A band whose rings could not be built: the user learns which surface a ray missed.
    void FailBandRings(EBandRingResult eResult);
    // The limb has a skin at the level to join.
    bool HasChildAtLevel(int nLod) const;
    // The capture of the parent behind a Bake stitch; false when it failed.
    bool CaptureBakeRegion(CNode& surface);
    // The Bake part of the structure pass: capture, region, loop, its order and the frames.
    void BuildBakeStructure(CNode& surface);
    // The first child node, the limb a Band joins on.
    CNode* GetChildLimb() const;

    // Template groups.
    static void BuildSettingsTemplates(std::vector<SPropertyTemplate>& aRecords);
    static void BuildWrapTemplates(std::vector<SPropertyTemplate>& aRecords);
    static void BuildBandTemplates(std::vector<SPropertyTemplate>& aRecords);
    static void BuildWeldTemplates(std::vector<SPropertyTemplate>& aRecords);
    static void BuildDynamicLodTemplates(std::vector<SPropertyTemplate>& aRecords);
    static void BuildBakeTemplates(std::vector<SPropertyTemplate>& aRecords);

    std::array<SNodeParameter, RECORD_COUNT> m_aParams;
    std::array<std::int32_t, 2> m_anSeedOverride = {0, 0};
    // Work meshes of the Band style.
    SSkinMesh m_sChildCutMesh;
    SSkinMesh m_sParentRegionMesh;
    SSkinMesh m_sChildRegionMesh;
    SSkinMesh m_sBlendTextureMesh;
    SSkinMesh m_sBlendTextureSource;
    SSkinMesh m_sSpareMesh;
    SStitchLodGeometry m_sLod0;
    // Levels 1 and up.
    std::vector<SStitchLodGeometry> m_aLods;
    std::vector<SSpinePoint> m_vPlacementSpine;
    // The spine the child follows: the stitch's axis segment.
    std::vector<SSpinePoint> m_vSpine;
    // Every stitch length is a multiple of the parent's radius at the stitch.
    float m_fScale = 1.0f;
    float m_fMinRadius = 0.0f;
    float m_fProbeRadius = -1.0f;
    std::array<float, 4> m_colorProbe = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fBandAspect = 1.0f;
    std::vector<SProbeRecord> m_vProbeRing;
    std::int32_t m_nProbeMisses = 0;
    std::vector<SVector3> m_vProblemSegments;
    SVector3 m_vecParentPoint;
    SVector3 m_vecChildPoint;
    // 0 the parent cut plane, 2 the top plane, 3 the child cut plane.
    std::array<SPlane, 4> m_aPlanes;
    std::int32_t m_nParentMaterial = -1;
    std::int32_t m_nParentBlendMaterial = -1;
    std::int32_t m_nChildMaterial = -1;
    std::int32_t m_nBandMaterial = -1;
    std::int32_t m_eStyle = STYLE_WRAP;
    SSkinMesh m_sBandMesh;
    SSkinMesh m_sBakeTangentMesh;
    // Set by the parent's stitch bake for its duration.
    bool m_bUseBakeTangentMesh = false;
    // A conversion's placement was taken (or the node was read with its own anchors): never again.
    bool m_bConversionPlacementApplied = false;
    // The last structure pass found a start frame, which the conversion placement moves from.
    bool m_bStartFrameFound = false;
    SSkinMesh m_sBakeParentMesh;
    float m_fGizmoOffset = 0.0f;
    // While set, the export batches are those the band texture bake draws.
    bool m_bBakingTextures = false;
    bool m_bPendingExtraPass = false;
    SVector3 m_vecPosition;
    SMatrix3x3 m_matOrientation;
    float m_fBandMaxV = 0.0f;
    bool m_bInPlace = false;
    float m_fBakeFalloff = 0.0f;
    // The parent's geometry, remembered between a child's PrepareStitchRays and its rays.
    CNode* m_pGeometrySource = nullptr;
    // The parent's surface before the stitches cut it, which the children's rays meet.
    CRayCast m_sourceRays;
    std::int32_t m_nBandUvArea = -10;
    float m_fLoopTolerance = 0.0f;
    // The parent's axis traced back from a Bake stitch.
    std::vector<SRegionSpinePoint> m_vCapture;
    // The child cut mesh's own texture ranges.
    float m_fChildUMin = FLT_MAX;
    float m_fChildUMax = -FLT_MAX;
    float m_fChildURange = 1.0f;
    float m_fChildVMin = FLT_MAX;
    float m_fChildVMax = -FLT_MAX;
    float m_fChildVRange = 1.0f;
    // Level-0 triangles of the parent this stitch cut last, restored before it cuts again.
    std::vector<std::uint32_t> m_aCutParentTriangles;
    // The child's level-0 triangles a Band cut last: (first index, the three corners).
    CNode* m_pCutChild = nullptr;
    std::vector<std::array<std::uint32_t, 4>> m_aCutChildTriangles;
};
