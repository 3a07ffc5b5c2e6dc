// Billboard subsurface colour: light through leaves takes their colour.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vAlbedo, 1.0);
}
