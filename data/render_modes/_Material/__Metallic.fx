// Billboard metallic: the material's metallic map (the specular texture's alpha), adjusted, by its amount.
uniform sampler2D g_samSpecularMetal;

vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vec3(AdjustedScalarMap(texture2D(g_samSpecularMetal, v_vTexCoord * g_vTexCoordScale).a, COLOR_MATRIX_METALLIC) * g_fMetallic), 1.0);
}
