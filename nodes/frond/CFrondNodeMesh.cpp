/*
 * Lays a leaf mesh over the frond's bent path and answers where child nodes attach to the result.
 * BuildMeshGeometry picks a mesh level with GetMeshLodIndex, has PrepareMeshFrondSkin size the
 * skin and write its indices, then places vertices by looking up mesh y along the path and mesh x
 * along the ribs. It reads the path, ribs, mesh id and largest width that BuildFrondPath leaves in
 * the node, so that call has to come first. GetAttachmentFrame reads the finished vertices of the
 * base level, so it depends on geometry having been built.
 */
#include "nodes/frond/CFrondNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/GeneratorChildren.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/SpinePolyline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// A vector of the mesh expressed in the frame's rows.
SVector3 FrondMeshInFrame(const SVector3& r, const SMatrix3x3& matFrame)
{
    return matFrame.GetRow(0) * r.x + matFrame.GetRow(1) * r.y + matFrame.GetRow(2) * r.z;
}

// Whether the box holds anything: every min at or below its max, and some length along Y.
bool FrondMeshBoxUsable(const std::array<float, 6>& afBox)
{
    for (int i = 0; i < 3; ++i)
    {
        // The negated test also turns away NaN. A box flat in X or Z still passes; one flat in Y
        // does not, because BuildMeshGeometry measures the place along the frond by Y.
        if (!(afBox[std::size_t(i)] <= afBox[std::size_t(i + 3)]))
            return false;
    }
    return afBox[1] != afBox[4];
}

// The sample of a rib at fAcross, moved along the path's start axis for mesh parts before the path.
SSpinePoint FrondMeshRibSample(const SSpinePoint& seed, const std::vector<SSpinePoint>& aRib, float fAcross,
                               int nMode, const SVector3& vecShift)
{
    SSpinePoint sample = seed;
    SampleSpinePolyline(sample, aRib, fAcross, nMode);
    sample.m_vecPosition = sample.m_vecPosition + vecShift;
    return sample;
}

} // namespace

const SMeshInfo* CFrondNode::FrondMesh() const
{
    // Id 0 means no mesh; BuildFrondPath folds ids below 1 into it.
    if (m_nMesh == 0)
        return nullptr;
    return LeafMeshOfId(FrondModel(), m_nMesh);
}

// Larger products of resolution and fX give a lower level index. The result can also be
// knUseBuiltInFrondMesh, which is no index, so callers have to test for it. A mesh with three
// levels, or no mesh, goes through the fixed formula at the end; other counts spread over the
// levels they have.
int CFrondNode::GetMeshLodIndex(const SMeshInfo* pMesh, float fX) const
{
    const CTreeModel* pModel = FrondModel();
    const float fResolution = pModel != nullptr ? std::clamp(pModel->GetResolution(), 0.0f, 1.0f) : 1.0f;
    const int nLods = pMesh != nullptr ? int(pMesh->m_vLods.size()) : 0;
    const int nOffset = ParamInt(R_MATERIAL_MESH_INDEX);
    // A level the mesh does not hold counts as empty: step down to the last one with vertices.
    const auto stepDown = [pMesh, nLods](int i) {
        // The walk ends at level 0 even when that one is empty, so the caller still has to check
        // for vertices.
        while (i > 0 && (i >= nLods || pMesh->m_vLods[std::size_t(i)].Vertices.empty()))
            --i;
        return i;
    };
    if (pMesh != nullptr && nLods != 3)
    {
        // The generator's own resolution curve, without the node's edit.
        float fR = 1.0f;
        if (m_pGenerator != nullptr)
            if (auto* pProperty =
                    dynamic_cast<CSplineProperty*>(m_pGenerator->GetPropertyByIndex(R_MATERIAL_MESH_RESOLUTION)))
            {
                pProperty->EnsureProfileCurve();
                fR = pProperty->GetProfileCurve()->Evaluate(fResolution);
            }
        if (!(fR > 0.0f) && !HasVisibleChildGenerator(FrondModel(), m_pGenerator))
            return knUseBuiltInFrondMesh;
        // Adding 0.5 before the cut to int rounds to the nearest level. With five levels, fR 1, fX
        // 0.5 and no offset, 4 * 0.5 + 0.5 = 2.5 gives level 2. A mesh without levels yields a
        // negative i and returns 0, which BuildMeshGeometry then rejects by its size check.
        const int i = std::min(int(float(nLods - 1) * (1.0f - fR * fX) + 0.5f) + nOffset, nLods - 1);
        return i < 1 ? 0 : stepDown(i);
    }
    const float fK = 2.0f - float(std::clamp(nOffset, 0, 2));
    const float fR = ParamCurve(fResolution, R_MATERIAL_MESH_RESOLUTION);
    if (!(fR > 0.0f) && !HasVisibleChildGenerator(FrondModel(), m_pGenerator))
        return knUseBuiltInFrondMesh;
    // The offset limits how fine the result can get. With fR * fX at 1, offset 0 gives 2 -
    // int(2.75) = 0, offset 1 gives 2 - int(1.75) = 1, and offset 2 stays at 2.
    const int i = std::clamp(2 - int(fK * fR * fX + 0.75f), 0, 2);
    return pMesh != nullptr ? stepDown(i) : i;
}

// Writes sizes and indices; the vertices are left for BuildMeshGeometry to fill. A two-sided skin
// holds the front's vertices first and the back's from uiV on, a layout BuildMeshGeometry relies
// on. nLod must already be a valid level.
void CFrondNode::PrepareMeshFrondSkin(SSkinMesh& skin, const SMeshInfo& mesh, int nLod, bool bTwoSided)
{
    const CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nLod)];
    const std::uint32_t uiV = std::uint32_t(lod.Vertices.size());
    skin.SetAnchor(m_vecStartPosition, false);
    skin.ResizeVertices(bTwoSided ? 2u * uiV : uiV);
    const std::uint32_t uiIndices = std::uint32_t(lod.Indices.size());
    skin.ResizeIndices(bTwoSided ? 2u * uiIndices : uiIndices);
    for (std::uint32_t i = 0; i < uiIndices; ++i)
        skin.m_pIndices[i] = std::uint32_t(lod.Indices[i]);
    if (bTwoSided)
    {
        // Back triangles share the front's places with the other winding.
        for (std::uint32_t t = 0; t + 2 < uiIndices; t += 3)
        {
            // Swapping the last two corners reverses the winding: with uiV 10, the triangle 0, 1,
            // 2 gets the back 10, 12, 11.
            skin.m_pIndices[uiIndices + t] = std::uint32_t(lod.Indices[t]) + uiV;
            skin.m_pIndices[uiIndices + t + 1] = std::uint32_t(lod.Indices[t + 2]) + uiV;
            skin.m_pIndices[uiIndices + t + 2] = std::uint32_t(lod.Indices[t + 1]) + uiV;
        }
    }
    const CTreeModel* pModel = FrondModel();
    if (pModel != nullptr && pModel->IsLeafGeometryQuads())
    {
        const std::uint32_t uiQuads = std::uint32_t(lod.QuadIndices.size());
        skin.ResizeQuadIndices(bTwoSided ? 2u * uiQuads : uiQuads);
        for (std::uint32_t i = 0; i < uiQuads; ++i)
            skin.m_pQuadIndices[i] = std::uint32_t(lod.QuadIndices[i]);
        if (bTwoSided)
        {
            for (std::uint32_t q = 0; q + 3 < uiQuads; q += 4)
                for (std::uint32_t c = 0; c < 4; ++c)
                    skin.m_pQuadIndices[uiQuads + q + c] = std::uint32_t(lod.QuadIndices[q + 3 - c]) + uiV;
        }
    }
    else
    {
        skin.ClearQuadIndices(true);
    }
    // Mirroring negates mesh x, which turns the winding around; the flip waits until the front and
    // back indices are both written so that it covers the two.
    if ((m_uFrondFlags & FF_MIRROR) != 0)
        skin.FlipWinding();
}

// Rebuilds the pair from the current path at detail fX. Both skins are emptied first, so an early
// return for a missing path, mesh or level does not leave the former shape behind.
void CFrondNode::BuildMeshGeometry(SLodSkinPair& pair, int /*nLevel*/, float fX)
{
    pair.m_main.ResetCounts();
    pair.m_back.ResetCounts();
    m_uFrondFlags &= std::uint8_t(~FF_BACK_MATERIAL);
    const int nPath = int(m_aPath.size());
    if (nPath == 0)
        return;

    const SMeshInfo* pMesh = FrondMesh();
    int nLod = 0;
    if (m_nMesh != knBuiltInLeafMesh)
    {
        nLod = GetMeshLodIndex(pMesh, ParamCurve(fX, R_DYNAMIC_LOD_MESH));
        if (nLod == knUseBuiltInFrondMesh)
        {
            // The id itself is overwritten, since FrondMesh and the box test below go by m_nMesh.
            // It stays that way until BuildFrondPath resolves a mesh again.
            m_nMesh = knBuiltInLeafMesh;
            pMesh = FrondMesh();
            nLod = 0;
        }
    }
    if (pMesh == nullptr || nLod < 0 || std::size_t(nLod) >= pMesh->m_vLods.size())
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nLod)];
    // The built-in mesh is made in memory and has no file box; its own extents stand in.
    if (!FrondMeshBoxUsable(m_nMesh == knBuiltInLeafMesh ? lod.Extents : lod.OrigExtents) || lod.Vertices.empty())
        return;

    const bool bTwoSided = ParamBool(R_MATERIAL_TWO_SIDED);
    const bool bMirror = (m_uFrondFlags & FF_MIRROR) != 0;
    SSkinMesh& front = pair.m_main;
    PrepareMeshFrondSkin(front, *pMesh, nLod, bTwoSided);
    front.SetAnchor(m_vecStartPosition, false);
    front.m_bVertexPivots = true;

    const std::uint32_t uiV = std::uint32_t(lod.Vertices.size());
    const float fYMin = lod.Extents[1];
    const float fLy = lod.Extents[4] - lod.Extents[1];
    const float fHalfWidth = std::max(std::fabs(lod.Extents[0]), std::fabs(lod.Extents[3]));
    const float fLength = m_aPath.back().m_point.m_fLength - m_aPath.front().m_point.m_fLength;
    const float fHeightScale = ParamFloat(R_SHAPE_SCALE_HEIGHT);
    const float fAlignment = ParamFloat(R_LIGHTING_ALIGNMENT);
    const float fSpread = ParamFloat(R_LIGHTING_SPREAD);
    const float fHeightAmount = ParamFloat(R_SHAPE_HEIGHT_AMOUNT) * m_fLargestWidth;
    const float fHeightOffset = ParamFloat(R_SHAPE_HEIGHT_OFFSET);
    const int nMode = SVertexAttributes::CurrentMode();
    const float fSeed = float(GetSeedId()) * (1.0f / 2147483648.0f);
    const CTreeModel* pModel = FrondModel();
    const SFrondVertexRules rules(*this);
    CNode* pParent = GetParentNode();
    const SVector3 vecStartAxis = m_aPath.front().m_point.m_mFrame.GetRow(2);

    SBox box;
    for (int nSide = 0; nSide < (bTwoSided ? 2 : 1); ++nSide)
    {
        const float fE = nSide == 0 ? 1.0f : -1.0f;
        for (std::uint32_t i = 0; i < uiV; ++i)
        {
            const SMeshLodVertex& source = lod.Vertices[i];
            // Measured from y = 0, not from the mesh's lowest point: y = 0 sits at the path's
            // start and negative y before it. A mesh from -0.2 to 0.8 has fLy 1, so its tip gets
            // fD 0.8; one from 0.5 to 1.5 reaches 1.5, beyond the path's end.
            const float fD = fLy != 0.0f ? source.Position.y / fLy : 0.0f;

            // The two path points around the vertex's place along the frond.
            int a = 0;
            int b = 0;
            float fF = 0.0f;
            if (fD <= 0.0f)
                a = b = 0;
            else if (fD == 1.0f)
                a = b = nPath - 1;
            else if (fD > 1.0f)
            {
                a = std::max(nPath - 2, 0);
                b = nPath - 1;
                const float fLast = m_aPath[std::size_t(b)].m_point.m_fLength;
                const float fDd = fLast - m_aPath[std::size_t(a)].m_point.m_fLength;
                // Extends the last segment past its end. With the last two points at lengths 8 and
                // 10 and fD 1.1, fF is (1 + 2) / 2 = 1.5, half a segment beyond the last point.
                fF = fDd > 0.0f ? ((fD - 1.0f) * fLast + fDd) / fDd : 1.0f;
            }
            else
            {
                for (int j = 0; j + 1 < nPath; ++j)
                {
                    const float fTa = m_aPath[std::size_t(j)].m_point.m_fPositionFraction;
                    const float fTb = m_aPath[std::size_t(j + 1)].m_point.m_fPositionFraction;
                    // The strict fTa < fTb keeps the division below from a zero span. The loop
                    // runs on after a match, so on a shared point the later segment wins with fF
                    // 0, and its start point supplies the unblended direction.
                    if (fTa <= fD && fD <= fTb && fTa < fTb)
                    {
                        a = j;
                        b = j + 1;
                        fF = (fD - fTa) / (fTb - fTa);
                    }
                }
            }
            const SFrondPathPoint& pathA = m_aPath[std::size_t(a)];
            const SFrondPathPoint& pathB = m_aPath[std::size_t(b)];
            const SVector3 vecSpine =
                pathA.m_point.m_vecPosition + (pathB.m_point.m_vecPosition - pathA.m_point.m_vecPosition) * fF;
            const SVector3 vecDirection = pathA.m_point.m_mFrame.GetRow(2).Normalized();

            const float fMeshX = bMirror ? -source.Position.x : source.Position.x;
            const float fAcross = fHalfWidth > 0.0f ? std::fabs(fMeshX) / fHalfWidth : 0.0f;
            const int nRibSide = fMeshX < 0.0f ? 1 : 0;
            // Mesh parts before the path's start reach back along its first axis.
            const SVector3 vecShift = fD < 0.0f ? vecStartAxis * (fD * fLength) : SVector3();

            const SSpinePoint sampleA =
                FrondMeshRibSample(pathA.m_point, pathA.Rib(nRibSide), fAcross, nMode, vecShift);
            const SSpinePoint sampleB =
                FrondMeshRibSample(pathB.m_point, pathB.Rib(nRibSide), fAcross, nMode, vecShift);
            // Blends position, frame (orthonormalised) and attributes alike.
            const SSpinePoint sample = SSpinePoint::Lerp(sampleA, sampleB, fF, nMode);
            SVector3 vecPosition = sample.m_vecPosition;
            SMatrix3x3 matG = sample.m_mFrame;

            // Each vertex weight mask pulls the vertex toward its own rib.
            const std::size_t uiMasks =
                std::min({pathA.MaskRibs(nRibSide).size(), pathB.MaskRibs(nRibSide).size(), lod.Layers.size()});
            // The mask ribs were counted on the level BuildFrondPath chose at fX 0, and this level
            // may hold another number of layers, hence the smallest of the three counts.
            for (std::size_t k = 0; k < uiMasks; ++k)
            {
                const std::vector<float>& afMask = lod.Layers[k];
                if (i >= afMask.size())
                    continue;
                const SSpinePoint maskA =
                    FrondMeshRibSample(pathA.m_point, pathA.MaskRibs(nRibSide)[k], fAcross, nMode, vecShift);
                const SSpinePoint maskB =
                    FrondMeshRibSample(pathB.m_point, pathB.MaskRibs(nRibSide)[k], fAcross, nMode, vecShift);
                const SVector3 vecQ = maskA.m_vecPosition + (maskB.m_vecPosition - maskA.m_vecPosition) * fF;
                // Masks apply in turn to the position already moved, so later ones weigh more: two
                // masks of 0.5 leave a quarter of the plain rib, a quarter of the first mask's and
                // half of the second's.
                vecPosition = vecPosition + (vecQ - vecPosition) * afMask[i];
            }

            // Ribs run outward along their Z. The turn about Y puts the reverse of that Z in row 0
            // and the rib's X in row 2; where mesh x is positive, the half turn about Z makes row
            // 0 point outward. Row 0 thus follows mesh +x on either side, and row 2 is the
            // surface's up.
            matG.RotateY(90.0f);
            if (fMeshX >= 0.0f)
                matG.RotateZ(180.0f);
            // The back negates normal and tangent but not the binormal, which keeps the handedness
            // of the three.
            SVector3 vecNormal = FrondMeshInFrame(source.Normal, matG) * fE;
            SVector3 vecTangent = FrondMeshInFrame(source.Tangent, matG) * fE;
            SVector3 vecBinormal = FrondMeshInFrame(source.Binormal, matG);
            SVector3 vecWanted = vecNormal;
            if (fAlignment != 0.0f)
                vecWanted = vecWanted + (vecDirection - vecWanted) * (fAlignment * ParamCurve(fD, R_LIGHTING_ALIGNMENT));
            if (fSpread != 0.0f)
            {
                // The tangent already carries fE, and multiplying by fE again below cancels it, so
                // both faces spread outward. The fAcross factor leaves the midrib unchanged.
                const SVector3 vecOut = fMeshX < 0.0f ? -vecTangent : vecTangent;
                vecWanted = vecWanted + (vecOut * fE - vecWanted) * (ParamCurve(fD, R_LIGHTING_SPREAD) * fAcross * fSpread);
            }
            if (!(vecWanted == vecNormal))
                TurnNormal(vecWanted.Normalized(), vecNormal, vecTangent, vecBinormal);
            if (bMirror)
                vecTangent = -vecTangent;

            const SVector3 vecUp = matG.GetRow(2);
            // Up to here mesh z had no part in the position. It is scaled by the frond's length: z
            // 0.1 on a length of 20, with scale and curve at 1, lifts the vertex by 2.
            if (source.Position.z != 0.0f && fHeightScale != 0.0f)
                vecPosition = vecPosition + vecUp * (fLength * source.Position.z * fHeightScale *
                                                     ParamCurve(fD, R_SHAPE_SCALE_HEIGHT));
            if (fHeightAmount != 0.0f && pModel != nullptr)
            {
                const float fH = pModel->SampleAssetMap(CAssets::c_nDisplacementHeightMap, m_nMaterial,
                                                        source.TexCoord[0], source.TexCoord[1]);
                // vecUp carries no fE, so front and back move together and keep sharing their
                // places.
                vecPosition = vecPosition + vecUp * (ParamCurve(fD, R_SHAPE_HEIGHT_AMOUNT) * (fH - fHeightOffset) *
                                                     fHeightAmount);
            }

            const std::uint32_t uiVertex = std::uint32_t(nSide) * uiV + i;
            SMeshVertex& v = front.m_pVertices[uiVertex];
            v.m_vecPosition = vecPosition;
            v.m_fPositionW = 1.0f;
            v.m_vecNormal = vecNormal;
            v.m_fNormalW = 0.0f;
            v.m_vecBinormal = vecBinormal;
            v.m_fBinormalW = fSeed;
            v.m_vecTangent = vecTangent;
            v.m_afTexCoords[0] = source.TexCoord[0];
            v.m_afTexCoords[1] = source.TexCoord[1];
            v.m_afLodData[0] = vecPosition.x;
            v.m_afLodData[1] = vecPosition.y;
            v.m_afLodData[2] = vecPosition.z;
            v.m_afLodData[3] = 1.0f;
            v.m_sAttributes = sample.m_sAttributes;
            v.m_afAnchor[0] = vecSpine.x;
            v.m_afAnchor[1] = vecSpine.y;
            v.m_afAnchor[2] = vecSpine.z;
            v.m_nPickIndex = 0;

            const float fAlongMesh = fLy != 0.0f ? (source.Position.y - fYMin) / fLy : 0.0f;
            SFrondVertexRules::SRow row = rules.MakeRow(fAlongMesh, fD);
            row.m_vecDirection = vecDirection;
            row.m_fParentPosition = pathA.m_fParentPosition + (pathB.m_fParentPosition - pathA.m_fParentPosition) * fF;
            if (rules.NeedsParentColor() && pParent != nullptr)
                row.m_afParentColor = pParent->GetColorAt(fD, m_nAnchorIndex, false, m_vecStartPosition);
            rules.Write(row, rules.MakeColumn(fAcross), fMeshX < 0.0f ? -1.0f : 1.0f, sample.m_vecAux, v,
                        front.m_pVertexExtras[uiVertex]);
            if (nSide == 0)
                box.AddPoint(vecPosition);
        }
    }
    SetBoundingBox(box);

    // Smoothing first: the back material's copy takes the finished surface.
    const float fSmooth = ParamFloat(R_LIGHTING_SMOOTH);
    if (fSmooth != 0.0f)
        front.SmoothVertices(fSmooth, bMirror);
    ApplyParentPuffiness(front);
    ApplyLightingAdjustments(pair);
    FinishBackMaterial(pair);
}

// Builds the frame from an anchor on one triangle of the base level, read from the bent vertices,
// so the anchor follows the bend. Index -1 passes the question to the parent. When the anchor's
// corners are not found, the outputs are left as they were.
bool CFrondNode::GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                                    SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                    float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId,
                                    CGenerator* pGenerator, bool bFlag)
{
    if (nAnchorIndex == -1)
    {
        CNode* pParent = GetParentNode();
        return pParent != nullptr &&
               pParent->GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame, matParentFrame,
                                           fAttachValue, fAttachRadius, pDetails, uiSeedId, pGenerator, bFlag);
    }
    const SMeshAnchor* pAnchor = nullptr;
    std::array<std::uint32_t, 3> auCorners{};
    if (!FindAnchorCorners(nAnchorIndex, pAnchor, auCorners))
        return false;
    const SMeshAnchor& anchor = *pAnchor;
    const bool bMirror = (m_uFrondFlags & FF_MIRROR) != 0;
    SVector3 avecCorner[3];
    for (int c = 0; c < 3; ++c)
        avecCorner[c] = m_lod0.m_main.m_pVertices[auCorners[std::size_t(c)]].m_vecPosition;
    const SVector3& A = avecCorner[0];
    const SVector3& B = avecCorner[1];
    const SVector3& C = avecCorner[2];
    // The components of BasePoint are corner weights: (1, 0, 0) gives A, and three equal thirds
    // give the middle of the triangle.
    const SVector3 vecP = A * anchor.BasePoint.x + B * anchor.BasePoint.y + C * anchor.BasePoint.z;
    const SVector3 vecQ = A * anchor.DirectionPoint.x + B * anchor.DirectionPoint.y + C * anchor.DirectionPoint.z;
    const SVector3 vecD = (vecQ - vecP).Normalized();
    // Starting from B instead of A gives the opposite normal, which makes up for the mirrored
    // mesh.
    const SVector3 vecN = bMirror ? (A - B).Normalized().Cross((C - B).Normalized()).Normalized()
                                  : (B - A).Normalized().Cross((C - A).Normalized()).Normalized();
    SMatrix3x3 matAnchor;
    const SVector3 vecRow0 = vecD.Cross(vecN).Normalized();
    matAnchor.SetRow(0, vecRow0);
    matAnchor.SetRow(1, vecD);
    matAnchor.SetRow(2, vecRow0.Cross(vecD).Normalized());
    matAnchor.Orthonormalize();
    matAnchor.RotateY(-90.0f);
    // fAngle counts quarter turns: 0.5 turns the frame by 45 degrees.
    matAnchor.RotateZ(fAngle * 90.0f);
    vecPosition = vecP;
    matFrame = matAnchor;
    matParentFrame = matAnchor;
    fAttachValue = (vecP - m_vecStartPosition).Length() + GetDistanceOffset();
    fAttachRadius = 1.0f;
    return true;
}
