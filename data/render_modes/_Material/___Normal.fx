// Billboard normal: the surface normal in eye space, facing the camera, as a colour.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    vec3 vN = SafeNormalize(vNormal, -g_vViewDirection.xyz);
    if (!gl_FrontFacing)
        vN = -vN;
    vec3 vEye = SafeNormalize((g_mView * vec4(vN, 0.0)).xyz, vec3(0.0, 0.0, 1.0));
    return vec4(vEye * 0.5 + 0.5, 1.0);
}
