// Billboard gloss: the material gloss.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vec3(g_fGloss), 1.0);
}
