/*
 * Connects force objects to the tree model: what a force asks of its host is answered from the
 * model or passed on to it, mostly by a single call through m_pModel, which is used without a null
 * test. The longer methods search the model's generators, collect node meshes for a force, or copy
 * a force's settings into the generators linked to it. Separately, InstallSceneForceEvaluator
 * registers the function that turns a node's force query into a CForceObject::ComputeForce call.
 */
#include "model/CTreeModelForceHost.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/generators/SGeneratorForceEntry.h"
#include "nodes/CNode.h"
#include "nodes/ForceEvaluation.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <cstring>

namespace
{
// The node base's query in the force's terms: the node's frame serves as both frames, its start
// position as the evaluation point and the season point. A spine walk feels the force at its
// current point and frame, measured against the walk's start frame, with the walk's start
// direction (m_vecSide) and the placed start direction (m_vecDirection).
void EvaluateSceneForce(const CForceObject& force, const SForceQuery& query, SVector3& vecOut, bool& bPostForce)
{
    // The last two vectors swap places between the calls: along a spine m_vecSide goes before
    // m_vecDirection, otherwise after it. Off the spine, the node's position and frame are each
    // passed twice, as start and as evaluation point.
    if (query.m_bAlongSpine)
        force.ComputeForce(query.m_bAlign, query.m_nMode, query.m_fStrength, query.m_vecPosition,
                           query.m_matWalkStart, query.m_vecSamplePosition, query.m_matFrame, query.m_vecSide,
                           query.m_vecDirection, vecOut, query.m_nBehaviorIndex);
    else
        force.ComputeForce(query.m_bAlign, query.m_nMode, query.m_fStrength, query.m_vecPosition, query.m_matFrame,
                           query.m_vecPosition, query.m_matFrame, query.m_vecDirection, query.m_vecSide, vecOut,
                           query.m_nBehaviorIndex);
    // Set on both paths, and true just for geometry forces.
    bPostForce = force.GetForceType() == CForceObject::knTypeGeometry;
}
} // namespace

// Registers a plain function pointer, so the evaluator carries no state: all it works with arrives
// in the force and the query.
void InstallSceneForceEvaluator()
{
    SetForceEvaluator(&EvaluateSceneForce);
}

QString CTreeModelForceHost::MakeUniqueForceName(const QString& strName, const CForceObject* pForce) const
{
    return m_pModel->MakeUniqueForceName(strName, pForce);
}

const std::vector<CForceObject*>& CTreeModelForceHost::GetForces() const
{
    return m_pModel->GetForces();
}

CAssets* CTreeModelForceHost::GetAssets() const
{
    return m_pModel->GetAssets();
}

// The frame is written even when growth is off, so the return value decides whether it counts. At
// frame 40 without growth the caller gets 40 and false.
bool CTreeModelForceHost::GetGrowthFrame(std::int32_t& nFrame) const
{
    const STimelineData& timeline = m_pModel->GetTimelineData();
    nFrame = std::int32_t(timeline.m_uiCurrentFrame);
    return timeline.m_bGrowth;
}

// Interactive and final changes are queued alike; the flag has no effect here.
void CTreeModelForceHost::QueueForceUpdate(CForceObject* pForce, bool /*bInteractive*/)
{
    m_pModel->QueueObjectUpdate(pForce);
}

void CTreeModelForceHost::OnForceChanged(CForceObject* pForce)
{
    m_pModel->OnForceChanged(pForce);
}

// The model is told that some force's display changed, not which one.
void CTreeModelForceHost::NoteForceDisplayChange(CForceObject* /*pForce*/)
{
    m_pModel->NoteForceDisplayChange();
}

void CTreeModelForceHost::SetStatisticsDirty()
{
    m_pModel->NoteForceStatisticsChange();
}

void CTreeModelForceHost::SetLightmapLayoutDirty()
{
    // The lightmap layout is made by the full compute.
    m_pModel->RequestFullRecompute();
}

void CTreeModelForceHost::SetGeneratorReferencesDirty()
{
    m_pModel->NoteForceReferencesChanged();
}

// A model without a light has nothing to push, and the call does nothing.
void CTreeModelForceHost::PushGlobalLighting()
{
    if (ZelLight* pLight = m_pModel->GetLight())
        pLight->PushGlobalLighting();
}

void CTreeModelForceHost::RequestFullRecompute()
{
    m_pModel->RequestFullRecompute();
}

// Compares all the bytes of the identifiers and returns the first generator that matches, or null
// if none does.
CGenerator* CTreeModelForceHost::FindGenerator(const SGUID& guid) const
{
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator != nullptr && std::memcmp(&pGenerator->GetGUID(), &guid, sizeof(SGUID)) == 0)
            return pGenerator;
    }
    return nullptr;
}

// Needs a real generator, unlike GetGeneratorPass, which takes null and answers 0.
SGUID CTreeModelForceHost::GetGeneratorGuid(CGenerator* pGenerator) const
{
    return pGenerator->GetGUID();
}

// A generator without the pass property counts as pass 0, the same as no generator at all.
std::int32_t CTreeModelForceHost::GetGeneratorPass(const CGenerator* pGenerator) const
{
    ZelProperty* pPass = pGenerator != nullptr ? pGenerator->FindProperty(u"Generation:Shared:Pass") : nullptr;
    return pPass != nullptr ? pPass->GetValue().GetInt() : 0;
}

// Adds to the selection; generators that are already selected stay so.
void CTreeModelForceHost::SelectGenerators(const std::vector<CGenerator*>& apGenerators)
{
    for (CGenerator* pGenerator : apGenerators)
    {
        if (pGenerator != nullptr)
            pGenerator->SetSelected(true);
    }
}

// Appends without clearing, so a caller can gather several generators into one list. Null nodes
// are filtered out by AppendNodeParts.
void CTreeModelForceHost::AppendGeneratorParts(CGenerator* pGenerator, std::vector<SForceSourcePart>& aParts) const
{
    if (pGenerator == nullptr)
        return;
    for (CNode* pNode : pGenerator->GetNodes())
        AppendNodeParts(pNode, aParts);
}

void CTreeModelForceHost::AppendNodeParts(CNode* pNode, std::vector<SForceSourcePart>& aParts) const
{
    if (pNode == nullptr)
        return;
    const int nParts = pNode->GetSkinCount();
    for (int i = 0; i < nParts; ++i)
    {
        SSkinMesh* pPart = pNode->GetGeometryPartBuffer(i, 0);
        // A part needs both vertices and indices to serve as a source. Of three parts where the
        // second has vertices but no indices, the first and third are added.
        if (pPart != nullptr && pPart->m_uiNumVertices != 0 && pPart->m_uiNumIndices != 0)
            aParts.push_back(SForceSourcePart{pNode, pNode->GetGenerator(), pPart});
    }
}

void CTreeModelForceHost::FindCollectionGenerators(std::int32_t nMeshId, std::vector<CGenerator*>& apGenerators) const
{
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator == nullptr)
            continue;
        // Declared inside the loop so that the ids of one generator cannot make the next one
        // match.
        std::vector<std::int32_t> anIds;
        pGenerator->GetCollectionIds(anIds);
        // A generator is added once even if it lists the mesh id several times. Earlier contents
        // of the output list are kept.
        if (std::find(anIds.begin(), anIds.end(), nMeshId) != anIds.end())
            apGenerators.push_back(pGenerator);
    }
}

// Carries a force's mesh settings over to the obstruction settings of each generator with a
// switched-on link to it. A force with a positive align strength is left out; one without that
// property is not. Two links from one generator to the same force just write the same values
// twice.
void CTreeModelForceHost::ApplyLegacyCollectionSettings(CForceObject& force)
{
    ZelProperty* pAlign = force.FindProperty(u"Force:Align strength");
    if (pAlign != nullptr && pAlign->GetValue().GetFloat() > 0.0f)
        return;
    // The property type is checked before the cast, so a key that is missing or is not a curve is
    // skipped.
    const auto SetCurveBase = [](CGenerator* pGenerator, const char16_t* pKey, float fValue) {
        ZelProperty* pProperty = pGenerator->FindProperty(pKey);
        if (pProperty != nullptr && pProperty->IsSplineProperty())
            static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    };
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator == nullptr)
            continue;
        for (const SGeneratorForceEntry& entry : pGenerator->GetForceEntries())
        {
            if (entry.m_pForce != &force || !entry.IsSwitchedOn())
                continue;
            // The force holds a whole number while the generator has a curve, so a limit of 12
            // becomes a curve value of 12.0.
            SetCurveBase(pGenerator, u"Forces:Obstruction:Max iterations",
                         float(force.FindProperty(u"Mesh:Max iterations")->GetValue().GetInt()));
            SetCurveBase(pGenerator, u"Forces:Obstruction:Deflection limit",
                         force.FindProperty(u"Mesh:Max angle")->GetValue().GetFloat());
            // The generator sees the link as changed and picks the obstruction settings up.
            entry.m_pProperty->ValueChanged();
            if (ZelProperty* pKeep = pGenerator->FindProperty(u"Forces:Obstruction:Keep action"))
                pKeep->SetInt(force.FindProperty(u"Mesh:Keep action")->GetValue().GetInt());
            // From here on GetGeneratorPass answers 2 for this generator, provided it has the
            // property.
            if (ZelProperty* pPass = pGenerator->FindProperty(u"Generation:Shared:Pass"))
                pPass->SetInt(2);
        }
    }
}

std::int32_t CTreeModelForceHost::GetDisplayLod() const
{
    return m_pModel->GetCurrentLod();
}

bool CTreeModelForceHost::IsWireframeDisplay() const
{
    return m_pModel->IsWireframeOverlay();
}

bool CTreeModelForceHost::IsLeafGeometryQuads() const
{
    return m_pModel->IsLeafGeometryQuads();
}

std::int32_t CTreeModelForceHost::GetWindKind() const
{
    return m_pModel->GetWindState().m_nKind;
}

void CTreeModelForceHost::GetMaterialColor(std::int32_t nMaterial, float afColor[4]) const
{
    // White is written first, so the early return below still leaves a usable colour.
    afColor[0] = afColor[1] = afColor[2] = afColor[3] = 1.0f;
    CAssets* pAssets = m_pModel->GetAssets();
    // Having no assets is folded into the not-found index -1, and one test covers both cases.
    const int nIndex = pAssets != nullptr ? pAssets->FindMaterialIndex(nMaterial) : -1;
    if (nIndex < 0)
        return;
    // The colour slot's tint stands for the material in the fixed-function picture.
    const CAssets::STextureSlot& slot = pAssets->GetMaterials()[std::size_t(nIndex)].Maps[0];
    // Only red, green and blue come from the slot; alpha stays 1. A tint of 0.5, 0.25, 0 gives
    // {0.5, 0.25, 0, 1}.
    afColor[0] = slot.ColorX;
    afColor[1] = slot.ColorY;
    afColor[2] = slot.ColorZ;
}
