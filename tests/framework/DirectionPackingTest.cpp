/*
 * Checks the packing of a direction into a single float and back, in a plain form that returns
 * unit vectors and a polar form that also keeps the length. Packing loses precision, so most
 * results are compared within a tolerance. The blend functions take packed values and return a
 * packed value, which the tests unpack to compare with the blended vectors.
 */
#include "framework/DirectionPacking.h"

#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DirectionPacking, UpPacksTo505099)
{
    EXPECT_FLOAT_EQ(PackDirection(0, 0, 1), 50.5099f);
    ExpectVectorNear(UnpackDirection(50.5099f), {0, 0, 1}, 0.03f);
}

TEST(DirectionPacking, UnitDirectionsRoundTrip)
{
    const SVector3 aDirections[] = {
        {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
        SVector3(1, 1, 1).Normalized(), SVector3(-0.3f, 0.8f, -0.5f).Normalized(), SVector3(0.99f, 0.1f, 0.0f).Normalized(),
    };
    for (const SVector3& d : aDirections)
    {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        const SVector3 v = UnpackDirection(PackDirection(d));
        ExpectVectorNear(v, d, 0.04f);
        // Far tighter than the tolerance above: the direction may be off by the packing loss, but
        // the result must still have unit length.
        EXPECT_NEAR(v.Length(), 1.0f, 1e-6f);
    }
}

TEST(DirectionPacking, PlusXDoesNotFlip)
{
    // A field of 100 would read back through the fraction of v / 100 as about -1.
    const float fPacked = PackDirection(1, 0, 0);
    EXPECT_LT(fPacked, 100.0f);
    EXPECT_GT(UnpackDirection(fPacked).x, 0.99f);
}


TEST(DirectionPacking, PolarZeroVector)
{
    EXPECT_FLOAT_EQ(PackDirectionPolar({0, 0, 0}), 0.505f);
    // The whole part of the number holds the length in tenths, so any value below 1 unpacks to the
    // zero vector whatever its fraction says.
    for (float f : {0.0001f, 0.505f, 0.999f})
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(UnpackDirectionPolar(f).Length(), 0.0f);
    }
}

TEST(DirectionPacking, PolarQuantisesLengthToTenths)
{
    const SVector3 vecIn = SVector3(0.3f, -0.5f, 0.8f).Normalized() * 2.37f;
    const SVector3 vecOut = UnpackDirectionPolar(PackDirectionPolar(vecIn));
    // The length is cut to tenths, not rounded: 2.37 is stored as 23 tenths, where rounding would
    // give 2.4.
    EXPECT_NEAR(vecOut.Length(), 2.3f, 1e-5f);
    // The azimuth keeps two digits of a turn, so the direction is close but not exact.
    ExpectVectorNear(vecOut.Normalized(), vecIn.Normalized(), 0.05f);
}

TEST(DirectionPacking, PolarHorizontalElevationIsOneHalf)
{
    const float fPacked = PackDirectionPolar({0, 3, 0});
    const float fFraction = fPacked - std::floor(fPacked);
    // Behind the two azimuth digits sits 0.5 / 100.
    EXPECT_NEAR(fFraction - std::floor(fFraction * 100.0f) / 100.0f, 0.005f, 1e-5f);
    // Length 3 is 30 tenths.
    EXPECT_EQ(std::floor(fPacked), 30.0f);
}

TEST(DirectionPacking, EqualInputsPassThrough)
{
    const float afWeights[3] = {0.2f, 0.3f, 0.5f};
    // Exact comparison on purpose: equal inputs must come back bit for bit, since unpacking and
    // packing again could shift them.
    EXPECT_EQ(LerpDirectionPolar(12.3456f, 12.3456f, 0.4f), 12.3456f);
    EXPECT_EQ(BlendDirectionPolar3(12.3456f, 12.3456f, 12.3456f, afWeights), 12.3456f);
    EXPECT_EQ(BlendDirection3(77.1234f, 77.1234f, 77.1234f, afWeights), 77.1234f);
}

TEST(DirectionPacking, BlendsInterpolateTheVectors)
{
    const float fUp = PackDirection(0, 0, 1);
    const float fSide = PackDirection(0, 1, 0);
    // The third weight is 0, so the third direction has no influence and the result lies midway
    // between up and side.
    const float afHalf[3] = {0.5f, 0.5f, 0.0f};
    ExpectVectorNear(UnpackDirection(BlendDirection3(fUp, fSide, fSide, afHalf)),
                     SVector3(0, 1, 1).Normalized(), 0.05f);

    const float fA = PackDirectionPolar({2, 0, 0});
    const float fB = PackDirectionPolar({0, 2, 0});
    const SVector3 v = UnpackDirectionPolar(LerpDirectionPolar(fA, fB, 0.5f));
    ExpectVectorNear(v.Normalized(), SVector3(1, 1, 0).Normalized(), 0.05f);
    // The midpoint of the two vectors is (1, 1, 0) with length 1.414, which the packing cuts to
    // 1.4.
    EXPECT_NEAR(v.Length(), 1.4f, 1e-5f);
}
