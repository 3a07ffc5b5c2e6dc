#pragma once

#include "assets/CAssets.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "mesh/CRayCast.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SSkinMesh;

// One vertex of a mesh level. Documents embed arrays of it byte for byte, so the 148-byte layout
// (little-endian floats) is a stored format.
struct SMeshLodVertex
{
    SVector3 Position;
    SVector3 Normal;
    // Direction of increasing v.
    SVector3 Binormal;
    // Binormal x Normal.
    SVector3 Tangent;
    std::array<float, 2> TexCoord = {0.0f, 0.0f};
    std::array<float, 2> TexCoord2 = {0.0f, 0.0f};
    SVector3 Color{1.0f, 1.0f, 1.0f};
    // TexCoord as it was at the end of the last load.
    std::array<float, 2> LoadedTexCoord = {0.0f, 0.0f};
    // Kept as stored; everything this program makes writes zeros.
    std::array<std::uint32_t, 16> m_auReserved = {};
};

static_assert(sizeof(SMeshLodVertex) == 148, "SMeshLodVertex is a stored format");
static_assert(offsetof(SMeshLodVertex, TexCoord) == 48 && offsetof(SMeshLodVertex, Color) == 64 &&
                  offsetof(SMeshLodVertex, LoadedTexCoord) == 76 && offsetof(SMeshLodVertex, m_auReserved) == 84,
              "SMeshLodVertex is a stored format");

// The weld order: Position, Normal, TexCoord, TexCoord2 and Color component by component; the
// first difference decides, and a difference that is not "smaller" (NaN included) answers false.
bool MeshVertexLess(const SMeshLodVertex& a, const SMeshLodVertex& b);

// A surface anchor of a mesh level, embedded in documents byte for byte (40 bytes).
struct SMeshAnchor
{
    // Position in Indices of the first corner of the anchor's triangle.
    std::int32_t FirstIndex = 0;
    // From the cutout pivot in texture space, relative to the cutout editor's reference length.
    float Distance = 0.0f;
    // Barycentric weights on the triangle.
    SVector3 BasePoint;
    SVector3 DirectionPoint;
    std::int32_t Id = 0;
    std::uint8_t RightSide = 0;
    std::uint8_t m_auPadding[3] = {0, 0, 0};
};

static_assert(sizeof(SMeshAnchor) == 40 && offsetof(SMeshAnchor, Id) == 32 && offsetof(SMeshAnchor, RightSide) == 36,
              "SMeshAnchor is a stored format");

// A point of the source file at which the mesh carries something (an instance or anchor node, a
// leaf reference), placed on the surface after loading.
struct SMeshInstance
{
    // Position in Indices of the first corner of the triangle it lies on; -1 until placed.
    std::int32_t m_nFirstIndex = -1;
    // From the origin, in normalised units.
    float m_fDistance = 0.0f;
    // As read: the position; once placed: barycentric weights on the triangle.
    SVector3 m_vPoint;
    // Rows: X, Y and Z axis.
    SMatrix3x3 m_mOrientation;
    std::int32_t m_nGroup = 0;
    SVector3 m_vTriangleNormal;
    SVector3 m_vTriangleDirection;
};

// One level of detail of a mesh asset: geometry, anchors, instances, the data derived on loading
// and the cutout editor's settings. The picking mesh and its ray-cast scene belong to this record
// alone: copies start without them and assignment frees the target's.
struct CAssets::SMeshLod
{
    std::vector<SMeshLodVertex> Vertices;
    // Three per triangle; the face normal of P0, P1, P2 is (P1 - P0) x (P2 - P0).
    std::vector<std::int32_t> Indices;
    // Distance from the origin over the largest such distance, one per vertex.
    std::vector<float> m_vVertexDistances;
    // Four per quad in order around it; equal last two stand for a triangle.
    std::vector<std::int32_t> QuadIndices;
    // Per-vertex layer values: one vector per layer, one value per vertex.
    std::vector<std::vector<float>> Layers;
    // UTF-8; may end with "#" and the name of one group or node of the file.
    std::string Filename;
    // Min x, y, z, max x, y, z of the normalised geometry.
    std::array<float, 6> Extents = EmptyExtents();
    // Box in file units after reorientation, widened to contain the origin.
    std::array<float, 6> OrigExtents = EmptyExtents();
    // Radius in file units that normalised the geometry.
    float OrigScale = 1.0f;
    // The last load of the file succeeded.
    bool m_bLoaded = true;
    std::int32_t m_nNearestVertex = -1;
    // Made by the cutout editor; kept across reloads.
    std::vector<SMeshAnchor> Anchors;
    std::vector<SMeshInstance> m_vInstances;
    // The geometry at file scale for surface queries; may be null.
    std::unique_ptr<SSkinMesh> m_pPickingMesh;
    // Over the picking mesh.
    CRayCast m_cRayCast;

    // Cutout. LOD 0's m_bCutout decides whether documents carry the cutout.
    bool m_bCutout = false;
    bool TwoSided = false;
    bool ImproveFolding = false;
    float Tessellation = 0.0f;
    float EdgeTessellation = 0.0f;
    std::int32_t CutoutStyle = 0;
    float Angle = 0.0f;
    // Texture space.
    float PivotX = 0.0f;
    float PivotY = 0.0f;
    // Outline in texture space.
    std::vector<std::array<float, 2>> Points;
    // Coverage bits; 65,536 once a cutout is set up.
    std::vector<bool> Mask;
    // Texture space, two points per anchor: base point, direction point.
    std::vector<std::array<float, 2>> CutoutAnchors;
    std::vector<std::int32_t> AnchorIds;
    // 0 automatic, 1 left, 2 right.
    std::vector<std::int32_t> AnchorSides;
    // RGBA, 8 bits each; 65,536 once a cutout is set up.
    std::vector<std::uint32_t> Color;
    // Painted layers of 65,536 bytes each.
    std::vector<std::vector<std::uint8_t>> CutoutLayers;
    std::array<float, 10> Straighten = {0.5f, 0.0f, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f, 1.0f, 1.0f, 0.0f};
    float SnapTolerance = 0.0f;

    SMeshLod();
    SMeshLod(const SMeshLod& other);
    SMeshLod& operator=(const SMeshLod& other);
    ~SMeshLod();

    // Releases the ray-cast scene, then frees the picking mesh.
    void ReleasePickingData();

    // Reads Filename into the record as it is in the file (no reorientation, normalisation or
    // analysis); quads become triangles. True when vertices and triangles arrived. Prints only
    // what the readers print.
    bool LoadFile();

    // The box that contains nothing: +FLT_MAX minima, -FLT_MAX maxima.
    static constexpr std::array<float, 6> EmptyExtents()
    {
        return {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    }
    // A box that geometry has set: no side still at its empty value and no minimum past its maximum.
    static bool IsValidBox(const std::array<float, 6>& afBox);

private:
    // Every field but the picking mesh and the ray-cast scene.
    void CopyFields(const SMeshLod& other);
};
