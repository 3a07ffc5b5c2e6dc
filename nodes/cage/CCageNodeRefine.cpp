#include "nodes/cage/CCageNode.h"

#include "framework/ZelSysApp.h"
#include "nodes/SCageFace.h"

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <algorithm>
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

struct SCageCellHash
{
    std::size_t operator()(const std::array<std::int64_t, 3>& anCell) const
    {
        std::size_t uiHash = 1469598103934665603ull;
        for (std::int64_t n : anCell)
            uiHash = (uiHash ^ std::size_t(n)) * 1099511628211ull;
        return uiHash;
    }
};

// A grid of tolerance-sized cells: a corner is compared with the vertices of its own and the
// neighbouring cells, and the earliest vertex within tolerance wins, so the result depends only on
// the order of the corners.
class CCageWeldGrid
{
public:
    explicit CCageWeldGrid(std::vector<SVector3>& aPositions) : m_aPositions(aPositions) {}

    // The index of the vertex at vecPosition; bNew when it had to be made.
    int Find(const SVector3& vecPosition, bool& bNew)
    {
        const std::array<std::int64_t, 3> anCell = CellOf(vecPosition);
        int nBest = -1;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz)
                {
                    const auto it = m_mapCells.find({anCell[0] + dx, anCell[1] + dy, anCell[2] + dz});
                    if (it == m_mapCells.end())
                        continue;
                    for (int nIndex : it->second)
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
            m_mapCells[anCell].push_back(nBest);
        }
        return nBest;
    }

private:
    static std::array<std::int64_t, 3> CellOf(const SVector3& vec)
    {
        return {std::int64_t(std::floor(double(vec.x) / kfCageWeldTolerance)),
                std::int64_t(std::floor(double(vec.y) / kfCageWeldTolerance)),
                std::int64_t(std::floor(double(vec.z) / kfCageWeldTolerance))};
    }

    std::vector<SVector3>& m_aPositions;
    std::unordered_map<std::array<std::int64_t, 3>, std::vector<int>, SCageCellHash> m_mapCells;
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
    CCageWeldGrid grid(weld.m_aPositions);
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
                const int nIndex = grid.Find(CageVector(corner.m_afPosition), bNew);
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

// The face's vertices with a corner that repeats its predecessor exactly dropped: such faces are
// triangles by construction. Corners that only weld together stay, for the checks to find.
std::vector<int> CageFaceVertices(const SCageFace& face, const std::int32_t* pnIndices)
{
    std::vector<int> anFace;
    for (int c = 0; c < 4; ++c)
    {
        const int p = (c + 3) % 4;
        const bool bRepeat = pnIndices[c] == pnIndices[p] &&
                             std::memcmp(face.m_aCorners[c].m_afPosition, face.m_aCorners[p].m_afPosition,
                                         sizeof(face.m_aCorners[c].m_afPosition)) == 0;
        if (!bRepeat)
            anFace.push_back(pnIndices[c]);
    }
    // Four identical corners drop all four.
    return anFace;
}

// One refined value of the face-varying data, in the form the primvar refiner interpolates.
struct SCageFaceVaryingValue
{
    CCageNode::SFaceVarying m_afValues{};

    void Clear(void* = nullptr) { m_afValues.fill(0.0f); }
    void AddWithWeight(const SCageFaceVaryingValue& source, float fWeight)
    {
        for (int i = 0; i < CCageNode::knFaceVaryingValues; ++i)
            m_afValues[std::size_t(i)] += source.m_afValues[std::size_t(i)] * fWeight;
    }
};

struct SCageRefineVertex
{
    float m_afPosition[3] = {};

    void Clear(void* = nullptr) { m_afPosition[0] = m_afPosition[1] = m_afPosition[2] = 0.0f; }
    void AddWithWeight(const SCageRefineVertex& source, float fWeight)
    {
        for (int i = 0; i < 3; ++i)
            m_afPosition[i] += source.m_afPosition[i] * fWeight;
    }
};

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
        std::vector<int> anFace;
        for (int c = 0; c < 4; ++c)
        {
            const int nIndex = weld.m_anQuadIndices[4 * q + std::size_t(c)];
            if (anFace.empty() || anFace.back() != nIndex)
                anFace.push_back(nIndex);
        }
        while (anFace.size() > 1 && anFace.back() == anFace.front())
            anFace.pop_back();
        if (anFace.size() >= 3)
            control.m_aFaces.push_back(std::move(anFace));
    }
    return control;
}

void CCageNode::RelaxCage(const std::vector<float>& afWeights, float fAmount)
{
    const int nVertices = int(m_vecCagePositions.size());
    std::vector<std::vector<int>> aanNeighbours(static_cast<std::size_t>(nVertices));
    for (std::size_t q = 0; q + 3 < m_vecQuadIndices.size(); q += 4)
    {
        for (int c = 0; c < 4; ++c)
        {
            const int a = m_vecQuadIndices[q + std::size_t(c)];
            const int b = m_vecQuadIndices[q + std::size_t((c + 1) % 4)];
            if (a == b)
                continue;
            aanNeighbours[std::size_t(a)].push_back(b);
            aanNeighbours[std::size_t(b)].push_back(a);
        }
    }
    for (std::vector<int>& anNeighbours : aanNeighbours)
    {
        std::sort(anNeighbours.begin(), anNeighbours.end());
        anNeighbours.erase(std::unique(anNeighbours.begin(), anNeighbours.end()), anNeighbours.end());
    }
    std::vector<SVector3> aAverages(std::size_t(nVertices), SVector3(0, 0, 0));
    for (int nIteration = 0; nIteration < knCageRelaxIterations; ++nIteration)
    {
        // Each step reads only the positions of the step before.
#pragma omp parallel for schedule(static)
        for (int v = 0; v < nVertices; ++v)
        {
            const std::vector<int>& anNeighbours = aanNeighbours[std::size_t(v)];
            SVector3 vecSum(0, 0, 0);
            for (int n : anNeighbours)
                vecSum += m_vecCagePositions[std::size_t(n)];
            aAverages[std::size_t(v)] = anNeighbours.empty() ? m_vecCagePositions[std::size_t(v)]
                                                             : vecSum / float(anNeighbours.size());
        }
#pragma omp parallel for schedule(static)
        for (int v = 0; v < nVertices; ++v)
        {
            SVector3& vecPosition = m_vecCagePositions[std::size_t(v)];
            vecPosition += (aAverages[std::size_t(v)] - vecPosition) * (afWeights[std::size_t(v)] * fAmount);
        }
    }
}

void CCageNode::SubdivideCage()
{
    m_bShowMarker = false;
    std::vector<CNode*> apParticipants = GetParticipants();
    if (apParticipants.empty())
        return;
    m_bRefinePending = false;
    const int nRequestedLevel = GetSubdivisionLevel();

    m_apRefined = apParticipants;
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

    // Offsets the participants ask for before the relaxation.
#pragma omp parallel for schedule(static)
    for (int v = 0; v < nVertices; ++v)
    {
        if (weld.m_anPreCount[std::size_t(v)] > 0)
            m_vecCagePositions[std::size_t(v)] +=
                weld.m_aPreSum[std::size_t(v)] / float(weld.m_anPreCount[std::size_t(v)]);
    }
    if (weld.m_fMaxWeight > 0.0f)
    {
        for (float& fWeight : weld.m_afWeights)
            fWeight = EvaluateRelaxCurve(fWeight / weld.m_fMaxWeight);
    }
    const float fAmount = GetRelaxAmount();
    if (fAmount > 0.0f)
        RelaxCage(weld.m_afWeights, fAmount);
#pragma omp parallel for schedule(static)
    for (int v = 0; v < nVertices; ++v)
    {
        if (weld.m_anPostCount[std::size_t(v)] > 0)
            m_vecCagePositions[std::size_t(v)] +=
                weld.m_aPostSum[std::size_t(v)] / float(weld.m_anPostCount[std::size_t(v)]);
    }

    // Holding the space key while dragging shows the cage unrefined.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bHeldBack = pApp != nullptr && pApp->IsKeyDown(' ') &&
                           (pApp->GetInteractionState(0) || pApp->GetInteractionState(1));
    if (nRequestedLevel == 0 || bHeldBack)
    {
        OutputUnrefinedCage();
        return;
    }

    // Check the cage edge by edge and build the faces of the accepted quads.
    std::unordered_set<std::uint64_t> setHalfEdges;
    const auto halfEdge = [](int a, int b) { return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b); };
    std::vector<int> anCounts;
    std::vector<int> anIndices;
    std::vector<SCageFaceVaryingValue> aValues;
    std::vector<int> anValueIndices;
    std::vector<int> anFaceQuads;
    std::vector<std::vector<int>> aanVertexValues(static_cast<std::size_t>(nVertices));
    bool bAnyFailed = false;
    const std::size_t uiQuads = m_vecQuadRecords.size();
    for (std::size_t k = 0; k < uiQuads; ++k)
    {
        const SCageFace& face = *m_vecQuadRecords[k];
        const std::int32_t* pnQuad = &m_vecQuadIndices[4 * k];
        const std::vector<int> anFace = CageFaceVertices(face, pnQuad);
        bool bFailed = anFace.size() < 3;
        for (std::size_t i = 0; i < anFace.size(); ++i)
        {
            const int a = anFace[i];
            const int b = anFace[(i + 1) % anFace.size()];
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
            if (setHalfEdges.count(halfEdge(b, a)) != 0 && setHalfEdges.count(halfEdge(a, b)) != 0)
            {
                ReportMessage(knCageMessageNonManifold);
                bFailed = true;
            }
            if (setHalfEdges.count(halfEdge(a, b)) != 0)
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
        for (std::size_t i = 0; i < anFace.size(); ++i)
            setHalfEdges.insert(halfEdge(anFace[i], anFace[(i + 1) % anFace.size()]));
        anCounts.push_back(int(anFace.size()));
        anFaceQuads.push_back(int(k));
        // Participant and quad number come from the face each refined face descends from; the
        // other values are shared by the corners of a vertex that carry the same ones, and a vertex
        // whose corners differ gets one record per differing face (a seam).
        for (int c = 0; c < 4; ++c)
        {
            const int p = (c + 3) % 4;
            if (anFace.size() == 3 && pnQuad[c] == pnQuad[p] &&
                std::memcmp(face.m_aCorners[c].m_afPosition, face.m_aCorners[p].m_afPosition,
                            sizeof(face.m_aCorners[c].m_afPosition)) == 0)
                continue;
            const int v = pnQuad[c];
            anIndices.push_back(v);
            SCageFaceVaryingValue value;
            value.m_afValues = CageCornerValues(0, 0, face.m_aCorners[c]);
            int nValue = -1;
            for (int nCandidate : aanVertexValues[std::size_t(v)])
            {
                if (aValues[std::size_t(nCandidate)].m_afValues == value.m_afValues)
                {
                    nValue = nCandidate;
                    break;
                }
            }
            if (nValue < 0)
            {
                nValue = int(aValues.size());
                aValues.push_back(value);
                aanVertexValues[std::size_t(v)].push_back(nValue);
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
    std::unique_ptr<Far::TopologyRefiner> pRefiner;
    try
    {
        pRefiner.reset(FFactory::Create(descriptor, FFactory::Options(Sdc::SCHEME_CATMARK, options)));
        if (pRefiner)
            pRefiner->RefineUniform(Far::TopologyRefiner::UniformOptions(nLevel));
    }
    catch (...)
    {
        pRefiner.reset();
    }
    if (!pRefiner)
    {
        ReportMessage(knCageMessageInternal);
        OutputUnrefinedCage();
        return;
    }

    std::vector<SCageRefineVertex> aVertices(std::size_t(pRefiner->GetNumVerticesTotal()));
    for (int v = 0; v < nVertices; ++v)
    {
        const SVector3& p = m_vecCagePositions[std::size_t(v)];
        aVertices[std::size_t(v)].m_afPosition[0] = p.x;
        aVertices[std::size_t(v)].m_afPosition[1] = p.y;
        aVertices[std::size_t(v)].m_afPosition[2] = p.z;
    }
    std::vector<SCageFaceVaryingValue> aRefinedValues(std::size_t(pRefiner->GetNumFVarValuesTotal(0)));
    std::copy(aValues.begin(), aValues.end(), aRefinedValues.begin());
    Far::PrimvarRefiner primvar(*pRefiner);
    SCageRefineVertex* pSource = aVertices.data();
    SCageFaceVaryingValue* pSourceValues = aRefinedValues.data();
    for (int l = 1; l <= nLevel; ++l)
    {
        SCageRefineVertex* pDestination = pSource + pRefiner->GetLevel(l - 1).GetNumVertices();
        primvar.Interpolate(l, pSource, pDestination);
        pSource = pDestination;
        SCageFaceVaryingValue* pDestinationValues = pSourceValues + pRefiner->GetLevel(l - 1).GetNumFVarValues(0);
        primvar.InterpolateFaceVarying(l, pSourceValues, pDestinationValues, 0);
        pSourceValues = pDestinationValues;
    }

    // The accepted quad each face of each level descends from.
    std::vector<int> anFaceOrigins = anFaceQuads;
    for (int l = 1; l <= nLevel; ++l)
    {
        const Far::TopologyLevel& level = pRefiner->GetLevel(l);
        std::vector<int> anChildOrigins(std::size_t(level.GetNumFaces()));
        for (int f = 0; f < level.GetNumFaces(); ++f)
            anChildOrigins[std::size_t(f)] = anFaceOrigins[std::size_t(level.GetFaceParentFace(f))];
        anFaceOrigins = std::move(anChildOrigins);
    }
    const Far::TopologyLevel& last = pRefiner->GetLevel(nLevel);
    std::vector<SVector3> aPositions(std::size_t(last.GetNumVertices()));
    for (std::size_t v = 0; v < aPositions.size(); ++v)
        aPositions[v] = SVector3(pSource[v].m_afPosition[0], pSource[v].m_afPosition[1], pSource[v].m_afPosition[2]);
    std::vector<SFaceVarying> aCornerValues;
    std::vector<std::int32_t> anQuads;
    aCornerValues.reserve(std::size_t(last.GetNumFaces()) * 4);
    anQuads.reserve(std::size_t(last.GetNumFaces()) * 4);
    for (int f = 0; f < last.GetNumFaces(); ++f)
    {
        const Far::ConstIndexArray faceVertices = last.GetFaceVertices(f);
        const Far::ConstIndexArray faceValues = last.GetFaceFVarValues(f, 0);
        if (faceVertices.size() != 4 || faceValues.size() != 4)
            continue;
        const int k = anFaceOrigins[std::size_t(f)];
        for (int c = 0; c < 4; ++c)
        {
            anQuads.push_back(faceVertices[c]);
            SFaceVarying afValues = pSourceValues[faceValues[c]].m_afValues;
            afValues[0] = float(m_vecQuadParticipants[std::size_t(k)]);
            afValues[1] = float(k);
            aCornerValues.push_back(afValues);
        }
    }
    if (!ComputeCageFrames(aPositions, aCornerValues, anQuads))
    {
        // The smooth surface is lost; the participants still get their cage.
        ReportMessage(knCageMessageInternal);
        OutputUnrefinedCage();
    }
}
