/*
 * Checks that elements of a sized array are all zero and that Init resets a used sample to zeros
 * with 1 in words 8, 13 and 20.
 */
#include "framework/SSurfaceSample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(SSurfaceSample, GrowingArrayIsZeroAndInitSetsThreeOnes)
{
    std::vector<SSurfaceSample> aSamples(2);
    float af[22];
    std::memcpy(af, &aSamples[1], sizeof(af));
    for (float f : af)
        EXPECT_EQ(f, 0.0f);

    aSamples[1].m_vecPosition = {1, 2, 3};
    aSamples[1].Init();
    std::memcpy(af, &aSamples[1], sizeof(af));
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(af[i], (i == 8 || i == 13 || i == 20) ? 1.0f : 0.0f) << i;
}
