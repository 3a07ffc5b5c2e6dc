/*
 * Reads light presets from an XML file into m_aPresets and copies a chosen one into the light's
 * properties. LoadPresets has to fill the list first; ApplyPreset ignores an index outside it.
 * Changing the properties leads to the light's Update, and m_bApplying tells that code that the
 * values come from a preset and not from the user. The preset's image travels apart from the
 * property, through m_strPresetHdri, which LoadEnvironmentMap reads when LP_AMBIENT_HDRI is empty.
 */
#include "scene/helpers/ZelLight.h"

#include "framework/ZelDataFolders.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"

namespace
{

float PresetFloat(const ZelMasterXMLInterface& xml, const char* pName, float fDefault)
{
    return xml.GetAttributeFloat(pName, fDefault);
}

std::array<float, 3> PresetColor(const ZelMasterXMLInterface& xml, const char* pName)
{
    return ParsePresetColor(QString::fromStdString(xml.GetAttributeString(pName, "#ffffff")));
}

void SetPresetColor(ZelProperty* pProperty, const std::array<float, 3>& afColor)
{
    pProperty->SetColor(afColor[0], afColor[1], afColor[2], 1.0f);
}

} // namespace

void ZelLight::LoadPresets()
{
    const QString strFolder = ZelFindDataFolder(QStringLiteral("app_data"));
    m_aPresets.clear();
    if (!strFolder.isEmpty())
        LoadPresets(strFolder + QStringLiteral("/light_presets/light_presets.xml"));
}

void ZelLight::LoadPresets(const QString& strPath)
{
    m_aPresets.clear();
    ZelMasterXMLInterface xml;
    // The list is already empty here, so a file that fails to load leaves no presets instead of
    // the earlier ones.
    if (!xml.Load(strPath.toStdString()) || !xml.EnterFirstChild())
        return;
    do
    {
        // In a do-while loop, continue jumps to the NextSibling test, so skipping a foreign
        // element still moves on to the next.
        if (QString::fromStdString(xml.GetName()).compare(QLatin1String("Preset"), Qt::CaseInsensitive) != 0)
            continue;
        SLightPreset preset;
        preset.m_strName = QString::fromStdString(xml.GetAttributeString("Name", "Unknown"));
        preset.m_afDirectionalColor = PresetColor(xml, "DirectionalColor");
        preset.m_fDirectionalIntensity = PresetFloat(xml, "DirectionalIntensity", 1.0f);
        preset.m_fDirectionalAzimuth = PresetFloat(xml, "DirectionalAzimuth", 0.0f);
        preset.m_fDirectionalAltitude = PresetFloat(xml, "DirectionalAltitude", 0.5f);
        preset.m_afSky = PresetColor(xml, "AmbientSky");
        preset.m_afHorizon = PresetColor(xml, "AmbientHorizon");
        preset.m_afGround = PresetColor(xml, "AmbientGround");
        preset.m_fAmbientIntensity = PresetFloat(xml, "AmbientIntensity", 0.25f);
        preset.m_strHdri = QString::fromStdString(xml.GetAttributeString("AmbientHDRI", ""));
        preset.m_fDirectionalTint = PresetFloat(xml, "AmbientDirectionalTint", 0.25f);
        preset.m_fSpecularScale = PresetFloat(xml, "AmbientSpecularScale", 1.0f);
        preset.m_fSubsurfaceScale = PresetFloat(xml, "AmbientSubsurfaceScale", 1.0f);
        m_aPresets.push_back(preset);
    } while (xml.NextSibling());
    xml.ExitChild();
}

void ZelLight::SelectPreset(int nIndex)
{
    ApplyPreset(nIndex);
}

void ZelLight::ApplyPreset(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aPresets.size()))
        return;
    // A copy, not a reference, so the values stay valid even if m_aPresets is refilled while the
    // properties are being set.
    const SLightPreset preset = m_aPresets[size_t(nIndex)];
    // The old value is put back at the end, so a nested call does not clear the flag for the outer
    // one.
    const bool bWasApplying = m_bApplying;
    m_bApplying = true;
    SetPresetColor(GetLightProperty(LP_DIRECTIONAL_COLOR), preset.m_afDirectionalColor);
    GetLightProperty(LP_DIRECTIONAL_INTENSITY)->SetReal(preset.m_fDirectionalIntensity);
    SetPresetColor(GetLightProperty(LP_AMBIENT_SKY), preset.m_afSky);
    SetPresetColor(GetLightProperty(LP_AMBIENT_HORIZON), preset.m_afHorizon);
    SetPresetColor(GetLightProperty(LP_AMBIENT_GROUND), preset.m_afGround);
    GetLightProperty(LP_AMBIENT_INTENSITY)->SetReal(preset.m_fAmbientIntensity);
    GetLightProperty(LP_AMBIENT_DIRECTIONAL_TINT)->SetReal(preset.m_fDirectionalTint);
    GetLightProperty(LP_AMBIENT_SPECULAR_SCALE)->SetReal(preset.m_fSpecularScale);
    GetLightProperty(LP_AMBIENT_SUBSURFACE_SCALE)->SetReal(preset.m_fSubsurfaceScale);
    // Update treats a type above 0 as image lighting and 0 as the three colours, so a preset
    // without a file selects the colours.
    GetLightProperty(LP_AMBIENT_TYPE)->SetInt(preset.m_strHdri.isEmpty() ? 0 : 1);
    // Set before the property is emptied, because the update which that change brings on reads it.
    m_strPresetHdri = preset.m_strHdri;
    // Always a change, so that the update rebuilds the map from the preset's file.
    ZelProperty* pHdri = GetLightProperty(LP_AMBIENT_HDRI);
    pHdri->SetString(QString());
    pHdri->NotifyChanged();
    // The read runs the pending update while the flag still holds.
    GetLightProperty(LP_DIRECTIONAL_COLOR)->GetRawValue();
    // Applied from within the light's own update, the read runs nothing: the map is built here.
    if (pHdri->IsChanged())
        LoadEnvironmentMap();
    m_bApplying = bWasApplying;
}
