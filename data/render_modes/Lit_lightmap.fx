// Lit, with the lightmap layout drawn over the view.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    vec3 vToLight = -SafeNormalize(g_vLightDirection.xyz, g_vViewDirection.xyz);
    vec3 vN = SafeNormalize(vNormal, -vToLight);
    if (!gl_FrontFacing && g_fFlipBacksideNormals > 0.5)
        vN = -vN;
    float fDiffuse = max(dot(vN, vToLight), 0.0) * SurfaceShadowLight();
    vec3 vAmbient = AmbientLight(vN) * v_fOcclusion;
    vec3 vDiffuse = dot(g_vLightDiffuse.rgb, vec3(1.0)) > 0.0 ? g_vLightDiffuse.rgb : vec3(0.75);
    return vec4(vAlbedo * (vAmbient + vDiffuse * fDiffuse), 1.0);
}
