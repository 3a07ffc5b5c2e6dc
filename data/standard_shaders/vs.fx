// The vertex stage of every render mode: places the vertex and hands the surface on. The tree
// buffers hold only the attribute components read here (render/CTreeBufferGL.cpp packs them): a
// component read anew must be added there too.
#include "variables.h"
#include "math.h"

attribute vec4 in_vPosition;
attribute vec4 in_vNormal;
attribute vec4 in_vBinormal;
attribute vec4 in_vTangent;
attribute vec4 in_vTexCoords;
attribute vec4 in_vLodData;
attribute vec4 in_vBranchWindAlpha;
attribute vec4 in_vBranchWindBeta;
attribute vec4 in_vBranchWindGamma;
attribute vec4 in_vAnchor;
attribute vec4 in_vPickIndex;
attribute vec4 in_vColor;

#include "wind.h"

// A program made for frames that the wind does not move leaves the wind's code out.
#ifdef FRAME_STILL
#if FRAME_STILL
#define AV_STILL_VERTICES
#endif
#endif

varying vec3 v_vWorldPosition;
varying vec3 v_vNormal;
varying vec2 v_vTexCoord;
varying vec4 v_vColor;
// The vertex's occlusion as the light shades it; alone, so that a mode reading it interpolates one value.
varying float v_fOcclusion;
// A blend layer's mask coordinates (U, V), which mask (1 top, 0 bottom) and its opacity.
varying vec4 v_vBlendMask;
// Where the surface falls in the light's map: the light's projection is orthographic, so the
// coordinates interpolate exactly and each pixel is spared the transform.
varying vec3 v_vShadowMap;
#ifdef AV_CAPTURE_WIND
// The wind's moved position and normal, caught once for every pass that draws the same wind.
varying vec3 v_vMovedPosition;
varying vec3 v_vMovedNormal;
#endif

// A vertex's own occlusion under the scene light's settings, darkened on the ground's side by the
// ground effect: what the export writes for it.
float ShadedOcclusion(float fOcclusion, float fHeight)
{
    vec4 s = g_vOcclusionSettings;
    float fShaded = s.z + (s.w - s.z) * clamp((fOcclusion + s.x - 0.5) * s.y + 0.5, 0.0, 1.0);
    vec4 g = g_vGroundEffect;
    float t = g.w > 0.0 ? clamp((fHeight - g.z) / g.w, 0.0, 1.0) : (fHeight < g.z ? 0.0 : 1.0);
    float fFade = 1.0 / (1.0 + exp(6.0 - 12.0 * t));
    return fShaded * ((1.0 - g.x) * fFade + g.x);
}

void main()
{
#ifdef SHADER_PHOTO_SHADOW
    // One quad over the target, its corners from 0 to 1.
    v_vTexCoord = in_vPosition.xy;
    gl_Position = vec4(in_vPosition.xy * 2.0 - 1.0, 0.0, 1.0);
    return;
#endif
    vec4 vPosition = vec4(in_vPosition.xyz, 1.0);
    vec3 vNormal = in_vNormal.xyz;
#ifdef TREE_GEOM_ZONE
    // A still zone mesh keeps its positions about the zone's centre, which rides in the anchor.
    vPosition.xyz += in_vAnchor.xyz;
#endif
#if defined(AV_WIND_MOVES_VERTICES) && !defined(AV_STILL_VERTICES) && !defined(TREE_GEOM_ZONE) && !defined(MESH_GEOM) && \
    !defined(SHADER_GROUND) && !defined(SHADER_ENVIRONMENT)
    // While the wind blows, the binormal and tangent carry the last half of the wind data.
    if (g_fWindSwitch > 0.5)
        vPosition.xyz = WindMoveVertex(vPosition.xyz, vNormal, in_vColor, in_vBranchWindBeta, in_vBranchWindGamma,
                                       in_vBinormal, in_vTangent);
#endif
#ifdef AV_CAPTURE_WIND
    v_vMovedPosition = vPosition.xyz;
    v_vMovedNormal = vNormal;
#endif
#ifdef MESH_GEOM
    vPosition = g_mObject * vPosition;
    vNormal = (g_mObject * vec4(vNormal, 0.0)).xyz;
#endif
#if !defined(SHADER_GROUND) && !defined(SHADER_ENVIRONMENT)
    // mat3 takes its arguments as columns: M * p is the row-vector product p * rows.
    vPosition.xyz = g_mTurntable * vPosition.xyz;
    vNormal = g_mTurntable * vNormal;
#endif
    v_vWorldPosition = vPosition.xyz;
    vec4 vLight = g_mShadow * vec4(vPosition.xyz, 1.0);
    v_vShadowMap = vLight.xyz / vLight.w * 0.5 + 0.5;
    v_vNormal = vNormal;
    v_vTexCoord = in_vTexCoords.xy;
    v_vColor = in_vColor;
#if !defined(SHADER_GROUND) && !defined(SHADER_ENVIRONMENT) && !defined(SHADER_DEPTH) && !defined(SHADER_SOLID) && \
    !defined(SHADER_TEXTURE_PREVIEW)
    // The colour's alpha carries the vertex's occlusion (render/CTreeBufferGL.cpp packs it).
    v_fOcclusion = ShadedOcclusion(in_vColor.a, vPosition.z);
#endif
    v_vBlendMask = vec4(in_vBranchWindAlpha.xyz, in_vLodData.w);
    gl_Position = vPosition * g_mViewProjection;
}
