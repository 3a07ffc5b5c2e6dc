/*
 * Places the model's generators as icons on a grid, in a compact or a standard style, and runs the
 * short glide that follows a rearrangement. ComputeLayout lets the chosen style set positions and
 * bounds, adds the margins and then renumbers the generators by row and x. The standard style
 * works on a temporary tree of layout nodes and on rows pointing into that tree. ArrangeLayout
 * first rebuilds levels and list order from the parent links, then lays out through
 * MoveLevelToFront. ChooseOrientation compares the resulting bounds with the window.
 */
#include "gui/generation/CGenerationEditor.h"

#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <deque>
#include <memory>
#include <set>

namespace
{

// Icons sit on integer columns and rows this many layout units apart.
constexpr float kfSpacing = 4.0f;
constexpr double kdGlideSeconds = 0.2;
// The margin rules keep a small tree from filling the whole view.
constexpr float kfMinimumHalfExtent = 3.23f;

// One icon of the standard layout, or a connector standing in for a skipped level.
struct SLayoutNode
{
    // Null in the connectors and in the root of the standard layout; such nodes take part in the
    // column arithmetic but get no editor position.
    CGenerator* m_pGenerator = nullptr;
    int m_nColumn = 0;
    std::vector<std::unique_ptr<SLayoutNode>> m_apChildren;
    // Both flags describe the columns as they were at the last SetMoveFlags and are stale after
    // the next shift.
    bool m_bCanMoveLeft = false;
    bool m_bCanMoveRight = false;
};

using LayoutRows = std::vector<std::vector<SLayoutNode*>>;

void AppendToRow(LayoutRows& rows, int nLevel, SLayoutNode* pNode)
{
    if (nLevel >= int(rows.size()))
        rows.resize(size_t(nLevel) + 2);
    rows[size_t(nLevel)].push_back(pNode);
}

int LayoutLevel(const CGenerator* pGenerator)
{
    return std::max(0, pGenerator->GetLevel());
}

// Hangs the visible children below the node, depth first. It walks the model's generator list and
// not apChildren, so siblings stand in list order. A generator linked to several parents on higher
// rows gets a node under each of them.
void BuildSubtree(const CTreeModel& model, SLayoutNode& node, int nLevel, LayoutRows& rows)
{
    std::vector<CGenerator*> apChildren;
    model.GetChildGenerators(node.m_pGenerator, apChildren);
    for (CGenerator* pCandidate : model.GetGenerators())
    {
        // Children sit on deeper rows only, so a cycle of links cannot recurse for ever.
        if (pCandidate->IsHiddenByCollapse() || LayoutLevel(pCandidate) <= nLevel ||
            std::find(apChildren.begin(), apChildren.end(), pCandidate) == apChildren.end())
            continue;
        // A child more than one row down hangs from a chain of connectors, one for each skipped
        // row: with the parent on level 1 and the child on level 4 they sit on levels 2 and 3.
        // They hold a column there, so neighbours in those rows keep clear of it.
        SLayoutNode* pChain = &node;
        for (int k = nLevel + 1; k < LayoutLevel(pCandidate); ++k)
        {
            pChain->m_apChildren.push_back(std::make_unique<SLayoutNode>());
            pChain = pChain->m_apChildren.back().get();
            AppendToRow(rows, k, pChain);
        }
        pChain->m_apChildren.push_back(std::make_unique<SLayoutNode>());
        SLayoutNode* pChild = pChain->m_apChildren.back().get();
        pChild->m_pGenerator = pCandidate;
        AppendToRow(rows, LayoutLevel(pCandidate), pChild);
        BuildSubtree(model, *pChild, LayoutLevel(pCandidate), rows);
    }
}

void ShiftSubtree(SLayoutNode& node, int nDelta)
{
    node.m_nColumn += nDelta;
    for (auto& pChild : node.m_apChildren)
        ShiftSubtree(*pChild, nDelta);
}

void ShiftChildren(SLayoutNode& node, int nDelta)
{
    for (auto& pChild : node.m_apChildren)
        ShiftSubtree(*pChild, nDelta);
}

// Needs at least one child. The division drops the fraction toward zero: columns 0 and 3 give 1,
// columns -3 and 0 give -1.
int ChildrenMidColumn(const SLayoutNode& node)
{
    return (node.m_apChildren.front()->m_nColumn + node.m_apChildren.back()->m_nColumn) / 2;
}

// Moves parents over their children without moving the lowest level reached. nDepth is the number
// of levels recentred: 1 handles just this node, INT_MAX the whole subtree.
void CentreOverChildren(SLayoutNode& node, int nDepth)
{
    if (nDepth <= 0 || node.m_apChildren.empty())
        return;
    for (auto& pChild : node.m_apChildren)
        CentreOverChildren(*pChild, nDepth - 1);
    node.m_nColumn = ChildrenMidColumn(node);
}

// Without recursion: moves the children right under the node when the first one lies left of it.
void AlignChildrenWithNode(SLayoutNode& node)
{
    if (node.m_apChildren.empty())
        return;
    const int nColumn = node.m_nColumn;
    const int nFirst = node.m_apChildren.front()->m_nColumn;
    if (nFirst < nColumn)
    {
        for (auto& pChild : node.m_apChildren)
            ShiftSubtree(*pChild, nColumn - nFirst);
    }
    // If the children started further right, the node goes to them. Node 2 with first child 0 ends
    // with both at 2; node 0 with first child 3 ends with both at 3.
    node.m_nColumn = std::max(nColumn, nFirst);
}

void AlignWithFirstChild(SLayoutNode& node)
{
    for (auto& pChild : node.m_apChildren)
        AlignWithFirstChild(*pChild);
    AlignChildrenWithNode(node);
}

// Follows the chain of first children down the left edge; one blocked node on it stops the whole
// subtree.
bool CanSubtreeMoveLeft(const SLayoutNode& node)
{
    return node.m_bCanMoveLeft && (node.m_apChildren.empty() || CanSubtreeMoveLeft(*node.m_apChildren.front()));
}

bool CanSubtreeMoveRight(const SLayoutNode& node)
{
    return node.m_bCanMoveRight && (node.m_apChildren.empty() || CanSubtreeMoveRight(*node.m_apChildren.back()));
}

// One step of a child toward its place under the parent; true when something moved.
bool MoveChildTowards(SLayoutNode& child, int nTarget)
{
    if (child.m_nColumn < nTarget && child.m_bCanMoveRight &&
        (child.m_apChildren.empty() || CanSubtreeMoveRight(*child.m_apChildren.back())))
    {
        ShiftSubtree(child, 1);
        return true;
    }
    if (child.m_nColumn > nTarget && child.m_bCanMoveLeft &&
        (child.m_apChildren.empty() || CanSubtreeMoveLeft(*child.m_apChildren.front())))
    {
        ShiftSubtree(child, -1);
        return true;
    }
    return false;
}

// Makes at most one move in the subtree and returns at once, so that the caller can refresh the
// move flags. Deeper levels are tried first; a child moves toward its place only when nothing
// inside it can move.
bool CompactStep(SLayoutNode& node)
{
    if (node.m_apChildren.empty())
        return false;
    // The children's places are consecutive columns around the node. At column 5, three children
    // aim for 4, 5 and 6, two children for 4 and 5.
    int nTarget = node.m_nColumn - int(node.m_apChildren.size()) / 2;
    for (auto& pChild : node.m_apChildren)
    {
        if (CompactStep(*pChild) || MoveChildTowards(*pChild, nTarget))
            return true;
        ++nTarget;
    }
    return false;
}

// Restores strictly rising columns in each row by pushing nodes to the right. Rows go from the top
// down, because a push carries the descendants along and may cause overlaps further down, which
// are settled when their row comes.
void ResolveRowOverlaps(LayoutRows& rows)
{
    for (std::vector<SLayoutNode*>& row : rows)
    {
        for (size_t k = 0; k + 1 < row.size(); ++k)
        {
            if (row[k + 1]->m_nColumn > row[k]->m_nColumn)
                continue;
            const int nDelta = row[k]->m_nColumn - row[k + 1]->m_nColumn + 1;
            row[k + 1]->m_nColumn += nDelta;
            ShiftChildren(*row[k + 1], nDelta);
        }
    }
}

// A node can move to a side when the next column there is free; the outermost nodes have no limit
// outward. Neighbours at 2 and 4 may both step to 3, so the flags must be renewed after each move.
void SetMoveFlags(LayoutRows& rows)
{
    for (std::vector<SLayoutNode*>& row : rows)
    {
        for (size_t k = 0; k < row.size(); ++k)
        {
            SLayoutNode& node = *row[k];
            node.m_bCanMoveLeft = k == 0 || row[k - 1]->m_nColumn < node.m_nColumn - 1;
            node.m_bCanMoveRight = k + 1 == row.size() || row[k + 1]->m_nColumn > node.m_nColumn + 1;
        }
    }
}

void GrowLayoutBounds(std::array<float, 4>& afBounds, const std::array<float, 2>& afPoint)
{
    afBounds[0] = std::min(afBounds[0], afPoint[0]);
    afBounds[1] = std::min(afBounds[1], afPoint[1]);
    afBounds[2] = std::max(afBounds[2], afPoint[0]);
    afBounds[3] = std::max(afBounds[3], afPoint[1]);
}

void ReportStartNodes(size_t nFound)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Failure to find exactly one start node (found %d).\n",
                            int(nFound));
}

} // namespace

// Resets the progress to 0, so it has to run before the layout that should glide, which hands
// m_fAnimationT to MoveInEditor.
void CGenerationEditor::StartAnimation()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    m_dAnimationStart = pApp != nullptr ? pApp->GetTime() : 0.0;
    m_dAnimationEnd = m_dAnimationStart + kdGlideSeconds;
    m_fAnimationT = 0.0f;
}

bool CGenerationEditor::AnimationStep()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const double dNow = pApp != nullptr ? pApp->GetTime() : 0.0;
    if (dNow < m_dAnimationEnd)
    {
        const double dSpan = m_dAnimationEnd - m_dAnimationStart;
        const float f = std::clamp(dSpan > 0.0 ? float((dNow - m_dAnimationStart) / dSpan) : 1.0f, 0.0f, 1.0f);
        // Fast at first and slowing toward the end: after 0.05 of the 0.2 seconds f is 0.25 and
        // the progress is already 0.4375.
        m_fAnimationT = 1.0f - (1.0f - f) * (1.0f - f);
        return true;
    }
    // A value other than 1 means that this is the first step after the end; one more refresh shows
    // the final positions, and later calls request none.
    if (m_fAnimationT != 1.0f)
        RequestEditorRefresh();
    m_fAnimationT = 1.0f;
    return false;
}

// UpdateOrderValues has to run last, because it ranks the generators by the x targets that the
// layout settles.
void CGenerationEditor::ComputeLayout()
{
    if (m_pModel == nullptr)
        return;
    m_afBounds = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    if (m_pModel->GetGenerators().empty())
        m_afBounds = {-10.0f, 0.0f, 10.0f, 2.5f};
    else if (s_bCompact)
        ComputeCompactLayout();
    else
        ComputeStandardLayout();
    ApplyMargins();
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        std::vector<CGenerator*> apParents;
        m_pModel->GetParentGenerators(pGenerator, apParents);
        if (apParents.empty())
            pGenerator->MoveInEditor(m_fAnimationT);
    }
    UpdateOrderValues();
}

// Widens the bounds by 1.5 sideways and 2.15 up and down, and makes them reach at least 3.23 to
// each side of the origin. A lone icon at 0, 0 gives a square from -3.23 to 3.23; x from -8 to 8
// becomes -9.5 to 9.5.
void CGenerationEditor::ApplyMargins()
{
    m_afBounds[0] = std::min(m_afBounds[0] - 1.5f, -kfMinimumHalfExtent);
    m_afBounds[2] = std::max(m_afBounds[2] + 1.5f, kfMinimumHalfExtent);
    m_afBounds[1] = std::min(m_afBounds[1] - 2.15f, -kfMinimumHalfExtent);
    m_afBounds[3] = std::max(m_afBounds[3] + 2.15f, kfMinimumHalfExtent);
}

// Centres each level on x = 0 in list order without regard to parents, so a row of three stands at
// -4, 0 and 4, and row i at y = 4i.
void CGenerationEditor::ComputeCompactLayout()
{
    std::vector<std::vector<CGenerator*>> rows;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator->IsHiddenByCollapse())
            continue;
        const int nLevel = LayoutLevel(pGenerator);
        if (nLevel >= int(rows.size()))
            rows.resize(size_t(nLevel) + 1);
        rows[size_t(nLevel)].push_back(pGenerator);
    }
    if (!rows.empty() && rows.front().size() != 1)
        ReportStartNodes(rows.front().size());
    float fWidest = 0.0f;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const size_t n = rows[i].size();
        // A level without visible generators must be skipped here, as n - 1 would wrap round for n
        // = 0.
        if (n == 0)
            continue;
        const float fSpan = kfSpacing * float(n - 1);
        for (size_t j = 0; j < n; ++j)
            rows[i][j]->SetEditorPosition({kfSpacing * float(j) - fSpan / 2.0f, kfSpacing * float(i)}, false);
        fWidest = std::max(fWidest, fSpan);
    }
    m_afBounds = {-fWidest / 2.0f - 1.5f, -2.0f, fWidest / 2.0f + 1.5f,
                  kfSpacing * float(int(rows.size()) - 1) + 2.15f};
}

// Builds the node tree, aligns parents with their first child, centres them, pulls the subtrees
// together and at last writes the positions. The order of the nodes within a row stays the same
// throughout; just the columns change.
void CGenerationEditor::ComputeStandardLayout()
{
    SLayoutNode root;
    LayoutRows rows;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        std::vector<CGenerator*> apParents;
        m_pModel->GetParentGenerators(pGenerator, apParents);
        if (!apParents.empty() || pGenerator->IsHiddenByCollapse())
            continue;
        root.m_apChildren.push_back(std::make_unique<SLayoutNode>());
        SLayoutNode* pNode = root.m_apChildren.back().get();
        pNode->m_pGenerator = pGenerator;
        AppendToRow(rows, LayoutLevel(pGenerator), pNode);
        BuildSubtree(*m_pModel, *pNode, LayoutLevel(pGenerator), rows);
    }
    for (const std::vector<SLayoutNode*>& row : rows)
    {
        for (size_t k = 0; k < row.size(); ++k)
            row[k]->m_nColumn = int(k);
    }
    // Aligning can push nodes onto their neighbours, and clearing the overlaps can pull parents
    // and children apart again, so the two alternate; deeper trees get more passes.
    for (size_t nPass = 0; nPass < 2 * rows.size(); ++nPass)
    {
        for (auto& pChild : root.m_apChildren)
            AlignWithFirstChild(*pChild);
        AlignChildrenWithNode(root);
        ResolveRowOverlaps(rows);
    }
    if (!root.m_apChildren.empty())
    {
        // Centring moves parents without their children and can put two of them on one column,
        // hence the overlap pass that follows.
        for (auto& pChild : root.m_apChildren)
            CentreOverChildren(*pChild, INT_MAX);
        root.m_nColumn = ChildrenMidColumn(root);
    }
    ResolveRowOverlaps(rows);

    // Every move brings one subtree a column nearer its place under its parent, so the loop ends;
    // the cap only guards against a mistake turning it into a hang.
    size_t nNodes = 0;
    for (const std::vector<SLayoutNode*>& row : rows)
        nNodes += row.size();
    const size_t nMaxMoves = 64 * (nNodes + 1) * (nNodes + 1);
    for (size_t nMoves = 0; nMoves < nMaxMoves; ++nMoves)
    {
        SetMoveFlags(rows);
        bool bMoved = false;
        int nTarget = root.m_nColumn - int(root.m_apChildren.size()) / 2;
        for (auto& pChild : root.m_apChildren)
        {
            if (CompactStep(*pChild) || MoveChildTowards(*pChild, nTarget))
            {
                bMoved = true;
                break;
            }
            ++nTarget;
        }
        if (!bMoved)
            break;
    }
    if (!root.m_apChildren.empty())
    {
        for (auto& pChild : root.m_apChildren)
            CentreOverChildren(*pChild, 1);
        root.m_nColumn = ChildrenMidColumn(root);
    }
    ResolveRowOverlaps(rows);
    // Brings the first node of row 0 to column 0, and so to x = 0, around which ApplyMargins
    // builds its minimum size. A node at column 7 shifts the whole tree by -7; an empty row 0
    // leaves it in place.
    const int nShift = !rows.empty() && !rows.front().empty() ? -rows.front().front()->m_nColumn : 0;
    ShiftSubtree(root, nShift);

    for (size_t r = 0; r < rows.size(); ++r)
    {
        for (SLayoutNode* pNode : rows[r])
        {
            if (pNode->m_pGenerator == nullptr)
                continue;
            const std::array<float, 2> afTarget = {kfSpacing * float(pNode->m_nColumn), kfSpacing * float(r)};
            pNode->m_pGenerator->SetEditorPosition(afTarget, false);
            GrowLayoutBounds(m_afBounds, afTarget);
        }
    }
}

// Numbers the generators from 0, row by row and left to right. Those hidden by a collapse are
// counted too, unlike in the layouts, so each generator has a value of its own.
void CGenerationEditor::UpdateOrderValues()
{
    if (m_pModel == nullptr || m_pModel->GetGenerators().empty())
        return;
    std::vector<std::vector<CGenerator*>> rows;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        const int nLevel = LayoutLevel(pGenerator);
        if (nLevel >= int(rows.size()))
            rows.resize(size_t(nLevel) + 1);
        rows[size_t(nLevel)].push_back(pGenerator);
    }
    if (rows.front().size() != 1)
        ReportStartNodes(rows.front().size());
    std::int32_t nCounter = 0;
    bool bChanged = false;
    for (std::vector<CGenerator*>& row : rows)
    {
        std::stable_sort(row.begin(), row.end(), [](const CGenerator* pA, const CGenerator* pB) {
            return pA->GetEditorTarget()[0] < pB->GetEditorTarget()[0];
        });
        for (CGenerator* pGenerator : row)
        {
            if (pGenerator->GetOrderValue() != nCounter)
            {
                pGenerator->SetOrderValue(nCounter);
                bChanged = true;
            }
            ++nCounter;
        }
    }
    if (bChanged)
        m_pModel->RequestRebuild();
}

void CGenerationEditor::ArrangeLayout()
{
    if (m_pModel == nullptr)
        return;
    // Breadth first from the generators without parents. A generator reached twice (several
    // parents) keeps its first place, and generators only a cycle reaches start a walk of their own,
    // so that the list ends up holding every generator exactly once.
    const std::vector<CGenerator*> apList = m_pModel->GetGenerators();
    std::set<CGenerator*> setPlaced;
    std::vector<CGenerator*> apOrder;
    apOrder.reserve(apList.size());
    std::deque<CGenerator*> queue;
    // Expects an empty queue and leaves it empty, so it can be called once per start. The start
    // keeps its level; each generator reached from it gets the level of its first finder plus 1.
    auto walkFrom = [&](CGenerator* pStart) {
        setPlaced.insert(pStart);
        apOrder.push_back(pStart);
        queue.push_back(pStart);
        while (!queue.empty())
        {
            CGenerator* pParent = queue.front();
            queue.pop_front();
            std::vector<CGenerator*> apChildren;
            m_pModel->GetChildGenerators(pParent, apChildren);
            std::erase(apChildren, nullptr);
            // Siblings keep the order saved with them, so that undoing a move brings it back.
            std::stable_sort(apChildren.begin(), apChildren.end(), [](const CGenerator* pA, const CGenerator* pB) {
                return pA->GetOrderValue() < pB->GetOrderValue();
            });
            for (CGenerator* pChild : apChildren)
            {
                // A failed insert means the generator was placed before; skipping it also ends the
                // walk in a cycle.
                if (!setPlaced.insert(pChild).second)
                    continue;
                pChild->SetLevel(pParent->GetLevel() + 1);
                apOrder.push_back(pChild);
                queue.push_back(pChild);
            }
        }
    };
    for (CGenerator* pGenerator : apList)
    {
        std::vector<CGenerator*> apParents;
        m_pModel->GetParentGenerators(pGenerator, apParents);
        if (apParents.empty() && setPlaced.count(pGenerator) == 0)
            walkFrom(pGenerator);
    }
    for (CGenerator* pGenerator : apList)
    {
        if (setPlaced.count(pGenerator) == 0)
            walkFrom(pGenerator);
    }
    m_pModel->SetGeneratorOrder(apOrder);
    StartAnimation();
    MoveLevelToFront(1);
    if (CGenerator* pRoot = m_pModel->GetTreeGenerator())
        pRoot->MoveInEditor(m_fAnimationT);
    RequestEditorRefresh();
}

// Puts the generators of one level at the head of the list, grouped by the place of their parent,
// with the rest behind them in unchanged order. The layout is redone even if nothing moved.
void CGenerationEditor::MoveLevelToFront(int nLevel)
{
    if (m_pModel == nullptr)
        return;
    const std::vector<CGenerator*>& apList = m_pModel->GetGenerators();
    std::vector<std::pair<int, CGenerator*>> aMoved;
    std::vector<CGenerator*> apRest;
    for (CGenerator* pGenerator : apList)
    {
        if (pGenerator->GetLevel() != nLevel)
        {
            apRest.push_back(pGenerator);
            continue;
        }
        std::vector<CGenerator*> apParents;
        m_pModel->GetParentGenerators(pGenerator, apParents);
        // Without a single parent the key stays -1, which sorts before every index. Children of
        // the generators at index 2 and 1 get the keys 2 and 1 and change places.
        int nKey = -1;
        if (apParents.size() == 1)
        {
            const auto it = std::find(apList.begin(), apList.end(), apParents.front());
            nKey = it != apList.end() ? int(it - apList.begin()) : -1;
        }
        aMoved.emplace_back(nKey, pGenerator);
    }
    if (!aMoved.empty())
    {
        std::stable_sort(aMoved.begin(), aMoved.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<CGenerator*> apOrder;
        apOrder.reserve(apList.size());
        for (const auto& [nKey, pGenerator] : aMoved)
            apOrder.push_back(pGenerator);
        apOrder.insert(apOrder.end(), apRest.begin(), apRest.end());
        m_pModel->SetGeneratorOrder(apOrder);
    }
    ComputeLayout();
}

// Landscape is chosen when window and layout differ in shape: a window of 1600 by 900 with a
// layout 20 wide and 40 high gives true, two wide ones give false. A square counts as wide.
void CGenerationEditor::ChooseOrientation()
{
    int nWidth = 0;
    int nHeight = 0;
    GetWindowSize(nWidth, nHeight);
    const float fLayoutHeight = m_afBounds[3] - m_afBounds[1];
    if (nHeight == 0 || !(fLayoutHeight > 0.0f))
        return;
    const float fWindowAspect = float(nWidth) / float(nHeight);
    const float fLayoutAspect = (m_afBounds[2] - m_afBounds[0]) / fLayoutHeight;
    const bool bLandscape = (fWindowAspect >= 1.0f) != (fLayoutAspect >= 1.0f);
    if (bLandscape == s_bLandscape)
        return;
    s_bLandscape = bLandscape;
    Zoom(0);
}
