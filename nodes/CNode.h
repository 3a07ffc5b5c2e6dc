#pragma once

#include "assets/SAssetMask.h"
#include "framework/CArborvaneBaseObject.h"
#include "framework/SGUID.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplayObject.h"
#include "nodes/SCurveParameter.h"
#include "nodes/SNodeEdit.h"
#include "mesh/CRayCast.h"
#include "scene/helpers/IAnchorSubject.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CAssets;
class CForceObject;
class CSkinRayIndex;
struct SCageFace;
struct SCageVertex;
class CGenerator;
class CTreeBuffer;
struct SSkinMesh;
class CTreeModel;
class IExportGeometrySink;
struct SWorldBuildingData;
class ZelBezierSpline;
class ZelMasterXMLInterface;
class ZelProperty;
class ZelPropertyContainer;
struct SAmbientOcclusionStats;
struct SBoneRecord;
struct SBox;
struct SCameraView;
struct STriangleChunk;
struct SLeafCluster;
struct SChildPlacement;
struct SClickSpot;
struct SFreehandBend;
struct SHandDrawnRecord;
struct SManipulatorHandleList;
struct SMeshVertex;
struct SMeshVertexExtra;
struct SNodeFreehandData;
struct SNodeParameter;
struct SNodeVertexEdits;
struct SPropertyTemplate;
struct SRayHit;
struct SSkinMesh;
struct SSpinePoint;
struct SVertexAttributes;

// The base of every node type: one element of the tree (a branch, a leaf, the start node, ...)
// placed on a parent node by the generator that owns it. It holds what all types share (start frame,
// parameters, edits, force parameters, hand-drawn and freehand records, ray caster, state bits)
// and the virtual interface through which generators, the model, documents, drawing, exporters and
// editing tools talk to any node type.
class CNode : public ZelDisplayObject, public CArborvaneBaseObject, public IAnchorSubject
{
public:
    // A generator's property list, indexed by template record.
    using PropertyList = std::vector<ZelProperty*>;
    // A placement list only grows at its end; records never move once appended.
    using PlacementList = std::deque<SChildPlacement>;
    // (name, id) of the assets of one kind, in library order.
    using AssetList = std::vector<std::pair<QString, std::int32_t>>;

    // The object as a node; null for null and for display objects that are not nodes.
    static CNode* AsNodeObject(ZelDisplayObject* pObject);

    // State bits: byte (0 to 3) times 8 plus the bit.
    enum ENodeState : std::uint8_t
    {
        NS_CULLED = 0 * 8 + 0,                  // kept in the file
        NS_VALID_POSITION = 0 * 8 + 1,          // the start frame was computed successfully
        NS_STRUCTURE_DIRTY = 0 * 8 + 2,         // the first pass must run
        NS_GEOMETRY_DIRTY = 0 * 8 + 3,          // the full-geometry pass must run
        NS_CHILDREN_DIRTY = 0 * 8 + 4,          // children must be pruned and regenerated
        NS_PARENT_GEOMETRY_CHANGED = 0 * 8 + 5,
        NS_HAS_SKIN = 0 * 8 + 6,
        NS_SUSPEND_UPDATE = 0 * 8 + 7,          // Update does nothing while set
        NS_REMOVED = 1 * 8 + 0,                 // removed by generation (knockout, pruning, ...)
        NS_DELETED = 1 * 8 + 1,                 // deleted by the user
        NS_COMPUTED = 1 * 8 + 2,
        NS_STOPPED = 1 * 8 + 3,                 // stopped growing or degenerated
        NS_SMART_SAVE = 1 * 8 + 4,
        NS_OWN_PROPERTIES = 1 * 8 + 5,          // prepared for editing
        NS_VISIBLE = 1 * 8 + 6,
        NS_ALLOW_FORCES = 1 * 8 + 7,            // kept in the file
        NS_EXTENSION = 2 * 8 + 0,               // continues its parent instead of branching from it
        NS_BRANCH_MARK = 2 * 8 + 1,             // set by the branch type on itself
        NS_INHERITED_BRANCH_MARK = 2 * 8 + 2,   // an ancestor carries the branch mark
        NS_REVERSED_EXTENSION = 2 * 8 + 3,      // an extension on a reversed spine or of a reversed extension
        NS_COLLIDED = 2 * 8 + 4,
        NS_PARENT_GENERATION = 2 * 8 + 5,       // kept in the file
        NS_CLICK_PLACED = 2 * 8 + 7,
        NS_SIBLING_EXTENSIONS = 3 * 8 + 0,      // kept in the file
        NS_BATCHES_SUBMITTED = 3 * 8 + 1,
        NS_NO_RAY_CAST = 3 * 8 + 2,             // the node keeps no ray caster of its own geometry
        NS_MESSAGES_FRESH = 3 * 8 + 3,          // this compute's structure pass already posted the messages
    };

    // Slots of the common edits, in the order of m_anCommonEditIndex.
    enum ECommonEdit
    {
        CE_POSITION,
        CE_ROTATION,
        CE_SIZE_SCALAR,
        CE_NUMBER_OF_CHILDREN,
        CE_X,
        CE_Y,
        CE_Z,
        CE_SINK,
        CE_ANCHOR_X,
        CE_ANCHOR_Y,
        CE_ANCHOR_Z,
        CE_ANCHOR_AXIS_X,
        CE_ANCHOR_AXIS_Y,
        CE_ANCHOR_AXIS_Z,
        CE_ANCHOR_ANGLE,
        CE_COUNT
    };

    static constexpr int knCommonEditPropertyCount = 17;
    static constexpr std::int32_t knInitialComputeMarker = 5000000;

    CNode();
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    // ---- Overrides of the display-object interface ----
    ~CNode() override;
    // The generator's name and "_node_" with the start position; the type key without a generator.
    QString GetName() const override;
    // Selecting prepares the node for editing; deselecting drops its own properties.
    void SetSelected(bool bSelected) override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    // Only the node's "Common:Clear node edits".
    bool IsActionProperty(ZelProperty* pProperty) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    // Buttons among a generator's own properties that the template node answers for the
    // generator (none by default).
    virtual bool IsGeneratorActionProperty(const ZelProperty* pProperty) const;
    virtual void OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator);
    void SetHidden(bool bHidden) override;
    void ToggleHidden() override;
    // Removed, deleted or culled.
    bool IsInactive() const override;
    // Nodes are drawn by their generator only.
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    bool IsNode() const override;

    // ---- Identity and colours ----
    // The node type's row in the type table; identifiers, keys, names and the editor colour come
    // from it. -1 (no row) gives empty ones.
    virtual int GetNodeTypeIndex() const;
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    virtual std::array<float, 4> GetTintColor() const;
    virtual std::array<float, 4> GetEditorColor(const PropertyList* pGeneratorProperties) const;

    // ---- Type queries ----
    // Base nodes: placed from surface hits, keep their generation seed.
    virtual bool ShowsGenerationSeed() const;
    virtual bool IsBaseReference() const;
    // Stitch nodes join child branches to a shared band; every other node answers no.
    virtual bool IsStitch() const;
    virtual bool IsTreeRoot() const;
    // Start and zone types.
    virtual bool IsRootLike() const;

    // ---- Anchor helper ----
    SVector3 GetAnchorPosition() const override;
    SMatrix3x3 GetAnchorPlacementFrame() const override;
    SMatrix3x3 GetAnchorOrientation() const override;
    ZelPropertyContainer* GetAnchorProperties() override;
    void InvalidateForAnchor() override;
    bool IsAnchorStitch() const override;
    bool TurnsAnchorQuarter() const override;
    void GetAnchorParentMatrix(SMatrix4x4& matOut) const override;
    void ApplyAnchorToNode(const SVector3& vecPoint, const SVector3& vecViewDirection) override;
    bool IsAnchorSubjectSelected() const override;
    // Multiplies this node's placement into a child's matrix; only mesh-placing types have one.
    virtual void GetParentPlacement(SMatrix4x4& matInOut) const;
    // Whether generators may be linked below generators of this type; types without children say no.
    virtual bool AcceptsChildGenerators() const { return true; }
    virtual bool IsBranchMeshNode() const;
    // The branch whose spine a mesh placed on this node follows: a branch answers itself.
    virtual CNode* GetBranchHost();
    virtual bool IsStitchType() const;
    // The conversion-tools and stitch types: their nodes are always written in full.
    virtual bool IsConversionOrStitch() const;
    virtual bool IsTargetOrConversionNode() const;
    virtual bool HasSurfaceCoordinates() const;
    // The start frame copies the parent's.
    virtual bool IsSurfaceCopyNode() const;
    virtual bool HidesActive() const;
    virtual bool IsAncestorSelectedForDraw() const;
    // Forces bend the node's start frame as they bend a branch's.
    virtual bool IsBranchLike() const;
    // Anchors refer to the node, so it wants anchor handles of its own.
    virtual bool IsAnchorTarget() const;

    // ---- Render batches and drawing ----
    virtual void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce);
    // Triangles over the vertices of the skin the node submits to render row 0, fewer than its own
    // where the surface moves by no more than fTolerance, for drawing while the view navigates;
    // the skin they index, or null when the node has no lighter form.
    virtual const SSkinMesh* BuildLowDetailSkin(float fTolerance, std::vector<std::uint32_t>& aIndices) const;
    // Appends the node's drawable geometry parts unless it is removed or deleted.
    virtual void CollectRenderParts(std::vector<SSkinMesh*>& apParts);
    // The triangles of those parts, for the polygon counts; a node that draws lines among them
    // leaves the lines out.
    virtual std::uint64_t CountRenderTriangles();
    virtual int GetDrawnElementCount() const;
    virtual void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view);
    // A skin's vertex frames (SSkinMesh::DrawLines), joining the overlay pass's batch while there is one.
    void DrawSkinFrames(const SSkinMesh& mesh, bool bUseAnchor, bool bIgnorePivots, float fScale) const;
    virtual void DrawSelectionPoints(int nLevel, const SCameraView& view);
    // A level's vertices as points, for the level-of-detail view; nothing for types without levels.
    virtual void DrawLodPoints(int nLevel);
    // Selection overlays show while the node or its generator is selected and neither is hidden.
    bool ShowsSelectionOverlay() const;
    virtual void DrawSubdivisionOutline(int nLevel, const SCameraView& view);
    // The surface by which the model's depth pick finds a subdivision participant whose cage
    // failed (its own meshes are picked through their render batches); nothing by default.
    virtual void DrawForDepthPick();
    virtual void DrawSpineOverlay(int nLevel, const SCameraView& view);
    // The node's draw buffers follow its parent, so a changing parent means redrawing it.
    virtual bool KeepsParentDependentDrawData() const;

    // ---- Generator, class identity and clones ----
    virtual void SetGenerator(CGenerator* pGenerator);
    virtual CGenerator* GetGenerator() const;
    // "Branch", "Batched leaf", "Mesh converter", ...
    virtual QString GetDisplayName() const;
    // The identifier that generators of this type report as their own.
    virtual SGUID GetGeneratorClassId() const;
    // Key used when selecting all nodes like a given one.
    virtual QString GetGeometryKind(const PropertyList* pGeneratorProperties) const;
    // Small per-type code: 8 or more makes children placed on the node take their seed offset from
    // its placement id instead of its seed id (the branch answers 8, every other type 7).
    virtual int GetNodeTypeCode() const;
    virtual CNode* Clone() const = 0;
    // Binds the icon of generators of the type (chosen by their settings where the type has several);
    // false when none could be bound.
    virtual bool LoadNodeIcon(const PropertyList* pGeneratorProperties);
    virtual bool AcceptsForce(const CForceObject* pForce) const;

    // ---- Class template and parameters ----
    // "Random Seeds:Base", "Random Seeds:Geometry", ...
    virtual const std::vector<QString>& GetSeedNames() const = 0;
    virtual QString GetSeedEditorName(int nSeed) const;
    // Template position before which the generator creates its seed properties.
    virtual int GetSeedInsertIndex() const;
    virtual const std::vector<SPropertyTemplate>& GetPropertyTemplates() const = 0;
    virtual const std::vector<int>& GetPropertyOrder() const = 0;
    virtual std::map<QString, int>& GetPropertyNameMap() const = 0;
    // The node's random cursor for seed slot nSeed; null when the type has no such slot.
    virtual std::uint32_t* GetSeedCounter(int nSeed);
    virtual void BuildPropertyTemplate();
    // Copy a base value into parameter nIndex.
    virtual void SetParameter(int nIndex, const SNodeParameter& parameter);
    virtual void SetParameterValue(int nIndex, float fValue);
    virtual void SetCustomValue(int nId, std::int32_t nValue);
    virtual void SetCustomFloat(int nId, float fValue);
    virtual bool IsEditExempt(int nId) const;
    virtual std::int32_t GetCustomValue(int nId) const;
    virtual float GetCustomFloat(int nId) const;
    virtual void CopyAssetSettings(ZelPropertyContainer* pFrom, ZelPropertyContainer* pTo, bool bFlag) const;
    virtual bool IsZone() const;
    // Told after a mesh or a material was set into a generator of the type.
    virtual void OnMeshDropped(CGenerator* pGenerator, int nPropertyIndex);
    virtual void OnMaterialDropped(CGenerator* pGenerator, int nPropertyIndex);

    // ---- Start values ----
    // Both relative start percents.
    virtual void SetStartPercents(float fValue);
    virtual float GetRelativeStartPercent() const;
    virtual float GetRelativeStartPercentForParentCurve() const;
    virtual void SetAbsoluteStartPercent(float fValue);
    virtual float GetAbsoluteStartPercent() const;
    virtual void SetAngleStartPercent(float fValue);
    virtual float GetAngleStartPercent() const;
    virtual void SetSink(float fValue);
    virtual float GetStoredSink() const;
    // (stored sink + sink edit) x size scalar.
    virtual float GetSink() const;
    // The season offset the node's ancestry hands down ("Season:Descendant offset" summed).
    virtual float GetAccumulatedOffset() const;
    // What the node adds to the season offset its descendants inherit.
    virtual float GetOwnOffset() const;
    // The node's distance from the tree's base along the structure, as the parent's frame query
    // gave it when the node was placed.
    float GetDistanceOffset() const { return m_fAttachValue; }
    virtual void CountNodes(int& nCount) const;

    // ---- Node resolution along the hierarchy ----
    virtual CNode* GetBaseNode() const;
    virtual CNode* AsNode();
    // The node that stands for this one as a parent surface.
    virtual CNode* ResolveNode();
    virtual CNode* ResolveExtension();
    virtual CNode* FindReferenceNode();
    // For an extension, the first node along the chain of ancestors that is not culled.
    virtual CNode* SkipExtensions();
    virtual CNode* FindOwningBranch();

    // ---- Child placement on this node ----
    virtual void ProvideChildStartPercents(float& fAbsolute, float& fRelative, float& fAngle) const;
    virtual bool ProvidesChildPlacements() const;
    virtual void GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator,
                                            int nSeedOffset, float fFirst, float fLast, int nAnchors);
    virtual bool SkipsStartFrameAtTip() const;

    // ---- Lengths and size ----
    // A parent must answer above 0 before a child is attached to it.
    virtual float GetLength() const;
    virtual float GetAttachLength() const;
    virtual float GetTotalLength() const;
    virtual float GetGrowthLength() const;
    // A stroke drawn from this node keeps its points a tenth of this length apart.
    virtual float GetStrokeSpacingBase() const;
    // Asked of a generator's template node with the generator and its properties: the length its
    // nodes are nominally given, which proportional placement measures a parent against.
    virtual float GetParentLengthFactor(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const;
    virtual void SetLocalSizeScalar(float fValue);
    virtual float GetLocalSizeScalar() const;
    virtual void SetInheritedSizeScalar(float fValue);
    // Inherited size scalar x (local size scalar + size-scalar edit).
    virtual float GetSizeScalar() const;
    // How many segments a skin of this node spends on a size: kind 0 along a length, kind 1
    // around a radius; 0 for nodes without a skin.
    virtual int GetSegmentsForSize(int nKind, float fSize) const;
    // Asked of a generator's template node with the generator's properties: what the generation
    // algorithms multiply the parent's length by before they place the generator's nodes.
    virtual float GetGenerationLengthFactor(const PropertyList& aGeneratorProperties) const;
    // Asked of a generator's template node: what a node of the generator typically measures, which
    // generation algorithms divide its size measure by; below 0 they measure it by its length.
    virtual float GetTypicalSize(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const;
    // Scales the node's offset edits (scene rescale) and passes the call on to the children.
    virtual void SetCommonEdits(float fFactor, const QString& strUndoLabel);

    // ---- Invalidation ----
    virtual void Invalidate();
    virtual void InvalidateGeometry();
    virtual void InvalidateSubdivision();
    virtual void EraseGeneratedBy(CGenerator* pGenerator);
    // The node's geometry is built from its parent's, so it follows a parent's geometry change.
    virtual bool DependsOnParentGeometry() const;
    virtual void ReleaseRayCaster();
    virtual void ResetPlacement();

    // ---- Compute passes ----
    // Run by the model after all generators.
    virtual void PostPass();
    // First pass: placement and spine or shape.
    virtual void ComputeSpine();
    // Full-detail geometry pass, given the state byte of the dirty bits.
    virtual void BuildGeometry(std::uint8_t uState);
    // Asked of a generator's template node when the generator resets for a compute, before any of
    // its nodes computes; the base has nothing to prepare.
    virtual void PrepareGeneratorCompute(CGenerator* pGenerator, PropertyList& aGeneratorProperties);
    virtual void ComputeExtraPass(int nPass);
    virtual float GetParentAnchorAttachment(float fPosition, std::uint32_t uiSeed) const;
    virtual void ComputeChildPasses();
    virtual void RefineCage();
    // Appends (position along, roll in turns) for each fork of the node.
    virtual void FindBifurcationPoints(float fThreshold, float fSecond, float fHalfSpacing, float fLocality,
                                       std::vector<std::pair<float, float>>& aPoints, bool bBeforeBends);

    // ---- Frames and queries for children ----
    // Position and frame on this node for a child at (position along, roll). pDetails is a record
    // whose layout the node types agree on; the simplest pass a zeroed one.
    virtual bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                                    SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                    float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId,
                                    CGenerator* pGenerator, bool bFlag) = 0;
    // Replaces matFrame by the frame of the node's mesh anchor nAnchorIndex; a node without framed
    // mesh anchors leaves it as it is.
    virtual void MatchAnchorFrame(SMatrix3x3& matFrame, int nAnchorIndex);
    virtual float GetAttachmentValue(float fPosition, float fValue) const;
    virtual bool IsRootFrameShared() const;
    // Attaches a child at the tip.
    virtual bool AttachAtEnd(float fPosition, float fAngle, SVector3& vecPosition, SMatrix3x3& matFrame,
                             float& fAttachValue, std::uint32_t uiSeedId, CGenerator* pGenerator);
    // A child outside any cage attaches through AttachAtEnd while this node takes part in one.
    virtual bool AttachesChildrenAtTip() const;
    virtual void GetMeshAttachment(SVector3& vecPosition, SMatrix3x3& matFrame) const;
    virtual bool IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit);
    virtual bool IntersectRayFrame(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecPosition,
                                   SMatrix3x3& matFrame);
    // The point of the node's first geometry part nearest to vecPoint.
    virtual bool GetClosestSurfacePoint(const SVector3& vecPoint, SVector3& vecClosest, float& fDistance,
                                        int& nTriangle);
    virtual float GetRadiusAt(float fPosition, std::uint32_t uiSeed, float& fOut) const;
    // A size of the node (a branch: its radius at the start); 0 in the base.
    virtual float GetRadius() const;
    // The size children measure themselves against (a branch: radius times length); 0 in the base.
    virtual float GetSizeMeasure() const;
    // The point of a level's spine nearest to vecPoint with its distance; false without a spine.
    virtual bool SampleSpinePoint(int nLevel, const SVector3& vecPoint, SSpinePoint& point, float& fDistance) const;
    // What a child's radius is a share of when the node has no radius at the child's spot: the
    // node's length, and for the tree node its radius.
    virtual float GetRadiusForChildren() const;
    // How far the node's season has come, 0 to 1; 0 in the base.
    virtual float GetSeasonProgress() const;
    // The fork count and fork position the generation algorithms read.
    virtual void GetSegmentDefaults(int& nCount, float& fPosition) const;
    virtual int GetSegmentCount() const;
    // Split nSegment of spine level nSpineLevel (-5: the bottom spine).
    virtual void GetSegment(int nSegment, int nSpineLevel, const std::vector<SSpinePoint>*& pSamples,
                            const SSkinMesh*& pSkin, const SSkinMesh*& pWeldSkin, bool& bSkinny, bool& bBreak,
                            bool bForward) const;
    virtual void ResetWindParameter(int nWindMode);
    virtual bool ShowsGenerationProperties() const;
    virtual void CollectGeneratorIds(std::set<std::int32_t>& anIds);
    // Asked of a generator's template node: its nodes must be computed one by one in sibling order.
    virtual bool RequiresOrderedCompute() const;
    // Asked of the parent of a generator's first node: children placed on it are computed in order.
    virtual bool OrdersChildCompute() const;
    // An active, non-knockout force parameter of a Geometry force uses mesh nMesh.
    virtual bool IsForceAffected(int nMesh) const;
    virtual SVector3 GetNeutralPoint() const;
    // Position of the single child of a generator whose template skips the algorithm.
    virtual float GetDefaultChildPosition() const;
    virtual void GetDefaultPlacementRange(float& fStart, float& fEnd, int& nCode) const;

    // ---- Levels of detail ----
    virtual void CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts);
    virtual void SetLodCount(int nCount);
    virtual void BuildLodGeometry(int nLod);
    virtual float GetLodFactor() const;
    virtual int LodKind() const;

    // ---- Bounds, edits and freehand data ----
    virtual bool HasValidPosition() const;
    // Widens box by the node's own valid box and then by every child's.
    virtual void ExpandBounds(SBox& box) const;
    virtual void CollectBatchedParts(std::vector<SSkinMesh*>& apParts);
    virtual void ClearNodeEdits();
    // The type's own records of edits, emptied with the node's edits; the base keeps none.
    virtual void ClearClassEdits();
    virtual void ResetDecorations();
    virtual void ClearFreehandData();
    virtual void CreateFreehandData();

    // ---- Property bar ----
    virtual bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                                   bool bDisplayFlag) const;
    virtual bool ShowsSeed(int nSeed) const;
    // Secondary multi-asset choices reuse the primary's drawn row.
    virtual bool FollowsPrimaryRow(const PropertyList* pGeneratorProperties) const;

    // ---- Drawing gates ----
    virtual bool IsDrawable(bool bWithAncestors) const;
    virtual bool IsPlacedAndAlive() const;
    virtual bool IsVisibleCandidate() const;
    virtual bool IsValid() const;
    virtual bool AreAncestorsVisible() const;

    // ---- Assets and forces ----
    virtual std::int32_t GetMeshOverride() const;
    virtual std::int32_t GetMaterialOverride() const;
    // 0 forces do not bend the start frame, 1 they bend it, 2 with a second frame at angle 0.
    virtual int GetForceFrameMode() const;
    virtual float GetForceFrameWeight() const;
    virtual void GetDefaultMeshAxes(SVector3& vecForward, SVector3& vecUp, int& nKind) const;
    // Forces turn the start frame only about the node's side axis when the parent is branch-like.
    virtual bool AllowsConstrainedBending() const;
    // Lets obstructing geometry turn the direction a newly placed node's start frame is bent to;
    // the second argument is not used. The base leaves the direction alone.
    virtual void DeflectByObstruction(const SVector3& vecPosition, const SVector3& vecSide, SVector3& vecDirection);
    virtual bool IsLeafMeshEnabled() const;
    virtual void FillMaterialChoices(const AssetList& aAssets, bool bRecurse);
    virtual void FillDisplacementChoices(const AssetList& aAssets, bool bRecurse);
    virtual void FillMeshChoices(const AssetList& aAssets, bool bRecurse);
    virtual void ClearAssetCaches();
    // Season value for material season curves; bBlownAway tells that the season removed the node.
    virtual float GetSeasonValue(bool& bBlownAway) const;
    // Branch nodes with an active paint selection take a dropped material themselves.
    virtual void DropMaterial(std::int32_t nMaterialId);
    // The row of the generator's mesh list that a mesh dropped on this node's part replaces; the base
    // answers the generator value the node holds for the record, or nRow without parameters.
    virtual std::int32_t MapParameterRow(int nRecord, std::int32_t nRow) const;
    virtual void PrepareDrawData();
    virtual bool AcceptsMaterialDrop() const;
    // Template record of the type's mesh parameter; -1 for types without one.
    virtual int GetMeshParameterIndex() const;
    // The generator's mesh value that the node holds; -1 without a mesh parameter.
    virtual std::int32_t GetMeshParameterValue() const;

    // ---- Collisions and wind ----
    virtual bool TakesCollisionQueries() const;
    virtual void CollectCollisionGroups(std::vector<std::pair<int, SBox>>& aGroups);
    virtual void ClearMeshVertexAttributes();
    virtual void MarkCollided();
    virtual bool WantsInvalidation() const;
    // The vertex-attribute block of the parent at (position, anchor); the default block without one.
    virtual void GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int nAnchorIndex,
                                       std::uint32_t uiSeedId, int& nCount, bool bFlag) const;
    virtual void UpdateWindParameters();
    virtual void FindBranchAnchorPositions(SVector3& vecFirst, SVector3& vecSecond) const;
    virtual bool IsOwnReference() const;
    virtual bool IsFoliage() const;
    virtual bool IsFrond() const;
    // Material value 0 means inherited.
    virtual bool InheritsMaterial() const;
    virtual void ClearPair(std::pair<const void*, const void*>& pair) const;
    virtual bool IsCulled() const;
    virtual void SetRemoved(bool bRemoved);
    virtual bool IsRemoved() const;
    virtual bool IsLeafLike() const;
    // A wind-wizard request applied to a generator's property list.
    virtual void ApplyWindSettings(PropertyList& aGeneratorProperties, float fFirst, float fSecond);
    // The tree window's "Set automatic wind weights": the type's wind weight records of the
    // generator back to their automatic curves. The base has none.
    virtual void SetAutomaticWindWeights(PropertyList& aGeneratorProperties);
    // After a change of the generator's records: records whose form (whole or real, minimum)
    // follows a style record take it. A record whose form changes is committed, so that the
    // generator loads it into its nodes again. The base has none.
    virtual void AdaptGeneratorProperties(PropertyList& aGeneratorProperties);
    // ---- Wind wizard ----
    // The wizard asks what a generator of the type holds (leaves, fruit, flowers, a still object).
    virtual bool IsWindWizardLeaf(const PropertyList& aGeneratorProperties) const;
    virtual bool IsLeafNode() const;
    // Its nodes belong to wind levels; wind weights run along them.
    virtual bool HasWindLevels() const;
    virtual bool UsesWindWeights() const;
    // Index in the generator's records of the type's wind curve or weight; -1 for none.
    virtual int GetWindCurveIndex() const;
    virtual int GetWindWeightPropertyIndex() const;
    virtual void SetWindApply(bool bApply, PropertyList& aGeneratorProperties);
    virtual void SetRibBranchWind(bool bOn, PropertyList& aGeneratorProperties);
    virtual bool HasSkin(const PropertyList& aGeneratorProperties) const;
    virtual void ApplyFrondWindSettings(PropertyList& aGeneratorProperties, bool bParentHasSkin, bool bWideFlatFronds);
    // Index in the generator's records of the property a wind preset scales by the longest branch
    // path of the level (1 / (length x 0.05)), and of the switch it turns on; -1 for none.
    virtual int GetWindCurvePropertyIndex() const;
    virtual int GetWindSwitchPropertyIndex() const;
    // The wind level the node belongs to; -1 for none.
    virtual int GetWindLevel() const;
    // A frond's: the level of the node it grows on; -1 for none.
    virtual int GetAttachmentLevel() const;
    // The growth wizard's set-up of a generator's growth properties; types without growth curves ignore it.
    virtual void ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bOption, int nLevel);
    // Asked of a generator's template node: bHas and bHas2 when the generator shapes its nodes to
    // an envelope, bStop when shape control stops below it. Types without shape control say no.
    virtual void GetShapeControlFlags(bool& bHas, bool& bStop, bool& bHas2,
                                      const PropertyList& aGeneratorProperties) const;
    // Generators of the type run no generation algorithm.
    virtual bool RestrictsGenerationSettings() const;
    virtual bool SupportsExtendParent() const;

    // ---- Manipulators ----
    virtual void CreateManipulators(SManipulatorHandleList& handles);
    virtual void UpdateManipulators();
    // How node editing treats the node: kinds 0 and 2 take property handles that edit the node
    // itself; any other kind (the base answers 3) shows its handles only outside node editing.
    virtual int GetManipulatorKind() const;
    virtual bool NodesFollowGeneratorSelection() const;
    // Its spine can follow a drawn stroke.
    virtual bool CanBeHandDrawn() const;
    virtual bool SupportsClickPlace() const;
    // The view's stroke and click-place tools work on the node: drawn spines, the start node and
    // nodes that take click-placed children.
    virtual bool AcceptsNodeTools() const;
    // Click-placed children sit on the triangle under the pointer, not along a spine.
    virtual bool ClickPlacesOnMesh() const;
    virtual bool GetSurfaceCoordinates(const SVector3& vecPoint, float& fPosition, float& fAngle, int& nKind,
                                       const SVector3& vecAxis1, const SVector3& vecAxis2,
                                       const SVector3& vecDirection) const;
    virtual void GetSurfaceFrame(SMatrix3x3& matFrame) const;

    // ---- Hand-drawn spines ----
    virtual void PrepareHandDrawnProperties(PropertyList& aGeneratorProperties);
    // Before the node switches between a drawn and a grown spine: it lets go of its handles.
    virtual void PrepareHandDrawnChange();
    // Adds the Position and Rotation edits to the start values and clears them: a drawn node keeps
    // its start values, so it stays where the edits had put it.
    virtual void FreezePlacement();
    // The frame the node was placed in, before its spine turned away from it; a drawn spine is laid
    // out in it.
    SMatrix3x3 GetPlacementFrame() const { return m_matStartFrame; }
    virtual void SetHandDrawn(bool bOn, const SVector3& vecStart, const SMatrix3x3& matBasis, float fCurveFit,
                              bool bKeepForces);
    virtual void SetHandDrawnStartHint(const SVector3& vecPosition, float fValue, const SVector3& vecDirection);
    virtual void CreateDefaultHandDrawn(const SVector3& vecClicked, float fCurveFit, const SVector3& vecDirection);
    virtual void CreateHandDrawnFromStroke(const std::vector<SVector3>& aStroke, float fCurveFit);
    virtual void MoveHandDrawnStart(const SVector3& vecPoint);
    virtual void UpdateHandDrawn();
    virtual void SetHandDrawnPoints(const std::vector<SVector3>& aStroke, float fCurveFit, int nStyle);
    virtual void GetDrawingPlane(SVector3& vecNormal, float& fOffset) const;
    virtual void CopyHandDrawnPoints(std::vector<SVector3>& aPoints) const;
    virtual void GetHandDrawnPointsWorld(std::vector<SVector3>& aPoints) const;
    virtual void GetSpinePolyline(std::vector<SVector3>& aPoints) const;
    virtual void RefitHandDrawn();
    virtual void CreateControlPoints();
    virtual void ReleaseControlPoints();
    virtual void MoveHandDrawnControlPoint(int nEntry, const SVector3& vecOffset);
    virtual void SetHandDrawnControlPointStyle(int nEntry, int nStyle);
    virtual float GetNewCurveFit() const;
    virtual int GetNewControlPointStyle() const;
    virtual float GetResampleCurveFitScalar() const;
    virtual int GetResampleControlPointStyle() const;
    virtual void LockHandDrawn();
    virtual void GetSpineStartHint(SVector3& vecPosition, float& fValue, SVector3& vecDirection) const;
    virtual bool ClearHandDrawn();
    virtual void GetStartPointAndUp(SVector3& vecPoint, SVector3& vecUp) const;
    // matFrame comes in with the stroke direction as its third row; the node may turn it to fit
    // its own start on the parent.
    virtual void OrientAtPoint(const SVector3& vecPoint, SMatrix3x3& matFrame, CNode* pParent);
    virtual void BeginHandDrawnCurve(const SVector3& vecPoint, float fLength, const SMatrix3x3& matFrame);
    // The two placement values of a newly drawn node; their meaning is the node type's.
    virtual void SetParentPosition(float fPosition);
    virtual void SetParentOffset(float fOffset);
    virtual bool GetHandDrawnLock() const;

    // ---- Position on the parent ----
    // Absolute start percent plus the Position edit, clamped to [0, 1].
    virtual float GetPositionAlong() const;
    // Angle start percent plus the Rotation edit.
    virtual float GetAngleAlong() const;
    virtual void CollectSpineStartPoints(std::vector<SVector3>& aPoints);
    virtual void VisitSpineNodes();
    virtual void ExpandZoneBounds(SBox& box);
    virtual SVector3 GetStartPosition() const;
    // The position along the parent: absolute start percent plus its edit, clamped to [0, 1].
    float GetStartPercent() const;
    // ---- Skins that children weld to ----
    // The node whose skin stands for this one; null when there is no skin to weld to.
    virtual CNode* GetSkinOwner();
    // Casts a ray at the node's own skin from fMinDistance to fMaxDistance along it (a negative
    // maximum: no limit). On a hit, vertex and extra receive the records interpolated over the hit
    // triangle and nTriangle its first index. pHint is the caller's attachment record (may be null)
    // and uiKey the caller's hierarchy key.
    virtual bool IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                                  SMeshVertex& vertex, SMeshVertexExtra& extra, std::uint32_t uiKey,
                                  float fMaxDistance, const void* pHint, std::int32_t& nTriangle);
    // The one skin IntersectSkinRay searches whole, for a caller casting many rays at it through an
    // index of its own; null where IntersectSkinRay does more than search one skin.
    virtual const SSkinMesh* GetSkinSearchedByRays();
    // CastRayAtSkin through an index built from the skin as it is now; a null index tries every
    // triangle.
    static bool CastRayAtSkin(const SSkinMesh& skin, const CSkinRayIndex* pIndex, const SVector3& vecOrigin,
                              const SVector3& vecDirection, float fMinDistance, float fMaxDistance,
                              SMeshVertex& vertex, SMeshVertexExtra& extra, std::int32_t& nTriangle);
    // The point of the node's skin nearest to vecPoint along +vecDirection or -vecDirection, with the
    // surface record there (position, frame, packed colour); false without a skin or a hit. The
    // base casts both ways at its skin owner's skin.
    virtual bool GetClosestSkinPoint(const SVector3& vecPoint, const SVector3& vecDirection, SMeshVertex& hit,
                                     SMeshVertexExtra& extra);
    // Red, green and blue in [0, 1] of the node's surface where a child at fPosition along, or at
    // mesh anchor nAnchorIndex, starts. The base answers the node's vertex colour there (GetColorAt).
    virtual SVector3 GetSurfaceColor(float fPosition, int nAnchorIndex, bool bFlag,
                                     const SVector3& vecChildStart) const;
    // Where a leaf locked to this node sways from: fills the anchor point, the wind weight (-1: the
    // node has none to lend), the wind key and the random value for mesh anchor nAnchorIndex, and
    // answers whether it wrote an anchor. The base has none.
    virtual bool GetChildWindAnchor(int nAnchorIndex, bool bUseAnchor, SVector3& vecAnchor, float& fWeight,
                                    float& fKey, float& fRandom) const;
    // Games wind, level nLevel (1 or 2) of the node's wind where a child sits at fPosition along
    // it: the level's weight there, its distance along the sway and its weight gained per unit of
    // length. A leaf mesh carries the last on past its base. The base has no games wind: zero.
    virtual SVector3 GetGamesWindValue(int nLevel, float fPosition) const;
    // Only the tree's root node.
    virtual bool IsStartNode() const;
    // A stitch ring that child skins start from, with feature vertices around it.
    virtual bool HasStitchRing() const;
    // The child's first rings take the stitch's shape, and it is no extension there.
    virtual bool ShapesChildStart() const;
    // The stitch ring of a level that a child skin starts from; other nodes leave aRing as it is.
    virtual void GetStitchRing(int nLevel, std::vector<SMeshVertex>& aRing) const;
    // The angle in radians for vertex k of a child ring of n vertices at ring fraction fFraction.
    virtual float GetStitchRingAngle(int nLevel, int k, float fFraction, int n) const;
    // Readies what CastStitchRay hits; children ask once before their rays and may ask together.
    virtual void PrepareStitchRays();
    // The distance along the ray to the stitch's mesh, with the surface record there in hit; 0 for
    // no hit. vecSecond is the child's backward spine direction.
    virtual float CastStitchRay(const SVector3& vecOrigin, const SVector3& vecDirection, const SVector3& vecSecond,
                                SMeshVertex& hit);
    // How much of a child's skin at fDistance along it takes the stitch's surface, 0 to 1.
    virtual float GetStitchBlend(float fDistance) const;
    // A stitch below may cut holes into the node's geometry.
    virtual bool HasStitchableGeometry() const;
    // The mesh of level nLod that a stitch cuts (pMesh) and the triangles to choose from (pSource:
    // the mesh as it was before any stitch cut it, or the mesh itself); false without one.
    virtual bool GetStitchMeshes(int nLod, const SSkinMesh*& pSource, SSkinMesh*& pMesh);
    // The material the cut geometry is drawn with; -1 without one.
    virtual std::int32_t GetStitchMaterial() const;
    // Stitches have cut triangles out of the level-0 mesh.
    virtual void SetStitchedTriangleCount(std::int32_t nCount);
    // Bake stitches below still wait to be baked into the node's material.
    virtual bool NeedsStitchBake() const;
    // A stitch that has a band to bake into its parent's maps, and the switch its parent's stitch
    // bake turns on around the bake, so that the stitch exports its band as a masked layer.
    virtual bool HasBandMesh() const;
    virtual void SetUseBakeTangentMesh(bool bUse);
    // Takes the placement an in-place conversion left for the stitch it made: a stitch that has not
    // taken one yet moves its anchors there; true when it did. Runs between computes, on the
    // thread that computes.
    virtual bool ApplyConversionPlacement(const SVector3& vecPosition, const SMatrix3x3& matOrientation);
    // How a stitch shapes the start of a child's skin: the inset fraction, the length of the band
    // and the farthest a ray may reach; false when it does not shape children.
    virtual bool GetChildBlendSettings(float& fInset, float& fLength, float& fReach) const;
    // The shaping weight at fPosition, the fraction of the band length.
    virtual float GetChildShapingValue(float fPosition) const;
    // Children whose weld fails keep their geometry (target and mesh-conversion nodes).
    virtual bool KeepsChildrenOnFailure() const;
    // Whether child skins take this node's shape over the band at their base: the inset fraction,
    // the band length (at least 0.001) and the longest ray that still reaches the surface.
    virtual bool ConformsChildren(float& fInset, float& fBandLength, float& fReach) const;
    // How strongly a child ring at fFraction of the band takes the shape.
    virtual float GetConformWeight(float fFraction) const;
    // An extension child takes its material from "Materials:Branch" rather than "Materials:Extension".
    virtual bool ExtensionsUseBranchMaterial() const;
    virtual bool IsStartPositionValid() const;
    // A zeroed record whose first three entries are 1.
    virtual void GetDefaultWindRecord(std::array<float, 8>& afRecord) const;

    // ---- Subdivision ----
    virtual bool IsSubdivisionParticipant() const;
    // Nodes of the type may take part in the whole-tree cage, whatever this node's settings.
    virtual bool CanJoinSubdivisionCage() const;
    virtual bool OwnsCage() const;
    // The cage of the nearest ancestor that owns one.
    virtual CNode* FindOwningCage() const;
    virtual CNode* GetCage() const;
    virtual CNode* GetSubdivisionCage() const;
    // Asked of a cage: how many levels it refines; 0 elsewhere.
    virtual int GetSubdivisionLevel() const;
    // Registers a node that handed its faces to this cage in the current compute; only a cage keeps it.
    virtual void AddParticipant(CNode* pNode);
    // The skin that receives the cage's surface of this node's faces of one channel (SCageFace::m_nPart).
    virtual SSkinMesh* GetSubdivisionSkin(int nChannel);
    // The attribute block stamped into every vertex the cage writes into this node's skins.
    virtual void GetSubdivisionAttributes(SVertexAttributes& attributes) const;
    // How many of the four wind weights the node keeps; -1 keeps none.
    virtual int GetWindWeightCount() const;
    // The cage rejected one of this node's faces; only node types that show it remember it.
    virtual void MarkFaultyQuads();
    virtual bool HasFaultyQuads() const;
    virtual void GetDefaultVertexAttributes(SVertexAttributes& attributes) const;
    // The node's own attachment to its parent's subdivision skin failed.
    virtual bool HasFailedAttachment() const;
    // The faces the node hands to the whole-tree cage; null when it hands none.
    virtual const std::vector<SCageFace>* GetCageRecords() const;
    // Opens a hole in this node's cage faces where a child's axis meets them. vecAttach moves onto
    // the surface; aRing receives the hole's rim and aHole the faces it took. 0 on success, 1 when
    // the hole meets faces a sibling took, 3 when no face meets the axis, 4 without a cage to join.
    virtual int AttachSubdivisionChild(SVector3& vecAttach, float& fRoll, float& fParentValue,
                                       const SMatrix3x3& matChildFrame, float fChildRadius, float fUpper,
                                       float fLower, std::vector<SCageVertex>& aRing,
                                       std::vector<std::int32_t>& aHole, bool bRectangular);
    // Makes the faces of a child's earlier hole available again.
    virtual void ReleaseSubdivisionChild(const std::vector<std::int32_t>& aHole);

    // ---- What caps and other end pieces ask of their parent ----
    // The level's geometry is marked: hidden, collapsed or failed.
    virtual bool IsLodRecordMarked(int nLevel) const;
    // The node carries user-assigned UV areas on its texture tiles.
    virtual bool HasUvDrops() const;
    // The material and UV area of the skin's texture tile (nTileU, nTileV); false without one.
    virtual bool GetTileMaterial(int nTileU, int nTileV, std::int32_t& nMaterial, std::int32_t& nUvArea) const;
    // The material record (for GetInheritedMaterial) that end pieces on this node wear; -1 for none.
    virtual int GetChildMaterialRecord() const;
    // The node's surface faces inward.
    virtual bool IsInsideOut() const;

    // ---- Lightmaps, batched leaves and packing ----
    virtual void ResetLightmapScalars();
    virtual void ResetLightmapWeights(PropertyList& aGeneratorProperties);
    virtual void PropagateToDescendants(int nCode);
    virtual bool IsBatchedLeaf() const;
    // The compute of a batched-leaf generator's batch node: places and builds all its leaves.
    virtual void ComputeBatch();
    // The mesh, respectively the material, of every type row of a batch's generator; others ignore it.
    virtual void SetAllLeafMeshes(std::int32_t nMesh);
    virtual void SetAllLeafMaterials(std::int32_t nMaterial);
    // Leaves a batched-leaf batch node built in its last compute; 0 for every other node.
    virtual std::int32_t GetBatchLeafCount() const;
    // Appends a batch node's render buffers with their material ids and leaf flags; others add nothing.
    virtual void GatherRenderBuffers(std::vector<CTreeBuffer*>& apBuffers, std::vector<std::int32_t>& anMaterials,
                                     std::vector<bool>& abLeafFlags) const;
    // The meshes GatherRenderBuffers' buffers are filled from, with their material ids; others add nothing.
    virtual void GatherRenderSkins(std::vector<const SSkinMesh*>& apSkins, std::vector<std::int32_t>& anMaterials) const;
    // Refills a batch node's render buffers from its meshes when a compute changed them; others do nothing.
    virtual void RefreshBatchBuffers();
    // A batch node's leaf count with "," between groups of three digits; empty for every other node.
    virtual QString GetBatchCountText() const;
    // Adds a batch node's primitives and bounds to the figures of all and, while its generator is
    // selected, of the selection; nKind is 4 for triangles, 7 for quads. Others add nothing.
    virtual void AccumulateDrawStatistics(std::uint64_t& uAll, std::uint64_t& uSelection, int& nKindAll,
                                          int& nKindSelection, SBox& boxAll, SBox& boxSelection) const;
    // The material behind a pick id a batch node's buffers were drawn with; false for every other node.
    virtual bool FindPickedMaterial(int nRow, std::uint32_t uiId, std::int32_t& nMaterial, std::int32_t& nKind) const;
    // Marks the vertices of a batch node's main buffers for upload again; others do nothing.
    virtual void RefreshVertexBuffers();
    virtual int GetMaxAttributeCount() const;
    virtual int GetPackingKind() const;
    virtual bool GetForceDepthFlag(const PropertyList* pGeneratorProperties) const;
    // Sets bSecond false and, unless bFlag is set, bFirst true.
    virtual void CheckForceFlagsDefault(const PropertyList* pGeneratorProperties, bool& bFirst, bool& bSecond,
                                        bool& bThird, bool bFlag) const;
    // Offset a surface-copy node applies along its copied frame.
    virtual SVector3 GetSurfaceCopyOffset() const;

    // ---- Bends ----
    virtual void ClearFreehandBends();
    virtual void SetCurrentBendIndex(int nIndex);
    virtual int GetCurrentBendIndex() const;
    virtual int GetBendCount() const;
    // The node keeps a trim scale that bends and trims accumulate.
    virtual bool SupportsBends() const;

    // ---- Painting ----
    virtual bool CanPaintDisplacement() const;
    virtual bool CanPaintFeatureVertices() const;
    virtual bool CanPaintColors() const;
    virtual SSkinMesh* GetPaintMesh();
    virtual bool GetPaintTexCoord(int nTriangle, float fU, float fV, float& fTexU, float& fTexV,
                                  float& fAspect) const;
    virtual float GetPaintValue() const;
    virtual void GetPaintWrap(bool& bWrapU, bool& bWrapV) const;
    virtual bool PaintsInTextureSpace() const;

    // ---- Geometry parts ----
    virtual int GetSkinCount() const;
    virtual QString GetGeometryPartName(int nPart) const;
    virtual SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod);
    virtual SMatrix3x3 GetStartFrame() const;
    // The frame freehand vertex edits are expressed in: the start frame here. True when every vertex
    // takes that one frame rather than its own as built.
    virtual bool GetEditFrame(SMatrix3x3& matFrame) const;
    // The tree's descriptive entries (names, biome, tags, ...); null for every node but the tree's root.
    virtual const std::map<QString, QString>* FindTreeInformation() const { return nullptr; }
    virtual void Trim(float fDistance, int nStyle, float fFraction, int nMinimumLevel);
    // From the node upwards while the generator level is at least nLevel: applies a pending trim factor.
    virtual void ApplyPendingBendScales(int nLevel);
    // Translates template indices stored by older files.
    virtual int MapLegacyTemplateIndex(int nIndex) const;

    // ---- Export ----
    // Hands the export the node's batches and bones of the LOD its options name; the base has none.
    virtual void AddGeometryBatches(IExportGeometrySink& geometry);
    // Origins of the two wind branch levels above the node; the base asks its parent.
    virtual void GetWindBranchOrigins(SVector3& vecLevel1, SVector3& vecLevel2) const;
    // The physics bone that skin at fPosition along the node moves with; 0 for the root bone.
    virtual std::uint32_t GetBoneIdAt(float fPosition);
    // The bone a child with seed id uiSeedId at fPosition along this node moves with; a forked
    // spine puts its children past the fork on the arm their seed picks. The base answers
    // GetBoneIdAt.
    virtual std::uint32_t GetChildBoneId(float fPosition, std::uint32_t uiSeedId);
    // The material in force at the node's end for a material property, as children and weld skins
    // inherit it; nUvArea is set only where the node has one. The base has none.
    virtual std::int32_t GetInheritedMaterial(int nPropertyIndex, std::int32_t& nUvArea) const;

    // ---- Bones, wind statistics and colours ----
    // The node's part of the tree's bone pass: hangs its bones from parentBone and numbers them
    // from uiNextId on (the tree-wide counter); the base passes parentBone on to its children.
    virtual void BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag);
    // Ahead of the bone pass and on any thread: the node's own bones, which the pass then only
    // numbers and links; nothing for types whose bones the pass makes itself.
    virtual void MeasureBones();
    // Whether MeasureBones would make bones of the node's own.
    virtual bool HasBonesToMeasure() const;
    // The full-detail bones of the last bone pass, which nodes hosted on this one hang their
    // children from; null for types without bones.
    virtual std::vector<SBoneRecord>* GetBoneRecords();
    // Adds the start positions of level-1 wind nodes to vecSum (counting them in nCount) and raises
    // afMaxLengths[level - 1] to their lengths; the base asks its children.
    virtual void GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths);
    // Red, green and blue in [0, 1] at fPosition along the node, where a child at nAnchorIndex
    // starts (bAtEnd: an extension, which takes the last colour); black for types without colours.
    virtual std::array<float, 3> GetColorAt(float fPosition, int nAnchorIndex, bool bAtEnd,
                                            const SVector3& vecChildStart) const;
    // Moves a hand-drawn control point to the middle of the mesh around it; false, with the point
    // unchanged, where the node type cannot.
    virtual bool FitPointToMesh(SVector3& vecPosition, const SMatrix3x3& matFrame, float fRadius);

    // ---- Collision shapes ----
    // Ranks nodes for collision capsules, larger first; the base ranks 0.
    virtual float GetCollisionSize() const;
    // A capsule from the spine's start to the last point within fFraction of it, wide enough for
    // the covered points; false without a usable spine or skin (the base has none).
    virtual bool FitCollisionCapsule(SVector3& vecStart, float& fRadius, std::uint8_t& uClipped, SVector3& vecEnd,
                                     float fFraction);
    // Centre and radius of a leaf-like node's collision sphere; zeros from the base.
    virtual void GetCollisionSphere(SVector3& vecCentre, float& fRadius, bool bFirst, bool bSecond);
    // Fronds drawn as leaves collide as leaves do.
    virtual bool IsLeafStyleFrond() const;
    // Adds the placements of other models this node and its subtree stand for; the base asks its
    // child nodes. strFolder is the export file's folder, for relative model names.
    virtual void CollectWorldBuildingData(SWorldBuildingData& data, std::int32_t nNameSource, const QString& strFolder);

    // ---- Collision pass, levels of detail, bones, proxies and wind data ----
    // Asked of a generator's template node: its nodes file members into the model's leaf clusters.
    virtual bool UsesLeafClusters() const;
    // Files the node's leaf-like geometry under its cluster key; bRestore first puts moved vertices
    // back. Runs on the model's own thread before the pass starts.
    virtual void AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore);
    // Member nIndex of a cluster list of nCount members lost a collision.
    virtual void RemoveCollisionMember(int nCount, int nIndex, bool bFlag);
    // The pass removed uPolygons of the node's own geometry, or of a child that notifies it.
    virtual void DropCollisionGeometry(std::uint32_t uPolygons);
    // Appends the tree geometry that leaf members are tested against; asked of the start node.
    virtual void BuildTriangleChunks(std::vector<STriangleChunk>& aObstacles);
    // How much the node counts when levels of detail rank it; 0 in the base.
    virtual float GetLodSize() const;
    // The node's "Dynamic LOD:Weight"; 1 for types without one.
    virtual float GetLodWeight() const;
    // Builds level nLod at fFraction (0 full detail, 1 the last level); bCulled drops the node from
    // the level. frame is the node's exposure record (centre, normal, two directions) and the
    // scales grow a surviving leaf toward the lower levels. The base builds nothing.
    virtual void BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame,
                                  float fScale, float fNextScale, bool bFirstPass);
    // Asked of a generator's template node: its nodes are proxy spheres.
    virtual bool IsProxy() const;
    virtual float GetProxyRadius() const;
    // Larger proxies win overlaps.
    virtual float GetProxySortKey() const;
    // The node's centre: its start position in the base.
    virtual SVector3 GetPosition() const;
    // Asked of a generator's template node: leaf collision may cull its nodes.
    virtual bool IsLeafCullable() const;
    // Stores the culled bit; a type may refuse (a proxy whose own cull switch is off).
    virtual void SetCulled(bool bCulled);
    // Puts a leaf moved apart by leaf collision back; nothing in the base.
    virtual void RestorePosition();

    // ---- Hierarchy and state (not virtual) ----
    // The parent display object when it is a node.
    CNode* GetParentNode() const;
    // The node itself, or the first node up its chain of extensions that is no extension.
    const CNode* GetExtensionRoot() const;
    // Sum over the node and its ancestors of (seed id + 1) x 100000, 33333, 11111, ..., 1, 1, ...
    std::uint32_t GetHierarchyKey() const;
    bool TestState(ENodeState eState) const { return (m_auState[eState >> 3] & (1u << (eState & 7))) != 0; }
    void SetState(ENodeState eState, bool bSet)
    {
        const std::uint8_t uMask = std::uint8_t(1u << (eState & 7));
        if (bSet)
            m_auState[eState >> 3] |= uMask;
        else
            m_auState[eState >> 3] &= std::uint8_t(~uMask);
    }
    std::uint8_t GetStateByte(int nByte) const { return m_auState[size_t(nByte)]; }
    std::uint32_t GetSeedId() const { return m_uiSeedId; }
    void SetSeedId(std::uint32_t uiSeedId) { m_uiSeedId = uiSeedId; }
    std::uint32_t& GetRandomCursor() { return m_nRandomCursor; }
    std::uint32_t& GetForceRandomCursor() { return m_nForceRandomCursor; }
    std::int32_t GetRandomBucket() const { return m_nRandomBucket; }
    // The tree model's degradation (low-detail navigation) state word.
    std::uint32_t& GetDegradationState() const;

    // ---- Deletion ----
    // Deletes the node with its whole subtree.
    void DeleteNode(bool bRemoveFromGenerator, bool bDetachChildren, bool bKeepParentLink);
    // Deleted by the user; undone by clearing the node's edits.
    void MarkDeleted();

    // ---- Edits ----
    // The edit list is not empty or freehand data exists.
    bool HasEdits() const;
    float GetCommonEditX() const;
    float GetCommonEditY() const;
    float GetCommonEditZ() const;
    // The value of a common edit read as float; 0 when the slot has no edit.
    float GetCommonEditValue(ECommonEdit eSlot) const;
    const std::vector<SNodeEdit>& GetEdits() const { return m_vecEdits; }
    std::int16_t GetCommonEditIndex(ECommonEdit eSlot) const { return m_anCommonEditIndex[eSlot]; }

    // ---- Freehand data ----
    SNodeFreehandData* GetFreehandData() const { return m_pFreehand.get(); }
    // Bend at the current 1-based index; null without one.
    SFreehandBend* GetCurrentBend() const;
    // Index of the last entry of the hand-drawn control polygon; -1 without a hand-drawn record.
    int GetHandDrawnPointCount() const;
    SHandDrawnRecord* GetHandDrawnRecord() const { return m_pHandDrawn.get(); }
    SNodeVertexEdits* GetVertexEdits(int nSkin, int nLod, bool bCreate);
    // A spot on a triangle of the parent's mesh (first-vertex index, barycentric weights).
    void AddClickSpot(int nAnchorIndex, float fFirst, float fSecond, int nClickPlace);
    // A spot at a position along and an angle around the node.
    void AddClickSpotAt(float fPosition, float fAngle, int nClickPlace);
    void ClearClicks();

    // ---- Parameters, templates and force parameters ----
    float EvaluateParameterCurve(float fX, int nRecord) const;
    int GetTemplatePropertyIndex(int nRecord) const;
    bool IsParameterOverridden(int nRecord) const;
    // The same question as the leaf types put it: does the node edit record nRecord?
    bool IsParameterEdited(int nRecord) const { return IsParameterOverridden(nRecord); }
    // The node's own edit property of template record nRecord; null while it has none.
    ZelProperty* GetOwnEditProperty(int nRecord);
    void BuildPropertyNameMap();
    void CompactEdits();
    void AddForceParameter(CForceObject* pForce, bool bSwitch);
    void CreateForceParameterProperty(SCurveParameter& parameter);
    void RenameForceParameter(int nIndex, const QString& strName);
    void ApplyCurveOverride(int nIndex);
    bool PassesKnockoutForces() const;
    static void CopyGeometrySettings(ZelPropertyContainer* pFrom, ZelPropertyContainer* pTo, const QString& strKey);
    SNodeParameter* GetParameters() const { return m_pParameters; }
    std::vector<SCurveParameter>& GetForceParameters() { return m_vecForceParameters; }
    const std::vector<SCurveParameter>& GetForceParameters() const { return m_vecForceParameters; }

    // ---- Compute ----
    // Runs the dirty passes; true when a pass ran. -1: cage nodes only; 0 or more: the others; below -1: all.
    bool Compute(int nPass);
    bool ComputeStartFrame(void* pDetails, const SMatrix3x3* pRotation, float fExtra);
    void ComputeIfVisible();
    void InvalidateIfNeeded(bool bDeep);
    ZelProperty* PrepareForEditing(int nKind);
    bool IsActiveInHierarchy(bool bIgnoreGeneratorHidden) const;
    // When the children are due, has the node's generator give it one child per placement of each
    // generator linked below. With pUnseeded the new children's seeds wait there (CGenerator::SeedNodes).
    void GenerateChildren(int nPass, std::vector<std::pair<CGenerator*, CNode*>>* pUnseeded = nullptr);

    // ---- Edit properties of a selected node ----
    void CreateCommonEditProperties(const std::vector<SPropertyTemplate>& aTemplates);
    void DeleteCommonEditProperties();
    void SyncCommonEditProperties(const std::vector<SPropertyTemplate>& aTemplates);
    void ClearEdits();
    void SetEditValue(std::int32_t nValue, int nRecord);
    void SetEditValue3(std::int32_t nValue, int nRecord);
    void SetEditCurve(std::int32_t nValue, int nRecord);
    void ReloadParameter(int nRecord);
    void SetCurveParameter(int nEntry, bool bEnabled, float fBase, ZelBezierSpline* pCurve);
    void MarkUsedCurveProperties();
    void RebindCurveParameters(const std::vector<CForceObject*>& apForces);
    void RefreshAssetChoices(bool bRecurse);

    // ---- Painted layers ----
    void PaintBrushStroke(int nPaintTarget, int nBrushMode);
    void PaintVertexColorStroke(const SRayHit& hit, float fBrushRadius, float fFalloff, float fOuterRadius,
                                float fInnerRadius, float fStrength, float fTarget, const float afColor[4],
                                int nChannelMask, int nPaintTarget, int nBrushMode);
    void PaintLayerDab(const SRayHit& hit, float fRadius, float fFalloff, float fStrength, float fTarget,
                       const float afColor[4], int nChannelMask, int nPaintTarget, int nBrushMode);
    void PaintMeshDab(const SRayHit& hit, float fOuterRadius, float fInnerRadius, float fStrength, float fTarget,
                      const float afColor[4], int nChannelMask, int nPaintTarget, int nBrushMode);
    void EnsureVertexEditTable();
    // Called on the template node once a file with generators of the type has been read.
    virtual void OnGeneratorLoaded(CGenerator* pGenerator);

    // ---- Hand-drawn control points ----
    void DeleteControlPoints(int nEntry, ZelDisplayObject* pRequester);
    void RemoveSelectedHandDrawnPoints();
    void InsertControlPoint(int nEntry);
    // The hand-drawn flag property: a drawn spine ignores forces, so the node's own "Forces:Allow
    // forces" edit goes off; nothing without common edits.
    void SetHandDrawnFlag();
    void ClearHandDrawnProperties();

    // Reacts to the node's own edit properties that changed, by their records' flags: refresh the
    // property bar, re-place or rebuild the node, note a display change; the leaf types' update.
    void ApplyOwnPropertyFlags();

    // ---- Frame adjustments, click spots and trim ----
    void ApplyCommonTransform(SVector3& vecPosition, SMatrix3x3& matFrame) const;
    bool ApplyForcesToFrame(bool bUseSecondFrame, float fWeight, CNode* pParent, SMatrix3x3& matFrame,
                            SMatrix3x3& matSecondFrame);
    void ApplyFreehandBends(PlacementList& aPlacements, CGenerator* pGenerator, float fRangeStart, float fRangeEnd,
                            int nClickPlace) const;
    void Untrim(bool bRecurse);

    // ---- Visibility, pruning, ray casting and messages ----
    void UpdateVisibility(bool bParentVisible);
    void NeedsDraw(bool bForce, bool& bResult) const;
    void PruneUnlinkedChildren();
    bool CastRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit) const;
    void RefreshRayCast();
    void UpdateRayCastMesh();
    // The ray caster over the node's first geometry part, for queries by other nodes.
    const CRayCast& GetRayCaster() const { return m_rayCast; }
    // Posts catalogue message nMessage about the node; -1 withdraws the node's messages.
    void ReportMessage(int nMessage);
    // Takes uiBytes of the tree's skin budget for the node's full-detail skin, in place of what it
    // held; false, holding nothing, when the tree's skins would pass the budget.
    bool ClaimSkinBytes(std::uint64_t uiBytes);
    std::uint64_t GetClaimedSkinBytes() const { return m_uiClaimedSkinBytes; }
    bool WantsAnchorHandles() const;
    void MarkParentGeometryChanged();

    // ---- Placement queries ----
    bool GetParentAnchorPoint(int nMode, SVector3& vecOut, float fX, float fScale, bool bDeep, bool bFromSelf) const;
    bool MarkUnedited();

    // ---- Placement masks: whether a candidate point on this node's surface lies in a mask ----
    bool PassesTerrainMask(const SVector3& vecPoint, const SMatrix3x3& matFrame, const SAssetMask& mask) const;
    bool PassesTexcoordMask(const SVector3& vecPoint, const SMatrix3x3& matFrame, const SAssetMask& mask);
    bool PassesImageMask(const SVector3& vecPoint, const SMatrix3x3& matFrame, const SAssetMask& mask);
    // Runs the masks of anMaskIds in order; false once one rejects the point (an inclusive mask
    // whose test fails, an exclusive one whose test passes). Ids without a mask are skipped.
    bool PassesMasks(const SVector3& vecPoint, const SMatrix3x3& matFrame, const std::vector<std::int32_t>& anMaskIds,
                     const CAssets& assets);

protected:
    // A ray cast at a whole skin for IntersectSkinRay: vertex and extra interpolated over the nearest
    // hit between fMinDistance and fMaxDistance (negative: no limit) along the ray.
    static bool CastRayAtSkin(const SSkinMesh& skin, const SVector3& vecOrigin, const SVector3& vecDirection,
                              float fMinDistance, float fMaxDistance, SMeshVertex& vertex, SMeshVertexExtra& extra,
                              std::int32_t& nTriangle);
    // The turn around a surface frame (in whole turns) under vecPoint, seen along vecDirection: the
    // view ray through the point meets the plane through vecSurface that faces the viewer. False
    // when the view looks away from that plane.
    static bool TurnSeenAlongView(const SVector3& vecPoint, const SVector3& vecSurface, const SMatrix3x3& matFrame,
                                  const SVector3& vecAxis1, const SVector3& vecAxis2, const SVector3& vecDirection,
                                  float& fAngle);

    // Start frame and placement.
    SMatrix3x3 m_matStartFrame;
    SMatrix3x3 m_matParentFrame;
    std::vector<SCurveParameter> m_vecForceParameters;
    SVector3 m_vecStartPosition;
    std::uint32_t m_nRandomCursor = 0;
    std::uint32_t m_nForceRandomCursor = 0;
    CGenerator* m_pGenerator = nullptr; // not owned
    std::uint64_t m_uiClaimedSkinBytes = 0;
    std::unique_ptr<std::array<ZelProperty*, knCommonEditPropertyCount>> m_apCommonEditProperties;
    // The node type's own array, one entry per template record; not owned.
    SNodeParameter* m_pParameters = nullptr;
    std::uint32_t m_uiSeedId = 0;
    float m_fAbsoluteStartPercent = 0.0f;
    float m_fRelativeStartPercent = -1.0f;
    float m_fRelativeStartPercentForParentCurve = -1.0f;
    float m_fAngleStartPercent = 0.0f; // fraction of a turn
    float m_fLocalSizeScalar = 1.0f;
    float m_fInheritedSizeScalar = 1.0f;
    float m_fSink = 0.0f;
    float m_fAccumulatedOffset = 0.0f;
    float m_fAttachRadius = -1.0f;
    float m_fAttachRadiusCopy = -1.0f;
    std::int32_t m_nManipulatorHandles = -1;
    float m_fAttachValue = 0.0f;
    std::unique_ptr<SHandDrawnRecord> m_pHandDrawn;
    std::int32_t m_nRandomBucket = 0; // 0 to 1023
    std::int32_t m_nComputeMarker = knInitialComputeMarker;
    float m_fClampedPosition = 0.0f;
    std::uint32_t m_nPlacementCode = 2;
    CRayCast m_rayCast;
    std::array<std::int16_t, CE_COUNT> m_anCommonEditIndex;
    std::vector<SNodeEdit> m_vecEdits;
    std::int16_t m_nSplitSlot = 0; // -5: the bottom of the parent
    std::uint32_t m_nPlacementId = 0;
    std::int32_t m_nAnchorIndex = -1;
    std::unique_ptr<SNodeFreehandData> m_pFreehand;
    SMatrix3x3 m_matForceRotation;
    std::int32_t m_nHitIndex = -1;
    // The row of its generator's first multi-property drawn at its last seeding, -1 before any;
    // another thread's seeding may read it.
    std::atomic<std::int32_t> m_nRememberedRow{-1};
    std::set<CGenerator*> m_setGeneratedBy;
    std::array<std::uint8_t, 4> m_auState = {0x0c, 0xc0, 0x00, 0x00};

    friend class CGenerator;
};

// A chain of cubic Bezier control points (p0, c, c, p1, c, c, p2, ...) sampled at nCount points
// evenly in the chain parameter into the record's stroke.
void ResampleBezierPoints(const std::vector<SVector3>& aPoints, int nCount, SHandDrawnRecord& record);
// The object itself or the first of its descendants, depth first, whose GUID equals guid.
ZelDisplayObject* FindDisplayObjectByGuid(ZelDisplayObject* pObject, const SGUID& guid);
// "(X:" x ", Y:" y ", Z:" z ")" with each number in the shortest of 6 significant digits.
QString FormatPointText(const SVector3& vecPoint);
// Turns the frame by the rotation that takes b onto a.
void RotateFrameBetweenVectors(const SVector3& vecA, const SVector3& vecB, SMatrix3x3& matFrame);
// Turns the frame about c so that b turns toward a.
void RotateFrameTowards(const SVector3& vecA, const SVector3& vecB, const SVector3& vecC, SMatrix3x3& matFrame);
