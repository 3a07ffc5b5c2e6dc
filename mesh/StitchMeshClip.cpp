/*
 * Splits one triangle of an index list along a plane, working directly on the caller's vertex and
 * index arrays. All three corners are looked up and classified by signed plane distance before
 * anything is written; marking, whole removal or the cut itself follow. New triangles go to the
 * end of the list and the old entries turn to -1, so other triangles keep their slots. Each cut
 * adds its own two vertices, so neighbours sharing a crossed edge leave duplicates there.
 */
#include "mesh/StitchMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SPlane.h"

#include <array>

namespace
{
// Where the edge from a (on one side) to b (on the other) meets the plane, as a fraction of the edge.
float ClipEdgeFraction(float fFrom, float fTo)
{
    // Exactly one of the two distances is above 0, so 3 and -1 give 3 / 4 = 0.75 of the way from
    // the first corner.
    const float fSpan = fFrom - fTo;
    return fSpan != 0.0f ? fFrom / fSpan : 0.0f;
}
} // namespace

void ClipTriangleByPlane(const SPlane& plane, std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& aIndices,
                         std::size_t i0, std::size_t i1, std::size_t i2, int nMode, bool bRemoveAbove, bool bMarkCut,
                         std::vector<SVector3>* pCutPoints, std::vector<std::int32_t>* pCutIndices)
{
    const std::array<std::size_t, 3> anSlots = {i0, i1, i2};
    std::array<std::int32_t, 3> anCorners{};
    std::array<float, 3> afSide{};
    std::array<bool, 3> abAbove{};
    int nAbove = 0;
    for (int k = 0; k < 3; ++k)
    {
        if (anSlots[k] >= aIndices.size())
            return;
        anCorners[k] = aIndices[anSlots[k]];
        if (anCorners[k] < 0 || std::size_t(anCorners[k]) >= aVertices.size())
            return;
        const SVector3& vecPosition = aVertices[std::size_t(anCorners[k])].m_vecPosition;
        afSide[k] = plane.m_vecNormal.Dot(vecPosition) + plane.m_fDistance;
        abAbove[k] = afSide[k] > 0.0f;
        nAbove += abAbove[k] ? 1 : 0;
    }
    if (bMarkCut)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (!abAbove[k])
                aVertices[std::size_t(anCorners[k])].m_afLodData[3] = -1.0f;
        }
    }
    if (nAbove == 3)
    {
        if (bRemoveAbove)
        {
            for (const std::size_t nSlot : anSlots)
                aIndices[nSlot] = -1;
        }
        return;
    }
    if (nAbove == 0)
        return;

    // The lone corner is the one whose side the other two do not share; (T, O, L) keeps the winding.
    int nLone = 0;
    for (int k = 0; k < 3; ++k)
    {
        // With two corners above, the comparison is against false: above = {yes, no, yes} picks
        // corner 1, making T corner 2 and O corner 0.
        if (abAbove[k] == (nAbove == 1))
            nLone = k;
    }
    const int nT = (nLone + 1) % 3;
    const int nO = (nLone + 2) % 3;
    const std::int32_t t = anCorners[nT];
    const std::int32_t o = anCorners[nO];
    const std::int32_t l = anCorners[nLone];

    SMeshVertex vertexJ;
    SMeshVertex vertexK;
    // Both edges run towards the lone corner. If T or O lies on the plane, its fraction is 0 and
    // the new vertex coincides with it.
    SMeshVertex::Lerp(vertexJ, aVertices[std::size_t(t)], aVertices[std::size_t(l)],
                      ClipEdgeFraction(afSide[nT], afSide[nLone]), nMode);
    SMeshVertex::Lerp(vertexK, aVertices[std::size_t(o)], aVertices[std::size_t(l)],
                      ClipEdgeFraction(afSide[nO], afSide[nLone]), nMode);
    if (bMarkCut)
    {
        vertexJ.m_afLodData[3] = -2.0f;
        vertexK.m_afLodData[3] = -2.0f;
    }
    const std::int32_t j = std::int32_t(aVertices.size());
    aVertices.push_back(vertexJ);
    const std::int32_t k = std::int32_t(aVertices.size());
    aVertices.push_back(vertexK);
    for (const std::size_t nSlot : anSlots)
        aIndices[nSlot] = -1;

    const bool bLoneAbove = abAbove[nLone];
    // T, O, K, J form the quad opposite the lone corner, so the quad is the part above exactly
    // when the lone corner is not.
    if (!(bRemoveAbove && !bLoneAbove))
        aIndices.insert(aIndices.end(), {t, o, k, t, k, j});
    if (!(bRemoveAbove && bLoneAbove))
        aIndices.insert(aIndices.end(), {j, k, l});
    if (pCutPoints != nullptr)
    {
        pCutPoints->push_back(vertexJ.m_vecPosition);
        pCutPoints->push_back(vertexK.m_vecPosition);
    }
    if (pCutIndices != nullptr)
    {
        pCutIndices->push_back(j);
        pCutIndices->push_back(k);
    }
}
