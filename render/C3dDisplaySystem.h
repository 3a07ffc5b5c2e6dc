#pragma once

#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "framework/ZelDepthPick.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelTexture.h"
#include "framework/ZelTextureText.h"
#include "render/INodeManipulator.h"
#include "render/ITransformManipulator.h"
#include "render/views/SScreenSpaceTranslation.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CFrameTarget;
class CModelRenderer;
class CNode;
class CProjection;
class CSceneCamera;
class CTreeModel;
class IDisplayWindow;
class ZelDisplayObject;
class ZelGrid;
class ZelMasterXMLInterface;
struct SCameraView;
struct SMatrix4x4;

// The 3D renderer and view manager of one tree window: four views, each with its grid, view record
// and projection, shown in one of four layouts; the scene's display objects drawn in two passes with
// the ground disc, height ruler, pick marker and captions; an offscreen pick pass for clicks and
// hovers; mouse routing to splitters, editing tools, gizmo, strokes and cameras; framing; and the
// view settings kept in the document.
class C3dDisplaySystem : public ZelDisplaySystem
{
public:
    // Views; all four always exist, the layout decides which show.
    enum EView
    {
        PT_UPPER_LEFT = 0,
        PT_LOWER_LEFT = 1,
        PT_UPPER_RIGHT = 2,
        PT_LOWER_RIGHT = 3,
    };
    static constexpr int knViews = 4;
    // The level every object's draw operation receives; its meaning is the objects' own.
    static constexpr int knDrawLevel = 10000000;

    enum ELayout
    {
        LO_SINGLE = 0,
        LO_FOUR = 1,
        // View 2 above view 3.
        LO_TWO_HORIZONTAL = 2,
        // View 0 left of view 2.
        LO_TWO_VERTICAL = 3,
    };

    enum EPickRequest
    {
        PICK_NONE = 0,
        PICK_CLICK = 1,
        PICK_PRESS = 2,
        PICK_PRESS_TOOL = 3,
        PICK_HOVER_NODE = 4,
        PICK_HOVER_ANY = 5,
        PICK_PROBE = 6,
        PICK_HOVER_NODE_ALWAYS = 7,
        PICK_AHEAD = 8,
    };

    // Splitter drag state.
    enum ESplitterDrag
    {
        SD_CROSSING = 0,
        SD_HORIZONTAL = 1,
        SD_VERTICAL = 2,
        SD_AWAY = 3,
        SD_IDLE = 4,
    };

    // A view's rectangle in window pixels (origin bottom left) and its place in the drawing order.
    struct SViewRect
    {
        int m_nX = 0;
        int m_nY = 0;
        int m_nWidth = 0;
        int m_nHeight = 0;
        int m_nOrder = 0;
        int m_nCount = 1;
        // A window narrower than the splitters leaves a view without a single pixel.
        bool HasPixels() const { return m_nWidth > 0 && m_nHeight > 0; }
        bool Contains(int nX, int nY) const
        {
            return nX >= m_nX && nY >= m_nY && nX < m_nX + m_nWidth && nY < m_nY + m_nHeight;
        }
    };

    C3dDisplaySystem();
    ~C3dDisplaySystem() override;
    C3dDisplaySystem(const C3dDisplaySystem&) = delete;
    C3dDisplaySystem& operator=(const C3dDisplaySystem&) = delete;

    // ---- Framework operations ----
    void MouseDown(ZelMouseState& mouse) override;
    void MouseDoubleClick(ZelMouseState& mouse) override;
    void MouseUp(ZelMouseState& mouse) override;
    void MouseWheel(ZelMouseState& mouse, int nDelta) override;
    bool MouseMove(ZelMouseState& mouse, int nDeltaX, int nDeltaY, bool& bReanchor) override;
    // The tree window's form: float deltas and its low-speed factor. True when the view must be redrawn.
    bool MouseMove(ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bRestart, float fSpeed);
    void Draw() override;
    // The tree's main pass alone in each view of the layout, with the states the whole frame
    // gives it: a frame drawn over several turns draws what lies around the tree only once.
    void DrawTreeMainPasses();
    // Before a frame of several views: their tree's passes walked and started on side contexts,
    // for the frame to lay in; the renderer that holds them, or null. With bAlone, for a frame
    // drawn in a later turn, also of one view: the sides draw all of every view's run, and the
    // passes stay until the next Draw, which lays them in instead of walking again. With
    // bAllSides a lone view goes to as many sides as a split pass may use.
    CModelRenderer* StartTreePassesAhead(bool bAlone = false, bool bAllSides = false);
    // Whole frames drawn (clears, views, overlays) since the display was made.
    std::uint64_t GetWholeFrameCount() const { return m_uWholeFrames; }
    // Settled views of a layout shown from their kept pictures while another view moved.
    std::uint64_t GetSettledViewsShown() const { return m_uSettledViewsShown; }
    void InitializeGL() override;
    void SetWindowSize(int nWidth, int nHeight) override;
    void DrawCameraPreview(ZelDisplayObject* pCamera, const int anRect[4]) override;
    void GetWindowSize(int& nWidth, int& nHeight) const override;
    void GetClearColor(float afColor[4]) const override;
    void AddObject(ZelDisplayObject* pObject) override;
    void RemoveObject(ZelDisplayObject* pObject) override;

    // ---- Views and layout ----
    void DrawThumbnail(int nSize);
    void Resize(int nWidth, int nHeight);
    void ReleaseDisplayList();
    // Advances animations; true while anything still moves.
    bool AnimateViews();
    void SelectionChanged();
    // Forgets an object that is being deleted.
    void ObjectDeleted(ZelDisplayObject* pObject);
    void GetObjects(std::vector<ZelDisplayObject*>& apObjects) const;
    const std::vector<ZelDisplayObject*>& GetSceneObjects() const { return m_vecObjects; }
    bool SaveSettings(ZelMasterXMLInterface& xml);
    int LoadSettings(ZelMasterXMLInterface& xml);

    // Kinds 0 to 6 (4 camera without a camera object, 6 as 0); any other is reported and ignored.
    void SetViewProjection(int nView, int nKind);
    // The active view's camera command: 0 copy, 1 paste, 2 reset to the document's camera.
    void ProjectionAction(int nKind);
    // On the active view: 0 stores its camera, 1 recalls the stored one, 2 returns to the document's.
    void StoreOrRecallCamera(int nKind);
    SCameraView* GetActiveView() const;
    ZelGrid* GetActiveGrid() const;
    SCameraView* GetView(int nView) const;
    ZelGrid* GetGrid(int nView) const;
    CProjection* GetProjection(int nView) const;
    CProjection* GetActiveProjection() const;
    int GetActiveViewIndex() const { return m_nActiveView; }
    void SetActiveViewIndex(int nView)
    {
        if (nView >= 0 && nView < knViews)
            m_nActiveView = nView;
    }
    int GetSingleView() const { return m_nSingleView; }
    int GetDrawView() const { return m_nDrawView; }
    int GetLayout() const { return m_eLayout; }
    int GetPreviousLayout() const { return m_ePreviousLayout; }
    float GetSplitX() const { return m_fSplitX; }
    float GetSplitY() const { return m_fSplitY; }
    void CenterSplitters()
    {
        m_fSplitX = 0.5f;
        m_fSplitY = 0.5f;
    }
    int GetSplitterDrag() const { return m_eSplitterDrag; }
    // The view's rectangle in the current layout and window; false when the layout does not show it.
    bool GetViewRect(int nView, SViewRect& rect) const;

    // ---- Owner, model and tools ----
    void SetWindow(IDisplayWindow* pWindow) { m_pWindow = pWindow; }
    IDisplayWindow* GetWindow() const { return m_pWindow; }
    void SetTreeModel(CTreeModel* pModel) { m_pTreeModel = pModel; }
    CTreeModel* GetTreeModel() const { return m_pTreeModel; }
    // Null puts back the stand-in that consumes nothing.
    void SetNodeManipulator(INodeManipulator* pManipulator);
    void SetTransformManipulator(ITransformManipulator* pManipulator);
    INodeManipulator& GetNodeManipulator() const { return *m_pNodeManipulator; }
    ITransformManipulator& GetTransformManipulator() const { return *m_pTransformManipulator; }

    // ---- View hit tests and mouse mapping ----
    int DetermineProjection(const ZelMouseState& mouse);
    void ConvertMouseToProjectionCoordinates(const ZelMouseState& mouse, int& nX, int& nY);
    bool UpdateSplitterCursor(const ZelMouseState& mouse, bool bHoverOnly);
    // Null means the display system's own mouse state.
    bool IsMouseOverViewLabel(const ZelMouseState* pMouse);
    float GetViewExtent() const;

    // ---- Input helpers ----
    bool IsMouseOverManipulator();
    bool CanNavigateActiveView();
    void SetManipulatorCursor(int nHandle);
    bool DeleteSelectedVertices();
    bool IsInteracting() const;
    void FocusOnPickPoint();
    void MoveDrawnViewBy(float fA, float fB, float fC, float fD);
    int GetPickRequest() const { return m_ePickRequest; }
    void RequestPick(int nKind) { m_ePickRequest = nKind; }
    // Answers the due pick as a frame would, without drawing one (the context current); false
    // when none is due or it needs the frame that answers it.
    bool AnswerPickWithoutFrame();
    // Draws a click's pick pass once with the pointer over vecWorld as the active view showed it
    // last, and drops what it finds (the context current): a driver that compiles a program for
    // each state it first meets (a software one takes about a second for a click's pass) does so
    // then rather than in the turn that answers the first click. False while a pick is due or when
    // the point is outside the view.
    bool DrawPickPassAhead(const SVector3& vecWorld);
    bool IsClickPending() const { return m_bClickPending; }
    // The object a click will place, null when none waits, and how it is placed.
    ZelDisplayObject* GetClickPlaceObject() const { return m_pClickPlaceObject; }
    int GetClickPlaceMode() const { return m_eClickPlaceMode; }
    bool IsNavigating() const { return m_bNavigating; }
    bool IsViewChanged() const { return m_bViewChanged; }
    // The pointer of the last mouse event.
    const ZelMouseState& GetMouseState() const { return m_mouse; }
    // The pointer where no mouse event tells it: focus coming back to the view.
    void SetMousePosition(float fX, float fY) { m_mouse.SetPosition(fX, fY); }

    // ---- Drawing ----
    void DrawTrees(const SCameraView& view);
    // Every object once through the given view (a light's), without helpers or the ground; the
    // active view's record is lent for it and restored afterwards.
    void DrawDepthPass(const SCameraView& view);
    // The scene light's direction for the lit programs, shared by every drawing until the next frame
    // writes it again (a material preview lights its own mesh from elsewhere).
    void ShareSceneLightDirection();
    // Start distance, scale and amount of the depth fade for a view's far clip; a fade that cannot
    // run (no room between start and far clip) has scale 0.
    static void ComputeDepthFade(float fStart, float fFarClip, float fAmount, float afOut[3]);
    // The fade of the view drawn last.
    const float* GetDepthFade() const { return m_afDepthFade; }
    void ApplyRenderState();
    // The head light in the projection's eye space and the window's scene light, before the trees draw.
    void SetupLights(CProjection* pProjection);
    // Places the object and its children under the parent matrix (their world matrices) for the
    // next draw, counting the selected ones.
    void DrawObject(ZelDisplayObject* pObject, const SMatrix4x4& matParent);

    // ---- Scene objects, bounds and strokes ----
    void CollectSelectedObjects(std::vector<ZelDisplayObject*>& apObjects);
    void DeselectAll();
    void SelectInBox(ZelDisplayObject* pObject, const SMatrix4x4& matParent, const SBox& box);
    SBox ComputeSceneBox();
    const SBox& GetSceneBox() const { return m_boxScene; }
    void UpdateClipPlanes();
    void SetProjectionScale(float fScale);
    // Near point x, y, z then far point x, y, z of the ray under the mouse.
    void ComputeClickPosition(float afRay[6]);
    void ComputePickPoint();
    void CancelClickPlacement();
    void CollectSceneCameras();
    void AddStrokePoint(int nX, int nY);
    const std::vector<SVector3>& GetStrokePoints() const { return m_vecStrokePoints; }
    bool IsFreehandActive() const { return m_bFreehandActive; }
    static void PlaneFromPoints(float afPlane[4], const SVector3& vecP1, const SVector3& vecP2, const SVector3& vecP3);
    void BeginStrokeOnNode(ZelDisplayObject* pObject);
    void ExtendHandDrawnSpine(ZelDisplayObject* pControlPoint);
    void ClickPlaceOnNode(ZelDisplayObject* pObject);
    // A hand-drawn stroke begun on a node waits for the window to make the node it draws: the
    // node, where on it the stroke starts (position along, angle) and the start point.
    CNode* GetPendingStrokeNode() const { return m_bStrokePlacementPending ? m_pStrokeMesh : nullptr; }
    void GetPendingStrokeStart(float& fPosition, float& fAngle, SVector3& vecPoint) const;
    // The stroke goes on into pTarget (none: the stroke is only collected); nothing waits any more.
    void SetStrokeTarget(CNode* pTarget);
    // A click while a requester's pick waits: the node or point under the pointer goes to it.
    void DeliverPick();
    void DepthPickObjects(ZelDisplayObject* pObject);

    // ---- Settings, projections, grids ----
    void SetProjection(int nType, ZelDisplayObject* pCamera, const QString& strCameraName);
    void DropSceneCamera(ZelDisplayObject* pCamera);
    void ToggleActiveGrid();
    // The user's choice of a scene camera for the active view: the view's projection until then goes.
    void SetSceneCameraProjection(CSceneCamera* pCamera);
    // The active view looks through the scene camera; its projection until then goes to pPrevious.
    CProjection* LookThroughSceneCamera(CSceneCamera* pCamera, std::unique_ptr<CProjection>& pPrevious);
    // The active view's projection is deleted and the given one takes its place again.
    void RestoreActiveProjection(std::unique_ptr<CProjection> pProjection);
    const float* GetBackgroundColor() const { return m_afBackgroundColor; }
    void SetLayout(int nLayout);
    void SetGridAllViews(bool bAll) { m_bGridAllViews = bAll; }
    void SetGridEnabled(bool bEnabled);
    void SetGridStyle(int nStyle);
    void SetGridSpacing(int nSpacing);
    void SetTranslationSnapEnabled(bool bOn);
    void SetTranslationSnapUnits(float fUnits);
    void SetRotationSnapEnabled(bool bOn);
    void SetRotationSnapUnits(float fUnits);
    void SetScaleSnapEnabled(bool bOn);
    void SetScaleSnapUnits(float fUnits);
    void SetGridColor(const float afColor[4]);
    void SetIconMode(int nMode);
    void SetIconScale(float fScale);
    void UpdateViewIconSettings();
    void ApplyClipPlanes();
    void SetBackgroundColor(const float afColor[4]);
    // Requests a redraw.
    void SetPanoramaAdjustments(float fBrightness, float fContrast, float fRotation);
    void SetSplitterColor(const float afColor[4]);
    void SetCaptureCamera(bool bOn, float fLeftX, float fLeftY, float fMiddleX, float fMiddleY);
    void SetBackgroundConstants(const SCameraView& view);
    void SetViewViewport(int nX, int nY, int nWidth, int nHeight);
    void PickInActiveView();
    // The due pick in the active view between frames, the frame's view set up again after it.
    void PickOutsideFrame();
    float GetNearClip() const { return m_fNearClip; }
    float GetFarClip() const { return m_fFarClip; }

    // ---- Framing and placement ----
    void ZoomAll(bool bAllViews);
    void ZoomSelected(bool bAllViews);
    void StartClickPlacement(ZelDisplayObject* pObject, int nMode);
    // The next left clicks go to the requester: kind 1 hands over one picked node, kind 2 every
    // picked point until the pick is cancelled. Escape and a right click cancel it.
    void StartPicking(CArborvaneBaseObject* pRequester, int nKind) override;
    CArborvaneBaseObject* GetPickRequester() const { return m_pPickRequester; }
    // What the requester asks the user for while its pick waits; empty otherwise.
    QString GetPickPrompt() const;
    // Places the gizmo on the selection and attaches the node tools to it.
    void UpdateManipulator() override;

    // ---- Pick results ----
    ZelDisplayObject* GetPickedObject() const { return m_pPickedObject; }
    // The object the last plain click picked, once: the window's idle step asks for it.
    ZelDisplayObject* TakePickedForEdit() { return std::exchange(m_pPickedForEdit, nullptr); }
    ZelDisplayObject* GetPickedNode() const { return m_pPickedNode; }
    bool IsPickedNodeValid() const { return m_bPickedNodeValid; }
    float GetPickedDepth() const { return m_fPickedDepth; }
    bool HasPickPoint() const { return m_bHavePickPoint; }
    const SVector3& GetPickPoint() const { return m_vecPickPoint; }
    bool IsPickHit() const { return m_bPickHit; }
    // The environment texture's size; 1 by 1 without one.
    int GetEnvironmentWidth() const { return m_nEnvironmentWidth; }
    int GetEnvironmentHeight() const { return m_nEnvironmentHeight; }

    // ---- Settings the tree window writes ----
    // Render switches
    bool m_bFrustumCulling = true;
    bool m_bLevelOfDetail = true;
    bool m_bLighting = false;
    bool m_bWireframe = false;
    bool m_bTexturing = true;
    bool m_bBlending = true;
    bool m_bCulling = false;
    float m_fLineWidth = 1.0f;
    bool m_bLineSmooth = true;
    bool m_bAlphaTest = true;
    float m_fAlphaRef = 0.1f;
    float m_fPointSize = 2.0f;
    bool m_bPointSmooth = true;
    bool m_bHeadLight = true;
    bool m_bTwoSidedLighting = false;
    int m_eRenderStateMode = 0;
    // Clip planes
    bool m_bAutoClip = true;
    float m_fManualNearClip = 0.1f;
    float m_fManualFarClip = 100.0f;
    float m_fNearClipScale = 1.0f;
    float m_fFarClipScale = 1.0f;
    // Scene display
    bool m_bGroundEnabled = true;
    bool m_bGroundVisible = true;
    SBox m_boxGround;
    bool m_bDumpSceneGraph = false;
    // Whether OpenGL errors are looked for after each object's draw, not only around the frame.
    bool m_bCheckGLErrors = false;
    int m_eLabelMode = 0;
    bool m_bShowLights = false;
    bool m_bShowAxes = true;
    bool m_bShowScaleRuler = true;
    int m_eBackgroundMode = 0;
    QString m_strEnvironmentRequest;
    float m_fDepthFadeStart = 1.0f;
    float m_fDepthFadeAmount = 1.0f;
    float m_fZoomSelectedBias = 1.0f;
    // Read back by the window.
    float m_fLabelTop = 0.0f;
    ZelDisplayObject* m_pPickedForEdit = nullptr;
    bool m_bGizmoOnLight = false;

private:
    // Application queries every part of the class makes.
    static void RequestAppRedraw();
    static bool IsUndoApplying();
    static bool IsImportingOrCopying();
    static void LeaveShaderProgram();
    // Blending over, alpha kept: source alpha and one minus it for colour, one and one for alpha.
    static void SetOverlayBlending();

    // Drawing
    // The objects' world matrices, clip planes and scene box of the frame about to be drawn or
    // picked in.
    void PlaceSceneObjects();
    void DrawLayout();
    // The views the layout draws, in order, and how many.
    int LayoutViews(const int*& pViews) const;
    void DrawViewSequence(int nView, const SViewRect& rect);
    // Settled views while another view of the layout moves: each keeps its whole picture and
    // shows it again while its key, everything the picture is drawn from, stays as it was.
    // The renderer that keys the tree's pass, or null where no view may keep its picture.
    CModelRenderer* SettledViewRenderer() const;
    // Sets the view up as its sequence begins, without drawing, and builds its key; copies the
    // kept picture in (true) when bMayShow and the key is the kept one's.
    bool ShowSettledView(CModelRenderer& renderer, int nView, const SViewRect& rect, bool bMayShow);
    // What every settled view's picture is drawn from alike: the display's switches, the
    // application's answers and the scene's objects. Built once a frame; a change counts a generation.
    void AppendSettledSceneKey(std::vector<std::uint64_t>& auKey);
    void UpdateSettledScene();
    // What the view's own picture is drawn from besides the tree's pass: its record, projection and grid.
    void AppendSettledViewKey(int nView, std::vector<std::uint64_t>& auKey);
    // Keeps the view's picture just drawn under the key ShowSettledView built.
    void KeepSettledView(int nView, const SViewRect& rect);
    // The view's viewport, projection, render state and background as its sequence begins.
    void BeginViewSequence(int nView, const SViewRect& rect);
    // Its first steps: the view record's place in the layout, the viewport and the render state.
    void PlaceViewForSequence(int nView, const SViewRect& rect);
    // A view left without pixels keeps no viewport of an earlier size: hit tests and unprojection
    // through it then find nothing.
    void CollapseView(int nView, const SViewRect& rect);
    void DrawView(int nView);
    // The view's record and depth fade as its objects read them.
    void PrepareView(int nView);
    void DrawViewScene(int nView);
    // The trim tool's level range outlined on the tree while Space is held.
    void DrawRangeEditOverlay(const SCameraView& view);
    void DrawSceneObject(ZelDisplayObject* pObject, int nView, bool bHelpers, int nPass);
    void DrawOverlays();
    void BeginWindowOverlay();
    void DrawSplitters();
    void BuildStateList();
    // Whether the object is drawn under the show switches (lights, fans, axes).
    bool IsShownKind(ZelDisplayObject* pObject) const;
    void DrainGLErrors(const char* pFormat, const QString& strObject, bool bReport);
    void ReportWindowError(const QString& strText) const;
    void ReportWindowWarning(const QString& strText) const;
    // Decorations
    void DrawGroundDisc(const SCameraView& view);
    void DrawHeightRuler(int nView);
    void DrawPickMarker();
    // The tree model's annotation segments and their labels, while its switch is on.
    void DrawAnnotations(int nView);
    // Environment
    void SetupEnvironment(CProjection* pProjection);
    void LoadEnvironmentImage();
    // Picking
    // The one pick framebuffer of the process is made again after any display system goes.
    static void InvalidatePickFramebuffer();
    void PickPass();
    // Nearest node, object hit and window depth under the pick pixel.
    bool RayPick(bool bWholeNode, ZelDisplayObject*& pNode, ZelDisplayObject*& pObject, float& fDepth);
    void DepthPick(const std::vector<ZelDisplayObject*>& apExtra);
    // The active projection's pointer (view pixels) in window pixels, as the view record's viewport
    // places the view.
    void GetPointerInWindow(int& nX, int& nY) const;
    // Unprojects the active projection's pointer at a window depth.
    bool UnprojectPointer(float fDepth, SVector3& vecOut) const;
    // Projection replacement
    std::unique_ptr<CProjection> CreateProjection(int nView, int nKind, ZelDisplayObject* pCamera);
    void ReplaceProjection(int nView, std::unique_ptr<CProjection> pProjection);
    void FrameAfterProjectionChange();
    template <typename TSetter> void ForEachGrid(TSetter setter);

    // Scene bounds and clipping
    SBox m_boxScene;
    float m_fNearClip = 0.1f;
    float m_fFarClip = 100.0f;
    int m_eIconMode = 2;
    float m_fIconScale = 1.0f;

    // Render state
    std::uint32_t m_nStateList = 0;
    std::uint32_t m_nStateList2 = 0;
    float m_afHeadLightAmbient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    float m_afHeadLightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_afHeadLightSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float m_afGlobalAmbient[4] = {0.05f, 0.05f, 0.05f, 1.0f};
    bool m_bSeparateSpecular = false;
    bool m_bExternalLights = false;
    bool m_bStencilWrite = false;

    // Scene and window
    std::vector<ZelDisplayObject*> m_vecObjects;
    int m_nSelectedObjects = 0;
    std::uint32_t m_nWidth = 1;
    std::uint32_t m_nHeight = 1;
    double m_dAspect = 1.0;
    ZelMouseState m_mouse;
    bool m_bViewChanged = false;
    bool m_bSceneChanged = false;
    IDisplayWindow* m_pWindow = nullptr;
    int m_ePickRequest = PICK_NONE;
    bool m_bClickPending = false;
    bool m_bNavigating = false;
    ZelDisplayObject* m_pClickPlaceObject = nullptr;
    int m_eClickPlaceMode = 0;
    CArborvaneBaseObject* m_pPickRequester = nullptr; // not owned
    int m_nPickKind = 0;
    INodeManipulator m_nodeManipulatorStandIn;
    ITransformManipulator m_transformManipulatorStandIn;
    INodeManipulator* m_pNodeManipulator = &m_nodeManipulatorStandIn;
    ITransformManipulator* m_pTransformManipulator = &m_transformManipulatorStandIn;
    struct SSnap
    {
        bool m_bOn = false;
        float m_fUnits = 1.0f;
    };
    SSnap m_snapTranslate;
    SSnap m_snapRotate;
    SSnap m_snapScale;
    std::vector<ZelDisplayObject*> m_vecSceneCameras;

    // Layout
    int m_eLayout = LO_SINGLE;
    int m_ePreviousLayout = LO_FOUR;
    float m_fSplitX = 0.5f;
    float m_fSplitY = 0.5f;
    std::uint16_t m_nSplitterHalfWidth = 2;
    float m_afSplitterColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float m_afBackgroundColor[4] = {0.2f, 0.3f, 0.4f, 1.0f};
    int m_eSplitterDrag = SD_IDLE;
    bool m_bSplitterMoved = false;

    // Views
    std::array<std::unique_ptr<ZelGrid>, knViews> m_apGrids;
    std::array<std::unique_ptr<SCameraView>, knViews> m_apViews;
    std::array<std::unique_ptr<CProjection>, knViews> m_apProjections;
    // The inset preview of a capture camera: its own grid, view record and projection.
    std::unique_ptr<ZelGrid> m_pPreviewGrid;
    std::unique_ptr<SCameraView> m_pPreviewView;
    std::unique_ptr<CProjection> m_pPreviewProjection;
    int m_nActiveView = PT_UPPER_RIGHT;
    int m_nDrawView = PT_UPPER_RIGHT;
    int m_nMouseView = PT_UPPER_RIGHT;
    int m_nSingleView = PT_UPPER_RIGHT;
    bool m_bGridAllViews = true;
    std::uint64_t m_labelState = 0;
    bool m_bShowLabels = true;
    CTreeModel* m_pTreeModel = nullptr;

    // Strokes and picking
    bool m_bFreehandActive = false;
    float m_afStrokePlane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::vector<SVector3> m_vecStrokePoints;
    float m_fStrokeOffset = 0.0f;
    CNode* m_pStrokeMesh = nullptr;
    float m_fStrokeMinSpacing = 0.0f;
    int m_nStrokeOriginX = 0;
    int m_nStrokeOriginY = 0;
    // Only a stroke started by the press keeps its release from selecting: set from the start, it
    // swallowed the first click in every new view.
    bool m_bSuppressClick = false;
    CNode* m_pStrokeTarget = nullptr;
    bool m_bStrokePlacementPending = false;
    float m_fStrokeStartPosition = 0.0f;
    float m_fStrokeStartAngle = 0.0f;
    SScreenSpaceTranslation m_placement;
    int m_nPickPixelX = 0;
    int m_nPickPixelY = 0;
    // Set for each pick pass: the pointer lies on a pixel of the view being picked in. Nothing is
    // drawn, read back or unprojected for a pass without it.
    bool m_bPickPointerInView = false;
    ZelDisplayObject* m_pPickedObject = nullptr;
    float m_fPickedDepth = 1.0f;
    ZelDepthPick m_depthPick;
    ZelTextureText m_textLabel;
    ZelTexture m_texMan;
    ZelTexture m_texSquirrel;
    std::uint32_t m_nEnvironmentTexture = 0;
    int m_nEnvironmentWidth = 1;
    int m_nEnvironmentHeight = 1;
    bool m_bHavePickPoint = false;
    SVector3 m_vecPickPoint{0.0f, 0.0f, 0.0f};
    bool m_bPickHit = false;
    std::uint64_t m_uWholeFrames = 0;
    ZelDisplayObject* m_pPickedNode = nullptr;
    bool m_bPickedNodeValid = false;
    std::uint32_t m_nSolidBackgroundTexture = 0;
    float m_fBackgroundParam = 0.0f;
    float m_fBackgroundExposure = 0.0f;
    float m_fBackgroundRotation = 0.0f;
    float m_afDepthFade[3] = {0.0f, 0.0f, 1.0f};

    // Settled views' pictures
    struct SSettledView
    {
        std::array<int, 4> m_anRect{};
        // Empty: nothing kept.
        std::vector<std::uint64_t> m_auKey;
        // The programs' constants as the view's drawing left them.
        std::vector<float> m_afConstantsAfter;
    };
    std::array<SSettledView, knViews> m_aSettledViews;
    // Views never overlap: one target of the window's size holds every kept picture.
    std::unique_ptr<CFrameTarget> m_pSettledTarget;
    std::vector<std::uint64_t> m_auSettledKey;
    std::vector<std::uint64_t> m_auSettledScene;
    std::vector<std::uint64_t> m_auSettledSceneNext;
    std::uint64_t m_uSettledSceneGeneration = 0;
    // The constants as the view's turn began: its key is built without leaving any behind.
    std::vector<float> m_afSettledBefore;
    std::uint64_t m_uSettledViewsShown = 0;
};
