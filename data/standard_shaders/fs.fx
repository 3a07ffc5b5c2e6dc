// The fragment stage of every render mode; the mode's shading is pasted below.
#include "variables.h"
#include "math.h"

uniform sampler2D g_samColorOpacity;
uniform sampler2D g_samNormalGloss;
uniform sampler2DShadow g_samShadow;

varying vec3 v_vWorldPosition;
varying vec3 v_vNormal;
varying vec2 v_vTexCoord;
varying vec4 v_vColor;

// Leaves are cut out of their cards by the opacity texture.
#if defined(TREE_GEOM_LEAF1) || defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2) || defined(TREE_GEOM_FROND) || defined(TREE_GEOM_BRANCH_BLEND) || defined(TREE_GEOM_STITCH_BLEND)
#define ALPHA_TESTED
#endif

// The light reaching a point, 0 to 1: softened over eight points of the kernel; everything is
// lit with shadows off and outside the light's map.
float ShadowLight(vec3 vWorldPosition)
{
    if (g_vShadowValues.z < 0.5)
        return 1.0;
    vec4 vLight = g_mShadow * vec4(vWorldPosition, 1.0);
    vec3 vMap = vLight.xyz / vLight.w * 0.5 + 0.5;
    float fDepth = vMap.z - g_vShadowValues.w * 0.004;
    float fRadius = 1.5 * g_vShadowValues.x;
    float fLit = 0.0;
    for (int i = 0; i < 8; ++i)
        fLit += shadow2D(g_samShadow, vec3(vMap.xy + CB[119 + i].zw * fRadius, fDepth)).r;
    return fLit / 8.0;
}

[[RENDER_MODE]]

void main()
{
    vec4 vTexel = texture2D(g_samColorOpacity, v_vTexCoord * g_vTexCoordScale);
    float fAlpha = vTexel.a * g_fOpacity;
#ifdef ALPHA_TESTED
    if (fAlpha < 0.5)
        discard;
#endif
#if defined(SHADER_DEPTH)
    // Picking draws flat colours through the depth programs; shadow passes only need depth.
    gl_FragColor = g_fPickMode > 0.5 ? g_vCurrentColor : vec4(gl_FragCoord.z);
#elif defined(SHADER_GROUND)
    float fShade = 1.0 - g_fGroundShadow * (1.0 - ShadowLight(v_vWorldPosition));
    gl_FragColor = vec4(v_vColor.rgb * fShade, v_vColor.a);
#elif defined(SHADER_SOLID)
    gl_FragColor = g_vCurrentColor;
#elif defined(SHADER_TEXTURE_PREVIEW)
    gl_FragColor = vTexel * g_vCurrentColor;
#elif defined(SHADER_ENVIRONMENT)
    gl_FragColor = g_vCurrentColor;
#else
    vec3 vAlbedo = AdjustColor(vTexel.rgb, g_fColorContrast, g_fColorBrightness, g_fColorSaturation) * g_vColorTint;
    gl_FragColor = ShadeRenderMode(vAlbedo, fAlpha, v_vNormal, v_vWorldPosition);
    float fFade = clamp((length(v_vWorldPosition - g_vCameraPosition.xyz) - g_vDepthFade.x) * g_vDepthFade.y, 0.0, 1.0);
    gl_FragColor.rgb = mix(gl_FragColor.rgb, g_vBackgroundColor.rgb, fFade * g_vDepthFade.z);
#endif
}
