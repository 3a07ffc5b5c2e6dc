#pragma once

#include "nodes/branch/ObstructionQueries.h"

// Answers a growing spine's obstruction questions from the scene's Geometry forces. The crawl state
// of one walk lives in a scene record that BuildScene hangs on the spine's settings and ReleaseScene
// frees, so the handler itself holds nothing and serves every worker at once.
class CSceneObstructionHandler : public IObstructionHandler
{
public:
    std::int32_t GetCollideAction(const CForceObject& force, std::int32_t nBehavior) const override;
    bool IsMeshSourceGenerator(const CForceObject& force, const CGenerator* pGenerator) const override;
    void BuildScene(SSpineObstruction& settings) override;
    void ReleaseScene(SSpineObstruction& settings) override;
    void Reseed(SSpineObstruction& settings, std::uint32_t uiNoiseSeed, std::uint32_t uiBounceSeed) override;
    std::int32_t ComputeObstruction(const CForceObject& force, SObstructionStep& step, SSpineObstruction& settings,
                                    bool& bHit, bool& bTooBent, SVector3* pHitPoint) override;
    std::int32_t TestCollideAction(const CForceObject& force, SObstructionStep& step, std::int32_t nBehavior,
                                   bool& bHit, bool& bKeepRules) override;
    bool FindClosestPoint(const SSpineObstruction& settings, const SVector3& vecPoint, float fMaxDistance,
                          SVector3& vecClosest, SVector3& vecNormal) override;
    bool IsInsideMesh(const CForceObject& force, const SVector3& vecPoint, float fTolerance) override;
    bool IsBlockedByGeometry(const CForceObject& force, const SVector3& vecStart, const SVector3& vecDirection,
                             float fLength, float fRadius) override;
};

// Makes the scene's Geometry forces obstruct growing spines; every model installs it when it takes a
// force.
void InstallSceneObstructionHandler();
