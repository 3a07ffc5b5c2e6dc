#include "nodes/cage/CCageNode.h"

#include "framework/ZelSysApp.h"
#include "nodes/SCageFace.h"
#include "nodes/cage/SCageKeptSurface.h"
#include "nodes/cage/SCageRefineCache.h"

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>
#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace
{
// Corners closer than this in every axis are one control vertex.
constexpr float kfCageWeldTolerance = 1e-5f;
constexpr int knCageRelaxIterations = 10;
// Below this many refined vertices or faces a loop runs on one thread: waking the others costs more
// than it saves.
constexpr int knCageParallelVertices = 16384;
// The same for the cage's own vertices, whose loops do little per vertex and the relaxation's ten
// steps wait for every thread twice each.
constexpr int knCageParallelCageVertices = 65536;

enum : int
{
    knCageMessageMissingVertex = 88,
    knCageMessageCollapsedEdge = 89,
    knCageMessageNonManifold = 90,
    knCageMessageFlipped = 91,
    knCageMessageReverted = 92,
    knCageMessageInternal = 93,
};

// Which welded vertex each corner is, and what the corners say about moving it.
struct SCageWeld
{
    std::vector<SVector3> m_aPositions;
    std::vector<std::int32_t> m_anQuadIndices;
    std::vector<std::uint32_t> m_auQuadParticipants;
    std::vector<const SCageFace*> m_apQuadRecords;
    std::vector<SVector3> m_aPostSum;
    std::vector<int> m_anPostCount;
    std::vector<SVector3> m_aPreSum;
    std::vector<int> m_anPreCount;
    std::vector<float> m_afWeights;
    float m_fMaxWeight = 0.0f;
};

std::uint64_t CageMix(std::uint64_t u)
{
    u ^= u >> 30;
    u *= 0xbf58476d1ce4e5b9ull;
    u ^= u >> 27;
    u *= 0x94d049bb133111ebull;
    return u ^ (u >> 31);
}

// A grid of cells twice the tolerance wide: the points within tolerance of a corner lie in its own
// cell or the next one toward the nearer cell wall on each axis, eight cells at most. The earliest
// vertex within tolerance wins, so the result depends only on the order of the corners.
class CCageWeldGrid
{
public:
    CCageWeldGrid(std::vector<SVector3>& aPositions, std::size_t uiExpected)
        : m_aPositions(aPositions), m_nOccupiedShift(64 - std::countr_zero(std::bit_ceil(std::max<std::size_t>(
                                                               1u << 12, 16 * uiExpected))))
    {
        Rehash(std::bit_ceil(std::max<std::size_t>(16, uiExpected)));
        m_auOccupied.assign((std::size_t(1) << (64 - m_nOccupiedShift)) / 64, 0u);
        m_anNext.reserve(uiExpected);
    }

    // The index of the vertex at vecPosition; bNew when it had to be made.
    int Find(const SVector3& vecPosition, bool& bNew)
    {
        std::array<std::int64_t, 3> anCell;
        std::array<std::int64_t, 3> anSide;
        const float afCoordinates[3] = {vecPosition.x, vecPosition.y, vecPosition.z};
        for (int k = 0; k < 3; ++k)
        {
            const double d = double(afCoordinates[k]) / kdCellWidth;
            const double dCell = std::floor(d);
            anCell[std::size_t(k)] = std::int64_t(dCell);
            anSide[std::size_t(k)] = d - dCell < 0.5 ? -1 : 1;
        }
        int nBest = -1;
        for (int nMask = 0; nMask < 8; ++nMask)
        {
            const std::array<std::int64_t, 3> anKey = {anCell[0] + ((nMask & 1) ? anSide[0] : 0),
                                                       anCell[1] + ((nMask & 2) ? anSide[1] : 0),
                                                       anCell[2] + ((nMask & 4) ? anSide[2] : 0)};
            const std::uint64_t uHash = Hash(anKey);
            if (!IsOccupied(uHash))
                continue;
            const SCell& cell = m_aCells[Slot(uHash, anKey)];
            for (int nIndex = cell.m_nNewest; nIndex >= 0; nIndex = m_anNext[std::size_t(nIndex)])
            {
                const SVector3& vecOther = m_aPositions[std::size_t(nIndex)];
                if ((nBest < 0 || nIndex < nBest) && std::fabs(vecOther.x - vecPosition.x) <= kfCageWeldTolerance &&
                    std::fabs(vecOther.y - vecPosition.y) <= kfCageWeldTolerance &&
                    std::fabs(vecOther.z - vecPosition.z) <= kfCageWeldTolerance)
                    nBest = nIndex;
            }
        }
        bNew = nBest < 0;
        if (bNew)
        {
            nBest = int(m_aPositions.size());
            m_aPositions.push_back(vecPosition);
            // Newest first in its cell; the search takes the smallest index whatever the order.
            if (2 * (m_uiUsed + 1) > m_aCells.size())
                Rehash(2 * m_aCells.size());
            const std::uint64_t uHash = Hash(anCell);
            SCell& cell = m_aCells[Slot(uHash, anCell)];
            if (cell.m_nNewest < 0)
            {
                cell.m_anCell = anCell;
                ++m_uiUsed;
                const std::uint64_t uBit = uHash >> m_nOccupiedShift;
                m_auOccupied[uBit / 64] |= std::uint64_t(1) << (uBit % 64);
            }
            m_anNext.push_back(cell.m_nNewest);
            cell.m_nNewest = nBest;
        }
        return nBest;
    }

private:
    static constexpr double kdCellWidth = 2.0 * double(kfCageWeldTolerance);

    // Open addressing: a cell that holds no vertex is an empty slot.
    struct SCell
    {
        std::array<std::int64_t, 3> m_anCell{};
        int m_nNewest = -1;
    };

    static std::uint64_t Hash(const std::array<std::int64_t, 3>& anCell)
    {
        return CageMix(std::uint64_t(anCell[0]) * 0x9e3779b97f4a7c15ull ^
                       std::uint64_t(anCell[1]) * 0xc2b2ae3d27d4eb4full ^
                       std::uint64_t(anCell[2]) * 0x165667b19e3779f9ull);
    }

    // Most cells searched hold nothing: a bit per hash, small enough to stay in cache, says so
    // without a visit to the table.
    bool IsOccupied(std::uint64_t uHash) const
    {
        const std::uint64_t uBit = uHash >> m_nOccupiedShift;
        return (m_auOccupied[uBit / 64] >> (uBit % 64) & 1u) != 0;
    }

    std::size_t Slot(std::uint64_t uHash, const std::array<std::int64_t, 3>& anCell) const
    {
        const std::size_t uiMask = m_aCells.size() - 1;
        std::size_t uiSlot = std::size_t(uHash) & uiMask;
        while (m_aCells[uiSlot].m_nNewest >= 0 && m_aCells[uiSlot].m_anCell != anCell)
            uiSlot = (uiSlot + 1) & uiMask;
        return uiSlot;
    }

    void Rehash(std::size_t uiSlots)
    {
        std::vector<SCell> aOld(uiSlots);
        aOld.swap(m_aCells);
        for (const SCell& cell : aOld)
        {
            if (cell.m_nNewest >= 0)
                m_aCells[Slot(Hash(cell.m_anCell), cell.m_anCell)] = cell;
        }
    }

    std::vector<SVector3>& m_aPositions;
    std::vector<SCell> m_aCells;
    std::size_t m_uiUsed = 0;
    const int m_nOccupiedShift;
    std::vector<std::uint64_t> m_auOccupied;
    std::vector<int> m_anNext;
};

// Corners at bit-identical positions weld alike: the vertex the first of them found or made is the
// earliest within tolerance of the others too. Neighbouring faces share corners and come close
// together in the lists, so the last corners seen, by position, spare most corners the grid.
class CCageRecentCorners
{
public:
    // The vertex of an earlier corner at these exact coordinates, or -1.
    int Find(const float afPosition[3]) const
    {
        const SSlot& slot = m_aSlots[SlotOf(afPosition)];
        return slot.m_nVertex >= 0 && std::memcmp(slot.m_afPosition, afPosition, sizeof(slot.m_afPosition)) == 0
                   ? slot.m_nVertex
                   : -1;
    }
    void Note(const float afPosition[3], int nVertex)
    {
        SSlot& slot = m_aSlots[SlotOf(afPosition)];
        std::memcpy(slot.m_afPosition, afPosition, sizeof(slot.m_afPosition));
        slot.m_nVertex = nVertex;
    }

private:
    static constexpr std::size_t kuSlots = 4096;
    struct SSlot
    {
        float m_afPosition[3] = {};
        int m_nVertex = -1;
    };

    static std::size_t SlotOf(const float afPosition[3])
    {
        std::array<std::uint32_t, 3> auBits;
        std::memcpy(auBits.data(), afPosition, sizeof(auBits));
        return std::size_t(CageMix((std::uint64_t(auBits[0]) << 32 | auBits[1]) ^
                                   std::uint64_t(auBits[2]) * 0x9e3779b97f4a7c15ull) &
                           (kuSlots - 1));
    }

    std::vector<SSlot> m_aSlots = std::vector<SSlot>(kuSlots);
};

SVector3 CageVector(const float afValues[3])
{
    return SVector3(afValues[0], afValues[1], afValues[2]);
}

bool CageIsZero(const float afValues[3])
{
    return afValues[0] == 0.0f && afValues[1] == 0.0f && afValues[2] == 0.0f;
}

void WeldCageFaces(const std::vector<const std::vector<SCageFace>*>& apFaceLists, SCageWeld& weld)
{
    std::size_t uiCorners = 0;
    for (const std::vector<SCageFace>* pFaces : apFaceLists)
        uiCorners += pFaces != nullptr ? 4 * pFaces->size() : 0;
    weld.m_anQuadIndices.reserve(uiCorners);
    weld.m_auQuadParticipants.reserve(uiCorners / 4);
    weld.m_apQuadRecords.reserve(uiCorners / 4);
    CCageWeldGrid grid(weld.m_aPositions, uiCorners / 2);
    CCageRecentCorners recent;
    for (std::size_t p = 0; p < apFaceLists.size(); ++p)
    {
        if (apFaceLists[p] == nullptr)
            continue;
        for (const SCageFace& face : *apFaceLists[p])
        {
            // A face a child's hole took is replaced by the child's band.
            if (face.m_ucFlagA == 0)
                continue;
            for (const SCageFace::SCorner& corner : face.m_aCorners)
            {
                bool bNew = false;
                // A coordinate that is not finite is within tolerance of nothing, not even itself.
                const bool bFinite = std::isfinite(corner.m_afPosition[0]) && std::isfinite(corner.m_afPosition[1]) &&
                                     std::isfinite(corner.m_afPosition[2]);
                int nIndex = bFinite ? recent.Find(corner.m_afPosition) : -1;
                if (nIndex < 0)
                {
                    nIndex = grid.Find(CageVector(corner.m_afPosition), bNew);
                    if (bFinite)
                        recent.Note(corner.m_afPosition, nIndex);
                }
                const bool bPre = !CageIsZero(corner.m_afRelaxation);
                if (bNew)
                {
                    weld.m_aPostSum.push_back(CageVector(corner.m_afDisplacement));
                    weld.m_anPostCount.push_back(1);
                    weld.m_aPreSum.push_back(bPre ? CageVector(corner.m_afRelaxation) : SVector3(0, 0, 0));
                    weld.m_anPreCount.push_back(bPre ? 1 : 0);
                    weld.m_afWeights.push_back(corner.m_fRelaxWeight);
                    weld.m_fMaxWeight = std::max(weld.m_fMaxWeight, corner.m_fRelaxWeight);
                }
                else
                {
                    const std::size_t v = std::size_t(nIndex);
                    weld.m_aPostSum[v] += CageVector(corner.m_afDisplacement);
                    ++weld.m_anPostCount[v];
                    if (bPre)
                    {
                        weld.m_aPreSum[v] += CageVector(corner.m_afRelaxation);
                        ++weld.m_anPreCount[v];
                    }
                    weld.m_afWeights[v] = std::min(weld.m_afWeights[v], corner.m_fRelaxWeight);
                }
                weld.m_anQuadIndices.push_back(nIndex);
            }
            weld.m_auQuadParticipants.push_back(std::uint32_t(p));
            weld.m_apQuadRecords.push_back(&face);
        }
    }
}

// The face's vertices; a face its participant marks collapsible drops a corner that repeats its
// predecessor exactly (a triangle by construction). Every other repeated corner stays, for the
// checks to find.
struct SCageFaceCorners
{
    int m_anVertices[4] = {};
    int m_nCount = 0;
};

SCageFaceCorners CageFaceVertices(const SCageFace& face, const std::int32_t* pnIndices)
{
    SCageFaceCorners corners;
    for (int c = 0; c < 4; ++c)
    {
        const int p = (c + 3) % 4;
        const bool bRepeat = face.m_ucCollapsible != 0 && pnIndices[c] == pnIndices[p] &&
                             std::memcmp(face.m_aCorners[c].m_afPosition, face.m_aCorners[p].m_afPosition,
                                         sizeof(face.m_aCorners[c].m_afPosition)) == 0;
        if (!bRepeat)
            corners.m_anVertices[corners.m_nCount++] = pnIndices[c];
    }
    // Four identical corners drop all four.
    return corners;
}

// One refined value of the face-varying data, in the form the primvar refiner interpolates.
// The forms the primvar refiner interpolates.
using SCageFaceVaryingValue = SCageRefineCache::SValues;
using SCageRefineVertex = SCageRefineCache::SPosition;

CCageNode::SFaceVarying CageCornerValues(std::uint32_t uiParticipant, std::size_t uiQuad,
                                         const SCageFace::SCorner& corner)
{
    CCageNode::SFaceVarying afValues{};
    afValues[0] = float(uiParticipant);
    afValues[1] = float(uiQuad);
    afValues[2] = corner.m_afTexCoords[0];
    afValues[3] = corner.m_afTexCoords[1];
    std::copy(corner.m_afWind, corner.m_afWind + 4, afValues.begin() + 4);
    afValues[8] = corner.m_fExtra;
    return afValues;
}
} // namespace

CCageNode::SControlMesh CCageNode::BuildControlMesh(const std::vector<const std::vector<SCageFace>*>& apFaceLists)
{
    SCageWeld weld;
    WeldCageFaces(apFaceLists, weld);
    SControlMesh control;
    control.m_aPositions = weld.m_aPositions;
    for (std::size_t q = 0; q < weld.m_apQuadRecords.size(); ++q)
    {
        const bool bCollapsible = weld.m_apQuadRecords[q]->m_ucCollapsible != 0;
        std::vector<int> anFace;
        for (int c = 0; c < 4; ++c)
        {
            const int nIndex = weld.m_anQuadIndices[4 * q + std::size_t(c)];
            if (!bCollapsible || anFace.empty() || anFace.back() != nIndex)
                anFace.push_back(nIndex);
        }
        while (bCollapsible && anFace.size() > 1 && anFace.back() == anFace.front())
            anFace.pop_back();
        if (anFace.size() >= 3)
            control.m_aFaces.push_back(std::move(anFace));
    }
    return control;
}

void CCageNode::RelaxCage(const std::vector<float>& afWeights, float fAmount)
{
    const int nVertices = int(m_vecCagePositions.size());
    // Each vertex's neighbours, sorted and once each, in one list: first counted, then filled.
    std::vector<int> anFirst(std::size_t(nVertices) + 1, 0);
    const auto forEachEdge = [&](const auto& visit) {
        for (std::size_t q = 0; q + 3 < m_vecQuadIndices.size(); q += 4)
        {
            for (int c = 0; c < 4; ++c)
            {
                const int a = m_vecQuadIndices[q + std::size_t(c)];
                const int b = m_vecQuadIndices[q + std::size_t((c + 1) % 4)];
                if (a != b)
                    visit(a, b);
            }
        }
    };
    forEachEdge([&](int a, int b) {
        ++anFirst[std::size_t(a) + 1];
        ++anFirst[std::size_t(b) + 1];
    });
    for (int v = 0; v < nVertices; ++v)
        anFirst[std::size_t(v) + 1] += anFirst[std::size_t(v)];
    std::vector<int> anNeighbours(std::size_t(anFirst.back()));
    std::vector<int> anEnd(anFirst.begin(), anFirst.end() - 1);
    forEachEdge([&](int a, int b) {
        anNeighbours[std::size_t(anEnd[std::size_t(a)]++)] = b;
        anNeighbours[std::size_t(anEnd[std::size_t(b)]++)] = a;
    });
    for (int v = 0; v < nVertices; ++v)
    {
        int* pnBegin = anNeighbours.data() + anFirst[std::size_t(v)];
        std::sort(pnBegin, pnBegin + (anEnd[std::size_t(v)] - anFirst[std::size_t(v)]));
        anEnd[std::size_t(v)] = int(std::unique(pnBegin, pnBegin + (anEnd[std::size_t(v)] - anFirst[std::size_t(v)])) -
                                    anNeighbours.data());
    }
    std::vector<SVector3> aAverages(static_cast<std::size_t>(nVertices));
    // Each step reads only the positions of the step before.
#pragma omp parallel if (nVertices >= knCageParallelCageVertices)
    for (int nIteration = 0; nIteration < knCageRelaxIterations; ++nIteration)
    {
#pragma omp for schedule(static)
        for (int v = 0; v < nVertices; ++v)
        {
            const int nBegin = anFirst[std::size_t(v)];
            const int nEnd = anEnd[std::size_t(v)];
            SVector3 vecSum(0, 0, 0);
            for (int n = nBegin; n < nEnd; ++n)
                vecSum += m_vecCagePositions[std::size_t(anNeighbours[std::size_t(n)])];
            aAverages[std::size_t(v)] =
                nBegin == nEnd ? m_vecCagePositions[std::size_t(v)] : vecSum / float(nEnd - nBegin);
        }
#pragma omp for schedule(static)
        for (int v = 0; v < nVertices; ++v)
        {
            SVector3& vecPosition = m_vecCagePositions[std::size_t(v)];
            vecPosition += (aAverages[std::size_t(v)] - vecPosition) * (afWeights[std::size_t(v)] * fAmount);
        }
    }
}

bool CCageNode::KeepsLastSurface(const std::vector<CNode*>& apParticipants, int nLevel, float fAmount,
                                 const std::vector<float>& afWeights) const
{
    const SCageKeptSurface& kept = *m_pKept;
    if (m_bParticipantsComputed || !kept.m_bValid || kept.m_apParticipants != apParticipants ||
        kept.m_nLevel != nLevel || kept.m_fRelaxAmount != fAmount || kept.m_afWeights != afWeights ||
        kept.m_aParticipants.size() != apParticipants.size())
        return false;
    std::size_t uiFace = 0;
    for (const CNode* pNode : apParticipants)
    {
        const std::vector<SCageFace>* pFaces = pNode->GetCageRecords();
        if (pFaces == nullptr || uiFace + pFaces->size() > kept.m_aFaces.size())
            return false;
        for (const SCageFace& face : *pFaces)
        {
            const SCageFace& was = kept.m_aFaces[uiFace++];
            // Bit for bit: a corner that moved by any amount makes a new surface.
            if (face.m_pOwner != was.m_pOwner || face.m_nPart != was.m_nPart || face.m_ucFlagA != was.m_ucFlagA ||
                face.m_ucSkinFace != was.m_ucSkinFace ||
                std::memcmp(face.m_aCorners, was.m_aCorners, sizeof(face.m_aCorners)) != 0)
                return false;
        }
    }
    return uiFace == kept.m_aFaces.size();
}

void CCageNode::KeepSurface(const std::vector<CNode*>& apParticipants, int nLevel, float fAmount,
                            const std::vector<float>& afWeights)
{
    SCageKeptSurface& kept = *m_pKept;
    kept.m_apParticipants = apParticipants;
    kept.m_aFaces.clear();
    for (const CNode* pNode : apParticipants)
    {
        if (const std::vector<SCageFace>* pFaces = pNode->GetCageRecords())
            kept.m_aFaces.insert(kept.m_aFaces.end(), pFaces->begin(), pFaces->end());
    }
    kept.m_nLevel = nLevel;
    kept.m_fRelaxAmount = fAmount;
    kept.m_afWeights = afWeights;
    kept.m_bValid = true;
}

void CCageNode::SubdivideCage()
{
    m_bShowMarker = false;
    std::vector<CNode*> apParticipants = GetParticipants();
    if (apParticipants.empty())
        return;
    m_bRefinePending = false;
    const int nRequestedLevel = GetSubdivisionLevel();

    m_vecParticipants.assign(apParticipants.size(), SSubdivisionParticipant{});
    for (std::size_t p = 0; p < apParticipants.size(); ++p)
        m_vecParticipants[p].m_pNode = apParticipants[p];
    std::vector<const std::vector<SCageFace>*> apFaceLists;
    for (CNode* pNode : apParticipants)
        apFaceLists.push_back(pNode->GetCageRecords());
    SCageWeld weld;
    WeldCageFaces(apFaceLists, weld);
    m_vecCagePositions = std::move(weld.m_aPositions);
    m_vecQuadIndices = std::move(weld.m_anQuadIndices);
    m_vecQuadParticipants = std::move(weld.m_auQuadParticipants);
    m_vecQuadRecords = std::move(weld.m_apQuadRecords);
    const int nVertices = int(m_vecCagePositions.size());
    if (weld.m_fMaxWeight > 0.0f)
    {
        for (float& fWeight : weld.m_afWeights)
            fWeight = EvaluateRelaxCurve(fWeight / weld.m_fMaxWeight);
    }
    const float fAmount = GetRelaxAmount();
    // Holding the space key while dragging shows the cage unrefined.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bHeldBack = pApp != nullptr && pApp->IsKeyDown(' ') && pApp->IsDraggingValueControl();

    // Nothing the surface is made of changed, and no participant emptied its skins for a new one:
    // the written surface stands. The same faces weld the same way; the relaxed positions of the
    // outline and the output lists are taken back.
    if (!bHeldBack && KeepsLastSurface(apParticipants, nRequestedLevel, fAmount, weld.m_afWeights))
    {
        m_vecParticipants = std::move(m_pKept->m_aParticipants);
        m_vecCagePositions = std::move(m_pKept->m_aCagePositions);
        return;
    }
    m_pKept->m_bValid = false;
    // The output lists are filled again: the last refinement's storage is reused.
    for (std::size_t p = 0; p < std::min(m_vecParticipants.size(), m_pKept->m_aParticipants.size()); ++p)
        m_vecParticipants[p].m_aQuadIndices.swap(m_pKept->m_aParticipants[p].m_aQuadIndices);

    // Offsets the participants ask for before the relaxation.
#pragma omp parallel for schedule(static) if (nVertices >= knCageParallelCageVertices)
    for (int v = 0; v < nVertices; ++v)
    {
        if (weld.m_anPreCount[std::size_t(v)] > 0)
            m_vecCagePositions[std::size_t(v)] +=
                weld.m_aPreSum[std::size_t(v)] / float(weld.m_anPreCount[std::size_t(v)]);
    }
    if (fAmount > 0.0f)
        RelaxCage(weld.m_afWeights, fAmount);
#pragma omp parallel for schedule(static) if (nVertices >= knCageParallelCageVertices)
    for (int v = 0; v < nVertices; ++v)
    {
        if (weld.m_anPostCount[std::size_t(v)] > 0)
            m_vecCagePositions[std::size_t(v)] +=
                weld.m_aPostSum[std::size_t(v)] / float(weld.m_anPostCount[std::size_t(v)]);
    }

    if (nRequestedLevel == 0 || bHeldBack)
    {
        OutputUnrefinedCage();
        return;
    }

    // Check the cage edge by edge and build the faces of the accepted quads.
    if (!m_pRefineCache)
        m_pRefineCache = std::make_unique<SCageRefineCache>();
    SCageRefineCache& cache = *m_pRefineCache;
    // A vertex starts at most one half-edge and takes at most one value record per corner at it,
    // so its corners size its lists of both.
    std::vector<int>& anFirst = cache.m_anVertexFirstCorner;
    anFirst.assign(std::size_t(nVertices) + 1, 0);
    for (const std::int32_t nIndex : m_vecQuadIndices)
    {
        if (nIndex >= 0 && nIndex < nVertices)
            ++anFirst[std::size_t(nIndex) + 1];
    }
    for (int v = 0; v < nVertices; ++v)
        anFirst[std::size_t(v) + 1] += anFirst[std::size_t(v)];
    std::vector<int>& anHalfEdgeEnds = cache.m_anHalfEdgeEnds;
    std::vector<int>& anVertexValues = cache.m_anVertexValues;
    anHalfEdgeEnds.resize(std::size_t(anFirst.back()));
    anVertexValues.resize(std::size_t(anFirst.back()));
    std::vector<int>& anHalfEdges = cache.m_anVertexHalfEdges;
    std::vector<int>& anValues = cache.m_anVertexValueCounts;
    anHalfEdges.assign(std::size_t(nVertices), 0);
    anValues.assign(std::size_t(nVertices), 0);
    const auto hasHalfEdge = [&](int a, int b) {
        const int* pnEnds = &anHalfEdgeEnds[std::size_t(anFirst[std::size_t(a)])];
        return std::find(pnEnds, pnEnds + anHalfEdges[std::size_t(a)], b) != pnEnds + anHalfEdges[std::size_t(a)];
    };
    std::vector<int>& anCounts = cache.m_anNewCounts;
    std::vector<int>& anIndices = cache.m_anNewIndices;
    std::vector<SCageFaceVaryingValue>& aValues = cache.m_aNewValues;
    std::vector<int>& anValueIndices = cache.m_anNewValueIndices;
    std::vector<int>& anFaceQuads = cache.m_anNewFaceQuads;
    anCounts.clear();
    anIndices.clear();
    aValues.clear();
    anValueIndices.clear();
    anFaceQuads.clear();
    bool bAnyFailed = false;
    const std::size_t uiQuads = m_vecQuadRecords.size();
    for (std::size_t k = 0; k < uiQuads; ++k)
    {
        const SCageFace& face = *m_vecQuadRecords[k];
        const std::int32_t* pnQuad = &m_vecQuadIndices[4 * k];
        const SCageFaceCorners face4 = CageFaceVertices(face, pnQuad);
        const int nFace = face4.m_nCount;
        const int* anFace = face4.m_anVertices;
        bool bFailed = nFace < 3;
        for (int i = 0; i < nFace; ++i)
        {
            const int a = anFace[i];
            const int b = anFace[(i + 1) % nFace];
            if (a < 0 || b < 0 || a >= nVertices || b >= nVertices)
            {
                ReportMessage(knCageMessageMissingVertex);
                bFailed = true;
                continue;
            }
            if (a == b)
            {
                ReportMessage(knCageMessageCollapsedEdge);
                m_vecMarkerPos = m_vecCagePositions[std::size_t(a)];
                bFailed = true;
                continue;
            }
            const bool bForward = hasHalfEdge(a, b);
            if (bForward && hasHalfEdge(b, a))
            {
                ReportMessage(knCageMessageNonManifold);
                bFailed = true;
            }
            if (bForward)
            {
                ReportMessage(knCageMessageFlipped);
                bFailed = true;
            }
        }
        if (bFailed)
        {
            bAnyFailed = true;
            if (CNode* pParticipant = GetQuadParticipant(int(k)))
                pParticipant->MarkFaultyQuads();
            continue;
        }
        for (int i = 0; i < nFace; ++i)
        {
            const int a = anFace[i];
            const int b = anFace[(i + 1) % nFace];
            if (!hasHalfEdge(a, b))
                anHalfEdgeEnds[std::size_t(anFirst[std::size_t(a)] + anHalfEdges[std::size_t(a)]++)] = b;
        }
        anCounts.push_back(nFace);
        anFaceQuads.push_back(int(k));
        // Participant and quad number come from the face each refined face descends from; the
        // other values are shared by the corners of a vertex that carry the same ones, and a vertex
        // whose corners differ gets one record per differing face (a seam).
        for (int c = 0; c < 4; ++c)
        {
            const int p = (c + 3) % 4;
            if (nFace == 3 && face.m_ucCollapsible != 0 && pnQuad[c] == pnQuad[p] &&
                std::memcmp(face.m_aCorners[c].m_afPosition, face.m_aCorners[p].m_afPosition,
                            sizeof(face.m_aCorners[c].m_afPosition)) == 0)
                continue;
            const int v = pnQuad[c];
            anIndices.push_back(v);
            SCageFaceVaryingValue value;
            value.m_afValues = CageCornerValues(0, 0, face.m_aCorners[c]);
            const int* pnCandidates = &anVertexValues[std::size_t(anFirst[std::size_t(v)])];
            const int nCandidates = anValues[std::size_t(v)];
            int nValue = -1;
            for (int n = 0; n < nCandidates; ++n)
            {
                if (aValues[std::size_t(pnCandidates[n])].m_afValues == value.m_afValues)
                {
                    nValue = pnCandidates[n];
                    break;
                }
            }
            if (nValue < 0)
            {
                nValue = int(aValues.size());
                aValues.push_back(value);
                anVertexValues[std::size_t(anFirst[std::size_t(v)] + anValues[std::size_t(v)]++)] = nValue;
            }
            anValueIndices.push_back(nValue);
        }
    }
    if (bAnyFailed)
    {
        ReportMessage(knCageMessageReverted);
        OutputUnrefinedCage();
        m_bShowMarker = true;
        return;
    }

    const int nLevel = LimitLevelForFaces(nRequestedLevel, anCounts.size());
    if (nLevel < nRequestedLevel)
        ZelSysApp::PrintMessage(pApp,
                                "<warning>Subdivision level %d would make too many faces; the cage is refined to "
                                "level %d.\n",
                                nRequestedLevel, nLevel);
    if (nLevel == 0)
    {
        OutputUnrefinedCage();
        return;
    }

    namespace Far = OpenSubdiv::Far;
    namespace Sdc = OpenSubdiv::Sdc;
    // A cage whose connectivity is as last time only moved: its refined topology still holds.
    const bool bSameTopology = cache.m_pRefiner && cache.m_nVertices == nVertices && cache.m_nLevel == nLevel &&
                               cache.m_nValues == int(aValues.size()) && cache.m_anCounts == anCounts &&
                               cache.m_anIndices == anIndices && cache.m_anValueIndices == anValueIndices;
    if (!bSameTopology)
    {
        cache.m_pRefiner.reset();
        Far::TopologyDescriptor::FVarChannel channel;
        channel.numValues = int(aValues.size());
        channel.valueIndices = anValueIndices.data();
        Far::TopologyDescriptor descriptor;
        descriptor.numVertices = nVertices;
        descriptor.numFaces = int(anCounts.size());
        descriptor.numVertsPerFace = anCounts.data();
        descriptor.vertIndicesPerFace = anIndices.data();
        descriptor.numFVarChannels = 1;
        descriptor.fvarChannels = &channel;

        Sdc::Options options;
        options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
        options.SetFVarLinearInterpolation(Sdc::Options::FVAR_LINEAR_ALL);
        using FFactory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
        try
        {
            cache.m_pRefiner.reset(FFactory::Create(descriptor, FFactory::Options(Sdc::SCHEME_CATMARK, options)));
            if (cache.m_pRefiner)
                cache.m_pRefiner->RefineUniform(Far::TopologyRefiner::UniformOptions(nLevel));
        }
        catch (...)
        {
            cache.m_pRefiner.reset();
        }
        if (!cache.m_pRefiner)
        {
            cache.m_nVertices = -1;
            ReportMessage(knCageMessageInternal);
            OutputUnrefinedCage();
            return;
        }
        cache.m_nVertices = nVertices;
        cache.m_nLevel = nLevel;
        cache.m_nValues = int(aValues.size());
        // The new lists become the kept ones; the kept ones' storage takes the next new lists.
        cache.m_anCounts.swap(anCounts);
        cache.m_anIndices.swap(anIndices);
        cache.m_anValueIndices.swap(anValueIndices);
        // The accepted quad each face of each level descends from.
        cache.m_anFaceOrigins = anFaceQuads;
        for (int l = 1; l <= nLevel; ++l)
        {
            const Far::TopologyLevel& level = cache.m_pRefiner->GetLevel(l);
            std::vector<int> anChildOrigins(static_cast<std::size_t>(level.GetNumFaces()));
            for (int f = 0; f < level.GetNumFaces(); ++f)
                anChildOrigins[std::size_t(f)] = cache.m_anFaceOrigins[std::size_t(level.GetFaceParentFace(f))];
            cache.m_anFaceOrigins = std::move(anChildOrigins);
        }
    }
    const Far::TopologyRefiner& refiner = *cache.m_pRefiner;

    // Every entry is written before it is read: the kept storage needs no clearing.
    std::vector<SCageRefineVertex>& aVertices = cache.m_aRefineVertices;
    aVertices.resize(static_cast<std::size_t>(refiner.GetNumVerticesTotal()));
    for (int v = 0; v < nVertices; ++v)
    {
        const SVector3& p = m_vecCagePositions[std::size_t(v)];
        aVertices[std::size_t(v)].m_afPosition[0] = p.x;
        aVertices[std::size_t(v)].m_afPosition[1] = p.y;
        aVertices[std::size_t(v)].m_afPosition[2] = p.z;
    }
    std::vector<SCageFaceVaryingValue>& aRefinedValues = cache.m_aRefineValues;
    aRefinedValues.resize(static_cast<std::size_t>(refiner.GetNumFVarValuesTotal(0)));
    Far::PrimvarRefiner primvar(refiner);
    // Each level is refined from the one before it, which it follows in the same list; the
    // finest level's offset is returned.
    const auto refineLevels = [&](auto* pValues, auto interpolate) {
        std::size_t uiOffset = 0;
        for (int l = 1; l <= nLevel; ++l)
            uiOffset += std::size_t(interpolate(l, pValues + uiOffset));
        return uiOffset;
    };
    const auto interpolateVertices = [&](int l, SCageRefineVertex* pSource) {
        const int nCount = refiner.GetLevel(l - 1).GetNumVertices();
        SCageRefineVertex* pDestination = pSource + nCount;
        primvar.Interpolate(l, pSource, pDestination);
        return nCount;
    };
    const auto interpolateValues = [&](int l, auto* pSource) {
        const int nCount = refiner.GetLevel(l - 1).GetNumFVarValues(0);
        auto* pDestination = pSource + nCount;
        primvar.InterpolateFaceVarying(l, pSource, pDestination, 0);
        return nCount;
    };
    std::size_t uiLastVertex = 0;
    std::size_t uiLastValue = 0;
    // Positions and each part of the values refine on their own threads; every value is refined by
    // the same sums whichever part it is in.
    // Cages of several generators refine side by side in one parallel region, where the sections
    // would only run one after another.
    const bool bThreads = omp_get_max_threads() > 1 && omp_get_active_level() < omp_get_max_active_levels();
    const int nFinestValues = refiner.GetLevel(nLevel).GetNumFVarValues(0);
    if (bThreads && nFinestValues >= knCageParallelVertices)
    {
        std::vector<SCageRefineCache::SValuesHead>& aHeads = cache.m_aRefineHeads;
        std::vector<SCageRefineCache::SValuesTail>& aTails = cache.m_aRefineTails;
        aHeads.resize(aRefinedValues.size());
        aTails.resize(aRefinedValues.size());
        for (std::size_t i = 0; i < aValues.size(); ++i)
        {
            aHeads[i].Take(aValues[i]);
            aTails[i].Take(aValues[i]);
        }
        // A loop over the three rather than sections: the runtime gives a region of sections only
        // as many threads as it has sections, shrinking its pool, and the next full region then
        // starts the other threads anew.
#pragma omp parallel for schedule(static, 1)
        for (int nPart = 0; nPart < 3; ++nPart)
        {
            if (nPart == 0)
                uiLastVertex = refineLevels(aVertices.data(), interpolateVertices);
            else if (nPart == 1)
                uiLastValue = refineLevels(aHeads.data(), interpolateValues);
            else
                refineLevels(aTails.data(), interpolateValues);
        }
#pragma omp parallel for schedule(static)
        for (int v = 0; v < nFinestValues; ++v)
        {
            SCageFaceVaryingValue& value = aRefinedValues[uiLastValue + std::size_t(v)];
            value.Clear();
            aHeads[uiLastValue + std::size_t(v)].Give(value);
            aTails[uiLastValue + std::size_t(v)].Give(value);
        }
    }
    else
    {
        std::copy(aValues.begin(), aValues.end(), aRefinedValues.begin());
        uiLastVertex = refineLevels(aVertices.data(), interpolateVertices);
        uiLastValue = refineLevels(aRefinedValues.data(), interpolateValues);
    }
    const SCageRefineVertex* pSource = aVertices.data() + uiLastVertex;
    const SCageFaceVaryingValue* pSourceValues = aRefinedValues.data() + uiLastValue;

    const Far::TopologyLevel& last = refiner.GetLevel(nLevel);
    const int nRefinedVertices = last.GetNumVertices();
    const int nFaces = last.GetNumFaces();
    cache.m_aPositions.resize(std::size_t(nRefinedVertices));
#pragma omp parallel for schedule(static) if (nRefinedVertices >= knCageParallelVertices)
    for (int v = 0; v < nRefinedVertices; ++v)
        cache.m_aPositions[std::size_t(v)] =
            SVector3(pSource[v].m_afPosition[0], pSource[v].m_afPosition[1], pSource[v].m_afPosition[2]);
    if (!bSameTopology)
    {
        // Uniform Catmull-Clark refinement makes quads only; any other face is left out. The quads
        // depend only on the topology: a kept one keeps them.
        cache.m_anQuads.resize(std::size_t(nFaces) * 4);
        cache.m_anCornerValues.resize(std::size_t(nFaces) * 4);
        int nOther = 0;
#pragma omp parallel for schedule(static) reduction(+ : nOther) if (nFaces >= knCageParallelVertices)
        for (int f = 0; f < nFaces; ++f)
        {
            const Far::ConstIndexArray faceVertices = last.GetFaceVertices(f);
            const Far::ConstIndexArray faceValues = last.GetFaceFVarValues(f, 0);
            if (faceVertices.size() != 4 || faceValues.size() != 4)
            {
                ++nOther;
                continue;
            }
            for (int c = 0; c < 4; ++c)
            {
                cache.m_anQuads[4 * std::size_t(f) + std::size_t(c)] = faceVertices[c];
                cache.m_anCornerValues[4 * std::size_t(f) + std::size_t(c)] = faceValues[c];
            }
        }
        if (nOther > 0)
        {
            std::size_t uiKept = 0;
            for (int f = 0; f < nFaces; ++f)
            {
                if (last.GetFaceVertices(f).size() != 4 || last.GetFaceFVarValues(f, 0).size() != 4)
                    continue;
                for (int c = 0; c < 4; ++c)
                {
                    cache.m_anQuads[4 * uiKept + std::size_t(c)] =
                        cache.m_anQuads[4 * std::size_t(f) + std::size_t(c)];
                    cache.m_anCornerValues[4 * uiKept + std::size_t(c)] =
                        cache.m_anCornerValues[4 * std::size_t(f) + std::size_t(c)];
                }
                cache.m_anFaceOrigins[uiKept] = cache.m_anFaceOrigins[std::size_t(f)];
                ++uiKept;
            }
            cache.m_anQuads.resize(4 * uiKept);
            cache.m_anCornerValues.resize(4 * uiKept);
            cache.m_anFaceOrigins.resize(uiKept);
        }
    }
    static_assert(sizeof(SCageFaceVaryingValue) == sizeof(SFaceVarying));
    if (!WriteCageSurface(cache.m_aPositions, cache.m_anQuads.data(), cache.m_anQuads.size() / 4,
                          reinterpret_cast<const SFaceVarying*>(pSourceValues), cache.m_anCornerValues.data(),
                          cache.m_anFaceOrigins.data()))
    {
        // The smooth surface is lost; the participants still get their cage.
        ReportMessage(knCageMessageInternal);
        OutputUnrefinedCage();
        return;
    }
    KeepSurface(apParticipants, nRequestedLevel, fAmount, weld.m_afWeights);
}
