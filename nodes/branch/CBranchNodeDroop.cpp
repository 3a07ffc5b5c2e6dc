/*
 * Bends a branch's spine under its own weight by treating the spine points as a chain of particles
 * that move by the difference between current and previous position. Each iteration pulls the free
 * particles down, then repeats resolve passes that restore bending and segment lengths and push
 * particles out of obstructions, the ground and, if asked, other parts of the same spine. The
 * result is blended into m_vSpine after every iteration, and the frames are rebuilt once at the
 * end. Rest lengths must be measured before a pin moves a particle, and pins counted before the
 * pull is computed.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "nodes/branch/ObstructionQueries.h"
#include "nodes/branch/SHandDrawnPath.h"
#include "nodes/SHandDrawnRecord.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct SDroopParticle
{
    SVector3 m_vecPosition;
    // Position before the last integration step; the gap to m_vecPosition acts as velocity, so
    // pulling this field toward the position slows the particle.
    SVector3 m_vecPrevious;
    SVector3 m_vecTarget;
    float m_fRadius = 0.0f;
    float m_fBlend = 0.0f;
    float m_fFriction = 0.0f;
    float m_fStiffness = 0.0f;
    bool m_bPinned = false;
};

struct SDroopSegment
{
    SVector3 m_vecCorrection;
    float m_fRest = 0.0f;
};

// A collision sphere placed m_fFraction of the way from particle m_nParticle to the next, so that
// spheres can follow the radius instead of the particle spacing.
struct SDroopSphere
{
    float m_fRadius = 0.0f;
    int m_nParticle = 0;
    float m_fFraction = 0.0f;
};

float DroopClamp01(float f)
{
    return std::clamp(f, 0.0f, 1.0f);
}

// The droop loops are short; they fork only for long spines and never inside another region.
constexpr int knDroopParallelMinimum = 512;
} // namespace

void CBranchNode::SimulateDroop()
{
    const int n = int(m_vSpine.size());
    const float fAmount = GetFloatSetting(R_SPINE_DROOP_AMOUNT);
    if (!GetBoolSetting(R_SPINE_DROOP_ENABLED) || GetIntSetting(R_SPINE_DROOP_STYLE) == 0 || n < 2 ||
        !(m_fLength > 0.0f) || !(fAmount >= 0.001f))
        return;

    const float fFriction = GetFloatSetting(R_SPINE_DROOP_FRICTION);
    const float fStiffness = GetFloatSetting(R_SPINE_DROOP_STIFFNESS);
    const int nIterations = GetIntSetting(R_SPINE_DROOP_ITERATIONS);
    const int nResolve = std::max(5, int(GetIntSetting(R_SPINE_DROOP_RESOLVE_STEPS)));
    const bool bSelfCollide = GetBoolSetting(R_SPINE_DROOP_SELF_COLLIDE);

    SSpineObstruction settings;
    bool bFailed = false;
    CForceObject* pObstruction = PrepareObstruction(settings, 0, bFailed);
    IObstructionHandler* pHandler = GetObstructionHandler();
    const bool bContacts = pObstruction != nullptr && pHandler != nullptr;

    const bool bParallel = n >= knDroopParallelMinimum && !omp_in_parallel();
    std::vector<SDroopParticle> aParticles(static_cast<std::size_t>(n));
#pragma omp parallel for schedule(static) if (bParallel)
    for (int i = 0; i < n; ++i)
    {
        SDroopParticle& p = aParticles[std::size_t(i)];
        p.m_vecPosition = p.m_vecPrevious = m_vSpine[std::size_t(i)].m_vecPosition;
        const float u = float(i) / float(n);
        p.m_fRadius = std::max(0.0f, EvaluateRadiusProfile(u) * m_fRadius);
        p.m_fBlend = DroopClamp01(EvaluateSpineCurve(u, R_SPINE_DROOP_AMOUNT));
        const float fGrip = DroopClamp01(EvaluateSpineCurve(u, R_SPINE_DROOP_FRICTION) * fFriction);
        // Squaring softens low settings: a grip of 0.5 gives a friction of 0.25, while 0 and 1
        // stay as they are.
        p.m_fFriction = fGrip * fGrip;
        p.m_fStiffness = DroopClamp01(EvaluateSpineCurve(u, R_SPINE_DROOP_STIFFNESS) * fStiffness);
    }
    std::vector<SDroopSegment> aSegments(static_cast<std::size_t>(n - 1));
    float fShortest = 3.4e38f;
    for (int i = 1; i < n; ++i)
    {
        // The undrooped spacing is the length each segment is pulled back to, so it has to be read
        // before a hand-drawn pin moves its particle.
        aSegments[std::size_t(i - 1)].m_fRest =
            (aParticles[std::size_t(i)].m_vecPosition - aParticles[std::size_t(i - 1)].m_vecPosition).Length();
        fShortest = std::min(fShortest, aSegments[std::size_t(i - 1)].m_fRest);
    }

    std::vector<SDroopSphere> aSpheres;
    if (bSelfCollide)
    {
        // Spheres sit 1.5 radii apart; where the radius vanishes a minimum step keeps the walk going.
        const float fMinimumStep = m_fLength / float(n) * 0.5f;
        float s = 0.0f;
        while (true)
        {
            // o is the particle at or before distance s. With n = 10, a length of 5 and s = 1.3, o
            // is 2 and the fraction is (0.26 - 0.2) * 10 = 0.6, so the sphere sits six tenths of
            // the way to particle 3.
            const int o = int(float(n) * s / m_fLength);
            if (o >= n - 1)
            {
                aSpheres.push_back({m_vSpine[std::size_t(n - 1)].m_fRadius, n - 1, 0.0f});
                break;
            }
            const float fFraction = (s / m_fLength - float(o) / float(n)) * float(n);
            const float r = std::max(0.0f, EvaluateRadiusProfile(s / m_fLength) * m_fRadius);
            aSpheres.push_back({r, o, fFraction});
            s += std::max(1.5f * r, fMinimumStep);
            if (s > m_fLength)
                break;
        }
    }

    int nPins = 0;
    if (GetBoolSetting(R_SPINE_DROOP_PIN_START))
    {
        aParticles.front().m_bPinned = true;
        ++nPins;
    }
    if (GetBoolSetting(R_SPINE_DROOP_PIN_END))
    {
        aParticles.back().m_bPinned = true;
        ++nPins;
    }
    const int nAdditional = GetIntSetting(R_SPINE_DROOP_PIN_ADDITIONAL);
    if (nAdditional > 0 && m_pGenerator != nullptr)
    {
        std::vector<float> aValues;
        m_aParameters[R_SPINE_DROOP_PIN_ADDITIONAL].EvaluateCurve(
            unsigned(nAdditional + 1), aValues, m_pGenerator->GetPropertyCurve(R_SPINE_DROOP_PIN_ADDITIONAL), m_vecEdits,
            false);
        // Values 0 and nAdditional of the curve are left out: a setting of 3 asks for four values
        // and pins at values 1 and 2.
        for (int k = 1; k < nAdditional && k < int(aValues.size()); ++k)
        {
            const int nParticle = std::clamp(int(float(n) * aValues[std::size_t(k)]), 0, n - 1);
            aParticles[std::size_t(nParticle)].m_bPinned = true;
            ++nPins;
        }
    }
    if (GetBoolSetting(R_SPINE_DROOP_PIN_HAND_DRAWN) && m_pHandDrawnSpine)
    {
        const std::vector<SVector3>& aControls = m_pHandDrawnSpine->m_vControlPoints;
        // With ten control points the loop takes anchors 3 and 6 and leaves out 9, the end of the
        // list; with fewer than seven it takes none.
        const int c = int(aControls.size());
        // Interior anchors 3, 6, 9, ... that the list really holds.
        for (int a = 3; c - 3 > 3 && a + 3 < c; a += 3)
        {
            const SVector3& vecAnchor = aControls[std::size_t(a)];
            int nBest = 0;
            float fBest = 3.4e38f;
            for (int i = 0; i < n; ++i)
            {
                const float d = (aParticles[std::size_t(i)].m_vecPosition - vecAnchor).LengthSquared();
                if (d < fBest)
                {
                    fBest = d;
                    nBest = i;
                }
            }
            SDroopParticle& p = aParticles[std::size_t(nBest)];
            if (!p.m_bPinned)
            {
                p.m_vecPosition = vecAnchor;
                p.m_bPinned = true;
                ++nPins;
            }
        }
    }
    // The pull per iteration scales with the shortest segment and grows with the pins: a shortest
    // segment of 0.2, an amount of 1 and one pin give 0.2 * 1 * 0.5 * 2 = 0.2. Two coinciding
    // neighbours on the spine make it zero.
    const float g = fShortest * fAmount * 0.5f * float(nPins + 1);

    // Used after a contact has moved a particle. Friction 1 sets the previous position to the
    // current one and so removes the velocity; friction 0 leaves it whole.
    auto FollowByFriction = [](SDroopParticle& p) {
        p.m_vecPrevious = p.m_vecPrevious + (p.m_vecPosition - p.m_vecPrevious) * p.m_fFriction;
    };

    for (int nIteration = 0; nIteration < nIterations; ++nIteration)
    {
#pragma omp parallel for schedule(static) if (bParallel)
        for (int i = 0; i < n; ++i)
        {
            SDroopParticle& p = aParticles[std::size_t(i)];
            if (p.m_bPinned)
                continue;
            // The step carries on nine tenths of the last move and adds the downward pull. The
            // copy is needed because m_vecPrevious is overwritten before the move is computed.
            const SVector3 q = p.m_vecPrevious;
            p.m_vecPrevious = p.m_vecPosition;
            p.m_vecPosition = p.m_vecPosition + (p.m_vecPosition - q) * 0.9f - SVector3(0.0f, 0.0f, g);
        }
        for (int nPass = 0; nPass < nResolve; ++nPass)
        {
            if (fStiffness > 0.0f)
            {
#pragma omp parallel for schedule(static) if (bParallel)
                for (int i = 1; i < n - 1; ++i)
                {
                    SDroopParticle& p = aParticles[std::size_t(i)];
                    if (p.m_bPinned)
                        continue;
                    const SVector3& prev = aParticles[std::size_t(i - 1)].m_vecPosition;
                    const SVector3& next = aParticles[std::size_t(i + 1)].m_vecPosition;
                    const SVector3 a = (prev - p.m_vecPosition).Normalized();
                    const SVector3 b = (next - p.m_vecPosition).Normalized();
                    const SVector3 vecMid = (prev + next) * 0.5f;
                    // D is 1 where the spine runs straight, 0.5 at a right angle and 0 where it
                    // folds back, so only bends sharper than the stiffness allows are
                    // straightened. With C = 0.8 at a right angle, the offset from the midpoint
                    // aims at 0.3 of its size and, blended by 0.8, ends at 0.44.
                    const float D = 0.5f - 0.5f * a.Dot(b);
                    const float C = p.m_fStiffness;
                    const SVector3 vecTarget = C > D ? vecMid + (p.m_vecPosition - vecMid) * (C - D) : p.m_vecPosition;
                    // Stored apart and applied in a second loop, because neighbours still read the
                    // old position here, possibly on other threads.
                    p.m_vecTarget = p.m_vecPosition + (vecTarget - p.m_vecPosition) * C;
                }
#pragma omp parallel for schedule(static) if (bParallel)
                for (int i = 1; i < n - 1; ++i)
                {
                    SDroopParticle& p = aParticles[std::size_t(i)];
                    if (!p.m_bPinned)
                        p.m_vecPosition = p.m_vecTarget;
                }
            }
#pragma omp parallel for schedule(static) if (bParallel)
            for (int i = 1; i < n; ++i)
            {
                const SVector3 d = aParticles[std::size_t(i)].m_vecPosition - aParticles[std::size_t(i - 1)].m_vecPosition;
                const float L = d.Length();
                SDroopSegment& segment = aSegments[std::size_t(i - 1)];
                // A segment of 1.2 with a rest length of 1.0 yields a correction of 0.1, taken by
                // both ends in opposite directions. A zero length has no direction, so it gives no
                // correction instead of a division by zero.
                segment.m_vecCorrection = L != 0.0f ? d / L * ((L - segment.m_fRest) * 0.5f) : SVector3();
            }
#pragma omp parallel for schedule(static) if (bParallel)
            for (int i = 0; i < n; ++i)
            {
                SDroopParticle& p = aParticles[std::size_t(i)];
                if (p.m_bPinned)
                    continue;
                // The corrections were all computed from the same positions, so applying them does
                // not depend on particle order. A pinned neighbour does not take its half, which
                // leaves that part of the error to later passes.
                if (i > 0)
                    p.m_vecPosition -= aSegments[std::size_t(i - 1)].m_vecCorrection;
                if (i < n - 1)
                    p.m_vecPosition += aSegments[std::size_t(i)].m_vecCorrection;
                SVector3 vecClosest;
                SVector3 vecNormal;
                if (bContacts &&
                    pHandler->FindClosestPoint(settings, p.m_vecPosition, 5.0f * p.m_fRadius, vecClosest, vecNormal))
                {
                    const SVector3 vecUnit = vecNormal.Normalized();
                    const SVector3 vecPlane = vecClosest + vecNormal * p.m_fRadius;
                    if ((p.m_vecPosition - vecPlane).Dot(vecUnit) <= 0.0f)
                    {
                        const SVector3 vecMove = (p.m_vecPosition - p.m_vecPrevious).Normalized();
                        const float fDenominator = vecMove.Dot(vecUnit);
                        // fAlong is the distance along the move at which the particle reached the
                        // plane: starting 0.3 outside and moving straight in, it is -0.3 / -1 =
                        // 0.3. A particle that moved along or away from the surface, or started
                        // behind the plane, has no such crossing and is set to vecPlane instead.
                        const float fAlong =
                            fDenominator < 0.0f ? (vecPlane - p.m_vecPrevious).Dot(vecUnit) / fDenominator : -1.0f;
                        if (fDenominator < 0.0f && fAlong >= 0.0f)
                        {
                            const SVector3 vecHit = p.m_vecPrevious + vecMove * fAlong;
                            p.m_vecPosition = p.m_vecPosition + (vecHit - p.m_vecPosition) * p.m_fFriction;
                        }
                        else
                            p.m_vecPosition = vecPlane;
                        FollowByFriction(p);
                    }
                }
                if (p.m_vecPosition.z < p.m_fRadius)
                {
                    const float fDrop = p.m_vecPosition.z - p.m_vecPrevious.z;
                    if (fDrop < 0.0f)
                    {
                        // Fraction of the move at which the particle touched the ground: with a
                        // radius of 0.1 and a move from z 0.5 to -0.3 it is -0.4 / -0.8 = 0.5. If
                        // it was already too low the clamp gives 0, so friction draws it toward
                        // its previous x and y.
                        const float f = DroopClamp01((p.m_fRadius - p.m_vecPrevious.z) / fDrop);
                        const float fCrossX = p.m_vecPrevious.x + f * (p.m_vecPosition.x - p.m_vecPrevious.x);
                        const float fCrossY = p.m_vecPrevious.y + f * (p.m_vecPosition.y - p.m_vecPrevious.y);
                        p.m_vecPosition.x += (fCrossX - p.m_vecPosition.x) * p.m_fFriction;
                        p.m_vecPosition.y += (fCrossY - p.m_vecPosition.y) * p.m_fFriction;
                    }
                    p.m_vecPosition.z = p.m_fRadius;
                    FollowByFriction(p);
                }
            }
            // Runs on one thread, because each push moves particles that later pairs read again.
            if (bSelfCollide)
            {
                auto Centre = [&](const SDroopSphere& sphere) {
                    const SVector3& a = aParticles[std::size_t(sphere.m_nParticle)].m_vecPosition;
                    if (sphere.m_fFraction > 0.0f && sphere.m_nParticle + 1 < n)
                        return a + (aParticles[std::size_t(sphere.m_nParticle + 1)].m_vecPosition - a) * sphere.m_fFraction;
                    return a;
                };
                auto Push = [&](int nParticle, const SVector3& vecBy) {
                    if (nParticle < 0 || nParticle >= n)
                        return;
                    SDroopParticle& p = aParticles[std::size_t(nParticle)];
                    p.m_vecPosition += vecBy;
                    FollowByFriction(p);
                };
                for (std::size_t a = 0; a < aSpheres.size(); ++a)
                {
                    const SDroopSphere& sa = aSpheres[a];
                    const SVector3 vecA = Centre(sa);
                    // Direct neighbours are skipped since their spacing alone makes them overlap:
                    // 1.5 radii apart against a reach of about 2.
                    for (std::size_t b = a + 2; b < aSpheres.size(); ++b)
                    {
                        const SDroopSphere& sb = aSpheres[b];
                        const SVector3 D = Centre(sb) - vecA;
                        const float d2 = D.LengthSquared();
                        const float fReach = sa.m_fRadius + sb.m_fRadius;
                        if (!(d2 > 0.0f && d2 < fReach * fReach))
                            continue;
                        const float d = std::sqrt(d2);
                        // Each sphere takes half of the overlap: a reach of 0.4 at a distance of
                        // 0.3 moves both by 0.05. The push is shared between a sphere's two
                        // particles by its fraction.
                        const SVector3 B = D * ((fReach - d) * 0.5f / d);
                        Push(sa.m_nParticle, B * -(1.0f - sa.m_fFraction));
                        if (sa.m_fFraction > 0.0f)
                            Push(sa.m_nParticle + 1, B * -sa.m_fFraction);
                        Push(sb.m_nParticle, B * (1.0f - sb.m_fFraction));
                        if (sb.m_fFraction > 0.0f)
                            Push(sb.m_nParticle + 1, B * sb.m_fFraction);
                    }
                }
            }
        }
#pragma omp parallel for schedule(static) if (bParallel)
        for (int i = 0; i < n; ++i)
        {
            SDroopParticle& p = aParticles[std::size_t(i)];
            const SVector3& vecSpine = m_vSpine[std::size_t(i)].m_vecPosition;
            // vecSpine is the result of the previous iteration, not the undrooped spine, so a
            // blend between 0 and 1 slows the droop in each iteration instead of mixing once at
            // the end.
            p.m_vecPosition = vecSpine + (p.m_vecPosition - vecSpine) * p.m_fBlend;
            m_vSpine[std::size_t(i)].m_vecPosition = p.m_vecPosition;
        }
    }

    for (int i = 0; i < n; ++i)
    {
        const SVector3 T =
            (m_vSpine[std::size_t(std::min(i + 1, n - 1))].m_vecPosition - m_vSpine[std::size_t(std::max(i - 1, 0))].m_vecPosition)
                .Normalized();
        // Row 0 comes from the frame before, which this loop has already rebuilt, so the loop must
        // stay sequential. Carrying it along and making it perpendicular to the new tangent limits
        // twist between neighbouring frames.
        const SVector3 X0 = m_vSpine[std::size_t(std::max(i - 1, 0))].m_mFrame.GetRow(0);
        const SVector3 Y = T.Cross(X0).Normalized();
        const SVector3 X = Y.Cross(T).Normalized();
        m_vSpine[std::size_t(i)].m_mFrame.SetRow(0, X);
        m_vSpine[std::size_t(i)].m_mFrame.SetRow(1, Y);
        m_vSpine[std::size_t(i)].m_mFrame.SetRow(2, T);
    }
    // The contact queries need the scene until here. This is the one place that releases it, so a
    // new return further up would have to release it too.
    if (bContacts)
        pHandler->ReleaseScene(settings);
}
