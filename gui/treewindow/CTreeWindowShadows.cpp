#include "gui/treewindow/CTreeWindow.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/CTreeBuffer.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/CModelRenderer.h"
#include "render/ImageRenderSwitches.h"
#include "render/PhotoRenderParameters.h"
#include "render/SShaderConstants.h"
#include "render/SShadowView.h"
#include "scene/helpers/CAxis.h"
#include "scene/helpers/CEditHelper.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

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

void AppendFloats(std::vector<std::uint64_t>& auKey, const float* pfValues, int nCount)
{
    for (int i = 0; i < nCount; ++i)
    {
        std::uint32_t uBits = 0;
        std::memcpy(&uBits, pfValues + i, sizeof(uBits));
        auKey.push_back(uBits);
    }
}

// What the depth pass reads of a material: the opacity texture (its name, and whether a reload or
// stream is pending, which changes its content), the opacity it is tested against and the sides
// it culls. Anything else of the texture's content follows the library's texture revision.
void AppendMaterialState(const CAssets& assets, int nId, std::vector<std::uint64_t>& auKey)
{
    auKey.push_back(std::uint32_t(nId));
    const int nIndex = assets.FindMaterialIndex(nId);
    if (nIndex < 0)
    {
        auKey.push_back(~std::uint64_t(0));
        return;
    }
    const CAssets::SMaterial& material = assets.GetMaterials()[std::size_t(nIndex)];
    std::uint64_t uFlags = material.TwoSided ? 1u : 0u;
    for (const CAssets::STextureSlot& slot : material.Maps)
        uFlags |= (slot.m_bReload ? 2u : 0u) | (slot.m_bLoadFailed ? 4u : 0u);
    uFlags |= material.m_anStreamingLoads[0] != 0 ? 8u : 0u;
    auKey.push_back(uFlags);
    auKey.push_back(material.m_aCombinedTextures[0]);
    AppendFloats(auKey, &material.Maps[CAssets::SLOT_OPACITY].ColorX, 1);
}

// Everything the light's depth pass draws from: the light's camera, the map, the programs and
// switches the pass draws with, each generator's batches as CModelRenderer's depth pass walks them
// (batch, revision, class and material) and the materials they are drawn with. Equal keys draw
// equal maps.
void ShadowMapKey(CTreeModel& model, const std::vector<ZelDisplayObject*>& apObjects, const SShadowView& shadow,
                  std::uint32_t uTexture, int nSize, std::vector<std::uint64_t>& auKey)
{
    auKey.clear();
    AppendFloats(auKey, shadow.m_matView.m_afData, 16);
    AppendFloats(auKey, shadow.m_matProjection.m_afData, 16);
    auKey.push_back(uTexture);
    auKey.push_back(std::uint64_t(nSize));
    for (ZelDisplayObject* pObject : apObjects)
    {
        SMatrix4x4 matWorld;
        pObject->GetWorldMatrix(matWorld);
        auKey.push_back(std::uint64_t(reinterpret_cast<std::uintptr_t>(pObject)));
        auKey.push_back(pObject->IsHiddenOrIsolated() ? 1u : 0u);
        AppendFloats(auKey, matWorld.m_afData, 16);
    }
    const auto* pRenderer = dynamic_cast<const CModelRenderer*>(model.GetRenderer());
    auKey.push_back(pRenderer != nullptr ? pRenderer->GetProgramGeneration() : 0);
    auKey.push_back(std::hash<std::string>()(model.GetRenderModeName()));
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bManipulating = pApp != nullptr && pApp->GetManipulatorMode() > 0;
    auKey.push_back((model.AreShadersDirty() ? 1u : 0u) | (model.IsForceCulling() ? 2u : 0u) |
                    (model.IsBillboardRendering() ? 4u : 0u) | (model.IsAmbientOcclusionRendering() ? 8u : 0u) |
                    (pApp != nullptr && pApp->IsRenderingImage() ? 16u : 0u) |
                    // A map drawn in wind holds the tree as the wind bent it.
                    (model.IsLiveWindOn() ? 32u : 0u));
    auKey.push_back(std::uint64_t(std::uint32_t(model.GetTextureFilterLevel())));
    // The Show menu's geometry entries decide what casts.
    auKey.push_back(model.GetDrawFlags());
    AppendFloats(auKey, &g_fClipBelowGround, 1);
    AppendFloats(auKey, g_mTurntableRotation.m_afData, 9);
    CAssets* pAssets = model.GetAssets();
    auKey.push_back(pAssets != nullptr ? pAssets->GetTextureRevision() : 0);
    const int nRow = std::max(model.GetPreviewLod(), 0);
    auKey.push_back(std::uint64_t(nRow));
    const auto AddBuffer = [&auKey](const CTreeBuffer* pBuffer, std::uint64_t uClassMaterial) {
        auKey.push_back(std::uint64_t(reinterpret_cast<std::uintptr_t>(pBuffer)));
        auKey.push_back(uClassMaterial);
        auKey.push_back(pBuffer != nullptr ? (std::uint64_t(pBuffer->GetRevision()) << 1 | (pBuffer->HasGeometry() ? 1 : 0))
                                           : 0);
    };
    std::vector<int> anMaterials;
    for (CGenerator* pGenerator : model.GetComputeOrder())
    {
        if (pGenerator == nullptr)
            continue;
        // Batched leaves draw with the class of their wind group.
        ZelProperty* pGroup =
            pGenerator->GetBatchNode() != nullptr ? pGenerator->FindProperty(u"Wind:Group") : nullptr;
        auKey.push_back(std::uint64_t(reinterpret_cast<std::uintptr_t>(pGenerator)));
        auKey.push_back((pGenerator->IsHiddenOrIsolated() ? 1u : 0u) | (pGenerator->AreBatchBuffersDirty() ? 2u : 0u) |
                        std::uint64_t(std::uint32_t(pGroup != nullptr ? pGroup->GetInt() : -1)) << 32);
        const bool bSelected = pGenerator->IsSelected();
        pGenerator->ForEachDrawnBuffer(nRow, [&](CTreeBuffer* pBuffer, bool bBatched, std::int32_t nClass,
                                                 std::int32_t nMaterial) {
            AddBuffer(pBuffer, bBatched ? std::uint64_t(std::uint32_t(nMaterial))
                                        : std::uint64_t(std::uint32_t(nClass)) << 32 | std::uint32_t(nMaterial));
            // Without a manipulator the pass leaves out the class 2 batches of unselected generators.
            if (!bBatched && nClass == 2)
                auKey.push_back(bManipulating || bSelected ? 1u : 0u);
            anMaterials.push_back(nMaterial);
        });
    }
    if (pAssets == nullptr)
        return;
    std::sort(anMaterials.begin(), anMaterials.end());
    anMaterials.erase(std::unique(anMaterials.begin(), anMaterials.end()), anMaterials.end());
    for (int nId : anMaterials)
        AppendMaterialState(*pAssets, nId, auKey);
}

// A map drawn from the same key is shown again, except where the frame draws it anew anyway: an
// image render, a still tree in wind (a compute keeps its map as it was). A shown scene object that
// casts besides the tree (a collision object) draws its own way, which the key does not follow.
bool CanReuseShadowMap(CTreeModel& model, const std::vector<ZelDisplayObject*>& apObjects)
{
    if (model.IsImageRender() || model.IsLiveWindOn() || model.GetTimelineData().m_bWind || model.NeedsCompute() ||
        model.IsComputing() || model.IsComputePending())
        return false;
    // A hidden object is in the key.
    return std::all_of(apObjects.begin(), apObjects.end(), [&model](ZelDisplayObject* pObject) {
        return pObject == &model || pObject->IsHiddenOrIsolated() || dynamic_cast<ZelLight*>(pObject) != nullptr ||
               dynamic_cast<CFan*>(pObject) != nullptr || dynamic_cast<CAxis*>(pObject) != nullptr ||
               dynamic_cast<CEditHelper*>(pObject) != nullptr;
    });
}

// The light's camera fitted around the tree; a photo pass moves it over its aperture point, so
// that the passes' average is a soft shadow.
SShadowView FitLightView(CTreeModel& model, ZelLight& light)
{
    SBox box;
    model.GetBoundingBox(box);
    SMatrix4x4 matOrientation;
    light.GetMatrix(matOrientation);
    if (g_fPhotoFocusDistance > 0.0f)
    {
        matOrientation.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), g_fPhotoSampleOffsetX * g_fPhotoShadowSoftness);
        matOrientation.RotateAxis(SVector3(0.0f, 1.0f, 0.0f), g_fPhotoSampleOffsetY * g_fPhotoShadowSoftness);
    }
    return SShadowView::Fit(box, matOrientation);
}

// The light's camera fitted around the tree and handed to the model's programs, with the key of
// what a map seen through it is drawn from.
SShadowView PrepareLightView(CTreeModel& model, ZelLight& light, const std::vector<ZelDisplayObject*>& apObjects,
                             const CShadowFramebuffer& buffer, SCameraView& view, std::vector<std::uint64_t>& auKey)
{
    const SShadowView shadow = FitLightView(model, light);
    view = ShadowsLightView(shadow);
    model.SetShadowMatrices(shadow.m_matProjection, shadow.m_matShadow);
    ShadowMapKey(model, apObjects, shadow, buffer.GetDepthTexture(), buffer.GetSize(), auKey);
    return shadow;
}

// The light's map, or a photo preview's smaller one.
int ShadowMapSize(ZelLight* pLight)
{
    const int nSize = pLight != nullptr ? pLight->GetShadowMapSize() : 1024;
    return g_nPhotoShadowMapLimit > 0 ? std::min(nSize, g_nPhotoShadowMapLimit) : nSize;
}

} // namespace

void CTreeWindow::CreateShadowFramebuffer()
{
    m_shadowBuffer.Build(ShadowMapSize(GetModel().GetLight()), GetName());
    m_auShadowMapKey.clear();
}

void CTreeWindow::RenderShadowMap()
{
    CTreeModel& model = GetModel();
    ZelLight* pLight = model.GetLight();
    // A photo preview draws a smaller map; the next frame of the viewport builds its own again.
    if (m_shadowBuffer.IsAvailable() && m_shadowBuffer.GetSize() != ShadowMapSize(pLight))
        CreateShadowFramebuffer();
    const float fBias = pLight != nullptr ? pLight->GetLightProperty(ZelLight::LP_SHADOWS_BIAS)->GetFloat() : 0.5f;
    // The switch stays off while there is no map to read, whatever the draw flags say.
    const bool bShadows = (model.GetDrawFlags() & kuShadowsDrawFlag) != 0 && m_shadowBuffer.IsAvailable();
    g_ShaderConstants.Set4(SShaderConstants::knShadowValues, 1.0f / float(m_shadowBuffer.GetSize()), 0.0f,
                           bShadows ? 1.0f : 0.0f, fBias);
    if (!m_shadowBuffer.IsAvailable() || pLight == nullptr)
        return;
    // A frame of a tree still computing keeps the map and its matrices as last drawn: on a
    // software driver the light's pass costs as much as the view's, and the frame after the
    // compute draws both anew.
    if (!m_auShadowMapKey.empty() && !model.IsImageRender() &&
        (model.IsComputing() || model.NeedsCompute() || model.IsComputePending()))
    {
        m_shadowBuffer.BindForReading(knShadowUnit);
        model.SetShadowTexture(m_shadowBuffer.GetDepthTexture());
        return;
    }

    // On a software driver the light's pass costs as much as the view's: while nothing it is drawn
    // from changed the map stays as drawn, and a map drawn in parts ahead of this frame is shown as drawn.
    const std::vector<ZelDisplayObject*>& apObjects = m_display.GetSceneObjects();
    SCameraView view;
    std::vector<std::uint64_t> auKey;
    const SShadowView shadow = PrepareLightView(model, *pLight, apObjects, m_shadowBuffer, view, auKey);
    const bool bSettled = m_bShadowMapSettled;
    // A frame drawn aside for the view's parts leaves the map to the frame that shows them.
    if (!m_bDrawingPart)
        m_bShadowMapSettled = false;
    if (!m_auShadowMapKey.empty() && auKey == m_auShadowMapKey &&
        ((bSettled && !model.IsImageRender()) || CanReuseShadowMap(model, apObjects)))
    {
        m_shadowBuffer.BindForReading(knShadowUnit);
        model.SetShadowTexture(m_shadowBuffer.GetDepthTexture());
        return;
    }
    m_auShadowMapKey.clear();
    model.SetShadowPass(true);
    ++m_uShadowDepthPasses;
    if (m_shadowBuffer.BeginDepthPass(view))
    {
        m_display.DrawDepthPass(view);
        m_shadowBuffer.EndDepthPass(knShadowUnit);
        // The pass may have refreshed batches: the key is what it drew.
        ShadowMapKey(model, apObjects, shadow, m_shadowBuffer.GetDepthTexture(), m_shadowBuffer.GetSize(),
                     m_auShadowMapKey);
    }
    model.SetShadowTexture(m_shadowBuffer.GetDepthTexture());
    model.SetShadowPass(false);
}

bool CTreeWindow::RenderShadowMapPart(float fBudgetMs)
{
    CTreeModel& model = GetModel();
    ZelLight* pLight = model.GetLight();
    auto* pRenderer = dynamic_cast<CModelRenderer*>(model.GetRenderer());
    // The frame builds a framebuffer it must rebuild, and draws a photo's map itself.
    if ((model.GetDrawFlags() & kuShadowsDrawFlag) == 0 || !m_shadowBuffer.IsAvailable() || pLight == nullptr ||
        pRenderer == nullptr || m_bShadowRebuild || m_shadowBuffer.GetSize() != ShadowMapSize(pLight) ||
        model.IsImageRender())
        return false;
    const std::vector<ZelDisplayObject*>& apObjects = m_display.GetSceneObjects();
    SCameraView view;
    std::vector<std::uint64_t> auKey;
    const SShadowView shadow = PrepareLightView(model, *pLight, apObjects, m_shadowBuffer, view, auKey);
    // Anything the map is drawn from changed between parts: it is begun again.
    if (m_uShadowPartsDone == 0 || auKey != m_auShadowPartsKey)
    {
        m_uShadowPartsDone = 0;
        m_auShadowPartsKey = auKey;
    }
    // The map is being overwritten: no frame may show it as it was.
    m_auShadowMapKey.clear();
    m_bShadowMapSettled = false;
    const std::uint64_t uFirst = m_uShadowPartsDone;
    const std::uint64_t uEnd = m_shadowShares.NextEnd(uFirst, fBudgetMs);
    if (m_shadowShares.Overruns(uFirst, uEnd, fBudgetMs))
        ++m_uPartsOverBudget;
    const std::int64_t nStart = ZelMonotonicNanoseconds();
    // Depth is kept nearest whatever the order: parts drawn one after another give the map that
    // one pass draws. Other scene objects are drawn again with every part, to the same depth.
    pRenderer->SetDepthRange(uFirst, uEnd);
    model.SetShadowPass(true);
    if (uFirst == 0)
        ++m_uShadowDepthPasses;
    if (m_shadowBuffer.BeginDepthPass(view, uFirst == 0))
    {
        m_display.DrawDepthPass(view);
        m_shadowBuffer.EndDepthPass(knShadowUnit);
    }
    model.SetShadowPass(false);
    pRenderer->SetDepthRange(0, 0);
    // The part's cost is known only once the driver's threads have drawn it.
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext())
        pContext->functions()->glFinish();
    const std::uint64_t uTotal = pRenderer->GetDepthPrimitiveCount();
    const float fMs = float(double(ZelMonotonicNanoseconds() - nStart) / 1.0e6);
    m_shadowShares.Record(uFirst, uEnd, uTotal, fMs);
    m_uShadowPartsDone = uEnd;
    if (uEnd < uTotal)
        return true;
    // A pass may refresh batches: the parts before it drew another tree, and the map is begun again.
    ShadowMapKey(model, apObjects, shadow, m_shadowBuffer.GetDepthTexture(), m_shadowBuffer.GetSize(), m_auShadowMapKey);
    m_uShadowPartsDone = 0;
    m_auShadowPartsKey.clear();
    if (m_auShadowMapKey != auKey)
    {
        m_auShadowMapKey.clear();
        return true;
    }
    m_bShadowMapSettled = true;
    return false;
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
