/*
 * Closes the end of a spine arm with a cap mesh, or decides that it gets none. PrepareSpineSkinCap
 * has to run first: it weighs the end radius against the level of detail, then drops the cap or
 * fills in its settings. BuildSpineSkinCap does nothing for an arm without a cap; otherwise it
 * shapes the border ring, lets the cap build its mesh through a context that reads the node's
 * settings, and grows the node's bounds. Both work on the arm's skin, where a reserved border ring
 * may follow the last ring and is either filled or given back.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CCapBuildContext.h"
#include "nodes/SCapGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr float kfCapTwoPi = 2.0f * std::numbers::pi_v<float>;

// What the cap builder asks of the spine that owns it.
class CSpineCapContext : public CCapBuildContext
{
public:
    explicit CSpineCapContext(const CSpineNode& node) : m_node(node) {}

    // Without a generator or a model the sample is 0.5, the same neutral height that the frond
    // displacement falls back to.
    float SampleAssetMap(int nSource, int nKind, float fU, float fV) const override
    {
        const CGenerator* pGenerator = m_node.GetGenerator();
        const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
        return pModel != nullptr ? pModel->SampleAssetMap(nSource, nKind, fU, fV) : 0.5f;
    }
    bool ScalesByLevel() const override { return false; }
    bool BuildsSubdivisionQuads() const override
    {
        const CGenerator* pGenerator = m_node.GetGenerator();
        const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
        return pModel != nullptr && pModel->IsBranchGeometryQuads();
    }
    float GetParameterFloat(int nParameter) const override { return m_node.GetFloatSetting(nParameter); }
    // The interface passes the parameter first and the position second, while EvaluateSpineCurve
    // takes them the other way round; both convert silently between int and float, so a swap would
    // still compile.
    float EvaluateParameterCurve(int nParameter, float fX) const override
    {
        return m_node.EvaluateSpineCurve(fX, nParameter);
    }

private:
    // Held by reference, so the context must not outlive the node. BuildSpineSkinCap keeps it on
    // the stack for one build.
    const CSpineNode& m_node;
};

// Gives back the border ring that the ring builder reserved after the last ring.
void ReturnCapBorderRing(SSpineArmGeometry& arm, bool bCapReserved)
{
    if (!bCapReserved || !arm.m_pSkin || arm.m_vSamples.empty())
        return;
    // With a last ring of 9 vertices starting at 40, uiEnd is 49 and the border ring is present
    // only if the skin holds 58 vertices. After it is returned the count is 49, so a second call
    // changes nothing.
    const std::uint32_t n = std::uint32_t(std::max(0, arm.m_vSamples.back().m_nVertexCount));
    const std::uint32_t uiEnd = std::uint32_t(arm.m_vSamples.back().m_nFirstVertex) + n;
    // Only a border ring that is still there is given back.
    if (arm.m_pSkin->m_uiNumVertices == uiEnd + n)
        arm.m_pSkin->ReduceVertexCount(n);
}
} // namespace

void CSpineNode::PrepareSpineSkinCap(SSpineLodRecord& record, float fLod, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr)
        return;
    const bool bCapOn = GetBoolSetting(R_GEOMETRY_TYPES_CAP);
    if (!bCapOn)
    {
        pArm->m_pCap.reset();
        return;
    }
    if (nArm != ARM_MAIN && !IsForked())
    {
        pArm->m_pCap.reset();
        return;
    }
    // A forked main arm runs into its two side arms instead of ending, so the caps belong to those
    // arms. An arm without samples, skin or a placed last ring has nothing to sit a cap on.
    if ((nArm == ARM_MAIN && IsForked()) || pArm->m_vSamples.empty() || !pArm->m_pSkin ||
        pArm->m_vSamples.back().m_nFirstVertex < 0)
    {
        pArm->m_pCap.reset();
        ReturnCapBorderRing(*pArm, true);
        return;
    }
    const SSpinePoint& last = pArm->m_vSamples.back();
    const SSkinMesh& skin = *pArm->m_pSkin;

    // End radius: the nearest ring vertex, on the branch radius's scale.
    float fNearest = std::numeric_limits<float>::max();
    for (int k = 0; k < last.m_nVertexCount; ++k)
        fNearest = std::min(fNearest,
                            (skin.m_pVertices[std::size_t(last.m_nFirstVertex + k)].m_vecPosition - last.m_vecPosition)
                                .LengthSquared());
    // The nearest vertex gives the inner radius of a ring that may be displaced. A nearest
    // distance of 0.5 with a branch radius setting of 2 and a base radius of 4 becomes 0.25. A
    // base radius of zero skips the rescaling, which would divide by it.
    float r = last.m_nVertexCount > 0 ? std::sqrt(fNearest) : 0.0f;
    if (m_fBaseRadius != 0.0f)
        r *= GetFloatSetting(R_BRANCH_RADIUS) / m_fBaseRadius;

    const float c = std::max(0.0f, EvaluateSpineCurve(fLod, R_LOD_CAP_THRESHOLD));
    const float t = GetFloatSetting(R_LOD_CAP_THRESHOLD);
    const SSpineLodBasis* pBasis = GetLodBasis();
    const float L = pBasis != nullptr ? pBasis->m_fRadius : 0.0f;
    // With c = 1, t = 0.9 and L = 2 the end radius must exceed 0.2. The test is negated so that a
    // NaN on either side also drops the cap.
    if (!(c * r > (1.0f - t) * L))
    {
        pArm->m_pCap.reset();
        ReturnCapBorderRing(*pArm, true);
        return;
    }

    // An existing cap object is reused, so the settings below are written again on each pass and
    // none may be left to an earlier value.
    if (!pArm->m_pCap)
        pArm->m_pCap = std::make_unique<SCapGeometry>();
    SCapGeometry& cap = *pArm->m_pCap;
    const float fScalar = GetSizeScalar();
    cap.m_pOwner = this;
    cap.m_pEndSample = &last;
    cap.m_fBaseDistance = last.m_fBaseTexV;
    const SSpineTexLayer B = GetTexLayer(false);
    cap.m_bRelativeDistance = B.m_bVAbsolute;
    cap.m_fDistanceScale = B.m_fVTile;
    cap.m_fDistanceFactor = 0.075f;
    cap.m_fUvScale = GetFloatSetting(R_BRANCH_CAP_SCALE);
    cap.m_fBorder = GetFloatSetting(R_BRANCH_CAP_BORDER);
    cap.m_fOffset = GetFloatSetting(R_BRANCH_CAP_OFFSET) * fScalar;
    cap.m_nProfileParameter = R_DISPLACEMENT_CAP_AMOUNT;
    cap.m_fPull = 0.0f;
    cap.m_fPush = 0.0f;

    const std::int32_t nStyle = GetIntSetting(R_SEGMENTS_STYLE);
    int k = 0;
    // Styles 1 and 3 take the count as it stands; the others scale it by the spine's thickness. A
    // setting of 16 with a base radius of 0.5 and a size scalar of 1 gives 16 * 0.5 * 0.5 = 4.
    if (nStyle == 1 || nStyle == 3)
        k = int(GetCountSetting(R_SEGMENTS_CAP));
    else
        k = int(GetCountSetting(R_SEGMENTS_CAP) * (fScalar != 0.0f ? m_fBaseRadius / fScalar : 0.0f) * 0.5f);
    const int w = int(GetFloatSetting(R_SEGMENTS_MULTIPLIER) * float(int(EvaluateSpineCurve(fLod, R_LOD_CAP_RINGS) * float(k))) *
                      EvaluateSpineCurve(fLod, R_LOD_SEGMENT_MULTIPLIER));
    // One more ring than segments, and at least 2. With k = 4, a ring curve of 0.6 and multipliers
    // of 1, the inner cast cuts 2.4 to 2, so w is 2 and the cap gets 3 rings.
    cap.m_nRingCount = w < 1 ? 2 : std::min(w + 1, knMaxRingVertices);

    float fAngle = GetFloatSetting(R_BRANCH_CAP_ANGLE);
    float fSlope = GetFloatSetting(R_BRANCH_CAP_SLOPE);
    float fDisplacementAngle = GetFloatSetting(R_DISPLACEMENT_CAP_ANGLE);
    float fVOffset = GetFloatSetting(R_DISPLACEMENT_CAP_V_OFFSET);
    float fUOffset = GetFloatSetting(R_DISPLACEMENT_CAP_U_OFFSET);
    if (nArm == ARM_RIGHT)
    {
        // Only the right arm is varied, so the two broken ends differ. The five draws share one
        // cursor: adding, removing or reordering one changes the values after it for the same
        // seed.
        std::uint32_t uiCursor = 0;
        SeedRandomIndex(uiCursor, GetSeedSetting(R_BIFURCATION_SEED));
        const float V = GetFloatSetting(R_BIFURCATION_BREAK_CAP_VARIANCE);
        fAngle += (2.0f * DrawRandom(uiCursor) - 1.0f) * V;
        const float S = fSlope;
        // Moves the slope by the share V towards a random value between -S and S. With S = 0.4, V
        // = 0.5 and a draw of 0.25 the target is -0.2, and the slope ends at 0.1.
        fSlope = S + V * ((-S + (S - -S) * DrawRandom(uiCursor)) - S);
        fDisplacementAngle += (2.0f * DrawRandom(uiCursor) - 1.0f) * V;
        fVOffset += (2.0f * DrawRandom(uiCursor) - 1.0f) * V;
        fUOffset += (2.0f * DrawRandom(uiCursor) - 1.0f) * V;
    }
    // The setting counts whole turns, so 0.25 becomes a quarter turn in radians.
    cap.m_fAngle = fAngle * kfCapTwoPi;
    cap.m_fSlope = fSlope;
    cap.SetDisplacementTransform(fUOffset, fVOffset, GetFloatSetting(R_DISPLACEMENT_CAP_UV_TILE), fDisplacementAngle);

    // A border of zero needs no lip, so the reserved ring goes back before the cap is built.
    if (cap.m_fBorder == 0.0f)
        ReturnCapBorderRing(*pArm, true);
}

void CSpineNode::BuildSpineSkinCap(SSpineLodRecord& record, float /*fLod*/, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr || !pArm->m_pCap || !pArm->m_pSkin || pArm->m_vSamples.empty())
        return;
    SCapGeometry& cap = *pArm->m_pCap;
    SSkinMesh& skin = *pArm->m_pSkin;
    const SSpinePoint& last = pArm->m_vSamples.back();
    const int n = last.m_nVertexCount;
    const SVector3 vecAxis = last.m_mFrame.GetRow(2);
    // The border ring is written only if the skin really holds two full rings from the last ring's
    // first vertex. The sum is formed in 64 bits so that it cannot wrap and pass the test.
    if (cap.m_fBorder != 0.0f && last.m_nFirstVertex >= 0 &&
        std::uint64_t(last.m_nFirstVertex) + 2u * std::uint64_t(n) <= skin.m_uiNumVertices)
    {
        // The lip: a ring drawn in from the last ring towards the axis, on which the cap sits.
        const float fInset = std::clamp(cap.m_fBorder, 0.0f, 1.0f);
        // An inset of 0 leaves the lip on the last ring and 1 draws it to the axis point. A vertex
        // 2 units out with a border of 0.25 lands at 1.5. Texture coordinates and extras are
        // copied from the ring below.
        for (int k = 0; k < n; ++k)
        {
            const SMeshVertex& from = skin.m_pVertices[std::size_t(last.m_nFirstVertex + k)];
            SMeshVertex& to = skin.m_pVertices[std::size_t(last.m_nFirstVertex + n + k)];
            to = from;
            skin.m_pVertexExtras[std::size_t(last.m_nFirstVertex + n + k)] =
                skin.m_pVertexExtras[std::size_t(last.m_nFirstVertex + k)];
            to.m_vecPosition = from.m_vecPosition + (last.m_vecPosition - from.m_vecPosition) * fInset;
            to.m_vecNormal = vecAxis;
            for (int w = 0; w < 3; ++w)
                to.m_afLodData[w] = to.m_vecPosition[w];
        }
        // The lip gets a sample of its own, kept in the arm so that the cap's pointer stays valid
        // after this method returns. It must be set before Build, which starts from the cap's end
        // sample.
        pArm->m_sSpareSample = last;
        pArm->m_sSpareSample.m_nFirstVertex = last.m_nFirstVertex + n;
        cap.m_pEndSample = &pArm->m_sSpareSample;
    }
    else
    {
        cap.m_pEndSample = &last;
    }
    CSpineCapContext context(*this);
    cap.Build(skin, context, GetIntSetting(R_DISPLACEMENT_CAP_SOURCE), m_nCapMaterial, m_fCapScale);
    if (cap.m_fOffset != 0.0f && cap.m_cMesh.m_uiNumVertices > 0)
    {
        // The first cap ring stays on the skin; the rest stand off along the spine.
        const std::uint32_t uiSeam = std::uint32_t(std::max(0, n - 1));
        for (std::uint32_t v = uiSeam; v < cap.m_cMesh.m_uiNumVertices; ++v)
        {
            SMeshVertex& vertex = cap.m_cMesh.m_pVertices[v];
            vertex.m_vecPosition += vecAxis * cap.m_fOffset;
            // The morph position has to follow the vertex, or the two would part by the offset.
            for (int w = 0; w < 3; ++w)
                vertex.m_afLodData[w] = vertex.m_vecPosition[w];
        }
    }
    // Read, grown and written back, so what other parts added to the box is kept. It comes after
    // the offset so that the moved vertices are counted.
    SBox box;
    GetBoundingBox(box);
    cap.m_cMesh.ExpandBounds(box);
    SetBoundingBox(box);
    cap.m_cMesh.SetAnchor(GetStartPosition(), false);
}
