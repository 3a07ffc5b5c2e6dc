#include "nodes/SNodeVertexEdits.h"

#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "mesh/SSkinMesh.h"

#include <QString>

#include <algorithm>
#include <set>

namespace
{

// The GUID of the node's generator; false without a generator.
bool GetGeneratorGuid(CNode* pNode, SGUID& guid)
{
    CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : nullptr;
    if (pGenerator == nullptr)
        return false;
    guid = pGenerator->GetGUID();
    return true;
}

} // namespace

SNodeVertexEdits::SNodeVertexEdits(int nSkin, int nLod) : m_nSkin(nSkin), m_nLod(nLod) {}

// ---- Selection ----

void SNodeVertexEdits::ClearSelection()
{
    for (SVertexSelection& selection : m_aSelection)
    {
        selection.State = 0;
        selection.Strength = 0.0f;
    }
    m_nSelectedCount = 0;
    UpdateSelectionSummary();
}

void SNodeVertexEdits::SelectAll()
{
    for (SVertexSelection& selection : m_aSelection)
    {
        selection.State = 1;
        selection.Strength = 0.0f;
    }
    m_nSelectedCount = std::uint32_t(m_aSelection.size());
    UpdateSelectionSummary();
}

bool SNodeVertexEdits::HitTriangle(const SVector3& vecPoint, int nFirstIndex, float fRadius)
{
    if (m_pMesh == nullptr)
        return false;
    bool bHit = false;
    // The index comes from a pick in the viewport: only a whole triangle of the list is examined.
    if (nFirstIndex >= 0 && std::uint64_t(nFirstIndex) + 2 < m_pMesh->m_uiNumIndices)
    {
        for (int k = 0; k < 3 && !bHit; ++k)
        {
            const std::uint32_t nVertex = m_pMesh->m_pIndices[nFirstIndex + k];
            if (nVertex >= m_pMesh->m_uiNumVertices || nVertex >= m_aSelection.size())
                continue;
            if ((m_pMesh->m_pVertices[nVertex].m_vecPosition - vecPoint).Length() < fRadius)
            {
                m_aSelection[nVertex].State = 1;
                m_aSelection[nVertex].Strength = 1.0f;
                bHit = true;
            }
        }
    }
    UpdateInspectorText(false);
    return bHit;
}

void SNodeVertexEdits::BrushSelect(const SVector3& vecPoint, const SVector3& vecViewDirection, float fRadius,
                                   bool bDeselect)
{
    if (m_pMesh == nullptr || m_pMesh->m_uiNumVertices != m_aSelection.size())
        return;
    for (std::uint32_t i = 0; i < m_pMesh->m_uiNumVertices; ++i)
    {
        const SMeshVertex& vertex = m_pMesh->m_pVertices[i];
        if ((vertex.m_vecPosition - vecPoint).Length() > fRadius)
            continue;
        if (m_bIgnoreBackfaces && vertex.m_vecNormal.Dot(vecViewDirection) > 0.0f)
            continue;
        m_aSelection[i].State = bDeselect ? 0 : 1;
    }
    UpdateInspectorText(true);
    m_bModified = true;
}

void SNodeVertexEdits::SelectByColor()
{
    if (m_nSelectedCount == 0 || m_pSourceLods == nullptr || m_nSourceLod < 0 ||
        m_nSourceLod >= int(m_pSourceLods->size()))
        return;
    const std::vector<SMeshLodVertex>& aVertices = (*m_pSourceLods)[size_t(m_nSourceLod)].Vertices;
    if (aVertices.size() != m_aSelection.size())
        return;
    // Colours are told apart by their squared length only.
    std::set<float> setLengths;
    for (size_t i = 0; i < m_aSelection.size(); ++i)
    {
        if (m_aSelection[i].State != 0)
            setLengths.insert(aVertices[i].Color.LengthSquared());
    }
    for (size_t i = 0; i < m_aSelection.size(); ++i)
    {
        if (m_aSelection[i].State == 0 && setLengths.count(aVertices[i].Color.LengthSquared()) != 0)
            m_aSelection[i].State = 1;
    }
    UpdateInspectorText(false);
}

void SNodeVertexEdits::SelectForSpine(CNode* pNode)
{
    SGUID generatorGuid;
    const bool bHasGenerator = GetGeneratorGuid(pNode, generatorGuid);
    const size_t nCount = std::min(RigRecs.size(), m_aSelection.size());
    for (size_t i = 0; i < nCount; ++i)
    {
        SVertexSelection& selection = m_aSelection[i];
        selection.State = 0;
        selection.Strength = 0.0f;
        const SVertexRigRecord& rig = RigRecs[i];
        if (bHasGenerator && rig.Action == SVertexRigRecord::ACTION_ASSIGNED && rig.GeneratorGuid == generatorGuid &&
            rig.NodeGuid == pNode->GetGUID())
            selection.State = 1;
    }
    UpdateInspectorText(false);
    m_bModified = true;
}

// ---- Editing ----

void SNodeVertexEdits::DeleteSelected()
{
    if (Deleted.size() < m_aSelection.size())
        Deleted.resize(m_aSelection.size(), 0);
    for (size_t i = 0; i < m_aSelection.size(); ++i)
    {
        SVertexSelection& selection = m_aSelection[i];
        if (selection.State == 0)
            continue;
        Deleted[i] = 1;
        selection.State = 0;
        selection.Strength = 0.0f;
    }
    UpdateInspectorText(false);
    // Deletions are edits like moves: a record that holds them must be saved.
    m_bModified = true;
}

void SNodeVertexEdits::RemoveAll()
{
    for (SVector3& vecMove : VertexMoves)
        vecMove = SVector3();
    for (SMatrix3x3& matRotate : VertexRotates)
        matRotate.SetIdentity();
    m_vPendingTranslation = SVector3();
    m_vPendingRotation = SAxisAngle();
}

void SNodeVertexEdits::RemoveSelected()
{
    for (size_t i = 0; i < m_aSelection.size(); ++i)
    {
        if (m_aSelection[i].State == 0)
            continue;
        m_aSelection[i].Strength = 0.0f;
        if (i < VertexMoves.size())
            VertexMoves[i] = SVector3();
        if (i < VertexRotates.size())
            VertexRotates[i].SetIdentity();
    }
}

void SNodeVertexEdits::AddCustomVertex(float fU, float fV)
{
    if (m_pMesh == nullptr)
        return;
    m_bModified = true;
    CustomVerts.push_back({fU, fV});
}

bool SNodeVertexEdits::IsAffected(std::size_t nIndex) const
{
    const SVertexSelection& selection = m_aSelection[nIndex];
    return selection.State != 0 || (m_bSoftSelection && selection.Strength > 0.0f);
}

void SNodeVertexEdits::MakeStationary()
{
    const size_t nCount = std::min(RigRecs.size(), m_aSelection.size());
    for (size_t i = 0; i < nCount; ++i)
    {
        if (IsAffected(i))
            RigRecs[i].Action = SVertexRigRecord::ACTION_STATIONARY;
    }
    m_bModified = true;
}

void SNodeVertexEdits::ForgetSpine()
{
    const size_t nCount = std::min(RigRecs.size(), m_aSelection.size());
    for (size_t i = 0; i < nCount; ++i)
    {
        if (IsAffected(i))
            RigRecs[i].Action = SVertexRigRecord::ACTION_AUTOMATIC;
    }
    m_bModified = true;
}

void SNodeVertexEdits::TransferRigging(CNode* pNode)
{
    SGUID generatorGuid;
    if (pNode == nullptr || !GetGeneratorGuid(pNode, generatorGuid))
        return;
    const SGUID nodeGuid = pNode->GetGUID();
    const size_t nCount = std::min(RigRecs.size(), m_aSelection.size());
    for (size_t i = 0; i < nCount; ++i)
    {
        if (m_aSelection[i].State != 0)
            RigRecs[i] = {generatorGuid, nodeGuid, 1.0f, SVertexRigRecord::ACTION_ASSIGNED};
    }
    // Soft-selected vertices follow by their weight, selected ones included.
    if (m_bSoftSelection)
    {
        for (size_t i = 0; i < nCount; ++i)
        {
            const float fStrength = m_aSelection[i].Strength;
            if (fStrength > 0.0f)
                RigRecs[i] = {generatorGuid, nodeGuid, fStrength, SVertexRigRecord::ACTION_ASSIGNED};
        }
    }
    m_bModified = true;
}

void SNodeVertexEdits::CopyRigRecord(const SNodeVertexEdits& source, int nIndex, int nSourceIndex)
{
    if (nIndex < 0 || nIndex >= int(RigRecs.size()) || nSourceIndex < 0 || nSourceIndex >= int(source.RigRecs.size()))
        return;
    RigRecs[size_t(nIndex)] = source.RigRecs[size_t(nSourceIndex)];
}

void SNodeVertexEdits::CopyRigRecords(const SNodeVertexEdits& source)
{
    if (&source != this)
        RigRecs = source.RigRecs;
}

void SNodeVertexEdits::ResetRigRecords()
{
    RigRecs.resize(m_aSelection.size());
    for (SVertexRigRecord& rig : RigRecs)
    {
        rig.Strength = 0.0f;
        rig.Action = SVertexRigRecord::ACTION_AUTOMATIC;
    }
}

void SNodeVertexEdits::SetFalloffStyle(int nStyle)
{
    m_eFalloff = nStyle;
    UpdateInspectorText(false);
    m_bModified = true;
}

void SNodeVertexEdits::SetFalloffDistance(float fDistance)
{
    m_fFalloffDistance = fDistance;
    UpdateInspectorText(false);
    m_bModified = true;
}

void SNodeVertexEdits::SetSoftSelection(bool bOn)
{
    m_bSoftSelection = bOn;
    UpdateInspectorText(false);
    m_bModified = true;
}

void SNodeVertexEdits::SetFlow(bool bOn)
{
    m_bFlow = bOn;
    m_bModified = true;
}

void SNodeVertexEdits::SetIgnore(bool bOn)
{
    m_bIgnoreBackfaces = bOn;
    m_bModified = true;
}

// ---- Gizmo and undo ----

void SNodeVertexEdits::SetPendingTransform(const SVector3& vecTranslation, const SVector3& vecAxis, float fAngle)
{
    // The helper reports its own placement too; only the user's drag counts.
    if (m_bIgnoreHelper)
        return;
    m_bModified = true;
    m_vPendingTranslation = vecTranslation;
    m_vPendingRotation = SAxisAngle(vecAxis, fAngle);
    UpdateMoveInspectorText();
    if (m_pNode != nullptr)
        m_pNode->Invalidate();
}

void SNodeVertexEdits::BeginMove(const SVector3& vecTranslation, const SVector3& vecAxis, float fAngle)
{
    SetPendingTransform(vecTranslation, vecAxis, fAngle);
}

void SNodeVertexEdits::CommitMove()
{
    if (m_pNode == nullptr || m_pMesh == nullptr)
        return;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(m_pNode, QStringLiteral("Vertex move"), false);
}

// ---- Lookups ----

void SNodeVertexEdits::CollectRigGuids(const std::vector<CNode*>& apCandidates)
{
    m_mapRigTargets.clear();
    std::map<SGUID, CGenerator*, SGuidLess> mapGenerators;
    for (CNode* pCandidate : apCandidates)
    {
        if (pCandidate == nullptr)
            continue;
        if (CGenerator* pGenerator = pCandidate->GetGenerator())
            mapGenerators[pGenerator->GetGUID()] = pGenerator;
    }
    const SGUID& branchClass = GetNodeTypeIdentity(NODE_TYPE_BRANCH).m_classId;
    for (const SVertexRigRecord& rig : RigRecs)
    {
        if (rig.Action != SVertexRigRecord::ACTION_ASSIGNED || m_mapRigTargets.count(rig.NodeGuid) != 0)
            continue;
        const auto it = mapGenerators.find(rig.GeneratorGuid);
        if (it == mapGenerators.end())
            continue;
        for (CNode* pNode : it->second->GetNodes())
        {
            if (pNode != nullptr && pNode->GetClassId() == branchClass && pNode->GetGUID() == rig.NodeGuid)
            {
                m_mapRigTargets[rig.NodeGuid] = pNode;
                break;
            }
        }
    }
}

const SVertexRigRecord* SNodeVertexEdits::GetRigRecord(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(RigRecs.size()))
        return nullptr;
    return &RigRecs[size_t(nIndex)];
}

CNode* SNodeVertexEdits::FindByGuid(const SGUID& guid) const
{
    const auto it = m_mapRigTargets.find(guid);
    return it != m_mapRigTargets.end() ? it->second : nullptr;
}

bool SNodeVertexEdits::IsDeleted(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(Deleted.size()) && Deleted[size_t(nIndex)] == 1;
}

void SNodeVertexEdits::AppendFeaturePoints(std::vector<double>& adOutput, double dUScale, double dVLimit) const
{
    for (size_t i = 0; i < CustomVerts.size(); ++i)
    {
        const std::array<float, 2>& afVertex = CustomVerts[i];
        // Custom vertices follow the base vertices in the deletion list.
        const std::uint64_t nIndex = std::uint64_t(m_uiLastCount) + i;
        const bool bDeleted = nIndex < Deleted.size() && Deleted[size_t(nIndex)] == 1;
        if (!bDeleted)
        {
            if (dVLimit > double(afVertex[1]))
            {
                adOutput.push_back(double(afVertex[0]) * dUScale);
                adOutput.push_back(double(afVertex[1]));
            }
        }
        else if (adOutput.size() >= 2)
        {
            const double dU = adOutput[0];
            const double dV = adOutput[1];
            adOutput.push_back(dU);
            adOutput.push_back(dV);
        }
    }
}
