/*
 * Checks the defaults of the material, texture slot and mesh records and what each way of copying
 * them carries over. Copy construction of a material takes everything, including texture handles
 * and image sizes. Assignment takes the document content, keeps the target's own handles and
 * sizes, and marks its textures for reload; CopyTextureHandles does the opposite and hands over
 * the textures alone. Fill settings are shared between copies until one is changed through Edit().
 * Meshes drop their picking meshes when copied and keep them when moved.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"
#include "framework/ZelBezierSpline.h"
#include "mesh/SSkinMesh.h"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <map>

namespace
{

ZelBezierSpline Preset(int nPreset)
{
    ZelBezierSpline curve;
    curve.SetPreset(nPreset);
    return curve;
}

// A material whose document fields all differ from the defaults.
CAssets::SMaterial MakeEditedMaterial()
{
    // Besides the document fields this sets image sizes and combined texture handles, which
    // assignment must not carry over. The handles are plain numbers that tests can recognise; no
    // texture stands behind them.
    CAssets::SMaterial material;
    material.Name = "Bark";
    material.ID = 12;
    material.TwoSided = true;
    material.Variations[4] = 0.9f;
    material.VariationAmount = 0.4f;
    material.UnwrapScale = 2.0f;
    material.UserData = "user";
    material.SeasonCurve.SetPreset(9);
    material.CutoutMeshID = 3;
    material.BackMaterialID = 4;
    material.BackSpacing = 0.5f;
    material.SupplementalCutoutMeshIDs = {5, 6};
    material.UnwrapAction = 1;
    material.Resolution = 2;
    material.Atlas = 3;
    material.AtlasName = "atlas";
    material.UVAreas.resize(2);
    material.IsGroup = true;
    material.OverrideSeason = true;
    material.Members = {{7, 0.3f}};
    material.Preview = {1, 2, 3};
    material.SizeX = 2.0f;
    material.SizeY = 1.0f;
    material.Placeholder = std::vector<std::uint8_t>(8, 9);
    material.SpecularMetal = 1u;
    material.Subsurface = 2u;
    material.NormalGloss = 3u;
    material.Weight = 0.9f;
    material.FullHeight = true;
    material.UpdateMeshes = false;
    material.MakeUvArea = true;
    material.TranslationX = 0.1f;
    material.TranslationY = 0.2f;
    material.ScaleX = 0.3f;
    material.ScaleY = 0.4f;
    material.Rotation = 45.0f;
    CAssets::STextureSlot& slot = material.Maps[CAssets::SLOT_HEIGHT];
    slot.ColorX = 0.7f;
    slot.TexFilename = "height.png";
    slot.m_strSourceFilename = "source.psd";
    slot.TexSource = 4;
    slot.TexContrast = 0.5f;
    slot.TexMax = 0.8f;
    slot.TexInvertGreen = true;
    slot.m_fValueMin = 0.1f;
    // Settings are written through Edit(), which first gives this slot its own copy if they are
    // shared; reading goes through -> or *.
    slot.Generate.Edit().Type = 3;
    slot.Generate.Edit().Noise.Seed = 1234;
    slot.TexSizeX = 512.0f;
    slot.TexSizeY = 256.0f;
    material.m_aCombinedTextures = {1, 2, 3, 4, 5, 6};
    material.m_aCombinedTextureSizes[0] = {512.0f, 256.0f};
    return material;
}

} // namespace

TEST(CAssetsSMaterial, NewMaterialHasTheSlotDefaults)
{
    struct SCase
    {
        int m_nSlot;
        float m_fX, m_fY, m_fZ;
        int m_nSource;
        bool m_bToLinear;
    };
    // The columns are the slot's colour, its source and its linear conversion. For gloss and
    // height only X departs from 1.
    const SCase aCases[] = {
        {CAssets::SLOT_COLOR, 1, 1, 1, 0, true},
        {CAssets::SLOT_OPACITY, 1, 1, 1, 1, false},
        {CAssets::SLOT_NORMAL, 1, 1, 1, 0, false},
        {CAssets::SLOT_GLOSS, 0.25f, 1, 1, 1, false},
        {CAssets::SLOT_SPECULAR, 0.75f, 0.75f, 0.75f, 0, true},
        {CAssets::SLOT_METALLIC, 0, 0, 0, 1, false},
        {CAssets::SLOT_SUBSURFACE_COLOR, 1, 1, 1, 0, true},
        {CAssets::SLOT_SUBSURFACE_AMOUNT, 0, 0, 0, 1, false},
        {CAssets::SLOT_AO, 1, 1, 1, 1, false},
        {CAssets::SLOT_HEIGHT, 0.5f, 1, 1, 1, false},
        {CAssets::SLOT_CUSTOM, 0, 0, 0, 0, true},
        {CAssets::SLOT_CUSTOM2, 0, 0, 0, 0, false},
    };
    const CAssets::SMaterial material;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(CAssets::GetTextureSlotName(c.m_nSlot));
        const CAssets::STextureSlot& slot = material.Maps[c.m_nSlot];
        EXPECT_EQ(slot.ColorX, c.m_fX);
        EXPECT_EQ(slot.ColorY, c.m_fY);
        EXPECT_EQ(slot.ColorZ, c.m_fZ);
        EXPECT_EQ(slot.TexSource, c.m_nSource);
        EXPECT_EQ(slot.TexToLinear, c.m_bToLinear);
        EXPECT_TRUE(slot.TexEnabled);
        // A new material asks for its textures at once, without any assignment having marked it.
        EXPECT_TRUE(slot.m_bReload);
        EXPECT_TRUE(slot.m_bLoadImmediately);
        EXPECT_FALSE(slot.m_bLoadFailed);
        EXPECT_EQ(slot.TexMax, 1.0f);
        EXPECT_EQ(slot.m_fValueMean, 0.5f);
    }
}

TEST(CAssetsSMaterial, NormalSlotGetsItsOwnFillCurves)
{
    const CAssets::SMaterial material;
    const STextureChannelSettings& normal = *material.Maps[CAssets::SLOT_NORMAL].Generate;
    // The bare settings start Linear, Radial and Noise with preset 12. The material replaces these
    // three for its normal slot, but leaves File at preset 4.
    EXPECT_TRUE(normal.Linear.Spline == Preset(6));
    EXPECT_TRUE(normal.Radial.Spline == Preset(6));
    EXPECT_TRUE(normal.Noise.Spline == Preset(6));
    EXPECT_TRUE(normal.File.Spline == Preset(4));
    // The radial colours are swapped as well: the normal slot's high colour, 0xFF000000, is the
    // low colour of the colour slot.
    EXPECT_EQ(normal.Radial.ColorLow, 0xFFFFFFFFu);
    EXPECT_EQ(normal.Radial.ColorHigh, 0xFF000000u);

    const STextureChannelSettings& color = *material.Maps[CAssets::SLOT_COLOR].Generate;
    EXPECT_TRUE(color.Radial.Spline == Preset(12));
    EXPECT_EQ(color.Radial.ColorLow, 0xFF000000u);
}

TEST(CAssetsSMaterial, NewMaterialHasItsFieldDefaults)
{
    const CAssets::SMaterial material;
    // -1 stands for no material here, as it does for the back material and the height map below.
    EXPECT_EQ(material.ID, -1);
    EXPECT_EQ(material.Variations,
              (std::array<float, 9>{0.28f, 0.37f, 0.0f, 0.59f, 0.72f, 0.32f, 0.46f, 0.55f, 0.46f}));
    EXPECT_EQ(material.BackMaterialID, -1);
    EXPECT_EQ(material.BackSpacing, 0.001f);
    EXPECT_EQ(material.SpecularMetal, 0xFFFFFFFFu);
    EXPECT_EQ(material.NormalGloss, 0xFF8080FFu);
    EXPECT_EQ(material.m_HeightMap.ID, -1);
    EXPECT_TRUE(material.m_HeightMap.Normalize);
    EXPECT_TRUE(material.m_bRefreshHeightMap);
    EXPECT_EQ(material.Weight, 0.5f);
    EXPECT_TRUE(material.UpdateMeshes);
    EXPECT_EQ(material.ScaleX, 1.0f);
    EXPECT_EQ(material.m_aCombinedTextures, (std::array<std::uint32_t, 6>{}));
}

TEST(CAssetsSMaterial, AssignmentCopiesContentAndMarksTexturesForReload)
{
    const CAssets::SMaterial source = MakeEditedMaterial();
    // The target gets handles, sizes and a height map width that differ from the source's, so that
    // a value that was kept can be told from one that was copied.
    CAssets::SMaterial target;
    target.m_aCombinedTextures = {11, 12, 13, 14, 15, 16};
    target.m_aCombinedTextureSizes[0] = {64.0f, 32.0f};
    target.Maps[CAssets::SLOT_HEIGHT].TexSizeX = 64.0f;
    target.m_HeightMap.m_nWidth = 8;
    target.m_bRefreshHeightMap = false;
    // Each flag is set to the opposite of what assignment must leave behind.
    for (CAssets::STextureSlot& slot : target.Maps)
    {
        slot.m_bReload = false;
        slot.m_bLoadImmediately = false;
        slot.m_bLoadFailed = true;
    }

    target = source;

    EXPECT_EQ(target.Name, "Bark");
    EXPECT_EQ(target.ID, 12);
    EXPECT_TRUE(target.TwoSided);
    EXPECT_EQ(target.Variations, source.Variations);
    EXPECT_EQ(target.UserData, "user");
    EXPECT_TRUE(target.SeasonCurve == Preset(9));
    EXPECT_EQ(target.SupplementalCutoutMeshIDs, source.SupplementalCutoutMeshIDs);
    EXPECT_EQ(target.AtlasName, "atlas");
    EXPECT_EQ(target.UVAreas.size(), 2u);
    EXPECT_EQ(target.Members.size(), 1u);
    EXPECT_EQ(target.Preview, source.Preview);
    EXPECT_EQ(target.Placeholder, source.Placeholder);
    EXPECT_EQ(target.NormalGloss, 3u);
    EXPECT_EQ(target.Rotation, 45.0f);
    EXPECT_FALSE(target.UpdateMeshes);
    const CAssets::STextureSlot& slot = target.Maps[CAssets::SLOT_HEIGHT];
    EXPECT_EQ(slot.ColorX, 0.7f);
    EXPECT_EQ(slot.TexFilename, "height.png");
    EXPECT_EQ(slot.m_strSourceFilename, "source.psd");
    EXPECT_EQ(slot.TexSource, 4);
    EXPECT_EQ(slot.TexMax, 0.8f);
    EXPECT_TRUE(slot.TexInvertGreen);
    EXPECT_EQ(slot.m_fValueMin, 0.1f);
    EXPECT_EQ(slot.Generate->Noise.Seed, 1234);

    // What belongs to the target's textures stays; the textures are rebuilt at once.
    EXPECT_EQ(target.m_aCombinedTextures, (std::array<std::uint32_t, 6>{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(target.m_aCombinedTextureSizes[0], (std::array<float, 2>{64.0f, 32.0f}));
    EXPECT_EQ(slot.TexSizeX, 64.0f);
    EXPECT_EQ(target.m_HeightMap.m_nWidth, 8u);
    EXPECT_TRUE(target.m_bRefreshHeightMap);
    // All slots are marked, not just the height slot that was edited.
    for (const CAssets::STextureSlot& each : target.Maps)
    {
        EXPECT_TRUE(each.m_bReload);
        EXPECT_TRUE(each.m_bLoadImmediately);
        EXPECT_FALSE(each.m_bLoadFailed);
    }
}

// Storing a copy under a new key makes what assigning to a new material makes; under a taken key
// it assigns.
TEST(CAssetsSMaterial, AssignIntoAMapEqualsAssignmentToANewMaterial)
{
    // The flags and the image size are set to values that assignment does not pass on, so a plain
    // copy into the map would show up as a difference.
    CAssets::SMaterial source = MakeEditedMaterial();
    source.m_HeightMap.m_nWidth = 8;
    source.m_bRefreshHeightMap = false;
    for (CAssets::STextureSlot& slot : source.Maps)
    {
        slot.m_bReload = false;
        slot.m_bLoadImmediately = false;
        slot.m_bLoadFailed = true;
        slot.TexSizeX = 256.0f;
    }
    // Declaring and assigning must stay two statements: initialising from source would call the
    // copy constructor, which takes over the handles and flags that assignment leaves out.
    CAssets::SMaterial expected;
    expected = source;
    // Covers a few document fields and, above all, the members that copying and assigning treat
    // differently: handles, image sizes, the height map and the reload flags. The streamed i names
    // the slot in a failure.
    const auto same = [](const CAssets::SMaterial& a, const CAssets::SMaterial& b) {
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.ID, b.ID);
        EXPECT_EQ(a.Variations, b.Variations);
        EXPECT_TRUE(a.SeasonCurve == b.SeasonCurve);
        EXPECT_EQ(a.m_aCombinedTextures, b.m_aCombinedTextures);
        EXPECT_EQ(a.m_aCombinedTextureSizes, b.m_aCombinedTextureSizes);
        EXPECT_EQ(a.m_HeightMap.m_nWidth, b.m_HeightMap.m_nWidth);
        EXPECT_EQ(a.m_bRefreshHeightMap, b.m_bRefreshHeightMap);
        for (int i = 0; i < CAssets::c_nTextureSlots; ++i)
        {
            const CAssets::STextureSlot& x = a.Maps[std::size_t(i)];
            const CAssets::STextureSlot& y = b.Maps[std::size_t(i)];
            EXPECT_EQ(x.TexFilename, y.TexFilename) << i;
            EXPECT_EQ(x.TexSizeX, y.TexSizeX) << i;
            EXPECT_EQ(x.m_bReload, y.m_bReload) << i;
            EXPECT_EQ(x.m_bLoadFailed, y.m_bLoadFailed) << i;
            EXPECT_EQ(x.m_bLoadImmediately, y.m_bLoadImmediately) << i;
            EXPECT_TRUE(x.Generate->File.Spline == y.Generate->File.Spline) << i;
        }
    };
    std::map<int, CAssets::SMaterial> map;
    // The key is new, so the result must hold the empty handles of a new material, not the
    // source's 1 to 6.
    same(CAssets::SMaterial::AssignInto(map, 12, source), expected);

    // A taken key keeps what its material's own textures are.
    map.at(12).m_aCombinedTextures = {11, 12, 13, 14, 15, 16};
    // Repeats the state of the map's entry, a material with handles of its own, so that the
    // assignment below has the same things to keep.
    CAssets::SMaterial taken;
    taken.m_aCombinedTextures = {11, 12, 13, 14, 15, 16};
    taken = source;
    same(CAssets::SMaterial::AssignInto(map, 12, source), taken);
    // The second call changed the entry under key 12 and did not add another.
    EXPECT_EQ(map.size(), 1u);
}

TEST(CAssetsSMaterial, CopyConstructionKeepsTextureHandles)
{
    const CAssets::SMaterial source = MakeEditedMaterial();
    const CAssets::SMaterial copy(source);
    // Unlike assignment, construction has no earlier textures to keep, so handles and the width of
    // 512 come along.
    EXPECT_EQ(copy.m_aCombinedTextures, source.m_aCombinedTextures);
    EXPECT_EQ(copy.Maps[CAssets::SLOT_HEIGHT].TexSizeX, 512.0f);
}

TEST(CAssetsSMaterial, CopyTextureHandlesHandsOverOnlyTextures)
{
    const CAssets::SMaterial source = MakeEditedMaterial();
    CAssets::SMaterial target;
    // The target comes first. It receives the handles and their sizes, while its name and file
    // names stay empty.
    CAssets::SMaterial::CopyTextureHandles(target, source);
    EXPECT_EQ(target.m_aCombinedTextures, source.m_aCombinedTextures);
    EXPECT_EQ(target.m_aCombinedTextureSizes, source.m_aCombinedTextureSizes);
    EXPECT_EQ(target.Name, "");
    EXPECT_EQ(target.Maps[CAssets::SLOT_HEIGHT].TexFilename, "");
}

TEST(CAssetsSMaterial, BakeEquivalenceComparesWhatABakeUses)
{
    using FEdit = std::function<void(CAssets::SMaterial&)>;
    struct SCase
    {
        const char* m_pName;
        FEdit m_fnEdit;
        bool m_bEquivalent;
    };
    // Each edit is applied to one of two new materials. Ignored are the name, the id, procedural
    // fill settings, and variation colours as long as the variation amount is at its default.
    // Colours are compared with a tolerance: a change of 5e-6 passes, 2e-5 does not. The unwrap
    // scale has none, so 1.0000001f, the next float above 1, already counts as different. A field
    // that starts to influence the bake belongs in the comparison and in this table.
    const SCase aCases[] = {
        {"identical", [](CAssets::SMaterial&) {}, true},
        {"procedural fill", [](CAssets::SMaterial& m) { m.Maps[2].Generate.Edit().Type = 2; }, true},
        {"name and id", [](CAssets::SMaterial& m) { m.Name = "Other"; m.ID = 99; }, true},
        {"variation colour without amount", [](CAssets::SMaterial& m) { m.Variations[0] = 0.9f; }, true},
        {"tiny colour change", [](CAssets::SMaterial& m) { m.Maps[0].ColorY += 5e-6f; }, true},
        {"two-sided", [](CAssets::SMaterial& m) { m.TwoSided = true; }, false},
        {"atlas name", [](CAssets::SMaterial& m) { m.AtlasName = "leaves"; }, false},
        {"unwrap scale, exactly", [](CAssets::SMaterial& m) { m.UnwrapScale = 1.0000001f; }, false},
        {"back material", [](CAssets::SMaterial& m) { m.BackMaterialID = 3; }, false},
        {"variation amount", [](CAssets::SMaterial& m) { m.VariationAmount = 0.1f; }, false},
        {"colour change", [](CAssets::SMaterial& m) { m.Maps[0].ColorY += 2e-5f; }, false},
        {"file name", [](CAssets::SMaterial& m) { m.Maps[4].TexFilename = "spec.png"; }, false},
        {"source", [](CAssets::SMaterial& m) { m.Maps[1].TexSource = 4; }, false},
        {"adjustment", [](CAssets::SMaterial& m) { m.Maps[11].TexMin = 0.1f; }, false},
        {"flag", [](CAssets::SMaterial& m) { m.Maps[9].TexInvertBlue = true; }, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CAssets::SMaterial a;
        CAssets::SMaterial b;
        c.m_fnEdit(b);
        EXPECT_EQ(a.IsBakeEquivalent(b), c.m_bEquivalent);
    }
}

TEST(CAssetsSMaterial, VariationColoursCountWhenVariationIsOn)
{
    CAssets::SMaterial a;
    a.VariationAmount = 0.5f;
    CAssets::SMaterial b = a;
    EXPECT_TRUE(a.IsBakeEquivalent(b));
    // The same kind of edit was ignored in the table above; with an amount of 0.5 the colours
    // reach the result and have to match.
    b.Variations[8] = 0.1f;
    EXPECT_FALSE(a.IsBakeEquivalent(b));
}

TEST(CAssetsSTextureSlot, AssignmentMarksReloadAndKeepsImageSize)
{
    CAssets::STextureSlot source;
    source.TexFilename = "a.png";
    source.TexSizeX = 256.0f;
    source.m_fValueMax = 0.5f;
    source.m_bLoadFailed = true;
    CAssets::STextureSlot target;
    // The size describes the image the target has loaded, so it stays at 16 until a reload
    // replaces it, although the file name changes at once.
    target.TexSizeX = 16.0f;
    target.m_bReload = false;
    target.m_bLoadFailed = true;

    target = source;

    EXPECT_EQ(target.TexFilename, "a.png");
    EXPECT_EQ(target.m_fValueMax, 0.5f);
    EXPECT_EQ(target.TexSizeX, 16.0f);
    EXPECT_TRUE(target.m_bReload);
    // Both slots had failed. Neither the source's failure nor the target's old one survives, so
    // the new file gets a fresh attempt.
    EXPECT_FALSE(target.m_bLoadFailed);
    // A slot assigned by itself is not marked for immediate loading; assigning a whole material
    // does that for its slots.
    EXPECT_FALSE(target.m_bLoadImmediately);
}

// Copies of a material share each slot's fill settings until one of them changes its own.
TEST(CAssetsSTextureSlot, ChangingTheFillOfACopyLeavesTheOriginalAlone)
{
    CAssets::SMaterial original;
    original.Maps[CAssets::SLOT_COLOR].Generate.Edit().Noise.Seed = 5;
    // Both ways of copying are covered, construction here and assignment below, as each has to
    // share the settings and still detach on a change.
    CAssets::SMaterial copy(original);
    CAssets::SMaterial assigned;
    assigned = original;
    for (CAssets::SMaterial* pCopy : {&copy, &assigned})
    {
        // Edit() separates this slot's settings before returning them. Changing shared settings in
        // place would alter the original and the other copy too.
        STextureChannelSettings& fill = pCopy->Maps[CAssets::SLOT_COLOR].Generate.Edit();
        fill.Type = 3;
        fill.Noise.Seed = 6;
        fill.Noise.Spline.SetPreset(2);
        EXPECT_EQ(pCopy->Maps[CAssets::SLOT_COLOR].Generate->Noise.Seed, 6);
    }
    const STextureChannelSettings& kept = *original.Maps[CAssets::SLOT_COLOR].Generate;
    // The original keeps type 0, seed 5 and the preset it started with, although both copies
    // changed all three.
    EXPECT_EQ(kept.Type, 0);
    EXPECT_EQ(kept.Noise.Seed, 5);
    EXPECT_TRUE(kept.Noise.Spline == Preset(12));
    // Sharing is decided per slot: the edited colour slot has separated, while the untouched
    // normal slot still uses the original's settings.
    EXPECT_FALSE(copy.Maps[CAssets::SLOT_COLOR].Generate.IsSharedWith(original.Maps[CAssets::SLOT_COLOR].Generate));
    EXPECT_TRUE(copy.Maps[CAssets::SLOT_NORMAL].Generate.IsSharedWith(original.Maps[CAssets::SLOT_NORMAL].Generate));
}

TEST(CAssetsSTextureSlot, FillSettingsStartFromTheirPresets)
{
    const STextureChannelSettings settings;
    EXPECT_EQ(settings.Type, 0);
    EXPECT_TRUE(settings.File.Spline == Preset(4));
    EXPECT_TRUE(settings.Linear.Spline == Preset(12));
    EXPECT_EQ(settings.Linear.Angle, 90.0f);
    EXPECT_EQ(settings.Radial.Distance, 0.5f);
    EXPECT_EQ(settings.Noise.Scale, 1.0f);
    // The seed is only held to the range 0 to 999, so a test that needs a particular seed sets it
    // itself.
    EXPECT_GE(settings.Noise.Seed, 0);
    EXPECT_LE(settings.Noise.Seed, 999);
}

TEST(CAssetsSMesh, BareDescriptionHasNoWindOrRipple)
{
    const SMeshInfo info;
    EXPECT_EQ(info.WindY, 0.0f);
    EXPECT_FALSE(info.RippleDirectionIsNormal);
    EXPECT_EQ(info.RippleDirZ, 0.0f);
    EXPECT_EQ(info.Orient, 6);
    // CheckUVOverlap can only clear this flag, so it has to start as true.
    EXPECT_TRUE(info.m_bNoOverlappingUVs);
    EXPECT_TRUE(info.DraftIsSimple);
    ASSERT_EQ(info.m_vLods.size(), 3u);
    // A level without geometry starts from the empty extents, not from a box of zeros given by
    // hand.
    EXPECT_EQ(info.m_vLods[0].Extents, CAssets::SMeshLod::EmptyExtents());
}

TEST(CAssetsSMesh, CopiesShareTheChainButNotPickingMeshes)
{
    CAssets::SMesh mesh;
    SMeshInfo chain;
    // The pointer leads to a local object, so a mesh may refer to the chain but must not delete
    // it. Copies hold the same address.
    mesh.m_pLodChain = &chain;
    mesh.Name = "Twig";
    mesh.m_vLods[1].Filename = "twig_lod1.obj";
    // The picking mesh is held by a unique_ptr, which cannot be copied. The copy starts with null
    // and the original keeps its own.
    mesh.m_vLods[1].m_pPickingMesh = std::make_unique<SSkinMesh>();

    const CAssets::SMesh copy(mesh);
    EXPECT_EQ(copy.m_pLodChain, &chain);
    EXPECT_EQ(copy.Name, "Twig");
    EXPECT_EQ(copy.m_vLods[1].Filename, "twig_lod1.obj");
    EXPECT_EQ(copy.m_vLods[1].m_pPickingMesh, nullptr);
    EXPECT_NE(mesh.m_vLods[1].m_pPickingMesh, nullptr);

    SMeshInfo assigned;
    // The target gets a picking mesh first, so the null at the end shows that assignment drops it
    // and does not merely skip the member.
    assigned.m_vLods[1].m_pPickingMesh = std::make_unique<SSkinMesh>();
    assigned = mesh;
    EXPECT_EQ(assigned.Name, "Twig");
    EXPECT_EQ(assigned.m_vLods[1].Filename, "twig_lod1.obj");
    EXPECT_EQ(assigned.m_vLods[1].m_pPickingMesh, nullptr);
}

TEST(CAssetsSMesh, MovesKeepPickingMeshes)
{
    CAssets::SMesh mesh;
    mesh.m_vLods[0].m_pPickingMesh = std::make_unique<SSkinMesh>();
    // The address is noted before the move; finding it again proves that the same object was
    // handed on, not rebuilt.
    const SSkinMesh* pPicking = mesh.m_vLods[0].m_pPickingMesh.get();
    // Growing a list of meshes moves them.
    std::vector<CAssets::SMesh> vMeshes;
    vMeshes.push_back(std::move(mesh));
    // Growing from one element to 40 makes the vector relocate its contents. It moves them only if
    // the move constructor is noexcept, and otherwise copies a copyable type, which would leave
    // the picking mesh null. A member added to SMesh that can throw on moving would break this.
    vMeshes.resize(40);
    EXPECT_EQ(vMeshes[0].m_vLods[0].m_pPickingMesh.get(), pPicking);
}
