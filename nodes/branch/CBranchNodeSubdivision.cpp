/*
 * Prepares a branch's skin to take part in a cage that joins it with other nodes.
 * BuildSmoothedSpine turns the level 0 spine into a denser, smooth curve, while
 * BuildSubdivisionSkin converts the level 0 skin into cage vertices, quads and faces, adds a band
 * joining the base to the intersection ring, and registers the branch with its cage. Both write
 * into the record behind m_pSubdivision and do nothing without it.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/branch/SSubdivisionSkin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Wind values a cage vertex carries: entries 2, 5, 8 and 11 of the attribute block.
void CopyCageWindValues(const SVertexAttributes& attributes, float afOut[4])
{
    afOut[0] = attributes.m_afValues[2];
    afOut[1] = attributes.m_afValues[5];
    afOut[2] = attributes.m_afValues[8];
    afOut[3] = attributes.m_afValues[11];
}

void CopyCageVector(const SVector3& vec, float afOut[3])
{
    afOut[0] = vec.x;
    afOut[1] = vec.y;
    afOut[2] = vec.z;
}
} // namespace

// Samples a uniform cubic B-spline with the spine points as controls. Such a curve passes near its
// controls rather than through them, so kinks are rounded and the result differs slightly from the
// level 0 spine.
void CBranchNode::BuildSmoothedSpine()
{
    if (!m_pSubdivision)
        return;
    std::vector<SSpinePoint>& aSmoothed = m_pSubdivision->m_vSmoothedSpine;
    aSmoothed.clear();
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    const int n = int(aPoints.size());
    if (n == 0)
        return;
    // The cage's own level is not known to the branch yet: five samples per span.
    const int s = 5;
    // Clamping repeats the end points, which lets the loop below ask for controls before the first
    // and after the last point.
    auto point = [&](int i) -> const SSpinePoint& { return aPoints[std::size_t(std::clamp(i, 0, n - 1))]; };
    auto append = [&](const SMatrix3x3& matFrame, const SVector3& vecPosition, float fRadius) {
        // Skips a sample at exactly the position of the one before, so that neighbours do not form
        // a span without length.
        if (!aSmoothed.empty() && aSmoothed.back().m_vecPosition == vecPosition)
            return;
        SSpinePoint sample;
        sample.m_mFrame = matFrame;
        sample.m_vecPosition = vecPosition;
        sample.m_fRadius = fRadius;
        aSmoothed.push_back(sample);
    };
    // Starting at -1 makes all four controls the first point, so the curve begins there.
    for (int i = -1; i <= n - 1; ++i)
    {
        const SSpinePoint* apControl[4] = {&point(i - 2), &point(i - 1), &point(i), &point(i + 1)};
        for (int j = 0; j < s; ++j)
        {
            const float w = float(j) / float(s);
            const float w2 = w * w;
            const float w3 = w2 * w;
            // The four weights sum to 1. At w 0 they are 1/6, 4/6, 1/6 and 0.
            const float afWeights[4] = {(1.0f - w) * (1.0f - w) * (1.0f - w) / 6.0f,
                                        (3.0f * w3 - 6.0f * w2 + 4.0f) / 6.0f,
                                        (-3.0f * w3 + 3.0f * w2 + 3.0f * w + 1.0f) / 6.0f, w3 / 6.0f};
            SVector3 vecPosition(0, 0, 0);
            float fRadius = 0.0f;
            SVector3 aRows[3] = {SVector3(0, 0, 0), SVector3(0, 0, 0), SVector3(0, 0, 0)};
            for (int c = 0; c < 4; ++c)
            {
                vecPosition += apControl[c]->m_vecPosition * afWeights[c];
                fRadius += apControl[c]->m_fRadius * afWeights[c];
                for (int r = 0; r < 3; ++r)
                    aRows[r] += apControl[c]->m_mFrame.GetRow(r) * afWeights[c];
            }
            SMatrix3x3 matFrame;
            for (int r = 0; r < 3; ++r)
                matFrame.SetRow(r, aRows[r]);
            // Averaged axes are in general neither unit length nor perpendicular.
            matFrame.Orthonormalize();
            append(matFrame, vecPosition, fRadius);
        }
    }
    // The last span stops short of the final point, so that point is added as it stands.
    append(aPoints.back().m_mFrame, aPoints.back().m_vecPosition, aPoints.back().m_fRadius);

    float fLength = 0.0f;
    for (std::size_t i = 0; i < aSmoothed.size(); ++i)
    {
        if (i > 0)
            fLength += (aSmoothed[i].m_vecPosition - aSmoothed[i - 1].m_vecPosition).Length();
        // Lengths are measured anew on the smoothed samples. The fractions need the total, hence
        // the second loop.
        aSmoothed[i].m_fLength = fLength;
    }
    // Samples that all coincide sit at the start.
    for (SSpinePoint& sample : aSmoothed)
        sample.m_fPositionFraction = fLength > 0.0f ? sample.m_fLength / fLength : 0.0f;
}

// Rebuilds the cage data from the level 0 skin, so that skin, the quad indices and the
// intersection ring have to be ready before the call. The order inside matters too: relax weights
// are stored on the cage vertices before the faces copy them, and the band copies corners from
// finished skin faces.
void CBranchNode::BuildSubdivisionSkin()
{
    if (!m_pSubdivision)
        return;
    SSubdivisionSkin& record = *m_pSubdivision;
    // Without a cage the skin data has no use, so it is released and the branch joins nothing.
    if (GetCage() == nullptr && FindOwningCage() == nullptr)
    {
        record.m_vCageVertices.clear();
        FreeSkinBuffers();
        record.m_vFaces.clear();
        return;
    }

    const SSkinMesh& skin = m_sLod0.m_sMainSkin;
    const std::uint32_t uiVertices = skin.m_uiNumVertices;
    // Offsets already present are kept, and added vertices start with none.
    record.m_vVertexOffsets.resize(uiVertices, SVector3(0, 0, 0));
    record.m_vCageVertices.resize(uiVertices);
    for (std::uint32_t i = 0; i < uiVertices; ++i)
    {
        const SMeshVertex& vertex = skin.m_pVertices[i];
        SCageVertex& cage = record.m_vCageVertices[i];
        cage = SCageVertex();
        // A cage vertex has the same index as its skin vertex, which the quads below depend on.
        cage.m_vecPosition = vertex.m_vecPosition;
        cage.m_afTexCoords[0] = vertex.m_afTexCoords[0];
        cage.m_afTexCoords[1] = vertex.m_afTexCoords[1];
        cage.m_vecTangent = vertex.m_vecTangent;
        cage.m_vecNormal = vertex.m_vecNormal;
        CopyCageWindValues(vertex.m_sAttributes, cage.m_afWind);
        cage.m_vecDisplacement = record.m_vVertexOffsets[i];
    }
    if (uiVertices == 0)
        return;

    const float fRelaxScale = GetFloatSetting(R_SKIN_SUBDIVISION_RELAX_SCALE);
    for (const SSpinePoint& point : m_sLod0.m_vSpinePoints)
    {
        const float t = point.m_fPositionFraction;
        // Without an intersection ring the weight starts at zero at the base and grows with the
        // root of the position: fraction 0.25 and radius 2 give 1. With a ring, the full radius
        // counts from the base on.
        const float fBase = record.m_vIntersectionRing.empty() ? std::sqrt(std::max(t, 0.0f)) * point.m_fRadius
                                                               : point.m_fRadius;
        const float fWeight = fBase * SkinCurveAt(R_SKIN_SUBDIVISION_RELAX_SCALE, t) * fRelaxScale;
        for (int k = 0; k < point.m_nVertexCount; ++k)
        {
            const std::size_t uiIndex = std::size_t(point.m_nFirstVertex + k);
            // A negative first vertex turns into a huge unsigned index here and is skipped as
            // well.
            if (uiIndex < record.m_vCageVertices.size())
                record.m_vCageVertices[uiIndex].m_fRelaxWeight = fWeight;
        }
    }

    const bool bBand = !record.m_vIntersectionRing.empty() && !record.m_bIntersectionFailed;
    // Faces and quads are parallel arrays: the b band entries come first and skin quad k sits at b
    // + k.
    const std::size_t b = bBand ? record.m_vIntersectionRing.size() : 0;
    const std::size_t q = record.m_vQuadIndices.size() / 4;
    record.m_vFaces.assign(b + q, SCageFace());
    record.m_vQuads.assign(b + q, SCageQuad());
    if (record.m_vFaces.empty())
        return;
    if (!m_sLod0.m_vSpinePoints.empty())
        record.m_sFirstPointAttributes = m_sLod0.m_vSpinePoints.front().m_sAttributes;

    const std::uint32_t* pSkinQuads = skin.m_pQuadIndices;
    for (std::size_t k = 0; k < q; ++k)
    {
        SCageFace& face = record.m_vFaces[b + k];
        face.m_pOwner = this;
        face.m_ucFlagA = 1;
        face.m_ucSkinFace = 1;
        SCageQuad& quad = record.m_vQuads[b + k];
        quad.m_ucFlag = 1;
        for (int c = 0; c < 4; ++c)
        {
            const std::uint32_t v = record.m_vQuadIndices[4 * k + std::size_t(c)];
            quad.m_anVertices[c] = std::int32_t(v);
            if (v >= uiVertices)
                continue;
            const SMeshVertex& vertex = skin.m_pVertices[v];
            SCageFace::SCorner& corner = face.m_aCorners[c];
            CopyCageVector(vertex.m_vecPosition, corner.m_afPosition);
            corner.m_afTexCoords[0] = vertex.m_afTexCoords[0];
            corner.m_afTexCoords[1] = vertex.m_afTexCoords[1];
            corner.m_fRelaxWeight = record.m_vCageVertices[v].m_fRelaxWeight;
            CopyCageVector(record.m_vCageVertices[v].m_vecDisplacement, corner.m_afDisplacement);
            CopyCageWindValues(vertex.m_sAttributes, corner.m_afWind);
            corner.m_fExtra = skin.m_pVertexExtras != nullptr ? skin.m_pVertexExtras[v].m_afValues16[0] : 0.0f;
        }
        // A skin that closes in a point gives its tip quads two corners on the tip.
        for (int c = 0; c < 4; ++c)
        {
            // The comparison is by bytes, so the corners must match exactly. The modulo includes
            // the edge from corner 3 back to corner 0.
            if (std::memcmp(face.m_aCorners[c].m_afPosition, face.m_aCorners[(c + 1) % 4].m_afPosition,
                            sizeof(face.m_aCorners[c].m_afPosition)) == 0)
                face.m_ucCollapsible = 1;
        }
        // The seam: the quad uses the merged vertex, the corner keeps the seam's coordinates.
        if (pSkinQuads != nullptr && 4 * k + 3 < skin.m_uiNumQuadIndices)
        {
            const std::uint32_t* pQuad = &record.m_vQuadIndices[4 * k];
            const std::uint32_t* pSkinQuad = pSkinQuads + 4 * k;
            // Corners 0 and 3 normally have the higher index along the ring, so a lower one means
            // the quad wraps. In a merged ring from 100 to 107, the pair 101, 100 is ordinary and
            // the closing pair 100, 107 is the seam. Its texture coordinates then come from the
            // vertex the skin's own quad uses, so the texture does not run backwards across that
            // quad.
            for (const auto& [nCorner, bSeam] : {std::pair{0, pQuad[0] < pQuad[1]}, std::pair{3, pQuad[3] < pQuad[2]}})
            {
                const std::uint32_t uiSeam = pSkinQuad[nCorner];
                if (bSeam && uiSeam < uiVertices)
                {
                    face.m_aCorners[nCorner].m_afTexCoords[0] = skin.m_pVertices[uiSeam].m_afTexCoords[0];
                    face.m_aCorners[nCorner].m_afTexCoords[1] = skin.m_pVertices[uiSeam].m_afTexCoords[1];
                }
            }
        }
    }

    if (b > 0 && !TestState(NS_EXTENSION) && !m_sLod0.m_vSpinePoints.empty())
    {
        // Ring vertices go after the skin's, which leaves the existing indices valid; m is the
        // index of the first one.
        const std::int32_t m = std::int32_t(record.m_vCageVertices.size());
        record.m_vCageVertices.insert(record.m_vCageVertices.end(), record.m_vIntersectionRing.begin(),
                                      record.m_vIntersectionRing.end());
        const std::int32_t f = m_sLod0.m_vSpinePoints.front().m_nFirstVertex;
        const std::size_t last = b - 1;
        for (std::size_t l = 0; l < b; ++l)
        {
            const std::int32_t nl = std::int32_t(l);
            SCageQuad& quad = record.m_vQuads[l];
            // The last quad closes the ring. With b 8, f 0 and m 72, quad 0 is 1, 0, 72, 73 and
            // quad 7 is 0, 7, 79, 72.
            quad.m_anVertices[0] = l == last ? f : f + nl + 1;
            quad.m_anVertices[1] = f + nl;
            quad.m_anVertices[2] = m + nl;
            quad.m_anVertices[3] = l == last ? m : m + nl + 1;
            quad.m_ucFlag = 1;

            SCageFace& face = record.m_vFaces[l];
            face.m_pOwner = this;
            face.m_ucFlagA = 1;
            face.m_ucSkinFace = 0;
            // Relies on the first b skin quads lying round the base in the same order as the ring.
            // Their corners 3 and 2 form the base edge, which becomes corners 0 and 1 of the band.
            const SCageFace& skinFace = record.m_vFaces[std::min(b + l, record.m_vFaces.size() - 1)];
            face.m_aCorners[0] = skinFace.m_aCorners[3];
            face.m_aCorners[1] = skinFace.m_aCorners[2];
            // Corner 2 takes ring point l and corner 3 the next one, matching the vertex order of
            // the quad.
            const std::size_t aRing[2] = {l, l == last ? 0 : l + 1};
            for (int c = 2; c < 4; ++c)
            {
                const std::size_t r = aRing[c - 2];
                const SCageVertex& ringPoint = record.m_vIntersectionRing[r];
                SCageFace::SCorner& corner = face.m_aCorners[c];
                corner = SCageFace::SCorner();
                CopyCageVector(ringPoint.m_vecPosition, corner.m_afPosition);
                // The parent's displacement of its rim vertex, so that both sides meet in the cage.
                CopyCageVector(ringPoint.m_vecDisplacement, corner.m_afDisplacement);
                std::copy(ringPoint.m_afWind, ringPoint.m_afWind + 4, corner.m_afWind);
                // Relax weight and the first texture coordinate continue from the base corner on
                // the same side. The second coordinate comes from m_vRingV where it has an entry.
                const SCageFace::SCorner& from = skinFace.m_aCorners[c == 2 ? 2 : 3];
                corner.m_fRelaxWeight = from.m_fRelaxWeight;
                corner.m_afTexCoords[0] = from.m_afTexCoords[0];
                corner.m_afTexCoords[1] = r < record.m_vRingV.size() ? record.m_vRingV[r] : from.m_afTexCoords[1];
            }
            // Corners copied from the skin face may carry relaxation values, so all four are
            // cleared before the relaxing step.
            for (SCageFace::SCorner& corner : face.m_aCorners)
                std::fill(corner.m_afRelaxation, corner.m_afRelaxation + 3, 0.0f);
        }
        // Called after the loop, once the band faces and the appended ring vertices are complete.
        RelaxSubdivisionSkin();
    }

    record.m_sSkin.ResetCounts();
    if (!record.m_vFaces.empty() && !record.m_bIntersectionFailed)
    {
        // Joining comes last, when the faces are filled in, and is left out after a failed
        // intersection. A cage from GetCage takes precedence over an owning one.
        if (CNode* pCage = GetCage() != nullptr ? GetCage() : FindOwningCage())
            pCage->AddParticipant(this);
    }
}
