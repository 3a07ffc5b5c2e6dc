/*
 * Builds a small fixed tree for export tests: nodes that hold ready-made batches, flat grid meshes
 * for the batches to point at, and a struct that owns and links them. Submit walks the LODs in
 * order, sets the sink's current LOD and then asks the nodes for their batches; a node passes on
 * just those stamped with that LOD. The batches hold bare pointers to nodes, generators and meshes
 * of the same SExportTestTree, so the tree must outlive whatever keeps one of its batches.
 */
#pragma once

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/PropertylessNode.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

// A node that hands the export the batches a test gives it, per LOD.
class CExportTestNode : public CPropertylessNode
{
public:
    SGUID GetClassId() const override { return SGUID{0x51, 0x52, 0x53, {1, 2, 3, 4, 5, 6, 7, 9}}; }
    QString GetTypeKey() const override { return QStringLiteral("ExportTestNode"); }
    QString GetDisplayName() const override { return QStringLiteral("Export test node"); }
    SGUID GetGeneratorClassId() const override { return SGUID{0x54, 0x55, 0x56, {9, 7, 6, 5, 4, 3, 2, 1}}; }
    // The clone starts without batches; m_aBatches is not carried over.
    CNode* Clone() const override { return new CExportTestNode; }
    bool GetAttachmentFrame(float, float, int, SVector3&, SMatrix3x3&, SMatrix3x3&, float&, float&, void*,
                            std::uint32_t, CGenerator*, bool) override
    {
        return false;
    }
    void AddGeometryBatches(IExportGeometrySink& geometry) override
    {
        // The LOD is read from the sink, so SetCurrentLod must come before this call. A node with
        // no batch for that LOD adds nothing.
        for (const SGeometryBatch& batch : m_aBatches)
            if (batch.m_nLod == geometry.GetExportOptions().m_nCurrentLod)
                geometry.AddBatch(batch);
    }

    // m_nLod of each says which LOD submits it.
    std::vector<SGeometryBatch> m_aBatches;
};

// A flat grid of nx by ny quads in the plane z = fZ, with both a triangle and a quad index list.
inline std::unique_ptr<SSkinMesh> MakeExportGridMesh(int nx, int ny, float fZ = 0.0f, float fStep = 1.0f)
{
    // Both counts must be at least 1, since the texture coordinates divide by them.
    auto pMesh = std::make_unique<SSkinMesh>();
    // One more vertex than quads along each axis, stored row by row: 4 x 2 quads give 5 x 3 = 15
    // vertices.
    pMesh->ResizeVertices(std::uint32_t((nx + 1) * (ny + 1)));
    for (int y = 0; y <= ny; ++y)
        for (int x = 0; x <= nx; ++x)
        {
            SMeshVertex& v = pMesh->m_pVertices[y * (nx + 1) + x];
            // Reset first, so that the fields not set below do not depend on what ResizeVertices
            // leaves in them.
            v = SMeshVertex();
            v.m_vecPosition = SVector3(float(x) * fStep, float(y) * fStep, fZ);
            // Runs from 0 to 1 over the whole grid, whatever the step: with nx = 4, x = 1 gives
            // 0.25.
            v.m_afTexCoords[0] = float(x) / float(nx);
            v.m_afTexCoords[1] = float(y) / float(ny);
            v.m_afLodData[3] = 1.0f;
            v.m_fPositionW = 1.0f;
        }
    pMesh->ResizeIndices(std::uint32_t(nx * ny * 6));
    pMesh->ResizeQuadIndices(std::uint32_t(nx * ny * 4));
    std::uint32_t* pTri = pMesh->m_pIndices;
    std::uint32_t* pQuad = pMesh->m_pQuadIndices;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
        {
            // The corners run round the quad from its lowest x and y. In a 4 x 2 grid the first
            // quad is a = 0, b = 1, c = 6, d = 5.
            const std::uint32_t a = std::uint32_t(y * (nx + 1) + x), b = a + 1, c = b + std::uint32_t(nx + 1),
                                d = a + std::uint32_t(nx + 1);
            // Two triangles that share the diagonal a-c and keep the quad's winding: 0 1 6 and 0 6
            // 5 for the first quad.
            for (std::uint32_t i : {a, b, c, a, c, d})
                *pTri++ = i;
            for (std::uint32_t i : {a, b, c, d})
                *pQuad++ = i;
        }
    pMesh->SetIndexCount(std::uint32_t(nx * ny * 6));
    pMesh->m_uiNumQuadIndices = std::uint32_t(nx * ny * 4);
    return pMesh;
}

// A tree of a trunk, two branches on it and a leaf card on each branch, at two LODs: branches are
// 4x2-quad grids at LOD 0 and 2x1 at LOD 1, leaves one quad at both.
struct SExportTestTree
{
    // The generators and meshes must exist before any batch is filled, as a batch takes their
    // addresses.
    SExportTestTree()
    {
        m_pTrunkGenerator = m_model.CreateGenerator(&m_template);
        m_pTrunkGenerator->SetName(QStringLiteral("Trunk"));
        m_pBranchGenerator = m_model.CreateGenerator(&m_template);
        m_pBranchGenerator->SetName(QStringLiteral("Branch"));
        m_pLeafGenerator = m_model.CreateGenerator(&m_template);
        m_pLeafGenerator->SetName(QStringLiteral("Leaf"));
        for (int nLod = 0; nLod < 2; ++nLod)
        {
            // The step stays 1, so the LOD 1 grid is also smaller in extent, 2 x 1 units against 4
            // x 2.
            m_apBranchMeshes[nLod] = MakeExportGridMesh(nLod == 0 ? 4 : 2, nLod == 0 ? 2 : 1);
            m_apLeafMeshes[nLod] = MakeExportGridMesh(1, 1, 5.0f, 0.5f);
        }
        m_root.AddChild(&m_trunk, true);
        AddBranchBatches(m_trunk, m_pTrunkGenerator);
        for (int i = 0; i < 2; ++i)
        {
            m_trunk.AddChild(&m_aBranches[i], true);
            AddBranchBatches(m_aBranches[i], m_pBranchGenerator);
            m_aBranches[i].AddChild(&m_aLeaves[i], true);
            for (int nLod = 0; nLod < 2; ++nLod)
            {
                SGeometryBatch batch;
                batch.m_nLod = nLod;
                batch.m_pNode = &m_aLeaves[i];
                batch.m_pGenerator = m_pLeafGenerator;
                batch.m_eGeometryType = SGeometryBatch::Leaves;
                batch.m_nMaterialId = 2;
                batch.m_pMesh = m_apLeafMeshes[nLod].get();
                m_aLeaves[i].m_aBatches.push_back(batch);
            }
        }
    }
    // Undoes each AddChild while all the nodes are still alive; they are members of this struct,
    // linked by address.
    ~SExportTestTree()
    {
        // Children first: a node unlinks itself from its parent.
        for (int i = 0; i < 2; ++i)
        {
            m_aBranches[i].RemoveChild(&m_aLeaves[i], true);
            m_trunk.RemoveChild(&m_aBranches[i], true);
        }
        m_root.RemoveChild(&m_trunk, true);
    }

    // The trunk and both branches share the same two meshes, so their batches differ by node and
    // generator, not by shape.
    void AddBranchBatches(CExportTestNode& node, CGenerator* pGenerator)
    {
        for (int nLod = 0; nLod < 2; ++nLod)
        {
            SGeometryBatch batch;
            batch.m_nLod = nLod;
            batch.m_pNode = &node;
            batch.m_pGenerator = pGenerator;
            batch.m_eGeometryType = SGeometryBatch::Branches;
            batch.m_nMaterialId = 1;
            batch.m_pMesh = m_apBranchMeshes[nLod].get();
            node.m_aBatches.push_back(batch);
        }
    }

    // What the model's gathering does for each LOD.
    void Submit(IExportGeometrySink& geometry, int nLods)
    {
        // Batches exist for LODs 0 and 1: nLods = 1 submits five, 2 submits ten, and a higher
        // count adds none. Within a LOD the order is fixed: trunk, branches, leaves.
        for (int nLod = 0; nLod < nLods; ++nLod)
        {
            geometry.SetCurrentLod(nLod);
            for (CExportTestNode* pNode : {&m_trunk, &m_aBranches[0], &m_aBranches[1], &m_aLeaves[0], &m_aLeaves[1]})
                pNode->AddGeometryBatches(geometry);
        }
    }

    // Members are destroyed in reverse order, so the nodes with their batches go before the
    // meshes, m_template and m_model.
    CTreeModel m_model;
    CExportTestNode m_template;
    CGenerator* m_pTrunkGenerator = nullptr;
    CGenerator* m_pBranchGenerator = nullptr;
    CGenerator* m_pLeafGenerator = nullptr;
    // Indexed by LOD. These own the meshes; the batches only borrow them.
    std::unique_ptr<SSkinMesh> m_apBranchMeshes[2];
    std::unique_ptr<SSkinMesh> m_apLeafMeshes[2];
    CExportTestNode m_root;
    CExportTestNode m_trunk;
    CExportTestNode m_aBranches[2];
    CExportTestNode m_aLeaves[2];
};
