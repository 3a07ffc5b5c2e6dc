/*
 * Turns a projector's settings into rays and the rays into hit records. CastRays drives it in a
 * fixed order: take the seed from the owner, generate the rays in world space, build the casting
 * list, trace. Each ray carries its best hit from node to node and generator to generator, so the
 * result is the nearest accepted hit over the whole list. Targets stand before blockers there, and
 * m_nTargetCount marks the border that tells a hit from a blocked ray. Rays are drawn from a
 * seeded cursor, so the same seed, settings and matrix give the same rays.
 */
#include "scene/helpers/CProjector.h"

#include "framework/RandomTable.h"
#include "framework/SAxisAngle.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelProperty.h"
#include "mesh/CRayCast.h"
#include "mesh/SRayHit.h"
#include "scene/helpers/CProjectorOwner.h"

#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace
{

constexpr float kfProjectorPi = 3.14159265358979f;
constexpr float kfProjectorRadToDeg = 57.2957795130823f;
// The fuzziness draws always start here, whatever the seed.
constexpr std::uint32_t kuFuzzinessCursor = 444;

// The identity frame turned by the shortest rotation that carries +Z onto the unit direction; a
// direction opposite to +Z turns half way about X.
SMatrix3x3 ProjectorFrameAlong(const SVector3& vecDirection)
{
    // The direction must be a unit vector, because the length of the cross product is used as the
    // sine. For (1, 0, 0) the axis is Y, the sine 1 and the cosine 0, a turn of 90 degrees.
    SMatrix3x3 matFrame;
    const SVector3 vecZ(0.0f, 0.0f, 1.0f);
    SVector3 vecAxis = vecZ.Cross(vecDirection);
    const float fSin = vecAxis.Normalize();
    const float fCos = std::clamp(vecZ.Dot(vecDirection), -1.0f, 1.0f);
    if (fSin > 1e-7f)
        matFrame.RotateAxis(SAxisAngle(vecAxis, std::atan2(fSin, fCos) * kfProjectorRadToDeg));
    else if (fCos < 0.0f)
        matFrame.RotateAxis(SAxisAngle(1.0f, 0.0f, 0.0f, 180.0f));
    return matFrame;
}

QRegularExpression ProjectorGlobExpression(const QString& strFilter)
{
    return QRegularExpression(
        QRegularExpression::wildcardToRegularExpression(strFilter, QRegularExpression::UnanchoredWildcardConversion));
}

} // namespace

// The absolute count plus a whole number made from the relative count, the area and k. A disk of
// radius 5 has an area of 78.54, so 10 absolute and 2 relative give 10 + trunc(2 * 78.54 * 0.05) =
// 17 rays.
std::int32_t CProjector::GetRayCount()
{
    const float fDistance = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const float fLength = GetProjectorProperty(PP_LENGTH)->GetFloat();
    float fArea = 0.0f;
    float k = 0.05f;
    bool bZeroAreaCasts = true;
    switch (m_nShape)
    {
    case kDisk:
    {
        const float r = GetProjectorProperty(PP_RADIUS)->GetFloat();
        fArea = kfProjectorPi * r * r;
        break;
    }
    case kRectangle:
        fArea = GetProjectorProperty(PP_WIDTH)->GetFloat() * 0.5f * GetProjectorProperty(PP_HEIGHT)->GetFloat() * 0.5f;
        break;
    case kSphere:
        fArea = 4.0f * kfProjectorPi * fDistance * fDistance;
        k = 0.01f;
        bZeroAreaCasts = false;
        break;
    case kCylinder:
        fArea = 2.0f * kfProjectorPi * fDistance * fLength;
        bZeroAreaCasts = false;
        break;
    case kCapsule:
        fArea = 2.0f * kfProjectorPi * fDistance * fLength + 4.0f * kfProjectorPi * fDistance * fDistance;
        bZeroAreaCasts = false;
        break;
    case kSpot:
    {
        const float a = fDistance * std::sin(GetProjectorProperty(PP_ANGLE)->GetFloat() * kfProjectorPi * 0.5f);
        fArea = kfProjectorPi * a * a;
        break;
    }
    default:
        return 0;
    }
    // A disk, rectangle or spot of no area keeps its count, as its rays can still run along -Z. A
    // capsule has no area when Distance is 0, and returning 0 here also keeps MakeCapsuleRays from
    // dividing by that area.
    if (fArea <= 0.0f && !bZeroAreaCasts)
        return 0;
    const double dCount = double(GetProjectorProperty(PP_COUNT_ABSOLUTE)->GetInt()) +
                          std::trunc(double(GetProjectorProperty(PP_COUNT_RELATIVE)->GetFloat()) * fArea * k);
    // A relative count can ask for more rays than memory holds; the absolute range is the cap.
    return std::int32_t(std::min(dCount, 1073741823.0));
}

void CProjector::GenerateRays(std::int32_t nSeed, bool bWorld, std::vector<SProjectorRay>& aRays)
{
    // Reads a property so that a pending update has refreshed the cached shape.
    GetProjectorProperty(PP_SHAPE)->GetInt();
    aRays.clear();
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, std::uint32_t(nSeed));
    // The shape's rays must exist first, since the scatter turns directions already stored. It has
    // a cursor of its own, so changing Fuzziness does not shift the draws that place the rays.
    MakeShapeRays(aRays, uiCursor, bWorld);
    ApplyFuzziness(aRays);
}

void CProjector::StoreRay(SProjectorRay& ray, SVector3 vecNear, SVector3 vecFar, const SMatrix4x4* pTransform)
{
    if (pTransform != nullptr)
    {
        vecNear = pTransform->TransformPoint(vecNear);
        vecFar = pTransform->TransformPoint(vecFar);
    }
    // "Towards" runs from the far end back to the shape.
    const bool bTowards = GetProjectorProperty(PP_DIRECTION)->GetInt() == 1;
    // The direction is not normalized, so its length is the ray's length. Near (1, 2, 0) and far
    // (1, 2, -20) give Away the direction (0, 0, -20) from the near point, and Towards (0, 0, 20)
    // from the far one.
    ray.m_vecOrigin = bTowards ? vecFar : vecNear;
    ray.m_vecDirection = bTowards ? vecNear - vecFar : vecFar - vecNear;
}

void CProjector::MakeShapeRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, bool bWorld)
{
    const std::int32_t nCount = GetRayCount();
    aRays.assign(size_t(std::max(nCount, 0)), SProjectorRay());
    if (aRays.empty())
        return;
    SMatrix4x4 matTransform;
    // Fetched once for the whole set of rays; for local rays the pointer below is null, which
    // tells StoreRay to keep the points as they are.
    if (bWorld)
        GetMatrix(matTransform);
    const SMatrix4x4* pTransform = bWorld ? &matTransform : nullptr;
    switch (m_nShape)
    {
    case kDisk:
        MakeDiskRays(aRays, uiCursor, pTransform);
        break;
    case kRectangle:
        MakeRectangleRays(aRays, uiCursor, pTransform);
        break;
    case kSphere:
        MakeSphereRays(aRays, uiCursor, pTransform);
        break;
    case kCylinder:
        MakeCylinderRays(aRays, 0, std::int32_t(aRays.size()), uiCursor, pTransform);
        break;
    case kCapsule:
        MakeCapsuleRays(aRays, uiCursor, pTransform);
        break;
    case kSpot:
        MakeSpotRays(aRays, uiCursor, pTransform);
        break;
    default:
        break;
    }
}

void CProjector::MakeDiskRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, const SMatrix4x4* pTransform)
{
    const float D = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const float fRadius = GetProjectorProperty(PP_RADIUS)->GetFloat();
    for (SProjectorRay& ray : aRays)
    {
        // The square root spreads the points evenly over the area: a draw of 0.25 gives half the
        // radius, which encloses a quarter of the disk. Each draw has its own statement, because
        // C++ leaves the order open within one expression and the sequence must be repeatable.
        const float s = std::sqrt(DrawRandom(uiCursor));
        const float fTheta = DrawRandom(uiCursor) * 2.0f * kfProjectorPi;
        const float x = fRadius * s * std::cos(fTheta);
        const float y = fRadius * s * std::sin(fTheta);
        StoreRay(ray, SVector3(x, y, 0.0f), SVector3(x, y, -D), pTransform);
    }
}

void CProjector::MakeRectangleRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor,
                                   const SMatrix4x4* pTransform)
{
    const float D = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const float fWidth = GetProjectorProperty(PP_WIDTH)->GetFloat();
    const float fHeight = GetProjectorProperty(PP_HEIGHT)->GetFloat();
    for (SProjectorRay& ray : aRays)
    {
        const float x = fWidth * (DrawRandom(uiCursor) - 0.5f);
        const float y = fHeight * (DrawRandom(uiCursor) - 0.5f);
        StoreRay(ray, SVector3(x, y, 0.0f), SVector3(x, y, -D), pTransform);
    }
}

void CProjector::MakeSphereRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, const SMatrix4x4* pTransform)
{
    const float D = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    for (SProjectorRay& ray : aRays)
    {
        const float fTheta = DrawRandom(uiCursor) * 2.0f * kfProjectorPi;
        const float fPhi = DrawRandom(uiCursor) * 2.0f * kfProjectorPi;
        StoreRay(ray, SVector3(),
                 SVector3(D * std::sin(fPhi) * std::cos(fTheta), D * std::sin(fPhi) * std::sin(fTheta), D * std::cos(fPhi)),
                 pTransform);
    }
}

void CProjector::MakeCylinderRays(std::vector<SProjectorRay>& aRays, std::int32_t nFirst, std::int32_t nEnd,
                                  std::uint32_t& uiCursor, const SMatrix4x4* pTransform)
{
    const float D = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const float fLength = GetProjectorProperty(PP_LENGTH)->GetFloat();
    // Filling just [nFirst, nEnd) lets MakeCapsuleRays use this for its body. Rays leave the axis
    // at right angles: with a length of 5, a draw of 0.9 puts both ends at z = 2.
    for (std::int32_t i = nFirst; i < nEnd; ++i)
    {
        const float fTheta = DrawRandom(uiCursor) * 2.0f * kfProjectorPi;
        const float z = fLength * DrawRandom(uiCursor) - fLength * 0.5f;
        StoreRay(aRays[size_t(i)], SVector3(0.0f, 0.0f, z), SVector3(D * std::cos(fTheta), D * std::sin(fTheta), z),
                 pTransform);
    }
}

void CProjector::MakeCapsuleRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor,
                                 const SMatrix4x4* pTransform)
{
    const float D = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const float fLength = GetProjectorProperty(PP_LENGTH)->GetFloat();
    // With a distance of 20 and a length of 5, each cap has 2513.3 of 5654.9, a share of 0.444, so
    // 10 rays split into 4 per cap and 2 for the body. The clamp to half the count keeps the
    // body's number from going negative.
    const float fArea = 2.0f * kfProjectorPi * D * fLength + 4.0f * kfProjectorPi * D * D;
    const std::int32_t nCount = std::int32_t(aRays.size());
    // Each cap takes its share of the area; the body the rest.
    const std::int32_t nCap =
        std::clamp(std::int32_t((2.0f * kfProjectorPi * D * D / fArea) * float(nCount)), 0, nCount / 2);
    MakeCylinderRays(aRays, 0, nCount - 2 * nCap, uiCursor, pTransform);
    // Runs on through both caps, so the body and the two caps fill the vector without gaps.
    std::int32_t nRay = nCount - 2 * nCap;
    for (float fSign : {-1.0f, 1.0f})
    {
        const SVector3 vecCentre(0.0f, 0.0f, fSign * fLength * 0.5f);
        for (std::int32_t i = 0; i < nCap; ++i, ++nRay)
        {
            const float fTheta = DrawRandom(uiCursor) * 2.0f * kfProjectorPi;
            // A quarter turn keeps cap rays from running back along the body. At phi 0, with a
            // length of 5 and a distance of 20, the upper cap reaches z = 2.5 + 20 = 22.5.
            const float fPhi = DrawRandom(uiCursor) * kfProjectorPi * 0.5f;
            StoreRay(aRays[size_t(nRay)], vecCentre,
                     SVector3(D * std::sin(fPhi) * std::cos(fTheta), D * std::sin(fPhi) * std::sin(fTheta),
                              vecCentre.z + fSign * D * std::cos(fPhi)),
                     pTransform);
        }
    }
}

void CProjector::MakeSpotRays(std::vector<SProjectorRay>& aRays, std::uint32_t& uiCursor, const SMatrix4x4* pTransform)
{
    const float D = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const float fAngle = GetProjectorProperty(PP_ANGLE)->GetFloat();
    for (SProjectorRay& ray : aRays)
    {
        const float fYaw = DrawRandom(uiCursor) * 360.0f;
        const float fPitch = DrawRandom(uiCursor) * fAngle * 90.0f;
        SMatrix3x3 matRotation;
        // Yaw comes first: it leaves the Z row in place but swings the X row, the axis about which
        // the pitch then tilts Z. An angle of 0.25 allows a pitch of up to 22.5 degrees.
        matRotation.RotateZ(fYaw);
        matRotation.RotateX(fPitch);
        StoreRay(ray, SVector3(), matRotation.GetRow(2) * -D, pTransform);
    }
}

void CProjector::ApplyFuzziness(std::vector<SProjectorRay>& aRays)
{
    const float fFuzziness = GetProjectorProperty(PP_FUZZINESS)->GetFloat();
    std::uint32_t uiCursor = kuFuzzinessCursor;
    for (SProjectorRay& ray : aRays)
    {
        const float fLength = ray.m_vecDirection.Length();
        // A ray without length has no direction to turn and would cause a division by zero below.
        // Written this way, the test also skips a length that is not a number.
        if (!(fLength > 0.0f))
            continue;
        SMatrix3x3 matFrame = ProjectorFrameAlong(ray.m_vecDirection / fLength);
        const float fYaw = DrawRandom(uiCursor) * 360.0f;
        // Fuzziness 0.5 tilts a ray by up to 45 degrees, 1 by up to 90; its origin and length stay
        // the same.
        const float fPitch = DrawRandom(uiCursor) * 90.0f * fFuzziness;
        // Without fuzziness the direction stays exactly as generated; the draws still happen.
        if (fPitch == 0.0f)
            continue;
        matFrame.RotateZ(fYaw);
        matFrame.RotateX(fPitch);
        ray.m_vecDirection = matFrame.GetRow(2) * fLength;
    }
}

bool CProjector::CastRays(ZelDisplayObject* pBaseGenerator, std::int32_t nPass, std::vector<SProjectorHit>& aHits)
{
    // IsBaseGenerator also turns away a null generator. On this path the hits, the stored seed and
    // the casting list are left untouched.
    if (GetProjectorProperty(PP_STATUS)->GetInt() == 1 || !IsBaseGenerator(pBaseGenerator) ||
        m_pProjectorOwner == nullptr)
        return false;
    const std::int32_t nSeed = m_pProjectorOwner->GetProjectorSeed(pBaseGenerator);
    m_nLastSeed = nSeed;
    std::vector<SProjectorRay> aRays;
    GenerateRays(nSeed, true, aRays);
    BuildCastingList(pBaseGenerator, nPass);
    TraceRays(aRays, aHits);
    // True means that the cast ran, not that something was hit; misses have records in aHits too.
    return true;
}

// Sorts the visible generators: chosen and ready makes a target; chosen but not ready is reported
// and left out, even as a blocker; the others become blockers if they are ready and Blockers is
// on. Hidden or isolated generators neither receive nor stop rays.
void CProjector::BuildCastingList(ZelDisplayObject* pBaseGenerator, std::int32_t nPass)
{
    m_apCastingList.clear();
    m_nTargetCount = 0;
    std::vector<ZelDisplayObject*> apBlockers;
    const bool bBlockers = GetProjectorProperty(PP_BLOCKERS)->GetInt() == 1;
    const bool bFilter = GetProjectorProperty(PP_TARGET_STYLE)->GetInt() == 1;
    const QString strFilter = GetProjectorProperty(PP_TARGET_FILTER)->GetString();
    const QRegularExpression expression = ProjectorGlobExpression(strFilter);

    std::vector<ZelDisplayObject*> apGenerators;
    m_pProjectorOwner->GetProjectorGenerators(apGenerators);
    for (ZelDisplayObject* pGenerator : apGenerators)
    {
        if (pGenerator == nullptr || pGenerator->IsHiddenOrIsolated())
            continue;
        bool bChosen = false;
        if (bFilter)
        {
            bChosen = !strFilter.isEmpty() && expression.match(pGenerator->GetName()).hasMatch();
        }
        else
        {
            const auto it = m_mapTargetSwitches.find(pGenerator->GetGUID());
            bChosen = it != m_mapTargetSwitches.end() && it->second != nullptr && it->second->GetBool();
        }
        const bool bUsable = m_pProjectorOwner->IsProjectorTargetReady(pGenerator, nPass - 1);
        if (bChosen && bUsable)
            m_apCastingList.push_back(pGenerator);
        else if (bChosen)
            m_pProjectorOwner->ReportProjectorTargetTooLate(pBaseGenerator);
        else if (bBlockers && bUsable)
            apBlockers.push_back(pGenerator);
    }
    // Taken before the blockers are appended: two targets and one blocker give a count of 2, so
    // index 2 means blocked.
    m_nTargetCount = std::int32_t(m_apCastingList.size());
    m_apCastingList.insert(m_apCastingList.end(), apBlockers.begin(), apBlockers.end());
}

void CProjector::TraceRays(std::vector<SProjectorRay>& aRays, std::vector<SProjectorHit>& aHits)
{
    const float fDistance = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const float fThreshold = GetProjectorProperty(PP_ANGLE_THRESHOLD)->GetFloat();
    const std::int32_t nRays = std::int32_t(aRays.size());
    for (size_t i = 0; i < m_apCastingList.size(); ++i)
    {
        ZelDisplayObject* pGenerator = m_apCastingList[i];
        if (pGenerator == nullptr || pGenerator->IsHiddenOrIsolated())
            continue;
        std::vector<ZelDisplayObject*> apNodes;
        m_pProjectorOwner->GetProjectorNodes(pGenerator, apNodes);
        for (ZelDisplayObject* pNode : apNodes)
        {
            if (pNode == nullptr)
                continue;
            std::vector<const SSkinMesh*> apMeshes;
            m_pProjectorOwner->GetProjectorNodeMeshes(pNode, apMeshes);
            // At most one node's geometry is held by the ray tracer at a time.
            std::vector<std::unique_ptr<CRayCast>> apOwned;
            std::vector<CRayCast*> apCasters;
            for (const SSkinMesh* pMesh : apMeshes)
            {
                if (pMesh == nullptr)
                    continue;
                auto pCaster = std::make_unique<CRayCast>();
                pCaster->Build(pMesh, 1);
                if (!pCaster->IsCommitted())
                    continue;
                apCasters.push_back(pCaster.get());
                // apOwned keeps the casters alive while the loop below uses the raw pointers in
                // apCasters.
                apOwned.push_back(std::move(pCaster));
            }
            if (!apCasters.empty())
            {
#pragma omp parallel for schedule(static) if (nRays >= 64)
                for (std::int32_t r = 0; r < nRays; ++r)
                    TraceRaysBody(aRays[size_t(r)], apCasters, std::int32_t(i), pNode, fDistance, fThreshold);
            }
            m_pProjectorOwner->ReleaseProjectorNodeCaster(pNode);
            for (auto& pCaster : apOwned)
                pCaster->Release();
        }
    }
    // Each ray adds one record, in ray order, so records can be matched to rays by position. A
    // miss has index -1 and a blocked ray an index of m_nTargetCount or more; both yield a default
    // record.
    aHits.reserve(aHits.size() + aRays.size());
    for (const SProjectorRay& ray : aRays)
        aHits.push_back(ray.m_nCastingIndex >= 0 && ray.m_nCastingIndex < m_nTargetCount ? ray.m_hit : SProjectorHit());
}

void CProjector::TraceRaysBody(SProjectorRay& ray, const std::vector<CRayCast*>& apCasters, std::int32_t nIndex,
                               ZelDisplayObject* pNode, float fDistance, float fThreshold)
{
    SMeshVertex vertex;
    SMeshVertexExtra extra;
    // Runs in parallel for different rays, so it may write to its own ray but not to the projector
    // or the casters.
    for (const CRayCast* pCaster : apCasters)
    {
        SRayHit hit;
        if (!pCaster->IntersectInterpolated(ray.m_vecOrigin, ray.m_vecDirection, hit, vertex, &extra, FLT_MAX))
            continue;
        // Measured between points, so it does not matter whether the direction still has the ray's
        // length or was normalized by an earlier hit.
        const float g = (hit.m_vPoint - ray.m_vecOrigin).Length();
        // The strict comparison keeps the earlier hit on a tie, which favours targets over
        // blockers. A hit exactly at the full distance is refused, and so is a distance that is
        // not a number.
        if (!(g < ray.m_fBestDistance) || !(g < fDistance))
            continue;
        if (ray.m_vecDirection.LengthSquared() > 0.0f)
            ray.m_vecDirection.Normalize();
        // The test below needs unit vectors to get a cosine: 1 is head-on, 0 grazing, less than 0
        // from behind, and a threshold of 0.5 takes hits within 60 degrees of the normal. Blockers
        // are tested too, so one that fails does not stop the ray. Each caster is asked once per
        // ray, so a farther hit must come from another caster.
        SVector3 vecFaceNormal = hit.m_vNormal;
        if (vecFaceNormal.LengthSquared() > 0.0f)
            vecFaceNormal.Normalize();
        // A hit that fails the angle test leaves the ray free for a farther one.
        if (-ray.m_vecDirection.Dot(vecFaceNormal) < fThreshold)
            continue;
        ray.m_fBestDistance = g;
        ray.m_hit.m_vecPoint = hit.m_vPoint;
        ray.m_hit.m_vecFaceNormal = vecFaceNormal;
        ray.m_hit.m_vecNormal = vertex.m_vecNormal;
        ray.m_hit.m_vecBinormal = vertex.m_vecBinormal;
        ray.m_hit.m_vecTangent = vertex.m_vecTangent;
        ray.m_hit.m_vecDirection = ray.m_vecDirection;
        ray.m_hit.m_pNode = pNode;
        ray.m_hit.m_bHit = true;
        // A blocker is recorded like a target and replaces a farther target hit; TraceRays then
        // drops the ray by this index.
        ray.m_nCastingIndex = nIndex;
    }
}
