/*
 * Tests the packing of rectangles into a square atlas, first through PackAtlasRects as a whole,
 * then through single inserts into the node tree and the pool that supplies its nodes. Results are
 * written back into the rectangles as offsets and extents in fractions of the atlas side. An
 * attempt must be begun on a pool before anything is inserted, and the pool is released at the
 * end.
 */
#include "geometry/textures/AtlasPacker.h"

#include "geometry/textures/SAtlasNode.h"
#include "geometry/textures/SAtlasRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
SAtlasRect MakeAtlasTestRect(float w, float h, bool bWrap = false)
{
    SAtlasRect rect;
    rect.m_vSize[0] = w;
    rect.m_vSize[1] = h;
    rect.m_bWrapV = bWrap;
    return rect;
}
} // namespace

TEST(AtlasPacker, PackedLayoutsMatchTheSmallestSquare)
{
    struct SExpected
    {
        float ox, oy, ex, ey;
    };
    struct SCase
    {
        const char* pName;
        std::vector<SAtlasRect> aRects;
        std::vector<SExpected> aExpected;
    };
    const float t = 1.0f / 3.0f;
    std::vector<SCase> aCases;
    {
        // Nine unit squares fill a 3 x 3 atlas, so each extent is 1/3 and cell {2, 1} starts at
        // (2/3, 1/3).
        SCase c{"nine unit squares", std::vector<SAtlasRect>(9, MakeAtlasTestRect(1, 1)), {}};
        // The first row fills left to right, then the left column, then the 2 x 2 block row by row.
        const int anCells[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 1}, {1, 2}, {2, 2}};
        for (const auto& anCell : anCells)
            c.aExpected.push_back({anCell[0] * t, anCell[1] * t, t, t});
        aCases.push_back(c);
    }
    // The smallest square that holds it has side 2, hence extents 2/2 and 1/2.
    aCases.push_back({"one 2 x 1 rectangle", {MakeAtlasTestRect(2, 1)}, {{0, 0, 1, 0.5f}}});
    // The 1 x 2 rectangle is placed first and takes the left half, but the results keep the order
    // of the input.
    aCases.push_back({"tall first, then by area",
                      {MakeAtlasTestRect(1, 1), MakeAtlasTestRect(1, 2)},
                      {{0.5f, 0, 0.5f, 0.5f}, {0, 0, 0.5f, 1}}});
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        std::vector<SAtlasRect> aRects = c.aRects;
        PackAtlasRects(aRects);
        ASSERT_EQ(aRects.size(), c.aExpected.size());
        for (std::size_t i = 0; i < aRects.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(aRects[i].m_vAtlasOffset[0], c.aExpected[i].ox, 1e-4f);
            EXPECT_NEAR(aRects[i].m_vAtlasOffset[1], c.aExpected[i].oy, 1e-4f);
            EXPECT_NEAR(aRects[i].m_vAtlasExtent[0], c.aExpected[i].ex, 1e-4f);
            EXPECT_NEAR(aRects[i].m_vAtlasExtent[1], c.aExpected[i].ey, 1e-4f);
        }
    }
}

TEST(AtlasPacker, EmptyAndDegenerateSetsPlaceNothing)
{
    std::vector<SAtlasRect> aEmpty;
    PackAtlasRects(aEmpty);
    // A set without area must keep zero extents and offsets rather than be divided by a zero side.
    std::vector<SAtlasRect> aZero = {MakeAtlasTestRect(0, 0)};
    PackAtlasRects(aZero);
    EXPECT_EQ(aZero[0].m_vAtlasExtent[0], 0.0f);
    EXPECT_EQ(aZero[0].m_vAtlasOffset[0], 0.0f);
}

TEST(AtlasPacker, InsertSplitsWrapsAndScales)
{
    // A wrapping rectangle takes the whole height of its cell and is never scaled by power.
    SAtlasNodePool pool;
    // Set by hand for this test; releasing the pool takes it back to 0 or below, as checked at the
    // end.
    pool.m_fSizeBase = 2.0f;
    SAtlasNode* pRoot = BeginAtlasAttempt(pool, 4.0f, 4.0f);
    SAtlasRect wrap = MakeAtlasTestRect(1, 1, true);
    wrap.m_fPower = 0.5f;
    ASSERT_TRUE(pRoot->Insert(pool, wrap));
    // Width 1 of 4. Had the power of 0.5 been applied, s = 0.5 would give a factor of about 1.41
    // and a wider cell.
    EXPECT_FLOAT_EQ(wrap.m_vAtlasExtent[0], 0.25f);
    EXPECT_FLOAT_EQ(wrap.m_vAtlasExtent[1], 1.0f);

    // With base 2 a 1 x 1 rectangle of power 0 becomes 2 x 2: s = 0.5, factor s^0 / s = 2.
    SAtlasRect scaled = MakeAtlasTestRect(1, 1);
    scaled.m_fPower = 0.0f;
    ASSERT_TRUE(pRoot->Insert(pool, scaled));
    // Starts right of the wrapping rectangle, which left no room below or above itself.
    EXPECT_FLOAT_EQ(scaled.m_vAtlasOffset[0], 0.25f);
    EXPECT_FLOAT_EQ(scaled.m_vAtlasExtent[0], 0.5f);
    EXPECT_FLOAT_EQ(scaled.m_vAtlasExtent[1], 0.5f);

    SAtlasRect tooWide = MakeAtlasTestRect(5, 1);
    // Power 1 makes the factor s / s = 1, so the width stays 5 and cannot fit into 4; Insert
    // reports that by returning false.
    tooWide.m_fPower = 1.0f;
    EXPECT_FALSE(pRoot->Insert(pool, tooWide));
    ReleaseAtlasNodePool(pool);
    EXPECT_TRUE(pool.m_aBlocks.empty());
    EXPECT_LE(pool.m_fSizeBase, 0.0f);
}

TEST(AtlasPacker, PoolGrowsInBlocksOfHundred)
{
    SAtlasNodePool pool;
    // The root is the first node of the pool, so the loop starts at 1: 1 + 249 = 250 nodes, which
    // need three blocks of 100.
    BeginAtlasAttempt(pool, 1.0f, 1.0f);
    for (int i = 1; i < 250; ++i)
        AllocateAtlasNode(pool);
    EXPECT_EQ(pool.m_nCount, 250);
    EXPECT_EQ(pool.m_aBlocks.size(), 3u);
    ReleaseAtlasNodePool(pool);
}
