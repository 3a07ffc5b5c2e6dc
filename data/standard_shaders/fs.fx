// The fragment stage of every render mode; the mode's shading is pasted below.
#include "variables.h"
#include "math.h"

uniform sampler2D g_samColorOpacity;
uniform sampler2D g_samNormalGloss;

varying vec3 v_vWorldPosition;
varying vec3 v_vNormal;
varying vec2 v_vTexCoord;
varying vec4 v_vColor;

// Leaves are cut out of their cards by the opacity texture.
#if defined(TREE_GEOM_LEAF1) || defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2) || defined(TREE_GEOM_FROND) || defined(TREE_GEOM_BRANCH_BLEND) || defined(TREE_GEOM_STITCH_BLEND)
#define ALPHA_TESTED
#endif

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
#elif defined(SHADER_SOLID) || defined(SHADER_GROUND)
    gl_FragColor = g_vCurrentColor;
#elif defined(SHADER_TEXTURE_PREVIEW)
    gl_FragColor = vTexel * g_vCurrentColor;
#elif defined(SHADER_ENVIRONMENT)
    gl_FragColor = g_vCurrentColor;
#else
    vec3 vAlbedo = AdjustColor(vTexel.rgb, g_fColorContrast, g_fColorBrightness, g_fColorSaturation) * g_vColorTint;
    gl_FragColor = ShadeRenderMode(vAlbedo, fAlpha, v_vNormal, v_vWorldPosition);
#endif
}
