// Billboard height: the depth of the fragment along the camera.
vec4 ShadeRenderMode(vec3 vAlbedo, float fAlpha, vec3 vNormal, vec3 vWorldPosition)
{
    return vec4(vec3(gl_FragCoord.z), 1.0);
}
