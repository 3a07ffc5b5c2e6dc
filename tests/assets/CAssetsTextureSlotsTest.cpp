/*
 * Checks how a texture slot of CAssets packs its settings into a 16-float colour matrix, how
 * SetFile resets a slot, and how HasAdjustments and SameAdjustments judge it. The matrix tests set
 * fields directly and read entries through Matrix, while the tables of adjustment cases start from
 * PlainSlot, so that a result comes from the change a case applies. Those tables therefore lean on
 * SetFile: a field it left off neutral would upset them too. Slot numbers matter because colour
 * slots and scalar slots treat the same field differently.
 */
#include "assets/CAssets.h"

#include <array>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace
{
using SSlot = CAssets::STextureSlot;

// Fills the array with -99 first, so an entry that GetColorMatrix leaves unwritten shows up when
// the whole matrix is compared.
std::array<float, 16> Matrix(const SSlot& slot, bool bA = false, bool bB = false)
{
    std::array<float, 16> afMatrix;
    afMatrix.fill(-99.0f);
    slot.GetColorMatrix(afMatrix.data(), bA, bB);
    return afMatrix;
}

std::array<float, 16> Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// A slot showing a plain file as SetFile leaves it.
SSlot PlainSlot(int nSlot)
{
    SSlot slot;
    slot.SetFile(nSlot, "bark.png");
    return slot;
}

constexpr int kColorSlots[] = {0, 2, 4, 6, 10, 11};
constexpr int kScalarSlots[] = {1, 3, 5, 7, 8, 9};
} // namespace

TEST(CAssetsTextureSlots, ColorSlotsAreTheSixColourChannelSources)
{
    for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
    {
        SCOPED_TRACE(nSlot);
        const bool bColor = nSlot == 0 || nSlot == 2 || nSlot == 4 || nSlot == 6 || nSlot == 10 || nSlot == 11;
        EXPECT_EQ(SSlot::IsColorSlot(nSlot), bColor);
    }
    EXPECT_FALSE(SSlot::IsColorSlot(-1));
    EXPECT_FALSE(SSlot::IsColorSlot(12));
}

TEST(CAssetsTextureSlots, DefaultSlotIsInactiveAndGivesTheIdentity)
{
    const SSlot slot;
    EXPECT_EQ(Matrix(slot), Identity());
}

// Entry 8 is 1 only when both switches are set, and it doesn't depend on the slot being active. An
// inactive slot's matrix is therefore not always a pure identity.
TEST(CAssetsTextureSlots, InactiveSlotStillReportsBothSwitchesInEntry8)
{
    const SSlot slot;
    std::array<float, 16> afExpected = Identity();
    afExpected[8] = 1.0f;
    EXPECT_EQ(Matrix(slot, true, true), afExpected);
    EXPECT_EQ(Matrix(slot, true, false), Identity());
    EXPECT_EQ(Matrix(slot, false, true), Identity());
}

// A slot is active when it is enabled, its load hasn't failed, and it has a file name or a
// generated fill.
TEST(CAssetsTextureSlots, ColorMatrixIsIdentityUnlessActive)
{
    struct SCase
    {
        const char* m_pName;
        std::function<void(SSlot&)> m_fnSetup;
        bool m_bActive;
    };
    const SCase aCases[] = {
        {"file", [](SSlot& s) { s.TexFilename = "a.png"; }, true},
        {"procedural without file", [](SSlot& s) { s.Generate.Edit().Type = 2; }, true},
        {"disabled", [](SSlot& s) { s.TexFilename = "a.png"; s.TexEnabled = false; }, false},
        {"load failed", [](SSlot& s) { s.TexFilename = "a.png"; s.m_bLoadFailed = true; }, false},
        {"nothing", [](SSlot&) {}, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SSlot slot;
        // Brightness lands in entry 9, where the identity has 0, so 0.25 there shows that the
        // slot's own values were used.
        slot.TexBrightness = 0.25f;
        c.m_fnSetup(slot);
        EXPECT_EQ(Matrix(slot)[9], c.m_bActive ? 0.25f : 0.0f);
    }
}

// Entry 0 is the normalising scale 1 / (0.75 - 0.25) = 2 and entry 4 the negated minimum. Entries
// 3, 7 and 11 carry the red, green and blue shifts, 9 the brightness, 10 the saturation plus one
// (1 - 0.5 = 0.5), 14 and 15 the levels. Entry 12 gathers flags, where TexToLinear adds 8 to the
// inversion bits. Contrast keeps its default, hence the 1 in entry 5.
TEST(CAssetsTextureSlots, ColorMatrixCarriesEveryAdjustment)
{
    SSlot slot;
    slot.TexFilename = "a.png";
    slot.Normalize = true;
    slot.m_fValueMin = 0.25f;
    slot.m_fValueMax = 0.75f;
    slot.TexRed = 0.1f;
    slot.TexGreen = 0.2f;
    slot.TexBlue = 0.3f;
    slot.TexBrightness = 0.4f;
    slot.TexSaturation = -0.5f;
    slot.TexMin = 0.125f;
    slot.TexMax = 0.875f;
    slot.TexToLinear = true;
    const std::array<float, 16> afExpected = {2.0f,  0.0f, 0.0f, 0.1f, -0.25f, 1.0f,  0.0f,   0.2f,
                                              0.0f,  0.4f, 0.5f, 0.3f, 8.0f,   0.0f, 0.125f, 0.875f};
    EXPECT_EQ(Matrix(slot), afExpected);
}

// Equal minimum and maximum would make the scale 1 / 0, so an empty range must act as if Normalize
// were off.
TEST(CAssetsTextureSlots, NormalizeWithEmptyRangeLeavesScaleAndOffset)
{
    SSlot slot;
    slot.TexFilename = "a.png";
    slot.Normalize = true;
    slot.m_fValueMin = 0.5f;
    slot.m_fValueMax = 0.5f;
    const std::array<float, 16> afMatrix = Matrix(slot);
    EXPECT_EQ(afMatrix[0], 1.0f);
    EXPECT_EQ(afMatrix[4], 0.0f);
}

// Up to zero the factor is 1 + c, so -0.5 gives 0.5 and -1 gives 0. Above zero it is 1 + 4c, so
// 0.5 gives 3. The two parts meet at 1.
TEST(CAssetsTextureSlots, ContrastFactorIsSteeperAboveZero)
{
    struct SCase
    {
        float m_fContrast;
        float m_fFactor;
    };
    const SCase aCases[] = {{-0.5f, 0.5f}, {0.0f, 1.0f}, {0.5f, 3.0f}, {-1.0f, 0.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fContrast);
        SSlot slot;
        slot.TexFilename = "a.png";
        slot.TexContrast = c.m_fContrast;
        EXPECT_FLOAT_EQ(Matrix(slot)[5], c.m_fFactor);
    }
}

// Red, green and blue inversion are the bits 1, 2 and 4, and whole inversion flips the three
// together. Invert with red gives 7 ^ 1 = 6, so red comes out uninverted; invert with all three
// channels gives 7 ^ 7 = 0, the same as no inversion.
TEST(CAssetsTextureSlots, InversionBitsCombineWholeAndChannelInversion)
{
    struct SCase
    {
        bool m_bInvert;
        bool m_bRed;
        bool m_bGreen;
        bool m_bBlue;
        float m_fBits;
    };
    const SCase aCases[] = {
        {false, false, false, false, 0.0f}, {true, false, false, false, 7.0f}, {true, true, false, false, 6.0f},
        {false, true, false, true, 5.0f},   {false, false, true, false, 2.0f}, {true, true, true, true, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fBits);
        SSlot slot;
        slot.TexFilename = "a.png";
        slot.TexInvert = c.m_bInvert;
        slot.TexInvertRed = c.m_bRed;
        slot.TexInvertGreen = c.m_bGreen;
        slot.TexInvertBlue = c.m_bBlue;
        EXPECT_EQ(Matrix(slot)[12], c.m_fBits);
    }
}

TEST(CAssetsTextureSlots, SetFileResetsAdjustmentsAndMarksReload)
{
    for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
    {
        SCOPED_TRACE(nSlot);
        SSlot slot;
        // These fields are moved off their defaults first, so one that SetFile forgot would keep
        // its old value and fail below.
        slot.ColorX = 0.2f;
        slot.TexSource = 4;
        slot.TexBrightness = 0.3f;
        slot.TexContrast = 0.3f;
        slot.TexSaturation = 0.3f;
        slot.TexRed = slot.TexGreen = slot.TexBlue = 0.3f;
        slot.TexMin = 0.3f;
        slot.TexMax = 0.6f;
        slot.Normalize = slot.TexInvert = slot.TexInvertRed = slot.TexInvertGreen = slot.TexInvertBlue = true;
        slot.TexEnabled = false;
        slot.Generate.Edit().Type = 3;
        slot.Generate.Edit().File.Remap = 0.5f;
        slot.m_bReload = false;

        slot.SetFile(nSlot, "leaf.png");

        EXPECT_EQ(slot.TexFilename, "leaf.png");
        // The neutral source depends on the slot: 0 for a colour slot, 1 for a scalar slot.
        EXPECT_EQ(slot.TexSource, SSlot::IsColorSlot(nSlot) ? 0 : 1);
        EXPECT_EQ(slot.ColorX, 1.0f);
        EXPECT_EQ(slot.ColorY, 1.0f);
        EXPECT_EQ(slot.ColorZ, 1.0f);
        EXPECT_FALSE(slot.Normalize || slot.TexInvert || slot.TexInvertRed || slot.TexInvertGreen ||
                     slot.TexInvertBlue);
        // The enabled switch isn't reset with the adjustments: a slot that was turned off stays
        // off when it gets another file.
        EXPECT_FALSE(slot.TexEnabled);
        EXPECT_EQ(slot.TexBrightness + slot.TexContrast + slot.TexSaturation, 0.0f);
        EXPECT_EQ(slot.TexRed + slot.TexGreen + slot.TexBlue + slot.TexMin, 0.0f);
        EXPECT_EQ(slot.TexMax, 1.0f);
        EXPECT_EQ(slot.Generate->Type, 0);
        EXPECT_EQ(slot.Generate->File.Remap, 0.0f);
        EXPECT_TRUE(slot.m_bReload);
    }
}

// Colour slots other than the normal slot are switched to conversion whatever they had before; the
// normal slot and the scalar slots keep their setting.
TEST(CAssetsTextureSlots, SetFileConvertsColourSlotsExceptNormalFromSrgb)
{
    for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
    {
        SCOPED_TRACE(nSlot);
        // Both starting values are needed: with false alone, a kept setting and a cleared one
        // would look the same.
        for (bool bBefore : {false, true})
        {
            SSlot slot;
            slot.TexToLinear = bBefore;
            slot.SetFile(nSlot, "x.png");
            const bool bExpected = (SSlot::IsColorSlot(nSlot) && nSlot != CAssets::SLOT_NORMAL) ? true : bBefore;
            EXPECT_EQ(slot.TexToLinear, bExpected);
        }
    }
    // A new material starts "Custom2" without conversion; a file assigned to it converts.
    CAssets::SMaterial material;
    EXPECT_FALSE(material.Maps[CAssets::SLOT_CUSTOM2].TexToLinear);
    material.Maps[CAssets::SLOT_CUSTOM2].SetFile(CAssets::SLOT_CUSTOM2, "c.png");
    EXPECT_TRUE(material.Maps[CAssets::SLOT_CUSTOM2].TexToLinear);
}

// SetFile resets the fill settings by slot. The normal slot gets radial colours from 0xFFFFFFFF to
// 0xFF000000 and the splines of a new material, while the opacity slot gets 0xFF000000 as its low
// colour and the default radial spline.
TEST(CAssetsTextureSlots, SetFileOnNormalSlotFillsLikeANewMaterial)
{
    const CAssets::SMaterial material;
    SSlot slot;
    slot.SetFile(CAssets::SLOT_NORMAL, "n.png");
    const STextureChannelSettings& fresh = *material.Maps[CAssets::SLOT_NORMAL].Generate;
    EXPECT_EQ(slot.Generate->Radial.ColorLow, 0xFFFFFFFFu);
    EXPECT_EQ(slot.Generate->Radial.ColorHigh, 0xFF000000u);
    EXPECT_TRUE(slot.Generate->Linear.Spline == fresh.Linear.Spline);
    EXPECT_TRUE(slot.Generate->Radial.Spline == fresh.Radial.Spline);
    EXPECT_TRUE(slot.Generate->Noise.Spline == fresh.Noise.Spline);

    SSlot other;
    other.SetFile(CAssets::SLOT_OPACITY, "o.png");
    EXPECT_EQ(other.Generate->Radial.ColorLow, 0xFF000000u);
    EXPECT_TRUE(other.Generate->Radial.Spline == STextureChannelSettings().Radial.Spline);
}

TEST(CAssetsTextureSlots, PlainFileHasNoAdjustments)
{
    for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
    {
        SCOPED_TRACE(nSlot);
        EXPECT_FALSE(PlainSlot(nSlot).HasAdjustments(nSlot));
    }
}

// An enabled fill counts as an adjustment with or without a file. With neither fill nor file there
// is nothing to adjust, so the halved ColorX in "no file" gives false.
TEST(CAssetsTextureSlots, HasAdjustmentsFollowsEachChange)
{
    struct SCase
    {
        const char* m_pName;
        int m_nSlot;
        std::function<void(SSlot&)> m_fnChange;
        bool m_bAdjusted;
    };
    // The slot number chooses the rules. On a scalar slot such as 1 or 8 the tint counts through
    // ColorX alone and TexToLinear doesn't matter. A colour slot also counts ColorZ and expects
    // conversion to be on, except normal slot 2, where either setting passes. On slot 1 the
    // sources 2 and 5 count, but 6 doesn't. Brightness has a tolerance: 1e-7 is ignored, 0.1
    // isn't.
    const SCase aCases[] = {
        {"disabled procedural", 1, [](SSlot& s) { s.Generate.Edit().Type = 1; s.TexEnabled = false; }, false},
        {"procedural without file", 1, [](SSlot& s) { s.Generate.Edit().Type = 3; s.TexFilename.clear(); }, true},
        {"procedural tinted away", 0, [](SSlot& s) { s.Generate.Edit().Type = 1; s.TexEnabled = true; }, true},
        {"remap", 5, [](SSlot& s) { s.Generate.Edit().File.Remap = 0.01f; }, true},
        {"no file", 1, [](SSlot& s) { s.TexFilename.clear(); s.ColorX = 0.5f; }, false},
        {"normalize", 1, [](SSlot& s) { s.Normalize = true; }, true},
        {"invert", 3, [](SSlot& s) { s.TexInvert = true; }, true},
        {"invert blue", 0, [](SSlot& s) { s.TexInvertBlue = true; }, true},
        {"source green", 1, [](SSlot& s) { s.TexSource = 2; }, true},
        {"source grey", 1, [](SSlot& s) { s.TexSource = 5; }, true},
        {"source out of range", 1, [](SSlot& s) { s.TexSource = 6; }, false},
        {"tiny brightness", 1, [](SSlot& s) { s.TexBrightness = 1e-7f; }, false},
        {"brightness", 1, [](SSlot& s) { s.TexBrightness = 0.1f; }, true},
        {"contrast", 1, [](SSlot& s) { s.TexContrast = -0.1f; }, true},
        {"saturation", 0, [](SSlot& s) { s.TexSaturation = 0.1f; }, true},
        {"red shift", 0, [](SSlot& s) { s.TexRed = 0.1f; }, true},
        {"level min", 1, [](SSlot& s) { s.TexMin = 0.1f; }, true},
        {"level max", 1, [](SSlot& s) { s.TexMax = 0.9f; }, true},
        {"colour without sRGB", 0, [](SSlot& s) { s.TexToLinear = false; }, true},
        {"custom2 without sRGB", 11, [](SSlot& s) { s.TexToLinear = false; }, true},
        {"normal without sRGB", 2, [](SSlot& s) { s.TexToLinear = false; }, false},
        {"normal with sRGB", 2, [](SSlot& s) { s.TexToLinear = true; }, false},
        {"scalar with sRGB", 1, [](SSlot& s) { s.TexToLinear = true; }, false},
        {"colour tint", 4, [](SSlot& s) { s.ColorZ = 0.5f; }, true},
        {"scalar factor", 8, [](SSlot& s) { s.ColorX = 0.5f; }, true},
        {"scalar ignores Y and Z", 8, [](SSlot& s) { s.ColorY = 0.0f; s.ColorZ = 0.0f; }, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SSlot slot = PlainSlot(c.m_nSlot);
        c.m_fnChange(slot);
        EXPECT_EQ(slot.HasAdjustments(c.m_nSlot), c.m_bAdjusted);
    }
}

TEST(CAssetsTextureSlots, SameAdjustmentsComparesWhatShows)
{
    struct SCase
    {
        const char* m_pName;
        int m_nSlot;
        std::function<void(SSlot&)> m_fnChange;
        bool m_bSame;
    };
    // The enabled switch, the value statistics and the size take no part, nor does the file curve
    // while Remap is 0, nor TexToLinear and ColorY on a scalar slot. Brightness is compared
    // exactly, so 1e-7 makes two slots differ although HasAdjustments ignores it.
    const SCase aCases[] = {
        {"identical", 0, [](SSlot&) {}, true},
        {"enabled ignored", 0, [](SSlot& s) { s.TexEnabled = false; }, true},
        {"statistics ignored", 1, [](SSlot& s) { s.m_fValueMin = 0.3f; s.m_fValueMean = 0.4f; }, true},
        {"size ignored", 1, [](SSlot& s) { s.TexSizeX = 64.0f; }, true},
        {"file", 0, [](SSlot& s) { s.TexFilename = "other.png"; }, false},
        {"source", 1, [](SSlot& s) { s.TexSource = 3; }, false},
        {"remap", 1, [](SSlot& s) { s.Generate.Edit().File.Remap = 0.5f; }, false},
        {"file curve unused", 1, [](SSlot& s) { s.Generate.Edit().File.ColorLow = 0xFF102030u; }, true},
        {"fill type", 1, [](SSlot& s) { s.Generate.Edit().Type = 1; }, false},
        {"brightness exact", 1, [](SSlot& s) { s.TexBrightness = 1e-7f; }, false},
        {"invert green", 0, [](SSlot& s) { s.TexInvertGreen = true; }, false},
        {"sRGB on colour", 0, [](SSlot& s) { s.TexToLinear = !s.TexToLinear; }, false},
        {"sRGB on scalar", 3, [](SSlot& s) { s.TexToLinear = !s.TexToLinear; }, true},
        {"colour tint", 6, [](SSlot& s) { s.ColorY = 0.5f; }, false},
        {"scalar ignores Y", 7, [](SSlot& s) { s.ColorY = 0.5f; }, true},
        {"scalar factor", 7, [](SSlot& s) { s.ColorX = 0.5f; }, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        const SSlot a = PlainSlot(c.m_nSlot);
        SSlot b = a;
        c.m_fnChange(b);
        // Asked both ways round, since the comparison must be symmetric.
        EXPECT_EQ(a.SameAdjustments(b, c.m_nSlot), c.m_bSame);
        EXPECT_EQ(b.SameAdjustments(a, c.m_nSlot), c.m_bSame);
    }
}

TEST(CAssetsTextureSlots, SameAdjustmentsComparesOnlyTheActiveFill)
{
    SSlot a;
    // Fill type 3 is noise, 1 linear and 2 radial. The differences given to b pile up through the
    // test, so a change of type also shows that those of the other fills are ignored.
    a.Generate.Edit().Type = 3;
    SSlot b = a;
    // The seed is part of a noise fill; the file name is not.
    b.TexFilename = "ignored.png";
    b.Generate.Edit().Linear.Angle = 10.0f;
    EXPECT_TRUE(a.SameAdjustments(b, 1));
    b.Generate.Edit().Noise.Seed = a.Generate.Edit().Noise.Seed + 1;
    EXPECT_FALSE(a.SameAdjustments(b, 1));

    // With linear active the differing noise seed no longer matters. The angle has to be brought
    // back first, because b still holds the 10 set above; a step of 1e-7 is within the tolerance.
    a.Generate.Edit().Type = b.Generate.Edit().Type = 1;
    b.Generate.Edit().Linear.Angle = a.Generate.Edit().Linear.Angle + 1e-7f;
    EXPECT_TRUE(a.SameAdjustments(b, 1));
    b.Generate.Edit().Linear.Spline.SetPreset(3);
    EXPECT_FALSE(a.SameAdjustments(b, 1));

    // The linear splines still differ here, yet the slots match until a radial setting changes.
    a.Generate.Edit().Type = b.Generate.Edit().Type = 2;
    EXPECT_TRUE(a.SameAdjustments(b, 1));
    b.Generate.Edit().Radial.CenterX = 0.25f;
    EXPECT_FALSE(a.SameAdjustments(b, 1));
}

TEST(CAssetsTextureSlots, SameAdjustmentsComparesFileCurveWhenRemapped)
{
    SSlot a = PlainSlot(0);
    // A Remap other than 0 brings the file curve into play, so its colours now count.
    a.Generate.Edit().File.Remap = 0.5f;
    SSlot b = a;
    b.Generate.Edit().File.ColorHigh = 0xFF00FF00u;
    EXPECT_FALSE(a.SameAdjustments(b, 0));
}
