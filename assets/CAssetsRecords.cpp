/*
 * Keeps the settings of materials and texture slots apart from what is built out of them.
 * Assignment copies the settings field by field, leaves the target its own textures and height
 * map, and raises flags that ask for a rebuild; two further methods reset the built textures or
 * pass them on. IsBakeEquivalent compares a subset of the settings. A setting added to a slot or
 * material therefore has to be added to its assignment too, and to the comparison if baking
 * depends on it.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"

#include <cmath>

namespace
{
constexpr float kfBakeTolerance = 1e-5f;

// The tolerance is absolute, not relative: 0.5 matches 0.500005 but not 0.50002. NaN matches
// nothing, not even itself.
bool Near(float a, float b)
{
    return std::fabs(a - b) <= kfBakeTolerance;
}

bool SameFlags(const CAssets::STextureSlot& a, const CAssets::STextureSlot& b)
{
    return a.TexEnabled == b.TexEnabled && a.TexToLinear == b.TexToLinear && a.Normalize == b.Normalize &&
           a.TexInvert == b.TexInvert && a.TexInvertRed == b.TexInvertRed && a.TexInvertGreen == b.TexInvertGreen &&
           a.TexInvertBlue == b.TexInvertBlue;
}

void SetSlotColor(CAssets::STextureSlot& slot, float fX, float fY, float fZ)
{
    slot.ColorX = fX;
    slot.ColorY = fY;
    slot.ColorZ = fZ;
}

// A colour slot: the image's colour channels, converted from sRGB unless told otherwise.
void MakeColorSlot(CAssets::STextureSlot& slot, bool bToLinear)
{
    slot.TexSource = 0;
    slot.TexToLinear = bToLinear;
}
} // namespace

// Texture slots

CAssets::STextureSlot& CAssets::STextureSlot::operator=(const STextureSlot& other)
{
    // Without this exit, assigning a slot to itself would mark an unchanged image for reloading.
    if (this == &other)
        return *this;
    ColorX = other.ColorX;
    ColorY = other.ColorY;
    ColorZ = other.ColorZ;
    TexFilename = other.TexFilename;
    m_strSourceFilename = other.m_strSourceFilename;
    TexSource = other.TexSource;
    TexBrightness = other.TexBrightness;
    TexContrast = other.TexContrast;
    TexSaturation = other.TexSaturation;
    TexRed = other.TexRed;
    TexGreen = other.TexGreen;
    TexBlue = other.TexBlue;
    TexMin = other.TexMin;
    TexMax = other.TexMax;
    TexEnabled = other.TexEnabled;
    TexToLinear = other.TexToLinear;
    Normalize = other.Normalize;
    TexInvert = other.TexInvert;
    TexInvertRed = other.TexInvertRed;
    TexInvertGreen = other.TexInvertGreen;
    TexInvertBlue = other.TexInvertBlue;
    m_fValueMin = other.m_fValueMin;
    m_fValueMax = other.m_fValueMax;
    m_fValueMean = other.m_fValueMean;
    Generate = other.Generate;
    // TexSizeX and TexSizeY are not copied and keep their former values, so the slot has to be
    // loaded again. Clearing m_bLoadFailed gives the new file name a fresh try.
    m_bReload = true;
    m_bLoadFailed = false;
    m_bLoadImmediately = false;
    return *this;
}

// Materials

CAssets::SMaterial::SMaterial()
{
    SetSlotColor(Maps[SLOT_COLOR], 1.0f, 1.0f, 1.0f);
    MakeColorSlot(Maps[SLOT_COLOR], true);
    SetSlotColor(Maps[SLOT_OPACITY], 1.0f, 1.0f, 1.0f);
    SetSlotColor(Maps[SLOT_NORMAL], 1.0f, 1.0f, 1.0f);
    // A normal map stores directions, not colours, so it takes the colour channels without the
    // sRGB setting that MakeColorSlot would add.
    Maps[SLOT_NORMAL].TexSource = 0;
    SetSlotColor(Maps[SLOT_GLOSS], 0.25f, 1.0f, 1.0f);
    SetSlotColor(Maps[SLOT_SPECULAR], 0.75f, 0.75f, 0.75f);
    MakeColorSlot(Maps[SLOT_SPECULAR], true);
    SetSlotColor(Maps[SLOT_SUBSURFACE_COLOR], 1.0f, 1.0f, 1.0f);
    MakeColorSlot(Maps[SLOT_SUBSURFACE_COLOR], true);
    SetSlotColor(Maps[SLOT_AO], 1.0f, 1.0f, 1.0f);
    SetSlotColor(Maps[SLOT_HEIGHT], 0.5f, 1.0f, 1.0f);
    SetSlotColor(Maps[SLOT_CUSTOM], 0.0f, 0.0f, 0.0f);
    MakeColorSlot(Maps[SLOT_CUSTOM], true);
    SetSlotColor(Maps[SLOT_CUSTOM2], 0.0f, 0.0f, 0.0f);
    MakeColorSlot(Maps[SLOT_CUSTOM2], false);

    // A generated normal map reads a height that falls off from the centre.
    STextureChannelSettings& normalFill = Maps[SLOT_NORMAL].Generate.Edit();
    normalFill.Linear.Spline.SetPreset(6);
    normalFill.Radial.Spline.SetPreset(6);
    normalFill.Noise.Spline.SetPreset(6);
    normalFill.Radial.ColorLow = 0xFFFFFFFFu;
    normalFill.Radial.ColorHigh = 0xFF000000u;
}

CAssets::SMaterial& CAssets::SMaterial::operator=(const SMaterial& other)
{
    if (this == &other)
        return *this;
    // The combined textures, their sizes, the streaming loads and m_HeightMap are not assigned in
    // this method, so the target keeps its own until they are rebuilt.
    Name = other.Name;
    ID = other.ID;
    TwoSided = other.TwoSided;
    VariationAmount = other.VariationAmount;
    Variations = other.Variations;
    UnwrapScale = other.UnwrapScale;
    UserData = other.UserData;
    SeasonCurve = other.SeasonCurve;
    CutoutMeshID = other.CutoutMeshID;
    BackMaterialID = other.BackMaterialID;
    BackSpacing = other.BackSpacing;
    SupplementalCutoutMeshIDs = other.SupplementalCutoutMeshIDs;
    UnwrapAction = other.UnwrapAction;
    Resolution = other.Resolution;
    Atlas = other.Atlas;
    AtlasName = other.AtlasName;
    UVAreas = other.UVAreas;
    IsGroup = other.IsGroup;
    OverrideSeason = other.OverrideSeason;
    Members = other.Members;
    Preview = other.Preview;
    SizeX = other.SizeX;
    SizeY = other.SizeY;
    Placeholder = other.Placeholder;
    SpecularMetal = other.SpecularMetal;
    Subsurface = other.Subsurface;
    NormalGloss = other.NormalGloss;
    Weight = other.Weight;
    FullHeight = other.FullHeight;
    UpdateMeshes = other.UpdateMeshes;
    MakeUvArea = other.MakeUvArea;
    TranslationX = other.TranslationX;
    TranslationY = other.TranslationY;
    ScaleX = other.ScaleX;
    ScaleY = other.ScaleY;
    Rotation = other.Rotation;
    // The textures held here show other content now: rebuild them at once on next use.
    for (int i = 0; i < c_nTextureSlots; ++i)
    {
        Maps[i] = other.Maps[i];
        // Has to follow the slot's assignment, which clears this flag.
        Maps[i].m_bLoadImmediately = true;
    }
    // m_HeightMap still holds samples from the former settings, and SampleDisplacement reads them
    // as long as they are there.
    m_bRefreshHeightMap = true;
    return *this;
}

// Resets what was built from the settings and leaves the settings alone, so the material builds
// its own resources afresh instead of going on with handles it shares with another.
void CAssets::SMaterial::ForgetCopiedResources()
{
    m_aCombinedTextures = {};
    m_aCombinedTextureSizes = {};
    m_anStreamingLoads = {};
    m_HeightMap = SRoughness();
    m_bRefreshHeightMap = true;
    for (STextureSlot& slot : Maps)
    {
        // With both sizes at 0, GetMaterialTextureSize passes the slot over, and an enabled slot
        // counts as square in GetMaterialAspectRatio.
        slot.TexSizeX = 0.0f;
        slot.TexSizeY = 0.0f;
        slot.m_bReload = true;
        slot.m_bLoadFailed = false;
        slot.m_bLoadImmediately = true;
    }
}

// Handles and sizes travel together, since the sizes describe those textures. The target's reload
// flags are not touched, so a rebuild that was pending stays pending.
void CAssets::SMaterial::CopyTextureHandles(SMaterial& target, const SMaterial& source)
{
    target.m_aCombinedTextures = source.m_aCombinedTextures;
    target.m_aCombinedTextureSizes = source.m_aCombinedTextureSizes;
}

// Name, ID, Resolution, UVAreas and Members are among the fields not compared, so materials that
// differ only there count as equivalent.
bool CAssets::SMaterial::IsBakeEquivalent(const SMaterial& other) const
{
    if (TwoSided != other.TwoSided || Atlas != other.Atlas || AtlasName != other.AtlasName ||
        UnwrapAction != other.UnwrapAction || UnwrapScale != other.UnwrapScale ||
        BackMaterialID != other.BackMaterialID)
        return false;
    if (!Near(VariationAmount, other.VariationAmount))
        return false;
    // At an amount of 0 the stored variation values are ignored, so they cannot tell two materials
    // apart.
    if (VariationAmount > 0.0f)
    {
        for (size_t i = 0; i < Variations.size(); ++i)
            if (!Near(Variations[i], other.Variations[i]))
                return false;
    }
    for (int i = 0; i < c_nTextureSlots; ++i)
    {
        const STextureSlot& a = Maps[i];
        const STextureSlot& b = other.Maps[i];
        if (!Near(a.ColorX, b.ColorX) || !Near(a.ColorY, b.ColorY) || !Near(a.ColorZ, b.ColorZ))
            return false;
        if (a.TexFilename != b.TexFilename || a.TexSource != b.TexSource)
            return false;
        if (!Near(a.TexBrightness, b.TexBrightness) || !Near(a.TexContrast, b.TexContrast) ||
            !Near(a.TexSaturation, b.TexSaturation) || !Near(a.TexRed, b.TexRed) || !Near(a.TexGreen, b.TexGreen) ||
            !Near(a.TexBlue, b.TexBlue) || !Near(a.TexMin, b.TexMin) || !Near(a.TexMax, b.TexMax))
            return false;
        if (!SameFlags(a, b))
            return false;
    }
    return true;
}

// Mesh descriptions

SMeshInfo::SMeshInfo() : m_vLods(3)
{
}

// Copying or destroying the levels needs SMeshLod as a complete type, which the include above
// provides.
SMeshInfo::SMeshInfo(const SMeshInfo& other) = default;
SMeshInfo& SMeshInfo::operator=(const SMeshInfo& other) = default;
// Being noexcept lets a std::vector move mesh descriptions when it grows; otherwise it would copy
// every level with its vertices.
SMeshInfo::SMeshInfo(SMeshInfo&& other) noexcept = default;
SMeshInfo& SMeshInfo::operator=(SMeshInfo&& other) noexcept = default;
SMeshInfo::~SMeshInfo() = default;
