/*
 * Drives CAssets through its public interface and checks how it hands out ids, keeps names unique,
 * removes records and reports changes. Rules common to materials, meshes, displacements and masks
 * run over the table from Kinds(), whose lambdas reduce each kind to add, list and find; the other
 * tests address their kinds directly. Small subclasses stand in for the owner, the application and
 * the texture streamer and turn the calls they get into strings or counts. The id counters outlive
 * a single library, so expected ids are either worked out from a counter read at the start of the
 * test or given explicitly, mostly as offsets from kBaseId.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "assets/CTextureStreamerAPI.h"
#include "assets/SMeshLod.h"
#include "mesh/SSkinMesh.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Keeps the notifications the library sends, in order.
class CRecordingOwner : public CAssetsOwner
{
public:
    void OnMaterialListChanged(bool bGenerators, bool bRoot, bool bUnused) override
    {
        Record("list", bGenerators && bRoot && bUnused);
    }
    void OnMaterialAssetsChanged(bool bGenerators, bool bRoot, bool bUnused) override
    {
        Record("materials", bGenerators && bRoot && bUnused);
    }
    void OnDisplacementAssetsChanged(bool bGenerators, bool bRoot) override
    {
        Record("displacements", bGenerators && bRoot);
    }
    void OnMaskAssetsChanged(bool bGenerators, bool bUnused) override { Record("masks", bGenerators && bUnused); }
    // Has no flags to check, so it bypasses Record.
    void MarkForRecompute() override { m_vCalls.push_back("recompute"); }

    // One entry for each call, in order of arrival. A notification with a flag off is stored with
    // a question mark, such as "masks?", so one exact comparison catches a wrong order, a missing
    // call and a wrong flag.
    std::vector<std::string> m_vCalls;

private:
    // Every notification of the library has all its flags on.
    void Record(const char* pName, bool bAllFlags) { m_vCalls.push_back(std::string(pName) + (bAllFlags ? "" : "?")); }
};

// The library is never handed this object, yet PurgeUnused is expected to raise the count. An
// instance therefore has to exist before the call that should refresh the panes.
class CPaneCountingApp : public CCaptureConsoleApp
{
public:
    void RefreshAssetPanes() override { ++m_nPaneRefreshes; }
    int m_nPaneRefreshes = 0;
};

// Reports a constant progress of a quarter and never delivers a texture, so streaming looks active
// for as long as this streamer is installed. The destructor adds one to the caller's counter,
// which is how a test sees the deletion.
class CFakeStreamer : public CTextureStreamerAPI
{
public:
    explicit CFakeStreamer(int* pnDestroyed) : m_pnDestroyed(pnDestroyed) {}
    ~CFakeStreamer() override { ++*m_pnDestroyed; }
    void RequestTexture(STextureStreamRequest&, bool) override {}
    bool TakeFinishedTexture(STextureStreamRequest&) override { return false; }
    bool GetProgress(float* pfProgress) override
    {
        // Progress can be asked for without an output variable, as IsStreamingTextures() is called
        // with no argument below.
        if (pfProgress)
            *pfProgress = 0.25f;
        return true;
    }

private:
    int* m_pnDestroyed;
};

// The four Add operations behind one face, so each rule is checked for every kind.
struct SKind
{
    // Shown in failure traces, but also compared with "mask" in the name clash test, so changing
    // that label changes the values expected there.
    const char* m_pName;
    // Takes name and id and returns the index of the record. An id of -1 asks for an automatic
    // one.
    std::function<unsigned(CAssets&, const std::string&, int)> m_fnAdd;
    // Pairs of name and id in list order, so an index returned by m_fnAdd can be used on the
    // result directly.
    std::function<std::vector<std::pair<std::string, int>>(const CAssets&)> m_fnList;
    // Gives the index for an id, or -1 when no record has it.
    std::function<int(const CAssets&, int)> m_fnFind;
};

// The getter comes in as a member pointer, so one body serves all four kinds. It fills an output
// list, which has to be convertible to the returned vector of pairs.
std::vector<std::pair<std::string, int>> Names(const CAssets& assets, void (CAssets::*pfnGet)(CAssets::SNameList&) const)
{
    CAssets::SNameList vNames;
    (assets.*pfnGet)(vNames);
    return vNames;
}

// The entry labelled "displacement" goes to the Roughness methods; both words mean the same kind
// here. A kind added to this table is covered by every test that loops over it.
const std::vector<SKind>& Kinds()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid in every test.
    static const std::vector<SKind> s_vKinds = {
        {"material", [](CAssets& a, const std::string& s, int n) { return a.AddMaterial(s, n); },
         [](const CAssets& a) { return Names(a, &CAssets::GetMaterialNames); },
         [](const CAssets& a, int n) { return a.FindMaterialIndex(n); }},
        {"mesh", [](CAssets& a, const std::string& s, int n) { return a.AddMesh(s, n); },
         [](const CAssets& a) { return Names(a, &CAssets::GetMeshNames); },
         [](const CAssets& a, int n) { return a.FindMeshIndex(n); }},
        {"displacement", [](CAssets& a, const std::string& s, int n) { return a.AddRoughness(s, n); },
         [](const CAssets& a) { return Names(a, &CAssets::GetRoughnessNames); },
         [](const CAssets& a, int n) { return a.FindRoughnessIndex(n); }},
        {"mask", [](CAssets& a, const std::string& s, int n) { return a.AddMask(s, n); },
         [](const CAssets& a) { return Names(a, &CAssets::GetMaskNames); },
         [](const CAssets& a, int n) { return a.FindMaskIndex(n); }},
    };
    return s_vKinds;
}

// Explicit ids far above any automatic one handed out in this process.
constexpr int kBaseId = 1000000;

} // namespace

TEST(CAssets, NewLibraryHoldsOnlyTheTerrainMask)
{
    // Has to be read before the first library exists, because construction already uses up a mask
    // id. With the counter at 12, the first library's Terrain gets 12 and the second one's gets
    // 13.
    const int nFirstId = CAssets::GetNextMaskId();
    CAssets first(nullptr);
    CAssets second(nullptr);

    EXPECT_TRUE(first.GetMaterials().empty());
    EXPECT_TRUE(first.GetMeshes().empty());
    EXPECT_TRUE(first.GetRoughnesses().empty());
    ASSERT_EQ(first.GetMasks().size(), 1u);
    EXPECT_EQ(first.GetMasks()[0].Name, "Terrain");
    // The counter is shared by every library of the process.
    EXPECT_EQ(first.GetMasks()[0].ID, nFirstId);
    ASSERT_EQ(second.GetMasks().size(), 1u);
    EXPECT_EQ(second.GetMasks()[0].ID, nFirstId + 1);
    // Compares addresses: GetMask returns a pointer into the list itself, not to a copy.
    EXPECT_EQ(first.GetMask(nFirstId), &first.GetMasks()[0]);
    // The room is reserved up front, so the vector can grow to 32 materials without moving its
    // elements.
    EXPECT_GE(first.GetMaterials().capacity(), 32u);
    EXPECT_FALSE(first.IsContentLoaded());
}

TEST(CAssets, NewMaskHasItsDefaults)
{
    CAssets assets(nullptr);
    // The mask that construction puts in; no AddMask call is needed to see the defaults.
    const CAssets::SMask& mask = assets.GetMasks()[0];
    EXPECT_FALSE(mask.Exclusive);
    EXPECT_EQ(mask.Type, 0);
    EXPECT_EQ(mask.MaxElevation, 1.0f);
    EXPECT_EQ(mask.MaxSlope, 1.0f);
    EXPECT_EQ(mask.MaxU, 1.0f);
    EXPECT_EQ(mask.MaxV, 1.0f);
    EXPECT_EQ(mask.AbsMinElevation, 0.0f);
    EXPECT_EQ(mask.AbsMaxElevation, 50.0f);
    EXPECT_TRUE(mask.UseRelative);
    EXPECT_EQ(mask.m_pSamples, nullptr);
}

TEST(CAssets, IdentifiesItselfAsAssets)
{
    CAssets assets(nullptr);
    const std::uint8_t aExpected[16] = {0xbd, 0x16, 0xcc, 0x34, 0x4f, 0xa5, 0x39, 0x49,
                                        0xa3, 0xf5, 0x26, 0x57, 0x0d, 0xe5, 0x8f, 0xf1};
    const SGUID guid = assets.GetClassId();
    // Compares raw storage, so a change in the field layout of SGUID fails here just as a changed
    // value does.
    EXPECT_EQ(std::memcmp(&guid, aExpected, 16), 0);
    EXPECT_EQ(assets.GetTypeKey(), "Assets");
}

TEST(CAssets, BuiltInMaterialsHaveNoId)
{
    CAssets assets(nullptr);
    const CAssets::SMaterial& def = assets.GetDefaultMaterial();
    EXPECT_EQ(def.Name, "Default");
    EXPECT_TRUE(def.TwoSided);
    EXPECT_EQ(def.Maps[CAssets::SLOT_COLOR].ColorX, 0.8f);
    EXPECT_EQ(def.Maps[CAssets::SLOT_GLOSS].ColorX, 0.25f);
    EXPECT_EQ(def.ID, -1);
    const CAssets::SMaterial& error = assets.GetErrorMaterial();
    EXPECT_TRUE(error.TwoSided);
    const CAssets::STextureSlot& errorColor = error.Maps[CAssets::SLOT_COLOR];
    EXPECT_EQ(errorColor.ColorX, 1.0f);
    EXPECT_EQ(errorColor.ColorY, 0.0f);
    // Looks for a part of the path, so the directory in front of it does not matter.
    EXPECT_NE(errorColor.TexFilename.find("/../app_data/MaterialError.png"), std::string::npos);
    EXPECT_EQ(error.Maps[CAssets::SLOT_SPECULAR].ColorY, 1.0f);
    EXPECT_EQ(error.Maps[CAssets::SLOT_SPECULAR].ColorZ, 0.0f);
    // The default material carries -1 but cannot be reached through the id lookup. The same value
    // asks the Add methods for an automatic id, so it must not turn up as a key.
    EXPECT_EQ(assets.FindMaterialIndex(-1), -1);
}

TEST(CAssets, AutomaticIdSkipsTakenIdsAndMovesTheCounter)
{
    CAssets assets(nullptr);
    // Ids are relative to the counter because earlier tests may have moved it. Example with c =
    // 100: 100, 101 and 103 are taken, 102 is a gap.
    const int c = CAssets::GetNextMaterialId();
    assets.AddMaterial("A", c);
    assets.AddMaterial("B", c + 1);
    assets.AddMaterial("C", c + 3);
    // Explicit ids leave the counter alone, even when they equal its value.
    EXPECT_EQ(CAssets::GetNextMaterialId(), c);

    // The search starts at 100, passes 100 and 101 and takes 102. The counter then stands one past
    // the id given, at 103, without checking yet whether that one is free.
    const unsigned nFirst = assets.AddMaterial("D", -1);
    EXPECT_EQ(assets.GetMaterials()[nFirst].ID, c + 2);
    EXPECT_EQ(CAssets::GetNextMaterialId(), c + 3);
    // Now 103 is found taken, so the record gets 104 and the counter moves to 105.
    const unsigned nSecond = assets.AddMaterial("E", -1);
    EXPECT_EQ(assets.GetMaterials()[nSecond].ID, c + 4);
    EXPECT_EQ(CAssets::GetNextMaterialId(), c + 5);
}

TEST(CAssets, ExplicitIdsAreKeptAsGiven)
{
    for (const SKind& kind : Kinds())
    {
        SCOPED_TRACE(kind.m_pName);
        CAssets assets(nullptr);
        // Zero and -5 are ordinary ids: being negative does not by itself request an automatic id,
        // only -1 is used for that here.
        for (int nId : {0, -5, kBaseId})
        {
            const unsigned nIndex = kind.m_fnAdd(assets, "Item " + std::to_string(nId), nId);
            EXPECT_EQ(kind.m_fnList(assets)[nIndex].second, nId);
            EXPECT_EQ(kind.m_fnFind(assets, nId), int(nIndex));
        }
    }
}

// The id decides which record is meant, not the name. An Add with a known id returns the old index
// and appends nothing.
TEST(CAssets, AddingAnExistingIdReturnsThatRecord)
{
    for (const SKind& kind : Kinds())
    {
        SCOPED_TRACE(kind.m_pName);
        CAssets assets(nullptr);
        // A mask list already holds Terrain while the other lists start empty, so sizes are
        // compared with this starting value.
        const size_t nStart = kind.m_fnList(assets).size();
        const unsigned nLeaf = kind.m_fnAdd(assets, "Leaf", kBaseId + 7);

        // Same name: nothing changes.
        EXPECT_EQ(kind.m_fnAdd(assets, "Leaf", kBaseId + 7), nLeaf);
        // Other name: the record takes it.
        EXPECT_EQ(kind.m_fnAdd(assets, "Bark", kBaseId + 7), nLeaf);
        const auto vNames = kind.m_fnList(assets);
        EXPECT_EQ(vNames.size(), nStart + 1);
        EXPECT_EQ(vNames[nLeaf].first, "Bark");
    }
}

TEST(CAssets, NameClashNeverGivesTwoRecordsOneId)
{
    for (const SKind& kind : Kinds())
    {
        SCOPED_TRACE(kind.m_pName);
        CAssets assets(nullptr);
        // "Bark" comes ahead of the record that carries the id.
        kind.m_fnAdd(assets, "Bark", kBaseId + 3);
        // The two records now hold the requested name and the requested id separately. The next
        // call asks for "Bark" with the id of "Leaf", so a search that went by name first would
        // pick the wrong record.
        const unsigned nLeaf = kind.m_fnAdd(assets, "Leaf", kBaseId + 7);
        const size_t nCount = kind.m_fnList(assets).size();

        // The id wins: Leaf's record is returned and renamed. As the other record still holds
        // "Bark", the new name becomes "Bark 2".
        EXPECT_EQ(kind.m_fnAdd(assets, "Bark", kBaseId + 7), nLeaf);

        const auto vNames = kind.m_fnList(assets);
        EXPECT_EQ(vNames.size(), nCount);
        EXPECT_EQ(vNames[nLeaf].first, "Bark 2");
        std::set<int> setIds;
        // insert() reports false in its second member when the id was already in the set.
        for (const auto& entry : vNames)
            EXPECT_TRUE(setIds.insert(entry.second).second) << "id " << entry.second << " twice";
        EXPECT_EQ(kind.m_fnFind(assets, kBaseId + 7), int(nLeaf));
    }
}

TEST(CAssets, ClashingNameOfANewRecordIsMadeUnique)
{
    for (const SKind& kind : Kinds())
    {
        SCOPED_TRACE(kind.m_pName);
        CAssets assets(nullptr);
        // With -1 a known name does not lead back to the old record; each call appends a new one
        // under a changed name.
        const unsigned nFirst = kind.m_fnAdd(assets, "Terrain", -1);
        const unsigned nSecond = kind.m_fnAdd(assets, "Terrain", -1);
        const unsigned nThird = kind.m_fnAdd(assets, "Terrain", -1);
        const auto vNames = kind.m_fnList(assets);
        // The mask list starts with its own "Terrain".
        const bool bMask = std::string(kind.m_pName) == "mask";
        EXPECT_EQ(vNames[nFirst].first, bMask ? "Terrain 2" : "Terrain");
        EXPECT_EQ(vNames[nSecond].first, bMask ? "Terrain 3" : "Terrain 2");
        EXPECT_EQ(vNames[nThird].first, bMask ? "Terrain 4" : "Terrain 3");
        EXPECT_EQ(nThird + 1, vNames.size());
    }
}

// If the last word, set off by a space, is a whole number in int range, it is raised by one;
// otherwise " 2" is appended. This repeats until the name is free: with "Bark 2" and "Bark" taken,
// "Bark" becomes "Bark 2" and then "Bark 3".
TEST(CAssets, NamingRuleCountsUpTheLastWord)
{
    struct SCase
    {
        std::vector<std::string> m_vTaken;
        std::string m_strRequested;
        std::string m_strExpected;
    };
    // The edge cases: digits joined to a word do not count as a number, a double space survives,
    // an empty name is a name like others, case matters, and a negative number counts up through
    // zero.
    const SCase aCases[] = {
        {{}, "Terrain", "Terrain"},
        {{"Terrain"}, "Terrain", "Terrain 2"},
        {{"Terrain", "Terrain 2"}, "Terrain", "Terrain 3"},
        {{"Bark 9"}, "Bark 9", "Bark 10"},
        {{"Leaf10"}, "Leaf10", "Leaf10 2"},
        {{""}, "", " 2"},
        {{"a  b"}, "a  b", "a  b 2"},
        {{"bark"}, "Bark", "Bark"},
        {{"X -1"}, "X -1", "X 0"},
        {{"Bark 2", "Bark"}, "Bark", "Bark 3"},
        // Past the int range the number is a word: the text grows instead of wrapping.
        {{"X 2147483647"}, "X 2147483647", "X 2147483648"},
        {{"X 2147483648"}, "X 2147483648", "X 2147483648 2"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE("\"" + c.m_strRequested + "\"");
        // The naming functions are static and take the list as an argument, so bare records with
        // nothing but a name set are enough.
        std::vector<CAssets::SMask> vMasks(c.m_vTaken.size());
        std::vector<CAssets::SMaterial> vMaterials(c.m_vTaken.size());
        for (size_t i = 0; i < c.m_vTaken.size(); ++i)
        {
            vMasks[i].Name = c.m_vTaken[i];
            vMaterials[i].Name = c.m_vTaken[i];
        }
        EXPECT_EQ(CAssets::MakeUniqueMaskName(c.m_strRequested, vMasks), c.m_strExpected);
        EXPECT_EQ(CAssets::MakeUniqueMaterialName(c.m_strRequested, vMaterials), c.m_strExpected);
    }
}

TEST(CAssets, NewMeshHasTheLibraryDefaults)
{
    CAssets assets(nullptr);
    // GetMeshes() may be evaluated before AddMesh runs. That works because it returns the list by
    // reference and the index is applied after the mesh is in.
    const CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Twig", -1)];
    EXPECT_EQ(mesh.WindX, 0.0f);
    EXPECT_EQ(mesh.WindY, 1.0f);
    EXPECT_EQ(mesh.WindZ, 0.0f);
    EXPECT_TRUE(mesh.RippleDirectionIsNormal);
    EXPECT_EQ(mesh.RippleDirZ, 1.0f);
    EXPECT_EQ(mesh.Orient, 6);
    EXPECT_EQ(mesh.Flip, 0);
    EXPECT_EQ(mesh.Weight, 1.0f);
    EXPECT_EQ(mesh.CollisionScale, 1.0f);
    EXPECT_FALSE(mesh.FixWinding || mesh.FlipNormals || mesh.Embedded || mesh.Collection || mesh.Unitized);
    EXPECT_EQ(mesh.MaterialID, -1);
    EXPECT_EQ(mesh.MoreLodsMeshID, -1);
    EXPECT_EQ(mesh.m_pLodChain, nullptr);
    ASSERT_EQ(mesh.m_vLods.size(), 3u);
    for (const CAssets::SMeshLod& lod : mesh.m_vLods)
    {
        // Empty braces give six zeros. The extra parentheses keep the macro from splitting its
        // arguments at the comma inside std::array<float, 6>.
        EXPECT_EQ(lod.Extents, (std::array<float, 6>{}));
        EXPECT_EQ(lod.OrigExtents, (std::array<float, 6>{}));
    }
}

TEST(CAssets, NewDisplacementHasItsDefaults)
{
    CAssets assets(nullptr);
    const CAssets::SRoughness& roughness = assets.GetRoughnesses()[assets.AddRoughness("Bumps", -1)];
    EXPECT_EQ(roughness.Channel, 0);
    EXPECT_EQ(roughness.Smooth, 0.0f);
    EXPECT_EQ(roughness.Brightness, 0.0f);
    EXPECT_EQ(roughness.Contrast, 0.0f);
    EXPECT_TRUE(roughness.Normalize);
    EXPECT_EQ(roughness.m_pSamples, nullptr);
}

TEST(CAssets, RemovingABackMaterialResetsReferencesAndTellsTheModel)
{
    CRecordingOwner owner;
    CAssets assets(&owner);
    const unsigned nBack = assets.AddMaterial("Back", kBaseId + 1);
    const unsigned nFront = assets.AddMaterial("Front", kBaseId + 2);
    assets.AddMaterial("Other", kBaseId + 3);
    assets.GetMaterials()[nFront].BackMaterialID = kBaseId + 1;
    // The material refers to itself too, so the removal also meets a reference held by the record
    // that is going away.
    assets.GetMaterials()[nBack].BackMaterialID = kBaseId + 1;

    assets.RemoveMaterial(nBack);

    ASSERT_EQ(assets.GetMaterials().size(), 2u);
    EXPECT_EQ(assets.GetMaterials()[0].Name, "Front");
    // A lost back material is reset to 0, whereas a lost cutout mesh becomes -1.
    EXPECT_EQ(assets.GetMaterials()[0].BackMaterialID, 0);
    // The later records moved down one place, and the id map has to follow: Front goes from 1 to
    // 0, Other from 2 to 1.
    EXPECT_EQ(assets.FindMaterialIndex(kBaseId + 2), 0);
    EXPECT_EQ(assets.FindMaterialIndex(kBaseId + 3), 1);
    EXPECT_EQ(assets.FindMaterialIndex(kBaseId + 1), -1);
    EXPECT_EQ(owner.m_vCalls, (std::vector<std::string>{"materials"}));

    owner.m_vCalls.clear();
    // Index 1 is now "Other", which no material uses as its back, so the owner hears nothing.
    assets.RemoveMaterial(1);
    EXPECT_TRUE(owner.m_vCalls.empty());
}

TEST(CAssets, RemovingAMaterialMarksMovedRecordsForReload)
{
    CAssets assets(nullptr);
    assets.AddMaterial("A", -1);
    const unsigned nB = assets.AddMaterial("B", -1);
    assets.GetMaterials()[nB].Maps[CAssets::SLOT_COLOR].TexFilename = "b.png";
    // Puts every slot in the opposite of the expected state, so that the flags checked below can
    // come only from the removal.
    for (CAssets::STextureSlot& slot : assets.GetMaterials()[nB].Maps)
    {
        slot.m_bReload = false;
        slot.m_bLoadImmediately = false;
        slot.m_bLoadFailed = true;
    }
    assets.GetMaterials()[nB].m_bRefreshHeightMap = false;

    // B moves from index 1 to 0. Its file names travel with it, but its textures and height map
    // are marked to be loaded again.
    assets.RemoveMaterial(0);

    const CAssets::SMaterial& moved = assets.GetMaterials()[0];
    EXPECT_EQ(moved.Name, "B");
    EXPECT_EQ(moved.Maps[CAssets::SLOT_COLOR].TexFilename, "b.png");
    for (const CAssets::STextureSlot& slot : moved.Maps)
    {
        EXPECT_TRUE(slot.m_bReload);
        EXPECT_TRUE(slot.m_bLoadImmediately);
        EXPECT_FALSE(slot.m_bLoadFailed);
    }
    EXPECT_TRUE(moved.m_bRefreshHeightMap);
}

TEST(CAssets, RemovingAMeshClearsCutoutReferencesToIt)
{
    CAssets assets(nullptr);
    const int nGone = kBaseId + 10;
    const int nKept = kBaseId + 11;
    const unsigned nGoneIndex = assets.AddMesh("Gone", nGone);
    assets.AddMesh("Kept", nKept);
    const unsigned nPlain = assets.AddMaterial("Plain", -1);
    const unsigned nGroup = assets.AddMaterial("Group", -1);
    for (unsigned nIndex : {nPlain, nGroup})
    {
        CAssets::SMaterial& material = assets.GetMaterials()[nIndex];
        material.CutoutMeshID = nGone;
        // The -8 matches neither mesh and has to come through unchanged.
        material.SupplementalCutoutMeshIDs = {nGone, nKept, -8};
    }
    assets.GetMaterials()[nGroup].IsGroup = true;

    assets.RemoveMesh(nGoneIndex);

    const CAssets::SMaterial& plain = assets.GetMaterials()[nPlain];
    EXPECT_EQ(plain.CutoutMeshID, -1);
    // The entry is overwritten with -1 in place rather than erased, so the others keep their
    // positions.
    EXPECT_EQ(plain.SupplementalCutoutMeshIDs, (std::vector<std::int32_t>{-1, nKept, -8}));
    // Groups keep what they hold.
    const CAssets::SMaterial& group = assets.GetMaterials()[nGroup];
    EXPECT_EQ(group.CutoutMeshID, nGone);
    EXPECT_EQ(assets.FindMeshIndex(nKept), 0);
}

TEST(CAssets, RemovingAMeshReleasesItsLevelsAndKeepsTheOthers)
{
    // Declared ahead of the library and therefore destroyed after it, so an application exists
    // during all of the library's life.
    CCaptureConsoleApp app;
    CAssets assets(nullptr);
    assets.AddMesh("First", -1);
    const unsigned nSecond = assets.AddMesh("Second", -1);
    // Ownership of the raw pointer passes to the library; the test does not delete it.
    assets.GetMeshes()[0].m_pLodChain = new SMeshInfo;
    assets.GetMeshes()[0].m_vLods[0].m_pPickingMesh = std::make_unique<SSkinMesh>();
    assets.GetMeshes()[nSecond].m_vLods[1].Filename = "second.obj";

    assets.RemoveMesh(0);

    ASSERT_EQ(assets.GetMeshes().size(), 1u);
    EXPECT_EQ(assets.GetMeshes()[0].Name, "Second");
    EXPECT_EQ(assets.GetMeshes()[0].m_vLods[1].Filename, "second.obj");
}

TEST(CAssets, RemovingPastTheEndDoesNothing)
{
    CAssets assets(nullptr);
    // Four masks plus Terrain make five, so 4 is the last valid index and 5 the first one past the
    // end.
    for (int i = 0; i < 4; ++i)
        assets.AddMask("Mask", -1);
    ASSERT_EQ(assets.GetMasks().size(), 5u);
    assets.RemoveMask(5);
    // These lists are empty, so index 0 is already past their end.
    assets.RemoveMaterial(0);
    assets.RemoveMesh(0);
    assets.RemoveRoughness(0);
    EXPECT_EQ(assets.GetMasks().size(), 5u);
}

TEST(CAssets, SamplesMoveWithTheirRecords)
{
    CAssets assets(nullptr);
    for (int i = 0; i < 3; ++i)
    {
        assets.AddRoughness("Map", -1);
        assets.AddMask("Mask", -1);
    }
    std::vector<float*> vRoughness;
    std::vector<float*> vMasks;
    for (CAssets::SRoughness& roughness : assets.GetRoughnesses())
    {
        // The record takes over the array. Its address is noted as well, to tell later which
        // record holds it.
        roughness.m_pSamples = new float[4]();
        roughness.m_nWidth = 2;
        vRoughness.push_back(roughness.m_pSamples);
    }
    for (CAssets::SMask& mask : assets.GetMasks())
    {
        mask.m_pSamples = new float[4]();
        vMasks.push_back(mask.m_pSamples);
    }

    // Displacements 0, 1, 2 become 1, 2, and masks 0, 1, 2, 3 become 0, 2, 3. Each surviving array
    // must keep its address; the contents are not read again.
    assets.RemoveRoughness(0);
    assets.RemoveMask(1);

    ASSERT_EQ(assets.GetRoughnesses().size(), 2u);
    EXPECT_EQ(assets.GetRoughnesses()[0].m_pSamples, vRoughness[1]);
    EXPECT_EQ(assets.GetRoughnesses()[1].m_pSamples, vRoughness[2]);
    EXPECT_EQ(assets.GetRoughnesses()[1].m_nWidth, 2u);
    ASSERT_EQ(assets.GetMasks().size(), 3u);
    EXPECT_EQ(assets.GetMasks()[0].m_pSamples, vMasks[0]);
    EXPECT_EQ(assets.GetMasks()[1].m_pSamples, vMasks[2]);
    EXPECT_EQ(assets.GetMasks()[2].m_pSamples, vMasks[3]);
}

TEST(CAssets, PurgeKeepsUsedRecordsAndTellsEveryone)
{
    CPaneCountingApp app;
    CRecordingOwner owner;
    CAssets assets(&owner);
    const int nTerrain = assets.GetMasks()[0].ID;
    assets.AddMaterial("Used", kBaseId + 1);
    assets.AddMaterial("Unused", kBaseId + 2);
    // Two unused materials in a row: after the first is removed the second takes its index, and
    // the purge must not step over it.
    assets.AddMaterial("Unused too", kBaseId + 3);
    assets.AddMesh("Unused", -1);
    assets.AddRoughness("Used", kBaseId + 4);
    assets.AddMask("Unused", -1);

    // Takes the ids in use, in the order materials, meshes, displacements, masks. An empty list
    // means that nothing of that kind is used, so every mesh goes.
    assets.PurgeUnused({kBaseId + 1}, {}, {kBaseId + 4}, {nTerrain});

    ASSERT_EQ(assets.GetMaterials().size(), 1u);
    EXPECT_EQ(assets.GetMaterials()[0].Name, "Used");
    EXPECT_TRUE(assets.GetMeshes().empty());
    ASSERT_EQ(assets.GetRoughnesses().size(), 1u);
    ASSERT_EQ(assets.GetMasks().size(), 1u);
    EXPECT_EQ(assets.GetMasks()[0].ID, nTerrain);
    EXPECT_EQ(assets.FindMaterialIndex(kBaseId + 2), -1);
    // The order is part of the check. Each notification comes once, even though two materials were
    // removed.
    EXPECT_EQ(owner.m_vCalls,
              (std::vector<std::string>{"recompute", "list", "materials", "displacements", "masks"}));
    EXPECT_EQ(app.m_nPaneRefreshes, 1);
}

TEST(CAssets, ClearEmptiesListsAndIdMaps)
{
    CCaptureConsoleApp app;
    CAssets assets(nullptr);
    const int nTerrain = assets.GetMasks()[0].ID;
    assets.AddMaterial("Bark", kBaseId + 1);
    // Hangs memory on the records before the clear, so that Clear runs with samples, a level chain
    // and a picking mesh to let go of.
    assets.GetMaterials()[0].m_HeightMap.m_pSamples = new float[4]();
    const unsigned nMesh = assets.AddMesh("Twig", kBaseId + 2);
    assets.GetMeshes()[nMesh].m_pLodChain = new SMeshInfo;
    assets.GetMeshes()[nMesh].m_vLods[0].m_pPickingMesh = std::make_unique<SSkinMesh>();
    assets.AddRoughness("Bumps", kBaseId + 3);
    assets.GetRoughnesses()[0].m_pSamples = new float[4]();
    assets.GetMasks()[0].m_pSamples = new float[4]();

    assets.Clear();

    EXPECT_TRUE(assets.GetMaterials().empty());
    EXPECT_TRUE(assets.GetMeshes().empty());
    EXPECT_TRUE(assets.GetRoughnesses().empty());
    // Terrain goes as well, so a cleared library has no mask at all, unlike a new one.
    EXPECT_TRUE(assets.GetMasks().empty());
    // The id maps must be emptied along with the lists; a stale entry would still give an index
    // into an empty list.
    EXPECT_EQ(assets.FindMaterialIndex(kBaseId + 1), -1);
    EXPECT_EQ(assets.FindMeshIndex(kBaseId + 2), -1);
    EXPECT_EQ(assets.FindRoughnessIndex(kBaseId + 3), -1);
    EXPECT_EQ(assets.GetMask(nTerrain), nullptr);
    EXPECT_EQ(assets.GetMaterialName(kBaseId + 1), "");

    // Filling again after a clear works as on a new library.
    EXPECT_EQ(assets.AddMaterial("Leaf", kBaseId + 1), 0u);
    EXPECT_EQ(assets.GetMaterialName(kBaseId + 1), "Leaf");
}

TEST(CAssets, QueriesOfUnknownIdsChangeNothing)
{
    CAssets assets(nullptr);
    assets.AddMaterial("Bark", kBaseId + 1);
    const int nUnknown = kBaseId + 99;
    // An arbitrary start value that shows whether GetBackMaterial writes its output for an unknown
    // id; it must not.
    float fSpacing = 7.0f;

    EXPECT_EQ(assets.GetMaterialName(nUnknown), "");
    EXPECT_EQ(assets.GetBackMaterial(nUnknown, fSpacing), -1);
    EXPECT_EQ(fSpacing, 7.0f);
    EXPECT_EQ(assets.GetMask(nUnknown), nullptr);
    // The fallbacks are neutral: ratio 1, size 0 by 0, an empty name and a null mask.
    EXPECT_EQ(assets.GetMaterialAspectRatio(nUnknown, 0), 1.0f);
    EXPECT_EQ(assets.GetMaterialTextureSize(nUnknown), std::make_pair(0.0f, 0.0f));

    // A lookup that inserted would now find the unknown id at index 0.
    EXPECT_EQ(assets.FindMaterialIndex(nUnknown), -1);
    EXPECT_EQ(assets.FindMaskIndex(nUnknown), -1);
}

TEST(CAssets, StreamingProgressComesFromTheStreamer)
{
    CAssets assets(nullptr);
    // Starts at a value that neither case writes, so the check proves that the output was set.
    float fProgress = -1.0f;
    EXPECT_FALSE(assets.IsStreamingTextures(&fProgress));
    // Without a streamer the answer is false, yet the progress is still written, as complete.
    EXPECT_EQ(fProgress, 1.0f);

    int nDestroyed = 0;
    assets.SetTextureStreamer(std::make_unique<CFakeStreamer>(&nDestroyed));
    EXPECT_TRUE(assets.IsStreamingTextures(&fProgress));
    EXPECT_EQ(fProgress, 0.25f);
    EXPECT_TRUE(assets.IsStreamingTextures());

    // A new streamer replaces and deletes the old one.
    int nSecondDestroyed = 0;
    assets.SetTextureStreamer(std::make_unique<CFakeStreamer>(&nSecondDestroyed));
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(nSecondDestroyed, 0);
}

TEST(CAssets, DestructionDeletesTheStreamer)
{
    int nDestroyed = 0;
    {
        // The inner block ends the library's life while the counter is still in scope to be read.
        CAssets assets(nullptr);
        assets.SetTextureStreamer(std::make_unique<CFakeStreamer>(&nDestroyed));
    }
    EXPECT_EQ(nDestroyed, 1);
}
