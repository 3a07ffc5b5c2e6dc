// Billboard subsurface amount: how much light the material lets through, as grey.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vec3(g_fSubsurfaceAmount), 1.0);
}
