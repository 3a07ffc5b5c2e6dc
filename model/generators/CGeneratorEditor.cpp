/*
 * Drives a generator's icon in the graph editor: its glide, its folding, its fade and its colours,
 * along with the count and badge shown for it. Movement rests on three shared points, start,
 * target and current position, and every step writes the interpolated point back as the current
 * one. Folding flips one flag and then cascades through the children, which set their own points
 * and fade state. The fade state settles only when the fade factor is asked for at the end of a
 * transition.
 */
#include "model/generators/CGenerator.h"

#include "framework/ZelStringUtils.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <cmath>
#include <vector>

namespace
{
// Degrees between the markers of two forces around one icon.
constexpr float kfForceMarkerStep = 29.0f;
} // namespace

// Blends linearly from start to target and stores the result as the current position. With start
// 10, target 30 and fT 0.25 a coordinate becomes 15. fT is not clamped, so values above 1
// overshoot the target.
std::array<float, 2> CGenerator::InterpolateEditorPosition(float fT)
{
    for (size_t i = 0; i < m_afEditorPosition.size(); ++i)
        m_afEditorPosition[i] = m_afEditorStart[i] + (m_afEditorTarget[i] - m_afEditorStart[i]) * fT;
    return m_afEditorPosition;
}

void CGenerator::SetEditorPosition(const std::array<float, 2>& afPosition, bool bImmediate)
{
    if (bImmediate)
    {
        // All three points become equal, so a later interpolation yields this position for any fT.
        m_afEditorPosition = afPosition;
        m_afEditorStart = afPosition;
    }
    else
    {
        // The glide starts from where the icon is now, so a new target set in mid-move causes no
        // jump.
        m_afEditorStart = m_afEditorPosition;
    }
    m_afEditorTarget = afPosition;
}

void CGenerator::MoveInEditor(float fT)
{
    if (m_pModel == nullptr)
    {
        if (m_bCollapsed)
            InterpolateEditorPosition(fT);
        return;
    }
    if (m_bCollapsed)
    {
        // A folded branch of the graph travels with the icon that folds it.
        const std::array<float, 2> afPosition = InterpolateEditorPosition(fT);
        std::vector<CGenerator*> apDescendants;
        m_pModel->GetDescendantGenerators(this, apDescendants);
        for (CGenerator* pDescendant : apDescendants)
        {
            if (pDescendant == nullptr)
                continue;
            // Each descendant restarts from its own current place and aims at the point this icon
            // has just reached, not at this icon's final target.
            pDescendant->m_afEditorStart = pDescendant->m_afEditorPosition;
            pDescendant->m_afEditorTarget = afPosition;
        }
    }
    std::vector<CGenerator*> apChildren;
    m_pModel->GetChildGenerators(this, apChildren);
    for (CGenerator* pChild : apChildren)
    {
        if (pChild != nullptr)
            pChild->MoveInEditor(fT);
    }
}

void CGenerator::ToggleCollapsed(float fT)
{
    std::vector<CGenerator*> apChildren;
    if (m_pModel != nullptr)
        m_pModel->GetChildGenerators(this, apChildren);
    // With nothing to fold, the flag must stay as it is.
    if (apChildren.empty())
        return;
    m_bCollapsed = !m_bCollapsed;
    const std::array<float, 2> afPosition = InterpolateEditorPosition(fT);
    for (CGenerator* pChild : apChildren)
    {
        if (pChild != nullptr)
            pChild->CascadeCollapse(m_bCollapsed, afPosition, fT);
    }
}

// Folding runs down the whole branch, while unfolding stops at a generator that is itself
// collapsed.
void CGenerator::CascadeCollapse(bool bCollapse, const std::array<float, 2>& afPosition, float fT)
{
    if (bCollapse)
    {
        // A generator already hidden by a nested fold keeps its fade state; otherwise it would
        // flash into view just to fade out again.
        if (!m_bHiddenByCollapse)
            m_eFadePolicy = 3;
        m_bHiddenByCollapse = true;
        m_afEditorStart = m_afEditorPosition;
        m_afEditorTarget = afPosition;
    }
    else
    {
        if (m_bHiddenByCollapse)
            m_eFadePolicy = 1;
        m_bHiddenByCollapse = false;
        // An unfolding icon appears at the point of the icon that folded it, without any glide.
        m_afEditorPosition = afPosition;
        m_afEditorStart = afPosition;
        m_afEditorTarget = afPosition;
        // A collapsed generator keeps its own descendants folded.
        if (m_bCollapsed)
            return;
    }
    std::vector<CGenerator*> apChildren;
    if (m_pModel != nullptr)
        m_pModel->GetChildGenerators(this, apChildren);
    for (CGenerator* pChild : apChildren)
    {
        if (pChild != nullptr)
            pChild->CascadeCollapse(bCollapse, afPosition, fT);
    }
}

// Not const, because a finished fade moves on to its resting state: 1 becomes 0 (shown) and 3
// becomes 2 (hidden). At fT 0.75 fading in gives 1 - 0.125 = 0.875 and fading out gives 0.125. The
// fT < 1 test also keeps a negative base away from pow.
float CGenerator::GetFadeFactor(float fT)
{
    switch (m_eFadePolicy)
    {
    case 0:
        return 1.0f;
    case 1:
        if (fT < 1.0f)
            return 1.0f - std::pow(1.0f - fT, 1.5f);
        m_eFadePolicy = 0;
        return 1.0f;
    case 2:
        return 0.0f;
    case 3:
        if (fT < 1.0f)
            return std::pow(1.0f - fT, 1.5f);
        m_eFadePolicy = 2;
        return 0.0f;
    default:
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>INTERNAL ERROR:  Invalid fade policy for %s.\n",
                                qPrintable(GetName()));
        return 1.0f;
    }
}

std::array<float, 4> CGenerator::GetBackgroundIconColor() const
{
    // An explicitly set colour wins over the template's; with neither, all four components are
    // zero, whereas the foreground falls back to opaque white.
    if (m_bSetBackgroundIconColor)
        return m_vecBackgroundIconColor;
    return m_pTemplateNode != nullptr ? m_pTemplateNode->GetEditorColor(&m_apRecordProperties)
                                      : std::array<float, 4>{};
}

std::array<float, 4> CGenerator::GetForegroundIconColor() const
{
    if (m_bSetForegroundIconColor)
        return m_vecForegroundIconColor;
    return m_pTemplateNode != nullptr ? m_pTemplateNode->GetTintColor() : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
}

void CGenerator::SetBackgroundIconColor(const std::array<float, 4>& afColor)
{
    m_bSetBackgroundIconColor = true;
    m_vecBackgroundIconColor = afColor;
}

void CGenerator::SetForegroundIconColor(const std::array<float, 4>& afColor)
{
    m_bSetForegroundIconColor = true;
    m_vecForegroundIconColor = afColor;
}

QString CGenerator::GetNodeCountText()
{
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf())
        return m_pBatchNode ? m_pBatchNode->GetBatchCountText() : QStringLiteral("0");
    // The count is the raw length of the list, in which entries can be null, so compacting comes
    // first.
    CompactNodes();
    return QString::fromStdString(FormatWithCommas(std::int64_t(m_apNodes.size())));
}

// The first drawable node decides; 0 is also the answer when there is none.
int CGenerator::GetBadgeNumber() const
{
    for (const CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr && pNode->IsDrawable(false))
            return pNode->GetWindLevel();
    }
    return 0;
}

// Each call advances the angle, so call it once per marker. Starting at 0 it gives 0, 29, 58; the
// fourteenth gets 377, which is 17 degrees and so misses the first marker.
float CGenerator::NextForceMarkerAngle()
{
    const float fAngle = m_fForceMarkerAngle;
    m_fForceMarkerAngle += kfForceMarkerStep;
    return fAngle;
}

void CGenerator::ClearHandDrawn(CTreeModel& model)
{
    for (CNode* pNode : m_apNodes)
    {
        if (pNode == nullptr)
            continue;
        pNode->ClearHandDrawn();
        model.RemoveControlPoints(pNode, true);
        pNode->Invalidate();
    }
}

void CGenerator::ClearFreehandEdits()
{
    if (m_nLevel == 0)
        return;
    Rebuild();
    // The loop starts after Rebuild and so covers the nodes that are in the list at that point.
    for (CNode* pNode : m_apNodes)
    {
        if (pNode == nullptr)
            continue;
        pNode->ClearFreehandData();
        pNode->ClearHandDrawn();
    }
}
