/*
 * Checks that a fresh constant block holds ones at six places, the kernel's values at its own, and
 * zeros elsewhere.
 */
#include "render/SShaderConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

TEST(SShaderConstants, FreshBlockHoldsItsStartValuesAndTheKernel)
{
    const SShaderConstants block;
    const std::set<int> setOnes = {80, 84, 88, 89, 93, 97};
    std::set<int> setKernel;
    // Each of the 25 kernel entries takes four floats. Just x and y are listed as kernel values,
    // so the other two are left to the zero check below.
    for (int k = 0; k < 25; ++k)
    {
        const float x = block[std::size_t(SShaderConstants::knKernel + 4 * k)];
        const float y = block[std::size_t(SShaderConstants::knKernel + 4 * k + 1)];
        EXPECT_LT(std::hypot(x, y), 1.0f) << k;
        setKernel.insert(SShaderConstants::knKernel + 4 * k);
        setKernel.insert(SShaderConstants::knKernel + 4 * k + 1);
    }
    EXPECT_FLOAT_EQ(block[478], 0.220583f);
    EXPECT_FLOAT_EQ(block[479 + 4 * 24], -0.747004f);
    for (int i = 0; i < SShaderConstants::knFloats; ++i)
    {
        if (setOnes.count(i) != 0)
        {
            EXPECT_EQ(block[std::size_t(i)], 1.0f) << i;
        }
        else if (setKernel.count(i) == 0)
        {
            EXPECT_EQ(block[std::size_t(i)], 0.0f) << i;
        }
    }
}
