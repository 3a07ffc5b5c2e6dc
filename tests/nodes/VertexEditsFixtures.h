#pragma once

#include "framework/SVector3.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "mesh/SSkinMesh.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/mesh/SkinMeshTestMeshes.h"
#include "tests/nodes/TestNode.h"

#include <QString>

#include <cstdint>
#include <vector>

// A strip of nVertices vertices along x (1 apart, every other one raised by 1 in y), one triangle
// per three neighbours; every vertex has the default frame (tangent +X, binormal +Y, normal +Z).
inline void FillStrip(SSkinMesh& mesh, int nVertices)
{
    std::vector<SVector3> aPositions;
    std::vector<std::uint32_t> aIndices;
    for (int i = 0; i < nVertices; ++i)
        aPositions.push_back(SVector3(float(i), float(i % 2), 0.0f));
    for (int i = 0; i + 2 < nVertices; ++i)
        aIndices.insert(aIndices.end(), {std::uint32_t(i), std::uint32_t(i + 1), std::uint32_t(i + 2)});
    FillSkinMesh(mesh, aPositions, aIndices);
}

// A test node with a strip for skin 0, LOD 0 and a vertex-edit table of one skin and one LOD.
struct SEditedNode
{
    explicit SEditedNode(int nVertices)
    {
        node.m_bHasMesh = true;
        FillStrip(node.m_mesh, nVertices);
        node.CreateFreehandData();
        node.m_pFreehand->m_aVertexEdits.resize(1);
        node.m_pFreehand->m_aVertexEdits[0].resize(1);
    }

    // The record, created and applied to the node's mesh as the node base does on request.
    SNodeVertexEdits& Edits() { return *node.GetVertexEdits(0, 0, true); }

    CTestNode node;
};

// Records the undo steps asked for.
class CUndoRecordingApp : public CCaptureConsoleApp
{
public:
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool /*bCreated*/) override
    {
        m_apObjects.push_back(pObject);
        m_astrLabels.push_back(strLabel);
    }

    std::vector<ZelBase*> m_apObjects;
    std::vector<QString> m_astrLabels;
};
