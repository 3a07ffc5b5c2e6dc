#include "nodes/cage/CCageNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SCageFace.h"
#include "nodes/SPropertyTemplate.h"
#include "nodes/cage/SCageKeptSurface.h"
#include "nodes/cage/SCageRefineCache.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace
{
const SNodeTypeRegistration s_cageNodeRegistration("CCageNode", []() -> CNode* { return new CCageNode; });

constexpr int knCagePresetLinearGrowth = 4;

const QString& CageLevelKey()
{
    static const QString s_strKey = QStringLiteral("Subdivision:Level");
    return s_strKey;
}

const QString& CageRelaxKey()
{
    static const QString s_strKey = QStringLiteral("Subdivision:Relax");
    return s_strKey;
}
} // namespace

std::vector<QString> CCageNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Cage")};
}

void CCageNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    SPropertyTemplate& level = aRecords[R_SUBDIVISION_LEVEL];
    level.m_strKey = CageLevelKey();
    level.SetTypedDefault('I', 0.0f, 0.0f);
    level.m_fMinimum = 0.0f;
    level.m_fMaximum = 12.0f;
    level.m_nSeedSlot = 0;
    level.m_uFlagsA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;

    SPropertyTemplate& relax = aRecords[R_SUBDIVISION_RELAX];
    relax.m_strKey = CageRelaxKey();
    relax.SetTypedDefault('R', 0.25f, 0.0f);
    relax.m_fMinimum = 0.0f;
    relax.m_fMaximum = 1.0f;
    relax.m_nSeedSlot = 0;
    // The curve maps the normalised relax weight of each welded vertex.
    relax.m_uFlagsA |= SPropertyTemplate::kA0ProfileCurve | SPropertyTemplate::kA5ValueRow |
                       SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
    relax.m_nProfileCurvePreset = knCagePresetLinearGrowth;
}

std::vector<int> CCageNode::ClassPropertyOrder()
{
    return {R_SUBDIVISION_LEVEL, R_SUBDIVISION_RELAX};
}

CCageNode::CCageNode() : m_pKept(std::make_unique<SCageKeptSurface>())
{
    UseParameters(m_aParameters);
}

CCageNode::~CCageNode() = default;

bool CCageNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* /*pGeneratorProperties*/,
                                  bool /*bHandDrawn*/, bool /*bModelFlag*/) const
{
    return pProperty == nullptr || !pProperty->GetName().contains(QStringLiteral("Forces:"));
}

void CCageNode::AddParticipant(CNode* pNode)
{
    if (pNode == nullptr || !pNode->IsSubdivisionParticipant())
        return;
    std::lock_guard<std::mutex> lock(m_participantLock);
    if (std::find(m_apParticipants.begin(), m_apParticipants.end(), pNode) == m_apParticipants.end())
        m_apParticipants.push_back(pNode);
}

std::vector<CNode*> CCageNode::GetParticipants() const
{
    std::vector<CNode*> apNodes;
    {
        std::lock_guard<std::mutex> lock(m_participantLock);
        apNodes = m_apParticipants;
    }
    // The tree's own order: hierarchy key, then seed id, then type.
    std::stable_sort(apNodes.begin(), apNodes.end(), [](const CNode* pA, const CNode* pB) {
        return std::make_tuple(pA->GetHierarchyKey(), pA->GetSeedId(), pA->GetNodeTypeIndex()) <
               std::make_tuple(pB->GetHierarchyKey(), pB->GetSeedId(), pB->GetNodeTypeIndex());
    });
    return apNodes;
}

CNode* CCageNode::GetQuadParticipant(int nQuad) const
{
    if (nQuad < 0 || std::size_t(nQuad) >= m_vecQuadParticipants.size())
        return nullptr;
    const std::uint32_t uiParticipant = m_vecQuadParticipants[std::size_t(nQuad)];
    return uiParticipant < m_vecParticipants.size() ? m_vecParticipants[uiParticipant].m_pNode : nullptr;
}

void CCageNode::Reset()
{
    {
        std::lock_guard<std::mutex> lock(m_participantLock);
        m_apParticipants.clear();
    }
    // The relaxed cage and the output lists go to the kept surface, which a refinement with nothing
    // changed takes back.
    if (!m_vecParticipants.empty())
    {
        m_pKept->m_aParticipants = std::move(m_vecParticipants);
        m_pKept->m_aCagePositions = std::move(m_vecCagePositions);
    }
    m_vecParticipants.clear();
    m_vecQuadParticipants.clear();
    m_vecCagePositions.clear();
    m_vecQuadIndices.clear();
    m_vecQuadRecords.clear();
    m_bRefinePending = true;
}

void CCageNode::ComputeSpine()
{
    SetState(NS_VALID_POSITION, false);
    Reset();
    // Room for the attachment details a parent may write back.
    std::array<std::uint8_t, 256> auDetails{};
    if (GetParentNode() != nullptr && ComputeStartFrame(auDetails.data(), nullptr, 0.0f))
        SetState(NS_VALID_POSITION, true);
}

void CCageNode::BuildGeometry(std::uint8_t /*uState*/)
{
    Reset();
}

void CCageNode::RefineCage()
{
    {
        std::lock_guard<std::mutex> lock(m_participantLock);
        m_bParticipantsComputed = !m_apParticipants.empty();
    }
    RejoinParticipants();
    if (m_bRefinePending)
        SubdivideCage();
}

CNode* CCageNode::GetSubdivisionCage() const
{
    return const_cast<CCageNode*>(this);
}

bool CCageNode::GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                                   SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                   float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId,
                                   CGenerator* pGenerator, bool bFlag)
{
    if (!TestState(NS_VALID_POSITION))
        return false;
    // Children sit on the cage as if they sat on its parent.
    if (CNode* pParent = GetParentNode())
        return pParent->GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame, matParentFrame,
                                           fAttachValue, fAttachRadius, pDetails, uiSeedId, pGenerator, bFlag);
    vecPosition = m_vecStartPosition;
    matFrame = m_matStartFrame;
    matParentFrame = m_matStartFrame;
    fAttachValue = m_fAttachValue;
    fAttachRadius = m_fAttachRadius;
    return true;
}

float CCageNode::GetLength() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetLength() : 1.0f;
}

float CCageNode::GetSizeScalar() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSizeScalar() : CNode::GetSizeScalar();
}

float CCageNode::GetRadiusForChildren() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetRadiusForChildren() : CNode::GetRadiusForChildren();
}

bool CCageNode::IsRootLike() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr && (pParent->IsTreeRoot() || pParent->IsRootLike());
}

bool CCageNode::ReadsOwnerRecords() const
{
    const CGenerator* pGenerator = GetGenerator();
    const CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
    return pTemplate != nullptr && pTemplate->GetNodeTypeIndex() != NODE_TYPE_CAGE;
}

int CCageNode::GetSubdivisionLevel() const
{
    int nLevel = 0;
    if (ReadsOwnerRecords())
    {
        ZelProperty* pLevel = GetGenerator()->FindProperty(CageLevelKey());
        nLevel = pLevel != nullptr ? pLevel->GetInt() : 0;
    }
    else
    {
        nLevel = m_aParameters[R_SUBDIVISION_LEVEL].GetInt(m_vecEdits);
    }
    // A degraded compute shows the bare cage while the user drags.
    const CGenerator* pGenerator = GetGenerator();
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pModel != nullptr && pModel->IsDegradedCompute() && pApp != nullptr && pApp->IsDraggingValueControl())
        return 0;
    return std::max(nLevel, 0);
}

int CCageNode::LimitLevelForFaces(int nLevel, std::size_t uiFaces)
{
    int nLimited = 0;
    std::size_t uiRefined = uiFaces;
    // Every level makes four faces of each.
    while (nLimited < nLevel && uiRefined <= kuMaxRefinedFaces / 4)
    {
        uiRefined *= 4;
        ++nLimited;
    }
    return nLimited;
}

float CCageNode::GetRelaxAmount() const
{
    if (!ReadsOwnerRecords())
        return m_aParameters[R_SUBDIVISION_RELAX].GetFloat(m_vecEdits);
    ZelProperty* pRelax = GetGenerator()->FindProperty(CageRelaxKey());
    return pRelax != nullptr && pRelax->IsSplineProperty() ? static_cast<const CSplineProperty*>(pRelax)->GetBaseValue()
                                                           : 0.0f;
}

float CCageNode::EvaluateRelaxCurve(float fWeight) const
{
    CGenerator* pGenerator = GetGenerator();
    if (pGenerator == nullptr)
        return fWeight;
    if (!ReadsOwnerRecords())
        return pGenerator->GetPropertyCurve(R_SUBDIVISION_RELAX) != nullptr
                   ? EvaluateParameterCurve(fWeight, R_SUBDIVISION_RELAX)
                   : fWeight;
    ZelProperty* pRelax = pGenerator->FindProperty(CageRelaxKey());
    if (pRelax == nullptr || !pRelax->IsSplineProperty())
        return fWeight;
    const auto* pSpline = static_cast<const CSplineProperty*>(pRelax);
    return pSpline->GetProfileCurve() != nullptr ? pSpline->EvaluateProfile(fWeight) : fWeight;
}

void CCageNode::RejoinParticipants()
{
    // Only participants whose geometry pass ran this compute registered themselves; the rest
    // still belong to the surface with the faces they built before. The list is made afresh from
    // the tree, so that a node pruned since it registered is not kept.
    const CGenerator* pGenerator = GetGenerator();
    if (pGenerator == nullptr)
        return;
    std::vector<CNode*> apLive;
    std::vector<CNode*> apPending;
    for (CNode* pOwner : pGenerator->GetNodes())
    {
        if (pOwner != nullptr && pOwner->GetCage() == this)
            apPending.push_back(pOwner);
    }
    while (!apPending.empty())
    {
        CNode* pNode = apPending.back();
        apPending.pop_back();
        for (ZelDisplayObject* pChild : pNode->GetChildList())
        {
            if (CNode* pChildNode = CNode::AsNodeObject(pChild))
                apPending.push_back(pChildNode);
        }
        if (!pNode->IsSubdivisionParticipant() || pNode->IsHiddenOrIsolated() || pNode->TestState(NS_REMOVED) ||
            pNode->TestState(NS_CULLED) || pNode->HasFailedAttachment())
            continue;
        const CGenerator* pNodeGenerator = pNode->GetGenerator();
        if (pNodeGenerator != nullptr && pNodeGenerator->IsFullyHidden())
            continue;
        const std::vector<SCageFace>* pFaces = pNode->GetCageRecords();
        if (pFaces != nullptr && !pFaces->empty() && pNode->FindOwningCage() == this)
            apLive.push_back(pNode);
    }
    {
        std::lock_guard<std::mutex> lock(m_participantLock);
        m_apParticipants.clear();
    }
    for (CNode* pNode : apLive)
        AddParticipant(pNode);
    if (!apLive.empty())
    {
        m_bRefinePending = true;
        return;
    }
    // Nothing takes part any more: the cage that was drawn is gone with its participants.
    m_pKept->m_bValid = false;
    m_vecParticipants.clear();
    m_vecQuadParticipants.clear();
    m_vecCagePositions.clear();
    m_vecQuadIndices.clear();
    m_vecQuadRecords.clear();
}
