#include "geometry/wind/WindMaths.h"

#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(WindMaths, RotationFromAxisAngleIsRightHanded)
{
    const SWindMatrix R = RotationFromAxisAngle({0.0f, 0.0f, 1.0f}, std::numbers::pi_v<float> / 2.0f);
    ExpectVectorNear(R * SVector3(1.0f, 0.0f, 0.0f), SVector3(0.0f, 1.0f, 0.0f), 1e-6f);
    // Row-vector use is the transpose: the opposite turn.
    ExpectVectorNear(R.TransformRow(SVector3(1.0f, 0.0f, 0.0f)), SVector3(0.0f, -1.0f, 0.0f), 1e-6f);
}

TEST(WindMaths, RotationKeepsAShortAxisAsGiven)
{
    // Axis (0, 0, 0.5), angle π: the diagonal entries are u·u·2 - 1.
    const SWindMatrix R = RotationFromAxisAngle({0.0f, 0.0f, 0.5f}, std::numbers::pi_v<float>);
    EXPECT_NEAR(R.m[0][0], -1.0f, 1e-6f);
    EXPECT_NEAR(R.m[2][2], -0.5f, 1e-6f);
}

TEST(WindMaths, UnpackWindVectorReadsLengthAndAngles)
{
    struct SCase
    {
        float fPacked;
        SVector3 vecExpected;
    };
    // Fraction 0.75: azimuth π/2; elevation fraction frac(75) = 0: elevation -π, so cos B = -1.
    const SCase aCases[] = {{10.75f, {0.0f, -1.0f, 0.0f}},
                            {20.75f, {0.0f, -2.0f, 0.0f}},
                            // Fraction 0.5 and elevation fraction 0: azimuth 0, elevation -π.
                            {30.5f, {-3.0f, 0.0f, 0.0f}},
                            {0.0f, {0.0f, 0.0f, 0.0f}},
                            // A negative value floors to -11: length -1.1 reverses the vector.
                            {-10.25f, {0.0f, 1.1f, 0.0f}}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fPacked);
        ExpectVectorNear(UnpackWindVector(c.fPacked), c.vecExpected, 1e-5f);
    }
}

TEST(WindMaths, DirectionsUnpackToUnitVectors)
{
    // 50.5099: fields 0.505099, 0.5099, 0.99.
    const SVector3 v = VfxUnpackDirection(50.5099f);
    const SVector3 e = SVector3(0.010198f, 0.0198f, 0.98f).Normalized();
    ExpectVectorNear(v, e, 1e-4f);
    ExpectVectorNear(LegacyUnpackDirection(50.5099f), e, 1e-4f);
    // Negative values keep the sign of their fractions in the Legacy decoding.
    const SVector3 n = LegacyUnpackDirection(-0.25f);
    ExpectVectorNear(n, SVector3(-1.005f, -1.5f, -1.0f).Normalized(), 1e-3f);
}

TEST(WindMaths, SmoothTriangleWaveHitsItsExtremes)
{
    const float afIn[4] = {0.0f, 0.25f, 0.5f, 1.75f};
    float afOut[4];
    SmoothTriangleWave4(afIn, afOut);
    EXPECT_NEAR(afOut[0], -1.0f, 1e-6f);
    EXPECT_NEAR(afOut[1], 0.0f, 1e-6f);
    EXPECT_NEAR(afOut[2], 1.0f, 1e-6f);
    EXPECT_NEAR(afOut[3], 0.0f, 1e-6f);
}

TEST(WindMaths, ValueNoiseAtLatticePoints)
{
    struct SCase
    {
        SVector3 p;
        double n;
    };
    // 2.4·p lands on whole numbers, so the value is the lattice value of i.x + 57·i.y + 113·i.z.
    const SCase aCases[] = {{{0.0f, 0.0f, 0.0f}, 0.0}, {{1.0f / 2.4f, 0.0f, 0.0f}, 1.0}, {{0.0f, 0.0f, 5.0f / 2.4f}, 565.0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.n);
        const float fSin = std::sin(float(c.n)) * 43758.547f;
        EXPECT_NEAR(WindValueNoise3(c.p), fSin - std::floor(fSin), 1e-3f);
    }
}

TEST(WindMaths, ValueNoiseStaysInTheUnitRange)
{
    for (int i = 0; i < 200; ++i)
    {
        const SVector3 p(float(i) * 0.173f, float(i) * -0.311f, float(i % 17) * 0.59f);
        const float f = WindValueNoise3(p);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
}

TEST(WindMaths, SimplexNoiseAtTheOrigin)
{
    // At the origin only the corner offset by (1/6, 1/6, 1/6) counts; its permuted index is 0,
    // whose gradient folds to (1/14, 1/14, -12/14).
    const double fNorm = 1.79284291400159 - 0.85373472095314 * (146.0 / 196.0);
    const double fDot = (-10.0 / 14.0) / 6.0 * fNorm;
    const double m = 0.6 - 3.0 / 36.0;
    EXPECT_NEAR(WindSimplexNoise3(SVector3()), 0.5 + 21.0 * m * m * m * m * fDot, 1e-5);
}

TEST(WindMaths, SimplexNoiseIsSmoothAndInRange)
{
    float fPrevious = WindSimplexNoise3(SVector3(0.0f, 0.3f, 0.7f));
    for (int i = 1; i < 400; ++i)
    {
        const float f = WindSimplexNoise3(SVector3(float(i) * 0.01f, 0.3f, 0.7f));
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        EXPECT_LT(std::fabs(f - fPrevious), 0.1f);
        fPrevious = f;
    }
}

TEST(WindMaths, WindPermuteIsAPolynomialModulo289)
{
    const float afIn[4] = {0.0f, 1.0f, 2.0f, 10.0f};
    float afOut[4];
    WindPermute289(afIn, afOut);
    EXPECT_EQ(afOut[0], 0.0f);
    EXPECT_EQ(afOut[1], 35.0f);
    EXPECT_EQ(afOut[2], 138.0f);
    // 3410 = 11·289 + 231.
    EXPECT_EQ(afOut[3], 231.0f);
}

TEST(WindMaths, GamesNoiseIsZeroAtTheOrigin)
{
    EXPECT_EQ(GamesValueNoise2(0.0f, 0.0f), 0.0f);
    const SVector3 n = GamesNoiseOffset(SVector3(0.0f, 0.0f, 7.0f));
    EXPECT_EQ(n, SVector3(-0.5f, 0.0f, 0.0f));
    // Halfway between lattice points the smooth weights are 1/2.
    const auto lattice = [](float i, float j)
    {
        const float f = (std::fabs(std::sin(13.0f * j + i)) + 0.1f) * std::sin(0.1f * j + 17.0f * i) * 10000.0f;
        return f - std::floor(f);
    };
    EXPECT_NEAR(GamesValueNoise2(0.5f, 0.0f), 0.5f * (lattice(0.0f, 0.0f) + lattice(1.0f, 0.0f)), 1e-4f);
}
