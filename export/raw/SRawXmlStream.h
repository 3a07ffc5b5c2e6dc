#pragma once

#include "framework/CXmlStreamWriter.h"
#include "framework/SVector3.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CTreeGeometry;
struct SGeometryBatch;
struct SGeometryNode;

// The writer of one raw XML geometry file and the pieces both raw exporters share.
struct SRawXmlStream
{
    // Writes one "Object" and then its children's, flat, the hierarchy in "ParentID". False once the
    // export was cancelled.
    bool WriteRawObject(const SGeometryNode& node, const SGeometryNode* pParent, const CTreeGeometry& geometry,
                        bool bFull, bool bBoneIds);
    // "Meshes": every mesh asset (and part) the leaf placements use, numbered from 1 in batch order
    // into m_mapMeshIds; nothing without leaf references or such placements.
    void WriteRawMeshes(CTreeGeometry& geometry, bool bWithTangents);
    // The "Meshes" id of a placement; 0 when it places no listed mesh.
    int RawMeshId(const SGeometryBatch& batch) const;
    static bool IsLeafMeshBatch(const SGeometryBatch& batch);
    void WriteRawBones(const CTreeGeometry& geometry);
    void WriteRawCollisionObjects(const CTreeGeometry& geometry);
    void WriteRawSpines(const CTreeGeometry& geometry);
    // "Objects" bounds: the box's corners converted by the export transform.
    void WriteRawBounds(const CTreeGeometry& geometry, const SVector3& vecMin, const SVector3& vecMax);

    // Seven significant digits; fixed notation for decimal exponents -1 to 6, else scientific; the
    // point stays when the fraction is empty ("1.", "0.").
    static void AppendListFloat(std::string& strList, float fValue);
    // A vector in -1..1 packed into one float: 16 steps for x, 15 for y and z.
    static float PackUnitVector(float x, float y, float z);
    // The legacy wind branch direction stored in one wind word, re-packed.
    static float RepackWindDirection(float fWord);
    // Objects in the hierarchy below and including the node.
    static std::uint32_t CountObjects(const SGeometryNode& node);

    CXmlStreamWriter m_writer;
    // (mesh asset id, part) to the id written in "Meshes".
    std::map<std::pair<int, int>, int> m_mapMeshIds;
    bool m_bReportObjectProgress = false;
    std::uint32_t m_nObjectsWritten = 0;
    std::uint32_t m_nObjectCount = 0;
    bool m_bCancelled = false;
};
