#include "nodes/cage/CCageNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SCageFace.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SPropertyTemplate.h"

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>

namespace
{
const SNodeTypeRegistration s_cageNodeRegistration("CCageNode", []() -> CNode* { return new CCageNode; });

// The refinement is costly and grows four times per level.
constexpr int knCageMaxLevel = 4;

// One refined position, in the form the primvar refiner interpolates.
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
} // namespace

std::vector<QString> CCageNode::ClassSeedNames()
{
    return {};
}

void CCageNode::FillRecords(std::vector<SPropertyTemplate>& /*aRecords*/)
{
}

std::vector<int> CCageNode::ClassPropertyOrder()
{
    return {};
}

CCageNode::CCageNode() = default;

CCageNode::~CCageNode() = default;

void CCageNode::AddParticipant(CNode* pNode)
{
    if (pNode == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_participantLock);
    if (std::find(m_apParticipants.begin(), m_apParticipants.end(), pNode) == m_apParticipants.end())
        m_apParticipants.push_back(pNode);
}

std::vector<CNode*> CCageNode::GetParticipants() const
{
    std::vector<CNode*> apNodes;
    {
        std::lock_guard<std::mutex> lock(m_participantLock);
        apNodes = m_apParticipants;
    }
    // The tree's own order: hierarchy key, then seed id, then type.
    std::stable_sort(apNodes.begin(), apNodes.end(), [](const CNode* pA, const CNode* pB) {
        return std::make_tuple(pA->GetHierarchyKey(), pA->GetSeedId(), pA->GetNodeTypeIndex()) <
               std::make_tuple(pB->GetHierarchyKey(), pB->GetSeedId(), pB->GetNodeTypeIndex());
    });
    return apNodes;
}

void CCageNode::ComputeSpine()
{
    std::lock_guard<std::mutex> lock(m_participantLock);
    m_apParticipants.clear();
}

CNode* CCageNode::GetSubdivisionCage() const
{
    return const_cast<CCageNode*>(this);
}

bool CCageNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                   SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/,
                                   SMatrix3x3& /*matParentFrame*/, float& /*fAttachValue*/, float& /*fAttachRadius*/,
                                   void* /*pDetails*/, std::uint32_t /*uiSeedId*/, CGenerator* /*pGenerator*/,
                                   bool /*bFlag*/)
{
    return false;
}

int CCageNode::GetRefinementLevel() const
{
    const CGenerator* pGenerator = GetGenerator();
    ZelProperty* pLevel = pGenerator != nullptr ? pGenerator->FindProperty(u"Subdivision:Level") : nullptr;
    return std::clamp(pLevel != nullptr ? pLevel->GetInt() : 1, 0, knCageMaxLevel);
}

void CCageNode::RejoinParticipants()
{
    // Only participants whose geometry pass ran this compute registered themselves; the rest
    // still belong to the surface with the faces they built before.
    const CGenerator* pGenerator = GetGenerator();
    if (pGenerator == nullptr)
        return;
    std::vector<CNode*> apPending;
    for (CNode* pOwner : pGenerator->GetNodes())
    {
        if (pOwner != nullptr && pOwner->GetCage() == this)
            apPending.push_back(pOwner);
    }
    while (!apPending.empty())
    {
        CNode* pNode = apPending.back();
        apPending.pop_back();
        for (ZelDisplayObject* pChild : pNode->GetChildList())
        {
            if (CNode* pChildNode = CNode::AsNodeObject(pChild))
                apPending.push_back(pChildNode);
        }
        if (!pNode->IsSubdivisionParticipant() || pNode->IsHiddenOrIsolated() || pNode->TestState(NS_REMOVED) ||
            pNode->TestState(NS_CULLED) || pNode->HasFailedAttachment())
            continue;
        const CGenerator* pNodeGenerator = pNode->GetGenerator();
        if (pNodeGenerator != nullptr && pNodeGenerator->IsFullyHidden())
            continue;
        const std::vector<SCageFace>* pFaces = pNode->GetCageRecords();
        if (pFaces != nullptr && !pFaces->empty() && pNode->FindOwningCage() == this)
            AddParticipant(pNode);
    }
}

void CCageNode::RefineCage()
{
    RejoinParticipants();
    std::vector<const std::vector<SCageFace>*> apFaceLists;
    for (CNode* pNode : GetParticipants())
    {
        if (const std::vector<SCageFace>* pFaces = pNode->GetCageRecords())
            apFaceLists.push_back(pFaces);
    }
    Refine(BuildControlMesh(apFaceLists), GetRefinementLevel(), m_sRefined);
}

CCageNode::SControlMesh CCageNode::BuildControlMesh(const std::vector<const std::vector<SCageFace>*>& apFaceLists)
{
    SControlMesh control;
    // Exact positions: a child's base ring joins its parent's hole rim where both hold the same values.
    std::map<std::array<float, 3>, int> mapVertices;
    for (const std::vector<SCageFace>* pFaces : apFaceLists)
    {
        for (const SCageFace& face : *pFaces)
        {
            // A face a child's hole took is replaced by the child's band.
            if (face.m_ucFlagA == 0)
                continue;
            std::vector<int> anFace;
            for (const SCageFace::SCorner& corner : face.m_aCorners)
            {
                std::array<float, 3> afKey;
                for (int i = 0; i < 3; ++i)
                    afKey[std::size_t(i)] =
                        corner.m_afPosition[i] + corner.m_afDisplacement[i] + corner.m_afRelaxation[i];
                const auto [it, bNew] = mapVertices.emplace(afKey, int(control.m_aPositions.size()));
                if (bNew)
                    control.m_aPositions.emplace_back(afKey[0], afKey[1], afKey[2]);
                if (anFace.empty() || anFace.back() != it->second)
                    anFace.push_back(it->second);
            }
            while (anFace.size() > 1 && anFace.back() == anFace.front())
                anFace.pop_back();
            if (anFace.size() >= 3)
                control.m_aFaces.push_back(std::move(anFace));
        }
    }
    return control;
}

void CCageNode::Refine(const SControlMesh& control, int nLevels, SSkinMesh& result)
{
    namespace Far = OpenSubdiv::Far;
    namespace Sdc = OpenSubdiv::Sdc;
    result.ResetCounts();
    if (control.m_aFaces.empty())
        return;

    std::vector<int> anCounts;
    std::vector<int> anIndices;
    for (const std::vector<int>& anFace : control.m_aFaces)
    {
        anCounts.push_back(int(anFace.size()));
        anIndices.insert(anIndices.end(), anFace.begin(), anFace.end());
    }
    Far::TopologyDescriptor descriptor;
    descriptor.numVertices = int(control.m_aPositions.size());
    descriptor.numFaces = int(anCounts.size());
    descriptor.numVertsPerFace = anCounts.data();
    descriptor.vertIndicesPerFace = anIndices.data();

    Sdc::Options options;
    options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
    using FFactory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
    std::unique_ptr<Far::TopologyRefiner> pRefiner(
        FFactory::Create(descriptor, FFactory::Options(Sdc::SCHEME_CATMARK, options)));
    if (!pRefiner)
        return;
    pRefiner->RefineUniform(Far::TopologyRefiner::UniformOptions(nLevels));

    std::vector<SCageRefineVertex> aVertices(std::size_t(pRefiner->GetNumVerticesTotal()));
    for (std::size_t i = 0; i < control.m_aPositions.size(); ++i)
    {
        aVertices[i].m_afPosition[0] = control.m_aPositions[i].x;
        aVertices[i].m_afPosition[1] = control.m_aPositions[i].y;
        aVertices[i].m_afPosition[2] = control.m_aPositions[i].z;
    }
    Far::PrimvarRefiner primvar(*pRefiner);
    SCageRefineVertex* pSource = aVertices.data();
    for (int nLevel = 1; nLevel <= nLevels; ++nLevel)
    {
        SCageRefineVertex* pDestination = pSource + pRefiner->GetLevel(nLevel - 1).GetNumVertices();
        primvar.Interpolate(nLevel, pSource, pDestination);
        pSource = pDestination;
    }

    const Far::TopologyLevel& last = pRefiner->GetLevel(nLevels);
    const int nVertices = last.GetNumVertices();
    result.ResizeVertices(std::uint32_t(nVertices));
    for (int i = 0; i < nVertices; ++i)
    {
        result.m_pVertices[i] = SMeshVertex();
        result.m_pVertexExtras[i].Init();
        result.m_pVertices[i].m_vecPosition =
            SVector3(pSource[i].m_afPosition[0], pSource[i].m_afPosition[1], pSource[i].m_afPosition[2]);
    }
    std::vector<std::uint32_t> auTriangles;
    std::vector<std::uint32_t> auQuads;
    for (int f = 0; f < last.GetNumFaces(); ++f)
    {
        const Far::ConstIndexArray face = last.GetFaceVertices(f);
        for (int k = 1; k + 1 < face.size(); ++k)
            auTriangles.insert(auTriangles.end(),
                               {std::uint32_t(face[0]), std::uint32_t(face[k]), std::uint32_t(face[k + 1])});
        if (face.size() == 4)
            auQuads.insert(auQuads.end(), {std::uint32_t(face[0]), std::uint32_t(face[1]), std::uint32_t(face[2]),
                                           std::uint32_t(face[3])});
    }
    result.ResizeIndices(std::uint32_t(auTriangles.size()));
    std::copy(auTriangles.begin(), auTriangles.end(), result.m_pIndices);
    result.ResizeQuadIndices(std::uint32_t(auQuads.size()));
    std::copy(auQuads.begin(), auQuads.end(), result.m_pQuadIndices);
}

void CCageNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    // The cage is refined once, for full detail only.
    if (geometry.GetExportOptions().m_nCurrentLod != 0 || m_sRefined.m_uiNumIndices == 0)
        return;
    const std::vector<CNode*> apParticipants = GetParticipants();
    SGeometryBatch batch;
    batch.m_nLod = 0;
    batch.m_pNode = this;
    batch.m_pGenerator = GetGenerator();
    batch.m_eGeometryType = SGeometryBatch::SubDivBranches;
    batch.m_nMaterialId = 0;
    if (!apParticipants.empty())
    {
        const int nRecord = apParticipants.front()->GetChildMaterialRecord();
        std::int32_t nUvArea = -10;
        if (nRecord >= 0)
            batch.m_nMaterialId = apParticipants.front()->GetInheritedMaterial(nRecord, nUvArea);
    }
    batch.m_pMesh = &m_sRefined;
    geometry.AddBatch(batch);
}
