#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/SVector3.h"
#include "framework/ZelTexture.h"
#include "gui/kit/CQtGuiLayer.h"
#include "gui/kit/IImageRenderWindow.h"
#include "gui/kit/ITreeWindowAccess.h"
#include "render/SOverlayLabel.h"
#include "model/IWindModeListener.h"
#include "model/document/CTreeDocument.h"
#include "render/C3dDisplaySystem.h"
#include "render/COverlayPainter.h"
#include "render/CFrameTarget.h"
#include "render/CPartShares.h"
#include "render/CModelRenderer.h"
#include "render/CShadowFramebuffer.h"
#include "render/IDisplayWindow.h"
#include "render/views/CDemoCamera.h"
#include "scene/wind/SWindAnimationState.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CAnchor;
class CFbxSceneLoaderAPI;
class CDisplaySystemGroupWidget;
class CErrorDialog;
class CResolutionSelector;
class CSeasonSelector;
class CGenerator;
class CProjection;
class CSceneCamera;
class CEditHelper;
class CModelRenderer;
class CNodeManipulator;
class CTransformManipulator;
class ZelBase;
class ZelDisplayObject;
class ZelProperty;
class ZelTransform;
class QAction;
class QMenu;
class QOpenGLFramebufferObject;
class QPushButton;
class QTimer;

// The window of one open tree: the tree's document with its model, the viewport settings in its
// own property container, and the owner of the views that show it and the tools that edit it. The
// viewport widget hands it painting, mouse input and, as a GUI layer, keys and focus.
class CTreeWindow : public QObject,
                    public CArborvaneBaseObject,
                    public CTreeDocument,
                    public CQtGuiLayer,
                    public IDisplayWindow,
                    public IWindModeListener,
                    public ITreeWindowAccess,
                    public IImageRenderWindow
{
    Q_OBJECT

public:
    // Fixed indices of the viewport settings; 8 to 13 stay empty.
    enum ESetting : int
    {
        VS_3D_ICONS = 0,
        VS_3D_ICON_SCALE = 1,
        VS_NORMALS_SCALE = 2,
        VS_FRUSTUM_CULLING = 3,
        VS_LEVEL_OF_DETAIL = 4,
        VS_INITIALIZE = 5,
        VS_ANISOTROPIC = 6,
        VS_LIGHTING = 7,
        VS_WIREFRAME = 14,
        VS_TEXTURE_MAPPING = 15,
        VS_BLENDING = 16,
        VS_BACKFACE_CULLING = 17,
        VS_LINE_WIDTH = 18,
        VS_LINE_SMOOTH = 19,
        VS_POINT_SIZE = 20,
        VS_POINT_SMOOTH = 21,
        VS_ALPHA_TEST = 22,
        VS_ALPHA_TEST_VALUE = 23,
        VS_TRANSPARENCY = 24,
        VS_MANIPULATOR_MODE = 25,
        VS_MANIPULATOR_COORDINATES = 26,
        VS_MANIPULATOR_SHOW_TEXT = 27,
        VS_MANIPULATOR_SMOOTH_LINES = 28,
        VS_MANIPULATOR_SIZE_SCALE = 29,
        VS_AUTOMATIC_CLIPPING = 30,
        VS_UPDATE_PLANES_NOW = 31,
        VS_MANUAL_NEAR = 32,
        VS_MANUAL_FAR = 33,
        VS_NEAR_SCALE = 34,
        VS_FAR_SCALE = 35,
        VS_LAYOUT = 36,
        VS_BACKGROUND_COLOR = 37,
        VS_GRID_LINES_COLOR = 38,
        VS_LABEL_COLOR = 39,
        VS_SHOW_LABELS = 40,
        VS_SHOW_LIGHT = 41,
        VS_SHOW_OVERLAY = 42,
        VS_RESET_TO_DEFAULTS = 43,
        VS_SHOW_GRID = 44,
        VS_GRID_LINE_STYLE = 45,
        VS_TRANSLATION_SNAP = 46,
        VS_TRANSLATION_SNAP_SPACING = 47,
        VS_GRID_SPACING = 48,
        VS_ROTATION_SNAP = 49,
        VS_ROTATION_SNAP_UNITS = 50,
        VS_SCALE_SNAP = 51,
        VS_SCALE_SNAP_UNITS = 52,
        VS_GRID_ALL_VIEWS = 53,
        VS_HOVER_OBJECT = 54,
        VS_HOVER_X = 55,
        VS_HOVER_Y = 56,
        VS_HOVER_X_PERCENT = 57,
        VS_HOVER_Y_PERCENT = 58,
        VS_PRINT_SCENE_GRAPH = 59,
        VS_ZOOM_SELECTED_BIAS = 60,
        VS_CHECK_GL_ERRORS = 61,
        VS_SHOW_GROUND = 62,
        VS_CONSERVE_GPU_MEMORY = 63,
        VS_REPORT_VERTICES = 64,
        VS_USER_CONSTANT_1 = 65, // X, Y, Z, W at 65 to 68
        VS_USER_CONSTANT_2 = 69, // X, Y, Z, W at 69 to 72
        VS_SHOW_HEIGHT = 73,
        VS_CAMERA_FBX_FILE = 74,
        VS_SHOW_AXIS_INDICATOR = 75,
        VS_BACKGROUND_IMAGE = 76,
        VS_BACKGROUND_STYLE = 77,
        VS_FOG_START = 78,
        VS_FOG_EXPONENT = 79,
        VS_SAFE_FRAME_SHOW = 80,
        VS_SAFE_FRAME_WIDTH = 81,
        VS_SAFE_FRAME_HEIGHT = 82,
        VS_ASSIST_ENABLED = 83,
        VS_ASSIST_SEED = 84,
        VS_ASSIST_VARIATIONS = 85, // Hue, Saturation, Value, Chance at 85 to 88
        VS_ASSIST_BOOSTS = 89,     // Hue, Saturation, Value, Normal at 89 to 92
        VS_LIGHTMAP_VIEW = 93,
        VS_SEQUENCE_CAMERA = 94, // Left X, Left Y, Right X, Right Y at 94 to 97
        VS_PANORAMA_BRIGHTNESS = 98,
        VS_PANORAMA_CONTRAST = 99,
        VS_PANORAMA_ROTATION = 100,
        VS_CAPTURE_STYLE = 101,
        VS_CAPTURE_CAMERA = 102, // Left X, Left Y, Middle X, Middle Y at 102 to 105
        VS_CAPTURE_LIGHT_AZIMUTH = 106,
        VS_CAPTURE_LIGHT_PITCH = 107,
        VS_FORCE_DEBUG = 108,
        VS_COUNT = 109
    };

    // Rows of the polygon-count overlay.
    enum EPolygonRow : int
    {
        PR_BRANCHES = 0,
        PR_SUBD_BRANCHES,
        PR_CAPS,
        PR_SUBD_CAPS,
        PR_FRONDS,
        PR_LEAF_CARDS,
        PR_LEAF_MESHES,
        PR_ZONES,
        PR_PROXIES,
        PR_GEOMETRY_FORCES,
        PR_TOTAL_KINDS,
        PR_CAGES = PR_TOTAL_KINDS,
        PR_COUNT
    };
    using SPolygonRows = std::array<std::int64_t, PR_COUNT>;
    // Handles of the wind overlay.
    enum EWindHandle : int
    {
        WH_STRENGTH = 0,
        WH_GUST_STRENGTH,
        WH_GUST_FREQUENCY,
        WH_GUST_VARIANCE,
        WH_COUNT
    };
    // Where the LOD slider was laid out last: its bar at the left edge, handle and menu button.
    struct SLodSlider
    {
        bool m_bShown = false;
        float m_fRatio = 1.0f;
        float m_fBottom = 0.0f;
        float m_fTop = 0.0f;
        float m_fHandleY = 0.0f;
        float m_fGrab = 0.0f;
        bool m_bHandleHovered = false;
        bool m_bButtonHovered = false;
        bool m_bDragging = false;
        COverlayPainter::SRect m_rectBar = COverlayPainter::kEmptyRect;
        COverlayPainter::SRect m_rectHandle = COverlayPainter::kEmptyRect;
        COverlayPainter::SRect m_rectButton = COverlayPainter::kEmptyRect;
    };
    // Where the wind overlay was laid out last, for drawing and the mouse.
    struct SWindOverlay
    {
        bool m_bShown = false;
        bool m_bGusting = false;
        float m_fRatio = 1.0f;
        float m_fBottom = 0.0f;
        float m_fTop = 0.0f;
        float m_fAxis = 0.0f;
        float m_fCurrent = 0.0f;
        float m_fStrengthY = 0.0f;
        float m_fGustY = 0.0f;
        float m_fFrequencyY = 0.0f;
        float m_fGustLow = 0.0f;
        float m_fGustHigh = 0.0f;
        float m_fLastY = 0.0f;
        COverlayPainter::SRect m_rectOverlay = COverlayPainter::kEmptyRect;
        std::array<COverlayPainter::SRect, WH_COUNT> m_aRects{};
        std::array<bool, WH_COUNT> m_abHovered{};
        std::array<bool, WH_COUNT> m_abDragging{};
        std::array<float, 3> m_afGrab{};
    };

    // Saved extras bits of the draw flags after construction.
    static constexpr std::uint32_t kuDefaultRestoreExtras = 0x20;

    CTreeWindow();
    ~CTreeWindow() override;

    // Identity
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    QString GetHelpFile() const override;

    // Viewport settings
    ZelProperty* GetSetting(int nIndex) const;
    const std::vector<ZelProperty*>& GetSettings() const { return m_apSettings; }
    void Update() override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsPropertyShown(ZelProperty* pProperty) override;
    bool IsConservingGpuMemory();

    // What the property bar shows
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    QString GetFileFilter(ZelProperty* pProperty) override;

    // Text commands
    bool ExecuteCommand(const QString& strCommand, const std::vector<std::int32_t>& anArguments) override;
    const QStringList& GetCommandList() const override;

    // Selection, deletion and edit modes
    void GetSelectedObjects(std::vector<ZelBase*>& apObjects);
    void DeleteSelection() override;
    // Deletes the selected vertices of the node in vertex editing; false when none is selected.
    bool DeleteManipulatorSelection();
    void AfterUndo();
    void StartClickPlacement(ZelDisplayObject* pObject, int nMode);
    // The next click on a node (kind 1) or the next clicked points (kind 2) go to the requester;
    // a node pick enters node editing first when no edit mode is on.
    void StartPicking(CArborvaneBaseObject* pRequester, int nKind) override;
    void ToggleNodeEditMode();
    void SelectionChanged(bool bSelected);
    CNodeManipulator* GetNodeManipulator() const { return m_pManipulator.get(); }
    CTransformManipulator* GetTransformGizmo() const { return m_pGizmo.get(); }
    CEditHelper* GetEditHelper() const { return m_pEditHelper; }
    int GetActiveTool() const;
    int GetManipulatorMode() const;
    // Whether the gizmo is in the space Q toggles to (local) rather than the world's.
    bool IsGizmoSpaceToggled() const;
    bool EndInteraction();

    // Scene anchors of selected objects
    void AttachAnchor(ZelDisplayObject* pObject, bool bSkip);
    void RemoveAnchor(ZelDisplayObject* pObject);
    const std::vector<CAnchor*>& GetSceneAnchors() const { return m_apSceneAnchors; }
    bool AreAnchorsChanged() const { return m_bAnchorsChanged; }
    void RequestLayoutRefresh() { m_bAnchorsChanged = true; }

    // The window's share of the model file
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    bool GetRestoreLowDetailNav() const { return m_bRestoreLowDetailNav; }
    void SetRestoreLowDetailNav(bool bOn) { m_bRestoreLowDetailNav = bOn; }
    bool GetRestoreInteractiveDegradation() const { return m_bRestoreInteractiveDegradation; }
    void SetRestoreInteractiveDegradation(bool bOn) { m_bRestoreInteractiveDegradation = bOn; }
    std::uint32_t GetRestoreExtras() const { return m_uRestoreExtras; }
    void SetRestoreExtras(std::uint32_t uExtras) { m_uRestoreExtras = uExtras; }
    bool IsOverlayShown();
    bool IsManipulatorActive();
    void RemoveAllControlPoints();
    void ImportCamera(const QString& strPath);
    // A scene camera that looks through the file's first camera; nothing for an empty path or a
    // file without cameras.
    void AddCameraFromFbxFile(const QString& strPath);
    // The scene of "Viewport:Camera FBX file", null when none is loaded.
    const CFbxSceneLoaderAPI* GetCameraFbxScene() const { return m_pCameraFbxScene.get(); }
    bool HasCameraFbxScene() const override { return m_pCameraFbxScene != nullptr; }
    void SetFbxSceneLoaderTime(int nFrame) override;
    // One frame for the image renderers: at their size, shadows, render mode and background, with
    // nothing selected and no overlays, into the target (the bound framebuffer when null); the
    // window is left as it was. False when the target cannot be drawn into.
    bool PrepareImageRender(int nWidth, int nHeight, bool bGroundShadow, bool bShadows, const QString& strRenderMode,
                            bool bUseBackground, const float afBackground[4], QOpenGLFramebufferObject* pTarget);
    // The active view looks through the camera, in a single-view layout, until the end call.
    CProjection* BeginSceneCameraView(CSceneCamera* pCamera);
    void EndSceneCameraView();
    // The image renderers' view of the window.
    bool RenderImageFrame(int nWidth, int nHeight, bool bGround, bool bShadows, const QString& strRenderMode,
                          bool bOverrideBackground, const float afBackground[4],
                          QOpenGLFramebufferObject* pTarget) override;
    bool RenderImageShadowMap() override;
    void GetViewportSize(int& nWidth, int& nHeight, bool bSafeFrame) override { GetSize(nWidth, nHeight, bSafeFrame); }
    void GetImageBackgroundColor(float afColor[4]) override { GetClearColor(afColor); }
    void GetImageClipRange(float& fNear, float& fFar) override;
    void StepImageCamera(float fSeconds) override { StepCaptureCamera(fSeconds); }
    CSceneCamera* GetImageSceneCamera() override { return GetActiveSceneCamera(); }
    void BeginImageCameraView(CSceneCamera* pCamera) override { BeginSceneCameraView(pCamera); }
    void EndImageCameraView() override { EndSceneCameraView(); }
    QString GetImageDocumentPath() override { return GetFileName(); }
    CTreeModel& GetImageModel() override { return GetModel(); }

    // Size, colours and small queries
    void SetWindowSize(int nWidth, int nHeight) override;
    void GetSize(int& nWidth, int& nHeight, bool bFit);
    double GetAspectRatio() const { return m_dAspectRatio; }
    void GetClearColor(float afColor[4]) const override;
    bool SkipsClear() const override { return true; }
    void RequestRedraw() override;
    int GetTransparencyMode();
    void ResetBackgroundStyle();
    float GetNormalsLength();
    SVector3 ComputePlacementPoint(const SVector3& vecStart, const SVector3& vecEnd) const;
    void SetPickRay(const SVector3& vecStart, const SVector3& vecEnd);
    void ApplySceneUnitScale(float fFactor, const QString& strUndoLabel);
    float GetFade() const { return m_afFade[2]; }
    // The fly-around camera a view can look through; the animation step moves it.
    CDemoCamera& GetDemoCamera() { return m_demoCamera; }
    // The active view looks through the model's scene camera of that index; any other index does nothing.
    void SetActiveCameraProjection(int nCamera);
    void SetOverlaysSuppressed(bool bSuppressed) { m_bOverlaysSuppressed = bSuppressed; }
    bool AreOverlaysSuppressed() const { return m_bOverlaysSuppressed; }
    bool IsBeautyRender() const { return m_bBeautyRender; }
    // While PrepareImageRender draws: helpers and control points stay out of the picture.
    bool IsRenderingImage() const { return m_bRenderingImage; }

    // What the viewport widget hands on
    void InitializeGL() override;
    void LoadResources() override;
    // The window's own images, after the display system's resources.
    void CreateGLResources();
    void ReleaseGL() override;
    void Draw() override;
    // One tick of the view animations, the overlay fade and the interactive capture; true while
    // another tick is wanted.
    bool AnimationStep();
    void SetShadowsEnabled(bool bOn);
    // The depth of the scene from the light into the shadow map, and the values the viewport's
    // programs shadow with; once per frame before the views.
    void RenderShadowMap();
    // A share of the shadow map's primitives, drawn into the map ahead of the frame that shows
    // it, taking about fBudgetMs; false once the whole map is drawn or none is to be drawn.
    bool RenderShadowMapPart(float fBudgetMs);
    // The scene light's ambient colours, linear, and intensity into the model.
    void GetLightParameters();
    void RefreshLightParameters() override { GetLightParameters(); }
    // Space held outside freehand editing, or with the hand-draw or click-placement tool.
    bool IsClickPlacementGesture();
    // A stroke begun on a node under the gesture: the node gets a hand-drawn child that the
    // stroke then draws.
    void PlacePendingStroke();
    // A view is being navigated, a manipulator dragged or an object placed with the mouse.
    bool IsManipulatingView() const { return m_display.IsNavigating() || m_display.IsInteracting(); }
    // The end of a low-detail navigation: the model computes and draws the full tree again.
    void RecoverFromDegradation();
    // The share of ambient-occlusion views drawn while the window draws them, below 0 otherwise.
    float GetOcclusionProgress() const { return m_fOcclusionDone; }
    bool AreDepthShadowsAvailable() const { return m_shadowBuffer.IsAvailable(); }
    const CShadowFramebuffer& GetShadowFramebuffer() const { return m_shadowBuffer; }
    void MouseDown(ZelMouseState& mouse) override;
    void MouseDoubleClick(ZelMouseState& mouse) override;
    void MouseUp(ZelMouseState& mouse) override;
    void MouseWheel(ZelMouseState& mouse, int nDelta) override;
    bool MouseMove(ZelMouseState& mouse, int nDeltaX, int nDeltaY, bool& bReanchor) override;
    void KeyPressEvent(QKeyEvent* pEvent) override;
    void KeyReleaseEvent(QKeyEvent* pEvent) override;
    void DropEvent(QDropEvent* pEvent) override;
    void DragMoveEvent(QDragMoveEvent* pEvent) override;
    void FocusInEvent(QFocusEvent* pEvent) override;
    C3dDisplaySystem& GetDisplaySystem() { return m_display; }
    // Gives the views' splitters their colour once the widget is in the workspace.
    void OnViewportShown();

    // What the display system asks of its window
    QString GetDisplayName() const override { return GetName(); }
    bool SkipsViewTools() const override { return m_bOverlaysSuppressed; }
    // A rendered image shows the tree, not the viewport's scale figure.
    bool SkipsHeightRuler() const override { return m_bOverlaysSuppressed; }
    // Presses under the click-placement gesture draw and place on nodes instead of navigating.
    bool IsDrawingKeyDown() const override { return const_cast<CTreeWindow*>(this)->IsClickPlacementGesture(); }

    // Views, labels and the capture camera
    void QueueOverlayLabel(float fX, float fY, float fSize, int nStyle, const float afColor[4], const QString& strText);
    void QueueSceneLabel(float fX, float fY, float fSize, int nStyle, const float afColor[4], const QString& strText);
    void ClearOverlayLabels() { m_aOverlayLabels.clear(); }
    const std::vector<SOverlayLabel>& GetOverlayLabels() const { return m_aOverlayLabels; }
    const std::vector<SOverlayLabel>& GetSceneLabels() const { return m_aSceneLabels; }
    int GetFocusPickState() const { return m_nFocusPickState; }
    void RequestPropertyRefresh();
    // One image of a sequence render: the camera and the light move by the capture settings.
    void StepCaptureCamera(float fStep);
    float GetCaptureClock() const { return m_fCaptureClock; }
    // One icon texture shared by every tree window.
    ZelTexture* GetIconTexture() override;

    // Scripts frame everything (0) or the selection (1) in all views.
    void Zoom(int nKind) override;
    SCameraView* GetActiveView() const { return m_display.GetActiveView(); }
    // The active view's scene camera, else the only visible one.
    CSceneCamera* GetActiveSceneCamera() const;
    void ListDisplayObjects(std::vector<ZelDisplayObject*>& apObjects) const { m_display.GetObjects(apObjects); }
    // The trees alone through a view projection, for offscreen renders of the window.
    void RenderViewTrees(CProjection& projection);

    // Overlay texts of this frame, in the overlay queue (window pixels, fPixelRatio the device ratio).
    void BuildStatusLabels(float fPixelRatio);
    // The y below the lowest line.
    float BuildPolygonCountLabels(float fPixelRatio);
    // The screenshot frame of the given aspect fitted and centred in the window.
    static COverlayPainter::SRect ComputeSafeFrame(int nWidth, int nHeight, int nFrameWidth, int nFrameHeight);
    // The manipulator's help for the handle under the pointer; empty when none is due.
    QString GetHoverHintText() const;
    const COverlayPainter::SRect& GetStatusPanelRect() const { return m_rectStatusPanel; }
    // CPU time of the last frame's views and of its overlay pass, in milliseconds.
    float GetLastDrawMs() const { return m_fLastDrawMs; }
    float GetLastOverlayMs() const { return m_fLastOverlayMs; }
    // When the last frame ended, on the monotonic clock.
    std::int64_t GetLastFrameEnd() const { return m_nLastFrameEnd; }
    // How long the last frame's compute slice took; 0 when no compute ran.
    float GetComputeSliceMs() const { return m_fComputeSliceMs; }
    // While the tree computes or its occlusion renders, the frame the application asks for waits:
    // a frame of a big tree on software OpenGL costs a few hundred milliseconds, and menus, keys and
    // timers would wait for every one. A compute goes on here in a slice of its own instead, and
    // asks for the next turn; false when the frame is due after all (nothing runs, the user's hands
    // are on a view or a value, or the last frame is old enough to show the progress).
    bool ContinueInsteadOfFrame();
    bool KeepsLastFrame() const override;
    // The steps run so far of the work the first frame of a computed tree would do (the new
    // batches' uploads, the shadow map a share at a time), each in a turn of its own while the
    // last frame stays on screen.
    std::uint32_t GetSettleStepCount() const { return m_uSettleSteps; }
    // The picks answered so far in turns of their own, without a frame.
    std::uint32_t GetPicksWithoutFrameCount() const { return m_uPicksWithoutFrame; }
    // The click's pick passes drawn ahead of any click, their finds dropped.
    std::uint32_t GetPickPassesAheadCount() const { return m_uPickPassesAhead; }
    // The selection outline's passes drawn ahead of any selection, with nothing outlined.
    std::uint32_t GetOutlinesAheadCount() const { return m_uOutlinesAhead; }
    // Parts drawn ahead whose shares were bigger than the budget of their turn pays for.
    std::uint32_t GetPartsOverBudgetCount() const { return m_uPartsOverBudget; }
    // The light's maps begun so far: whole passes, and maps drawn a share at a time.
    std::uint32_t GetShadowDepthPassCount() const { return m_uShadowDepthPasses; }
    // The parts drawn ahead that the last frame showed in place of its views' main passes; 0 when
    // it drew them itself.
    int GetLastFrameViewParts() const { return m_nLastFrameViewParts; }
    // The shortest time between the frames that show a compute's progress.
    static constexpr int knBusyFrameIntervalMs = 1000;
    // Lays out the wind overlay for the window's size and the wind's values; false when it is not
    // shown (no wind object, a window under 100 pixels, a slider under 40).
    bool LayOutWindOverlay(float fPixelRatio);
    const SWindOverlay& GetWindOverlay() const { return m_windOverlay; }
    // The wind-mode code of the tree (6 games, 7 visual effects, 8 Lumberyard, below 6 legacy, 9
    // none), which the application answers while this window is active; compute workers read it.
    int GetWindMode() const { return m_nWindMode.load(std::memory_order_relaxed); }
    // Takes the code from the wind object again. A new code drops a compute in progress and
    // rebuilds the whole tree, so that no vertex block keeps the old layout.
    void RefreshWindMode();
    void OnModelWindModeChanged() override { RefreshWindMode(); }
    // Lays out the LOD slider; false when the view is too low for it.
    bool LayOutLodSlider(float fPixelRatio);
    const SLodSlider& GetLodSlider() const { return m_lodSlider; }
    void RefreshMessages();
    // The render modes of a folder as checkable entries (bUser: the user's own folder); an empty
    // folder is the top of the list.
    void BuildRenderModeMenu(QMenu* pMenu, bool bUser, const QString& strFolder);
    // The render mode a path relative to the installed or user folder names.
    void SetRenderMode(const QString& strRelativePath);
    bool IsLightmapMode() const { return m_bLightmapMode; }
    bool IsScribedMode() const { return m_bScribedMode; }


    // Ribbon: five groups of buttons above the viewport and the compress button.
    enum ERibbonButton : int
    {
        RB_GENERATOR = 0,
        RB_NODE,
        RB_FREEHAND,
        RB_ADD,
        RB_VISIBILITY,
        RB_SEASON,
        RB_LOD,
        RB_SCENE_OBJECTS,
        RB_WIND,
        RB_LIGHT,
        RB_RENDER,
        RB_SHOW,
        RB_GIZMO,
        RB_ZOOM,
        RB_AO,
        RB_COLLISION,
        RB_SHADE,
        RB_COUNT
    };
    // The draw-flag actions in the order of their keys' table.
    enum EDrawFlagAction : int
    {
        DF_LEAVES = 0,
        DF_FRONDS,
        DF_BRANCHES,
        DF_ZONES,
        DF_PROXIES,
        DF_TARGETS,
        DF_COUNT
    };
    // Kinds of scene objects whose visibility toggles together.
    enum ESceneKind : int
    {
        SK_CAMERAS = 0,
        SK_COLLISION_OBJECTS,
        SK_FORCES,
        SK_MESH_HELPERS,
        SK_PROJECTORS
    };
    void BuildToolbar(CDisplaySystemGroupWidget* pFrame);
    void ApplyToolbarCompression();
    void UpdateResolutionButton();
    // The ribbon's checked states follow the window.
    void UpdateToolbar();
    bool IsToolbarCompressed() const { return m_bToolbarCompressed; }
    // False while the expanded form shows icons only because its labels would wrap onto more rows
    // than a small tree window can spare.
    bool AreRibbonLabelsShown() const { return m_bRibbonLabelsShown; }
    QPushButton* GetRibbonButton(int nButton) const { return m_apRibbonButtons[std::size_t(nButton)]; }
    QPushButton* GetCompressButton() const { return m_pCompressButton; }
    QAction* GetDrawFlagAction(int nAction) const { return m_apDrawFlagActions[std::size_t(nAction)]; }
    CDisplaySystemGroupWidget* GetFrame() const { return m_pFrame; }
    CResolutionSelector* GetResolutionSelector();
    CSeasonSelector* GetSeasonSelector();

    // Pop-up contents; the slots run them at the cursor.
    void BuildContextMenu(QMenu* pMenu, bool bCaptionStrip);
    void BuildViewportMenu(QMenu* pMenu);
    void BuildShowMenu(QMenu* pMenu);
    void BuildWindowMenu(QMenu* pMenu);
    void BuildWindMenu(QMenu* pMenu);
    void BuildVisibilityMenu(QMenu* pMenu);
    void BuildSceneObjectsMenu(QMenu* pMenu);
    void BuildGizmoMenu(QMenu* pMenu);
    void BuildTransformMenu(QMenu* pMenu);
    void BuildCollisionMenu(QMenu* pMenu);
    void BuildShadePruningMenu(QMenu* pMenu);
    void BuildLightingMenu(QMenu* pMenu);
    void BuildLodMenu(QMenu* pMenu);
    void AddCamerasMenu(QMenu* pMenu, bool bHideDrop);
    void AddCollisionObjectsMenu(QMenu* pMenu);
    void AddForcesMenu(QMenu* pMenu);
    // The force types and the Geometry submenu; bFromGenerators adds the entry for selected generators.
    void FillAddForceMenu(QMenu* pAdd, bool bFromGenerators);
    void AddMeshHelpersMenu(QMenu* pMenu, bool bHideList);
    void AddProjectorsMenu(QMenu* pMenu, bool bHideList);
    // "All" and one checked entry per object of the kind (forces or collision objects), to select.
    void AddSelectKindMenu(QMenu* pMenu, int nKind);
    static void SetCameraIcon(QAction* pAction, bool bOrtho);
    static void SetCollisionObjectIcon(QAction* pAction, bool bCapsule);
    static void SetForceIcon(QAction* pAction, int nType, std::uint32_t uColor);
    void ShowContextMenu(bool bCaptionStrip);
    // Ambient light, the image as a panorama (only for an existing file), or the window settings.
    void BuildBackgroundMenu(QMenu* pMenu, const QString& strImage, bool bAllowImage);
    void ShowBackgroundMenu(const QString& strImage, bool bAllowImage);
    // The built-in gradient behind ambient or solid backgrounds is no image of the user's.
    void ClearDefaultBackgroundImage();
    // The messages of the selection, centred on the cursor.
    void ShowMessagesDialog();
    // The main window's idle step: a plain click on a generator that forces use offers those forces.
    void IdleUpdate();
    // The generator and each force that uses it as a source; false, and nothing added, without any.
    bool BuildGeneratorPickMenu(QMenu* pMenu, CGenerator* pGenerator);
    void ShowLightingMenu();
    void ShowLodMenu();

    // Scene objects the commands make; each records one undo step.
    CSceneCamera* AddSceneCamera(int nType);
    CSceneCamera* AddDroppedCamera();
    ZelDisplayObject* AddCollisionObject(bool bCapsule);
    ZelDisplayObject* AddForceOfType(int nCode);
    ZelDisplayObject* AddForceFromGenerators(bool bPlace);
    ZelDisplayObject* AddMeshHelper();
    ZelDisplayObject* AddProjector(int nShape);
    // Shows every object of the kind when any is hidden, else hides them all.
    void ToggleKindVisibility(int nKind);
    void SetManipulatorMode(int nMode, bool bForce);
    // The objects under the gizmo turn their axis (0 x, 1 y, 2 z) towards the viewer.
    void OrientGizmoToViewer(int nAxis);
    // The program-wide choice of when the fan shows: 0 always, 1 while wind is on, 2 never.
    int GetFanDisplayMode() const override;
    void SetFanDisplayMode(int nMode);
    // The tree model's draw flags XOR the mask; the saved extras are forgotten.
    void ToggleDrawFlags(std::uint32_t uMask);
    void ToggleExtras();
    // Flips the tree's "Dynamic LOD:Enabled", which the file keeps: the document is changed.
    void ToggleDynamicLod();
    void ToggleSetting(const char* pKey);
    void RaiseResolution();
    void LowerResolution();
    void GenerateCollisionPrimitives();

    // The part of a frame that advances the compute, with the view's context current.
    // True when there was compute work for it.
    bool RunComputeSlice();
    // One step of the work ahead of a computed tree's first frame; false when the frame is due.
    bool RunSettleStep();
    // A frame of the tree in wind that costs more than a step is drawn ahead as a computed tree's
    // first one is, at the wind time taken here; false when the frame is drawn whole.
    bool BeginWindFrame();
    // A pick due while a frame costs more than a step, or while the tree is busy (between two of
    // its slices), is answered alone, in a turn without a frame; false when the frame answers it.
    bool AnswerPickWithoutFrame();
    // With the frame of a tree computed anew (or of programs built again, or of the wind turned on
    // or off), a click's pick pass low on the trunk, so that the first click costs what later ones do.
    bool IsPickPassAheadDue() const;
    bool DrawPickPassAhead();
    // Likewise the selection outline's passes, so that the first selection's frame makes no
    // program and meets the driver in no new state.
    bool DrawOutlineAhead();
    // Settled, with the tree's programs built: work drawn ahead now draws as the next frames do.
    bool IsSettledForWorkAhead() const;
    // A share of the tree's main pass, drawn ahead of the frame into a target of its own with the
    // rest of that frame drawn aside, taking about fBudgetMs; false once the passes of every view
    // shown are whole or they cannot be drawn in parts (a pick due, a target the driver refuses).
    bool DrawViewPart(float fBudgetMs);
    // The views' passes started on the side contexts, whole, for the frame to lay in once they are
    // drawn; false where they cannot go (a pick due, multisampling, no side contexts, a small tree).
    bool StartViewsAhead();
    // The window's frame drawn into the aside target in the parts' mode, the shown picture left as it is.
    void DrawAside(int nWidth, int nHeight);
    // What the view's parts are drawn from: the cameras (unless bCameras is false, for keys that
    // add each view's own), the window, the geometry, the shadow map, the window's settings and
    // the selection.
    void ViewPartsKey(std::vector<std::uint64_t>& auKey, bool bCameras = true);
    // A compute runs or the occlusion renders.
    bool IsBusy() const;
    bool IsWatchingEverySlice() const;
    // Ambient occlusion in steps between turns of the event loop, started once the tree has
    // computed; Escape stops it and keeps what the tree had.
    void StartOcclusion();
    void CancelOcclusion();
    bool IsOcclusionRunning() const { return m_fOcclusionDone >= 0.0f || m_bOcclusionRequested; }

    // The installed top-level render mode of that index from 0 (Ctrl+1 to Ctrl+9); false when there is none.
    bool SelectRenderMode(int nIndex);
    // 0 one view, 1 four, 2 two over under, 3 two side by side.
    int GetViewLayout() const;
    void SetViewLayout(int nLayout);
    // The first line of the view's status panel: the compute's progress or its last figures.
    QString BuildStatusLine() const;
    // Frames the views on the tree once its next compute has finished (a tree made anew).
    void FrameTreeWhenComputed() { m_bFrameTree = true; }

    // The window forgets an object that leaves the scene.
    void OnObjectRemoved(ZelBase* pObject) override;

    // Objects the views show
    void AddObject(ZelDisplayObject* pObject) override;
    void RemoveObject(ZelDisplayObject* pObject) override;
    void AddSceneObject(ZelDisplayObject* pObject) override;
    void RequestAnchorRefresh() override { RequestLayoutRefresh(); }
    void DrawCameraPreview(ZelDisplayObject* pCamera, const int anRect[4]) override
    {
        m_display.DrawCameraPreview(pCamera, anRect);
    }
    bool IsShowing(const ZelDisplayObject* pObject) const;
    void RefreshGizmo();
    // The next draw places the transform gizmo again.
    void RequestGizmoRefresh() { m_bGizmoRefresh = true; }
    // The objects are about to be deleted: the views forget them first.
    void RemoveDisplayObjects(const std::vector<ZelDisplayObject*>& apObjects);
    void CancelPlacementAndRefresh();
    void CancelPlacementAndFocus(ZelDisplayObject* pObject);
    SVector3 GetClickPoint() const { return m_display.GetPickPoint(); }
    const std::vector<ZelDisplayObject*>& GetDisplayRegistry() const { return m_display.GetSceneObjects(); }
    bool IsMouseOverManipulator() { return m_display.IsMouseOverManipulator(); }
    void UpdateManipulator() override { RefreshGizmo(); }

public slots:
    void SlotGeneratorEdit();
    void SlotNodeEdit();
    void SlotFreehandEdit();
    // Finished loads are taken up by the model's next update step.
    void SlotTexturesFinishedStreaming() {}
    void SlotHoverTimer();
    // The sending action's data names the mode.
    void SlotSetRenderMode();
    // Ribbon and pop-ups
    void SlotCompress();
    void SlotAddGeometry();
    void SlotVisibilityMenu();
    void SlotVisibilityAction();
    void SlotSeason();
    void SlotResolutionMenu();
    void SlotNewResolution();
    void SlotSceneObjectsMenu();
    void SlotNewWindMenu();
    void SlotWindMenuResult();
    void SlotToggleWind();
    void SlotNewLightMenu();
    void SlotNewRenderModeMenu();
    void SlotNewShowMenu();
    void SlotWindowMenu();
    void SlotGizmo();
    void SlotTransformMenu();
    void SlotZoomSmart();
    void SlotZoomAll();
    void SlotZoomSelected();
    void SlotAO();
    void SlotCollision();
    void SlotShadePruning();
    void SlotToggleDrawFlag();
    void SlotToggleBeautyRender();
    void SlotSelectionStyleResult();
    void SlotToggleHighlighting();
    void SlotViewportDisableBackground();
    void SlotClearBackgroundImage();
    // Scene objects
    void SlotAddCameraPerspective();
    void SlotAddCameraOrtho();
    void SlotAddCameraFbx();
    void SlotDropCamera();
    void SlotAddCollisionSphere();
    void SlotAddCollisionCapsule();
    void SlotAddForce();
    void SlotAddForceFromGenerators();
    void SlotAddGeoCapture();
    void SlotAddProjector();
    void SlotSelectSceneObject();
    void SlotGenerateCollisionPrimitives();
    // Selection, clipboard and compute
    void SlotSelectAction();
    void SlotComputeFocus();
    void SlotComputeFocusSiblings();
    void SlotComputeFocusAncestors();
    void SlotEndComputeFocus();
    void SlotCopy();
    void SlotCut();
    void SlotPaste();
    void SlotDuplicate();
    void SlotDelete();
    void SlotToggleDisableCompute();
    // The degradation switches of the tree node: the master switch with memory, and each alone.
    void SlotDegradationButton(bool bChecked = false);
    void SlotToggleInteractiveDegradation();
    void SlotToggleLowDetailNav();
    void SlotSelect();
    void SlotTranslate();
    void SlotRotate();
    void SlotScale();

protected:
    // Watches the ribbon's width to show or drop its labels.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

signals:
    // The property bar shows only the properties the text names.
    void PropertyFilterRequested(const QString& strFilter);
    // The add-geometry button: the template picker at the screen point, or the template menu.
    void AddGeometryRequested(const QPoint& position, bool bPicker);
    // The context menu's add-geometry submenu, filled with the generation editor's templates.
    void AddGeometryMenuRequested(QMenu* pMenu);

private:
    // Hands the tree node's degradation switches to the model and refreshes what shows them.
    void ApplyDegradationState();
    void ApplyTransparencyMode(int nMode);
    void DrawOverlays();
    // The transform gizmo's readouts over the active view.
    void DrawGizmoReadouts();
    void DrawWindOverlay(float fPixelRatio);
    bool IsWindDragging() const;
    // The wind overlay's share of the mouse; true when it took the event.
    bool WindMouseDown(const ZelMouseState& mouse);
    bool WindMouseMove(const ZelMouseState& mouse, bool bButtonHeld);
    bool WindMouseUp();
    bool IsOverMessagesBanner(const ZelMouseState& mouse) const;
    bool IsOverLodSlider(const ZelMouseState& mouse) const;
    // The mouse turns the light or the wind: sideways about the world's up axis, up and down about
    // the object's side; the object stays where it is.
    void RotateLight(float fDeltaX, float fDeltaY);
    void RotateWind(float fDeltaX, float fDeltaY);
    static void RotateSceneObject(ZelTransform& object, const SVector3& vecForward, float fDeltaX, float fDeltaY);
    bool IsOverWindArea(const ZelMouseState& mouse) const;
    // The square of the lightmap layout view: left, bottom, right, top.
    COverlayPainter::SRect GetLightmapChartRect() const;
    // A left press on the lightmap layout view selects the object of the triangle under the
    // pointer; true when the press fell inside the view (taken even when it hit no triangle).
    bool PickChartObject(const ZelMouseState& mouse);
    // The overlay queue on one panel and the scene labels on theirs; the panel's top.
    float DrawOverlayLabels(const float afPanel[4], float fRadius, bool bRecord);
    // The polygon counts at the top-left corner; the y below their lowest line.
    float DrawPolygonCounts(float fPixelRatio);
    void DrawMessageBanner(float fBaseline, float fPixelRatio);
    // The light's quality of ambient occlusion, begun after a frame and drawn a few views at a time.
    void BeginOcclusion();
    void ContinueOcclusion();
    void CreateShadowFramebuffer();
    void DrawLodSlider(float fPixelRatio);
    // The lightmap coordinates of the model in a square at the bottom-left corner.
    void DrawLightmapLayout(float fPixelRatio);
    // The prompt of a pending click placement in an orange frame around the view.
    void DrawPlacementFrame(const QString& strPrompt, float fTextSize);
    bool LodMouseDown(const ZelMouseState& mouse);
    bool LodMouseMove(const ZelMouseState& mouse, bool bButtonHeld);
    bool LodMouseUp();
    QString BuildComputeStatus() const;
    SPolygonRows CountPolygonRows(bool& bSelection);
    CErrorDialog* GetMessagesDialog();
    // The catalogue title of the banner message; nLevel is -1 when there is no banner.
    QString BuildBannerText(int& nLevel);
    void CreateSettings();
    void ResetSettingsToDefaults();
    // Editable states that follow other settings.
    void UpdateEditableStates();
    bool IsSettingChanged(int nIndex) const;
    void DeleteSceneAnchor(CAnchor* pAnchor);
    // Steps of Update that reach the display system; the rest lives in the window and the model.
    void ApplyCameraFbxFile();

    // The views: registration of the scene's objects and what the settings and commands change.
    // Every window loads its textures in the background; the asset library owns the streamer.
    void AttachTextureStreamer();
    void AttachDisplaySystem();
    void DetachDisplaySystem();
    void ApplyDisplaySettings();
    void UpdateClipPlanes();
    void ForgetDisplayObject(ZelBase* pObject);
    void ResizeViews(int nWidth, int nHeight);
    void ScaleProjections(float fFactor);
    void EndGizmoDrag();
    float GetAutomaticFarDistance() const;
    void ZoomViews(bool bAll, bool bAllViews);
    void SetActiveProjection(int nProjection);
    void SaveViewSettings(ZelMasterXMLInterface& xml);
    void LoadViewSettings(ZelMasterXMLInterface& xml);
    void CollectSelectedDisplayObjects(std::vector<ZelBase*>& apObjects);
    void DeselectDisplayObjects();
    void DropSceneCamera(ZelDisplayObject* pCamera);
    void ArmClickPlacement(ZelDisplayObject* pObject, int nMode);
    // The render view's camera moves as if dragged by the two buttons.
    void DragCaptureCamera(float fLeftX, float fLeftY, float fMiddleX, float fMiddleY);

    std::vector<ZelProperty*> m_apSettings; // owned by the container
    std::unique_ptr<CNodeManipulator> m_pManipulator;
    std::unique_ptr<CTransformManipulator> m_pGizmo;
    C3dDisplaySystem m_display;
    std::unique_ptr<CModelRenderer> m_pRenderer;
    std::unique_ptr<CFbxSceneLoaderAPI> m_pCameraFbxScene;
    std::uint32_t m_uWidth = 1;
    std::uint32_t m_uHeight = 1;
    double m_dAspectRatio = 1.0;
    bool m_bBeautyRender = false;
    bool m_bRenderingImage = false;
    bool m_bGizmoRefresh = false;
    bool m_bRestoreLowDetailNav = true;
    bool m_bRestoreInteractiveDegradation = false;
    std::uint32_t m_uRestoreExtras = kuDefaultRestoreExtras;
    bool m_bOverlaysSuppressed = false;
    // Target, start, current, end time of a 0.25-second ramp.
    std::array<float, 4> m_afFade{1.0f, 1.0f, 1.0f, -1.0f};
    float m_fCaptureClock = -1.0f;
    CDemoCamera m_demoCamera;
    std::vector<CAnchor*> m_apSceneAnchors; // owned
    bool m_bAnchorsChanged = false;
    CEditHelper* m_pEditHelper = nullptr; // owned
    // The last pick ray, start and end.
    SVector3 m_vecPickStart;
    SVector3 m_vecPickEnd;
    bool m_bSkipUntilRelease = false;
    // A press on the lightmap layout view is held: the views get neither its moves nor its release.
    bool m_bChartClick = false;
    // The views frame the tree after its first compute unless the file brought views of its own.
    bool m_bFrameTree = true;
    // Handle images of the overlays' sliders and the noise the wind shaders read.
    ZelTexture m_texStrengthFill;
    ZelTexture m_texStrengthOutline;
    ZelTexture m_texWindNoise;
    // Frame and overlays
    bool m_bShadowRebuild = true;
    // What the shadow map was last drawn from (light, map, batches); empty when unknown.
    std::vector<std::uint64_t> m_auShadowMapKey;
    CShadowFramebuffer m_shadowBuffer;
    bool m_bAssistDrawn = false;
    bool m_bOcclusionRequested = false;
    // Ambient occlusion drawn over several turns of the event loop: the share of views done (below
    // 0 while none is drawn), the compute it belongs to and the last cost of a view.
    float m_fOcclusionDone = -1.0f;
    std::uint32_t m_uOcclusionCompute = 0;
    float m_fOcclusionViewMs = 0.0f;
    // A view drawn a share of its batches per turn: the parts it was split in, those still to
    // draw and the time its drawn parts took.
    int m_nOcclusionParts = 1;
    int m_nOcclusionPartsLeft = 0;
    float m_fOcclusionPartsMs = 0.0f;
    bool m_bLightmapMode = false;
    bool m_bScribedMode = false;
    bool m_bWireframeMode = false;
    float m_fLastDrawMs = 0.0f;
    float m_fLastOverlayMs = 0.0f;
    float m_fComputeSliceMs = 0.0f;
    // When the last frame ended, for the frames that show a compute's progress.
    std::int64_t m_nLastFrameEnd = 0;
    // When the compute or occlusion under way began; 0 while none runs.
    std::int64_t m_nBusySince = 0;
    // A slice ran outside the frame since the last one: the frame runs none of its own.
    bool m_bComputeSliceAhead = false;
    // The last ContinueInsteadOfFrame put the frame off.
    bool m_bFramePutOff = false;
    // The work ahead of a computed tree's first frame: 0 none, 1 uploads, 2 the shadow map, 3 the
    // view's main pass, then done, the frame due; or the views' passes drawn by the side contexts
    // while the loop turns, until they are done.
    static constexpr int knSettleView = 3;
    static constexpr int knSettleDone = 4;
    static constexpr int knSettleViewsAhead = 5;
    // About a turn's worth of work a step.
    static constexpr float kfSettleStepMs = 35.0f;
    int m_nSettleStage = 0;
    std::uint32_t m_uSettleSteps = 0;
    std::uint32_t m_uSettleFirstStep = 0;
    std::uint32_t m_uPicksWithoutFrame = 0;
    std::uint32_t m_uPickPassesAhead = 0;
    // The compute whose batches the pass ahead was drawn for, plus one (0 before one), and whether
    // in wind: new batches, the wind's programs or programs built again meet the driver in new states.
    std::uint32_t m_uPickPassAheadCompute = 0;
    bool m_bPickPassAheadInWind = false;
    std::uint32_t m_uOutlinesAhead = 0;
    // As for the pick pass: the compute plus one, and the wind.
    std::uint32_t m_uOutlineAheadCompute = 0;
    bool m_bOutlineAheadInWind = false;
    std::uint32_t m_uPartsOverBudget = 0;
    std::uint32_t m_uShadowDepthPasses = 0;
    // A frame of the computed tree has been drawn since the window opened it.
    bool m_bDrawnSettled = false;
    // The shadow map's primitives drawn so far, what they are drawn from, and the shares' costs.
    std::uint64_t m_uShadowPartsDone = 0;
    std::vector<std::uint64_t> m_auShadowPartsKey;
    CPartShares m_shadowShares;
    // The map was drawn in parts for m_auShadowMapKey: the next frame shows it as it is.
    bool m_bShadowMapSettled = false;
    // The tree's main pass drawn in parts: the target, the frame drawn aside meanwhile, the
    // primitives done, what they were drawn from, and the shares' costs.
    CFrameTarget m_viewPartsTarget;
    CFrameTarget m_viewPartsAside;
    CModelRenderer::SMainPassParts m_viewParts;
    std::uint64_t m_uViewPartsDone = 0;
    std::vector<std::uint64_t> m_auViewPartsKey;
    CPartShares m_viewShares;
    // The drawing time of the parts of the view shown next, which its status line counts.
    float m_fViewPartsMs = 0.0f;
    // The parts drawn so far, the views' main passes each met, and the parts the last frame showed.
    int m_nViewPartsDrawn = 0;
    int m_nViewPartsPasses = 0;
    int m_nLastFrameViewParts = 0;
    // The parts are whole for m_auViewPartsKey: the next frame shows them.
    bool m_bViewPartsReady = false;
    // A frame drawn aside for a part: it has none of a shown frame's after-effects.
    bool m_bDrawingPart = false;
    // That frame only starts the views' passes ahead; what starting them took here.
    bool m_bStartingAhead = false;
    float m_fViewsAheadMs = 0.0f;
    // The wind as taken when the frame's work ahead began: every frame draws it until the next
    // such frame begins, so the frame that shows the work is the one drawn in one go.
    bool m_bWindTimeHeld = false;
    COverlayPainter m_painter;
    COverlayPainter::SRect m_rectStatusPanel = COverlayPainter::kEmptyRect;
    COverlayPainter::SRect m_rectBanner = COverlayPainter::kEmptyRect;
    bool m_bBannerHovered = false;
    bool m_bHintVisible = false;
    QTimer* m_pHoverTimer = nullptr; // a Qt child
    std::unique_ptr<CErrorDialog> m_pMessages;
    struct SPolygonCache
    {
        std::uint32_t m_uComputeCount = ~0u;
        int m_nLod = 0;
        std::vector<const CGenerator*> m_apGenerators;
        std::vector<CNode*> m_apNodes;
        SPolygonRows m_anRows{};
    };
    SPolygonCache m_polygonCache;
    SWindOverlay m_windOverlay;
    // Written on the interface thread only.
    std::atomic<int> m_nWindMode{WIND_KIND_NONE};
    SLodSlider m_lodSlider;
    // The view layout and projection a scene-camera render replaced; a layout of -1 was kept.
    int m_nSavedLayout = -1;
    int m_nSavedActiveView = 0;
    std::unique_ptr<CProjection> m_pSavedProjection;
    std::vector<SOverlayLabel> m_aOverlayLabels;
    std::vector<SOverlayLabel> m_aSceneLabels;
    int m_nFocusPickState = 0;
    // Where a right press began, for the context menu; -1 while none is held.
    int m_nRightPressX = -1;
    int m_nRightPressY = -1;
    // Ribbon
    CDisplaySystemGroupWidget* m_pFrame = nullptr;
    std::array<QPushButton*, RB_COUNT> m_apRibbonButtons{};
    QPushButton* m_pCompressButton = nullptr;
    std::array<QAction*, DF_COUNT> m_apDrawFlagActions{};
    bool m_bToolbarCompressed = false;
    // The expanded form drops its labels only where they would wrap onto more than two rows.
    bool m_bRibbonLabelsShown = false;
    int m_nLabelledRibbonWidth = 0;
    // The ribbon this window filters events of; never dereferenced.
    const QObject* m_pWatchedRibbon = nullptr;
    // True while UpdateToolbar sets checked states, so the buttons' signals do not act again.
    bool m_bToggleGuard = false;
    bool m_bEditModeGuard = false;
    CResolutionSelector* m_pResolutionSelector = nullptr; // deleted by the destructor
    CSeasonSelector* m_pSeasonSelector = nullptr;         // deleted by the destructor
    void DeselectEverything();
    void SetRibbonLabels(bool bShown);
    // Measures the labelled ribbon's one-row width, then shows the labels where they fit in two rows.
    void MeasureRibbonLabels();
    void FitRibbonLabels();
    // Only the wind object is selected, with the whole property bar.
    void SelectWindObject();
    // The ribbon's action when there is a ribbon, else the same toggle.
    void TriggerDrawFlagAction(int nAction);
    void FinishObjectCreation(ZelDisplayObject* pObject, const QString& strUndo);
    void RunPopup(void (CTreeWindow::*pBuild)(QMenu*));
};
