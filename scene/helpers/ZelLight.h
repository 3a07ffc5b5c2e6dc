#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/ZelDisplayObject.h"
#include "scene/SSceneModel.h"
#include "scene/helpers/SLightPreset.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CLightOwner;
class ZelTexture;

// The one light of a tree model: the directional light, the ambient environment (three colours
// or an image), tone mapping, ambient occlusion, shadows and the global-lighting values that the
// model hands to leaf and frond geometry, with the lighting presets.
class ZelLight : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    // Properties in creation order.
    enum ELightProperty
    {
        LP_TYPE,
        LP_ICON_SCALE,
        LP_ICON_SHOW_INFLUENCE,
        LP_ICON_ATTENUATION_SEGMENTS,
        LP_PRESET_MENU,
        LP_DIRECTIONAL_COLOR,
        LP_DIRECTIONAL_INTENSITY,
        LP_AMBIENT_TYPE,
        LP_AMBIENT_SKY,
        LP_AMBIENT_HORIZON,
        LP_COLOR_AMBIENT,
        LP_AMBIENT_GROUND,
        LP_AMBIENT_HDRI,
        LP_AMBIENT_INTENSITY,
        LP_AMBIENT_DIRECTIONAL_TINT,
        LP_AMBIENT_SPECULAR_SCALE,
        LP_AMBIENT_SUBSURFACE_SCALE,
        LP_COLOR_SPECULAR,
        LP_WINDOW_BACKGROUND,
        LP_TONEMAPPER,
        LP_FLIP_BACKSIDE_NORMALS,
        LP_ATTENUATION_CONSTANT,
        LP_ATTENUATION_LINEAR,
        LP_ATTENUATION_QUADRATIC,
        LP_SPOT_ANGLE,
        LP_SPOT_FOCUS,
        LP_AO_BRIGHTNESS,
        LP_AO_CONTRAST,
        LP_AO_MIN,
        LP_AO_MAX,
        LP_AO_QUALITY,
        LP_AO_GROUND_VALUE,
        LP_AO_GROUND_DISTANCE,
        LP_AO_GROUND_BLUR,
        LP_AO_RENDER,
        LP_AO_CLEAR,
        LP_SHADOWS_QUALITY,
        LP_SHADOWS_BIAS,
        LP_SHADOWS_GROUND_WEIGHT,
        LP_COPY,
        LP_PASTE,
        LP_PUFFS_TINY,
        LP_PUFFS_SMALL,
        LP_PUFFS_MEDIUM,
        LP_PUFFS_LARGE,
        LP_PUFFS_HUGE,
        LP_WORLD_UP,
        LP_WORLD_PROJECTORS,
        LP_VISUALIZATION_SHOW,
        LP_VISUALIZATION_STYLE,
        LP_VISUALIZATION_SCALE,
        LP_SET_LEAVES_GLOBAL,
        LP_SET_FRONDS_GLOBAL,
        LP_COUNT
    };

    struct SAmbientOcclusionSettings
    {
        float m_fBrightness = 0.0f;
        float m_fContrast = 1.0f;
        float m_fMinimum = 0.0f;
        float m_fMaximum = 1.0f;
    };

    struct SGroundEffect
    {
        float m_fStrength = 0.0f;
        float m_fHeight = 0.0f;
        float m_fFadeStart = 0.0f;
        float m_fFadeWidth = 0.0f;
    };

    // Side of the prefiltered environment map; the texture is N x 8N.
    static constexpr int knEnvironmentSize = 128;
    // The clipboard label of copied light settings.
    static constexpr const char* kpClipboardLabel = "Light object";

    // The owner receives the global-lighting values; null for a light without a model.
    explicit ZelLight(CLightOwner* pOwner);
    ~ZelLight() override;

    // Display-object operations
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;
    QString GetFileFilter(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    bool IsPropertyShown(ZelProperty* pProperty) override;
    void ReleaseDisplayResources() override;
    // Loads the widget's picture and texture.
    void CreateDisplayResources() override;
    // The orientation widget in the first pass, then the fixed-function light for what follows.
    bool Supports3DRendering() const override;
    void Draw(int nLevel, bool bSkip, const SCameraView& view, bool bOverlayPass) override;
    // The widget in the top-right corner of the view, turned as the light shines.
    void DrawWidget(const SCameraView& view);
    // Enables the first free OpenGL light with the light's colours; false when none is free.
    bool SetupGLLight();
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    float GetIntensity();

    ZelProperty* GetLightProperty(ELightProperty eProperty) const { return m_apProperties[size_t(eProperty)]; }

    // Settings read by renderers
    std::int32_t GetAmbientOcclusionQuality();
    SAmbientOcclusionSettings GetAmbientOcclusionSettings();
    SGroundEffect GetGroundEffect();
    std::int32_t GetShadowMapSize();
    std::int32_t GetTonemapper();
    QString GetTonemapperName();
    void SetShadowQuality(std::int32_t nQuality);
    // The three cached colours, RGBA in 0..1.
    const std::array<float, 4>& GetAmbientColor() const { return m_afAmbient; }
    const std::array<float, 4>& GetDiffuseColor() const { return m_afDiffuse; }
    const std::array<float, 4>& GetSpecularColor() const { return m_afSpecular; }
    // Constant, linear and quadratic attenuation as last cached.
    const std::array<float, 3>& GetAttenuation() const { return m_afAttenuation; }

    // What PrepareAmbientMap publishes for the viewport's programs: the HDRI factor (1 for the
    // prefiltered image, 0 for the three-colour map), then the directional tint, specular scale
    // and subsurface scale.
    struct SAmbientMapValues
    {
        float m_fHdriFactor = 0.0f;
        float m_afScales[3] = {0.0f, 0.0f, 0.0f};
    };
    // Binds the ambient environment on texture unit 8 (unit 0 active again afterwards) and answers
    // the values for the shader constants; with no texture at all, unit 8 is left empty.
    SAmbientMapValues PrepareAmbientMap();
    // The light's colours as the viewport's programs read them: the ambient colour times the
    // ambient intensity, the directional colour times its intensity, and the specular colour.
    void GetShadingColors(float afAmbient[4], float afDiffuse[4], float afSpecular[4]);

    // Global lighting: hands the values to the owning model.
    void PushGlobalLighting();

    // Presets
    void LoadPresets();
    // Replaces the list by the presets of the file; a missing or unreadable file leaves it empty.
    void LoadPresets(const QString& strPath);
    const std::vector<SLightPreset>& GetPresets() const { return m_aPresets; }
    void SelectPreset(int nIndex);
    void ApplyPreset(int nIndex);
    const QString& GetPresetHdri() const { return m_strPresetHdri; }
    bool IsApplying() const { return m_bApplying; }

    // Environment map
    void LoadEnvironmentMap();
    // The prefiltered map of the last build (N x 8N texels of RGB floats, rows from the bottom);
    // empty when there is none.
    const std::vector<float>& GetEnvironmentMap() const { return m_afEnvironment; }
    std::uint32_t GetEnvironmentTexture() const { return m_uEnvironmentTexture; }
    // The side N of the next builds (the texture is N x 8N); knEnvironmentSize unless changed.
    void SetEnvironmentSize(int nSize) { m_nEnvironmentSize = nSize; }
    int GetEnvironmentSize() const { return m_nEnvironmentSize; }

    // Copy and paste of every setting through the property clipboard.
    void CopySettings();
    void PasteSettings();

private:
    void CreateLightProperties();
    void RefreshCachedColors();
    void CacheAttenuation();
    bool IsChanged(ELightProperty eProperty) const;
    void ReleaseEnvironmentTexture();
    // Reads the image of the first attempt that loads; false when none does.
    bool BuildEnvironmentMap(const QString& strName);
    void UploadEnvironmentMap();

    CLightOwner* m_pLightOwner = nullptr; // not owned
    // Drawing resources, made on first use with the context current.
    std::array<SSceneModel, 4> m_aWidgetModels; // body, diffuse, ambient and specular parts
    std::unique_ptr<ZelTexture> m_pLightMap;
    std::unique_ptr<ZelTexture> m_pAmbientMap;
    bool m_bLightMapTried = false;
    bool m_bAmbientMapTried = false;
    std::array<ZelProperty*, LP_COUNT> m_apProperties{};

    std::array<float, 3> m_afAttenuation = {1.0f, 0.0f, 0.0f};
    std::array<float, 4> m_afAmbient = {0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> m_afDiffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> m_afSpecular = {1.0f, 1.0f, 1.0f, 1.0f};

    std::vector<float> m_afEnvironment;
    std::uint32_t m_uEnvironmentTexture = 0;
    int m_nEnvironmentSize = knEnvironmentSize;
    std::int32_t m_nPendingPresets = 0;
    std::vector<SLightPreset> m_aPresets;
    bool m_bApplying = false;
    QString m_strPresetHdri;
    bool m_bFirstUpdate = true;
};

// The shadow-quality name of index 0 to 5.
QString QualityLevelName(int nIndex);
