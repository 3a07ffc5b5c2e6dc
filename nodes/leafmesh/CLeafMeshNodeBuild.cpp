/*
 * Turns a placed leaf into geometry: one pass settles its material, mesh, season phase and frame,
 * then fills the level-0 skins. The mesh builder first gathers wind, deformation, colour and
 * growth values into one parameter block, then chooses a mesh level, writes the vertices, and
 * finally adjusts lighting, winding, back side, ground contact and hand edits. Steps communicate
 * through node members such as the leaf flags, position, size and material, so these must be
 * current before a mesh is built. A leaf that fails a step loses its valid-position state and its
 * level-0 skins.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/IGrowthSource.h"
#include "nodes/LeafMeshVertexBuilder.h"
#include "nodes/LeafOrientation.h"
#include "nodes/LeafParameters.h"
#include "nodes/SGrowthState.h"
#include "nodes/leafmesh/SLeafGrowthRecord.h"
#include "nodes/SLeafMeshBuildParams.h"
#include "nodes/SNodeVertexEdits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Clearing the state makes HasValidPosition() answer false. Only level 0 is reset here; the
// coarser levels in m_aExtraLods are left as they are.
void CLeafMeshNode::DiscardLeaf()
{
    SetState(NS_VALID_POSITION, false);
    m_aLod0.Reset();
}

// Order matters: material, then mesh, then season phase, then frame, then vertices, each step
// reading what the earlier ones stored. Every early return goes through DiscardLeaf() and leaves
// NS_HAS_SKIN false.
void CLeafMeshNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);
    // BuildLeafMesh only ever sets this bit, so a stale one from the previous build has to be
    // cleared here.
    m_uLeafFlags &= std::uint8_t(~LF_WINDING_FIXED);

    std::int32_t nSelector = 0;
    m_aParameters[R_LEAVES_TYPE].ResolveMaterial(this, R_LEAVES_TYPE, m_vecEdits, m_nAltOffset, m_nMaterial,
                                                 nSelector, false, nullptr);
    // With this result there is no leaf at all, so the build ends before a mesh is looked for.
    if (m_nMaterial == -9)
    {
        DiscardLeaf();
        return;
    }

    std::uint32_t uiCursor = 0;
    // Seeding from the hierarchy key and the random bucket makes the pick repeatable: as long as
    // both stay the same, a rebuild draws the same number and does not swap the leaf's mesh.
    SeedRandomIndex(uiCursor, GetHierarchyKey() + std::uint32_t(GetRandomBucket()));
    const float fPick = DrawRandom(uiCursor);
    const CTreeModel* pModel = LeafModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    // The draw is turned into a whole number, so 0.4375 becomes 437. Without assets the selector
    // from the type row serves directly as the mesh id.
    m_nMesh = pAssets != nullptr ? pAssets->ResolveCutoutMesh(m_nMaterial, nSelector, unsigned(fPick * 1000.0f))
                                 : nSelector;
    // Ids of zero or below name no library mesh, so such a leaf falls back to the built-in one.
    if (m_nMesh < 1)
        m_nMesh = knBuiltInMesh;

    bool bDropped = false;
    bool bGone = false;
    m_fSeasonPhase = GetSeasonPhase(bDropped, bGone);
    // Must be stored before BuildLeafMesh, which reads LF_DROPPED to flatten the leaf, switch off
    // its wind and rest it on the ground.
    m_uLeafFlags = std::uint8_t((m_uLeafFlags & ~LF_DROPPED) | (bDropped ? LF_DROPPED : 0));
    if (bGone)
    {
        DiscardLeaf();
        return;
    }
    // Reset on each build so that no colour from an earlier one reaches the vertex colours.
    m_vecParentColor = SVector3();

    if (TestState(NS_VALID_POSITION) && !ComputeLeafFrame(m_matLeaf, m_fSeasonPhase, m_vecHitNormal))
    {
        DiscardLeaf();
        return;
    }
    if (TestState(NS_VALID_POSITION))
    {
        m_aLod0.SetEmpty(false);
        BuildLeafMesh(m_nMesh, m_aLod0, 0.0f, m_matLeaf, m_fSeasonPhase, m_vecHitNormal, SVector3());
        // The accurate test needs the finished vertices, so it can only run after the build; the
        // other kill actions skip it. The bounds are refreshed before a cut leaf is discarded.
        const bool bCut = ParamEnum(R_FORCES_GEOMETRY_KILL_ACTION) == knKillAccurate && IsLeafCutByGeometry();
        UpdateBounds();
        if (bCut)
        {
            DiscardLeaf();
            return;
        }
    }
    // A leaf that came in without a valid position also arrives here, having skipped frame and
    // mesh. The flag therefore says that the pass ran to its end, not that there are vertices.
    SetState(NS_HAS_SKIN, true);
    if (m_pGrowth)
        m_pGrowth->m_bValid = IsDrawable(false);
}

// An fValue of 1 asks for the finest level, index 0, and lower values for coarser ones. The
// resolution curve multiplies fValue, so a low curve value coarsens the choice further. The user
// offset is added after rounding and the result is kept within the existing levels.
int CLeafMeshNode::ChooseMeshLod(const SMeshInfo* pMesh, bool bFallbackAllowed, float fValue) const
{
    const CTreeModel* pModel = LeafModel();
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    const float b = ParamCurve(fResolution, R_LEAVES_RESOLUTION_MESH_LOD);
    const int nOffset = ParamInt(R_LEAVES_RESOLUTION_MESH_LOD_OFFSET);
    // A curve at zero or below drops the library mesh altogether, but only where the caller
    // permits it.
    if (b <= 0.0f && bFallbackAllowed)
        return knUseBuiltInLod;
    // Steps toward finer levels past levels that have no vertices.
    auto StepDown = [pMesh](int d) {
        // Stops at level 0 even if that one is empty too. It dereferences pMesh, so it is called
        // only where the mesh is known to exist.
        while (d > 0 && pMesh->m_vLods[std::size_t(d)].Vertices.empty())
            --d;
        return d;
    };
    const int nLods = pMesh != nullptr ? int(pMesh->m_vLods.size()) : 0;
    if (pMesh != nullptr && nLods != 3)
    {
        if (nLods == 0)
            return 0;
        // Rounds to the nearest level. With 5 levels, b = 1 and fValue = 0.5 this is int(4 * 0.5 +
        // 0.5) = 2; fValue = 1 gives 0 and fValue = 0 gives 4, before the offset.
        int d = int(float(nLods - 1) * (1.0f - b * fValue) + 0.5f) + nOffset;
        d = std::min(d, nLods - 1);
        return d < 1 ? 0 : StepDown(d);
    }
    // Three-level meshes, and a null mesh, use fixed thresholds instead. With b = 1, fValue 1
    // gives int(0.75) = 0, 0.5 gives int(1.75) = 1 and 0 gives int(2.75) = 2.
    const int e = int(2.75f - 2.0f * b * fValue);
    const int d = e + nOffset;
    if (pMesh != nullptr && d > 0)
        return StepDown(std::min(d, 2));
    return std::clamp(nOffset + e, 0, 2);
}

void CLeafMeshNode::UpdateBounds()
{
    SBox box;
    if (m_nMesh == 0)
    {
        // Half the diagonal of a square with side m_fSize: a size of 2 gives sqrt(8) / 2, about
        // 1.41.
        const float fHalf = std::sqrt(2.0f * m_fSize * m_fSize) * 0.5f;
        const SVector3 vecHalf(fHalf, fHalf, fHalf);
        box = SBox(m_vecPosition - vecHalf, m_vecPosition + vecHalf);
    }
    else
    {
        const SMeshInfo* pMesh = ResolveLeafMesh(m_nMesh);
        // Starts as a single point at the leaf's position and stays so when the mesh is absent,
        // has no indices, or has extents whose minimum exceeds the maximum.
        box = SBox(m_vecPosition, m_vecPosition);
        if (pMesh != nullptr && !pMesh->m_vLods.empty() && !pMesh->m_vLods.front().Indices.empty())
        {
            const std::array<float, 6>& afExtents = pMesh->m_vLods.front().Extents;
            const SVector3 vecMin(afExtents[0], afExtents[1], afExtents[2]);
            const SVector3 vecMax(afExtents[3], afExtents[4], afExtents[5]);
            if (afExtents[0] <= afExtents[3] && afExtents[1] <= afExtents[4] && afExtents[2] <= afExtents[5])
            {
                // The longer of the two corner vectors, scaled by the leaf size, becomes the half
                // side of a cube about the position. Corners (-1, 0, 0) and (0, 3, 4) have lengths
                // 1 and 5, so size 2 gives 10.
                const float r = std::max(vecMin.Length(), vecMax.Length()) * m_fSize;
                const SVector3 vecHalf(r, r, r);
                box = SBox(m_vecPosition - vecHalf, m_vecPosition + vecHalf);
            }
        }
    }
    SetBoundingBox(box);
}

// Besides filling target, this rewrites m_nBackMaterial and LF_BACK_SIDE on the node. It expects
// position, size, material and the leaf flags to be set already.
void CLeafMeshNode::BuildLeafMesh(std::int32_t nMesh, SLodSkinPair& target, float fFraction,
                                  const SMatrix3x3& matFrame, float fSeasonPhase, const SVector3& vecGroundNormal,
                                  const SVector3& vecExtra)
{
    // Both skins are emptied first, so the early returns below leave an empty target instead of
    // the previous build's vertices.
    target.m_main.ResetCounts();
    target.m_back.ResetCounts();
    const SMeshInfo* pMesh = ResolveLeafMesh(nMesh);
    if (pMesh == nullptr)
        return;
    const CTreeModel* pModel = LeafModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    const int nWindMode = SVertexAttributes::CurrentMode();
    // Requires the record as well as the flag, which is what allows m_pGrowth to be dereferenced
    // wherever this is true.
    const bool bGrowthBuild = (m_uLeafFlags & LF_GROWTH_BUILD) != 0 && m_pGrowth;
    const bool bVertexColors = pModel == nullptr || pModel->IsComputingVertexColors();

    SLeafMeshBuildParams params;
    params.m_pOwner = this;

    // Wind data of the parent where the leaf sits.
    if (CNode* pParent = GetParentNode())
    {
        float fAlong = GetPositionAlong();
        if (bGrowthBuild)
            if (const auto* pSource = dynamic_cast<const IGrowthSource*>(pParent))
                fAlong *= pSource->GetGrowthState().m_fGrownFraction;
        SVertexAttributes attributes(nWindMode);
        int nCount = 0;
        pParent->GetVertexAttributesAt(attributes, fAlong, m_nAnchorIndex, m_uiSeedId, nCount, false);
        std::copy(std::begin(attributes.m_afValues), std::end(attributes.m_afValues), params.m_afWindRows.begin());
        // Games wind: the leaf goes on gaining weight as its parent does where it sits.
        if (nWindMode == 6)
        {
            params.m_afWindExtras[0] = pParent->GetGamesWindValue(1, fAlong).z;
            params.m_afWindExtras[1] = pParent->GetGamesWindValue(2, fAlong).z;
        }
    }
    params.m_vecWindAnchor = m_vecPosition;
    // Negative means that no weight was inherited; the test further down then uses the leaf's own
    // wind settings.
    float fParentWeight = -1.0f;
    float fParentKey = 0.0f;
    std::uint32_t uiWindCursor = 0;
    SeedRandomIndex(uiWindCursor, std::uint32_t(ParamInt(R_WIND_SEED)));
    // The three draws come from one cursor seeded by the wind seed, so their order is part of the
    // result: adding or moving a draw changes the sway of existing leaves.
    params.m_afRandoms[0] = DrawRandom(uiWindCursor) * 100.0f;
    params.m_afRandoms[1] = DrawRandom(uiWindCursor) * 100.0f;
    params.m_fLeafRandom = DrawRandom(uiWindCursor);

    // A leaf locked to its parent sways from the parent's anchor with the parent's weight.
    bool bLocked = false;
    if (nWindMode >= 0 && nWindMode <= 7)
    {
        // Modes 0 to 5 share one lock property, while modes 6 and 7 have their own. Mode 8 lies
        // outside the range and never locks.
        const int nLockRecord = nWindMode == 6   ? R_WIND_GAMES_LOCK_TO_PARENT
                                : nWindMode == 7 ? R_WIND_VFX_LOCK_TO_PARENT
                                                 : R_WIND_LEGACY_UE4_QUORVEL_LOCK_TO_PARENT;
        const CNode* pParent = GetParentNode();
        bLocked = ParamBool(nLockRecord) && pParent != nullptr &&
                  pParent->GetChildWindAnchor(m_nAnchorIndex, true, params.m_vecWindAnchor, fParentWeight, fParentKey,
                                              params.m_fLeafRandom);
    }

    params.m_fScale = m_fSize;
    params.m_bUseActualSize = ParamBool(R_LEAVES_USE_ACTUAL_SIZE);
    params.m_bQuads = pModel != nullptr && pModel->IsLeafGeometryQuads();
    if (ParamBool(R_LEAVES_FIX_WINDING))
        params.m_fScale *= pMesh->Scale;

    int nWeightRecord = R_WIND_LEGACY_UE4_QUORVEL_WEIGHT;
    int nCrossRecord = R_WIND_LEGACY_UE4_QUORVEL_CROSS;
    if (nWindMode == 6)
    {
        nWeightRecord = R_WIND_GAMES_WEIGHT;
        nCrossRecord = R_WIND_GAMES_CROSS;
    }
    else if (nWindMode == 7)
    {
        nWeightRecord = R_WIND_VFX_WEIGHT;
        nCrossRecord = R_WIND_VFX_CROSS;
    }
    else if (nWindMode == 8)
    {
        nWeightRecord = R_WIND_LUMBERYARD_WEIGHT;
        nCrossRecord = R_WIND_LUMBERYARD_CROSS;
    }
    // With an inherited weight the weight and cross curves stay unset, and the key is the
    // parent's. Otherwise the key comes from the mesh's wind direction turned into the leaf's
    // frame.
    if (bLocked && fParentWeight >= 0.0f)
    {
        params.m_fWindWeight = fParentWeight;
        params.m_fWindKey = fParentKey;
    }
    else
    {
        params.m_fWindWeight = ParamFloat(nWeightRecord);
        params.m_weightCurve = ParamCurvePair(nWeightRecord);
        params.m_crossCurve = ParamCurvePair(nCrossRecord);
        params.m_fWindKey =
            LeafDirectionKey(matFrame.Transform(SVector3(pMesh->WindX, pMesh->WindY, pMesh->WindZ)));
    }

    // Zero unless the lock above has replaced the wind anchor with the parent's.
    params.m_vecPositionOffset = m_vecPosition - params.m_vecWindAnchor;
    params.m_nNoiseSeed = ParamInt(R_DEFORMATION_VERTEX_SEED);
    // Scaled by the leaf size to keep the noise in proportion: an amount of 0.1 on a leaf of size
    // 3 displaces by 0.3.
    params.m_fNoiseAmount = ParamFloat(R_DEFORMATION_VERTEX_AMOUNT) * m_fSize;
    params.m_fNoiseFrequency = ParamFloat(R_DEFORMATION_VERTEX_NOISE);
    params.m_noiseCurve = ParamCurvePair(R_DEFORMATION_VERTEX_AMOUNT);
    params.m_fHeight = ParamFloat(R_DEFORMATION_HEIGHT);
    params.m_heightCurve = ParamCurvePair(R_DEFORMATION_HEIGHT);

    float fFold = ParamFloat(R_DEFORMATION_FOLD);
    float fCurl = ParamFloat(R_DEFORMATION_CURL);
    float fTwist = ParamFloat(R_DEFORMATION_TWIST);
    const float fSeasonCurl = ParamFloat(R_SEASON_CURL);
    const float fSeasonFold = ParamFloat(R_SEASON_FOLD);
    if (fSeasonCurl != 0.0f || fSeasonFold != 0.0f || fFold != 0.0f || fCurl != 0.0f)
    {
        // One curve value drives both seasonal terms. With s = 0.4, a fold of 0.2 and a season
        // fold of 0.5 give 0.2 + 0.4 * 0.5 = 0.4.
        const float s = ParamCurve(fSeasonPhase, R_SEASON_CURL);
        fFold += s * fSeasonFold;
        fCurl += s * fSeasonCurl;
    }
    const bool bDropped = (m_uLeafFlags & LF_DROPPED) != 0;
    if (bDropped)
    {
        // A flatten value of 0.25 keeps 75% of the twist, fold and curl, seasonal part included,
        // and 1 removes them. Growth is added afterwards and so is not flattened.
        const float fFlat = 1.0f - ParamFloat(R_SEASON_FALLEN_FLATTEN);
        fTwist *= fFlat;
        fFold *= fFlat;
        fCurl *= fFlat;
    }
    if (bGrowthBuild)
    {
        fCurl += m_pGrowth->m_fCurl;
        fFold += m_pGrowth->m_fFold;
    }
    params.m_fFold = fFold;
    params.m_fCurl = fCurl;
    params.m_fTwist = fTwist;

    const bool bFlipped = (m_uLeafFlags & LF_FLIPPED) != 0;
    const bool bMirrored = (m_uLeafFlags & LF_MIRRORED) != 0;
    // A flipped leaf is mirrored in any case; LF_MIRRORED counts only for initial orientation 1 on
    // a leaf that sits on no anchor.
    params.m_bMirrored = bFlipped || (bMirrored && ParamEnum(R_LEAVES_INITIAL_ORIENTATION) == 1 && m_nAnchorIndex == -1);
    params.m_bCross = ParamBool(R_LEAVES_CROSS);
    params.m_foldCurve = ParamCurvePair(R_DEFORMATION_FOLD);
    params.m_twistCurve = ParamCurvePair(R_DEFORMATION_TWIST);
    params.m_vecDeformScale = SVector3(ParamFloat(R_DEFORMATION_SCALE_X), ParamFloat(R_DEFORMATION_SCALE_Y),
                                       ParamFloat(R_DEFORMATION_SCALE_Z));
    params.m_vecExtra = vecExtra;
    params.m_bNoWind = bDropped;

    // With vertex colours switched off, wind mode 8 still receives the parent colour as its base.
    if (bVertexColors)
        ReadLeafVertexColors(*this, m_vecParentColor, params);
    else if (nWindMode == 8)
    {
        params.m_vecColorBase = m_vecParentColor;
    }

    if (bGrowthBuild)
    {
        const SLeafGrowthRecord& growth = *m_pGrowth;
        if (growth.m_bParentTiming)
        {
            params.m_fGrowthSpeed = growth.m_fInheritedValue;
        }
        else
        {
            const float r = growth.m_fGrowthFraction;
            // Slope of the speed curve over a step of 0.001, taken backwards except near the
            // start, where stepping back would go below 0. A missing curve returns its own x,
            // which makes the slope 1, so scale 2 at leaf rate 0.5 gives a speed of 1.
            const float fSlope = r > 0.001f ? (ParamCurve(r, R_GROWTH_SPEED_SCALE, r) - ParamCurve(r - 0.001f, R_GROWTH_SPEED_SCALE, r - 0.001f)) / 0.001f
                                            : (ParamCurve(r + 0.001f, R_GROWTH_SPEED_SCALE, r + 0.001f) - ParamCurve(r, R_GROWTH_SPEED_SCALE, r)) / 0.001f;
            const float fLeafRate = pModel != nullptr ? pModel->GetTimelineData().m_fLeafRate : 0.0f;
            params.m_fGrowthSpeed = ParamFloat(R_GROWTH_SPEED_SCALE) * fLeafRate * fSlope;
        }
    }

    // Which level of the mesh: the LOD curve falls from full detail at fraction 0.
    const SLeafCurvePair lodCurve = ParamCurvePair(R_DYNAMIC_LOD_MESH_INDEX);
    // Without a curve the value falls linearly: fraction 0.25 gives 0.75.
    const float fLodValue = lodCurve.IsSet() ? lodCurve.Evaluate(fFraction) : 1.0f - fFraction;
    int nLod = ChooseMeshLod(pMesh, pMesh->DraftIsSimple, fLodValue);
    const float fAspect = pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_nMaterial, -10) : 1.0f;
    if (nLod == knUseBuiltInLod)
    {
        pMesh = &BuiltInLeafMesh();
        nLod = 0;
        target.m_nLodValue = 0;
        // The built-in leaf is a unit square, so its width takes the material's aspect ratio.
        // Library meshes keep their own proportions; the other branch does the same for leaves
        // whose own mesh is the built-in one.
        params.m_vecDeformScale.x *= fAspect;
    }
    else
    {
        target.m_nLodValue = nLod;
        if (nMesh == knBuiltInMesh)
            params.m_vecDeformScale.x *= fAspect;
    }
    // Also catches a mesh without levels, for which ChooseMeshLod answers 0.
    if (nLod < 0 || std::size_t(nLod) >= pMesh->m_vLods.size())
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nLod)];
    // The reference height is read from the material at the texture coordinates of the level's
    // nearest vertex, and only when height deformation is in use.
    if (params.m_fHeight != 0.0f && pModel != nullptr && lod.m_nNearestVertex >= 0 &&
        std::size_t(lod.m_nNearestVertex) < lod.Vertices.size())
    {
        const SMeshLodVertex& anchor = lod.Vertices[std::size_t(lod.m_nNearestVertex)];
        params.m_fHeightReference = pModel->SampleAssetMap(-3, m_nMaterial, anchor.TexCoord[0], anchor.TexCoord[1]);
    }

    SSkinMesh& main = target.m_main;
    const std::uint32_t uiVertices = std::uint32_t(lod.Vertices.size());
    main.ResizeVertices(uiVertices);
    CopyLeafMeshIndices(lod.Indices, uiVertices, 3, main, false);
    if (params.m_bQuads)
        CopyLeafMeshIndices(lod.QuadIndices, uiVertices, 4, main, true);
    else
        main.ClearQuadIndices(true);
    // Has to follow the index copies, since it reverses the order they have just written.
    if (bFlipped)
        main.FlipWinding();
    main.SetAnchor(SVector3(), false);
    // Each vertex pivots about the leaf's own anchor: the render buffers and exports keep it.
    main.m_bVertexPivots = true;

    BuildLeafMeshVertices(*pMesh, 0, main, nLod, matFrame, params, bVertexColors, nWindMode, pModel, m_nMaterial);

    // Style 1 uses the leaf's own lighting properties, any other the global weights. The steps run
    // in sequence on the same normals, each starting from the previous result, so their order
    // affects the look.
    if (ParamEnum(R_LIGHTING_STYLE) == 1)
    {
        if (const float fSmooth = ParamFloat(R_LIGHTING_SMOOTH); fSmooth != 0.0f)
            main.SmoothVertices(fSmooth, params.m_bMirrored);
        if (const float fPuff = ParamFloat(R_LIGHTING_PARENT_PUFFINESS_AMOUNT); fPuff != 0.0f)
        {
            SVector3 vecAnchor;
            if (GetParentAnchorPoint(ParamEnum(R_LIGHTING_PARENT_PUFFINESS_ANCHOR), vecAnchor,
                                     ParamFloat(R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_POSITION),
                                     ParamFloat(R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_AMOUNT), false, false))
                PuffNormalsFromPoint(fPuff, vecAnchor, m_fSize, main, 0, main.m_uiNumVertices);
        }
        if (const float fPuffiness = ParamFloat(R_LIGHTING_PUFFINESS); fPuffiness > 0.0f)
            PuffNormalsFromCentre(fPuffiness, main, 0, main.m_uiNumVertices);
        if (const float fUnify = ParamFloat(R_LIGHTING_UNIFY); fUnify > 0.0f)
            UnifyLeafNormals(fUnify, main, 0, main.m_uiNumVertices);
        TurnLeafLightingFrames(ParamFloat(R_LIGHTING_ADJUSTMENTS_UP), ParamFloat(R_LIGHTING_ADJUSTMENTS_OUT),
                               ParamFloat(R_LIGHTING_ADJUSTMENTS_RIGHT), bMirrored, main, 0, main.m_uiNumVertices);
    }

    else
    {
        ApplyGlobalLightingAdjustments(main);
    }

    if (ParamBool(R_LEAVES_FIX_WINDING))
    {
        bool bReversed = false;
        main.CheckTriangleOrientation(true, &bReversed, 0, 0);
        // Only a build at fraction 0 may record this, so coarser levels do not change the flag of
        // the full-detail leaf.
        if (fFraction == 0.0f && bReversed)
            m_uLeafFlags |= LF_WINDING_FIXED;
    }

    float fSpacing = 0.0f;
    m_nBackMaterial = pAssets != nullptr ? pAssets->GetBackMaterial(m_nMaterial, fSpacing) : -1;
    m_uLeafFlags = std::uint8_t((m_uLeafFlags & ~LF_BACK_SIDE) | (m_nBackMaterial > 0 ? LF_BACK_SIDE : 0));
    // Copied after the lighting steps so that it starts from the finished main skin. Without a
    // back material the skin stays empty from the reset at the top.
    if (m_nBackMaterial > 0)
        target.m_back.CopyAndRecomputeNormals(main, fSpacing);

    // A fallen leaf rests on its lowest point.
    if (bDropped && main.m_uiNumVertices > 0)
    {
        // The lowest vertex is the one farthest along the reversed ground normal. For normal (0,
        // 0, 1), heights 1 and 0.4 score -1 and -0.4, so the second wins; on a tie the first index
        // stays.
        const SVector3 vecDown = -vecGroundNormal;
        std::uint32_t uiLowest = 0;
        for (std::uint32_t i = 1; i < main.m_uiNumVertices; ++i)
        {
            if (main.m_pVertices[i].m_vecPosition.Dot(vecDown) > main.m_pVertices[uiLowest].m_vecPosition.Dot(vecDown))
                uiLowest = i;
        }
        // Moves the whole leaf rigidly until that vertex lies on the wind anchor, which is the
        // leaf's own position unless it is locked to its parent.
        const SVector3 vecShift = params.m_vecWindAnchor - main.m_pVertices[uiLowest].m_vecPosition;
        for (std::uint32_t i = 0; i < main.m_uiNumVertices; ++i)
        {
            SMeshVertex& vertex = main.m_pVertices[i];
            vertex.m_vecPosition = vertex.m_vecPosition + vecShift;
            for (int k = 0; k < 3; ++k)
            {
                // The LOD data and the pivot are positions too and must move by the same amount,
                // or the vertex would part from them.
                vertex.m_afLodData[k] += vecShift[k];
                vertex.m_afAnchor[k] += vecShift[k];
            }
        }
    }

    // The node's own vertex edits, where it has any for this level.
    for (int nSkin = 0; nSkin < 2; ++nSkin)
    {
        SSkinMesh* pSkin = nSkin == 0 ? &target.m_main : &target.m_back;
        // Edits come last so that they act on the final vertices. They are looked up by the mesh
        // level actually chosen, not by the LOD fraction; a null result leaves the skin as built.
        if (SNodeVertexEdits* pEdits = PrepareNodeEdits(*this, pSkin, nSkin, nLod, false, nullptr, -1))
        {
            pEdits->BeginApply();
            pEdits->EndApply();
        }
    }
}
