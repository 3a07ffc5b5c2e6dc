/*
 * Places draggable control points along a hand-drawn limb and takes them away again. Creation
 * rebuilds each point from the drawn record, release deletes them and marks the curve as having
 * lost them, and forgetting the curve runs that release before it drops the curve itself.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/DrawnChainControlPoints.h"
#include "nodes/SHandDrawnRecord.h"

#include <cstddef>
#include <vector>

void CSubDivNode::CreateControlPoints()
{
    SHandDrawnRecord* pRecord = GetHandDrawnRecord();
    if (!m_pHandDrawnCurve || pRecord == nullptr || TestState(NS_CULLED) || TestState(NS_DELETED))
        return;
    SHandDrawnCurve& curve = *m_pHandDrawnCurve;
    const SHandDrawnRecord& record = *pRecord;
    const std::vector<SVector3>& aEntries = record.m_vTransformedControlPoints;
    // The callback below indexes both arrays with one i, so unequal lengths must stop here.
    if (aEntries.size() != curve.m_vecSampledPoints.size())
        return;
    curve.m_bControlPointsRemoved = false;
    const SMatrix3x3& C = curve.m_matStartFrame;
    // Rescales the drawing to the present size: drawn at 2 and now 3 gives 1.5. A zero start size
    // uses the present size undivided.
    const float L = record.m_fStartSizeScalar != 0.0f ? GetSizeScalar() / record.m_fStartSizeScalar : GetSizeScalar();
    SVector3 vecSink;
    if (m_vecRings.size() >= 2)
        vecSink = m_vecRings[1].m_mFrame.GetRow(2) * -GetSink();
    // Offsets are read in the walk's start frame, so a drag lands where the walk will put the point.
    UpdateDrawnChainControlPoints(*this, *pRecord, curve.m_apControlPoints, C, vecSink,
                                  [&](std::size_t i, SVector3& vecPlaced, SVector3& vecOrigin) {
                                      vecOrigin = C.Transform(aEntries[i]) * L + m_vecStartPosition;
                                      vecPlaced = curve.m_vecSampledPoints[i];
                                  });
    curve.m_bControlPointsRemoved = false;
}

void CSubDivNode::ReleaseControlPoints()
{
    if (m_pHandDrawnCurve && DeleteDrawnChainControlPoints(m_pHandDrawnCurve->m_apControlPoints))
        m_pHandDrawnCurve->m_bControlPointsRemoved = true;
}

void CSubDivNode::ForgetHandDrawnCurve()
{
    if (!m_pHandDrawnCurve)
        return;
    if (!m_pHandDrawnCurve->m_apControlPoints.empty())
    {
        // The model lets go of the points while they still exist; only then are they deleted, and
        // the curve holding their list goes last.
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr)
            pModel->RemoveControlPoints(this, true);
        ReleaseControlPoints();
    }
    m_pHandDrawnCurve.reset();
}
