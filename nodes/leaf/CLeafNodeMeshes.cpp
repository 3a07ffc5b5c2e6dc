/*
 * Works out how a leaf is turned and builds its mesh for a level of detail. ComputeMeshFrame has
 * to run first: it sets the size, the flipped and camera-facing bits and the frame, and
 * BuildLeafMesh relies on the size, the flipped bit and the frame it is given. Row 0 of a frame is
 * the tangent, row 1 the binormal and row 2 the normal. Turns build on the result of earlier ones,
 * so their order matters.
 */
#include "nodes/leaf/CLeafNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/DirectionPacking.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "model/CTreeModel.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/LeafOrientation.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>

namespace
{
const SVector3 kvecLegacyMeshUp(0.0f, 0.0f, 1.0f);
constexpr float kfLegacyMeshTinyDegrees = 0.001f;

// Turns the frame so that its third row moves toward the target by fAmount of the angle between
// them; nothing when the angle is tiny or the two are parallel.
void TurnLegacyMeshRowToward(SMatrix3x3& matFrame, int nRow, const SVector3& vecTarget, float fAmount,
                             float fMinimumDegrees)
{
    // nRow chooses the row that is steered, and the whole frame turns with it. With 90 degrees
    // between row and target, fAmount 0.5 turns 45. Opposite directions give a zero cross product,
    // hence no axis and no turn.
    const SVector3 r = matFrame.GetRow(nRow);
    const float fAngle = LeafAngleBetween(r, vecTarget);
    const SVector3 vecAxis = r.Cross(vecTarget);
    if (fAmount == 0.0f || fAngle <= fMinimumDegrees || vecAxis.LengthSquared() == 0.0f)
        return;
    TurnLeafFrame(matFrame, vecAxis, fAmount * fAngle);
}

SVector3 LegacyMeshVector(const SVector3& v, bool bFlipped)
{
    // Mirrors across x; BuildLeafMesh pairs this with FlipWinding, since a mirrored triangle would
    // otherwise face the other way.
    return bFlipped ? SVector3(-v.x, v.y, v.z) : v;
}
} // namespace

// Adds the forces' deltas onto the direction the caller passes in. The queries share one unchanged
// frame, so a force does not see what another added. True means a force was evaluated, even if its
// delta was zero; on false the callers leave the frame alone.
bool CLeafNode::AddForceDeltas(const SMatrix3x3& matFrame, SVector3& vecDirection) const
{
    bool bAny = false;
    for (const SCurveParameter& parameter : m_vecForceParameters)
    {
        CForceObject* pForce = parameter.m_pForce;
        if (pForce == nullptr || pForce->GetForceType() == CForceObject::knTypeSeasonLight ||
            !parameter.IsEnabledForNode(*this, false))
            continue;
        SForceQuery query;
        query.m_fStrength = parameter.Evaluate(1.0f, *this, -1.0f);
        query.m_vecPosition = m_vecStartPosition;
        query.m_matFrame = matFrame;
        query.m_vecDirection = matFrame.GetRow(2);
        query.m_vecSide = m_matStartFrame.GetRow(2);
        bool bPostForce = false;
        vecDirection += EvaluateForce(*pForce, query, bPostForce);
        bAny = true;
    }
    return bAny;
}

void CLeafNode::ComputeMeshFrame(std::int32_t nGeometry, SMatrix3x3& matFrame, SVector3& vecNormal,
                                 SVector3& vecBinormal, SVector3& vecTangent)
{
    const std::int32_t nMode = ParamEnum(R_MESHES_ORIENTATION);
    const bool bCameraFacing = nMode == ORIENT_CAMERA_FACING;
    // Set or cleared on each call, because drawing, export and batch submission read this bit
    // later.
    m_uLeafState = bCameraFacing ? std::uint8_t(m_uLeafState | LS_CAMERA_FACING)
                                 : std::uint8_t(m_uLeafState & ~LS_CAMERA_FACING);

    float s = ParamFloat(R_LEAVES_SIZE) * GetSizeScalar();
    // The mesh's own scale replaces the size parameter but is still multiplied by GetSizeScalar():
    // with a scalar of 1.5, size 2 gives 3 and an OrigScale of 4 gives 6. An unresolved mesh or
    // one without levels falls back to the parameter.
    if (nGeometry != knBuiltInMesh && ParamBool(R_LEAVES_USE_ACTUAL_SIZE))
    {
        const SMeshInfo* pMesh = ResolveLeafMesh(nGeometry);
        if (pMesh != nullptr && !pMesh->m_vLods.empty())
            s = pMesh->m_vLods.front().OrigScale * GetSizeScalar();
    }
    m_fWidth = s;
    m_fHeight = s;
    m_uLeafState = IsFlipped() ? std::uint8_t(m_uLeafState | LS_FLIPPED) : std::uint8_t(m_uLeafState & ~LS_FLIPPED);

    matFrame = m_matStartFrame;
    bool bMirrored = false;
    if (ParamBool(R_PLACEMENT_UNIFY_ORIENTATION))
    {
        if (m_nPlacementCode == 1)
        {
            bMirrored = true;
        }
        else if (m_nPlacementCode != 0)
        {
            // With perpendicular unit rows the dot product below is sin(fTurn). An angle of 0.25
            // gives -1, so the leaf is mirrored; 0.75 gives +1 and it is not.
            const float fTurn = -GetAngleAlong() * 360.0f * 0.017453292f;
            const SVector3 w = m_matStartFrame.GetRow(0) * std::cos(fTurn) + m_matStartFrame.GetRow(1) * std::sin(fTurn);
            bMirrored = m_matStartFrame.GetRow(1).Dot(w) < 0.0f;
        }
    }

    if (!bCameraFacing)
    {
        if (nMode == ORIENT_SKY_SENSITIVE)
        {
            OrientSkySensitive(matFrame, m_vecStartPosition);
        }
        else
        {
            const float fAlign = ParamFloat(R_MESHES_ALIGNMENT);
            if (fAlign != 0.0f && LeafAngleBetween(matFrame.GetRow(1), kvecLegacyMeshUp) > kfLegacyMeshTinyDegrees)
            {
                const SVector3 r2 = matFrame.GetRow(2);
                // Up with its part along row 2 removed: the direction row 1 can reach by turning
                // about row 2.
                SVector3 vecUpAcross = r2.Cross(kvecLegacyMeshUp).Normalized().Cross(r2);
                vecUpAcross.Normalize();
                // The angle has no sign, so both turns are tried and the one whose row 1 ends
                // nearer to up is kept. With 60 degrees and an alignment of 0.5 the candidates are
                // +30 and -30.
                const float fAngle = fAlign * LeafAngleBetween(matFrame.GetRow(1), vecUpAcross);
                SMatrix3x3 matPlus = matFrame;
                matPlus.RotateZ(fAngle);
                SMatrix3x3 matMinus = matFrame;
                matMinus.RotateZ(-fAngle);
                matFrame = LeafAngleBetween(matPlus.GetRow(1), kvecLegacyMeshUp) >
                                   LeafAngleBetween(matMinus.GetRow(1), kvecLegacyMeshUp)
                               ? matMinus
                               : matPlus;
            }
            TurnLegacyMeshRowToward(matFrame, 2, kvecLegacyMeshUp, ParamFloat(R_MESHES_HANG), kfLegacyMeshTinyDegrees);
        }
    }
    else
    {
        // Camera-facing leaves drop the placement frame; the rotations and forces below start from
        // plain axes.
        matFrame.SetIdentity();
    }

    // The parameters count half turns: 0.5 is 90 degrees, or -90 about Z and Y when mirrored.
    // Rotations do not commute, so the order X, Z, Y is part of the result.
    const float fSide = bMirrored ? -180.0f : 180.0f;
    matFrame.RotateX(ParamFloat(R_MESHES_UP_ROTATION) * 180.0f);
    matFrame.RotateZ(ParamFloat(R_MESHES_OUT_ROTATION) * fSide);
    matFrame.RotateY(ParamFloat(R_MESHES_RIGHT_ROTATION) * fSide);

    // OrientSkySensitive applies the forces itself, so its mode is left out here to avoid adding
    // them twice.
    if (nMode != ORIENT_SKY_SENSITIVE && !m_vecForceParameters.empty())
    {
        SVector3 d = matFrame.GetRow(2);
        if (AddForceDeltas(matFrame, d))
        {
            d.Normalize();
            const SVector3 r2 = matFrame.GetRow(2);
            const float fAngle = LeafAngleBetween(r2, d);
            const SVector3 vecAxis = r2.Cross(d);
            if (fAngle > 1e-7f && vecAxis.LengthSquared() > 0.0f)
            {
                TurnLeafFrame(matFrame, vecAxis, fAngle);
                matFrame.Orthonormalize();
            }
        }
    }

    vecNormal = matFrame.GetRow(2);
    vecBinormal = matFrame.GetRow(1);
    vecTangent = matFrame.GetRow(0);
}

void CLeafNode::OrientSkySensitive(SMatrix3x3& matFrame, const SVector3& vecPosition) const
{
    // Down the leaf toward the direction the leaf left its parent in.
    const float fSensitivity = ParamFloat(R_MESHES_SENSITIVITY_ANGLE);
    if (fSensitivity != 0.0f)
    {
        const SVector3 v = -matFrame.GetRow(1);
        const SVector3 s2 = m_matStartFrame.GetRow(2);
        // Turns by a share of the angle: 80 degrees at a sensitivity of 0.25 turns 20. Parallel
        // vectors give no axis and are left as they are.
        const SVector3 vecAxis = v.Cross(s2);
        if (vecAxis.LengthSquared() > 0.0f)
            TurnLeafFrame(matFrame, vecAxis, fSensitivity * LeafAngleBetween(v, s2));
    }

    // Level the frame about its length.
    const SVector3 r1 = matFrame.GetRow(1);
    // Row 1 is kept, row 0 becomes horizontal and row 2 takes the upward side: row 1 = (0, 1, 0)
    // gives row 0 = (1, 0, 0) and row 2 = (0, 0, 1). Earlier roll about row 1 is discarded.
    const SVector3 r0 = r1.Cross(kvecLegacyMeshUp).Normalized();
    matFrame.SetRow(0, r0);
    matFrame.SetRow(2, r0.Cross(r1).Normalized());

    const float fParentAmount = ParamFloat(R_MESHES_SENSITIVITY_PARENT_AMOUNT);
    if (fParentAmount != 0.0f)
    {
        // Turns row 2 away from the anchor point. The turn toward the sky comes afterwards and
        // starts from this result.
        const SVector3 q = GetAnatomicalAnchor(1.0f - ParamFloat(R_MESHES_SENSITIVITY_PARENT));
        TurnLegacyMeshRowToward(matFrame, 2, (vecPosition - q).Normalized(), fParentAmount, 0.0f);
    }
    TurnLegacyMeshRowToward(matFrame, 2, kvecLegacyMeshUp, ParamFloat(R_MESHES_SENSITIVITY_SKY),
                            kfLegacyMeshTinyDegrees);

    if (!m_vecForceParameters.empty())
    {
        // Here the forces steer the opposite of row 1 rather than row 2.
        SVector3 S = -matFrame.GetRow(1);
        if (AddForceDeltas(matFrame, S))
        {
            S.Normalize();
            const SVector3 r1Now = matFrame.GetRow(1);
            const float fAngle = LeafAngleBetween(-r1Now, S);
            // Crossing r1Now with -S gives the same axis as crossing -r1Now with S, so the turn
            // carries the opposite of row 1 onto S.
            const SVector3 vecAxis = r1Now.Cross(-S);
            if (fAngle > 0.0001f && vecAxis.LengthSquared() > 0.0f)
            {
                TurnLeafFrame(matFrame, vecAxis, fAngle);
                matFrame.Orthonormalize();
            }
        }
    }
}

void CLeafNode::BuildLeafMesh(std::int32_t nGeometry, SLeafLodRecord& record, float fLod, const SMatrix3x3& matFrame)
{
    // Dropping a level frees its mesh, which ends the life of pointers taken from the record
    // earlier.
    if (IsDroppedAtLod(fLod))
    {
        record.SetDropped(true);
        record.m_pMesh.reset();
        return;
    }
    record.SetDropped(false);
    if (!record.m_pMesh)
        record.m_pMesh = std::make_unique<SSkinMesh>();

    const SMeshInfo* pAsset = ResolveLeafMesh(nGeometry);
    if (pAsset == nullptr || pAsset->m_vLods.empty())
        return;
    const int nLast = int(pAsset->m_vLods.size()) - 1;
    // A product of 1 picks level 0, 0.5 gives 1.5 and so level 1, and 0 gives 2.5 and so level 2.
    // The result is limited to the levels the asset has, then steps down past empty ones.
    int nLevel = int((1.0f - ParamFloat(R_LOD_MESH_INDEX) * ParamCurve(R_LOD_MESH_INDEX, fLod)) * 2.0f + 0.5f);
    nLevel = std::min(std::clamp(nLevel, 0, 2), nLast);
    while (nLevel > 0 && pAsset->m_vLods[std::size_t(nLevel)].Vertices.empty())
        --nLevel;
    const CAssets::SMeshLod& lod = pAsset->m_vLods[std::size_t(nLevel)];
    record.m_nMeshLod = nLevel;
    const std::uint32_t uiVertices = std::uint32_t(lod.Vertices.size());
    // Indices name vertices of this level only; a level that breaks that builds nothing.
    const auto outside = [uiVertices](std::int32_t nIndex) { return nIndex < 0 || std::uint32_t(nIndex) >= uiVertices; };
    if (std::any_of(lod.Indices.begin(), lod.Indices.end(), outside) ||
        std::any_of(lod.QuadIndices.begin(), lod.QuadIndices.end(), outside))
        return;

    // Dimming 0.4 leaves 0.6 here; where the curve is 0.5 the vertex later gets 1 + (0.6 - 1) *
    // 0.5 = 0.8.
    const float fOcclusion = std::max(1.0f - ParamFloat(R_AMBIENT_OCCLUSION_DIMMING), 0.0f);
    SVertexAttributes attributes;
    int nCount = 0;
    GetVertexAttributesAt(attributes, m_fAbsoluteStartPercent, m_nAnchorIndex, m_uiSeedId, nCount, false);

    SSkinMesh& mesh = *record.m_pMesh;
    mesh.ResizeVertices(uiVertices);
    mesh.ResizeIndices(std::uint32_t(lod.Indices.size()));
    std::copy(lod.Indices.begin(), lod.Indices.end(), mesh.m_pIndices);
    CTreeModel* pModel = LeafModel();
    if (pModel != nullptr && pModel->IsLeafGeometryQuads() && !lod.QuadIndices.empty())
    {
        mesh.ResizeQuadIndices(std::uint32_t(lod.QuadIndices.size()));
        std::copy(lod.QuadIndices.begin(), lod.QuadIndices.end(), mesh.m_pQuadIndices);
    }
    else
    {
        // A reused mesh may still hold quads from an earlier build.
        mesh.ClearQuadIndices(true);
    }
    const bool bFlipped = (m_uLeafState & LS_FLIPPED) != 0;
    // Has to follow the index copies above, which would otherwise overwrite the flipped order.
    if (bFlipped)
        mesh.FlipWinding();
    mesh.SetAnchor(m_vecLeafPos, false);

    const float fWindScalar = ParamFloat(R_WIND_SCALAR);
    const float fWindKey = PackDirection(matFrame.Transform(SVector3(pAsset->WindX, pAsset->WindY, pAsset->WindZ)));
    const float fRippleKey =
        PackDirection(matFrame.Transform(SVector3(pAsset->RippleDirX, pAsset->RippleDirY, pAsset->RippleDirZ)));
    std::uint32_t uiCursor = 0;
    // Going through a 64-bit integer makes a negative product wrap modulo 2^32; converting it
    // straight to uint32_t would be undefined. The one draw is shared by all vertices of the leaf.
    SeedRandomIndex(uiCursor, std::uint32_t(std::int64_t(ParamFloat(R_CARDS_OFFSET_B) * 2147483648.0f)));
    const float fRandom = DrawRandom(uiCursor);
    const float s = m_fWidth;
    const float fJitter = ParamFloat(R_MESHES_JITTER) * s;
    const float fJitterSeed = ParamFloat(R_CARDS_OFFSET_A);

    SVector3 vecSum;
    for (std::uint32_t i = 0; i < uiVertices; ++i)
    {
        const SMeshLodVertex& source = lod.Vertices[i];
        const SVector3 vecLocal = LegacyMeshVector(source.Position, bFlipped);
        // q is the lookup position for the jitter, wind and occlusion curves; a vertex without a
        // stored distance uses 0.
        const float q = i < lod.m_vVertexDistances.size() ? lod.m_vVertexDistances[i] : 0.0f;
        SVector3 P = matFrame.Transform(vecLocal) * s;
        // Moves a vertex sitting on the pivot: at width 2, one nearer than 0.002 gains 0.002 in z.
        if (P.Length() < 0.001f * s)
            P.z += 0.001f * s;
        SMeshVertex& v = mesh.m_pVertices[i];
        SMeshVertexExtra& e = mesh.m_pVertexExtras[i];
        v.m_vecNormal = matFrame.Transform(LegacyMeshVector(source.Normal, bFlipped));
        v.m_vecBinormal = matFrame.Transform(LegacyMeshVector(source.Binormal, bFlipped));
        v.m_vecTangent = matFrame.Transform(LegacyMeshVector(source.Tangent, bFlipped));
        if (fJitter != 0.0f)
        {
            // Vertices at one place jitter alike, so split edges stay closed.
            std::uint32_t uiJitter = 0;
            // The seed depends on the coordinate sum, so (0.1, 0.2, 0) and (0.2, 0.1, 0) get the
            // same draw too. A seed parameter of 0 gives one draw for the whole leaf.
            SeedRandomIndex(uiJitter,
                            std::uint32_t(std::int64_t(std::fabs(vecLocal.x + vecLocal.y + vecLocal.z) * 1000.0f *
                                                       fJitterSeed)));
            const float u = DrawRandom(uiJitter);
            P += v.m_vecNormal * ((2.0f * u - 1.0f) * fJitter * ParamCurve(R_MESHES_JITTER, q));
        }
        v.m_afAnchor[0] = m_vecLeafPos.x;
        v.m_afAnchor[1] = m_vecLeafPos.y;
        v.m_afAnchor[2] = m_vecLeafPos.z;
        v.m_vecPosition = P + m_vecLeafPos;
        v.m_afTexCoords[0] = source.TexCoord[0];
        v.m_afTexCoords[1] = source.TexCoord[1];
        v.m_afTexCoords[2] = std::clamp(ParamCurve(R_WIND_SCALAR, q) * fWindScalar, -10.0f, 10.0f);
        v.m_afTexCoords[3] = fWindKey;
        v.m_sAttributes = attributes;
        v.m_fBinormalW = fRandom;
        v.m_uiColor = 0;
        v.m_afLodData[3] = 1.0f;
        v.m_afAnchor[3] = pAsset->RippleDirectionIsNormal ? PackDirection(v.m_vecNormal) : fRippleKey;
        e.m_vAmbientOcclusion[0] = 0.0f;
        e.m_vAmbientOcclusion[1] = 0.0f;
        e.m_vAmbientOcclusion[2] = 0.0f;
        e.m_vAmbientOcclusion[3] = 1.0f + (std::min(fOcclusion, 1.0f) - 1.0f) * ParamCurve(R_AMBIENT_OCCLUSION_DIMMING, q);
        e.m_afValues7[0] = 0.0f;
        e.m_afValues7[1] = 0.0f;
        e.m_afValues7[2] = m_vecMeshExtra.x;
        e.m_afValues7[3] = m_vecMeshExtra.y;
        e.m_afValues7[4] = m_vecMeshExtra.z;
        e.m_afValues7[5] = source.TexCoord2[0];
        e.m_afValues7[6] = source.TexCoord2[1];
        vecSum += v.m_vecPosition;
    }

    const bool bPerVertex = ParamBool(R_LIGHTING_PER_VERTEX_SMOOTHING);
    // Normals bend away from a reference point, as if the leaf were part of a rounded crown.
    const auto bendFrom = [&](const SVector3& vecFrom, float fAmount) {
        for (std::uint32_t i = 0; i < uiVertices; ++i)
        {
            SMeshVertex& v = mesh.m_pVertices[i];
            // Per vertex the direction varies over the leaf; otherwise one direction serves all.
            // Vertices very close to the point are skipped because they have no usable direction.
            SVector3 d = (bPerVertex ? v.m_vecPosition : m_vecLeafPos) - vecFrom;
            if (bPerVertex && d.LengthSquared() < 0.001f * s)
                continue;
            d.Normalize();
            BendLeafVertex(v, d, fAmount);
        }
    };
    const float fLocal = ParamFloat(R_LIGHTING_LOCAL_SMOOTHING);
    // Whole-leaf bending is guarded once, up front. The squared distance is compared with 0.001 of
    // the width, so width 2 needs more than about 0.045 between the points.
    if (fLocal > 0.0f && uiVertices > 0 &&
        (bPerVertex || (m_vecLeafPos - m_vecStartPosition).LengthSquared() > 0.001f * s))
        bendFrom(m_vecStartPosition, fLocal);
    const float fGlobal = ParamFloat(R_LIGHTING_GLOBAL_SMOOTHING);
    SVector3 vecGlobal;
    if (fGlobal > 0.0f && uiVertices > 0 && GetGlobalLightingPoint(vecGlobal) &&
        (bPerVertex || (m_vecLeafPos - vecGlobal).Normalized().LengthSquared() > 0.001f * s))
        bendFrom(vecGlobal, fGlobal);
    const float fPuffiness = ParamFloat(R_LIGHTING_PUFFINESS);
    if (fPuffiness > 0.0f && uiVertices > 0)
    {
        // The average of the final positions, jitter included. This bend comes last, on normals
        // the two steps above may have changed; a vertex at the centre has no direction and is
        // skipped.
        const SVector3 c = vecSum / float(uiVertices);
        for (std::uint32_t i = 0; i < uiVertices; ++i)
        {
            SMeshVertex& v = mesh.m_pVertices[i];
            if (v.m_vecPosition == c)
                continue;
            BendLeafVertex(v, (v.m_vecPosition - c).Normalized(), fPuffiness);
        }
    }

    // Comes after the loop has written the occlusion values. The early returns above do not reach
    // the state change that follows.
    mesh.ApplyAmbientOcclusion(false, false);
    SetState(NS_HAS_SKIN, true);
}
