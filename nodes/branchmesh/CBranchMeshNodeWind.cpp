#include "nodes/branchmesh/CBranchMeshNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SSpinePoint.h"
#include "model/generators/CGenerator.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/SVertexRigRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A spine-only branch: a branch with a spine but no skin.
bool IsBranchMeshWindSpine(CNode* pNode)
{
    CGenerator* pGenerator = pNode->GetGenerator();
    return pNode->GetBranchHost() == pNode && pGenerator != nullptr && !pNode->HasSkin(pGenerator->GetRecordProperties());
}

// Every spine-only branch of the subtree, depth first, a node before its children.
void CollectSpineOnlyBranches(ZelDisplayObject* pObject, std::vector<CNode*>& apSpines)
{
    CNode* pNode = CNode::AsNodeObject(pObject);
    if (pNode == nullptr)
        return;
    if (IsBranchMeshWindSpine(pNode))
        apSpines.push_back(pNode);
    for (ZelDisplayObject* pChild : pNode->GetChildList())
        CollectSpineOnlyBranches(pChild, apSpines);
}

// A bound vertex keeps only its weight's share of its level's wind weight.
void ScaleBranchMeshWindWeight(SVertexAttributes& attributes, int nMode, int nLevel, float fWeight)
{
    float* af = attributes.m_afValues;
    const auto scaleWhole = [fWeight](float& f) { f *= fWeight; };
    // The packed layouts keep the weight x 1000 in the integer part beside a fraction.
    const auto scalePacked = [fWeight](float& f) {
        const float fFraction = f - std::trunc(f);
        f = std::trunc(((f - fFraction) / 1000.0f) * fWeight * 1000.0f) + fFraction;
    };
    if (nMode == 7)
    {
        if (nLevel >= 1 && nLevel <= 4)
            scaleWhole(af[nLevel * 3 - 1]);
    }
    else if (nMode == 6)
    {
        if (nLevel == 1)
        {
            scaleWhole(af[3]);
            scaleWhole(af[10]);
        }
        else if (nLevel == 2)
        {
            scaleWhole(af[7]);
            scaleWhole(af[11]);
        }
    }
    else if (nMode <= 5)
    {
        if (nLevel == 1)
            scalePacked(af[0]);
        else if (nLevel == 2)
            scalePacked(af[2]);
    }
}
} // namespace

void CBranchMeshNode::UpdateSpineWind(int nLod)
{
    const std::int32_t nMode = ParamInt(R_WIND_COMPUTE_WEIGHTS_FROM_SPINES);
    if (nMode == SPINE_WIND_DISABLED)
        return;
    if (m_pGenerator != nullptr)
        m_pGenerator->MarkSpineWind();
    // Spines are searched from the topmost branch mesh of a chain of them.
    CNode* pRoot = this;
    while (CNode* pParent = pRoot->GetParentNode())
    {
        if (!pParent->IsBranchMeshNode())
            break;
        pRoot = pParent;
    }
    std::vector<CNode*> apSpines;
    for (ZelDisplayObject* pChild : pRoot->GetChildList())
        CollectSpineOnlyBranches(pChild, apSpines);
    SLodGeometry* pRecord = GetLodRecord(nLod);
    if (!apSpines.empty() && pRecord != nullptr)
        ApplySpineWind(nLod, *pRecord, SVertexAttributes::CurrentMode(), apSpines);
}

void CBranchMeshNode::ApplySpineWind(int nLod, SLodGeometry& record, int nMode, const std::vector<CNode*>& apSpines)
{
    const bool bBestGuess = ParamInt(R_WIND_COMPUTE_WEIGHTS_FROM_SPINES) == SPINE_WIND_BEST_GUESS;
    // Rig records come with the user's vertex edits; a mesh without them is guessed only.
    SNodeVertexEdits* pEdits = GetVertexEdits(0, nLod, false);
    if (pEdits != nullptr)
        pEdits->CollectRigGuids(apSpines);
    SSkinMesh& main = record.m_main;
    for (std::uint32_t i = 0; i < main.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = main.m_pVertices[i];
        const SVertexRigRecord* pRig = pEdits != nullptr ? pEdits->GetRigRecord(int(i)) : nullptr;
        if (pRig != nullptr && pRig->Action == SVertexRigRecord::ACTION_STATIONARY)
            continue;

        SSpinePoint guess;
        bool bGuessed = false;
        if (bBestGuess)
        {
            float fBest = std::numeric_limits<float>::max();
            for (CNode* pSpine : apSpines)
            {
                SSpinePoint point;
                float fDistance = 0.0f;
                if (pSpine->SampleSpinePoint(nLod, vertex.m_vecPosition, point, fDistance) && fDistance < fBest)
                {
                    fBest = fDistance;
                    guess = point;
                    bGuessed = true;
                }
            }
        }

        if (pRig != nullptr && pRig->Action == SVertexRigRecord::ACTION_ASSIGNED)
        {
            CNode* pBound = pEdits->FindByGuid(pRig->NodeGuid);
            SSpinePoint point;
            float fDistance = 0.0f;
            if (pBound != nullptr && std::find(apSpines.begin(), apSpines.end(), pBound) != apSpines.end() &&
                pBound->SampleSpinePoint(nLod, vertex.m_vecPosition, point, fDistance))
            {
                vertex.m_sAttributes = point.m_sAttributes;
                if (pRig->Strength < 1.0f)
                    ScaleBranchMeshWindWeight(vertex.m_sAttributes, nMode, pBound->GetWindLevel(), pRig->Strength);
                continue;
            }
        }
        if (bGuessed)
            vertex.m_sAttributes = guess.m_sAttributes;
    }
}
