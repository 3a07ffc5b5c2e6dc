#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SBox.h"
#include "framework/SGUID.h"
#include "framework/ZelInput.h"
#include "framework/ZelTimer.h"
#include "model/SGenerationMessageQueue.h"
#include "model/generators/SGeneratorForceEntry.h"
#include "nodes/SPropertyTemplate.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

class CForceObject;
class CGenerationAlgorithm;
class IExportGeometrySink;
class CNoiseGenerator;
class CNode;
class CSplineProperty;
class CTreeBuffer;
struct SSkinMesh;
class CTreeModel;
class CUvPatchProperty;
class ZelBezierSpline;
class ZelMasterXMLInterface;
class ZelMultiProperty;
class ZelProperty;
class ZelPropertyContainer;
struct SChildPlacement;
struct SLeafCluster;
struct SMatrix3x3;
struct SSkinMesh;
struct SSurfaceHit;
struct SVector3;

// One level of the generation hierarchy: creates, owns and computes every node of one node type
// that grows on the nodes of its parent generators. Its template node is the clone source of its
// nodes; its properties are what the user edits; its render map batches what its nodes draw.
// The generator owns its nodes, but only DeleteAllNodes, ResetNodes and Disconnect delete them.
class CGenerator : public ZelInput, public CArborvaneBaseObject
{
public:
    using PropertyList = std::vector<ZelProperty*>;
    using PlacementList = std::deque<SChildPlacement>;
    using AssetList = std::vector<std::pair<QString, std::int32_t>>;
    // Nodes a placement created whose seeds are still to be drawn, each with the generator that
    // draws them.
    using UnseededList = std::vector<std::pair<CGenerator*, CNode*>>;

    static constexpr int knAlgorithmCount = 10;

    // A per-node random seed of the node type and whether it must be re-derived.
    struct SSeedRecord
    {
        ZelProperty* m_pProperty = nullptr;
        bool m_bChanged = false;
    };

    // A "Generation:Collections:" switch and the collection it stands for.
    struct SCollectionEntry
    {
        std::int32_t m_nId = 0;
        ZelProperty* m_pProperty = nullptr;
    };

    // One weighted material a node may take from an asset property, with its UV area.
    struct SSeasonCandidate
    {
        std::int32_t m_nMaterial = 0;
        float m_fWeight = 0.0f;
        std::int32_t m_nArea = -10;
    };

    // Six rows of four values filled by placement on anchors.
    using AnchorRecord = std::array<std::array<std::int32_t, 4>, 6>;

    // One level-of-detail row of the render map: per bucket, batches by (shader class, material id).
    // Keys order batches by shader class, then material id: the order they are drawn in.
    using RenderBucket = std::map<std::pair<std::int32_t, std::uint32_t>, std::unique_ptr<CTreeBuffer>>;
    using RenderRow = std::vector<RenderBucket>;

    CGenerator(CTreeModel* pModel, CNode* pTemplateNode);
    CGenerator(const CGenerator&) = delete;
    CGenerator& operator=(const CGenerator&) = delete;

    // ---- Overrides of the display-object interface ----
    // Deletes the algorithms and the batch node, not the nodes.
    ~CGenerator() override;
    // Deletes every node with its subtree and disconnects the properties.
    void Disconnect() override;
    void SetSelected(bool bSelected) override;
    // The template node's generator class identifier and type key.
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    // A generator has no transform of its own.
    bool HasTransform() const override;
    void SetHidden(bool bHidden) override;
    void ToggleHidden() override;

    // ---- The generator's own virtual family ----
    virtual std::int32_t GetLevel() const;
    virtual void SetLevel(std::int32_t nLevel);
    // Binds the icon of the generator's node type; false when none could be bound.
    virtual bool LoadIcon();
    // All zero from construction on.
    virtual void GetReservedValue(std::array<std::uint8_t, 16>& auValue) const;
    virtual void OnForceChanged(CForceObject* pForce);
    // The force objects that act on the generator, in order.
    virtual void SetForces(const std::vector<CForceObject*>& apForces);
    virtual void OnMaterialListChanged(const AssetList& aMaterials);
    virtual void OnDisplacementAssetsChanged(const AssetList& aDisplacements);
    virtual void OnMaterialAssetsChanged(const AssetList& aMaterials, const AssetList& aMeshes,
                                         const AssetList& aCollections);
    virtual void OnMaskAssetsChanged(const AssetList& aMasks);

    // ---- Overrides of the message-reporting base ----
    bool IsRandomSeedProperty(ZelProperty* pProperty) override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups, const PropertyList* pGeneratorProperties) override;
    SGenerationMessageQueue* GetMessageQueue() override;

    // ---- Links ----
    CTreeModel* GetModel() const { return m_pModel; }
    CNode* GetTemplateNode() const { return m_pTemplateNode; }
    // The generator of the tree's start node.
    bool IsRoot() const { return m_bIsRoot; }

    // ---- Nodes ----
    // A new node cloned from the template node, owned by this generator once added; null without
    // a template node.
    CNode* CreateNode();
    // Appends to both node lists and gives the node a force parameter per force entry.
    void AddNode(CNode* pNode);
    // CreateNode and AddNode in one: the new child node of a placement, owned by this generator; the
    // caller links it to its parent and seeds it once it knows its seed id.
    CNode* CreateChildNode();
    void RemoveNode(CNode* pNode);
    void CompactNodes();
    // Triangles of every node's shown parts; with bDrawnOnly of the drawn nodes only, none under a
    // deleted, hidden or stopped ancestor.
    std::uint64_t CountPolygons(bool bDrawnOnly = false) const;
    // Drops empty entries and takes both counts again from the lists.
    void RecountNodes();
    void RefreshVisibleNodes();
    void DeleteAllNodes();
    void ResetNodes(CTreeModel* pModel);
    const std::vector<CNode*>& GetNodes() const { return m_apNodes; }
    std::int32_t GetNodeCount() const { return m_nNodeCount; }
    const std::vector<CNode*>& GetVisibleNodes() const { return m_apVisibleNodes; }
    std::int32_t GetVisibleNodeCount() const { return m_nVisibleCount; }
    // Clears every node's render-submitted flag so that every node submits its batches again.
    void ClearNodeStateBit();
    // Files the collision members of the generator's nodes (or of its batch node) into the clusters.
    void ForwardCollision(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore);
    void ShowAllNodes();
    void HideAllNodes();
    // Copies every node into apNodes from nIndex on, advancing nIndex.
    void CollectNodes(int& nIndex, CNode** apNodes) const;
    void CollectNodesForQuery(std::vector<CNode*>& apNodes) const;
    // Grows box by every node's valid bounding box.
    void ExpandBounds(SBox& box) const;
    std::int32_t CountEditedNodes() const;
    void RevealHiddenNodes();
    void SelectNodesWithEdits();
    void CollectSelectedNodeIndices();
    void GatherNodesByIndex(std::vector<CNode*>& apNodes) const;
    void ClearNodeEdits();
    void ClearFreehandEdits();
    // Drops the hand-drawn spines of every node, with their control points in the model.
    void ClearHandDrawn(CTreeModel& model);

    // ---- Hand-drawing and editor state ----
    void SetHandDrawn(bool bHandDrawn);
    bool IsHandDrawn() const { return m_bHandDrawn; }
    bool IsCollapsed() const { return m_bCollapsed; }
    void SetCollapsed(bool bCollapsed) { m_bCollapsed = bCollapsed; }
    bool IsHiddenByCollapse() const { return m_bHiddenByCollapse; }
    void SetHiddenByCollapse(bool bHidden) { m_bHiddenByCollapse = bHidden; }
    std::int32_t GetFadePolicy() const { return m_eFadePolicy; }
    void SetFadePolicy(std::int32_t eFadePolicy) { m_eFadePolicy = eFadePolicy; }
    // Collapsed over at least one child generator; worked out after loading, not saved.
    bool IsCollapsedWithChildren() const { return m_bCollapsedWithChildren; }
    void SetCollapsedWithChildren(bool bWithChildren) { m_bCollapsedWithChildren = bWithChildren; }
    bool HasDescendants() const { return m_bHasDescendants; }
    void SetHasDescendants(bool bHasDescendants) { m_bHasDescendants = bHasDescendants; }
    bool IsHandDrawnTarget() const { return m_bHandDrawnTarget; }
    void SetHandDrawnTarget(bool bTarget) { m_bHandDrawnTarget = bTarget; }
    bool IsHandDrawnSource() const { return m_bHandDrawnSource; }
    void SetHandDrawnSource(bool bSource) { m_bHandDrawnSource = bSource; }
    bool HasEverBeenLinked() const { return m_bEverBeenLinked; }
    void SetEverBeenLinked(bool bLinked) { m_bEverBeenLinked = bLinked; }
    std::array<float, 2> InterpolateEditorPosition(float fT);
    void SetEditorPosition(const std::array<float, 2>& afPosition, bool bImmediate);
    const std::array<float, 2>& GetEditorTarget() const { return m_afEditorTarget; }
    void MoveInEditor(float fT);
    void ToggleCollapsed(float fT);
    void CascadeCollapse(bool bCollapse, const std::array<float, 2>& afPosition, float fT);
    float GetFadeFactor(float fT);
    std::array<float, 4> GetBackgroundIconColor() const;
    std::array<float, 4> GetForegroundIconColor() const;
    void SetBackgroundIconColor(const std::array<float, 4>& afColor);
    void SetForegroundIconColor(const std::array<float, 4>& afColor);
    // The template node's colour shows again.
    void ResetBackgroundIconColor() { m_bSetBackgroundIconColor = false; }
    void ResetForegroundIconColor() { m_bSetForegroundIconColor = false; }
    QString GetNodeCountText();
    // The wind level of the first drawable node (-1 for types without levels); 0 without nodes.
    int GetBadgeNumber() const;
    float NextForceMarkerAngle();
    // Position of the icon within its row, counted over all rows; saved with the generator.
    std::int32_t GetOrderValue() const { return m_nOrderValue; }
    void SetOrderValue(std::int32_t nValue) { m_nOrderValue = nValue; }

    // ---- Forces ----
    bool AffectsSubdivision() const;
    bool HasSelectedActiveForce() const;
    bool IsInActiveCollection() const;
    std::int32_t GetForceDepth(bool bFirst, bool bFlag);
    CForceObject* FindForceByName(const QString& strName) const;
    // The force's colour property as a packed integer; -1 when no entry matches.
    std::int32_t GetForceColorByName(const QString& strName) const;
    // Entry nIndex's property; null outside [0, entry count).
    CSplineProperty* GetForceProperty(int nIndex) const;
    void SelectForceByName(const QString& strName);
    const std::vector<SGeneratorForceEntry>& GetForceEntries() const { return m_aForceEntries; }
    // Shape-control levels below this generator; 0 when none.
    std::int32_t GetShapeControlLevelCount() const { return m_nShapeControlLevels; }
    void SetShapeControlLevelCount(std::int32_t nCount) { m_nShapeControlLevels = nCount; }
    bool UsesCollisionObject(const ZelDisplayObject* pObject) const;
    // Every switched-on force entry marks its force as used, so the property bar shows it.
    void MarkUsedCurveEntries() const;
    // The target's force-entry properties take the values of this generator's, entry by entry,
    // when both have as many entries.
    void CopyCurveSet(CGenerator& target) const;

    // ---- Properties ----
    // Creates every property in file order (the mode, the algorithms' own, the anchors, the shared
    // settings, then one per template record with the random seeds among them) and gives the mode,
    // the anchors, the algorithms and "Random Seeds:Forces" their first values.
    void CreateProperties();
    // Null outside [0, knAlgorithmCount).
    CGenerationAlgorithm* GetAlgorithm(int nMode) const
    {
        return nMode >= 0 && nMode < knAlgorithmCount ? m_apAlgorithms[size_t(nMode)] : nullptr;
    }
    std::int32_t GetActiveAlgorithmIndex() const { return m_nActiveAlgorithm; }
    // Switches to the classic algorithm (leaving "Generation:Mode" as it is) and gives it uiCount
    // plain children; used when hand-drawn nodes are released.
    void SetClassicCount(std::uint32_t uiCount);
    const std::vector<SSeedRecord>& GetSeedRecords() const { return m_aSeedRecords; }
    // A CUvPatchProperty with the key added to this generator; null when refused.
    CUvPatchProperty* CreateUvPatchProperty(const QString& strKey);
    void InitNodeSeeds(CNode* pNode, bool bReloadForces, bool bAll);
    void LoadNodeParameter(CNode* pNode, int nRecord);
    void LoadParameterForAllNodes(int nRecord);
    bool IsPropertyOmittedFromFile(ZelProperty* pProperty);
    // The property filter of the property bar.
    bool FilterProperty(ZelProperty* pProperty);
    bool IsPropertyEnabledAt(int nIndex);
    void SetUpSplineProperties();
    void SetUpPropertyDefaults();
    // New seed values: from the shared random table through the cursor, or without one fresh
    // values of the application (ZelSysApp::NextRandomValue).
    void Randomize(std::uint32_t* pCursor, bool bQuiet);
    // New seed values drawn from a seeded generator: the same seed gives the same seeds.
    void Randomize(std::mt19937& values, bool bQuiet);
    // "Random Seeds:Generation", the seed of child placement; 0 without the property.
    std::int32_t GetGenerationSeed();
    std::int32_t GetClickPlace();
    void SetClickPlace(std::int32_t nValue);
    bool IsClickPlaceMode3();
    bool HasMeshAlignment();
    bool GetAnchor(int nIndex, AnchorRecord& record) const;
    bool IsDescendantOf(CGenerator* pGenerator) const;
    QString GetGeometryKind() const;
    void ApplyWindSettings(float fFirst, float fSecond);
    void RefreshWindSettings();
    // The click-placement ID last given to a placement on one of the generator's nodes.
    void SetBatchMode(std::int32_t nMode);
    std::int32_t GetLastClickId() const { return m_nBatchMode; }
    void ResetLightmapWeights();
    void CopyStateTo(CGenerator* pGenerator) const;
    void PropagateFocusFlag(std::int32_t nFlag);
    void RefreshLinkedNodes();
    bool TakePassReport();
    bool IsPassFinished() const;
    std::int32_t GetFocusFlag() const;
    // Whether the active algorithm reads the parent generator's nodes so that the model must flag it.
    bool ActiveAlgorithmFlagsParent() const;
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const { return m_aPropertyTemplates; }
    PropertyList& GetRecordProperties() { return m_apRecordProperties; }
    // Null, with a message, outside the record range.
    ZelProperty* GetPropertyByIndex(int nIndex) const;
    // The property's profile curve, created on first use; nIndex must be valid.
    ZelBezierSpline* GetPropertyCurve(int nIndex);

    // ---- Season materials and asset properties ----
    // Draws the node's material (and mesh and UV area) from asset property nPropertyIndex; -9 and
    // -9 when no material passes the season.
    void GetSeasonMaterialForNode(CNode* pNode, int nPropertyIndex, std::int32_t& nMaterial, std::int32_t& nMesh,
                                  bool bQuiet, std::int32_t* pArea);
    // Every weighted candidate of the property for the node, without drawing; the total weight.
    float GetSeasonMaterialForNode(int nPropertyIndex, CNode* pNode, std::vector<SSeasonCandidate>& aCandidates,
                                   bool bVSetting);
    // Choice lists of one asset property in step with the library; a null property is left alone.
    void UpdateMaterialAssetProperty(ZelProperty* pProperty, const SPropertyTemplate& record,
                                     const AssetList& aMaterials);
    void UpdateMeshAssetProperty(ZelProperty* pProperty, const SPropertyTemplate& record, const AssetList& aMeshes);
    void UpdateManyMeshAssetProperty(ZelProperty* pProperty, bool bKeepMaterials);
    void UpdateMaskAssetProperty(ZelProperty* pProperty, const AssetList& aMasks);
    void UpdateDisplacementAssetProperty(ZelProperty* pProperty, const AssetList& aDisplacements);
    void SetMultiPropertyValue(std::int32_t nOldValue, std::int32_t nNewValue, int nPropertyIndex, bool bReplaceAll,
                               bool bAppend);
    void SetMultiPropertyValues(std::int32_t nMaterial, std::int32_t nOldMesh, std::int32_t nNewMesh,
                                int nPropertyIndex, bool bReplaceAll, bool bAppend);
    void SetPropertyValue(std::int32_t nValue, int nPropertyIndex);
    void DropMask(std::int32_t nMaskId);
    // Only a shown batched-leaf generator with an incoming link takes a dropped mesh, on every row.
    void DropBatchMesh(std::int32_t nMeshId);
    // Switches on the collection property of every entry of that collection.
    void SetCollectionFlags(std::int32_t nCollectionId);
    void GetCollectionIds(std::vector<std::int32_t>& anIds) const;
    void GetMaskIds(std::vector<std::int32_t>& anIds) const;
    // The mask rows one at a time, for callers that test every sample and must not build a list.
    int GetMaskRowCount() const;
    // False when the row holds no mask.
    bool GetMaskId(int nRow, std::int32_t& nId) const;

    // ---- Hierarchy evaluation and placement ----
    float EvaluateHierarchyProperty(const CNode* pNode, CSplineProperty* pProperty, std::uint32_t* pCursor, float fX,
                                    float fY, float fOffset);
    float EvaluateForParent(const CNode* pNode, CSplineProperty* pProperty, std::uint32_t* pCursor, float fOffset);
    // The noise that property cohesion reads for this generator's nodes.
    const CNoiseGenerator& GetCohesionNoise() const;
    // The node's anchor index, for placement code outside the node.
    static std::int32_t GetNodeAnchorIndex(const CNode* pNode);
    float EvaluateCurveEntry(int nIndex, float fX) const;
    float EvaluatePropertyCurve(int nIndex, float fX) const;
    bool GetMeshAlignmentAxis(SVector3& vecOut, const SVector3& vecNormal, const SVector3& vecBinormal,
                              const SVector3& vecTangent, const SMatrix3x3& matParentFrame);
    void ResetComputeFlags();
    // Entry nIndex of the surface-hit list the last placement filled; null outside it.
    const SSurfaceHit* GetSurfaceHit(int nIndex) const;
    bool GeneratePlacements(int nSeedOffset, PlacementList& aPlacements, float fParentLength, CNode* pParent,
                            bool bBatched);
    // Places every generator linked below this one on pParent, a node of this generator, for pass
    // nPass: their placements, their shared slots settled, then one child node per placement.
    // With pUnseeded the new nodes are listed there for SeedNodes instead of seeded at once.
    void GenerateChildren(CNode* pParent, int nPass, UnseededList* pUnseeded = nullptr);
    // Draws the seeds of listed new nodes, in parallel: each writes only its own node.
    static void SeedNodes(const UnseededList& aUnseeded);

    // ---- Compute ----
    bool PrepareCompute(bool bForce);
    // Generator levels from this one down to the nearest that shapes its nodes to an envelope: 1
    // for that one, 0 where shape control stops or none lies below.
    std::int32_t MeasureShapeControlLevels() const;
    void ResetForCompute();
    void ResetComputeState();
    bool BeginPass(std::int32_t nPass);
    // The first pass from which BeginPass lets the generator in.
    std::int32_t GetPassLimit() const { return m_nPassLimit; }
    // Every node of the generator is up to date.
    bool IsComputed() const { return m_bDone; }
    void ComputeNodes(SBox& boxBounds, const std::vector<CForceObject*>& apForces, bool& bChanged,
                      ZelTimer& sliceTimer, bool& bFinished, ZelTimer& computeTimer, bool bSliced);
    void UpdateActiveState();
    void RequestCompute();
    void InvalidateNodes();
    void MarkPropertiesChanged(bool bReload);
    void Rebuild();
    void OnForceMeshChanged(ZelDisplayObject* pObject);
    // Reacts to a display object that the model queued as changed: a force container rebuilds
    // the generator, a force it bends under recomputes its nodes.
    void OnObjectChanged(ZelDisplayObject* pObject);
    // Clears the messages, marks the generator dirty and invalidates every node: the next compute
    // places and builds them anew.
    void RecomputeOwnNodes();
    void RefreshRenderRow(int nRow, int nRowCount, bool bKeep);
    // Counts the generator as refreshed now and rebuilds every row in full on the next refresh.
    void DeferRenderRows();
    bool IsDirty() const { return m_bDirty; }
    void SetDirty() { m_bDirty = true; }
    bool IsRecomputeRequested() const { return m_bRecomputeRequested; }
    // Set by a node that takes its wind from spines below it: the next compute steps through every
    // node again, and invalidation marks the generator dirty while it is set.
    // Every generator linked below this one is hidden, or there is none (as of the last compute).
    bool HasNoVisibleChild() const { return m_bNoVisibleChild; }
    void MarkSpineWind() { m_bSpineWind.store(true, std::memory_order_relaxed); }
    bool IsSpineWindMarked() const { return m_bSpineWind.load(std::memory_order_relaxed); }
    bool IsSkipped() const { return m_bSkip; }
    void SetSkipped(bool bSkip) { m_bSkip = bSkip; }
    bool IsActive() const { return m_bActive; }
    bool IsFullyHidden() const { return m_bFullyHidden; }
    void SetFullyHidden(bool bFullyHidden) { m_bFullyHidden = bFullyHidden; }
    void SetVisibilityChanged() { m_bVisibilityChanged.store(true, std::memory_order_relaxed); }
    void SetRenderBuffersDirty() { m_bRenderBuffersDirty = true; }
    // The level pass rebuilt the nodes' reduced levels: the next refresh of rows 1 and up fills them
    // anew even when nothing was computed since the last one, which may have filled them from the
    // levels as they were. Row 0 draws the full skins, which the pass leaves alone.
    void MarkLodRowsForRebuild()
    {
        m_bRenderBuffersDirty = true;
        m_bLodRowsStale = true;
    }
    bool AreRenderBuffersDirty() const { return m_bRenderBuffersDirty; }
    float GetLastComputeTime() const { return m_fLastComputeTime; }
    // The pass of the sliced compute that last computed the generator; 0 for the first, -1 for none.
    std::int32_t GetLastPass() const { return m_nLastPass; }
    float GetProgress() const { return m_fProgress; }

    // ---- Render batches and drawing ----
    void AddRenderBatch(std::int32_t nShaderClass, int nCopyMode, std::int32_t nValue, int nRow, int nBucket,
                        std::uint32_t uMaterialId, SSkinMesh* pMesh, std::int32_t nCount2, std::int32_t nCount3,
                        std::int32_t nCount1);
    void ClearRenderBatches();
    void SetRenderRowCount(int nRows);
    void UpdateBatch();
    void PostPassBatch();
    void SetBatchLod(int nLevel);
    bool IsBatchOwner() const;
    // Refills the batch node's render buffers after a compute changed them; the draw uploads them.
    void RefreshBatchBuffers();
    // Gives the triangle batches of row 0 that have none a lighter index list made of their nodes'
    // lighter skins (CNode::BuildLowDetailSkin) and the others' own triangles, for drawing while a
    // view navigates at low detail. A batch keeps it until it is filled again; none is made while
    // the model computes, since the nodes may then be ahead of their batches. The model's
    // tolerance says how far the lighter skins may leave the full ones.
    void RefreshLowDetailBatches();
    // The batch's meshes changed outside a compute (the collision pass culled leaves): the next
    // draw refills the render buffers.
    void MarkBatchBuffersDirty()
    {
        m_bRenderBuffersDirty = true;
        m_bBatchBuffersDirty = true;
    }
    bool AreBatchBuffersDirty() const { return m_bBatchBuffersDirty; }
    // The batch node's primitives and bounds for the view's figures (nKind 4 triangles, 7 quads).
    void ForwardDraw(std::uint64_t& uAll, std::uint64_t& uSelection, int& nKindAll, int& nKindSelection, SBox& boxAll,
                     SBox& boxSelection) const;
    // Appends every render buffer with geometry, its material id and whether it holds foliage; a
    // batch owner's batch node answers instead. Generators of level 0 add nothing.
    void GatherGeometry(std::vector<CTreeBuffer*>& apBuffers, std::vector<std::int32_t>& anMaterials,
                        std::vector<bool>& abLeafFlags) const;
    // Hands the batch node's leaves to an export unless the generator is hidden.
    void ForwardToBatch(IExportGeometrySink& geometry);
    // Sets the material of every type row of the batch.
    void SetBatchMaterial(std::int32_t nMaterial);
    float GetTimePerNode() const;
    CNode* GetBatchNode() const { return m_pBatchNode.get(); }
    // One row per level of detail, one bucket per thread of the render-row refresh.
    const std::vector<RenderRow>& GetRenderRows() const { return m_aRenderRows; }
    // Every buffer drawn at level nRow: the batch node's buffers (bBatched, class -1) or the row's
    // batches by class and material. A buffer may be null.
    void ForEachDrawnBuffer(int nRow, const std::function<void(CTreeBuffer* pBuffer, bool bBatched, std::int32_t nClass,
                                                               std::int32_t nMaterial)>& visit) const;
    // A batch of a render row as the skins its buffer would copy, in the order it appends them.
    struct SDrawnSkins
    {
        std::int32_t m_nClass = -1;
        std::int32_t m_nMaterial = -1;
        bool m_bBatched = false;
        std::vector<const SSkinMesh*> m_apSkins;
    };
    // The batches ForEachDrawnBuffer visits at level nRow, as their skins, without filling a
    // buffer: a headless run's rows wait for a first draw that never comes.
    void GatherDrawnSkins(int nRow, std::vector<SDrawnSkins>& aBatches);
    // The rows were let go by a headless finish and are refilled by the first draw.
    bool AreRenderRowsDeferred() const { return m_bRenderRowsDeferred; }
    // Hovering the generator itself highlights all its batches, hovering a node only the node's.
    bool IsWholeGeneratorHighlighted() const { return m_bWholeGeneratorHighlighted; }
    void SetWholeGeneratorHighlighted(bool bWhole) { m_bWholeGeneratorHighlighted = bWhole; }
    // The batch of (shader class, material id) in that row and bucket; null when there is none.
    CTreeBuffer* FindRenderBatch(int nRow, int nBucket, std::int32_t nShaderClass, std::uint32_t uMaterialId) const;
    bool WereRenderRowsResized() const { return m_bRenderRowsResized; }
    void ClearRenderRowsResized() { m_bRenderRowsResized = false; }
    float GetLastBatchUpdateTime() const { return m_fLastBatchUpdateTime; }
    // What the viewport's statistics count per shader class.
    struct SRenderClassStatistics
    {
        std::uint64_t m_uPrimitives = 0;
        // 0 triangles, 1 quads, 2 lines.
        std::int32_t m_nPrimitiveKind = 0;
        std::int64_t m_nCount2 = 0;
        std::int64_t m_nCount3 = 0;
    };
    struct SRenderStatistics
    {
        std::array<SRenderClassStatistics, 22> m_aClasses;
        SBox m_bounds;
    };
    // Adds the batches of a row to the model's figures and, for a selected generator, to the
    // selection's; answers the generator's own triangle total.
    std::uint64_t GatherRenderStatistics(int nRow, SRenderStatistics& model, SRenderStatistics& selection) const;

    // ---- Saved state ----
    // The compressed one-generator document taken at the last load or save; revert reads it.
    const QByteArray& GetSavedState() const { return m_savedState; }
    void SetSavedState(const QByteArray& state) { m_savedState = state; }

private:
    // Randomize with its draw: one new seed value in [0, 2^31) per call.
    void RandomizeWith(const std::function<qint32()>& draw, bool bQuiet);
    // Deletes the nodes, already out of the lists, with everything that hangs below them.
    void DeleteNodeSubtrees(const std::vector<CNode*>& apNodes);
    QByteArray m_savedState;

    // Links.
    CTreeModel* m_pModel = nullptr;     // not owned
    CNode* m_pTemplateNode = nullptr;   // not owned: the model keeps one template node per type
    bool m_bIsRoot = false;
    std::int32_t m_nLevel = 0;

    // Nodes. Removed entries stay null until compaction.
    std::vector<CNode*> m_apNodes;
    std::int32_t m_nNodeCount = 0;
    std::vector<CNode*> m_apVisibleNodes;
    std::int32_t m_nVisibleCount = 0;
    bool m_bCompactionPending = false;
    std::vector<std::int32_t> m_anRememberedNodes;

    // Property records: one property per template record, and the per-node seeds.
    std::vector<SPropertyTemplate> m_aPropertyTemplates;
    std::uint32_t m_uiRecordCount = 0;
    PropertyList m_apRecordProperties; // owned by the property container
    std::vector<SSeedRecord> m_aSeedRecords;
    std::uint32_t m_uiSeedCount = 0;
    std::int32_t m_nFirstMultiPropertyIndex = 0;
    bool m_bLightUpdate = false;

    // Named properties, owned by the property container.
    ZelProperty* m_pModeProperty = nullptr;            // "Generation:Mode"
    ZelProperty* m_pAnchorsProperty = nullptr;         // "Generation:Anchors"
    CSplineProperty* m_pFirstProperty = nullptr;       // "Generation:First"
    CSplineProperty* m_pLastProperty = nullptr;        // "Generation:Last"
    CSplineProperty* m_pClipProperty = nullptr;        // "Generation:Shared:Boundaries:Clip"
    CSplineProperty* m_pActiveProperty = nullptr;      // "Generation:Shared:Active"
    ZelProperty* m_pPassProperty = nullptr;            // "Generation:Shared:Pass"
    CSplineProperty* m_pRotationProperty = nullptr;    // "Generation:Shared:Rotation"
    CSplineProperty* m_pPositionProperty = nullptr;    // "Generation:Shared:Position"
    CSplineProperty* m_pSinkProperty = nullptr;        // "Generation:Sink"
    CSplineProperty* m_pPruningProperty = nullptr;     // "Generation:Pruning"
    ZelProperty* m_pExtendParentProperty = nullptr;    // "Generation:Shared:Extend parent"
    CSplineProperty* m_pExtendCountProperty = nullptr; // "Generation:Shared:Extend parent:Count"
    CSplineProperty* m_pKnockoutProperty = nullptr;    // "Generation:Knockout"
    CSplineProperty* m_pResolutionProperty = nullptr;  // "Generation:Resolution"
    CSplineProperty* m_pProximityRangeProperty = nullptr;  // "Generation:Shared:Knockout:Proximity:Range"
    CSplineProperty* m_pProximityWeightProperty = nullptr; // "Generation:Shared:Knockout:Proximity:Weight"
    ZelProperty* m_pIncludeContainersProperty = nullptr;   // "Generation:Shared:Force Mesh Containers:Include"
    ZelProperty* m_pExcludeContainersProperty = nullptr;   // "Generation:Shared:Force Mesh Containers:Exclude"
    ZelProperty* m_pClickPlaceProperty = nullptr;      // "Generation:Shared:Click place"
    ZelProperty* m_pMeshAlignmentProperty = nullptr;   // "Generation:Shared:Mesh alignment"
    CSplineProperty* m_pSizeScalarProperty = nullptr;  // "Generation:Size scalar"
    ZelMultiProperty* m_pMasksProperty = nullptr;      // "Generation:Masks"
    ZelProperty* m_pAllowForcesProperty = nullptr;     // "Forces:Allow forces"
    ZelProperty* m_pGenerationSeedProperty = nullptr;  // "Random Seeds:Generation"
    ZelProperty* m_pForcesSeedProperty = nullptr;      // "Random Seeds:Forces"
    ZelProperty* m_pRandomizeAllProperty = nullptr;    // "Random Seeds:Randomize all"
    ZelProperty* m_pSeedStyleProperty = nullptr;       // "Random Seeds:Style"

    // Generation algorithms, in "Generation:Mode" order; owned.
    std::array<CGenerationAlgorithm*, knAlgorithmCount> m_apAlgorithms{};
    std::int32_t m_nActiveAlgorithm = 0;
    bool m_bPlacedByParent = false;
    std::vector<SSurfaceHit*> m_apSurfaceHits; // owned
    CNoiseGenerator* m_pNoise = nullptr;       // cohesion noise; not owned

    // Forces.
    std::vector<SGeneratorForceEntry> m_aForceEntries;
    std::int32_t m_nShapeControlLevels = 0;
    QString m_strForcePropertyPrefix = QStringLiteral("Forces:");
    std::vector<CForceObject*> m_apIncludeContainers;
    std::vector<CForceObject*> m_apExcludeContainers;
    bool m_bIncludeContainers = false;
    bool m_bExcludeContainers = false;

    // Collections.
    std::vector<SCollectionEntry> m_aCollections;

    // Editor state, kept in documents.
    bool m_bHasDescendants = false;
    bool m_bHandDrawn = false;
    bool m_bHandDrawnTarget = false;
    bool m_bHandDrawnSource = true;
    bool m_bEverBeenLinked = false;
    bool m_bCollapsed = false;
    bool m_bHiddenByCollapse = false;
    bool m_bCollapsedWithChildren = false;
    std::int32_t m_eFadePolicy = 0; // 0 shown, 1 fading in, 2 hidden, 3 fading out
    std::int32_t m_nOrderValue = 0;
    std::int32_t m_nMaPass = 0;
    bool m_bSetForegroundIconColor = false;
    std::array<float, 4> m_vecForegroundIconColor{};
    bool m_bSetBackgroundIconColor = false;
    std::array<float, 4> m_vecBackgroundIconColor{};
    std::array<float, 2> m_afEditorTarget{};
    std::array<float, 2> m_afEditorStart{};
    std::array<float, 2> m_afEditorPosition{};
    float m_fForceMarkerAngle = 0.0f;
    bool m_bNoVisibleChild = false;
    std::array<std::uint8_t, 16> m_auReservedValue{};

    // Child placement: pParent's run of this generator's children matched to the placements by
    // index; missing nodes created, changed ones seeded, all placed, the rest deleted.
    void PlaceChildren(CNode* pParent, const PlacementList& aPlacements, float fParentSizeScalar,
                       UnseededList* pUnseeded);

    // Property creation and parameter loading.
    void CreateRecordProperties();
    void CreateSeedProperties();
    void LoadPlainParameter(CNode* pNode, int nRecord, std::uint32_t* pSeedCounter);
    void LoadAssetRowParameter(CNode* pNode, int nRecord, std::uint32_t* pSeedCounter);

    // Compute pass. Each path answers true when every node is computed.
    bool ComputeOrderedNodes(SBox& boxBounds, bool& bChanged, ZelTimer& sliceTimer, const ZelTimer& computeTimer,
                             bool bSliced);
    bool ComputeSerialNodes(SBox& boxBounds, bool& bChanged, ZelTimer& sliceTimer, const ZelTimer& computeTimer,
                            bool bSliced);
    bool ComputeParallelNodes(SBox& boxBounds, bool& bChanged, ZelTimer& sliceTimer, const ZelTimer& computeTimer,
                              bool bSliced);

    // Compute state.
    bool m_bNeedsCompute = false;
    bool m_bRefreshRenderRows = false;
    bool m_bRecomputeRequested = true;
    std::atomic<bool> m_bSpineWind{false};
    bool m_bRefreshBatches = true;
    bool m_bBatchBuffersDirty = false;
    bool m_bDirty = true;
    bool m_bSkip = false;
    bool m_bBatchRefresh = false;
    bool m_bStarted = false;
    bool m_bDone = false;
    bool m_bFinishedThisPass = false;
    bool m_bPassReported = false;
    bool m_bOrdered = false;
    bool m_bFewNodes = false;
    std::int32_t m_nThreadCount = 1;
    std::int32_t m_nResumeIndex = 0;
    float m_fProgress = 0.0f;
    float m_fLastComputeTime = 0.0f;
    bool m_bAnyNodeChanged = false;
    std::vector<std::uint8_t> m_abThreadChanged;
    std::vector<SBox> m_aThreadBounds;
    ZelTimer m_computeTimer;
    bool m_bActive = true;
    bool m_bFullyHidden = false;
    std::atomic<bool> m_bVisibilityChanged{false};
    std::int32_t m_nPassLimit = 0;
    std::int32_t m_nLastPass = 0;
    bool m_bRenderRowResetPending = false;
    bool m_bRenderRowsDeferred = false;
    bool m_bLodRowsStale = false;
    std::int32_t m_nFocusFlag = 0;
    bool m_bFocusSource = false;
    std::int32_t m_nBatchMode = 1;
    SGenerationMessageQueue m_messageQueue;
    bool m_bAnchorProvider = true;
    std::vector<AnchorRecord> m_aAnchorRecords;

    // Render batches.
    std::unique_ptr<CNode> m_pBatchNode;
    std::vector<RenderRow> m_aRenderRows;
    // While set, the batches nodes submit are gathered here instead of copied into buffers.
    std::map<std::pair<std::int32_t, std::uint32_t>, std::vector<const SSkinMesh*>>* m_pSkinSink = nullptr;
    bool m_bRenderBuffersDirty = false;
    bool m_bRenderRowsResized = false;
    bool m_bWholeGeneratorHighlighted = false;
    bool m_bDrawable = true;
    bool m_bDrawSuppressed = false;
    bool m_bNotPickable = false;
    bool m_bAllDrawn = false;
    float m_fLastBatchUpdateTime = 0.0f;
};

// A CSplineProperty with the key added to the container; null when the container refuses it.
CSplineProperty* CreateSplineProperty(ZelPropertyContainer* pContainer, const QString& strKey);

// The product of the property's parent-level curves up the hierarchy from pNode, the first read at
// fX; the plain value when the property has none.
float EvaluateHierarchyCurve(CGenerator* pGenerator, const CNode* pNode, CSplineProperty* pProperty, float fX);

// Running weight sums of a multi-asset property's rows for one node: one entry per row and their
// total. A negative weight counts as 0; the property keeps the value the user gave it.
void UpdateMaterialSumPerNode(CNode* pNode, const SPropertyTemplate& record, ZelMultiProperty* pProperty,
                              float& fTotal, std::vector<float>& afSums);
