#pragma once

#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "framework/TDeferredAllocator.h"
#include "geometry/SExportFace.h"
#include "geometry/SExportSpinePoint.h"
#include "geometry/SExportVertex.h"
#include "geometry/SExportVertexMotion.h"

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
    using VertexMotionList = std::vector<SExportVertexMotion, TDeferredAllocator<SExportVertexMotion>>;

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
    // Where the vertices move, one record for each, where the export reads it; else empty.
    VertexMotionList m_aVertexMotion;
    // The keys of the objects the vertices belong to, which the vertices name by index.
    std::vector<std::uint64_t> m_aObjectKeys;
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
    // Where vertex i moves; nowhere (zeros) where the node keeps no record for it.
    const SExportVertexMotion& VertexMotion(std::size_t i) const;
    // The key of the object v belongs to; 0 for none.
    std::uint64_t ObjectKeyOf(const SExportVertex& v) const
    {
        return v.m_uObjectKeyIndex < m_aObjectKeys.size() ? m_aObjectKeys[v.m_uObjectKeyIndex] : 0;
    }
    // Material id of a material-grouping node: first face key, else first leaf-reference key, else -1.
    std::uint32_t GetGroupMaterialId() const;
    // The export summary's block of this node and its children, entered and left at nDepth.
    void WriteSummary(std::string& strText, int& nDepth) const;
};

// One line of the export summary: nDepth tabs, the text and a line feed.
void AppendSummaryLine(std::string& strText, const std::string& strLine, int nDepth);
