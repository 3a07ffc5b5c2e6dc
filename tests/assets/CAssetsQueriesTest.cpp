/*
 * Checks the read-only questions that CAssets answers about its libraries: names, back materials,
 * group members, UV areas, image sizes and missing mesh files. Each test fills a new CAssets,
 * edits the stored records through references, and then mostly asks by id. The calls that fill a
 * caller's vector follow two rules: name lists replace the contents, while group members, UV areas
 * and missing files are appended. Several tests therefore start with a vector that already holds
 * something.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Ids are this base plus a small number, so an id cannot be mistaken for a position in a library,
// which starts at 0.
constexpr int kQueryBaseId = 2000000;

// The add call returns a position, not the id. The reference leads to the stored record, so edits
// through it are what later queries see; the tests do not use one after adding a further material.
CAssets::SMaterial& AddMaterial(CAssets& assets, const std::string& strName, int nId)
{
    return assets.GetMaterials()[assets.AddMaterial(strName, nId)];
}

void SetSlotSize(CAssets::STextureSlot& slot, float fWidth, float fHeight)
{
    slot.TexSizeX = fWidth;
    slot.TexSizeY = fHeight;
}

CAssets::SUvArea MakeArea(float fWidth, float fHeight)
{
    CAssets::SUvArea area;
    area.Name = "Area";
    area.Corner1X = fWidth;
    area.Corner2X = fWidth;
    area.Corner2Y = fHeight;
    area.Corner3Y = fHeight;
    return area;
}

} // namespace

TEST(CAssets, NameListsFollowLibraryOrder)
{
    CAssets assets(nullptr);
    assets.AddMaterial("Bark", kQueryBaseId + 2);
    assets.AddMaterial("Leaf", kQueryBaseId + 1);
    // The output is resized, not appended to.
    CAssets::SNameList vNames(5, {"stale", 0});
    assets.GetMaterialNames(vNames);
    // Bark comes first although its id is the higher one: the order is that of adding, not of ids.
    EXPECT_EQ(vNames, (CAssets::SNameList{{"Bark", kQueryBaseId + 2}, {"Leaf", kQueryBaseId + 1}}));

    assets.GetMeshNames(vNames);
    EXPECT_TRUE(vNames.empty());
    assets.AddRoughness("Bumps", kQueryBaseId + 3);
    assets.GetRoughnessNames(vNames);
    EXPECT_EQ(vNames, (CAssets::SNameList{{"Bumps", kQueryBaseId + 3}}));
    assets.GetMaskNames(vNames);
    // Nothing was added to the masks; a new CAssets already holds this one.
    ASSERT_EQ(vNames.size(), 1u);
    EXPECT_EQ(vNames[0].first, "Terrain");
    EXPECT_EQ(assets.GetMaterialName(kQueryBaseId + 1), "Leaf");
}

TEST(CAssets, BackMaterialComesWithItsSpacing)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& front = AddMaterial(assets, "Front", kQueryBaseId + 1);
    // No material with this id exists. The query hands back the stored id without looking it up.
    front.BackMaterialID = kQueryBaseId + 2;
    front.BackSpacing = 0.25f;
    float fSpacing = 0.0f;
    EXPECT_EQ(assets.GetBackMaterial(kQueryBaseId + 1, fSpacing), kQueryBaseId + 2);
    EXPECT_EQ(fSpacing, 0.25f);
}

TEST(CAssets, GroupMembersCarryWeightsAndCurves)
{
    CAssets assets(nullptr);
    AddMaterial(assets, "Leaf", kQueryBaseId + 1);
    AddMaterial(assets, "Flower", kQueryBaseId + 2);
    CAssets::SMaterial& group = AddMaterial(assets, "Set", kQueryBaseId + 3);
    group.IsGroup = true;
    group.Members = {{kQueryBaseId + 2, 0.75f}, {kQueryBaseId + 99, 0.25f}};
    const CAssets::SMaterial& flower = assets.GetMaterials()[1];

    // One entry is already there, so the two members land at positions 1 and 2.
    std::vector<CAssets::SGroupMemberEntry> vMembers(1);
    assets.GetMaterialGroupMembers(kQueryBaseId + 3, vMembers);
    ASSERT_EQ(vMembers.size(), 3u);
    EXPECT_EQ(vMembers[1].ID, kQueryBaseId + 2);
    EXPECT_EQ(vMembers[1].Weight, 0.75f);
    // The curve is a pointer into the member's own record, not a copy. For a member that is not in
    // the library it is null, so users of the list have to test it.
    EXPECT_EQ(vMembers[1].SeasonCurve, &flower.SeasonCurve);
    EXPECT_EQ(vMembers[2].ID, kQueryBaseId + 99);
    EXPECT_EQ(vMembers[2].SeasonCurve, nullptr);

    // With the override, the group's own curve stands in for every member's, which gives even the
    // unknown member 99 a curve.
    assets.GetMaterials()[2].OverrideSeason = true;
    vMembers.clear();
    assets.GetMaterialGroupMembers(kQueryBaseId + 3, vMembers);
    ASSERT_EQ(vMembers.size(), 2u);
    EXPECT_EQ(vMembers[0].SeasonCurve, &assets.GetMaterials()[2].SeasonCurve);
    EXPECT_EQ(vMembers[1].SeasonCurve, &assets.GetMaterials()[2].SeasonCurve);

    // A material that is no group counts as its own single member with full weight.
    vMembers.clear();
    assets.GetMaterialGroupMembers(kQueryBaseId + 1, vMembers);
    ASSERT_EQ(vMembers.size(), 1u);
    EXPECT_EQ(vMembers[0].ID, kQueryBaseId + 1);
    EXPECT_EQ(vMembers[0].Weight, 1.0f);
    EXPECT_EQ(vMembers[0].SeasonCurve, &assets.GetMaterials()[0].SeasonCurve);

    // An unknown id still gives one entry, with id 0 and no curve, rather than an empty list.
    vMembers.clear();
    assets.GetMaterialGroupMembers(kQueryBaseId + 50, vMembers);
    ASSERT_EQ(vMembers.size(), 1u);
    EXPECT_EQ(vMembers[0].ID, 0);
    EXPECT_EQ(vMembers[0].Weight, 1.0f);
    EXPECT_EQ(vMembers[0].SeasonCurve, nullptr);
}

TEST(CAssets, UvAreasAreAppendedAsCopies)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& material = AddMaterial(assets, "Leaf", kQueryBaseId + 1);
    material.UVAreas = {MakeArea(1.0f, 1.0f), MakeArea(2.0f, 1.0f)};
    std::vector<CAssets::SUvArea> vAreas(1);
    assets.GetMaterialUvAreas(kQueryBaseId + 1, vAreas);
    ASSERT_EQ(vAreas.size(), 3u);
    EXPECT_EQ(vAreas[2].Corner1X, 2.0f);
    // An unknown id appends nothing and leaves the earlier areas alone.
    assets.GetMaterialUvAreas(kQueryBaseId + 7, vAreas);
    EXPECT_EQ(vAreas.size(), 3u);
}

TEST(CAssets, AspectRatioComesFromColourOrOpacityAndTheArea)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bColorEnabled;
        bool m_bColorFailed;
        float m_fColorWidth, m_fColorHeight;
        float m_fOpacityWidth, m_fOpacityHeight;
        int m_nArea;
        float m_fExpected;
    };
    // Colour gives 300 / 100 = 3; if it is disabled or failed, opacity gives 200 / 100 = 2. A
    // colour image without height gives 1 and does not fall back to opacity. A valid area
    // multiplies the ratio by its own, 3 * 2 = 6; area -1, a flat area or an index past the end
    // leaves it unchanged.
    const SCase aCases[] = {
        {"colour", true, false, 300, 100, 200, 100, -1, 3.0f},
        {"colour disabled", false, false, 300, 100, 200, 100, -1, 2.0f},
        {"colour failed", true, true, 300, 100, 200, 100, -1, 2.0f},
        {"colour without height", true, false, 300, 0, 200, 100, -1, 1.0f},
        {"area 2 x 1", true, false, 300, 100, 0, 0, 1, 6.0f},
        {"flat area ignored", true, false, 300, 100, 0, 0, 0, 3.0f},
        {"area past the end", true, false, 300, 100, 0, 0, 2, 3.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CAssets assets(nullptr);
        CAssets::SMaterial& material = AddMaterial(assets, "Leaf", kQueryBaseId + 1);
        material.Maps[CAssets::SLOT_COLOR].TexEnabled = c.m_bColorEnabled;
        material.Maps[CAssets::SLOT_COLOR].m_bLoadFailed = c.m_bColorFailed;
        SetSlotSize(material.Maps[CAssets::SLOT_COLOR], c.m_fColorWidth, c.m_fColorHeight);
        SetSlotSize(material.Maps[CAssets::SLOT_OPACITY], c.m_fOpacityWidth, c.m_fOpacityHeight);
        material.UVAreas = {MakeArea(1.0f, 0.0f), MakeArea(2.0f, 1.0f)};
        EXPECT_FLOAT_EQ(assets.GetMaterialAspectRatio(kQueryBaseId + 1, c.m_nArea), c.m_fExpected);
    }
}

TEST(CAssets, AspectRatioIsOneWithoutUsableSlots)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& material = AddMaterial(assets, "Leaf", kQueryBaseId + 1);
    material.Maps[CAssets::SLOT_COLOR].TexEnabled = false;
    // The failed load rules opacity out despite its size; otherwise the ratio would be 2.
    material.Maps[CAssets::SLOT_OPACITY].m_bLoadFailed = true;
    SetSlotSize(material.Maps[CAssets::SLOT_OPACITY], 200, 100);
    EXPECT_EQ(assets.GetMaterialAspectRatio(kQueryBaseId + 1, -1), 1.0f);
}

TEST(CAssets, TextureSizeIsTheFirstWidestSlot)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& material = AddMaterial(assets, "Leaf", kQueryBaseId + 1);
    EXPECT_EQ(assets.GetMaterialTextureSize(kQueryBaseId + 1), std::make_pair(0.0f, 0.0f));

    SetSlotSize(material.Maps[0], 0, 64);
    // Only the width decides. Slots 3 and 4 tie at 512 and the earlier one supplies both numbers;
    // slot 7 then wins with 1024 although its height of 256 is smaller than 2048.
    SetSlotSize(material.Maps[3], 512, 2048);
    SetSlotSize(material.Maps[4], 512, 512);
    EXPECT_EQ(assets.GetMaterialTextureSize(kQueryBaseId + 1), std::make_pair(512.0f, 2048.0f));
    SetSlotSize(material.Maps[7], 1024, 256);
    EXPECT_EQ(assets.GetMaterialTextureSize(kQueryBaseId + 1), std::make_pair(1024.0f, 256.0f));
}

TEST(CAssets, TextureSlotNamesFollowSlotOrder)
{
    const char* apExpected[] = {"Color", "Opacity", "Normal", "Gloss", "Specular", "Metallic", "SubsurfaceColor",
                                "SubsurfaceAmount", "AO", "Height", "Custom", "Custom2"};
    // The loop runs to c_nTextureSlots, so a new slot needs its name in the table above as well,
    // and the out-of-range check on 12 has to move up.
    for (int i = 0; i < CAssets::c_nTextureSlots; ++i)
        EXPECT_STREQ(CAssets::GetTextureSlotName(i), apExpected[i]);
    EXPECT_STREQ(CAssets::GetTextureSlotName(-1), "");
    EXPECT_STREQ(CAssets::GetTextureSlotName(12), "");
}

TEST(CAssets, MissingMeshFilesListsFailedLevelsWithoutAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPresent = QDir(dir.path()).filePath("present.obj").toStdString();
    const std::string strAbsent = QDir(dir.path()).filePath("absent.obj").toStdString();
    {
        // Opening for writing creates the file, and the end of the scope closes it.
        QFile file(QString::fromStdString(strPresent));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    CAssets assets(nullptr);
    CAssets::SMesh& twig = assets.GetMeshes()[assets.AddMesh("Twig", kQueryBaseId + 1)];
    twig.m_vLods[0].Filename = strAbsent;
    twig.m_vLods[0].m_bLoaded = false;
    // Loaded levels, existing files, a part of an existing file and empty names are not missing.
    twig.m_vLods[1].Filename = strAbsent;
    // The part name after # has to be cut off before looking for the file, but it stays in the
    // reported line, as leaf's level 2 shows.
    twig.m_vLods[2].Filename = strPresent + "#Stem";
    twig.m_vLods[2].m_bLoaded = false;
    CAssets::SMesh& leaf = assets.GetMeshes()[assets.AddMesh("Leaf", kQueryBaseId + 2)];
    leaf.m_vLods[0].Filename = strPresent;
    leaf.m_vLods[0].m_bLoaded = false;
    leaf.m_vLods[1].m_bLoaded = false;
    leaf.m_vLods[2].Filename = strAbsent + "#Stem";
    leaf.m_vLods[2].m_bLoaded = false;
    CAssets::SMesh& embedded = assets.GetMeshes()[assets.AddMesh("Embedded", kQueryBaseId + 3)];
    // An embedded mesh is skipped even though its level failed and its file is absent.
    embedded.Embedded = true;
    embedded.m_vLods[0].Filename = strAbsent;
    embedded.m_vLods[0].m_bLoaded = false;

    std::vector<std::string> vMissing{"earlier line"};
    assets.ListMissingMeshFiles(vMissing);
    EXPECT_EQ(vMissing, (std::vector<std::string>{"earlier line", "Twig: " + strAbsent,
                                                  "Leaf: " + strAbsent + "#Stem"}));
}
