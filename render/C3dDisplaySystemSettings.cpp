/*
 * Saves and loads the display settings as XML and applies changes of projection, layout, grid,
 * snapping, icons, clip planes and background. Projections, grids and view records are parallel
 * arrays, so one view number from 0 to 3 picks the matching entry in each, and m_nActiveView names
 * the one that projection changes act on. The icon, grid and background-colour setters copy their
 * values at once into the objects that use them, while the panorama values wait in members until
 * SetBackgroundConstants runs for a view.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/Zel3dCamera.h"
#include "framework/ZelGrid.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "render/SShaderConstants.h"
#include "render/views/CProjection.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace
{

// Indexed by view number, like the tables below: view 2 is the upper right in each. The strings
// are names in saved documents, so a changed one would no longer be found there.
const char* const s_apViewTypeKeys[C3dDisplaySystem::knViews] = {"PT_UPPER_LEFT", "PT_LOWER_LEFT", "PT_UPPER_RIGHT",
                                                             "PT_LOWER_RIGHT"};
const char* const s_apGridKeys[C3dDisplaySystem::knViews] = {"Grid_Upper_Left", "Grid_Lower_Left", "Grid_Upper_Right",
                                                             "Grid_Lower_Right"};
const char* const s_apProjectionKeys[C3dDisplaySystem::knViews] = {
    "Projection_Upper_Left", "Projection_Lower_Left", "Projection_Upper_Right", "Projection_Lower_Right"};
const int s_anDefaultTypes[C3dDisplaySystem::knViews] = {1, 2, 0, 3};

// The sRGB decoding curve: linear near black and a power above it, so 0.5 gives about 0.214.
// Nothing is clamped.
float SrgbToLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

} // namespace

// ---- Document settings ----

bool C3dDisplaySystem::SaveSettings(ZelMasterXMLInterface& xml)
{
    xml.SetChildFloat("Near_Clip", m_fNearClip);
    xml.SetChildFloat("Far_Clip", m_fFarClip);
    xml.BeginChild("Projection_Types");
    for (int i = 0; i < knViews; ++i)
        xml.SetChildInt(s_apViewTypeKeys[i], m_apProjections[std::size_t(i)]->GetType());
    xml.ExitChild();
    for (int i = 0; i < knViews; ++i)
    {
        xml.BeginChild(s_apGridKeys[i]);
        m_apGrids[std::size_t(i)]->WriteXml(xml);
        xml.ExitChild();
    }
    for (int i = 0; i < knViews; ++i)
    {
        xml.BeginChild(s_apProjectionKeys[i]);
        m_apProjections[std::size_t(i)]->WriteXml(xml);
        xml.ExitChild();
    }
    return xml.SetChildInt("Current_Projection", m_nActiveView);
}

int C3dDisplaySystem::LoadSettings(ZelMasterXMLInterface& xml)
{
    m_fNearClip = xml.GetChildFloat("Near_Clip", 0.1f);
    m_fFarClip = xml.GetChildFloat("Far_Clip", 100.0f);
    // While an undo is being applied the projection kinds are left alone, and the existing
    // projections just read their values further down.
    if (!IsUndoApplying())
    {
        if (xml.EnterChild("Projection_Types"))
        {
            for (int i = 0; i < knViews; ++i)
            {
                int nType = xml.GetChildInt(s_apViewTypeKeys[i], s_anDefaultTypes[i]);
                // A damaged document may name a kind no build knows: the view gets its default.
                if (nType < 0 || nType > 5)
                {
                    ReportWindowError(QStringLiteral("Unknown projection type %1 for view %2; the default is used.\n")
                                          .arg(nType)
                                          .arg(i));
                    nType = s_anDefaultTypes[i];
                }
                // The kinds must be in place before the projection nodes are read below, because
                // each ReadXml acts on whatever projection stands in the array by then.
                SetViewProjection(i, nType);
            }
            xml.ExitChild();
        }
        else
        {
            ReportWindowError(QStringLiteral("Failed to locate node 'Projection_Types'\n"));
        }
    }
    for (int i = 0; i < knViews; ++i)
    {
        if (xml.EnterChild(s_apGridKeys[i]))
        {
            m_apGrids[std::size_t(i)]->ReadXml(xml);
            xml.ExitChild();
        }
        else
        {
            ReportWindowError(QStringLiteral("Failed to locate node '%1'\n").arg(QString::fromLatin1(s_apGridKeys[i])));
        }
    }
    for (int i = 0; i < knViews; ++i)
    {
        if (xml.EnterChild(s_apProjectionKeys[i]))
        {
            // A projection that fails to read its node is replaced by a perspective one, and
            // loading goes on with the next view.
            if (!m_apProjections[std::size_t(i)]->ReadXml(xml))
                SetViewProjection(i, CProjection::kPerspective);
            xml.ExitChild();
        }
        else
        {
            ReportWindowError(
                QStringLiteral("Failed to locate node '%1'\n").arg(QString::fromLatin1(s_apProjectionKeys[i])));
        }
    }
    int nCurrent = xml.GetChildInt("Current_Projection", PT_UPPER_RIGHT);
    // Never index past the four views.
    if (nCurrent < 0 || nCurrent >= knViews)
    {
        ReportWindowError(QStringLiteral("Current_Projection %1 is not a view; view 2 is used.\n").arg(nCurrent));
        nCurrent = PT_UPPER_RIGHT;
    }
    m_nActiveView = nCurrent;
    m_nSingleView = nCurrent;
    return nCurrent;
}

// ---- Projections ----

void C3dDisplaySystem::SetProjection(int nType, ZelDisplayObject* pCamera, const QString& strCameraName)
{
    CProjection* pActive = GetActiveProjection();
    // Choosing the kind already shown does nothing, except for a camera, where the same kind may
    // mean another camera, and for 6, which has a message to print.
    if (pActive->GetType() == nType && nType != CProjection::kCamera && nType != 6)
        return;
    // Read before the switch, because pActive may no longer be the view's projection after it.
    // Both values are handed to the new one at the end.
    const SBox boxScene = pActive->GetSceneBox();
    const bool bBackground = pActive->GetShowBackground();
    switch (nType)
    {
    case CProjection::kPerspective:
        ReplaceProjection(m_nActiveView, CreateProjection(m_nActiveView, nType, nullptr));
        FrameAfterProjectionChange();
        break;
    case CProjection::kXYPlane:
    case CProjection::kXZPlane:
    case CProjection::kYZPlane:
        ReplaceProjection(m_nActiveView, CreateProjection(m_nActiveView, nType, nullptr));
        break;
    case CProjection::kCamera:
        // A camera named by the caller wins. Without one, a view already on a camera keeps it as
        // long as the scene has any, and another view takes the first. In a scene without cameras
        // the view ends up in perspective.
        if (pCamera != nullptr)
        {
            ReplaceProjection(m_nActiveView, CreateProjection(m_nActiveView, nType, pCamera));
            break;
        }
        CollectSceneCameras();
        if (!m_vecSceneCameras.empty())
        {
            if (pActive->GetType() != CProjection::kCamera)
                ReplaceProjection(m_nActiveView, CreateProjection(m_nActiveView, nType, m_vecSceneCameras.front()));
        }
        else
        {
            if (pActive->GetType() != CProjection::kPerspective)
                ReplaceProjection(m_nActiveView, CreateProjection(m_nActiveView, CProjection::kPerspective, nullptr));
            ZoomAll(false);
        }
        break;
    case 6:
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<alert>Deprecated FBX camera detected (%s). Re-import %s as a scene camera.\n",
                                qPrintable(strCameraName), qPrintable(strCameraName));
        ReplaceProjection(m_nActiveView, CreateProjection(m_nActiveView, CProjection::kPerspective, nullptr));
        FrameAfterProjectionChange();
        break;
    default:
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR] Invalid projection type [%d]\n", nType);
        break;
    }
    // Fetched again because the switch may have replaced the projection. After an invalid type it
    // is still the old one and gets its own values back.
    CProjection* pNew = GetActiveProjection();
    pNew->SetShowBackground(bBackground);
    pNew->SetSceneBox(boxScene);
}

// Detaches the views from a scene camera. The view record and the projection can each refer to it,
// so both are compared. A null argument matches nothing, otherwise views without a camera would be
// rebuilt too.
void C3dDisplaySystem::DropSceneCamera(ZelDisplayObject* pCamera)
{
    for (int i = 0; i < knViews; ++i)
    {
        const SCameraView& view = *GetView(i);
        CProjection* pProjection = GetProjection(i);
        if (pCamera == nullptr || (view.m_pSceneCamera != pCamera && static_cast<ZelDisplayObject*>(pProjection->GetCamera()) != pCamera))
            continue;
        const bool bOrthographic = view.m_bOrthographic;
        // The old projection is destroyed before the new one is made; a plain assignment would
        // build the new one while the old was still alive.
        m_apProjections[std::size_t(i)].reset();
        m_apProjections[std::size_t(i)] =
            CreateProjection(i, bOrthographic ? CProjection::kXYPlane : CProjection::kPerspective, nullptr);
    }
}

// Flips the active projection's background flag; the rendering switches of the grids are set by
// SetGridEnabled.
void C3dDisplaySystem::ToggleActiveGrid()
{
    CProjection* pProjection = GetActiveProjection();
    pProjection->SetShowBackground(!pProjection->GetShowBackground());
}

// Records the layout being left in m_ePreviousLayout. Going to the single layout stores the active
// view: with view 1 active, m_nSingleView becomes 1. Going to another layout makes the upper right
// view active.
void C3dDisplaySystem::SetLayout(int nLayout)
{
    const int nOld = m_eLayout;
    m_ePreviousLayout = nOld;
    m_eLayout = nLayout;
    // Asking for the present layout again would make it its own predecessor, so a fixed
    // counterpart is recorded instead: LO_SINGLE for the others, LO_FOUR for the single one.
    if (nLayout == nOld)
    {
        if (nLayout != LO_SINGLE)
        {
            m_ePreviousLayout = LO_SINGLE;
            m_nActiveView = PT_UPPER_RIGHT;
        }
        else
        {
            m_nSingleView = m_nActiveView;
            m_ePreviousLayout = LO_FOUR;
        }
    }
    else if (nLayout == LO_SINGLE)
    {
        m_nSingleView = m_nActiveView;
    }
    else
    {
        m_nActiveView = PT_UPPER_RIGHT;
    }
    m_bViewChanged = true;
}

// ---- Grids and snapping ----

template <typename TSetter> void C3dDisplaySystem::ForEachGrid(TSetter setter)
{
    for (int i = 0; i < knViews; ++i)
    {
        if (m_bGridAllViews || i == m_nActiveView)
            setter(*m_apGrids[std::size_t(i)]);
    }
}

void C3dDisplaySystem::SetGridEnabled(bool bEnabled)
{
    ForEachGrid([bEnabled](ZelGrid& grid) { grid.SetEnableRendering(bEnabled); });
}

void C3dDisplaySystem::SetGridStyle(int nStyle)
{
    ForEachGrid([nStyle](ZelGrid& grid) { grid.SetGridStyle(nStyle); });
}

void C3dDisplaySystem::SetGridSpacing(int nSpacing)
{
    ForEachGrid([nSpacing](ZelGrid& grid) { grid.SetSpacing(nSpacing); });
}

// A grid takes switch and units in one call, so the half that stays is read from the active grid
// first. With m_bGridAllViews set, that half spreads as well: if the active grid has 2.0 units and
// another 5.0, both end at 2.0. The setters below work alike.
void C3dDisplaySystem::SetTranslationSnapEnabled(bool bOn)
{
    bool bOld = false;
    float fUnits = 1.0f;
    GetActiveGrid()->GetTranslationSnap(bOld, fUnits);
    ForEachGrid([=](ZelGrid& grid) { grid.SetTranslationSnap(bOn, fUnits); });
}

void C3dDisplaySystem::SetTranslationSnapUnits(float fUnits)
{
    bool bOn = false;
    float fOld = 1.0f;
    GetActiveGrid()->GetTranslationSnap(bOn, fOld);
    ForEachGrid([=](ZelGrid& grid) { grid.SetTranslationSnap(bOn, fUnits); });
}

void C3dDisplaySystem::SetRotationSnapEnabled(bool bOn)
{
    bool bOld = false;
    float fUnits = 5.0f;
    GetActiveGrid()->GetRotationSnap(bOld, fUnits);
    ForEachGrid([=](ZelGrid& grid) { grid.SetRotationSnap(bOn, fUnits); });
}

void C3dDisplaySystem::SetRotationSnapUnits(float fUnits)
{
    bool bOn = false;
    float fOld = 5.0f;
    GetActiveGrid()->GetRotationSnap(bOn, fOld);
    ForEachGrid([=](ZelGrid& grid) { grid.SetRotationSnap(bOn, fUnits); });
}

void C3dDisplaySystem::SetScaleSnapEnabled(bool bOn)
{
    bool bOld = false;
    float fUnits = 0.1f;
    GetActiveGrid()->GetScaleSnap(bOld, fUnits);
    ForEachGrid([=](ZelGrid& grid) { grid.SetScaleSnap(bOn, fUnits); });
}

void C3dDisplaySystem::SetScaleSnapUnits(float fUnits)
{
    bool bOn = false;
    float fOld = 0.1f;
    GetActiveGrid()->GetScaleSnap(bOn, fOld);
    ForEachGrid([=](ZelGrid& grid) { grid.SetScaleSnap(bOn, fUnits); });
}

// Reaches all four grids whatever m_bGridAllViews says, unlike the setters above.
void C3dDisplaySystem::SetGridColor(const float afColor[4])
{
    for (auto& pGrid : m_apGrids)
        pGrid->SetGridColor(afColor);
}

// ---- View records ----

void C3dDisplaySystem::SetIconMode(int nMode)
{
    m_eIconMode = nMode;
    UpdateViewIconSettings();
}

void C3dDisplaySystem::SetIconScale(float fScale)
{
    m_fIconScale = fScale;
    UpdateViewIconSettings();
}

// The icon size is worked out from the far clip at the time of the call: a far clip of 100 and a
// scale of 2 give 2.
void C3dDisplaySystem::UpdateViewIconSettings()
{
    for (auto& pView : m_apViews)
    {
        pView->m_fIconScale = m_fIconScale;
        pView->m_fIconSize = m_fFarClip * 0.01f * m_fIconScale;
        pView->m_nIconMode = m_eIconMode;
    }
}

void C3dDisplaySystem::ApplyClipPlanes()
{
    for (auto& pView : m_apViews)
    {
        // Automatic planes scale the document's clip distances, so a near clip of 0.1 with a scale
        // of 0.5 gives 0.05. Manual planes ignore both the distances and the scales.
        if (m_bAutoClip)
        {
            pView->m_fNear = m_fNearClipScale * m_fNearClip;
            pView->m_fFar = m_fFarClipScale * m_fFarClip;
        }
        else
        {
            pView->m_fNear = m_fManualNearClip;
            pView->m_fFar = m_fManualFarClip;
        }
        pView->m_bAutomaticPlanes = m_bAutoClip;
    }
}

// ---- Background ----

void C3dDisplaySystem::SetBackgroundColor(const float afColor[4])
{
    std::copy(afColor, afColor + 4, m_afBackgroundColor);
    // The depth fade blends toward it.
    std::copy(afColor, afColor + 4, &g_ShaderConstants[SShaderConstants::knBackgroundColor]);
}

void C3dDisplaySystem::SetPanoramaAdjustments(float fBrightness, float fContrast, float fRotation)
{
    m_fBackgroundExposure = fContrast;
    m_fBackgroundParam = fBrightness;
    m_fBackgroundRotation = fRotation;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void C3dDisplaySystem::SetSplitterColor(const float afColor[4])
{
    std::copy(afColor, afColor + 4, m_afSplitterColor);
}

void C3dDisplaySystem::SetCaptureCamera(bool bOn, float fLeftX, float fLeftY, float fMiddleX, float fMiddleY)
{
    for (auto& pProjection : m_apProjections)
        pProjection->SetAutoMotion(bOn, fLeftX, fLeftY, fMiddleX, fMiddleY);
}

void C3dDisplaySystem::SetBackgroundConstants(const SCameraView& view)
{
    // An orthographic view counts as mode 1 even when an environment is chosen, so it gets the
    // solid texture and its caption colours follow the background colour.
    const int nMode = view.m_bOrthographic ? 1 : m_eBackgroundMode;
    if (nMode > 1 && m_nEnvironmentTexture != 0)
    {
        glBindTexture(GL_TEXTURE_2D, m_nEnvironmentTexture);
        // Repeating along S lets a rotated panorama wrap round, while clamping along T keeps its
        // top and bottom edges from blending. GL_CLAMP_TO_EDGE came with OpenGL 1.2, hence the
        // check.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLEW_VERSION_1_2 ? GL_CLAMP_TO_EDGE : GL_CLAMP);
    }
    else
    {
        glBindTexture(GL_TEXTURE_2D, m_nSolidBackgroundTexture);
    }
    float afColor[4] = {SrgbToLinear(m_afBackgroundColor[0]), SrgbToLinear(m_afBackgroundColor[1]),
                        SrgbToLinear(m_afBackgroundColor[2]), m_afBackgroundColor[3]};
    g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, afColor);
    const float e = m_fBackgroundExposure;
    // The second value is 1 at zero and climbs faster above it than it falls below: -0.5 gives
    // 0.5, but 0.5 gives 3. Degrees become turns, so 90 is passed as 0.25.
    g_ShaderConstants.Set4(SShaderConstants::knBackgroundValues, m_fBackgroundParam, (e < 0.0f ? e : 4.0f * e) + 1.0f,
                           m_fBackgroundRotation / 360.0f, view.m_bOrthographic ? 1.0f : 0.0f);
    // Captions stay readable on the background: light ones on a dark solid colour.
    const bool bDark = nMode == 1 && afColor[0] < 0.13f;
    static const float s_afLight[4] = {0.75f, 0.75f, 0.75f, 1.0f};
    static const float s_afLightActive[4] = {0.8f, 0.8f, 0.5f, 1.0f};
    static const float s_afDark[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    static const float s_afDarkActive[4] = {0.25f, 0.25f, 0.15f, 1.0f};
    // The test above is on linear red: a stored red of 0.3 becomes about 0.073 and counts as dark,
    // while 0.5 becomes about 0.214 and does not. The arrays are static, so the pointers stay
    // valid after the call.
    for (auto& pProjection : m_apProjections)
        pProjection->SetCaptionColors(bDark ? s_afLight : s_afDark, bDark ? s_afLightActive : s_afDarkActive);
}
