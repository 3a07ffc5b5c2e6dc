#include "gui/treewindow/CTreeWindow.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "render/PhotoRenderParameters.h"
#include "render/SShaderConstants.h"
#include "render/SShadowView.h"
#include "scene/helpers/ZelLight.h"

namespace
{

constexpr std::uint32_t kuShadowsDrawFlag = 0x800;
// The unit the viewport programs read the shadow map from.
constexpr int knShadowUnit = 6;

// A colour property as linear RGB; alpha stays as stored.
void ShadowsLinearColorOf(ZelProperty* pProperty, float afColor[4])
{
    const quint32 uPacked = pProperty != nullptr ? quint32(pProperty->GetRawValue()) : 0xffffffffu;
    float afBytes[4];
    for (int i = 0; i < 4; ++i)
        afBytes[i] = float((uPacked >> (8 * i)) & 0xffu) / 255.0f;
    CAssets::SrgbToLinear(afColor, afBytes);
    afColor[3] = afBytes[3];
}

// The light's camera as a view record, for the objects that draw through one.
SCameraView ShadowsLightView(const SShadowView& shadow)
{
    SCameraView view;
    view.m_matView = shadow.m_matView;
    view.m_matInverseView = shadow.m_matView;
    view.m_matInverseView.Invert();
    view.m_matProjection = shadow.m_matProjection;
    view.m_vPosition = shadow.m_vecEye;
    view.m_vDirection = view.m_matInverseView.GetAxis(2) * -1.0f;
    view.m_vRight = view.m_matInverseView.GetAxis(0);
    view.m_vUp = view.m_matInverseView.GetAxis(1);
    view.m_bOrthographic = true;
    view.m_bDepthPass = true;
    view.m_fNear = 1.0f;
    view.m_fFar = shadow.m_fFar;
    for (int i = 0; i < 16; ++i)
    {
        view.m_adModelView[i] = view.m_matView.m_afData[i];
        view.m_adProjection[i] = view.m_adPickProjection[i] = view.m_matProjection.m_afData[i];
    }
    return view;
}

} // namespace

void CTreeWindow::RenderShadowMap()
{
    CTreeModel& model = GetModel();
    ZelLight* pLight = model.GetLight();
    const float fBias = pLight != nullptr ? pLight->GetLightProperty(ZelLight::LP_SHADOWS_BIAS)->GetFloat() : 0.5f;
    // The switch stays off while there is no map to read, whatever the draw flags say.
    const bool bShadows = (model.GetDrawFlags() & kuShadowsDrawFlag) != 0 && m_shadowBuffer.IsAvailable();
    g_ShaderConstants.Set4(SShaderConstants::knShadowValues, 1.0f / float(m_shadowBuffer.GetSize()), 0.0f,
                           bShadows ? 1.0f : 0.0f, fBias);
    if (!m_shadowBuffer.IsAvailable() || pLight == nullptr)
        return;

    SBox box;
    model.GetBoundingBox(box);
    SMatrix4x4 matOrientation;
    pLight->GetMatrix(matOrientation);
    // A photo pass moves the light over its aperture point: the passes' average is a soft shadow.
    if (g_fPhotoFocusDistance > 0.0f)
    {
        matOrientation.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), g_fPhotoSampleOffsetX * g_fPhotoShadowSoftness);
        matOrientation.RotateAxis(SVector3(0.0f, 1.0f, 0.0f), g_fPhotoSampleOffsetY * g_fPhotoShadowSoftness);
    }
    const SShadowView shadow = SShadowView::Fit(box, matOrientation);
    const SCameraView view = ShadowsLightView(shadow);
    model.SetShadowMatrices(shadow.m_matProjection, shadow.m_matShadow);

    model.SetShadowPass(true);
    if (m_shadowBuffer.BeginDepthPass(view))
    {
        m_display.DrawDepthPass(view);
        m_shadowBuffer.EndDepthPass(knShadowUnit);
    }
    model.SetShadowTexture(m_shadowBuffer.GetDepthTexture());
    model.SetShadowPass(false);
}

void CTreeWindow::GetLightParameters()
{
    ZelLight* pLight = GetModel().GetLight();
    if (pLight == nullptr)
        return;
    float afSky[4], afHorizon[4], afGround[4];
    ShadowsLinearColorOf(pLight->GetLightProperty(ZelLight::LP_AMBIENT_SKY), afSky);
    ShadowsLinearColorOf(pLight->GetLightProperty(ZelLight::LP_AMBIENT_HORIZON), afHorizon);
    ShadowsLinearColorOf(pLight->GetLightProperty(ZelLight::LP_AMBIENT_GROUND), afGround);
    GetModel().SetAmbientLighting(afSky, afHorizon, afGround,
                                  pLight->GetLightProperty(ZelLight::LP_AMBIENT_INTENSITY)->GetFloat());
}
