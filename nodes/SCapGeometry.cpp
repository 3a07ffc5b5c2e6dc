/*
 * Closes the end of a spine with rings that shrink to one tip vertex, displaced along the end
 * frame's axis by an asset map, a profile curve and a slope. Build starts from the end ring in the
 * spine's skin, lays out and moves the cap's vertices, hands the moved rim back through WriteSeam
 * and then derives normals, by way of RoundCap when there is a pull. The ring table it stores
 * feeds ComputeNormals and BuildQuads, which depend on it. SetDisplacementTransform acts on the
 * next Build, and BuildLod copies positions, so it belongs after Build.
 */
#include "nodes/SCapGeometry.h"

#include "framework/MathConstants.h"
#include "framework/SAxisAngle.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "nodes/CCapBuildContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float kfTwoPi = 2.0f * std::numbers::pi_v<float>;

SVector3 Lerp(const SVector3& a, const SVector3& b, float fT)
{
    return a + (b - a) * fT;
}

// The tangent and binormal that go with a normal and the cap's reference direction.
void SetFrame(SMeshVertex& sVertex, const SVector3& vecNormal, const SVector3& vecReference)
{
    sVertex.m_vecNormal = vecNormal;
    // The reference must not run parallel to the normal, or the cross product is zero and gives no
    // tangent.
    sVertex.m_vecTangent = vecNormal.Cross(vecReference).Normalized();
    sVertex.m_vecBinormal = sVertex.m_vecTangent.Cross(vecNormal).Normalized();
}

} // namespace

void SCapGeometry::SetDisplacementTransform(float fUOffset, float fVOffset, float fTile, float fAngle)
{
    m_matDisplacement.SetIdentity();
    m_matDisplacement.SetTranslation({fUOffset, fVOffset, 0.0f});
    // The angle comes in radians, while the matrix takes degrees.
    m_matDisplacement.RotateAxis({0.0f, 0.0f, 1.0f}, fAngle * kfRadiansToDegrees);
    for (int nRow = 0; nRow < 2; ++nRow)
    {
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            m_matDisplacement(nRow, nColumn) *= fTile;
    }
}

float SCapGeometry::SampleDisplacement(const CCapBuildContext& context, int nSource, int nKind, float fU,
                                       float fV) const
{
    // The map's middle is moved to the origin and back, so that the turn and the tiling work about
    // (0.5, 0.5) and not about a corner.
    const SVector3 vecPoint = m_matDisplacement.TransformPoint({fU - 0.5f, fV - 0.5f, 0.0f});
    return context.SampleAssetMap(nSource, nKind, vecPoint.x + 0.5f, vecPoint.y + 0.5f);
}

void SCapGeometry::ReleaseMesh()
{
    m_cMesh.ClearVertices(true);
    m_cMesh.ClearIndices(true);
}

void SCapGeometry::Build(SSkinMesh& cSpineSkin, const CCapBuildContext& context, int nSource, int nKind,
                         float fLevelFactor)
{
    const int nRings = m_nRingCount;
    // A cap needs at least a rim and a tip; a single ring would also make the divisor fLastRing
    // zero.
    if (nRings <= 1)
    {
        ReleaseMesh();
        return;
    }
    // The cap reads and rewrites the spine's end ring and its seam duplicate: they must exist.
    const SSpinePoint* pEnd = m_pEndSample;
    // Three vertices with the seam duplicate leave at least two columns, which keeps the later
    // divisions by c - 1 valid. The sum is taken in 64 bits so that large values cannot overflow
    // past the check.
    if (pEnd == nullptr || pEnd->m_nFirstVertex < 0 || pEnd->m_nVertexCount < 3 ||
        std::int64_t(pEnd->m_nFirstVertex) + pEnd->m_nVertexCount > std::int64_t(cSpineSkin.m_uiNumVertices))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR] The cap's end ring does not lie in the spine's skin.\n");
        ReleaseMesh();
        return;
    }
    const SSpinePoint& sEnd = *pEnd;
    const std::uint32_t uiFirst = std::uint32_t(sEnd.m_nFirstVertex);
    // The ring's last vertex repeats its first at the seam, and the cap leaves it out: 9 skin
    // vertices give 8 columns.
    const std::uint32_t c = std::uint32_t(sEnd.m_nVertexCount - 1);
    const std::uint32_t R = std::uint32_t(nRings);
    const float fLastRing = float(R - 1);

    // Sized once: the rings refer to the mesh's vertices by position.
    const std::uint32_t uiTip = (R - 1) * c;
    // With 3 rings of 8 columns the tip is vertex 16, so there are 17 vertices and (18 - 3) * 8 =
    // 120 index slots. SetIndexCount later sets the count to what the strips really emitted.
    m_cMesh.ResizeVertices(uiTip + 1);
    m_cMesh.ResizeIndices((6 * R - 3) * c);
    for (std::uint32_t i = 0; i <= uiTip; ++i)
    {
        m_cMesh.m_pVertices[i] = SMeshVertex();
        m_cMesh.m_pVertexExtras[i].Init();
    }
    m_aRings.resize(R);
    for (std::uint32_t r = 0; r < R; ++r)
    {
        m_aRings[r].m_uiFirstVertex = r * c;
        m_aRings[r].m_uiVertexCount = r + 1 < R ? c : 1;
    }

    // Each ring pair is one strip: next ring, this ring, alternating, closed back at the start.
    std::uint32_t uiEmitted = 0;
    for (std::uint32_t r = 0; r + 1 < R; ++r)
    {
        // Starting afresh keeps triangles from joining the end of one ring pair to the start of
        // the next.
        m_cMesh.ResetStrip();
        const bool bToTip = r + 2 == R;
        for (std::uint32_t l = 0; l < c; ++l)
        {
            // In the last pair each vertex of the inner side is the same tip, so the strip becomes
            // a fan.
            m_cMesh.PushStripVertex(bToTip ? uiTip : (r + 1) * c + l, uiEmitted);
            m_cMesh.PushStripVertex(r * c + l, uiEmitted);
        }
        m_cMesh.PushStripVertex(bToTip ? uiTip : (r + 1) * c, uiEmitted);
        m_cMesh.PushStripVertex(r * c, uiEmitted);
    }
    m_cMesh.SetIndexCount(uiEmitted);

    // Rings move from the spine's end ring to its centre; heights come from a disc of texture
    // coordinates that shrinks to its centre with them.
    float fMaximum = -0.5f;
    float fMinimum = 0.5f;
    for (std::uint32_t r = 0; r < R; ++r)
    {
        SRing& sRing = m_aRings[r];
        // The weight runs from 0 at the rim to 1 at the tip; 5 rings give 0, 0.25, 0.5, 0.75 and
        // 1.
        const float w = float(r) / fLastRing;
        sRing.m_afHeights.resize(sRing.m_uiVertexCount);
        for (std::uint32_t l = 0; l < sRing.m_uiVertexCount; ++l)
        {
            SMeshVertex& sVertex = m_cMesh.m_pVertices[sRing.m_uiFirstVertex + l];
            // Positions stay undisplaced in this pass, because the displacement needs the height
            // range of the whole cap first.
            sVertex.m_vecPosition = Lerp(cSpineSkin.m_pVertices[uiFirst + l].m_vecPosition, sEnd.m_vecPosition, w);
            float fHeight = 0.0f;
            if (r + 1 == R)
            {
                fHeight = SampleDisplacement(context, nSource, nKind, 0.5f, 0.5f);
            }
            else
            {
                const float fTheta = float(l) / float(c - 1) * kfTwoPi;
                const float x = (std::cos(fTheta) + 1.0f) * 0.5f;
                const float y = (std::sin(fTheta) + 1.0f) * 0.5f;
                // The first column starts at (1, 0.5) on the rim; halfway in, x is (0.5 - 1) * 0.5
                // + 1 = 0.75.
                fHeight = SampleDisplacement(context, nSource, nKind, (0.5f - x) * w + x, (0.5f - y) * w + y);
            }
            sRing.m_afHeights[l] = fHeight;
            fMaximum = std::max(fMaximum, fHeight);
            fMinimum = std::min(fMinimum, fHeight);
        }
    }

    m_fAngleCopy = m_fAngle;
    const SVector3 vecAxis = sEnd.m_mFrame.GetRow(2);
    SMatrix3x3 matTurn;
    matTurn.RotateAxis(SAxisAngle(vecAxis, -m_fAngle * kfRadiansToDegrees));
    // Kept in a member because ComputeNormals builds the tangents from it, so it has to be set
    // before the normals.
    m_vecReferenceDirection = matTurn.Transform(sEnd.m_mFrame.GetRow(0)).Normalized();
    SMatrix3x3 matRotation;
    matRotation.RotateZ(-m_fAngle * kfRadiansToDegrees);
    const SVector3 vecLobeAxis = matRotation.GetRow(0);

    // Without a profile parameter there is nothing to read the amount and profile from.
    const bool bProfile = m_nProfileParameter >= 0;
    const float fAmount = bProfile ? context.GetParameterFloat(m_nProfileParameter) * m_fAmountScale : 0.0f;
    // The size of the slope sets how far the cap tilts and its sign which side rises. A slope of
    // 0.5 on a radius of 2 gives 1, spread from 0 on one side to 1 on the other with the tip at
    // 0.5; a slope of -0.5 swaps the sides.
    const float fSlopeTerm = std::fabs(m_fSlope * sEnd.m_fRadius);
    const bool bScaleByLevel = context.ScalesByLevel();
    std::vector<float> afSeamDisplacement(c, 0.0f);
    for (std::uint32_t r = 0; r < R; ++r)
    {
        const SRing& sRing = m_aRings[r];
        const float f = float(r) / fLastRing;
        // The curve is read from 1 at the rim down to 0 at the tip.
        const float fProfile = bProfile ? context.EvaluateParameterCurve(m_nProfileParameter, 1.0f - f) : 0.0f;
        for (std::uint32_t k = 0; k < sRing.m_uiVertexCount; ++k)
        {
            // Heights are stretched to 0 to 1 over the cap's range: 0.3 within 0.2 to 0.4 gives
            // 0.5. A flat range would divide by zero and counts as 0.
            const float a =
                fMaximum == fMinimum ? 0.0f : (sRing.m_afHeights[k] - fMinimum) / (fMaximum - fMinimum);
            float fLobe = 0.5f;
            if (r + 1 < R)
            {
                const float fPhi = float(k) / float(sRing.m_uiVertexCount) * kfTwoPi;
                fLobe = (std::cos(fPhi) * vecLobeAxis.x + std::sin(fPhi) * vecLobeAxis.y + 1.0f) * 0.5f;
            }
            float d = a * fAmount * fProfile + fSlopeTerm * (m_fSlope >= 0.0f ? fLobe : 1.0f - fLobe);
            if (bScaleByLevel)
                d *= fLevelFactor;

            SMeshVertex& sVertex = m_cMesh.m_pVertices[sRing.m_uiFirstVertex + k];
            sVertex.m_vecPosition += vecAxis * d;
            sVertex.m_sAttributes = sEnd.m_sAttributes;
            sVertex.m_afTexCoords[2] = 0.0f;
            sVertex.m_afTexCoords[3] = 0.0f;
            sVertex.m_afAnchor[3] = 0.0f;
            // The rim's displacement is kept for WriteSeam, which lengthens the skin's spine
            // distance by it.
            if (r == 0)
                afSeamDisplacement[k] = d;
        }
    }

    // A circular mapping on the first ring, drawn in towards (0.5, 0.5) ring by ring.
    for (std::uint32_t k = 0; k < c; ++k)
    {
        const float fPsi = float(k) / float(c) * kfTwoPi;
        // At a combined angle of 0 and a scale of 1 the rim vertex gets (1, 0.5), and the ring
        // halfway in gets (0.75, 0.5). A smaller scale draws the whole circle toward the middle of
        // the texture.
        const float u = ((std::cos(fPsi + m_fAngle) + 1.0f) * 0.5f - 0.5f) * m_fUvScale + 0.5f;
        const float v = ((std::sin(fPsi + m_fAngle) + 1.0f) * 0.5f - 0.5f) * m_fUvScale + 0.5f;
        for (std::uint32_t r = 0; r < R; ++r)
        {
            // The tip has a single vertex, so only the first column writes it.
            if (k >= m_aRings[r].m_uiVertexCount)
                continue;
            const float t = float(r) / fLastRing;
            SMeshVertex& sVertex = m_cMesh.m_pVertices[m_aRings[r].m_uiFirstVertex + k];
            sVertex.m_afTexCoords[0] = u + (0.5f - u) * t;
            sVertex.m_afTexCoords[1] = v + (0.5f - v) * t;
        }
    }

    // Needed even when RoundCap follows: that moves the end ring again but leaves the spine
    // distances set here.
    WriteSeam(cSpineSkin, afSeamDisplacement);

    if (m_fPull != 0.0f)
        RoundCap(cSpineSkin);
    else
        ComputeNormals();

    if (context.BuildsSubdivisionQuads())
        BuildQuads();
    else
        m_cMesh.ClearQuadIndices(true);
}

void SCapGeometry::WriteSeam(SSkinMesh& cSpineSkin, const std::vector<float>& afDisplacement) const
{
    const std::uint32_t uiFirst = std::uint32_t(m_pEndSample->m_nFirstVertex);
    const std::uint32_t c = std::uint32_t(m_pEndSample->m_nVertexCount - 1);
    for (std::uint32_t k = 0; k < c; ++k)
    {
        // The cap's first ring starts at vertex 0, so cap vertex k and skin vertex uiFirst + k are
        // the same point on the rim.
        const SMeshVertex& sCap = m_cMesh.m_pVertices[k];
        SMeshVertex& sSkin = cSpineSkin.m_pVertices[uiFirst + k];
        sSkin.m_vecPosition = sCap.m_vecPosition;
        sSkin.m_sAttributes = sCap.m_sAttributes;
        // The distance along the spine (the base texture v) stretches with the displacement.
        float& fDistance = sSkin.m_afTexCoords[1];
        // The absolute form adds the scaled displacement. The relative form below stretches in
        // proportion: a displacement of 0.2 on a base of 2 turns a distance of 4 into 2.2 * 4 / 2
        // = 4.4, and a base of 0 leaves the distance alone.
        if (!m_bRelativeDistance)
            fDistance = afDisplacement[k] * m_fDistanceScale * m_fDistanceFactor + fDistance;
        else if (m_fBaseDistance != 0.0f)
            fDistance = (afDisplacement[k] + m_fBaseDistance) * fDistance / m_fBaseDistance;
    }
    SMeshVertex& sSeam = cSpineSkin.m_pVertices[uiFirst + c];
    // The duplicate has to move with the first vertex or the skin would open along its seam. Its u
    // is left as it was.
    sSeam.m_vecPosition = m_cMesh.m_pVertices[0].m_vecPosition;
    sSeam.m_afTexCoords[1] = cSpineSkin.m_pVertices[uiFirst].m_afTexCoords[1];
}

void SCapGeometry::RoundCap(SSkinMesh& cSpineSkin)
{
    const std::uint32_t uiTip = m_cMesh.m_uiNumVertices - 1;
    const SVector3 vecTip = m_cMesh.m_pVertices[uiTip].m_vecPosition;
    const SVector3 vecPush = m_pEndSample->m_mFrame.GetRow(2) * m_fPush;
    // Each vertex covers the share m_fPull of its way to the tip: 0.25 moves it a quarter. The tip
    // itself is the fixed target, and only the push below moves it.
    for (std::uint32_t i = 0; i < uiTip; ++i)
    {
        SVector3& vecPosition = m_cMesh.m_pVertices[i].m_vecPosition;
        vecPosition += (vecTip - vecPosition) * m_fPull;
    }
    for (std::uint32_t i = 0; i <= uiTip; ++i)
        m_cMesh.m_pVertices[i].m_vecPosition += vecPush;

    // Must follow both moves, since the skin's frames below are turned toward these normals.
    ComputeNormals();

    // The skin's end ring follows the rounded cap, its frame turned part of the way towards the
    // cap's so the shading blends.
    const std::uint32_t uiFirst = std::uint32_t(m_pEndSample->m_nFirstVertex);
    const std::uint32_t c = std::uint32_t(m_pEndSample->m_nVertexCount - 1);
    // A push of 0.4 turns the skin's frame by 40 percent of the angle between the normals, 20
    // degrees out of 50; from 1 on it turns all the way.
    const float fShare = std::min(m_fPush, 1.0f);
    for (std::uint32_t k = 0; k <= c; ++k)
    {
        // The seam duplicate follows the first ring vertex.
        const SMeshVertex& sCap = m_cMesh.m_pVertices[k < c ? k : 0];
        SMeshVertex& sSkin = cSpineSkin.m_pVertices[uiFirst + k];
        const SVector3 vecOld = sSkin.m_vecNormal.Normalized();
        const SVector3 vecNew = sCap.m_vecNormal.Normalized();
        SVector3 vecTurnAxis = vecOld.Cross(vecNew);
        // Parallel normals have no axis to turn about, so the frame then stays as it is.
        if (vecTurnAxis.Normalize() != 0.0f)
        {
            // Rounding can take the dot product of two unit vectors slightly past 1, where acos
            // gives no number.
            const float fAngle = std::acos(std::clamp(vecOld.Dot(vecNew), -1.0f, 1.0f));
            SMatrix3x3 matTurn;
            matTurn.RotateAxis(SAxisAngle(vecTurnAxis, fAngle * fShare * kfRadiansToDegrees));
            sSkin.m_vecNormal = matTurn.Transform(sSkin.m_vecNormal);
            sSkin.m_vecTangent = matTurn.Transform(sSkin.m_vecTangent);
            sSkin.m_vecBinormal = matTurn.Transform(sSkin.m_vecBinormal);
        }
        sSkin.m_vecPosition = sCap.m_vecPosition;
        sSkin.m_sAttributes = sCap.m_sAttributes;
    }
}

// Takes each normal from the neighbours across and around the rings, so positions must be final.
// Needs at least two rings.
void SCapGeometry::ComputeNormals()
{
    const std::uint32_t R = std::uint32_t(m_aRings.size());
    const std::uint32_t uiTip = m_aRings[R - 1].m_uiFirstVertex;
    SMeshVertex* pVertices = m_cMesh.m_pVertices;
    for (std::uint32_t r = 0; r + 1 < R; ++r)
    {
        const SRing& sRing = m_aRings[r];
        const std::uint32_t c = sRing.m_uiVertexCount;
        for (std::uint32_t k = 0; k < c; ++k)
        {
            const std::uint32_t uiVertex = sRing.m_uiFirstVertex + k;
            const std::uint32_t uiNext = r + 2 == R ? uiTip : m_aRings[r + 1].m_uiFirstVertex + k;
            // The rim has no ring before it, so its slope runs from the vertex itself to the next
            // ring.
            const std::uint32_t uiPrevious = r == 0 ? uiVertex : m_aRings[r - 1].m_uiFirstVertex + k;
            const SVector3 vecUp = (pVertices[uiNext].m_vecPosition - pVertices[uiPrevious].m_vecPosition).Normalized();
            // The modulo joins the last column to the first, as the cap has no seam duplicate;
            // adding c before subtracting 1 keeps the unsigned index from wrapping at k = 0.
            const SVector3 vecAround = (pVertices[sRing.m_uiFirstVertex + (k + 1) % c].m_vecPosition -
                                        pVertices[sRing.m_uiFirstVertex + (k + c - 1) % c].m_vecPosition)
                                           .Normalized();
            SetFrame(pVertices[uiVertex], vecAround.Cross(vecUp).Normalized(), m_vecReferenceDirection);
        }
    }

    // The tip looks along the mean of the last ring's normals, its first vertex left out.
    const SRing& sLast = m_aRings[R - 2];
    SVector3 vecSum;
    // Starting at 1 makes the divisor the vertex count less one, which Build's minimum of two
    // columns keeps above zero.
    for (std::uint32_t k = 1; k < sLast.m_uiVertexCount; ++k)
        vecSum += pVertices[sLast.m_uiFirstVertex + k].m_vecNormal;
    SetFrame(pVertices[uiTip], (vecSum / float(sLast.m_uiVertexCount - 1)).Normalized(), m_vecReferenceDirection);
}

void SCapGeometry::BuildQuads()
{
    const std::uint32_t R = std::uint32_t(m_aRings.size());
    const std::uint32_t c = m_aRings[0].m_uiVertexCount;
    const std::uint32_t uiTip = m_aRings[R - 1].m_uiFirstVertex;
    // With 3 rings of 8 columns this is one band of 8 quads plus 4 around the tip, so 48 indices.
    // With 2 rings only the tip quads remain.
    m_cMesh.ResizeQuadIndices(4 * ((R - 2) * c + c / 2));
    std::uint32_t* pQuad = m_cMesh.m_pQuadIndices;
    for (std::uint32_t r = 0; r + 2 < R; ++r)
    {
        const std::uint32_t uiThis = m_aRings[r].m_uiFirstVertex;
        const std::uint32_t uiNext = m_aRings[r + 1].m_uiFirstVertex;
        for (std::uint32_t k = 0; k < c; ++k)
        {
            *pQuad++ = uiNext + (k + 1) % c;
            *pQuad++ = uiNext + k;
            *pQuad++ = uiThis + k;
            *pQuad++ = uiThis + (k + 1) % c;
        }
    }
    // Around the tip two ring vertices at a time.
    const std::uint32_t uiLast = m_aRings[R - 2].m_uiFirstVertex;
    // Each quad spans three neighbouring ring vertices and the tip. With 8 columns the last one
    // uses 6, 7 and, through the modulo, 0.
    for (std::uint32_t v = 0; v + 1 < c; v += 2)
    {
        *pQuad++ = uiLast + v;
        *pQuad++ = uiLast + v + 1;
        *pQuad++ = uiLast + (v + 2) % c;
        *pQuad++ = uiTip;
    }
}

void SCapGeometry::BuildLod(SSkinMesh& cSpineSkin, bool bCollapseCap, bool bCollapseEnd)
{
    if (m_pEndSample == nullptr)
        return;
    const SVector3& vecEnd = m_pEndSample->m_vecPosition;
    const auto setTarget = [](SMeshVertex& sVertex, const SVector3& vecTarget) {
        sVertex.m_afLodData[0] = vecTarget.x;
        sVertex.m_afLodData[1] = vecTarget.y;
        sVertex.m_afLodData[2] = vecTarget.z;
    };
    for (std::uint32_t i = 0; i < m_cMesh.m_uiNumVertices; ++i)
    {
        SMeshVertex& sVertex = m_cMesh.m_pVertices[i];
        // A target equal to the vertex's own position means it stays put. The cap collapses with
        // the spine's end too, as it would otherwise be left hanging.
        setTarget(sVertex, bCollapseCap || bCollapseEnd ? vecEnd : sVertex.m_vecPosition);
    }
    if (m_pEndSample->m_nFirstVertex < 0)
        return;
    // Runs to the end of the skin and not just over the end ring, so vertices stored after that
    // ring get targets too.
    for (std::uint32_t i = std::uint32_t(m_pEndSample->m_nFirstVertex); i < cSpineSkin.m_uiNumVertices; ++i)
    {
        SMeshVertex& sVertex = cSpineSkin.m_pVertices[i];
        setTarget(sVertex, bCollapseEnd ? vecEnd : sVertex.m_vecPosition);
    }
}

bool SCapGeometry::ReadXml(ZelMasterXMLInterface& xml)
{
    // The element name has to match the one WriteXml uses. Only the mesh is read, not the ring
    // table.
    return m_cMesh.ReadXml(xml, "Cap", "", false);
}

void SCapGeometry::WriteXml(bool bFull, ZelMasterXMLInterface& xml, int nMaterial) const
{
    m_cMesh.WriteXml(bFull, xml, "Cap", nMaterial, false);
}
