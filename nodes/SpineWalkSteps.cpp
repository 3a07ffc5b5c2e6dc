/*
 * Supplies the calculations shared by one step of a spine walk and by the finished path. The force
 * sum and the collide test run over the same kind of entry list with the same filter, and both
 * look up behaviour by list position, so the list must keep the order of the generator's force
 * entries. Nothing is remembered between calls.
 */
#include "nodes/SpineWalkSteps.h"

#include "framework/SSpinePoint.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SGeneratorForceEntry.h"
#include "nodes/CNode.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/SCurveParameter.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>

std::int32_t SpineForceBehavior(const CGenerator* pGenerator, std::size_t j)
{
    return pGenerator != nullptr && j < pGenerator->GetForceEntries().size()
               ? pGenerator->GetForceEntries()[j].m_nBehaviorIndex
               : 0;
}

SVector3 SumSpineForceEntries(const CNode& node, const std::vector<SCurveParameter>& aEntries, SForceQuery query,
                              const SVector3& D, float t)
{
    SVector3 vecSum = D;
    for (std::size_t j = 0; j < aEntries.size(); ++j)
    {
        const SCurveParameter& entry = aEntries[j];
        // A skipped entry still uses up its index: with entry 0 disabled, entry 1 keeps behaviour
        // record 1.
        if (entry.m_pForce == nullptr || !entry.IsEnabledForNode(node, false))
            continue;
        // query is this function's own copy, so what is written here replaces the previous entry's
        // values and does not reach the caller.
        query.m_fStrength = entry.Evaluate(t, node, -1.0f);
        query.m_nBehaviorIndex = SpineForceBehavior(node.GetGenerator(), j);
        bool bPostForce = false;
        vecSum += EvaluateForce(*entry.m_pForce, query, bPostForce);
    }
    return vecSum;
}

SSpineCollideOutcome TestSpineStepCollisions(const CNode& node, const std::vector<SCurveParameter>& aEntries,
                                             const SVector3& vecPosition, const SVector3& vecDirection, float fStep,
                                             float fRadius, float fEndRadius)
{
    SSpineCollideOutcome outcome;
    for (std::size_t j = 0; j < aEntries.size(); ++j)
    {
        const SCurveParameter& entry = aEntries[j];
        if (entry.m_pForce == nullptr || !entry.IsEnabledForNode(node, false))
            continue;
        bool bHit = false;
        bool bObstruct = false;
        const int nResult =
            entry.m_pForce->TestCollideAction(vecPosition, vecDirection, fStep, fRadius, fEndRadius,
                                              SpineForceBehavior(node.GetGenerator(), j), bHit, bObstruct);
        if (nResult == CForceObject::knResultPrune)
            outcome.m_bCut = true;
        else if (nResult == CForceObject::knResultStop)
            outcome.m_bStopped = true;
        else if (nResult == CForceObject::knResultDestroy)
            outcome.m_bDestroyed = true;
        else if (nResult != CForceObject::knResultFree)
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - '%s']Invalid collision type.\n",
                                    qPrintable(node.GetName()));
        // Cut and stop only set flags and later entries are still tested, so both can end up set;
        // destroy ends the loop.
        if (outcome.m_bDestroyed)
            break;
    }
    return outcome;
}

SVector3 DrawnChainPoint(const std::vector<SVector3>& aPoints, float e)
{
    const int nPoints = int(aPoints.size());
    if (nPoints < 4)
    {
        // Needs at least one point. With three points and e = 0.75, x is 1.5, halfway between
        // points 1 and 2; at e = 1 both indices are the last point.
        const float x = e * float(nPoints - 1);
        const int a = std::clamp(int(x), 0, nPoints - 1);
        const int b = std::min(a + 1, nPoints - 1);
        return aPoints[std::size_t(a)] + (aPoints[std::size_t(b)] - aPoints[std::size_t(a)]) * (x - float(a));
    }
    // Nine points hold two whole segments: h = 7, k = 2. At e = 0.75, f = 3 and u = (0.75 - 0.5) /
    // (1 - 0.5) = 0.5, the middle of the second segment.
    const int h = (nPoints - 1) / 3 * 3 + 1;
    const int k = h / 3;
    const int f = 3 * int(std::floor(float(k) * e));
    // At e = 1, f lands on the last anchor, which has no handles after it.
    if (f + 1 >= h)
        return aPoints[std::size_t(h - 1)];
    const float fLast = float(h - 1);
    const float u = (e - float(f) / fLast) / (float(f + 3) / fLast - float(f) / fLast);
    const float v = 1.0f - u;
    return aPoints[std::size_t(f)] * (v * v * v) + aPoints[std::size_t(f + 1)] * (3.0f * u * v * v) +
           aPoints[std::size_t(f + 2)] * (3.0f * u * u * v) + aPoints[std::size_t(f + 3)] * (u * u * u);
}

void CarryFramesAlongPath(std::vector<SSpinePoint>& aPath, const std::function<void(SMatrix3x3&, int)>& fnRoll)
{
    const int N = int(aPath.size());
    if (N < 2)
        return;
    SVector3 vecPreviousX;
    for (int i = 0; i + 1 < N; ++i)
    {
        SMatrix3x3& frame = aPath[std::size_t(i)].m_mFrame;
        if (i == 0)
        {
            frame.SetRow(0, frame.GetRow(0).Normalized());
            frame.SetRow(1, frame.GetRow(1).Normalized());
            frame.SetRow(2, frame.GetRow(2).Normalized());
        }
        else
        {
            const SVector3 z =
                (aPath[std::size_t(i + 1)].m_vecPosition - aPath[std::size_t(i)].m_vecPosition).Normalized();
            // Crossing z with the previous X and then y with z gives an X square to the new step
            // yet close to the old one.
            const SVector3 y = z.Cross(vecPreviousX).Normalized();
            frame.SetRow(2, z);
            frame.SetRow(1, y);
            frame.SetRow(0, y.Cross(z).Normalized());
        }
        // The roll comes before X is saved, so it carries on into the following frames.
        fnRoll(frame, i);
        vecPreviousX = frame.GetRow(0).Normalized();
    }
    // No step leaves the last point, so it copies an already rolled frame and fnRoll is not called
    // for it.
    aPath[std::size_t(N - 1)].m_mFrame = aPath[std::size_t(N - 2)].m_mFrame;
}
