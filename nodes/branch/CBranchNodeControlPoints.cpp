/*
 * Places, deletes and forgets the draggable control points of a hand-drawn branch. All three work
 * on the object list in m_pHandDrawnSpine, and m_bControlPointsRemoved records whether those
 * objects were taken away.
 */
#include "nodes/branch/CBranchNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/DrawnChainControlPoints.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/branch/SHandDrawnPath.h"

#include <cstddef>
#include <vector>

void CBranchNode::CreateControlPoints()
{
    if (!m_pHandDrawnSpine || !m_pHandDrawn || TestState(NS_DELETED))
        return;
    SHandDrawnPath& path = *m_pHandDrawnSpine;
    SHandDrawnRecord& record = *m_pHandDrawn;
    path.m_bControlPointsRemoved = false;
    const std::vector<SVector3>& aEntries = record.m_vTransformedControlPoints;
    const SMatrix3x3& F = path.m_matDrawingFrame;
    // Entries are scaled by the growth in size since the drawing: a scalar of 12 against 10 at the
    // start gives 1.2.
    const float s = record.m_fStartSizeScalar != 0.0f ? GetSizeScalar() / record.m_fStartSizeScalar : GetSizeScalar();
    const SVector3 o = path.m_vecStartPoint;
    SVector3 vecSink;
    // The sink runs backwards along the third row of the second point's frame, so it needs at
    // least two spine points and is otherwise left unset.
    if (m_sLod0.m_vSpinePoints.size() >= 2)
        vecSink = m_sLod0.m_vSpinePoints[1].m_mFrame.GetRow(2) * -GetSink();
    UpdateDrawnChainControlPoints(*this, record, path.m_apControlPointObjects, SMatrix3x3(), vecSink,
                                  [&](std::size_t i, SVector3& vecPlaced, SVector3& vecOrigin) {
                                      // Drags are measured from the entry without its offset, so a
                                      // second drag keeps the first.
                                      vecOrigin = o + F.Transform(aEntries[i]) * s;
                                      // Offsets apply only while there is one per entry, and the
                                      // first entry always stays at its origin.
                                      vecPlaced = i > 0 && record.m_vControlPointOffsets.size() == aEntries.size()
                                                      ? vecOrigin + record.m_vControlPointOffsets[i]
                                                      : vecOrigin;
                                  });
    path.m_bControlPointsRemoved = false;
}

void CBranchNode::ReleaseControlPoints()
{
    if (m_pHandDrawnSpine && DeleteDrawnChainControlPoints(m_pHandDrawnSpine->m_apControlPointObjects))
        m_pHandDrawnSpine->m_bControlPointsRemoved = true;
}

void CBranchNode::ForgetControlPoints()
{
    if (!m_pHandDrawnSpine || m_pHandDrawnSpine->m_apControlPointObjects.empty())
        return;
    // The model drops its references first, while the objects still exist; ReleaseControlPoints
    // deletes them afterwards.
    if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr)
        pModel->RemoveControlPoints(this, true);
    ReleaseControlPoints();
}
