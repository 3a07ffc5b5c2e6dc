#include "scene/forces/ForceDeflection.h"

#include "scene/SceneRayTrace.h"
#include "scene/forces/CForceObject.h"

#include <cmath>
#include <cstddef>
#include <vector>

int TestDeflectingCollideAction(const CForceObject& force, const SVector3& vecPosition, SVector3& vecDirection,
                                float fStep, float fOffset, float fContact, int nBehaviorIndex, bool& bStop,
                                bool& bCollides)
{
    const std::vector<SBehaviorAction>& aBehaviors = force.GetBehaviors();
    if (force.GetForceType() != CForceObject::knTypeGeometry || nBehaviorIndex < 0 ||
        nBehaviorIndex >= int(aBehaviors.size()) || aBehaviors[std::size_t(nBehaviorIndex)].m_nCollideAction != 1)
        return force.TestCollideAction(vecPosition, vecDirection, fStep, fOffset, fContact, nBehaviorIndex, bStop,
                                       bCollides);
    bCollides = true;
    SSceneRayHit hit;
    if (force.GetForceScene() == nullptr ||
        !TraceSceneRay(force.GetForceScene(), vecPosition, vecDirection, hit, false) || !(hit.m_fDistance < fStep))
        return CForceObject::knResultFree;
    // Only a face met from outside turns the step: a path already inside leaves freely.
    const SVector3 N = hit.m_vecNormal;
    if (N.Dot(vecDirection) >= 0.0f)
        return CForceObject::knResultFree;
    // Slide along the face: keep the part of the step that does not go into it.
    SVector3 vecSlide = vecDirection - N * N.Dot(vecDirection);
    if (vecSlide.Length() < 1e-4f)
    {
        // Head on: any way along the face will do, as long as it is always the same one.
        vecSlide = N.Cross(std::fabs(N.z) < 0.9f ? SVector3(0.0f, 0.0f, 1.0f) : SVector3(1.0f, 0.0f, 0.0f));
    }
    vecSlide.Normalize();
    vecDirection = vecSlide;
    return CForceObject::knResultObstructed;
}
