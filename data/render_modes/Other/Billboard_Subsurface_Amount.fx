// Billboard subsurface amount: full wherever there is geometry.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(1.0);
}
