#pragma once

#include "framework/SBox.h"
#include "framework/SVector3.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTreeBuffer;
class ZelMasterXMLInterface;
struct SMatrix3x3;
struct SMatrix4x4;
struct SMeshVertex;
struct SMeshVertexExtra;
struct SOverlayVertex;
struct SSkinTriangleTable;

// The geometry record of every geometry-making node: vertices with a companion extra record each,
// triangle and quad index lists, anchor, bounds, staged ambient occlusion and the mesh's place in a
// render buffer. Storage grows to exactly the size asked for and is reused across rebuilds.
struct SSkinMesh
{
    // One allocation of m_uiMaxVertices vertices immediately followed by as many extra records.
    SMeshVertex* m_pVertices = nullptr;
    SMeshVertexExtra* m_pVertexExtras = nullptr;
    // Three per triangle, counter-clockwise seen from the side the normals point to.
    std::uint32_t* m_pIndices = nullptr;
    // Four per quad, corners in order around it; null when there is no quad list.
    std::uint32_t* m_pQuadIndices = nullptr;
    std::uint32_t m_uiNumVertices = 0;
    std::uint32_t m_uiMaxVertices = 0;
    std::uint32_t m_uiNumIndices = 0;
    std::uint32_t m_uiMaxIndices = 0;
    std::uint32_t m_uiNumQuadIndices = 0;
    std::uint32_t m_uiMaxQuadIndices = 0;
    // Added to positions handed out while m_bAnchorValid is set.
    SVector3 m_vAnchor;
    // Ambient-occlusion records read from a file, waiting for the rebuilt geometry.
    std::vector<std::array<float, 4>> m_vAmbientOcclusion;
    // Last and one-before-last vertex of the strip being built, -1 when none.
    std::int32_t m_iStripLast = -1;
    std::int32_t m_iStripPrevious = -1;
    std::unique_ptr<SSkinTriangleTable> m_pTriangleTable;
    SBox m_cBounds;
    std::uint32_t m_uiBufferIndexStart = 0;
    std::uint32_t m_uiBufferIndexEnd = 0;
    std::uint32_t m_uiBufferVertexStart = 0;
    std::uint32_t m_uiBufferVertexEnd = 0;
    // Not owned: the render buffer the mesh was appended to. It may have been deleted since;
    // follow it only through CTreeBuffer::FindSource.
    CTreeBuffer* m_pRenderBuffer = nullptr;
    CTreeBuffer* m_pSourceBuffer = nullptr;
    // Texture-coordinate tile the mesh was cut from.
    std::int32_t m_nTileU = 0;
    std::int32_t m_nTileV = 0;
    // Vertex count of the last ResizeVertices or CopyFrom; CheckVertexCount only lowers below it.
    std::uint32_t m_uiComputedVertices = 0;

    // Flags
    bool m_bHasWindExtra : 1 = false;
    // Meaning set by the owning node types; copies carry them.
    bool m_bOwnerFlag1 : 1 = false;
    bool m_bOwnerFlag2 : 1 = false;
    // Winding of the next strip triangle.
    bool m_bStripParity : 1 = true;
    bool m_bAnchorValid : 1 = false;
    // ExportVertices writes positions minus the anchor.
    bool m_bExportRelative : 1 = false;
    // Each vertex keeps its own pivot, which the anchor does not overwrite.
    bool m_bVertexPivots : 1 = false;

    SSkinMesh();
    // Copies are CopyFrom: a copy keeps its own bounds, buffer vertex range, links and tile.
    SSkinMesh(const SSkinMesh& cSource);
    SSkinMesh& operator=(const SSkinMesh& cSource);
    // A move takes everything, so that meshes kept in growing lists lose nothing.
    SSkinMesh(SSkinMesh&& cSource) noexcept;
    SSkinMesh& operator=(SSkinMesh&& cSource) noexcept;
    ~SSkinMesh();

    // Storage

    // Deep copy; keeps this mesh's bounds, m_bExportRelative, render-buffer vertex range, buffer
    // links and tile.
    void CopyFrom(const SSkinMesh& cSource);
    // Releases every storage block; anchor, bounds, strip state, flags and buffer links stay.
    void Clear();
    // The vertices and extra records before uiEnd are read no more: the whole pages they fill go
    // back to the system now, though their block is freed only by Clear. They read as zeros after.
    void ReleaseVerticesBefore(std::uint32_t uiEnd);
    // The same for every extra record: the vertices stay.
    void ReleaseVertexExtras();
    // ReleaseVertexExtras for each of the meshes, with as few calls into the system as it allows:
    // each call makes every other thread of the process forget the pages too.
    static void ReleaseVertexExtras(const std::vector<SSkinMesh*>& apMeshes);
    // Clear for each of the meshes, the whole pages of their blocks handed back first, together: a
    // small block freed alone stays with the allocator until its heap is trimmed.
    static void ClearReleasingPages(const std::vector<SSkinMesh*>& apMeshes);
    // Counts and render-buffer ranges to zero, storage kept for the next rebuild.
    void ResetCounts();
    void ClearVertices(bool bRelease);
    void ClearIndices(bool bRelease);
    void ClearQuadIndices(bool bRelease);
    // A capacity below n is replaced by exactly n places and the old contents are lost; otherwise
    // storage and contents stay. The count becomes n.
    void ResizeVertices(std::uint32_t n);
    // As ResizeVertices, but a new block's places are left for the caller to fill (FillVertices),
    // so that the threads that build them touch them first; answers the first place left unfilled
    // (the capacity when none is).
    std::uint32_t ResizeVerticesUnfilled(std::uint32_t n);
    // The contents a new block starts with, for places [uiFirst, uiFirst + uiCount); without
    // bExtras the extra records' pages stay untouched, for a mesh whose records nothing reads.
    void FillVertices(std::uint32_t uiFirst, std::uint32_t uiCount, bool bExtras = true);
    void ResizeIndices(std::uint32_t n);
    void ResizeQuadIndices(std::uint32_t n);
    void SetIndexCount(std::uint32_t n);
    void ReduceVertexCount(std::uint32_t n);
    // Lowers the vertex count to what a builder really used; more than computed is an internal error.
    void CheckVertexCount(std::uint32_t uiUsed);
    std::uint32_t GetTriangleCount() const;
    // Extra records are left as they are.
    void SetVertices(const std::vector<SMeshVertex>& aVertices);
    // Indices must already be numbered in the combined vertex list.
    void AppendVertices(const std::vector<SMeshVertex>& aVertices, const std::vector<std::uint32_t>& aIndices);
    // Rebuilds the triangle list from the quads, (a, b, c, d) giving (a, b, c) and (a, c, d).
    void SetQuadIndices(const std::vector<std::uint32_t>& aQuadIndices, bool bKeepQuads);
    // The vertices (w set to 1) and indices as given; extras copied from pExtras or initialised,
    // their host position (word 16) taken from pHostPositions when given.
    void SetFromArrays(const std::vector<SMeshVertex>& aVertices, const std::vector<std::uint32_t>& aIndices,
                       const std::vector<SMeshVertexExtra>* pExtras, const std::vector<float>* pHostPositions);
    // A cube of side fSide standing on vecPosition in the frame (rows are the axes): 24 vertices,
    // four per face with their own frame and texture corners, 36 indices; box receives its bounds.
    // Stands in for a mesh that is missing.
    void BuildPlaceholderBox(float fSide, const SVector3& vecPosition, const SMatrix3x3& matOrientation, SBox& box);

    // Anchor, bounds and placement

    void SetAnchor(const SVector3& vAnchor, bool bValid);
    void SetBounds(const SBox& cBounds);
    // Grows the box by every indexed position (anchor added when valid); NaN positions are skipped.
    void ExpandBounds(SBox& cBox) const;
    // Subtracts p from positions and LOD positions.
    void Translate(const SVector3& vOffset);
    // Writes the anchor into every vertex's pivot unless vertices keep their own.
    void ApplyAnchor();

    // Drawing, with the current OpenGL context

    // Each indexed vertex's frame as three lines of marker length times fScale: normal blue, tangent
    // red, binormal green; from position plus anchor (bUseAnchor or a valid anchor), through the
    // transform when given, or from position plus pivot for meshes whose vertices keep their own.
    void DrawLines(bool bUseAnchor, const SMatrix4x4* pTransform, bool bIgnorePivots, float fScale) const;
    // The same lines without a transform, as vertex pairs for an overlay batch.
    void AppendFrameLines(std::vector<SOverlayVertex>& aVertices, bool bUseAnchor, bool bIgnorePivots,
                          float fScale) const;
    // One point per triangle index with the full vertex attribute set of the geometry programs.
    void DrawPoints() const;
    // Every triangle with the full vertex attribute set of the geometry programs.
    void DrawTriangles() const;
    // The same laid out flat: each vertex at (fX, fY) plus its first auxiliary pair (u, v) scaled,
    // with opaque white as its colour.
    void DrawTrianglesFlat(float fX, float fY, float fScaleX, float fScaleY) const;

    // Whole-mesh vertex edits

    void SetVertexField(float fValue);
    void SetVertexId(std::int32_t nId);
    void SaveRestPositions();
    void CopyLodPositionsFromExtras();
    void RestoreSavedPositions();
    void ClearVertexAttributes();
    // Moves the staged ambient-occlusion records into the extra records.
    void ApplyAmbientOcclusion(bool bResetWhenEmpty, bool bConsume);
    // For a writer that fills the extra records itself: the record ApplyAmbientOcclusion(true, ...)
    // gives vertex ui (the staged one when as many are staged as there are vertices, else the
    // default), and the end of the staged records once every vertex has its own.
    const std::array<float, 4>& GetAppliedOcclusion(std::uint32_t ui) const;
    void DropStagedOcclusion();

    // Refinement and texture tiles
    // Refines this mesh in place until its refinable triangles have grown by the fraction fAmount:
    // triangles with an edge ratio above 1.25 have their longest edge halved (with the triangle on
    // the other side of it), others get a vertex at their centre, large elongated triangles first.
    // Triangles none of whose vertices has field 22 above -0.5 stay and come first in the index
    // list. Quads, bounds, anchor and flags are left alone.
    void BuildStitchMesh(float fAmount);
    // One mesh per unit square of texture space that holds a piece of this mesh, ordered by row then
    // column, texture coordinates moved into [0, 1] and the tile in m_nTileU/m_nTileV; coordinates
    // within fSnap of an integer snap to it. apOutput is reused. This mesh is not changed.
    void SplitIntoUvTiles(float fSnap, int nLerpMode, std::vector<std::unique_ptr<SSkinMesh>>& apOutput) const;

    // Winding, normals and back faces

    void FlipWinding();
    void FlipNormalsAndWinding();
    // Appends a back-facing copy of every vertex and face.
    void MakeDoubleSided();
    // This mesh becomes the flipped back sheet of cSource; with a thickness both move apart along
    // the averaged normals, so cSource changes too.
    void CopyAndRecomputeNormals(SSkinMesh& cSource, float fThickness);

    // Render buffers

    // Prepares the vertices for a render buffer (pivots, occlusion, id) and copies them to pDest,
    // which may be m_pVertices; grows cBox by the mesh's bounds when they are valid.
    void ExportVertices(SMeshVertex* pDest, SBox& cBox, std::int32_t nId, bool bExtrasToBinormal);

    // File data

    // "<prefix>Skin" at the cursor, full or compact; the cursor is left where it was.
    void WriteXml(bool bFull, ZelMasterXMLInterface& xml, const std::string& strPrefix, int nMaterial,
                  bool bWithWindExtra) const;
    void WriteCompactXml(ZelMasterXMLInterface& xml, const std::string& strPrefix) const;
    // Reads either form (the geometry only when bFull). A missing element leaves the mesh
    // untouched and is no error; a damaged one is reported, leaves the mesh untouched and
    // returns false.
    bool ReadXml(ZelMasterXMLInterface& xml, const std::string& strPrefix, const std::string& strAlternatePrefix,
                 bool bFull);
    // The raw binary mesh file: u32 vertex count, the vertex records, u32 index count, the
    // indices. A file that cannot be read or does not match its counts is reported and leaves
    // the mesh untouched.
    bool LoadBinary(const QString& strPath);

    // Geometry queries

    void BuildTriangleNormals();
    // Position in the index list of the nearest triangle's first index, or 0xFFFFFFFF. Unless
    // bAnySide, triangles the point lies behind are skipped.
    std::uint32_t FindNearestTriangle(const SVector3& vPoint, SVector3& vClosest, float& fDistance, bool bAnySide);
    // The point of the mesh nearest to vPoint on either side of its triangles; false, leaving the
    // outputs, for a mesh without triangles.
    bool ClosestPoint(const SVector3& vPoint, SVector3& vClosest, float& fDistance);
    // Nearest front-face hit from triangle startIndex on; sOut and sOutExtra receive the values
    // interpolated at the hit.
    bool IntersectRay(const SVector3& vOrigin, const SVector3& vDirection, SMeshVertex& sOut,
                      SMeshVertexExtra& sOutExtra, float& fT, float fMaxDistance, std::uint32_t uiStartIndex,
                      bool bUseAnchor, bool bStopEarly, float fFacing) const;
    // The values IntersectRay gives at a hit: those of the triangle at uiFirstIndex in the index
    // list, interpolated by its u and v.
    void InterpolateRayHit(std::uint32_t uiFirstIndex, float fU, float fV, bool bUseAnchor, SMeshVertex& sOut,
                           SMeshVertexExtra& sOutExtra) const;
    // Nearest hit on a face turned away from the ray origin.
    bool IntersectRayBackFaces(const SVector3& vOrigin, const SVector3& vDirection, SMeshVertex& sOut,
                               SMeshVertexExtra& sOutExtra, bool bUseAnchor) const;
    // Turns triangles whose winding disagrees with their vertex normals; uiEnd 0 means all.
    void CheckTriangleOrientation(bool bMajority, bool* pReversed, std::uint32_t uiStart, std::uint32_t uiEnd);
    float ComputeSurfaceArea() const;
    // Centre x, y, z and radius; returns the radius.
    float ComputeBoundingSphere(std::array<float, 4>& afSphere) const;
    // Pairs triangles into quads; unpaired triangles become degenerate quads (i0, i1, i2, i2).
    void BuildQuadIndices();

    // Smoothing: normal, binormal and tangent blended towards the recomputed frame by an amount
    // in [0, 1].

    void SmoothVertices(float fAmount, bool bFlipTangents);
    // Vertices at exactly the same position share one normal.
    void SmoothGroups(float fAmount, bool bFlipTangents);
    // The next strip vertex starts a new strip.
    void ResetStrip();
    // Appends vertex ui to the current strip: from the third vertex on, each makes a triangle with
    // the two before it, the winding alternating; a triangle with two equal corners is skipped.
    // Indices go to m_pIndices at uiEmitted, which advances by three per triangle.
    void PushStripVertex(std::uint32_t ui, std::uint32_t& uiEmitted);

private:
    void Swap(SSkinMesh& cOther) noexcept;
    // A new vertex block of exactly n places; the first nKeep vertices and extras move over, the
    // others are filled unless bFill is false.
    void AllocateVertices(std::uint32_t n, std::uint32_t nKeep, bool bFill = true);
    void ReleaseVertices();
};

// Orders positions axis by axis; an axis decides only when the values differ by more than 1e-5.
struct LessByPosition
{
    bool operator()(const SVector3& a, const SVector3& b) const;
};

// ExpandBounds with every position transformed by the matrix (row vector, translation last).
void ExpandBoundsByIndexedPoints(const SSkinMesh& cMesh, SBox& cBox, const SMatrix4x4& matTransform);

// Closest point of triangle abc to p, with the edges ab = b - a and ac = c - a given.
SVector3 ClosestPointOnTriangle(const SVector3& a, const SVector3& b, const SVector3& c, const SVector3& ab,
                                const SVector3& ac, const SVector3& p);

// One-sided: only triangles counter-clockwise as seen from the origin are hit. 1 on a hit with t,
// u, v written, else 0.
int IntersectRayTriangle(const SVector3& vOrigin, const SVector3& vDirection, const SVector3& c0, const SVector3& c1,
                         const SVector3& c2, float& fT, float& fU, float& fV);

// Smooths the meshes together: positions equal under LessByPosition share one normal, so pieces
// built as separate meshes meet without a crease.
void SmoothSkinMeshes(const std::vector<SSkinMesh*>& apMeshes, float fAmount, bool bFlipTangents);
