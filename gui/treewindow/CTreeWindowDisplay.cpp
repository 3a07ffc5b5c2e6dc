/*
 * Connects the tree window to its display system: it registers the model, helpers and manipulators
 * in m_display, carries changed settings over to it, and routes mouse input. A press is offered
 * first to the controls painted over the views and reaches m_display only when none of them takes
 * it. Flags set by a press, such as m_bSkipUntilRelease and m_bChartClick, make the moves and the
 * release that follow keep to the same decision. The layout can change from either side, so the
 * mouse handlers write it back into its setting after m_display has acted. Camera drags and
 * manipulator hovering leave state behind (the navigating flag, m_afFade) that the frame code
 * reads later.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "geometry/CRayOcclusionDepthRenderer.h"
#include "gui/kit/CErrorDialog.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/CModelRenderer.h"
#include "render/CNodeManipulator.h"
#include "render/CTransformManipulator.h"
#include "render/views/CProjection.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CEditHelper.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// The lowest byte becomes the first component, each scaled from 0..255 to 0..1. For example
// 0x80FF0000 gives 0, 0, 1 and about 0.502.
void Unpack(quint32 uColor, float afColor[4])
{
    for (int i = 0; i < 4; ++i)
        afColor[i] = float((uColor >> (8 * i)) & 0xFFu) / 255.0f;
}

// Handle masks of the transform gizmo for the modes None, Translate, Rotate and Scale.
int GizmoHandleMask(int nMode)
{
    // The three masks share no bit, so a mode's handles cannot be taken for those of another. Mode
    // 0 and unknown modes give an empty mask.
    switch (nMode)
    {
    case 1: return 0x7;
    case 2: return 0x38;
    case 3: return 0x2C0;
    default: return 0;
    }
}
} // namespace

// ---- Registration ----

void CTreeWindow::AttachDisplaySystem()
{
    CTreeModel& model = GetModel();
    // The display system gets plain pointers; the manipulators stay owned by this window, which is
    // why DetachDisplaySystem has to clear them again.
    m_display.SetWindow(this);
    m_display.SetTreeModel(&model);
    m_display.SetNodeManipulator(m_pManipulator.get());
    m_display.SetTransformManipulator(m_pGizmo.get());
    // The model draws the tree itself; its helpers follow when they have a 3D picture.
    m_display.AddObject(&model);
    // The casts give the list one element type, without which the loop over the braces would not
    // compile. Helpers may be null and are then skipped.
    for (ZelDisplayObject* pHelper : {static_cast<ZelDisplayObject*>(model.GetLight()),
                                      static_cast<ZelDisplayObject*>(model.GetFan()), model.GetAxis(),
                                      static_cast<ZelDisplayObject*>(m_pEditHelper)})
    {
        if (pHelper != nullptr && pHelper->Supports3DRendering())
            m_display.AddObject(pHelper);
    }
}

void CTreeWindow::DetachDisplaySystem()
{
    CTreeModel& model = GetModel();
    // Roughly the reverse of AttachDisplaySystem: the gizmo goes while the objects are still
    // registered, then the helpers, the model, the node manipulator and last the window.
    m_display.SetTransformManipulator(nullptr);
    m_display.RemoveObject(model.GetLight());
    m_display.RemoveObject(model.GetFan());
    m_display.RemoveObject(model.GetAxis());
    m_display.RemoveObject(m_pEditHelper);
    m_display.RemoveObject(&model);
    m_display.SetNodeManipulator(nullptr);
    m_display.SetWindow(nullptr);
}

void CTreeWindow::AddObject(ZelDisplayObject* pObject)
{
    // An object already in the scene is not added a second time, so callers may repeat the call;
    // null is ignored.
    if (pObject != nullptr && !IsShowing(pObject))
        m_display.AddObject(pObject);
}

void CTreeWindow::RemoveObject(ZelDisplayObject* pObject)
{
    if (pObject != nullptr)
        m_display.RemoveObject(pObject);
}

void CTreeWindow::AddSceneObject(ZelDisplayObject* pObject)
{
    AddObject(pObject);
}

bool CTreeWindow::IsShowing(const ZelDisplayObject* pObject) const
{
    // A linear search by address. The object itself is not read, so the pointer is only compared.
    const std::vector<ZelDisplayObject*>& apObjects = m_display.GetSceneObjects();
    return std::find(apObjects.begin(), apObjects.end(), pObject) != apObjects.end();
}

void CTreeWindow::ForgetDisplayObject(ZelBase* pObject)
{
    // Removed from the scene too, and a view looking through a going camera gets its own again.
    if (auto* pDisplay = dynamic_cast<ZelDisplayObject*>(pObject))
        m_display.RemoveObject(pDisplay);
}

void CTreeWindow::RefreshGizmo()
{
    m_display.UpdateManipulator();
}

void CTreeWindow::RemoveDisplayObjects(const std::vector<ZelDisplayObject*>& apObjects)
{
    // Null entries are skipped by RemoveObject. The gizmo is updated once after the loop, when the
    // whole list is gone, and not between removals.
    for (ZelDisplayObject* pObject : apObjects)
        RemoveObject(pObject);
    m_display.UpdateManipulator();
}

void CTreeWindow::CancelPlacementAndRefresh()
{
    m_display.CancelClickPlacement();
    m_display.SelectionChanged();
}

void CTreeWindow::CancelPlacementAndFocus(ZelDisplayObject* /*pObject*/)
{
    m_display.CancelClickPlacement();
    // Unlike CancelPlacementAndRefresh, which tells the display system directly, this reports the
    // selection through the model.
    GetModel().OnSelectionChanged();
}

// ---- Settings that reach the views ----

void CTreeWindow::ApplyDisplaySettings()
{
    // Without an application object nothing counts as loading, so the settings are then applied in
    // full.
    ZelSysApp* pApp = ZelSysApp::Get();
    // The views read their grids from the file's own view settings while it loads.
    const bool bLoading = pApp != nullptr && pApp->IsActiveDocumentLoading();
    const auto changed = [this](int nIndex) { return IsSettingChanged(nIndex); };
    // The entry is not checked for null: each index used below must have its property in
    // m_apSettings before this runs.
    const auto setting = [this](int nIndex) { return m_apSettings[size_t(nIndex)]; };

    if (changed(VS_GRID_LINE_STYLE) && !bLoading)
        m_display.SetGridStyle(setting(VS_GRID_LINE_STYLE)->GetInt());
    if (changed(VS_SHOW_GRID) && !bLoading)
        m_display.SetGridEnabled(setting(VS_SHOW_GRID)->GetBool());
    // The mouse handlers copy the display's layout into this setting, which may bring the change
    // back here. The comparison keeps such an echo from setting the layout again.
    if (changed(VS_LAYOUT) && setting(VS_LAYOUT)->GetInt() != m_display.GetLayout())
        m_display.SetLayout(setting(VS_LAYOUT)->GetInt());

    if (changed(VS_MANIPULATOR_MODE))
    {
        m_display.GetTransformManipulator().SetHandleMask(GizmoHandleMask(setting(VS_MANIPULATOR_MODE)->GetInt()));
        // The layout setting is brought in line with what the views show at this moment, so the
        // toolbar update below sees matching values.
        setting(VS_LAYOUT)->SetInt(m_display.GetLayout());
        m_display.UpdateManipulator();
        m_display.RequestRedraw();
        UpdateToolbar();
    }
    // The gizmo's coordinate system, readout, line smoothing and size are read from the settings
    // by the gizmo when it is placed.
    if (changed(VS_MANIPULATOR_SIZE_SCALE))
        m_display.GetTransformManipulator().SetScreenSize(setting(VS_MANIPULATOR_SIZE_SCALE)->GetFloat());
    if (changed(VS_MANIPULATOR_COORDINATES))
        m_pGizmo->SetCoordinateSystem(setting(VS_MANIPULATOR_COORDINATES)->GetInt());
    if (changed(VS_MANIPULATOR_SHOW_TEXT))
        m_pGizmo->SetShowText(setting(VS_MANIPULATOR_SHOW_TEXT)->GetBool());
    // One call takes both steps, so a change to any of the four settings sends both. A step of 0
    // stands for a snap that is off: rotation snap on at 15 with scale snap off sends 15 and 0.
    if (changed(VS_ROTATION_SNAP) || changed(VS_ROTATION_SNAP_UNITS) || changed(VS_SCALE_SNAP) ||
        changed(VS_SCALE_SNAP_UNITS))
        m_pGizmo->SetSnapSteps(setting(VS_ROTATION_SNAP)->GetBool() ? setting(VS_ROTATION_SNAP_UNITS)->GetFloat() : 0.0f,
                               setting(VS_SCALE_SNAP)->GetBool() ? setting(VS_SCALE_SNAP_UNITS)->GetFloat() : 0.0f);
    // The gizmo is placed again so that the new values show. Line smoothing has no setter call
    // above and relies on this update alone.
    if (changed(VS_MANIPULATOR_COORDINATES) || changed(VS_MANIPULATOR_SHOW_TEXT) ||
        changed(VS_MANIPULATOR_SMOOTH_LINES) || changed(VS_MANIPULATOR_SIZE_SCALE))
        m_display.UpdateManipulator();

    // From here on many settings are written straight into fields of the display system. Such an
    // assignment does not request a redraw by itself.
    if (changed(VS_PRINT_SCENE_GRAPH))
        m_display.m_bDumpSceneGraph = setting(VS_PRINT_SCENE_GRAPH)->GetBool();
    if (changed(VS_ZOOM_SELECTED_BIAS))
        m_display.m_fZoomSelectedBias = setting(VS_ZOOM_SELECTED_BIAS)->GetFloat();
    if (changed(VS_NEAR_SCALE))
        m_display.m_fNearClipScale = setting(VS_NEAR_SCALE)->GetFloat();
    if (changed(VS_FAR_SCALE))
        m_display.m_fFarClipScale = setting(VS_FAR_SCALE)->GetFloat();
    if (changed(VS_MANUAL_NEAR))
        m_display.m_fManualNearClip = setting(VS_MANUAL_NEAR)->GetFloat();
    if (changed(VS_MANUAL_FAR))
        m_display.m_fManualFarClip = setting(VS_MANUAL_FAR)->GetFloat();
    if (changed(VS_AUTOMATIC_CLIPPING))
        m_display.m_bAutoClip = setting(VS_AUTOMATIC_CLIPPING)->GetBool();

    float afColor[4] = {};
    // The array is shared by both colours; Unpack fills all four components each time, so nothing
    // of the background colour is left for the grid.
    if (changed(VS_BACKGROUND_COLOR))
    {
        Unpack(setting(VS_BACKGROUND_COLOR)->GetValue().GetWord(), afColor);
        m_display.SetBackgroundColor(afColor);
    }
    if (changed(VS_GRID_LINES_COLOR))
    {
        Unpack(setting(VS_GRID_LINES_COLOR)->GetValue().GetWord(), afColor);
        m_display.SetGridColor(afColor);
    }

    // As with the grid switches above, a file being loaded keeps its own values for the views. The
    // rotation and scale steps were given to the gizmo above even while loading; these calls set
    // the display system's side of them.
    if (!bLoading)
    {
        if (changed(VS_TRANSLATION_SNAP))
            m_display.SetTranslationSnapEnabled(setting(VS_TRANSLATION_SNAP)->GetBool());
        if (changed(VS_TRANSLATION_SNAP_SPACING))
            m_display.SetTranslationSnapUnits(setting(VS_TRANSLATION_SNAP_SPACING)->GetFloat());
        if (changed(VS_GRID_SPACING))
            m_display.SetGridSpacing(setting(VS_GRID_SPACING)->GetInt());
        if (changed(VS_ROTATION_SNAP))
            m_display.SetRotationSnapEnabled(setting(VS_ROTATION_SNAP)->GetBool());
        if (changed(VS_ROTATION_SNAP_UNITS))
            m_display.SetRotationSnapUnits(setting(VS_ROTATION_SNAP_UNITS)->GetFloat());
        if (changed(VS_SCALE_SNAP))
            m_display.SetScaleSnapEnabled(setting(VS_SCALE_SNAP)->GetBool());
        if (changed(VS_SCALE_SNAP_UNITS))
            m_display.SetScaleSnapUnits(setting(VS_SCALE_SNAP_UNITS)->GetFloat());
    }
    if (changed(VS_GRID_ALL_VIEWS))
        m_display.SetGridAllViews(setting(VS_GRID_ALL_VIEWS)->GetBool());
    if (changed(VS_3D_ICONS))
        m_display.SetIconMode(setting(VS_3D_ICONS)->GetInt());
    if (changed(VS_3D_ICON_SCALE))
        m_display.SetIconScale(setting(VS_3D_ICON_SCALE)->GetFloat());

    // Render states; blending and alpha testing follow the transparency mode in the draw.
    if (changed(VS_FRUSTUM_CULLING))
        m_display.m_bFrustumCulling = setting(VS_FRUSTUM_CULLING)->GetBool();
    if (changed(VS_LEVEL_OF_DETAIL))
        m_display.m_bLevelOfDetail = setting(VS_LEVEL_OF_DETAIL)->GetBool();
    if (changed(VS_INITIALIZE))
        m_display.m_eRenderStateMode = setting(VS_INITIALIZE)->GetInt();
    if (changed(VS_LIGHTING))
        m_display.m_bLighting = setting(VS_LIGHTING)->GetBool();
    // Draw sets this field again from m_bWireframeMode through ApplyTransparencyMode, so this
    // value does not outlast the start of the next drawn frame.
    if (changed(VS_WIREFRAME))
        m_display.m_bWireframe = setting(VS_WIREFRAME)->GetBool();
    if (changed(VS_TEXTURE_MAPPING))
        m_display.m_bTexturing = setting(VS_TEXTURE_MAPPING)->GetBool();
    if (changed(VS_BACKFACE_CULLING))
        m_display.m_bCulling = setting(VS_BACKFACE_CULLING)->GetBool();
    if (changed(VS_LINE_WIDTH))
        m_display.m_fLineWidth = setting(VS_LINE_WIDTH)->GetFloat();
    if (changed(VS_LINE_SMOOTH))
        m_display.m_bLineSmooth = setting(VS_LINE_SMOOTH)->GetBool();
    if (changed(VS_POINT_SIZE))
        m_display.m_fPointSize = setting(VS_POINT_SIZE)->GetFloat();
    if (changed(VS_POINT_SMOOTH))
        m_display.m_bPointSmooth = setting(VS_POINT_SMOOTH)->GetBool();
    if (changed(VS_ALPHA_TEST_VALUE))
        m_display.m_fAlphaRef = setting(VS_ALPHA_TEST_VALUE)->GetFloat();
    if (changed(VS_SHOW_GROUND))
        m_display.m_bGroundEnabled = setting(VS_SHOW_GROUND)->GetBool();

    if (changed(VS_SHOW_LABELS))
        m_display.m_eLabelMode = setting(VS_SHOW_LABELS)->GetInt();
    if (changed(VS_CHECK_GL_ERRORS))
        m_display.m_bCheckGLErrors = setting(VS_CHECK_GL_ERRORS)->GetBool();
    if (changed(VS_SHOW_LIGHT))
        m_display.m_bShowLights = setting(VS_SHOW_LIGHT)->GetBool();
    if (changed(VS_SHOW_HEIGHT))
        m_display.m_bShowScaleRuler = setting(VS_SHOW_HEIGHT)->GetBool();
    if (changed(VS_SHOW_AXIS_INDICATOR))
        m_display.m_bShowAxes = setting(VS_SHOW_AXIS_INDICATOR)->GetBool();

    // The views load a named image; without a name they keep drawing the background without one.
    if (changed(VS_BACKGROUND_IMAGE) && !setting(VS_BACKGROUND_IMAGE)->GetString().isEmpty())
        m_display.m_strEnvironmentRequest = setting(VS_BACKGROUND_IMAGE)->GetString();
    if (changed(VS_BACKGROUND_STYLE))
        m_display.m_eBackgroundMode = setting(VS_BACKGROUND_STYLE)->GetInt();
    if (changed(VS_FOG_START))
        m_display.m_fDepthFadeStart = setting(VS_FOG_START)->GetFloat();
    if (changed(VS_FOG_EXPONENT))
        m_display.m_fDepthFadeAmount = setting(VS_FOG_EXPONENT)->GetFloat();
    // The three values travel in one call, so changing just one sends the current state of the
    // other two as well.
    if (changed(VS_PANORAMA_BRIGHTNESS) || changed(VS_PANORAMA_CONTRAST) || changed(VS_PANORAMA_ROTATION))
    {
        m_display.SetPanoramaAdjustments(setting(VS_PANORAMA_BRIGHTNESS)->GetFloat(),
                                         setting(VS_PANORAMA_CONTRAST)->GetFloat(),
                                         setting(VS_PANORAMA_ROTATION)->GetFloat());
    }
    // The camera's four numbers lie in consecutive settings from VS_CAPTURE_CAMERA on, so those
    // indices must stay together and in order: left x, left y, middle x, middle y, as
    // DragCaptureCamera passes them.
    bool bCaptureChanged = changed(VS_CAPTURE_STYLE);
    for (int i = 0; i < 4; ++i)
        bCaptureChanged = bCaptureChanged || changed(VS_CAPTURE_CAMERA + i);
    // Style 1 is the interactive capture, the same value AnimationStep tests before it turns the
    // light.
    if (bCaptureChanged)
        m_display.SetCaptureCamera(setting(VS_CAPTURE_STYLE)->GetInt() == 1, setting(VS_CAPTURE_CAMERA)->GetFloat(),
                                         setting(VS_CAPTURE_CAMERA + 1)->GetFloat(),
                                         setting(VS_CAPTURE_CAMERA + 2)->GetFloat(),
                                         setting(VS_CAPTURE_CAMERA + 3)->GetFloat());
}

void CTreeWindow::UpdateClipPlanes()
{
    m_display.UpdateClipPlanes();
}

void CTreeWindow::ScaleProjections(float fFactor)
{
    m_display.SetProjectionScale(fFactor);
}

void CTreeWindow::EndGizmoDrag()
{
    m_display.GetTransformManipulator().ResetDrag();
}

float CTreeWindow::GetAutomaticFarDistance() const
{
    // Twelve scene diagonals once a scene box is known.
    const SBox& box = m_display.GetSceneBox();
    // Before there is a scene box a fixed distance is used, since an invalid box has no meaningful
    // diagonal.
    if (!box.IsValid())
        return 100.0f;
    // A box of 3 by 4 by 12 has a diagonal of 13, which gives a far distance of 156.
    const SVector3 vecDiagonal = box.m_vecMax - box.m_vecMin;
    return 12.0f * std::sqrt(vecDiagonal.Dot(vecDiagonal));
}

void CTreeWindow::ZoomViews(bool bAll, bool bAllViews)
{
    if (bAll)
        m_display.ZoomAll(bAllViews);
    else
        m_display.ZoomSelected(bAllViews);
}

void CTreeWindow::SetActiveProjection(int nProjection)
{
    // The camera projection offered to the user is the window's own fly-around camera, placed on
    // its path now so that the first frame through it shows the tree.
    if (nProjection == CProjection::kCamera)
    {
        SBox box;
        GetModel().GetBoundingBox(box);
        ZelSysApp* pApp = ZelSysApp::Get();
        // The camera takes the absolute application time, not a step. AnimationStep advances the
        // same camera from the same clock, so the flight goes on from here without a jump.
        m_demoCamera.Advance(pApp != nullptr ? float(pApp->GetTime()) : 0.0f, box);
    }
    // Only the camera projection gets a camera; the others pass null.
    m_display.SetProjection(nProjection, nProjection == CProjection::kCamera ? &m_demoCamera : nullptr, QString());
    RequestRedraw();
}

void CTreeWindow::SetActiveCameraProjection(int nCamera)
{
    const std::vector<ZelDisplayObject*>& apCameras = GetModel().GetSceneCameras();
    // An index outside the list leaves the view as it is. With two cameras, 0 and 1 are accepted
    // and 2 is ignored.
    if (nCamera < 0 || std::size_t(nCamera) >= apCameras.size())
        return;
    m_display.SetSceneCameraProjection(dynamic_cast<CSceneCamera*>(apCameras[std::size_t(nCamera)]));
    RequestRedraw();
}

void CTreeWindow::SaveViewSettings(ZelMasterXMLInterface& xml)
{
    m_display.SaveSettings(xml);
}

void CTreeWindow::LoadViewSettings(ZelMasterXMLInterface& xml)
{
    // Files written without a window (the command line, the data tool) keep no views.
    if (xml.CountChildren("Projection_Types") == 0)
        return;
    m_display.LoadSettings(xml);
    // Otherwise Draw would zoom all views onto the computed tree and overwrite the cameras just
    // loaded.
    m_bFrameTree = false;
}

void CTreeWindow::CollectSelectedDisplayObjects(std::vector<ZelBase*>& apObjects)
{
    CTreeModel& model = GetModel();
    // The display's selection goes into a list of its own first, because apObjects may already
    // hold objects from the caller, and those must be kept.
    std::vector<ZelDisplayObject*> apSelected;
    m_display.CollectSelectedObjects(apSelected);
    for (ZelDisplayObject* pObject : apSelected)
    {
        // The model and its own helpers are collected from the model.
        if (pObject == &model || pObject == model.GetLight() || pObject == model.GetFan() || pObject == model.GetAxis())
            continue;
        // Only objects not yet in the list are appended, so one that was collected elsewhere too
        // appears once.
        if (std::find(apObjects.begin(), apObjects.end(), pObject) == apObjects.end())
            apObjects.push_back(pObject);
    }
}

void CTreeWindow::DeselectDisplayObjects()
{
    m_display.DeselectAll();
}

bool CTreeWindow::DeleteManipulatorSelection()
{
    return m_display.DeleteSelectedVertices();
}

void CTreeWindow::DropSceneCamera(ZelDisplayObject* pCamera)
{
    m_display.DropSceneCamera(pCamera);
}

void CTreeWindow::ArmClickPlacement(ZelDisplayObject* pObject, int nMode)
{
    m_display.StartClickPlacement(pObject, nMode);
}

void CTreeWindow::DragCaptureCamera(float fLeftX, float fLeftY, float fMiddleX, float fMiddleY)
{
    // The drag goes directly to the display system and leaves the capture settings untouched; a
    // later change to one of them sends the stored values instead.
    m_display.SetCaptureCamera(true, fLeftX, fLeftY, fMiddleX, fMiddleY);
}

// ---- What the viewport widget hands on ----

void CTreeWindow::InitializeGL()
{
    CTreeModel& model = GetModel();
    for (ZelDisplayObject* pObject : {static_cast<ZelDisplayObject*>(model.GetLight()),
                                      static_cast<ZelDisplayObject*>(model.GetFan()), model.GetAxis()})
    {
        if (pObject != nullptr)
            pObject->CreateDisplayResources();
    }
    m_pRenderer = std::make_unique<CModelRenderer>(model);
    // An occlusion renderer already attached is kept. BeginOcclusion makes the same check, so one
    // lost later is attached again before it is needed.
    if (model.GetAmbientOcclusion() == nullptr)
        CRayOcclusionDepthRenderer::AttachTo(model);
    model.CreateDisplayResources();
    m_display.InitializeGL();
    // Only a request: Draw starts the occlusion after a frame that finds no compute running,
    // needed or pending.
    m_bOcclusionRequested = true;
}

void CTreeWindow::LoadResources()
{
    GetModel().LoadShaders();
    m_display.LoadResources();
    CreateGLResources();
}

void CTreeWindow::ReleaseGL()
{
    m_shadowBuffer.Release();
    m_viewPartsTarget.Release();
    m_viewPartsAside.Release();
    // The renderer is null until InitializeGL has run. Only its images and kept pass are released
    // here; the object itself stays.
    if (m_pRenderer != nullptr)
    {
        m_pRenderer->ReleaseOutlineImages();
        m_pRenderer->ReleaseKeptPass();
    }
    m_display.ReleaseDisplayList();
}

void CTreeWindow::SetWindowSize(int nWidth, int nHeight)
{
    CTreeDocument::SetWindowSize(nWidth, nHeight);
    // Negative sizes are cut to 0 before the unsigned cast, which would turn -5 into 4294967291.
    // DragMoveEvent subtracts from m_uHeight to flip the pointer's y.
    m_uWidth = std::uint32_t(std::max(nWidth, 0));
    m_uHeight = std::uint32_t(std::max(nHeight, 0));
    // A window of height 0 keeps the last aspect ratio, which avoids dividing by zero; 1920 by
    // 1080 gives about 1.778. The node manipulator is not told of such a size either.
    m_dAspectRatio = nHeight != 0 ? double(nWidth) / double(nHeight) : m_dAspectRatio;
    m_display.SetWindowSize(nWidth, nHeight);
    if (nHeight != 0)
        m_pManipulator->SetViewSize(nWidth, nHeight);
}

void CTreeWindow::RotateSceneObject(ZelTransform& object, const SVector3& vecForward, float fDeltaX, float fDeltaY)
{
    // Turns an object by the larger of the two mouse moves: sideways about the world's z axis,
    // otherwise a tilt about the object's own horizontal side axis. Equal moves count as a tilt.
    static const SVector3 s_vecUp(0.0f, 0.0f, 1.0f);
    SMatrix4x4 matObject;
    matObject.SetIdentity();
    object.GetMatrix(matObject);
    // The place is saved before turning and put back after the product, which can carry the object
    // around the origin.
    const SVector3 vecPlace = matObject.GetTranslation();
    SMatrix4x4 matTurn;
    matTurn.SetIdentity();
    if (std::fabs(fDeltaX) > std::fabs(fDeltaY))
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        // Shift doubles the turn, while a tilt below takes a quarter of the move. A move of (10,
        // 4) turns by 10, or 20 with Shift; a move of (4, -10) tilts by -2.5.
        matTurn.RotateAxis(s_vecUp, pApp != nullptr && pApp->IsShiftDown() ? 2.0f * fDeltaX : fDeltaX);
    }
    else
    {
        // The side axis is the object's forward direction in the world crossed with up. An
        // unrotated fan, facing (1, 0, 0), gets (0, -1, 0).
        SVector3 vecSide = matObject.TransformDirection(vecForward).Cross(s_vecUp);
        const float fLength = std::sqrt(vecSide.Dot(vecSide));
        // An object facing straight up or down has no side axis: the cross product is zero and
        // cannot be normalised. An unrotated light, facing (0, 0, -1), is such a case and can only
        // be turned sideways.
        if (fLength <= 0.0f)
            return;
        vecSide = vecSide * (1.0f / fLength);
        matTurn.RotateAxis(vecSide, 0.25f * fDeltaY);
    }
    // Turned in place: the object keeps where it stands.
    SMatrix4x4 matTurned;
    matTurn.Multiply(matTurned, matObject);
    matTurned.SetTranslation(vecPlace);
    object.SetMatrix(matTurned);
}

void CTreeWindow::RotateLight(float fDeltaX, float fDeltaY)
{
    // The vector is the light's forward direction in its own space; RotateWind passes +x for the
    // fan. Without a light nothing happens.
    if (ZelLight* pLight = GetModel().GetLight())
        RotateSceneObject(*pLight, SVector3(0.0f, 0.0f, -1.0f), fDeltaX, fDeltaY);
}

void CTreeWindow::RotateWind(float fDeltaX, float fDeltaY)
{
    if (CFan* pFan = GetModel().GetFan())
        RotateSceneObject(*pFan, SVector3(1.0f, 0.0f, 0.0f), fDeltaX, fDeltaY);
}

bool CTreeWindow::IsOverMessagesBanner(const ZelMouseState& mouse) const
{
    const COverlayPainter::SRect& rect = m_rectBanner;
    const float fX = float(mouse.GetX());
    const float fY = float(mouse.GetY());
    // All comparisons are strict, so a rectangle with equal sides contains no point and cannot be
    // hit.
    return rect[0] < fX && fX < rect[2] && rect[1] < fY && fY < rect[3];
}

// Returns true when the press is used up, which includes a press on an empty part of the chart:
// the views underneath must not react to it. False passes the press on.
bool CTreeWindow::PickChartObject(const ZelMouseState& mouse)
{
    if (!m_bLightmapMode || mouse.GetButton() != ZelMouseState::kLeft)
        return false;
    const COverlayPainter::SRect chart = GetLightmapChartRect();
    const float fX = float(mouse.GetX());
    const float fY = float(mouse.GetY());
    if (fX < chart[0] || fX > chart[2] || fY < chart[1] || fY > chart[3])
        return false;
    CTreeModel& model = GetModel();
    const std::vector<std::array<float, 2>>& aCorners = model.GetLightmapCornerUVs();
    const std::vector<const void*>& apSources = model.GetLightmapTriangleSources();
    const float fScale = chart[2] - chart[0];
    const void* pHit = nullptr;
    // Three corners make a triangle, and corner i belongs to entry i / 3 of the sources. The bound
    // i + 2 leaves out an incomplete last triangle and holds for an empty list. The first triangle
    // with a source ends the search.
    for (std::size_t i = 0; i + 2 < aCorners.size() && pHit == nullptr; i += 3)
    {
        float afX[3], afY[3];
        for (std::size_t j = 0; j < 3; ++j)
        {
            // Both axes are scaled by the chart's width, so the layout is taken as square. With a
            // chart from 100 to 300, a coordinate of 0.25 lands at 150.
            afX[j] = chart[0] + fScale * aCorners[i + j][0];
            afY[j] = chart[1] + fScale * aCorners[i + j][1];
        }
        // Inside when the point lies on one side of all three edges, whatever the winding.
        float afSide[3];
        // The cross product's sign tells on which side of an edge the point lies. For corners (0,
        // 0), (4, 0), (0, 4) the point (1, 1) gives 4, 8, 4 and is inside; (5, 5) gives 20, -24,
        // 20 and is outside.
        for (int j = 0; j < 3; ++j)
        {
            const int k = (j + 1) % 3;
            afSide[j] = (afX[k] - afX[j]) * (fY - afY[j]) - (afY[k] - afY[j]) * (fX - afX[j]);
        }
        const bool bInside = (afSide[0] >= 0.0f && afSide[1] >= 0.0f && afSide[2] >= 0.0f) ||
                             (afSide[0] <= 0.0f && afSide[1] <= 0.0f && afSide[2] <= 0.0f);
        if (bInside && i / 3 < apSources.size())
            pHit = apSources[i / 3];
    }
    // Set for a miss as well: MouseMove and MouseUp then keep the rest of this click from the
    // views.
    m_bChartClick = true;
    if (pHit == nullptr)
        return true;

    // The layout keeps only the identity of a triangle's node or force: find the object it names.
    ZelDisplayObject* pObject = nullptr;
    for (CForceObject* pForce : model.GetForces())
    {
        // Compared as the ZelDisplayObject part, while nodes are compared as CNode. With several
        // base classes these addresses can differ, so the cast must match the type the layout
        // stored.
        if (static_cast<const void*>(static_cast<ZelDisplayObject*>(pForce)) == pHit)
            pObject = pForce;
    }
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            // With no manipulator mode active a click on a node's triangle selects its whole
            // generator; in the other modes it selects the node.
            if (pNode != nullptr && static_cast<const void*>(pNode) == pHit)
                pObject = m_pManipulator->GetMode() == CNodeManipulator::knModeNone
                              ? static_cast<ZelDisplayObject*>(pGenerator)
                              : static_cast<ZelDisplayObject*>(pNode);
        }
    }
    // The source may name an object in neither list; the click is used up all the same.
    if (pObject == nullptr)
        return true;
    ZelSysApp* pApp = ZelSysApp::Get();
    // Ctrl adds to the selection. Without it the old selection is cleared first, before the new
    // object is marked.
    if (pApp == nullptr || !pApp->IsCtrlDown())
        DeselectEverything();
    pObject->SetSelected(true);
    if (pApp != nullptr)
        pApp->SelectionChanged(false);
    RequestRedraw();
    return true;
}

void CTreeWindow::MouseDown(ZelMouseState& mouse)
{
    m_bChartClick = false;
    // The controls drawn over the views come first.
    if (LodMouseDown(mouse) || WindMouseDown(mouse) || PickChartObject(mouse) || IsOverMessagesBanner(mouse))
        return;
    // The active view's caption opens its viewport menu, once the event is done.
    if (mouse.GetButton() == ZelMouseState::kLeft && m_display.IsMouseOverViewLabel(&mouse))
    {
        // The press is not passed to the views, so the moves and the release belonging to it must
        // be ignored too. The zero timer shows the menu after this event has returned, and is
        // dropped if the window is destroyed first.
        m_bSkipUntilRelease = true;
        if (GetHostWidget() != nullptr)
            QTimer::singleShot(0, this, [this] { ShowContextMenu(true); });
        return;
    }
    // No overlay took this press, so a drag still marked there is ended before the views get it.
    m_lodSlider.m_bDragging = false;
    m_windOverlay.m_abDragging.fill(false);
    // Remembered for MouseUp, which tells a click from a drag by it; -1 means that no right press
    // is open.
    m_nRightPressX = mouse.GetButton() == ZelMouseState::kRight ? mouse.GetX() : -1;
    m_nRightPressY = mouse.GetY();
    m_display.MouseDown(mouse);
    // The press may have changed the layout, and the setting has to follow.
    m_apSettings[VS_LAYOUT]->SetInt(m_display.GetLayout());
    // A right press may open the context menu: what it adds goes where the pointer was.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (mouse.GetButton() == ZelMouseState::kRight && (pApp == nullptr || !pApp->IsAltNavigation()) &&
        !m_pManipulator->CanManipulate() && m_display.GetClickPlaceObject() == nullptr)
    {
        // The ray is kept only where a menu can follow: not while navigating with Alt, with an
        // active manipulator or with an object waiting to be placed. The first three numbers and
        // the last three form its two vectors, as in DropEvent.
        float afRay[6] = {};
        m_display.ComputeClickPosition(afRay);
        SetPickRay(SVector3(afRay[0], afRay[1], afRay[2]), SVector3(afRay[3], afRay[4], afRay[5]));
    }
}

void CTreeWindow::MouseDoubleClick(ZelMouseState& mouse)
{
    if (IsOverWindArea(mouse) && GetModel().IsWindEnabled())
    {
        // A double click anywhere in the wind area is used up, but only one on the gust variance
        // control asks for a gust.
        if (m_windOverlay.m_abHovered[WH_GUST_VARIANCE])
        {
            GetModel().RequestGust();
            RequestRedraw();
        }
        return;
    }
    if (m_bBannerHovered)
        return;
    m_windOverlay.m_abDragging.fill(false);
    m_display.MouseDoubleClick(mouse);
    m_apSettings[VS_LAYOUT]->SetInt(m_display.GetLayout());
}

void CTreeWindow::MouseUp(ZelMouseState& mouse)
{
    // The pointer must have hovered over the banner and still be there on release, so a press
    // dragged off it does not open the messages.
    if (m_bBannerHovered && IsOverMessagesBanner(mouse))
    {
        if (CErrorDialog* pMessages = GetMessagesDialog())
        {
            pMessages->FillMessageList();
            pMessages->show();
            pMessages->raise();
        }
    }
    // Ends the press that opened the caption's menu; the views did not see it begin and must not
    // see it end.
    if (m_bSkipUntilRelease)
    {
        m_bSkipUntilRelease = false;
        return;
    }
    // The release goes to whoever took the press: first the chart, then the level of detail
    // slider, then the wind controls, and to the views only if none of them claims it.
    if (m_bChartClick)
        m_bChartClick = false;
    else if (!LodMouseUp() && !WindMouseUp())
        m_display.MouseUp(mouse);
    // A right click that did not drag the view opens the context menu, once the event is done.
    ZelSysApp* pApp = ZelSysApp::Get();
    // Up to three pixels on each axis still count as a click: pressed at (100, 200), a release at
    // (103, 198) opens the menu, one at (104, 200) does not.
    if (mouse.GetButton() == ZelMouseState::kRight && m_nRightPressX >= 0 &&
        std::abs(mouse.GetX() - m_nRightPressX) <= 3 && std::abs(mouse.GetY() - m_nRightPressY) <= 3 &&
        (pApp == nullptr || !pApp->IsAltNavigation()) && GetHostWidget() != nullptr)
        QTimer::singleShot(0, this, [this] { ShowContextMenu(false); });
    // Cleared on any release that gets this far, so one right press opens at most one menu.
    m_nRightPressX = -1;
    // The view has stopped: the full tree comes back once the event is done.
    if (GetModel().IsViewNavigating() && pApp != nullptr)
        pApp->RequestRecoverFromDegradation();
    RequestRedraw();
}

void CTreeWindow::RecoverFromDegradation()
{
    // Takes back the flag that MouseMove sets during a camera drag and after which MouseUp asks
    // for this recovery.
    GetModel().SetViewNavigating(false);
    RequestRedraw();
}

void CTreeWindow::MouseWheel(ZelMouseState& mouse, int nDelta)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsKeyDown('N'))
    {
        // N and the wheel size the drawn normals, which then show.
        ZelProperty* pScale = m_apSettings[VS_NORMALS_SCALE];
        // A delta of 120 adds 0.12. The scale stays at 0.01 or above: from 0.05, a delta of -120
        // would give -0.07 and is held at 0.01.
        pScale->SetReal(std::max(0.01, pScale->GetReal() + 0.001 * double(nDelta)));
        CTreeModel& model = GetModel();
        // The flag is added to the current ones, so the other draw flags stay set.
        model.SetDrawFlags(model.GetDrawFlags() | 0x100u);
        RequestRedraw();
        return;
    }
    m_display.MouseWheel(mouse, nDelta);
}

bool CTreeWindow::MouseMove(ZelMouseState& mouse, int nDeltaX, int nDeltaY, bool& bReanchor)
{
    if (m_bSkipUntilRelease || m_bChartClick)
        return false;
    // The old hover state is kept so that entering and leaving the banner each report a change,
    // while moving about on it reports none.
    const bool bBannerWas = m_bBannerHovered;
    m_bBannerHovered = false;
    const bool bHeld = mouse.IsButtonDown(ZelMouseState::kLeft) || mouse.IsButtonDown(ZelMouseState::kMiddle);
    if (LodMouseMove(mouse, bHeld) || WindMouseMove(mouse, bHeld))
        return true;
    // Only with neither the left nor the middle button held, so that a drag crossing the banner
    // goes on undisturbed.
    if (!bHeld && IsOverMessagesBanner(mouse))
    {
        m_bBannerHovered = true;
        return !bBannerWas;
    }
    // V and G with the left button turn the light or the wind; G with the middle button sets the
    // wind's strength.
    ZelSysApp* pKeys = ZelSysApp::Get();
    const bool bLeft = mouse.IsButtonDown(ZelMouseState::kLeft);
    const bool bMiddle = mouse.IsButtonDown(ZelMouseState::kMiddle);
    if (pKeys != nullptr && (bLeft || bMiddle) && (pKeys->IsKeyDown('V') || pKeys->IsKeyDown('G')))
    {
        CTreeModel& model = GetModel();
        // With both keys down V wins, provided there is a light.
        if (bLeft && pKeys->IsKeyDown('V') && model.GetLight() != nullptr)
            RotateLight(float(nDeltaX), float(nDeltaY));
        else if (bLeft && model.GetFan() != nullptr)
            RotateWind(float(nDeltaX), float(nDeltaY));
        else if (bMiddle && pKeys->IsKeyDown('G') && model.GetFan() != nullptr)
        {
            if (ZelProperty* pStrength = model.GetFan()->FindProperty(u"Settings:Strength"))
            {
                // Each pixel is worth 0.0025, so the full range takes 400. From 0.5, a move of 100
                // gives 0.75 and one of 300 stops at 1.
                pStrength->SetReal(std::clamp(pStrength->GetReal() + 0.0025 * double(nDeltaY), 0.0, 1.0));
                model.GetFan()->Refresh();
            }
        }
        bReanchor = true;
        RequestRedraw();
        return true;
    }
    // Read before and after the display handles the move, since that call can change it; the
    // difference starts the fade below.
    const bool bEngagedWas = m_pManipulator->IsEngaged();
    bool bRedraw = m_display.MouseMove(mouse, nDeltaX, nDeltaY, bReanchor);
    const bool bEngaged = m_pManipulator->IsEngaged();
    // A drag that moves the camera, not a handle or an object, lets the model degrade.
    if (bHeld && m_display.IsNavigating() && !m_display.IsInteracting() && !bEngaged &&
        !m_display.GetTransformManipulator().IsDragging())
        GetModel().SetViewNavigating(true);
    if (bEngaged != bEngagedWas)
    {
        // The tree fades out while a handle is under the pointer and back when it leaves.
        ZelSysApp* pApp = ZelSysApp::Get();
        const float fNow = pApp != nullptr ? float(pApp->GetTime()) : 0.0f;
        // The entries are the target, the start, the current value and the end time. Starting from
        // the current value avoids a jump when the fade reverses midway. Engaged at time 10 while
        // fully shown, the array is 0, 1, 1, 10.25, and AnimationStep computes 0.5 at 10.125;
        // leaving then starts from 0.5 towards 1.
        m_afFade = {bEngaged ? 0.0f : 1.0f, m_afFade[2], m_afFade[2], fNow + 0.25f};
        bRedraw = true;
    }
    // Leaving the banner counts as a change even when the views report none, so its highlight can
    // go.
    return bRedraw || bBannerWas;
}

void CTreeWindow::OnViewportShown()
{
    const float afDivider[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    m_display.SetSplitterColor(afDivider);
}
