/*
 * Connects the model with its scene helpers: the light, the projectors and the capture cameras.
 * The projector methods take plain display objects, cast them back to generators or nodes and
 * answer with a neutral result when the cast fails, so a projector needs no knowledge of the
 * concrete types. Lighting getters read the light object if there is one and otherwise use the
 * owner's defaults. Changes are passed to the same setters and flags as other model changes.
 */
#include "model/CTreeModel.h"

#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/CNode.h"
#include "scene/helpers/CProjector.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"

#include <algorithm>

namespace
{

constexpr std::int32_t knMessageProjectorPassTooLate = 108;

// Drops const so that one helper serves both the const queries and the methods that change the
// generator. Null and objects of another type both give null, which callers must test.
CGenerator* AsSceneHelperGenerator(const ZelDisplayObject* pObject)
{
    return dynamic_cast<CGenerator*>(const_cast<ZelDisplayObject*>(pObject));
}

} // namespace

// ---- Factories ----

ZelLight* CTreeModel::GetLight() const
{
    // Null when there is no light or m_pLight is of another type; the getters below rely on this
    // to choose their defaults.
    return dynamic_cast<ZelLight*>(m_pLight);
}

CSceneCamera* CTreeModel::CreateSceneCamera()
{
    auto* pCamera = new CSceneCamera(this);
    pCamera->SetOwner(this);
    m_aSceneCameras.push_back(pCamera);
    return pCamera;
}

CProjector* CTreeModel::CreateProjector(std::int32_t nShape)
{
    auto* pProjector = new CProjector(this);
    pProjector->SetOwner(this);
    // The shape is set before the projector joins the model, so it is never listed with a
    // different one. The generator lists are built last.
    pProjector->GetProjectorProperty(CProjector::PP_SHAPE)->SetInt(nShape);
    AddProjector(pProjector, QStringLiteral("Projector"));
    pProjector->RebuildGeneratorLists();
    return pProjector;
}

// Each projector keeps generator lists of its own, so they have to be rebuilt when the model's
// generators change.
void CTreeModel::RefreshProjectors()
{
    for (ZelDisplayObject* pObject : m_aProjectors)
    {
        if (auto* pProjector = dynamic_cast<CProjector*>(pObject))
            pProjector->RebuildGeneratorLists();
    }
}

// ---- The light ----

const SGlobalLighting& CTreeModel::GetGlobalLighting() const
{
    return m_sLightData;
}

void CTreeModel::SetGlobalLighting(const SGlobalLighting& lighting)
{
    SetLightData(lighting);
}

// Writes straight into the light data without requesting a redraw or compute. A later SetLightData
// replaces these values along with the rest.
void CTreeModel::SetNormalVisualisation(std::int32_t nStep, std::int32_t nShow, float fScale)
{
    m_sLightData.m_nFirst = nStep;
    m_sLightData.m_nSecond = nShow;
    m_sLightData.m_fLast = fScale;
}

std::uint32_t CTreeModel::CountLightProjectingForces() const
{
    return CountNormalsProjectionForces();
}

// The two flags choose which kinds of generator are touched, not the style itself: the property is
// set to 0 for each chosen one. With both flags false no generator changes, but a compute and a
// redraw are still requested.
void CTreeModel::SetLightingStyle(bool bLeaves, bool bFronds)
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        if (pTemplate == nullptr || !((bLeaves && pTemplate->IsLeafLike()) || (bFronds && pTemplate->IsFrond())))
            continue;
        if (ZelProperty* pStyle = pGenerator->FindProperty(QStringLiteral("Lighting:Style")))
        {
            pStyle->SetInt(0);
            pGenerator->MarkPropertiesChanged(false);
        }
    }
    m_bNeedsCompute = true;
    RequestAppRedraw();
}

void CTreeModel::GetLightingBounds(SBox& box) const
{
    GetBoundingBox(box);
}

std::array<float, 4> CTreeModel::GetAmbientOcclusionSettings() const
{
    ZelLight* pLight = GetLight();
    if (pLight == nullptr)
        return CAssetsOwner::GetAmbientOcclusionSettings();
    const ZelLight::SAmbientOcclusionSettings ao = pLight->GetAmbientOcclusionSettings();
    return {ao.m_fBrightness, ao.m_fContrast, ao.m_fMinimum, ao.m_fMaximum};
}

std::array<float, 4> CTreeModel::GetGroundEffect() const
{
    ZelLight* pLight = GetLight();
    if (pLight == nullptr)
        return CAssetsOwner::GetGroundEffect();
    const ZelLight::SGroundEffect ground = pLight->GetGroundEffect();
    return {ground.m_fStrength, ground.m_fHeight, ground.m_fFadeStart, ground.m_fFadeWidth};
}

// Without a light the answer is true.
bool CTreeModel::GetFlipBacksideNormals() const
{
    ZelLight* pLight = GetLight();
    return pLight == nullptr || pLight->GetLightProperty(ZelLight::LP_FLIP_BACKSIDE_NORMALS)->GetBool();
}

void CTreeModel::RequestShaderReload()
{
    m_bShaderReload = true;
}

// An index outside the array is ignored, so callers may pass one unchecked.
void CTreeModel::SetUserShaderConstant(int nComponent, float fValue)
{
    if (nComponent >= 0 && nComponent < int(m_afUserShaderConstants.size()))
        m_afUserShaderConstants[size_t(nComponent)] = fValue;
}

void CTreeModel::SetBakeShaderValue(int nIndex, float fValue)
{
    if (nIndex >= 0 && nIndex < int(m_afBakeShaderValues.size()))
        m_afBakeShaderValues[size_t(nIndex)] = fValue;
}

// ---- Projectors ----

void CTreeModel::GetProjectorGenerators(std::vector<ZelDisplayObject*>& apGenerators) const
{
    apGenerators.assign(m_aGenerators.begin(), m_aGenerators.end());
}

// Uses the same test as the base generator check of the compute requests; the two must stay in
// step, or a projector would serve generators that OnProjectorChanged doesn't reset.
bool CTreeModel::IsProjectorBaseGenerator(const ZelDisplayObject* pGenerator) const
{
    const CGenerator* pOwn = AsSceneHelperGenerator(pGenerator);
    return pOwn != nullptr && pOwn->GetTemplateNode() != nullptr && pOwn->GetTemplateNode()->ShowsGenerationSeed();
}

bool CTreeModel::IsProjectorRootGenerator(const ZelDisplayObject* pGenerator) const
{
    const CGenerator* pOwn = AsSceneHelperGenerator(pGenerator);
    // A generator counts as root in either of two ways: its template is the start node itself, or
    // it is the generator the start node belongs to.
    return pOwn != nullptr && m_pStartNode != nullptr && pOwn->GetTemplateNode() != nullptr &&
           (pOwn->GetTemplateNode() == m_pStartNode || pOwn == m_pStartNode->GetGenerator());
}

bool CTreeModel::IsProjectorTargetReady(ZelDisplayObject* pGenerator, std::int32_t nPass)
{
    CGenerator* pOwn = AsSceneHelperGenerator(pGenerator);
    // The order counts: the pass is begun first, and whether the generator is computed is asked
    // only if that succeeded.
    return pOwn != nullptr && pOwn->BeginPass(nPass) && pOwn->IsComputed();
}

std::int32_t CTreeModel::GetProjectorSeed(ZelDisplayObject* pGenerator)
{
    CGenerator* pOwn = AsSceneHelperGenerator(pGenerator);
    // 0 stands for an object that is not a generator, and can't be told apart from a generator
    // whose seed is 0.
    return pOwn != nullptr ? pOwn->GetGenerationSeed() : 0;
}

void CTreeModel::ReportProjectorTargetTooLate(ZelDisplayObject* pBaseGenerator)
{
    CGenerator* pOwn = AsSceneHelperGenerator(pBaseGenerator);
    if (pOwn != nullptr && pOwn->GetMessageQueue() != nullptr)
        PostGenerationMessage(*pOwn->GetMessageQueue(), knMessageProjectorPassTooLate, pOwn);
}

// The output is emptied first, so an object that is not a generator yields an empty list, not the
// previous contents.
void CTreeModel::GetProjectorNodes(ZelDisplayObject* pGenerator, std::vector<ZelDisplayObject*>& apNodes)
{
    apNodes.clear();
    if (CGenerator* pOwn = AsSceneHelperGenerator(pGenerator))
    {
        for (CNode* pNode : pOwn->GetNodes())
        {
            if (pNode != nullptr)
                apNodes.push_back(pNode);
        }
    }
}

// Hands out pointers to the node's own buffers, not copies.
void CTreeModel::GetProjectorNodeMeshes(ZelDisplayObject* pNode, std::vector<const SSkinMesh*>& apMeshes)
{
    apMeshes.clear();
    auto* pOwn = dynamic_cast<CNode*>(pNode);
    if (pOwn == nullptr)
        return;
    const int nParts = pOwn->GetSkinCount();
    for (int nPart = 0; nPart < nParts; ++nPart)
    {
        const SSkinMesh* pMesh = pOwn->GetGeometryPartBuffer(nPart, 0);
        // Fewer than three indices can't form a triangle, so such parts would give a ray nothing
        // to hit.
        if (pMesh != nullptr && pMesh->m_uiNumIndices >= 3)
            apMeshes.push_back(pMesh);
    }
}

void CTreeModel::ReleaseProjectorNodeCaster(ZelDisplayObject* pNode)
{
    if (auto* pOwn = dynamic_cast<CNode*>(pNode))
        pOwn->ReleaseRayCaster();
}

void CTreeModel::NotifyProjectorChanged(ZelDisplayObject* pProjector)
{
    OnProjectorChanged(pProjector);
}

// ---- Capture cameras ----

std::int32_t CTreeModel::GetCurrentTimelineFrame() const
{
    // Reverses the conversion in SetCurrentFrame, so a negative frame stored there comes back
    // unchanged.
    return std::int32_t(m_sTimelineData.m_uiCurrentFrame);
}
