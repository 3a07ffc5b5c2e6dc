/*
 * Exercises the texture side of a material library: turning marked slots into paired load
 * requests, uploading finished requests into slot sizes, statistics and placeholders, and filling
 * shader constants when a material is applied. The tests reach CAssets through SStreamedLibrary,
 * whose streamer records requests for inspection, through a plain CAssets without a streamer, or
 * by uploading hand-made results from MakeResult. No OpenGL context exists, so effects are read
 * from material fields, records and counters instead of from textures. A streamed load needs the
 * order mark, refresh, finish, consume.
 */
#include "assets/CAssets.h"

#include "assets/STextureStreamRequest.h"
#include "tests/assets/RecordingTextureStreamer.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/ImageTestFiles.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Counts redraw requests. The object is never handed to the library; having it alive during the
// test is enough for the calls to arrive at the override.
class CRedrawCountingApp : public CCaptureConsoleApp
{
public:
    void RequestRedraw() override { ++m_nRedraws; }
    int m_nRedraws = 0;
};

// Supplies the preferred texture size and counts preview repaints, so a test can tell one repaint
// per refresh from one per texture.
class CMaterialTextureApp : public CCaptureConsoleApp
{
public:
    int GetMaxTextureResolution() override { return m_nPreference; }
    void RefreshMaterialPreviews() override { ++m_nPreviewRefreshes; }
    // 3000 equals none of the fixed limits that resolutions 2 to 6 give, so a limit of 3000 can
    // only have come from this preference.
    int m_nPreference = 3000;
    int m_nPreviewRefreshes = 0;
};

// A library with one material whose marks are all clear, and a recording streamer.
struct SStreamedLibrary
{
    // Tests that pass an owner declare it before the library. Locals are destroyed in reverse
    // order, so the owner outlives the CAssets that was given its pointer.
    explicit SStreamedLibrary(CAssetsOwner* pOwner = nullptr)
        : m_assets(pOwner)
    {
        auto pStreamer = std::make_unique<CRecordingTextureStreamer>();
        // The raw pointer has to be taken before the move, which leaves pStreamer null.
        m_pStreamer = pStreamer.get();
        m_assets.SetTextureStreamer(std::move(pStreamer));
        m_nId = m_assets.GetMaterials()[m_assets.AddMaterial("bark", -1)].ID;
        // The slots of a new material start out marked for reload. With the marks cleared, a later
        // refresh requests just the pairs that a test marks itself.
        for (CAssets::STextureSlot& slot : Material().Maps)
        {
            slot.m_bReload = false;
            // Cleared too, so that an immediate load seen later was decided by the library or set
            // by the test, not left over from creation.
            slot.m_bLoadImmediately = false;
        }
    }
    // Finds the material by its id at each call, so it needs the id to be present still. After a
    // test removes the material or changes its ID, this must not be called.
    CAssets::SMaterial& Material() { return m_assets.GetMaterials()[size_t(m_assets.FindMaterialIndex(m_nId))]; }

    CAssets m_assets;
    // Not owned: m_assets holds the streamer, so the pointer is good for as long as m_assets keeps
    // it.
    CRecordingTextureStreamer* m_pStreamer = nullptr;
    int m_nId = -1;
};

// A red picture of the given size.
std::string WriteRedPng(const CImageTestFolder& folder, const char* pName, int nWidth, int nHeight)
{
    const std::string strPath = folder.Path(pName);
    // FreeImage stores pixels as blue, green, red on little-endian machines, which is why the 255
    // for red comes third. The check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(SaveTestBitmap(
        MakeTestBitmap(nWidth, nHeight, 24, [](int, int) { return std::vector<uint8_t>{0, 0, 255, 255}; }), FIF_PNG,
        strPath));
    return strPath;
}

// A finished request of nWidth x nHeight whose levels are filled with their level number plus 1,
// the centre of the last level with a colour of its own.
STextureStreamRequest MakeResult(int nTexture, int nWidth, int nHeight)
{
    STextureStreamRequest request;
    request.TextureIndex = nTexture;
    // Textures 0 to 3 pair neighbouring slots, so texture 2 takes slots 4 and 5. Texture 4 breaks
    // the pattern with 10 and 8. Texture 5 would need 11 and 9, which this formula does not give,
    // so it must not be asked for here.
    request.SlotA = nTexture == 4 ? 10 : 2 * nTexture;
    request.SlotB = nTexture == 4 ? 8 : 2 * nTexture + 1;
    request.Loaded = true;
    request.OutputWidth = float(nWidth);
    request.OutputHeight = float(nHeight);
    // The source sizes differ from the output size and from each other, so a mixed-up field shows:
    // a 64 x 64 result has SizeA 61 x 63 and SizeB 5 x 7.
    request.SizeA = {float(nWidth) - 3.0f, float(nHeight) - 1.0f};
    request.SizeB = {5.0f, 7.0f};
    request.ValueMin = 0.25f;
    request.ValueMax = 0.75f;
    request.ValueMean = 0.5f;
    // A full chain of halved levels needs at most about 4/3 of the first level's pixels. For 64 x
    // 64 that is 5461 pixels, or 21844 bytes, while the three levels written below take 21504.
    const size_t nBytes = 4 * size_t(nWidth * nHeight * 4 / 3);
    // The caller owns this block and has to delete[] it after the upload, which does not free it.
    request.Pixels = new std::uint8_t[nBytes]();
    size_t nOffset = 0;
    int nLevel = 0;
    // Levels lie one after another, largest first, and end before a side would be 8 or less: 64 x
    // 64 gives 64, 32 and 16, filled with 1, 2 and 3.
    for (int w = nWidth, h = nHeight; w > 8 && h > 8; w /= 2, h /= 2, ++nLevel)
    {
        std::fill(request.Pixels + nOffset, request.Pixels + nOffset + size_t(w * h * 4), std::uint8_t(nLevel + 1));
        // True for the last level written, since its half would end the loop. A 16 x 16 result has
        // a single level, so its first level is also its last and gets the mark.
        if (w / 2 <= 8 || h / 2 <= 8)
        {
            std::uint8_t* pCentre = request.Pixels + nOffset + 4 * size_t((h / 2) * w + w / 2);
            // Lowest byte first, so the four bytes read as 0x11223344 when packed into one
            // little-endian 32-bit value. The upload test expects exactly that number.
            pCentre[0] = 0x44;
            pCentre[1] = 0x33;
            pCentre[2] = 0x22;
            pCentre[3] = 0x11;
        }
        nOffset += size_t(w * h * 4);
    }
    return request;
}
} // namespace

TEST(CAssetsMaterialTextures, SrgbToLinearFollowsTheTransferFunction)
{
    struct SCase
    {
        float m_fIn;
        float m_fOut;
    };
    // The second row is the end of the linear part, where the value is divided by 12.92. Above it
    // the power curve applies: ((0.5 + 0.055) / 1.055) ^ 2.4 is about 0.21404.
    const SCase aCases[] = {
        {0.0f, 0.0f},
        {0.04045f, 0.04045f / 12.92f},
        {0.5f, 0.21404114f},
        {1.0f, 1.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fIn);
        const float afIn[3] = {c.m_fIn, c.m_fIn, c.m_fIn};
        // Starting from -1, which no case expects, makes a component that is left unwritten fail.
        float afOut[3] = {-1.0f, -1.0f, -1.0f};
        CAssets::SrgbToLinear(afOut, afIn);
        for (float fOut : afOut)
            EXPECT_NEAR(fOut, c.m_fOut, 1e-6f);
    }
    // Each component on its own.
    const float afIn[3] = {0.5f, 0.0f, 1.0f};
    float afOut[3];
    CAssets::SrgbToLinear(afOut, afIn);
    EXPECT_NEAR(afOut[0], 0.21404f, 1e-5f);
    EXPECT_EQ(afOut[1], 0.0f);
    EXPECT_NEAR(afOut[2], 1.0f, 1e-6f);
}

TEST(CAssetsMaterialTextures, InvalidateMarksEverySlotOfThatMaterialOnly)
{
    CRedrawCountingApp app;
    CAssets assets(nullptr);
    const unsigned nFirst = assets.AddMaterial("first", -1);
    const unsigned nSecond = assets.AddMaterial("second", -1);
    for (CAssets::SMaterial& material : assets.GetMaterials())
        for (CAssets::STextureSlot& slot : material.Maps)
            slot.m_bReload = false;

    // The call takes the material's ID, whereas AddMaterial returned its index in GetMaterials().
    assets.InvalidateMaterialTextures(assets.GetMaterials()[nSecond].ID);
    for (const CAssets::STextureSlot& slot : assets.GetMaterials()[nSecond].Maps)
        EXPECT_TRUE(slot.m_bReload);
    for (const CAssets::STextureSlot& slot : assets.GetMaterials()[nFirst].Maps)
        EXPECT_FALSE(slot.m_bReload);
    // One redraw for the whole material, not one per slot, and none from the two AddMaterial calls
    // before it.
    EXPECT_EQ(app.m_nRedraws, 1);

    // An unknown id changes nothing and draws nothing.
    assets.InvalidateMaterialTextures(-1);
    EXPECT_EQ(app.m_nRedraws, 1);
}

TEST(CAssetsMaterialTextures, SizeLimitFollowsTheResolution)
{
    CMaterialTextureApp app;
    struct SCase
    {
        int m_nResolution;
        int m_nPreference;
        int m_nLimit;
    };
    // From resolution 2 on, each step halves the limit: 4096, 2048, 1024, 512, 256. Values outside
    // 1 to 6 use the preference, and a result from a preference of 0 or -5 is raised to 16.
    const SCase aCases[] = {
        // Without a context the OpenGL limit cannot be asked: the preference stands in.
        {1, 3000, 3000},
        {2, 3000, 4096},
        {3, 3000, 2048},
        {4, 3000, 1024},
        {5, 3000, 512},
        {6, 3000, 256},
        {0, 3000, 3000},
        {7, 3000, 3000},
        {-1, 512, 512},
        // A broken preference still leaves room for the smallest texture.
        {0, 0, 16},
        {0, -5, 16},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nResolution);
        app.m_nPreference = c.m_nPreference;
        EXPECT_EQ(CAssets::GetTextureSizeLimit(c.m_nResolution), c.m_nLimit);
    }
}

TEST(CAssetsMaterialTextures, RefreshRequestsOnlyMarkedPairsAndTheHeightAtOnce)
{
    CMaterialTextureApp app;
    SStreamedLibrary library;
    CAssets::SMaterial& material = library.Material();
    // One marked slot is enough to request its whole pair, so these three marks give three
    // requests with two slots each.
    material.Maps[CAssets::SLOT_GLOSS].m_bReload = true;
    material.Maps[CAssets::SLOT_AO].m_bReload = true;
    material.Maps[CAssets::SLOT_CUSTOM2].m_bReload = true;
    library.m_assets.RefreshMaterialTextures(material);

    struct SExpected
    {
        int m_nTexture;
        int m_nSlotA;
        int m_nSlotB;
        bool m_bImmediate;
    };
    // Texture 5 is the pair that holds the height slot. The fixture cleared m_bLoadImmediately, so
    // the true in the last row is the refresh's own decision.
    const SExpected aExpected[] = {{1, 2, 3, false}, {4, 10, 8, false}, {5, 11, 9, true}};
    // A reference, not a copy, so the size check after the second refresh sees records added
    // since.
    const auto& aRecords = library.m_pStreamer->m_aRecords;
    // Fatal, because the loop below indexes aExpected by the number of records.
    ASSERT_EQ(aRecords.size(), std::size(aExpected));
    for (size_t i = 0; i < aRecords.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aRecords[i].m_request.TextureIndex, aExpected[i].m_nTexture);
        EXPECT_EQ(aRecords[i].m_request.SlotA, aExpected[i].m_nSlotA);
        EXPECT_EQ(aRecords[i].m_request.SlotB, aExpected[i].m_nSlotB);
        EXPECT_EQ(aRecords[i].m_bImmediate, aExpected[i].m_bImmediate);
    }
    EXPECT_TRUE(material.Maps[CAssets::SLOT_HEIGHT].m_bLoadImmediately);
    // The refresh clears the marks as it makes the requests, without waiting for results.
    // Otherwise the second call below would request the same textures again.
    for (const CAssets::STextureSlot& slot : material.Maps)
        EXPECT_FALSE(slot.m_bReload);
    // Three requests lead to a single repaint.
    EXPECT_EQ(app.m_nPreviewRefreshes, 1);

    // Nothing marked: nothing requested, nothing repainted.
    library.m_assets.RefreshMaterialTextures(material);
    EXPECT_EQ(aRecords.size(), std::size(aExpected));
    EXPECT_EQ(app.m_nPreviewRefreshes, 1);
}

TEST(CAssetsMaterialTextures, RequestCarriesEnabledSlotsAndStoredPlaceholders)
{
    CMaterialTextureApp app;
    SStreamedLibrary library;
    CAssets::SMaterial& material = library.Material();
    // Resolution 4 stands for a limit of 1024, which the MaxSize check below expects.
    material.Resolution = 4;
    material.NormalGloss = 0x11223344u;
    material.SpecularMetal = 0x55667788u;
    material.Subsurface = 0x99AABBCCu;
    // Indexed by texture number: the slots that share that texture, first slot A, then slot B.
    const int aPairs[5][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {10, 8}};
    struct SCase
    {
        int m_nTexture;
        bool m_bPlaceholder;
        std::uint8_t m_acColor[4];
    };
    // Stored colours are unpacked lowest byte first, so 0x11223344 becomes 44 33 22 11. Texture 0
    // uses the stored picture instead, which is empty here, and texture 4 has no placeholder.
    const SCase aCases[] = {
        {0, false, {}},
        {1, true, {0x44, 0x33, 0x22, 0x11}},
        {2, true, {0x88, 0x77, 0x66, 0x55}},
        {3, true, {0xCC, 0xBB, 0xAA, 0x99}},
        {4, false, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nTexture);
        CAssets::STextureSlot& slotA = material.Maps[size_t(aPairs[c.m_nTexture][0])];
        CAssets::STextureSlot& slotB = material.Maps[size_t(aPairs[c.m_nTexture][1])];
        slotA.TexFilename = "colour.png";
        slotB.TexFilename = "alpha.png";
        slotB.TexSource = 3;
        slotB.TexEnabled = false;
        // Without this, index 0 below would still be the record of the first case.
        library.m_pStreamer->m_aRecords.clear();
        // Called directly, so the reload marks play no part; the fixture's clear marks do not hold
        // the request back.
        library.m_assets.RequestCombinedTexture(material, c.m_nTexture, aPairs[c.m_nTexture][0],
                                                aPairs[c.m_nTexture][1]);
        ASSERT_EQ(library.m_pStreamer->m_aRecords.size(), 1u);
        const CRecordingTextureStreamer::SRecord& record = library.m_pStreamer->m_aRecords[0];
        EXPECT_FALSE(record.m_bImmediate);
        EXPECT_EQ(record.m_request.MaterialID, library.m_nId);
        EXPECT_EQ(record.m_request.TextureIndex, c.m_nTexture);
        EXPECT_EQ(record.m_request.MaxSize, 1024);
        EXPECT_EQ(record.m_request.FileA, "colour.png");
        // A disabled slot gives nothing but its channel choice.
        EXPECT_EQ(record.m_request.FileB, "");
        EXPECT_EQ(record.m_request.SourceB, 3);
        // Both sides are emptiness flags: pixels must be there exactly when the case expects a
        // placeholder.
        ASSERT_EQ(record.m_acPixels.empty(), !c.m_bPlaceholder);
        if (c.m_bPlaceholder)
        {
            EXPECT_EQ(record.m_request.OutputWidth, 16.0f);
            EXPECT_EQ(record.m_request.OutputHeight, 16.0f);
            ASSERT_EQ(record.m_acPixels.size(), 16u * 16u * 4u);
            // The one stored colour fills all 16 x 16 pixels, so i % 4 picks the channel that byte
            // i must hold.
            for (size_t i = 0; i < record.m_acPixels.size(); ++i)
                ASSERT_EQ(record.m_acPixels[i], c.m_acColor[i % 4]) << i;
        }
    }
    // The placeholder went in as the texture's first content; no texture can be made without a
    // context, so nothing else changed.
    EXPECT_EQ(material.m_aCombinedTextures[0], 0u);
}

TEST(CAssetsMaterialTextures, StoredPictureIsAPlaceholderOnlyWhenItHoldsItsSize)
{
    CMaterialTextureApp app;
    struct SCase
    {
        const char* m_pName;
        float m_fSizeX;
        float m_fSizeY;
        size_t m_nBytes;
        bool m_bUsed;
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // A picture needs width * height * 4 bytes, 1024 for 16 x 16: 1034 bytes will do, 1023 will
    // not. The product must not be formed in 32 bits, since 65536 * 65536 wraps to 0 there and the
    // 1024 bytes would seem enough. NaN compares false with everything, so a test for "zero or
    // less" would let it through.
    const SCase aCases[] = {
        {"16 x 16", 16.0f, 16.0f, 16 * 16 * 4, true},
        {"512 x 16", 512.0f, 16.0f, 512 * 16 * 4, true},
        {"larger block", 16.0f, 16.0f, 16 * 16 * 4 + 10, true},
        {"one byte short", 16.0f, 16.0f, 16 * 16 * 4 - 1, false},
        {"lying size", 65536.0f, 65536.0f, 16 * 16 * 4, false},
        {"no size", 0.0f, 16.0f, 16 * 16 * 4, false},
        {"negative size", -16.0f, 16.0f, 16 * 16 * 4, false},
        {"not a number", fNaN, 16.0f, 16 * 16 * 4, false},
        {"empty picture", 16.0f, 16.0f, 0, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // A new library per case, so no placeholder or record carries over from the one before.
        SStreamedLibrary library;
        CAssets::SMaterial& material = library.Material();
        material.Maps[CAssets::SLOT_COLOR].TexFilename = "colour.png";
        material.SizeX = c.m_fSizeX;
        material.SizeY = c.m_fSizeY;
        material.Placeholder.assign(c.m_nBytes, 0x7B);
        library.m_assets.RequestCombinedTexture(material, 0, 0, 1);
        ASSERT_EQ(library.m_pStreamer->m_aRecords.size(), 1u);
        const CRecordingTextureStreamer::SRecord& record = library.m_pStreamer->m_aRecords[0];
        EXPECT_EQ(!record.m_acPixels.empty(), c.m_bUsed);
        if (c.m_bUsed)
        {
            EXPECT_EQ(record.m_request.OutputWidth, c.m_fSizeX);
            EXPECT_EQ(record.m_request.OutputHeight, c.m_fSizeY);
            // Comparing whole vectors checks the length as well. For "larger block" just the first
            // 1024 bytes may be passed on, not the 10 extra ones.
            EXPECT_EQ(record.m_acPixels, std::vector<std::uint8_t>(size_t(c.m_fSizeX * c.m_fSizeY * 4), 0x7B));
        }
    }
}

TEST(CAssetsMaterialTextures, WithoutStreamerEveryTextureLoadsAtOnce)
{
    CMaterialTextureApp app;
    CImageTestFolder folder;
    CAssets assets(nullptr);
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("bark", -1)];
    // Clearing these shows that the loads below happen at once because no streamer is set. The
    // reload marks are left as AddMaterial made them, so the refresh has work to do.
    for (CAssets::STextureSlot& slot : material.Maps)
        slot.m_bLoadImmediately = false;
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WriteRedPng(folder, "bark.png", 10, 6);
    material.Maps[CAssets::SLOT_OPACITY].TexFilename = folder.Path("missing.png");
    assets.RefreshMaterialTextures(material);

    // The slot keeps the size of the file, 10 x 6, while the combined texture checked further down
    // is 16 x 16.
    EXPECT_EQ(material.Maps[CAssets::SLOT_COLOR].TexSizeX, 10.0f);
    EXPECT_EQ(material.Maps[CAssets::SLOT_COLOR].TexSizeY, 6.0f);
    EXPECT_FALSE(material.Maps[CAssets::SLOT_COLOR].m_bLoadFailed);
    EXPECT_TRUE(material.Maps[CAssets::SLOT_OPACITY].m_bLoadFailed);
    // A real result keeps its size even when a slot failed.
    EXPECT_EQ(material.m_aCombinedTextureSizes[0][0], 16.0f);
    EXPECT_EQ(material.m_aCombinedTextureSizes[0][1], 16.0f);

    // A disabled slot is no failure: the next load clears the mark.
    material.Maps[CAssets::SLOT_OPACITY].TexEnabled = false;
    // The first refresh cleared the reload marks. Without marking them again, the next one would
    // skip the pair and the old failure would stay.
    assets.InvalidateMaterialTextures(material.ID);
    assets.RefreshMaterialTextures(material);
    EXPECT_FALSE(material.Maps[CAssets::SLOT_OPACITY].m_bLoadFailed);
}

TEST(CAssetsMaterialTextures, UploadTakesSizesAndStatisticsAndKeepsTheSmallestLevel)
{
    struct SCase
    {
        int m_nTexture;
        int m_nWidth;
        int m_nHeight;
        bool m_bCaptured;
        float m_fPlaceholderX; // of texture 0
        float m_fPlaceholderY;
    };
    // A placeholder is taken only from a result with more than one level: 16 x 16 and 1024 x 16
    // cannot be halved, so they leave the material as it was. Texture 4 is large enough but has no
    // placeholder to fill.
    const SCase aCases[] = {
        {0, 64, 64, true, 16.0f, 16.0f},
        // Levels stop once a half is 8 or less: 1024 x 32 ends at 512 x 16.
        {0, 1024, 32, true, 512.0f, 16.0f},
        {0, 16, 16, false, 0.0f, 0.0f},
        {0, 1024, 16, false, 0.0f, 0.0f},
        {1, 64, 64, true, 0.0f, 0.0f},
        {2, 64, 32, true, 0.0f, 0.0f},
        {3, 128, 128, true, 0.0f, 0.0f},
        {4, 64, 64, false, 0.0f, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.m_nTexture) + " " + std::to_string(c.m_nWidth) + "x" +
                     std::to_string(c.m_nHeight));
        CAssets assets(nullptr);
        CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("bark", -1)];
        // An untouched default material supplies the expected value wherever an upload must leave
        // a field alone.
        const CAssets::SMaterial fresh;
        STextureStreamRequest request = MakeResult(c.m_nTexture, c.m_nWidth, c.m_nHeight);
        assets.UploadCombinedTexture(material, request);

        const CAssets::STextureSlot& slotA = material.Maps[size_t(request.SlotA)];
        const CAssets::STextureSlot& slotB = material.Maps[size_t(request.SlotB)];
        // Slot sizes come from SizeA and SizeB, the sizes of the sources, and the combined size
        // from OutputWidth and OutputHeight.
        EXPECT_EQ(slotA.TexSizeX, float(c.m_nWidth - 3));
        EXPECT_EQ(slotA.TexSizeY, float(c.m_nHeight - 1));
        EXPECT_EQ(slotB.TexSizeX, 5.0f);
        EXPECT_EQ(slotB.TexSizeY, 7.0f);
        EXPECT_EQ(slotB.m_fValueMin, 0.25f);
        EXPECT_EQ(slotB.m_fValueMax, 0.75f);
        EXPECT_EQ(slotB.m_fValueMean, 0.5f);
        EXPECT_EQ(slotA.m_fValueMean, 0.5f); // the colour slot keeps its own statistics
        EXPECT_EQ(material.m_aCombinedTextureSizes[size_t(c.m_nTexture)][0], float(c.m_nWidth));
        EXPECT_EQ(material.m_aCombinedTextureSizes[size_t(c.m_nTexture)][1], float(c.m_nHeight));

        // Texture 0 keeps its last level as a whole picture, whereas textures 1 to 3 keep one
        // packed colour from that level's centre.
        const bool bPicture = c.m_bCaptured && c.m_nTexture == 0;
        EXPECT_EQ(material.SizeX, bPicture ? c.m_fPlaceholderX : fresh.SizeX);
        EXPECT_EQ(material.SizeY, bPicture ? c.m_fPlaceholderY : fresh.SizeY);
        if (bPicture)
        {
            ASSERT_EQ(material.Placeholder.size(), size_t(c.m_fPlaceholderX * c.m_fPlaceholderY * 4));
            // The last level's fill, which is the level's number plus 1, and its marked centre.
            const int nLastLevel = int(std::log2(float(c.m_nWidth) / c.m_fPlaceholderX));
            // Byte 0 belongs to the corner pixel, which MakeResult leaves at the plain fill.
            EXPECT_EQ(material.Placeholder[0], std::uint8_t(nLastLevel + 1));
        }
        else
        {
            EXPECT_TRUE(material.Placeholder.empty());
        }
        const std::uint32_t nCentre = 0x11223344u;
        // Checking all three colours in every case also shows that an upload for one texture does
        // not write another's colour.
        EXPECT_EQ(material.NormalGloss, c.m_bCaptured && c.m_nTexture == 1 ? nCentre : fresh.NormalGloss);
        EXPECT_EQ(material.SpecularMetal, c.m_bCaptured && c.m_nTexture == 2 ? nCentre : fresh.SpecularMetal);
        EXPECT_EQ(material.Subsurface, c.m_bCaptured && c.m_nTexture == 3 ? nCentre : fresh.Subsurface);
        delete[] request.Pixels;
    }
}

TEST(CAssetsMaterialTextures, UploadOfAFailedOrPlaceholderResult)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("bark", -1)];

    // A failure marks the slot, records the sizes and keeps the old placeholder data.
    STextureStreamRequest failed = MakeResult(2, 64, 64);
    failed.FailedB = true;
    assets.UploadCombinedTexture(material, failed);
    EXPECT_FALSE(material.Maps[4].m_bLoadFailed);
    EXPECT_TRUE(material.Maps[5].m_bLoadFailed);
    EXPECT_EQ(material.Maps[4].TexSizeX, 61.0f);
    // A 64 x 64 result for texture 2 would normally store its centre colour here; one failed slot
    // is enough to prevent that.
    EXPECT_EQ(material.SpecularMetal, CAssets::SMaterial().SpecularMetal);
    delete[] failed.Pixels;

    // A placeholder is no result: sizes and statistics stay, the marks are overwritten.
    STextureStreamRequest placeholder = MakeResult(2, 16, 16);
    placeholder.Loaded = false;
    // Values unlike those of the first upload: had they been taken, slot 4 would now have a width
    // of 1 and the texture a width of 16.
    placeholder.SizeA = {1.0f, 1.0f};
    assets.UploadCombinedTexture(material, placeholder);
    // FailedB is false in this request, so the failure mark from the first upload is gone although
    // nothing was loaded.
    EXPECT_FALSE(material.Maps[5].m_bLoadFailed);
    EXPECT_EQ(material.Maps[4].TexSizeX, 61.0f);
    EXPECT_EQ(material.m_aCombinedTextureSizes[2][0], 64.0f);
    delete[] placeholder.Pixels;

    // Requests that name no slot or texture of a material change nothing.
    STextureStreamRequest stray = MakeResult(2, 16, 16);
    // Slots run from 0 to 11 and textures from 0 to 5, so 12 and 6 are the first values out of
    // range. The index has to be checked before it reaches the arrays.
    stray.SlotB = 12;
    assets.UploadCombinedTexture(material, stray);
    // Slot B is made valid again so that the texture number alone is wrong in the second call.
    stray.SlotB = 5;
    stray.TextureIndex = 6;
    assets.UploadCombinedTexture(material, stray);
    // A stray that was accepted would have set 13, which is 16 - 3.
    EXPECT_EQ(material.Maps[4].TexSizeX, 61.0f);
    delete[] stray.Pixels;
}

TEST(CAssetsMaterialTextures, ConsumeTakesOverOnlyResultsThatStillApply)
{
    CMaterialTextureApp app;
    CImageTestFolder folder;
    const std::string strImage = WriteRedPng(folder, "bark.png", 10, 6);
    struct SCase
    {
        const char* m_pName;
        bool m_bRemove;
        bool m_bImmediate;
        bool m_bTaken;
    };
    const SCase aCases[] = {
        {"queued result", false, false, true},
        {"material removed", true, false, false},
        {"pair loads at once by now", false, true, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CMaterialTestOwner owner;
        SStreamedLibrary library(&owner);
        library.Material().Maps[CAssets::SLOT_COLOR].TexFilename = strImage;
        library.Material().Maps[CAssets::SLOT_COLOR].m_bReload = true;
        library.m_assets.RefreshMaterialTextures(library.Material());
        // Queued but not loaded: the slot gets no size from the refresh, so the 10 seen later
        // comes from consuming the result.
        EXPECT_EQ(library.Material().Maps[CAssets::SLOT_COLOR].TexSizeX, 0.0f);
        // From here on the result waits in m_done. The changes below happen after loading and
        // before consumption, the gap in which a result can go stale.
        library.m_pStreamer->Finish();
        // The result was requested for the colour slot, but the flag is set on the other slot of
        // the pair. Either one makes the streamed result obsolete.
        if (c.m_bImmediate)
            library.Material().Maps[CAssets::SLOT_OPACITY].m_bLoadImmediately = true;
        // RemoveMaterial takes an index, and 0 is the one material of the fixture.
        if (c.m_bRemove)
            library.m_assets.RemoveMaterial(0);
        library.m_assets.ConsumeStreamedTextures();
        // Dropped results must leave the queue too, or they would come back at the next call.
        EXPECT_TRUE(library.m_pStreamer->m_done.empty());
        // After removal the id is no longer found, so Material() cannot be used.
        if (!c.m_bRemove)
        {
            EXPECT_EQ(library.Material().Maps[CAssets::SLOT_COLOR].TexSizeX, c.m_bTaken ? 10.0f : 0.0f);
        }
        // Colour results leave the displacement alone; the owner hears about height results, as
        // the next test shows.
        EXPECT_EQ(owner.m_nDisplacementChanges, 0);
    }
}

TEST(CAssetsMaterialTextures, HeightResultsTellTheModel)
{
    CMaterialTextureApp app;
    CMaterialTestOwner owner;
    SStreamedLibrary library(&owner);
    CAssets::SMaterial& material = library.Material();
    material.m_bRefreshHeightMap = false;
    material.Maps[CAssets::SLOT_HEIGHT].m_bReload = true;
    // The height pair loads at once even with a streamer, so its effects are there when this
    // returns, without Finish or ConsumeStreamedTextures.
    library.m_assets.RefreshMaterialTextures(material);
    EXPECT_TRUE(material.m_bRefreshHeightMap);
    EXPECT_EQ(owner.m_nDisplacementChanges, 1);

    // The built-in materials have no id and tell nobody.
    material.m_bRefreshHeightMap = false;
    // From here the material is reached through the reference alone, because library.Material()
    // searches for the old id.
    material.ID = -1;
    material.Maps[CAssets::SLOT_HEIGHT].m_bReload = true;
    library.m_assets.RefreshMaterialTextures(material);
    EXPECT_FALSE(material.m_bRefreshHeightMap);
    EXPECT_EQ(owner.m_nDisplacementChanges, 1);
}

TEST(CAssetsMaterialTextures, ApplyMaterialFillsTheConstantsFromTheMaterial)
{
    CMaterialTextureApp app;
    CMaterialTestOwner owner;
    owner.m_vAmbientOcclusion = {0.1f, 0.2f, 0.3f, 0.4f};
    owner.m_vGroundEffect = {0.5f, 0.6f, 0.7f, 0.8f};
    owner.m_bFlipBackside = true;
    owner.m_bDrawSwitch = true;
    SStreamedLibrary library(&owner);
    CAssets::SMaterial& material = library.Material();
    material.TwoSided = false;
    material.VariationAmount = 0.4f;
    // Nine values form three colours of three: entries 0 to 2 go to m_vVariation1, 3 to 5 to
    // m_vVariation2 and 6 to 8 to m_vVariation3, converted to linear on the way.
    material.Variations = {0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    material.Maps[CAssets::SLOT_COLOR].ColorX = 0.5f;
    material.Maps[CAssets::SLOT_COLOR].ColorY = 0.5f;
    material.Maps[CAssets::SLOT_COLOR].ColorZ = 0.5f;
    material.Maps[CAssets::SLOT_OPACITY].ColorX = 0.7f;
    material.Maps[CAssets::SLOT_NORMAL].ColorX = 0.0f;
    material.Maps[CAssets::SLOT_GLOSS].ColorX = 0.3f;
    material.Maps[CAssets::SLOT_METALLIC].ColorX = 0.2f;
    material.Maps[CAssets::SLOT_AO].ColorX = 0.6f;
    material.Maps[CAssets::SLOT_HEIGHT].ColorX = 0.9f;
    // An active "Custom" slot: its matrix is the ninth.
    material.Maps[CAssets::SLOT_CUSTOM].TexFilename = "custom.png";
    material.Maps[CAssets::SLOT_CUSTOM].TexRed = 0.3f;
    material.m_aCombinedTextureSizes[0] = {256.0f, 128.0f};

    float afColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The call returns the pointer it was given and fills it with white; the material's own colour
    // goes into the constants.
    EXPECT_EQ(library.m_assets.ApplyMaterial(afColor, library.m_nId), afColor);
    for (float f : afColor)
        EXPECT_EQ(f, 1.0f);
    const SMaterialShaderConstants& c = library.m_assets.GetMaterialShaderConstants();
    EXPECT_EQ(c.m_fTwoSided, 0.0f);
    // Colours are converted from sRGB, so 0.5 becomes 0.21404, while single values such as opacity
    // and gloss are passed on unchanged.
    for (float f : c.m_vColorTint)
        EXPECT_NEAR(f, 0.21404114f, 1e-6f);
    EXPECT_EQ(c.m_fOpacity, 0.7f);
    // The strength is 0, so a plain inverse would divide by zero. The result equals 1 / 0.001, the
    // limit for very small strengths.
    EXPECT_FLOAT_EQ(c.m_fInvNormalStrength, 1000.0f);
    EXPECT_EQ(c.m_fGloss, 0.3f);
    EXPECT_EQ(c.m_fMetallic, 0.2f);
    EXPECT_EQ(c.m_fAmbientOcclusion, 0.6f);
    EXPECT_EQ(c.m_fHeight, 0.9f);
    EXPECT_EQ(c.m_fVariationAmount, 0.4f);
    EXPECT_NEAR(c.m_vVariation1[0], 0.21404114f, 1e-6f);
    EXPECT_EQ(c.m_vVariation1[1], 0.0f);
    EXPECT_NEAR(c.m_vVariation1[2], 1.0f, 1e-6f);
    EXPECT_NEAR(c.m_vVariation2[0], 1.0f, 1e-6f);
    EXPECT_EQ(c.m_vVariation3[0], 0.0f);
    EXPECT_EQ(c.m_vTexCoordScale, (SMaterialShaderConstants::SVector2{1.0f, 1.0f}));
    EXPECT_EQ(c.m_vColorTextureSize, (SMaterialShaderConstants::SVector2{256.0f, 128.0f}));
    EXPECT_EQ(c.m_fModelDrawSwitch, 1.0f);
    EXPECT_EQ(c.m_vAmbientOcclusionSettings, owner.m_vAmbientOcclusion);
    EXPECT_EQ(c.m_vGroundEffect, owner.m_vGroundEffect);
    EXPECT_EQ(c.m_fFlipBacksideNormals, 1.0f);
    EXPECT_FALSE(c.m_bWritesColorRegisters);
    for (size_t i = 0; i < c.m_aColorMatrices.size(); ++i)
    {
        SCOPED_TRACE(i);
        float afExpected[16];
        // Matrices follow the texture pairs, not the slot numbers: texture i owns matrices 2i and
        // 2i + 1. Texture 4 pairs slots 10 and 8, so matrix 8 belongs to slot 10 and matrix 9 to
        // slot 8.
        const int aOrder[12] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 8, 11, 9};
        material.Maps[size_t(aOrder[i])].GetColorMatrix(afExpected, false, false);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(c.m_aColorMatrices[i][size_t(k)], afExpected[k]) << k;
    }
    // The offset of 0.3 in TexRed ends up in element 3 of that slot's matrix, and the neighbouring
    // matrix stays without one.
    EXPECT_EQ(c.m_aColorMatrices[8][3], 0.3f);
    EXPECT_EQ(c.m_aColorMatrices[9][3], 0.0f);
}

TEST(CAssetsMaterialTextures, ApplyMaterialFallsBackToTheBuiltInMaterials)
{
    CMaterialTextureApp app;
    SStreamedLibrary library;
    CAssets::SMaterial& material = library.Material();
    material.TwoSided = false;
    material.m_aCombinedTextureSizes[0] = {256.0f, 128.0f};
    float afColor[4];
    // This first call makes 256 x 128 the current colour texture size, which the unknown id below
    // must keep.
    library.m_assets.ApplyMaterial(afColor, library.m_nId);

    // An unknown id draws the default material and leaves the colour texture size alone.
    material.m_aCombinedTextureSizes[0] = {64.0f, 64.0f};
    library.m_assets.ApplyMaterial(afColor, library.m_nId + 1000);
    // A reference to the live constants: the checks after the next ApplyMaterial see the new
    // values through it.
    const SMaterialShaderConstants& c = library.m_assets.GetMaterialShaderConstants();
    EXPECT_EQ(c.m_fTwoSided, 1.0f);
    // 0.6038 is the linear form of an sRGB grey of 0.8: ((0.8 + 0.055) / 1.055) ^ 2.4.
    for (float f : c.m_vColorTint)
        EXPECT_NEAR(f, 0.6038273f, 1e-6f);
    EXPECT_EQ(c.m_fGloss, 0.25f);
    EXPECT_EQ(c.m_vColorTextureSize, (SMaterialShaderConstants::SVector2{256.0f, 128.0f}));

    // One failed slot draws the whole material as the error material.
    material.Maps[CAssets::SLOT_METALLIC].m_bLoadFailed = true;
    library.m_assets.ApplyMaterial(afColor, library.m_nId);
    EXPECT_EQ(c.m_fTwoSided, 1.0f);
    // The error material's tint is pure red. Nothing of the material's own look is used, although
    // just its metallic slot failed.
    EXPECT_NEAR(c.m_vColorTint[0], 1.0f, 1e-6f);
    EXPECT_EQ(c.m_vColorTint[1], 0.0f);
    EXPECT_EQ(c.m_vColorTint[2], 0.0f);
    EXPECT_NEAR(c.m_vSpecularTint[1], 1.0f, 1e-6f);
    EXPECT_EQ(c.m_vSpecularTint[2], 0.0f);
    // Unlike the unknown id, the error material brings its own colour texture size and replaces
    // the 256 x 128.
    EXPECT_EQ(c.m_vColorTextureSize, library.m_assets.GetErrorMaterial().m_aCombinedTextureSizes[0]);
    // The matrices are the error material's, whose slots are plain.
    float afIdentity[16];
    CAssets::STextureSlot().GetColorMatrix(afIdentity, false, false);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(c.m_aColorMatrices[5][size_t(k)], afIdentity[k]);
}

TEST(CAssetsMaterialTextures, TintedDefaultMaterialIsVioletAndFades)
{
    CMaterialTextureApp app;
    for (bool bFaded : {false, true})
    {
        SCOPED_TRACE(bFaded);
        SStreamedLibrary library;
        library.Material().m_aCombinedTextureSizes[0] = {32.0f, 32.0f};
        float afColor[4];
        // Applied first because the tinted call replaces only part of the constants; the texture
        // size and variation colours checked below are left from here.
        library.m_assets.ApplyMaterial(afColor, library.m_nId);
        float afOut[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        EXPECT_EQ(library.m_assets.ApplyTintedDefaultMaterial(afOut, bFaded), afOut);
        for (float f : afOut)
            EXPECT_EQ(f, 1.0f);
        const SMaterialShaderConstants& c = library.m_assets.GetMaterialShaderConstants();
        // Fading changes the alpha alone. It has to appear both in m_fOpacity and in the last
        // component of m_vCurrentColor.
        const float fAlpha = bFaded ? 0.25f : 1.0f;
        EXPECT_EQ(c.m_fTwoSided, 1.0f);
        EXPECT_EQ(c.m_fVariationAmount, 0.0f);
        // The violet is 0.5, 0, 1 in sRGB, and its red part becomes 0.21404 in linear form.
        EXPECT_NEAR(c.m_vColorTint[0], 0.21404f, 1e-5f);
        EXPECT_EQ(c.m_vColorTint[1], 0.0f);
        EXPECT_NEAR(c.m_vColorTint[2], 1.0f, 1e-6f);
        EXPECT_EQ(c.m_fOpacity, fAlpha);
        EXPECT_EQ(c.m_fAmbientOcclusion, 1.0f);
        EXPECT_EQ(c.m_fGloss, 0.25f);
        // Set here but not by ApplyMaterial. In this mode m_vCurrentColor carries a colour of its
        // own, 1, 0, 1, which differs from the tint.
        EXPECT_TRUE(c.m_bWritesColorRegisters);
        EXPECT_EQ(c.m_fViewOption, 0.0f);
        EXPECT_EQ(c.m_vCurrentColor, (SMaterialShaderConstants::SVector4{1.0f, 0.0f, 1.0f, fAlpha}));
        EXPECT_EQ(c.m_vColorTextureSize, (SMaterialShaderConstants::SVector2{32.0f, 32.0f}));
        // The variation colours still come from the material.
        EXPECT_NEAR(c.m_vVariation2[1], 0.4769997f, 1e-6f);
    }
}
