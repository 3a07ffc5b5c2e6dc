/*
 * Keeps one viewport object per entry of a drawn chain and wires the objects to each other. The
 * size of the caller's apPoints decides the path through an update: a matching count only moves
 * the objects, any other count drops them, makes new ones and links them last.
 */
#include "nodes/DrawnChainControlPoints.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CControlPoint.h"
#include "nodes/CNode.h"
#include "nodes/SHandDrawnRecord.h"

#include <QString>

#include <cstdint>

// The index modulo 3 gives the role: of 7 entries, 0, 3 and 6 are control points, 1 and 4 out
// handles, 2 and 5 in handles. Every slot must hold an object, as each is dereferenced unchecked.
void LinkDrawnChainControlPoints(const std::vector<CControlPoint*>& apPoints)
{
    const int n = int(apPoints.size());
    const int nLast = n - 1;
    auto At = [&apPoints, n](int j) -> CControlPoint* { return j >= 0 && j < n ? apPoints[std::size_t(j)] : nullptr; };
    for (int i = 0; i < n; ++i)
    {
        CControlPoint* pPoint = apPoints[std::size_t(i)];
        switch (i % 3)
        {
        case 0:
            pPoint->SetKind(CControlPoint::knControlPoint);
            pPoint->SetLinks(i > 0 ? At(i - 1) : nullptr, i < nLast ? At(i + 1) : nullptr);
            pPoint->SetNeighbours(i > 0 ? At(i - 3) : nullptr, i < nLast ? At(i + 3) : nullptr);
            break;
        // An out handle takes the neighbours of the control point before it: handle 4 links to 3
        // and gets 0 and 6, while handle 1 gets null and 3.
        case 1:
            pPoint->SetKind(CControlPoint::knOutHandle);
            pPoint->SetLinks(At(i - 1), nullptr);
            pPoint->SetNeighbours(i > 3 ? At(i - 4) : nullptr, At(i + 2));
            break;
        // An in handle belongs to the control point after it: of 7 entries, handle 5 links to 6
        // and gets 3 and null.
        default:
            pPoint->SetKind(CControlPoint::knInHandle);
            pPoint->SetLinks(nullptr, i < nLast ? At(i + 1) : nullptr);
            pPoint->SetNeighbours(At(i - 2), i < n - 2 ? At(i + 4) : nullptr);
            break;
        }
    }
}

void UpdateDrawnChainControlPoints(CNode& node, SHandDrawnRecord& record, std::vector<CControlPoint*>& apPoints,
                                   const SMatrix3x3& matPlacement, const SVector3& vecDrawOffset,
                                   const std::function<void(std::size_t, SVector3&, SVector3&)>& fnPlace)
{
    const std::vector<SVector3>& aEntries = record.m_vTransformedControlPoints;
    const std::size_t n = aEntries.size();
    const bool bReuse = apPoints.size() == n;
    CTreeModel* pModel = node.GetGenerator() != nullptr ? node.GetGenerator()->GetModel() : nullptr;
    if (!bReuse)
    {
        // Objects of another count leave the model's list before they go.
        if (!apPoints.empty())
        {
            if (pModel != nullptr)
                pModel->RemoveControlPoints(&node, true);
            node.ReleaseControlPoints();
        }
        // Null slots make the loop below treat each entry as new.
        apPoints.assign(n, nullptr);
        if (record.m_vControlPointOffsets.size() != n)
            record.m_vControlPointOffsets.assign(n, SVector3());
    }
    // Keeps the styles already stored; added entries start at 0.
    record.m_vControlPointStyles.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i)
    {
        SVector3 vecPlaced;
        SVector3 vecOrigin;
        fnPlace(i, vecPlaced, vecOrigin);
        const bool bNew = apPoints[i] == nullptr;
        CControlPoint* pPoint = bNew ? new CControlPoint : apPoints[i];
        // A reused object keeps its entry, name and style (its own edits set the style); a compute
        // only moves it.
        if (bNew)
        {
            pPoint->SetNode(&node);
            pPoint->SetEntry(std::int32_t(i));
            pPoint->SetName(QString::asprintf("cp.%d", int(i)));
            pPoint->SetStyle(record.m_vControlPointStyles[i]);
        }
        pPoint->SetFrame(record.m_matStart, matPlacement);
        pPoint->SetDrawOffset(vecDrawOffset);
        pPoint->Attach(aEntries[i], vecPlaced, vecOrigin);
        if (bNew)
        {
            apPoints[i] = pPoint;
            if (pModel != nullptr)
                pModel->AddControlPoint(pPoint);
        }
    }
    // Linking waits until every slot is filled, because an object can point up to four places
    // ahead.
    if (!bReuse)
        LinkDrawnChainControlPoints(apPoints);
}

// Does not touch the model's list. Clearing the vector drops the dangling pointers, so a later
// update of a non-empty record builds anew.
bool DeleteDrawnChainControlPoints(std::vector<CControlPoint*>& apPoints)
{
    const bool bAny = !apPoints.empty();
    for (CControlPoint* pPoint : apPoints)
        delete pPoint;
    apPoints.clear();
    return bAny;
}
