// Wireframe: the tree's edges in the material's colour; the viewport draws the polygons as lines.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(mix(vAlbedo, vec3(1.0), 0.35), 1.0);
}
