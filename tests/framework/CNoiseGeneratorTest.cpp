/*
 * Pins down the noise generator's defaults, the fields it derives from others, and the values it
 * returns in two and three dimensions. Tests use a setter where a derived field has to follow, as
 * the bounding factor follows octaves and gain and the transform follows rotation and noise type,
 * and otherwise write public fields directly. The range, coherence and far-coordinate tests loop
 * over one shared table of noise types. The last two tests fold the bits of many samples into one
 * hash, so both the sampled values and the order of sampling are part of what they fix.
 */
#include "framework/CNoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace
{

// A noise type missing from this table goes unchecked by the loops below. The unknown-type test
// counts on 6 and -1 matching none of these entries.
const CNoiseGenerator::ENoiseType kaeAllTypes[] = {
    CNoiseGenerator::eOpenSimplex2, CNoiseGenerator::eOpenSimplex2S, CNoiseGenerator::eCellular,
    CNoiseGenerator::ePerlin,       CNoiseGenerator::eValueCubic,    CNoiseGenerator::eValue,
};

} // namespace

TEST(CNoiseGenerator, ProgramDefaults)
{
    const CNoiseGenerator gen;
    EXPECT_EQ(gen.m_nSeed, 1337);
    EXPECT_EQ(gen.m_fFrequency, 1.4f);
    EXPECT_EQ(gen.m_eNoiseType, CNoiseGenerator::eValueCubic);
    EXPECT_EQ(gen.m_eRotationType3D, CNoiseGenerator::eRotationNone);
    EXPECT_EQ(gen.m_eTransformType3D, CNoiseGenerator::eTransformNone);
    EXPECT_EQ(gen.m_eFractalType, CNoiseGenerator::eFractalNone);
    EXPECT_EQ(gen.m_nOctaves, 3);
    EXPECT_EQ(gen.m_fLacunarity, 2.0f);
    EXPECT_EQ(gen.m_fGain, 0.5f);
    EXPECT_EQ(gen.m_fWeightedStrength, 0.0f);
    EXPECT_EQ(gen.m_fPingPongStrength, 2.0f);
    // Derived, not chosen: three octaves at gain 0.5 sum to 1 + 0.5 + 0.25 = 1.75, and 1 / 1.75 is
    // 0.5714286. A new default for octaves or gain has to move this number too.
    EXPECT_FLOAT_EQ(gen.m_fFractalBounding, 0.5714286f);
    EXPECT_EQ(gen.m_eCellularDistanceFunction, CNoiseGenerator::eDistanceEuclideanSq);
    EXPECT_EQ(gen.m_eCellularReturnType, CNoiseGenerator::eReturnDistance);
    EXPECT_EQ(gen.m_fCellularJitter, 1.0f);
    EXPECT_EQ(gen.m_nDomainWarpType, 0);
    EXPECT_EQ(gen.m_eWarpTransformType3D, CNoiseGenerator::eTransformDefaultOpenSimplex2);
    EXPECT_EQ(gen.m_fDomainWarpAmplitude, 1.0f);
    EXPECT_EQ(gen.m_fAmplitude, 0.9f);
}

TEST(CNoiseGenerator, FractalBoundingFollowsOctavesAndGain)
{
    struct SCase
    {
        int nOctaves;
        float fGain;
        float fBounding;
    };
    // The factor is one over the summed octave amplitudes, with the gain taken by magnitude. The
    // last row shows this: a signed sum would be 1 - 0.5 = 0.5 and give 2, while the expected
    // value is 1 / 1.5.
    const SCase aCases[] = {
        {1, 0.5f, 1.0f},
        {2, 0.5f, 1.0f / 1.5f},
        {3, 0.5f, 1.0f / 1.75f},
        {4, 0.5f, 1.0f / 1.875f},
        {2, -0.5f, 1.0f / 1.5f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nOctaves << " octaves, gain " << c.fGain);
        CNoiseGenerator gen;
        gen.SetGain(c.fGain);
        // Set after the gain, so this call must work out the factor from the gain already stored
        // as well as from the new count.
        gen.SetOctaves(c.nOctaves);
        EXPECT_FLOAT_EQ(gen.m_fFractalBounding, c.fBounding);
    }
}

TEST(CNoiseGenerator, TransformTypeFollowsRotationAndNoiseType)
{
    CNoiseGenerator gen;
    gen.SetNoiseType(CNoiseGenerator::eOpenSimplex2S);
    EXPECT_EQ(gen.m_eTransformType3D, CNoiseGenerator::eTransformDefaultOpenSimplex2);
    // An explicit rotation wins over the transform that the noise type would pick by itself.
    gen.SetRotationType3D(CNoiseGenerator::eRotationImproveXZPlanes);
    EXPECT_EQ(gen.m_eTransformType3D, CNoiseGenerator::eTransformImproveXZPlanes);
    // Without going back to no rotation, the plane rotation would still decide the transform, and
    // the Perlin check could not show the noise type's own choice.
    gen.SetRotationType3D(CNoiseGenerator::eRotationNone);
    gen.SetNoiseType(CNoiseGenerator::ePerlin);
    EXPECT_EQ(gen.m_eTransformType3D, CNoiseGenerator::eTransformNone);
}

TEST(CNoiseGenerator, NoOctavesGiveZero)
{
    for (const auto eFractal : {CNoiseGenerator::eFractalFBm, CNoiseGenerator::eFractalRidged, CNoiseGenerator::eFractalPingPong})
    {
        SCOPED_TRACE(int(eFractal));
        CNoiseGenerator gen;
        gen.m_eFractalType = eFractal;
        // Written past the setter, so the bounding factor keeps its nonzero three-octave value and
        // cannot be the source of the zero result.
        gen.m_nOctaves = 0;
        EXPECT_EQ(gen.GetNoise2D(0.3f, 0.7f), 0.0f);
        EXPECT_EQ(gen.GetNoise3D(0.3f, 0.7f, 1.1f), 0.0f);
        gen.m_nOctaves = -2;
        EXPECT_EQ(gen.GetNoise2D(0.3f, 0.7f), 0.0f);
    }
}

TEST(CNoiseGenerator, UnknownNoiseTypeGivesZero)
{
    CNoiseGenerator gen;
    gen.m_eNoiseType = static_cast<CNoiseGenerator::ENoiseType>(6);
    EXPECT_EQ(gen.GetNoise2D(0.3f, 0.7f), 0.0f);
    EXPECT_EQ(gen.GetNoise3D(0.3f, 0.7f, 0.2f), 0.0f);
    gen.m_eNoiseType = static_cast<CNoiseGenerator::ENoiseType>(-1);
    // The first two checks sample without a fractal; this one sends an unknown type through the
    // octave sum as well.
    gen.m_eFractalType = CNoiseGenerator::eFractalFBm;
    EXPECT_EQ(gen.GetNoise2D(0.3f, 0.7f), 0.0f);
}

TEST(CNoiseGenerator, ValuesStayWithinUnitRangeAndVary)
{
    for (const auto eType : kaeAllTypes)
    {
        for (const auto eFractal : {CNoiseGenerator::eFractalNone, CNoiseGenerator::eFractalFBm,
                                    CNoiseGenerator::eFractalRidged, CNoiseGenerator::eFractalPingPong})
        {
            SCOPED_TRACE(testing::Message() << "type " << int(eType) << ", fractal " << int(eFractal));
            CNoiseGenerator gen;
            gen.SetNoiseType(eType);
            gen.m_eFractalType = eFractal;
            // Both start outside the expected range, so the first sample replaces them.
            float fMin = 10.0f, fMax = -10.0f;
            for (int i = 0; i < 40; ++i)
            {
                for (int j = 0; j < 40; ++j)
                {
                    // With 40 steps, x runs from -7.3 to about -0.55 and y from 3.1 to about
                    // -5.44, while z reaches about 14.4 to either side, so cells on both sides of
                    // zero are visited.
                    const float x = -7.3f + 0.173f * float(i);
                    const float y = 3.1f - 0.219f * float(j);
                    const float f2 = gen.GetNoise2D(x, y);
                    const float f3 = gen.GetNoise3D(x, y, 0.37f * float(i - j));
                    fMin = std::fmin(fMin, std::fmin(f2, f3));
                    fMax = std::fmax(fMax, std::fmax(f2, f3));
                }
            }
            EXPECT_GE(fMin, -1.05f);
            EXPECT_LE(fMax, 1.05f);
            // A constant field would pass the two bounds above; the required spread rules it out.
            // The spread is taken over the 2D and 3D samples together.
            EXPECT_GT(fMax - fMin, 0.3f);
        }
    }
}

TEST(CNoiseGenerator, NoiseIsCoherent)
{
    for (const auto eType : kaeAllTypes)
    {
        if (eType == CNoiseGenerator::eCellular)
            continue; // cell values jump at cell borders by design
        SCOPED_TRACE(int(eType));
        CNoiseGenerator gen;
        gen.SetNoiseType(eType);
        for (int i = 0; i < 200; ++i)
        {
            const float x = -3.0f + 0.031f * float(i);
            // A step of 0.001 may change the result by 0.05 at most, which allows a slope of 50
            // per unit. A jump between neighbouring cells would be far likelier to break this than
            // a steep but continuous stretch.
            EXPECT_NEAR(gen.GetNoise2D(x, 0.4f), gen.GetNoise2D(x + 1e-3f, 0.4f), 0.05f);
            EXPECT_NEAR(gen.GetNoise3D(x, 0.4f, -0.8f), gen.GetNoise3D(x + 1e-3f, 0.4f, -0.8f), 0.05f);
        }
    }
}

TEST(CNoiseGenerator, SeedChangesTheField)
{
    CNoiseGenerator a;
    CNoiseGenerator b;
    // The seed takes effect on the next sample although no setter is called.
    b.m_nSeed = 777;
    int nDifferent = 0;
    for (int i = 0; i < 20; ++i)
        nDifferent += a.GetNoise2D(0.37f * float(i), 0.11f) != b.GetNoise2D(0.37f * float(i), 0.11f);
    // Two seeds may agree at a point by chance, so 16 differing samples out of 20 are enough.
    EXPECT_GT(nDifferent, 15);
}

TEST(CNoiseGenerator, GradientNoiseVanishesOnLattice)
{
    CNoiseGenerator gen;
    // Lattice points sit at whole numbers only after scaling by the frequency. At the default 1.4
    // these coordinates would fall between them, where gradient noise is not zero in general.
    gen.m_fFrequency = 1.0f;
    gen.SetNoiseType(CNoiseGenerator::ePerlin);
    for (int i = -3; i <= 3; ++i)
    {
        EXPECT_EQ(gen.GetNoise2D(float(i), float(2 * i)), 0.0f);
        EXPECT_EQ(gen.GetNoise3D(float(i), float(-i), 5.0f), 0.0f);
    }
}

TEST(CNoiseGenerator, CubicAndLinearValueNoiseAgreeOnLattice)
{
    // Both pass through the lattice values; the cubic form is scaled by 1 / 1.5^dimension.
    CNoiseGenerator cubic;
    cubic.m_fFrequency = 1.0f;
    // Copied after the frequency is set, so both generators share seed and frequency and differ in
    // noise type. With different seeds the lattice values themselves would differ.
    CNoiseGenerator linear = cubic;
    linear.SetNoiseType(CNoiseGenerator::eValue);
    for (int i = -4; i <= 4; ++i)
    {
        SCOPED_TRACE(i);
        // The factor undoes the cubic scaling: 1.5 * 1.5 = 2.25 in the plane and 1.5 * 1.5 * 1.5 =
        // 3.375 in space.
        EXPECT_NEAR(cubic.GetNoise2D(float(i), float(3 - i)) * 2.25f, linear.GetNoise2D(float(i), float(3 - i)), 1e-6f);
        EXPECT_NEAR(cubic.GetNoise3D(float(i), 1.0f, float(-i)) * 3.375f, linear.GetNoise3D(float(i), 1.0f, float(-i)), 1e-6f);
    }
}

TEST(CNoiseGenerator, SameSettingsGiveSameValuesOnEveryThread)
{
    // One generator is shared by reference between the threads without a lock, so sampling must
    // not write to it.
    const CNoiseGenerator gen;
    auto sample = [&gen](std::vector<float>& afOut) {
        for (int i = 0; i < 500; ++i)
            afOut.push_back(gen.GetNoise2D(0.013f * float(i), -0.7f) + gen.GetNoise3D(0.5f, 0.021f * float(i), 2.0f));
    };
    std::vector<float> afMain;
    sample(afMain);
    // Sized before the threads start: each thread then fills its own vector, and no vector moves
    // while a thread holds a reference to it.
    std::vector<std::vector<float>> aafThreads(4);
    std::vector<std::thread> threads;
    for (auto& afOut : aafThreads)
        threads.emplace_back(sample, std::ref(afOut));
    for (auto& thread : threads)
        thread.join();
    // A copy has to carry whatever the samples depend on; its values are compared exactly, like
    // those of the threads.
    const CNoiseGenerator copy = gen;
    std::vector<float> afCopy;
    for (int i = 0; i < 500; ++i)
        afCopy.push_back(copy.GetNoise2D(0.013f * float(i), -0.7f) + copy.GetNoise3D(0.5f, 0.021f * float(i), 2.0f));
    for (const auto& afOut : aafThreads)
        EXPECT_EQ(afOut, afMain);
    EXPECT_EQ(afCopy, afMain);
}

// A damaged file can hand the noise coordinates far outside any tree, or NaN (a tree file whose
// "Displacement:V scale" variance read "nan" displaced its bark at NaN): every type answers
// a number without its cell arithmetic overflowing (the sanitizer builds check that), and ordinary
// coordinates keep their values.
TEST(CNoiseGenerator, CoordinatesFarOutsideAnyTreeStayInsideTheCellArithmetic)
{
    // 2147483648 is one more than a 32-bit signed integer can hold, and converting a float beyond
    // the integer's range is undefined in C++. Infinity and NaN have no integer value at all, so
    // they need an answer before any cell index is formed.
    const float afFar[] = {3.0e9f, -3.0e9f, 2147483648.0f, -2147483648.0f, 1.0e38f, -1.0e38f,
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const CNoiseGenerator::ENoiseType eType : kaeAllTypes)
    {
        SCOPED_TRACE(int(eType));
        CNoiseGenerator gen;
        gen.SetNoiseType(eType);
        // Sampled before the far coordinates and again after them: equal results show that the far
        // calls leave nothing behind in the generator.
        const float fNear2D = gen.GetNoise2D(12.5f, -3.25f);
        const float fNear3D = gen.GetNoise3D(12.5f, -3.25f, 7.0f);
        for (const float f : afFar)
        {
            // Values this far out mean nothing, but they are numbers.
            EXPECT_TRUE(std::isfinite(gen.GetNoise2D(f, -f))) << f;
            EXPECT_TRUE(std::isfinite(gen.GetNoise3D(f, 0.5f, -f))) << f;
        }
        EXPECT_EQ(gen.GetNoise2D(12.5f, -3.25f), fNear2D);
        EXPECT_EQ(gen.GetNoise3D(12.5f, -3.25f, 7.0f), fNear3D);
    }
}

// Bark is displaced by this field: its values are fixed, to the bit, wherever they are sampled
// (both signs, far from the origin, on and between the lattice, with octaves and without).
TEST(CNoiseGenerator, CubicValueNoiseKeepsItsValues)
{
    CNoiseGenerator gen;
    // The hash belongs to this noise type, which the test takes from the defaults. A changed
    // default should stop here rather than show up as a wrong hash.
    ASSERT_EQ(gen.m_eNoiseType, CNoiseGenerator::eValueCubic);
    std::uint64_t uHash = 14695981039346656037ull;
    for (const int nOctaves : {1, 3})
    {
        gen.SetOctaves(nOctaves);
        for (int i = 0; i < 4096; ++i)
        {
            const float t = float(i);
            // The first series crosses x from -700 to about 815 in uneven steps; the second takes
            // whole x and y with x up to 400000, where floats are coarse.
            const float afValues[2] = {gen.GetNoise3D(0.37f * t - 700.0f, 1.9f - 0.011f * t, 0.5f * float(i % 64)),
                                       gen.GetNoise3D(float(i % 17) * 25000.0f, -float(i / 17), t * 0.001f)};
            for (const float fValue : afValues)
            {
                std::uint32_t uBits = 0;
                // Hashing the bit pattern is stricter than comparing floats: 0.0 and -0.0 compare
                // equal but differ in their bits.
                std::memcpy(&uBits, &fValue, sizeof(uBits));
                // Xor, then multiply, modulo 2^64. Each step depends on the result before it, so
                // reordering the samples changes the hash even when the values stay the same.
                uHash = (uHash ^ uBits) * 1099511628211ull;
            }
        }
    }
    // Rearranging float operations inside the noise can change a last bit, and with it this
    // number, even if the formula stays mathematically the same.
    EXPECT_EQ(uHash, 8526736197858115653ull);
}

// The flares and the rings' shapes read the plane's field: fixed to the bit as well.
TEST(CNoiseGenerator, CubicValueNoiseOfThePlaneKeepsItsValues)
{
    CNoiseGenerator gen;
    std::uint64_t uHash = 14695981039346656037ull;
    for (const int nOctaves : {1, 3})
    {
        gen.SetOctaves(nOctaves);
        for (int i = 0; i < 8192; ++i)
        {
            const float t = float(i);
            // The second series steps y by halves down to -240.5, so it meets whole and half
            // coordinates, while the first drifts through fractions on both sides of zero.
            const float afValues[2] = {gen.GetNoise2D(0.37f * t - 700.0f, 1.9f - 0.011f * t),
                                       gen.GetNoise2D(float(i % 17) * 25000.0f, -float(i / 17) * 0.5f)};
            for (const float fValue : afValues)
            {
                std::uint32_t uBits = 0;
                std::memcpy(&uBits, &fValue, sizeof(uBits));
                uHash = (uHash ^ uBits) * 1099511628211ull;
            }
        }
    }
    EXPECT_EQ(uHash, 5856012410875258721ull);
}
