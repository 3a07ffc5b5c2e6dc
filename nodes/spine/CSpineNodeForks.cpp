/*
 * Joins the skins of a forked spine where the main arm splits into a left and a right arm. The
 * last ring of the main arm and the first two rings of each side arm are edited in place.
 * BuildForkWebLine must precede the web shaping, which pulls vertices towards the line it stores
 * in the record. StitchForkSkins belongs last: it copies the fork ring into the side arms and
 * merges the two webs, so later changes to those rings would open the seam again. Missing rings
 * make the editing steps return without touching the mesh.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr float kfForkPi = std::numbers::pi_v<float>;

SMeshVertex* ForkRing(SSpineArmGeometry* pArm, int nSample, int& n)
{
    // Cleared first, so a caller that loops up to n does nothing when null is returned.
    n = 0;
    if (pArm == nullptr || !pArm->m_pSkin || nSample < 0 || nSample >= int(pArm->m_vSamples.size()))
        return nullptr;
    const SSpinePoint& sample = pArm->m_vSamples[std::size_t(nSample)];
    if (sample.m_nFirstVertex < 0 ||
        std::uint64_t(sample.m_nFirstVertex) + std::uint64_t(sample.m_nVertexCount) > pArm->m_pSkin->m_uiNumVertices)
        return nullptr;
    n = sample.m_nVertexCount;
    // Points into the skin's own array, so it must not be kept across anything that resizes the
    // skin.
    return pArm->m_pSkin->m_pVertices + sample.m_nFirstVertex;
}

SMeshVertex* LastForkRing(SSpineArmGeometry* pArm, int nBack, int& n)
{
    n = 0;
    if (pArm == nullptr)
        return nullptr;
    // nBack counts from the end: with 5 samples, 0 is sample 4 and 1 is sample 3. Going back too
    // far gives a negative index, which ForkRing rejects.
    return ForkRing(pArm, int(pArm->m_vSamples.size()) - 1 - nBack, n);
}

// Both vertices take the averages of their frames.
void AverageVertexFrames(SMeshVertex& a, SMeshVertex& b)
{
    const SVector3 vecNormal = (a.m_vecNormal + b.m_vecNormal).Normalized();
    const SVector3 vecBinormal = (a.m_vecBinormal + b.m_vecBinormal).Normalized();
    const SVector3 vecTangent = (a.m_vecTangent + b.m_vecTangent).Normalized();
    a.m_vecNormal = b.m_vecNormal = vecNormal;
    a.m_vecBinormal = b.m_vecBinormal = vecBinormal;
    a.m_vecTangent = b.m_vecTangent = vecTangent;
}

void CopyVertexFrame(SMeshVertex& to, const SMeshVertex& from)
{
    to.m_vecNormal = from.m_vecNormal;
    to.m_vecBinormal = from.m_vecBinormal;
    to.m_vecTangent = from.m_vecTangent;
}

void SetMorphPosition(SMeshVertex& vertex)
{
    for (int w = 0; w < 3; ++w)
        vertex.m_afLodData[w] = vertex.m_vecPosition[w];
}

// The point of the line (start, direction) nearest to p.
SVector3 ForkFootOnLine(const SVector3& p, const SVector3& vecStart, const SVector3& vecDirection)
{
    // Dividing by the squared length lets the direction have any length. From the origin along (0,
    // 0, 2), the point (3, 0, 4) gives 8 / 4 = 2 and the foot (0, 0, 4). A zero direction has no
    // line, so the start is returned.
    const float d = vecDirection.LengthSquared();
    if (d == 0.0f)
        return vecStart;
    return vecStart + vecDirection * ((p - vecStart).Dot(vecDirection) / d);
}
} // namespace

void CSpineNode::BuildForkWebLine(SSpineLodRecord& record)
{
    // Finds the vertex of the arm's second ring that lies nearest to the fork line, and returns
    // its foot on that line rather than the vertex.
    auto footOf = [&record](SSpineArmGeometry* pArm) {
        int n = 0;
        const SMeshVertex* pRing = ForkRing(pArm, 1, n);
        SVector3 vecBest;
        float fBest = std::numeric_limits<float>::max();
        for (int k = 0; k < n; ++k)
        {
            const SVector3 vecFoot = ForkFootOnLine(pRing[k].m_vecPosition, record.m_vecForkCentre, record.m_vecForkDirection);
            const float d = (pRing[k].m_vecPosition - vecFoot).LengthSquared();
            if (d < fBest)
            {
                fBest = d;
                vecBest = vecFoot;
            }
        }
        return vecBest;
    };
    const SVector3 Q1 = footOf(record.m_apArms[ARM_LEFT].get());
    const SVector3 Q2 = footOf(record.m_apArms[ARM_RIGHT].get());
    const SVector3 m = (Q1 + Q2) * 0.5f;
    int n = 0;
    const SMeshVertex* pFork = LastForkRing(record.m_apArms[ARM_MAIN].get(), 0, n);
    SVector3 D;
    // Vertex n / 2 lies opposite vertex 0, so D is a diameter of the fork ring and not a radius.
    if (pFork != nullptr && n > 0)
        D = pFork[n / 2].m_vecPosition - pFork[0].m_vecPosition;
    // The web line is centred between the two feet and reaches one diameter to either side. With m
    // = (0, 0, 5) and D = (2, 0, 0) it runs from (-2, 0, 5) to (2, 0, 5).
    record.m_vecWebStart = m - D;
    record.m_vecWebEnd = m + D;
}

void CSpineNode::BlendForkRing(SSpineLodRecord& record)
{
    int n = 0;
    int nPrevious = 0;
    SMeshVertex* pFork = LastForkRing(record.m_apArms[ARM_MAIN].get(), 0, n);
    const SMeshVertex* pBefore = LastForkRing(record.m_apArms[ARM_MAIN].get(), 1, nPrevious);
    int nLeft = 0;
    int nRight = 0;
    const SMeshVertex* pLeft = ForkRing(record.m_apArms[ARM_LEFT].get(), 1, nLeft);
    const SMeshVertex* pRight = ForkRing(record.m_apArms[ARM_RIGHT].get(), 1, nRight);
    if (pFork == nullptr || pBefore == nullptr || pLeft == nullptr || pRight == nullptr || n < 3)
        return;
    const int h = n / 2;
    const float fSpread = GetFloatSetting(R_BIFURCATION_WEB_SPREAD);
    // The ends and the middle vertex stay fixed, since they are the corners that both side arms
    // share and that ShapeForkWeb spans its web between.
    for (int i = 1; i <= n - 2; ++i)
    {
        if (i == h || i >= nPrevious || i >= nLeft || i >= nRight)
            continue;
        const SVector3 X = pBefore[i].m_vecPosition;
        // Below h the fork ring continues into the right arm and above h into the left, the same
        // split that StitchForkSkins uses.
        const SVector3 Y = i < h ? pRight[i].m_vecPosition : pLeft[i].m_vecPosition;
        // The sine is zero at the corners and peaks halfway between them: with n = 9 it is 1 at i
        // = 2 and i = 6. The cosine term fades the pull to nothing when m_afForkCosines[0] is 1.
        const float f = fSpread * std::fabs(std::sin(2.0f * kfForkPi * float(i) / float(n - 1))) * (1.0f - m_afForkCosines[0]);
        pFork[i].m_vecPosition += ((X + Y) * 0.5f - pFork[i].m_vecPosition) * f;
    }
}

void CSpineNode::ShapeLeftForkWeb(SSpineLodRecord& record)
{
    ShapeForkWeb(record, ARM_LEFT);
}

void CSpineNode::ShapeRightForkWeb(SSpineLodRecord& record)
{
    ShapeForkWeb(record, ARM_RIGHT);
}

void CSpineNode::ShapeForkWeb(SSpineLodRecord& record, int nArm)
{
    int n = 0;
    const SMeshVertex* pFork = LastForkRing(record.m_apArms[ARM_MAIN].get(), 0, n);
    int n0 = 0;
    int n1 = 0;
    SMeshVertex* pRing0 = ForkRing(record.m_apArms[std::size_t(nArm)].get(), 0, n0);
    const SMeshVertex* pRing1 = ForkRing(record.m_apArms[std::size_t(nArm)].get(), 1, n1);
    if (pFork == nullptr || pRing0 == nullptr || pRing1 == nullptr)
        return;
    const int h = n0 / 2;
    const bool bLeft = nArm == ARM_LEFT;
    // The left web runs over the ring's first half from vertex 0, the right one over its second
    // half from vertex h; both lay the ring onto the fork ring's diameter from opposite ends.
    const int r = bLeft ? h : n0 - h - 1;
    // A web needs a vertex between its corners. With 3 vertices in the ring, h is 1 and neither
    // side has one.
    if (bLeft ? h < 2 : h + 1 >= n0 - 1)
        return;
    if (h >= n || n1 < (bLeft ? h : n0))
        return;
    // The arms start from opposite corners so that their vertices meet in pairs. With 9 vertices,
    // left vertex 1 is a quarter of the way from corner 0 and right vertex 7 is three quarters of
    // the way from corner h, which is the same spot.
    const SVector3 A = pFork[bLeft ? 0 : h].m_vecPosition;
    const SVector3 B = pFork[bLeft ? h : 0].m_vecPosition;
    // The largest sine that a vertex really reaches. Dividing by it gives the middlemost vertices
    // the full angle setting even if none sits at the exact centre: for r = 3 both reach 0.866 and
    // are scaled to 1.
    float e = 0.0f;
    for (int j = 1; j < r; ++j)
        e = std::max(e, std::sin(kfForkPi * float(j) / float(r)));
    const float fThickness = GetFloatSetting(R_BIFURCATION_WEB_THICKNESS);
    const float fAngle = GetFloatSetting(R_BIFURCATION_WEB_ANGLE);
    const SVector3 vecWeb = record.m_vecWebEnd - record.m_vecWebStart;
    const int nFirst = bLeft ? 1 : h + 1;
    const int nLast = bLeft ? h - 1 : n0 - 2;
    for (int i = nFirst; i <= nLast; ++i)
    {
        const int j = bLeft ? i : i - h;
        const float x = float(j) / float(r);
        // Blends even spacing with an S-curve that crowds vertices towards the corners. At x =
        // 0.25 the curve gives about 0.047; a thickness of 0 keeps 0.25, 1 takes 0.047 and 0.5
        // lands near 0.149.
        const float s = 1.0f / (1.0f + std::exp(-(12.0f * x - 6.0f)));
        const float g = s + (1.0f - fThickness) * (x - s);
        const SVector3 X = A + (B - A) * g;
        const SVector3 G = ForkFootOnLine(X, record.m_vecWebStart, vecWeb);
        const float o = e != 0.0f ? fAngle * std::sin(kfForkPi * x) / e : 0.0f;
        // Moves the point towards the web line; at o = 1 it lies on it.
        const SVector3 N = X + (G - X) * o;
        SMeshVertex& V0 = pRing0[i];
        const SMeshVertex& V1 = pRing1[i];
        const float d = (V1.m_vecPosition - V0.m_vecPosition).Length();
        if (d == 0.0f)
            continue;
        // Stretches the texture step with the edge, so the image is not squeezed when the vertex
        // moves. If the edge to the next ring is halved, the difference in coordinates is halved
        // too. The old position is needed for d, so the vertex is moved only afterwards.
        const float fRatio = (V1.m_vecPosition - N).Length() / d;
        for (int w = 0; w < 2; ++w)
            V0.m_afTexCoords[w] = V1.m_afTexCoords[w] + (V0.m_afTexCoords[w] - V1.m_afTexCoords[w]) * fRatio;
        V0.m_vecPosition = N;
        SetMorphPosition(V0);
    }
}

void CSpineNode::StitchForkSkins(SSpineLodRecord& record)
{
    int nm = 0;
    int nl = 0;
    int nr = 0;
    SMeshVertex* pFork = LastForkRing(record.m_apArms[ARM_MAIN].get(), 0, nm);
    SMeshVertex* pLeft = ForkRing(record.m_apArms[ARM_LEFT].get(), 0, nl);
    SMeshVertex* pRight = ForkRing(record.m_apArms[ARM_RIGHT].get(), 0, nr);
    if (pFork == nullptr || pLeft == nullptr || pRight == nullptr)
        return;
    if (nl != nm || nl != nr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning> node '%s' failed to complete bifurcation due to mismatched segment counts.\n",
                                qPrintable(GetName()));
        return;
    }
    const int n = nr;
    // The last vertex repeats the first, so an odd vertex count means an even number of segments,
    // and h is then exactly opposite vertex 0. With n = 9, h is 4 and vertex 8 closes the ring.
    if (n % 2 == 0 || n < 3)
    {
        ZelSysApp::PrintMessage(
            ZelSysApp::Get(),
            "<warning> node '%s' failed to complete bifurcation due to an odd segment count at the bifurcation spot.\n",
            qPrintable(GetName()));
        return;
    }
    const int h = n / 2;
    auto copyFromFork = [pFork](SMeshVertex& arm, int k) {
        arm.m_vecPosition = pFork[k].m_vecPosition;
        arm.m_afTexCoords[0] = pFork[k].m_afTexCoords[0];
        arm.m_afTexCoords[1] = pFork[k].m_afTexCoords[1];
        // Averaging writes to the fork vertex as well, so each copy also changes the frame that a
        // later copy reads.
        AverageVertexFrames(arm, pFork[k]);
        SetMorphPosition(arm);
    };
    // The left arm shares the fork ring's second half and the right arm its first half. Both also
    // take the corners 0, h and n - 1, so no gap is left there.
    for (int k = h; k < n; ++k)
        copyFromFork(pLeft[k], k);
    copyFromFork(pLeft[0], 0);
    copyFromFork(pRight[n - 1], n - 1);
    for (int k = 0; k <= h; ++k)
        copyFromFork(pRight[k], k);
    // Pairs the remaining vertices of the two webs, which run in opposite directions. For n = 9
    // the pairs are 1 with 7, 2 with 6 and 3 with 5.
    for (int c = 1; c < h; ++c)
    {
        SMeshVertex& a = pLeft[c];
        SMeshVertex& b = pRight[n - c - 1];
        const SVector3 vecMiddle = (a.m_vecPosition + b.m_vecPosition) * 0.5f;
        a.m_vecPosition = b.m_vecPosition = vecMiddle;
        SetMorphPosition(a);
        SetMorphPosition(b);
        AverageVertexFrames(a, b);
    }
    // The corners were averaged more than once above and their frames no longer agree. One average
    // is taken for the seam and one for vertex h, then copied to the vertices that coincide there,
    // so shading does not break at the joint.
    AverageVertexFrames(pLeft[0], pFork[0]);
    CopyVertexFrame(pRight[0], pLeft[0]);
    CopyVertexFrame(pLeft[n - 1], pFork[0]);
    CopyVertexFrame(pRight[n - 1], pFork[0]);
    CopyVertexFrame(pFork[n - 1], pFork[0]);
    AverageVertexFrames(pLeft[h], pFork[h]);
    CopyVertexFrame(pRight[h], pLeft[h]);
}
