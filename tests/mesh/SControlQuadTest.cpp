/*
 * Checks that quads created by growing a vector come out initialised: corner indices at -1,
 * weights at 1, values at 0 and the flag on.
 */
#include "mesh/SControlQuad.h"

#include <vector>

#include <gtest/gtest.h>

TEST(SControlQuad, DefaultHasUnsetCornersFlagOnZeroValuesAndUnitWeights)
{
    std::vector<SControlQuad> aQuads;
    aQuads.resize(3);
    for (const SControlQuad& sQuad : aQuads)
    {
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(sQuad.m_anIndices[i], -1);
            EXPECT_EQ(sQuad.m_afWeights[i], 1.0f);
        }
        EXPECT_TRUE(sQuad.m_bEnabled);
        for (float f : sQuad.m_afValues)
            EXPECT_EQ(f, 0.0f);
    }
}
