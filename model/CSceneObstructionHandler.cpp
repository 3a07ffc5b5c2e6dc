/*
 * Carries a spine walk's obstruction queries over to the scene's forces, translating between the
 * walk's settings and a heap record those settings point to. BuildScene makes the record,
 * ComputeObstruction copies the settings in, runs the force's crawl and copies the changed state
 * back, and ReleaseScene frees it. The other queries need no record and go straight to a force.
 * Walks share nothing through the handler, but one settings object must not serve two threads at
 * once, since a step writes to it and to its record.
 */
#include "model/CSceneObstructionHandler.h"

#include "scene/forces/CForceObject.h"
#include "scene/forces/SObstructionSettings.h"

namespace
{
SObstructionSettings* SceneRecordOf(const SSpineObstruction& settings)
{
    // The cast is unchecked and relies on BuildScene having filled m_pScene with this type. Null
    // stays null, which the callers test for.
    return static_cast<SObstructionSettings*>(settings.m_pScene);
}

// The spine's settings as the force's crawl reads them.
void CopySpineSettingsToScene(const SSpineObstruction& from, SObstructionSettings& to)
{
    // Runs at build and again before each crawl step, so what the walk changed in between reaches
    // the record. The noise and bounce cursors are left out: the record's own stay in force and
    // are only reported back.
    to.m_nMaxIterations = from.m_nMaxIterations;
    to.m_fOneMinusTolerance = from.m_fPassFactor;
    to.m_fDeflectionLimit = from.m_fDeflectionLimit;
    to.m_fFollowStrength = from.m_fFollowStrength;
    to.m_fFollowAngle = from.m_fFollowAngle;
    to.m_nGiveUpAction = from.m_nGiveUpAction;
    to.m_nLookAhead = from.m_nLookAhead;
    to.m_bPrimary = from.m_uFullCrawl != 0;
    to.m_nStep = from.m_nCurrentStep;
    to.m_bSkipBackFaces = from.m_uIgnoreBackFaces != 0;
    to.m_fFollowNoiseAmount = from.m_fNoiseAmount;
    to.m_fFollowNoiseTurbulence = from.m_fNoiseTurbulence;
    to.m_fNoiseAmountScale = from.m_fNoiseAmountFactor;
    to.m_fTurbulenceScale = from.m_fNoiseTurbulenceFactor;
    to.m_fBounceChance = from.m_fBounceChance;
    to.m_fBounceStrength = from.m_fBounceStrength;
    to.m_fBounceRecovery = from.m_fBounceRecovery;
    to.m_fBounceVariation = from.m_fBounceVariation;
    to.m_fBounceChanceScale = from.m_fBounceChanceFactor;
    to.m_fBounceStrengthScale = from.m_fBounceStrengthFactor;
    to.m_fBounceRecoveryScale = from.m_fBounceRecoveryFactor;
    // The walk lowers the bounce offset between steps.
    to.m_fCurrentBounce = from.m_fBounceOffset;
    to.m_fPathPosition = from.m_fPositionFraction;
    to.m_bSelected = from.m_uDebugSelected != 0;
}

// The crawl's working state that the walk reads back.
void CopySceneStateToSpine(const SObstructionSettings& from, SSpineObstruction& to)
{
    // Makes the round trip with m_fBounceOffset: if the crawl leaves 0.5 and the walk lowers it to
    // 0.4, the next step starts from 0.4.
    to.m_fBounceOffset = from.m_fCurrentBounce;
    to.m_fBounceDecay = from.m_fBounceRecoveryStep;
    // The error is only raised here, never cleared, so it survives later steps that end well.
    if (from.m_bGaveUpAndKept)
        to.m_uCrawlError = 1;
    to.m_uiNoiseCursor = from.m_uNoiseCursor;
    to.m_uiBounceCursor = from.m_uBounceCursor;
}
} // namespace

std::int32_t CSceneObstructionHandler::GetCollideAction(const CForceObject& force, std::int32_t nBehavior) const
{
    const std::vector<SBehaviorAction>& aBehaviors = force.GetBehaviors();
    // No behaviours at all gives -1, whatever the index. With three behaviours, index 2 gives that
    // entry's action, while 3 or -1 gives 0.
    if (aBehaviors.empty())
        return -1;
    // An index without a behaviour never obstructs.
    if (nBehavior < 0 || std::size_t(nBehavior) >= aBehaviors.size())
        return 0;
    return aBehaviors[std::size_t(nBehavior)].m_nCollideAction;
}

bool CSceneObstructionHandler::IsMeshSourceGenerator(const CForceObject& force, const CGenerator* pGenerator) const
{
    // The generator is looked up only for a geometry force whose source mode is generators; for
    // other forces the answer is false without asking.
    return force.GetForceType() == CForceObject::knTypeGeometry &&
           force.GetSourceMode() == CForceObject::knSourceGenerators && force.IsSourceGenerator(pGenerator);
}

void CSceneObstructionHandler::BuildScene(SSpineObstruction& settings)
{
    // Frees the record of an earlier build, which would otherwise leak when the pointer is
    // replaced.
    ReleaseScene(settings);
    auto* pRecord = new SObstructionSettings();
    CopySpineSettingsToScene(settings, *pRecord);
    // The force list is taken only here, before the record builds from it. A list changed later
    // reaches the crawl only through another BuildScene, whereas FindClosestPoint reads the
    // settings' own list.
    pRecord->m_apForces = settings.m_apForces;
    pRecord->BuildScene();
    settings.m_pScene = pRecord;
}

void CSceneObstructionHandler::ReleaseScene(SSpineObstruction& settings)
{
    SObstructionSettings* pRecord = SceneRecordOf(settings);
    if (pRecord == nullptr)
        return;
    pRecord->ReleaseScene();
    delete pRecord;
    // Makes a second release harmless and lets ComputeObstruction see that there is no record.
    settings.m_pScene = nullptr;
}

void CSceneObstructionHandler::Reseed(SSpineObstruction& settings, std::uint32_t uiNoiseSeed,
                                      std::uint32_t uiBounceSeed)
{
    // The seeds go to the settings and to the record, because the copy before a step does not
    // carry the cursors. Without a record only the settings are reseeded.
    IObstructionHandler::Reseed(settings, uiNoiseSeed, uiBounceSeed);
    if (SObstructionSettings* pRecord = SceneRecordOf(settings))
        pRecord->Reseed(uiNoiseSeed, uiBounceSeed);
}

std::int32_t CSceneObstructionHandler::ComputeObstruction(const CForceObject& force, SObstructionStep& step,
                                                          SSpineObstruction& settings, bool& bHit, bool& bTooBent,
                                                          SVector3* pHitPoint)
{
    SObstructionSettings* pRecord = SceneRecordOf(settings);
    // Without a record nothing obstructs. bHit and bTooBent are left untouched, so the caller must
    // set them beforehand.
    if (pRecord == nullptr)
        return CForceObject::knResultFree;
    CopySpineSettingsToScene(settings, *pRecord);
    // Set afresh for each call, so a request for the hit point does not carry over to the next
    // step.
    pRecord->m_bRecordHit = pHitPoint != nullptr;
    const std::int32_t nKind =
        force.ComputeObstruction(step.m_vecStartDirection, step.m_vecPosition, step.m_vecDirection, step.m_fStep,
                                 step.m_fStartRadius, step.m_fEndRadius, pRecord, bHit, bTooBent, pHitPoint);
    CopySceneStateToSpine(*pRecord, settings);
    return nKind;
}

std::int32_t CSceneObstructionHandler::TestCollideAction(const CForceObject& force, SObstructionStep& step,
                                                         std::int32_t nBehavior, bool& bHit, bool& bKeepRules)
{
    // The force answers "stop" for a touch and "collides" whenever its behaviour has a collide action,
    // which arms the keep rules.
    bool bCollides = false;
    const std::int32_t nKind = force.TestCollideAction(step.m_vecPosition, step.m_vecDirection, step.m_fStep,
                                                       step.m_fStartRadius, step.m_fEndRadius, nBehavior, bHit,
                                                       bCollides);
    // bKeepRules is only ever raised: when one force has armed it, a later force without a collide
    // action leaves it true. Passing it straight to the force would lose that.
    if (bCollides)
        bKeepRules = true;
    return nKind;
}

bool CSceneObstructionHandler::FindClosestPoint(const SSpineObstruction& settings, const SVector3& vecPoint,
                                                float fMaxDistance, SVector3& vecClosest, SVector3& vecNormal)
{
    // The first force answers for the whole list, which it is given below. Only that first entry
    // is checked for null, and on this path the output vectors stay unchanged.
    if (settings.m_apForces.empty() || settings.m_apForces.front() == nullptr)
        return false;
    return settings.m_apForces.front()->FindClosestPoint(vecPoint, vecClosest, &settings.m_apForces, fMaxDistance,
                                                         &vecNormal);
}

bool CSceneObstructionHandler::IsInsideMesh(const CForceObject& force, const SVector3& vecPoint, float fTolerance)
{
    return force.IsInsideMesh(vecPoint, fTolerance);
}

bool CSceneObstructionHandler::IsBlockedByGeometry(const CForceObject& force, const SVector3& vecStart,
                                                   const SVector3& vecDirection, float fLength, float fRadius)
{
    return force.IsBlockedByGeometry(vecStart, vecDirection, fLength, fRadius, false, nullptr);
}

void InstallSceneObstructionHandler()
{
    // Holds no state of its own: each walk's crawl state hangs on the walk's settings.
    static CSceneObstructionHandler s_handler;
    // The static lives until the program ends, so the installed pointer stays valid, and
    // installing again merely sets the same address.
    SetObstructionHandler(&s_handler);
}
