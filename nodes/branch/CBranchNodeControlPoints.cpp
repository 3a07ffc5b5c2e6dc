#include "nodes/branch/CBranchNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CControlPoint.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/branch/SHandDrawnPath.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace
{
// Links entry i of a polygon of n entries (P0, out0, in1, P1, ...) to its neighbours.
void LinkHandDrawnControlPoint(const std::vector<CControlPoint*>& apPoints, int i)
{
    const int n = int(apPoints.size());
    const int nLast = n - 1;
    auto At = [&apPoints, n](int j) -> CControlPoint* { return j >= 0 && j < n ? apPoints[std::size_t(j)] : nullptr; };
    CControlPoint* pPoint = apPoints[std::size_t(i)];
    switch (i % 3)
    {
    case 0:
        pPoint->SetKind(CControlPoint::knControlPoint);
        pPoint->SetLinks(i > 0 ? At(i - 1) : nullptr, i < nLast ? At(i + 1) : nullptr);
        pPoint->SetNeighbours(i > 0 ? At(i - 3) : nullptr, i < nLast ? At(i + 3) : nullptr);
        break;
    case 1:
        pPoint->SetKind(CControlPoint::knOutHandle);
        pPoint->SetLinks(At(i - 1), nullptr);
        pPoint->SetNeighbours(i > 3 ? At(i - 4) : nullptr, At(i + 2));
        break;
    default:
        pPoint->SetKind(CControlPoint::knInHandle);
        pPoint->SetLinks(nullptr, i < nLast ? At(i + 1) : nullptr);
        pPoint->SetNeighbours(At(i - 2), i < n - 2 ? At(i + 4) : nullptr);
        break;
    }
}
} // namespace

void CBranchNode::CreateControlPoints()
{
    if (!m_pHandDrawnSpine || !m_pHandDrawn || TestState(NS_DELETED))
        return;
    SHandDrawnPath& path = *m_pHandDrawnSpine;
    SHandDrawnRecord& record = *m_pHandDrawn;
    path.m_bControlPointsRemoved = false;
    const std::vector<SVector3>& aEntries = record.m_vTransformedControlPoints;
    const std::size_t n = aEntries.size();
    std::vector<CControlPoint*>& apPoints = path.m_apControlPointObjects;
    const bool bReuse = apPoints.size() == n;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (!bReuse)
    {
        // Objects of another count leave the model's list before they go.
        if (!apPoints.empty())
        {
            if (pModel != nullptr)
                pModel->RemoveControlPoints(this, true);
            ReleaseControlPoints();
            path.m_bControlPointsRemoved = false;
        }
        apPoints.assign(n, nullptr);
        if (record.m_vControlPointOffsets.size() != n)
            record.m_vControlPointOffsets.assign(n, SVector3());
    }
    record.m_vControlPointStyles.resize(n, 0);

    const SMatrix3x3& F = path.m_matDrawingFrame;
    const float s = record.m_fStartSizeScalar != 0.0f ? GetSizeScalar() / record.m_fStartSizeScalar : GetSizeScalar();
    const SVector3 o = path.m_vecStartPoint;
    SVector3 vecSink;
    if (m_sLod0.m_vSpinePoints.size() >= 2)
        vecSink = m_sLod0.m_vSpinePoints[1].m_mFrame.GetRow(2) * -GetSink();
    const bool bOffsets = record.m_vControlPointOffsets.size() == n;
    const SMatrix3x3 matPlacement;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Drags are measured from the entry without its offset, so a second drag keeps the first.
        const SVector3 vecOrigin = o + F.Transform(aEntries[i]) * s;
        const SVector3 vecPlaced = bOffsets && i > 0 ? vecOrigin + record.m_vControlPointOffsets[i] : vecOrigin;
        const bool bNew = apPoints[i] == nullptr;
        CControlPoint* pPoint = bNew ? new CControlPoint : apPoints[i];
        // A reused object keeps its entry, name and style (its own edits set the style); a compute
        // only moves it.
        if (bNew)
        {
            pPoint->SetNode(this);
            pPoint->SetEntry(std::int32_t(i));
            pPoint->SetName(QString::asprintf("cp.%d", int(i)));
            pPoint->SetStyle(record.m_vControlPointStyles[i]);
        }
        pPoint->SetFrame(record.m_matStart, matPlacement);
        pPoint->SetDrawOffset(vecSink);
        pPoint->Attach(aEntries[i], vecPlaced, vecOrigin);
        if (bNew)
        {
            apPoints[i] = pPoint;
            if (pModel != nullptr)
                pModel->AddControlPoint(pPoint);
        }
    }
    if (bReuse)
        return;
    for (std::size_t i = 0; i < n; ++i)
        LinkHandDrawnControlPoint(apPoints, int(i));
}

void CBranchNode::ReleaseControlPoints()
{
    if (!m_pHandDrawnSpine)
        return;
    std::vector<CControlPoint*>& apPoints = m_pHandDrawnSpine->m_apControlPointObjects;
    if (!apPoints.empty())
        m_pHandDrawnSpine->m_bControlPointsRemoved = true;
    for (CControlPoint* pPoint : apPoints)
        delete pPoint;
    apPoints.clear();
}

void CBranchNode::ForgetControlPoints()
{
    if (!m_pHandDrawnSpine || m_pHandDrawnSpine->m_apControlPointObjects.empty())
        return;
    if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr)
        pModel->RemoveControlPoints(this, true);
    ReleaseControlPoints();
}
