/*
 * Builds the ring vertices of a spine node's skin for one level-of-detail record and drives the
 * later steps that turn them into a mesh. Each arm owns a list of samples and an SSkinMesh, and a
 * sample finds its ring through m_nFirstVertex and m_nVertexCount. Rings are counted, reserved
 * against a per-node vertex budget, placed and then thinned; texture coordinates, normals, indices
 * and caps follow and read what is left. The main arm has to come first, because the fork arms
 * take their joining vertex count from it.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/CSplineProperty.h"
#include "framework/MathConstants.h"
#include "framework/RandomTable.h"
#include "framework/SAxisAngle.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SCapGeometry.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SpineFrameTurns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kfSkinTwoPi = 2.0f * std::numbers::pi_v<float>;

const CTreeModel* SkinModelOf(const CGenerator* pGenerator)
{
    return pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
}

// The ring vertex as the ring builder leaves it before normals and texture coordinates.
void InitSkinRingVertex(SMeshVertex& vertex, SMeshVertexExtra& extra, const SSpinePoint& sample)
{
    vertex.Init();
    vertex.m_fBinormalW = 0.0f;
    vertex.m_afTexCoords[2] = 0.0f;
    vertex.m_afTexCoords[3] = 0.0f;
    vertex.m_afLodData[3] = 1.0f;
    vertex.m_afAnchor[3] = 0.0f;
    vertex.m_uiColor = 0;
    extra.Init();
    for (int i = 0; i < 4; ++i)
        extra.m_vAmbientOcclusion[i] = 0.0f;
    extra.m_afValues7[2] = sample.m_vecAux.x;
    extra.m_afValues7[3] = sample.m_vecAux.y;
    extra.m_afValues7[4] = sample.m_vecAux.z;
}
} // namespace

// Adds uiCount to the running vertex total of the node, or refuses and leaves the total as it was.
// The caller must then write no vertices.
bool CSpineNode::ReserveNodeVertices(std::uint32_t uiCount)
{
    // Subtracting from the limit avoids overflow in the sum, and the first test keeps the
    // subtraction from wrapping. With a limit of 1000 and 900 already taken, a request for 200
    // compares 900 with 800 and fails.
    if (uiCount <= kuMaxNodeVertices && m_uiPassVertices <= kuMaxNodeVertices - uiCount)
    {
        m_uiPassVertices += uiCount;
        return true;
    }
    // The flag keeps one node from repeating the warning for each arm or record that fails.
    if (!m_bVertexCapReported)
    {
        m_bVertexCapReported = true;
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning> node '%s' needs more than %u vertices; its geometry is left out.\n",
                                qPrintable(GetName()), unsigned(kuMaxNodeVertices));
    }
    return false;
}

// Runs the skin steps for one record in dependency order. Positions are final only after the fork
// and weld steps, and thinning changes the sample list, so texture coordinates, normals and
// indices have to come after both.
void CSpineNode::BuildSpineSkin(SSpineLodRecord& record, float fLod)
{
    BuildSpineRings(record, fLod, ARM_MAIN);
    if (IsForked())
    {
        BuildSpineRings(record, fLod, ARM_LEFT);
        BuildSpineRings(record, fLod, ARM_RIGHT);
        // The fork steps need the rings of the three arms, so they wait until the last arm is
        // built.
        BlendForkRing(record);
        BuildForkWebLine(record);
    }
    if (m_ucSpineFlags & kuWeldActive)
        WeldSpineSkinClassic(record, fLod);
    // Thinning erases samples, so a sample index taken before this call may point at another ring
    // afterwards.
    OptimizeSpineRings(record, fLod);

    ComputeSpineSkinTexCoords(record, fLod, ARM_MAIN);
    if (IsForked())
    {
        ComputeSpineSkinTexCoords(record, fLod, ARM_LEFT);
        ComputeSpineSkinTexCoords(record, fLod, ARM_RIGHT);
        ShapeLeftForkWeb(record);
        ShapeRightForkWeb(record);
    }
    const int nArms = IsForked() ? int(ARM_COUNT) : 1;
    for (int k = 0; k < nArms; ++k)
        PrepareSpineSkinCap(record, fLod, k);

    const CTreeModel* pModel = SkinModelOf(m_pGenerator);
    const bool bQuads = pModel != nullptr && pModel->IsBranchGeometryQuads();
    for (int k = 0; k < nArms; ++k)
    {
        SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
        if (pArm == nullptr || !pArm->m_pSkin)
            continue;
        // Runs per arm once the weld is in place, since rings of a welded main arm blend their
        // normals towards ring 0.
        ComputeSpineSkinNormals(record, k);
        // Quads are written in addition to the triangles, not instead of them. Without quad mode,
        // indices from an earlier build must be cleared.
        if (!bQuads)
            pArm->m_pSkin->ClearQuadIndices(true);
        BuildSpineSkinTriangles(record, k);
        if (bQuads)
            BuildSpineSkinQuads(record, k);
    }
    for (int k = 0; k < nArms; ++k)
        BuildSpineSkinCap(record, fLod, k);
    if (IsForked())
        StitchForkSkins(record);
    // The state follows the first record only; building the others does not set it.
    if (&record == &m_vecLodRecords.front())
        SetState(NS_HAS_SKIN, true);
}

// Sizes and places the rings of one arm. The first pass gives each sample its vertex range, the
// budget is then checked for the whole arm, and the second pass writes positions. The mesh object
// is reused when the arm already has one.
void CSpineNode::BuildSpineRings(SSpineLodRecord& record, float fLod, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr)
        return;
    if (!pArm->m_pSkin)
        pArm->m_pSkin = std::make_unique<SSkinMesh>();
    SSkinMesh& skin = *pArm->m_pSkin;
    skin.SetAnchor(GetStartPosition(), false);
    if (m_fBaseRadius == 0.0f)
        SetState(NS_HAS_SKIN, false);

    // Radial base count.
    const std::int32_t nStyle = GetIntSetting(R_SEGMENTS_STYLE);
    double c = 0.0;
    if (nStyle == 1 || nStyle == 3)
    {
        // These styles use the setting directly, plus one vertex because a ring repeats its first
        // position at its end.
        c = std::trunc(double(GetCountSetting(R_SEGMENTS_RADIAL))) + 1.0;
    }
    else
    {
        const float fScalar = GetSizeScalar();
        // The other styles grow the count with the square root of the relative radius. With a
        // setting of 8 and a ratio of 0.25 the root is 0.5, giving floor(8 * 0.5 * 2) = 8. A zero
        // scalar gives 0, which the later clamp lifts to 4.
        const float s = fScalar != 0.0f ? std::sqrt(std::max(0.0f, m_fInnerRadius / fScalar)) : 0.0f;
        c = std::floor(double(GetCountSetting(R_SEGMENTS_RADIAL)) * s * 2.0);
    }
    if (c > double(knMaxRingVertices))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL] radial segments exceed usable value.\n");
        c = knMaxRingVertices;
    }
    // Each multiplier is floored on its own, so swapping or merging the two steps can change the
    // count.
    c = std::floor(double(EvaluateSpineCurve(fLod, R_LOD_RADIAL_SEGMENTS)) * c);
    c = std::floor(double(EvaluateSpineCurve(fLod, R_LOD_SEGMENT_MULTIPLIER)) *
                   (c * double(GetFloatSetting(R_SEGMENTS_MULTIPLIER))));
    // The multipliers may raise the count past the limit again.
    const int nBase = int(std::clamp(c, 4.0, double(knMaxRingVertices)));

    // The flares must exist before the second pass, which tests and sums them per vertex.
    BuildSpineFlares(record, nArm);

    // Vertex counts, all of them before a single vertex is written.
    std::vector<SSpinePoint>& aSamples = pArm->m_vSamples;
    const CTreeModel* pModel = SkinModelOf(m_pGenerator);
    const bool bQuads = pModel != nullptr && pModel->IsBranchGeometryQuads();
    const bool bForked = IsForked();
    const bool bCap = GetBoolSetting(R_GEOMETRY_TYPES_CAP);
    std::uint64_t e = 0;
    for (std::size_t i = 0; i < aSamples.size(); ++i)
    {
        SSpinePoint& sample = aSamples[i];
        int n = 0;
        if (bQuads)
            n = std::max(nBase % 2 == 1 ? nBase : nBase + 1, 5);
        else
            n = std::max(int(EvaluateSpineCurve(sample.m_fPositionFraction, R_SEGMENTS_RADIAL) * float(nBase - 4) + 4.0f),
                         4);
        n = std::min(n, knMaxRingVertices + 1);
        if (bForked)
        {
            if (nArm == ARM_MAIN)
            {
                // An odd count puts a vertex exactly halfway round, at index (n - 1) / 2. Each
                // main ring overwrites the stored count, so the value left for the fork arms is
                // that of the last ring.
                if (n % 2 == 0)
                    ++n;
                m_nForkRingVertexCount = n;
            }
            else if (i < 2)
            {
                // The first two rings of a fork arm match the end of the main arm vertex for
                // vertex.
                n = m_nForkRingVertexCount;
            }
        }
        sample.m_nFirstVertex = std::int32_t(e);
        sample.m_nVertexCount = n;
        e += std::uint64_t(n);
    }
    // Room for one more ring, directly after the last sample's vertices. The index builders
    // address it as first vertex + count + l when the cap has a border.
    if (bCap && !aSamples.empty())
        e += std::uint64_t(aSamples.back().m_nVertexCount);
    // The 64-bit sum is compared before it is narrowed, so an oversized total cannot wrap to a
    // small one.
    if (e > kuMaxNodeVertices || !ReserveNodeVertices(std::uint32_t(e)))
    {
        for (SSpinePoint& sample : aSamples)
        {
            // A first vertex of -1 and a count of 0 mark a sample without a ring; thinning and the
            // normal pass test for this before touching vertices.
            sample.m_nFirstVertex = -1;
            sample.m_nVertexCount = 0;
        }
        skin.ResetCounts();
        return;
    }
    skin.ResizeVertices(std::uint32_t(e));
    // Every reserved vertex starts defined, the border ring too.
    for (std::uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        skin.m_pVertices[v].Init();
        skin.m_pVertexExtras[v].Init();
    }

    // Values read once for the arm.
    const float r = GetFloatSetting(R_BRANCH_ROLL) * 180.0f;
    const float s0 = GetFloatSetting(R_BIFURCATION_RADIUS_SCALE);
    const float sl = GetFloatSetting(R_BIFURCATION_LEFT_RADIUS_SCALE);
    const float sr = GetFloatSetting(R_BIFURCATION_RIGHT_RADIUS_SCALE);
    const float dw = GetFloatSetting(R_WELDING_DISTANCE);
    const float su = GetFloatSetting(R_WELDING_UPPER_SPREAD);
    const float sd = GetFloatSetting(R_WELDING_LOWER_SPREAD);
    // Reference direction for the weld: both the turn of the first frame and the upper and lower
    // spread are measured against it.
    const SVector3 N = GetStartFrame().GetRow(2);
    const bool bWeld = (m_ucSpineFlags & kuWeldActive) != 0;

    const CSplineProperty* pFlareLength =
        m_pGenerator != nullptr
            ? dynamic_cast<const CSplineProperty*>(const_cast<CGenerator*>(m_pGenerator)->GetPropertyByIndex(R_BRANCH_FLARES_LENGTH))
            : nullptr;
    const CSplineProperty* pFlareHeight =
        m_pGenerator != nullptr
            ? dynamic_cast<const CSplineProperty*>(const_cast<CGenerator*>(m_pGenerator)->GetPropertyByIndex(R_BRANCH_FLARES_HEIGHT))
            : nullptr;
    const ZelBezierSpline* pLengthCurve =
        m_pGenerator != nullptr ? const_cast<CGenerator*>(m_pGenerator)->GetPropertyCurve(R_BRANCH_FLARES_LENGTH) : nullptr;
    const ZelBezierSpline* pHeightCurve =
        m_pGenerator != nullptr ? const_cast<CGenerator*>(m_pGenerator)->GetPropertyCurve(R_BRANCH_FLARES_HEIGHT) : nullptr;
    const SNodeEdit* pLengthEdit = m_aParameters[R_BRANCH_FLARES_LENGTH].FindEdit(m_vecEdits);
    const SNodeEdit* pHeightEdit = m_aParameters[R_BRANCH_FLARES_HEIGHT].FindEdit(m_vecEdits);
    const bool bFlares = nArm == ARM_MAIN && !pArm->m_vFlares.empty() && pLengthCurve != nullptr &&
                         pHeightCurve != nullptr;
    (void)pFlareLength;
    (void)pFlareHeight;

    SBox box;
    // The box is extended, not rebuilt, so the arms add to what the node already holds.
    GetBoundingBox(box);
    for (std::size_t i = 0; i < aSamples.size(); ++i)
    {
        SSpinePoint& sample = aSamples[i];
        const float V = sample.m_fPositionFraction;
        float fRadius = std::max(0.0f, EvaluateSpineCurve(V, R_BRANCH_RADIUS) * m_fBaseRadius);
        sample.m_fRadius = fRadius;
        sample.m_fBaseRadius = fRadius;
        // A sample at the default position gets at least 1/10000 of the total length as its
        // radius, so that its ring does not shrink to a point. A length of 50 gives 0.005.
        if (sample.m_vecPosition == SVector3())
        {
            const float fMinimum = m_fTotalLength * 0.0001f;
            sample.m_fRadius = std::max(sample.m_fRadius, fMinimum);
            sample.m_fBaseRadius = std::max(sample.m_fBaseRadius, fMinimum);
        }
        // The roll is applied to a copy; the sample keeps its unrolled frame for thinning and
        // normals.
        SMatrix3x3 F = sample.m_mFrame;
        if (!bForked && r != 0.0f)
            F.RotateZ(r);
        if (bForked && nArm != ARM_MAIN)
        {
            // The clamp means a fork arm can be narrowed but never widened here. m_fBaseRadius
            // keeps the unscaled value.
            const float k = nArm == ARM_LEFT ? (s0 + m_afForkRadiusOffset[0]) * sl : (s0 + m_afForkRadiusOffset[1]) * sr;
            sample.m_fRadius *= std::clamp(k, 0.0f, 1.0f);
        }

        // The first welded ring's frame stands across the parent's direction.
        if (i == 0 && nArm == ARM_MAIN && bWeld)
        {
            SVector3 T = F.GetRow(2);
            if (m_pGenerator != nullptr && m_pGenerator->GetLevel() == 1)
            {
                T.z = 0.0f;
                T.Normalize();
            }
            T.Normalize();
            // W is N with its part along T removed, so it lies across the branch direction. The
            // turn is skipped when N already lies there, since the angle or the axis is then zero.
            SVector3 W = N - T * N.Dot(T);
            W.Normalize();
            const float fAngle = SpineAngleBetween(N, W);
            SVector3 vecAxis = W.Cross(N);
            vecAxis.Normalize();
            // This changes the stored frame only. F was copied earlier, so the ring below is still
            // laid out with the axes from before the turn.
            if (fAngle != 0.0f && vecAxis.LengthSquared() != 0.0f)
                TurnFrameAboutWorldAxis(sample.m_mFrame, vecAxis, fAngle);
        }

        const int n = sample.m_nVertexCount;
        const SVector3 X = F.GetRow(0);
        const SVector3 Y = F.GetRow(1);
        const bool bSpread = i == 0 && bWeld && dw * m_fBaseRadius != 0.0f;
        float E = 0.0f;
        float b = 0.0f;
        if (bSpread)
        {
            // E fades from 1 at the spine start to 0 at the welding distance. With dw = 2, a base
            // radius of 0.5 and a length of 0.25, E is 0.75 and the curve is read at 0.25.
            E = std::clamp(1.0f - sample.m_fLength / (dw * m_fBaseRadius), 0.0f, 1.0f);
            b = EvaluateSpineCurve(1.0f - E, R_WELDING_DISTANCE);
        }
        for (int k = 0; k < n; ++k)
        {
            // Dividing by n - 1 makes the last vertex repeat the first, which leaves a seam for
            // texture coordinates. Five vertices stand at 0, 90, 180, 270 and 360 degrees.
            const float t = float(k) / float(n - 1) * kfSkinTwoPi;
            const float fc = std::cos(t);
            const float fs = std::sin(t);
            float u = sample.m_fRadius;
            if (bFlares)
            {
                float fSum = 0.0f;
                for (const SFlare& flare : pArm->m_vFlares)
                    fSum += ComputeFlareWeight(flare, t, sample.m_fLength, *pLengthCurve,
                                               pLengthEdit != nullptr ? pLengthEdit->m_pCurve.get() : nullptr,
                                               *pHeightCurve, pHeightEdit != nullptr ? pHeightEdit->m_pCurve.get() : nullptr,
                                               0.0f, 0.0f);
                u *= 1.0f + fSum;
            }
            const SVector3 D = X * fc + Y * fs;
            if (bSpread)
            {
                const float a1 = SpineAngleBetween(N, D);
                // The fourth power keeps the spread close to N: 0 degrees gives 1, 45 gives
                // 0.0625, and 90 or more gives 0. The second term does the same around the
                // opposite direction.
                const float g1 = std::pow(1.0f - std::min(90.0f, a1) / 90.0f, 4.0f);
                u += g1 * sample.m_fRadius * su * E * b;
                const float a2 = SpineAngleBetween(N * -1.0f, D);
                const float g2 = std::pow(1.0f - std::min(90.0f, a2) / 90.0f, 4.0f);
                u += g2 * sample.m_fRadius * sd * E * b;
            }
            const std::uint32_t uiVertex = std::uint32_t(sample.m_nFirstVertex + k);
            SMeshVertex& vertex = skin.m_pVertices[uiVertex];
            InitSkinRingVertex(vertex, skin.m_pVertexExtras[uiVertex], sample);
            vertex.m_vecPosition = D * u + sample.m_vecPosition;
            vertex.m_afLodData[3] = 1.0f;
            box.AddPoint(vertex.m_vecPosition);
        }
    }
    SetBoundingBox(box);
    if (bForked && nArm == ARM_MAIN && !aSamples.empty())
        record.m_vecForkCentre = aSamples.back().m_vecPosition +
                                 record.m_vecForkDirection * record.m_fForkRadius * GetFloatSetting(R_BIFURCATION_DISTANCE);
}

// Draws the flares of one arm from a fixed seed. The order of the draws is part of the result: one
// for the rotation, one per position, then width, height and length for each flare. Adding or
// moving a draw changes the shape of existing models.
void CSpineNode::BuildSpineFlares(SSpineLodRecord& record, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr)
        return;
    pArm->m_vFlares.clear();
    const int m = GetIntSetting(R_BRANCH_FLARES_NUMBER);
    if (m <= 0 || m_pGenerator == nullptr)
        return;
    auto* pGenerator = const_cast<CGenerator*>(m_pGenerator);
    auto baseOf = [pGenerator](int nRecord, float& fBase, float& fVariance) {
        fBase = 0.0f;
        fVariance = 0.0f;
        // A property that is missing or of another type counts as zero base and zero variance.
        if (auto* pProperty = dynamic_cast<CSplineProperty*>(pGenerator->GetPropertyByIndex(nRecord)))
        {
            fBase = pProperty->GetBaseValue();
            fVariance = pProperty->GetVariance();
        }
    };
    float fLengthBase = 0.0f;
    float fLengthVariance = 0.0f;
    float fWidthBase = 0.0f;
    float fWidthVariance = 0.0f;
    float fHeightBase = 0.0f;
    float fHeightVariance = 0.0f;
    baseOf(R_BRANCH_FLARES_LENGTH, fLengthBase, fLengthVariance);
    baseOf(R_BRANCH_FLARES_WIDTH, fWidthBase, fWidthVariance);
    baseOf(R_BRANCH_FLARES_HEIGHT, fHeightBase, fHeightVariance);
    float fWidthEdit = 0.0f;
    if (const SNodeEdit* pEdit = m_aParameters[R_BRANCH_FLARES_WIDTH].FindEdit(m_vecEdits))
        fWidthEdit = pEdit->m_value.GetFloat();

    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, GetSeedSetting(R_BRANCH_FLARES_SEED));
    const float fRotation = DrawRandom(uiCursor) * kfSkinTwoPi;
    const float fBalance = GetFloatSetting(R_BRANCH_FLARES_BALANCE);
    const float z = GetSizeScalar();
    pArm->m_vFlares.resize(std::size_t(m));
    std::vector<float> p(static_cast<std::size_t>(m));
    float fMean = 0.0f;
    for (float& f : p)
    {
        f = DrawRandom(uiCursor) * 0.9f + 0.1f;
        fMean += f;
    }
    fMean /= float(m);
    for (int j = 0; j < m; ++j)
    {
        SFlare& flare = pArm->m_vFlares[std::size_t(j)];
        // Until the last loop this holds an even position in turns, less the mean, and not yet an
        // angle in radians.
        flare.m_fCenterAngle = float(j) / float(m) - fMean;
        // The width is a share of the arc each flare would get. A factor of 0.5 with four flares
        // gives 0.5 * 2 pi / 4, about 0.785.
        flare.m_fHalfWidth = (fWidthBase + fWidthEdit + fWidthVariance * (2.0f * DrawRandom(uiCursor) - 1.0f)) *
                             kfSkinTwoPi / float(m);
        flare.m_fStrength = std::max(0.0f, z * GetFloatSetting(R_BRANCH_FLARES_HEIGHT) + z * fHeightBase +
                                               z * fHeightVariance * (2.0f * DrawRandom(uiCursor) - 1.0f));
        flare.m_fLength = GetFloatSetting(R_BRANCH_FLARES_LENGTH) + fLengthBase +
                          fLengthVariance * (2.0f * DrawRandom(uiCursor) - 1.0f);
    }
    // Sorting pairs the j-th random position with the j-th even slot, so blending moves a flare to
    // a matching place in the order.
    std::sort(p.begin(), p.end());
    for (int j = 0; j < m; ++j)
    {
        SFlare& flare = pArm->m_vFlares[std::size_t(j)];
        const float q = p[std::size_t(j)] - fMean;
        // The balance blends from random to even placement, as the mean cancels out at both ends.
        // For j = 1 of 4, a balance of 1 gives 0.25 turns, while 0 gives p[1].
        float fPosition = ((flare.m_fCenterAngle - q) * fBalance + q + fMean) * kfSkinTwoPi + fRotation;
        if (fPosition > kfSkinTwoPi)
            fPosition -= kfSkinTwoPi;
        flare.m_fCenterAngle = fPosition;
    }
}

// Removes rings where the spine hardly bends. The first and last ring of each arm stay, and the
// vertices of removed rings stay in the mesh in their initial state, so the first-vertex values of
// the remaining samples remain valid.
void CSpineNode::OptimizeSpineRings(SSpineLodRecord& record, float fLod)
{
    const float fLimit = std::max(15.0f * GetFloatSetting(R_SEGMENTS_OPTIMIZATION),
                                  15.0f * GetFloatSetting(R_LOD_OPTIMIZATION) * EvaluateSpineCurve(fLod, R_LOD_OPTIMIZATION));
    const int nArms = IsForked() ? int(ARM_COUNT) : 1;
    for (int a = 0; a < nArms; ++a)
    {
        SSpineArmGeometry* pArm = record.m_apArms[std::size_t(a)].get();
        if (pArm == nullptr)
            continue;
        std::vector<SSpinePoint>& aSamples = pArm->m_vSamples;
        const int nWeldProtected = (a == ARM_MAIN && (m_ucSpineFlags & kuWeldActive)) ? record.m_nWeldRingCount : 0;
        int j = 1;
        while (j + 1 < int(aSamples.size()))
        {
            // Kept whatever their angle: the weld rings, the second ring of a fork arm, which
            // shares the fork's vertex count, and the rings that the frond indices name.
            const bool bProtected = j < nWeldProtected || (a != ARM_MAIN && j == 1) || j == pArm->m_nFrondStart ||
                                    j == pArm->m_nFrondEnd;
            const float fAngle =
                SpineAngleBetween(aSamples[std::size_t(j - 1)].m_mFrame.GetRow(2), aSamples[std::size_t(j)].m_mFrame.GetRow(2));
            // After a removal j stays put, so the next ring is compared with the last one kept and
            // small bends add up. With a limit of 6 degrees and directions at 0, 4 and 8, the ring
            // at 4 goes and the one at 8 stays.
            if (bProtected ||
                !(fAngle < EvaluateSpineCurve(aSamples[std::size_t(j)].m_fPositionFraction, R_SEGMENTS_OPTIMIZATION) * fLimit))
            {
                ++j;
                continue;
            }
            // Erasing sample j shifts later ones down by one, so frond indices beyond it must
            // follow.
            if (pArm->m_nFrondStart > j)
                --pArm->m_nFrondStart;
            if (pArm->m_nFrondEnd > j)
                --pArm->m_nFrondEnd;
            const SSpinePoint& removed = aSamples[std::size_t(j)];
            if (pArm->m_pSkin && pArm->m_pSkin->m_uiNumVertices > 0 && removed.m_nFirstVertex >= 0)
            {
                for (int k = 0; k < removed.m_nVertexCount; ++k)
                {
                    const std::uint32_t v = std::uint32_t(removed.m_nFirstVertex + k);
                    if (v < pArm->m_pSkin->m_uiNumVertices)
                        pArm->m_pSkin->m_pVertices[v].Init();
                }
            }
            aSamples.erase(aSamples.begin() + j);
        }
    }
}
