// The fragment stage of every render mode; the mode's shading is pasted below.
#include "variables.h"
#include "math.h"

uniform sampler2D g_samColorOpacity;
uniform sampler2D g_samNormalGloss;
uniform sampler2DShadow g_samShadow;
uniform sampler2D g_samIBL;
uniform sampler2D g_samBlendMaskBottom;
uniform sampler2D g_samBlendMaskTop;

varying vec3 v_vWorldPosition;
varying vec3 v_vNormal;
varying vec2 v_vTexCoord;
varying vec4 v_vColor;
varying float v_fOcclusion;
varying vec4 v_vBlendMask;
varying vec3 v_vShadowMap;

// A program made for one frame's switches has each as a define of 0 or 1, so that the branches
// they decide are compiled out: a software driver runs both sides of a branch on a uniform, and
// a value no branch reads is not interpolated. Without the defines the uniforms decide.
#ifdef FRAME_SHADOWS
#define SHADOWS_OFF (FRAME_SHADOWS == 0)
#define BLEND_LAYER_ON (FRAME_BLEND_LAYER != 0)
#define IMAGE_AMBIENT_ON (FRAME_IMAGE_AMBIENT != 0)
#define DEPTH_FADE_ON (FRAME_DEPTH_FADE != 0)
#define AMBIENT_COLOURS_OFF (FRAME_AMBIENT_COLOURS == 0)
#else
#define SHADOWS_OFF (g_vShadowValues.z < 0.5)
#define BLEND_LAYER_ON (g_vBakeValues.x > 0.5)
#define IMAGE_AMBIENT_ON (g_fHdriFactor > 0.5)
#define DEPTH_FADE_ON true
#define AMBIENT_COLOURS_OFF (g_fAmbientIntensity <= 0.0)
#endif

// Leaves are cut out of their cards by the opacity texture. Outlines are not: they draw along
// the cards' edges, where the texture is clear, and must not depend on the last bound material.
#if defined(TREE_GEOM_LEAF1) || defined(TREE_GEOM_LEAF2) || defined(TREE_GEOM_FACINGLEAF1) || defined(TREE_GEOM_FACINGLEAF2) || defined(TREE_GEOM_FROND) || defined(TREE_GEOM_BRANCH_BLEND) || defined(TREE_GEOM_STITCH_BLEND)
#ifndef SHADER_OUTLINE
#define ALPHA_TESTED
#endif
#endif

// The light reaching a point of the light's map, 0 to 1: softened over eight points of the
// kernel; everything is lit with shadows off and outside the map.
float ShadowLightInMap(vec3 vMap)
{
    if (g_fPhotoShadingTerm > 0.5 && g_fPhotoShadingTerm < 1.5)
        return 0.0;
    if (SHADOWS_OFF)
        return 1.0;
    float fDepth = vMap.z - g_vShadowValues.w * 0.004;
    float fRadius = 1.5 * g_vShadowValues.x;
    float fLit = 0.0;
    for (int i = 0; i < 8; ++i)
        fLit += shadow2D(g_samShadow, vec3(vMap.xy + CB[119 + i].zw * fRadius, fDepth)).r;
    return fLit / 8.0;
}

// The light reaching a point given in world space.
float ShadowLight(vec3 vWorldPosition)
{
    vec4 vLight = g_mShadow * vec4(vWorldPosition, 1.0);
    return ShadowLightInMap(vLight.xyz / vLight.w * 0.5 + 0.5);
}

// The light reaching the surface this pixel shows.
float SurfaceShadowLight()
{
    return ShadowLightInMap(v_vShadowMap);
}

// The light's ambient along a normal: its sky, horizon and ground colours weighted as the
// three-colour map weights them (sky above, ground below, the horizon between), or the prefiltered
// image on unit 8; the light's plain ambient colour while no window handed the colours over.
vec3 AmbientLight(vec3 vN)
{
    if (AMBIENT_COLOURS_OFF)
        return dot(g_vLightAmbient.rgb, vec3(1.0)) > 0.0 ? g_vLightAmbient.rgb : vec3(0.4);
    float fUp = clamp(vN.z, -1.0, 1.0);
    vec3 vColor;
    if (IMAGE_AMBIENT_ON)
    {
        vColor = texture2D(g_samIBL, vec2(atan(vN.y, vN.x) * 0.15915494 + 0.5, fUp * 0.5 + 0.5)).rgb;
    }
    else
    {
        float fSky = clamp(2.0 * fUp, 0.0, 1.0);
        float fGround = clamp(-2.0 * fUp, 0.0, 1.0);
        vColor = g_vAmbientSky.rgb * fSky + g_vAmbientHorizon.rgb * (1.0 - fSky - fGround) + g_vAmbientGround.rgb * fGround;
        // Blended as linear light, used where the modes shade: on the colours as displayed.
        vColor = pow(max(vColor, vec3(0.0)), vec3(1.0 / 2.2));
    }
    // The scale the light's plain ambient colour gets too.
    return vColor * (1.25 * g_fAmbientIntensity);
}

// How much of a blend layer shows: its opacity through the top or the bottom mask.
float BlendLayerAlpha()
{
    vec2 vMaskUv = v_vBlendMask.xy;
    float fMask = v_vBlendMask.z > 0.5 ? texture2D(g_samBlendMaskTop, vMaskUv).r : texture2D(g_samBlendMaskBottom, vMaskUv).r;
    return clamp(v_vBlendMask.w, 0.0, 1.0) * fMask;
}

// A map's adjustments from its colour matrix (the n-th of the block), as the bake applies them:
// normalisation, inversion, brightness and contrast fold into one scale and offset per channel,
// then saturation, the channel shifts and the levels. The sRGB-to-linear bit is not applied: the
// modes shade the colours as displayed, where the conversion and the screen's encoding cancel.
vec3 AdjustedColorMap(vec3 vTexel, int n)
{
    int r = g_nColorMatrixRegister(n);
    float fContrast = CB[r + 1].w;
    vec3 vInvert = mod(floor(CB[r + 3].z * vec3(1.0, 0.5, 0.25)), 2.0);
    vec3 vSign = 1.0 - 2.0 * vInvert;
    vec3 vScale = CB[r].z * fContrast * vSign;
    vec3 vOffset = (CB[r + 1].z * CB[r].z * vSign + vInvert - 0.5 + CB[r + 2].w) * fContrast + 0.5;
    vec3 v = vTexel * vScale + vOffset;
    v = mix(vec3(dot(v, vec3(0.299, 0.587, 0.114))), v, CB[r + 3].x);
    vec3 vShift = vec3(CB[r + 1].y, CB[r + 2].y, CB[r + 3].y);
    v = clamp(v + 1.5 * vShift - 0.5 * (vShift.r + vShift.g + vShift.b), 0.0, 1.0);
    return clamp(v * (CB[r + 4].y - CB[r + 4].x) + CB[r + 4].x, 0.0, 1.0);
}

// The same for a one-channel map: no saturation or shifts, the first inversion bit.
float AdjustedScalarMap(float fTexel, int n)
{
    int r = g_nColorMatrixRegister(n);
    float fContrast = CB[r + 1].w;
    float fSign = 1.0 - 2.0 * mod(CB[r + 3].z, 2.0);
    float fOffset = (CB[r + 1].z * CB[r].z * fSign + (0.5 - 0.5 * fSign) - 0.5 + CB[r + 2].w) * fContrast + 0.5;
    float f = clamp(fTexel * CB[r].z * fContrast * fSign + fOffset, 0.0, 1.0);
    return clamp(f * (CB[r + 4].y - CB[r + 4].x) + CB[r + 4].x, 0.0, 1.0);
}

// The stage ends in the render mode's shading.
#if !defined(SHADER_DEPTH) && !defined(SHADER_GROUND) && !defined(SHADER_SOLID) && !defined(SHADER_TEXTURE_PREVIEW) && !defined(SHADER_ENVIRONMENT)
#define SHADES_RENDER_MODE
#endif

// A mode's colour as the screen gets it: a bake keeps the plain colour and opacity; the depth
// fade mixes in the background (without an amount the mix keeps the colour as it is).
vec4 FinishRenderModeColor(vec4 vShaded, vec3 vAlbedo, float fAlpha, vec3 vWorldPosition)
{
    vec4 vColor = g_vBakeValues.y > 0.5 ? vec4(vAlbedo, fAlpha) : vShaded;
    if (DEPTH_FADE_ON)
    {
        // Drawn in texture space (a bake, the mesh converter's tile), positions are pixels, not
        // distances from the camera: nothing fades.
        float fFade = clamp((length(vWorldPosition - g_vCameraPosition.xyz) - g_vDepthFade.x) * g_vDepthFade.y, 0.0, 1.0) *
                      step(g_vBakeValues.y, 0.5);
        vColor.rgb = mix(vColor.rgb, g_vBackgroundColor.rgb, fFade * g_vDepthFade.z);
    }
    return vColor;
}

#ifdef SCREENSHOT_ASSIST
// Each patch of the tree draws one random number from the seed; a share of patches (the chance)
// shifts its colour within the variations, then every colour takes the boosts.
vec3 AssistColor(vec3 vAlbedo, vec3 vWorldPosition)
{
    vec3 vCell = floor(vWorldPosition * 4.0);
    float fRandom = fract(sin(dot(vCell, vec3(12.9898, 78.233, 37.719)) + g_vAssistSeed.x) * 43758.5453);
    float fPick = fract(fRandom * 7.31);
    vec3 vHsv = RgbToHsv(max(vAlbedo, vec3(0.0)));
    if (fPick < g_vAssistSeed.y)
    {
        float fSigned = fRandom * 2.0 - 1.0;
        vHsv += fSigned * g_vAssistVariations.yzw;
    }
    vHsv.x = fract(vHsv.x + g_vAssistBoosts.x);
    vHsv.yz = clamp(vHsv.yz * (1.0 + g_vAssistBoosts.yz), 0.0, 1.0);
    return HsvToRgb(vHsv);
}
#endif

[[RENDER_MODE]]

#ifdef SHADER_PHOTO_SHADOW
// A photo pass's light on the surface each pixel shows, whose world position the texture on
// unit 0 holds: the same lookup as the surface's own program makes.
void main()
{
    gl_FragColor = vec4(ShadowLight(texture2D(g_samColorOpacity, v_vTexCoord).xyz));
}
#else
void main()
{
    vec4 vTexel = texture2D(g_samColorOpacity, v_vTexCoord * g_vTexCoordScale);
#ifdef SHADER_TEXTURE_PREVIEW
    float fAlpha = vTexel.a * g_fOpacity;
#else
    float fAlpha = AdjustedScalarMap(vTexel.a, COLOR_MATRIX_OPACITY) * g_fOpacity;
#endif
#if !defined(SHADER_DEPTH) && !defined(SHADER_GROUND) && !defined(SHADER_SOLID) && !defined(SHADER_ENVIRONMENT)
    if (BLEND_LAYER_ON)
        fAlpha = BlendLayerAlpha();
#endif
#ifdef ALPHA_TESTED
    if (fAlpha < 0.5)
        discard;
#endif
#if !defined(SHADER_GROUND) && !defined(SHADER_ENVIRONMENT)
    if (g_fClipBelowGround > 0.5 && v_vWorldPosition.z < 0.0)
        discard;
#endif
#if defined(SHADER_DEPTH)
    // Picking draws flat colours through the depth programs; shadow passes only need depth.
    gl_FragColor = g_fPickMode > 0.5 ? g_vCurrentColor : vec4(gl_FragCoord.z);
#elif defined(SHADER_GROUND)
    float fShade = 1.0 - g_fGroundShadow * (1.0 - SurfaceShadowLight());
    gl_FragColor = vec4(v_vColor.rgb * fShade, v_vColor.a * clamp(v_vTexCoord.x, 0.0, 1.0));
#elif defined(SHADER_SOLID)
    gl_FragColor = g_vCurrentColor;
#elif defined(SHADER_TEXTURE_PREVIEW)
    gl_FragColor = vTexel * g_vCurrentColor;
    if (g_vBakeValues.x > 0.5)
        gl_FragColor.a = fAlpha * g_vCurrentColor.a;
#elif defined(SHADER_ENVIRONMENT)
    // The image wraps the eye by direction (longitude, latitude); a plane view takes its own
    // coordinates. The image is linear: scaled by the exposure, then encoded for the screen.
    vec2 vUv = v_vTexCoord;
    if (g_vBackgroundValues.w < 0.5)
    {
        vec3 vDirection = SafeNormalize(v_vWorldPosition - g_vCameraPosition.xyz, vec3(1.0, 0.0, 0.0));
        vUv = vec2(0.5 + atan(vDirection.y, vDirection.x) / 6.2831853 + g_vBackgroundValues.z,
                   0.5 + asin(clamp(vDirection.z, -1.0, 1.0)) / 3.1415927);
    }
    vec3 vSky = max(texture2D(g_samColorOpacity, vUv).rgb * g_vBackgroundValues.y + g_vBackgroundValues.x, 0.0);
    gl_FragColor = vec4(pow(vSky, vec3(1.0 / 2.2)), 1.0);
#else
    vec3 vAlbedo = AdjustedColorMap(vTexel.rgb, COLOR_MATRIX_COLOR) * g_vColorTint;
    vec3 vNormal = v_vNormal;
#ifdef SCREENSHOT_ASSIST
    vAlbedo = AssistColor(vAlbedo, v_vWorldPosition);
    // The normal boost turns surfaces towards the camera, so fewer of them fall into shade.
    vNormal = SafeNormalize(mix(v_vNormal, -g_vViewDirection.xyz, clamp(g_vAssistBoosts.w, 0.0, 1.0)), v_vNormal);
#endif
#ifdef RENDER_MODE_TARGETS
    ShadeRenderModeTargets(vAlbedo, fAlpha, vNormal, v_vWorldPosition);
#else
    gl_FragColor = FinishRenderModeColor(ShadeRenderMode(vAlbedo, fAlpha, vNormal, v_vWorldPosition), vAlbedo, fAlpha, v_vWorldPosition);
    // A half-float target keeps what an 8-bit one clamps away: no negative light in EXR files.
    if (g_fFloatOutput > 0.5)
        gl_FragColor = max(gl_FragColor, vec4(0.0));
#endif
#endif
#if !defined(SHADER_DEPTH) && !defined(RENDER_MODE_TARGETS)
    // Opaque, so that a blended surface leaves its own position.
    if (g_fPhotoShadingTerm > 1.5)
        gl_FragColor = vec4(v_vWorldPosition, 1.0);
#endif
}
#endif
