/*
 * Adds triangles to a mesh by splitting until the refinable ones reach (1 + amount) times their
 * starting number. BuildStitchMesh copies the vertices into an SStitchWork, sorts the triangles by
 * priority and splits the first one on each pass, at its longest edge or at its centre. An edge
 * split is carried to the other refinable triangles with the same edge key. New vertices are
 * blends appended behind the old ones, so existing indices stay valid throughout. The mesh's own
 * arrays are rewritten once, at the end.
 */
#include "mesh/SSkinMesh.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/CPositionIds.h"
#include "mesh/SRefineTriangle.h"
#include "mesh/StitchMesh.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

constexpr float kfSameTolerance = 1e-5f;

// Compares component by component, so the tolerance bounds each difference rather than the
// distance between the points.
bool Near(const float* pA, const float* pB, int nCount)
{
    for (int i = 0; i < nCount; ++i)
    {
        if (std::fabs(pA[i] - pB[i]) > kfSameTolerance)
            return false;
    }
    return true;
}

bool Near(const SVector3& a, const SVector3& b)
{
    // Relies on x, y and z lying next to each other in SVector3.
    return Near(&a.x, &b.x, 3);
}

// The blend of two or three corners: means of the geometric fields, frames renormalised, id and
// colour channels as truncated integer means; everything else keeps its default.
void BlendCorners(const SMeshVertex* const* apCorners, const SMeshVertexExtra* const* apExtras, int nCorners,
                  SMeshVertex& sVertex, SMeshVertexExtra& sExtra)
{
    // The outputs are reset before the corners are read, so neither may be one of the corners.
    sVertex = SMeshVertex();
    sExtra = SMeshVertexExtra();
    const float fCount = float(nCorners);

    SVector3 vecPosition, vecNormal, vecBinormal, vecTangent, vecPivot;
    float afTexCoords[2] = {0.0f, 0.0f};
    float fMark = 0.0f;
    float afExtra[2] = {0.0f, 0.0f};
    // 64 bits hold the sum of three 32-bit ids without overflow.
    std::int64_t nIdSum = 0;
    std::uint32_t auiChannels[4] = {0, 0, 0, 0};
    for (int i = 0; i < nCorners; ++i)
    {
        const SMeshVertex& sCorner = *apCorners[i];
        vecPosition += sCorner.m_vecPosition;
        vecNormal += sCorner.m_vecNormal;
        vecBinormal += sCorner.m_vecBinormal;
        vecTangent += sCorner.m_vecTangent;
        vecPivot += SVector3(sCorner.m_afAnchor[0], sCorner.m_afAnchor[1], sCorner.m_afAnchor[2]);
        afTexCoords[0] += sCorner.m_afTexCoords[0];
        afTexCoords[1] += sCorner.m_afTexCoords[1];
        fMark += sCorner.m_afLodData[3];
        afExtra[0] += apExtras[i]->m_afValues0[0];
        afExtra[1] += apExtras[i]->m_afValues0[1];
        nIdSum += sCorner.m_nPickIndex;
        for (int nChannel = 0; nChannel < 4; ++nChannel)
            auiChannels[nChannel] += (sCorner.m_uiColor >> (8 * nChannel)) & 0xffu;
    }

    sVertex.m_vecPosition = vecPosition / fCount;
    sVertex.m_vecNormal = vecNormal / fCount;
    sVertex.m_vecBinormal = vecBinormal / fCount;
    sVertex.m_vecTangent = vecTangent / fCount;
    // The mean of unit vectors that differ is shorter than one, so the frame has to be scaled
    // back.
    sVertex.m_vecNormal.Normalize();
    sVertex.m_vecBinormal.Normalize();
    sVertex.m_vecTangent.Normalize();
    const SVector3 vecMeanPivot = vecPivot / fCount;
    sVertex.m_afAnchor[0] = vecMeanPivot.x;
    sVertex.m_afAnchor[1] = vecMeanPivot.y;
    sVertex.m_afAnchor[2] = vecMeanPivot.z;
    sVertex.m_afTexCoords[0] = afTexCoords[0] / fCount;
    sVertex.m_afTexCoords[1] = afTexCoords[1] / fCount;
    sVertex.m_afLodData[3] = fMark / fCount;
    // Ids 4 and 7 give 11 / 2 = 5.
    sVertex.m_nPickIndex = std::int32_t(nIdSum / nCorners);
    // Channel by channel, so an odd unit never spills into the next byte.
    std::uint32_t uiColor = 0;
    // Channel values 255 and 0 give 127. Halving the packed colour as one number would push the
    // lost half into the channel below.
    for (int nChannel = 0; nChannel < 4; ++nChannel)
        uiColor |= (auiChannels[nChannel] / std::uint32_t(nCorners)) << (8 * nChannel);
    sVertex.m_uiColor = uiColor;

    sExtra.m_afValues0[0] = afExtra[0] / fCount;
    sExtra.m_afValues0[1] = afExtra[1] / fCount;
}

// Working state of one refinement: the vertices and extras grow as vertices are added.
struct SStitchWork
{
    // aVertices and aExtras are parallel: one index addresses both, so they have to grow together,
    // as Append does.
    std::vector<SMeshVertex> aVertices;
    std::vector<SMeshVertexExtra> aExtras;
    CPositionIds ids;

    void MakeBlend(const int* anCorners, int nCorners, SMeshVertex& sVertex, SMeshVertexExtra& sExtra) const
    {
        // Three places, so nCorners may be at most 3. The pointers lead into the vectors and hold
        // just until the next Append, which may move the storage.
        const SMeshVertex* apCorners[3];
        const SMeshVertexExtra* apExtras[3];
        for (int i = 0; i < nCorners; ++i)
        {
            apCorners[i] = &aVertices[size_t(anCorners[i])];
            apExtras[i] = &aExtras[size_t(anCorners[i])];
        }
        BlendCorners(apCorners, apExtras, nCorners, sVertex, sExtra);
    }

    int Append(const SMeshVertex& sVertex, const SMeshVertexExtra& sExtra)
    {
        aVertices.push_back(sVertex);
        aExtras.push_back(sExtra);
        return int(aVertices.size()) - 1;
    }

    // The corners must already be appended, because Update works from aVertices and ids. A changed
    // triangle is therefore rebuilt through here instead of having its indices edited.
    SRefineTriangle Make(int a, int b, int c)
    {
        SRefineTriangle sTriangle;
        sTriangle.m_anVertices[0] = a;
        sTriangle.m_anVertices[1] = b;
        sTriangle.m_anVertices[2] = c;
        sTriangle.Update(aVertices, ids);
        return sTriangle;
    }
};

int ClampToInt(double dValue)
{
    // Written as a negation so that NaN lands here too and never reaches the cast, which would be
    // undefined for it.
    if (!(dValue > double(INT_MIN)))
        return INT_MIN;
    if (dValue >= double(INT_MAX))
        return INT_MAX;
    return int(dValue);
}

} // namespace

// Decides whether the midpoint made for a neighbour can reuse the latest vertex. m_afLodData and
// the extra record aren't compared, so a difference there doesn't keep two vertices apart.
bool SameVertex(const SMeshVertex& a, const SMeshVertex& b)
{
    return Near(a.m_vecPosition, b.m_vecPosition) && Near(a.m_afAnchor, b.m_afAnchor, 3) &&
           Near(a.m_vecNormal, b.m_vecNormal) && Near(a.m_vecBinormal, b.m_vecBinormal) &&
           Near(a.m_vecTangent, b.m_vecTangent) && Near(a.m_afTexCoords, b.m_afTexCoords, 2) &&
           a.m_nPickIndex == b.m_nPickIndex && a.m_uiColor == b.m_uiColor;
}

void SSkinMesh::BuildStitchMesh(float fAmount)
{
    SSkinMesh& cMesh = *this;
    if (cMesh.m_uiNumIndices == 0 || cMesh.m_uiNumVertices == 0)
        return;
    // An infinite or undefined amount has no triangle count to stop at.
    if (!std::isfinite(fAmount))
        return;

    const std::uint32_t uiVertices = cMesh.m_uiNumVertices;
    SBox cBox;
    for (std::uint32_t i = 0; i < uiVertices; ++i)
        cBox.AddPoint(cMesh.m_pVertices[i].m_vecPosition);
    float fSmallest = 0.0f;
    if (cBox.IsValid())
    {
        const SVector3 vecExtents = cBox.m_vecMax - cBox.m_vecMin;
        // The thinnest side of the box sets the scale of the position tolerance. A box of 2 x 1 x
        // 0.5 with amount 1 gives 0.5 * 0.001 / 1 = 0.0005, and amount 2 halves that, as finer
        // triangles need closer points told apart. A flat mesh gives 0.
        fSmallest = std::min({vecExtents.x, vecExtents.y, vecExtents.z});
    }

    SStitchWork sWork{{}, {}, CPositionIds(fSmallest * 0.001f / fAmount)};
    sWork.aVertices.assign(cMesh.m_pVertices, cMesh.m_pVertices + uiVertices);
    sWork.aExtras.assign(cMesh.m_pVertexExtras, cMesh.m_pVertexExtras + uiVertices);

    const std::uint32_t uiTriangles = cMesh.m_uiNumIndices / 3;
    std::vector<std::array<std::uint32_t, 3>> aKept;
    std::vector<SRefineTriangle> aActive;
    // Just a guess at the final size, with 1 + amount rounded to a whole factor. Amount 1 and 30
    // indices reserve 2 * 30 / 3 = 20 places.
    const double dReserve = double(ClampToInt(double(fAmount) + 1.5)) * double(cMesh.m_uiNumIndices) / 3.0;
    if (dReserve > 0.0)
        aActive.reserve(size_t(dReserve));
    for (std::uint32_t t = 0; t < uiTriangles; ++t)
    {
        const std::uint32_t* pCorners = cMesh.m_pIndices + 3 * t;
        // One corner above the limit is enough. The choice is made once, on the original
        // triangles; the blended values in new vertices don't change it later.
        const bool bRefinable = sWork.aVertices[pCorners[0]].m_afLodData[3] > -0.5f ||
                                sWork.aVertices[pCorners[1]].m_afLodData[3] > -0.5f ||
                                sWork.aVertices[pCorners[2]].m_afLodData[3] > -0.5f;
        if (bRefinable)
            aActive.push_back(sWork.Make(int(pCorners[0]), int(pCorners[1]), int(pCorners[2])));
        else
            aKept.push_back({pCorners[0], pCorners[1], pCorners[2]});
    }

    // The 0.4 rounds up from a fraction of about 0.6: ten triangles with amount 0.25 give 12.9 and
    // stop at 12, with 0.27 they give 13.1 and stop at 13. An amount of 0 or below gives a target
    // the list already meets, so nothing is split.
    const double dTarget = (double(fAmount) + 1.0) * double(aActive.size()) + 0.4;
    const long long nTarget = (long long)(ClampToInt(dTarget));
    // A pass adds two triangles at a centre, or one for each triangle halved along an edge, so the
    // final count can exceed the target.
    while ((long long)aActive.size() < nTarget)
    {
        // Each pass replaces and appends entries, so the order must be restored. A stable sort
        // keeps equal priorities in list order, which makes the result repeatable.
        std::stable_sort(aActive.begin(), aActive.end(), [](const SRefineTriangle& a, const SRefineTriangle& b) {
            return a.m_fPriority > b.m_fPriority;
        });
        // A copy, because entry 0 is overwritten and push_back may move the list while these
        // corners are still needed.
        const SRefineTriangle sFirst = aActive[0];
        const int* anCorners = sFirst.m_anVertices;
        const SVector3 vecA = sWork.aVertices[size_t(anCorners[0])].m_vecPosition;
        const SVector3 vecB = sWork.aVertices[size_t(anCorners[1])].m_vecPosition;
        const SVector3 vecC = sWork.aVertices[size_t(anCorners[2])].m_vecPosition;
        const float afLengths[3] = {(vecA - vecB).Length(), (vecB - vecC).Length(), (vecC - vecA).Length()};
        const float fLongest = std::max({afLengths[0], afLengths[1], afLengths[2]});
        const float fShortest = std::min({afLengths[0], afLengths[1], afLengths[2]});

        SMeshVertex sVertex;
        SMeshVertexExtra sExtra;
        // Sides 3, 4 and 5 give 1.67 and are halved; a nearly equilateral triangle gets a centre
        // vertex, which leaves its edges whole. A shortest side of zero gives infinity and is
        // halved, but three zero sides give NaN, which fails the test and goes to the centre.
        if (fLongest / fShortest > 1.25f)
        {
            // Halve the longest edge; ties go to the lower edge number.
            const int nEdge = afLengths[2] > std::max(afLengths[0], afLengths[1]) ? 2
                              : afLengths[1] > afLengths[0]                        ? 1
                                                                                   : 0;
            const std::pair<int, int> key = sFirst.m_aEdgeKeys[nEdge];
            const int p = anCorners[nEdge];
            const int q = anCorners[(nEdge + 1) % 3];
            const int o = anCorners[(nEdge + 2) % 3];
            const int anEdge[2] = {p, q};
            sWork.MakeBlend(anEdge, 2, sVertex, sExtra);
            const int nMid = sWork.Append(sVertex, sExtra);
            // Both halves list their corners in the old direction, so the winding stays. If edge 2
            // is cut, p is corner 2, q is corner 0 and o is corner 1.
            aActive[0] = sWork.Make(p, nMid, o);
            aActive.push_back(sWork.Make(nMid, q, o));

            // The triangles across the edge are halved too, so the new vertex leaves no crack.
            // Appended triangles are searched as well.
            for (size_t i = 0; i < aActive.size(); ++i)
            {
                // Copied for the same reason as sFirst: the entry is replaced and the list may
                // move.
                const SRefineTriangle sTriangle = aActive[i];
                int k = 0;
                while (k < 3 && sTriangle.m_aEdgeKeys[k] != key)
                    ++k;
                if (k == 3)
                    continue;
                const int j0 = sTriangle.m_anVertices[k];
                const int j1 = sTriangle.m_anVertices[(k + 1) % 3];
                const int jo = sTriangle.m_anVertices[(k + 2) % 3];
                const int anNeighbourEdge[2] = {j0, j1};
                sWork.MakeBlend(anNeighbourEdge, 2, sVertex, sExtra);
                // An edge within the position tolerance has no midpoint of its own: halving it
                // again would only make another edge with the same key, for ever.
                const int nId = sWork.ids.Find(sVertex.m_vecPosition);
                if (nId >= 0 && (nId == key.first || nId == key.second))
                    continue;
                // A neighbour using the same two vertices gets an equal blend and shares the new
                // one. Across a seam, where normals or texture coordinates differ, it needs its
                // own vertex at the same place.
                const int nNeighbourMid = SameVertex(sVertex, sWork.aVertices.back())
                                              ? int(sWork.aVertices.size()) - 1
                                              : sWork.Append(sVertex, sExtra);
                aActive[i] = sWork.Make(j0, nNeighbourMid, jo);
                aActive.push_back(sWork.Make(nNeighbourMid, j1, jo));
            }
        }
        else
        {
            sWork.MakeBlend(anCorners, 3, sVertex, sExtra);
            const int nCentre = sWork.Append(sVertex, sExtra);
            const int a = anCorners[0];
            const int b = anCorners[1];
            const int c = anCorners[2];
            // Three triangles round the centre, each keeping one old edge in its old direction. No
            // neighbour has to change, because no edge was cut.
            aActive[0] = sWork.Make(a, b, nCentre);
            aActive.push_back(sWork.Make(b, c, nCentre));
            aActive.push_back(sWork.Make(c, a, nCentre));
        }
    }

    const std::uint32_t uiNewVertices = std::uint32_t(sWork.aVertices.size());
    // The working copies hold all vertices, old and new, so nothing needs to survive the resize.
    // The array pointers are read after it.
    cMesh.ResizeVertices(uiNewVertices);
    std::copy(sWork.aVertices.begin(), sWork.aVertices.end(), cMesh.m_pVertices);
    std::copy(sWork.aExtras.begin(), sWork.aExtras.end(), cMesh.m_pVertexExtras);

    // Untouched triangles come first and refined ones after them, so the original triangle order
    // isn't kept.
    cMesh.ResizeIndices(std::uint32_t(3 * (aKept.size() + aActive.size())));
    std::uint32_t* pIndex = cMesh.m_pIndices;
    for (const std::array<std::uint32_t, 3>& aCorners : aKept)
        pIndex = std::copy(aCorners.begin(), aCorners.end(), pIndex);
    for (const SRefineTriangle& sTriangle : aActive)
    {
        for (int k = 0; k < 3; ++k)
            *pIndex++ = std::uint32_t(sTriangle.m_anVertices[k]);
    }
}
