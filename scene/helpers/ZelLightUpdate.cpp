/*
 * Brings the light's cached values, the enabled state of its property rows and the owner's wider
 * settings in line with its properties. Update is the hub: it asks IsChanged which properties
 * moved and calls CacheAttenuation, LoadEnvironmentMap or PushGlobalLighting to match, while the
 * cached colours are refreshed on each run. Its order counts, since later steps read properties
 * that earlier ones may have set, such as the ambient type. The owner and the application can both
 * be null, and the steps that need them are then skipped.
 */
#include "scene/helpers/ZelLight.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/helpers/CLightOwner.h"

namespace
{

std::array<float, 4> UnpackLightColor(ZelProperty* pProperty)
{
    // The lowest byte comes first: 0xff0080ff gives 1.0, 128 / 255 = 0.502, 0.0 and 1.0.
    const quint32 uPacked = quint32(pProperty->GetRawValue());
    return {float(uPacked & 0xffu) / 255.0f, float((uPacked >> 8) & 0xffu) / 255.0f,
            float((uPacked >> 16) & 0xffu) / 255.0f, float((uPacked >> 24) & 0xffu) / 255.0f};
}

} // namespace

bool ZelLight::IsChanged(ELightProperty eProperty) const
{
    const ZelProperty* pProperty = GetLightProperty(eProperty);
    return pProperty != nullptr && pProperty->IsChanged();
}

void ZelLight::CacheAttenuation()
{
    m_afAttenuation = {GetLightProperty(LP_ATTENUATION_CONSTANT)->GetFloat(),
                       GetLightProperty(LP_ATTENUATION_LINEAR)->GetFloat(),
                       GetLightProperty(LP_ATTENUATION_QUADRATIC)->GetFloat()};
}

void ZelLight::RefreshCachedColors()
{
    m_afAmbient = UnpackLightColor(GetLightProperty(LP_COLOR_AMBIENT));
    m_afDiffuse = UnpackLightColor(GetLightProperty(LP_DIRECTIONAL_COLOR));
    m_afSpecular = UnpackLightColor(GetLightProperty(LP_COLOR_SPECULAR));
}

void ZelLight::Update()
{
    ZelDisplayObject::Update();
    ZelSysApp* pApp = ZelSysApp::Get();

    if (IsChanged(LP_ATTENUATION_CONSTANT) || IsChanged(LP_ATTENUATION_LINEAR) || IsChanged(LP_ATTENUATION_QUADRATIC) ||
        IsChanged(LP_SPOT_ANGLE) || IsChanged(LP_COLOR_AMBIENT) || IsChanged(LP_DIRECTIONAL_COLOR) ||
        IsChanged(LP_ICON_ATTENUATION_SEGMENTS))
        CacheAttenuation();
    RefreshCachedColors();

    const std::int32_t nType = GetLightProperty(LP_TYPE)->GetInt();
    // Type 1 has its attenuation rows disabled, and the spot rows are open for type 2 alone.
    for (ELightProperty e : {LP_ATTENUATION_CONSTANT, LP_ATTENUATION_LINEAR, LP_ATTENUATION_QUADRATIC})
        GetLightProperty(e)->SetEnabled(nType != 1);
    for (ELightProperty e : {LP_SPOT_ANGLE, LP_SPOT_FOCUS})
        GetLightProperty(e)->SetEnabled(nType == 2);

    ZelProperty* pMinimum = GetLightProperty(LP_AO_MIN);
    ZelProperty* pMaximum = GetLightProperty(LP_AO_MAX);
    // The limit that was just moved wins and pushes the other along. If the maximum drops to 0.5
    // under a minimum of 0.8, the minimum becomes 0.5; if the minimum rises to 0.8 over a maximum
    // of 0.5, the maximum becomes 0.8. When both are marked changed, the maximum wins.
    if (pMinimum->GetFloat() > pMaximum->GetFloat())
    {
        if (pMaximum->IsChanged())
            pMinimum->SetReal(pMaximum->GetReal());
        else
            pMaximum->SetReal(pMinimum->GetReal());
        if (pApp != nullptr)
            pApp->RequestPropertyBarRefresh(false, false);
    }

    // The viewport shades with the ground effect too.
    if ((IsChanged(LP_AO_BRIGHTNESS) || IsChanged(LP_AO_CONTRAST) || IsChanged(LP_AO_MIN) || IsChanged(LP_AO_MAX) ||
         IsChanged(LP_FLIP_BACKSIDE_NORMALS) || IsChanged(LP_AO_GROUND_VALUE) || IsChanged(LP_AO_GROUND_DISTANCE) ||
         IsChanged(LP_AO_GROUND_BLUR)) &&
        pApp != nullptr)
        pApp->RequestRedraw();

    if (IsChanged(LP_AMBIENT_HDRI))
    {
        LoadEnvironmentMap();
        // A file the user picks turns the image on; one set by a preset or a paste leaves the type as given.
        if (!m_bApplying && !GetLightProperty(LP_AMBIENT_HDRI)->GetString().isEmpty() &&
            GetLightProperty(LP_AMBIENT_TYPE)->GetInt() == 0)
        {
            GetLightProperty(LP_AMBIENT_TYPE)->SetInt(1);
            GetLightProperty(LP_AMBIENT_DIRECTIONAL_TINT)->SetReal(0.0);
            GetLightProperty(LP_AMBIENT_INTENSITY)->SetReal(1.0);
            if (pApp != nullptr)
                pApp->RequestPropertyBarRefresh(false, false);
        }
    }

    // Read after the block above, which may just have turned the type from 0 to 1.
    const bool bImage = GetLightProperty(LP_AMBIENT_TYPE)->GetInt() > 0;
    for (ELightProperty e : {LP_AMBIENT_SPECULAR_SCALE, LP_AMBIENT_SUBSURFACE_SCALE, LP_AMBIENT_HDRI})
        GetLightProperty(e)->SetEnabled(bImage);
    for (ELightProperty e : {LP_AMBIENT_SKY, LP_AMBIENT_HORIZON, LP_AMBIENT_GROUND})
        GetLightProperty(e)->SetEnabled(!bImage);

    if (IsChanged(LP_TONEMAPPER) && m_pLightOwner != nullptr)
        m_pLightOwner->RequestShaderReload();

    if (IsChanged(LP_PUFFS_TINY) || IsChanged(LP_PUFFS_SMALL) || IsChanged(LP_PUFFS_MEDIUM) ||
        IsChanged(LP_PUFFS_LARGE) || IsChanged(LP_PUFFS_HUGE) || IsChanged(LP_WORLD_PROJECTORS) ||
        IsChanged(LP_WORLD_UP))
        PushGlobalLighting();

    if ((IsChanged(LP_VISUALIZATION_SHOW) || IsChanged(LP_VISUALIZATION_STYLE) || IsChanged(LP_VISUALIZATION_SCALE)) &&
        m_pLightOwner != nullptr)
    {
        // Style 1 passes a step of 1, the other styles a step of 10.
        const std::int32_t nStep = GetLightProperty(LP_VISUALIZATION_STYLE)->GetInt() == 1 ? 1 : 10;
        m_pLightOwner->SetNormalVisualisation(nStep, GetLightProperty(LP_VISUALIZATION_SHOW)->GetInt(),
                                              GetLightProperty(LP_VISUALIZATION_SCALE)->GetFloat());
    }

    // A new light has every property marked changed; that alone starts no occlusion render.
    if (IsChanged(LP_AO_QUALITY) && !m_bFirstUpdate && pApp != nullptr && !pApp->IsLoading() &&
        !pApp->IsDocumentSerializing())
        pApp->ComputeAmbientOcclusion();

    if (m_nPendingPresets > 0)
    {
        // Counted down before the call, so an update set off by ApplyPreset cannot take the same
        // request twice. One request is used up per update, even when the list is empty and
        // nothing is applied.
        --m_nPendingPresets;
        ApplyPreset(0);
    }

    // Cleared only after the occlusion test above, which needs to know whether this was the first
    // run.
    m_bFirstUpdate = false;
    if (pApp != nullptr)
        pApp->RequestRedraw();
}

void ZelLight::PushGlobalLighting()
{
    if (m_pLightOwner == nullptr)
        return;
    // The owner's current set is the starting point, so the entries not written here, m_afFirst[0]
    // and m_afThird[0], keep their values.
    SGlobalLighting lighting = m_pLightOwner->GetGlobalLighting();
    lighting.m_afFirst[1] = GetLightProperty(LP_PUFFS_TINY)->GetFloat();
    lighting.m_afFirst[2] = GetLightProperty(LP_PUFFS_SMALL)->GetFloat();
    lighting.m_afFirst[3] = GetLightProperty(LP_PUFFS_MEDIUM)->GetFloat();
    lighting.m_afSecond[0] = GetLightProperty(LP_PUFFS_LARGE)->GetFloat();
    lighting.m_afSecond[1] = GetLightProperty(LP_PUFFS_HUGE)->GetFloat();
    // The projector value counts only while some force projects light; otherwise 0 is sent and the
    // property itself keeps its setting.
    lighting.m_afSecond[2] =
        m_pLightOwner->CountLightProjectingForces() > 0 ? GetLightProperty(LP_WORLD_PROJECTORS)->GetFloat() : 0.0f;
    lighting.m_afSecond[3] = GetLightProperty(LP_WORLD_UP)->GetFloat();
    lighting.m_afThird[1] = 1.0f;
    lighting.m_afThird[2] = 1.0f;
    lighting.m_afThird[3] = 1.0f;
    m_pLightOwner->SetGlobalLighting(lighting);
}
