// Billboard colour: the material colour, unlit.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vAlbedo, 1.0);
}
