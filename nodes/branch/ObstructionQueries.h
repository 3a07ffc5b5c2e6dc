#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

class CForceObject;
class CGenerator;

// What a spine asks of the geometry that obstructs it. The geometry's own queries (ray casts,
// deflection search, closest points) live with the scene objects, which install a handler through
// SetObstructionHandler; without one nothing obstructs.

// The settings and crawl state of one obstructed walk, droop or deflection, as the spine keeps them.
struct SSpineObstruction
{
    std::int32_t m_nMaxIterations = 30;
    float m_fPassFactor = 0.0f;
    float m_fDeflectionLimit = 90.0f; // degrees
    float m_fFollowStrength = 0.0f;
    float m_fFollowAngle = 0.0f; // degrees
    std::int32_t m_nGiveUpAction = 4; // 0 keep, 2 prune, 3 stop, 4 destroy
    std::int32_t m_nLookAhead = 0;
    void* m_pScene = nullptr; // the handler's combined scene of m_apForces
    std::vector<CForceObject*> m_apForces;
    std::uint8_t m_uFullCrawl = 1;
    std::int32_t m_nCurrentStep = 0;
    std::uint8_t m_uCrawlError = 0;
    std::uint8_t m_uIgnoreBackFaces = 0;
    float m_fNoiseAmount = 0.0f;
    float m_fNoiseTurbulence = 0.0f;
    float m_fNoiseAmountFactor = 0.0f;
    float m_fNoiseTurbulenceFactor = 0.0f;
    float m_fBounceChance = 0.0f;
    float m_fBounceStrength = 0.0f;
    float m_fBounceRecovery = 1.0f;
    float m_fBounceVariation = 0.0f;
    float m_fBounceChanceFactor = 0.0f;
    float m_fBounceStrengthFactor = 0.0f;
    float m_fBounceRecoveryFactor = 1.0f;
    float m_fBounceOffset = 0.0f;
    float m_fBounceDecay = 0.0f;
    float m_fPositionFraction = 0.0f;
    std::uint32_t m_uiNoiseCursor = 0;
    std::uint32_t m_uiBounceCursor = 0;
    std::uint8_t m_uDebugSelected = 0;
    std::uint8_t m_uDebugStep = 0;
};

// One step of a spine against obstructing geometry.
struct SObstructionStep
{
    SVector3 m_vecStartDirection; // the growth direction at the start of the step
    SVector3 m_vecPosition;
    SVector3 m_vecDirection;      // in: the wanted direction; out: the deflected one
    float m_fStep = 0.0f;
    float m_fStartRadius = 0.0f;
    float m_fEndRadius = 0.0f;
    float m_fDistance = 0.0f;     // along the spine so far
};

// Answers of an obstruction query: 0 pass, 1 deflected, 2 prune, 3 stop, 4 remove.
enum EObstructionKind : std::int32_t
{
    OBSTRUCTION_PASS = 0,
    OBSTRUCTION_DEFLECT = 1,
    OBSTRUCTION_PRUNE = 2,
    OBSTRUCTION_STOP = 3,
    OBSTRUCTION_REMOVE = 4,
};

// The collide action of a behaviour that obstructs growth.
constexpr std::int32_t knCollideActionObstruct = 1;

class IObstructionHandler
{
public:
    virtual ~IObstructionHandler() = default;

    // The collide action of the force's behaviour nBehavior; -1 when the force has no behaviours.
    virtual std::int32_t GetCollideAction(const CForceObject& force, std::int32_t nBehavior) const = 0;
    // The force takes its mesh from pGenerator, which is being computed.
    virtual bool IsMeshSourceGenerator(const CForceObject& force, const CGenerator* pGenerator) const = 0;
    // Builds the combined scene of settings.m_apForces into settings.m_pScene; ReleaseScene frees it.
    virtual void BuildScene(SSpineObstruction& settings) = 0;
    virtual void ReleaseScene(SSpineObstruction& settings) = 0;
    // Seeds the follow-noise and bounce cursors; a handler with a scene redraws its noise record too.
    virtual void Reseed(SSpineObstruction& settings, std::uint32_t uiNoiseSeed, std::uint32_t uiBounceSeed);
    // The crawl of one step against the combined scene; may change step.m_vecDirection.
    virtual std::int32_t ComputeObstruction(const CForceObject& force, SObstructionStep& step,
                                            SSpineObstruction& settings, bool& bHit, bool& bTooBent,
                                            SVector3* pHitPoint) = 0;
    // A force's own collide action on one step; may change step.m_vecDirection and arm the keep rules.
    virtual std::int32_t TestCollideAction(const CForceObject& force, SObstructionStep& step, std::int32_t nBehavior,
                                           bool& bHit, bool& bKeepRules) = 0;
    // The nearest surface point within fMaxDistance with its outward normal.
    virtual bool FindClosestPoint(const SSpineObstruction& settings, const SVector3& vecPoint, float fMaxDistance,
                                  SVector3& vecClosest, SVector3& vecNormal) = 0;
    virtual bool IsInsideMesh(const CForceObject& force, const SVector3& vecPoint, float fTolerance) = 0;
    // A segment from vecStart along vecDirection for fLength, of radius fRadius, meets the geometry.
    virtual bool IsBlockedByGeometry(const CForceObject& force, const SVector3& vecStart, const SVector3& vecDirection,
                                     float fLength, float fRadius) = 0;
};

// Null removes the handler: nothing obstructs.
void SetObstructionHandler(IObstructionHandler* pHandler);
IObstructionHandler* GetObstructionHandler();
