/*
 * Cuts branches along a stroke drawn on the screen, and works out which click placement id a
 * clicked node stands for. StartStroke opens the stroke and its bounds, and MouseRelease ends it
 * through TrimStroke, which projects the spine of each eligible branch to the window and passes
 * those whose bounds meet the stroke's to TrimAtStroke. The placement part reads the parent and
 * child relations between generators, and may assign a free id to the edited node's generator.
 */
#include "render/CNodeManipulator.h"

#include "framework/SSpinePoint.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/branch/CBranchNode.h"
#include "render/views/ViewUnprojection.h"

#include <algorithm>
#include <cfloat>

bool CNodeManipulator::GetRangeOverlayLevels(int& nFirst, int& nLast) const
{
    if (m_nMode != knModeFreehand || m_nTool != knToolTrim || !m_bShowLevelRange)
        return false;
    // The levels are written only when the trim tool shows its range; on a false return the
    // caller's variables stay as they were.
    nFirst = m_nTrimMinimumLevel;
    nLast = m_nTrimMaximumLevel;
    return true;
}

void CNodeManipulator::StartStroke(int nX, int nY)
{
    m_bStrokeActive = true;
    m_aStrokePoints.clear();
    m_aStrokePoints.push_back({float(nX), float(nY)});
    // The first point bounds the stroke as well as the ones the drag adds.
    m_afStrokeBounds = {float(nX), float(nY), float(nX), float(nY)};
}

void CNodeManipulator::TrimStroke(const SCameraView& view)
{
    if (!m_bStrokeActive)
        return;
    // Cleared before the work starts, so a second release does not trim with the same stroke
    // again.
    m_bStrokeActive = false;
    if (m_aStrokePoints.empty() || m_pModel == nullptr)
        return;
    int nHandDrawn = 0;
    int nOutside = 0;
    int nInside = 0;
    std::vector<SVector3> aProjected;
    std::vector<float> afParameters;
    aProjected.reserve(512);
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        // A null generator gets a null template, is therefore not trimmable, and is skipped before
        // anything below dereferences it.
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        const bool bTrimmable = dynamic_cast<const CBranchNode*>(pTemplate) != nullptr;
        const int nLevel = pGenerator != nullptr ? pGenerator->GetLevel() : 0;
        if (nLevel < m_nTrimMinimumLevel || nLevel > m_nTrimMaximumLevel)
        {
            // Only branch generators count as outside, so a leaf generator beyond the range cannot
            // cause the warning about the hierarchy range.
            nOutside += bTrimmable ? 1 : 0;
            continue;
        }
        if (!bTrimmable || pGenerator->IsFullyHidden())
            continue;
        ++nInside;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
            if (pBranch == nullptr)
                continue;
            // Hand-drawn branches are left alone and only counted, which gives one warning after
            // the loop instead of one for each branch.
            if (pBranch->GetHandDrawnRecord() != nullptr)
            {
                ++nHandDrawn;
                continue;
            }
            aProjected.clear();
            afParameters.clear();
            // The bounds start inverted, so a branch with no point that projects fails the overlap
            // test and never reaches TrimAtStroke.
            float afBounds[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
            // The skin's sampled spine, as drawn: a cut is stored as a distance along it.
            for (const SSpinePoint& point : pBranch->GetLevelZero().m_vSpinePoints)
            {
                double adWindow[3];
                if (ProjectToWindow(view, point.m_vecPosition, adWindow))
                {
                    const SVector3 vecScreen{float(adWindow[0]), float(adWindow[1]), 0.0f};
                    aProjected.push_back(vecScreen);
                    afBounds[0] = std::min(afBounds[0], vecScreen.x);
                    afBounds[1] = std::min(afBounds[1], vecScreen.y);
                    afBounds[2] = std::max(afBounds[2], vecScreen.x);
                    afBounds[3] = std::max(afBounds[3], vecScreen.y);
                }
                else if (!aProjected.empty())
                {
                    // Keeps screen points and spine parameters paired.
                    aProjected.push_back(aProjected.back());
                }
                else
                {
                    // Leading points that do not project are dropped together with their
                    // parameter. If only the third of five fails, the lists become p0, p1, p1, p3,
                    // p4 beside all five lengths, so index i means the same spine point in both.
                    continue;
                }
                afParameters.push_back(point.m_fLength);
            }
            // A cheap rejection before the exact cut. Touching edges count as overlap: a branch
            // spanning x 100 to 180 passes the x test against a stroke spanning 180 to 240.
            if (afBounds[2] >= m_afStrokeBounds[0] && afBounds[0] <= m_afStrokeBounds[2] &&
                afBounds[3] >= m_afStrokeBounds[1] && afBounds[1] <= m_afStrokeBounds[3])
                TrimAtStroke(pBranch, aProjected, afParameters);
        }
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    if (nOutside >= 1 && nInside == 0)
        ZelSysApp::PrintMessage(pApp, "<warning>No valid branches within the hierarchy range.\n");
    if (nHandDrawn > 0)
        ZelSysApp::PrintMessage(pApp, "<warning>Hand-drawn branches cannot be trimmed.\n");
    m_aStrokePoints.clear();
}

// The order of the cases matters: a preset id wins even when nothing was clicked, then comes the
// generator the edited node grows from, then the edited node itself, then another node of its own
// generator. A result of 0 means no placement was found.
int CNodeManipulator::GetClickPlacementId(CNode* pClicked)
{
    if (m_nNextClickId != 0 || pClicked == nullptr)
        return m_nNextClickId;
    CGenerator* pClickedGenerator = pClicked->GetGenerator();
    CNode* pEdited = GetEditedNode();
    if (pEdited == nullptr || m_pModel == nullptr || pClickedGenerator == nullptr)
        return pClickedGenerator != nullptr ? pClickedGenerator->GetLastClickId() : 0;
    CGenerator* pEditedGenerator = pEdited->GetGenerator();
    // The generator the edited node grows from is the one its parent node belongs to.
    CNode* pEditedParent = pEdited->GetParentNode();
    if (pEditedGenerator != nullptr && pEditedParent != nullptr && pEditedParent->GetGenerator() == pClickedGenerator)
    {
        // A place that was already assigned is kept, so repeated clicks give the same id.
        if (pEditedGenerator->GetClickPlace() >= 1)
            return pEditedGenerator->GetClickPlace();
        std::vector<CGenerator*> apChildren;
        m_pModel->GetChildGenerators(pClickedGenerator, apChildren);
        // Takes the lowest id no child generator uses: with 1, 2 and 4 taken it assigns 3. When
        // all nine are taken the result is 0 and nothing is assigned.
        for (int nId = 1; nId <= 9; ++nId)
        {
            const bool bUsed = std::any_of(apChildren.begin(), apChildren.end(), [nId](CGenerator* pChild) {
                return pChild != nullptr && pChild->GetClickPlace() == nId;
            });
            if (!bUsed)
            {
                pEditedGenerator->SetClickPlace(nId);
                return nId;
            }
        }
        return 0;
    }
    if (pClicked == pEdited)
        return pClickedGenerator->GetLastClickId();
    if (pClickedGenerator == pEditedGenerator)
        return 1;
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<warning>The selected node is not a child of the clicked node.  No new nodes added.\n");
    return 0;
}

int CNodeManipulator::GetClickPlaceGroup(ZelDisplayObject* pNode)
{
    // An object that is not a CNode becomes null here and gives m_nNextClickId.
    return GetClickPlacementId(dynamic_cast<CNode*>(pNode));
}
