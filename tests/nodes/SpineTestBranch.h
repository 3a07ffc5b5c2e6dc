#pragma once

#include "nodes/branch/CBranchNode.h"
#include "nodes/branch/ObstructionQueries.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeParameter.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace SpineTests
{
// A branch whose placement a test sets directly.
class CSpineBranch : public CBranchNode
{
public:
    using CNode::m_fAttachRadius;
    using CNode::m_matStartFrame;
    using CNode::m_pHandDrawn;
    using CNode::m_vecStartPosition;

    void SetFloat(int nRecord, float fValue) { GetParameters()[nRecord].m_base.SetFloat(fValue); }
    void SetInt(int nRecord, std::int32_t nValue) { GetParameters()[nRecord].m_base.SetInt(nValue); }
    // A straight walk of nPoints points, fLength long, up the start frame's Z; its skin has a ring
    // at every point.
    void SetStraight(float fLength, int nPoints)
    {
        SetFloat(R_SPINE_LENGTH_ABSOLUTE, fLength);
        SetInt(R_SEGMENTS_ACCURACY, nPoints);
        SetInt(R_SEGMENTS_LENGTH_ABSOLUTE, std::max(nPoints, 2) - 1);
        SetFloat(R_SEGMENTS_INFLUENCE, 1.0f);
        SetFloat(R_SEGMENTS_SCALAR, 1.0f);
        SetState(NS_VALID_POSITION, true);
    }
};

// A solid sphere that obstructs as a geometry force would: a step that would end inside it is
// turned along its surface (or answered with m_nFailKind when that is not 1).
class CTestSphereObstruction : public IObstructionHandler
{
public:
    CTestSphereObstruction(const SVector3& vecCentre, float fRadius) : m_vecCentre(vecCentre), m_fRadius(fRadius)
    {
        SetObstructionHandler(this);
    }
    ~CTestSphereObstruction() override { SetObstructionHandler(nullptr); }

    std::int32_t GetCollideAction(const CForceObject& /*force*/, std::int32_t /*nBehavior*/) const override
    {
        return knCollideActionObstruct;
    }
    bool IsMeshSourceGenerator(const CForceObject& /*force*/, const CGenerator* /*pGenerator*/) const override
    {
        return false;
    }
    void BuildScene(SSpineObstruction& settings) override
    {
        settings.m_pScene = this;
        ++m_nScenes;
    }
    void ReleaseScene(SSpineObstruction& settings) override
    {
        settings.m_pScene = nullptr;
        --m_nScenes;
    }
    std::int32_t ComputeObstruction(const CForceObject& /*force*/, SObstructionStep& step,
                                    SSpineObstruction& /*settings*/, bool& bHit, bool& /*bTooBent*/,
                                    SVector3* /*pHitPoint*/) override
    {
        const SVector3 vecEnd = step.m_vecPosition + step.m_vecDirection * step.m_fStep;
        const float fReach = m_fRadius + step.m_fEndRadius;
        if ((vecEnd - m_vecCentre).Length() >= fReach)
            return OBSTRUCTION_PASS;
        bHit = true;
        if (m_nFailKind != OBSTRUCTION_DEFLECT)
            return m_nFailKind;
        // Slide along the surface: from the wanted direction's part across the surface normal,
        // tilt outward until the step ends outside the reach.
        SVector3 vecNormal = vecEnd - m_vecCentre;
        if (vecNormal.Normalize() == 0.0f)
            vecNormal = SVector3(1, 0, 0);
        SVector3 vecAlong = step.m_vecDirection - vecNormal * step.m_vecDirection.Dot(vecNormal);
        if (vecAlong.Normalize() == 0.0f)
            vecAlong = SVector3(0, 0, 1).Cross(vecNormal).Normalized();
        for (int nDegrees = 0; nDegrees <= 90; ++nDegrees)
        {
            const float fAngle = float(nDegrees) / 57.2957795f;
            step.m_vecDirection = vecAlong * std::cos(fAngle) + vecNormal * std::sin(fAngle);
            if ((step.m_vecPosition + step.m_vecDirection * step.m_fStep - m_vecCentre).Length() >= fReach)
                break;
        }
        return OBSTRUCTION_DEFLECT;
    }
    std::int32_t TestCollideAction(const CForceObject& /*force*/, SObstructionStep& /*step*/,
                                   std::int32_t /*nBehavior*/, bool& /*bHit*/, bool& /*bKeepRules*/) override
    {
        return OBSTRUCTION_PASS;
    }
    bool FindClosestPoint(const SSpineObstruction& /*settings*/, const SVector3& vecPoint, float fMaxDistance,
                          SVector3& vecClosest, SVector3& vecNormal) override
    {
        SVector3 vecOut = vecPoint - m_vecCentre;
        const float fDistance = vecOut.Normalize();
        if (fDistance - m_fRadius > fMaxDistance || fDistance == 0.0f)
            return false;
        vecClosest = m_vecCentre + vecOut * m_fRadius;
        vecNormal = vecOut;
        return true;
    }
    bool IsInsideMesh(const CForceObject& /*force*/, const SVector3& vecPoint, float /*fTolerance*/) override
    {
        return (vecPoint - m_vecCentre).Length() < m_fRadius;
    }
    bool IsBlockedByGeometry(const CForceObject& /*force*/, const SVector3& /*vecStart*/,
                             const SVector3& /*vecDirection*/, float /*fLength*/, float /*fRadius*/) override
    {
        return false;
    }

    SVector3 m_vecCentre;
    float m_fRadius = 1.0f;
    std::int32_t m_nFailKind = OBSTRUCTION_DEFLECT;
    std::atomic<int> m_nScenes{0};
};
} // namespace SpineTests
