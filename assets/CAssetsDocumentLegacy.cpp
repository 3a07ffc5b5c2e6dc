/*
 * Reads colour sets and materials of an older document format from XML and turns them into current
 * materials. Colour sets are collected in the shared read state, and a material finds its own
 * there by ColorID, so the sets have to be read before the materials that refer to them. The
 * packed colours and shininess of a set are then remapped to the value ranges of the texture
 * slots.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsXmlReadState.h"
#include "assets/SAssetImportMaps.h"
#include "framework/ZelMasterXMLInterface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// Extracts the byte at bit nShift and scales it to 0..1; callers take red from shift 0, green from
// 8 and blue from 16.
float Channel(std::uint32_t nColor, int nShift)
{
    return float((nColor >> nShift) & 0xFFu) / 255.0f;
}

// Older documents stored a darker transmission colour; brighten and desaturate it as they showed it.
std::uint32_t ConvertTransmission(std::uint32_t nColor)
{
    // Each channel is scaled by 10/7 and capped at 255, then moved a third of the way to the
    // average. Channels 70, 140, 210 become 100, 200, 255 with average 185, and end as 128, 195,
    // 231. The top byte passes through unchanged.
    std::array<std::uint32_t, 3> anScaled;
    for (int i = 0; i < 3; ++i)
        anScaled[i] = std::min<std::uint32_t>(((nColor >> (8 * i)) & 0xFFu) * 10 / 7, 255);
    const std::uint32_t nAverage = (anScaled[0] + anScaled[1] + anScaled[2]) / 3;
    std::uint32_t nResult = nColor & 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        nResult |= ((nAverage + 2 * anScaled[i]) / 3) << (8 * i);
    return nResult;
}
} // namespace

const char* CAssets::GetLegacyTextureLayerName(int nLayer)
{
    static constexpr const char* kapNames[5] = {"Diffuse", "Normal", "Specular", "Detail", "DetailNormal"};
    return nLayer >= 0 && nLayer < 5 ? kapNames[nLayer] : "";
}

void CAssets::ReadLegacyColorSetXml(ZelMasterXMLInterface& xml, SXmlReadState& state)
{
    SLegacyColorSet set;
    set.Name = xml.GetAttributeString("Name", kUnknownAssetName);
    set.ID = xml.GetAttributeInt("ID", -1);
    // IDs below 1 are dropped, so a material whose ColorID falls back to 0 never matches a set.
    if (set.Name == kUnknownAssetName || set.ID < 1)
        return;
    // The default -1 becomes 0xFFFFFFFF, which is white.
    set.Diffuse = std::uint32_t(xml.GetChildInt("Diffuse", -1));
    set.Specular = std::uint32_t(xml.GetChildInt("Specular", int(0xFF191919u)));
    set.Shininess = xml.GetChildFloat("Shininess", 13.7f);
    set.UseSpecular = xml.GetChildBool("UseSpecular", true);
    set.Transmission = std::uint32_t(xml.GetChildInt("Transmission", int(0xFF545454u)));
    set.UseTransmission = xml.GetChildBool("UseTransmission", true);
    // Without this marker the value is in the old encoding; the default is converted too, from
    // 0xFF545454 to 0xFF787878.
    if (!xml.GetChildBool("Transmission_v6.0", false))
        set.Transmission = ConvertTransmission(set.Transmission);
    set.Culling = xml.GetChildInt("Culling", 0);
    state.m_vColorSets.push_back(set);
}

void CAssets::ReadLegacyMaterialXml(ZelMasterXMLInterface& xml, SXmlReadState& state)
{
    // Set even when the material is rejected below.
    state.m_bLegacyMaterialRead = true;
    const std::string strName = xml.GetAttributeString("Name", kUnknownAssetName);
    const int nFileId = xml.GetAttributeInt("ID", -1);
    if (strName == kUnknownAssetName || nFileId < 0)
        return;

    const std::string strUserData = xml.GetChildString("UserData", "");
    const int nColorId = xml.GetChildInt("ColorID", 0);
    const float fUnwrapScale = xml.GetChildFloat("UnwrapScale", 1.0f);
    std::array<std::string, 5> astrLayers;
    if (xml.EnterChild("Textures"))
    {
        for (int i = 0; i < 5; ++i)
            astrLayers[i] = ImportAssetPath(xml.GetChildString(GetLegacyTextureLayerName(i), ""));
        xml.ExitChild();
    }

    // An import passes -1 instead of the file's ID and records which ID the material got, so later
    // references can be translated.
    const unsigned nIndex = AddMaterial(strName, state.IsImport() ? -1 : nFileId);
    SMaterial& m = m_vMaterials[nIndex];
    state.m_setMaterials.insert(m.ID);
    if (state.IsImport())
        state.m_pMaps->m_mMaterials[nFileId] = m.ID;

    m.UserData = strUserData;
    m.UnwrapScale = fUnwrapScale;
    m.Maps[SLOT_COLOR].TexFilename = astrLayers[0];
    m.Maps[SLOT_OPACITY].TexFilename = astrLayers[0];
    m.Maps[SLOT_OPACITY].TexSource = 4;
    m.Maps[SLOT_NORMAL].TexFilename = astrLayers[1];

    // With duplicate IDs the first set read wins.
    const auto it = std::find_if(state.m_vColorSets.begin(), state.m_vColorSets.end(),
                                 [&](const SLegacyColorSet& set) { return set.ID == nColorId; });
    if (it == state.m_vColorSets.end())
    {
        m.TwoSided = true;
        return;
    }
    const SLegacyColorSet& set = *it;
    m.TwoSided = set.Culling == 0;
    STextureSlot& color = m.Maps[SLOT_COLOR];
    color.ColorX = Channel(set.Diffuse, 0);
    color.ColorY = Channel(set.Diffuse, 8);
    color.ColorZ = Channel(set.Diffuse, 16);
    if (set.UseSpecular)
    {
        // The default 13.7 gives about 0.18; a shininess from above 0 up to 8 ends at the floor of
        // 0.1.
        m.Maps[SLOT_GLOSS].ColorX = std::max((std::log2(set.Shininess) - 2.0f) * 0.1f, 0.1f);
        STextureSlot& specular = m.Maps[SLOT_SPECULAR];
        // Squeezes each channel into 0.70..0.80.
        specular.ColorX = (Channel(set.Specular, 0) - 0.5f) * 0.1f + 0.75f;
        specular.ColorY = (Channel(set.Specular, 8) - 0.5f) * 0.1f + 0.75f;
        specular.ColorZ = (Channel(set.Specular, 16) - 0.5f) * 0.1f + 0.75f;
    }
    if (set.UseTransmission)
    {
        const float r = Channel(set.Transmission, 0);
        const float g = Channel(set.Transmission, 8);
        const float b = Channel(set.Transmission, 16);
        const float fMax = std::max({r, g, b});
        // Near-black transmission leaves the subsurface slots untouched and avoids dividing by
        // zero. Otherwise brightness goes into the amount and the hue, normalised by the strongest
        // channel, into the colour: grey 120 gives 0.235 and (0.875, 1.0, 0.625).
        if (fMax > 0.001f)
        {
            m.Maps[SLOT_SUBSURFACE_AMOUNT].ColorX = fMax * 0.5f;
            STextureSlot& subsurface = m.Maps[SLOT_SUBSURFACE_COLOR];
            subsurface.ColorX = (r / fMax + 0.75f) * 0.5f;
            subsurface.ColorY = (g / fMax + 1.0f) * 0.5f;
            subsurface.ColorZ = (b / fMax + 0.25f) * 0.5f;
        }
    }
}
