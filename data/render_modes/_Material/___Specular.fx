// Billboard specular: the material's specular map, adjusted, under its specular colour.
uniform sampler2D g_samSpecularMetal;

vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(AdjustedColorMap(texture2D(g_samSpecularMetal, v_vTexCoord * g_vTexCoordScale).rgb, COLOR_MATRIX_SPECULAR) * g_vSpecularTint, 1.0);
}
