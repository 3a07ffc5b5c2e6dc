/*
 * Sets up, compares and packs the per-slot texture settings of a material. SetFile puts a slot
 * into a neutral state for a new image, HasAdjustments tells whether a slot departs from that
 * state, and SameAdjustments tells whether two slots hold equal settings. GetColorMatrix packs the
 * settings into sixteen floats. IsColorSlot steers the first three: colour slots use all of
 * ColorX, ColorY and ColorZ, the others only ColorX.
 */
#include "assets/CAssets.h"

#include <cmath>

namespace
{
// Below this a real counts as unchanged: editors round to about six digits.
constexpr float kfAdjustmentEpsilon = 1e-6f;

// The test is strict, so a difference of exactly the epsilon still counts as unchanged.
bool Differs(float a, float b)
{
    return std::fabs(a - b) > kfAdjustmentEpsilon;
}

// Compares the raw flags, not their combined effect: TexInvert with all three channel flags set
// gives the same bits in GetColorMatrix as no flag at all, yet the two slots differ here.
bool SameInversions(const CAssets::STextureSlot& a, const CAssets::STextureSlot& b)
{
    return a.Normalize == b.Normalize && a.TexInvert == b.TexInvert && a.TexInvertRed == b.TexInvertRed &&
           a.TexInvertGreen == b.TexInvertGreen && a.TexInvertBlue == b.TexInvertBlue;
}

// Exact comparison, unlike HasAdjustments: a level of 5e-7 against 0 is a difference here but not
// an adjustment there.
bool SameLevels(const CAssets::STextureSlot& a, const CAssets::STextureSlot& b)
{
    return a.TexBrightness == b.TexBrightness && a.TexContrast == b.TexContrast &&
           a.TexSaturation == b.TexSaturation && a.TexRed == b.TexRed && a.TexGreen == b.TexGreen &&
           a.TexBlue == b.TexBlue && a.TexMin == b.TexMin && a.TexMax == b.TexMax;
}

// Compares only what the fill type reads, so settings of unused sections never force a bake.
bool SameFill(const CAssets::STextureSlot& a, const CAssets::STextureSlot& b)
{
    const STextureChannelSettings& ga = *a.Generate;
    const STextureChannelSettings& gb = *b.Generate;
    // Past this point ga.Type speaks for both slots, so the switch needs to look at one only.
    if (ga.Type != gb.Type)
        return false;
    switch (ga.Type)
    {
    case 1:
        return ga.Linear.CenterX == gb.Linear.CenterX && ga.Linear.CenterY == gb.Linear.CenterY &&
               !Differs(ga.Linear.Distance, gb.Linear.Distance) && !Differs(ga.Linear.Angle, gb.Linear.Angle) &&
               ga.Linear.ColorLow == gb.Linear.ColorLow && ga.Linear.ColorHigh == gb.Linear.ColorHigh &&
               ga.Linear.Spline == gb.Linear.Spline;
    case 2:
        return ga.Radial.CenterX == gb.Radial.CenterX && ga.Radial.CenterY == gb.Radial.CenterY &&
               !Differs(ga.Radial.Distance, gb.Radial.Distance) && ga.Radial.ColorLow == gb.Radial.ColorLow &&
               ga.Radial.ColorHigh == gb.Radial.ColorHigh && ga.Radial.Spline == gb.Radial.Spline;
    case 3:
        return ga.Noise.CenterX == gb.Noise.CenterX && ga.Noise.CenterY == gb.Noise.CenterY &&
               !Differs(ga.Noise.Scale, gb.Noise.Scale) && ga.Noise.Seed == gb.Noise.Seed &&
               ga.Noise.ColorLow == gb.Noise.ColorLow && ga.Noise.ColorHigh == gb.Noise.ColorHigh &&
               ga.Noise.Spline == gb.Noise.Spline;
    default:
        // Type 0 and any unlisted type land here. The file name and TexSource are compared in this
        // branch alone, so two slots with equal gradients match even when their file names differ.
        if (a.TexFilename != b.TexFilename || a.TexSource != b.TexSource || Differs(ga.File.Remap, gb.File.Remap))
            return false;
        // The recolour curve and colours only matter when the image is pulled towards them.
        if (ga.File.Remap > 0.0f)
            return ga.File.ColorLow == gb.File.ColorLow && ga.File.ColorHigh == gb.File.ColorHigh &&
                   ga.File.Spline == gb.File.Spline;
        return true;
    }
}
} // namespace

// Slots outside this list carry a single value: for them ColorX is the only factor compared, and
// TexToLinear is ignored.
bool CAssets::STextureSlot::IsColorSlot(int nSlot)
{
    return nSlot == SLOT_COLOR || nSlot == SLOT_NORMAL || nSlot == SLOT_SPECULAR || nSlot == SLOT_SUBSURFACE_COLOR ||
           nSlot == SLOT_CUSTOM || nSlot == SLOT_CUSTOM2;
}

void CAssets::STextureSlot::SetFile(int nSlot, const std::string& strFilename)
{
    TexFilename = strFilename;
    // Slots with a single value start at source 1, colour slots at 0. Both lie outside the range 2
    // to 5 that HasAdjustments counts as an adjustment.
    TexSource = 1;
    if (IsColorSlot(nSlot))
    {
        TexSource = 0;
        // Normal maps hold directions, not sRGB colours.
        if (nSlot != SLOT_NORMAL)
            TexToLinear = true;
    }
    // From here to TexMax each value is the neutral one HasAdjustments tests against, so none of
    // them marks the new file as adjusted.
    ColorX = ColorY = ColorZ = 1.0f;
    Normalize = false;
    TexInvert = false;
    TexInvertRed = false;
    TexInvertGreen = false;
    TexInvertBlue = false;
    TexBrightness = 0.0f;
    TexContrast = 0.0f;
    TexSaturation = 0.0f;
    TexRed = 0.0f;
    TexGreen = 0.0f;
    TexBlue = 0.0f;
    TexMin = 0.0f;
    TexMax = 1.0f;
    // Must come before the normal-map block, which edits the fresh settings; the other way round
    // its colours and splines would be lost.
    Generate = STextureChannelSettings();
    if (nSlot == SLOT_NORMAL)
    {
        // As in a new material: a generated normal map reads a height falling off from the centre.
        STextureChannelSettings& fill = Generate.Edit();
        fill.Radial.ColorLow = 0xFFFFFFFFu;
        fill.Radial.ColorHigh = 0xFF000000u;
        fill.Linear.Spline.SetPreset(6);
        fill.Radial.Spline.SetPreset(6);
        fill.Noise.Spline.SetPreset(6);
    }
    m_bReload = true;
}

bool CAssets::STextureSlot::HasAdjustments(int nSlot) const
{
    if (!TexEnabled)
        return false;
    // Tested before the file name, because a generated fill or a remap counts even when the slot
    // names no file.
    if (Generate->Type != 0 || std::fabs(Generate->File.Remap) > kfAdjustmentEpsilon)
        return true;
    if (TexFilename.empty())
        return false;
    bool bAdjusted = Normalize || TexInvert || TexInvertRed || TexInvertGreen || TexInvertBlue ||
                     (TexSource >= 2 && TexSource <= 5) || Differs(TexBrightness, 0.0f) ||
                     Differs(TexContrast, 0.0f) || Differs(TexSaturation, 0.0f) || Differs(TexRed, 0.0f) ||
                     Differs(TexGreen, 0.0f) || Differs(TexBlue, 0.0f) || Differs(TexMin, 0.0f) ||
                     Differs(TexMax, 1.0f);
    // A plain colour file is expected in sRGB; the normal map is data whatever the switch says.
    if (IsColorSlot(nSlot) && nSlot != SLOT_NORMAL && !TexToLinear)
        bAdjusted = true;
    if (IsColorSlot(nSlot))
    {
        const bool bTinted = std::fabs(ColorX - 1.0f) >= kfAdjustmentEpsilon ||
                             std::fabs(ColorY - 1.0f) >= kfAdjustmentEpsilon ||
                             std::fabs(ColorZ - 1.0f) >= kfAdjustmentEpsilon;
        return bTinted || bAdjusted;
    }
    // ColorY and ColorZ are skipped: a slot with a single value and ColorY at 0.5 is still
    // unadjusted.
    return Differs(ColorX, 1.0f) || bAdjusted;
}

// TexEnabled takes no part, so an enabled and a disabled slot with equal settings compare as the
// same.
bool CAssets::STextureSlot::SameAdjustments(const STextureSlot& other, int nSlot) const
{
    if (!SameFill(*this, other) || !SameInversions(*this, other) || !SameLevels(*this, other))
        return false;
    if (IsColorSlot(nSlot))
        return TexToLinear == other.TexToLinear && ColorX == other.ColorX && ColorY == other.ColorY &&
               ColorZ == other.ColorZ;
    return ColorX == other.ColorX;
}

// Fills the array in two stages: neutral values first, then the slot's own if it is active.
// Entries 1, 2, 6 and 13 stay 0 in both cases.
void CAssets::STextureSlot::GetColorMatrix(float afMatrix[16], bool bSwitchA, bool bSwitchB) const
{
    // Ones go to entries 0, 5, 10 and 15: value scale, contrast factor, saturation factor and
    // TexMax. These are the neutral values, so returning early leaves a matrix without
    // adjustments.
    for (int i = 0; i < 16; ++i)
        afMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // Written before the active test, so entry 8 reports the two switches for an inactive slot
    // too.
    afMatrix[8] = (bSwitchA && bSwitchB) ? 1.0f : 0.0f;

    // A failed slot draws with the error material, so its adjustments must not show.
    const bool bActive = TexEnabled && !m_bLoadFailed && (!TexFilename.empty() || Generate->Type != 0);
    if (!bActive)
        return;

    // The range check avoids a division by zero for an image of one flat value. With values from
    // 0.2 to 0.7 the scale is 2 and the offset -0.2; adding the offset first and then scaling maps
    // 0.7 to 1.
    if (Normalize && m_fValueMax > m_fValueMin)
    {
        afMatrix[0] = 1.0f / (m_fValueMax - m_fValueMin);
        afMatrix[4] = -m_fValueMin;
    }
    afMatrix[3] = TexRed;
    // Contrast -1 gives 0, -0.5 gives 0.5, 0 gives 1 and 1 gives 5. ContrastFactor in
    // assets/ImageChannelLoading.cpp holds the same curve, so change both together.
    afMatrix[5] = TexContrast < 0.0f ? TexContrast + 1.0f : 4.0f * TexContrast + 1.0f;
    afMatrix[7] = TexGreen;
    afMatrix[9] = TexBrightness;
    afMatrix[10] = TexSaturation + 1.0f;
    afMatrix[11] = TexBlue;
    int nBits = 0;
    // A channel flag on top of TexInvert cancels it for that channel: TexInvert with TexInvertRed
    // sets only green and blue, 2 + 4 = 6.
    if (TexInvertRed != TexInvert)
        nBits |= 1;
    if (TexInvertGreen != TexInvert)
        nBits |= 2;
    if (TexInvertBlue != TexInvert)
        nBits |= 4;
    if (TexToLinear)
        nBits |= 8;
    // At most 15, which a float holds exactly.
    afMatrix[12] = float(nBits);
    afMatrix[14] = TexMin;
    afMatrix[15] = TexMax;
}
