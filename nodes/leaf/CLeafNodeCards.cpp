/*
 * Builds a leaf's geometry at level 0 and supplies the normal, level-of-detail and lighting
 * helpers used on the way. BuildGeometry is the entry point: it picks a mesh or a four-corner card
 * by geometry id, fills the single level record, then refreshes the bounds. For a card,
 * ComputeCardFrame must run before BuildCardMesh, because it leaves the width, height, pivots and
 * flipped bit in members that the mesh step reads. Dropping a card depends on a size range that
 * PrepareGeneratorCompute stores on the generator's template node, so that call has to come before
 * the nodes compute.
 */
#include "nodes/leaf/CLeafNode.h"

#include "framework/CSplineProperty.h"
#include "framework/DirectionPacking.h"
#include "framework/MathConstants.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/LeafOrientation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Corners of a card: x and y as multiples of half the width and height, the offset property that
// lifts the corner, and u when the card is not flipped.
struct SLegacyCardCorner
{
    float m_fX;
    float m_fY;
    int m_nOffsetRecord;
    float m_fU;
    float m_fV;
};

// Counter-clockwise from the +x +y corner. The triangle indices and the per-corner smoothing axes
// in BuildCardMesh are matched to this order, so the tables must change together.
const SLegacyCardCorner kaLegacyCardCorners[4] = {
    {1.0f, 1.0f, CLeafNode::R_CARDS_OFFSET_A, 1.0f, 1.0f},
    {-1.0f, 1.0f, CLeafNode::R_CARDS_OFFSET_B, 0.0f, 1.0f},
    {-1.0f, -1.0f, CLeafNode::R_CARDS_OFFSET_C, 0.0f, 0.0f},
    {1.0f, -1.0f, CLeafNode::R_CARDS_OFFSET_D, 1.0f, 0.0f},
};

// Turns v about the unit axis a by fDegrees, right-handed.
SVector3 TurnLegacyCardVector(const SVector3& v, const SVector3& a, float fDegrees)
{
    // Rodrigues' rotation. The axis is not normalised here, so callers must pass a unit vector;
    // turning +x about +z by 90 gives +y.
    const float fRadians = fDegrees * kfDegreesToRadians;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    return v * c + a.Cross(v) * s + a * (a.Dot(v) * (1.0f - c));
}
} // namespace

// ---- The geometry pass ----

void CLeafNode::BuildGeometry(std::uint8_t /*uState*/)
{
    // Cleared first, so a leaf without a valid position or a dropped card ends up without the
    // flag; BuildCardMesh sets it again once the card is complete.
    SetState(NS_HAS_SKIN, false);
    if (TestState(NS_VALID_POSITION))
    {
        // An existing single record is kept so that BuildCardMesh can refill its mesh instead of
        // allocating a new one.
        if (m_aLodMeshes.size() != 1)
        {
            m_aLodMeshes.clear();
            m_aLodMeshes.resize(1);
        }
        SLeafLodRecord& record = m_aLodMeshes.front();

        SMatrix3x3 matFrame;
        SVector3 n;
        SVector3 b;
        SVector3 t;
        const std::int32_t nGeometry = GetGeometryId();
        if (nGeometry != 0)
        {
            ComputeMeshFrame(nGeometry, matFrame, n, b, t);
            BuildLeafMesh(nGeometry, record, 0.0f, matFrame);
        }
        else
        {
            ComputeCardFrame(n, b, t);
            BuildCardMesh(record, 0.0f, n, b, t);
        }

        // Exports turn the leaf half a turn about its normal.
        SMatrix3x3 matOrientation = matFrame;
        matOrientation.RotateZ(180.0f);
        matOrientation.GetAxisAngle(m_vecAxisAngle);

        // A dropped card has no mesh, so there is nothing to save.
        if (!record.IsDropped() && record.m_pMesh)
        {
            SSkinMesh& mesh = *record.m_pMesh;
            mesh.SaveRestPositions();
            // The leaf-collision pass puts a removed leaf back from here before it runs again.
            for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
                mesh.m_pVertexExtras[i].m_vSavedPosition = mesh.m_pVertices[i].m_vecPosition;
        }
    }
    // Outside the position test, so the bounds are refreshed for an unplaced leaf too.
    UpdateLeafBounds();
}

// ---- Cards ----

void CLeafNode::ComputeCardFrame(SVector3& vecNormal, SVector3& vecBinormal, SVector3& vecTangent)
{
    m_uLeafState |= LS_CAMERA_FACING;
    m_fHeight = ParamFloat(R_LEAVES_SIZE) * GetSizeScalar();
    m_fWidth = ParamFloat(R_CARDS_ASPECT_RATIO) * m_fHeight;
    m_fPivotX = ParamFloat(R_CARDS_X_PIVOT_OFFSET);
    m_fPivotY = ParamFloat(R_CARDS_Y_PIVOT_OFFSET);

    SVector3 p = m_vecLeafPos - m_vecStartPosition;
    p.Normalize();
    // A smoothing of 0 keeps the leaf direction, 1 uses the direction from the start position to
    // the leaf, and values between blend the two linearly.
    SVector3 vecLocal = m_vecLeafDir + (p - m_vecLeafDir) * ParamFloat(R_LIGHTING_LOCAL_SMOOTHING);
    vecLocal.Normalize();
    SVector3 n = vecLocal;
    SVector3 q;
    if (GetGlobalLightingPoint(q))
    {
        SVector3 g = m_vecLeafPos - q;
        g.Normalize();
        n = vecLocal + (g - vecLocal) * ParamFloat(R_LIGHTING_GLOBAL_SMOOTHING);
    }
    // Blending opposed directions can nearly cancel out; straight up then stands in, so the cross
    // products below have something to work with.
    if (n.LengthSquared() < 0.1f)
        n = SVector3(0.0f, 0.0f, 1.0f);
    // The cross product with +z shrinks as the normal nears vertical, so +y takes over there. A
    // normal of (1, 0, 0) gives tangent (0, -1, 0) and binormal (0, 0, 1), which keeps the
    // binormal pointing up.
    SVector3 t = n.Cross(SVector3(0.0f, 0.0f, 1.0f));
    if (t.LengthSquared() < 0.1f)
        t = n.Cross(SVector3(0.0f, 1.0f, 0.0f));
    t.Normalize();
    SVector3 b = t.Cross(n);
    b.Normalize();

    vecNormal = n;
    vecBinormal = b;
    vecTangent = t;
    if (IsFlipped())
    {
        m_uLeafState |= LS_FLIPPED;
        // Mirrors the pivot along with the texture. The pivot is read afresh from the property
        // above, so repeated computes do not toggle the sign.
        m_fPivotX = -m_fPivotX;
    }
    else
    {
        m_uLeafState &= std::uint8_t(~LS_FLIPPED);
    }
}

// The node's own edit wins: code 1 forces the flip and code 2 forbids it. Otherwise the generated
// switch must be on and the seed id even, so the choice is repeatable for a given leaf.
bool CLeafNode::IsFlipped() const
{
    if (TestState(NS_OWN_PROPERTIES) || !m_aLeafParameters[R_LEAVES_FLIP].IsUnedited())
    {
        const std::int32_t nCode = ParamEditCode(R_LEAVES_FLIP);
        if (nCode == 1)
            return true;
        if (nCode == 2)
            return false;
    }
    return m_aLeafParameters[R_LEAVES_FLIP].GetBool(m_vecEdits) && m_uiSeedId % 2u == 0u;
}

// Fills the record with a four-vertex card, or marks it dropped and frees its mesh. The normal is
// taken by value because it may be remapped locally.
void CLeafNode::BuildCardMesh(SLeafLodRecord& record, float fLod, SVector3 vecNormal, const SVector3& vecBinormal,
                              const SVector3& vecTangent)
{
    if (IsDroppedAtLod(fLod))
    {
        record.SetDropped(true);
        record.m_pMesh.reset();
        return;
    }
    record.SetDropped(false);

    const float fOcclusion = std::clamp(1.0f - ParamFloat(R_AMBIENT_OCCLUSION_DIMMING), 0.0f, 1.0f);
    const float fJitter = ParamFloat(R_CARDS_JITTER) * m_fWidth;
    SVertexAttributes attributes;
    int nCount = 0;
    GetVertexAttributesAt(attributes, m_fAbsoluteStartPercent, m_nAnchorIndex, m_uiSeedId, nCount, false);
    if (!record.m_pMesh)
        record.m_pMesh = std::make_unique<SSkinMesh>();
    SSkinMesh& mesh = *record.m_pMesh;

    const float fSmoothing = ParamFloat(R_LIGHTING_CARD_SMOOTHING) * 90.0f;
    // Only an unsmoothed card is remapped here. With smoothing, each corner's normal is remapped
    // after its turn, and doing both would apply the range curve twice.
    if (fSmoothing == 0.0f)
        vecNormal = RemapNormalRange(vecNormal);
    const float fWind = std::clamp(ParamFloat(R_WIND_SCALAR), -10.0f, 10.0f);
    const float fWindKey = PackDirection(m_matStartFrame.GetRow(2));
    const float fRippleKey = PackDirection(vecNormal);

    mesh.SetAnchor(m_vecLeafPos, false);
    mesh.ResizeVertices(4);
    mesh.ResizeIndices(6);
    const std::uint32_t auTriangles[6] = {0, 1, 2, 0, 2, 3};
    std::copy(std::begin(auTriangles), std::end(auTriangles), mesh.m_pIndices);
    CTreeModel* pModel = LeafModel();
    if (pModel != nullptr && pModel->IsLeafGeometryQuads())
    {
        mesh.ResizeQuadIndices(4);
        for (std::uint32_t i = 0; i < 4; ++i)
            mesh.m_pQuadIndices[i] = i;
    }
    else
    {
        mesh.ClearQuadIndices(true);
    }

    std::uint32_t uiCursor = 0;
    // The detour through a signed 64-bit integer makes negative offsets well defined: -0.5 scales
    // to -1073741824 and wraps to 3221225472 as the unsigned seed.
    SeedRandomIndex(uiCursor, std::uint32_t(std::int64_t(ParamFloat(R_CARDS_OFFSET_B) * 2147483648.0f)));
    const float fRandom = DrawRandom(uiCursor);

    const bool bFlipped = (m_uLeafState & LS_FLIPPED) != 0;
    const float W = m_fWidth;
    const float H = m_fHeight;
    // Pivots are fractions of the card's size. With width 2 and pivot 0.25 the shift is -0.5, so
    // the corners lie at x = 0.5 and -1.5; flipped, the shift is +0.5 and they lie at 1.5 and
    // -0.5.
    const float px = -m_fPivotX * W;
    const float py = -m_fPivotY * H;
    const SVector3 vecCardTangent = bFlipped ? -vecTangent : vecTangent;
    for (int i = 0; i < 4; ++i)
    {
        const SLegacyCardCorner& corner = kaLegacyCardCorners[i];
        SMeshVertex& v = mesh.m_pVertices[i];
        SMeshVertexExtra& e = mesh.m_pVertexExtras[i];
        const float fU = bFlipped ? 1.0f - corner.m_fU : corner.m_fU;
        // The card is laid out along the x and y axes whatever its normal is; the normal affects
        // shading data only, and z carries the jittered corner offset.
        v.m_vecPosition = m_vecLeafPos + SVector3(px + corner.m_fX * W * 0.5f, py + corner.m_fY * H * 0.5f,
                                                  ParamFloat(corner.m_nOffsetRecord) * fJitter);
        v.m_vecNormal = vecNormal;
        v.m_vecBinormal = vecBinormal;
        v.m_vecTangent = vecCardTangent;
        v.m_afTexCoords[0] = fU;
        v.m_afTexCoords[1] = corner.m_fV;
        v.m_fBinormalW = fRandom;
        v.m_afTexCoords[2] = fWind;
        v.m_afTexCoords[3] = fWindKey;
        v.m_afLodData[3] = 1.0f;
        v.m_sAttributes = attributes;
        v.m_afAnchor[3] = fRippleKey;
        v.m_uiColor = 0;
        e.m_vAmbientOcclusion[3] = fOcclusion;
        e.m_afValues7[0] = 0.0f;
        e.m_afValues7[1] = 0.0f;
        e.m_afValues7[5] = fU;
        e.m_afValues7[6] = corner.m_fV;
    }

    if (fSmoothing != 0.0f)
    {
        // Each corner's normal leans toward its corner.
        const SVector3& t = vecTangent;
        const SVector3& b = vecBinormal;
        // Corners 0 and 2 use opposite axes, while 1 and 3 share an axis with opposite angles, so
        // diagonal corners lean apart. At 45 degrees corner 0's normal becomes about 0.71 n + 0.5
        // t + 0.5 b.
        const SVector3 aAxes[4] = {(t - b).Normalized(), (t + b).Normalized(), (b - t).Normalized(),
                                   (t + b).Normalized()};
        const float afAngles[4] = {fSmoothing, fSmoothing, fSmoothing, -fSmoothing};
        for (int i = 0; i < 4; ++i)
        {
            const SVector3 t2 = TurnLegacyCardVector(t, aAxes[i], afAngles[i]);
            const SVector3 b2 = TurnLegacyCardVector(b, aAxes[i], afAngles[i]);
            const SVector3 n2 = TurnLegacyCardVector(vecNormal, aAxes[i], afAngles[i]);
            SMeshVertex& v = mesh.m_pVertices[i];
            v.m_vecNormal = RemapNormalRange(n2);
            v.m_vecTangent = RemapNormalRange(-b2);
            v.m_vecBinormal = RemapNormalRange(-t2);
        }
    }

    mesh.ApplyAmbientOcclusion(false, false);
    SetState(NS_HAS_SKIN, true);
}

// Maps z from [-1, 1] to [0, 1], looks it up and maps it back: z = 0.5 reads the curve at 0.75,
// and a result of 0.9 gives 0.8 before normalising. Passing x as the missing value makes an absent
// curve leave z unchanged.
SVector3 CLeafNode::RemapNormalRange(const SVector3& vecNormal) const
{
    const float x = 0.5f * vecNormal.z + 0.5f;
    SVector3 v(vecNormal.x, vecNormal.y, 2.0f * (ParamCurve(R_LIGHTING_RANGE, x, x) - 0.5f));
    v.Normalize();
    return v;
}

// ---- Level of detail ----

bool CLeafNode::IsDroppedAtLod(float fLod) const
{
    // Size rank: 0 for the largest leaf and 1 for the smallest. In a range of 6 to 10, a size of 7
    // gives 0.75. It stays 1 without a stored range or when both ends are equal, which also avoids
    // a division by zero.
    float c = 1.0f;
    const CNode* pTemplate = m_pGenerator != nullptr ? m_pGenerator->GetTemplateNode() : nullptr;
    if (const auto* pLeafTemplate = dynamic_cast<const CLeafNode*>(pTemplate))
    {
        const SLodBasis* pBasis = pLeafTemplate->GetLodBasisData(m_pGenerator);
        if (pBasis != nullptr && pBasis->m_fLargest != pBasis->m_fSmallest)
            c = 1.0f - (ParamFloat(R_LEAVES_SIZE) - pBasis->m_fSmallest) / (pBasis->m_fLargest - pBasis->m_fSmallest);
    }

    const std::int32_t nKeep = ParamEditCode(R_LOD_KEEP_OVERRIDE);
    if (nKeep == 1)
        return false;
    // This override takes effect only at exactly 1; at any other level the leaf goes through the
    // ordinary test.
    if (nKeep == 2 && fLod == 1.0f)
        return true;

    const float l = 1.0f - ParamFloat(R_LOD_POSITION_INFLUENCE);
    float m = ParamFloat(R_LOD_FUZZINESS) + l + (c - l) * ParamFloat(R_LOD_SIZE_INFLUENCE);
    // Keeps the fractional part, so fuzziness reshuffles the ranking instead of pushing leaves off
    // its end: 1.3 becomes 0.3 and -0.2 becomes 0.8.
    m -= std::floor(m);
    const float v = std::clamp(ParamCurve(R_LOD_KEEP, std::clamp(m, 0.0f, 1.0f)), 0.0f, 1.0f);
    const float kp = ParamFloat(R_LOD_KEEP);
    // The property's value is a floor under the kept share. With a floor of 0.2 and a curve value
    // of 0.5 the share is 0.6, so e is 0.4 and leaves ranked below 0.4 go. The strict comparison
    // keeps every leaf when e is 0.
    const float e = std::max(0.0f, 1.0f - (ParamCurve(R_LOD_KEEP, fLod) * (1.0f - kp) + kp));
    return e > v;
}

// Relies on the size property being first in the list, as it is in the record order; an empty list
// or a first entry without a spline leaves any stored range as it was.
void CLeafNode::PrepareGeneratorCompute(CGenerator* pGenerator, PropertyList& aGeneratorProperties)
{
    if (pGenerator == nullptr || aGeneratorProperties.empty() || aGeneratorProperties.front() == nullptr ||
        !aGeneratorProperties.front()->IsSplineProperty())
        return;
    auto* pSize = static_cast<CSplineProperty*>(aGeneratorProperties.front());
    pSize->EnsureParentCurve();
    const ZelBezierSpline& curve = pSize->GetParentCurves().front();
    if (curve.IsTableStale())
        curve.RebuildTable(true);
    const float s = pSize->GetBaseValue();
    const float d = std::fabs(pSize->GetVariance());
    std::lock_guard<std::mutex> lock(m_lodBasisLock);
    // The variance widens both ends: base 10, curve 0.5 to 1 and variance 2 give 12 and 3. The
    // lock covers the write because one template node holds the ranges of several generators.
    m_mapLodBasis[pGenerator] = SLodBasis{s * curve.GetMaximum() + d, s * curve.GetMinimum() - d};
}

// ---- Lighting reference points ----

SVector3 CLeafNode::GetAnatomicalAnchor(float fFraction) const
{
    const float x = std::clamp(fFraction, 0.01f, 0.99f);
    const float L = GetDistanceOffset();
    if (L <= 0.0f)
        return SVector3();
    // Larger fractions give smaller target distances. With an offset of 10 and a fraction of 0.3
    // the target is 7; an ancestor starting at 8 is passed over, and one starting at 2 with length
    // 10 is sampled at 0.5.
    const float fTarget = L - L * x;
    SVector3 vecFallback;
    for (CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
    {
        const CGenerator* pGenerator = pAncestor->GetGenerator();
        // Remembers the farthest ancestor so far whose generator is not skipped, for when no
        // ancestor yields a frame.
        if (pGenerator == nullptr || !pGenerator->IsSkipped())
            vecFallback = pAncestor->GetStartPosition();
        const float d = pAncestor->GetDistanceOffset();
        const float fLength = pAncestor->GetLength();
        if (fTarget > d && fLength > 0.0f)
        {
            SVector3 vecPosition;
            SMatrix3x3 matFrame;
            SMatrix3x3 matParentFrame;
            float fValue = 0.0f;
            float fRadius = 0.0f;
            if (pAncestor->GetAttachmentFrame((fTarget - d) / fLength, 0.0f, -1, vecPosition, matFrame, matParentFrame,
                                              fValue, fRadius, nullptr, 0, nullptr, false))
                return vecPosition;
        }
    }
    return vecFallback;
}

bool CLeafNode::GetGlobalLightingPoint(SVector3& vecPoint) const
{
    // The anatomical style reports success even when the anchor falls back to an ancestor's start
    // or the zero vector.
    if (ParamEnum(R_LIGHTING_GLOBAL_STYLE) != 0)
    {
        vecPoint = GetAnatomicalAnchor(ParamFloat(R_LIGHTING_GLOBAL_ANCHOR));
        return true;
    }
    CNode* pReference = GetParentNode();
    // A leaf without a parent asks itself; the cast is needed because GetAttachmentFrame is not
    // const.
    if (pReference == nullptr)
        pReference = const_cast<CLeafNode*>(this);
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    if (pReference->GetAttachmentFrame(std::clamp(ParamFloat(R_LIGHTING_GLOBAL_REFERENCE), 0.0f, 1.0f), 0.0f, -1,
                                       vecPoint, matFrame, matParentFrame, fValue, fRadius, nullptr, 0, nullptr,
                                       false))
        return true;
    vecPoint = SVector3();
    // Tells ComputeCardFrame to leave out global smoothing.
    return false;
}

void CLeafNode::BendLeafVertex(SMeshVertex& vertex, const SVector3& vecDirection, float fAmount) const
{
    const SVector3 n = vertex.m_vecNormal;
    const float fAngle = fAmount * LeafAngleBetween(n, vecDirection);
    SVector3 vecAxis = n.Cross(vecDirection);
    // Parallel or opposite directions give no usable axis, so the turn is skipped rather than
    // normalising a zero vector.
    if (fAngle != 0.0f && vecAxis.LengthSquared() > 0.0f)
    {
        vecAxis.Normalize();
        vertex.m_vecNormal = TurnLegacyCardVector(n, vecAxis, fAngle);
        vertex.m_vecBinormal = TurnLegacyCardVector(vertex.m_vecBinormal, vecAxis, fAngle);
        vertex.m_vecTangent = TurnLegacyCardVector(vertex.m_vecTangent, vecAxis, fAngle);
    }
    // Runs even when no turn was made, so the lighting range still applies at an amount of 0.
    vertex.m_vecNormal = RemapNormalRange(vertex.m_vecNormal);
}
