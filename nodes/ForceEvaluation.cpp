/*
 * Answers node code's questions about a force object by looking up its properties by name, with a
 * fixed fallback when one is missing. The force vector itself comes from an evaluator function
 * held in one atomic pointer, which has to be installed before EvaluateForce can give anything but
 * the default vector.
 */
#include "nodes/ForceEvaluation.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "scene/forces/CForceObject.h"

#include <atomic>

namespace
{
// Installed once at start-up, read by compute workers.
std::atomic<FForceEvaluator> g_pForceEvaluator{nullptr};
} // namespace

void SetForceEvaluator(FForceEvaluator pEvaluator)
{
    g_pForceEvaluator.store(pEvaluator, std::memory_order_release);
}

// On an early return or without an evaluator, bPostForce keeps the value the caller gave it.
SVector3 EvaluateForce(const CForceObject& force, const SForceQuery& query, bool& bPostForce)
{
    SVector3 vecOut;
    if (query.m_fStrength <= 0.0f)
        return vecOut;
    // The pointer is loaded once into a local, so a concurrent SetForceEvaluator(nullptr) cannot
    // clear it between the test and the call.
    if (FForceEvaluator pEvaluator = g_pForceEvaluator.load(std::memory_order_acquire))
        pEvaluator(force, query, vecOut, bPostForce);
    return vecOut;
}

bool IsForceSwitchedOn(CForceObject& force)
{
    ZelProperty* pProperty = force.FindProperty(QStringLiteral("Force:Enabled"));
    return pProperty != nullptr && pProperty->GetBool();
}

float GetForceAlignStrength(CForceObject& force)
{
    ZelProperty* pProperty = force.FindProperty(QStringLiteral("Force:Align strength"));
    return pProperty != nullptr ? pProperty->GetFloat() : 0.0f;
}

std::int32_t GetForceMeshIndex(CForceObject& force)
{
    if (force.GetForceType() != knForceTypeGeometry)
        return -1;
    ZelProperty* pProperty = force.FindProperty(QStringLiteral("Mesh:Mesh"));
    return pProperty != nullptr ? pProperty->GetInt() : -1;
}

float EvaluateForceAnimationProfile(CForceObject& force, float fTime)
{
    ZelProperty* pProperty = force.FindProperty(QStringLiteral("Animation:Profile"));
    // The spline check must come before the static_cast below, which checks nothing itself.
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return 1.0f;
    const ZelBezierSpline* pCurve = static_cast<CSplineProperty*>(pProperty)->GetProfileCurve();
    return pCurve != nullptr ? pCurve->Evaluate(fTime) : 1.0f;
}
