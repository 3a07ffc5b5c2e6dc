/*
 * Replaces an arm's blade frond with a mesh asset bent to follow it. Each asset vertex is turned
 * into a fraction along the frond and a fraction across it; the first picks two neighbouring blade
 * rings, the second a point on each, and the vertex is blended between them and then lifted out of
 * the surface. The blade geometry must therefore exist first and stay readable until the last
 * vertex is done, when its counts are reset. MeasureFrondGuides supplies the ring widths that
 * SampleFrondRing uses to find a point by distance. An asset that is missing or has no usable size
 * leaves the blade frond in place.
 */
#include "nodes/spine/CSpineNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/DirectionPacking.h"
#include "framework/RandomTable.h"
#include "framework/SAxisAngle.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SpineFrameTurns.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Expects the minimum x, y, z in entries 0 to 2 and the maximum in 3 to 5. A box with equal
// minimum and maximum passes, so callers that divide by a width or height must test for zero
// themselves.
bool MeshFrondBoxValid(const std::array<float, 6>& e)
{
    for (int a = 0; a < 3; ++a)
    {
        // Written as a negated comparison so that a NaN on either side fails too. The magnitude
        // tests reject infinities and boxes still holding FLT_MAX limits.
        if (!(e[std::size_t(a)] <= e[std::size_t(a + 3)]) || std::fabs(e[std::size_t(a)]) >= FLT_MAX ||
            std::fabs(e[std::size_t(a + 3)]) >= FLT_MAX)
            return false;
    }
    return true;
}

// The point of a blade ring at across distance a x T, with the segment it lies on.
void SampleFrondRing(SMeshVertex& out, SMeshVertexExtra& outExtra, const SSpinePoint& sample, float a,
                     const SSkinMesh& blade, SVector3& vecSegment, float T, const std::vector<float>& afDistances,
                     bool bLeafStyle)
{
    const int n = sample.m_nFrondVertexCount;
    const SMeshVertex* pRing = blade.m_pVertices + sample.m_nFrondFirstVertex;
    const SMeshVertexExtra* pExtras = blade.m_pVertexExtras + sample.m_nFrondFirstVertex;
    // A ring of one vertex has no segment to blend along, so that vertex is returned as it is with
    // a default segment.
    if (n < 2)
    {
        out = pRing[0];
        outExtra = pExtras[0];
        vecSegment = SVector3();
        return;
    }
    // T is the full width of the ring, so a is a share of the distance across it and not of the
    // vertex count.
    const float d = a * T;
    // The last segment is the default because at a = 1 no distance is greater than d. For
    // distances 0, 1, 3 and a = 0.5, d is 1.5, the segment starts at vertex 1 and e is 0.25.
    int i = n - 2;
    for (int j = 1; j < n; ++j)
    {
        if (d < afDistances[std::size_t(j)])
        {
            i = j - 1;
            break;
        }
    }
    const float fSpan = afDistances[std::size_t(i + 1)] - afDistances[std::size_t(i)];
    // Two vertices at the same distance would divide by zero; the first of them is used instead.
    const float e = fSpan != 0.0f ? (d - afDistances[std::size_t(i)]) / fSpan : 0.0f;
    const SMeshVertex& A = pRing[i];
    const SMeshVertex& B = pRing[i + 1];
    vecSegment = B.m_vecPosition - A.m_vecPosition;
    out = A;
    out.m_vecPosition = A.m_vecPosition + (B.m_vecPosition - A.m_vecPosition) * e;
    out.m_vecNormal = A.m_vecNormal + (B.m_vecNormal - A.m_vecNormal) * e;
    out.m_vecBinormal = A.m_vecBinormal + (B.m_vecBinormal - A.m_vecBinormal) * e;
    out.m_vecTangent = A.m_vecTangent + (B.m_vecTangent - A.m_vecTangent) * e;
    const int nMode = SVertexAttributes::CurrentMode();
    out.m_sAttributes = SVertexAttributes::Lerp(A.m_sAttributes, B.m_sAttributes, e, nMode);
    // The extra data is taken whole from the far end of the segment and not blended.
    outExtra = pExtras[i + 1];
    // The two styles store different things in the same slots. Leaf style keeps a plain number in
    // texture slot 2 and a packed direction in anchor slot 3; the other style has them the other
    // way round. Packed directions must be unpacked before blending, since mixing the packed
    // numbers would not give a direction in between.
    if (bLeafStyle)
    {
        out.m_afTexCoords[2] = A.m_afTexCoords[2] + (B.m_afTexCoords[2] - A.m_afTexCoords[2]) * e;
        out.m_afTexCoords[3] = A.m_afTexCoords[3];
        out.m_afAnchor[3] = PackDirection(
            (UnpackDirection(A.m_afAnchor[3]) + (UnpackDirection(B.m_afAnchor[3]) - UnpackDirection(A.m_afAnchor[3])) * e)
                .Normalized());
    }
    else
    {
        out.m_afTexCoords[2] = PackDirection((UnpackDirection(A.m_afTexCoords[2]) +
                                              (UnpackDirection(B.m_afTexCoords[2]) - UnpackDirection(A.m_afTexCoords[2])) * e)
                                                 .Normalized());
        out.m_afTexCoords[3] = A.m_afTexCoords[3] + (B.m_afTexCoords[3] - A.m_afTexCoords[3]) * e;
        out.m_afAnchor[3] = A.m_afAnchor[3] + (B.m_afAnchor[3] - A.m_afAnchor[3]) * e;
    }
}

} // namespace

// Adds up the distance across each blade ring, vertex by vertex, with results indexed by sample.
// Steps of 1 and 2 between three vertices give the distances 0, 1, 3 and a total of 3.
void CSpineNode::MeasureFrondGuides(const SSpineArmGeometry& arm, std::vector<float>& afTotals,
                                    std::vector<std::vector<float>>& aafDistances) const
{
    afTotals.assign(arm.m_vSamples.size(), 0.0f);
    aafDistances.assign(arm.m_vSamples.size(), {});
    // Both outputs are sized before this exit, so they can be indexed by sample even when the arm
    // has no blade.
    if (!arm.m_pBladeFronds)
        return;
    for (std::size_t n = 0; n < arm.m_vSamples.size(); ++n)
    {
        const SSpinePoint& sample = arm.m_vSamples[n];
        // A ring that was skipped or has no vertices keeps a total of zero and an empty distance
        // list.
        if ((sample.m_ucFlags & kuFrondRingSkipped) || sample.m_nFrondFirstVertex < 0 || sample.m_nFrondVertexCount <= 0)
            continue;
        std::vector<float>& afRing = aafDistances[n];
        afRing.assign(std::size_t(sample.m_nFrondVertexCount), 0.0f);
        const SMeshVertex* pRing = arm.m_pBladeFronds->m_pVertices + sample.m_nFrondFirstVertex;
        for (int j = 1; j < sample.m_nFrondVertexCount; ++j)
            afRing[std::size_t(j)] = afRing[std::size_t(j - 1)] + (pRing[j].m_vecPosition - pRing[j - 1].m_vecPosition).Length();
        afTotals[n] = afRing.back();
    }
}

// Builds the mesh frond of one arm, which must exist in the record. Exits before the vertex loop
// drop or empty the mesh frond; a vertex that cannot be mapped clears the fronds altogether.
void CSpineNode::BuildMeshFrond(std::int32_t nMaterial, SSpineLodRecord& record, float fLod, int nArm)
{
    SSpineArmGeometry& arm = *record.m_apArms[std::size_t(nArm)];
    // The value -2 means that the parent spine's frond material is used. A parent that is not a
    // spine, or no parent, gives 0.
    if (nMaterial == -2)
    {
        const auto* pParent = dynamic_cast<const CSpineNode*>(GetParentNode());
        nMaterial = pParent != nullptr ? pParent->m_nFrondMaterial : 0;
    }
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const SMeshInfo* pMesh =
        pModel != nullptr && pModel->GetAssets() != nullptr ? pModel->GetAssets()->GetMesh(nMaterial) : nullptr;
    if (pMesh == nullptr || pMesh->m_vLods.empty() || !arm.m_pBladeFronds)
    {
        arm.m_pMeshFronds.reset();
        return;
    }
    // Stored before the size and vertex checks below, so it names the mesh that was chosen even if
    // that mesh is then rejected.
    m_nUsedFrondMesh = nMaterial;

    const float k = 1.0f - GetFloatSetting(R_LOD_FROND_MESH_INDEX) * EvaluateSpineCurve(fLod, R_LOD_FROND_MESH_INDEX);
    // Rounds k to one of three levels: 1 gives level 2, 0.5 gives level 1 and 0 gives level 0. An
    // asset with fewer levels caps the result at its last one.
    int nLevel = std::clamp(int(k * 2.0f + 0.5f), 0, std::min(2, int(pMesh->m_vLods.size()) - 1));
    // Steps down past levels without vertices. Level 0 can be empty as well, which the vertex
    // count check further down handles.
    while (nLevel > 0 && pMesh->m_vLods[std::size_t(nLevel)].Vertices.empty())
        --nLevel;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nLevel)];

    // A mesh without width or height cannot be laid across or along the blade.
    if (!MeshFrondBoxValid(lod.OrigExtents) || lod.OrigExtents[3] == lod.OrigExtents[0] ||
        lod.OrigExtents[4] == lod.OrigExtents[1])
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning> node '%s': frond mesh %d has no width or height; the blade frond stays.\n",
                                qPrintable(GetDisplayName()), int(nMaterial));
        arm.m_pMeshFronds.reset();
        return;
    }
    std::vector<float> afTotals;
    std::vector<std::vector<float>> aafDistances;
    MeasureFrondGuides(arm, afTotals, aafDistances);
    // A negative product of setting and curve pushes k above 1, for instance -0.5 gives 1.5. The
    // blade is then freed and the mesh emptied, so the arm shows no frond.
    if (k > 1.0f)
    {
        arm.m_pBladeFronds.reset();
        if (arm.m_pMeshFronds)
            arm.m_pMeshFronds->ResetCounts();
        return;
    }

    const std::uint32_t uiVertices = std::uint32_t(lod.Vertices.size());
    // If the vertices cannot be reserved, the mesh frond is dropped and the blade stays as built.
    if (uiVertices == 0 || !ReserveNodeVertices(uiVertices))
    {
        arm.m_pMeshFronds.reset();
        return;
    }
    const bool bLeafStyle = GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
    if (!arm.m_pMeshFronds)
        arm.m_pMeshFronds = std::make_unique<SSkinMesh>();
    SSkinMesh& mesh = *arm.m_pMeshFronds;
    // The anchor must be set before the loop, which compares leaf-style vertices with it.
    mesh.SetAnchor(GetStartPosition(), bLeafStyle);
    mesh.ResizeVertices(uiVertices);
    arm.m_afMeshFrondPositions.assign(uiVertices, 0.0f);

    const int nFlip = GetIntSetting(R_FROND_FLIP);
    // With flip setting 2 or 3 the seed decides: even seeds are mirrored, odd ones are not.
    const bool bShapeFlip = (nFlip == 2 || nFlip == 3) && (GetSeedId() % 2u) == 0;
    const float fInverseHeight =
        MeshFrondBoxValid(lod.Extents) && lod.Extents[4] != lod.Extents[1] ? 1.0f / (lod.Extents[4] - lod.Extents[1]) : 1.0f;
    const std::vector<SSpinePoint>& aSamples = arm.m_vSamples;
    // Both indices must point at existing samples. BuildArmSamples leaves them at -1 when an arm
    // has no frond range, so such an arm must not get this far.
    const int nStart = arm.m_nFrondStart;
    const int nEnd = arm.m_nFrondEnd;
    const float l = aSamples[std::size_t(nEnd)].m_fLength - aSamples[std::size_t(nStart)].m_fLength;
    const bool bReference = MeshFrondBoxValid(lod.OrigExtents);
    float x0 = bReference ? lod.OrigExtents[0] : 0.0f;
    float fWidth = bReference ? lod.OrigExtents[3] - lod.OrigExtents[0] : 0.0f;
    const float y0 = bReference ? lod.OrigExtents[1] : 0.0f;
    const float fHeight = bReference ? lod.OrigExtents[4] - lod.OrigExtents[1] : 0.0f;
    // Mapping 0 widens the range to be symmetric about x = 0, which puts the asset's centre line
    // on the middle of the blade. A width from -1 to 3 becomes -3 to 3, so x = 0 lands at 0.5 and
    // not at 0.25.
    if (GetIntSetting(R_FROND_MAPPING) == 0)
    {
        const float m = std::max(bReference ? lod.OrigExtents[3] : 0.0f, std::fabs(x0));
        x0 = -m;
        fWidth = 2.0f * m;
    }
    const float r = GetFloatSetting(R_FROND_ROLL) * -180.0f;
    const float fRipple = GetFloatSetting(R_WIND_FRONDS_RIPPLE_SCALE);
    const float fWindWeight = GetFloatSetting(R_WIND_WEIGHT);
    const float b = GetFloatSetting(R_FROND_MESH_NORMAL_BIAS);
    const bool bSpineOffset = GetIntSetting(R_FROND_MESH_OFFSET_DIRECTION) == 1;
    const float zs = GetFloatSetting(R_FROND_MESH_Z_SCALE);
    const bool bInvert = GetBoolSetting(R_FROND_NORMALS_INVERT);
    const bool bLock = GetBoolSetting(R_FROND_LOCK_ASPECT_RATIO);
    // Source positions are multiplied by this before they are compared with OrigExtents, whose
    // units they then share.
    const float s = lod.OrigScale;
    const int nMode = SVertexAttributes::CurrentMode();

    // Faces as the asset has them; flipped shapes reverse them.
    std::vector<std::uint32_t> auIndices(lod.Indices.begin(), lod.Indices.end());
    mesh.ResizeIndices(std::uint32_t(auIndices.size()));
    std::copy(auIndices.begin(), auIndices.end(), mesh.m_pIndices);
    // Quads need both the model's setting and quad indices in the asset; otherwise the quad list
    // of the reused mesh is cleared.
    const bool bQuads = pModel->IsBranchGeometryQuads() && !lod.QuadIndices.empty();
    if (bQuads)
    {
        mesh.ResizeQuadIndices(std::uint32_t(lod.QuadIndices.size()));
        for (std::size_t i = 0; i < lod.QuadIndices.size(); ++i)
            mesh.m_pQuadIndices[i] = std::uint32_t(lod.QuadIndices[i]);
    }
    else
    {
        mesh.ClearQuadIndices(true);
    }
    // Must follow the index copies above. Mirroring the shape without reversing the faces would
    // turn them inside out.
    if (bShapeFlip)
        mesh.FlipWinding();
    // Formed in 64 bits: the rotation's product exceeds any 32-bit cursor.
    const std::uint64_t uiSeed =
        std::uint64_t(GetSeedId()) + std::uint64_t(std::llround(double(std::fabs(GetFloatSetting(R_WIND_ROTATION))) * 2147483648.0));
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, std::uint32_t(uiSeed % 9999u));

    const float fStartDistance = aSamples[std::size_t(nStart)].m_fLength;
    SBox box;
    // Starts from the node's present box, so the mesh extends the bounds already gathered.
    GetBoundingBox(box);
    for (std::uint32_t j = 0; j < uiVertices; ++j)
    {
        const SMeshLodVertex& source = lod.Vertices[j];
        const float v = fHeight != 0.0f ? std::clamp((s * source.Position.y - y0) / fHeight, 0.0f, 1.0f) : 0.0f;
        // The rings around v x l from the frond's start.
        int nL = -1;
        bool bFailed = false;
        // Finds the first ring at or beyond the wanted distance; the last ring is accepted
        // regardless, which covers rounding at v = 1. With rings at 0, 2 and 5 and a target of 3,
        // the pair is the second and third ring and M is one third. A skipped ring on the way
        // makes the mapping fail.
        for (int n = nStart; n <= nEnd; ++n)
        {
            if (aSamples[std::size_t(n)].m_ucFlags & kuFrondRingSkipped)
            {
                bFailed = true;
                break;
            }
            if (aSamples[std::size_t(n)].m_fLength - fStartDistance >= v * l || n == nEnd)
            {
                nL = n;
                break;
            }
        }
        int nK = nL - 1;
        // A vertex at the very start has no ring before it. Pairing the first ring with the last
        // gives M = 0, which keeps the position on the first ring while still providing a
        // direction along the frond.
        if (nL == nStart)
        {
            nK = nStart;
            nL = nEnd;
        }
        float M = 1.0f;
        if (!bFailed && nL >= 0 && nK >= 0)
        {
            const float dK = aSamples[std::size_t(nK)].m_fLength;
            const float dL = aSamples[std::size_t(nL)].m_fLength;
            M = dL != dK ? (v * l + fStartDistance - dK) / (dL - dK) : 1.0f;
        }
        // One vertex that cannot be placed discards the fronds as a whole, so no half-filled mesh
        // is left behind.
        if (bFailed || nL < 0 || nK < 0 || M < 0.0f)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> Failed to map mesh to frond for node '%s'.\n",
                                    qPrintable(GetDisplayName()));
            ClearFronds();
            return;
        }
        if (aSamples[std::size_t(nK)].m_nFrondVertexCount <= 0)
        {
            if (aSamples[std::size_t(nL)].m_nFrondVertexCount <= 0)
            {
                ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> Failed to map mesh to frond for node '%s'.\n",
                                        qPrintable(GetDisplayName()));
                ClearFronds();
                return;
            }
            // The nearer ring has no vertices, so the farther one is used for both ends.
            nK = nL;
            M = 0.0f;
        }
        const SSpinePoint& K = aSamples[std::size_t(nK)];
        const SSpinePoint& L = aSamples[std::size_t(nL)];
        float a = fWidth != 0.0f ? std::clamp((s * source.Position.x - x0) / fWidth, 0.0f, 1.0f) : 0.0f;
        // Unless the shape is mirrored, the asset's smallest x goes to the far end of the ring.
        if (!bShapeFlip)
            a = 1.0f - a;
        SMeshVertex PK;
        SMeshVertex PL;
        SMeshVertexExtra EK;
        SMeshVertexExtra EL;
        SVector3 vecSegmentK;
        SVector3 vecSegmentL;
        SampleFrondRing(PK, EK, K, a, *arm.m_pBladeFronds, vecSegmentK, afTotals[std::size_t(nK)],
                        aafDistances[std::size_t(nK)], bLeafStyle);
        SampleFrondRing(PL, EL, L, a, *arm.m_pBladeFronds, vecSegmentL, afTotals[std::size_t(nL)],
                        aafDistances[std::size_t(nL)], bLeafStyle);

        SMeshVertex& vertex = mesh.m_pVertices[j];
        vertex.Init();
        vertex.m_vecPosition = PK.m_vecPosition + (PL.m_vecPosition - PK.m_vecPosition) * M;
        vertex.m_vecNormal = (PK.m_vecNormal + (PL.m_vecNormal - PK.m_vecNormal) * M).Normalized();
        vertex.m_vecBinormal = (PK.m_vecBinormal + (PL.m_vecBinormal - PK.m_vecBinormal) * M).Normalized();
        vertex.m_vecTangent = (PK.m_vecTangent + (PL.m_vecTangent - PK.m_vecTangent) * M).Normalized();
        vertex.m_sAttributes = SVertexAttributes::Lerp(PK.m_sAttributes, PL.m_sAttributes, M, nMode);

        // The local frame: across the blade, out of it, along it.
        SVector3 vecAcross = vecSegmentK.Normalized();
        SVector3 vecUp = (PL.m_vecPosition - PK.m_vecPosition).Cross(vecAcross).Normalized();
        // In this mode the lift follows the spine's own frame instead of the blade surface.
        if (bSpineOffset)
        {
            SVector3 vecX = K.m_mFrame.GetRow(0);
            const SVector3 vecLX = L.m_mFrame.GetRow(0);
            const float fAngle = SpineAngleBetween(vecX, vecLX);
            // Nearly parallel axes have a cross product too short to serve as a turning axis, so
            // small angles are ignored.
            if (fAngle >= 0.1f)
                vecX = TurnVectorAboutAxis(vecX, vecX.Cross(vecLX), fAngle * M);
            vecX = TurnVectorAboutAxis(vecX, L.m_mFrame.GetRow(2), EvaluateSpineCurve(v, R_FROND_ROLL) * r);
            vecUp = vecX * -1.0f;
            vecAcross = (vecUp.Cross(L.m_mFrame.GetRow(2))).Normalized();
        }
        const SVector3 vecAlong = vecAcross.Cross(vecUp).Normalized();
        // With the aspect ratio locked, depth scales with frond length over mesh height. A z of
        // 0.1 on a mesh of height 2 and a frond of length 10 gives 0.5 before the z scale and its
        // curve. Without the lock, depth follows the size scalar.
        const float fOffset = bLock ? source.Position.z * l * fInverseHeight * zs * EvaluateSpineCurve(v, R_FROND_MESH_Z_SCALE)
                                    : source.Position.z * 2.0f * GetSizeScalar() * zs * EvaluateSpineCurve(v, R_FROND_MESH_Z_SCALE);
        vertex.m_vecPosition += vecUp * fOffset;
        vertex.m_afTexCoords[0] = source.TexCoord[0];
        vertex.m_afTexCoords[1] = source.TexCoord[1];
        SMeshVertexExtra& extra = mesh.m_pVertexExtras[j];
        // Copied whole first, then the second texture coordinates and the spine values are written
        // over it.
        extra = EL;
        extra.m_afValues16[0] = source.TexCoord2[0];
        extra.m_afValues16[1] = source.TexCoord2[1];
        for (int w = 0; w < 3; ++w)
        {
            // The occlusion field carries the blended spine position here, and the values beside
            // it carry the blended m_vecAux.
            extra.m_vAmbientOcclusion[w] = K.m_vecPosition[w] + (L.m_vecPosition[w] - K.m_vecPosition[w]) * M;
            extra.m_afValues7[2 + w] = K.m_vecAux[w] + (L.m_vecAux[w] - K.m_vecAux[w]) * M;
        }
        arm.m_afMeshFrondPositions[j] = K.m_fPositionFraction + (L.m_fPositionFraction - K.m_fPositionFraction) * M;

        // Normal bias toward the asset's own frame.
        auto toLocal = [&](const SVector3& d) {
            const float x = bShapeFlip ? -d.x : d.x;
            // The across term is negated because an unmirrored asset runs against the ring's
            // direction; the sign change of x above undoes this for mirrored shapes.
            return vecAcross * -x + vecAlong * d.y + vecUp * d.z;
        };
        SVector3 vecSurface = bInvert ? vertex.m_vecNormal * -1.0f : vertex.m_vecNormal;
        // A bias of 0 keeps the blade's normal and 1 takes the asset's. Inversion acts on the
        // blade's normal alone.
        vertex.m_vecNormal = (vecSurface + (toLocal(source.Normal) - vecSurface) * b).Normalized();
        vertex.m_vecBinormal = (vertex.m_vecBinormal + (toLocal(source.Binormal) - vertex.m_vecBinormal) * b).Normalized();
        vertex.m_vecTangent = (vertex.m_vecTangent + (toLocal(source.Tangent) - vertex.m_vecTangent) * b).Normalized();

        // A vertex exactly on the anchor is nudged in z by a tiny share of the frond length; a
        // length of 10 gives 0.000001.
        if (bLeafStyle && vertex.m_vecPosition == mesh.m_vAnchor)
            vertex.m_vecPosition.z += l * 1e-7f;
        // The box needs absolute positions, so the point is added before the start position is
        // subtracted below.
        box.AddPoint(vertex.m_vecPosition);
        // Leaf-style fronds keep their positions relative to the node's start.
        if (bLeafStyle)
            vertex.m_vecPosition -= GetStartPosition();
        // Read after the leaf-style shift, so that both copies of the position are in the same
        // space.
        for (int w = 0; w < 3; ++w)
            vertex.m_afLodData[w] = vertex.m_vecPosition[w];
        vertex.m_afLodData[3] = 1.0f;
        vertex.m_fBinormalW = 0.0f;
        vertex.m_uiColor = 0;

        // The distance table can be shorter than the vertex list; vertices beyond its end use 0.
        const float fTable = j < lod.m_vVertexDistances.size() ? lod.m_vVertexDistances[j] : 0.0f;
        // The slots must be filled in the layout that the current style and mode use, as in
        // SampleFrondRing. Modes 6 and 7 have a layout of their own, with the ring-to-ring
        // direction and the distance from the asset's centre line.
        if (bLeafStyle)
        {
            vertex.m_afTexCoords[2] = std::clamp(EvaluateSpineCurve(fTable, R_WIND_WEIGHT) * fWindWeight, -10.0f, 10.0f);
            vertex.m_afTexCoords[3] = PL.m_afTexCoords[3];
            vertex.m_afAnchor[3] = PackDirection(
                (UnpackDirection(PK.m_afAnchor[3]) + (UnpackDirection(PL.m_afAnchor[3]) - UnpackDirection(PK.m_afAnchor[3])) * M)
                    .Normalized());
        }
        else if (nMode == 6 || nMode == 7)
        {
            vertex.m_afTexCoords[2] = PackDirection((PL.m_vecPosition - PK.m_vecPosition).Normalized());
            vertex.m_afTexCoords[3] = std::fabs(source.Position.x);
            vertex.m_afAnchor[3] = std::fabs(source.Position.x);
        }
        else
        {
            vertex.m_afTexCoords[2] = PackDirection((UnpackDirection(PK.m_afTexCoords[2]) +
                                                     (UnpackDirection(PL.m_afTexCoords[2]) - UnpackDirection(PK.m_afTexCoords[2])) * M)
                                                        .Normalized());
            const float fBlend = PK.m_afAnchor[3] + (PL.m_afAnchor[3] - PK.m_afAnchor[3]) * M;
            // Ripple is zero on the centre line and grows to its full value at the edges: a = 0.5
            // gives a factor of 0 and a = 0.25 gives 0.5.
            vertex.m_afTexCoords[3] = EvaluateSpineCurve(fBlend, R_WIND_FRONDS_RIPPLE_SCALE) * std::fabs(a - 0.5f) * 2.0f * fRipple;
            vertex.m_afAnchor[3] = fBlend + (a < 0.5f ? 0.75f : 0.0f);
        }
    }
    SetBoundingBox(box);
    // The blade has been read up to this point. Its counts are reset but the object is kept, so
    // the mesh frond takes its place.
    arm.m_pBladeFronds->ResetCounts();
}
