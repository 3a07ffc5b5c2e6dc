/*
 * Lays a mesh asset into the zone's frame and picks places on it for children. BuildZoneMesh
 * copies one detail level into zone mesh 0 and ends in BuildCandidateTriangles, which scores the
 * triangles by forces and area, then sorts and trims them. FindPointOnZoneMesh later draws a
 * triangle from that list, tests a point on it against the child's masks, and tilts and sinks the
 * child. When adapting to masks, the list is first narrowed through the model's mask cache. The
 * start frame and centre must be settled before a build, since positions and heights are measured
 * from them.
 */
#include "nodes/zone/CZoneNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "model/CTreeModel.h"
#include "model/CZoneMaskCache.h"
#include "model/generators/CGenerator.h"
#include "nodes/ForceEvaluation.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr float kfZoneMeshRadiansToDegrees = 57.29578f;

// A cursor position from a value in [0, 1): its 31-bit fixed-point form, wrapped to 32 bits.
std::uint32_t ZoneFractionWord(float fValue)
{
    // The range is tested before the cast because converting an out-of-range double is undefined.
    // NaN fails the test too and ends as word 0, while 0.5 becomes 1073741824.
    const double dScaled = double(fValue) * 2147483648.0;
    const std::int64_t nScaled =
        dScaled >= -9.2233720368547758e18 && dScaled < 9.2233720368547758e18 ? std::int64_t(dScaled)
                                                                              : std::numeric_limits<std::int64_t>::min();
    return std::uint32_t(nScaled);
}

// A triangle without area has a zero cross product; it keeps the zero vector as its normal and so
// scores 0 against any force.
SVector3 ZoneMeshNormalized(const SVector3& v)
{
    return v.LengthSquared() > 0.0f ? v.Normalized() : v;
}
} // namespace

// ---- Mesh choice ----

void CZoneNode::SetCustomValue(int nId, std::int32_t nValue)
{
    // The resolved mesh is compared rather than the slot, so an edit that leaves the mesh in use
    // unchanged triggers no rebuild.
    const std::int32_t nBefore = GetMeshId();
    m_meshChoice.SetValue(nId, nValue);
    // A row edit only reaches the geometry pass, but the zone mesh and the children placed on it
    // come from the structure pass.
    if (GetMeshId() != nBefore)
        Invalidate();
}

void CZoneNode::SetCustomFloat(int nId, float fValue)
{
    const std::int32_t nBefore = GetMeshId();
    m_meshChoice.SetFloat(nId, fValue);
    if (GetMeshId() != nBefore)
        Invalidate();
}

// ---- Building ----

void CZoneNode::BuildZoneMesh()
{
    if (m_aZoneMeshes.size() != 1)
        m_aZoneMeshes.resize(1);
    SSkinMesh& mesh = m_aZoneMeshes.front();
    mesh.ResetCounts();
    mesh.SetAnchor(SVector3(), false);
    // The mode goes on before the asset is looked up, so a zone whose mesh cannot be found still
    // counts as a mesh zone.
    m_bZoneMeshMode = true;
    m_fLowestHeight = 3.4028235e38f;
    m_fHighestHeight = -3.4028235e38f;

    CTreeModel* pModel = ZoneModel();
    const std::int32_t nMeshId = GetMeshId();
    const SMeshInfo* pMesh = FindMeshAsset(nMeshId);
    if (pMesh == nullptr || pMesh->m_vLods.empty())
    {
        // No mesh: children find no point rather than landing on the disc.
        m_aCandidates.clear();
        // Cached filter results hold positions in the list just cleared, so they have to go with
        // it.
        if (pModel != nullptr && m_uMaskBuildKey != 0)
            pModel->GetZoneMaskCache().Forget(m_uMaskBuildKey);
        return;
    }
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    m_bMeshIsCollection = pAssets != nullptr && pAssets->IsMeshCollection(nMeshId);

    SVertexAttributes attributes;
    if (const CNode* pParent = GetParentNode())
    {
        int nCount = 0;
        // The parent's attributes are read once, at the zone's own attachment point, and every
        // vertex below gets the same set.
        pParent->GetVertexAttributesAt(attributes, GetPositionAlong(), m_nAnchorIndex, m_uiSeedId, nCount, false);
    }
    else
    {
        std::fill(std::begin(attributes.m_afValues), std::end(attributes.m_afValues), 0.0f);
    }

    // Wind decides which of the model's quad settings applies: the one for branches with it, the
    // one for leaves without.
    const bool bWind = ParamBool(R_APPLY_WIND);
    const bool bKeepQuads =
        pModel != nullptr && (bWind ? pModel->IsBranchGeometryQuads() : pModel->IsLeafGeometryQuads());

    // The level: the curve's value at 0 read as detail, 1 the finest.
    const float o = 1.0f - EvaluateParameterCurve(0.0f, R_LEVEL_OF_DETAIL);
    // A curve value below 0 asks for no mesh. The counts were reset above, so the candidate list
    // ends empty, under a new mask key.
    if (o > 1.0f)
    {
        BuildCandidateTriangles();
        return;
    }
    // Curve values 1, 0.5 and 0 give o = 0, 0.5 and 1 and so levels 0, 1 and 2. An asset with
    // fewer levels uses its last one, and an empty level falls back to the next finer.
    int nLevel = std::clamp(int(2.0f * o + 0.5f), 0, 2);
    nLevel = std::min(nLevel, int(pMesh->m_vLods.size()) - 1);
    while (nLevel > 0 && pMesh->m_vLods[std::size_t(nLevel)].Vertices.empty())
        --nLevel;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nLevel)];

    const std::uint32_t nVertices = std::uint32_t(lod.Vertices.size());
    mesh.ResizeVertices(nVertices);
    // Indices that name no vertex would be read by every query: the level's triangles are kept
    // only when all three corners exist.
    std::vector<std::uint32_t> auIndices;
    auIndices.reserve(lod.Indices.size());
    // An incomplete triple at the end is ignored: seven indices give two triangles.
    for (std::size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
    {
        const std::int32_t a = lod.Indices[i];
        const std::int32_t b = lod.Indices[i + 1];
        const std::int32_t c = lod.Indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || std::uint32_t(a) >= nVertices || std::uint32_t(b) >= nVertices ||
            std::uint32_t(c) >= nVertices)
            continue;
        auIndices.insert(auIndices.end(), {std::uint32_t(a), std::uint32_t(b), std::uint32_t(c)});
    }
    mesh.ResizeIndices(std::uint32_t(auIndices.size()));
    std::copy(auIndices.begin(), auIndices.end(), mesh.m_pIndices);
    if (bKeepQuads && !lod.QuadIndices.empty())
    {
        mesh.ResizeQuadIndices(std::uint32_t(lod.QuadIndices.size()));
        for (std::size_t i = 0; i < lod.QuadIndices.size(); ++i)
            mesh.m_pQuadIndices[i] = std::uint32_t(std::clamp<std::int32_t>(lod.QuadIndices[i], 0, std::int32_t(nVertices) - 1));
    }
    else
    {
        mesh.ClearQuadIndices(true);
    }

    // This scale serves single meshes; the collection branch below uses the asset's own scale
    // alone, without the size setting or the size scalar.
    const float s = (ParamBool(R_MESHES_USE_ACTUAL_SIZE) ? lod.OrigScale : ParamFloat(R_MESHES_SIZE)) * GetSizeScalar();
    // The anchor must match what the loop below stores. Collection vertices stay in their own
    // coordinates with an anchor at the origin; with wind the centre is added to each vertex, so
    // the anchor is off; otherwise vertices are relative to the centre, which is the anchor.
    // Readers therefore add the anchor only when it is valid, or the centre would be missing or
    // counted twice.
    if (m_bMeshIsCollection)
        mesh.SetAnchor(SVector3(), true);
    else if (bWind)
        mesh.SetAnchor(SVector3(), false);
    else
        mesh.SetAnchor(m_vecCentre, true);

    const SMatrix3x3& frame = m_matStartFrame;
    for (std::uint32_t j = 0; j < nVertices; ++j)
    {
        const SMeshLodVertex& source = lod.Vertices[j];
        SMeshVertex& vertex = mesh.m_pVertices[j];
        SMeshVertexExtra& extra = mesh.m_pVertexExtras[j];
        vertex.Init();
        extra.Init();
        if (m_bMeshIsCollection)
        {
            vertex.m_vecPosition = source.Position * lod.OrigScale;
            vertex.m_vecNormal = source.Normal;
            vertex.m_vecBinormal = source.Binormal;
            vertex.m_vecTangent = source.Tangent;
            m_fLowestHeight = std::min(m_fLowestHeight, vertex.m_vecPosition.z);
            m_fHighestHeight = std::max(m_fHighestHeight, vertex.m_vecPosition.z);
        }
        else
        {
            const SVector3 vecLocal = source.Position * s;
            // Heights are taken along the mesh's local Z before the frame turns it, so relative
            // mask bands follow the zone's tilt and not world height.
            m_fLowestHeight = std::min(m_fLowestHeight, vecLocal.z);
            m_fHighestHeight = std::max(m_fHighestHeight, vecLocal.z);
            vertex.m_vecPosition = frame.Transform(vecLocal);
            if (bWind)
                vertex.m_vecPosition = vertex.m_vecPosition + m_vecCentre;
            vertex.m_vecNormal = frame.Transform(source.Normal);
            vertex.m_vecBinormal = frame.Transform(source.Binormal);
            vertex.m_vecTangent = frame.Transform(source.Tangent);
        }
        vertex.m_afTexCoords[0] = source.TexCoord[0];
        vertex.m_afTexCoords[1] = source.TexCoord[1];
        vertex.m_afTexCoords[2] = source.TexCoord2[0];
        vertex.m_afTexCoords[3] = source.TexCoord2[1];
        // The LOD data and the saved position repeat the vertex position in the same space, so
        // both contain the centre exactly when the vertex does.
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
        vertex.m_sAttributes = attributes;
        extra.m_vSavedPosition = vertex.m_vecPosition;
        extra.m_afValues16[0] = 1.0f;
    }
    // Occlusion records a document brought, or the defaults when they do not fit the vertices.
    mesh.ApplyAmbientOcclusion(true, false);
    // Positions, indices and anchor have to be final here, because triangle areas, centroids and
    // normals are taken from them.
    BuildCandidateTriangles();
    if (ParamBool(R_INCLUDE_IN_MODEL))
        SetState(NS_HAS_SKIN, true);
}

// Rebuilds the ranked list that children are placed on. A score is the cosine between a triangle's
// normal and the combined force direction, from -1 to 1, plus the triangle's area as a share of
// the largest when area influence is on.
void CZoneNode::BuildCandidateTriangles()
{
    if (m_aZoneMeshes.empty())
        return;
    CTreeModel* pModel = ZoneModel();
    if (pModel != nullptr)
    {
        // The mask cache stores positions in the candidate list. A rebuild can change their order,
        // so old results are dropped and a new key is taken before the list changes.
        if (m_uMaskBuildKey != 0)
            pModel->GetZoneMaskCache().Forget(m_uMaskBuildKey);
        m_uMaskBuildKey = pModel->GetZoneMaskCache().NewBuildKey();
    }
    const SMatrix3x3& frame = m_matStartFrame;
    // The zone's plane passes through its centre, so normal . p + offset is the signed height
    // above it: with normal (0, 0, 1) and centre height 5 the offset is -5, and a point at 7 has
    // height 2.
    m_vecPlaneNormal = ZoneMeshNormalized(frame.GetRow(0).Cross(frame.GetRow(1)));
    m_fPlaneOffset = -m_vecPlaneNormal.Dot(m_vecCentre);

    const SSkinMesh& mesh = m_aZoneMeshes.front();
    const std::uint32_t nTriangles = mesh.m_uiNumIndices / 3;
    m_aCandidates.assign(nTriangles, SZoneCandidate());
    // Without triangles m_fArea keeps the disc area that ComputeZoneFrame set.
    if (nTriangles == 0)
        return;
    m_fArea = 0.0f;
    const SVector3 vecAnchor = mesh.m_bAnchorValid ? mesh.m_vAnchor : SVector3();
    bool bForce = false;
    float fLargest = 0.0f;
    for (std::uint32_t t = 0; t < nTriangles; ++t)
    {
        SZoneCandidate& candidate = m_aCandidates[t];
        // Sorting and trimming move the candidates, so each remembers where its triangle starts in
        // the mesh's index buffer.
        candidate.m_uFirstIndex = 3 * t;
        const std::uint32_t* puCorners = mesh.m_pIndices + 3 * t;
        const SVector3 p = mesh.m_pVertices[puCorners[0]].m_vecPosition + vecAnchor;
        const SVector3 q = mesh.m_pVertices[puCorners[1]].m_vecPosition + vecAnchor;
        const SVector3 r = mesh.m_pVertices[puCorners[2]].m_vecPosition + vecAnchor;
        const SVector3 vecCentroid = (p + q + r) * 0.3333f;
        const SVector3 vecCross = (q - p).Cross(r - p);
        const SVector3 n = ZoneMeshNormalized(vecCross);
        SVector3 vecSum;
        bool bPresent = false;
        for (const SCurveParameter& parameter : m_vecForceParameters)
        {
            CForceObject* pForce = parameter.m_pForce;
            if (pForce == nullptr || !parameter.IsEnabledForNode(*this, false))
                continue;
            // A geometry force counts as present although it adds no direction, so it alone leaves
            // the scores at 0 but still lets the influence setting trim the list.
            bPresent = true;
            if (pForce->GetForceType() == knForceTypeGeometry)
                continue;
            SForceQuery query;
            query.m_fStrength = parameter.Evaluate(1.0f, *this, -1.0f);
            query.m_vecPosition = vecCentroid;
            query.m_matFrame = frame;
            query.m_vecDirection = frame.GetRow(2);
            query.m_vecSide = frame.GetRow(0);
            bool bPostForce = false;
            vecSum += EvaluateForce(*pForce, query, bPostForce);
        }
        bForce = bForce || bPresent;
        // Normalizing the sum means total strength does not matter; strengths only weigh the
        // forces against each other. A downward pull gives 1 to a triangle facing down and -1 to
        // one facing up.
        candidate.m_fScore = bPresent ? ZoneMeshNormalized(vecSum).Dot(n) : 0.0f;
        candidate.m_fArea = 0.5f * vecCross.Length();
        // The mesh's area replaces the disc's. It covers all triangles, including those trimmed
        // from the list below.
        m_fArea += candidate.m_fArea;
        fLargest = std::max(fLargest, candidate.m_fArea);
    }
    // The largest triangle gains 1 and one of half its size 0.5. The zero test avoids a division
    // by zero when no triangle has any area.
    if (ParamBool(R_AREA_INFLUENCE) && fLargest != 0.0f)
    {
        for (SZoneCandidate& candidate : m_aCandidates)
            candidate.m_fScore += candidate.m_fArea / fLargest;
    }
    // Equal scores keep their triangle order, so the list does not depend on the sort.
    std::stable_sort(m_aCandidates.begin(), m_aCandidates.end(),
                     [](const SZoneCandidate& a, const SZoneCandidate& b) { return a.m_fScore > b.m_fScore; });
    const std::size_t n = m_aCandidates.size();
    if (bForce && n > 1)
    {
        // Influence 0 keeps every triangle; 1 keeps only the one facing the forces best.
        const float f = std::clamp(1.0f - ParamFloat(R_INFLUENCE_OF_FORCES), 0.0f, 1.0f);
        // With 11 candidates and an influence of 0.75, f is 0.25 and 10 x 0.25 = 2.5 keeps the
        // best two. Full f is handled apart because n - 1 would drop the last candidate.
        const std::size_t nKeep = f >= 1.0f ? n : std::max<std::size_t>(1, std::size_t(float(n - 1) * f));
        m_aCandidates.resize(nKeep);
    }
}

// ---- Placing children ----

bool CZoneNode::FindPointOnZoneMesh(float fA, float fB, SVector3& vecPosition, SMatrix3x3& matFrame,
                                    std::uint32_t uiSeedId, CGenerator* pChildGenerator)
{
    // On a failed search vecPosition may hold the last rejected point, while matFrame is written
    // on success alone. Callers have to go by the return value.
    if (m_aZoneMeshes.empty())
        return false;
    const SSkinMesh& mesh = m_aZoneMeshes.front();
    std::vector<std::int32_t> anMaskIds;
    if (pChildGenerator != nullptr)
        pChildGenerator->GetMaskIds(anMaskIds);
    CTreeModel* pModel = ZoneModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;

    // The candidates: all of them, or those that may pass the child's masks, filtered once per build.
    const bool bAdapt = ParamBool(R_ADAPT_TO_MASKS);
    std::shared_ptr<const CZoneMaskCache::SEntry> pEntry;
    if (bAdapt && pModel != nullptr)
    {
        // The filter runs when the cache has no entry for this build key and mask list, so
        // children with the same masks share one result.
        pEntry = pModel->GetZoneMaskCache().Find(m_uMaskBuildKey, anMaskIds, [&](CZoneMaskCache::SEntry& entry) {
            FilterCandidatesByMasks(anMaskIds, entry.m_apMasks, entry.m_auCandidates);
        });
    }
    std::vector<const SZoneCandidate*> apCandidates;
    if (pEntry)
    {
        for (const std::uint32_t u : pEntry->m_auCandidates)
        {
            if (u < m_aCandidates.size())
                apCandidates.push_back(&m_aCandidates[u]);
        }
    }
    else
    {
        for (const SZoneCandidate& candidate : m_aCandidates)
            apCandidates.push_back(&candidate);
    }
    const std::size_t d = apCandidates.size();
    if (d == 0)
        return false;

    // Adapting retries in proportion to the list: a scale of 2 on 30 candidates allows 60
    // attempts, while 0.01 rounds down to none and no child is placed. Without it a single attempt
    // has to pass the masks.
    const int nAttempts = bAdapt ? int(ParamFloat(R_ITERATION_SCALE) * float(d)) : 1;
    const float fAdhesion = ParamFloat(R_SURFACE_ADHESION);
    const SVector3 z = m_matStartFrame.GetRow(2);
    const bool bAreaInfluence = ParamBool(R_AREA_INFLUENCE);
    std::vector<float> afCumulative;
    // Running totals make the chance follow the area: areas 1 and 3 give 1 and 4, so r = 0.2 (x =
    // 0.8) picks the first and r = 0.5 (x = 2) the second.
    if (bAreaInfluence)
    {
        float fRunning = 0.0f;
        for (const SZoneCandidate* pCandidate : apCandidates)
            afCumulative.push_back(fRunning += pCandidate->m_fArea);
    }
    const SVector3 vecAnchor = mesh.m_bAnchorValid ? mesh.m_vAnchor : SVector3();
    const std::uint32_t uA = ZoneFractionWord(fA);
    const std::uint32_t uB = ZoneFractionWord(fB);

    bool bSuccess = false;
    for (int k = 0; k < nAttempts && !bSuccess; ++k)
    {
        const std::uint32_t uK = std::uint32_t(k);
        // These three cursors move with the attempt number, so a retry can reach another triangle.
        // Their draws are summed and the fraction kept, which holds r within [0, 1).
        std::uint32_t c1 = (uK + uA) % 9999u;
        std::uint32_t c2 = (uB + uK) % 9999u;
        std::uint32_t c3 = (uiSeedId + uK) % 9999u;
        const float fSum = DrawRandom(c1) + DrawRandom(c2) + DrawRandom(c3);
        const float r = fSum - std::floor(fSum);

        std::size_t nChosen = 0;
        if (bAreaInfluence)
        {
            const float x = r * afCumulative.back();
            // The last candidate is the fallback in case rounding leaves x at or above the final
            // total.
            nChosen = d - 1;
            for (std::size_t i = 0; i < d; ++i)
            {
                if (x < afCumulative[i])
                {
                    nChosen = i;
                    break;
                }
            }
        }
        else
        {
            nChosen = std::size_t(float(d - 1) * r + 0.5f);
            if (nChosen >= d)
                continue;
        }
        const SZoneCandidate& candidate = *apCandidates[nChosen];
        const std::uint32_t* puCorners = mesh.m_pIndices + candidate.m_uFirstIndex;
        const SMeshVertex& v0 = mesh.m_pVertices[puCorners[0]];
        const SMeshVertex& v1 = mesh.m_pVertices[puCorners[1]];
        const SMeshVertex& v2 = mesh.m_pVertices[puCorners[2]];

        // This cursor depends on fB alone, so each attempt uses the same weights; retries change
        // the triangle, not the place within it.
        std::uint32_t c4 = uB % 9999u;
        float w1 = DrawRandom(c4);
        float w2 = DrawRandom(c4);
        // Weights summing to more than 1 lie outside the triangle and are mirrored back in: 0.7
        // and 0.6 become 0.3 and 0.4, leaving 0.3 for the third corner.
        if (w1 + w2 > 1.0f)
        {
            w1 = 1.0f - w1;
            w2 = 1.0f - w2;
        }
        const float w3 = 1.0f - w1 - w2;
        vecPosition = v0.m_vecPosition * w1 + v1.m_vecPosition * w2 + v2.m_vecPosition * w3 + vecAnchor;
        // The blended vertex normal serves the terrain mask and the slope sink, while the
        // triangle's flat normal n below serves the adhesion tilt.
        const SVector3 vecNormal = v0.m_vecNormal * w1 + v1.m_vecNormal * w2 + v2.m_vecNormal * w3;
        const float u = v0.m_afTexCoords[0] * w1 + v1.m_afTexCoords[0] * w2 + v2.m_afTexCoords[0] * w3;
        const float v = v0.m_afTexCoords[1] * w1 + v1.m_afTexCoords[1] * w2 + v2.m_afTexCoords[1] * w3;
        const SVector3 n =
            ZoneMeshNormalized((v1.m_vecPosition - v0.m_vecPosition).Cross(v2.m_vecPosition - v0.m_vecPosition));

        // Every mask must pass (an exclusive one must fail); the noise draws alternate cursors.
        std::uint32_t& uNoise = (k + 1) % 2 == 1 ? c2 : c4;
        bool bPasses = true;
        for (const std::int32_t nMask : anMaskIds)
        {
            // An id the assets do not know is skipped, so it neither blocks nor admits a point.
            const SAssetMask* pMask = pAssets != nullptr ? pAssets->GetMask(nMask) : nullptr;
            if (pMask == nullptr)
                continue;
            bool bResult = false;
            switch (pMask->Type)
            {
            case 0:
                bResult = TestTerrainMask(vecPosition, vecNormal, z, *pMask, nullptr, &uNoise, mesh.m_bAnchorValid);
                break;
            case 1:
            {
                // The noise only widens the rectangle: fuzziness 0.1 with a draw of 0.5 moves a
                // lower bound of 0.2 to 0.15.
                const float e = pMask->Fuzziness * DrawRandom(uNoise);
                bResult = pMask->MinU - e <= u && u <= pMask->MaxU + e && pMask->MinV - e <= v && v <= pMask->MaxV + e;
                break;
            }
            case 2:
            {
                const float e = pMask->Fuzziness;
                // The threshold is 0.5, shifted by up to the fuzziness either way: 0.2 with a draw
                // of 0.25 gives 0.1 - 0.2 + 0.5 = 0.4.
                bResult = CAssets::SampleMask(*pMask, u, v) > 2.0f * e * DrawRandom(uNoise) - e + 0.5f;
                break;
            }
            default:
                bResult = false;
                break;
            }
            // One comparison covers both kinds: a normal mask rejects on a miss, an exclusive one
            // on a hit. An unknown type counts as a miss.
            if (bResult == pMask->Exclusive)
            {
                bPasses = false;
                break;
            }
        }
        if (!bPasses)
            continue;
        bSuccess = true;

        matFrame = m_matStartFrame;
        if (fAdhesion != 0.0f)
        {
            // Tilts the whole frame from the zone's Z toward the triangle's normal: on a 40 degree
            // slope an adhesion of 0.5 turns it by 20. Parallel or opposite directions give no
            // axis and leave it unturned.
            const float fPhi = std::acos(std::clamp(z.Dot(n), -1.0f, 1.0f)) * kfZoneMeshRadiansToDegrees;
            const SVector3 vecAxis = z.Cross(n);
            if (fPhi > 0.001f && vecAxis.LengthSquared() > 0.0f)
            {
                const SVector3 k3 = vecAxis.Normalized();
                const float fRadians = fAdhesion * fPhi / kfZoneMeshRadiansToDegrees;
                const float c = std::cos(fRadians);
                const float s = std::sin(fRadians);
                for (int i = 0; i < 3; ++i)
                {
                    const SVector3 row = matFrame.GetRow(i);
                    matFrame.SetRow(i, row * c + k3.Cross(row) * s + k3 * (k3.Dot(row) * (1.0f - c)));
                }
            }
        }
        // Removes the rounding drift that the row-by-row turn can leave in the axes.
        matFrame.Orthonormalize();

        float fDepth = ParamFloat(R_CONSTANT_SINK);
        const float fSlopeSink = ParamFloat(R_SLOPE_SINK);
        // The slope term is 0 on flat ground, 0.5 on a vertical face and 1 on an overturned one,
        // so a slope sink of 4 sinks a child on a vertical face by 2. The move follows the zone's
        // Z, not the tilted frame's.
        if (fSlopeSink > 0.0f)
            fDepth += (1.0f - vecNormal.Dot(z)) * 0.5f * fSlopeSink;
        if (fDepth != 0.0f)
            vecPosition = vecPosition - z * fDepth;
    }
    return bSuccess;
}

// ---- Masks ----

void CZoneNode::FilterCandidatesByMasks(const std::vector<std::int32_t>& anMaskIds,
                                        std::vector<const SAssetMask*>& apMasks,
                                        std::vector<std::uint32_t>& auKept) const
{
    apMasks.clear();
    auKept.clear();
    CTreeModel* pModel = ZoneModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    for (const std::int32_t nMask : anMaskIds)
    {
        if (const SAssetMask* pMask = pAssets != nullptr ? pAssets->GetMask(nMask) : nullptr)
            apMasks.push_back(pMask);
    }
    const SVector3 z = m_matStartFrame.GetRow(2);
    for (std::size_t i = 0; i < m_aCandidates.size(); ++i)
    {
        // With no known masks every candidate is kept, since all_of is true for an empty list.
        const bool bKeep = std::all_of(apMasks.begin(), apMasks.end(), [&](const SAssetMask* pMask) {
            return TriangleMayPassMask(m_aCandidates[i], z, *pMask);
        });
        if (bKeep)
            auKept.push_back(std::uint32_t(i));
    }
}

// A coarse test that drops a triangle when its corners show the same kind of miss.
// FindPointOnZoneMesh still tests the actual point, so keeping too many costs attempts, not
// correctness. Sampled masks (type 2) are let through, because corners say nothing about the
// texels between them.
bool CZoneNode::TriangleMayPassMask(const SZoneCandidate& candidate, const SVector3& vecUp,
                                    const SAssetMask& mask) const
{
    if (mask.Type == 2)
        return true;
    if (m_aZoneMeshes.empty())
        return false;
    const SSkinMesh& mesh = m_aZoneMeshes.front();
    if (candidate.m_uFirstIndex + 2 >= mesh.m_uiNumIndices)
        return false;
    int anClass[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        const SMeshVertex& vertex = mesh.m_pVertices[mesh.m_pIndices[candidate.m_uFirstIndex + std::uint32_t(i)]];
        if (mask.Type == 0)
        {
            TestTerrainMask(vertex.m_vecPosition, vertex.m_vecNormal, vecUp, mask, &anClass[i], nullptr,
                            mesh.m_bAnchorValid);
        }
        else
        {
            const float u = vertex.m_afTexCoords[0];
            const float v = vertex.m_afTexCoords[1];
            const float f = mask.Fuzziness;
            // Corners use the full fuzziness instead of a random share, so points that the noise
            // might admit are not ruled out here. Class 1 is a miss on the low side and 0 one on
            // the high side.
            if (u < mask.MinU - f || v < mask.MinV - f)
                anClass[i] = 1;
            else if (u > mask.MaxU + f || v > mask.MaxV + f)
                anClass[i] = 0;
            else
                anClass[i] = 2;
        }
    }
    // Corners inside an exclusive mask do not prove that the whole triangle is, so it stays in the
    // list.
    if (mask.Exclusive)
        return true;
    if (anClass[0] == 2 || anClass[1] == 2 || anClass[2] == 2)
        return true;
    // Corners missing on different sides may have a passing area between them: classes 1, 0, 1 are
    // kept and 1, 1, 1 is dropped.
    return !(anClass[0] == anClass[1] && anClass[1] == anClass[2]);
}

// Serves two callers: the corner test passes pClass and no cursor, and gets a class without noise;
// the point test passes a cursor and uses the returned bool.
bool CZoneNode::TestTerrainMask(const SVector3& vecPoint, const SVector3& vecNormal, const SVector3& vecUp,
                                const SAssetMask& mask, int* pClass, std::uint32_t* pNoiseCursor,
                                bool bAddCentre) const
{
    const float e = pNoiseCursor != nullptr ? 2.0f * mask.Fuzziness * DrawRandom(*pNoiseCursor) - mask.Fuzziness : 0.0f;
    const float h0 = m_fLowestHeight;
    const float H = m_fHighestHeight - m_fLowestHeight;
    float lo = 0.0f;
    float hi = 0.0f;
    // Relative limits are shares of the mesh's height range: with lowest 2, highest 12 and limits
    // 0.2 and 0.6 the band runs from 4 to 8. Swapped limits are put in order. For a corner test a
    // fuzziness of 0.1 widens this band to 3 to 9.
    if (mask.UseRelative)
    {
        lo = h0 + std::min(mask.MinElevation, mask.MaxElevation) * H;
        hi = h0 + std::max(mask.MinElevation, mask.MaxElevation) * H;
        if (pClass != nullptr)
        {
            lo -= mask.Fuzziness * H;
            hi += mask.Fuzziness * H;
        }
    }
    else
    {
        lo = std::min(mask.AbsMinElevation, mask.AbsMaxElevation);
        hi = std::max(mask.AbsMinElevation, mask.AbsMaxElevation);
    }
    SVector3 vecAt = vecPoint;
    // Corner positions come straight from the vertex buffer and lack the anchor, so the centre is
    // added here. Points from FindPointOnZoneMesh already contain it, and a collection's anchor is
    // the origin.
    if (pClass != nullptr && !m_bMeshIsCollection && bAddCentre)
        vecAt = vecAt + m_vecCentre;
    float h = m_vecPlaneNormal.Dot(vecAt) + m_fPlaneOffset;
    // The noise shifts the measured height instead of the limits; with e = 0.05 and a range of 10
    // the shift is 0.5.
    h += e * (mask.UseRelative ? H : hi - lo);
    int nClass = 2;
    if (h < lo)
    {
        nClass = 1;
    }
    else if (h > hi)
    {
        nClass = 0;
    }
    else
    {
        // Slope is measured against vecUp, for which both callers pass the zone's Z: 0 is flat,
        // 0.25 a 60 degree tilt, 0.5 vertical and 1 upside down. The margin below widens the
        // allowed range on both sides but keeps its limits within 0 to 1.
        const float fSlope = (1.0f - vecNormal.Dot(vecUp)) * 0.5f;
        const float m = pClass != nullptr ? mask.Fuzziness : std::fabs(e);
        if (fSlope < std::max(0.0f, mask.MinSlope - m))
            nClass = 1;
        else if (fSlope > std::min(1.0f, mask.MaxSlope + m))
            nClass = 0;
    }
    if (pClass != nullptr)
        *pClass = nClass;
    return nClass == 2;
}
