/*
 * Closes a branch's open end with two meshes: a disc across the end ring, and a lip bridging the
 * branch's last ring and the disc's smaller rim. ComputeSpine must run first, since it permits the
 * level 0 build and settles the facing; BuildCap then makes level 0 and BuildLodGeometry the
 * coarser levels, both in the order disc, lip, spread, finish. The steps read the owner's skin
 * through GetEndGeometry and share m_vecDiscGrid, which maps the current disc's rings to vertices.
 * A cap taking part in subdivision finally hands its quads to the cage and empties its own level 0
 * meshes.
 */
#include "nodes/cap/CCapNode.h"

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "framework/SVertexAttributes.h"
#include "assets/CAssets.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/UvAreaMapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kfCapTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int knCapWindModeEffects = 7;

// v + 0.5 truncated toward zero.
int CapRound(float v)
{
    // Positive halves go up, so 2.5 gives 3; values between -1.5 and 0.5 give 0.
    return int(v + 0.5f);
}

// Turns v about a unit axis by an angle in radians.
SVector3 RotateCapVector(const SVector3& v, const SVector3& vecAxis, float fAngle)
{
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    // Rodrigues' rotation formula. The axis must have unit length, or the result is distorted as
    // well as turned.
    return v * c + vecAxis.Cross(v) * s + vecAxis * (vecAxis.Dot(v) * (1.0f - c));
}

// Turns a vertex's frame by the rotation that carries its normal onto vecTarget (unit).
void TurnCapFrameOnto(SMeshVertex& vertex, const SVector3& vecTarget)
{
    const SVector3 n = vertex.m_vecNormal.Normalized();
    const float fCos = n.Dot(vecTarget);
    float fAngle = 0.0f;
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos gives
    // NaN, so both ends are handled apart. A product of 1 or more leaves the angle at 0. Turns of
    // up to 0.001 degrees are skipped, which also avoids taking an axis from the nearly zero cross
    // product of directions that already agree.
    if (fCos <= -1.0f)
        fAngle = std::numbers::pi_v<float>;
    else if (fCos < 1.0f)
        fAngle = std::acos(fCos);
    if (fAngle * 57.295776f <= 0.001f)
        return;
    SVector3 vecAxis = n.Cross(vecTarget);
    if (vecAxis.Normalize() == 0.0f)
    {
        // Opposite directions: any axis across the normal will do.
        vecAxis = vertex.m_vecTangent.Normalized();
    }
    // All three vectors take the same rotation, so the angles between them and the handedness of
    // the frame are kept.
    vertex.m_vecNormal = RotateCapVector(vertex.m_vecNormal, vecAxis, fAngle);
    vertex.m_vecBinormal = RotateCapVector(vertex.m_vecBinormal, vecAxis, fAngle);
    vertex.m_vecTangent = RotateCapVector(vertex.m_vecTangent, vecAxis, fAngle);
}

// Translation by the offsets, rotation about the plane's normal, then the first two rows scaled.
SMatrix4x4 CapDisplacementTransform(float fUOffset, float fVOffset, float fTile, float fAngle)
{
    SMatrix4x4 mat;
    mat.SetIdentity();
    mat.SetTranslation({fUOffset, fVOffset, 0.0f});
    // The setting is in radians and RotateAxis is given degrees. The scaling that follows covers
    // all four columns, so the fourth column's values in those two rows are tiled along with the
    // rotation part.
    mat.RotateAxis({0.0f, 0.0f, 1.0f}, fAngle * 57.295776f);
    for (int nRow = 0; nRow < 2; ++nRow)
    {
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            mat(nRow, nColumn) *= fTile;
    }
    return mat;
}

// Stores the position a vertex moves to in a level-of-detail transition; a target equal to its own
// position means no movement. The fourth value is left untouched, as BuildCapDisc has its own use
// for it.
void SetCapMorph(SMeshVertex& vertex, const SVector3& vecTarget)
{
    vertex.m_afLodData[0] = vecTarget.x;
    vertex.m_afLodData[1] = vecTarget.y;
    vertex.m_afLodData[2] = vecTarget.z;
}
} // namespace

// ---- Passes ----

void CCapNode::ComputeSpine()
{
    // Placed like every node, or it never counts as active and neither draws nor exports.
    ComputeStartFrame(nullptr, nullptr, 0.0f);
    // Set again on each pass because BuildCapDisc clears it when the owner offers no end to close.
    // Without this, a cap that failed once would stay unbuilt.
    m_bGeometryWanted = true;
    const CNode* pOwner = GetCapSkinOwner();
    // Must be settled before a build, since BuildCapLip and FinishCapVertices both branch on it.
    // The facing follows the owner, except that slot -5 is inside out whatever the owner says.
    m_bInsideOut = (pOwner != nullptr && pOwner != this && pOwner->IsInsideOut()) || m_nSplitSlot == -5;
}

void CCapNode::PostPass()
{
    ComputeSpine();
    // The growth pass rebuilds the owner's plain skin and refines no cage: the cap shows as its
    // own mesh on that skin, as it would without subdivision.
    BuildCap(false);
}

void CCapNode::BuildGeometry(std::uint8_t /*uState*/)
{
    BuildCap(true);
}

// Rebuilds level 0 from the start, and the order of steps is binding. The lip ends on the disc's
// rim, so the disc comes first; the spread measures both meshes together; finishing records the
// final positions, so no vertex may move after it. The box is taken before the hand-over to the
// cage, because that empties both meshes. An early return leaves NS_HAS_SKIN off and the cage
// records empty.
void CCapNode::BuildCap(bool bToCage)
{
    // Only a built cap counts as drawn: handle drags and level-of-detail ranking ask for it.
    SetState(NS_HAS_SKIN, false);
    m_bGeometryBuilt = false;
    FreeLevels();
    m_vecCageRecords.clear();
    if (!m_bGeometryWanted)
        return;
    if (!BuildCapDisc(m_sLod0, 0, 0.0f))
        return;
    BuildCapLip(m_sLod0, 0, 0.0f);
    ApplyCapSpread(m_sLod0, 0);
    FinishCapVertices(m_sLod0);
    SBox box;
    m_sLod0.m_sDisc.ExpandBounds(box);
    m_sLod0.m_sLip.ExpandBounds(box);
    SetBoundingBox(box);
    if (bToCage && IsSubdivisionParticipant())
        SubmitCapToCage();
    m_bGeometryBuilt = true;
    SetState(NS_HAS_SKIN, true);
}

void CCapNode::BuildLodGeometry(int nLod)
{
    const int nCount = GetLevelCount();
    // Places the levels evenly on the 0 to 1 range of the level-of-detail curves: with 4 levels,
    // level 1 gets 1/3 and level 3 gets 1. Level 0 belongs to BuildCap, which uses 0. Requiring
    // more than one level keeps the divisor above zero.
    if (nLod >= 1 && nCount > 1)
        BuildLodGeometry(nLod, float(nLod) / float(nCount - 1), false);
}

// Build levels from fine to coarse. Finishing a level sets each vertex's morph target to its own
// position, and a collapsing level then overwrites the targets of the level before it. Rebuilding
// that finer level afterwards would lose its shrink into the tip.
void CCapNode::BuildLodGeometry(int nLevel, float fX, bool bCollapse)
{
    SCapNodeGeometry* pLevel = GetLevel(nLevel);
    if (nLevel < 1 || pLevel == nullptr)
        return;
    SCapNodeGeometry& level = *pLevel;
    if (BuildCapDisc(level, nLevel, fX))
    {
        BuildCapLip(level, nLevel, fX);
        ApplyCapSpread(level, nLevel);
    }
    else
    {
        // Emptying both meshes drops whatever an earlier build left in this level, and the
        // finishing loops below then have nothing to do.
        level.m_sDisc.ResetCounts();
        level.m_sLip.ResetCounts();
    }
    FinishCapVertices(level);

    const CNode* pOwner = GetCapSkinOwner();
    // A level collapses at the caller's request or when the owner's record for the same level is
    // marked, so the cap follows the branch it closes.
    const bool bOwnerMarked = pOwner != nullptr && pOwner != this && pOwner->IsLodRecordMarked(nLevel);
    if (!bCollapse && !bOwnerMarked)
    {
        level.m_bRemoved = false;
        return;
    }
    // The tip is read from level 0's samples, whichever level is collapsing.
    SEndGeometry end;
    if (!GetEndGeometry(0, end) || end.m_pSamples == nullptr || end.m_pSamples->empty())
        return;
    // The finer level shrinks into the branch tip while this level shows nothing.
    level.m_bRemoved = true;
    SCapNodeGeometry* pFiner = GetLevel(nLevel - 1);
    // When several levels collapse in a row, only the last one still shown shrinks into the tip; a
    // finer level that is already removed keeps its targets.
    if (pFiner == nullptr || pFiner->m_bRemoved)
        return;
    const SVector3 vecTip = end.m_pSamples->back().m_vecPosition;
    for (SSkinMesh* pMesh : {&pFiner->m_sDisc, &pFiner->m_sLip})
    {
        for (std::uint32_t i = 0; i < pMesh->m_uiNumVertices; ++i)
            SetCapMorph(pMesh->m_pVertices[i], vecTip);
    }
}

// ---- Branch end ----

bool CCapNode::GetEndGeometry(int nLevel, SEndGeometry& end) const
{
    // Asks the owner for the samples and skin at the slot this cap closes. A true result promises
    // only the skin: the sample list can still be null or empty, so callers test it themselves.
    // The weld mesh and the two flags are not passed on. A cap with no owner, or one that is its
    // own skin owner, gets false.
    CNode* pOwner = GetCapSkinOwner();
    if (pOwner == nullptr || pOwner == this)
        return false;
    const SSkinMesh* pWeld = nullptr;
    bool bSkinny = false;
    bool bBreak = false;
    pOwner->GetSegment(m_nSplitSlot, nLevel, end.m_pSamples, end.m_pSkin, pWeld, bSkinny, bBreak, false);
    return end.m_pSkin != nullptr;
}

// Finds the last sample that lies further along than the one before it, passing over repeated
// tips: lengths 0, 1, 2, 2 give index 2. When no sample advances, the last index is returned. An
// empty list would give -1, so callers rule that out first.
int CCapNode::FindLipEndSample(const std::vector<SSpinePoint>& aSamples)
{
    const int nLast = int(aSamples.size()) - 1;
    for (int i = nLast; i >= 1; --i)
    {
        if (aSamples[std::size_t(i)].m_fLength > aSamples[std::size_t(i - 1)].m_fLength)
            return i;
    }
    return nLast;
}

// ---- Disc ----

bool CCapNode::BuildCapDisc(SCapNodeGeometry& level, int nLevel, float fX)
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    // The ring count is settled in two steps, first by model resolution and then by level of
    // detail. With a setting of 3 and both curves at 1, nInner and nRings are both 4, meaning
    // three full rings and the centre. A rim and a centre are the least the later code can work
    // with, so anything below 2 is raised to 2 and the triangles become a plain fan.
    const int nInner = CapRound(EvaluateCapCurve(R_SEGMENTS_RINGS_RESOLUTION, fResolution) *
                                float(GetIntSetting(R_SEGMENTS_RINGS) + 1));
    int nRings = CapRound(EvaluateCapCurve(R_DYNAMIC_LOD_RING_SEGMENTS, fX) * float(nInner));
    const bool bForcedFan = nRings < 2;
    if (bForcedFan)
        nRings = 2;

    SEndGeometry end;
    if (GetParentNode() == nullptr)
    {
        level.m_bRemoved = true;
        return false;
    }
    if (!GetEndGeometry(nLevel, end))
    {
        level.m_bRemoved = true;
        // Later BuildCap calls now stop at once, until ComputeSpine sets the flag again.
        m_bGeometryWanted = false;
        return false;
    }
    SSkinMesh& disc = level.m_sDisc;
    disc.ResetCounts();
    const std::vector<SSpinePoint>* pSamples = end.m_pSamples;
    const SSkinMesh& skin = *end.m_pSkin;
    if (pSamples == nullptr || pSamples->empty() || skin.m_uiNumVertices == 0 ||
        (IsSubdivisionParticipant() && HasFailedAttachment()))
    {
        level.m_bRemoved = true;
        return false;
    }
    const SSpinePoint& sEnd = pSamples->back();
    // The end ring must lie inside the skin and hold at least a triangle's worth of vertices.
    if (sEnd.m_nFirstVertex < 0 || sEnd.m_nVertexCount < 4 ||
        std::int64_t(sEnd.m_nFirstVertex) + sEnd.m_nVertexCount > std::int64_t(skin.m_uiNumVertices))
    {
        level.m_bRemoved = true;
        return false;
    }
    level.m_bRemoved = false;
    const std::uint32_t uiFirst = std::uint32_t(sEnd.m_nFirstVertex);
    // The ring's last vertex is the seam copy of its first, and the disc leaves it out: 9 ring
    // vertices give n = 8. The minimum of 4 checked above therefore guarantees n of at least 3.
    const std::uint32_t n = std::uint32_t(sEnd.m_nVertexCount - 1);
    const float r = sEnd.m_fRadius;
    const SVector3 E = sEnd.m_vecPosition;
    const SVector3 A = sEnd.m_mFrame.GetRow(2);
    m_fHandleSize = r * 0.25f;
    m_nCapMaterial = GetIntSetting(R_CAP_MATERIAL);
    m_nCapUvArea = m_nMaterialUvArea;

    // Topology: rings 0 .. rings - 2 of n vertices, then the centre.
    const std::uint32_t uiRings = std::uint32_t(nRings);
    // With n = 8 and 4 rings, the centre is vertex 24 of 25. The index buffer is sized to an upper
    // limit, here 168, while the bands write 120; SetIndexCount below records the number really
    // written.
    const std::uint32_t c = n * (uiRings - 1);
    disc.ResizeVertices(c + 1);
    disc.ResizeIndices(n * (6 * uiRings - 3));
    m_vecDiscGrid.resize(uiRings);
    for (std::uint32_t j = 0; j < uiRings; ++j)
    {
        SCapRing& ring = m_vecDiscGrid[j];
        const std::uint32_t uiCount = j + 1 < uiRings ? n : 1;
        ring.m_auVertices.resize(uiCount);
        for (std::uint32_t k = 0; k < uiCount; ++k)
            ring.m_auVertices[k] = j * n + k;
    }
    std::uint32_t* pIndex = disc.m_pIndices;
    if (bForcedFan)
    {
        // Fans across the rim from vertex 0, giving n - 2 triangles. The centre vertex exists but
        // no triangle here uses it; the quads of a subdivision cap still do.
        for (std::uint32_t v = 2; v < n; ++v)
        {
            *pIndex++ = v;
            *pIndex++ = 0;
            *pIndex++ = v - 1;
        }
    }
    else
    {
        for (std::uint32_t j = 0; j + 1 < uiRings; ++j)
        {
            const std::uint32_t O = j * n;
            const bool bCentre = j + 2 == uiRings;
            for (std::uint32_t k = 0; k < n; ++k)
            {
                const std::uint32_t k1 = (k + 1) % n;
                // The centre is a single vertex, so the innermost band has one triangle for each
                // edge where the other bands have two.
                if (bCentre)
                {
                    *pIndex++ = O + k1;
                    *pIndex++ = c;
                    *pIndex++ = O + k;
                    continue;
                }
                const std::uint32_t I = O + n;
                *pIndex++ = I + k;
                *pIndex++ = O + k;
                *pIndex++ = I + k1;
                *pIndex++ = O + k1;
                *pIndex++ = I + k1;
                *pIndex++ = O + k;
            }
        }
    }
    disc.SetIndexCount(std::uint32_t(pIndex - disc.m_pIndices));

    // Positions and displacement samples.
    const SMatrix4x4 matMap =
        CapDisplacementTransform(GetFloatSetting(R_DISPLACEMENT_U_OFFSET), GetFloatSetting(R_DISPLACEMENT_V_OFFSET),
                                 GetFloatSetting(R_DISPLACEMENT_UV_TILE), GetFloatSetting(R_DISPLACEMENT_ANGLE));
    const std::int32_t nSource = GetIntSetting(R_DISPLACEMENT_SOURCE);
    float fMin = 0.5f;
    float fMax = -0.5f;
    const SMeshVertex& V0 = skin.m_pVertices[uiFirst];
    for (std::uint32_t j = 0; j < uiRings; ++j)
    {
        SCapRing& ring = m_vecDiscGrid[j];
        // t is 0 at the rim and 1 at the centre; 4 rings give 0, 1/3, 2/3 and 1. The shaping loop
        // below uses the same scale.
        const float t = float(j) / float(uiRings - 1);
        ring.m_afSamples.resize(ring.m_auVertices.size());
        for (std::uint32_t k = 0; k < ring.m_auVertices.size(); ++k)
        {
            SMeshVertex& vertex = disc.m_pVertices[ring.m_auVertices[k]];
            disc.m_pVertexExtras[ring.m_auVertices[k]].Init();
            const bool bCentre = j + 1 == uiRings;
            const SMeshVertex& Vk = bCentre ? V0 : skin.m_pVertices[uiFirst + k];
            vertex = SMeshVertex();
            vertex.m_vecPosition = bCentre ? E : Vk.m_vecPosition + (E - Vk.m_vecPosition) * t;
            vertex.m_uiColor = Vk.m_uiColor;
            float px = 0.0f;
            float py = 0.0f;
            if (!bCentre)
            {
                const float fAlpha = kfCapTwoPi * float(k) / float(n);
                const float cx = (std::cos(fAlpha) + 1.0f) * 0.5f;
                const float cy = (std::sin(fAlpha) + 1.0f) * 0.5f;
                px = cx + (0.5f - cx) * t - 0.5f;
                py = cy + (0.5f - cy) * t - 0.5f;
            }
            // The point is held relative to the map's middle, so turning and tiling act about the
            // middle and not a corner; 0.5 is added back for the lookup. With an identity
            // transform, the rim vertex k = 0 is (0.5, 0) and samples the map at (1, 0.5), while
            // the centre samples at (0.5, 0.5).
            const SVector3 vecMapped = matMap.TransformPoint({px, py, 0.0f});
            const float fSample = pModel != nullptr ? pModel->SampleAssetMap(nSource, m_nCapMaterial,
                                                                             vecMapped.x + 0.5f, vecMapped.y + 0.5f)
                                                    : 0.5f;
            ring.m_afSamples[k] = fSample;
            fMin = std::min(fMin, fSample);
            fMax = std::max(fMax, fSample);
        }
    }

    // Shaping, texture coordinates and the copied attributes.
    const float fThickness = GetFloatSetting(R_CAP_LIP_THICKNESS);
    const float fTheta = kfCapTwoPi * GetFloatSetting(R_CAP_ANGLE);
    const float fSlope = GetFloatSetting(R_CAP_SLOPE);
    const float fOffset = GetFloatSetting(R_CAP_OFFSET);
    const float fAmount = GetFloatSetting(R_DISPLACEMENT_AMOUNT);
    const float fScale = GetFloatSetting(R_CAP_SCALE);
    const float fVariation = float(GetIntSetting(R_CAP_VARIATION_SEED)) / 30000.0f;
    const SMeshVertexExtra* pRimExtra = skin.m_pVertexExtras != nullptr ? &skin.m_pVertexExtras[uiFirst] : nullptr;
    for (std::uint32_t j = 0; j < uiRings; ++j)
    {
        SCapRing& ring = m_vecDiscGrid[j];
        const bool bCentre = j + 1 == uiRings;
        const float t = float(j) / float(uiRings - 1);
        // The curve is read from the centre outward: 0 at the centre, 1 at the rim.
        const float D = EvaluateCapCurve(R_DISPLACEMENT_AMOUNT, 1.0f - t);
        for (std::uint32_t k = 0; k < ring.m_auVertices.size(); ++k)
        {
            SMeshVertex& vertex = disc.m_pVertices[ring.m_auVertices[k]];
            // Pulls the vertices toward the tip so that the rim leaves a gap for the lip to
            // bridge. A thickness of 0.1 puts a rim vertex at 0.9 of its former distance; the
            // centre already sits on the tip and stays there.
            vertex.m_vecPosition += (E - vertex.m_vecPosition) * fThickness;
            // The limits span the whole disc, which is why shaping is a second pass over the
            // rings. Equal limits would divide by zero, so s is then 0. That is the case without a
            // model, where each sample is 0.5 and displacement adds nothing.
            const float s = fMax == fMin ? 0.0f : (ring.m_afSamples[k] - fMin) / (fMax - fMin);
            const float fPhi = kfCapTwoPi * float(k) / float(n) + fTheta;
            const float q = bCentre ? 0.5f : (1.0f + std::cos(fPhi)) * 0.5f;
            const float w = q + (0.5f - q) * t;
            // The height along the branch axis sums displacement, slope and offset. For the slope,
            // w is 1 on the side where fPhi is 0, 0 on the opposite side and 0.5 at the centre. A
            // slope of 0.5 with radius 2 thus raises those points by 1, 0 and 0.5; a negative
            // slope swaps the sides, so the slope term never goes below zero.
            const float h = D * s * fAmount + std::fabs(fSlope * r) * (fSlope < 0.0f ? 1.0f - w : w) + fOffset * r;
            vertex.m_vecPosition += A * h;
            vertex.m_fPositionW = 1.0f;
            if (bCentre)
            {
                vertex.m_afTexCoords[0] = 0.5f;
                vertex.m_afTexCoords[1] = 0.5f;
            }
            else
            {
                // Rim coordinates lie on a circle about (0.5, 0.5), so a scale of 1 spans 0 to 1
                // and a scale of 0.5 spans 0.25 to 0.75. Inner rings close in linearly on the
                // middle. fPhi includes the cap angle, which keeps the texture and the slope
                // turning together.
                const float u0 = 0.5f + 0.5f * fScale * std::cos(fPhi);
                const float v0 = 0.5f + 0.5f * fScale * std::sin(fPhi);
                vertex.m_afTexCoords[0] = u0 + (0.5f - u0) * t;
                vertex.m_afTexCoords[1] = v0 + (0.5f - v0) * t;
            }
            vertex.m_afTexCoords[2] = 0.0f;
            vertex.m_afTexCoords[3] = 0.0f;
            // The whole disc takes the attributes of the ring's first vertex, so they are uniform
            // across it; the lip copies them vertex by vertex instead.
            vertex.m_sAttributes = V0.m_sAttributes;
            SMeshVertexExtra& extra = disc.m_pVertexExtras[ring.m_auVertices[k]];
            if (pRimExtra != nullptr)
            {
                extra.m_afValues7[2] = pRimExtra->m_afValues7[2];
                extra.m_afValues7[3] = pRimExtra->m_afValues7[3];
                extra.m_afValues7[4] = pRimExtra->m_afValues7[4];
            }
            vertex.m_fBinormalW = fVariation;
            vertex.m_afLodData[3] = 1.0f;
            vertex.m_afAnchor[3] = 0.0f;
        }
        // The samples live only while their ring is shaped.
        std::vector<float>().swap(ring.m_afSamples);
    }

    // Frames are derived from the displaced positions, and both calls read m_vecDiscGrid, which
    // the next level's build overwrites. Mapping into a UV area needs the finished coordinates,
    // and an area of -10 means there is none to map into.
    ComputeCapDiscFrames(level, sEnd, nRings);
    BuildCapDiscQuads(level, nRings, bForcedFan);
    disc.ApplyAmbientOcclusion(true, false);
    if (m_nCapUvArea != -10)
        MapIntoUvArea(disc, m_nCapMaterial, m_nCapUvArea);
    return true;
}

void CCapNode::ComputeCapDiscFrames(SCapNodeGeometry& level, const SSpinePoint& sEnd, int nRings)
{
    SSkinMesh& disc = level.m_sDisc;
    const float fTheta = kfCapTwoPi * GetFloatSetting(R_CAP_ANGLE);
    // X is the branch frame's first axis turned by the cap angle, the same angle the texture
    // coordinates use, so the tangents turn with the texture.
    const SVector3 X =
        (sEnd.m_mFrame.GetRow(0) * std::cos(fTheta) - sEnd.m_mFrame.GetRow(1) * std::sin(fTheta)).Normalized();
    const auto setFrame = [&X](SMeshVertex& vertex, const SVector3& vecNormal) {
        vertex.m_vecNormal = vecNormal;
        // The two cross products leave the tangent as X flattened into the surface, at right
        // angles to the normal. X itself need not lie in the surface.
        vertex.m_vecBinormal = vecNormal.Cross(X).Normalized();
        vertex.m_vecTangent = vertex.m_vecBinormal.Cross(vecNormal).Normalized();
    };
    const std::uint32_t uiRings = std::uint32_t(nRings);
    const std::uint32_t uiCentre = m_vecDiscGrid[uiRings - 1].m_auVertices[0];
    for (std::uint32_t j = 0; j + 1 < uiRings; ++j)
    {
        const std::vector<std::uint32_t>& ring = m_vecDiscGrid[j].m_auVertices;
        const std::uint32_t n = std::uint32_t(ring.size());
        for (std::uint32_t k = 0; k < n; ++k)
        {
            // The radial direction spans the neighbouring rings. The rim has no ring outside it,
            // so it measures from itself, and the last full ring looks to the single centre
            // vertex, which has no entry for k.
            const std::uint32_t uiInner = j + 2 == uiRings ? uiCentre : m_vecDiscGrid[j + 1].m_auVertices[k];
            const std::uint32_t uiOuter = j == 0 ? ring[k] : m_vecDiscGrid[j - 1].m_auVertices[k];
            const SVector3 vecRadial =
                (disc.m_pVertices[uiInner].m_vecPosition - disc.m_pVertices[uiOuter].m_vecPosition).Normalized();
            // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at k
            // = 0.
            const SVector3 vecAround = (disc.m_pVertices[ring[(k + 1) % n]].m_vecPosition -
                                        disc.m_pVertices[ring[(k + n - 1) % n]].m_vecPosition)
                                           .Normalized();
            // The operand order sets the facing. On a ring running counterclockwise about +z, the
            // vertex at (1, 0, 0) has around (0, 1, 0) and radial (-1, 0, 0), which gives +z.
            setFrame(disc.m_pVertices[ring[k]], vecAround.Cross(vecRadial).Normalized());
        }
    }
    // The centre looks along the mean of the last ring's normals, its first vertex left out.
    const std::vector<std::uint32_t>& last = m_vecDiscGrid[uiRings - 2].m_auVertices;
    SVector3 vecSum(0.0f, 0.0f, 0.0f);
    for (std::size_t k = 1; k < last.size(); ++k)
        vecSum += disc.m_pVertices[last[k]].m_vecNormal;
    setFrame(disc.m_pVertices[uiCentre], vecSum.Normalized());
}

void CCapNode::BuildCapDiscQuads(SCapNodeGeometry& level, int nRings, bool /*bForcedFan*/)
{
    SSkinMesh& disc = level.m_sDisc;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // Outside subdivision the quads are optional and come from the triangles or are cleared. A
    // subdivision cap lays its own quads along the rings, because SubmitCapToCage turns them into
    // cage faces.
    if (!IsSubdivisionParticipant())
    {
        if (pModel != nullptr && pModel->IsBranchGeometryQuads())
            disc.BuildQuadIndices();
        else
            disc.ClearQuadIndices(true);
        return;
    }
    const std::uint32_t uiRings = std::uint32_t(nRings);
    const std::uint32_t n = std::uint32_t(m_vecDiscGrid[0].m_auVertices.size());
    const std::uint32_t c = m_vecDiscGrid[uiRings - 1].m_auVertices[0];
    // Each centre quad covers two rim edges: an odd rim leaves the wedge between its last vertex
    // and its first open (a cage quad never repeats a corner).
    const std::uint32_t uiCentreQuads = n / 2;
    // With n = 8 and 4 rings this makes 2 * 8 + 4 = 20 quads, or 80 indices. The two loops below
    // must write exactly that many.
    disc.ResizeQuadIndices(4 * ((uiRings - 2) * n + uiCentreQuads));
    std::uint32_t* pQuad = disc.m_pQuadIndices;
    for (std::uint32_t j = 0; j + 2 < uiRings; ++j)
    {
        const std::vector<std::uint32_t>& O = m_vecDiscGrid[j].m_auVertices;
        const std::vector<std::uint32_t>& I = m_vecDiscGrid[j + 1].m_auVertices;
        for (std::uint32_t k = 0; k < n; ++k)
        {
            const std::uint32_t k1 = (k + 1) % n;
            *pQuad++ = I[k1];
            *pQuad++ = I[k];
            *pQuad++ = O[k];
            *pQuad++ = O[k1];
        }
    }
    const std::vector<std::uint32_t>& O = m_vecDiscGrid[uiRings - 2].m_auVertices;
    std::uint32_t k = 0;
    // Steps two edges at a time. With n = 8 the last quad starts at k = 6 and the modulo brings
    // its third corner back to vertex 0; with n = 7 the loop ends after k = 4, matching n / 2 = 3
    // quads.
    for (; k + 1 < n; k += 2)
    {
        *pQuad++ = O[k];
        *pQuad++ = O[k + 1];
        *pQuad++ = O[(k + 2) % n];
        *pQuad++ = c;
    }
}

void CCapNode::MapIntoUvArea(SSkinMesh& mesh, std::int32_t nMaterial, std::int32_t nUvArea) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    MapIntoMaterialUvArea(pModel != nullptr ? pModel->GetAssets() : nullptr, mesh, nMaterial, nUvArea);
}

// ---- Lip ----

void CCapNode::BuildCapLip(SCapNodeGeometry& level, int nLevel, float fX)
{
    // Call this only after BuildCapDisc has succeeded for the same level. The end ring's range in
    // the skin is used here without being checked again, and the disc's rim must already be in its
    // final place for the lip to land on it.
    SSkinMesh& lip = level.m_sLip;
    CNode* pOwner = GetCapSkinOwner();
    SEndGeometry end;
    if (pOwner == nullptr || pOwner == this || !GetEndGeometry(nLevel, end) || end.m_pSamples == nullptr ||
        end.m_pSamples->empty())
    {
        lip.ResetCounts();
        return;
    }
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    const int nFirstSegments =
        CapRound(EvaluateCapCurve(R_SEGMENTS_LIP_RESOLUTION, fResolution) * float(GetIntSetting(R_SEGMENTS_LIP)));
    // At least one segment is kept, so L is 2 or more and the divisions by L - 1 below stay valid.
    const int nSegments =
        std::max(1, CapRound(EvaluateCapCurve(R_DYNAMIC_LOD_LIP_SEGMENTS, fX) * float(nFirstSegments)));
    const std::uint32_t L = std::uint32_t(nSegments) + 1;
    const int nRecord = pOwner->GetChildMaterialRecord();
    // The lip continues the branch's material, not the cap's, and falls back to 0 when the owner
    // has no record. An area of -10 tells ApplyCapSpread to skip the UV mapping.
    m_nLipUvArea = -10;
    m_nLipMaterial = nRecord >= 0 ? pOwner->GetInheritedMaterial(nRecord, m_nLipUvArea) : 0;

    const std::vector<SSpinePoint>& aSamples = *end.m_pSamples;
    const SSpinePoint& sLast = aSamples.back();
    const SSkinMesh& skin = *end.m_pSkin;
    const std::uint32_t R = std::uint32_t(sLast.m_nVertexCount);
    const std::uint32_t uiFirst = std::uint32_t(sLast.m_nFirstVertex);
    const SSkinMesh& disc = level.m_sDisc;

    // Topology: L rings of R vertices, the seam column included.
    lip.ResizeVertices(L * R);
    // Columns are not wrapped, because the seam vertex is a column of its own: R = 9 and two
    // segments give 27 vertices and 8 * 2 cells of 6 indices, 96 in all.
    lip.ResizeIndices(6 * (R - 1) * std::uint32_t(nSegments));
    std::uint32_t* pIndex = lip.m_pIndices;
    for (std::uint32_t u = 0; u + 1 < L; ++u)
    {
        const std::uint32_t B = u * R;
        const std::uint32_t Aring = B + R;
        for (std::uint32_t i = 0; i + 1 < R; ++i)
        {
            *pIndex++ = Aring + i;
            *pIndex++ = B + i;
            *pIndex++ = Aring + i + 1;
            *pIndex++ = B + i + 1;
            *pIndex++ = Aring + i + 1;
            *pIndex++ = B + i;
        }
    }
    const bool bQuads = IsSubdivisionParticipant() || (pModel != nullptr && pModel->IsBranchGeometryQuads());
    if (bQuads)
    {
        const std::uint32_t uiQuads = lip.m_uiNumIndices / 6;
        lip.ResizeQuadIndices(4 * uiQuads);
        for (std::uint32_t q = 0; q < uiQuads; ++q)
        {
            // Relies on the order in which the triangles were written above. Entries 0, 1, 3 and 2
            // are the four distinct corners of a cell in sequence around its edge; changing that
            // order would twist the quads.
            const std::uint32_t* t = lip.m_pIndices + 6 * q;
            std::uint32_t* pQuad = lip.m_pQuadIndices + 4 * q;
            pQuad[0] = t[0];
            pQuad[1] = t[1];
            pQuad[2] = t[3];
            pQuad[3] = t[2];
        }
    }
    else
    {
        lip.ClearQuadIndices(true);
    }

    // The end sample: the last one that moved away from its predecessor stands in for the tip.
    const int nEnd = FindLipEndSample(aSamples);
    const SSpinePoint& sStand = aSamples[std::size_t(nEnd)];
    const SSpinePoint& sBefore = aSamples[std::size_t(std::max(nEnd - 1, 0))];
    const float fStep = sStand.m_fLength - sBefore.m_fLength;
    // This is how fast the branch's V grows per unit of length at its end, so the texture runs on
    // over the lip at the same density: V rising by 0.5 over a length of 0.25 gives 2. A lone
    // sample or a zero step uses 1.
    const float fRate = nEnd >= 1 && fStep != 0.0f ? (sStand.m_fBaseTexV - sBefore.m_fBaseTexV) / fStep : 1.0f;
    const SVector3 A = sBefore.m_mFrame.GetRow(2);
    const float r = sLast.m_fRadius;

    const float fHeight = GetFloatSetting(R_CAP_LIP_HEIGHT);
    const float fThickness = GetFloatSetting(R_CAP_LIP_THICKNESS);
    const float fLift = fHeight * fThickness * r;
    std::vector<float> afFraction(L);
    for (std::uint32_t u = 0; u < L; ++u)
    {
        const float x = float(u) / float(L - 1);
        const float g = 1.0f / (1.0f + std::exp(-(12.0f * x - 6.0f)));
        // Blends even spacing with an S-curve that crowds the rings toward both ends as the lip
        // gets higher. Height 0 keeps x as it is. For height 1 and x = 0.25, g is about 0.047 and
        // the result about 0.114. The ends are set outright because g only comes near 0 and 1
        // there.
        afFraction[u] = u == 0 ? 0.0f : (u + 1 == L ? 1.0f : g + (1.0f - 0.67f * std::min(1.0f, fHeight)) * (x - g));
    }
    // The rim is the disc's first ring, so its vertices are 0 to R - 2. An empty disc gives 0, and
    // the lip then falls back to the branch's own vertices.
    const std::uint32_t uiDiscRim = disc.m_uiNumVertices > 0 ? std::min(R - 1, disc.m_uiNumVertices) : 0;
    for (std::uint32_t u = 0; u < L; ++u)
    {
        const float f = afFraction[u];
        const SVector3 vecLift = A * (EvaluateCapCurve(R_CAP_LIP_HEIGHT, f) * fLift);
        for (std::uint32_t i = 0; i < R; ++i)
        {
            const std::uint32_t uiVertex = u * R + i;
            const SMeshVertex& Vi = skin.m_pVertices[uiFirst + i];
            SMeshVertex& vertex = lip.m_pVertices[uiVertex];
            // The copy brings along the branch's U, colour and attributes; position, V and the
            // frame are replaced in the steps that follow.
            vertex = Vi;
            if (skin.m_pVertexExtras != nullptr)
                lip.m_pVertexExtras[uiVertex] = skin.m_pVertexExtras[uiFirst + i];
            else
                lip.m_pVertexExtras[uiVertex].Init();
            // The seam column has no rim vertex of its own and shares number 0 with the first
            // column, which closes the lip all the way round.
            const std::uint32_t uiRim = i + 1 == R ? 0 : i;
            const SVector3 Di = uiRim < uiDiscRim ? disc.m_pVertices[uiRim].m_vecPosition : Vi.m_vecPosition;
            // The lip's ends are the branch's ring and the disc's rim, exactly, so the seams close.
            if (u == 0)
                vertex.m_vecPosition = Vi.m_vecPosition + vecLift;
            else if (u + 1 == L)
                vertex.m_vecPosition = Di + vecLift;
            else
                vertex.m_vecPosition = Vi.m_vecPosition + (Di - Vi.m_vecPosition) * f + vecLift;
        }
    }
    if (fLift != 0.0f)
    {
        // A height curve that is not zero at its ends lifts the lip's first ring off the branch or
        // its last ring off the disc. The build carries on and only reports it, and only when
        // there is any lift.
        if (EvaluateCapCurve(R_CAP_LIP_HEIGHT, 0.0f) != 0.0f)
            ReportMessage(94);
        if (EvaluateCapCurve(R_CAP_LIP_HEIGHT, 1.0f) != 0.0f)
            ReportMessage(95);
    }

    // V along the lip and the first turn of every frame toward its cross-section's centre.
    for (std::uint32_t i = 0; i < R; ++i)
    {
        const std::uint32_t uiRim = i + 1 == R ? 0 : i;
        const SVector3 Vi = skin.m_pVertices[uiFirst + i].m_vecPosition;
        const SVector3 Di = uiRim < uiDiscRim ? disc.m_pVertices[uiRim].m_vecPosition : Vi;
        // The middle between the branch vertex and the rim vertex, sunk by half the lip's
        // thickness. Directions from there fan out over the lip and give it a rounded starting
        // frame.
        const SVector3 Ci = (Vi + Di) * 0.5f - A * (0.5f * fThickness * r);
        float fDistance = 0.0f;
        for (std::uint32_t u = 1; u < L; ++u)
        {
            SMeshVertex& vertex = lip.m_pVertices[u * R + i];
            // Length is summed along the bent lip, not straight across, so a high lip does not
            // stretch the texture. Row 0 keeps the branch's V, from which the others count.
            fDistance += (vertex.m_vecPosition - lip.m_pVertices[(u - 1) * R + i].m_vecPosition).Length();
            vertex.m_afTexCoords[1] = skin.m_pVertices[uiFirst + i].m_afTexCoords[1] + fDistance * fRate;
            const SVector3 d = (vertex.m_vecPosition - Ci).Normalized();
            if (d.Length() > 0.0f)
                TurnCapFrameOnto(vertex, d);
        }
    }

    // The second turn: onto the surface normal of the lip's own grid.
    std::vector<SVector3> aNormals(std::size_t(L) * R);
    for (std::uint32_t u = 0; u < L; ++u)
    {
        for (std::uint32_t i = 0; i < R; ++i)
        {
            const auto at = [&](std::uint32_t uu, std::uint32_t ii) { return lip.m_pVertices[uu * R + ii].m_vecPosition; };
            const SVector3 vecAlong = (at(u + 1 < L ? u + 1 : u, i) - at(u > 0 ? u - 1 : u, i)).Normalized();
            // Column R - 1 lies on top of column 0, so the neighbours skip the twin. With R = 9,
            // columns 0 and 8 both use 7 and 1 and get the same normal; using the twin would show
            // the seam in the shading.
            const std::uint32_t iPrevious = i == 0 ? R - 2 : i - 1;
            const std::uint32_t iNext = i + 1 == R ? 1 : i + 1;
            const SVector3 vecAround = (at(u, iNext) - at(u, iPrevious)).Normalized();
            SVector3 vecNormal = vecAround.Cross(vecAlong).Normalized();
            // An inside-out lip is turned onto the reversed normal and then has its normal and
            // binormal negated below. FinishCapVertices negates them once more, so the lip ends up
            // facing along the reversed normal; these steps must be changed together.
            if (m_bInsideOut)
                vecNormal = -vecNormal;
            aNormals[std::size_t(u) * R + i] = vecNormal;
        }
    }
    for (std::uint32_t v = 0; v < L * R; ++v)
    {
        SMeshVertex& vertex = lip.m_pVertices[v];
        // Where the grid has no area there is no normal to turn onto, and the frame from the first
        // turn stands.
        if (aNormals[v].Length() > 0.0f)
            TurnCapFrameOnto(vertex, aNormals[v]);
        if (m_bInsideOut)
        {
            vertex.m_vecNormal = -vertex.m_vecNormal;
            vertex.m_vecBinormal = -vertex.m_vecBinormal;
        }
    }
    // The first ring keeps the branch's frames so the shading runs on across the seam.
    for (std::uint32_t i = 0; i < R; ++i)
    {
        const SMeshVertex& Vi = skin.m_pVertices[uiFirst + i];
        SMeshVertex& vertex = lip.m_pVertices[i];
        // For an inside-out cap the negation is undone by FinishCapVertices, so the ring ends with
        // exactly the branch's frames either way.
        vertex.m_vecNormal = m_bInsideOut ? -Vi.m_vecNormal : Vi.m_vecNormal;
        vertex.m_vecBinormal = m_bInsideOut ? -Vi.m_vecBinormal : Vi.m_vecBinormal;
        vertex.m_vecTangent = Vi.m_vecTangent;
    }
    lip.ApplyAmbientOcclusion(true, false);
}

// ---- Spread, finish and the cage ----

void CCapNode::ApplyCapSpread(SCapNodeGeometry& level, int nLevel)
{
    // Widens the cap with height, after both meshes exist. The lip's last ring and the disc's rim
    // stay joined because vertices at the same point get the same shift.
    SEndGeometry end;
    if (!GetEndGeometry(nLevel, end) || end.m_pSamples == nullptr || end.m_pSamples->empty())
        return;
    const SSpinePoint& sStand = (*end.m_pSamples)[std::size_t(FindLipEndSample(*end.m_pSamples))];
    const SVector3 Z = sStand.m_mFrame.GetRow(2).Normalized();
    const SVector3 Q = sStand.m_vecPosition;
    const std::uint32_t uiLipRing = end.m_pSamples->back().m_nVertexCount > 0
                                        ? std::uint32_t(end.m_pSamples->back().m_nVertexCount)
                                        : 0;
    float fMax = 0.0f;
    for (const SSkinMesh* pMesh : {&level.m_sLip, &level.m_sDisc})
    {
        for (std::uint32_t i = 0; i < pMesh->m_uiNumVertices; ++i)
            fMax = std::max(fMax, (pMesh->m_pVertices[i].m_vecPosition - Q).Dot(Z));
    }
    // y / fMax below scales heights to the spread curve, so a cap that does not rise above the end
    // sample has nothing to measure by. fMax starts at 0 and is never negative.
    if (fMax == 0.0f)
        return;
    const float fFactor = GetFloatSetting(R_CAP_SPREAD) *
                          (GetFloatSetting(R_CAP_OFFSET) + GetFloatSetting(R_CAP_LIP_HEIGHT)) * 0.5f;
    if (fFactor != 0.0f)
    {
        for (SSkinMesh* pMesh : {&level.m_sLip, &level.m_sDisc})
        {
            // The lip's first ring is the branch's own last ring: moving it would open a crack.
            const std::uint32_t uiStart = pMesh == &level.m_sLip ? uiLipRing : 0;
            for (std::uint32_t i = uiStart; i < pMesh->m_uiNumVertices; ++i)
            {
                SVector3& P = pMesh->m_pVertices[i].m_vecPosition;
                const float y = (P - Q).Dot(Z);
                // Only the part of the offset across the axis is scaled, so heights do not change.
                // With spread 1, offset 0.2 and lip height 0.4, fFactor is 0.3; where the curve
                // gives 1, a vertex 2 from the axis moves out by 0.6.
                P += (P - Q - Z * y) * (EvaluateCapCurve(R_CAP_SPREAD, y / fMax) * fFactor);
            }
        }
    }
    CNode* pOwner = GetCapSkinOwner();
    if (pOwner == nullptr || pOwner == this || !pOwner->HasUvDrops() || level.m_sLip.m_uiNumIndices == 0)
        return;
    if (!level.m_pLipTiles)
        level.m_pLipTiles = std::make_unique<std::vector<std::unique_ptr<SSkinMesh>>>();
    level.m_pLipTiles->clear();
    // The split comes after the spread so that the tiles are cut from the widened lip. The list is
    // cleared first, which drops the tiles of an earlier build.
    level.m_sLip.SplitIntoUvTiles(0.00005f, SVertexAttributes::CurrentMode(), *level.m_pLipTiles);
    if (m_nLipUvArea != -10)
    {
        for (std::unique_ptr<SSkinMesh>& pTile : *level.m_pLipTiles)
        {
            if (pTile)
                MapIntoUvArea(*pTile, m_nLipMaterial, m_nLipUvArea);
        }
    }
}

// Runs once per build, after the last change of position. Each vertex gets its own place as morph
// target, so it stands still unless the next level collapses. Normals and winding must flip
// together for an inside-out cap, or shading and face side would disagree; a second run would turn
// the cap back.
void CCapNode::FinishCapVertices(SCapNodeGeometry& level) const
{
    for (SSkinMesh* pMesh : {&level.m_sDisc, &level.m_sLip})
    {
        for (std::uint32_t i = 0; i < pMesh->m_uiNumVertices; ++i)
        {
            SMeshVertex& vertex = pMesh->m_pVertices[i];
            SetCapMorph(vertex, vertex.m_vecPosition);
            if (m_bInsideOut)
            {
                vertex.m_vecNormal = -vertex.m_vecNormal;
                vertex.m_vecBinormal = -vertex.m_vecBinormal;
            }
        }
        if (m_bInsideOut)
            pMesh->FlipWinding();
    }
}

void CCapNode::SubmitCapToCage()
{
    // Only a cage answers for itself as the subdivision cage.
    CNode* pCageNode = FindOwningCage();
    if (pCageNode == nullptr || pCageNode->GetSubdivisionCage() != pCageNode)
    {
        // With no cage to take the faces, the cap contributes nothing: meshes and records are
        // emptied and it does not join as a participant.
        m_sLod0.m_sDisc.ResetCounts();
        m_sLod0.m_sLip.ResetCounts();
        m_vecCageRecords.clear();
        return;
    }
    const int nWindMode = SVertexAttributes::CurrentMode();
    // A mismatch in the wind mode is reported but does not stop the hand-over.
    if (nWindMode != knCapWindModeEffects)
        ReportMessage(100);
    const SSkinMesh& lip = m_sLod0.m_sLip;
    const SSkinMesh& disc = m_sLod0.m_sDisc;
    // One record for each quad of four indices, lip quads first and then the disc's. Sizing the
    // list up front lets the loop fill it by a running index.
    m_vecCageRecords.assign((lip.m_uiNumQuadIndices + disc.m_uiNumQuadIndices) / 4, SCageFace());
    std::size_t uiRecord = 0;
    for (const auto& [pMesh, nPart] : {std::pair{&lip, int(PART_LIP)}, std::pair{&disc, int(PART_DISC)}})
    {
        for (std::uint32_t q = 0; q + 3 < pMesh->m_uiNumQuadIndices; q += 4)
        {
            SCageFace& face = m_vecCageRecords[uiRecord++];
            face.m_pOwner = this;
            face.m_nPart = nPart;
            face.m_ucFlagA = 1;
            face.m_ucSkinFace = std::uint8_t(nPart);
            // Only lip faces are marked collapsible; the disc's faces are not.
            face.m_ucCollapsible = nPart == PART_LIP ? 1 : 0;
            for (int c = 0; c < 4; ++c)
            {
                const SMeshVertex& vertex = pMesh->m_pVertices[pMesh->m_pQuadIndices[q + std::uint32_t(c)]];
                SCageFace::SCorner& corner = face.m_aCorners[c];
                corner.m_afPosition[0] = vertex.m_vecPosition.x;
                corner.m_afPosition[1] = vertex.m_vecPosition.y;
                corner.m_afPosition[2] = vertex.m_vecPosition.z;
                corner.m_afTexCoords[0] = vertex.m_afTexCoords[0];
                corner.m_afTexCoords[1] = vertex.m_afTexCoords[1];
                for (int a = 0; a < 4; ++a)
                {
                    // Picks the third value of each group of three, so a = 0 to 3 reads entries 2,
                    // 5, 8 and 11. In modes up to 5 the fraction is dropped and the rest divided
                    // by 1000, so 250.7 becomes 0.25; higher modes pass the value on as it is.
                    const float fValue = vertex.m_sAttributes.m_afValues[std::size_t(3 * a + 2)];
                    corner.m_afWind[a] = nWindMode > 5 ? fValue : std::trunc(fValue) / 1000.0f;
                }
            }
        }
    }
    // The cage faces now stand for the cap, so its own meshes are emptied to avoid showing it
    // twice. This must wait until the corners have been copied.
    m_sLod0.m_sDisc.ResetCounts();
    m_sLod0.m_sLip.ResetCounts();
    // The records are complete before the cage learns of this node, and a cap without quads is not
    // added.
    if (!m_vecCageRecords.empty())
        pCageNode->AddParticipant(this);
}
