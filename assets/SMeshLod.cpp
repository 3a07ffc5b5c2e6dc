/*
 * Gives mesh vertices a sort order and controls how a mesh level is copied and freed. Copying and
 * assignment share CopyFields, which leaves out the picking mesh and its ray-cast scene;
 * assignment and destruction share ReleasePickingData, so both stay with the level they were built
 * for. A separate test tells a bounding box that was set from the empty one.
 */
#include "assets/SMeshLod.h"

#include "mesh/SSkinMesh.h"

// Vertices that differ only in Binormal, Tangent, LoadedTexCoord or the reserved words rank as
// equal.
bool MeshVertexLess(const SMeshLodVertex& a, const SMeshLodVertex& b)
{
    const float afA[13] = {a.Position.x, a.Position.y, a.Position.z, a.Normal.x, a.Normal.y,
                           a.Normal.z, a.TexCoord[0], a.TexCoord[1], a.TexCoord2[0], a.TexCoord2[1],
                           a.Color.x, a.Color.y, a.Color.z};
    const float afB[13] = {b.Position.x, b.Position.y, b.Position.z, b.Normal.x, b.Normal.y,
                           b.Normal.z, b.TexCoord[0], b.TexCoord[1], b.TexCoord2[0], b.TexCoord2[1],
                           b.Color.x, b.Color.y, b.Color.z};
    for (int i = 0; i < 13; ++i)
    {
        if (afA[i] < afB[i])
            return true;
        // Larger, or unordered with a NaN: a strict weak order must not answer true both ways.
        if (afA[i] != afB[i])
            return false;
    }
    return false;
}

// Defined here because the header only forward-declares SSkinMesh, and unique_ptr needs the full
// type to destroy it.
CAssets::SMeshLod::SMeshLod() = default;

// No move constructor is declared, so moving a level also copies it and yields one without picking
// data.
CAssets::SMeshLod::SMeshLod(const SMeshLod& other)
{
    CopyFields(other);
}

CAssets::SMeshLod& CAssets::SMeshLod::operator=(const SMeshLod& other)
{
    if (this != &other)
    {
        // BuildPickingMesh builds only when the pointer is null, so a mesh kept from the old
        // geometry would stay in use.
        ReleasePickingData();
        CopyFields(other);
    }
    return *this;
}

CAssets::SMeshLod::~SMeshLod()
{
    ReleasePickingData();
}

void CAssets::SMeshLod::ReleasePickingData()
{
    // The scene shares the picking mesh's arrays, so it goes first.
    m_cRayCast.Release();
    m_pPickingMesh.reset();
}

// A field added to the level must be added here too, or copies silently miss it.
void CAssets::SMeshLod::CopyFields(const SMeshLod& other)
{
    Vertices = other.Vertices;
    Indices = other.Indices;
    m_vVertexDistances = other.m_vVertexDistances;
    QuadIndices = other.QuadIndices;
    Layers = other.Layers;
    Filename = other.Filename;
    Extents = other.Extents;
    OrigExtents = other.OrigExtents;
    OrigScale = other.OrigScale;
    m_bLoaded = other.m_bLoaded;
    m_nNearestVertex = other.m_nNearestVertex;
    Anchors = other.Anchors;
    m_vInstances = other.m_vInstances;
    m_bCutout = other.m_bCutout;
    TwoSided = other.TwoSided;
    ImproveFolding = other.ImproveFolding;
    Tessellation = other.Tessellation;
    EdgeTessellation = other.EdgeTessellation;
    CutoutStyle = other.CutoutStyle;
    Angle = other.Angle;
    PivotX = other.PivotX;
    PivotY = other.PivotY;
    Points = other.Points;
    Mask = other.Mask;
    CutoutAnchors = other.CutoutAnchors;
    AnchorIds = other.AnchorIds;
    AnchorSides = other.AnchorSides;
    Color = other.Color;
    CutoutLayers = other.CutoutLayers;
    Straighten = other.Straighten;
    SnapTolerance = other.SnapTolerance;
}

bool CAssets::SMeshLod::IsValidBox(const std::array<float, 6>& afBox)
{
    constexpr std::array<float, 6> afEmpty = EmptyExtents();
    for (int k = 0; k < 3; ++k)
    {
        // Equal minimum and maximum pass, so a flat mesh has a valid box.
        if (afBox[k] == afEmpty[k] || afBox[k + 3] == afEmpty[k + 3] || afBox[k] > afBox[k + 3])
            return false;
    }
    return true;
}
