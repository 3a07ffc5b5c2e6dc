/*
 * Checks how an asset library's section of a document is written and read back. Most tests fill a
 * CAssets, turn it into text with WriteAssetSection, or build the text by hand with AssetSection,
 * and pass it to ReadAssetSection. They then compare records, owner calls or printed messages. The
 * same read runs in three ways: a plain load that replaces the library, an undo when the app's
 * m_bApplyingUndo is set, and an import when maps and options are passed. The CAssetDocumentApp
 * object holds the state these calls depend on, so tests that read or write a section create it
 * before any library.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "assets/SAssetImportMaps.h"
#include "assets/SImportOptions.h"
#include "assets/SSaveOptions.h"
#include "framework/ZelMasterXMLInterface.h"
#include "tests/assets/AssetDocumentTestApp.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Notes which owner callbacks the library makes, and in what order. The flags passed along are
// ignored, so a test can compare the whole sequence with one vector comparison.
class CNotedOwner : public CAssetsOwner
{
public:
    void OnMaterialListChanged(bool, bool, bool) override { m_vCalls.push_back("list"); }
    void OnMaterialAssetsChanged(bool, bool, bool) override { m_vCalls.push_back("materials"); }
    void OnDisplacementAssetsChanged(bool, bool) override { m_vCalls.push_back("displacements"); }
    void OnMaskAssetsChanged(bool, bool) override { m_vCalls.push_back("masks"); }
    std::vector<std::string> m_vCalls;
};

// A material with every stored value away from its default, distinct per slot.
CAssets::SMaterial& FillMaterial(CAssets& assets, const std::string& strName, int nId)
{
    // AddMaterial returns an index into GetMaterials(), not the ID. The reference may stop being
    // valid once another material is added, so the tests finish with one before adding the next.
    CAssets::SMaterial& m = assets.GetMaterials()[assets.AddMaterial(strName, nId)];
    m.TwoSided = true;
    m.VariationAmount = 0.375f;
    for (int i = 0; i < 9; ++i)
        m.Variations[i] = 0.1f * float(i + 1);
    m.UnwrapScale = 2.5f;
    // The ampersand and the angle brackets have to be escaped in XML, so this value also exercises
    // escaping in both directions.
    m.UserData = "bark & <moss>";
    m.Resolution = 512;
    // An ID that names no mesh in the library is read back as -1. This library gets no meshes, so
    // another value here would not survive the round trip; the same holds for the supplemental IDs
    // below.
    m.CutoutMeshID = -1;
    m.m_aCombinedTextureSizes[0] = {256.0f, 128.0f};
    m.UnwrapAction = 2;
    m.Atlas = 3;
    m.AtlasName = "Leaves";
    m.BackMaterialID = -1;
    m.BackSpacing = 0.02f;
    m.SupplementalCutoutMeshIDs = {-1, -1};
    CAssets::SUvArea area;
    area.Name = "Tip";
    area.Corner0X = 0.1f;
    area.Corner0Y = 0.2f;
    area.Corner1X = 0.3f;
    area.Corner1Y = 0.4f;
    area.Corner2X = 0.5f;
    area.Corner2Y = 0.6f;
    area.Corner3X = 0.7f;
    area.Corner3Y = 0.8f;
    // The second area keeps its defaults, to show that an entry with nothing set still counts when
    // the list is read.
    m.UVAreas = {area, CAssets::SUvArea()};
    // These bytes include a zero and one above 0x7F, so they cannot be stored as plain text. The
    // undo test relies on there being seven of them.
    m.Preview = {0x89, 'P', 'N', 'G', 0, 1, 2};
    m.SizeX = 2.0f;
    m.SizeY = 1.0f;
    // Eight bytes for a size of 2 x 1, four for each unit. Keep size and data in step: a
    // placeholder whose size does not fit its data is refused on reading.
    m.Placeholder = {1, 2, 3, 4, 5, 6, 7, 8};
    m.NormalGloss = 0x11223344u;
    m.SpecularMetal = 0x55667788u;
    // Lies above the largest signed 32-bit value, so a conversion through a signed integer that
    // clamps or fails would show up here.
    m.Subsurface = 0xFFEEDDCCu;
    m.Weight = 0.75f;
    m.FullHeight = true;
    m.UpdateMeshes = false;
    m.MakeUvArea = true;
    m.TranslationX = 0.125f;
    m.TranslationY = -0.25f;
    m.ScaleX = 1.5f;
    m.ScaleY = 0.5f;
    m.Rotation = 33.0f;
    // The curve has no field comparison of its own in the round trip test; it is covered there by
    // writing the section a second time and comparing the text.
    m.SeasonCurve.SetPreset(2);
    for (int s = 0; s < CAssets::c_nTextureSlots; ++s)
    {
        CAssets::STextureSlot& slot = m.Maps[s];
        // Starts at 1 so that slot 0 also gets non-zero values. Slot 2, for example, gets the
        // colour 0.03, 0.06, 0.09, and a value read into the wrong slot is noticed.
        const float f = float(s + 1);
        slot.ColorX = 0.01f * f;
        slot.ColorY = 0.02f * f;
        slot.ColorZ = 0.03f * f;
        slot.TexFilename = "/models/oak/textures/slot" + std::to_string(s) + ".png";
        slot.TexSource = s % 5;
        slot.TexBrightness = 0.1f * f;
        slot.TexContrast = -0.1f * f;
        slot.TexSaturation = 0.2f * f;
        slot.TexRed = 0.3f;
        slot.TexGreen = 0.4f;
        slot.TexBlue = 0.5f;
        slot.TexMin = 0.05f;
        slot.TexMax = 0.95f;
        // The flags follow different patterns over the slots, so two that are swapped differ
        // somewhere. Slot 1 has just TexInvertRed and Normalize set, slot 2 just TexEnabled and
        // TexInvertGreen.
        slot.TexEnabled = s % 2 == 0;
        slot.TexToLinear = s % 3 == 0;
        slot.TexInvert = s % 4 == 0;
        slot.TexInvertRed = s == 1;
        slot.TexInvertGreen = s == 2;
        slot.TexInvertBlue = s == 3;
        slot.Normalize = s % 2 == 1;
        // Reading loads the height pair (slots 9 and 11) at once, which sets their sizes from the
        // image it builds: none here.
        const bool bLoadedOnRead = s == CAssets::SLOT_HEIGHT || s == CAssets::SLOT_CUSTOM2;
        // Slot 1 gets 128 x 64, for example. The round trip test compares sizes for all slots, so
        // the pair must already hold the zeros that the read will leave.
        slot.TexSizeX = bLoadedOnRead ? 0.0f : 64.0f * f;
        slot.TexSizeY = bLoadedOnRead ? 0.0f : 32.0f * f;
        // Changes go through Edit(), while the tests read through the arrow operator. The type
        // repeats every four slots, but the file, linear, radial and noise settings are filled for
        // each type, so that settings are shown to be stored whatever type is chosen.
        slot.Generate.Edit().Type = s % 4;
        slot.Generate.Edit().File.Remap = 0.25f;
        // A small value that differs per slot: it has leading zero digits, which are not written,
        // so reading must cope with short hex text.
        slot.Generate.Edit().File.ColorLow = 0x00000012u + unsigned(s);
        slot.Generate.Edit().File.ColorHigh = 0xFF00FF00u;
        slot.Generate.Edit().Linear.CenterX = 0.3f;
        slot.Generate.Edit().Linear.Angle = 45.0f;
        slot.Generate.Edit().Radial.Distance = 0.7f;
        slot.Generate.Edit().Noise.Scale = 4.0f;
        slot.Generate.Edit().Noise.Seed = 77 + s;
        slot.Generate.Edit().Noise.ColorLow = 0x80808080u;
    }
    return m;
}

} // namespace

// Pins the defaults that a plain save relies on, then checks that Reset brings changed values back
// to them.
TEST(CAssetsDocument, SaveOptionsStartAtThePlainSaveAndResetToIt)
{
    SSaveOptions options;
    EXPECT_FALSE(options.m_bWriteTextureFormat);
    EXPECT_FALSE(options.m_bCopyAssets);
    EXPECT_FALSE(options.m_bEngineExport);
    EXPECT_FALSE(options.m_bKeepBakedFiles);
    EXPECT_TRUE(options.m_bUseAssetsFolder);
    EXPECT_TRUE(options.m_strTargetFolder.isEmpty());
    EXPECT_EQ(options.m_bResizeTextures, 0);
    EXPECT_EQ(options.m_nMaxTextureSize, 1024);
    EXPECT_FALSE(options.m_bConvertTextures);
    EXPECT_EQ(options.m_strTextureFormat, "PNG");

    options.m_bCopyAssets = true;
    // The default here is true, so a Reset that merely cleared the flags would fail the check
    // below.
    options.m_bUseAssetsFolder = false;
    options.m_strTargetFolder = "/tmp/x";
    options.m_nMaxTextureSize = 64;
    options.m_strTextureFormat = "JPG";
    options.Reset();
    EXPECT_FALSE(options.m_bCopyAssets);
    EXPECT_TRUE(options.m_bUseAssetsFolder);
    EXPECT_TRUE(options.m_strTargetFolder.isEmpty());
    EXPECT_EQ(options.m_nMaxTextureSize, 1024);
    EXPECT_EQ(options.m_strTextureFormat, "PNG");
}

// Floats are compared exactly, so the text must carry enough digits to give back the very same
// value, also for results such as 0.1f * 3. A field added to the material needs a value in
// FillMaterial and a check here.
TEST(CAssetsDocument, MaterialRoundTripsEveryFieldAndSlot)
{
    CAssetDocumentApp app;
    CAssets source(nullptr);
    // A copy, so the expected values stay fixed whatever happens to the source library afterwards.
    const CAssets::SMaterial original = FillMaterial(source, "Bark", 40);
    const std::string strText = WriteAssetSection(source);

    CAssets target(nullptr);
    ASSERT_TRUE(ReadAssetSection(target, strText));
    // ASSERT rather than EXPECT, because the code below indexes the first material and must not
    // run when there is none.
    ASSERT_EQ(target.GetMaterials().size(), 1u);
    const CAssets::SMaterial& m = target.GetMaterials()[0];
    EXPECT_EQ(m.ID, 40);
    EXPECT_EQ(m.Name, "Bark");
    EXPECT_EQ(m.TwoSided, original.TwoSided);
    EXPECT_EQ(m.VariationAmount, original.VariationAmount);
    EXPECT_EQ(m.Variations, original.Variations);
    EXPECT_EQ(m.UnwrapScale, original.UnwrapScale);
    EXPECT_EQ(m.UserData, original.UserData);
    EXPECT_EQ(m.Resolution, original.Resolution);
    EXPECT_EQ(m.CutoutMeshID, -1);
    EXPECT_EQ(m.m_aCombinedTextureSizes[0], original.m_aCombinedTextureSizes[0]);
    EXPECT_EQ(m.UnwrapAction, original.UnwrapAction);
    EXPECT_EQ(m.Atlas, original.Atlas);
    EXPECT_EQ(m.AtlasName, original.AtlasName);
    EXPECT_EQ(m.BackMaterialID, original.BackMaterialID);
    EXPECT_EQ(m.BackSpacing, original.BackSpacing);
    EXPECT_EQ(m.SupplementalCutoutMeshIDs, original.SupplementalCutoutMeshIDs);
    ASSERT_EQ(m.UVAreas.size(), 2u);
    EXPECT_EQ(m.UVAreas[0].Name, "Tip");
    EXPECT_EQ(m.UVAreas[0].Corner2Y, 0.6f);
    EXPECT_EQ(m.UVAreas[0].Corner3X, 0.7f);
    EXPECT_EQ(m.Preview, original.Preview);
    EXPECT_EQ(m.Placeholder, original.Placeholder);
    EXPECT_EQ(m.SizeX, 2.0f);
    EXPECT_EQ(m.SizeY, 1.0f);
    EXPECT_EQ(m.NormalGloss, original.NormalGloss);
    EXPECT_EQ(m.SpecularMetal, original.SpecularMetal);
    EXPECT_EQ(m.Subsurface, original.Subsurface);
    EXPECT_EQ(m.Weight, original.Weight);
    EXPECT_EQ(m.FullHeight, true);
    EXPECT_EQ(m.UpdateMeshes, false);
    EXPECT_EQ(m.MakeUvArea, true);
    EXPECT_EQ(m.TranslationX, original.TranslationX);
    EXPECT_EQ(m.TranslationY, original.TranslationY);
    EXPECT_EQ(m.ScaleX, original.ScaleX);
    EXPECT_EQ(m.ScaleY, original.ScaleY);
    EXPECT_EQ(m.Rotation, original.Rotation);
    for (int s = 0; s < CAssets::c_nTextureSlots; ++s)
    {
        // Adds the slot's name to a failure message; without it a failing comparison would not
        // tell which slot it came from.
        SCOPED_TRACE(CAssets::GetTextureSlotName(s));
        const CAssets::STextureSlot& a = m.Maps[s];
        const CAssets::STextureSlot& b = original.Maps[s];
        EXPECT_EQ(a.ColorX, b.ColorX);
        EXPECT_EQ(a.ColorY, b.ColorY);
        EXPECT_EQ(a.ColorZ, b.ColorZ);
        EXPECT_EQ(a.TexFilename, b.TexFilename);
        EXPECT_EQ(a.TexSource, b.TexSource);
        EXPECT_EQ(a.TexBrightness, b.TexBrightness);
        EXPECT_EQ(a.TexContrast, b.TexContrast);
        EXPECT_EQ(a.TexSaturation, b.TexSaturation);
        EXPECT_EQ(a.TexRed, b.TexRed);
        EXPECT_EQ(a.TexGreen, b.TexGreen);
        EXPECT_EQ(a.TexBlue, b.TexBlue);
        EXPECT_EQ(a.TexMin, b.TexMin);
        EXPECT_EQ(a.TexMax, b.TexMax);
        // The flags are converted so that the comparison is between truth values, whatever type
        // the slot stores them in.
        EXPECT_EQ(bool(a.TexEnabled), bool(b.TexEnabled));
        EXPECT_EQ(bool(a.TexToLinear), bool(b.TexToLinear));
        EXPECT_EQ(bool(a.TexInvert), bool(b.TexInvert));
        EXPECT_EQ(bool(a.TexInvertRed), bool(b.TexInvertRed));
        EXPECT_EQ(bool(a.TexInvertGreen), bool(b.TexInvertGreen));
        EXPECT_EQ(bool(a.TexInvertBlue), bool(b.TexInvertBlue));
        EXPECT_EQ(bool(a.Normalize), bool(b.Normalize));
        EXPECT_EQ(a.TexSizeX, b.TexSizeX);
        EXPECT_EQ(a.TexSizeY, b.TexSizeY);
        EXPECT_EQ(a.Generate->Type, b.Generate->Type);
        EXPECT_EQ(a.Generate->File.Remap, b.Generate->File.Remap);
        EXPECT_EQ(a.Generate->File.ColorLow, b.Generate->File.ColorLow);
        EXPECT_EQ(a.Generate->File.ColorHigh, b.Generate->File.ColorHigh);
        EXPECT_EQ(a.Generate->Linear.CenterX, b.Generate->Linear.CenterX);
        EXPECT_EQ(a.Generate->Linear.Angle, b.Generate->Linear.Angle);
        EXPECT_EQ(a.Generate->Radial.Distance, b.Generate->Radial.Distance);
        EXPECT_EQ(a.Generate->Noise.Scale, b.Generate->Noise.Scale);
        EXPECT_EQ(a.Generate->Noise.Seed, b.Generate->Noise.Seed);
        EXPECT_EQ(a.Generate->Noise.ColorLow, b.Generate->Noise.ColorLow);
    }
    // Curves and everything else: written again, the section is the same text.
    EXPECT_EQ(WriteAssetSection(target), strText);
    // Neither the writes nor the read may print anything for sound data.
    EXPECT_EQ(app.TakeText(), "");
}

// The expected paths imply a document folder of /models/oak: a file below it loses that prefix,
// and one beside it is reached with "..". Reading must turn both back into the full paths.
TEST(CAssetsDocument, FileNamesAreStoredRelativeToTheDocument)
{
    CAssetDocumentApp app;
    CAssets source(nullptr);
    CAssets::SMaterial& m = source.GetMaterials()[source.AddMaterial("Leaf", 3)];
    m.Maps[CAssets::SLOT_COLOR].TexFilename = "/models/oak/tex/leaf.png";
    m.Maps[CAssets::SLOT_NORMAL].TexFilename = "/models/shared/leaf_n.png";
    const std::string strText = WriteAssetSection(source);
    EXPECT_NE(strText.find("<TexFilename>tex/leaf.png</TexFilename>"), std::string::npos);
    EXPECT_NE(strText.find("<TexFilename>../shared/leaf_n.png</TexFilename>"), std::string::npos);

    CAssets target(nullptr);
    ASSERT_TRUE(ReadAssetSection(target, strText));
    EXPECT_EQ(target.GetMaterials()[0].Maps[CAssets::SLOT_COLOR].TexFilename, "/models/oak/tex/leaf.png");
    EXPECT_EQ(target.GetMaterials()[0].Maps[CAssets::SLOT_NORMAL].TexFilename, "/models/shared/leaf_n.png");
}

// A snapshot omits the bulky data, so an undo has to update the existing record instead of
// replacing it; otherwise the preview and placeholder would be lost with each undo.
TEST(CAssetsDocument, UndoSnapshotsLeaveOutPreviewAndPlaceholderAndUndoKeepsThem)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    FillMaterial(assets, "Bark", 7);
    // Makes the write a snapshot instead of a document save. With the app's initial value, as in
    // the round trip test, both blocks are written.
    app.m_bWriting = false;
    const std::string strSnapshot = WriteAssetSection(assets);
    EXPECT_EQ(strSnapshot.find("Preview"), std::string::npos);
    EXPECT_EQ(strSnapshot.find("StreamPlaceholder"), std::string::npos);

    // Changed after the snapshot, so that the check on UserData proves the read really restored
    // the record and did not just leave it alone.
    assets.GetMaterials()[0].UserData = "edited";
    app.m_bApplyingUndo = true;
    ASSERT_TRUE(ReadAssetSection(assets, strSnapshot));
    ASSERT_EQ(assets.GetMaterials().size(), 1u);
    EXPECT_EQ(assets.GetMaterials()[0].UserData, "bark & <moss>");
    // The seven and eight bytes come from FillMaterial. The snapshot does not contain them, so
    // they can only be those the record already held.
    EXPECT_EQ(assets.GetMaterials()[0].Preview.size(), 7u);
    EXPECT_EQ(assets.GetMaterials()[0].Placeholder.size(), 8u);
}

TEST(CAssetsDocument, GroupsStoreOnlyTheirMembers)
{
    CAssetDocumentApp app;
    CAssets source(nullptr);
    source.AddMaterial("A", 1);
    CAssets::SMaterial& group = source.GetMaterials()[source.AddMaterial("Set", 2)];
    group.IsGroup = true;
    group.OverrideSeason = true;
    // No material has ID 9. A plain load keeps such a member as it is, whereas an import turns it
    // into -1.
    group.Members = {{1, 0.25f}, {9, 2.0f}};
    const std::string strText = WriteAssetSection(source);

    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strText));
    ASSERT_TRUE(xml.EnterChild("Assets"));
    // Steps to the first material, "A"; the next sibling is then the group "Set", since materials
    // are written in library order.
    ASSERT_TRUE(xml.EnterFirstChild());
    ASSERT_TRUE(xml.NextSibling());
    std::vector<std::string> vChildren;
    ASSERT_TRUE(xml.EnterFirstChild());
    // EnterFirstChild already stands on the first child, so its name has to be taken before moving
    // on.
    do
        vChildren.push_back(xml.GetName());
    while (xml.NextSibling());
    // The exact list checks both the order and that nothing else, such as maps or sizes, is
    // written for a group.
    EXPECT_EQ(vChildren, (std::vector<std::string>{"SeasonCurve", "IsGroup", "OverrideSeason", "Members"}));

    CAssets target(nullptr);
    ASSERT_TRUE(ReadAssetSection(target, strText));
    const CAssets::SMaterial& read = target.GetMaterials()[1];
    EXPECT_TRUE(read.IsGroup);
    EXPECT_TRUE(read.OverrideSeason);
    ASSERT_EQ(read.Members.size(), 2u);
    EXPECT_EQ(read.Members[1].ID, 9);
    EXPECT_EQ(read.Members[1].Weight, 2.0f);
    EXPECT_EQ(read.Members[0].Weight, 0.25f);
}

// Each case gives an element and the number of records it should leave. Materials are accepted
// from ID 0, masks from ID 1, and a missing name or the "&&Unknown&&" name causes the element to
// be skipped.
TEST(CAssetsDocument, HeaderRulesSkipElementsWithoutNameOrWithTooSmallIds)
{
    struct SCase
    {
        const char* m_pElement;
        size_t m_nMaterials;
        size_t m_nMasks;
    };
    // The last two cases show that a skipped element does not end the read, that the older name
    // "Material" is still accepted, and that element names match regardless of case.
    const SCase aCases[] = {
        {"<Material_v8 ID=\"0\" Name=\"Zero\"/>", 1, 0},
        {"<Material_v8 ID=\"-1\" Name=\"Below\"/>", 0, 0},
        {"<Material_v8 ID=\"4\"/>", 0, 0},
        {"<Material_v8 ID=\"4\" Name=\"&amp;&amp;Unknown&amp;&amp;\"/>", 0, 0},
        {"<Mask ID=\"0\" Name=\"Zero\"/>", 0, 0},
        {"<Mask ID=\"1\" Name=\"One\"/>", 0, 1},
        {"<ColorSet ID=\"0\" Name=\"Zero\"/><Material ID=\"2\" Name=\"Old\"/>", 1, 0},
        {"<Other ID=\"3\" Name=\"X\"/><MATERIAL_V8 ID=\"3\" Name=\"Case\"/>", 1, 0},
    };
    CAssetDocumentApp app;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pElement);
        CAssets assets(nullptr);
        ASSERT_TRUE(ReadAssetSection(assets, AssetSection(c.m_pElement)));
        EXPECT_EQ(assets.GetMaterials().size(), c.m_nMaterials);
        // A new library already has a mask of its own, as the import test shows. Counts of 0 and 1
        // therefore also prove that a plain read replaces it.
        EXPECT_EQ(assets.GetMasks().size(), c.m_nMasks);
    }
}

TEST(CAssetsDocument, EmptySectionEmptiesTheLibraryAndStillTellsTheModel)
{
    CAssetDocumentApp app;
    // Declared before the library so that it is destroyed after it: the library is given a pointer
    // to the owner and calls it during the read.
    CNotedOwner owner;
    CAssets assets(&owner);
    assets.AddMaterial("Old", 5);
    ASSERT_TRUE(ReadAssetSection(assets, AssetSection("")));
    EXPECT_TRUE(assets.GetMaterials().empty());
    EXPECT_TRUE(assets.GetMasks().empty());
    EXPECT_TRUE(assets.IsContentLoaded());
    // Each callback is expected once and in this order, even with nothing to report. AddMaterial
    // above must not have added a call, or the comparison would fail.
    EXPECT_EQ(owner.m_vCalls, (std::vector<std::string>{"list", "materials", "displacements", "masks"}));
}

// In an undo, records are matched by ID: 11 is updated, 13 is kept, and 12, which the text does
// not mention, is removed.
TEST(CAssetsDocument, UndoReReadUpdatesByIdAndRemovesRecordsMissingFromTheSnapshot)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    assets.AddMaterial("Keep", 11);
    assets.AddMaterial("Gone", 12);
    CAssets::SMaterial& back = assets.GetMaterials()[assets.AddMaterial("Front", 13)];
    // Material 13 points at 12, the one about to be removed, to check that no reference to it
    // remains.
    back.BackMaterialID = 12;
    app.m_bApplyingUndo = true;
    ASSERT_TRUE(ReadAssetSection(assets, AssetSection("<Material_v8 ID=\"11\" Name=\"Keep\"><TwoSided>true</TwoSided>"
                                                      "</Material_v8><Material_v8 ID=\"13\" Name=\"Front\"/>")));
    ASSERT_EQ(assets.GetMaterials().size(), 2u);
    EXPECT_TRUE(assets.GetMaterials()[0].TwoSided);
    EXPECT_EQ(assets.FindMaterialIndex(12), -1);
    // Removing a material clears the references to it.
    EXPECT_LE(assets.GetMaterials()[1].BackMaterialID, 0);
}

// The match by ID also applies within one plain load, so the second element finds the record made
// by the first and overwrites its UserData.
TEST(CAssetsDocument, SameIdTwiceGivesOneMaterialUpdatedByTheSecond)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(
        assets, AssetSection("<Material_v8 ID=\"6\" Name=\"M\"><UserData>a</UserData></Material_v8>"
                             "<Material_v8 ID=\"6\" Name=\"M\"><UserData>b</UserData></Material_v8>")));
    ASSERT_EQ(assets.GetMaterials().size(), 1u);
    EXPECT_EQ(assets.GetMaterials()[0].UserData, "b");
}

// "Diffuse" and "color" name no slot and are ignored, unlike element names, whose case does not
// matter. The second "Color" map sets just ColorY, so ColorX keeps the 0.7 from the first one: a
// later map overrides the values it contains and does not reset the rest.
TEST(CAssetsDocument, MapsMatchSlotNamesExactlyAndLaterMapsWin)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(
        assets, AssetSection("<Material_v8 ID=\"1\" Name=\"M\">"
                             "<Map Name=\"Diffuse\"><ColorX>0.5</ColorX></Map>"
                             "<Map Name=\"color\"><ColorX>0.6</ColorX></Map>"
                             "<Map Name=\"Color\"><ColorX>0.7</ColorX></Map>"
                             "<Map Name=\"Color\"><ColorY>0.125</ColorY></Map></Material_v8>")));
    const CAssets::STextureSlot& color = assets.GetMaterials()[0].Maps[CAssets::SLOT_COLOR];
    EXPECT_EQ(color.ColorX, 0.7f);
    EXPECT_EQ(color.ColorY, 0.125f);
}

TEST(CAssetsDocument, ReReadMarksASlotForReloadOnlyWhenItsImageChanges)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    CAssets::SMaterial& m = assets.GetMaterials()[assets.AddMaterial("M", 1)];
    m.Maps[CAssets::SLOT_COLOR].TexFilename = "/models/oak/a.png";
    m.Maps[CAssets::SLOT_OPACITY].TexFilename = "/models/oak/b.png";
    m.Maps[CAssets::SLOT_OPACITY].Generate.Edit().Type = 2;
    m.Maps[CAssets::SLOT_NORMAL].TexFilename = "/models/oak/c.png";
    const std::string strText = WriteAssetSection(assets);
    // Clears the marks first, so that a mark found after the read was set by the read itself.
    for (CAssets::STextureSlot& slot : assets.GetMaterials()[0].Maps)
        slot.m_bReload = false;
    assets.GetMaterials()[0].Maps[CAssets::SLOT_NORMAL].TexFilename = "/models/oak/other.png";
    // The colour map was made noise since: reading its file back must load that file again.
    assets.GetMaterials()[0].Maps[CAssets::SLOT_COLOR].Generate.Edit().Type = 2;
    // This slot has no file; the change is in the type alone. The text holds type 0, so going back
    // from 3 must mark the slot as well.
    assets.GetMaterials()[0].Maps[CAssets::SLOT_SPECULAR].Generate.Edit().Type = 3;

    app.m_bApplyingUndo = true;
    ASSERT_TRUE(ReadAssetSection(assets, strText));
    const CAssets::SMaterial& read = assets.GetMaterials()[0];
    EXPECT_TRUE(read.Maps[CAssets::SLOT_COLOR].m_bReload);
    EXPECT_EQ(read.Maps[CAssets::SLOT_COLOR].Generate->Type, 0);
    EXPECT_TRUE(read.Maps[CAssets::SLOT_SPECULAR].m_bReload);
    // Untouched since the text was written, so it needs no reload.
    EXPECT_FALSE(read.Maps[CAssets::SLOT_HEIGHT].m_bReload);
    EXPECT_TRUE(read.Maps[CAssets::SLOT_OPACITY].m_bReload);
    EXPECT_TRUE(read.Maps[CAssets::SLOT_NORMAL].m_bReload);
    EXPECT_EQ(read.Maps[CAssets::SLOT_NORMAL].TexFilename, "/models/oak/c.png");
    // Depends on the slot, not on a change of image: height is one of the pair that reading loads
    // at once, while colour can wait.
    EXPECT_TRUE(read.Maps[CAssets::SLOT_HEIGHT].m_bLoadImmediately);
    EXPECT_FALSE(read.Maps[CAssets::SLOT_COLOR].m_bLoadImmediately);
}

// A character that is no hex digit still takes up a place, with value zero: "1z" gives 1 * 16 + 0
// = 0x10. Upper and lower case are equal, short text is not padded, and empty text gives 0.
TEST(CAssetsDocument, ParseHexColorReadsDigitsAndCountsOthersAsZero)
{
    struct SCase
    {
        const char* m_pText;
        std::uint32_t m_nColor;
    };
    const SCase aCases[] = {{"ff00ff00", 0xFF00FF00u}, {"FF00FF00", 0xFF00FF00u}, {"zz", 0u},
                            {"1z", 0x10u},             {"", 0u},                   {"abc", 0xABCu}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pText);
        EXPECT_EQ(CAssets::ParseHexColor(c.m_pText), c.m_nColor);
    }
}

// 0x0000ABCD must come out as "abcd": lower case, without leading zeros or a prefix. ParseHexColor
// accepts this short form.
TEST(CAssetsDocument, GenerateColoursAreWrittenAsLowerCaseHex)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    CAssets::SMaterial& m = assets.GetMaterials()[assets.AddMaterial("M", 1)];
    m.Maps[0].Generate.Edit().File.ColorLow = 0x0000ABCDu;
    const std::string strText = WriteAssetSection(assets);
    EXPECT_NE(strText.find("ColorLow=\"abcd\""), std::string::npos);
}

// Imported records get new IDs where needed, so references from material to material, material to
// mesh, mesh to material, mesh to mesh and group to member must all follow the maps from old to
// new ID.
TEST(CAssetsDocument, ImportRemapsEveryReferenceBetweenImportedAssets)
{
    CAssetDocumentApp app;
    CAssets source(nullptr);
    source.AddMesh("Blade", 0);
    source.AddMesh("Extra", 1);
    CAssets::SMesh& mesh = source.GetMeshes()[1];
    // Mesh 1 refers to mesh 0 and to material 21, so both kinds of reference from a mesh are
    // covered. The material ID has to be set before the cutouts are reset, because they take it
    // over.
    mesh.MoreLodsMeshID = 0;
    mesh.MaterialID = 21;
    // The cutout material is stored with the cutout.
    CAssets::ResetMeshCutouts(mesh);
    source.AddMaterial("Back", 20);
    CAssets::SMaterial& front = source.GetMaterials()[source.AddMaterial("Front", 21)];
    front.BackMaterialID = 20;
    front.CutoutMeshID = 1;
    // Two valid IDs, one that names no mesh and one that is already -1. The list must keep its
    // length and order, with the last two both ending as -1.
    front.SupplementalCutoutMeshIDs = {0, 1, 5, -1};
    CAssets::SMaterial& set = source.GetMaterials()[source.AddMaterial("Set", 22)];
    set.IsGroup = true;
    set.Members = {{21, 1.0f}, {99, 1.0f}};
    source.AddRoughness("Bumps", 3);
    source.AddMask("Slope", 4);
    const std::string strText = WriteAssetSection(source);

    CAssets target(nullptr);
    // Takes mesh ID 0 and material ID 20, which the source uses too, so the import cannot simply
    // keep the old numbers.
    target.AddMesh("Resident", 0);
    target.AddMaterial("Resident", 20);
    SAssetImportMaps maps;
    SImportOptions options;
    // Passing the maps and options makes this an import: records are added to those present, and
    // the maps are filled with old ID to new ID.
    ASSERT_TRUE(ReadAssetSection(target, strText, &maps, &options));

    // The group counts as a material, so 20, 21 and 22 each have an entry.
    ASSERT_EQ(maps.m_mMaterials.size(), 3u);
    ASSERT_EQ(maps.m_mMeshes.size(), 2u);
    ASSERT_EQ(maps.m_mDisplacements.size(), 1u);
    // The source library's own "Terrain" mask comes along.
    ASSERT_EQ(maps.m_mMasks.size(), 2u);
    const int nBack = maps.m_mMaterials.at(20);
    const int nFront = maps.m_mMaterials.at(21);
    EXPECT_NE(nBack, 20);
    // ID 20 must still belong to the resident material at index 0, not to the imported "Back".
    EXPECT_EQ(target.FindMaterialIndex(20), 0);
    const CAssets::SMaterial& importedFront = target.GetMaterials()[target.FindMaterialIndex(nFront)];
    EXPECT_EQ(importedFront.BackMaterialID, nBack);
    EXPECT_EQ(importedFront.CutoutMeshID, maps.m_mMeshes.at(1));
    EXPECT_EQ(importedFront.SupplementalCutoutMeshIDs,
              (std::vector<std::int32_t>{maps.m_mMeshes.at(0), maps.m_mMeshes.at(1), -1, -1}));
    const CAssets::SMaterial& importedSet = target.GetMaterials()[target.FindMaterialIndex(maps.m_mMaterials.at(22))];
    ASSERT_EQ(importedSet.Members.size(), 2u);
    EXPECT_EQ(importedSet.Members[0].ID, nFront);
    // Member 99 was not in the source. Its entry stays in the list with -1 instead of being
    // dropped or keeping an ID that could match some other material here.
    EXPECT_EQ(importedSet.Members[1].ID, -1);
    const CAssets::SMesh& importedMesh = target.GetMeshes()[target.FindMeshIndex(maps.m_mMeshes.at(1))];
    EXPECT_EQ(importedMesh.MoreLodsMeshID, maps.m_mMeshes.at(0));
    EXPECT_EQ(importedMesh.MaterialID, nFront);
    // Nothing resident is removed or changed.
    EXPECT_EQ(target.GetMaterials()[0].Name, "Resident");
    EXPECT_EQ(target.GetMeshes()[0].Name, "Resident");
}

// With meshes left out, the old cutout ID has nothing to map to and must become -1.
TEST(CAssetsDocument, ImportWithoutMeshesClearsTheImportedCutoutIds)
{
    CAssetDocumentApp app;
    CAssets source(nullptr);
    source.AddMesh("Blade", 0);
    CAssets::SMaterial& m = source.GetMaterials()[source.AddMaterial("Leaf", 1)];
    m.CutoutMeshID = 0;
    CAssets::SMaterial& loose = source.GetMaterials()[source.AddMaterial("Loose", 2)];
    loose.CutoutMeshID = -1;
    const std::string strText = WriteAssetSection(source);

    CAssets target(nullptr);
    // Has the same ID 0 that "Leaf" names as its cutout. If the old number were kept, the imported
    // material would silently use this unrelated mesh.
    target.AddMesh("Resident", 0);
    SAssetImportMaps maps;
    SImportOptions options;
    options.m_bImportMeshes = false;
    ASSERT_TRUE(ReadAssetSection(target, strText, &maps, &options));
    EXPECT_TRUE(maps.m_mMeshes.empty());
    ASSERT_EQ(target.GetMeshes().size(), 1u);
    for (const CAssets::SMaterial& material : target.GetMaterials())
        EXPECT_EQ(material.CutoutMeshID, -1) << material.Name;
}

// A plain load checks cutout IDs as well: the section has no meshes, so 4 names nothing, and an
// entry without an ID counts as -1. The list still keeps both entries.
TEST(CAssetsDocument, CutoutIdsNamingNoMeshBecomeMinusOne)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(assets, AssetSection("<Material_v8 ID=\"1\" Name=\"M\"><CutoutMeshID>4</CutoutMeshID>"
                                                      "<SupplementalCutoutMeshIDs Count=\"2\"><CutoutMesh ID=\"4\"/>"
                                                      "<CutoutMesh/></SupplementalCutoutMeshIDs></Material_v8>")));
    EXPECT_EQ(assets.GetMaterials()[0].CutoutMeshID, -1);
    EXPECT_EQ(assets.GetMaterials()[0].SupplementalCutoutMeshIDs, (std::vector<std::int32_t>{-1, -1}));
}

TEST(CAssetsDocument, DamagedPreviewAndPlaceholderAreRefusedWithAMessage)
{
    struct SCase
    {
        const char* m_pElement;
        size_t m_nPreview;
        size_t m_nPlaceholder;
    };
    // The previews claim more bytes than their data holds: four base64 characters carry three
    // bytes, so even a size of 4 is refused. For the placeholders, 65536 * 65536 is 2^32, which
    // wraps to 0 in 32 bits and would then hide the mismatch; the last case has a negative width.
    const SCase aCases[] = {
        {"<Preview Size=\"2147483647\"><Data>AAEC</Data></Preview>", 0, 0},
        {"<Preview Size=\"4\"><Data>AAEC</Data></Preview>", 0, 0},
        {"<Preview Size=\"3\"/>", 0, 0},
        {"<StreamPlaceholder SizeX=\"65536\" SizeY=\"65536\"><Data>AAAAAA==</Data></StreamPlaceholder>", 0, 0},
        {"<StreamPlaceholder SizeX=\"-1\" SizeY=\"2\"/>", 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pElement);
        // Created anew for each case, so the text taken below belongs to this case alone.
        CAssetDocumentApp app;
        CAssets assets(nullptr);
        ASSERT_TRUE(ReadAssetSection(assets, AssetSection(std::string("<Material_v8 ID=\"1\" Name=\"Leaf\">") +
                                                          c.m_pElement + "</Material_v8>")));
        // Only the damaged block is dropped; the material itself must still be loaded.
        ASSERT_EQ(assets.GetMaterials().size(), 1u);
        EXPECT_EQ(assets.GetMaterials()[0].Preview.size(), c.m_nPreview);
        EXPECT_EQ(assets.GetMaterials()[0].Placeholder.size(), c.m_nPlaceholder);
        EXPECT_EQ(assets.GetMaterials()[0].SizeX, 0.0f);
        const std::string strPrinted = app.TakeText();
        // rfind with position 0 can only match at the start, so this is a "starts with" check. The
        // reason that follows the colon is left open, and the whole text is printed on failure.
        EXPECT_EQ(strPrinted.rfind("<error>Material [Leaf] in the document is damaged: ", 0), 0u) << strPrinted;
    }
}
