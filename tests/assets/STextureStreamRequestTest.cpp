/*
 * Pins down the default values of a texture request and the order in which requests sort. The
 * order looks at the texture index first and at the number of named files second.
 */
#include "assets/STextureStreamRequest.h"

#include <gtest/gtest.h>

TEST(STextureStreamRequest, StartsEmpty)
{
    const STextureStreamRequest request;
    EXPECT_EQ(request.MaterialID, 0);
    EXPECT_EQ(request.TextureIndex, 0);
    EXPECT_EQ(request.MaxSize, 0);
    EXPECT_EQ(request.SlotA, -1);
    EXPECT_EQ(request.SlotB, -1);
    // Source 1 is the red channel, so an untouched request takes its alpha from the red of file B.
    EXPECT_EQ(request.SourceB, 1);
    EXPECT_TRUE(request.FileA.empty());
    EXPECT_TRUE(request.FileB.empty());
    EXPECT_EQ(request.SizeA[0], 0.0f);
    EXPECT_EQ(request.SizeB[1], 0.0f);
    EXPECT_FALSE(request.FailedA);
    EXPECT_FALSE(request.FailedB);
    EXPECT_EQ(request.ValueMin, 0.0f);
    EXPECT_EQ(request.ValueMax, 0.0f);
    EXPECT_EQ(request.ValueMean, 0.0f);
    EXPECT_EQ(request.OutputWidth, 0.0f);
    EXPECT_EQ(request.OutputHeight, 0.0f);
    EXPECT_EQ(request.Pixels, nullptr);
    EXPECT_FALSE(request.Loaded);
    EXPECT_EQ(request.GenerateA.Type, 0);
    EXPECT_EQ(request.GenerateB.Type, 0);
}

TEST(STextureStreamRequest, OrdersByTextureThenByFileCount)
{
    struct SCase
    {
        const char* m_pName;
        int m_nIndex;
        const char* m_pFileA;
        const char* m_pFileB;
        int m_nOtherIndex;
        const char* m_pOtherFileA;
        const char* m_pOtherFileB;
        bool m_bBefore;
    };
    // The first two cases give the lower index two files and the higher one none, which shows that
    // the index outranks the count. With equal indices only the number of non-empty names matters,
    // not which of the two is set.
    const SCase aCases[] = {
        {"colour before normal map", 0, "a.png", "b.png", 1, "", "", true},
        {"normal map after colour", 1, "", "", 0, "a.png", "b.png", false},
        {"no file before one file", 2, "", "", 2, "", "b.png", true},
        {"one file before two", 2, "a.png", "", 2, "a.png", "b.png", true},
        {"equal counts are not ordered", 3, "a.png", "", 3, "", "b.png", false},
        {"two files after none", 4, "a.png", "b.png", 4, "", "", false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        STextureStreamRequest request;
        request.TextureIndex = c.m_nIndex;
        request.FileA = c.m_pFileA;
        request.FileB = c.m_pFileB;
        STextureStreamRequest other;
        other.TextureIndex = c.m_nOtherIndex;
        other.FileA = c.m_pOtherFileA;
        other.FileB = c.m_pOtherFileB;
        // Requests with equal index and count are before each other in neither direction, as a
        // strict weak order demands; sorting with "less or equal" would be undefined.
        EXPECT_EQ(request < other, c.m_bBefore);
    }
}
