/*
 * Turns a knot's settings into three meshes laid over the bark of the surface it sits on: an outer
 * lip, an inner wall and a core. ComputeShape reduces the settings to radii and depths. Each part
 * then fills a grid of rings and slices, casts each grid point onto the bark through
 * SampleSurface, lifts the hit along the surface's up direction and meshes the grid. The lip has
 * to be built first, because the inner wall reads the core centre and texture span that the lip
 * leaves in the shared context. Neighbouring parts repeat the same formulas at their common edge,
 * so they meet without a gap. One failed sample empties all three meshes and reports a placement
 * message.
 */
#include "nodes/knot/CKnotNode.h"

#include "assets/CAssets.h"
#include "framework/CNoiseGenerator.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CSkinRayBatch.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/UvAreaMapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kfKnotTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kfKnotDegrees = std::numbers::pi_v<float> / 180.0f;
// A crafted model must not ask for a grid that fills the memory.
constexpr float kfKnotMaxSlices = 1024.0f;
// The caps apply to the float result before it becomes an int, so a huge product of setting,
// resolution and detail curve cannot overflow the conversion.
constexpr float kfKnotMaxRings = 256.0f;
constexpr int knKnotMessageDeformed = 64;
constexpr int knKnotMessageTooHigh = 65;
constexpr int knKnotMessageTooLow = 66;

SVector3 KnotRingUnit(const SVector3& v)
{
    // A zero vector stays zero instead of dividing by zero, so coincident grid points give no
    // direction rather than NaN positions.
    const float fLength = v.Length();
    return fLength > 0.0f ? v * (1.0f / fLength) : SVector3();
}

// Noise terms of one slice direction.
struct SKnotSliceNoise
{
    float m_fOuter = 0.0f;
    float m_fInner = 0.0f;
    float m_fCore = 0.0f;
};

// The noise is read on a circle, at cosine and sine of the slice angle, so the first and last
// slice get the same value up to rounding and the outline closes. The two offsets in the context
// move the inner and core circles to other places in the noise, which keeps their outlines from
// simply copying the outer one.
SKnotSliceNoise KnotSliceNoise(const SKnotShape& shape, const CKnotNode::SRingContext& context, float fPhi)
{
    const CNoiseGenerator& noise = *context.m_pNoise;
    const float c = std::cos(fPhi);
    const float s = std::sin(fPhi);
    const float amp = noise.m_fAmplitude;
    SKnotSliceNoise result;
    result.m_fOuter = noise.GetNoise2D(c * shape.m_fOuterShapeScale, s * shape.m_fOuterShapeScale) * amp *
                      shape.m_fOuterShapeAmount;
    result.m_fInner = noise.GetNoise2D(c * shape.m_fInnerShapeScale + context.m_vecOffsetA.x,
                                       s * shape.m_fInnerShapeScale + context.m_vecOffsetA.y) *
                      amp * shape.m_fInnerShapeAmount;
    result.m_fCore = noise.GetNoise2D(c * shape.m_fCoreShapeScale + context.m_vecOffsetB.x,
                                      s * shape.m_fCoreShapeScale + context.m_vecOffsetB.y) *
                     amp * shape.m_fCoreShapeAmount;
    return result;
}

float KnotOffsetNoise(const CNoiseGenerator& noise, float fScale, const SVector3& p, const SVector3& vecShift)
{
    // The result is centred on 0.6, not zero. With a noise value of 0.2, amplitude 1 and an offset
    // amount of 0.5, the caller's factor is 0.8 * 0.5 + 1 = 1.4. Even with zero amplitude an
    // amount of 0.5 still raises the depth by 1.3.
    const SVector3 q = p * fScale + vecShift;
    return noise.GetNoise3D(q.x, q.y, q.z) * noise.m_fAmplitude + 0.6f;
}

void ResizeKnotGrid(std::vector<SKnotRingRow>& aGrid, int nRings, int nSlices)
{
    // The grids are members reused between builds, so surviving rows keep their old vertices and
    // each part has to overwrite every slot. Shrinking also drops the extra closing row that an
    // earlier lip may have added.
    aGrid.resize(std::size_t(nRings));
    for (SKnotRingRow& row : aGrid)
    {
        row.m_aVertices.resize(std::size_t(nSlices));
        row.m_aExtras.resize(std::size_t(nSlices));
    }
}
} // namespace

// ---- Shape and segments ----

CNode* CKnotNode::GetSurfaceSource() const
{
    // Null means there is no surface to build on: no parent, no skin owner, or an owner without
    // length. The positive length also guards the division by it in ComputeShape.
    CNode* pParent = GetParentNode();
    CNode* pSource = pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    return pSource != nullptr && pSource->GetLength() > 0.0f ? pSource : nullptr;
}

// Order matters here. The outer radius is needed by the offsets and the inner radius, the inner
// radius by the core radius, and the wall length by the curvature.
void CKnotNode::ComputeShape(SKnotShape& shape) const
{
    const float g = GrowthScale();
    const float R = m_fAttachRadius;
    const CNode* pSource = GetSurfaceSource();
    const float L = pSource != nullptr ? pSource->GetLength() : 0.0f;
    // Radii are in turns around the parent. A size setting of 0.4 at full growth gives 0.4 * 0.25
    // = 0.1, a tenth of the way round.
    shape.m_fOuterRadius = GetFloatSetting(R_OUTER_SIZE) * 0.5f * 0.5f * g;
    const float fRawOuterOffset = GetFloatSetting(R_OUTER_OFFSET) * shape.m_fOuterRadius * R;
    // The floor of one hundredth of the attach radius keeps the lip off the bark even for a zero
    // or negative setting; growth is applied after the floor, so the gap still shrinks to nothing
    // on an ungrown parent.
    shape.m_fOuterOffset = std::max(fRawOuterOffset, 0.01f * R) * g;
    shape.m_fScale = GetFloatSetting(R_OUTER_SCALE);
    shape.m_fLip = GetFloatSetting(R_OUTER_LIP) * R * 0.025f;
    shape.m_fRotation = GetFloatSetting(R_OUTER_ROTATION) * 180.0f;
    shape.m_fOuterShapeAmount = GetFloatSetting(R_OUTER_NOISE_SHAPE_AMOUNT);
    shape.m_fOuterShapeScale = GetFloatSetting(R_OUTER_NOISE_SHAPE_SCALE);
    shape.m_fOuterOffsetAmount = GetFloatSetting(R_OUTER_NOISE_OFFSET_AMOUNT);
    shape.m_fOuterOffsetScale = GetFloatSetting(R_OUTER_NOISE_OFFSET_SCALE);
    shape.m_fInnerRadius = GetFloatSetting(R_INNER_SIZE) * shape.m_fOuterRadius;
    shape.m_fInnerScale = std::clamp(GetFloatSetting(R_INNER_SCALE), 0.0f, 1.0f);
    shape.m_fInnerShapeAmount = GetFloatSetting(R_INNER_NOISE_SHAPE_AMOUNT);
    shape.m_fInnerShapeScale = GetFloatSetting(R_INNER_NOISE_SHAPE_SCALE);
    shape.m_fOverlap = GetFloatSetting(R_INNER_OVERLAP);
    shape.m_fCoreSize = GetFloatSetting(R_CORE_SIZE);
    shape.m_fCoreRadius = shape.m_fInnerRadius * shape.m_fCoreSize;
    // The core depth is counted from the unclamped outer offset, so raising the lip carries the
    // core with it. A negative setting sinks the core below the lip, down to the same floor above
    // the bark.
    shape.m_fCoreOffset =
        std::max(GetFloatSetting(R_CORE_OFFSET) * shape.m_fOuterRadius * R + fRawOuterOffset, 0.01f * R) * g;
    const float fDepth = shape.m_fOuterOffset - shape.m_fCoreOffset;
    const float fAcross = (shape.m_fInnerRadius - shape.m_fCoreRadius) * R * kfKnotTwoPi * g;
    // The straight length of the wall from lip to core, as the hypotenuse of its drop and its
    // width: a drop of 0.3 and a width of 0.4 give 0.5. Curvature is a share of this length, so
    // the bulge keeps its proportion when the knot is resized.
    shape.m_fWallLength = std::sqrt(fDepth * fDepth + fAcross * fAcross);
    shape.m_fCurvature = GetFloatSetting(R_INNER_CURVATURE) * shape.m_fWallLength;
    shape.m_fCoreShapeAmount = GetFloatSetting(R_CORE_NOISE_SHAPE_AMOUNT);
    shape.m_fCoreShapeScale = GetFloatSetting(R_CORE_NOISE_SHAPE_SCALE);
    shape.m_fCoreOffsetAmount = GetFloatSetting(R_CORE_NOISE_OFFSET_AMOUNT);
    shape.m_fCoreOffsetScale = GetFloatSetting(R_CORE_NOISE_OFFSET_SCALE);
    // Converts a distance in turns into a fraction of the parent's length. With attach radius 0.5,
    // length 10 and full growth it is about 0.37, so 0.1 turns along the parent cover 0.037 of its
    // length. A missing surface gives zero.
    shape.m_fAlongPerAround = L > 0.0f ? R * kfKnotTwoPi * 1.18f / L * g : 0.0f;
}

int CKnotNode::GetSliceCount(float fLevelPosition) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fResolution =
        EvaluateKnotCurve(R_SEGMENTS_RESOLUTION, pModel != nullptr ? pModel->GetResolution() : 0.0f);
    const float fSlices = (float(GetIntSetting(R_SEGMENTS_SLICES)) + 1.0f) * fResolution *
                          EvaluateKnotCurve(R_DYNAMIC_LOD_SLICE_SEGMENTS, fLevelPosition);
    // The last slice lies on the first, so the minimum of four leaves three distinct directions, a
    // triangle. A setting of 15 at resolution 0.5 and a detail factor of 1 gives (15 + 1) * 0.5 =
    // 8 slices.
    return std::max(4, int(std::clamp(fSlices, 0.0f, kfKnotMaxSlices)));
}

int CKnotNode::GetRingCount(int nPart, float fLevelPosition) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fResolution =
        EvaluateKnotCurve(R_SEGMENTS_RESOLUTION, pModel != nullptr ? pModel->GetResolution() : 0.0f);
    const int anRecords[PART_COUNT] = {R_SEGMENTS_RINGS_OUTER, R_SEGMENTS_RINGS_INNER, R_SEGMENTS_RINGS_CORE};
    // The part index is clamped, so an index out of range reads the nearest part's setting instead
    // of running past the table.
    const float fRings = (float(GetIntSetting(anRecords[std::clamp(nPart, 0, PART_COUNT - 1)])) + 1.0f) *
                         fResolution * EvaluateKnotCurve(R_DYNAMIC_LOD_RING_SEGMENTS, fLevelPosition);
    // Two rings are the least that works: the parts divide by the ring count minus one to get each
    // ring's fraction.
    return std::max(2, int(std::clamp(fRings, 0.0f, kfKnotMaxRings)));
}

// ---- Sampling the parent's bark ----

bool CKnotNode::SampleSurface(float x, float y, float fRotation, float fAlongPerAround, const SRingContext& context,
                              SMeshVertex& vertex, SMeshVertexExtra& extra, SVector3& vecUp) const
{
    // Maps a flat point of the knot's outline onto the bark. It turns x and y by the rotation,
    // converts them to a position along and around the parent, gets the surface frame there and
    // casts a ray back down onto the skin. On false the outputs may be untouched or partly
    // written, so the caller has to abandon the part.
    CNode* pSource = GetSurfaceSource();
    // The rays exist wherever the parts are built over a surface.
    if (pSource == nullptr || context.m_pRays == nullptr)
        return false;
    const float c = std::cos(fRotation * kfKnotDegrees);
    const float s = std::sin(fRotation * kfKnotDegrees);
    // Unrotated, x runs along the parent and y around it. At 90 degrees y drives the position
    // along and x, negated, the angle.
    const float fAlong = (x * c + y * s) * fAlongPerAround + GetPositionAlong();
    const float fAround = (y * c - x * s) + GetAngleAlong();
    SVector3 vecQ;
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    if (!pSource->GetAttachmentFrame(fAlong, fAround, -1, vecQ, matFrame, matParentFrame, fValue, fRadius, nullptr,
                                     m_uiSeedId, m_pGenerator, true))
        return false;
    vecUp = matFrame.GetRow(1);
    // The ray starts five attach radii outside and travels inward, so it meets the skin from the
    // outside even where the bark bulges above the frame's point.
    const SVector3 vecOrigin = vecQ + vecUp * (5.0f * m_fAttachRadius);
    SMeshVertex hit;
    SMeshVertexExtra hitExtra;
    hitExtra.Init();
    std::int32_t nTriangle = 0;
    if (!context.m_pRays->Cast(vecOrigin, -vecUp, 0.0f, hit, hitExtra, GetHierarchyKey(), -1.0f, nullptr, nTriangle))
        return false;
    // The hit replaces the whole vertex, so the tag that the caller stored beforehand is saved and
    // put back.
    const float fTag = vertex.m_fBinormalW;
    vertex = hit;
    vertex.m_fBinormalW = fTag;
    extra = hitExtra;
    // This has to follow the copy of the hit's record, which would otherwise overwrite the growth
    // vector.
    if (m_bGrowthRebuild && m_pGrowth)
    {
        extra.m_afValues7[2] = m_pGrowth->m_vecGrowthVector.x;
        extra.m_afValues7[3] = m_pGrowth->m_vecGrowthVector.y;
        extra.m_afValues7[4] = m_pGrowth->m_vecGrowthVector.z;
    }
    // A hit with an infinite or NaN position counts as a miss, so it cannot spread into the mesh
    // through the later offsets.
    return std::isfinite(vertex.m_vecPosition.x) && std::isfinite(vertex.m_vecPosition.y) &&
           std::isfinite(vertex.m_vecPosition.z);
}

void CKnotNode::FailSampling(SKnotGeometry& level)
{
    // The message depends on where the knot sits: at 0.1 of the parent's length it is reported as
    // too low, at 0.9 as too high, and from 0.25 to 0.75 the surface itself is named as deformed.
    // All three skins are emptied, including parts that were already finished.
    const float t = GetPositionAlong();
    ReportPlacementFailure(t < 0.25f ? knKnotMessageTooLow
                                     : (t > 0.75f ? knKnotMessageTooHigh : knKnotMessageDeformed));
    level.ResetSkins();
}

void CKnotNode::ReportPlacementFailure(std::int32_t nMessage)
{
    SetState(NS_VALID_POSITION, false);
    m_nPlacementMessage = nMessage;
    ReportMessage(nMessage);
}

void CKnotNode::ApplyVertexEdits(SSkinMesh& skin, int nSkin, int nLevel)
{
    // Edits go in after meshing and before the split into tiles, so the pieces are cut from the
    // edited vertices.
    if (SNodeVertexEdits* pEdits = PrepareNodeEdits(*this, &skin, nSkin, nLevel, true, nullptr, -1))
    {
        pEdits->BeginApply();
        pEdits->EndApply();
    }
}

void CKnotNode::MapIntoUvArea(SSkinMesh& mesh, std::int32_t nMaterial, std::int32_t nUvArea) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    MapIntoMaterialUvArea(pModel != nullptr ? pModel->GetAssets() : nullptr, mesh, nMaterial, nUvArea);
}

void CKnotNode::SplitPartIntoTiles(SSkinMesh& skin, std::unique_ptr<SKnotGeometry::TileList>& pTiles,
                                   std::int32_t nMaterial, std::int32_t nUvArea) const
{
    // Without UV drops on the parent the whole skin is mapped into the UV area and old pieces are
    // cleared, so HasInnerTiles and HasCoreTiles report none. With drops, the skin is cut up and
    // the mapping is applied to the pieces, while the skin itself is left unmapped.
    const CNode* pSource = GetSurfaceSource();
    if (pSource == nullptr || !pSource->HasUvDrops())
    {
        if (pTiles)
            pTiles->clear();
        MapIntoUvArea(skin, nMaterial, nUvArea);
        return;
    }
    if (!pTiles)
        pTiles = std::make_unique<SKnotGeometry::TileList>();
    skin.SplitIntoUvTiles(0.00005f, SVertexAttributes::CurrentMode(), *pTiles);
    for (std::unique_ptr<SSkinMesh>& pTile : *pTiles)
    {
        // The list may hold empty entries, which are skipped.
        if (pTile)
            MapIntoUvArea(*pTile, nMaterial, nUvArea);
    }
}

// ---- Parts ----

void CKnotNode::BuildOuterLip(const SKnotShape& shape, SKnotGeometry& level, SRingContext& context)
{
    // Pieces and records of the previous build are dropped before anything can fail, so an early
    // return leaves no stale tiles behind.
    if (level.m_pLipTiles)
        level.m_pLipTiles->clear();
    if (level.m_pLipTileRecords)
        level.m_pLipTileRecords->clear();
    m_anMaterials[PART_OUTER] = 0;
    CNode* pSource = GetSurfaceSource();
    if (pSource == nullptr)
    {
        SetState(NS_VALID_POSITION, false);
        level.ResetSkins();
        return;
    }
    SSkinMesh& skin = level.m_aSkins[PART_OUTER];
    skin.SetAnchor(SVector3(), false);
    std::int32_t nBarkArea = -10;
    const int nMaterialRecord = pSource->GetChildMaterialRecord();
    m_anMaterials[PART_OUTER] = nMaterialRecord >= 0 ? pSource->GetInheritedMaterial(nMaterialRecord, nBarkArea) : 0;
    const SSkinMesh* pBark = pSource->GetGeometryPartBuffer(0, 0);
    // The tag is taken from the bark's first vertex, or zero for bark without vertices, and
    // stamped on each lip vertex before sampling.
    const float fTag = pBark != nullptr && pBark->m_uiNumVertices > 0 ? pBark->m_pVertices[0].m_fBinormalW : 0.0f;

    // The centre: straight down onto the bark under the knot's start.
    const SVector3 vecAway = m_matStartFrame.GetRow(1);
    SMeshVertex centre;
    SMeshVertexExtra centreExtra;
    centreExtra.Init();
    std::int32_t nTriangle = 0;
    if (!pSource->IntersectSkinRay(m_vecStartPosition + vecAway * (5.0f * m_fAttachRadius), -vecAway, 0.0f, centre,
                                   centreExtra, GetHierarchyKey(), -1.0f, nullptr, nTriangle))
    {
        // With no bark under the knot the handle data falls back to the start position and a zero
        // radius, so it does not keep values from an earlier build.
        m_vecTopPoint = m_vecStartPosition;
        m_fHandleRadius = 0.0f;
        ReportPlacementFailure(knKnotMessageDeformed);
        level.ResetSkins();
        return;
    }
    const SVector3 H = centre.m_vecPosition;
    // The inner wall aims its bulge at this centre, so it has to be set before BuildInnerRing
    // runs.
    context.m_vecCoreCentre = H + vecAway * shape.m_fCoreOffset;
    m_vecTopPoint = H + vecAway * std::max(shape.m_fOuterOffset, shape.m_fCoreOffset);

    const int nSlices = GetSliceCount(context.m_fLevelPosition);
    const int nRings = GetRingCount(PART_OUTER, context.m_fLevelPosition);
    std::vector<SKnotRingRow>& aGrid = m_aGrids[PART_OUTER];
    ResizeKnotGrid(aGrid, nRings, nSlices);
    // Holds the lip's last row as it was before the roll pushed it outward; the closing row
    // returns to these positions.
    SKnotRingRow spare;
    spare.m_aVertices.resize(std::size_t(nSlices));
    spare.m_aExtras.resize(std::size_t(nSlices));
    const CNoiseGenerator& noise = *context.m_pNoise;

    for (int j = 0; j < nSlices; ++j)
    {
        // Dividing by the count minus one puts the last slice at a full turn, on top of the first:
        // five slices stand at 0, 90, 180, 270 and 360 degrees.
        const float fPhi = float(j) / float(nSlices - 1) * kfKnotTwoPi;
        const SKnotSliceNoise sliceNoise = KnotSliceNoise(shape, context, fPhi);
        for (int i = 0; i < nRings; ++i)
        {
            const float f = float(i) / float(nRings - 1);
            // The fraction f runs from the outer edge at 0 to the inner edge at 1. Outer noise
            // acts on the whole lip, while inner noise fades in with f. At f = 1 radius, x and y
            // equal what BuildInnerRing computes at its f = 0, so a change to one formula needs
            // the same change in the other.
            const float r = (shape.m_fOuterRadius + (shape.m_fInnerRadius - shape.m_fOuterRadius) * f) *
                            (sliceNoise.m_fInner * f + 1.0f) * (sliceNoise.m_fOuter + 1.0f);
            // A scale below 1 narrows the outline in y and stretches it in x. At 0.8 the inner
            // edge is 0.8 as wide in y and (0.2 * 0.5 + 1) = 1.1 times as long in x.
            const float x = ((1.0f - shape.m_fScale) * f * 0.5f + 1.0f) * std::sin(fPhi) * r;
            const float y = std::cos(fPhi) * r * shape.m_fScale * ((shape.m_fInnerScale - 1.0f) * f + 1.0f);
            SMeshVertex& vertex = aGrid[std::size_t(i)].m_aVertices[std::size_t(j)];
            SMeshVertexExtra& extra = aGrid[std::size_t(i)].m_aExtras[std::size_t(j)];
            vertex.m_fBinormalW = fTag;
            SVector3 U;
            if (!SampleSurface(x, y, shape.m_fRotation, shape.m_fAlongPerAround, context, vertex, extra, U))
            {
                FailSampling(level);
                return;
            }
            SVector3& P = vertex.m_vecPosition;
            // The noise is read at the bark point before the lift. The inner wall samples the same
            // bark point at the shared edge and so gets the same height.
            const float oo = KnotOffsetNoise(noise, shape.m_fOuterOffsetScale, P, SVector3());
            P += U * (shape.m_fOuterOffset * EvaluateKnotCurve(R_OUTER_OFFSET, f)) *
                 (oo * f * shape.m_fOuterOffsetAmount + 1.0f);
            if (i == nRings - 1)
            {
                spare.m_aVertices[std::size_t(j)] = vertex;
                spare.m_aExtras[std::size_t(j)] = extra;
            }
            // The roll moves the vertex diagonally, halfway between away from the centre and up
            // from the bark. It comes after the spare copy, which must hold the unrolled position.
            P += KnotRingUnit(KnotRingUnit(P - H) + U) * (shape.m_fLip * EvaluateKnotCurve(R_OUTER_LIP, f));
            // The handle reaches a quarter further than the distance from the top point to the
            // first vertex of the outer edge.
            if (i == 0 && j == 0)
                m_fHandleRadius = 1.25f * (m_vecTopPoint - P).Length();
        }
    }

    // The lip rolls over: a last row back at the wall's top closes it against the inner ring.
    const bool bClosingRow = shape.m_fLip > 0.0f && shape.m_fInnerRadius > 0.0f;
    // Without a lip the last row already lies on the wall's top, and without an inner radius there
    // is no opening to close.
    if (bClosingRow)
    {
        aGrid.push_back(aGrid.back());
        // The reference is taken after the push, since growing the vector may move its rows.
        SKnotRingRow& closing = aGrid.back();
        for (int j = 0; j < nSlices; ++j)
        {
            SMeshVertex& vertex = closing.m_aVertices[std::size_t(j)];
            const SMeshVertex& under = spare.m_aVertices[std::size_t(j)];
            const float d1 = (vertex.m_vecPosition - under.m_vecPosition).Length();
            vertex.m_vecPosition = under.m_vecPosition;
            const float d2 = (aGrid[0].m_aVertices[std::size_t(j)].m_vecPosition - H).Length();
            if (d2 > 0.0f)
            {
                // The closing vertex has moved back by d1, so its texture position slides toward
                // the centre's by the same share of the radius. A move of 0.02 on a distance of
                // 0.4 shifts it by 5 percent.
                const float fT = d1 / d2;
                for (int k = 0; k < 2; ++k)
                    vertex.m_afTexCoords[k] += (centre.m_afTexCoords[k] - vertex.m_afTexCoords[k]) * fT;
            }
        }
    }

    // U continuous around the lip's outer edge.
    std::vector<SMeshVertex>& aEdge = aGrid[0].m_aVertices;
    // D serves as the period by which U repeats around the bark. Where U jumps by more than half
    // of it between neighbours, the edge has crossed the bark's seam and U is shifted by one
    // period. With D = 1, a step from 0.95 to 0.05 becomes 1.05, and a following 0.1 becomes 1.1
    // because it is compared with the corrected value.
    const float D = aGrid[0].m_aExtras[0].m_afValues7[1] - aGrid[0].m_aExtras[0].m_afValues7[0];
    float fUMin = aEdge[0].m_afTexCoords[0];
    float fUMax = fUMin;
    float fVMin = aEdge[0].m_afTexCoords[1];
    float fVMax = fVMin;
    for (std::size_t j = 1; j < aEdge.size(); ++j)
    {
        float& u = aEdge[j].m_afTexCoords[0];
        const float fPrevious = aEdge[j - 1].m_afTexCoords[0];
        if (std::fabs(u - fPrevious) > D / 2.0f)
            u += fPrevious > u ? D : -D;
        fUMin = std::min(fUMin, u);
        fUMax = std::max(fUMax, u);
        fVMin = std::min(fVMin, aEdge[j].m_afTexCoords[1]);
        fVMax = std::max(fVMax, aEdge[j].m_afTexCoords[1]);
    }
    context.m_afURange = {fUMin, fUMax};
    // The inner wall derives its number of texture repeats from this span, so it has to be
    // measured before that part is built.
    context.m_fTextureSpan = fVMax - fVMin;

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    SRingMeshOptions options;
    options.m_bSkipFirstRow = true;
    options.m_bWrapU = true;
    options.m_afURange = context.m_afURange;
    options.m_bAverageLastRow = bClosingRow;
    options.m_bQuads = pModel != nullptr && pModel->IsBranchGeometryQuads();
    BuildRingMesh(skin, aGrid, options);
    ApplyVertexEdits(skin, PART_OUTER, context.m_nLevel);

    if (!pSource->HasUvDrops())
        return;
    // The lip wears the bark's tiles: each piece takes the material of the tile it lies on.
    if (!level.m_pLipTiles)
        level.m_pLipTiles = std::make_unique<SKnotGeometry::TileList>();
    if (!level.m_pLipTileRecords)
        level.m_pLipTileRecords = std::make_unique<std::vector<SKnotGeometry::STileRecord>>();
    // The split follows the mesh and its edits, and the list is filled anew from the finished lip.
    skin.SplitIntoUvTiles(0.00005f, SVertexAttributes::CurrentMode(), *level.m_pLipTiles);
    level.m_pLipTileRecords->clear();
    for (std::unique_ptr<SSkinMesh>& pTile : *level.m_pLipTiles)
    {
        // One record is added per piece, even for an empty one, because HasLipTiles accepts the
        // pieces only when both lists have equal length. A piece whose UV area stays at the
        // default of -10 keeps its coordinates unmapped.
        SKnotGeometry::STileRecord record;
        record.m_nMaterial = m_anMaterials[PART_OUTER];
        if (pTile)
        {
            pSource->GetTileMaterial(pTile->m_nTileU, pTile->m_nTileV, record.m_nMaterial, record.m_nUvArea);
            if (record.m_nUvArea != -10)
                MapIntoUvArea(*pTile, record.m_nMaterial, record.m_nUvArea);
        }
        level.m_pLipTileRecords->push_back(record);
    }
}

bool CKnotNode::BeginWallPart(int nPart, SKnotGeometry& level, float fLevelPosition)
{
    // Shared start of the inner wall and the core. The UV area list has no entry for the lip, so
    // its index is one less than the part's. On false the skins are already emptied and the caller
    // just returns.
    const int nSlot = nPart - 1;
    std::unique_ptr<SKnotGeometry::TileList>& pTiles = nPart == PART_INNER ? level.m_pInnerTiles : level.m_pCoreTiles;
    if (pTiles)
        pTiles->clear();
    m_anMaterials[std::size_t(nPart)] = 0;
    m_anBuiltUvArea[std::size_t(nSlot)] = -10;
    if (GetSurfaceSource() == nullptr)
    {
        SetState(NS_VALID_POSITION, false);
        level.ResetSkins();
        return false;
    }
    const int nRecord = nPart == PART_INNER ? R_MATERIAL_INNER : R_MATERIAL_CORE;
    std::int32_t nMaterial = 0;
    std::int32_t nMesh = 0;
    m_aParameters[std::size_t(nRecord)].ResolveMaterial(this, nRecord, m_vecEdits, 0, nMaterial, nMesh, true, nullptr);
    // A negative material index falls back to 0.
    m_anMaterials[std::size_t(nPart)] = std::max(nMaterial, 0);
    m_anBuiltUvArea[std::size_t(nSlot)] = ResolveUvArea(nSlot);
    ResizeKnotGrid(m_aGrids[std::size_t(nPart)], GetRingCount(nPart, fLevelPosition), GetSliceCount(fLevelPosition));
    return true;
}

void CKnotNode::FinishWallPart(int nPart, SKnotGeometry& level, SRingMeshOptions options, int nLevel)
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // The options come in by value, so the quad setting can be added here for both wall parts
    // without touching the caller's copy.
    options.m_bQuads = pModel != nullptr && pModel->IsBranchGeometryQuads();
    SSkinMesh& skin = level.m_aSkins[std::size_t(nPart)];
    BuildRingMesh(skin, m_aGrids[std::size_t(nPart)], options);
    ApplyVertexEdits(skin, nPart, nLevel);
    SplitPartIntoTiles(skin, nPart == PART_INNER ? level.m_pInnerTiles : level.m_pCoreTiles,
                       m_anMaterials[std::size_t(nPart)], m_anBuiltUvArea[std::size_t(nPart - 1)]);
}

void CKnotNode::BuildInnerRing(const SKnotShape& shape, SKnotGeometry& level, const SRingContext& context)
{
    if (!BeginWallPart(PART_INNER, level, context.m_fLevelPosition))
        return;
    std::vector<SKnotRingRow>& aGrid = m_aGrids[PART_INNER];
    const int nRings = int(aGrid.size());
    const int nSlices = int(aGrid.front().m_aVertices.size());

    const bool bRing = GetIntSetting(R_INNER_UV_STYLE) == UV_RING;
    // Repeats are rounded to a whole number of at least one, so in ring style the texture meets
    // itself where the last slice lies on the first. A scale of 2 on a span of 1.3 gives 2.6,
    // hence 3 repeats.
    const float fReps = std::max(float(int(GetFloatSetting(R_INNER_UV_SCALE) * context.m_fTextureSpan + 0.5f)), 1.0f);
    const float fUOffset = GetFloatSetting(R_INNER_UV_U_OFFSET);
    const float fVOffset = GetFloatSetting(R_INNER_UV_V_OFFSET);
    float fAspect = 1.0f;
    if (bRing)
    {
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
        const float fMaterialAspect =
            pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_anMaterials[PART_INNER], -10) : 1.0f;
        fAspect = fMaterialAspect != 0.0f ? fMaterialAspect : 1.0f;
        const float w = shape.m_fCurvature * 0.5f + shape.m_fWallLength;
        const float c =
            (shape.m_fCoreRadius + shape.m_fInnerRadius) * 0.5f * m_fAttachRadius * kfKnotTwoPi * kfKnotTwoPi;
        // In ring style this ratio sets how far U runs down the wall for each repeat around it.
        // With w = 0.5, c = 2 and a square material it is 0.25, so four repeats around give one
        // repeat down. If either length is zero, the material's own ratio is kept.
        if (w > 0.0f && c > 0.0f)
            fAspect = (w / c) / fAspect;
    }
    const CNoiseGenerator& noise = *context.m_pNoise;
    // The offset curve is read at 1, the lip's inner end, so the wall starts at the height where
    // the lip stopped.
    const float fTopDepth = shape.m_fOuterOffset * EvaluateKnotCurve(R_OUTER_OFFSET, 1.0f);

    for (int j = 0; j < nSlices; ++j)
    {
        const float fPhi = float(j) / float(nSlices - 1) * kfKnotTwoPi;
        const SKnotSliceNoise sliceNoise = KnotSliceNoise(shape, context, fPhi);
        for (int i = 0; i < nRings; ++i)
        {
            const float f = float(i) / float(nRings - 1);
            // At f = 0 this is the lip's inner radius with its noise, at f = 1 the core radius
            // with the core's noise, matching BuildCore's first ring.
            const float r = (shape.m_fInnerRadius + (shape.m_fCoreRadius - shape.m_fInnerRadius) * f) *
                            ((sliceNoise.m_fCore - sliceNoise.m_fInner) * f + sliceNoise.m_fInner + 1.0f) *
                            (sliceNoise.m_fOuter + 1.0f);
            const float x = ((1.0f - shape.m_fScale) * 0.5f + 1.0f) * r * std::sin(fPhi) *
                            ((1.0f - shape.m_fInnerScale) * f * 0.5f + 1.0f);
            const float y = r * std::cos(fPhi) * shape.m_fScale * shape.m_fInnerScale;
            SMeshVertex& vertex = aGrid[std::size_t(i)].m_aVertices[std::size_t(j)];
            SMeshVertexExtra& extra = aGrid[std::size_t(i)].m_aExtras[std::size_t(j)];
            SVector3 U;
            if (!SampleSurface(x, y, shape.m_fRotation, shape.m_fAlongPerAround, context, vertex, extra, U))
            {
                FailSampling(level);
                return;
            }
            SVector3& P = vertex.m_vecPosition;
            const float oo = KnotOffsetNoise(noise, shape.m_fOuterOffsetScale, P, SVector3());
            const float oc = KnotOffsetNoise(noise, shape.m_fCoreOffsetScale, P, context.m_vecOffsetB);
            // Depth runs straight from the lip's top to the core: from 0.4 to 0.1 it is 0.25
            // halfway. The noise weights cross over the same way, so each end agrees with its
            // neighbouring part.
            const float fDepth = fTopDepth + (shape.m_fCoreOffset - fTopDepth) * f;
            const float fBulge =
                oo * (1.0f - f) * shape.m_fOuterOffsetAmount + f * shape.m_fCoreOffsetAmount * oc + 1.0f;
            P += U * (fDepth * fBulge);
            float& u = vertex.m_afTexCoords[0];
            float& v = vertex.m_afTexCoords[1];
            if (bRing)
            {
                v = float(j) / float(nSlices - 1) * fReps;
                u = f * fAspect * fReps;
            }
            else
            {
                u *= fReps;
                v *= fReps;
            }
            u += fUOffset;
            v += fVOffset;
        }
    }

    // Only the rows between the ends move, since the first and last are shared with lip and core.
    // A wall of two rings therefore stays straight whatever the curvature.
    if (shape.m_fCurvature > 0.0f)
    {
        // The wall bows out toward the core.
        for (int i = 1; i + 1 < nRings; ++i)
        {
            const float f = float(i) / float(nRings - 1);
            std::vector<SMeshVertex>& aRow = aGrid[std::size_t(i)].m_aVertices;
            for (int j = 0; j < nSlices; ++j)
            {
                SVector3& P = aRow[std::size_t(j)].m_vecPosition;
                // The last slice has no next neighbour, so it copies the first, already moved one,
                // which keeps the loop closed.
                if (j == nSlices - 1)
                {
                    P = aRow[0].m_vecPosition;
                    continue;
                }
                // Rows and slices are visited in rising order, so the neighbour to the side and
                // the one in the next row are still unmoved and the normal belongs to the straight
                // wall.
                const SVector3& vecNext = aRow[std::size_t(j + 1)].m_vecPosition;
                const SVector3& vecBelow = aGrid[std::size_t(i + 1)].m_aVertices[std::size_t(j)].m_vecPosition;
                const SVector3 n = KnotRingUnit(KnotRingUnit(vecNext - P).Cross(KnotRingUnit(vecBelow - P)));
                const SVector3 c = KnotRingUnit(context.m_vecCoreCentre - P);
                // The direction turns from the wall's normal toward the core centre as the row
                // nears the core. With an overlap of 1, the row at a quarter of the way is blended
                // by half, because the root of 0.25 is 0.5.
                const SVector3 d = KnotRingUnit(n + (c - n) * (std::sqrt(f) * shape.m_fOverlap));
                // The push follows half a sine wave: full curvature at mid wall, about 0.71 of it
                // at a quarter, nothing at the ends.
                P += d * (std::sin(std::numbers::pi_v<float> * f) * shape.m_fCurvature);
            }
        }
    }

    SRingMeshOptions options;
    options.m_bRingTangents = bRing;
    FinishWallPart(PART_INNER, level, options, context.m_nLevel);
}

void CKnotNode::BuildCore(const SKnotShape& shape, SKnotGeometry& level, const SRingContext& context)
{
    if (!BeginWallPart(PART_CORE, level, context.m_fLevelPosition))
        return;
    std::vector<SKnotRingRow>& aGrid = m_aGrids[PART_CORE];
    const int nRings = int(aGrid.size());
    const int nSlices = int(aGrid.front().m_aVertices.size());
    const bool bRing = GetIntSetting(R_CORE_UV_STYLE) == UV_RING;
    float fScale = GetFloatSetting(R_CORE_UV_SCALE);
    // In ring style the texture is a disc around 0.5, 0.5; a scale above 1 would push its rim
    // outside the 0 to 1 range.
    if (bRing)
        fScale = std::min(fScale, 1.0f);
    const float fUOffset = GetFloatSetting(R_CORE_UV_U_OFFSET);
    const float fVOffset = GetFloatSetting(R_CORE_UV_V_OFFSET);
    const CNoiseGenerator& noise = *context.m_pNoise;

    for (int j = 0; j < nSlices; ++j)
    {
        const float fPhi = float(j) / float(nSlices - 1) * kfKnotTwoPi;
        const SKnotSliceNoise sliceNoise = KnotSliceNoise(shape, context, fPhi);
        for (int i = 0; i < nRings; ++i)
        {
            const float f = float(i) / float(nRings - 1);
            // The radius falls to zero at the last ring, so all its slices sample the same bark
            // point and the core closes in the middle. The core noise fades out toward that point,
            // while the first ring keeps the full value that the inner wall ends with.
            const float r = shape.m_fCoreRadius * (1.0f - f) * (sliceNoise.m_fCore * (1.0f - f) + 1.0f) *
                            (sliceNoise.m_fOuter + 1.0f);
            const float x = ((1.0f - shape.m_fScale) * 0.5f + 1.0f) * std::sin(fPhi) * r *
                            ((1.0f - shape.m_fInnerScale) * 0.5f + 1.0f);
            const float y = std::cos(fPhi) * r * shape.m_fScale * shape.m_fInnerScale;
            SMeshVertex& vertex = aGrid[std::size_t(i)].m_aVertices[std::size_t(j)];
            SMeshVertexExtra& extra = aGrid[std::size_t(i)].m_aExtras[std::size_t(j)];
            SVector3 U;
            if (!SampleSurface(x, y, shape.m_fRotation, shape.m_fAlongPerAround, context, vertex, extra, U))
            {
                FailSampling(level);
                return;
            }
            SVector3& P = vertex.m_vecPosition;
            const float oc = KnotOffsetNoise(noise, shape.m_fCoreOffsetScale, P, context.m_vecOffsetB);
            P += U * (shape.m_fCoreOffset * (oc * shape.m_fCoreOffsetAmount + 1.0f));
            float& u = vertex.m_afTexCoords[0];
            float& v = vertex.m_afTexCoords[1];
            if (bRing)
            {
                // At scale 1 the rim at angle zero maps to 1, 0.5 and the middle to 0.5, 0.5. The
                // U and V offsets are not used in this style.
                u = ((1.0f - f) * std::cos(fPhi) * fScale + 1.0f) * 0.5f;
                v = ((1.0f - f) * std::sin(fPhi) * fScale + 1.0f) * 0.5f;
            }
            else
            {
                // Here the offset is added before scaling, unlike on the inner wall, so a scale of
                // 2 also doubles the offset.
                u = (u + fUOffset) * fScale;
                v = (v + fVOffset) * fScale;
            }
        }
    }

    SRingMeshOptions options;
    options.m_bAverageLastRow = true;
    FinishWallPart(PART_CORE, level, options, context.m_nLevel);
}
