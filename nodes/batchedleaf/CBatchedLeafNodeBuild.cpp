/*
 * Turns leaf placements into mesh vertices and instance records for a batched leaf node.
 * ReadBuildSettings gathers the generator's properties, curves and forces into one
 * SLeafBuildSettings, which the per-leaf code then reads, and CurrentInstances compares a fresh
 * copy with the one kept in m_built to decide whether the last build still holds. BuildLeaf
 * handles one leaf, passing its position X, frame F and size S through attachment, alignment,
 * falling, sizing, facing, force bending, welding and obstacle tests before it writes vertices.
 * That order matters, as each step reads what the earlier ones left. Killed leaves keep their
 * place in the shared mesh with their vertices collapsed.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelBezierSpline.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/LeafMeshVertexBuilder.h"
#include "nodes/LeafOrientation.h"
#include "nodes/LeafSurfaceColor.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SLeafMeshBuildParams.h"
#include "nodes/batchedleaf/SLeafBuildSettings.h"
#include "scene/forces/CForceObject.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <numeric>

namespace
{
// A missing curve counts as 1, so callers can multiply by the result without changing the amount.
// Positions outside 0 to 1 read the nearest end of the curve.
float BatchedLeafCurveAt(const ZelBezierSpline* pCurve, float fX)
{
    return pCurve != nullptr ? pCurve->Evaluate(std::clamp(fX, 0.0f, 1.0f)) : 1.0f;
}

// The world X axis turned about Z by -turn, then taken through the parent's second frame.
SVector3 BatchedLeafOutward(float fTurn, const SMatrix3x3& matSecond)
{
    // The turn is counted in whole revolutions: 0.25 gives an angle of -pi/2 and so the vector (0,
    // -1, 0) before the frame is applied.
    const float a = -fTurn * 2.0f * std::numbers::pi_v<float>;
    return matSecond.Transform(SVector3(std::cos(a), std::sin(a), 0.0f));
}

bool IsBatchedLeafGeometryForce(const SLeafBuildSettings::SActingForce& force)
{
    return force.m_nType == CForceObject::knTypeGeometry;
}

// The sum of the forces' align pull at the leaf; false when no force acts.
bool BatchedLeafAlignPull(const SLeafBuildSettings& settings, const SVector3& X, const SMatrix3x3& F,
                          const SVector3& vecDirection, SVector3& V)
{
    bool bActs = false;
    for (const SLeafBuildSettings::SActingForce& force : settings.m_aForces)
    {
        // A force at zero or negative strength does not count as acting, so a leaf with only such
        // forces gets false and its frame is left alone.
        if (force.m_fStrength <= 0.0f)
            continue;
        SForceQuery query;
        // Only this query asks for an align pull; the fall and bend queries in BuildLeaf leave the
        // flag at its default.
        query.m_bAlign = true;
        query.m_fStrength = force.m_fStrength;
        query.m_vecPosition = X;
        query.m_matFrame = F;
        query.m_vecSide = F.GetRow(0);
        query.m_vecDirection = vecDirection;
        query.m_nBehaviorIndex = force.m_nBehaviorIndex;
        bool bPost = false;
        V = V + EvaluateForce(*force.m_pForce, query, bPost);
        // Set even if the pulls cancel out, so the caller must cope with a zero vector.
        bActs = true;
    }
    return bActs;
}

// Adds a cube rather than a fitted box, because BuildLeaf calls this before the leaf's final
// facing is known.
void BatchedLeafGrowBox(SBox& box, const SVector3& vecCentre, float fHalf)
{
    const SVector3 vecHalf(fHalf, fHalf, fHalf);
    box.AddPoint(vecCentre - vecHalf);
    box.AddPoint(vecCentre + vecHalf);
}
} // namespace

// New instances are appended, so whatever the caller's vector already holds stays in front of
// them. A null pointer builds the meshes without handing any instances back.
void CBatchedLeafNode::BuildBatches(std::vector<SLeafInstance>* pInstances)
{
    BuildLeafMeshes(pInstances != nullptr);
    if (pInstances != nullptr)
    {
        const std::span<const SLeafInstance> aBuilt = m_built.Instances();
        pInstances->insert(pInstances->end(), aBuilt.begin(), aBuilt.end());
    }
}

// Rebuilds only if the last build can no longer be relied on. The returned span points into
// storage reached through m_built, so read it before the next build.
std::span<const SLeafInstance> CBatchedLeafNode::CurrentInstances()
{
    // Every edit asks for a compute, and every compute counts: a build of this compute with the
    // same settings built what a new build would.
    const CTreeModel* pModel = BatchModel();
    // A low-detail navigation build left most leaves out.
    bool bCurrent = m_built.m_pSettings != nullptr && pModel != nullptr && m_uiPreviewStride == 1 &&
                    !pModel->NeedsCompute() &&
                    !pModel->IsComputePending() && pModel->GetComputeCount() == m_built.m_uComputeCount;
    // The settings are gathered and compared only once the cheaper tests have passed, since
    // reading them looks up many properties.
    if (bCurrent)
    {
        SLeafBuildSettings settings;
        ReadBuildSettings(settings);
        bCurrent = settings == *m_built.m_pSettings;
    }
    if (!bCurrent)
        BuildLeafMeshes(true);
    return m_built.Instances();
}

// Expects a freshly constructed settings object: forces are appended and m_bHasForces is only ever
// or-ed while they are collected, so a reused object would keep the forces of the previous read.
void CBatchedLeafNode::ReadBuildSettings(SLeafBuildSettings& settings) const
{
    const CTreeModel* pModel = BatchModel();
    settings.m_pModel = pModel;
    settings.m_bWithoutVertexExtras = pModel != nullptr && pModel->AreMeshVertexExtrasUnread();
    settings.m_nWindMode = SVertexAttributes::CurrentMode();
    // Picks the generator records that supply wind weight and cross weight. Mode 7 takes the VFX
    // pair and mode 9 takes R_WIND_SCALAR for both, while modes below 6 keep the defaults of
    // SLeafBuildSettings.
    switch (settings.m_nWindMode)
    {
    case 6:
        settings.m_nWeightRecord = R_WIND_GAMES_WEIGHT;
        settings.m_nCrossRecord = R_WIND_GAMES_CROSS;
        break;
    case 7:
        settings.m_nWeightRecord = R_WIND_VFX_WEIGHT;
        settings.m_nCrossRecord = R_WIND_VFX_CROSS;
        break;
    case 8:
        settings.m_nWeightRecord = R_WIND_LUMBERYARD_WEIGHT;
        settings.m_nCrossRecord = R_WIND_LUMBERYARD_CROSS;
        break;
    default:
        if (settings.m_nWindMode > 8)
        {
            settings.m_nWeightRecord = R_WIND_SCALAR;
            settings.m_nCrossRecord = R_WIND_SCALAR;
        }
        break;
    }
    settings.m_bFlip = GeneratorInt(R_LEAVES_FLIP) != 0;
    settings.m_bWeld = GeneratorInt(R_LEAVES_WELD) != 0;
    settings.m_bKeepFailedWelds = GeneratorInt(R_LEAVES_KEEP_FAILED_WELDS) != 0;
    settings.m_bUseActualSize = GeneratorInt(R_LEAVES_USE_ACTUAL_SIZE) != 0;
    settings.m_bCross = GeneratorInt(R_LEAVES_CROSS) != 0;
    settings.m_bFixWinding = GeneratorInt(R_LEAVES_FIX_WINDING) != 0;
    settings.m_bSynchronized = GeneratorInt(R_LEAVES_INITIAL_ORIENTATION) == 1;
    settings.m_bLegacyAnchor = GeneratorInt(R_LOCAL_ORIENTATION_3D_ANCHOR_STYLE) == 0;
    settings.m_bAddMeshColor = GeneratorInt(R_VERTEX_COLOR_MESH_ASSET_STYLE) == 1;
    settings.m_abFromParent[0] = GeneratorInt(R_VERTEX_COLOR_RED_STYLE) == 1;
    settings.m_abFromParent[1] = GeneratorInt(R_VERTEX_COLOR_GREEN_STYLE) == 1;
    settings.m_abFromParent[2] = GeneratorInt(R_VERTEX_COLOR_BLUE_STYLE) == 1;
    settings.m_nUnification = GeneratorInt(R_LOCAL_ORIENTATION_UNIFICATION);
    settings.m_nPuffinessAnchor = GeneratorInt(R_LIGHTING_PARENT_PUFFINESS_ANCHOR);
    settings.m_nSensitivityAnchor = GeneratorInt(R_SENSITIVITY_PARENT_ANCHOR);
    settings.m_nLightingStyle = GeneratorInt(R_LIGHTING_STYLE);
    settings.m_fSmooth = GeneratorFloat(R_LIGHTING_SMOOTH);
    settings.m_bVertexColors = pModel != nullptr && pModel->IsComputingVertexColors();
    settings.m_bQuads = pModel != nullptr && pModel->IsLeafGeometryQuads();
    settings.m_fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    const auto curveOf = [this](int nRecord) { return GeneratorCurve(nRecord); };
    // Fills in only the generator's curve; anything else in the pair keeps its default.
    const auto pairOf = [this](int nRecord) {
        SLeafCurvePair pair;
        pair.m_pGenerator = GeneratorCurve(nRecord);
        return pair;
    };
    // Without a curve the increase is 0, and BuildLeaf multiplies the size by 1 plus this value,
    // so nothing changes. A result of 0.25 makes leaves a quarter larger.
    settings.m_fSizeIncrease =
        curveOf(R_LEAVES_RESOLUTION_SIZE_INCREASE_PCT) != nullptr
            ? curveOf(R_LEAVES_RESOLUTION_SIZE_INCREASE_PCT)->Evaluate(settings.m_fResolution)
            : 0.0f;
    settings.m_pDroopCurve = curveOf(R_SEASON_DROOP);
    settings.m_pSeasonCurlCurve = curveOf(R_SEASON_CURL);
    settings.m_pSeasonFoldCurve = curveOf(R_SEASON_FOLD);
    settings.m_pSeasonSizeCurve = curveOf(R_SEASON_SIZE);
    settings.m_heightCurve = pairOf(R_DEFORMATION_HEIGHT);
    settings.m_noiseCurve = pairOf(R_DEFORMATION_VERTEX_AMOUNT);
    settings.m_foldCurve = pairOf(R_DEFORMATION_FOLD);
    settings.m_twistCurve = pairOf(R_DEFORMATION_TWIST);
    // These two lookups depend on the record numbers chosen by the wind mode switch above, so they
    // must stay after it.
    settings.m_weightCurve = pairOf(settings.m_nWeightRecord);
    settings.m_crossCurve = pairOf(settings.m_nCrossRecord);
    // BuildLeaf hands the colour curves on under this same flag, so they are not looked up
    // otherwise.
    if (settings.m_bVertexColors)
    {
        settings.m_aColorCurves[0] = pairOf(R_VERTEX_COLOR_RED_VALUE);
        settings.m_aColorCurves[1] = pairOf(R_VERTEX_COLOR_GREEN_VALUE);
        settings.m_aColorCurves[2] = pairOf(R_VERTEX_COLOR_BLUE_VALUE);
        settings.m_aColorCurves[3] = pairOf(R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION);
    }
    settings.m_nAlignStyle = GeneratorInt(R_FORCES_ALIGN_STYLE);
    settings.m_bMatchBranchParent = GeneratorInt(R_FORCES_ALIGN_MATCH_BRANCH_PARENT) != 0;
    settings.m_nKillAction = GeneratorInt(R_FORCES_GEOMETRY_KILL_ACTION);
    if (m_pGenerator != nullptr)
    {
        // A generator without this property is treated as allowing forces.
        ZelProperty* pAllow = m_pGenerator->FindProperty(QStringLiteral("Forces:Allow forces"));
        settings.m_bAllowForces = pAllow == nullptr || pAllow->GetBool();
        for (const SGeneratorForceEntry& entry : m_pGenerator->GetForceEntries())
        {
            // Entries without a force are dropped here, which is why the loops over m_aForces can
            // dereference m_pForce without a test.
            if (entry.m_pForce == nullptr || !entry.IsSwitchedOn())
                continue;
            SLeafBuildSettings::SActingForce force;
            force.m_pForce = entry.m_pForce;
            force.m_nType = entry.m_pForce->GetForceType();
            ZelProperty* pStrength = entry.m_pForce->FindProperty(QStringLiteral("Force:Strength"));
            // A force lacking the property gets strength 0. It stays in the list, but
            // BatchedLeafAlignPull passes over it.
            force.m_fStrength = pStrength != nullptr ? pStrength->GetFloat() : 0.0f;
            force.m_nBehaviorIndex = entry.m_nBehaviorIndex;
            // Kept as a flag instead of dropping the force: in this code only the search for
            // surfaces that catch fallen leaves looks at it.
            force.m_bEnabled = IsForceSwitchedOn(*entry.m_pForce);
            settings.m_aForces.push_back(force);
            // A season light on its own does not count as having forces, because the falling and
            // bending steps do not use it.
            settings.m_bHasForces = settings.m_bHasForces || force.m_nType != CForceObject::knTypeSeasonLight;
        }
        // Switching forces off overrides whatever was collected. AlignLeafToForces tests
        // m_bAllowForces itself, as it does not look at m_bHasForces.
        settings.m_bHasForces = settings.m_bHasForces && settings.m_bAllowForces;
    }
}

// Settles which mesh and detail level a leaf type is built from. The caller passes in the type's
// mesh through pMesh, which must not be null unless the built-in one replaces it; pMesh, nLod and
// bBuiltIn then describe the final choice.
const CAssets::SMeshLod* CBatchedLeafNode::ChooseLeafMeshLod(const SLeafType& type, const CAssets* pAssets,
                                                            const SMeshInfo*& pMesh, int& nLod, bool& bBuiltIn) const
{
    const bool bCollection =
        pAssets != nullptr && type.m_nMesh != knBuiltInMesh && pAssets->IsMeshCollection(type.m_nMesh);
    nLod = GetMeshLodIndex(bCollection);
    bBuiltIn = type.m_nMesh == knBuiltInMesh;
    // The built-in mesh takes over at its level 0, and bBuiltIn is raised so that instances name
    // the mesh really used and not the type's own.
    if (nLod == knUseBuiltInLod)
    {
        pMesh = ResolveBatchMesh(knBuiltInMesh);
        nLod = 0;
        bBuiltIn = true;
    }
    // Steps down past levels that are absent or have no vertices. With level 3 wanted, three
    // levels present and level 2 empty, it ends at level 1. Level 0 is accepted even if empty.
    while (nLod >= 1 && (std::size_t(nLod) >= pMesh->m_vLods.size() || pMesh->m_vLods[std::size_t(nLod)].Vertices.empty()))
        --nLod;
    // A negative index becomes a huge unsigned number in the cast, so it yields null just like an
    // index past the end.
    return std::size_t(nLod) < pMesh->m_vLods.size() ? &pMesh->m_vLods[std::size_t(nLod)] : nullptr;
}

// Builds one leaf into the n vertices of typeBatch's main mesh that start at i0. Returns -1 if
// there is no parent or no attachment frame, 0 if a fallen leaf found no resting place (kuSkip is
// then set on the placement), and 1 if the leaf was built, which includes killed leaves.
int CBatchedLeafNode::BuildLeaf(SLeafPlacement& placement, std::uint32_t uiOrdinal, const SLeafType& type,
                                SLeafTypeBatch& typeBatch, SLeafRangeTypeBuild& range, const SMeshInfo& mesh,
                                int nLod, float fAspect, bool bBuiltIn, const SLeafBuildSettings& settings,
                                std::uint32_t i0, float& fLargest, bool& bFlipBit)
{
    CNode* pParent = placement.m_pParent;
    if (pParent == nullptr)
        return -1;
    const CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nLod)];
    const std::uint32_t n = std::uint32_t(lod.Vertices.size());

    // Frame on the parent.
    SVector3 X;
    SMatrix3x3 F;
    SMatrix3x3 G;
    float fAttachValue = 0.0f;
    float fAttachRadius = 0.0f;
    if (!pParent->GetAttachmentFrame(placement.m_fPositionAlong, placement.m_fTurn, placement.m_nAnchorIndex, X, F, G,
                                     fAttachValue, fAttachRadius, nullptr, uiOrdinal, m_pGenerator, false))
        return -1;
    if (settings.m_bLegacyAnchor && placement.m_nAnchorIndex >= 0)
        pParent->MatchAnchorFrame(F, placement.m_nAnchorIndex);

    // Style 1 turns the leaf by its own frame. A copy serves as the reference, so that the
    // original axes stay readable while F is being turned.
    if (settings.m_nAlignStyle == 1)
    {
        SMatrix3x3 matReference = F;
        AlignLeafToForces(false, X, placement, F, matReference, settings);
    }
    else if (settings.m_nAlignStyle == 2)
    {
        // Style 2 takes the parent's frame at turn 0 as reference, moves the leaf to that
        // attachment point and carries its own frame along rigidly. If the parent gives no such
        // frame, X and F stay as they were.
        SVector3 X0;
        SMatrix3x3 matReference;
        SMatrix3x3 matSecond;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        if (pParent->GetAttachmentFrame(placement.m_fPositionAlong, 0.0f, placement.m_nAnchorIndex, X0, matReference,
                                        matSecond, fValue, fRadius, nullptr, uiOrdinal, m_pGenerator, false))
        {
            X = X0;
            AlignLeafToForces(true, X, placement, F, matReference, settings);
        }
    }

    // The leaf's numbers depend only on its placement, never on the thread that builds it.
    const std::uint32_t uiSeed =
        3u * std::uint32_t(placement.m_nSeedBase) +
        std::uint32_t(std::int32_t(233.0f * (placement.m_fPositionAlong + placement.m_fTurn)));
    // A and B are separate random streams, so a draw from one never shifts the other. With a seed
    // base of 7 and position plus turn of 0.5, the seed is 21 + 116 = 137; A starts from 137 and B
    // from 138.
    std::uint32_t A = 0;
    std::uint32_t B = 0;
    SeedRandomIndex(A, uiSeed);
    SeedRandomIndex(B, uiSeed + 1u);
    // Looks up a property at this leaf's curve position, turn and parent, with the given stream
    // supplying any randomness. Adding, removing or moving a use of A changes the numbers that
    // later uses receive, and with them the look of existing trees.
    const auto evaluate = [&](int nRecord, std::uint32_t* pCursor) {
        return EvaluateLeafProperty(nRecord, pCursor, placement.m_fCurvePosition, placement.m_fTurn, pParent);
    };

    SLeafMeshBuildParams params;
    params.m_bWriteExtras = !settings.m_bWithoutVertexExtras;
    params.m_pOwner = pParent;
    params.m_afRandoms[0] = DrawRandom(A) * 100.0f;
    params.m_afRandoms[1] = DrawRandom(A) * 100.0f;
    params.m_vecDeformScale = SVector3(evaluate(R_DEFORMATION_SCALE_X, &A) * fAspect,
                                       evaluate(R_DEFORMATION_SCALE_Y, &A), evaluate(R_DEFORMATION_SCALE_Z, &A));
    params.m_fLeafRandom = DrawRandom(A);
    const float r = DrawRandom(A);
    params.m_afWords[0] = evaluate(R_COLLISION_WEIGHT, &A) * r;
    params.m_afWords[1] = evaluate(R_SHADE_PRUNING_THRESHOLD, &A);
    // Drawn even if flipping is off, so that switching it on or off leaves the later draws from A
    // unchanged.
    const bool bFlipDraw = DrawRandom(A) > 0.5f;

    // A fallen leaf drops onto the ground plane along its spread fall direction.
    const bool bFallen = placement.Has(SLeafPlacement::kuDropped);
    SVector3 N(0.0f, 0.0f, 1.0f);
    if (bFallen)
    {
        params.m_bNoWind = true;
        // The scatter of the fall has its own stream, so its two draws do not move A along.
        std::uint32_t C = 0;
        SeedRandomIndex(C, uiSeed + 1000u);
        // The fall starts straight down, and each season wind adds its pull before the random
        // spread is applied.
        SVector3 D(0.0f, 0.0f, -1.0f);
        if (settings.m_bHasForces)
            for (const SLeafBuildSettings::SActingForce& force : settings.m_aForces)
            {
                if (force.m_nType != CForceObject::knTypeSeasonWind)
                    continue;
                SForceQuery query;
                query.m_fStrength = force.m_fStrength;
                query.m_vecPosition = X;
                query.m_matFrame = F;
                query.m_vecDirection = F.GetRow(1);
                query.m_nBehaviorIndex = force.m_nBehaviorIndex;
                bool bPost = false;
                D = D + EvaluateForce(*force.m_pForce, query, bPost);
            }
        const float fSpread = evaluate(R_SEASON_FALLEN_SPREAD, &A);
        // The first draw picks a compass angle between -pi and pi, the second how far to lean that
        // way. Draws of 0.75 and 0.5 with a spread of 0.4 add 0.2 along y, giving (0, 0.2, -1)
        // before normalizing.
        const float a = (2.0f * DrawRandom(C) - 1.0f) * std::numbers::pi_v<float>;
        const float fLength = DrawRandom(C) * fSpread;
        D.x += std::cos(a) * fLength;
        D.y += std::sin(a) * fLength;
        if (D.Length() > 0.0f)
            D.Normalize();
        // Enabled geometry forces act as catchers. As soon as one exists the ground plane is no
        // longer considered, and the leaf must land on the nearest surface hit.
        bool bCatchers = false;
        bool bHit = false;
        float fNearest = 0.0f;
        SVector3 vecHit;
        SVector3 vecHitNormal;
        if (settings.m_bHasForces)
            for (const SLeafBuildSettings::SActingForce& force : settings.m_aForces)
            {
                if (!IsBatchedLeafGeometryForce(force) || !force.m_bEnabled)
                    continue;
                bCatchers = true;
                SVector3 vecPoint;
                SVector3 vecNormal;
                float fDistance = 0.0f;
                if (force.m_pForce->IntersectMeshAsset(X, D, vecPoint, vecNormal, fDistance) &&
                    (!bHit || fDistance < fNearest))
                {
                    bHit = true;
                    fNearest = fDistance;
                    vecHit = vecPoint;
                    vecHitNormal = vecNormal;
                }
            }
        if (bCatchers)
        {
            // Only a surface flat enough holds the leaf; a leaf that misses every catcher is lost.
            if (!bHit || evaluate(R_SEASON_FALLEN_SLOPE_LIMIT, &A) > vecHitNormal.z)
            {
                // The limit is compared with the z of the surface normal, which is 1 on level
                // ground: a limit of 0.7 rejects a normal whose z is 0.6. Leaving here means that
                // no bounds, instance or vertices have been written for the leaf.
                placement.Set(SLeafPlacement::kuSkip, true);
                return 0;
            }
            X = vecHit;
            N = vecHitNormal;
        }
        else
        {
            // Directions more than 60 degrees from straight down lose the leaf. This also keeps
            // the division below away from zero, and covers a direction whose length was 0.
            if (D.z > -0.5f)
            {
                placement.Set(SLeafPlacement::kuSkip, true);
                return 0;
            }
            // Follows D to the plane z = 0. From (1, 2, 6) along (0, 0.6, -0.8) the factor is 7.5
            // and the leaf lands at (1, 6.5, 0).
            X = X + D * (-X.z / D.z);
        }
    }

    // The outward direction comes from the parent's second frame G, so it is unaffected by the
    // alignment already applied to F.
    const SVector3 W = BatchedLeafOutward(placement.m_fTurn, G);
    SVertexAttributes attributes(settings.m_nWindMode);
    int nAttributeCount = 0;
    pParent->GetVertexAttributesAt(attributes, placement.m_fPositionAlong, placement.m_nAnchorIndex, 0u,
                                   nAttributeCount, false);
    std::copy(std::begin(attributes.m_afValues), std::end(attributes.m_afValues), params.m_afWindRows.begin());

    // Size.
    float S = evaluate(R_LEAVES_SIZE, &A);
    if (settings.m_bUseActualSize)
        S *= lod.OrigScale;
    // The multipliers come first, then the season's change is added, and the mesh scale applies to
    // the sum. A size of 2 with parent scalar 1.5, placement scale 1 and increase 0.25 gives 3.75;
    // a season change of -0.5 makes it 3.25, and a mesh scale of 2 makes it 6.5.
    S *= pParent->GetSizeScalar() * placement.m_fScale;
    S *= 1.0f + settings.m_fSizeIncrease;
    S += evaluate(R_SEASON_SIZE, &B) * BatchedLeafCurveAt(settings.m_pSeasonSizeCurve, placement.m_fSeasonTime);
    // The floor at 0 keeps a strong season shrink from giving a negative size, which would turn
    // the leaf inside out.
    S = std::max(S, 0.0f) * mesh.Scale;
    // The largest size and the bounds are taken before the kill tests, so a leaf killed later
    // still counts in both.
    fLargest = std::max(fLargest, S);
    BatchedLeafGrowBox(range.m_bounds, X, S);

    // Facing.
    bool bTurned = false;
    F.RotateY(90.0f);
    // Facing 1 always gets the half turn; facing 2 gets it only if the leaf's third axis points
    // inward, against W. bTurned records the half turn for the orientation steps and for
    // mirroring.
    if (placement.m_nFacing == 1 || (placement.m_nFacing == 2 && W.Dot(F.GetRow(2)) < 0.0f))
    {
        F.RotateY(180.0f);
        bTurned = true;
    }
    float fParentSensitivity = evaluate(R_SENSITIVITY_PARENT_AMOUNT, &A);
    if (fParentSensitivity != 0.0f)
    {
        // Without an anchor point there is nothing to be sensitive to, so the amount is cleared
        // before ApplySensitivity could use a point that was not set for this leaf.
        if (pParent->GetParentAnchorPoint(settings.m_nSensitivityAnchor, range.m_vecSensitivityPoint, 0.0f, 0.0f,
                                          false, true))
            range.m_bSensitivityPoint = true;
        else
            fParentSensitivity = 0.0f;
    }
    const float fSky = evaluate(R_LOCAL_ORIENTATION_SKY_INFLUENCE, &A);
    const float fFold = evaluate(R_LOCAL_ORIENTATION_FOLD, &A);
    float fAlign = evaluate(R_LOCAL_ORIENTATION_ALIGN, &A);
    // The override comes after the evaluation, so a forced leaf uses up the same random numbers as
    // any other. The same flag also keeps the leaf out of welding.
    if (placement.Has(SLeafPlacement::kuAlignForced))
        fAlign = 1.0f;
    const float fFace = evaluate(R_LOCAL_ORIENTATION_FACE, &A);
    const float fSkySensitivity = evaluate(R_SENSITIVITY_SKY, &A);
    const float fUp = evaluate(R_FINAL_ADJUSTMENTS_UP, &A);
    const float fRight = evaluate(R_FINAL_ADJUSTMENTS_RIGHT, &A);
    const float fOut = evaluate(R_FINAL_ADJUSTMENTS_OUT, &A);
    float fDroop = evaluate(R_SEASON_DROOP, &A);
    if (fDroop != 0.0f)
        fDroop *= BatchedLeafCurveAt(settings.m_pDroopCurve, placement.m_fSeasonTime);
    float fCurl = evaluate(R_DEFORMATION_CURL, &A);
    const float fSeasonCurl = evaluate(R_SEASON_CURL, &A);
    float fDeformFold = evaluate(R_DEFORMATION_FOLD, &A);
    const float fSeasonFold = evaluate(R_SEASON_FOLD, &A);
    float fTwist = evaluate(R_DEFORMATION_TWIST, &A);
    // The season amounts are scaled by their curves at the leaf's season time and added to the
    // permanent curl and fold.
    if (fSeasonCurl != 0.0f || fSeasonFold != 0.0f || fCurl != 0.0f || fDeformFold != 0.0f)
    {
        fCurl += fSeasonCurl * BatchedLeafCurveAt(settings.m_pSeasonCurlCurve, placement.m_fSeasonTime);
        fDeformFold += fSeasonFold * BatchedLeafCurveAt(settings.m_pSeasonFoldCurve, placement.m_fSeasonTime);
        if (bFallen)
        {
            // Flattening removes a share of the deformation: 0.25 leaves three quarters, so a curl
            // of 0.8 becomes 0.6, and 1 leaves none.
            const float t = 1.0f - evaluate(R_SEASON_FALLEN_FLATTEN, &A);
            fCurl *= t;
            fDeformFold *= t;
            fTwist *= t;
        }
    }
    params.m_fNoiseAmount = evaluate(R_DEFORMATION_VERTEX_AMOUNT, &A);
    params.m_fNoiseFrequency = evaluate(R_DEFORMATION_VERTEX_NOISE, &A);

    // Leaves turn to face away from the unification point.
    if (settings.m_nUnification != 4)
    {
        SVector3 U;
        if (pParent->GetParentAnchorPoint(settings.m_nUnification, U, 0.0f, 0.0f, false, true) &&
            (X - U).LengthSquared() > 0.0f)
        {
            // The length was tested above, so this never normalizes a zero vector when the leaf
            // sits exactly on the point.
            SVector3 vecOut = X - U;
            vecOut.Normalize();
            const float c = vecOut.Dot(F.GetRow(2));
            // Turns the leaf if its third axis is more than 90 degrees from the outward direction:
            // c = -0.3 gives about 1.88 radians and turns it, c = 0.3 gives about 1.27 and does
            // not. The tests against 1 and -1 keep rounding errors out of acos, which would return
            // NaN.
            if (c < 1.0f && (c <= -1.0f || std::acos(c) > 0.5f * std::numbers::pi_v<float>))
            {
                F.RotateY(180.0f);
                bTurned = !bTurned;
            }
        }
    }

    ApplyLocalOrientation(F, fSky, fFold, fAlign, fFace, bTurned, W);
    if (!bFallen)
    {
        ApplySensitivity(F, fSkySensitivity, fParentSensitivity, X, range.m_vecSensitivityPoint);
        BuildLeafOrientation(F, fUp, fRight, fOut, fDroop, bTurned);
    }
    else
    {
        // Each jumble angle lies between -fJumble and +fJumble, so 0 leaves the leaf flat on its
        // surface.
        const float fJumble = evaluate(R_SEASON_FALLEN_JUMBLE, &A);
        const float j1 = (2.0f * DrawRandom(A) - 1.0f) * fJumble;
        const float j2 = (2.0f * DrawRandom(A) - 1.0f) * fJumble;
        const float j3 = (2.0f * DrawRandom(A) - 1.0f) * fJumble;
        // Takes back the quarter turn from the facing step before the third axis is laid along the
        // surface normal N.
        F.RotateY(-90.0f);
        const float fAngle = LeafAngleBetween(F.GetRow(2), N);
        if (fAngle > 0.001f)
        {
            // If the axis points exactly opposite to N the cross product is zero and gives no
            // axis, so the leaf is tipped over about its first row instead.
            SVector3 vecAxis = F.GetRow(2).Cross(N);
            if (vecAxis.LengthSquared() == 0.0f)
                vecAxis = F.GetRow(0);
            TurnLeafFrame(F, vecAxis, fAngle);
        }
        // Droop is passed as 0, since a leaf lying on a surface has nothing to hang from.
        BuildLeafOrientation(F, j1, j3, j2, 0.0f, bTurned);
    }

    // Forces bend the leaf toward their pull.
    bool bGeometryPresent = false;
    if (!bFallen && settings.m_bHasForces)
    {
        const SVector3 Y1 = F.GetRow(1);
        // Starting from the leaf's own direction makes the forces bend it instead of replacing it:
        // (0, 1, 0) with a pull of (1, 0, 0) ends up 45 degrees between the two. All queries see
        // the same unbent frame, so no force reacts to another's bend.
        SVector3 V = Y1;
        for (const SLeafBuildSettings::SActingForce& force : settings.m_aForces)
        {
            if (force.m_nType == CForceObject::knTypeSeasonLight || force.m_nType == CForceObject::knTypeSeasonWind)
                continue;
            // This flag switches on the obstacle tests further down. It stays false for fallen
            // leaves, as they never enter this block.
            bGeometryPresent = bGeometryPresent || IsBatchedLeafGeometryForce(force);
            SForceQuery query;
            query.m_fStrength = force.m_fStrength;
            query.m_vecPosition = X;
            query.m_matFrame = F;
            query.m_vecSide = F.GetRow(0);
            query.m_vecDirection = Y1;
            query.m_nBehaviorIndex = force.m_nBehaviorIndex;
            bool bPost = false;
            V = V + EvaluateForce(*force.m_pForce, query, bPost);
        }
        if (V.Length() > 0.0f)
            V.Normalize();
        const float fAngle = LeafAngleBetween(Y1, V);
        // Tiny angles are skipped because the cross product would be too close to zero to serve as
        // an axis.
        if (fAngle > 1e-7f)
            TurnLeafFrame(F, Y1.Cross(V), fAngle);
    }

    // Weld onto the parent's surface.
    SVector3 vecParentColor;
    bool bKilled = false;
    // Fallen leaves are no longer on the parent, and leaves with forced alignment keep their own
    // position, so neither is welded.
    if (settings.m_bWeld && !bFallen && !placement.Has(SLeafPlacement::kuAlignForced))
    {
        SVector3 vecClosest;
        float fDistance = 0.0f;
        int nTriangle = -1;
        if (pParent->GetClosestSurfacePoint(X, vecClosest, fDistance, nTriangle))
        {
            X = vecClosest;
            // The parent's colour is looked up only if something will use it: vertex colours, or
            // wind mode 8, which passes it on as the base colour.
            if (settings.m_bVertexColors || settings.m_nWindMode == 8)
                if (const SSkinMesh* pSkin = pParent->GetGeometryPartBuffer(0, 0); pSkin != nullptr && nTriangle >= 0)
                    vecParentColor = LeafSurfaceColor(*pSkin, std::uint32_t(nTriangle));
        }
        else
            bKilled = !settings.m_bKeepFailedWelds;
    }
    if (bKilled)
        S = 0.0f;

    // Leaves inside or across obstacles are killed: built at size 0 so that ranges stay regular.
    const float fTolerance = bGeometryPresent ? EvaluateLeafProperty(R_FORCES_GEOMETRY_TOLERANCE, nullptr,
                                                                     placement.m_fPositionAlong, placement.m_fTurn,
                                                                     pParent)
                                              : 0.0f;
    if (bGeometryPresent && !bKilled)
    {
        // Points from the leaf back toward its base. The first test covers a tenth of the leaf's
        // size behind X, and one blocked force is enough to kill it.
        const SVector3 vecDown = -F.GetRow(1);
        for (const SLeafBuildSettings::SActingForce& force : settings.m_aForces)
            if (IsBatchedLeafGeometryForce(force) &&
                force.m_pForce->IsBlockedByGeometry(X, vecDown, 0.1f * S, 0.0f, false, nullptr))
            {
                bKilled = true;
                break;
            }
        // Looks from the tip back to the base. With S = 2 and a tolerance of 0.25 the threshold is
        // 0.505, so an obstacle 0.4 from X is tolerated and one at 1.2 kills the leaf. At a
        // tolerance of 1 the threshold lies just beyond the tip, so this test no longer kills.
        if (!bKilled && settings.m_nKillAction == 1)
        {
            const SVector3 T = X + F.GetRow(1) * S;
            for (const SLeafBuildSettings::SActingForce& force : settings.m_aForces)
            {
                SVector3 H;
                if (IsBatchedLeafGeometryForce(force) &&
                    force.m_pForce->IsBlockedByGeometry(T, vecDown, S, 0.0f, false, nullptr, &H) &&
                    (H - X).Length() > 1.01f * S * fTolerance)
                {
                    bKilled = true;
                    break;
                }
            }
        }
        if (bKilled)
            S = 0.0f;
    }

    // Sinking follows the weld and the obstacle tests, so those saw the unsunk position, while the
    // wind anchor, the instance and the vertices below use the sunk one.
    if (!bFallen)
        X = X - F.GetRow(1) * placement.m_fSink;

    float fWeight = evaluate(settings.m_nWeightRecord, &A);
    if (bFallen)
        fWeight *= 0.05f;
    // A fallen leaf keeps a twentieth of its weight, and the result is held within -10 to 10: a
    // weight of 300 becomes 15 and then 10.
    params.m_fWindWeight = std::clamp(fWeight, -10.0f, 10.0f);
    params.m_weightCurve = settings.m_weightCurve;
    params.m_crossCurve = settings.m_crossCurve;
    params.m_vecWindAnchor = X;
    // The mesh's wind direction is taken through F, so this must come after the last step that
    // turns the frame.
    params.m_fWindKey = LeafDirectionKey(F.Transform(SVector3(mesh.WindX, mesh.WindY, mesh.WindZ)));
    params.m_nNoiseSeed = std::int32_t(uiSeed);
    params.m_noiseCurve = settings.m_noiseCurve;
    params.m_fCurl = fCurl;
    params.m_fFold = fDeformFold;
    params.m_foldCurve = settings.m_foldCurve;
    params.m_fTwist = fTwist;
    params.m_twistCurve = settings.m_twistCurve;
    params.m_fScale = S;
    params.m_bQuads = settings.m_bQuads;
    params.m_bCross = settings.m_bCross;
    // With flipping on, the random draw alone decides. With it off, only a turned leaf under
    // synchronized orientation is mirrored.
    bFlipBit = settings.m_bFlip ? bFlipDraw : (bTurned && settings.m_bSynchronized);
    params.m_bMirrored = bFlipBit;
    // The caller hears of a flip only if flipping is on. Mirroring was stored in params before
    // this, so a synchronized leaf is still built mirrored.
    if (!settings.m_bFlip)
        bFlipBit = false;

    {
        SLeafInstance instance;
        // The instance holds plain pointers to the placement, type batch and leaf type, so all
        // three must outlive it and must not move in memory.
        instance.m_pPlacement = &placement;
        instance.m_pTypeBatch = &typeBatch;
        instance.m_pLeafType = &type;
        instance.m_vecPosition = X;
        instance.m_matFrame = F;
        instance.m_fSize = S;
        instance.m_nFirstVertex = std::int32_t(i0);
        instance.m_nVertexCount = std::int32_t(n);
        // Leaves of a type lie back to back with n vertices each, so the first vertex gives the
        // leaf's number: i0 = 120 with n = 40 is leaf 3, whose indices begin at three times the
        // index count. This is why killed leaves must keep their full share.
        const std::int32_t nLeaf = std::int32_t(i0 / n);
        instance.m_nIndexCount = std::int32_t(lod.Indices.size());
        instance.m_nFirstIndex = instance.m_nIndexCount * nLeaf;
        instance.m_nQuadIndexCount = settings.m_bQuads ? std::int32_t(lod.QuadIndices.size()) : 0;
        instance.m_nFirstQuadIndex = instance.m_nQuadIndexCount * nLeaf;
        instance.m_nLod = 0;
        instance.m_nMesh = bBuiltIn ? knBuiltInMesh : type.m_nMesh;
        instance.m_nMeshLod = nLod;
        // Written at the current count, which is not advanced here; that is left to the caller, or
        // the next leaf would overwrite this one.
        range.m_pInstances[range.m_nPlacedCount] = instance;
    }

    if (settings.m_bVertexColors)
    {
        const int anValues[3] = {R_VERTEX_COLOR_RED_VALUE, R_VERTEX_COLOR_GREEN_VALUE, R_VERTEX_COLOR_BLUE_VALUE};
        for (int c = 0; c < 3; ++c)
            params.m_vecColorAmount[c] = evaluate(anValues[c], &A);
        // A channel not taken from the parent starts at 0. If no weld supplied a colour,
        // vecParentColor still has its default value.
        for (int c = 0; c < 3; ++c)
            params.m_vecColorBase[c] = settings.m_abFromParent[c] ? vecParentColor[c] : 0.0f;
        params.m_fContribution = evaluate(R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION, &A);
        params.m_bAddColor = settings.m_bAddMeshColor;
        params.m_aColorCurves = settings.m_aColorCurves;
    }
    else if (settings.m_nWindMode == 8)
    {
        params.m_vecColorBase = vecParentColor;
    }
    params.m_fHeight = evaluate(R_DEFORMATION_HEIGHT, &A);
    params.m_heightCurve = settings.m_heightCurve;
    if (params.m_fHeight != 0.0f && settings.m_pModel != nullptr && lod.m_nNearestVertex >= 0 &&
        std::size_t(lod.m_nNearestVertex) < lod.Vertices.size())
    {
        const SMeshLodVertex& anchor = lod.Vertices[std::size_t(lod.m_nNearestVertex)];
        // The asset map is sampled at one chosen vertex so that heights can be measured against
        // it. A zero height or an index outside the level's vertices skips the lookup and leaves
        // the reference at its default.
        params.m_fHeightReference =
            settings.m_pModel->SampleAssetMap(-3, type.m_nMaterial, anchor.TexCoord[0], anchor.TexCoord[1]);
    }

    SSkinMesh& main = typeBatch.m_main.m_mesh;
    // From here on the leaf exists as vertices i0 to i0 + n - 1, and the remaining steps edit them
    // in place.
    BuildLeafMeshVertices(mesh, i0, main, nLod, F, params, settings.m_bVertexColors, settings.m_nWindMode,
                          settings.m_pModel, type.m_nMaterial);

    // Kill action 2 tests the real triangles, so it has to wait until the vertices are built. The
    // threshold is the same as for action 1, and the kill takes effect in the last loop.
    if (bGeometryPresent && !bKilled && settings.m_nKillAction == 2)
        bKilled = IsLeafCutByGeometry(main, i0, lod, X, S * 1.01f * fTolerance, settings);

    // A fallen leaf rests on the ground at its lowest point, without wind.
    if (bFallen && n > 0)
    {
        std::uint32_t uiLowest = i0;
        for (std::uint32_t v = i0; v < i0 + n; ++v)
        {
            SMeshVertex& vertex = main.m_pVertices[v];
            std::fill(std::begin(vertex.m_sAttributes.m_afValues), std::end(vertex.m_sAttributes.m_afValues), 0.0f);
            // Lowest is meant along the surface normal N, not along world z, so the test also
            // works on a sloping catcher.
            if (-N.Dot(vertex.m_vecPosition) > -N.Dot(main.m_pVertices[uiLowest].m_vecPosition))
                uiLowest = v;
        }
        // Moves the leaf so that its lowest vertex lands exactly on X, sideways as well as along
        // the normal. With that vertex at (2, 3, -0.4) and X at (2.1, 3, 0) the shift is (0.1, 0,
        // 0.4). The anchors get the same shift so that they stay with their vertices.
        const SVector3 vecShift = X - main.m_pVertices[uiLowest].m_vecPosition;
        for (std::uint32_t v = i0; v < i0 + n; ++v)
        {
            SMeshVertex& vertex = main.m_pVertices[v];
            vertex.m_vecPosition = vertex.m_vecPosition + vecShift;
            for (int c = 0; c < 3; ++c)
                vertex.m_afAnchor[c] += vecShift[c];
        }
    }

    if (settings.m_nLightingStyle == knLightingLocal)
    {
        // An amount of 0 skips both the anchor lookup and the evaluation of its shift properties.
        const float p = evaluate(R_LIGHTING_PARENT_PUFFINESS_AMOUNT, &A);
        if (p != 0.0f &&
            pParent->GetParentAnchorPoint(settings.m_nPuffinessAnchor, range.m_vecPuffinessPoint,
                                          evaluate(R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_POSITION, &A),
                                          evaluate(R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_AMOUNT, &A), false, true))
        {
            range.m_bPuffinessPoint = true;
            PuffNormalsFromPoint(p, range.m_vecPuffinessPoint, S, main, i0, n);
        }
        // Runs after the parent's puffing and therefore works on the normals that step left
        // behind.
        if (const float q = evaluate(R_LIGHTING_PUFFINESS, &A); q > 0.0f)
            PuffNormalsFromCentre(q, main, i0, n);
    }
    else
    {
        ApplyGlobalLighting(main, i0, n, &A, placement);
    }

    // This loop must stay last, because the steps above still need the real positions. A killed
    // leaf has all its vertices put at the origin, so its triangles have no area while vertex and
    // index counts stay as planned.
    for (std::uint32_t v = i0; v < i0 + n; ++v)
    {
        SMeshVertex& vertex = main.m_pVertices[v];
        if (bKilled)
        {
            vertex.m_vecPosition = SVector3();
            std::fill(std::begin(vertex.m_afAnchor), std::begin(vertex.m_afAnchor) + 3, 0.0f);
        }
        vertex.m_fPositionW = 1.0f;
    }
    return 1;
}

// Turns the leaf toward the summed align pull, measured against the reference frame F0. Without
// bGroup only F changes; with it F0 is turned as well, and F follows it.
void CBatchedLeafNode::AlignLeafToForces(bool bGroup, const SVector3& X, const SLeafPlacement& placement,
                                         SMatrix3x3& F, SMatrix3x3& F0, const SLeafBuildSettings& settings) const
{
    if (!settings.m_bAllowForces)
        return;
    std::uint32_t uiCursor = 0;
    // The stream is seeded from the placement's seed base alone, separate from BuildLeaf's
    // streams, so using forces does not change a leaf's other random values.
    SeedRandomIndex(uiCursor, std::uint32_t(placement.m_nSeedBase));
    const float fAmount = EvaluateLeafProperty(R_FORCES_ALIGN_AMOUNT, &uiCursor, placement.m_fCurvePosition,
                                               placement.m_fTurn, placement.m_pParent);
    if (fAmount == 0.0f)
        return;
    const SVector3 Y0 = F0.GetRow(1);
    const SVector3 Z0 = F0.GetRow(2);
    SVector3 V;
    if (!BatchedLeafAlignPull(settings, X, F, Y0, V))
        return;
    // The length is taken before normalizing because it sets how far to turn. A zero pull gives t
    // = 0, so D stays equal to Y0.
    const float m = V.Length();
    if (m != 0.0f)
        V = V * (1.0f / m);
    // A pull of length 0.5 with an amount of 0.8 gives t = 0.4, so D lies 40 percent of the way
    // from Y0 to V. The clamp stops strong pulls from overshooting V.
    const float t = std::clamp(m * fAmount, 0.0f, 1.0f);
    SVector3 D = Y0 + (V - Y0) * t;
    if (D.Length() > 0.0f)
        D.Normalize();
    // For branch-like parents the turn also receives the reference's third axis, through
    // RotateFrameTowards.
    const bool bTowards = settings.m_bMatchBranchParent && placement.m_pParent != nullptr &&
                          placement.m_pParent->IsBranchLike();
    const auto turn = [&](SMatrix3x3& matFrame) {
        if (bTowards)
            RotateFrameTowards(D, Y0, Z0, matFrame);
        else
            RotateFrameBetweenVectors(D, Y0, matFrame);
    };
    if (!bGroup)
    {
        turn(F);
        return;
    }
    // The inverse has to be taken before F0 is turned. Multiplying the turned F0, the old inverse
    // and F applies only the reference's change to the leaf: if F0 does not move, F comes out the
    // same, and if F equalled F0 it becomes the turned F0.
    SMatrix3x3 Q = F0;
    Q.Invert();
    turn(F0);
    F = Multiply(Multiply(F0, Q), F);
}

// Tells whether a geometry force crosses an edge of the built leaf farther than fThreshold from X.
// Hits closer to X are tolerated, since a leaf may touch geometry near its attachment. The
// vertices from uiFirst on must already be written.
bool CBatchedLeafNode::IsLeafCutByGeometry(const SSkinMesh& mesh, std::uint32_t uiFirst, const CAssets::SMeshLod& lod,
                                           const SVector3& X, float fThreshold,
                                           const SLeafBuildSettings& settings) const
{
    if (std::none_of(settings.m_aForces.begin(), settings.m_aForces.end(), IsBatchedLeafGeometryForce))
        return false;
    // Leaves out a trailing incomplete triangle: 10 indices are read as 9.
    const std::size_t nCorners = lod.Indices.size() - lod.Indices.size() % 3;
    for (std::size_t i = 0; i < nCorners; i += 3)
    {
        const std::uint32_t auCorner[3] = {uiFirst + std::uint32_t(lod.Indices[i]),
                                           uiFirst + std::uint32_t(lod.Indices[i + 1]),
                                           uiFirst + std::uint32_t(lod.Indices[i + 2])};
        // Triangles that reach past the mesh's vertices are skipped, so they can neither be read
        // nor kill the leaf.
        if (auCorner[0] >= mesh.m_uiNumVertices || auCorner[1] >= mesh.m_uiNumVertices ||
            auCorner[2] >= mesh.m_uiNumVertices)
            continue;
        const SVector3& a = mesh.m_pVertices[auCorner[0]].m_vecPosition;
        const SVector3& b = mesh.m_pVertices[auCorner[1]].m_vecPosition;
        const SVector3& c = mesh.m_pVertices[auCorner[2]].m_vecPosition;
        // Each pair holds a start corner and the vector to the other end, so the three rays run b
        // to a, c to a and c to b, covering every edge once per triangle.
        const std::pair<SVector3, SVector3> aRays[3] = {{b, a - b}, {c, a - c}, {c, b - c}};
        for (const SLeafBuildSettings::SActingForce& force : settings.m_aForces)
        {
            if (!IsBatchedLeafGeometryForce(force))
                continue;
            for (const auto& [vecStart, vecEdge] : aRays)
            {
                const float fLength = vecEdge.Length();
                // An edge of zero length is passed on as a zero vector, which avoids dividing by
                // zero.
                const SVector3 vecDirection = fLength > 0.0f ? vecEdge * (1.0f / fLength) : vecEdge;
                SVector3 H;
                if (force.m_pForce->IsBlockedByGeometry(vecStart, vecDirection, fLength, 0.0f, false, nullptr, &H) &&
                    (H - X).Length() > fThreshold)
                    return true;
            }
        }
    }
    return false;
}
