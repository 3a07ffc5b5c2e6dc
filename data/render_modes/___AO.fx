// Ambient occlusion as the vertices carry it (their colour alpha), shaded by the light's settings.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vec3(v_fOcclusion), 1.0);
}
