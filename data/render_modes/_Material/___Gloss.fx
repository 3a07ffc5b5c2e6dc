// Billboard gloss: the material's gloss map (the normal texture's alpha), adjusted, by its amount.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vec3(AdjustedScalarMap(texture2D(g_samNormalGloss, v_vTexCoord * g_vTexCoordScale).a, COLOR_MATRIX_GLOSS) * g_fGloss), 1.0);
}
