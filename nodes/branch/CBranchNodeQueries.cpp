#include "nodes/branch/CBranchNode.h"
#include "nodes/NodeIcon.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/branch/SSubdivisionSkin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr float kfBranchQueryPi = 3.14159265358979f;

ZelProperty* BranchGeneratorProperty(const CNode::PropertyList* pProperties, int nRecord)
{
    if (pProperties == nullptr || nRecord < 0 || std::size_t(nRecord) >= pProperties->size())
        return nullptr;
    return (*pProperties)[std::size_t(nRecord)];
}

bool BranchGeneratorBool(const CNode::PropertyList* pProperties, int nRecord)
{
    ZelProperty* pProperty = BranchGeneratorProperty(pProperties, nRecord);
    return pProperty != nullptr && pProperty->GetBool();
}

std::int32_t BranchGeneratorInt(const CNode::PropertyList* pProperties, int nRecord)
{
    ZelProperty* pProperty = BranchGeneratorProperty(pProperties, nRecord);
    return pProperty != nullptr ? pProperty->GetInt() : 0;
}

constexpr std::array<float, 4> BranchColor(int nRed, int nGreen, int nBlue)
{
    return {float(nRed) / 255.0f, float(nGreen) / 255.0f, float(nBlue) / 255.0f, 1.0f};
}
} // namespace

// ---- Identity ----

std::array<float, 4> CBranchNode::GetEditorColor(const PropertyList* pGeneratorProperties) const
{
    if (BranchGeneratorBool(pGeneratorProperties, R_DECORATOR_ENABLED))
        return BranchColor(170, 70, 35);
    if (BranchGeneratorBool(pGeneratorProperties, R_SPINE_DROOP_ENABLED))
        return BranchColor(153, 170, 35);
    switch (BranchGeneratorInt(pGeneratorProperties, R_SKIN_TYPE))
    {
    case 1:
    case 2:
        return BranchColor(7, 104, 133);
    case 3:
        return {0.0f, 0.0f, 0.0f, 1.0f};
    default:
        return BranchColor(133, 35, 7);
    }
}

bool CBranchNode::LoadNodeIcon(const PropertyList* pGeneratorProperties)
{
    // The same order of rules as the generator's colour.
    if (BranchGeneratorBool(pGeneratorProperties, R_DECORATOR_ENABLED))
        return BindNodeIcon("/../app_data/generator_branch_node_decorator.tga");
    if (BranchGeneratorBool(pGeneratorProperties, R_SPINE_DROOP_ENABLED))
        return BindNodeIcon("/../app_data/generator_branch_node_vine.tga");
    switch (BranchGeneratorInt(pGeneratorProperties, R_SKIN_TYPE))
    {
    case 1:
    case 2:
        return BindNodeIcon("/../app_data/generator_branches_subd.tga");
    case 3:
        return BindNodeIcon("/../app_data/generator_branch_spine.tga");
    default:
        return BindNodeIcon("/../app_data/generator_branch_node.tga");
    }
}

QString CBranchNode::GetGeometryKind(const PropertyList* pGeneratorProperties) const
{
    const std::int32_t nSkinType = pGeneratorProperties != nullptr ? BranchGeneratorInt(pGeneratorProperties, R_SKIN_TYPE)
                                                                   : GetIntSetting(R_SKIN_TYPE);
    switch (nSkinType)
    {
    case 0:
        return GetTypeKey() + QStringLiteral("_Polygons");
    case 1:
    case 2:
        return GetTypeKey() + QStringLiteral("_SubD");
    case 3:
        return GetTypeKey() + QStringLiteral("_Spine");
    default:
        return GetTypeKey();
    }
}

int CBranchNode::GetNodeTypeCode() const { return 8; }
bool CBranchNode::IsBranchLike() const { return true; }
bool CBranchNode::SupportsBends() const { return true; }
bool CBranchNode::SupportsClickPlace() const { return true; }
bool CBranchNode::CanBeHandDrawn() const { return true; }

bool CBranchNode::IsSubdivisionParticipant() const
{
    const std::int32_t nSkinType = GetIntSetting(R_SKIN_TYPE);
    return nSkinType == 1 || nSkinType == 2;
}

int CBranchNode::LodKind() const
{
    if (IsSpineOnly())
        return 6;
    return GetBoolSetting(R_DECORATOR_ENABLED) ? 1 : 0;
}

// ---- Lengths, sizes and geometry parts ----

float CBranchNode::GetLength() const
{
    return m_fReportedLength;
}

int CBranchNode::GetForceFrameMode() const
{
    return GetIntSetting(R_FORCES_ALIGN_STYLE);
}

float CBranchNode::GetForceFrameWeight() const
{
    return GetFloatSetting(R_FORCES_ALIGN_AMOUNT);
}

float CBranchNode::GetRadius() const
{
    if (IsSpineOnly())
    {
        const CNode* pParent = GetParentNode();
        return pParent != nullptr ? pParent->GetRadius() : 0.0f;
    }
    return m_fRadius;
}

SMatrix3x3 CBranchNode::GetStartFrame() const
{
    if (m_sLod0.m_vSpinePoints.empty())
        return CNode::GetStartFrame();
    return m_sLod0.m_vSpinePoints.front().m_mFrame;
}

float CBranchNode::GetSpineLength() const
{
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    return aPoints.empty() ? 0.0f : aPoints.back().m_fLength - aPoints.front().m_fLength;
}

float CBranchNode::GetSurfaceArea() const
{
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    float fArea = 0.0f;
    for (std::size_t i = 1; i < aPoints.size(); ++i)
    {
        const float fMeanRadius = 0.5f * (aPoints[i - 1].m_fRadius + aPoints[i].m_fRadius);
        fArea += 2.0f * kfBranchQueryPi * fMeanRadius * (aPoints[i].m_fLength - aPoints[i - 1].m_fLength);
    }
    return fArea;
}

void CBranchNode::ExpandBounds(SBox& box) const
{
    CNode::ExpandBounds(box);
    if (IsActiveInHierarchy(false) && !m_sLod0.HasNoSkin())
        m_sLod0.m_sMainSkin.ExpandBounds(box);
}

int CBranchNode::GetSkinCount() const
{
    return 2;
}

QString CBranchNode::GetGeometryPartName(int nPart) const
{
    switch (nPart)
    {
    case 0:
        return QStringLiteral("Branch");
    case 1:
        return QStringLiteral("Blend");
    default:
        return QStringLiteral("Error");
    }
}

SSkinMesh* CBranchNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SBranchLodGeometry* pLevel = GetLevel(nLod);
    if (pLevel == nullptr)
        return nullptr;
    if (nPart == 0)
        return &pLevel->m_sMainSkin;
    if (nPart == 1)
        return &pLevel->m_sWeldSkin;
    return nullptr;
}

bool CBranchNode::HasStitchableGeometry() const
{
    const SBranchLodGeometry* pLevel = GetLevel(0);
    return pLevel != nullptr && pLevel->m_sMainSkin.m_uiNumIndices > 0;
}

bool CBranchNode::GetStitchMeshes(int nLod, const SSkinMesh*& pSource, SSkinMesh*& pMesh)
{
    SBranchLodGeometry* pLevel = GetLevel(nLod);
    pMesh = pLevel != nullptr && pLevel->m_sMainSkin.m_uiNumIndices > 0 ? &pLevel->m_sMainSkin : nullptr;
    pSource = pMesh;
    return pMesh != nullptr;
}

int CBranchNode::GetSegmentCount() const
{
    return m_sLod0.m_pSplitSpines ? int(m_sLod0.m_pSplitSpines->size()) : 1;
}

void CBranchNode::GetSegment(int nSegment, int nSpineLevel, const std::vector<SSpinePoint>*& pSamples,
                             const SSkinMesh*& pSkin, const SSkinMesh*& pWeldSkin, bool& bSkinny, bool& bBreak,
                             bool /*bForward*/) const
{
    // Extensions that have not started growing hand over their parent's geometry once the growth
    // pass keeps its records; until then every branch answers with its own.
    const SBranchLodGeometry* pLevel = GetLevel(nSpineLevel);
    if (pLevel == nullptr)
        pLevel = &m_sLod0;
    pSkin = &pLevel->m_sMainSkin;
    pWeldSkin = &pLevel->m_sWeldSkin;
    constexpr int knReversedSpine = -5;
    if (nSegment == knReversedSpine)
    {
        pSamples = pLevel->m_pReversedSpine ? pLevel->m_pReversedSpine.get() : &pLevel->m_vSpinePoints;
        return;
    }
    if (nSegment >= 0 && pLevel->m_pSplitSpines && std::size_t(nSegment) < pLevel->m_pSplitSpines->size())
    {
        pSamples = &(*pLevel->m_pSplitSpines)[std::size_t(nSegment)];
        const bool bSplitOrder = (m_uiBranchFlags & kuSplitOrder) != 0;
        bSkinny = (true ^ (nSegment == 0) ^ bSplitOrder);
        bBreak = false;
        return;
    }
    pSamples = &pLevel->m_vSpinePoints;
    bSkinny = true;
    bBreak = m_bBroken || m_bTrimmed;
}

// ---- Small queries of editing tools and the model ----

bool CBranchNode::GetBendHandlePosition(float fFraction, SVector3& vecPosition, int nOffset) const
{
    if (m_vSpine.empty())
        return false;
    const int nRounded = int((float(m_vSpine.size()) - 1.0f) * fFraction + 0.5f);
    const int nChosen = nOffset <= nRounded ? nOffset + nRounded : 0;
    if (nChosen >= 0 && std::size_t(nChosen) < m_vSpine.size())
        vecPosition = m_vSpine[std::size_t(nChosen)].m_vecPosition;
    else
        vecPosition = m_vSpine.back().m_vecPosition;
    return true;
}

SMatrix3x3 CBranchNode::GetRollFrame() const
{
    SMatrix3x3 matFrame;
    // About world up: the Y axis of the identity frame.
    matFrame.RotateY(GetFloatSetting(R_SPINE_ORIENTATION_ROLL) * 180.0f);
    return matFrame;
}

float CBranchNode::GetWindCurveValue(float fX) const
{
    const ZelBezierSpline* pCurve =
        m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_WIND_GAMES_WEIGHT_AMOUNT) : nullptr;
    return m_aParameters[R_WIND_GAMES_WEIGHT_AMOUNT].EvaluateCurveAt(std::clamp(fX, 0.0f, 1.0f), pCurve, m_vecEdits);
}

bool CBranchNode::CanUseFreehandTool() const
{
    return !GetBoolSetting(R_DECORATOR_ENABLED);
}

bool CBranchNode::CanPaintDisplacement() const { return CanUseFreehandTool(); }
bool CBranchNode::CanPaintFeatureVertices() const { return CanUseFreehandTool(); }
bool CBranchNode::CanPaintColors() const { return CanUseFreehandTool(); }

void CBranchNode::GetPaintWrap(bool& bWrapU, bool& bWrapV) const
{
    bWrapU = true;
    bWrapV = false;
}

bool CBranchNode::PaintsInTextureSpace() const
{
    return true;
}

float CBranchNode::GetNewCurveFit() const
{
    return GetFloatSetting(R_HAND_DRAWN_NEW_CURVE_FIT);
}

int CBranchNode::GetNewControlPointStyle() const
{
    return GetIntSetting(R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE);
}

float CBranchNode::GetResampleCurveFitScalar() const
{
    return std::max(0.0f, GetFloatSetting(R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR));
}

int CBranchNode::GetResampleControlPointStyle() const
{
    return GetIntSetting(R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE);
}

// ---- Hierarchy, drawing and older files ----

void CBranchNode::Invalidate()
{
    CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->IsStitch())
        pParent->Invalidate();
    CNode::Invalidate();
}

int CBranchNode::MapLegacyTemplateIndex(int nIndex) const
{
    if (nIndex <= 54)
        return nIndex;
    if (nIndex <= 56 || nIndex == 61 || nIndex == 62)
        return -1;
    return nIndex <= 60 ? nIndex - 2 : nIndex - 4;
}

void CBranchNode::CollectSpineStartPoints(std::vector<SVector3>& aPoints)
{
    if (GetParentNode() != nullptr && !TestState(NS_REMOVED) && !IsHidden() && !m_sLod0.m_vSpinePoints.empty())
        aPoints.push_back(m_sLod0.m_vSpinePoints.front().m_vecPosition);
    CNode::CollectSpineStartPoints(aPoints);
}

void CBranchNode::GetSpinePolyline(std::vector<SVector3>& aPoints) const
{
    for (const SSpinePoint& point : m_vSpine)
        aPoints.push_back(point.m_vecPosition);
}

void CBranchNode::GetSpineStartHint(SVector3& vecPosition, float& fValue, SVector3& vecDirection) const
{
    const SSkinMesh& skin = m_sLod0.m_sMainSkin;
    if (skin.m_uiNumVertices == 0 || skin.m_pVertices == nullptr)
        return;
    vecPosition = skin.m_pVertices[0].m_vecPosition;
    fValue = skin.m_pVertices[0].m_afTexCoords[0];
    vecDirection =
        m_sLod0.m_vSpinePoints.empty() ? SVector3(1, 0, 0) : m_sLod0.m_vSpinePoints.front().m_mFrame.GetRow(0);
}

void CBranchNode::GetStartPointAndUp(SVector3& vecPoint, SVector3& vecUp) const
{
    vecPoint = m_vecStartPosition;
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    if (aPoints.empty())
        vecUp = SVector3(1, 1, 1);
    else
        vecUp = aPoints[std::min<std::size_t>(1, aPoints.size() - 1)].m_mFrame.GetRow(2);
}

void CBranchNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_REMOVED) || TestState(NS_DELETED) || IsHidden())
        return;
    SSkinMesh* pSkin = IsSubdivisionParticipant() && m_pSubdivision ? &m_pSubdivision->m_sSkin : &m_sLod0.m_sMainSkin;
    if (pSkin->m_uiNumVertices > 0)
        apParts.push_back(pSkin);
}

SSkinMesh* CBranchNode::GetPaintMesh()
{
    return &m_sLod0.m_sMainSkin;
}

void CBranchNode::SetLodCount(int nCount)
{
    m_vLods.clear();
    m_vLods.resize(std::size_t(std::max(nCount - 1, 0)));
}
