/*
 * Checks the round trip between a mesh's detail slots and the cutout editor's state, and the
 * geometry that saving builds from that state. The first five tests load slot 0 of a fresh mesh
 * into a state, pass it with a strip to SaveCutoutSlot, and read the written slot back. The
 * remaining tests follow opacity from a single adjusted value to a grid sampled through strip and
 * mask, and then the cutouts that other meshes share with a material. The expected numbers rest on
 * the card a reset mesh starts with: corners at 0.1 and 0.9, pivot at (0.5, 0.25).
 */
#include "assets/cutout/CutoutSlots.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "assets/cutout/CCutoutLayers.h"
#include "assets/cutout/CCutoutStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A fresh mesh of the library with its cutout reset, as the editor opens it.
CAssets::SMesh CutoutSlotMesh(CAssets& assets)
{
    // The mesh is copied out of the library, so the tests save into their own copy and leave the
    // stored one as it was.
    CAssets::SMesh mesh = assets.GetMeshes()[assets.AddMesh("leaf card", 50)];
    CAssets::ResetMeshCutouts(mesh);
    return mesh;
}

// Reads slot 0 whatever slot is saved later; a test that wants other values changes the returned
// state before saving.
SCutoutEditorState LoadedState(const CAssets::SMesh& mesh)
{
    SCutoutEditorState state;
    LoadCutoutSlot(mesh.m_vLods[0], state);
    return state;
}
} // namespace

TEST(CutoutSlots, LoadThenSaveWritesTheSameCutoutFieldsBack)
{
    CAssets assets(nullptr);
    CAssets::SMesh mesh = CutoutSlotMesh(assets);
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    // The state holds this field as a whole number of ten-thousandths. 0.12345 becomes 1234 with
    // the fraction cut off, so a save gives back 0.1234, while 0.5 becomes 5000 and returns
    // exactly.
    lod.Tessellation = 0.12345f;
    lod.SnapTolerance = 0.5f;
    lod.CutoutStyle = 2;
    lod.Angle = 0.3f;
    // One cleared mask cell makes the later mask comparison sensitive to a save that merely writes
    // a full mask.
    lod.Mask[1000] = false;
    // A copy is needed here because lod refers into the mesh that the save overwrites; comparing
    // lod with itself would prove nothing.
    const CAssets::SMeshLod before = lod;
    SCutoutEditorState state = LoadedState(mesh);
    EXPECT_EQ(state.m_nTessellation, 1234);
    EXPECT_EQ(state.m_nSnap, 5000);
    CCutoutStrip strip;
    // The strip holds its own handles, so it has to be given those of the state and updated before
    // the save, or the two could disagree about the straightening.
    strip.SetHandles(state.m_afStraighten);
    strip.UpdateStraighten();
    SaveCutoutSlot(mesh, 0, state, strip, {}, 0, 0);
    EXPECT_FLOAT_EQ(lod.Tessellation, 0.1234f);
    EXPECT_EQ(lod.SnapTolerance, before.SnapTolerance);
    EXPECT_EQ(lod.CutoutStyle, 2);
    EXPECT_EQ(lod.Angle, before.Angle);
    EXPECT_EQ(lod.Mask, before.Mask);
    EXPECT_EQ(lod.Points, before.Points);
    EXPECT_EQ(lod.Color, before.Color);
    EXPECT_EQ(lod.Straighten, before.Straighten);
    EXPECT_EQ(lod.PivotX, before.PivotX);
    EXPECT_EQ(lod.ImproveFolding, before.ImproveFolding);
    EXPECT_TRUE(mesh.Embedded);
}

TEST(CutoutSlots, SavedVerticesStandOnThePivotWithMappedTextureCoordinates)
{
    CAssets assets(nullptr);
    CAssets::SMesh mesh = CutoutSlotMesh(assets);
    SCutoutEditorState state = LoadedState(mesh);
    // A strip shifted right by 0.1: texture u is straightened u + 0.1 along the whole length.
    state.m_afStraighten = {0.6f, 0.0f, 0.6f, 0.25f, 0.6f, 0.75f, 0.6f, 1.0f, 1.1f, 0.0f};
    // The state and the strip must carry the same shifted handles, since both are passed to the
    // save.
    CCutoutStrip strip;
    strip.SetHandles(state.m_afStraighten);
    strip.UpdateStraighten();
    SaveCutoutSlot(mesh, 0, state, strip, {}, 0, 0);
    const CAssets::SMeshLod& lod = mesh.m_vLods[0];
    // The plain card is a quad: four corners and two triangles of three indices.
    ASSERT_EQ(lod.Vertices.size(), 4u);
    ASSERT_EQ(lod.Indices.size(), 6u);
    // Pivot (0.5, 0.25); the farthest corner (0.1 or 0.9, 0.9) sets the scale.
    const float fRadius = std::sqrt(0.4f * 0.4f + 0.65f * 0.65f);
    // The scale is the largest distance from the pivot to a corner: the root of 0.16 + 0.4225,
    // about 0.763.
    EXPECT_NEAR(lod.OrigScale, fRadius, 1e-5f);
    for (const SMeshLodVertex& v : lod.Vertices)
    {
        // Undoes what the save did to a position, which is to subtract the pivot and divide by the
        // scale. Corner (0.9, 0.9) is stored as about (0.524, 0.852) and comes back as 0.9 here.
        const float x = v.Position.x * fRadius + 0.5f;
        const float y = v.Position.y * fRadius + 0.25f;
        EXPECT_NEAR(v.TexCoord[0], x + 0.1f, 1e-4f);
        EXPECT_NEAR(v.TexCoord[1], y, 1e-4f);
        EXPECT_EQ(v.Normal.z, 1.0f);
    }
    // The extents are measured from the pivot but not divided by the scale. Index 1 is the lowest
    // y, 0.1 - 0.25 = -0.15, and index 4 the highest, 0.9 - 0.25 = 0.65.
    EXPECT_NEAR(lod.OrigExtents[1], -0.15f, 1e-5f);
    EXPECT_NEAR(lod.OrigExtents[4], 0.65f, 1e-5f);
}

TEST(CutoutSlots, DoubleSidedSaveDoublesTheCardAndGivesBackCopiesTheirFrontWeights)
{
    CAssets assets(nullptr);
    CAssets::SMesh mesh = CutoutSlotMesh(assets);
    SCutoutEditorState state = LoadedState(mesh);
    state.m_bTwoSided = true;
    // One section of 256 x 256 weights, all zero. A corner at 0.9 falls in cell 230, because 0.9 *
    // 256 = 230.4.
    state.m_aSections.assign(1, std::vector<std::uint8_t>(256 * 256, 0));
    // Section weight 255 round the (0.9, 0.9) corner's cell.
    state.m_aSections[0][std::size_t(230 * 256 + 230)] = 255;
    CCutoutStrip strip;
    SaveCutoutSlot(mesh, 0, state, strip, {}, 0, 0);
    const CAssets::SMeshLod& lod = mesh.m_vLods[0];
    // Four front vertices are followed by their four back copies, so the copy of vertex i is found
    // at i + 4. The index count doubles from 6 to 12 as well.
    ASSERT_EQ(lod.Vertices.size(), 8u);
    ASSERT_EQ(lod.Indices.size(), 12u);
    ASSERT_EQ(lod.Layers.size(), 1u);
    ASSERT_EQ(lod.Layers[0].size(), 8u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        const SMeshLodVertex& front = lod.Vertices[i];
        const SMeshLodVertex& back = lod.Vertices[i + 4];
        EXPECT_EQ(back.Normal.z, -1.0f);
        // A back copy keeps its front's texture position but lies one whole unit further along u,
        // which lets the sides be told apart by u alone.
        EXPECT_FLOAT_EQ(back.TexCoord[0], front.TexCoord[0] + 1.0f);
        EXPECT_EQ(lod.Layers[0][i + 4], lod.Layers[0][i]);
    }
    // Byte 255 arrives as weight 1.0. Exactly one front corner may have it, which shows that the
    // weight is looked up at the vertex and not spread over the card.
    int nWeighted = 0;
    for (std::size_t i = 0; i < 4; ++i)
        nWeighted += lod.Layers[0][i] == 1.0f ? 1 : 0;
    EXPECT_EQ(nWeighted, 1);
}

TEST(CutoutSlots, AnchorsInsideTheCardGetRecordsAndOthersOnlyTheirPoints)
{
    CAssets assets(nullptr);
    CAssets::SMesh mesh = CutoutSlotMesh(assets);
    SCutoutEditorState state = LoadedState(mesh);
    // Points come in pairs, an anchor and then its partner. The pair at x = 0.95 lies outside the
    // card, whose right edge is at 0.9, so id 8 must get no record.
    state.m_aAnchors = {{0.3f, 0.5f, 0}, {0.3f, 0.6f, 0}, {0.95f, 0.5f, 0}, {0.95f, 0.6f, 0}, {0.7f, 0.5f, 0}, {0.7f, 0.6f, 0}};
    state.m_anAnchorIds = {7, 8, 9};
    state.m_anAnchorSides = {0, 0, 1};
    CCutoutStrip strip;
    SaveCutoutSlot(mesh, 0, state, strip, {}, 0, 0);
    const CAssets::SMeshLod& lod = mesh.m_vLods[0];
    // All three pairs are kept as editor points, so an anchor off the card is still there when the
    // slot is opened again.
    EXPECT_EQ(lod.CutoutAnchors.size(), 6u);
    ASSERT_EQ(lod.Anchors.size(), 2u);
    EXPECT_EQ(lod.Anchors[0].Id, 7);
    // Side 0 with x = 0.3, left of the pivot's 0.5, is recorded as not being on the right.
    EXPECT_EQ(lod.Anchors[0].RightSide, 0);
    EXPECT_EQ(lod.Anchors[1].Id, 9);
    // Side 1 is left, whatever x says.
    EXPECT_EQ(lod.Anchors[1].RightSide, 0);
    for (const SMeshAnchor& anchor : lod.Anchors)
    {
        // FirstIndex points at the first of a triangle's three indices, hence a multiple of three.
        // BasePoint holds the weights of that triangle's corners: they add up to 1, and none is
        // negative beyond rounding when the anchor lies inside.
        EXPECT_EQ(anchor.FirstIndex % 3, 0);
        EXPECT_NEAR(anchor.BasePoint.x + anchor.BasePoint.y + anchor.BasePoint.z, 1.0f, 1e-5f);
        EXPECT_GE(anchor.BasePoint.x, -1e-6f);
        EXPECT_GE(anchor.BasePoint.y, -1e-6f);
        EXPECT_GE(anchor.BasePoint.z, -1e-6f);
    }
    // (0.3, 0.5) from the pivot (0.5, 0.25), over the farthest corner's distance.
    EXPECT_NEAR(lod.Anchors[0].Distance, std::sqrt(0.2f * 0.2f + 0.25f * 0.25f) / std::sqrt(0.4f * 0.4f + 0.65f * 0.65f),
                1e-5f);
}

TEST(CutoutSlots, MedSavedBeforeHighTakesHighsScale)
{
    CAssets assets(nullptr);
    CAssets::SMesh mesh = CutoutSlotMesh(assets);
    SCutoutEditorState state = LoadedState(mesh);
    CCutoutStrip strip;
    SaveCutoutSlot(mesh, 1, state, strip, {}, 0, 0);
    // Slot 0 has not been saved, so its scale is still 1 and slot 1 takes that instead of its own
    // farthest corner.
    EXPECT_EQ(mesh.m_vLods[1].OrigScale, 1.0f);
    // With scale 1 the first corner keeps its plain offset (-0.4, -0.15), squared length 0.16 +
    // 0.0225 = 0.1825. Scaled by its own farthest corner it would be about 0.313.
    EXPECT_NEAR(mesh.m_vLods[1].Vertices[0].Position.LengthSquared(),
                std::pow(std::abs(0.1f - 0.5f), 2.0f) + std::pow(0.1f - 0.25f, 2.0f), 1e-5f);
    EXPECT_TRUE(mesh.m_vLods[0].Vertices.empty());
}

TEST(CutoutSlots, OpacityFollowsTheSlotsColourAdjustments)
{
    // Each case adjusts a fresh slot and gives one opacity before and after. Contrast 0.25 doubles
    // the distance from 0.5, so 0.4 becomes 0.3. Levels turn 0.4 into 0.2 + 0.4 * (0.6 - 0.2) =
    // 0.36. A disabled slot passes the value through, even with invert set.
    const struct
    {
        const char* m_szName;
        void (*m_fnAdjust)(CAssets::STextureSlot&);
        float m_fIn;
        float m_fOut;
    } aCases[] = {
        {"none", [](CAssets::STextureSlot&) {}, 0.3f, 0.3f},
        {"invert", [](CAssets::STextureSlot& s) { s.TexInvert = true; }, 0.3f, 0.7f},
        {"brightness", [](CAssets::STextureSlot& s) { s.TexBrightness = 0.25f; }, 0.3f, 0.55f},
        {"contrast", [](CAssets::STextureSlot& s) { s.TexContrast = 0.25f; }, 0.4f, 0.3f},
        // Brightness moves the value before contrast stretches it about the middle.
        {"brightness and contrast",
         [](CAssets::STextureSlot& s) {
             // 0.4 + 0.1 lands on 0.5, which contrast leaves alone. In the other order the result
             // would be 0.3 + 0.1 = 0.4.
             s.TexBrightness = 0.1f;
             s.TexContrast = 0.25f;
         },
         0.4f, 0.5f},
        // A one-channel map takes no channel shift.
        {"blue shift", [](CAssets::STextureSlot& s) { s.TexBlue = -0.5f; }, 0.3f, 0.3f},
        // Levels map 0..1 onto the minimum..maximum.
        {"levels", [](CAssets::STextureSlot& s) { s.TexMin = 0.2f; s.TexMax = 0.6f; }, 0.4f, 0.36f},
        {"disabled slot", [](CAssets::STextureSlot& s) { s.TexEnabled = false; s.TexInvert = true; }, 0.3f, 0.3f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CAssets::STextureSlot slot;
        slot.TexFilename = "opacity.png";
        c.m_fnAdjust(slot);
        EXPECT_NEAR(AdjustCutoutOpacity(slot, c.m_fIn), c.m_fOut, 1e-5f);
    }
}

TEST(CutoutSlots, OpacityGridReadsTheTextureThroughStripAdjustmentsAndMask)
{
    // Opaque in the left half of a 64 x 64 texture.
    std::vector<float> afSamples(64 * 64, 0.0f);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            afSamples[std::size_t(y * 64 + x)] = 1.0f;
    CCutoutStrip strip;
    strip.UpdateStraighten();
    CAssets::STextureSlot slot;
    slot.TexFilename = "opacity.png";
    // Passing null for the layers means no mask. Of 16 columns, column 3 has its centre at about
    // 0.22, in the opaque half, and column 12 at about 0.78, in the clear one.
    SCutoutGrid grid = MakeCutoutOpacityGrid(afSamples.data(), 64, 64, slot, strip, 16, nullptr);
    ASSERT_EQ(grid.m_nWidth, 16);
    ASSERT_EQ(grid.m_nHeight, 16);
    EXPECT_TRUE(grid.Opaque(3, 8));
    EXPECT_FALSE(grid.Opaque(12, 8));
    // Inverted, the other half is the opaque one.
    slot.TexInvert = true;
    grid = MakeCutoutOpacityGrid(afSamples.data(), 64, 64, slot, strip, 16, nullptr);
    EXPECT_FALSE(grid.Opaque(3, 8));
    EXPECT_TRUE(grid.Opaque(12, 8));
    slot.TexInvert = false;
    // A strip moved right by a quarter sees the opaque half over its left quarter only.
    strip.SetHandles({0.75f, 0.0f, 0.75f, 0.25f, 0.75f, 0.75f, 0.75f, 1.0f, 1.25f, 0.0f});
    strip.UpdateStraighten();
    grid = MakeCutoutOpacityGrid(afSamples.data(), 64, 64, slot, strip, 16, nullptr);
    // The centre of column 1 reads the texture at 0.094 + 0.25 = 0.344, still opaque. Column 6
    // reads 0.406 + 0.25 = 0.656, which is clear, though without the shift it would be opaque.
    EXPECT_TRUE(grid.Opaque(1, 8));
    EXPECT_FALSE(grid.Opaque(6, 8));
    // The mask overlay takes out what it marks.
    strip.Reset();
    strip.UpdateStraighten();
    CCutoutLayers layers;
    layers.PaintMaskStroke(SVector3(48.0f, 128.0f, 0.0f), SVector3(48.0f, 128.0f, 0.0f), false, 20.0f,
                           SCutoutView{256.0f, 256.0f, 0.0f, 0.0f});
    grid = MakeCutoutOpacityGrid(afSamples.data(), 64, 64, slot, strip, 16, &layers);
    // The view is 256 pixels wide and high, so the stroke at (48, 128) falls on grid cell (48 /
    // 16, 128 / 16) = (3, 8). Cell (3, 1) is in the same opaque column but far from the stroke.
    EXPECT_FALSE(grid.Opaque(3, 8));
    EXPECT_TRUE(grid.Opaque(3, 1));
}

TEST(CutoutSlots, OtherMeshesOfAMaterialAreItsCutoutsButTheEditedOne)
{
    CAssets assets(nullptr);
    // Adds a one-triangle card and returns its ID, not the reference, as later calls add further
    // meshes to the same library.
    auto addCard = [&assets](int nMaterial, bool bTwoSided) {
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("card", -1)];
        mesh.MaterialID = nMaterial;
        CAssets::SMeshLod& lod = mesh.m_vLods[0];
        lod.Vertices.resize(bTwoSided ? 6 : 3);
        lod.Vertices[1].TexCoord = {0.5f, 0.0f};
        lod.Vertices[2].TexCoord = {0.5f, 0.5f};
        // The back triangle uses vertices 3 to 5 in reversed winding, as the other face of the
        // same card.
        lod.Indices = bTwoSided ? std::vector<std::int32_t>{0, 1, 2, 3, 5, 4} : std::vector<std::int32_t>{0, 1, 2};
        lod.TwoSided = bTwoSided;
        return mesh.ID;
    };
    const int nEdited = addCard(7, false);
    addCard(7, true);
    addCard(8, false);
    const std::vector<std::vector<SVector3>> aMeshes = CutoutMeshesOfMaterial(assets, 7, nEdited);
    // The double-sided card shows its front only.
    ASSERT_EQ(aMeshes.size(), 1u);
    ASSERT_EQ(aMeshes[0].size(), 3u);
    // The outline is made of texture coordinates; addCard sets no positions that could give 0.5.
    EXPECT_FLOAT_EQ(aMeshes[0][2].x, 0.5f);
    EXPECT_FLOAT_EQ(aMeshes[0][2].y, 0.5f);
    EXPECT_TRUE(CutoutMeshesOfMaterial(assets, -1, -1).empty());
}
