/*
 * Checks how meshes, roughness and masks are written to an asset section and read back, and what
 * the reader does with older or damaged data. The round-trip tests fill a source object, write it,
 * read the text into a second object and compare the two field by field. Writing the second object
 * again must then give the same text, which also covers fields that are not compared. The other
 * tests hand-build small sections, with binary arrays packed as Base64, to reach defaults, older
 * vertex layouts, wrong counts and invalid boxes. Messages are collected by the application
 * object, which therefore has to exist before the reading starts.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"
#include "framework/ZelMasterXMLInterface.h"
#include "tests/assets/AssetDocumentTestApp.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// The normal, binormal and tangent are three different axes and each colour channel has its own
// value, so a mix-up between members shows in a comparison.
SMeshLodVertex Vertex(float x, float y, float z)
{
    SMeshLodVertex v;
    v.Position = SVector3(x, y, z);
    v.Normal = SVector3(0.0f, 0.0f, 1.0f);
    v.Binormal = SVector3(0.0f, 1.0f, 0.0f);
    v.Tangent = SVector3(1.0f, 0.0f, 0.0f);
    v.TexCoord = {x, y};
    v.LoadedTexCoord = v.TexCoord;
    v.TexCoord2 = {0.5f, z};
    v.Color = SVector3(0.25f, 0.5f, 0.75f);
    return v;
}

// Gives a level every kind of geometry the embedded form stores: one triangle, one quad, one
// anchor and one layer. The scale keeps two levels apart when both are filled.
void FillLod(CAssets::SMeshLod& lod, float fScale)
{
    lod.Vertices = {Vertex(0.0f, 0.0f, 0.0f), Vertex(fScale, 0.0f, 0.0f), Vertex(0.0f, fScale, 0.5f)};
    lod.Indices = {0, 1, 2};
    // The last corner is repeated, which folds the quad into the same triangle as the indices
    // above.
    lod.QuadIndices = {0, 1, 2, 2};
    // Minimum x, y, z followed by maximum x, y, z, and the true box of the three vertices.
    // OrigExtents is deliberately a different box: if the reader computed it from the vertices
    // instead of reading it, the round trip would fail.
    lod.Extents = {0.0f, 0.0f, 0.0f, fScale, fScale, 0.5f};
    lod.OrigExtents = {-1.0f, -1.0f, -1.0f, 2.0f, 2.0f, 2.0f};
    lod.OrigScale = 3.5f;
    SMeshAnchor anchor;
    anchor.FirstIndex = 0;
    anchor.Distance = 0.5f;
    anchor.Id = 9;
    anchor.RightSide = 1;
    lod.Anchors = {anchor};
    lod.Layers = {{0.1f, 0.2f, 0.3f}};
}

std::string Base64(const void* pBytes, size_t nLength)
{
    std::string strText;
    Base64Encode(pBytes, nLength, strText);
    return strText;
}

// Compares the raw memory, so every float has to come back bit for bit; even 0 and -0 would
// differ. The sizes are checked first, because memcmp reads the length of a from both arrays.
bool SameBytes(const std::vector<SMeshLodVertex>& a, const std::vector<SMeshLodVertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(SMeshLodVertex)) == 0;
}

} // namespace

// Levels 0 and 1 carry geometry and level 2 none, while all three have a cutout. That covers an
// empty level as well as cutout data that does not depend on geometry.
TEST(CAssetsDocumentMeshes, EmbeddedMeshRoundTripsLodsAndCutout)
{
    CAssetDocumentApp app;
    CAssets source(nullptr);
    CAssets::SMesh& mesh = source.GetMeshes()[source.AddMesh("Frond", 5)];
    mesh.Embedded = true;
    mesh.FixWinding = false;
    mesh.FlipNormals = true;
    mesh.CollisionScale = 0.5f;
    mesh.Weight = 2.0f;
    mesh.WindX = 1.0f;
    mesh.WindY = 0.0f;
    mesh.Flip = 3;
    mesh.Orient = 2;
    mesh.SpineStyle = 1;
    mesh.PivotStyle = 2;
    mesh.RippleDirectionIsNormal = false;
    mesh.RippleDirX = 0.25f;
    mesh.Unitized = true;
    mesh.MoreLodsMeshID = -1;
    mesh.Scale = 1.75f;
    mesh.MaterialID = 2;
    FillLod(mesh.m_vLods[0], 1.0f);
    FillLod(mesh.m_vLods[1], 2.0f);
    // Full names under the document folder, so they are shortened when written and have to be
    // completed again when read.
    mesh.m_vLods[0].Filename = "/models/oak/frond.obj";
    mesh.m_vLods[1].Filename = "/models/oak/frond_lod1.obj";
    // Comes before the edits below, which change single entries of the cutout it sets up; called
    // afterwards it would undo them.
    CAssets::ResetMeshCutouts(mesh);
    CAssets::SMeshLod& cut = mesh.m_vLods[1];
    cut.TwoSided = true;
    cut.ImproveFolding = true;
    cut.Tessellation = 0.5f;
    cut.EdgeTessellation = 0.25f;
    cut.CutoutStyle = 2;
    cut.SnapTolerance = 0.125f;
    cut.PivotX = 0.4f;
    cut.Angle = 12.0f;
    cut.Points.push_back({0.5f, 0.95f});
    cut.CutoutAnchors = {{0.1f, 0.2f}, {0.3f, 0.4f}};
    cut.AnchorIds = {7};
    cut.AnchorSides = {2};
    cut.Straighten[3] = 0.9f;
    cut.Mask[5] = false;
    // Four different bytes, so a swapped channel or a lost top byte would show.
    cut.Color[1] = 0x11223344u;
    // One byte for each of the 65536 cells, the same number of cells as the colour grid.
    cut.CutoutLayers = {std::vector<std::uint8_t>(65536, 3)};
    // The whole grid in one colour, beside the mixed grid of level 1, since a cutout can also
    // state its colour once through the SolidColor attributes.
    mesh.m_vLods[2].Color.assign(mesh.m_vLods[2].Color.size(), 0xFF0080FFu);
    // Taken before the write, so the comparison does not depend on the source staying untouched by
    // it.
    const CAssets::SMesh original = mesh;
    const std::string strText = WriteAssetSection(source);

    CAssets target(nullptr);
    ASSERT_TRUE(ReadAssetSection(target, strText));
    ASSERT_EQ(target.GetMeshes().size(), 1u);
    const CAssets::SMesh& read = target.GetMeshes()[0];
    EXPECT_EQ(read.ID, 5);
    EXPECT_TRUE(read.Embedded);
    EXPECT_FALSE(read.FixWinding);
    EXPECT_TRUE(read.FlipNormals);
    EXPECT_EQ(read.CollisionScale, 0.5f);
    EXPECT_EQ(read.Weight, 2.0f);
    EXPECT_EQ(read.WindX, 1.0f);
    EXPECT_EQ(read.WindY, 0.0f);
    EXPECT_EQ(read.Flip, 3);
    EXPECT_EQ(read.Orient, 2);
    EXPECT_EQ(read.SpineStyle, 1);
    EXPECT_EQ(read.PivotStyle, 2);
    EXPECT_FALSE(read.RippleDirectionIsNormal);
    EXPECT_EQ(read.RippleDirX, 0.25f);
    EXPECT_TRUE(read.Unitized);
    EXPECT_EQ(read.Scale, 1.75f);
    EXPECT_EQ(read.MaterialID, 2);
    for (int j = 0; j < 2; ++j)
    {
        SCOPED_TRACE(j);
        const CAssets::SMeshLod& a = read.m_vLods[j];
        const CAssets::SMeshLod& b = original.m_vLods[j];
        EXPECT_EQ(a.Filename, b.Filename);
        EXPECT_TRUE(SameBytes(a.Vertices, b.Vertices));
        EXPECT_EQ(a.Indices, b.Indices);
        EXPECT_EQ(a.QuadIndices, b.QuadIndices);
        EXPECT_EQ(a.Extents, b.Extents);
        EXPECT_EQ(a.OrigExtents, b.OrigExtents);
        EXPECT_EQ(a.OrigScale, b.OrigScale);
        ASSERT_EQ(a.Anchors.size(), 1u);
        EXPECT_EQ(a.Anchors[0].Id, 9);
        EXPECT_EQ(a.Layers, b.Layers);
    }
    // Level 2 had no geometry and must not inherit any from the levels before it.
    EXPECT_TRUE(read.m_vLods[2].Vertices.empty());
    for (int j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        const CAssets::SMeshLod& a = read.m_vLods[j];
        const CAssets::SMeshLod& b = original.m_vLods[j];
        EXPECT_EQ(a.TwoSided, b.TwoSided);
        EXPECT_EQ(a.ImproveFolding, b.ImproveFolding);
        EXPECT_EQ(a.Tessellation, b.Tessellation);
        EXPECT_EQ(a.EdgeTessellation, b.EdgeTessellation);
        EXPECT_EQ(a.CutoutStyle, b.CutoutStyle);
        EXPECT_EQ(a.SnapTolerance, b.SnapTolerance);
        EXPECT_EQ(a.PivotX, b.PivotX);
        EXPECT_EQ(a.PivotY, b.PivotY);
        EXPECT_EQ(a.Angle, b.Angle);
        EXPECT_EQ(a.Points, b.Points);
        EXPECT_EQ(a.CutoutAnchors, b.CutoutAnchors);
        EXPECT_EQ(a.AnchorIds, b.AnchorIds);
        EXPECT_EQ(a.AnchorSides, b.AnchorSides);
        EXPECT_EQ(a.Straighten, b.Straighten);
        EXPECT_EQ(a.Mask, b.Mask);
        EXPECT_EQ(a.Color, b.Color);
        EXPECT_EQ(a.CutoutLayers, b.CutoutLayers);
    }
    // A second write gives the same text only if nothing was lost or changed on the way, including
    // the fields not listed above.
    EXPECT_EQ(WriteAssetSection(target), strText);
    EXPECT_EQ(app.TakeText(), "");
}

// Sets down the values a missing child element stands for. Changing one of them would change the
// meaning of documents that leave the element out.
TEST(CAssetsDocumentMeshes, MeshWithoutChildrenTakesTheFixedDefaults)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(assets, AssetSection("<Mesh ID=\"0\" Name=\"Bare\"/>")));
    ASSERT_EQ(assets.GetMeshes().size(), 1u);
    const CAssets::SMesh& mesh = assets.GetMeshes()[0];
    EXPECT_EQ(mesh.m_vLods[0].Filename, "");
    EXPECT_EQ(mesh.Orient, 6);
    EXPECT_EQ(mesh.MoreLodsMeshID, -1);
    EXPECT_TRUE(mesh.FixWinding);
    EXPECT_EQ(mesh.RippleDirZ, 1.0f);
    EXPECT_TRUE(mesh.RippleDirectionIsNormal);
    EXPECT_EQ(mesh.WindY, 1.0f);
    EXPECT_FALSE(mesh.Embedded);
}

// The mesh itself is not marked as embedded; the export forces it. Copying is switched on as well,
// but the source file is not touched: blade.obj does not exist, and an attempt to copy it would
// have left a message. The stored name loses its folder.
TEST(CAssetsDocumentMeshes, EngineExportEmbedsEveryMeshAndKeepsItsNames)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Blade", 1)];
    FillLod(mesh.m_vLods[0], 1.0f);
    mesh.m_vLods[0].Filename = "/models/oak/blade.obj";
    SSaveOptions options;
    options.m_bEngineExport = true;
    options.m_bCopyAssets = true;
    const std::string strText = WriteAssetSection(assets, options);
    EXPECT_NE(strText.find("<Embedded>true</Embedded>"), std::string::npos);
    EXPECT_NE(strText.find("<EmbeddedData_v7 NumVertices=\"3\" NumIndices=\"3\" NumQuadIndices=\"4\" NumAnchors=\"1\" "
                           "NumLayers=\"1\">"),
              std::string::npos);
    EXPECT_NE(strText.find("<Filename>blade.obj</Filename>"), std::string::npos);
    EXPECT_EQ(app.TakeText(), "");
}

// A quad list may come without vertices and without triangle indices. With no positions there is
// nothing to measure, so the box takes its empty value.
TEST(CAssetsDocumentMeshes, QuadsAreReadWithoutVertices)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    const std::int32_t anQuads[4] = {0, 1, 2, 3};
    ASSERT_TRUE(ReadAssetSection(
        assets, AssetSection("<Mesh ID=\"1\" Name=\"Q\"><Embedded>true</Embedded>"
                             "<EmbeddedData_v7 NumVertices=\"0\" NumIndices=\"0\" NumQuadIndices=\"4\">"
                             "<QuadIndices>" +
                             Base64(anQuads, sizeof(anQuads)) + "</QuadIndices></EmbeddedData_v7></Mesh>")));
    const CAssets::SMeshLod& lod = assets.GetMeshes()[0].m_vLods[0];
    EXPECT_TRUE(lod.Vertices.empty());
    EXPECT_EQ(lod.Extents, CAssets::SMeshLod::EmptyExtents());
}

TEST(CAssetsDocumentMeshes, OlderVertexFormsFillTheLeadingFloats)
{
    CAssetDocumentApp app;
    // Three vertices of 19 floats each. A float's value is half its place in the vertex plus the
    // vertex number, so a shift in either direction gives a wrong number.
    std::vector<float> afSix(19 * 3);
    for (size_t i = 0; i < afSix.size(); ++i)
        afSix[i] = float(i % 19) * 0.5f + float(i / 19);
    const std::int32_t anIndices[3] = {0, 1, 2};
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(
        assets, AssetSection("<Mesh ID=\"1\" Name=\"Old\"><Embedded>true</Embedded>"
                             "<EmbeddedData_v6 NumVertices=\"3\" NumIndices=\"3\"><Vertices>" +
                             Base64(afSix.data(), afSix.size() * 4) + "</Vertices><Indices>" +
                             Base64(anIndices, sizeof(anIndices)) + "</Indices></EmbeddedData_v6></Mesh>")));
    const CAssets::SMeshLod& lod = assets.GetMeshes()[0].m_vLods[0];
    ASSERT_EQ(lod.Vertices.size(), 3u);
    // Vertex 1, place 0: 0 * 0.5 + 1.
    EXPECT_EQ(lod.Vertices[1].Position.x, 1.0f);
    // Vertex 2, place 18: 18 * 0.5 + 2 = 11. The blue value is the last of the 19 floats.
    EXPECT_EQ(lod.Vertices[2].Color.z, 9.0f + 2.0f);
    // Computed from the positions: no stored box.
    EXPECT_EQ(lod.Extents[0], 0.0f);
    EXPECT_EQ(lod.Extents[3], 2.0f);
    EXPECT_EQ(lod.OrigScale, 1.0f);
}

// The attributes stand on the Cutout element itself, so they apply to every level of the mesh. The
// material ID is the exception and goes to the mesh.
TEST(CAssetsDocumentMeshes, CutoutWithoutLodElementsAppliesToAllThree)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(
        assets, AssetSection("<Mesh ID=\"1\" Name=\"C\"><Cutout MaterialID=\"4\" TwoSided=\"true\" Angle=\"nan\" "
                             "SolidMask=\"false\" SolidColor=\"true\" SolidColorR=\"0.5\" Layers=\"1\">"
                             "<Mask>AP</Mask><Layer0>AQID</Layer0></Cutout></Mesh>")));
    const CAssets::SMesh& mesh = assets.GetMeshes()[0];
    EXPECT_EQ(mesh.MaterialID, 4);
    for (int j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        const CAssets::SMeshLod& lod = mesh.m_vLods[j];
        EXPECT_TRUE(lod.m_bCutout);
        EXPECT_TRUE(lod.TwoSided);
        // The text "nan" would parse as a number that poisons later calculations; the reader puts
        // 0 in its place.
        EXPECT_EQ(lod.Angle, 0.0f);
        EXPECT_EQ(lod.Mask, (std::vector<bool>{false, false, false, false, true, true, true, true}));
        ASSERT_EQ(lod.Color.size(), 65536u);
        // Red 0.5 * 255 = 127.5 rounds to 128, or 0x80, in the low byte. The channels that are not
        // given count as full.
        EXPECT_EQ(lod.Color[100], 0xFFFFFF80u);
        ASSERT_EQ(lod.CutoutLayers.size(), 1u);
        ASSERT_EQ(lod.CutoutLayers[0].size(), 65536u);
        // The stored layer covers only the first few cells; the rest of the grid is filled with 0.
        EXPECT_EQ(lod.CutoutLayers[0][2], 3);
        EXPECT_EQ(lod.CutoutLayers[0][3], 0);
        // No points were stored, so the outline keeps its four starting corners.
        EXPECT_EQ(lod.Points.size(), 4u);
    }
}

// Counts come from the document and cannot be believed: a reader that sized its arrays from
// 2147483647 would ask for gigabytes, and -1 would turn into a huge unsigned size. Each count is
// measured against the data that is really there. Only the damaged part is dropped; the section
// still reads and the mesh stays in the list.
TEST(CAssetsDocumentMeshes, DamagedCountsAreRefusedWithAMessage)
{
    const std::int32_t anIndices[3] = {0, 1, 2};
    const std::string strIndices = Base64(anIndices, sizeof(anIndices));
    struct SCase
    {
        std::string m_strMesh;
        const char* m_pMessage;
    };
    // Four Base64 characters carry three bytes, less than a single index, point or colour, so AAAA
    // is too short for each of these counts.
    const SCase aCases[] = {
        {"<Embedded>true</Embedded><EmbeddedData_v7 NumVertices=\"-1\" NumIndices=\"3\"><Indices>" + strIndices +
             "</Indices></EmbeddedData_v7>",
         "its geometry counts exceed the stored data"},
        {"<Embedded>true</Embedded><EmbeddedData_v7 NumVertices=\"2147483647\" NumIndices=\"3\"><Vertices>AAAA"
         "</Vertices><Indices>" +
             strIndices + "</Indices></EmbeddedData_v7>",
         "its geometry counts exceed the stored data"},
        {"<Embedded>true</Embedded><EmbeddedData_v7 NumVertices=\"0\" NumIndices=\"0\" NumQuadIndices=\"99\">"
         "<QuadIndices>AAAA</QuadIndices></EmbeddedData_v7>",
         "its geometry counts exceed the stored data"},
        {"<Embedded>true</Embedded><EmbeddedData NumVertices=\"1000000\" NumIndices=\"3\"/>",
         "its geometry counts exceed the stored data"},
        {"<Cutout Points=\"2147483647\"><Points>AAAA</Points></Cutout>", "the cutout's \"Points\" count exceeds its data"},
        {"<Cutout AnchorIds=\"-1\"/>", "the cutout's \"AnchorIds\" count exceeds its data"},
        {"<Cutout Layers=\"2147483647\"><Layer0>AAAA</Layer0></Cutout>", "the cutout's layer count exceeds its layers"},
        {"<Cutout SolidColor=\"false\"><Color>AAAA</Color></Cutout>", "the cutout's colours are shorter than its grid"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_strMesh);
        CAssetDocumentApp app;
        CAssets assets(nullptr);
        ASSERT_TRUE(ReadAssetSection(assets, AssetSection("<Mesh ID=\"1\" Name=\"Bad\">" + c.m_strMesh + "</Mesh>")));
        ASSERT_EQ(assets.GetMeshes().size(), 1u);
        const CAssets::SMeshLod& lod = assets.GetMeshes()[0].m_vLods[0];
        EXPECT_TRUE(lod.Vertices.empty());
        EXPECT_TRUE(lod.QuadIndices.empty());
        // Up to four, because a refused outline may leave the starting corners in place.
        EXPECT_LE(lod.Points.size(), 4u);
        EXPECT_LE(lod.CutoutLayers.size(), 0u);
        // A cutout without level elements is read once for every level.
        const std::string strLine =
            std::string("<error>Mesh [Bad] in the document is damaged: ") + c.m_pMessage + "; that part was not read.\n";
        // Asks whether the text starts with a Cutout element. Such a cutout is read for three
        // levels and reports its damage three times, while embedded data is read once.
        const bool bCutout = c.m_strMesh.rfind("<Cutout", 0) == 0;
        EXPECT_EQ(app.TakeText(), bCutout ? strLine + strLine + strLine : strLine);
    }
}

// A stored box is used only if it is complete and its minimum does not exceed its maximum. Here
// one box is the wrong way round, from 1 down to 0, and the other holds three bytes where six
// floats need 24. Both are replaced by the box of the vertices. That box is flat, with 0 for both
// z values, which is allowed.
TEST(CAssetsDocumentMeshes, InvalidStoredBoxesGiveWayToTheComputedOne)
{
    CAssetDocumentApp app;
    const SMeshLodVertex aVertices[3] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 2, 0)};
    const std::int32_t anIndices[3] = {0, 1, 2};
    const float afInverted[6] = {1, 1, 1, 0, 0, 0};
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(
        assets, AssetSection("<Mesh ID=\"1\" Name=\"B\"><Embedded>true</Embedded>"
                             "<EmbeddedData_v7 NumVertices=\"3\" NumIndices=\"3\"><Vertices>" +
                             Base64(aVertices, sizeof(aVertices)) + "</Vertices><Indices>" +
                             Base64(anIndices, sizeof(anIndices)) + "</Indices><Extents>" +
                             Base64(afInverted, sizeof(afInverted)) +
                             "</Extents><OrigExtents>AAAA</OrigExtents></EmbeddedData_v7></Mesh>")));
    const CAssets::SMeshLod& lod = assets.GetMeshes()[0].m_vLods[0];
    EXPECT_EQ(lod.Extents, (std::array<float, 6>{0, 0, 0, 1, 2, 0}));
    EXPECT_EQ(lod.OrigExtents, (std::array<float, 6>{0, 0, 0, 1, 2, 0}));
}

// The limits all differ from one another, so a minimum stored as a maximum, or U stored as V,
// would not go unnoticed.
TEST(CAssetsDocumentMeshes, DisplacementAndMaskRoundTrip)
{
    CAssetDocumentApp app;
    CAssets source(nullptr);
    CAssets::SRoughness& roughness = source.GetRoughnesses()[source.AddRoughness("Bumps", 3)];
    roughness.Filename = "/models/oak/bumps.png";
    roughness.Channel = 2;
    roughness.Smooth = 0.5f;
    roughness.Brightness = 0.25f;
    roughness.Contrast = -0.5f;
    roughness.Normalize = false;
    CAssets::SMask& mask = source.GetMasks()[0];
    mask.Exclusive = true;
    mask.Fuzziness = 0.1f;
    mask.Type = 2;
    mask.MinElevation = 0.2f;
    mask.MaxElevation = 0.8f;
    mask.MinSlope = 0.3f;
    mask.MaxSlope = 0.7f;
    mask.MinU = 0.05f;
    mask.MaxU = 0.95f;
    mask.MinV = 0.15f;
    mask.MaxV = 0.85f;
    mask.Filename = "/models/oak/mask.png";
    mask.Channel = 3;
    mask.AbsMinElevation = -5.0f;
    mask.AbsMaxElevation = 50.0f;
    mask.UseRelative = false;
    mask.Layer = 4;
    const std::string strText = WriteAssetSection(source);

    CAssets target(nullptr);
    ASSERT_TRUE(ReadAssetSection(target, strText));
    ASSERT_EQ(target.GetRoughnesses().size(), 1u);
    const CAssets::SRoughness& r = target.GetRoughnesses()[0];
    EXPECT_EQ(r.Filename, roughness.Filename);
    EXPECT_EQ(r.Channel, 2);
    EXPECT_EQ(r.Smooth, 0.5f);
    EXPECT_EQ(r.Brightness, 0.25f);
    EXPECT_EQ(r.Contrast, -0.5f);
    EXPECT_FALSE(r.Normalize);
    // The target had a mask of its own before the read. The stored one has to take its place, not
    // join it as a second.
    ASSERT_EQ(target.GetMasks().size(), 1u);
    const CAssets::SMask& m = target.GetMasks()[0];
    EXPECT_EQ(m.Name, "Terrain");
    EXPECT_EQ(m.ID, mask.ID);
    EXPECT_TRUE(m.Exclusive);
    EXPECT_EQ(m.Fuzziness, 0.1f);
    EXPECT_EQ(m.Type, 2);
    EXPECT_EQ(m.MinElevation, 0.2f);
    EXPECT_EQ(m.MaxElevation, 0.8f);
    EXPECT_EQ(m.MinSlope, 0.3f);
    EXPECT_EQ(m.MaxSlope, 0.7f);
    EXPECT_EQ(m.MinU, 0.05f);
    EXPECT_EQ(m.MaxU, 0.95f);
    EXPECT_EQ(m.MinV, 0.15f);
    EXPECT_EQ(m.MaxV, 0.85f);
    EXPECT_EQ(m.Filename, mask.Filename);
    EXPECT_EQ(m.Channel, 3);
    EXPECT_EQ(m.AbsMinElevation, -5.0f);
    EXPECT_EQ(m.AbsMaxElevation, 50.0f);
    EXPECT_FALSE(m.UseRelative);
    EXPECT_EQ(m.Layer, 4);
    EXPECT_EQ(WriteAssetSection(target), strText);
}

// Undo reads an earlier section over the live objects. File name and channel are the same before
// and after, so a reader that looked only at those could take the entry as unchanged and keep the
// edited brightness, contrast and normalising.
TEST(CAssetsDocumentMeshes, ReReadingADisplacementKeepsTheSettingsItReads)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    CAssets::SRoughness& roughness = assets.GetRoughnesses()[assets.AddRoughness("Bumps", 3)];
    roughness.Filename = "/models/oak/bumps.png";
    roughness.Brightness = 0.25f;
    roughness.Contrast = 0.5f;
    roughness.Normalize = true;
    const std::string strSnapshot = WriteAssetSection(assets);

    // Edited after the snapshot, with the image inputs unchanged: undo brings the old values back.
    assets.GetRoughnesses()[0].Brightness = -0.75f;
    assets.GetRoughnesses()[0].Contrast = 0.0f;
    assets.GetRoughnesses()[0].Normalize = false;
    // Has to be set before the read, which runs as an undo step and not as the opening of a
    // document.
    app.m_bApplyingUndo = true;
    ASSERT_TRUE(ReadAssetSection(assets, strSnapshot));
    // Fetched again, so the test does not rely on the earlier reference surviving the read.
    const CAssets::SRoughness& r = assets.GetRoughnesses()[0];
    EXPECT_EQ(r.Brightness, 0.25f);
    EXPECT_EQ(r.Contrast, 0.5f);
    EXPECT_TRUE(r.Normalize);
}

// A roughness without a stored Normalize value takes its default from what was read before it:
// true as a rule, false once an older Material element has appeared. Even a material with ID -1
// counts, and one that follows the roughness comes too late, so the order of the elements matters.
TEST(CAssetsDocumentMeshes, DisplacementNormalizeDefaultsFollowTheLegacyMaterial)
{
    struct SCase
    {
        const char* m_pSection;
        bool m_bNormalize;
    };
    const SCase aCases[] = {
        {"<Roughness ID=\"1\" Name=\"R\"/>", true},
        {"<Material ID=\"-1\" Name=\"Skipped\"/><Roughness ID=\"1\" Name=\"R\"/>", false},
        {"<Roughness ID=\"1\" Name=\"R\"/><Material ID=\"1\" Name=\"Later\"/>", true},
    };
    CAssetDocumentApp app;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pSection);
        // A new object for each case, so an older material seen in one section cannot affect the
        // next.
        CAssets assets(nullptr);
        ASSERT_TRUE(ReadAssetSection(assets, AssetSection(c.m_pSection)));
        ASSERT_EQ(assets.GetRoughnesses().size(), 1u);
        EXPECT_EQ(assets.GetRoughnesses()[0].Normalize, c.m_bNormalize);
    }
}
