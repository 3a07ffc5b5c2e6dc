#pragma once

#include "assets/CAssetsOwner.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelTexture.h"
#include "framework/ZelTimer.h"
#include "mesh/CRayCast.h"
#include "model/CModelWindGenerators.h"
#include "model/CMeshFileCache.h"
#include "model/CZoneMaskCache.h"
#include "model/IAmbientOcclusion.h"
#include "model/ILightmapLayout.h"
#include "model/SCollisionRecord.h"
#include "model/SGenerateCollisionSettings.h"
#include "model/SPendingStitchPlacement.h"
#include "model/STimelineData.h"
#include "scene/helpers/CLightOwner.h"
#include "scene/helpers/CProjectorOwner.h"
#include "scene/helpers/CSceneCameraOwner.h"
#include "scene/wind/IWindHost.h"

#include <algorithm>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CAssets;
class CCollisionObject;
class CControlPoint;
class CFan;
class CForceObject;
class CGenerator;
class CGeoCapture;
class CLink;
class COverlayLineBatch;
class CNode;
class CProjector;
class CRuleScript;
class CSceneCamera;
class CSplineProperty;
class CTreeDocument;
class IExportGeometrySink;
class IModelRenderer;
class IWindModeListener;
class CTreeWindow;
class ZelBase;
class ZelLight;
class ZelMasterXMLInterface;
class ZelProperty;
class ZelPropertyContainer;
struct SAmbientOcclusionStats;
struct SAssetDrop;
struct SBoneList;
struct SCollisionPassData;
struct SCopiedProperty;
struct SRayHit;
struct SWindAnimationState;

// The scene of one tree document: owns its generators, links, forces and helper objects, one template
// node per node type, and drives the compute that turns them into geometry between redraws.
class CTreeModel : public ZelDisplayObject,
                   public CAssetsOwner,
                   public CLightOwner,
                   public CProjectorOwner,
                   public CSceneCameraOwner,
                   public IWindHost
{
public:
    // Counts of the last selection query; all unsigned 32-bit.
    struct SSelectionStatistics
    {
        std::uint32_t m_uiGenerators = 0;
        std::uint32_t m_uiLinks = 0;
        std::uint32_t m_uiNodes = 0;
        std::uint32_t m_uiForces = 0;
        std::uint32_t m_uiCollisionObjects = 0;
        std::uint32_t m_uiControlPoints = 0;
        std::uint32_t m_uiControlPointsOfKind1 = 0;
        std::uint32_t m_uiGeometryForces = 0;
        std::uint32_t m_uiOtherForces = 0;
        std::uint32_t m_uiAllForces = 0;
        std::uint32_t m_uiAllGeometryForces = 0;
        bool m_bTakesPartInSubdivision = false;
        bool m_bOwnsCage = false;
    };

    // The global-lighting values handed over by the scene light.
    using SLightData = SGlobalLighting;

    // Degradation switches of the tree node: degrade the compute while the user edits, and while
    // the user moves the view.
    struct SDegradationSettings
    {
        bool m_bEnabled = false;
        bool m_bLowDetailNavigation = false;
    };

    // Slice budgets in milliseconds: a compute longer than the first becomes sliced.
    static constexpr float kfSliceThresholdMs = 300.0f;
    static constexpr float kfInteractiveSliceMs = 30.0f;
    static constexpr float kfUnlimitedBudget = 3.4028235e38f;

    // Lifecycle
    CTreeModel();
    ~CTreeModel() override;

    void DeleteAllObjects(bool bObjects, bool bTemplates);
    void OnNodeDeleted(CNode* pNode);

    // Display-object operations
    void CreateDisplayResources() override;
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    bool IsAnimating() override;
    void Update() override;
    bool Supports3DRendering() const override;
    void DrawBoundingBox(int nLevel, bool bSkip, const SCameraView& view) override;
    bool IsTraversalLeaf() const override;

    // Objects of the tree
    CGenerator* CreateGenerator(CNode* pTemplateNode);
    // Set while a document's load reads its records; the load's end notifies every asset change.
    void SetReadingDocument(bool bReading) { m_bReadingDocument = bReading; }
    // Null when the link would make the generator graph cyclic.
    CLink* CreateLink(CGenerator* pSource, CGenerator* pTarget);
    // True when a link from source to target would close a cycle; readers that set link ends
    // themselves ask before they do.
    bool WouldLinkMakeCycle(const CGenerator* pSource, const CGenerator* pTarget) const;
    void AddForce(CForceObject* pForce, const QString& strBase);
    // A new force of the "Force:Type" value, added under its kind's name; null for an unknown kind.
    CForceObject* CreateForce(std::int32_t nType);
    // What the forces tell their model.
    void NoteForceDisplayChange();
    void NoteForceStatisticsChange();
    void NoteForceReferencesChanged();
    void AddProjector(ZelDisplayObject* pProjector, const QString& strBase);
    void AddGeoCapture(ZelDisplayObject* pCapture);
    // Scene helpers owned by the model, appended to their lists.
    CCollisionObject* CreateCollisionObject();
    CGeoCapture* CreateGeoCapture();
    // Pairs every start dot without a buddy with the dot its saved buddy identifier names.
    void RelinkMeshHelpers();
    // Capsules along the thickest branches from the trunk up and spheres around the leaf mass,
    // zones and included geometry forces, as undoable collision objects of the active document.
    void GenerateCollisionPrimitives();
    // "<base> <n>" with the smallest n from 1 that no collision object is named yet.
    QString MakeCollisionObjectName(const QString& strBase) const;

    // ---- World building and reports ----
    // Writes the proxy and zone placements as a forest file (nFormat 1) or an ASCII world-building
    // file (0), repeated over a square of 2 x nTiles - 1 tiles a side; reports what it wrote.
    void ExportForestFile(const QString& strPath, std::int32_t nNameSource, std::uint32_t nTiles, std::int32_t nFormat);
    // One "<name>: <n> nodes, <n> polygons" line per generator.
    QString WriteStatistics();
    // Polygons the last collision pass removed from ordinary and from second-total records; 0
    // while dynamic LOD shows a reduced level.
    std::uint32_t GetTriangleCount() const;
    std::uint32_t GetFlaggedTriangleCount() const;
    int GetLightmapResolution() const;
    QString GetUserData() const;
    // strName, or strName with its trailing number raised until no scene camera has it.
    QString MakeUniqueCameraName(const QString& strName) const;
    // The nearest point on the meshes of the normal-projection forces; false when none answers.
    bool ClosestPointOnProjectionForces(const SVector3& vecPoint, SVector3& vecClosest) const;
    SGenerateCollisionSettings& GetGenerateCollisionSettings() { return m_sGenerateCollisionSettings; }

    const std::vector<CGenerator*>& GetGenerators() const { return m_aGenerators; }
    // The generation editor's row order: the same generators in a new order. Anything else is
    // refused with an internal error and leaves the list as it was.
    bool SetGeneratorOrder(const std::vector<CGenerator*>& apOrder);
    const std::vector<CGenerator*>& GetComputeOrder() const { return m_aComputeOrder; }
    const std::vector<CLink*>& GetLinks() const { return m_aLinks; }
    const std::vector<CForceObject*>& GetForces() const { return m_aForces; }
    // Obstruction annotations of the last compute; branches add them only while the switch is on.
    void SetCollisionRecordsShown(bool bShown) { m_bCollisionRecordsShown = bShown; }
    bool AreCollisionRecordsShown() const { return m_bCollisionRecordsShown; }
    // Safe from compute workers.
    void AddCollisionRecord(const SCollisionRecord& record);
    const std::vector<SCollisionRecord>& GetCollisionRecords() const { return m_aCollisionRecords; }
    const std::vector<ZelDisplayObject*>& GetProjectors() const { return m_aProjectors; }
    const std::vector<ZelDisplayObject*>& GetSceneCameras() const { return m_aSceneCameras; }
    const std::vector<ZelDisplayObject*>& GetGeoCaptures() const { return m_aGeoCaptures; }
    const std::vector<ZelDisplayObject*>& GetCollisionObjects() const { return m_aCollisionObjects; }
    CNode* GetStartNode() const { return m_pStartNode; }
    // A document reading the tree's root node record makes that node the start node.
    void SetStartNode(CNode* pNode) { m_pStartNode = pNode; }
    // The start node's tree-information table (key to value); empty without a start node.
    std::map<QString, QString> GetTreeInformation() const;
    CAssets* GetAssets() const { return m_pAssets; }
    // Zone-mesh triangles filtered by child generators' masks, shared by all zones of the model.
    CZoneMaskCache& GetZoneMaskCache() { return m_zoneMaskCache; }
    CMeshFileCache& GetMeshFileCache() { return m_meshFileCache; }

    // What the asset library tells its owner; each forwards to the model's own handler.
    void OnMaterialListChanged(bool bGenerators, bool bRoot, bool bUnused) override;
    void OnMaterialAssetsChanged(bool bGenerators, bool bRoot, bool bUnused) override;
    void OnMaskAssetsChanged(bool bGenerators, bool bUnused) override;
    void MarkForRecompute() override;
    // The scene light's occlusion settings, ground effect and back-face flag, which the viewport
    // shades with; without a light the defaults, backs flipped.
    std::array<float, 4> GetAmbientOcclusionSettings() const override;
    std::array<float, 4> GetGroundEffect() const override;
    bool GetFlipBacksideNormals() const override;

    // Unique names
    QString MakeUniqueForceName(const QString& strBase, const ZelBase* pExcluded) const;
    QString MakeUniqueGeneratorName(const QString& strBase, const ZelBase* pExcluded) const;
    QString MakeUniqueGeoCaptureName(const QString& strBase, const ZelBase* pExcluded) const;
    QString MakeUniqueProjectorName(const QString& strBase, const ZelBase* pExcluded) const;
    // The rule shared by the four: bump a trailing number or append " 2" until no name is taken.
    static QString MakeUniqueName(const QString& strBase, const std::vector<const ZelBase*>& apObjects,
                                  const ZelBase* pExcluded);

    // Node templates
    // Indexed by node type; null for a type this build does not register.
    CNode* GetNodeTemplate(std::uint32_t uIndex) const;
    std::uint32_t GetNodeTemplateCount() const { return std::uint32_t(m_aNodeTemplates.size()); }
    CNode* FindNodeTemplate(const QString& strTypeKey) const;
    CGenerator* LoadInternalTemplate(const QString& strFileName, bool bAttachToTree);
    void ClickPlaceTemplate(CGenerator* pParent, std::int32_t nClickPlace);

    // Compute driver
    void ContinueCompute(CTreeWindow* pWindow);
    bool Compute();
    void FinishCompute(int nFrame, bool bFinal);
    // Fills the render rows a headless compute left for the first draw; nothing when none wait.
    void RefreshPendingRenderRows();
    float GetComputeBudget() const;
    void BuildComputeOrder();

    bool NeedsCompute() const { return m_bNeedsCompute; }
    bool IsComputePending() const { return m_bComputePending; }
    bool IsComputing() const { return m_bComputing; }
    // Whether the running compute is degraded for interaction: interactive degradation is on and
    // the user edits; every core compute decides it afresh.
    bool IsDegradedCompute() const { return m_bDegradationActive; }
    // Low-detail navigation: while it is switched on and the view moves, the model computes and
    // draws its degraded form; the first update step after the view stops computes the full one.
    bool IsLowDetailNavigationOn() const { return m_bLowDetailNavigation; }
    bool IsInteractiveDegradationOn() const { return m_bDegradationEnabled; }
    // Whether the running (or last) compute is the degraded navigation form.
    bool IsLowDetailNavigationInForce() const { return m_bLowDetailInForce; }
    // Whether the branches draw their lighter form now: in force and still due, so that a render,
    // export or bake that starts meanwhile never takes it.
    bool IsLowDetailDrawingDue() const;
    // How far the lighter branches may leave the full ones: a share of the tree's size, under a
    // pixel of a view that shows the whole tree.
    float GetLowDetailTolerance() const;
    // The tree window reports whether its view is being moved by the mouse.
    void SetViewNavigating(bool bNavigating);
    bool IsViewNavigating() const { return m_bViewNavigating; }
    // Whether the running (or last) compute showed subdivision cages bare: the space bar was held
    // while the user dragged.
    bool IsCageHeldBack() const { return m_bCagesHeldBare; }
    bool IsFinishPending() const { return m_bFinishPending; }
    bool IsRebuildAllRequested() const { return m_bRebuildAll; }
    // A compute has run its post pass since the model was made.
    bool IsComputeFinished() const { return m_bComputedOnce; }
    std::int32_t GetComputeStyle() const { return m_eComputeStyle; }
    void SetComputeStyleValue(std::int32_t eStyle) { m_eComputeStyle = eStyle; }
    std::uint32_t GetComputeCount() const { return m_nComputeCount; }
    std::int32_t GetPass() const { return m_nPass; }
    float GetLastComputeMs() const { return m_fLastComputeMs; }
    bool IsComputeDisabled() const { return m_bComputeDisabled; }
    void SetComputeDisabled(bool bDisabled) { m_bComputeDisabled = bDisabled; }
    // The scene unit scale the tree's file was saved in (six feet in that unit); -1 when the file
    // had none or the tree was never read from a file.
    float GetFileSceneUnit() const { return m_fFileSceneUnit; }
    void SetFileSceneUnit(float fScale) { m_fFileSceneUnit = fScale; }
    bool HasContainerForces() const { return m_bHasContainerForces; }
    // Set by the window while it renders an offscreen image: the update step then keeps the
    // export geometry's lightmap layout current.
    void SetImageRender(bool bImageRender) { m_bImageRender = bImageRender; }
    bool IsImageRender() const { return m_bImageRender; }
    // The drawn geometry changed since the export geometry was last refreshed.
    bool IsGeometryChanged() const { return m_bGeometryChanged; }
    void SetSequenceMode(bool bSequenceMode) { m_bSequenceMode = bSequenceMode; }
    // Generators that wait for a later pass; exposed for the generation editor's pass display.
    const std::set<CGenerator*>& GetWaitingGenerators() const { return m_setWaitingGenerators; }
    // What the skins of the tree's branches may take together. Each count a file gives has its own
    // limit, but counts multiply: a damaged one can still ask for a tree larger than memory.
    static constexpr std::uint64_t knMaxSkinBytes = std::uint64_t(512) << 20;
    // Moves a node's share of the skin budget from uiOld to uiNew bytes; false, with the old share
    // given back, when the tree's skins would take more than knMaxSkinBytes. Safe from the
    // workers of a compute.
    bool ClaimSkinBytes(std::uint64_t uiOld, std::uint64_t uiNew);
    // The nodes a tree may hold; the counts of parents and of their children multiply as well.
    static constexpr std::size_t knMaxNodes = 100000;
    // The nodes the generators hold now, emptied slots included.
    std::size_t CountNodes() const;
    // A generator placed fewer children than asked because the tree was full; the post pass says so.
    void NoteNodeLimitReached() { m_bNodeLimitReached = true; }

    // Compute requests (flags read by the next update step)
    void IdleStep(bool bForce);
    // bShadeByOcclusion false: the export reads no vertex occlusion, so the light's volume is not cast.
    bool ComputeHeadless(int nMode, bool bShadeByOcclusion = true);
    void PrepareForExport(IExportGeometrySink& geometry);
    void SetCurrentFrame(int nFrame);
    void SetNeedsCompute();
    void RequestFullRecompute();
    // The display buffers are built again at the next draw, as a growth frame change does.
    void RequestDisplayBufferRebuild()
    {
        m_bRenderBuffersDirty = true;
        m_bRenderBuffersRefresh = true;
    }
    void RequestRebuild();
    void CancelPendingCompute();
    void SetForcesChanged();
    void InvalidateCageGenerators(CGenerator* pGenerator);
    void InvalidateBaseGenerators(bool bAll);
    void OnForceChanged(CForceObject* pForce);
    void OnProjectorChanged(ZelDisplayObject* pProjector);
    // The script text or a rule changed: reruns the rules with their effects.
    void OnRuleScriptChanged();
    // The model's rule-script host, made with the model.
    CRuleScript* GetRuleScript() const { return m_pRuleScript.get(); }
    void SetLightData(const SLightData& sData);
    void SetResolution(float fResolution);
    float GetResolution() const { return m_fResolution; }
    void SetComputeStyle();
    void SetDegradationMode(const SDegradationSettings& sSettings, bool bRebuild);
    // The low-detail navigation state word that node types keep their degradation marks in.
    std::uint32_t& GetDegradationState() { return m_uiDegradationState; }
    void AddDeselectedNode(CNode* pNode);
    void QueueObjectUpdate(ZelDisplayObject* pObject);

    // Compute focus
    void SetComputeFocus(const std::vector<CNode*>& apNodes, int nMode);
    void EndComputeFocus();
    void RefreshEditedNodeFocus();

    // Selection
    void GetSelection(std::vector<ZelDisplayObject*>& apSelection, bool bGeneratorsAndNodesOnly);
    void CollectSelectedNodes(ZelDisplayObject* pRoot, std::vector<ZelDisplayObject*>& apNodes);
    std::uint32_t CountSelected() const;
    void SetAllSelected(bool bSelected, bool bDeselectModelFirst);
    bool HasSelectedGenerator() const;
    bool HasSelectedControlPoint() const;
    void GetSelectedGenerators(std::vector<CGenerator*>& apGenerators) const;
    void GetSelectedGeneratorsWith(CGenerator* pObject, std::vector<CGenerator*>& apGenerators) const;
    std::uint32_t CountSelectedControlPoints();
    std::uint32_t CountNormalsProjectionForces() const;
    void GetSelectedGeneratorBounds(SBox& boxOut) const;
    CGenerator* GetTreeGenerator() const;
    const SSelectionStatistics& GetSelectionStatistics() const { return m_sSelection; }
    // The last selection query met a generator or node that takes part in subdivision or owns a cage.
    bool SelectionInvolvesSubdivision() const
    {
        return m_sSelection.m_bTakesPartInSubdivision || m_sSelection.m_bOwnsCage;
    }

    // Generator graph (link list order, duplicates kept)
    void GetChildGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& apChildren) const;
    void GetParentGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& apParents) const;
    CGenerator* GetParentGenerator(const CGenerator* pGenerator) const;
    void GetAncestorGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& apAncestors) const;
    void GetDescendantGenerators(CGenerator* pGenerator, std::vector<CGenerator*>& apDescendants);
    void GetLinksFrom(const CGenerator* pGenerator, std::vector<CLink*>& apLinks) const;
    void GetLinksTo(const CGenerator* pGenerator, std::vector<CLink*>& apLinks) const;
    bool HasLinkTo(const CGenerator* pGenerator) const;
    bool IsLinkedToStitchGenerator(const CGenerator* pGenerator) const;

    // Focus, editing target and hover
    CNode* GetFocusNode() const;
    CGenerator* GetFocusGenerator() const;
    void SetEditedNode(CNode* pNode);
    CNode* GetEditedNode() const { return m_pEditedNode; }
    bool RayCast(const float afRay[6], SRayHit& sHit) const;
    void ShowAllNodesAfterEdit();
    void SetHoverObject(ZelDisplayObject* pObject);
    ZelDisplayObject* GetHoverObject() const { return m_pHoverObject; }
    void OnSelectionChanged();
    // What the view's depth pick draws besides its scene list: the hand-drawn control points.
    void CollectPickableObjects(std::vector<ZelDisplayObject*>& apObjects) const;
    // The selected forces and collision objects other than pExcluded, which move along with it.
    void CollectOtherSelectedObjects(std::vector<ZelDisplayObject*>& apObjects,
                                     const ZelDisplayObject* pExcluded) const;
    // Whether the view shows the object when fans are shown for their own tree only: a fan is
    // shown when it is this model's fan and is switched on.
    bool IsObjectShown(const ZelDisplayObject* pObject) const;

    // Visibility and display actions. Generator editing (manipulator mode below 1) acts on
    // generators, node editing on nodes.
    void SetVisibilityMode(int nMode);
    void ToggleSelectionHidden();
    void ToggleIsolateSelection();
    void ShowAll();
    void HideDeepestLevel();
    void ShowNextLevel();
    void SelectRelated(int nAction);
    void ToggleForceVisibility();
    void ToggleMeshForceVisibility();
    void ToggleCollisionObjectVisibility();
    void ToggleLockSelectedGenerators();
    void TargetSelectedGenerators();
    void ToggleComputeDisabled();
    bool IsLiveWindOn() const;
    // An image sequence that includes the wind is being drawn: its frames show the tree in wind.
    bool IsWindSequenceOn() const;
    bool IsIsolationActive() const { return m_bIsolationActive; }
    // The model owns the fan and deletes the one it had.
    void SetFan(ZelDisplayObject* pFan);

    // Scene helpers: the light, capture cameras and projectors
    ZelLight* GetLight() const;
    // Appended to the camera list; the model owns it.
    CSceneCamera* CreateSceneCamera();
    // Named from "Projector", with its generator lists built.
    CProjector* CreateProjector(std::int32_t nShape);
    // Every projector rebuilds its per-generator switches.
    void RefreshProjectors();
    const SLightData& GetLightData() const { return m_sLightData; }

    // What the light, projectors and cameras ask of the model.
    const SGlobalLighting& GetGlobalLighting() const override;
    void SetGlobalLighting(const SGlobalLighting& lighting) override;
    void SetNormalVisualisation(std::int32_t nStep, std::int32_t nShow, float fScale) override;
    std::uint32_t CountLightProjectingForces() const override;
    void SetLightingStyle(bool bLeaves, bool bFronds) override;
    void GetLightingBounds(SBox& box) const override;
    void RequestShaderReload() override;
    bool IsShaderReloadRequested() const { return m_bShaderReload; }
    // Two four-component constants of the tree window that the render-mode shaders read.
    void SetUserShaderConstant(int nComponent, float fValue);
    const std::array<float, 8>& GetUserShaderConstants() const { return m_afUserShaderConstants; }
    // Two values the bake programs read; a node sets them around the bake of its maps.
    void SetBakeShaderValue(int nIndex, float fValue);
    const std::array<float, 2>& GetBakeShaderValues() const { return m_afBakeShaderValues; }
    // The placement an in-place conversion leaves for the stitch it created.
    SPendingStitchPlacement& GetPendingStitchPlacement() { return m_pendingStitchPlacement; }
    // After a whole compute: hands the pending placement to its generator's stitches and clears
    // it; true when a stitch took it (and must be computed again).
    bool ApplyPendingStitchPlacement();
    // Anisotropic filtering level of the viewport's textures: 0 none to 4 for x16.
    void SetTextureFilterLevel(int nLevel) { m_nTextureFilterLevel = nLevel; }
    int GetTextureFilterLevel() const { return m_nTextureFilterLevel; }
    // The viewport draws the forces' debugging aids.
    void SetForceDebug(bool bOn) { m_bForceDebug = bOn; }
    bool IsForceDebugOn() const { return m_bForceDebug; }
    ZelDisplayObject* GetAxis() const { return m_pAxis; }
    void GetProjectorGenerators(std::vector<ZelDisplayObject*>& apGenerators) const override;
    bool IsProjectorBaseGenerator(const ZelDisplayObject* pGenerator) const override;
    bool IsProjectorRootGenerator(const ZelDisplayObject* pGenerator) const override;
    bool IsProjectorTargetReady(ZelDisplayObject* pGenerator, std::int32_t nPass) override;
    std::int32_t GetProjectorSeed(ZelDisplayObject* pGenerator) override;
    void ReportProjectorTargetTooLate(ZelDisplayObject* pBaseGenerator) override;
    void GetProjectorNodes(ZelDisplayObject* pGenerator, std::vector<ZelDisplayObject*>& apNodes) override;
    void GetProjectorNodeMeshes(ZelDisplayObject* pNode, std::vector<const SSkinMesh*>& apMeshes) override;
    void ReleaseProjectorNodeCaster(ZelDisplayObject* pNode) override;
    void NotifyProjectorChanged(ZelDisplayObject* pProjector) override;
    std::int32_t GetCurrentTimelineFrame() const override;

    // Scene cameras
    ZelDisplayObject* GetSceneCamera(std::int32_t nIndex) const;
    std::int32_t GetSceneCameraIndex(const ZelDisplayObject* pCamera) const;

    // Timeline, seasons and resolution steps
    const STimelineData& GetTimelineData() const { return m_sTimelineData; }
    // Atlas adjustments stored with the document by entry name: x, y, scale x, scale y, rotation.
    const std::map<QString, std::array<float, 5>>& GetAtlasAdjustments() const { return m_mapAtlasAdjustments; }
    void SetAtlasAdjustments(const std::map<QString, std::array<float, 5>>& mapAdjustments)
    {
        m_mapAtlasAdjustments = mapAdjustments;
    }
    void SetTimelineData(const STimelineData& sData);
    void IncreaseResolution();
    void DecreaseResolution();
    CSplineProperty* GetGrowthCurve() const { return m_pGrowthCurve; }
    CSplineProperty* GetWindStrengthCurve() const { return m_pWindStrengthCurve; }
    // The model's own block of the document: timeline, collision settings, curves, resolution,
    // compute style and atlas adjustments.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;

    // Collision pass: gathered on this thread, searched here or on the collision thread, and
    // applied to the geometry on this thread by OnCollisionDone.
    void StopCollisionThread();
    // The whole search at once; OnCollisionDone applies it.
    void ComputeCollision();
    void OnCollisionDone();
    // Gathers the clusters and starts the thread on them.
    void StartCollisionThread();
    bool IsCollisionThreadRunning() const;
    // Waits without cancelling and applies a finished search at once, for readers of the geometry.
    void WaitForCollisionThread();
    QThread* GetCollisionThread() const { return m_pCollisionThread.get(); }
    // The searching part of the pass: reads the gathered clusters and geometry, writes only marks in
    // its own clusters.
    void SearchCollisions();
    void SetSphericalTests(bool bOn) { m_bSphericalTests = bOn; }
    bool AreSphericalTestsOn() const { return m_bSphericalTests; }
    void SetClusterPlaneScale(float fScale) { m_fClusterPlaneScale = fScale; }
    float GetClusterPlaneScale() const { return m_fClusterPlaneScale; }
    bool IsCollisionPassOn() const { return m_bShadePruning || m_eCollisionQuality != 0; }
    std::int32_t GetCollisionQuality() const { return m_eCollisionQuality; }
    void SetCollisionQuality(std::int32_t eQuality) { m_eCollisionQuality = eQuality; }
    bool IsShadePruning() const { return m_bShadePruning; }
    // A run that only exports to a file that reads no mesh vertex's extra record: node types may
    // then leave the records unwritten where nothing of the compute reads them either.
    void SetMeshVertexExtrasUnread(bool bUnread) { m_bMeshVertexExtrasUnread = bUnread; }
    // The collision and shade pruning read the leaves' owners and weights from them.
    bool AreMeshVertexExtrasUnread() const { return m_bMeshVertexExtrasUnread && !IsCollisionPassOn(); }
    void SetShadePruning(bool bOn) { m_bShadePruning = bOn; }
    bool IsCollisionDue() const { return m_bCollisionDue; }

    // Per-LOD geometry and bones
    void BuildBones();
    void BuildLodGeometry(bool bForce);
    void GenerateLods();
    bool AreLodsReady() const { return m_bLodsBuilt; }
    const SBoneList& GetBones() const { return *m_pBones; }
    void SetLodPreviewAmount(float fAmount) { m_fCurrentLod = fAmount; }
    // The LOD the view shows now, 0 at full detail; follows the screen area outside the manual style.
    float GetLodPreviewAmount() const { return m_fCurrentLod; }
    // The LOD the view shows while the preview is manual (style 0): 0 full detail, 1 the lowest.
    float GetManualLod() const { return m_fManualLod; }
    void SetManualLod(float fValue) { m_fManualLod = fValue; }
    // 0 manual, 1 screen area close, 2 screen area far.
    std::int32_t GetLodPreviewMode() const { return m_nLodPreviewMode; }
    void SetLodPreviewMode(std::int32_t nMode) { m_nLodPreviewMode = nMode; }
    // What the start node's level-of-detail settings hand over; marks the levels for rebuilding.
    void SetLodSettings(bool bEnabled, std::int32_t nCount, const std::array<ZelBezierSpline, 5>& aCurves,
                        float fGrowScale, std::int32_t nSeed, float fJumble);
    std::int32_t GetLodCount() const { return m_nLodCount; }
    // The level of detail the viewport shows.
    std::int32_t GetCurrentLod() const { return m_nCurrentLod; }
    bool AreLodsDirty() const { return m_bLodsDirty; }
    // A setting that only shapes the reduced levels changed: they are built again, nothing else.
    void InvalidateLods()
    {
        m_bLodsDirty = true;
        m_bLodsBuilt = false;
    }

    // Asset library hooks
    // Adds to the pending undo step every object whose asset choices the hooks may clear: an asset
    // removed from the library takes its id from the generators, edited nodes and forces that chose it.
    void AddAssetChoicesUndo(const QString& strLabel);
    void OnMaskAssetsChanged(bool bUpdateGenerators);
    void OnMaterialListChanged(bool bUpdateGenerators, bool bUpdateStartNode);
    void OnMeshAssetsChanged(bool bUpdateGenerators, bool bUpdateStartNode);
    void OnDisplacementAssetsChanged(bool bUpdateGenerators, bool bUpdateStartNode) override;
    // The choices of the library's current assets, for a generator that has none yet.
    void GiveAssetChoices(CGenerator& generator) const;
    // Removes every material, mesh, displacement and mask that nothing in the model refers to.
    void RemoveUnusedAssets();
    // 0.5 when nothing can be sampled.
    float SampleAssetMap(std::int32_t nDisplacementId, std::int32_t nMaterialId, float fU, float fV) const;

    // Hand-drawn control points
    void RemoveControlPoints(CNode* pNode, bool bForce);
    void AddControlPoint(CControlPoint* pControlPoint);
    // One request per node; a newer one replaces the older. Run by the next compute.
    void QueueControlPointInsertion(CNode* pNode, std::int32_t nEntry);
    // Carried out by the next update step.
    void RequestControlPointSelectionChange(bool bGrow);
    void UpdateControlPointVisibility();
    const std::vector<CControlPoint*>& GetControlPoints() const { return m_aControlPoints; }

    // Hand-drawn conversion
    bool ConvertToHandDrawn(CNode* pNode, bool bExplicit, bool bMakeHandDrawn, bool bOption);
    void ConvertSelectionToHandDrawn();
    void ToggleHandDrawn(CGenerator* pGenerator);
    void UpdateHandDrawnTarget(CGenerator* pGenerator);
    // A new hand-drawn node for a stroke that starts on pParent; false when none was made.
    bool ConvertToHandDrawnTemplates(CNode* pParent, float fPosition, float fOffset, const SVector3& vecPoint,
                                     const SVector3& vecDirection);
    void PlaceHandDrawnNode(CNode* pNode, CNode* pParent, float fPosition, float fOffset, std::uint32_t uiSeed,
                            const SVector3& vecPoint, const SVector3& vecDirection, SVector3& vecOutDirection);
    CNode* GetHandDrawnParent() const { return m_pHandDrawnParent; }
    CNode* GetHandDrawnNode() const { return m_pHandDrawnNode; }

    // Deletion and property paste
    // False only when the user declined the edit-loss question; nothing is changed then.
    bool DeleteObjects(const std::vector<ZelBase*>& apObjects, bool bRecordUndo);
    void DeleteSelectedObjects();
    // True when a captured record matched a property of a target (and, unless a dry run, was set).
    bool PasteProperties(const std::vector<SCopiedProperty>& aRecords, const QString& strPattern,
                         ZelProperty* pTargetProperty, bool bDryRun);
    std::uint32_t CountNodeEditsAtRisk(const std::vector<CGenerator*>& apGenerators, bool bIncludeDescendants);

    // Editing commands
    void GetDropNodes(CNode* pNode, std::vector<CNode*>& apNodes);
    // A library asset dropped on an object of the 3D view; the target is null over empty space.
    void DropAsset(const SAssetDrop& drop, ZelDisplayObject* pTarget);
    void DropMaterial(const SAssetDrop& drop, ZelDisplayObject* pTarget);
    void DropMesh(const SAssetDrop& drop, ZelDisplayObject* pTarget);
    void DropDisplacement(const SAssetDrop& drop, ZelDisplayObject* pTarget);
    void RunGrowthWizard(bool bOption);
    // The last colour-id pick of the 3D view: node, part index and the node's template record of the
    // picked material or mesh part (-1 when none). The asset drops read it.
    void SetLastPick(CNode* pNode, std::int32_t nPart, std::int32_t nRecord);
    CNode* GetPickedNode() const { return m_pPickedNode; }
    std::int32_t GetPickedPart() const { return m_nPickedPart; }
    std::int32_t GetPickedRecord() const { return m_nPickedRecord; }
    // False, with an error line on standard output, when nothing was set: a headless run then fails.
    bool SetGeneratorProperty(const QString& strGenerator, const QString& strKey, const QString& strValue);
    void RandomizeSeeds(bool bSelectedOnly, std::uint32_t* pCursor);
    void ResetLightmapScalars();
    // The last lightmap layout: the lightmap UV of every triangle corner in batch order, and per
    // triangle the identity of its source object.
    std::vector<std::array<float, 2>>& GetLightmapCornerUVs() { return m_aLightmapCornerUVs; }
    std::vector<const void*>& GetLightmapTriangleSources() { return m_aLightmapTriangleSources; }
    // The layout service the image renders use; the model owns it.
    void SetLightmapLayout(std::unique_ptr<ILightmapLayout> pLayout) { m_pLightmapLayout = std::move(pLayout); }
    ILightmapLayout* GetLightmapLayout() const { return m_pLightmapLayout.get(); }
    // The resolutions of the last layout: asked of the root, used by the layout, and the layout's
    // times the root's display multiplier; 0 before the first layout.
    int GetRequestedLightmapResolution() const { return m_nLightmapRequested; }
    int GetLightmapLayoutResolution() const { return m_nLightmapLayout; }
    int GetLightmapDisplayResolution() const { return m_nLightmapDisplay; }
    void ClearNodeEdits();
    void ClearFreehandEdits();
    void RescaleScene(float fFactor, const QString& strDescription);
    void ScaleAbsoluteSizes(float fFactor, const QString& strDescription);
    // Replaces the selected legacy spine, leaf and subdivision generators by current ones, as one
    // undo step; other generators are left exactly as they are.
    void UpgradeLegacyGenerators(bool bCreateCaps, bool bCreateFronds, bool bEnableExtensions,
                                 bool bIndividualLeaves);

    // Wind
    // Trunk position, wind-level lengths and tree extents into the wind state's active block.
    void UpdateWindParameters();
    // The longest path of spine lengths from the node down, started at fStartLength.
    float GetMaxSubtreeLength(CNode* pNode, float fStartLength) const;
    // The longest path from a drawable node of wind level nLevel (1 to 4) along its descendants;
    // pOwners receives the generators that own such nodes.
    float LongestWindLevelPath(int nLevel, std::vector<CGenerator*>* pOwners) const;
    // Advances the wind state (or replays the timeline's wind) and publishes its constant rows.
    void UpdateWindData(bool bLightmapMode);
    // The next wind update starts a gust at once, when gusts may blow.
    void RequestGust() { m_bGustRequested = true; }
    bool IsGustRequested() const { return m_bGustRequested; }
    void UpdateViewportWind();
    void SetLightmapRenderMode(bool bOn) { m_bLightmapRenderMode = bOn; }
    // The wind rows the viewport's programs take, and the clock reading they were made at.
    const std::array<std::array<float, 4>, 21>& GetWindConstants() const { return m_aafWindConstants; }
    double GetWindTime() const override { return m_dWindTime; }
    const std::array<float, 4>& GetWindLevelMaxima() const { return m_afWindLevelMaxima; }
    std::int32_t GetWindCounter() const { return m_nWindCounter; }
    // The clock of an image sequence: reset (warmed up), advanced per frame, cleared at the end.
    void ResetWindState();
    void AdvanceWindTime(float fStep);
    void ClearWindReset();
    float GetWindSequenceClock() const { return m_fWindSequenceClock; }
    // Null while the model holds a stand-in or no wind object.
    CFan* GetFan() const;
    SWindAnimationState& GetWindState() override;
    void GetTreeBounds(SBox& boxOut) const override;
    bool IsWindEnabled() const override;
    float GetWindStrength(bool& bAnimated) const override;
    // Where the strength's ramp ends rather than where it is now: exports take it, so that a file
    // does not depend on how long the program has been running.
    float GetSettledWindStrength(bool& bAnimated) const;
    void MarkWindParametersDirty() override;
    void OnWindFeaturesChanged() override;
    void OnWindModeChanged() override;
    // Told of every wind-mode change first; not owned, null for none.
    void SetWindModeListener(IWindModeListener* pListener) { m_pWindModeListener = pListener; }
    IWindGenerators* GetWindGenerators() override;
    void RecomputeForWind() override;
    void RefreshWind() override;
    void ApplyWindPreset(int nStyle, std::array<float, 4>& afLengths) override;
    void GetWindLevelLengths(std::array<float, 4>& afLengths) override;
    float GetLargestLeafSize() override;

    // Drawing
    void InvalidateRenderBuffers();
    void UpdateDrawBounds();
    // The renderer that draws this model; it attaches and detaches itself, the model never owns it.
    void SetRenderer(IModelRenderer* pRenderer) { m_pRenderer = pRenderer; }
    IModelRenderer* GetRenderer() const { return m_pRenderer; }
    // The batch that the nodes' overlay lines join while the renderer draws the overlay pass; null
    // otherwise, when nodes draw their own.
    void SetOverlayBatch(COverlayLineBatch* pBatch) { m_pOverlayBatch = pBatch; }
    COverlayLineBatch* GetOverlayBatch() const { return m_pOverlayBatch; }
    // Ambient occlusion. The model owns the volumes it is given; without them (or while OpenGL work
    // is not allowed) nothing is computed, samples answer 1 and statistics rank by exposure 0.
    void SetAmbientOcclusion(std::unique_ptr<IAmbientOcclusion> pOcclusion);
    IAmbientOcclusion* GetAmbientOcclusion() const { return m_pAmbientOcclusion.get(); }
    bool ComputeAmbientOcclusion(int nKind);
    // The same in steps (see IAmbientOcclusion): false, or below 0, where it cannot render.
    bool BeginAmbientOcclusion(int nKind);
    float ContinueAmbientOcclusion(int nViews, int nParts = 1);
    // The light's quality computed and written into the render vertices; false when nothing was
    // rendered (no volumes attached, no OpenGL, no geometry).
    bool RenderAmbientOcclusionAtLightQuality();
    void ApplyAmbientOcclusion();
    void ClearAmbientOcclusion();
    float SampleAmbientOcclusion(const SVector3& vecPoint) const;
    void ComputeAmbientOcclusionStats(SAmbientOcclusionStats& stats, const std::vector<SSkinMesh*>& apParts) const;
    // Set while the occlusion views draw: the draw skips what only a viewport shows.
    bool IsAmbientOcclusionRendering() const { return m_bAmbientOcclusionRendering; }
    void SetAmbientOcclusionRendering(bool bRendering) { m_bAmbientOcclusionRendering = bRendering; }
    // Set while billboard cards draw: they show what the export holds, no disc, outline or other
    // aid to editing.
    bool IsBillboardRendering() const { return m_bBillboardRendering; }
    void SetBillboardRendering(bool bRendering) { m_bBillboardRendering = bRendering; }
    // The whole tree through the renderer: a main and an overlay pass per view.
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    // Builds the render mode's programs; true at once while OpenGL work is not allowed or no
    // renderer is attached.
    bool LoadShaders();
    bool PickAt(CGenerator*& pGenerator, CNode*& pNode, const SCameraView& view, int x, int y, bool bExact,
                bool bFiltered);
    // Makes a library material current and answers its colour; opaque white without a renderer.
    void BindMaterial(int nMaterialId, float afColor[4]);
    // The installed blend masks by name (nodes/BlendMaskNames.h), listed once; the index of a name
    // is its built-in texture number.
    const QStringList& GetBlendMaskNames();
    // Binds built-in texture nTexture (a blend mask) on texture unit 9 + nUnit, loading it on first
    // use in the current context. A number with no image binds plain white, so that a layer whose
    // mask is missing blends by its opacity alone. False, binding nothing, while OpenGL work is not
    // allowed or no context is current.
    bool BindBuiltinTexture(int nTexture, int nUnit);
    // Gives the built-in textures back; the white one only in a current context.
    void ReleaseBuiltinTextures();
    // Forces' meshes, the material preview and the flat texture editors draw with the model's
    // programs through these; nothing happens without a renderer. The colour is read only when solid.
    void UseMeshProgram(int nMaterialId, const SMatrix4x4& matObject, bool bSolid, const float afColor[4]);
    void UseMaterialPreviewProgram(int nMaterialId, const float afEye[3]);
    void UseTexturePreviewProgram();
    // False without a renderer or a ground program.
    bool UseGroundProgram();
    void UseGeometryProgram(int nClass, bool bDepthPass, bool bSolidA, bool bSolidB);
    void SetColor(const float afColor[4]);
    void SetLightParameters(const float afColorA[4], const float afColorB[4], const float afColorC[4], int nIntensity);
    // The light's frame turned to face the view, which the light-space constants take.
    void UpdateLightMatrix(const SCameraView& view);
    const SMatrix4x4& GetLightMatrix() const { return m_matLight; }
    // While set, drawing writes the depth from the light only (the window's shadow map).
    bool IsShadowPass() const { return m_bShadowPass; }
    void SetShadowPass(bool bShadowPass) { m_bShadowPass = bShadowPass; }
    // The light's projection and its view then projection, which the shaders shadow with.
    void SetShadowMatrices(const SMatrix4x4& matProjection, const SMatrix4x4& matShadow);
    const SMatrix4x4& GetShadowProjection() const { return m_matShadowProjection; }
    const SMatrix4x4& GetShadowMatrix() const { return m_matShadow; }
    std::uint32_t GetShadowTexture() const { return m_uShadowTexture; }
    void SetShadowTexture(std::uint32_t uTexture) { m_uShadowTexture = uTexture; }
    // The scene light's ambient colours (linear RGB, alpha as given) and intensity.
    void SetAmbientLighting(const float afSky[4], const float afHorizon[4], const float afGround[4], float fIntensity);
    const float* GetAmbientSky() const { return m_afAmbientSky; }
    const float* GetAmbientHorizon() const { return m_afAmbientHorizon; }
    const float* GetAmbientGround() const { return m_afAmbientGround; }
    float GetAmbientIntensity() const { return m_fAmbientIntensity; }
    // Lighting style "Global" for every leaf-type (bLeaves) and frond (bFronds) generator.
    void ResetLightingStyles(bool bLeaves, bool bFronds);
    // The define lines every viewport program shares, first part.
    std::string BuildShaderDefines(std::string& strOut, bool bFlag) const;
    const std::string& GetRenderModeName() const { return m_strRenderMode; }
    void SetRenderModeName(const std::string& strName) { m_strRenderMode = strName; }
    bool AreShadersDirty() const { return m_bShadersDirty; }
    void SetShadersDirty(bool bDirty) { m_bShadersDirty = bDirty; }
    // The screenshot-assist shader inputs: three groups of four floats, the first value 1 when on.
    static constexpr int knScreenshotAssistInputs = 12;
    float GetScreenshotAssist() const { return m_afScreenshotAssist[0]; }
    const float* GetScreenshotAssistInputs() const { return m_afScreenshotAssist; }
    void SetScreenshotAssistInputs(const float afInputs[knScreenshotAssistInputs])
    {
        std::copy(afInputs, afInputs + knScreenshotAssistInputs, m_afScreenshotAssist);
    }
    std::int32_t GetTransparencyStyle() const { return m_nTransparencyStyle; }
    void SetTransparencyStyle(std::int32_t nStyle) { m_nTransparencyStyle = nStyle; }
    std::int32_t GetPreviewLod() const { return m_nPreviewLod; }
    void SetPreviewLod(std::int32_t nLod) { m_nPreviewLod = nLod; }
    bool IsWireframeOverlay() const { return m_bWireframeOverlay; }
    void SetWireframeOverlay(bool bOn) { m_bWireframeOverlay = bOn; }
    bool AreSelectionBuffersDirty() const { return m_bSelectionBuffersDirty; }
    void ClearSelectionBuffersDirty() { m_bSelectionBuffersDirty = false; }
    bool AreHoverBuffersDirty() const { return m_bHoverBuffersDirty; }
    void ClearHoverBuffersDirty() { m_bHoverBuffersDirty = false; }
    void SetSelectionBuffersDirty() { m_bSelectionBuffersDirty = true; }
    void SetHoverBuffersDirty() { m_bHoverBuffersDirty = true; }
    // A node or generator property that only changes the display changed: unless the application's
    // preference says otherwise, the selection outline hides until it is asked for again. Returns the preference.
    bool NoteDisplayPropertyChange();
    // Hidden by a property change (with the preference) or by the highlighting toggle.
    bool IsSelectionOutlineShown() const { return m_bSelectionOutline && m_bSelectionHighlighting; }
    bool IsSelectionHighlighting() const { return m_bSelectionHighlighting; }
    // The tree window's "Toggle highlighting": the selection's outline and the control points go
    // and come back; the next change of the selection shows them again.
    void ToggleSelectionHighlighting();
    void SetDisplayRefresh() { m_bDisplayRefresh = true; }
    bool IsDisplayRefreshDue() const { return m_bDisplayRefresh; }

    // Options and after-load repairs
    void ConvertLegacyCollections();
    void FixLegacyFrondProperties();
    // Loaded generators hidden in the generation editor with nothing to show them again are made
    // visible or, when stray, removed with a warning; links to missing generators are dropped.
    void FixGeneratorHierarchy();
    // Isolation is active after loading when any object came back isolate-hidden.
    void UpdateIsolationFlag();
    // Lets each generator's template node finish what it reads from a file.
    void ResolveAfterLoad();
    // Node and visible counts of every generator, taken again from its node lists.
    void RecountNodes();
    // Nodes never come out of a file selected; the selection counts follow.
    void FixSelectionAfterLoad();
    // Files from before 10.0.1 hold painted layers transposed.
    void TransposePaintedLayers();
    void RefreshGeneratorReferences();
    void SetDrawFlags(std::uint32_t uFlags);
    // The display mode is shared by every tree window.
    void SetGlobalDisplayMode(std::int32_t nMode);
    static std::int32_t GetGlobalDisplayMode() { return s_nGlobalDisplayMode; }
    // The style the program starts with, before any model exists: 0 outline, 1 wireframe.
    static void SetStartingDisplayMode(std::int32_t nMode) { s_nGlobalDisplayMode = nMode == 1 ? 1 : 0; }
    bool IsBranchGeometryQuads() const { return m_bBranchGeometryQuads; }
    bool IsLeafGeometryQuads() const { return m_bLeafGeometryQuads; }
    bool IsSubdivisionGeometryQuads() const { return m_bSubdivisionGeometryQuads; }
    bool GetTreeBoolOption() const;
    bool GetTreeBoolOptionInverse() const { return !GetTreeBoolOption(); }
    float GetLeafCullTolerance() const { return m_fLeafCullTolerance; }
    float GetLeafSpreadFactor() const { return m_fLeafSpreadFactor; }
    std::int32_t GetLeafCollisionAutomatic() const { return m_nLeafCollisionAutomatic; }
    bool IsLeafCollisionEnabled() const { return m_bLeafCollisionEnabled; }
    std::int32_t GetLeafCollisionStyle() const { return m_nLeafCollisionStyle; }
    bool IsProxyCulling() const { return m_bProxyCulling; }
    float GetProxyCollisionScale() const { return m_fProxyCollisionScale; }
    bool IsLodEnabled() const { return m_bLodEnabled; }
    bool HaveLodSettingsChanged() const { return m_bLodSettingsChanged; }
    // Branches, decorations, leaves, fronds and leaf grow scale, in that order.
    const std::array<ZelBezierSpline, 5>& GetLodCurves() const { return m_aLodCurves; }
    float GetLodGrowScale() const { return m_fLodGrowScale; }
    std::int32_t GetLodLeafSeed() const { return m_nLodLeafSeed; }
    float GetLodLeafJumble() const { return m_fLodLeafJumble; }
    void CullProxies();
    // The start node hands every change of a tree-wide setting to these; the model keeps the copies
    // its compute reads. Virtual so that a test model can watch which of them a change reaches.
    virtual void SetLeafCullTolerance(float fTolerance);
    virtual void SetLeafSpreadFactor(float fFactor);
    virtual void SetLeafCollisionAutomatic(std::int32_t nMode);
    virtual void SetLeafCollisionEnabled(bool bEnabled);
    virtual void SetLeafCollisionStyle(std::int32_t nStyle);
    virtual void SetProxyCulling(bool bOn);
    virtual void SetProxyCollisionScale(float fScale, bool bCullNow);
    virtual void SetBranchGeometryQuads(bool bQuads);
    virtual void SetLeafGeometryQuads(bool bQuads);
    virtual void SetSubdivisionGeometryQuads(bool bQuads);
    virtual void SetComputeVertexColors(bool bCompute);
    virtual void OnLodSettingsChanged();
    virtual void ReseedGenerators(std::int32_t nSeed);
    virtual void RestoreCulledLeaves(std::int32_t nMode);
    virtual void RestoreLeafPositions();
    virtual void RestoreProxies();
    bool IsComputingVertexColors() const { return m_bComputeVertexColors; }
    std::uint32_t GetDrawFlags() const { return m_uDrawFlags; }
    // The mode node overlays draw in while a value is dragged: 16 (branches drawn unselected show
    // their shape-control and weld hints too) once a "Shape Control:" value has been edited.
    // Never reset.
    std::int32_t GetHintMode() const { return m_nHintMode; }
    void SetHintMode(std::int32_t nMode) { m_nHintMode = nMode; }
    // The mode handed to every node's Draw: the hint mode while a value is dragged, else 0.
    std::int32_t GetOverlayDrawMode() const;

protected:
    // Loads a template file into the active document; false without a document or on failure.
    virtual bool LoadTemplateIntoActiveDocument(const QString& strPath);

private:
    // Never below 0: a node moved between computes may give back a share the count never had.
    void SubtractSkinBytes(std::uint64_t uiBytes);
    // The root places the generator's nodes anew (a base generator whose hits are to be cast again).
    void ResetRootPlacements(CGenerator* pGenerator);

    std::vector<std::array<float, 2>> m_aLightmapCornerUVs;
    std::vector<const void*> m_aLightmapTriangleSources;
    std::unique_ptr<ILightmapLayout> m_pLightmapLayout;
    int m_nLightmapRequested = 0;
    int m_nLightmapLayout = 0;
    int m_nLightmapDisplay = 0;
    // An undo snapshot of the object in the active document, when there is an application.
    static void AddUndoSnapshot(ZelBase* pObject, const QString& strLabel);
    // Lifecycle
    void CreateNodeTemplates();
    // The wind state first: the wind object fills it while it is built.
    void CreateWindObjects();
    void DeleteWindObjects();
    // The timeline's strength curve at the current frame.
    float TimelineWindStrength() const;
    CSplineProperty* CreateTimelineCurve(const QString& strName, int nPreset);
    CGenerator* FindLoadedTemplateRoot(std::size_t uFirstNew) const;
    void RemoveLink(CLink* pLink);
    void DeleteGeoCaptures();
    // Each collision object is recorded for undo and scales with the scene.
    void ScaleCollisionObjects(float fFactor, const QString& strDescription);

    // Compute driver
    bool ComputeCore(bool& bChanged);
    void PrepareGenerators();
    void InitGeneratorLoop();
    void ComputeSubdivisionNodes();
    bool ComputeGenerators(bool& bChanged);
    void StartNextPass();
    void StopSlice();
    bool CompleteCompute(bool& bChanged);
    bool RefreshBatchedLeafGenerators();
    bool PostPass(bool bProgress);
    bool ComputeExtraPass();
    bool IsUserInteracting() const;
    // What a compute started now would show: cages bare.
    bool IsCageHoldDue() const;
    bool IsSliceOverBudget(const ZelTimer& sliceTimer) const;
    bool IsForceSource(const CGenerator* pGenerator) const { return m_setForceSources.count(pGenerator) != 0; }

    // Collision pass: the steps on the model's own thread.
    void GatherCollisionEntries();
    // False when no finished search was waiting.
    bool ApplyCollisionResult();

    // Deletion
    // Drops the hover and edited-node pointers that refer to an object about to be destroyed.
    void ForgetDeletedObject(const ZelDisplayObject* pObject);
    // Every link attached to the generator is taken out of the list and destroyed.
    void DeleteLinksOf(CGenerator* pGenerator, const std::set<ZelBase*>& setKeep, bool bRecordUndo);
    void MarkRecomputeAndRedraw();

    // Compute requests
    void ProcessPendingUpdates();
    void SelectPreviewLod(CTreeWindow* pWindow);
    // Low-detail navigation wanted now, and the switch of the next compute to or from it.
    bool IsLowDetailNavigationDue() const;
    // The LOD value of the model's size on the screen of the last drawn view (modes 1 and 2).
    float ScreenSizeLodValue() const;
    void UpdateLowDetailNavigation();
    void StartCollisionThreadIfDue();
    void RefreshExportGeometry();
    void GrowControlPointSelection();
    void ShrinkControlPointSelection();
    // ZelSysApp::RequestRedraw when there is an application.
    static void RequestAppRedraw();

    // Objects of the tree
    std::vector<CNode*> m_aNodeTemplates;
    // Each template's type key, made once.
    std::vector<QString> m_astrNodeTemplateKeys;
    std::vector<CGenerator*> m_aGenerators;
    std::vector<CGenerator*> m_aComputeOrder;
    std::vector<ZelDisplayObject*> m_aProjectors;
    std::vector<ZelDisplayObject*> m_aSceneCameras;
    std::vector<ZelDisplayObject*> m_aGeoCaptures;
    std::vector<CLink*> m_aLinks;
    std::vector<CForceObject*> m_aForces;
    std::vector<SCollisionRecord> m_aCollisionRecords;
    bool m_bCollisionRecordsShown = false;
    std::set<ZelDisplayObject*> m_setPendingUpdates;
    std::set<ZelDisplayObject*> m_setHeldUpdates;
    std::vector<ZelDisplayObject*> m_aCollisionObjects;
    SGenerateCollisionSettings m_sGenerateCollisionSettings;

    // Compute and state flags
    bool m_bFinishPending = false;
    // Rows a headless compute did not fill: only a draw (a billboard bake) needs them.
    int m_nPendingRenderRows = 0;
    bool m_bPendingRenderRowsSliced = false;
    SSelectionStatistics m_sSelection;
    bool m_bNeedsCompute = false;
    bool m_bRebuildAll = false;
    bool m_bReadingDocument = false;
    bool m_bRecullProxies = false;
    bool m_bRefreshReferences = false;
    bool m_bGeometryChanged = false;
    bool m_bAnimating = false;
    bool m_bComputeDisabled = false;
    float m_fFileSceneUnit = -1.0f;
    // The nodes' shares of knMaxSkinBytes, counted again as each compute starts.
    std::atomic<std::uint64_t> m_uiSkinBytes{0};
    // Some skin was refused since the last post pass, which says so.
    std::atomic<bool> m_bSkinBudgetReached{false};
    bool m_bNodeLimitReached = false;
    // Some object is isolate-hidden by the isolate action.
    bool m_bIsolationActive = false;

    // Drawing flags
    std::uint32_t m_uDrawFlags = 0;
    std::int32_t m_nHintMode = 0;
    // What a headless run draws; set by ComputeHeadless.
    std::int32_t m_nDrawMode = 0;
    bool m_bDisplayResourcesCreated = false;
    bool m_bRenderBuffersDirty = false;
    bool m_bLeafGeometryQuads = false;

    // The model's own asset library, made with the model.
    std::unique_ptr<CAssets> m_pOwnAssets;
    // The library every reader uses: the model's own; null only when making the model failed.
    CAssets* m_pAssets = nullptr;
    CZoneMaskCache m_zoneMaskCache;
    CMeshFileCache m_meshFileCache;
    std::int32_t m_nCurrentMaterial = -1;
    std::int32_t m_nSecondMaterial = -1;

    // The start node belongs to its generator.
    CNode* m_pStartNode = nullptr;

    // Drawing and display state
    bool m_bRenderBuffersRefresh = false;
    bool m_bAmbientOcclusionRendering = false;
    bool m_bBillboardRendering = false;
    bool m_bImageRender = false;
    bool m_bHasContainerForces = false;
    float m_fLastComputeMs = 0.0f;
    bool m_bSelectionHighlighting = true;
    bool m_bHoverBuffersDirty = false;
    bool m_bStitchSelection = false;
    bool m_bStatisticsDue = false;
    bool m_bHighlight = false;
    bool m_bDrawRequest = false;
    bool m_bDrawRequested = false;
    std::int32_t m_nSelectionMarker = 1;
    ZelDisplayObject* m_pHoverObject = nullptr;
    // The node a stroke was drawn on and the node made for it; null outside a drawing.
    CNode* m_pHandDrawnParent = nullptr;
    CNode* m_pHandDrawnNode = nullptr;
    ZelTimer m_DrawTimer;
    SMatrix4x4 m_matLight;
    bool m_bShadowPass = false;
    SMatrix4x4 m_matShadowProjection;
    SMatrix4x4 m_matShadow;
    std::uint32_t m_uShadowTexture = 0;
    float m_afAmbientSky[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_afAmbientHorizon[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_afAmbientGround[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_fAmbientIntensity = 0.0f;
    IModelRenderer* m_pRenderer = nullptr;
    COverlayLineBatch* m_pOverlayBatch = nullptr;
    IWindModeListener* m_pWindModeListener = nullptr;
    std::unique_ptr<IAmbientOcclusion> m_pAmbientOcclusion;
    std::string m_strRenderMode;
    bool m_bShadersDirty = true;
    float m_afScreenshotAssist[knScreenshotAssistInputs] = {};
    std::int32_t m_nTransparencyStyle = 1;
    std::int32_t m_nPreviewLod = 0;
    bool m_bWireframeOverlay = false;

    std::uint32_t m_nComputeCount = 0;
    // The compute whose finished tree the bones were built from; nodes that change after it (a
    // growth pass) clear it.
    std::optional<std::uint32_t> m_onBonesComputeCount;
    // Bones the last bone pass made: a tree with few is not walked for them ahead of the pass.
    std::uint32_t m_uiBonesOfLastPass = UINT32_MAX;

    // LOD preview
    float m_fManualLod = 0.0f;
    std::int32_t m_nCurrentLod = 0;
    float m_fCurrentLod = 0.0f;
    std::int32_t m_nLodPreviewMode = 0;
    float m_fLodFade = 0.0f;
    bool m_bForceLastLod = false;

    // Wind
    SWindAnimationState* m_pWindState = nullptr;
    bool m_bGustRequested = false;
    bool m_bWindParametersDirty = false;
    std::array<float, 4> m_afWindLevelMaxima = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_nWindCounter = 0;
    bool m_bLightmapRenderMode = false;
    bool m_bWindSequence = false;
    float m_fWindSequenceClock = 0.0f;
    std::array<std::array<float, 4>, 21> m_aafWindConstants{};
    double m_dWindTime = 0.0;
    CModelWindGenerators m_windGenerators{*this};

    // Interactive degradation and edit objects
    // The window view the model last drew in, which sizes the automatic level of detail.
    SCameraView m_lastDrawView;
    bool m_bHaveDrawView = false;
    bool m_bLowDetailNavigation = false;
    bool m_bViewNavigating = false;
    bool m_bLowDetailInForce = false;
    bool m_bMeshVertexExtrasUnread = false;
    bool m_bDegradationActive = false;
    bool m_bDegradationChanged = false;
    bool m_bDegradationHeld = false;
    bool m_bCagesHeldBare = false;
    CNode* m_pDegradationNode = nullptr;
    bool m_bDegradationEnabled = false;
    bool m_bDegradationHold = false;
    std::int32_t m_nDegradationLevel = 0;
    bool m_bDegradationPrevious = false;
    std::uint32_t m_uiDegradationState = 0;

    // Hand-drawn control points
    bool m_bGrowControlPointSelection = false;
    bool m_bShrinkControlPointSelection = false;
    std::vector<CControlPoint*> m_aControlPoints;
    std::vector<CNode*> m_aDeselectedNodes;
    std::map<CNode*, std::int32_t> m_mapControlPointInsertions;

    // Light, wind object and axis, owned by the model and held by their display-object base
    ZelDisplayObject* m_pLight = nullptr;
    ZelDisplayObject* m_pFan = nullptr;
    ZelDisplayObject* m_pAxis = nullptr;

    // Proxies
    bool m_bProxyCulling = false;
    float m_fProxyCollisionScale = 1.0f;

    // Copies of the start node's options
    bool m_bBranchGeometryQuads = false;
    bool m_bSubdivisionGeometryQuads = false;
    float m_fLeafCullTolerance = 0.0f;
    float m_fLeafSpreadFactor = 1.0f;
    std::int32_t m_nLeafCollisionAutomatic = 0;
    bool m_bLeafCollisionEnabled = false;
    std::int32_t m_nLeafCollisionStyle = 2;
    std::array<ZelBezierSpline, 5> m_aLodCurves;
    float m_fLodGrowScale = 1.0f;
    std::int32_t m_nLodLeafSeed = 0;
    float m_fLodLeafJumble = 0.0f;
    bool m_bLodSettingsChanged = false;
    static std::int32_t s_nGlobalDisplayMode;

    // Display refresh
    bool m_bSelectionBuffersDirty = false;
    bool m_bDisplayRefresh = false;
    bool m_bSelectionOutline = true;
    bool m_bComputedOnce = false;
    bool m_bPostPassIdle = false;

    // Timeline
    STimelineData m_sTimelineData;
    CSplineProperty* m_pGrowthCurve = nullptr;
    CSplineProperty* m_pWindStrengthCurve = nullptr;
    bool m_bSequenceMode = false;

    // Edited node
    CNode* m_pEditedNode = nullptr;
    bool m_bEditedNodeRefresh = false;
    float m_fEditedNodeValue = -100.0f;
    bool m_bEditedNodeFlag = false;
    CRayCast m_RayCast;

    float m_fResolution = 0.0f;

    // Collision pass
    std::int32_t m_eCollisionQuality = 0;
    bool m_bShadePruning = false;
    bool m_bSphericalTests = false;
    QMutex m_Mutex;
    // Atomic as well, so that race checkers see the hand-over: Qt's mutex is invisible to them.
    std::atomic<bool> m_bCancelCollision{false};
    std::unique_ptr<QThread> m_pCollisionThread;
    std::unique_ptr<SCollisionPassData> m_pCollisionPass;
    // A thread pass was started and neither merged nor stopped yet.
    bool m_bCollisionPassPending = false;
    // Milliseconds of the last applied pass: the whole search, the within-cluster phase, obstacles.
    std::array<float, 3> m_afCollisionTimings = {0.0f, 0.0f, 0.0f};
    bool m_bCollisionDue = false;
    std::uint32_t m_auRunningCollisionTotals[2] = {0, 0};
    std::uint32_t m_auPublishedCollisionTotals[2] = {0, 0};
    float m_fClusterPlaneScale = 0.0f;
    bool m_bCollisionInspection = false;
    std::int32_t m_nInspectedSpinePoint = 0;

    // LOD state
    std::unique_ptr<SBoneList> m_pBones;
    bool m_bOcclusionComputed = false;
    bool m_bOcclusionApplyPending = true;
    // The headless compute rendered the light's quality for the tree as it is; an export need not again.
    bool m_bHeadlessOcclusionCurrent = false;
    bool m_bLodEnabled = false;
    std::int32_t m_nLodCount = 1;
    bool m_bLodsBuilt = false;
    bool m_bLodsDirty = true;
    bool m_bComputeStarted = false;
    bool m_bLodPassFlag = false;
    bool m_bComputeVertexColors = true;

    // The rule-script host; its rules are its properties.
    std::unique_ptr<CRuleScript> m_pRuleScript;

    // Atlas adjustments by entry name: x, y, scale x, scale y, rotation.
    std::map<QString, std::array<float, 5>> m_mapAtlasAdjustments;

    bool m_bComputing = false;
    float m_fDocumentValue = -1.0f;

    // Sliced compute
    bool m_bComputePending = false;
    std::int32_t m_nPass = 0;
    std::int32_t m_nOrderCount = 0;
    bool m_bNewPassDue = false;
    std::int32_t m_nResumeIndex = 0;
    std::int32_t m_nQueueCount = 0;
    std::int32_t m_eComputeStyle = 0;
    std::set<CGenerator*> m_setWaitingGenerators;
    std::vector<CGenerator*> m_aQueue;
    std::vector<CGenerator*> m_aComputedThisSweep;
    std::vector<CForceObject*> m_aGeneratorForces;
    // Generators whose children were placed in this compute; a resumed generator is not placed again.
    std::set<const CGenerator*> m_setStartedGenerators;
    // Generators that feed a geometry force compute even when their whole subtree is hidden.
    std::set<const CGenerator*> m_setForceSources;
    // Bounds of what this compute produced, stored as the model's box by the post pass.
    SBox m_boxComputed;
    ZelTimer m_TotalComputeTimer;
    ZelTimer m_CoreComputeTimer;
    bool m_bAnyProgress = false;
    bool m_bMustFinish = false;

    // Light data
    SLightData m_sLightData;
    // Set by a tone-mapper change; the viewport rebuilds its shaders and clears it.
    bool m_bShaderReload = false;
    std::array<float, 8> m_afUserShaderConstants{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 2> m_afBakeShaderValues{0.0f, 0.0f};
    SPendingStitchPlacement m_pendingStitchPlacement;
    // The blend masks' names and image paths, listed on first use; their textures, loaded on first bind.
    bool m_bBlendMasksListed = false;
    QStringList m_astrBlendMaskNames;
    QStringList m_astrBlendMaskPaths;
    std::vector<std::unique_ptr<ZelTexture>> m_apBuiltinTextures;
    std::uint32_t m_uiBuiltinWhite = 0;
    int m_nTextureFilterLevel = 4;
    bool m_bForceDebug = false;

    // Last pick of the 3D view; the node pointer is cleared when that node is destroyed.
    CNode* m_pPickedNode = nullptr;
    std::int32_t m_nPickedPart = 0;
    std::int32_t m_nPickedRecord = -1;
};

// Adds every asset id above 0 that the container refers to (through its asset choices and, for a
// node, its mesh and its material and displacement parameters) to the set of its kind.
void CollectAssetReferences(ZelPropertyContainer* pContainer, std::set<int>& setMaterials, std::set<int>& setMeshes,
                            std::set<int>& setDisplacements, std::set<int>& setMasks);
