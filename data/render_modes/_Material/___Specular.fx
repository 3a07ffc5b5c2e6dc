// Billboard specular: no specular map reaches the viewport programs, so none.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vec3(0.0), 1.0);
}
