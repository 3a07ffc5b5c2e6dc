#pragma once

#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "framework/TDeferredAllocator.h"
#include "geometry/SExportFace.h"
#include "geometry/SExportSpinePoint.h"
#include "geometry/SExportVertex.h"
#include "geometry/SExportVertexWind.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGenerator;
class CNode;
struct SGeometryBatch;

// One node of the export object hierarchy that every exporter walks.
struct SGeometryNode
{
    static constexpr int knNoWindGroup = 5;
    // A whole tree's vertices and faces may sit in one node: its appends size the lists first and
    // build the elements side by side (see TDeferredAllocator).
    using VertexList = std::vector<SExportVertex, TDeferredAllocator<SExportVertex>>;
    using FaceList = std::vector<SExportFace, TDeferredAllocator<SExportFace>>;
    using VertexWindList = std::vector<SExportVertexWind, TDeferredAllocator<SExportVertexWind>>;

    int m_nId = 0;
    std::string m_strName;
    CGenerator* m_pGeneratorKey = nullptr;
    SVector3 m_vecPivot;
    SVector3 m_vecPivotRelative;
    SBox m_boxBounds;
    SBox m_boxBoundsAll;
    // Owned; Clear deletes them, the destructor does not.
    std::vector<SGeometryNode*> m_aChildren;
    std::vector<SGeometryBatch*> m_aBatches;
    VertexList m_aVertices;
    // The vertices' wind values, one for each, where the export reads them; else empty.
    VertexWindList m_aVertexWind;
    std::vector<std::uint32_t> m_aPositionIndices;
    // Faces by material id, ascending as unsigned (so -1 comes last).
    std::map<std::uint32_t, FaceList> m_mapFaces;
    std::uint32_t m_nQuadCount = 0;
    std::uint32_t m_nTriangleCount = 0;
    std::uint32_t m_nFaceCount = 0;
    std::uint32_t m_nLeafReferenceCount = 0;
    std::map<std::uint32_t, std::vector<SGeometryBatch*>> m_mapLeafReferences;
    std::vector<SExportSpinePoint> m_aSpinePoints;
    CNode* m_pSourceNode = nullptr;
    int m_eWindGroup = knNoWindGroup;

    SGeometryNode() = default;
    SGeometryNode(const SGeometryNode&) = delete;
    SGeometryNode& operator=(const SGeometryNode&) = delete;
    ~SGeometryNode() = default;

    // Deletes the children and empties the node; keeps its name, generator key and wind group.
    void Clear();
    SGeometryNode* AddChild(const std::string& strName);
    // Vertex i's wind values; none (zeros) where the node keeps none for it.
    const SExportVertexWind& VertexWind(std::size_t i) const;
    // Material id of a material-grouping node: first face key, else first leaf-reference key, else -1.
    std::uint32_t GetGroupMaterialId() const;
    // The export summary's block of this node and its children, entered and left at nDepth.
    void WriteSummary(std::string& strText, int& nDepth) const;
};

// One line of the export summary: nDepth tabs, the text and a line feed.
void AppendSummaryLine(std::string& strText, const std::string& strLine, int nDepth);
