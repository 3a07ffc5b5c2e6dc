// The vertex stage of the unwrapped-texture bake: a chart's corner placed in the bound rectangle
// by its position in texture space.
attribute vec4 in_vPosition;
attribute vec4 in_vTexCoords;

varying vec2 v_vTexCoord;

void main()
{
    v_vTexCoord = in_vTexCoords.xy;
    gl_Position = vec4(in_vPosition.xy * 2.0 - 1.0, 0.0, 1.0);
}
