// The vertex stage of the unwrapped-texture bake: a chart's corner placed in the bound rectangle
// by its position in texture space; its opacity and a blend layer's mask coordinates passed on.
attribute vec4 in_vPosition;
attribute vec4 in_vTexCoords;
attribute vec4 in_vLodData;
attribute vec4 in_vBranchWindAlpha;

varying vec2 v_vTexCoord;
varying float v_fOpacity;
varying vec3 v_vMask;

void main()
{
    v_vTexCoord = in_vTexCoords.xy;
    v_fOpacity = in_vLodData.x;
    v_vMask = in_vBranchWindAlpha.xyz;
    gl_Position = vec4(in_vPosition.xy * 2.0 - 1.0, 0.0, 1.0);
}
