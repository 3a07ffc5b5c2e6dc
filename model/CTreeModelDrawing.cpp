/*
 * Connects the tree model to its renderer and keeps the model's own drawing state. Drawing,
 * picking and program selection are forwarded to m_pRenderer, and each call copes with having
 * none, so the model also works without a view. Draw and PickAt first bring pending render rows up
 * to date, so that both work on the same current data. The remaining code stores shadow, ambient
 * and light values, resets lighting styles and assembles the preprocessor lines for the shaders.
 */
#include "model/CTreeModel.h"

#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/IModelRenderer.h"
#include "nodes/CControlPoint.h"
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <cmath>
#include <string>

void CTreeModel::InvalidateRenderBuffers()
{
    // Only the model's own flags: the compute that follows refills the generators' render rows for
    // the level-of-detail count, and the renderer binds its programs afresh for every draw.
    m_bSelectionBuffersDirty = true;
    m_bDisplayRefresh = true;
    m_bHoverBuffersDirty = true;
}

// The stored hint mode counts only while the user is dragging a value control; at any other time,
// or without an application, the mode is 0.
std::int32_t CTreeModel::GetOverlayDrawMode() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsDraggingValueControl() ? m_nHintMode : 0;
}

void CTreeModel::UpdateDrawBounds()
{
    // Nothing reads draw bounds: the views frame and clip with the bounding boxes, and the
    // viewport's wind, which would take them, does not move the tree.
}

// Works in one direction: the preference can switch the selection outline off, but clearing it
// does not switch the outline back on. The result tells the caller whether the preference is set.
bool CTreeModel::NoteDisplayPropertyChange()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bHide = pApp != nullptr && pApp->GetPreferenceFlag();
    if (bHide)
        m_bSelectionOutline = false;
    return bHide;
}

void CTreeModel::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    RefreshPendingRenderRows();
    // Only an ordinary view pass is remembered. Overlay, offscreen, depth, pick and shadow passes
    // use views of their own, and storing one of them would replace the last view the user
    // actually saw.
    if (!bOverlayPass && !view.m_bOffscreen && !view.m_bDepthPass && !view.m_bPickMode && !m_bShadowPass)
    {
        m_lastDrawView = view;
        m_bHaveDrawView = true;
    }
    if (m_pRenderer != nullptr)
        m_pRenderer->Draw(view, bOverlayPass);
    // The control points of hand-drawn nodes are the model's listed objects, not the view's.
    for (CControlPoint* pPoint : m_aControlPoints)
        pPoint->Draw(0, false, view, bOverlayPass);
}

// True means that nothing failed, not that shaders were loaded: with no application, no permission
// to use OpenGL or no renderer there is nothing to do.
bool CTreeModel::LoadShaders()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->IsOpenGLAllowed() || m_pRenderer == nullptr)
        return true;
    return m_pRenderer->LoadShaders();
}

bool CTreeModel::PickAt(CGenerator*& pGenerator, CNode*& pNode, const SCameraView& view, int x, int y, bool bExact,
                        bool bFiltered)
{
    // Cleared first, so the outputs do not keep an earlier hit when there is no renderer.
    pGenerator = nullptr;
    pNode = nullptr;
    RefreshPendingRenderRows();
    return m_pRenderer != nullptr && m_pRenderer->PickAt(pGenerator, pNode, view, x, y, bExact, bFiltered);
}

void CTreeModel::BindMaterial(int nMaterialId, float afColor[4])
{
    // Opaque white is the default, so the caller has a usable colour even without a renderer. The
    // array must hold four floats.
    std::fill(afColor, afColor + 4, 1.0f);
    if (m_pRenderer != nullptr)
        m_pRenderer->BindMaterial(nMaterialId, afColor);
}

void CTreeModel::UseMeshProgram(int nMaterialId, const SMatrix4x4& matObject, bool bSolid, const float afColor[4])
{
    if (m_pRenderer != nullptr)
        m_pRenderer->UseMeshProgram(nMaterialId, matObject, bSolid, afColor);
}

void CTreeModel::UseMaterialPreviewProgram(int nMaterialId, const float afEye[3])
{
    if (m_pRenderer != nullptr)
        m_pRenderer->UseMaterialPreviewProgram(nMaterialId, afEye);
}

void CTreeModel::UseTexturePreviewProgram()
{
    if (m_pRenderer != nullptr)
        m_pRenderer->UseTexturePreviewProgram();
}

// False also covers a missing renderer, so the caller must not assume that a program is bound.
bool CTreeModel::UseGroundProgram()
{
    return m_pRenderer != nullptr && m_pRenderer->UseGroundProgram();
}

void CTreeModel::UseGeometryProgram(int nClass, bool bDepthPass, bool bSolidA, bool bSolidB)
{
    if (m_pRenderer != nullptr)
        m_pRenderer->UseGeometryProgram(nClass, bDepthPass, bSolidA, bSolidB);
}

void CTreeModel::SetColor(const float afColor[4])
{
    if (m_pRenderer != nullptr)
        m_pRenderer->SetColor(afColor);
}

void CTreeModel::SetLightParameters(const float afColorA[4], const float afColorB[4], const float afColorC[4],
                                    int nIntensity)
{
    if (m_pRenderer != nullptr)
        m_pRenderer->SetLightParameters(afColorA, afColorB, afColorC, nIntensity);
}

void CTreeModel::SetShadowMatrices(const SMatrix4x4& matProjection, const SMatrix4x4& matShadow)
{
    m_matShadowProjection = matProjection;
    m_matShadow = matShadow;
}

void CTreeModel::SetAmbientLighting(const float afSky[4], const float afHorizon[4], const float afGround[4],
                                    float fIntensity)
{
    // Copied by value, so the caller's arrays may go afterwards; each must hold four floats.
    std::copy(afSky, afSky + 4, m_afAmbientSky);
    std::copy(afHorizon, afHorizon + 4, m_afAmbientHorizon);
    std::copy(afGround, afGround + 4, m_afAmbientGround);
    m_fAmbientIntensity = fIntensity;
}

void CTreeModel::UpdateLightMatrix(const SCameraView& view)
{
    constexpr float kfDegrees = 57.295776f;
    const SVector3& d = view.m_vDirection;
    // Turns the view direction into two angles in degrees. For (0, 1, 0), atan2 gives 90, so the
    // yaw is 0, and a z of 0 gives a pitch of 270. A direction straight up, z = 1, gives 270 - 90
    // = 180. The clamp matters because rounding can push z of a unit vector just past 1, where
    // asin returns NaN.
    const float fYaw = std::atan2(d.y, -d.x) * kfDegrees - 90.0f;
    const float fPitch = 270.0f - std::asin(std::clamp(d.z, -1.0f, 1.0f)) * kfDegrees;
    SMatrix4x4 matYaw;
    matYaw.RotateAxis(SVector3(0.0f, 0.0f, 1.0f), fYaw);
    SMatrix4x4 matPitch;
    matPitch.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), fPitch);
    matPitch.Multiply(m_matLight, matYaw);
}

// Puts the lighting style of the chosen kinds back to 0. A compute is requested only if at least
// one generator matches, while the redraw is requested in any case.
void CTreeModel::ResetLightingStyles(bool bLeaves, bool bFronds)
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        if (pTemplate == nullptr || !((bLeaves && pTemplate->IsLeafLike()) || (bFronds && pTemplate->IsFrond())))
            continue;
        if (ZelProperty* pStyle = pGenerator->FindProperty("Lighting:Style"))
            pStyle->SetInt(0);
        pGenerator->MarkPropertiesChanged(false);
        SetNeedsCompute();
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// Overwrites strOut and returns a copy of the same text, so anything the string held before is
// lost.
std::string CTreeModel::BuildShaderDefines(std::string& strOut, bool /*bFlag*/) const
{
    // The position in this table is the index into m_abFeature, so the order must not change on
    // one side alone. Too many names will not compile, and too few would leave null pointers for
    // the loop below to append.
    static const char* const s_apLegacyNames[knWindLegacyFeatures] = {
        "GLOBAL_WIND", "GLOBAL_PRESERVE_SHAPE", "BRANCH_1_SIMPLE", "BRANCH_1_DIRECTIONAL",
        "BRANCH_1_DIRECTIONAL_FROND", "BRANCH_1_TURBULENCE", "BRANCH_1_WHIP", "BRANCH_1_OSC_COMPLEX",
        "BRANCH_2_SIMPLE", "BRANCH_2_DIRECTIONAL", "BRANCH_2_DIRECTIONAL_FROND", "BRANCH_2_TURBULENCE",
        "BRANCH_2_WHIP", "BRANCH_2_OSC_COMPLEX", "LEAF_RIPPLE_VERTEX_NORMAL_1", "LEAF_RIPPLE_COMPUTED_1",
        "LEAF_TUMBLE_1", "LEAF_TWITCH_1", "LEAF_OCCLUSION_1", "LEAF_RIPPLE_VERTEX_NORMAL_2",
        "LEAF_RIPPLE_COMPUTED_2", "LEAF_TUMBLE_2", "LEAF_TWITCH_2", "LEAF_OCCLUSION_2", "FROND_RIPPLE_ONE_SIDED",
        "FROND_RIPPLE_TWO_SIDED", "FROND_RIPPLE_ADJUST_LIGHTING", "ROLLING", "VFX"};
    ZelSysApp* pApp = ZelSysApp::Get();
    const int nSamples = pApp != nullptr ? pApp->GetQualitySampleCount() : 1;
    strOut = "#define NUM_SHADOW_SAMPLES " + std::to_string(nSamples) + "\n";
    strOut += "#define AV_OPENGL 1\n#define AV_WIND_RUDEDOV 1\n";
    // Within this range of kinds every feature gets a line, 1 or 0. With the first feature on, the
    // text has "#define AV_WIND_LEGACY_GLOBAL_WIND 1". Outside the range, or without a wind state,
    // none of these names is defined.
    if (m_pWindState != nullptr && m_pWindState->m_nKind >= 0 && m_pWindState->m_nKind <= 5)
    {
        for (int i = 0; i < knWindLegacyFeatures; ++i)
            strOut += std::string("#define AV_WIND_LEGACY_") + s_apLegacyNames[i] +
                      (m_pWindState->m_sLegacy.m_abFeature[i] != 0 ? " 1\n" : " 0\n");
    }
    if (GetScreenshotAssist() > 0.0f)
        strOut += "#define SCREENSHOT_ASSIST true\n";
    return strOut;
}
